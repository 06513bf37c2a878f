/*
 * Decodes a screen's descriptor by moving one position through the bytes: each read returns where
 * the next starts, or kNoPosition when the data ends early. Both entry points reset the object
 * first, so nothing of an earlier screen survives a failure.
 */
#include "interviewui/resources/ztrScreenDescriptor.h"

#include "interviewui/resources/status.h"
#include "toolkit/zafResourceCache.h"

zbsStatus ztrScreenDescriptor::Load(std::uint16_t id, HINSTANCE module) {
  *this = ztrScreenDescriptor{};
  std::span<const std::uint8_t> data;
  if (wrLoadResource(module, zbsResType::kRcData, id, &data) != 0) return ztr::kUnavailable;
  return Read(data);
}

zbsStatus ztrScreenDescriptor::Read(std::span<const std::uint8_t> data) {
  *this = ztrScreenDescriptor{};
  std::uint16_t size = 0;
  std::size_t at = ReadResourceWord(data, 0, &size);
  if (at == kNoPosition) return ztr::kUnavailable;
  // The stored kind counts from 0 and the field from 1, so a stored 2 becomes 3, medium.
  if (size <= 3) sizeKind = static_cast<std::uint16_t>(size + 1);
  std::uint16_t* const words[] = {&forwardTarget, &defaultCommand, &backTarget, &backTopic, &topic};
  for (std::uint16_t* word : words) {
    std::uint16_t value = 0;
    at = ReadResourceWord(data, at, &value);
    if (at == kNoPosition) return ztr::kUnavailable;
    *word = value;
  }
  std::string help;
  std::string faq;
  at = ReadResourceText(data, at, &help);
  if (at != kNoPosition) at = ReadResourceText(data, at, &faq);
  if (at == kNoPosition) return ztr::kUnavailable;
  // Assigned after both texts were read, so a cut in the second leaves both empty.
  helpTopic = std::move(help);
  faqKey = std::move(faq);
  return 0;
}
