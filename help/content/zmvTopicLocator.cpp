/*
 * Saves, loads and compares the places of the help window. Each Read takes the fields in the order
 * its Write puts them, so the two must change together. A persistent locator writes the plain
 * locator first, then says whether an object follows and of which kind; on reading, that kind
 * picks the class whose own Read takes the rest. A link holder repeats this pattern for its
 * action. The reads check zmvText::Got before they act on a value, so a cut input is not mistaken
 * for a kind or a flag.
 */
#include "help/content/zmvTopicLocator.h"

#include <algorithm>
#include <cstring>

#include "foundation/alloc.h"
#include "foundation/zbsStream.h"
#include "help/content/status.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormReference.h"

zbsStatus zmvTopicLocator::Read(zbsStream* stream) {
  title = 0;
  stream->GetULong(&address).GetULong(&topicAddress).GetLong(&scroll).GetLong(&region).GetLong(&topicNumber);
  stream->GetUShort(&titleId);
  if (const zbsStatus got = zmvText::Got(stream)) return got;
  zbsStatus status = zmvText::Read(stream, &name);
  if (status == 0) status = zmvText::Read(stream, &caption);
  return status;
}

// With both texts empty the form takes 26 bytes: five 4-byte numbers, the 2-byte title id and two
// 2-byte lengths.
zbsStatus zmvTopicLocator::Write(zbsStream* stream) const {
  stream->PutULong(address).PutULong(topicAddress).PutLong(scroll).PutLong(region).PutLong(topicNumber);
  stream->PutUShort(titleId);
  zmvText::Write(stream, name);
  zmvText::Write(stream, caption);
  return stream->GetStatus();
}

bool zmvTopicLocator::Equals(const zmvTopicLocator& other) const {
  if (title != other.title || region != other.region) return false;
  // An equal topic address is enough, whatever the scroll offsets. Otherwise the exact address and
  // scroll must agree: address 0x120 at scroll 0 and at scroll 40 are then different places. The
  // kNoAddress tests keep two locators without an address from matching.
  if (other.topicAddress != kNoAddress && other.topicAddress == topicAddress) return true;
  return other.address != kNoAddress && other.address == address && other.scroll == scroll;
}

bool zmvTopicLocator::IsSamePlace(const zmvTopicLocator& other) const {
  // Compares the title id and not the handle, because Read sets the handle to 0.
  return titleId == other.titleId && topicAddress != kNoAddress && topicAddress == other.topicAddress;
}

zmvFormHelpAction::zmvFormHelpAction(zbsStatus* status, std::uint16_t helpKind, const char* topic, ztfForm* form,
                                     const char* key)
    : m_helpKind(helpKind) {
  // The status is tested before anything is stored, so the caller must pass it in as 0.
  if (*status != 0) return;
  // A topic name excludes the form and key. Write depends on this, as it saves either the topic or
  // the form and key.
  if (topic != nullptr && *topic != '\0') {
    *status = m_topic.SetText(topic);
    return;
  }
  m_key.Set(key != nullptr ? key : "");
  if (form == nullptr) return;
  // The form is kept as reference text, not as a pointer, so it can be written to a stream;
  // ResolveForm turns the text back into a form.
  ztfFormReference reference(status, form);
  if (*status == 0) *status = m_form.SetText(reference.GetText());
}

std::unique_ptr<zmvAttachedObject> zmvFormHelpAction::Clone(zbsStatus* status) const {
  if (*status != 0) return nullptr;
  auto copy = zbs::New<zmvFormHelpAction>(status);
  if (copy == nullptr) return nullptr;
  copy->m_helpKind = m_helpKind;
  copy->m_key = m_key;
  *status = copy->m_topic.SetText(m_topic.GetText());
  if (*status == 0) *status = copy->m_form.SetText(m_form.GetText());
  // When a text cannot be copied, the partly filled copy is freed on return.
  return *status == 0 ? std::move(copy) : nullptr;
}

zbsStatus zmvFormHelpAction::Read(zbsStream* stream) {
  std::uint16_t hasTopic = 0;
  stream->GetUShort(&m_helpKind).GetUShort(&hasTopic);
  if (const zbsStatus got = zmvText::Got(stream)) return got;
  if (hasTopic != 0) {
    // The members of the other variant are cleared, as an action read into twice would otherwise
    // keep old values that SameAs compares.
    m_form.Empty();
    m_key.Clear();
    return zmvText::Read(stream, &m_topic);
  }
  m_topic.Empty();
  const zbsStatus status = zmvText::Read(stream, &m_form);
  if (status != 0) return status;
  char key[zbsId8::kSize] = {};
  // The key has no length word: its fixed size is asked for, and m_key is set only once the whole
  // key has arrived.
  zbsBlock block{sizeof key, key};
  stream->GetBlock(&block);
  if (const zbsStatus got = zmvText::Got(stream)) return got;
  if (block.length != sizeof key) return zbs::kReadFailed;
  m_key.SetBytes(key);
  return 0;
}

zbsStatus zmvFormHelpAction::Write(zbsStream* stream) const {
  const bool hasTopic = m_topic.GetLength() != 0;
  stream->PutUShort(m_helpKind).PutUShort(hasTopic ? 1 : 0);
  if (hasTopic) {
    zmvText::Write(stream, m_topic);
  } else {
    zmvText::Write(stream, m_form);
    stream->PutBlock(m_key.GetBytes(), zbsId8::kSize);
  }
  return stream->GetStatus();
}

