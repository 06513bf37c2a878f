// A place of the help window. A topic locator is a place in a help title:
// its address, the address of its topic as a whole (-1: none), the scroll
// offset inside the topic, the region (0 the scrolling text, 1 the upper,
// non-scrolling one), the topic number, name and caption, and the id of the
// title (25750-25764; 0 for a place of the help window's own texts). The
// title's handle is not kept: whoever reads a locator binds it to its open
// title again.
//
// A persistent locator adds what the place is when it is not only a place
// in a title: a form-help action (a help kind with a topic name, or with
// the form and field it was about) or a link holder (a link action, an FAQ
// entry).
//
// Stream forms, big-endian through zbsStream:
//   locator: address u32, topic address u32, scroll offset i32, region i32,
//     topic number i32, title id u16, name (u16 length, bytes), caption
//     (u16 length, bytes);
//   persistent locator: the locator, then a u16 presence word; with 1 the
//     object's u16 kind (0 form-help action, 1 link holder) and its body;
//   form-help action: help kind u16, has-name u16; with a name its u16
//     length and bytes; without, the form reference's u16 length and bytes
//     and the field key's 8 bytes;
//   link holder: as zmvLinkAction.h says.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/status.h"
#include "foundation/zbsId8.h"
#include "foundation/zbsString.h"
#include "help/content/zmvLinkAction.h"
#include "help/content/zmvText.h"

class zbsStream;
class ztfForm;
class ztfFormSetBase;

class zmvTopicLocator {
 public:
  static constexpr std::uint32_t kNoAddress = 0xFFFFFFFF;

  zmvTopicLocator() = default;
  // A locator carrying a link action.
  explicit zmvTopicLocator(std::unique_ptr<zmvLinkAction> linkAction) : action(std::move(linkAction)) {}
  virtual ~zmvTopicLocator() = default;
  zmvTopicLocator(const zmvTopicLocator&) = delete;
  zmvTopicLocator& operator=(const zmvTopicLocator&) = delete;

  ZBS_NODISCARD virtual zbsStatus Read(zbsStream* stream);
  // The stream's status after the write.
  ZBS_NODISCARD virtual zbsStatus Write(zbsStream* stream) const;
  // Whether Write keeps the whole place (a list leaves out the rest).
  virtual bool CanWrite() const { return true; }
  // The same title and region, and the other's topic address (when it has
  // one) equal to this one's, or the other's address (when it has one) and
  // scroll offset equal to this one's.
  virtual bool Equals(const zmvTopicLocator& other) const;
  // Whether a history should keep the other place in this entry: the same
  // title and topic, both with a topic address.
  virtual bool IsSamePlace(const zmvTopicLocator& other) const;
  // Takes over the other place's address and scroll offset.
  void TakePlace(const zmvTopicLocator& other) {
    address = other.address;
    scroll = other.scroll;
  }

  // The place, in the order of its members.
  std::uint32_t title = 0;  // the open title's handle; not written
  std::uint32_t address = kNoAddress;
  std::uint32_t topicAddress = kNoAddress;
  std::int32_t scroll = 0;
  std::int32_t region = 0;
  zbsString name;
  zbsString caption;
  std::int32_t topicNumber = 0;
  std::uint16_t titleId = 0;
  std::unique_ptr<zmvLinkAction> action;  // not written
};

// The object a persistent locator carries.
class zmvAttachedObject {
 public:
  static constexpr std::uint16_t kFormHelpAction = 0;
  static constexpr std::uint16_t kLinkHolder = 1;

  virtual ~zmvAttachedObject() = default;
  virtual std::uint16_t Kind() const = 0;
  // The help kind the place shows (13.101's kinds: 1 Tax Help ... 5 FAQ).
  virtual std::uint16_t HelpKind() const = 0;
  virtual std::unique_ptr<zmvAttachedObject> Clone(zbsStatus* status) const = 0;
  ZBS_NODISCARD virtual zbsStatus Read(zbsStream* stream) = 0;
  ZBS_NODISCARD virtual zbsStatus Write(zbsStream* stream) const = 0;
  virtual bool CanWrite() const = 0;
  virtual bool SameAs(const zmvAttachedObject& other) const = 0;
};

