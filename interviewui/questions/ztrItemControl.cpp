/*
 * Measures, places and binds the windows that stand for the items of a question page. Sizing
 * starts from text extents in the window's font or the dialog's base font, adds margins by control
 * style and limits the width to the dialog area. Value and choice controls pass focus and changed
 * answers on to the question handler and the dialog, so that the form beside the questions can
 * follow. Most operations take a shared status and do nothing once it is nonzero, so a run of
 * calls keeps its first failure.
 */
#include "interviewui/questions/ztrItemControl.h"

#include <algorithm>
#include <memory>

#include "interview/zinChoiceItems.h"
#include "interview/zinItem.h"
#include "interview/zinTextItems.h"
#include "interviewui/view/ztrDialogPane.h"
#include "interviewui/questions/ztrQAHandler.h"
#include "interviewui/questions/ztrScreenDialog.h"
#include "platform/wingdi/wingdi.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormReference.h"
#include "toolkit/zwdShared.h"

namespace {

// Upper and lower case letters together give the sample for an average character width. The count
// must equal the string's length, since it is both the length measured and the divisor.
constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr int kLetterCount = 52;

// A screen device context with a font selected, given back at the end.
class FontDC {
 public:
  // A null window gives the screen's own device context, so measuring still works before a control
  // has a window. With a null font the context's current font stays selected.
  FontDC(HWND window, HFONT font) : m_window(window), m_dc(::GetDC(window)) {
    if (m_dc != nullptr && font != nullptr) m_old = ::SelectObject(m_dc, font);
  }
  ~FontDC() {
    if (m_dc == nullptr) return;
    // The old font goes back before the context is released, so the caller's font is no longer
    // selected in it.
    if (m_old != nullptr) ::SelectObject(m_dc, m_old);
    ::ReleaseDC(m_window, m_dc);
  }
  // A copy would release the same device context twice.
  FontDC(const FontDC&) = delete;
  FontDC& operator=(const FontDC&) = delete;
  HDC Get() const { return m_dc; }

 private:
  HWND m_window;
  HDC m_dc;
  HGDIOBJ m_old = nullptr;
};

}  // namespace

// --- ztrItemControl ----------------------------------------------------------

ztrItemControl::ztrItemControl(zbsStatus* status, ztrScreenDialog* dialog, std::uint16_t index) : m_dialog(dialog) {
  if (*status != 0) return;
  // Indexes count from 1 and leaves from 0: index 1 takes leaf 0. Index 0 is refused before the
  // subtraction, which would otherwise wrap to 65535.
  m_item = dialog != nullptr && index > 0 ? dialog->GetLeafItem(static_cast<std::uint16_t>(index - 1)) : nullptr;
  if (m_item == nullptr) {
    // A leaf the layout does not have: no control can stand for it.
    *status = ztr::kCannotShow;
    return;
  }
  m_index = index;
}

// There is no leaf lookup and no status here. The control index stays 0, which tells such a
// control from one made for a layout leaf.
ztrItemControl::ztrItemControl(ztrScreenDialog* dialog, zinItem* item) : m_item(item), m_dialog(dialog) {}

ztrItemControl::~ztrItemControl() = default;

// OnItemChanged runs after the new item is in place, so an override already reads the new one.
// Neither item is deleted here.
zinItem* ztrItemControl::SetItem(zinItem* item) {
  zinItem* previous = m_item;
  m_item = item;
  OnItemChanged();
  return previous;
}

// The defaults do nothing, for controls without a size, value or notification of their own.
// GetExtent leaves both outputs untouched, so a caller must set them beforehand. OnNotify's 0
// means the notification was not handled.
void ztrItemControl::GetExtent(zbsStatus*, std::uint16_t*, std::uint16_t*) {}
void ztrItemControl::ShrinkWidth(std::uint16_t) {}
void ztrItemControl::MoveTo(zbsStatus*, int, int) {}
void ztrItemControl::Load(zbsStatus*) {}
void ztrItemControl::Store(zbsStatus*) {}
void ztrItemControl::NoteCurrentField(zbsStatus*, afxWnd*) {}
int ztrItemControl::OnNotify(zbsStatus*, std::uint32_t, LPARAM) { return 0; }
void ztrItemControl::Refresh(zbsStatus*) {}