bool zmvFormHelpAction::SameAs(const zmvAttachedObject& other) const {
  // The kind test must come first, since it is what makes the cast below valid.
  if (other.Kind() != kFormHelpAction) return false;
  const auto& action = static_cast<const zmvFormHelpAction&>(other);
  return m_helpKind == action.m_helpKind && std::strcmp(m_topic.GetText(), action.m_topic.GetText()) == 0 &&
         std::strcmp(m_form.GetText(), action.m_form.GetText()) == 0 &&
         std::memcmp(m_key.GetBytes(), action.m_key.GetBytes(), zbsId8::kSize) == 0;
}

ztfForm* zmvFormHelpAction::ResolveForm(zbsStatus* status, ztfFormSetBase* formSet) const {
  // Null with the status still 0 means there is no form to find, as opposed to a failure.
  if (*status != 0 || m_form.GetLength() == 0 || formSet == nullptr) return nullptr;
  ztfFormReference reference(status, formSet, m_form.GetText());
  return *status == 0 ? reference.Resolve(status) : nullptr;
}

std::unique_ptr<zmvAttachedObject> zmvLinkHolder::Clone(zbsStatus* status) const {
  if (*status != 0) return nullptr;
  std::unique_ptr<zmvLinkAction> action = zmvCloneAction(status, m_action.get());
  // The status decides, not the pointer, so a null action with status 0 still yields a holder.
  if (*status != 0) return nullptr;
  return zbs::New<zmvLinkHolder>(status, std::move(action));
}

zbsStatus zmvLinkHolder::Read(zbsStream* stream) {
  std::uint16_t kind = 0;
  stream->GetUShort(&kind);
  if (const zbsStatus got = zmvText::Got(stream)) return got;
  zbsStatus status = 0;
  // Dropped before the kind is looked at, so an unknown kind leaves the holder empty instead of
  // with its old action.
  m_action.reset();
  if (kind == zmvLinkAction::kPanelLink) {
    m_action = zbs::New<zmvPanelLink>(&status, nullptr);
  } else if (kind == zmvLinkAction::kNamedTopic) {
    m_action = zbs::New<zmvNamedTopicLink>(&status);
  } else {
    return zbs::kNoMemory;
  }
  return m_action != nullptr ? m_action->Read(stream) : status;
}

zbsStatus zmvLinkHolder::Write(zbsStream* stream) const {
  // A holder without an action has no kind to write. CanWrite answers false for it, so ask that
  // before writing a locator that carries one.
  if (m_action == nullptr) return zbs::kNoMemory;
  stream->PutUShort(m_action->Kind());
  const zbsStatus status = stream->GetStatus();
  return status != 0 ? status : m_action->Write(stream);
}

bool zmvLinkHolder::SameAs(const zmvAttachedObject& other) const {
  if (other.Kind() != kLinkHolder) return false;
  const zmvLinkAction* action = static_cast<const zmvLinkHolder&>(other).m_action.get();
  if (m_action == nullptr || action == nullptr) return m_action == nullptr && action == nullptr;
  // Only named-topic links can match, by name. Two panel links are never the same, not even a
  // holder compared with itself.
  return m_action->Kind() == action->Kind() && m_action->Kind() == zmvLinkAction::kNamedTopic &&
         std::strcmp(m_action->GetName().GetText(), action->GetName().GetText()) == 0;
}

zbsStatus zmvPersistentLocator::Read(zbsStream* stream) {
  zbsStatus status = zmvTopicLocator::Read(stream);
  if (status != 0) return status;
  std::uint16_t present = 0;
  stream->GetUShort(&present);
  if (const zbsStatus got = zmvText::Got(stream)) return got;
  m_attached.reset();
  if (present == 0) return 0;
  std::uint16_t kind = 0;
  stream->GetUShort(&kind);
  if (const zbsStatus got = zmvText::Got(stream)) return got;
  if (kind == zmvAttachedObject::kFormHelpAction) {
    m_attached = zbs::New<zmvFormHelpAction>(&status);
  } else if (kind == zmvAttachedObject::kLinkHolder) {
    m_attached = zbs::New<zmvLinkHolder>(&status);
  } else {
    return zmv::kNoPlace;
  }
  // A null object here means the allocation failed, and status holds the reason.
  if (m_attached == nullptr) return status;
  status = m_attached->Read(stream);
  // A partly read object is dropped, which leaves the locator with just its plain place.
  if (status != 0) m_attached.reset();
  return status;
}

zbsStatus zmvPersistentLocator::Write(zbsStream* stream) const {
  zbsStatus status = zmvTopicLocator::Write(stream);
  if (status != 0) return status;
  if (m_attached == nullptr) {
    stream->PutUShort(0);
    return stream->GetStatus();
  }
  // A link holder with a named topic puts 1 for present and 1 for its kind; the holder's Write
  // then adds the action's own kind, again 1.
  stream->PutUShort(1).PutUShort(m_attached->Kind());
  status = stream->GetStatus();
  return status != 0 ? status : m_attached->Write(stream);
}

bool zmvPersistentLocator::IsSamePlace(const zmvTopicLocator& other) const {
  // The other place may be a plain locator; the cast then gives null and it counts as having no
  // object.
  const auto* persistent = dynamic_cast<const zmvPersistentLocator*>(&other);
  const zmvAttachedObject* theirs = persistent != nullptr ? persistent->m_attached.get() : nullptr;
  // If just one side carries an object the places differ, even with equal topic addresses. The
  // addresses decide only when neither has one.
  if (m_attached != nullptr || theirs != nullptr)
    return m_attached != nullptr && theirs != nullptr && m_attached->SameAs(*theirs);
  return zmvTopicLocator::IsSamePlace(other);
}
