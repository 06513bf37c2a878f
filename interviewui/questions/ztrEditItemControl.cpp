/*
 * Builds and runs the single edit window behind a question's text entry or a table cell. Both
 * constructors meet in one creation routine, which picks the window class, makes the window
 * without height and then sizes it from the item's character width. After that the page code
 * finds, measures, narrows, moves and shows the window through the control. Typed text normally
 * reaches the item through the window's own focus handling; CommitEdit is the second way, used for
 * text still pending. Failures travel in the caller's status, and most steps do nothing once it is
 * set.
 */
#include "interviewui/questions/ztrEditItemControl.h"

#include <algorithm>

#include "foundation/alloc.h"
#include "interview/zinFieldItems.h"
#include "interviewui/questions/ztrEditWnd.h"
#include "interviewui/questions/ztrQAHandler.h"
#include "interviewui/questions/ztrScreenDialog.h"
#include "returnmodel/input/ztfInputHandler.h"

namespace {
constexpr std::uint32_t kSetFocus = 0x100;   // EN_SETFOCUS
constexpr std::uint32_t kKillFocus = 0x200;  // EN_KILLFOCUS
}  // namespace

ztrEditItemControl::ztrEditItemControl(zbsStatus* status, ztrScreenDialog* dialog, std::uint16_t index,
                                       std::uint16_t* ids)
    : ztrValueItemControl(status, dialog, index) {
  CreateWindowOn(status, GetPane(), ids);
}

ztrEditItemControl::ztrEditItemControl(zbsStatus* status, ztrScreenDialog* dialog, zinItem* item, afxWnd* parent,
                                       std::uint16_t* ids)
    : ztrValueItemControl(dialog, item) {
  CreateWindowOn(status, parent, ids);
}

ztrEditItemControl::~ztrEditItemControl() {
  // The member is cleared before the window goes, so a notification sent during destruction finds
  // no window and OnNotify answers 0.
  afxWnd* window = m_window;
  m_window = nullptr;
  DestroyOwned(window);
}

ztrFieldEditWnd* ztrEditItemControl::GetFieldWindow() const { return dynamic_cast<ztrFieldEditWnd*>(m_window); }

ztrEditWnd* ztrEditItemControl::GetAnswerWindow() const { return dynamic_cast<ztrEditWnd*>(m_window); }