std::uint16_t ztrItemControl::GetItemType() const { return m_item != nullptr ? m_item->GetItemType() : 0; }

std::uint16_t ztrItemControl::GetWidthAttribute() const {
  return m_item != nullptr ? m_item->GetWidthAttribute() : 0;
}

// For a picture item a nonzero picture number takes precedence; with number 0 the ordinary style
// is answered.
std::uint16_t ztrItemControl::GetStyleAttribute() const {
  if (m_item == nullptr) return 0;
  // A picture item carries its picture number as its number.
  if (auto* picture = dynamic_cast<const zinItem1427*>(m_item); picture != nullptr && picture->GetNumber() != 0) {
    return picture->GetNumber();
  }
  return m_item->GetStyle();
}

std::uint16_t ztrItemControl::GetRowsAttribute() const { return m_item != nullptr ? m_item->GetRowsAttribute() : 0; }

std::uint16_t ztrItemControl::GetOrientationAttribute() const {
  return m_item != nullptr ? m_item->GetOrientation() : 0;
}

std::uint16_t ztrItemControl::GetFocusMark() const { return m_item != nullptr ? m_item->GetFocus() : 0; }

bool ztrItemControl::IsBound() const { return m_item != nullptr && m_item->GetBoundField() != nullptr; }

ztrQAHandler* ztrItemControl::GetHandler() const { return m_dialog != nullptr ? m_dialog->GetOwner() : nullptr; }

afxWnd* ztrItemControl::GetPane() const {
  return m_dialog != nullptr ? static_cast<afxWnd*>(m_dialog->GetPane()) : nullptr;
}

// Without a dialog the rectangle is empty, which makes the available width 0.
RECT ztrItemControl::GetDialogOrigin() const { return m_dialog != nullptr ? m_dialog->GetDialogArea() : RECT{}; }

// The 6 pixels match the room WindowExtent adds around a window. In an area 400 wide, 50 percent
// gives 200 - 6 = 194, 1 percent gives 4 and stays 4, and percentage 0 gives 394. An area narrower
// than 6 with percentage 0 ends at 0 instead of wrapping in the unsigned result.
std::uint16_t ztrItemControl::AvailableWidth(int areaWidth, std::uint16_t percentage) {
  int w = areaWidth;
  if (percentage != 0) {
    w = percentage * areaWidth / 100;
    if (w > 6) w -= 6;
  } else {
    w -= 6;
  }
  return static_cast<std::uint16_t>(std::max(w, 0));
}

std::uint16_t ztrItemControl::GetAvailableWidth() const {
  RECT area = GetDialogOrigin();
  return AvailableWidth(area.right - area.left, GetWidthAttribute());
}

// The average is rounded down before it is multiplied: a sample 400 wide gives 400 / 52 = 7, so n
// = 10 answers 70, not 76. On failure both outputs stay 0, and a status set earlier is kept.
void ztrItemControl::GetCharWidth(zbsStatus* status, afxWnd* window, int n, int* width, int* height) const {
  *width = 0;
  *height = 0;
  HWND hwnd = window != nullptr ? window->GetSafeHwnd() : nullptr;
  HFONT font = hwnd != nullptr ? GetWindowFont(hwnd) : nullptr;
  if (font == nullptr && m_dialog != nullptr) font = m_dialog->GetBaseFont();
  FontDC dc(hwnd, font);
  SIZE size{};
  if (dc.Get() == nullptr || !::GetTextExtentPoint32(dc.Get(), kLetters, kLetterCount, &size)) {
    if (*status == 0) *status = ztr::kCannotShow;
    return;
  }
  *width = size.cx / kLetterCount * n;
  *height = size.cy;
}

