/*
 * Clones, runs and streams the actions behind help links. Clone and Run expect a status of 0 and
 * do nothing otherwise, so calls can be chained and the first failure stays. Running is handed on:
 * a panel link asks the object it owns, a named-topic link the one global shower.
 */
#include "help/content/zmvLinkAction.h"

#include "foundation/alloc.h"
#include "foundation/zbsStream.h"
#include "help/content/status.h"
#include "help/content/zmvText.h"

namespace {
// Not owned: replacing it deletes nothing, so a shower must be uninstalled before it is destroyed.
zmvTopicShower* g_shower = nullptr;
}  // namespace

zmvTopicShower* zmvSetTopicShower(zmvTopicShower* shower) {
  zmvTopicShower* previous = g_shower;
  g_shower = shower;
  return previous;
}

// The mode is left out because each class's constructor sets its own.
zbsStatus zmvLinkAction::CopyBase(const zmvLinkAction& other) {
  m_position = other.m_position;
  return m_name.SetText(other.m_name.GetText());
}

std::unique_ptr<zmvLinkAction> zmvPanelLink::Clone(zbsStatus* status) const {
  if (*status != 0) return nullptr;
  std::unique_ptr<zmvPanelObject> target = m_target != nullptr ? m_target->Clone(status) : nullptr;
  if (*status != 0) return nullptr;
  auto copy = zbs::New<zmvPanelLink>(status, std::move(target));
  if (copy != nullptr) *status = copy->CopyBase(*this);
  // A copy whose name could not be set is destroyed here, so the caller never gets half an action.
  return *status == 0 ? std::move(copy) : nullptr;
}

std::uint16_t zmvPanelLink::Run(zbsStatus* status, std::intptr_t argument) {
  if (*status != 0) return 0;
  if (m_target == nullptr) {
    *status = zmv::kNoPlace;
    return 0;
  }
  return m_target->Act(status, GetMode(), GetPosition(), argument);
}

zbsStatus zmvPanelLink::Read(zbsStream*) { return zmv::kNoPlace; }
zbsStatus zmvPanelLink::Write(zbsStream*) const { return zmv::kNoPlace; }

std::unique_ptr<zmvLinkAction> zmvNamedTopicLink::Clone(zbsStatus* status) const {
  if (*status != 0) return nullptr;
  auto copy = zbs::New<zmvNamedTopicLink>(status);
  if (copy != nullptr) *status = copy->CopyBase(*this);
  return *status == 0 ? std::move(copy) : nullptr;
}

std::uint16_t zmvNamedTopicLink::Run(zbsStatus* status, std::intptr_t argument) {
  if (*status != 0) return 0;
  if (GetName().GetLength() == 0 || g_shower == nullptr) {
    *status = zmv::kNoHelp;
    return 0;
  }
  return g_shower->ShowNamedTopic(status, GetName().GetText(), GetMode(), GetPosition(), argument);
}

zbsStatus zmvNamedTopicLink::Read(zbsStream* stream) {
  // Read into a local first, so a stream that fails leaves the old name in place.
  zbsString name;
  const zbsStatus status = zmvText::Read(stream, &name);
  if (status != 0) return status;
  if (name.GetLength() == 0) {
    (void)SetName("");  // emptying a name needs no memory
    return zmv::kNoPlace;
  }
  return SetName(name.GetText());
}

zbsStatus zmvNamedTopicLink::Write(zbsStream* stream) const {
  zmvText::Write(stream, GetName());
  const zbsStatus status = stream->GetStatus();
  if (status != 0) return status;
  return GetName().GetLength() == 0 ? zmv::kNoPlace : zbsStatus{0};
}

std::unique_ptr<zmvLinkAction> zmvCloneAction(zbsStatus* status, const zmvLinkAction* action) {
  if (*status != 0 || action == nullptr) return nullptr;
  switch (action->Kind()) {
    case zmvLinkAction::kPanelLink:
    case zmvLinkAction::kNamedTopic: return action->Clone(status);
    // An unknown kind gives null with the status still 0, as no action does, so null alone does
    // not mean failure.
    default: return nullptr;
  }
}
