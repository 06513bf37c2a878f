/*
 * Runs the choice questions of an interview page as list boxes, combo boxes, radio groups and
 * check boxes, the last two drawn from bitmaps. A control's constructor makes its windows hidden
 * and measures them, the page then asks for the extent, shrinks and moves them, and Show makes
 * them visible. Load brings the item's value into the window; a notification from the window leads
 * through OnNotify to Store, which writes it back, and then to the dialog. Errors travel in the
 * shared status, and a non-zero one makes the next step do nothing. Read-only list boxes are
 * disabled, while the other kinds filter input in their window classes.
 */
#include "interviewui/questions/ztrChoiceControls.h"

#include <algorithm>
#include <memory>
#include <string>

#include "foundation/alloc.h"
#include "interview/zinChoiceItems.h"
#include "interview/zinFieldItems.h"
#include "interview/zinItem.h"
#include "interviewui/resources/status.h"
#include "interviewui/view/ztrDialogPane.h"
#include "interviewui/questions/ztrScreenDialog.h"
#include "interviewui/resources/ztrScreenResources.h"
#include "interviewui/view/ztrTextPane.h"
#include "interviewui/view/ztrView.h"
#include "platform/wingdi/wingdi.h"
#include "platform/winctl/winctl.h"
#include "toolkit/zwdText.h"