void ztrItemControl::AddMargins(SIZE* extent, int style, int textHeight) {
  const int h = style == ztrMargins::kButton ? 10 : 5;
  const int v = style == ztrMargins::kButton ? 7 : 5;
  extent->cx += 2 * h;
  extent->cy += 2 * v;
  // The minimum applies after the margins: text 50 wide becomes 70 and is raised to 75, while text
  // 60 wide becomes 80 and stays.
  if (style == ztrMargins::kButton) extent->cx = std::max<LONG>(extent->cx, 75);
  if (style == ztrMargins::kList) {
    extent->cx += 15;
    extent->cy += textHeight + 10;
  }
  if (style == ztrMargins::kList || style == ztrMargins::kCombo) extent->cx += 2 * h;
}

void ztrItemControl::AddMargins(SIZE* extent, int style) const {
  AddMargins(extent, style, m_dialog != nullptr ? m_dialog->GetTextHeight() : 0);
}

// An item that is not a choice item, or has no entries, counts as text of width 0; the height
// still covers the asked rows. On failure both outputs are 0.
void ztrItemControl::MeasureEntries(zbsStatus* status, afxWnd* window, int rows, int style, int* width,
                                    int* height) const {
  *width = 0;
  *height = 0;
  if (*status != 0) return;
  auto* choices = dynamic_cast<zinItem1417*>(m_item);
  zinTextList entries;
  if (choices != nullptr) {
    choices->CollectItemEntries(status, &entries);
    if (*status != 0) return;
  }
  HWND hwnd = window != nullptr ? window->GetSafeHwnd() : nullptr;
  HFONT font = hwnd != nullptr ? GetWindowFont(hwnd) : nullptr;
  if (font == nullptr && m_dialog != nullptr) font = m_dialog->GetBaseFont();
  FontDC dc(hwnd, font);
  TEXTMETRIC metrics{};
  if (dc.Get() == nullptr || !::GetTextMetrics(dc.Get(), &metrics)) {
    *status = ztr::kCannotShow;
    return;
  }
  int widest = 0;
  for (const zbsString& entry : entries) {
    SIZE size{};
    const char* text = entry.GetText();
    if (!::GetTextExtentPoint32(dc.Get(), text, static_cast<int>(entry.GetLength()), &size)) {
      *status = ztr::kCannotShow;
      return;
    }
    widest = std::max<int>(widest, size.cx);
  }
  SIZE extent{widest, metrics.tmHeight * rows};
  // With a width percentage the entries' width does not matter: the margins are added for the
  // height alone, and the width is then replaced.
  if (GetWidthAttribute() != 0) {
    AddMargins(&extent, style);
    extent.cx = GetAvailableWidth();
  } else {
    // A combo box gets 15 more only when its entries do not all fit in the rows; a list always
    // gets them in AddMargins. With a widest entry of 60 and 12 entries in 8 rows, the combo's
    // width is 60 + 15 + 20 = 95, before the limit to the available width.
    if (style == ztrMargins::kCombo && rows < static_cast<int>(entries.size())) extent.cx += 15;
    AddMargins(&extent, style);
    extent.cx = std::min<LONG>(extent.cx, GetAvailableWidth());
  }
  *width = extent.cx;
  *height = extent.cy;
}

void ztrItemControl::SetScreenFont(afxWnd* window) const {
  if (window == nullptr || window->GetSafeHwnd() == nullptr || m_dialog == nullptr) return;
  HFONT font = m_dialog->GetBaseFont();
  // The last argument 1 asks the window to redraw at once. The window does not take ownership of
  // the font, so the dialog's font must outlive its use there.
  if (font != nullptr) window->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), 1);
}

