// The descriptor of an interview screen: an RCDATA resource of the
// navigation resource library under the screen id, six little-endian words
// (size kind, forward target, default command, back target, back topic,
// topic) and two NUL-terminated texts (help topic, FAQ key). One reader
// serves every screen kind that has a descriptor.
//
// Every field has a value even when the resource is missing, cut short or
// carries a size kind outside 0-3: small size, targets and topics 10100
// (no screen chosen), no default command, empty texts.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "foundation/status.h"
#include "platform/winres/winres.h"

class ztrScreenDescriptor {
 public:
  static constexpr std::uint16_t kNoScreen = 10100;
  static constexpr std::uint16_t kNoCommand = 0xFFFF;
  static constexpr std::uint16_t kSmall = 2;

  // Dialog sizes: 1 extra small, 2 small, 3 medium, 4 large.
  std::uint16_t sizeKind = kSmall;
  std::uint16_t forwardTarget = kNoScreen;
  std::uint16_t defaultCommand = kNoCommand;
  std::uint16_t backTarget = kNoScreen;
  std::uint16_t backTopic = kNoScreen;
  std::uint16_t topic = kNoScreen;
  std::string helpTopic;
  std::string faqKey;

  // Reads the descriptor of the id from the module: ztr::kUnavailable when
  // it is missing or cut short (the fields then keep their defaults; the
  // words read before the cut keep their values, a size kind outside 0-3
  // stays small).
  ZBS_NODISCARD zbsStatus Load(std::uint16_t id, HINSTANCE module);
  // The same over the resource's bytes.
  ZBS_NODISCARD zbsStatus Read(std::span<const std::uint8_t> data);
};