namespace {

// Gaps the group keeps around its buttons: across and down between them,
// and the room a button's label leaves for the image and the gaps.
constexpr int kAcross = 18;
constexpr int kDown = 6;
constexpr int kLabelRoom = 21;
// The styles MeasureEntries takes for a list box and a combo box.
constexpr int kListMargins = 3;
constexpr int kComboMargins = 2;

// The picture and its table are both looked up in the navigation library, so the two ids must
// belong to that one module.
zafResourceKey NavigationKey(std::uint16_t bitmap, std::uint16_t table) {
  HINSTANCE library = ztrNavigationLibrary();
  return zafResourceKey(bitmap, library, table, library);
}

// The size of the unchecked image of the set; false without one.
bool ImageSize(const zafResourceKey& key, SIZE* size) {
  // When the table has no unchecked entry, size is left as it was, so callers must test the result
  // before they use it.
  RECT image{};
  if (!key.FindTableEntry(zwdImageKind::kUnchecked, &image)) return false;
  size->cx = image.right - image.left;
  size->cy = image.bottom - image.top;
  return true;
}

// An item of another type leaves the list empty and the status at zero. Callers therefore have to
// treat "no entries" as a normal case, not as an error.
void CollectEntries(zbsStatus* status, zinItem* item, zinTextList* entries) {
  if (*status != 0) return;
  // Answers in status.
  if (auto* choices = dynamic_cast<zinItem1417*>(item)) (void)choices->CollectItemEntries(status, entries);
}

// Every ampersand doubled, so that a caption shows the text as written.
std::string DoubleAmpersands(const char* text) {
  // "A & B" becomes "A && B", which a caption with mnemonics switched on draws as "A & B" again.
  // Null text gives an empty string.
  std::string out;
  for (const char* p = text; p != nullptr && *p != 0; ++p) {
    out += *p;
    if (*p == '&') out += '&';
  }
  return out;
}

// An object can exist without a window handle, before creation or after destruction, so the
// pointer alone is not enough.
bool HasWindow(const afxWnd* window) { return window != nullptr && window->GetSafeHwnd() != nullptr; }

// The window when it is a tab stop and enabled.
afxWnd* TabStop(afxWnd* window) {
  if (!HasWindow(window)) return nullptr;
  return (window->GetStyle() & WS_TABSTOP) != 0 && window->IsWindowEnabled() ? window : nullptr;
}

// Two objects can wrap the same window, so the handles are compared when the pointers differ. The
// result is the control's own object, not the one passed in.
afxWnd* SameWindow(afxWnd* mine, afxWnd* window) {
  if (!HasWindow(mine) || window == nullptr) return nullptr;
  return window == mine || window->GetSafeHwnd() == mine->GetSafeHwnd() ? mine : nullptr;
}

// Notifications carry the id in a 16-bit word, so the window's id is cut to the same 16 bits
// before the two are compared.
afxWnd* WithId(afxWnd* window, std::uint16_t id) {
  if (!HasWindow(window)) return nullptr;
  return static_cast<std::uint16_t>(window->GetDlgCtrlID()) == id ? window : nullptr;
}

// dx narrower when the width stays positive.
void Narrow(afxWnd* window, std::uint16_t dx) {
  // A window 120 wide with dx 30 becomes 90 wide; with dx 120 or more it keeps its 120. The
  // rectangle is in screen coordinates, but only its differences are used, and SWP_NOMOVE leaves
  // the position alone.
  if (!HasWindow(window)) return;
  RECT r{};
  window->GetWindowRect(&r);
  const int width = r.right - r.left - dx;
  if (width <= 0) return;
  window->SetWindowPos(nullptr, 0, 0, width, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

// Tab stops are walked from the top of the sibling order down, so a window sent to the bottom
// becomes the last stop. Call it straight after each creation, before the next control is made.
void ztrToTabOrderEnd(afxWnd* window) {
  // A new child window lies on top of its siblings; the page's tab order is
  // the order the controls were made in.
  if (window != nullptr && window->GetSafeHwnd() != nullptr)
    window->SetWindowPos(HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

namespace {

// RDW_UPDATENOW paints before the call returns instead of leaving the painting to a later WM_PAINT
// from the queue.
void RedrawNow(afxWnd* window) {
  if (HasWindow(window))
    ::RedrawWindow(window->GetSafeHwnd(), nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
}

// The screen's base font as a description (false without one).
bool BaseLogFont(const ztrScreenDialog* dialog, zwdLogFont* font) {
  HFONT handle = dialog != nullptr ? dialog->GetBaseFont() : nullptr;
  // GetObject writes sizeof(LOGFONT) bytes straight into font, so zwdLogFont must keep the layout
  // of a LOGFONT at its start.
  return handle != nullptr && GetObject(handle, sizeof(LOGFONT), font) != 0;
}

// Keys that move a combo box's selection.
bool IsSelectionKey(WPARAM key) {
  switch (key) {
    case VK_UP:
    case VK_DOWN:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT:
    // F4 opens the list rather than moving the selection, but an open list would let the user pick
    // another entry.
    case VK_F4: return true;
    default: return false;
  }
}

// Lets the mouse go when the window holds it.
void ReleaseHeldCapture(HWND window) {
  // ReleaseCapture takes the mouse from whichever window of the thread holds it, hence the test
  // for this one first.
  if (::GetCapture() == window) ::ReleaseCapture();
}

// A bitmap button of a control took the focus: the control hears of it once
// the focus really is there.
void TellFocusArrived(ztrValueItemControl* control, afxWnd* button) {
  // Handling WM_SETFOCUS can itself move the focus elsewhere, and then the control must not be
  // told. The status is local because a window procedure has no caller to hand an error to.
  if (control == nullptr || ::GetFocus() != button->m_hWnd) return;
  zbsStatus status = 0;
  control->FocusArrived(&status, button);
}

// A release over a bitmap button of a read-only control: the state stays,
// only the mouse goes. True when the release is taken here.
bool RefuseReadOnlyRelease(ztrValueItemControl* control, HWND button) {
  // The button press still goes to the base class, so the mouse may be captured when the release
  // arrives. Withholding the release without freeing the mouse could leave it captured. A button
  // without a control counts as not read-only.
  if (control == nullptr || !control->IsReadOnly()) return false;
  ReleaseHeldCapture(button);
  return true;
}

// The index a list or combo item without a choice gets: entry 0, stored
// quietly (the radio group stores nothing, see its Load). An
// item whose form the return does not hold yet (the question that makes a
// new copy, or a schedule not started) shows no choice and stores nothing
// (kNoIndex): storing entry 0 would make the form, and a page walked past
// would leave a form the user never asked for.
std::uint16_t LoadIndex(zbsStatus* status, ztrChoiceItemControl* control) {
  // The 0 returned with a failed status is only a filler; callers have to test status before they
  // use the index.
  std::uint16_t index = control->GetValueIndex(status);
  if (*status != 0) return 0;
  if (index == ztrChoiceItemControl::kNoIndex) {
    if (control->IsBound()) {
      // The lookup has a status of its own. If it fails, the error is not reported and the load
      // goes on to entry 0; only a lookup that succeeds and finds no form leads to kNoIndex.
      zbsStatus lookup = 0;
      if (control->GetItem()->ResolveBoundForm(&lookup, false) == nullptr && lookup == 0)
        return ztrChoiceItemControl::kNoIndex;
    }
    control->SetValueIndex(status, 0, false);
    index = 0;
  }
  return index;
}

}  // namespace

// --- ztrComboBoxWnd ----------------------------------------------------------

bool ztrComboBoxWnd::IsReadOnly() const { return m_control != nullptr && m_control->IsReadOnly() != 0; }

// Queued messages pass here before they are dispatched, and returning true swallows them.
// WindowProc tests the keys again for those sent straight to the window.
bool ztrComboBoxWnd::PreTranslateMessage(MSG* msg) {
  // A read-only choice keeps its selection: no key moves it (the arrows up
  // and left included, which would otherwise store a new value into a
  // calculated field when the focus leaves).
  if (msg != nullptr && msg->hwnd == m_hWnd && msg->message == WM_KEYDOWN && IsSelectionKey(msg->wParam) &&
      IsReadOnly())
    return true;
  return afxComboBox::PreTranslateMessage(msg);
}

LRESULT ztrComboBoxWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // A read-only combo box stays enabled and can hold the focus, so clicks, typing and selection
  // keys are stopped here message by message.
  if (IsReadOnly()) {
    switch (message) {
      case WM_LBUTTONDOWN:
        // The list does not open.
        ReleaseHeldCapture(m_hWnd);
        return 0;
      case WM_LBUTTONUP:
        // The press was swallowed, and with it the focus change it would have caused, so the
        // release sets the focus itself. The box can then be reached by mouse without opening.
        ReleaseHeldCapture(m_hWnd);
        ::SetFocus(m_hWnd);
        return 0;
      case WM_LBUTTONDBLCLK:
      // In a drop-down list a typed letter selects the next entry that starts with it, so
      // characters must not get through.
      case WM_CHAR: return 0;
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN:
        // Alt+Down, which opens the list, comes as WM_SYSKEYDOWN; other keys such as Tab go on to
        // the base class.
        if (IsSelectionKey(wParam)) return 0;
        break;
      default: break;
    }
  }
  return afxComboBox::WindowProc(message, wParam, lParam);
}

// --- ztrCheckBoxButton -------------------------------------------------------

ztrCheckBoxButton::ztrCheckBoxButton(const zafResourceKey& images, ztrCheckItemControl* control, bool withLabel)
    : zwdBitmapCheckBoxButton(images), m_control(control), m_withLabel(withLabel) {
  // The label pane shows the text; the button draws no caption of its own.
  m_showCaption = false;
}

ztrCheckBoxButton::~ztrCheckBoxButton() {
  // The window is destroyed while this object is still whole, so the messages of its destruction
  // still find this class's WindowProc. The label's window is a child of the button's and goes
  // with it; only then is the label object deleted.
  if (m_hWnd != nullptr && ::IsWindow(m_hWnd)) DestroyWindow();
  delete m_label;
}

LRESULT ztrCheckBoxButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      // The base class goes first because the label needs the finished button window as its
      // parent, and a result of -1 means creation failed and must be passed on. Whatever goes
      // wrong with the label afterwards, the base class's result is returned, so the button comes
      // into being without one.
      LRESULT result = zwdBitmapCheckBoxButton::WindowProc(message, wParam, lParam);
      if (result == -1 || !m_withLabel || m_control == nullptr) return result;
      ztrScreenDialog* dialog = m_control->GetDialog();
      zinItem* item = m_control->GetItem();
      zwdLogFont font;
      if (dialog == nullptr || item == nullptr || !BaseLogFont(dialog, &font)) return result;
      afxWnd* owner = dialog->GetView() != nullptr ? static_cast<afxWnd*>(dialog->GetView()) : m_control->GetPane();
      std::unique_ptr<ztrTextPane> label = zbs::New<ztrTextPane>(nullptr, owner, dialog->GetColors(), font, 0);
      if (label == nullptr) return result;
      if (!label->CreateEx(0, afxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, RECT{0, 0, 0, 0}, m_hWnd,
                           0xFFFF))
        return result;  // no label: the pane goes again
      if (auto* check = dynamic_cast<zinItem1416*>(item); check != nullptr && check->GetCaption() != nullptr) {
        (void)label->ShowTextList(check->GetCaption());  // an empty label is drawn empty
      }
      // Until this point the unique_ptr owns the label, so an early return above deletes it; from
      // here the destructor does.
      m_label = label.release();
      return result;
    }
    case WM_SETFOCUS: {
      LRESULT result = zwdBitmapCheckBoxButton::WindowProc(message, wParam, lParam);
      TellFocusArrived(m_control, this);
      return result;
    }
    case WM_LBUTTONUP:
      if (RefuseReadOnlyRelease(m_control, m_hWnd)) return 0;
      break;
    // The click is replayed as a press and a release through the window procedure, so the
    // read-only test on the release applies to it as well.
    case ZWM_CLICK:
      SendMessage(WM_LBUTTONDOWN, 0, 0);
      SendMessage(WM_LBUTTONUP, 0, 0);
      return 0;
    default: break;
  }
  return zwdBitmapCheckBoxButton::WindowProc(message, wParam, lParam);
}

bool ztrCheckBoxButton::PreTranslateMessage(MSG* msg) {
  // Space would toggle the check from the keyboard, past the mouse handling in WindowProc, so a
  // read-only control swallows it here.
  if (msg != nullptr && msg->hwnd == m_hWnd && msg->message == WM_KEYDOWN && msg->wParam == VK_SPACE &&
      m_control != nullptr && m_control->IsReadOnly())
    return true;
  return zwdBitmapCheckBoxButton::PreTranslateMessage(msg);
}

RECT ztrCheckBoxButton::LayoutCheckBox(int, int limit) {
  RECT rect{0, 0, 0, 0};
  SIZE image{};
  // The result is the size needed, placed at 0,0; the caller sizes the button to it. Without a
  // check image it is empty and nothing is moved.
  if (!ImageSize(m_images, &image)) return rect;
  // The check image at the left in its own size.
  if (zwdBitmap* item = GetBitmapItem()) item->SetRect(RECT{0, 0, image.cx, image.cy});
  const int x0 = image.cx + ztrChoiceImages::kLabelGap;
  int labelWidth = 0;
  int labelHeight = 0;
  if (m_label != nullptr && m_label->GetSafeHwnd() != nullptr) {
    // The text's width on one line.
    (void)m_label->SetLayoutWidth(0x7FFF);  // refused: the width it had
    const int textWidth = m_label->GetLayout() != nullptr ? m_label->GetLayout()->GetWidest() : 0;
    // A limit of 0 means none. With the label starting at x0 = 20, a limit of 100 and a text 120
    // wide, the label gets 80; a text 50 wide keeps its 50.
    int width = limit != 0 ? std::min(limit - x0, textWidth) : textWidth;
    // A limit no larger than x0 leaves no room: the label keeps the place it had and is not
    // counted. The result is then still x0 wide, which can be more than the limit.
    if (width > 0) {
      // The width has to be set before the height is asked for, since the height depends on how
      // the lines break at that width.
      m_label->SetWidth(width);
      labelWidth = width;
      labelHeight = m_label->GetTextHeight();
      m_label->SetWindowPos(nullptr, x0, 0, labelWidth, labelHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  rect.right = x0 + labelWidth;
  // The taller of label and image decides, so a one-line label lower than the image does not cut
  // the image off.
  rect.bottom = std::max<int>(labelHeight, image.cy);
  return rect;
}

// --- ztrRadioButton ----------------------------------------------------------

ztrRadioButton::ztrRadioButton(const zafResourceKey& images, ztrRadioGroupItemControl* group)
    : zwdBitmapRadioButton(images), m_group(group) {}

// Null when nothing is stored under the caption key or when the child found there is not a text.
zwdText* ztrRadioButton::GetCaptionText() const { return dynamic_cast<zwdText*>(m_root.FindChild(m_captionKey)); }

LRESULT ztrRadioButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SETFOCUS: {
      LRESULT result = zwdBitmapRadioButton::WindowProc(message, wParam, lParam);
      TellFocusArrived(m_group, this);
      return result;
    }
    case WM_LBUTTONUP:
      if (RefuseReadOnlyRelease(m_group, m_hWnd)) return 0;
      break;
    // This is how a width set by ShrinkWidth reaches the caption: the base class takes in the new
    // size first, then the caption is laid out again for the image kind shown at that moment.
    case WM_SIZE: {
      LRESULT result = zwdBitmapRadioButton::WindowProc(message, wParam, lParam);
      // The caption follows the new size.
      if (GetBitmapItem() != nullptr) LayoutCaption(GetCurrentKind());
      return result;
    }
    default: break;
  }
  return zwdBitmapRadioButton::WindowProc(message, wParam, lParam);
}

// As with the check box, Space is swallowed so that the keyboard cannot choose a button of a
// read-only group.
bool ztrRadioButton::PreTranslateMessage(MSG* msg) {
  if (msg != nullptr && msg->hwnd == m_hWnd && msg->message == WM_KEYDOWN && msg->wParam == VK_SPACE &&
      m_group != nullptr && m_group->IsReadOnly())
    return true;
  return zwdBitmapRadioButton::PreTranslateMessage(msg);
}

// --- ztrListItemControl ------------------------------------------------------

ztrListItemControl::ztrListItemControl(zbsStatus* status, ztrScreenDialog* dialog, std::uint16_t index,
                                       std::uint16_t* ids)
    : ztrChoiceItemControl(status, dialog, index) {
  if (*status != 0) return;
  // The entries are needed before the window exists, because the box is created in the size
  // measured for them. A failure here shows in status, which is tested after the measuring.
  zinTextList entries;
  CollectEntries(status, GetItem(), &entries);
  int width = 0;
  int height = 0;
  // An item that names no visible row count shows all its entries (with
  // none the box would be a bare border and no answer could be seen).
  const int rows = GetRowsAttribute() != 0 ? GetRowsAttribute() : static_cast<int>(entries.size());
  MeasureEntries(status, nullptr, rows, kListMargins, &width, &height);
  if (*status != 0) return;
  // LBS_NOTIFY makes the box report selection changes, which OnNotify depends on. LBS_SORT must
  // stay out: the row number is stored as the choice index, so the rows have to keep the order of
  // the entries.
  DWORD style = WS_CHILD | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY;
  if (IsGroupStart()) style |= WS_GROUP;
  // Disabled, the box takes neither focus nor input, so it needs no message filter of its own, and
  // GetFocusWindow gives null for it.
  if (IsReadOnly() != 0) style |= WS_DISABLED;
  std::unique_ptr<afxListBox> window = zbs::New<afxListBox>(status);
  if (window == nullptr) return;
  afxWnd* pane = GetPane();
  if (pane == nullptr || !window->CreateEx(WS_EX_CLIENTEDGE, "LISTBOX", "", style, RECT{0, 0, width, height},
                                           pane->GetSafeHwnd(), *ids)) {
    *status = zbs::kNoMemory;
    return;
  }
  m_window = window.release();
  ztrToTabOrderEnd(m_window);
  SetScreenFont(m_window);
  // Made in the system font, the box cut its height to whole rows of that
  // font; cut again in the screen's font it keeps the rows measured for it.
  m_window->SetWindowPos(nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Row i holds entry i, the match that Load and Store rely on. If an entry cannot be added, the
  // box made so far stays with the control and goes in its destructor.
  for (const zbsString& entry : entries) {
    if (m_window->AddString(entry.GetText()) < 0) {
      *status = ztr::kCannotShow;
      return;
    }
  }
  // Redrawing is off while the first entry is selected. The selection is only shown here; whether
  // entry 0 is stored is settled in Load.
  m_window->SendMessage(WM_SETREDRAW, 0);
  m_window->SetCurSel(0);
  m_window->SendMessage(WM_SETREDRAW, 1);
}

ztrListItemControl::~ztrListItemControl() {
  // The member is cleared before the window goes. A box that loses the focus while it is destroyed
  // can send LBN_KILLFOCUS, and OnNotify then finds no window and stores nothing.
  afxWnd* window = m_window;
  m_window = nullptr;
  DestroyOwned(window);
}

afxWnd* ztrListItemControl::FindControl(std::uint16_t id) { return WithId(m_window, id); }

afxWnd* ztrListItemControl::OwnsWindow(afxWnd* window) { return SameWindow(m_window, window); }

void ztrListItemControl::GetExtent(zbsStatus* status, std::uint16_t* width, std::uint16_t* height) {
  if (*status == 0) WindowExtent(m_window, width, height);
}

void ztrListItemControl::ShrinkWidth(std::uint16_t dx) { Narrow(m_window, dx); }

void ztrListItemControl::MoveTo(zbsStatus* status, int x, int y) {
  if (*status == 0) MoveWindowTo(m_window, x, y);
}

afxWnd* ztrListItemControl::GetFocusWindow() { return TabStop(m_window); }

void ztrListItemControl::Show() {
  if (HasWindow(m_window)) m_window->ShowWindow(SW_SHOW);
}

void ztrListItemControl::Load(zbsStatus* status) {
  if (*status != 0 || !HasWindow(m_window)) return;
  std::uint16_t index = LoadIndex(status, this);
  if (*status != 0) return;
  // -1 takes the selection away, so a question whose form does not exist yet shows no entry as
  // chosen.
  m_window->SetCurSel(index == kNoIndex ? -1 : index);
  m_window->SendMessage(WM_SETREDRAW, 1);
}

void ztrListItemControl::Store(zbsStatus* status) {
  if (*status != 0 || !HasWindow(m_window)) return;
  int selection = m_window->GetCurSel();
  // With no row selected nothing is written, so a value the item already has is left alone rather
  // than cleared.
  if (selection != LB_ERR) SetValueIndex(status, static_cast<std::uint16_t>(selection), true);
}

// The low word holds the control id and the high word the notification code, as in WM_COMMAND. A
// result of 1 means the message was dealt with here, 0 that it was not.
int ztrListItemControl::OnNotify(zbsStatus* status, std::uint32_t idAndCode, LPARAM) {
  if (*status != 0 || WithId(m_window, LOWORD(idAndCode)) == nullptr) return 0;
  switch (HIWORD(idAndCode)) {
    case LBN_SELCHANGE:
    // Leaving the box stores too, because a selection set by the program sends no LBN_SELCHANGE.
    case LBN_KILLFOCUS:
      Store(status);
      if (GetDialog() != nullptr) GetDialog()->Notify(ztrNotify::kValueChanged);
      return 1;
    case LBN_SETFOCUS: FocusArrived(status, m_window); return 1;
    default: return 0;
  }
}

void ztrListItemControl::Refresh(zbsStatus* status) {
  Load(status);
  // The box was created disabled if the item was read-only, so it has to be enabled once the item
  // can be edited.
  if (HasWindow(m_window) && IsReadOnly() == 0) m_window->EnableWindow(true);
}

// --- ztrComboItemControl -----------------------------------------------------

ztrComboItemControl::ztrComboItemControl(zbsStatus* status, ztrScreenDialog* dialog, std::uint16_t index,
                                         std::uint16_t* ids)
    : ztrChoiceItemControl(status, dialog, index) {
  Create(status, GetPane(), ids);
}

// The form for a table cell: the item and the parent window are handed in instead of being found
// through a question index and the dialog's pane. m_cell keeps Load from storing a default.
ztrComboItemControl::ztrComboItemControl(zbsStatus* status, ztrScreenDialog* dialog, zinItem* item, afxWnd* parent,
                                         std::uint16_t* ids)
    : ztrChoiceItemControl(dialog, item), m_cell(true) {
  Create(status, parent, ids);
}

ztrComboItemControl::~ztrComboItemControl() {
  // Cleared first as in the list box, so that a CBN_KILLFOCUS sent during destruction stores
  // nothing.
  afxWnd* window = m_window;
  m_window = nullptr;
  DestroyOwned(window);
}

void ztrComboItemControl::Create(zbsStatus* status, afxWnd* parent, std::uint16_t* ids) {
  if (*status != 0) return;
  zinTextList entries;
  CollectEntries(status, GetItem(), &entries);
  if (*status != 0) return;
  std::unique_ptr<ztrComboBoxWnd> window = zbs::New<ztrComboBoxWnd>(status, this);
  if (window == nullptr) return;
  // The box starts with no size at the dialog's origin; its real size is set further down, once
  // the font and the entries are in.
  const RECT origin = GetDialogOrigin();
  // CBS_DROPDOWNLIST allows no free text, so a selection is always one of the entries. CBS_SORT
  // must stay out, since row numbers serve as choice indexes.
  DWORD style = WS_CHILD | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST;
  if (IsGroupStart()) style |= WS_GROUP;
  if (parent == nullptr ||
      !window->CreateEx(WS_EX_CLIENTEDGE, "COMBOBOX", "", style, RECT{origin.left, origin.top, origin.left, origin.top},
                        parent->GetSafeHwnd(), *ids)) {
    *status = ztr::kCannotShow;
    return;
  }
  m_window = window.release();
  ztrToTabOrderEnd(m_window);
  SetScreenFont(m_window);
  for (const zbsString& entry : entries) {
    if (m_window->AddString(entry.GetText()) < 0) {
      *status = ztr::kCannotShow;
      return;
    }
  }
  m_window->SetCurSel(0);
  int width = 0;
  int height = 0;
  GetListExtent(status, &width, &height);
  if (*status != 0) return;
  // For a drop-down box this height includes the opened list; the closed box takes its own height
  // from the font. GetExtent therefore reads the client area instead of using the height set here.
  m_window->SetWindowPos(nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // In the extended interface the Down arrow opens a closed list instead of stepping to the next
  // entry.
  if (m_window->SendMessage(CB_SETEXTENDEDUI, 1) == CB_ERR) *status = ztr::kCannotShow;
}

// The rows are capped at kMaxDropRows, and a longer list scrolls within that height. A failure
// while collecting stays in status for the caller to test.
void ztrComboItemControl::GetListExtent(zbsStatus* status, int* width, int* height) {
  zinTextList entries;
  CollectEntries(status, GetItem(), &entries);
  const int rows = std::min<int>(static_cast<int>(entries.size()), ztrChoiceImages::kMaxDropRows);
  // Measured in the screen's base font, the box's own (a box not yet sized
  // has no surface to measure on).
  MeasureEntries(status, nullptr, rows, kComboMargins, width, height);
}

afxWnd* ztrComboItemControl::FindControl(std::uint16_t id) { return WithId(m_window, id); }

afxWnd* ztrComboItemControl::OwnsWindow(afxWnd* window) { return SameWindow(m_window, window); }

void ztrComboItemControl::GetExtent(zbsStatus* status, std::uint16_t* width, std::uint16_t* height) {
  if (*status != 0) return;
  // The rectangle stays zero if there is no window, and the extent is then 6 by 6.
  RECT client{};
  if (HasWindow(m_window)) m_window->GetClientRect(&client);
  *width = static_cast<std::uint16_t>(client.right - client.left + 6);
  *height = static_cast<std::uint16_t>(client.bottom - client.top + 6);
}

void ztrComboItemControl::ShrinkWidth(std::uint16_t dx) { Narrow(m_window, dx); }

void ztrComboItemControl::MoveTo(zbsStatus* status, int x, int y) {
  if (*status == 0) MoveWindowTo(m_window, x, y);
}

afxWnd* ztrComboItemControl::GetFocusWindow() { return TabStop(m_window); }

void ztrComboItemControl::Show() {
  if (HasWindow(m_window)) m_window->ShowWindow(SW_SHOW);
}

void ztrComboItemControl::Load(zbsStatus* status) {
  if (*status != 0 || !HasWindow(m_window)) return;
  if (m_cell) {
    // A table cell without a choice shows none and stores nothing: storing
    // entry 0 would fill the empty record after the last one each time it
    // came into view, and the table would grow by itself.
    const std::uint16_t chosen = GetValueIndex(status);
    if (*status != 0) return;
    m_window->SetCurSel(chosen == kNoIndex ? -1 : chosen);
    m_window->SendMessage(WM_SETREDRAW, 1);
    return;
  }
  std::uint16_t index = LoadIndex(status, this);
  if (*status != 0) return;
  m_window->SetCurSel(index == kNoIndex ? -1 : index);
  m_window->SendMessage(WM_SETREDRAW, 1);
}

void ztrComboItemControl::Store(zbsStatus* status) {
  if (*status != 0 || !HasWindow(m_window)) return;
  int selection = m_window->GetCurSel();
  if (selection != CB_ERR) SetValueIndex(status, static_cast<std::uint16_t>(selection), true);
}

int ztrComboItemControl::OnNotify(zbsStatus* status, std::uint32_t idAndCode, LPARAM) {
  if (*status != 0 || WithId(m_window, LOWORD(idAndCode)) == nullptr) return 0;
  switch (HIWORD(idAndCode)) {
    // Entries are stored when the user accepts one or leaves the box, not while moving through the
    // open list. CBN_SELCHANGE falls to the default and is reported as not handled.
    case CBN_SETFOCUS: FocusArrived(status, m_window); return 1;
    case CBN_DROPDOWN: return 1;
    case CBN_KILLFOCUS:
    case CBN_SELENDOK:
      Store(status);
      if (GetDialog() != nullptr) GetDialog()->Notify(ztrNotify::kValueChanged);
      return 1;
    default: return 0;
  }
}

void ztrComboItemControl::Refresh(zbsStatus* status) { Load(status); }

void ztrComboItemControl::OnItemChanged() {
  // There is no caller to report to, so a failed load shows entry 0 instead; this line of action
  // changes the display only and stores nothing.
  zbsStatus status = 0;
  Load(&status);
  if (status != 0 && HasWindow(m_window)) m_window->SetCurSel(0);
}

// --- ztrRadioGroupItemControl ------------------------------------------------

int ztrRadioGroupItemControl::LabelWidth(int available, int imageWidth) {
  // With 200 available and an image 16 wide the label gets 200 - (16 + 21) = 163. When the space
  // is used up the result is 1, so that wrapping has a positive width to work with.
  const int width = available - (imageWidth + kLabelRoom);
  return width > 0 ? width : 1;
}

ztrRadioGroupItemControl::ztrRadioGroupItemControl(zbsStatus* status, ztrScreenDialog* dialog, std::uint16_t index,
                                                   std::uint16_t* ids)
    : ztrChoiceItemControl(status, dialog, index) {
  if (*status != 0) return;
  zinTextList entries;
  CollectEntries(status, GetItem(), &entries);
  // An empty list ends in a group without buttons and without an error. The early return also
  // keeps the division by the number of entries below from dividing by zero.
  if (*status != 0 || entries.empty()) return;
  const zafResourceKey images = NavigationKey(ztrChoiceImages::kRadioBitmap, ztrChoiceImages::kRadioTable);
  SIZE image{};
  if (!ImageSize(images, &image)) return;  // no pictures, no buttons
  m_imageWidth = image.cx;
  m_imageHeight = image.cy;
  m_stacked = GetOrientationAttribute() != 0;
  const bool widthAttribute = GetWidthAttribute() != 0;
  int available = GetAvailableWidth();
  // Side by side, the entries share the width evenly: 600 for three entries gives 200 each.
  // Stacked buttons have the full width each.
  if (!m_stacked) available /= static_cast<int>(entries.size());
  const int labelWidth = LabelWidth(available, m_imageWidth);
  zwdLogFont font;
  const bool haveFont = BaseLogFont(dialog, &font);
  const RECT origin = GetDialogOrigin();
  afxWnd* pane = GetPane();
  // The room is reserved before any button is made, so the push_back at the end of the loop cannot
  // fail for lack of memory after the button has been released from its unique_ptr.
  if (zbsStatus grown = zbs::Try([&] { m_buttons.reserve(entries.size()); }); grown != 0) {
    *status = grown;
    return;
  }

  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::string caption = DoubleAmpersands(entries[i].GetText());
    DWORD style = WS_CHILD | BS_OWNERDRAW;
    // The first button takes the id as it comes and the others step it on: starting at 40, three
    // buttons get 40, 41 and 42, and *ids ends at 42, the last one used. Only the first carries
    // WS_GROUP and WS_TABSTOP, so Tab stops once at the group.
    if (i == 0) {
      style |= WS_GROUP | WS_TABSTOP;
    } else {
      ++*ids;
    }
    std::unique_ptr<ztrRadioButton> button = zbs::New<ztrRadioButton>(status, images, this);
    if (button == nullptr) return;
    zwdTextStyle& text = button->GetTextStyle();
    if (haveFont) text.SetFont(font);
    text.SetMnemonics(true);
    text.SetText(caption);
    SIZE label{};
    // The answer is -1 for a failure, 0 for a label that fits on one line and 1 for one that
    // wraps. Font and text must be set before this call.
    const int measured = MeasureRadioLabel(button.get(), labelWidth, &label);
    if (measured < 0) {
      *status = ztr::kUnavailable;
      return;
    }
    const bool wraps = measured > 0;
    int width = m_imageWidth + ztrChoiceImages::kLabelGap + label.cx;
    if (wraps) {
      // A wrapped button fills its share except for the gap: 200 available gives 182, and the 18
      // added to the total below brings it back to 200.
      width = available - kAcross;
    } else if (!m_stacked && widthAttribute) {
      // When a width is given, a short label gets the full label width too, so the buttons are not
      // packed by the length of their texts.
      width = m_imageWidth + ztrChoiceImages::kLabelGap + labelWidth;
    }
    // The label gets two extra pixels in height, and the button is at least as high as its image.
    const int height = std::max<int>(label.cy + 2, m_imageHeight);
    const RECT rect{origin.left, origin.top, origin.left + width, origin.top + height};
    if (pane == nullptr || !button->CreateEx(0, "BUTTON", caption.c_str(), style, rect, pane->GetSafeHwnd(), *ids)) {
      return;  // the group ends here; the buttons made so far stay
    }
    ztrToTabOrderEnd(button.get());
    if (m_stacked) {
      // In a stack the widest button sets the width and the heights add up. With a given width the
      // sum is the available width again, for instance 163 + 16 + 21 = 200, however short the
      // labels are.
      m_totalWidth =
          std::max(m_totalWidth, widthAttribute ? labelWidth + m_imageWidth + kLabelRoom : width + kAcross);
      m_totalHeight += height + kDown;
    } else {
      m_totalWidth += width + kAcross;
      m_totalHeight = std::max(m_totalHeight, height + kDown);
    }
    // Position i in m_buttons is choice index i, which Load, Store and Refresh depend on.
    m_buttons.push_back(button.release());
  }
}

ztrRadioGroupItemControl::~ztrRadioGroupItemControl() {
  // Each slot is emptied before its window is destroyed, so a message arriving meanwhile cannot
  // find a button that is going away.
  for (ztrRadioButton*& button : m_buttons) {
    afxWnd* window = button;
    button = nullptr;
    DestroyOwned(window);
  }
}

int ztrRadioGroupItemControl::MeasureRadioLabel(ztrRadioButton* button, int labelWidth, SIZE* size) {
  *size = SIZE{0, 0};
  zwdTextStyle& style = button->GetTextStyle();
  // An earlier call may have left word breaking on, and the one-line width can only be measured
  // without it. The format set here stays in the button's text style, so the label is drawn the
  // way it was measured.
  style.SetFormat(style.GetFormat() & ~static_cast<UINT>(DT_WORDBREAK));
  SIZE text{};
  if (!style.Measure(&text)) return -1;
  *size = text;
  if (text.cx <= labelWidth) return 0;
  // Too wide: the label wraps within the width and grows downwards.
  style.SetFormat(style.GetFormat() | DT_WORDBREAK);
  // MeasureWrapped takes the width by pointer, so it gets a copy; the size returned uses
  // labelWidth itself. A text 250 wide with 163 allowed gives a label 163 wide, at least one line
  // high.
  int width = labelWidth;
  const int height = style.MeasureWrapped(&width);
  if (height <= 0) return -1;
  *size = SIZE{labelWidth, std::max(height, static_cast<int>(text.cy))};
  return 1;
}

// Adds up the real window sizes, which differ once some labels wrap. Three stacked buttons 20 high
// give 3 * (20 + 6) = 78; the gap after the last one is counted as well.
void ztrRadioGroupItemControl::ComputeTotals() {
  m_totalWidth = 0;
  m_totalHeight = 0;
  for (ztrRadioButton* button : m_buttons) {
    RECT r{};
    button->GetWindowRect(&r);
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    if (m_stacked) {
      m_totalWidth = std::max(m_totalWidth, width + kAcross);
      m_totalHeight += height + kDown;
    } else {
      m_totalWidth += width + kAcross;
      m_totalHeight = std::max(m_totalHeight, height + kDown);
    }
  }
}

afxWnd* ztrRadioGroupItemControl::FindControl(std::uint16_t id) {
  for (ztrRadioButton* button : m_buttons) {
    if (afxWnd* window = WithId(button, id)) return window;
  }
  return nullptr;
}

afxWnd* ztrRadioGroupItemControl::OwnsWindow(afxWnd* window) {
  for (ztrRadioButton* button : m_buttons) {
    if (afxWnd* mine = SameWindow(button, window)) return mine;
  }
  return nullptr;
}

void ztrRadioGroupItemControl::GetExtent(zbsStatus* status, std::uint16_t* width, std::uint16_t* height) {
  if (*status != 0) return;
  *width = static_cast<std::uint16_t>(m_totalWidth + 6);
  *height = static_cast<std::uint16_t>(m_totalHeight + 6);
}

void ztrRadioGroupItemControl::ShrinkWidth(std::uint16_t dx) {
  // Without buttons (no pictures, or no entries) there is nothing to share
  // the reduction among.
  if (m_buttons.empty()) return;
  // Side by side, the total and the reduction are split by the number of buttons. A total of 600
  // for three buttons with dx 60 gives 200 - 20 - 18 = 162 for each, and with an image 16 wide 200
  // - 20 - 16 - 21 = 143 for the label. Whole-number division drops the remainder.
  int total = m_totalWidth;
  int reduce = dx;
  if (!m_stacked) {
    total /= static_cast<int>(m_buttons.size());
    reduce /= static_cast<int>(m_buttons.size());
  }
  const int width = total - reduce - kAcross;
  const int labelWidth = std::max(1, total - reduce - m_imageWidth - kLabelRoom);
  // If no width is left, the buttons and totals stay as they are.
  if (width <= 0) return;
  // Each label is measured again, since one that fitted before may now wrap and need a higher
  // button.
  for (ztrRadioButton* button : m_buttons) {
    SIZE label{};
    (void)MeasureRadioLabel(button, labelWidth, &label);  // unmeasured: no size, as before
    const int height = std::max<int>(label.cy + 2, m_imageHeight);
    button->SetWindowPos(nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // The totals count the gaps as construction does, so that the extent
  // still covers what MoveTo spreads the buttons over.
  ComputeTotals();
}

void ztrRadioGroupItemControl::MoveTo(zbsStatus* status, int x, int y) {
  if (*status != 0) return;
  // The offsets lie within the extent. One button of 100 by 20 counts as 118 by 26 in the totals
  // and 124 by 32 in GetExtent, and placed 9 across and 3 down it ends at 109 and 23.
  int left = x + 9;
  int top = y + 3;
  for (ztrRadioButton* button : m_buttons) {
    // The next position comes from the button's real size, because wrapped labels make the buttons
    // differ in height.
    MoveWindowTo(button, left, top);
    RECT r{};
    button->GetWindowRect(&r);
    if (m_stacked) {
      top += r.bottom - r.top + kDown;
    } else {
      left += r.right - r.left + kAcross;
    }
  }
}

afxWnd* ztrRadioGroupItemControl::GetFocusWindow() {
  // The chosen button; with nothing chosen yet, the first one (Space or an
  // arrow key then chooses).
  ztrRadioButton* first = nullptr;
  // If the chosen button is disabled, the answer is null rather than another button, so the focus
  // does not land on an entry that is not the answer.
  bool chosen = false;
  for (ztrRadioButton* button : m_buttons) {
    if (!HasWindow(button)) continue;
    const bool enabled = button->IsWindowEnabled();
    if (button->GetCheck() != 0) {
      if (enabled) return button;
      chosen = true;
    } else if (first == nullptr && enabled) {
      first = button;
    }
  }
  return chosen ? nullptr : first;
}

void ztrRadioGroupItemControl::Show() {
  for (ztrRadioButton* button : m_buttons) {
    if (HasWindow(button)) button->ShowWindow(SW_SHOW);
  }
}

// A radio group without a choice shows no button checked and stores
// nothing: unlike a list, whose selection always shows an entry, an empty
// group says plainly that the question is unanswered, and a page walked
// past must not answer it for the user.
void ztrRadioGroupItemControl::Load(zbsStatus* status) {
  if (*status != 0) return;
  std::uint16_t index = GetValueIndex(status);
  // An index past the last button, as can happen when creation stopped early, checks nothing. Load
  // only sets a check; clearing the others is left to Refresh.
  if (*status != 0 || index >= m_buttons.size()) return;
  m_buttons[index]->SetCheck(1);
}

void ztrRadioGroupItemControl::Store(zbsStatus* status) {
  if (*status != 0) return;
  // The first checked button decides. With none checked nothing is written, so the question stays
  // unanswered.
  for (std::size_t i = 0; i < m_buttons.size(); ++i) {
    if (HasWindow(m_buttons[i]) && m_buttons[i]->GetCheck() != 0) {
      SetValueIndex(status, static_cast<std::uint16_t>(i), true);
      return;
    }
  }
}

int ztrRadioGroupItemControl::OnNotify(zbsStatus* status, std::uint32_t idAndCode, LPARAM) {
  // The id only tells whether the click belongs to this group; Store then finds the checked button
  // for itself.
  if (*status != 0 || HIWORD(idAndCode) != BN_CLICKED || FindControl(LOWORD(idAndCode)) == nullptr) return 0;
  Store(status);
  if (GetDialog() != nullptr) GetDialog()->Notify(ztrNotify::kValueChanged);
  return 1;
}

void ztrRadioGroupItemControl::Refresh(zbsStatus* status) {
  if (*status != 0) return;
  std::uint16_t index = GetValueIndex(status);
  if (*status != 0) return;
  // Every button is set, not just the chosen one, so an old check goes away; an index that matches
  // no button clears them all.
  for (std::size_t i = 0; i < m_buttons.size(); ++i) {
    if (!HasWindow(m_buttons[i])) continue;
    m_buttons[i]->SetCheck(i == index ? 1 : 0);
    RedrawNow(m_buttons[i]);
  }
}

// --- ztrCheckItemControl -----------------------------------------------------

ztrCheckItemControl::ztrCheckItemControl(zbsStatus* status, ztrScreenDialog* dialog, std::uint16_t index,
                                         std::uint16_t* ids)
    : ztrValueItemControl(status, dialog, index) {
  Create(status, GetPane(), true, ids);
}

// The form for a table cell: it is created inside the parent handed in and without a label pane.
ztrCheckItemControl::ztrCheckItemControl(zbsStatus* status, ztrScreenDialog* dialog, zinItem* item, afxWnd* parent,
                                         std::uint16_t* ids)
    : ztrValueItemControl(dialog, item) {
  Create(status, parent, false, ids);
}

ztrCheckItemControl::~ztrCheckItemControl() {
  afxWnd* window = m_window;
  m_window = nullptr;
  DestroyOwned(window);
}

void ztrCheckItemControl::Create(zbsStatus* status, afxWnd* parent, bool withLabel, std::uint16_t* ids) {
  if (*status != 0) return;
  DWORD style = WS_CHILD | WS_TABSTOP | BS_OWNERDRAW;
  if (IsGroupStart()) style |= WS_GROUP;
  std::unique_ptr<ztrCheckBoxButton> button = zbs::New<ztrCheckBoxButton>(
      status, NavigationKey(ztrChoiceImages::kCheckBitmap, ztrChoiceImages::kCheckTable), this, withLabel);
  if (button == nullptr) return;
  const RECT origin = GetDialogOrigin();
  // CreateEx runs the button's WM_CREATE handling before it returns, and that is where the label
  // is made. The layout below can therefore count on it, if it could be made at all.
  if (parent == nullptr || !button->CreateEx(0, "BUTTON", "", style,
                                             RECT{origin.left, origin.top, origin.left, origin.top},
                                             parent->GetSafeHwnd(), *ids)) {
    return;  // no window: the control stands without one
  }
  m_window = button.release();
  ztrToTabOrderEnd(m_window);
  // LayoutCheckBox reads 0 as no limit. A width of 300 gives a limit of 286, while one of 14 or
  // less is taken whole, so that the subtraction cannot bring it down to 0 and lift the limit.
  int limit = 0;
  if (GetWidthAttribute() != 0) {
    const int available = GetAvailableWidth();
    limit = available > 14 ? available - 14 : available;
  }
  const RECT laid = m_window->LayoutCheckBox(origin.bottom - origin.top, limit);
  m_window->SetWindowPos(nullptr, 0, 0, laid.right - laid.left, laid.bottom - laid.top,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // With a limit the whole of it is claimed, even if the label came out shorter; without one the
  // laid-out width counts.
  m_naturalWidth = limit != 0 ? limit : laid.right - laid.left;
  m_naturalHeight = laid.bottom - laid.top;
}

void ztrCheckItemControl::ShrinkWidth(std::uint16_t dx) {
  if (!HasWindow(m_window)) return;
  const RECT origin = GetDialogOrigin();
  // The limit is kept at 1 or more, because 0 would let the label run to its full width. The
  // stored sizes then become the laid-out ones, so a further call shrinks from there.
  const RECT laid = m_window->LayoutCheckBox(origin.bottom - origin.top, std::max(1, m_naturalWidth - dx));
  m_window->SetWindowPos(nullptr, 0, 0, laid.right - laid.left, laid.bottom - laid.top,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  m_naturalWidth = laid.right - laid.left;
  m_naturalHeight = laid.bottom - laid.top;
}

afxWnd* ztrCheckItemControl::FindControl(std::uint16_t id) { return WithId(m_window, id); }

afxWnd* ztrCheckItemControl::OwnsWindow(afxWnd* window) { return SameWindow(m_window, window); }

void ztrCheckItemControl::GetExtent(zbsStatus* status, std::uint16_t* width, std::uint16_t* height) {
  if (*status != 0) return;
  *width = static_cast<std::uint16_t>(m_naturalWidth + 20);
  *height = static_cast<std::uint16_t>(m_naturalHeight + 12);
}

void ztrCheckItemControl::MoveTo(zbsStatus* status, int x, int y) {
  // GetExtent adds 20 and 12 to the size, so these offsets leave 13 free on the right and 9 below.
  if (*status == 0) MoveWindowTo(m_window, x + 7, y + 3);
}

afxWnd* ztrCheckItemControl::GetFocusWindow() { return TabStop(m_window); }

void ztrCheckItemControl::Show() {
  if (HasWindow(m_window)) m_window->ShowWindow(SW_SHOW);
}

void ztrCheckItemControl::Load(zbsStatus* status) {
  auto* check = dynamic_cast<zinItem1416*>(GetItem());
  if (*status != 0 || check == nullptr || !HasWindow(m_window)) return;
  // The state is read into a local first, so a failed read leaves the check as it was.
  int state = 0;
  check->GetItemCheckState(status, &state);
  if (*status == 0) m_window->SetCheck(state);
}

void ztrCheckItemControl::Store(zbsStatus* status) {
  auto* check = dynamic_cast<zinItem1416*>(GetItem());
  if (*status != 0 || check == nullptr || !HasWindow(m_window)) return;
  check->SetItemCheckState(status, m_window->GetCheck());
}

int ztrCheckItemControl::OnNotify(zbsStatus* status, std::uint32_t idAndCode, LPARAM) {
  if (*status != 0 || HIWORD(idAndCode) != BN_CLICKED || WithId(m_window, LOWORD(idAndCode)) == nullptr) return 0;
  Store(status);
  if (GetDialog() != nullptr) GetDialog()->Notify(ztrNotify::kValueChanged);
  return 1;
}

void ztrCheckItemControl::Redraw() { RedrawNow(m_window); }

void ztrCheckItemControl::Refresh(zbsStatus* status) {
  Load(status);
  Redraw();
}

void ztrCheckItemControl::OnItemChanged() {
  // The status ends here, so a failed load is shown as an unchecked box; the item itself is not
  // written.
  zbsStatus status = 0;
  Load(&status);
  if (status != 0 && HasWindow(m_window)) m_window->SetCheck(0);
  Redraw();
}
