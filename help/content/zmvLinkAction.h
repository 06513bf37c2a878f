// Help-link actions: what a history entry or a bookmark carries besides, or
// instead of, a place in a title. A panel link acts on an object of the help
// window's panel and is never kept in a file; a named-topic link shows a
// topic of the help target's own texts by its name.
//
// Stream forms (big-endian through zbsStream): a named-topic link is a
// 16-bit length and the name's bytes; a link holder is the action's 16-bit
// kind (0 panel, 1 named topic), then the action's own form.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/status.h"
#include "foundation/zbsString.h"

class zbsStream;

// An object of the help panel a panel link acts on.
class zmvPanelObject {
 public:
  virtual ~zmvPanelObject() = default;
  virtual std::unique_ptr<zmvPanelObject> Clone(zbsStatus* status) const = 0;
  virtual std::uint16_t Act(zbsStatus* status, std::uint8_t mode, std::uint16_t position, std::intptr_t argument) = 0;
};

class zmvLinkAction {
 public:
  static constexpr std::uint16_t kPanelLink = 0;
  static constexpr std::uint16_t kNamedTopic = 1;

  virtual ~zmvLinkAction() = default;
  zmvLinkAction(const zmvLinkAction&) = delete;
  zmvLinkAction& operator=(const zmvLinkAction&) = delete;

  // A copy; null with 3 when memory runs out.
  virtual std::unique_ptr<zmvLinkAction> Clone(zbsStatus* status) const = 0;
  virtual std::uint16_t Kind() const = 0;
  // Acts; nothing (0) when *status is already set.
  virtual std::uint16_t Run(zbsStatus* status, std::intptr_t argument) = 0;
  ZBS_NODISCARD virtual zbsStatus Read(zbsStream* stream) = 0;
  ZBS_NODISCARD virtual zbsStatus Write(zbsStream* stream) const = 0;
  // Whether Write would keep the action: a list leaves out what it cannot
  // keep.
  virtual bool CanWrite() const = 0;

  std::uint16_t GetPosition() const { return m_position; }
  void SetPosition(std::uint16_t position) { m_position = position; }
  std::uint8_t GetMode() const { return m_mode; }
  const zbsString& GetName() const { return m_name; }
  ZBS_NODISCARD zbsStatus SetName(const char* name) { return m_name.SetText(name); }

 protected:
  explicit zmvLinkAction(std::uint8_t mode) : m_mode(mode) {}
  // Copies the position and the name of another action.
  ZBS_NODISCARD zbsStatus CopyBase(const zmvLinkAction& other);

 private:
  std::uint16_t m_position = 0;
  std::uint8_t m_mode;
  zbsString m_name;
};

// Kind 0: acts on a help-panel object (owned, cloned with the action).
class zmvPanelLink final : public zmvLinkAction {
 public:
  static constexpr std::uint8_t kMode = 1;
  explicit zmvPanelLink(std::unique_ptr<zmvPanelObject> target) : zmvLinkAction(kMode), m_target(std::move(target)) {}

  std::unique_ptr<zmvLinkAction> Clone(zbsStatus* status) const override;
  std::uint16_t Kind() const override { return kPanelLink; }
  // Asks the panel object to act with (mode, position, argument); without
  // one, 10250.
  std::uint16_t Run(zbsStatus* status, std::intptr_t argument) override;
  // A panel link is not kept: both answer 10250.
  ZBS_NODISCARD zbsStatus Read(zbsStream* stream) override;
  ZBS_NODISCARD zbsStatus Write(zbsStream* stream) const override;
  bool CanWrite() const override { return false; }
  zmvPanelObject* GetTarget() const { return m_target.get(); }

 private:
  std::unique_ptr<zmvPanelObject> m_target;
};

// What shows a named topic of the help target's own texts: the help library
// installs it. Answers the shown topic's status.
class zmvTopicShower {
 public:
  virtual ~zmvTopicShower() = default;
  virtual std::uint16_t ShowNamedTopic(zbsStatus* status, const char* name, std::uint8_t mode,
                                       std::uint16_t position, std::intptr_t argument) = 0;
};
// Installs the shower (none: null); answers the one installed before.
zmvTopicShower* zmvSetTopicShower(zmvTopicShower* shower);

// Kind 1: shows the help topic of its name.
class zmvNamedTopicLink final : public zmvLinkAction {
 public:
  static constexpr std::uint8_t kMode = 3;
  zmvNamedTopicLink() : zmvLinkAction(kMode) {}

  std::unique_ptr<zmvLinkAction> Clone(zbsStatus* status) const override;
  std::uint16_t Kind() const override { return kNamedTopic; }
  // Shows the topic through the installed shower; an empty name or no
  // shower gives 11312 and 0.
  std::uint16_t Run(zbsStatus* status, std::intptr_t argument) override;
  // A 16-bit length and the bytes; a length of 0 empties the name and
  // answers 10250.
  ZBS_NODISCARD zbsStatus Read(zbsStream* stream) override;
  // The 16-bit length and the bytes; an empty name writes its 0 and answers
  // 10250.
  ZBS_NODISCARD zbsStatus Write(zbsStream* stream) const override;
  bool CanWrite() const override { return GetName().GetLength() != 0 && GetName().GetLength() <= 0xFFFF; }
};

// A copy of the action (none: null), as CloneAction of a holder: nothing
// when *status is set; 3 when memory runs out.
std::unique_ptr<zmvLinkAction> zmvCloneAction(zbsStatus* status, const zmvLinkAction* action);