// The extra is room in the layout only; the window keeps its size. A window of 80 by 20 answers 86
// by 26 with the default extra, and a missing window answers 6 by 6.
void ztrItemControl::WindowExtent(afxWnd* window, std::uint16_t* width, std::uint16_t* height, int extra) {
  RECT rect{};
  if (window != nullptr && window->GetSafeHwnd() != nullptr) window->GetWindowRect(&rect);
  *width = static_cast<std::uint16_t>(std::max<LONG>(rect.right - rect.left + extra, 0));
  *height = static_cast<std::uint16_t>(std::max<LONG>(rect.bottom - rect.top + extra, 0));
}

void ztrItemControl::MoveWindowTo(afxWnd* window, int x, int y) {
  if (window == nullptr || window->GetSafeHwnd() == nullptr) return;
  // SWP_NOSIZE makes the two zero sizes ignored, and SWP_NOACTIVATE keeps a layout pass from
  // activating the window.
  window->SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The system window goes first, while its object still exists. The caller's pointer is cleared
// through the reference, so a second call does nothing.
void ztrItemControl::DestroyOwned(afxWnd*& window) {
  if (window == nullptr) return;
  if (window->GetSafeHwnd() != nullptr) window->DestroyWindow();
  delete window;
  window = nullptr;
}

// --- ztrValueItemControl -----------------------------------------------------

void ztrValueItemControl::NoteCurrentField(zbsStatus* status, afxWnd*) {
  if (*status != 0 || !IsBound()) return;
  ztrQAHandler* handler = GetHandler();
  if (handler == nullptr) return;
  std::uint16_t field = 0;
  std::uint16_t row = 0;
  GetItem()->Evaluate(status, &field, &row);
  if (*status != 0) return;
  // Evaluate fills the field before the row, but the handler takes the row before the field.
  handler->SetCurrentField(status, GetItem()->GetBoundField(), row, field);
}

// The local status keeps a failed lookup from the caller; whenever the field cannot be read the
// answer is 0, not read-only.
std::uint16_t ztrValueItemControl::IsReadOnly() {
  if (!IsBound()) return 0;
  zbsStatus status = 0;
  ztfForm* form = GetItem()->ResolveBoundForm(&status, false);
  if (form == nullptr || status != 0) return 0;
  std::uint16_t field = 0;
  std::uint16_t row = 0;
  GetItem()->Evaluate(&status, &field, &row);
  if (status != 0 || field == 0) return 0;
  if (form->Lock() != 0) return 0;
  std::uint16_t flags = 0;
  // The flags are copied while the form is locked, so the entry is not used after the unlock.
  if (ztfField* entry = form->GetField(&status, field, row, false); entry != nullptr && status == 0) {
    flags = entry->GetFlags();
  }
  (void)form->Unlock();  // the lock taken above is held, so its release succeeds
  // A calculated value is the calculation's unless the user overrode it or
  // it stands for supporting details.
  constexpr std::uint16_t kOpen = ztfEntryFlag::kOverride | ztfEntryFlag::kFromDetails | ztfEntryFlag::kNoDetails;
  // Flags 0x0002 alone give 1; 0x0012, calculated and overridden, gives 0.
  return (flags & ztfEntryFlag::kCalculated) != 0 && (flags & kOpen) == 0 ? 1 : 0;
}

// The current field is set first because the form asked of the handler below depends on it. A
// failure there ends the call before the handler's answered item or edit field changes.
void ztrValueItemControl::FocusArrived(zbsStatus* status, afxWnd* window) {
  NoteCurrentField(status, window);
  if (*status != 0) return;
  ztrQAHandler* handler = GetHandler();
  if (handler == nullptr) return;
  handler->NoteAnsweredItem(GetItem());
  const ztfField* entry = nullptr;
  if (ztfForm* form = handler->GetCurrentForm(); form != nullptr && IsBound()) {
    std::uint16_t field = 0;
    std::uint16_t row = 0;
    // A field that cannot be evaluated only leaves the entry null; the caller's status is not
    // touched.
    zbsStatus local = 0;
    GetItem()->Evaluate(&local, &field, &row);
    if (local == 0 && field != 0) entry = form->GetField(&local, field, row, false);
  }
  if (IsEditWindow(window)) {
    handler->SetEditField(entry, window);
  } else {
    // Clearing the edit field keeps the handler from holding on to an edit window that was left
    // for a check box or list.
    handler->SetEditField(nullptr, nullptr);
  }
  if (handler->GetFormWindow() == nullptr || handler->IsFormBesideElsewhere()) {
    // Without a form beside the questions, or with another form or field
    // in it, the view is asked to show the current one; a view that cannot
    // is no failure of the page.
    (void)handler->ShowFormBeside();
  } else if (GetDialog() != nullptr) {
    GetDialog()->Notify(ztrNotify::kFieldMoved);
  }
}

// --- ztrChoiceItemControl ----------------------------------------------------

std::uint16_t ztrChoiceItemControl::GetValueIndex(zbsStatus* status) {
  auto* choices = dynamic_cast<zinItem1417*>(GetItem());
  if (*status != 0 || choices == nullptr) return kNoIndex;
  // Despite its name, the call's result is used as the index of the chosen entry, with a negative
  // number for no choice.
  std::int16_t index = choices->GetItemValueCount(status);
  return index < 0 || *status != 0 ? kNoIndex : static_cast<std::uint16_t>(index);
}

void ztrChoiceItemControl::SetValueIndex(zbsStatus* status, std::uint16_t index, bool notify) {
  auto* choices = dynamic_cast<zinItem1417*>(GetItem());
  if (*status != 0 || choices == nullptr) return;
  zbsStatus read = 0;
  std::uint16_t current = GetValueIndex(&read);
  // A current index that cannot be read counts as changed.
  if (read == 0 && current == index) return;
  // kNoIndex, 0xFFFF, becomes -1 in the signed type, the same form in which the item reports no
  // choice.
  choices->SetItemValueIndex(status, static_cast<std::int16_t>(index));
  if (*status != 0 || !notify || !IsBound()) return;
  // The handler's current field is moved to this item before the dialog hears of the change, so
  // the form beside is refreshed for the right field.
  if (afxWnd* focus = GetFocusWindow(); focus != nullptr) FocusArrived(status, focus);
  if (GetDialog() != nullptr) GetDialog()->Notify(ztrNotify::kValueChanged);
}

// --- ztrWindowItemControl ----------------------------------------------------

ztrWindowItemControl::~ztrWindowItemControl() {
  // A window taken as not owned is left alone, both the object and its system window.
  if (m_owned) DestroyOwned(m_window);
}

afxWnd* ztrWindowItemControl::FindControl(std::uint16_t id) {
  if (m_window == nullptr || m_window->GetSafeHwnd() == nullptr) return nullptr;
  // The cast to 16 bits lets a window whose id reads as -1 match 0xFFFF.
  return static_cast<std::uint16_t>(m_window->GetDlgCtrlID()) == id ? m_window : nullptr;
}

afxWnd* ztrWindowItemControl::OwnsWindow(afxWnd* window) {
  if (m_window == nullptr || window == nullptr) return nullptr;
  // Two window objects can carry the same handle, so the handles are compared too. A null handle
  // never counts as a match, and the control's own object is answered, not the one passed in.
  return window == m_window || (window->GetSafeHwnd() != nullptr && window->GetSafeHwnd() == m_window->GetSafeHwnd())
             ? m_window
             : nullptr;
}

void ztrWindowItemControl::GetExtent(zbsStatus* status, std::uint16_t* width, std::uint16_t* height) {
  if (*status != 0) return;
  WindowExtent(m_window, width, height);
}

void ztrWindowItemControl::MoveTo(zbsStatus* status, int x, int y) {
  if (*status != 0) return;
  MoveWindowTo(m_window, x, y);
}

void ztrWindowItemControl::Show() {
  if (m_window != nullptr && m_window->GetSafeHwnd() != nullptr) m_window->ShowWindow(SW_SHOW);
}
