/*
 * Finds and runs the handlers in message maps and applies what update handlers decide to menus and
 * controls. Commands, notifications and update requests enter through OnCmdMsg, which walks from
 * the object's own class map to its bases; window messages are looked up by FindMessageEntry,
 * which only returns the entry. DoUpdate sends an afxCmdUI through OnCmdMsg, the handler calls
 * Enable, SetCheck or SetText on it, and m_bEnableChanged tells DoUpdate whether a default is
 * still needed. afxUpdateMenuItems repeats this for each item of a menu with one shared state
 * object.
 */
#include "platform/afx/afxCmdTarget.h"

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/afx/afxWinApp.h"
#include "platform/afx/afxWnd.h"

AFX_IMPLEMENT_DYNAMIC(afxCmdTarget, afxObject)

const afxMessageMap* afxCmdTarget::GetThisMessageMap() {
  // The root of each chain: no entries and no base, which is where the map walks end.
  static constexpr afxMsgMapEntry kEntries[] = {{0, 0, 0, 0, afxEntryKind::kEnd, nullptr}};
  static constexpr afxMessageMap kMap = {nullptr, &kEntries[0]};
  return &kMap;
}

const afxMessageMap* afxCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

namespace {
const afxMsgMapEntry* FindEntry(const afxMessageMap* map, UINT message, UINT code, UINT id) {
  for (const afxMsgMapEntry* e = map->entries; e->kind != afxEntryKind::kEnd; ++e) {
    // Message entries carry code 0 and id 0, so one for WM_COMMAND would otherwise match a plain
    // command with id 0.
    if (e->message != message || e->kind == afxEntryKind::kMessage) continue;
    if (e->code == code && id >= e->id && id <= e->lastId) return e;
  }
  return nullptr;
}
}  // namespace

bool afxCmdTarget::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
  UINT message = WM_COMMAND;
  UINT entryCode;
  // Tested before unpacking, because -1 has 0xFFFF in its high word and would be taken for a
  // message number.
  if (code == CN_UPDATE_COMMAND_UI) {
    entryCode = afxNotifyCode(CN_UPDATE_COMMAND_UI);
  } else {
    auto packed = static_cast<std::uint32_t>(code);
    // A high word names the message; without one it is WM_COMMAND. MAKELONG(-2, WM_NOTIFY) gives
    // WM_NOTIFY and code 0xFFFE, the same value afxNotifyCode(-2) puts in the table.
    message = HIWORD(packed) ? HIWORD(packed) : WM_COMMAND;
    entryCode = LOWORD(packed);
  }
  for (const afxMessageMap* map = GetMessageMap(); map; map = map->base ? map->base() : nullptr) {
    const afxMsgMapEntry* e = FindEntry(map, message, entryCode, id);
    if (!e) continue;
    // A query: reports the entry and stops before its handler runs.
    if (handlerInfo) {
      auto* info = static_cast<afxCmdHandlerInfo*>(handlerInfo);
      info->target = this;
      info->entry = e;
      return true;
    }
    afxMsgCall call;
    call.message = message;
    call.id = id;
    call.extra = extra;
    if (e->kind == afxEntryKind::kUpdateUI) {
      auto* ui = static_cast<afxCmdUI*>(extra);
      if (!ui) return false;
      // Cleared before the call so that only this handler's ContinueRouting counts, and again
      // afterwards because the same object goes on to other targets.
      ui->m_bContinueRouting = false;
      e->thunk(this, call);
      bool handled = !ui->m_bContinueRouting;
      ui->m_bContinueRouting = false;
      return handled;
    }
    // The first matching entry ends the walk even when its handler answers 0: the base maps are
    // not tried, and passing the command on is left to the caller.
    return e->thunk(this, call) != 0;
  }
  return false;
}

const afxMsgMapEntry* afxCmdTarget::FindMessageEntry(UINT message) const {
  // Message maps are fixed tables: the answer for a map and a message never
  // changes, so the last one of each slot is kept (found or not). Every
  // message a window gets asks here, most of them for no entry, which the
  // walk learns only at the end of the map chain.
  struct Slot {
    const afxMessageMap* map = nullptr;
    UINT message = 0;
    const afxMsgMapEntry* entry = nullptr;
  };
  constexpr std::size_t kSlots = 512;
  // One table per thread, so lookups need no lock.
  thread_local std::array<Slot, kSlots> slots{};
  const afxMessageMap* first = GetMessageMap();
  // Drops the low address bits, which differ little between aligned tables, and mixes in the
  // message. Two pairs that share a slot just replace each other, since map and message are both
  // compared below.
  const std::size_t key =
      (reinterpret_cast<std::uintptr_t>(first) >> 4) ^ (static_cast<std::size_t>(message) * 0x9E3779B1u);
  Slot& slot = slots[(key ^ (key >> 9)) % kSlots];
  // An unused slot holds a null map, so the test on first keeps it from passing for an answer.
  if (slot.map == first && slot.message == message && first) return slot.entry;
  const afxMsgMapEntry* found = nullptr;
  for (const afxMessageMap* map = first; map && !found; map = map->base ? map->base() : nullptr)
    for (const afxMsgMapEntry* e = map->entries; e->kind != afxEntryKind::kEnd; ++e)
      if (e->kind == afxEntryKind::kMessage && e->message == message) {
        found = e;
        break;
      }
  slot = Slot{first, message, found};
  return found;
}