// Kind 0: a help kind of the help window's own texts, with its topic name
// or (none) the form, by its reference text, and the field it was about.
class zmvFormHelpAction final : public zmvAttachedObject {
 public:
  zmvFormHelpAction() = default;
  // With a topic name the action keeps it; otherwise the form's reference
  // (none: empty) and the key.
  zmvFormHelpAction(zbsStatus* status, std::uint16_t helpKind, const char* topic, ztfForm* form, const char* key);

  std::uint16_t Kind() const override { return kFormHelpAction; }
  std::uint16_t HelpKind() const override { return m_helpKind; }
  std::unique_ptr<zmvAttachedObject> Clone(zbsStatus* status) const override;
  ZBS_NODISCARD zbsStatus Read(zbsStream* stream) override;
  ZBS_NODISCARD zbsStatus Write(zbsStream* stream) const override;
  bool CanWrite() const override { return true; }
  bool SameAs(const zmvAttachedObject& other) const override;
  // The form the reference names in the form set; null when the reference
  // is empty or names no form there.
  ztfForm* ResolveForm(zbsStatus* status, ztfFormSetBase* formSet) const;

  const zbsString& GetTopic() const { return m_topic; }
  const zbsString& GetFormReference() const { return m_form; }
  const zbsId8& GetKey() const { return m_key; }

 private:
  std::uint16_t m_helpKind = 0;
  zbsString m_topic;
  zbsString m_form;
  zbsId8 m_key;
};

// Kind 1: a link action (an FAQ entry) of help kind 5.
class zmvLinkHolder final : public zmvAttachedObject {
 public:
  static constexpr std::uint16_t kHelpKind = 5;
  zmvLinkHolder() = default;
  explicit zmvLinkHolder(std::unique_ptr<zmvLinkAction> action) : m_action(std::move(action)) {}

  std::uint16_t Kind() const override { return kLinkHolder; }
  std::uint16_t HelpKind() const override { return kHelpKind; }
  std::unique_ptr<zmvAttachedObject> Clone(zbsStatus* status) const override;
  // The action's kind: 0 makes a panel link, 1 a named-topic link, any
  // other kind leaves none and answers 3; then the action's Read.
  ZBS_NODISCARD zbsStatus Read(zbsStream* stream) override;
  // Without an action 3; else the kind and the action's Write.
  ZBS_NODISCARD zbsStatus Write(zbsStream* stream) const override;
  bool CanWrite() const override { return m_action != nullptr && m_action->CanWrite(); }
  bool SameAs(const zmvAttachedObject& other) const override;
  zmvLinkAction* GetAction() const { return m_action.get(); }

 private:
  std::unique_ptr<zmvLinkAction> m_action;
};

class zmvPersistentLocator : public zmvTopicLocator {
 public:
  zmvPersistentLocator() = default;
  explicit zmvPersistentLocator(std::unique_ptr<zmvAttachedObject> attached) : m_attached(std::move(attached)) {}

  // The locator, then the attached object: a presence word of 0 leaves
  // none; kind 0 makes a form-help action, 1 a link holder, any other kind
  // answers 10250.
  ZBS_NODISCARD zbsStatus Read(zbsStream* stream) override;
  ZBS_NODISCARD zbsStatus Write(zbsStream* stream) const override;
  bool CanWrite() const override { return m_attached == nullptr || m_attached->CanWrite(); }
  // With attached objects on both: the objects are the same; otherwise as
  // the locator.
  bool IsSamePlace(const zmvTopicLocator& other) const override;

  zmvAttachedObject* GetAttached() const { return m_attached.get(); }
  void SetAttached(std::unique_ptr<zmvAttachedObject> attached) { m_attached = std::move(attached); }

 private:
  std::unique_ptr<zmvAttachedObject> m_attached;
};