void ztrEditItemControl::CreateWindowOn(zbsStatus* status, afxWnd* parent, std::uint16_t* ids) {
  if (*status != 0) return;
  auto* item = dynamic_cast<zinItem1415*>(GetItem());
  if (item == nullptr) {
    *status = ztr::kCannotShow;
    return;
  }
  RECT rect = GetDialogOrigin();
  rect.bottom = rect.top;
  // The id counter is read but not advanced here; without a counter the window gets id 0.
  const UINT id = ids != nullptr ? *ids : 0;
  // The window's class is settled here for the control's whole life: OnItemChanged swaps the
  // editor of a field window but never replaces the window.
  if (item->IsBound()) {
    auto window = zbs::New<ztrFieldEditWnd>(nullptr, this, item->GetFormEditContext());
    if (!window) {
      *status = zbs::kNoMemory;
      return;
    }
    ztrQAHandler* handler = GetHandler();
    *status = window->CreateForItem(handler ? handler->GetComponent() : nullptr, parent, rect, id);
    // The member takes the window even when its creation failed; the status check after both
    // branches then destroys it.
    m_window = window.release();
  } else {
    auto window = zbs::New<ztrEditWnd>(nullptr, this, item);
    if (!window) {
      *status = zbs::kNoMemory;
      return;
    }
    *status = window->Create(rect, id, parent);
    m_window = window.release();
  }
  if (*status != 0) {
    // A window that could not be made is deleted again.
    afxWnd* window = m_window;
    m_window = nullptr;
    DestroyOwned(window);
    return;
  }
  SetScreenFont(m_window);
  // The window, still without height, has nothing to measure on; it shows
  // the screen's base font, which is what GetCharWidth measures without a
  // window.
  // An item without a width (the compiled libraries give none) gets a box
  // of kDefaultChars characters, not one of the margins alone; it still
  // fits the dialog area.
  const std::uint16_t chars = GetWidthAttribute();
  int width = 0, height = 0;
  GetCharWidth(status, nullptr, chars != 0 ? chars : kDefaultChars, &width, &height);
  if (*status != 0) return;
  SIZE extent{width, height};
  AddMargins(&extent, ztrMargins::kEdit);
  // Only the default width is limited. With 300 available, a default box of 340 becomes 300, while
  // a width the item asks for stays as computed.
  if (chars == 0 && GetAvailableWidth() > 0) extent.cx = std::min<LONG>(extent.cx, GetAvailableWidth());
  m_window->SetWindowPos(nullptr, 0, 0, extent.cx, extent.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  m_window->SetSel(0, 0);
  m_window->SendMessage(EM_SCROLLCARET);
  m_window->SendMessage(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELONG(1, 1));
}

afxWnd* ztrEditItemControl::FindControl(std::uint16_t id) {
  if (m_window == nullptr || m_window->GetSafeHwnd() == nullptr) return nullptr;
  return static_cast<std::uint16_t>(m_window->GetDlgCtrlID()) == id ? m_window : nullptr;
}

afxWnd* ztrEditItemControl::OwnsWindow(afxWnd* window) {
  if (m_window == nullptr || window == nullptr) return nullptr;
  if (window == m_window) return m_window;
  // Two wrapper objects for one handle count as the same window. The null check keeps two windows
  // without handles from matching each other.
  return window->GetSafeHwnd() != nullptr && window->GetSafeHwnd() == m_window->GetSafeHwnd() ? m_window : nullptr;
}

bool ztrEditItemControl::IsEditWindow(afxWnd* window) const {
  return window != nullptr && m_window != nullptr && window->GetSafeHwnd() == m_window->GetSafeHwnd();
}

// Answers 1 when the page may be left, which includes a window that is not this control's and text
// that was never touched. A failed status or any nonzero refusal code answers 0.
int ztrEditItemControl::CommitEdit(afxWnd* window) {
  if (!IsEditWindow(window)) return 1;
  bool entered = false;
  if (auto* field = dynamic_cast<ztrFieldEditWnd*>(m_window)) entered = field->IsEntered();
  else if (auto* own = dynamic_cast<ztrEditWnd*>(m_window)) entered = own->IsEntered();
  auto* edit = dynamic_cast<zweEntryEdit*>(m_window);
  if (edit == nullptr || !entered || !edit->IsModified()) return 1;
  zbsStatus status = 0;
  const int code = edit->Commit(&status);
  if (status != 0) return 0;
  // A text that is not a ZIP code was stored: the screen stays once to tell
  // the user, and the next try leaves it.
  if (code == ztf::kInputNotZipCode) edit->ShowEntryError(code);
  return code == 0 ? 1 : 0;
}

void ztrEditItemControl::GetExtent(zbsStatus* status, std::uint16_t* width, std::uint16_t* height) {
  if (*status != 0) return;
  WindowExtent(m_window, width, height);
}

void ztrEditItemControl::ShrinkWidth(std::uint16_t dx) {
  if (m_window == nullptr || m_window->GetSafeHwnd() == nullptr) return;
  RECT rect{};
  m_window->GetWindowRect(&rect);
  // A window 200 wide with dx 50 becomes 150; with dx 200 or more nothing positive remains and the
  // size is left alone.
  const int width = rect.right - rect.left - dx;
  if (width <= 0) return;
  m_window->SetWindowPos(nullptr, 0, 0, width, rect.bottom - rect.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void ztrEditItemControl::MoveTo(zbsStatus* status, int x, int y) {
  if (*status != 0) return;
  MoveWindowTo(m_window, x, y);
}

afxWnd* ztrEditItemControl::GetFocusWindow() {
  if (m_window == nullptr || m_window->GetSafeHwnd() == nullptr) return nullptr;
  if ((m_window->GetStyle() & WS_TABSTOP) == 0 || !m_window->IsWindowEnabled()) return nullptr;
  return m_window;
}

void ztrEditItemControl::Show() {
  if (m_window != nullptr && m_window->GetSafeHwnd() != nullptr) m_window->ShowWindow(SW_SHOW);
}

int ztrEditItemControl::OnNotify(zbsStatus* status, std::uint32_t idAndCode, LPARAM) {
  if (*status != 0 || m_window == nullptr) return 0;
  // The high word is the notification code, the low word the control id: 0x02000041 gives 0x200,
  // the loss of focus. The id itself is not checked.
  const std::uint32_t code = idAndCode >> 16;
  if (code == kSetFocus) {
    FocusArrived(status, m_window);
    return 1;
  }
  if (code == kKillFocus) {
    // The edit window commits before it passes the focus loss to the base class, which raises this
    // notification, so an accepted value is already stored when the dialog hears of it.
    if (GetDialog() != nullptr) GetDialog()->Notify(ztrNotify::kValueChanged);
    return 1;
  }
  return 0;
}

void ztrEditItemControl::Refresh(zbsStatus* status) {
  if (*status != 0) return;
  // An answer window has no refresh step and keeps its text.
  if (ztrFieldEditWnd* window = GetFieldWindow()) *status = window->Refresh();
}

// A field window's commit asks the control for the current item but uses the editor it was last
// given. Both must change together, or text checked by the new item would go through the old
// item's editor.
void ztrEditItemControl::OnItemChanged() {
  ztrFieldEditWnd* window = GetFieldWindow();
  auto* item = dynamic_cast<zinItem1415*>(GetItem());
  // A window that refuses the editor keeps its old one.
  if (window != nullptr && item != nullptr && item->IsBound()) (void)window->SetValueEditor(item->GetFormEditContext());
}