// ---- Command UI ----------------------------------------------------------------

void afxCmdUI::Enable(bool on) {
  if (m_pMenu) {
    if (!m_pSubMenu) m_pMenu->EnableItem(m_nIndex, on);
  } else if (m_pOther && m_pOther->GetSafeHwnd()) {
    HWND h = m_pOther->m_hWnd;
    // A control losing its enabled state gives the focus to its parent.
    if (!on && ::GetFocus() == h) ::SetFocus(::GetParent(h));
    ::EnableWindow(h, on ? 1 : 0);
  }
  // Set even when nothing was changed, as for a popup item: the handler has decided, and DoUpdate
  // must not override it.
  m_bEnableChanged = true;
}

void afxCmdUI::SetCheck(int check) {
  if (m_pMenu) {
    if (!m_pSubMenu) m_pMenu->CheckItem(m_nIndex, check, false);
  } else if (m_pOther && m_pOther->GetSafeHwnd()) {
    HWND h = m_pOther->m_hWnd;
    // Only a window that reports itself as a button gets BM_SETCHECK; for other controls the
    // request has no effect.
    if (::SendMessage(h, WM_GETDLGCODE, 0, 0) & DLGC_BUTTON)
      ::SendMessage(h, BM_SETCHECK, static_cast<WPARAM>(check), 0);
  }
}

void afxCmdUI::SetRadio(bool on) {
  if (m_pMenu) {
    if (!m_pSubMenu) m_pMenu->CheckItem(m_nIndex, on ? 1 : 0, true);
  } else {
    SetCheck(on ? 1 : 0);
  }
}

void afxCmdUI::SetText(const char* text) {
  if (m_pMenu) {
    if (!m_pSubMenu) m_pMenu->SetItemText(m_nIndex, text ? text : "");
  } else if (m_pOther && m_pOther->GetSafeHwnd()) {
    // Writing equal text again would repaint the control on each update and make an edit control
    // send change notifications.
    if (::GetWindowTextString(m_pOther->m_hWnd) != (text ? text : "")) ::SetWindowText(m_pOther->m_hWnd, text);
  }
}

bool afxCmdUI::DoUpdate(afxCmdTarget* target, bool disableIfNoHandler) {
  if (!target || m_nID == 0 || LOWORD(m_nID) == 0xFFFF) return true;
  // The object is reused from item to item, so the previous item's decision must be cleared.
  m_bEnableChanged = false;
  bool result = target->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, nullptr);
  if (disableIfNoHandler && !m_bEnableChanged) {
    afxCmdHandlerInfo info;
    // Passing info makes this a question only; the command does not run. An item with neither an
    // update handler nor a command handler ends up disabled.
    bool handler = target->OnCmdMsg(m_nID, CN_COMMAND, this, &info);
    Enable(handler);
  }
  return result;
}

void afxUpdateMenuItems(afxCmdTarget* target, afxCmdUIItems* menu, bool disableIfNoHandler) {
  if (!target || !menu) return;
  afxCmdUI state;
  state.m_pMenu = menu;
  state.m_nIndexMax = menu->GetItemCount();
  for (UINT i = 0; i < state.m_nIndexMax; ++i) {
    state.m_nIndex = i;
    state.m_nID = menu->GetItemID(i);
    // A popup left over from the previous item would make Enable, SetCheck and SetText ignore this
    // one.
    state.m_pSubMenu = nullptr;
    if (state.m_nID == 0) continue;
    if (state.m_nID == 0xFFFFFFFFu) {
      afxCmdUIItems* sub = menu->GetSubMenu(i);
      if (!sub || sub->GetItemCount() == 0) continue;
      state.m_nID = sub->GetItemID(0);
      // A popup that starts with a separator or another popup has no command to ask about.
      if (state.m_nID == 0 || state.m_nID == 0xFFFFFFFFu) continue;
      // The first item's handler runs for the popup item, which it does
      // not change (a popup is never disabled through its items).
      state.m_pSubMenu = sub;
      state.DoUpdate(target, false);
    } else {
      state.DoUpdate(target, disableIfNoHandler && state.m_nID < 0xF000);
    }
    // Handlers may add or remove items while they run, so the count is read again.
    state.m_nIndexMax = menu->GetItemCount();
  }
}

// Passes +1 and EndWaitCursor passes -1, so calls must come in pairs; without an application
// neither does anything.
void afxCmdTarget::BeginWaitCursor() {
  if (afxWinApp* app = afxGetApp()) app->DoWaitCursor(1);
}

void afxCmdTarget::EndWaitCursor() {
  if (afxWinApp* app = afxGetApp()) app->DoWaitCursor(-1);
}
