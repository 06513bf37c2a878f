/*
 * Walks a list of commands, posting one to the main window and then waiting for kCmdInitNext
 * before it goes on, and picks how a document with a pending action is shown. A first pass and a
 * return pass share m_position and both start by rewinding it to -1, which Next steps to 0. The
 * first pass takes enabled entries of either kind; a later return pass takes those whose kind
 * equals m_kind.
 */
#include "shell/app/ztpInitMsgMgr.h"

#include "foundation/alloc.h"
#include "shell/framework/zafApp.h"

zbsStatus ztpInitMsgMgr::AddEntry(std::uint32_t command, std::uint32_t kind, bool enabled) {
  return zbs::Try([&] { m_entries.push_back(Entry{command, kind, enabled}); });
}

zbsStatus ztpInitMsgMgr::AddStandardEntries() {
  zbsStatus status = AddEntry(kCmdCheckUpdates, kStartOnly, true);
  if (status == 0) status = AddEntry(kCmdEFileStatus, kForReturns, true);
  if (status == 0) status = AddEntry(kCmdOfferStateReturn, kForReturns, true);
  return status;
}

void ztpInitMsgMgr::SetEnabled(std::uint32_t command, bool enabled) {
  for (Entry& entry : m_entries) {
    if (entry.command == command) {
      entry.enabled = enabled;
      return;
    }
  }
}

bool ztpInitMsgMgr::OnCmdMsg(UINT id, int code, void*, void*) {
  if (code != 0) return false;
  switch (id) {
    case kCmdInitFirstPass:
      m_position = -1;
      m_firstPass = true;
      Next();
      return true;
    case kCmdInitReturnPass:
      // Until the first pass has run off the end of the list, a return pass is swallowed:
      // rewinding earlier would post the start-up entries again, as m_firstPass is still set.
      if (m_firstPassDone) {
        m_position = -1;
        m_kind = kForReturns;
        Next();
      }
      return true;
    case kCmdInitNext: Next(); return true;
    default: return false;
  }
}

void ztpInitMsgMgr::Next() {
  ++m_position;
  for (; m_position < static_cast<int>(m_entries.size()); ++m_position) {
    const Entry& entry = m_entries[static_cast<std::size_t>(m_position)];
    // With the standard entries a first pass posts 24611, 12004 and 23609; a return pass skips
    // 24611, whose kind is 0 while m_kind is 1.
    if (!entry.enabled || (!m_firstPass && entry.kind != m_kind)) continue;
    zafApp* app = GetAppObject();
    if (HWND main = app != nullptr ? app->GetMainWnd() : nullptr) {
      PostMessage(main, WM_COMMAND, entry.command, 0);
    }
    // m_position stays on this entry, so the next kCmdInitNext resumes at the one after it.
    return;
  }
  if (m_firstPass) {
    m_firstPass = false;
    m_firstPassDone = true;
  }
}

void SetStartupCommandEnabled(std::uint32_t command, bool enabled) {
  zafApp* app = GetAppObject();
  auto* manager = app != nullptr ? dynamic_cast<ztpInitMsgMgr*>(app->GetTargetList()->FindTarget(ztpInitMsgMgr::kName))
                                 : nullptr;
  if (manager != nullptr) manager->SetEnabled(command, enabled);
}

void ztpPendingActionBase::Set(zafDocument* document, std::uint16_t screen, std::uint32_t value2, std::uint32_t value3,
                           bool interviewMode) {
  m_state = interviewMode ? kScreenInterview : kScreen;
  m_document = document;
  m_screen = screen;
  m_value2 = value2;
  m_value3 = value3;
}

void ztpPendingActionBase::ShowPending(zafDocument* document, bool activate) {
  if (document == m_document && m_state != kNone) {
    switch (m_state) {
      case kShow: ShowPlain(document, activate); break;
      case kScreen:
      case kScreenInterview: GoToScreen(document, m_screen, m_value2, m_value3); break;
      // kSuppress ends here: nothing is shown, not even the ordinary way.
      default: break;
    }
  } else {
    ShowOrdinary(document, activate);
  }
  Clear();
}
