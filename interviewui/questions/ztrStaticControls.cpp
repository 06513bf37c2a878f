/*
 * Turns the value-less items of a question page into child windows of the dialog pane, or into
 * bare sizes where no window is needed. A constructor that needs a window creates it at the dialog
 * origin, sizes it and hands it over with SetWindow at its end; until then a local owner holds it,
 * so an early return leaves the control without a window. The layout then works through GetExtent,
 * ShrinkWidth and MoveTo. A status that is already set makes constructors and extents do no work
 * of their own. A click on the answer button goes to its item first and then to the pane as the
 * Next command.
 */
#include "interviewui/questions/ztrStaticControls.h"

#include <algorithm>
#include <string>

#include "foundation/alloc.h"
#include "foundation/zbsString.h"
#include "interview/zinItem.h"
#include "interview/zinTextItems.h"
#include "interviewui/view/ztrDialogPane.h"
#include "interviewui/questions/ztrQAHandler.h"
#include "interviewui/questions/ztrScreenDialog.h"
#include "interviewui/resources/ztrScreenFontSet.h"
#include "interviewui/resources/ztrScreenResources.h"
#include "interviewui/resources/ztrSizeTable.h"
#include "interviewui/view/ztrTextPane.h"
#include "interviewui/resources/ztrTextPushButton.h"
#include "interviewui/view/ztrView.h"
#include "interviewui/resources/status.h"
#include "platform/afx/afxWinApp.h"
#include "toolkit/zwdTextContext.h"

namespace {

// Null when there are no screen resources; callers put the result into a resource key without
// testing it themselves.
HINSTANCE NavigationModule() {
  ztrScreenResources* set = ztrScreenResources::Get();
  return set != nullptr ? set->GetModule() : nullptr;
}

// The item's own text (its caption, a text's words).
std::string ItemText(const zinItem* item) {
  // A null item and an item that fails to give its text both read as an empty string, so callers
  // cannot tell a failure from an empty caption. The heading relies on this: in either case it
  // leaves the view alone.
  zbsString text;
  if (item == nullptr || item->GetItemText(text) != 0) return {};
  return text.GetText();
}

// The font description a control's text takes: description 5 for an
// emphasised text, else the base (0).
const zwdLogFont* ScreenLogFont(const ztrScreenDialog* dialog, int index) {
  // The result points into the dialog's font set and is not the caller's to free. It is null
  // without a dialog or a font set: the button then keeps its default style, while the text
  // control refuses to be built.
  const ztrScreenFontSet* fonts = dialog != nullptr ? dialog->GetFontSet() : nullptr;
  return fonts != nullptr ? &fonts->GetLogFont(index) : nullptr;
}

}  // namespace

// --- pictures --------------------------------------------------------------------

std::uint16_t ztrPictures::BitmapForIcon(std::uint16_t code) {
  struct Entry {
    std::uint16_t code;
    std::uint16_t bitmap;
  };
  // The codes have gaps, so the table is searched and not indexed: code 9 gives bitmap 241, while
  // code 8 has no entry and falls through to kNoPicture.
  static constexpr Entry kTable[] = {
      {1, 233},  {2, 234},  {3, 235},  {4, 236},  {5, 237},  {6, 238},  {7, 239},  {9, 241},  {10, 242},
      {11, 243}, {12, 244}, {13, 245}, {15, 247}, {20, 249}, {21, 250}, {22, 251}, {23, 229}, {24, 228},
      {25, 227}, {26, 252}, {28, 255}, {29, 256}, {30, 226}, {31, 257}, {32, 254}, {33, 650}, {35, 231},
      {36, 258}, {37, 232}, {38, 259}, {39, 324},
  };
  for (const Entry& entry : kTable) {
    if (entry.code == code) return entry.bitmap;
  }
  return kNoPicture;
}

// --- ztrButtonItemControl --------------------------------------------------------

ztrButtonItemControl::ztrButtonItemControl(zbsStatus* status, ztrScreenDialog* dialog, std::uint16_t index,
                                           std::uint16_t* ids)
    : ztrWindowItemControl(status, dialog, index) {
  Create(status, *ids);
}

// The base constructor takes no status in this form, so the test at the start of Create is what
// honours a status set beforehand.
ztrButtonItemControl::ztrButtonItemControl(zbsStatus* status, ztrScreenDialog* dialog, zinItem* item,
                                           std::uint16_t* ids)
    : ztrWindowItemControl(dialog, item) {
  Create(status, *ids);
}

// The cast holds because Create is the one place here that sets this control's window, and it
// passes a ztrTextPushButton.
ztrTextPushButton* ztrButtonItemControl::GetButton() const { return static_cast<ztrTextPushButton*>(GetWindow()); }

// The button is created with an empty rectangle, measured, and then resized to the result. A
// return before the measuring leaves both natural sizes 0, so with a zero status GetExtent answers
// 6 x 6.
void ztrButtonItemControl::Create(zbsStatus* status, std::uint16_t id) {
  if (*status != 0) return;
  const std::string caption = ItemText(GetItem());
  HINSTANCE module = NavigationModule();
  auto button = zbs::New<ztrTextPushButton>(
      status, zafResourceKey(ztrWidgetImages::kButtonBitmap, module, ztrWidgetImages::kButtonTable, module));
  if (button == nullptr) return;
  if (const zwdLogFont* font = ScreenLogFont(GetDialog(), 0)) button->GetTextStyle().SetFont(*font);
  // Set before ComputeSize runs, since without word breaking the width limit could not wrap the
  // caption.
  button->GetTextStyle().SetFormat(button->GetTextStyle().GetFormat() | DT_WORDBREAK);
  afxWnd* pane = GetPane();
  if (pane == nullptr || pane->GetSafeHwnd() == nullptr) return;
  const RECT origin = GetDialogOrigin();
  DWORD style = WS_CHILD | WS_TABSTOP | BS_OWNERDRAW;
  if (IsGroupStart()) style |= WS_GROUP;
  RECT rect{origin.left, origin.top, origin.left, origin.top};
  if (!button->CreateEx(0, "BUTTON", caption.c_str(), style, rect, pane->m_hWnd, id)) return;
  // The caption wraps within the available width; a width attribute makes
  // the limit the button's width.
  const int limit = GetAvailableWidth();
  // With a limit of 300 and a caption measuring 180 x 24 the button becomes 180 wide, or 300 with
  // a width attribute; the height stays 24 in both cases.
  RECT natural{};
  if (button->ComputeSize(&natural, limit) != 0) {
    m_naturalWidth = natural.right - natural.left;
    m_naturalHeight = natural.bottom - natural.top;
  }
  if (GetWidthAttribute() != 0) m_naturalWidth = limit;
  if (const ztrSizeTable* sizes = GetHandler() != nullptr ? GetHandler()->GetSizeTable() : nullptr) {
    // Creation fails when the size table has neither an entry for this width nor a first entry. A
    // width the table does not know is accepted as long as the table has a first entry, and
    // without a table the test is skipped.
    if (sizes->FindByWidth(m_naturalWidth) == nullptr && sizes->GetFirst() == nullptr) {
      button->DestroyWindow();
      *status = ztr::kUnavailable;
      return;
    }
  }
  button->SetWindowPos(nullptr, 0, 0, m_naturalWidth, m_naturalHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  SetWindow(button.release());
}

void ztrButtonItemControl::GetExtent(zbsStatus* status, std::uint16_t* width, std::uint16_t* height) {
  if (*status != 0) return;
  *width = static_cast<std::uint16_t>(m_naturalWidth + 6);
  *height = static_cast<std::uint16_t>(m_naturalHeight + 6);
}

// Stores the new measurement as the natural size, so that the next GetExtent answers for the new
// wrapping. A measured width above the requested one is cut to it: asked for 100 and measured at
// 120, the button is 100 wide. A failed measurement leaves the sizes and the window as they were.
void ztrButtonItemControl::Relayout(int width) {
  ztrTextPushButton* button = GetButton();
  if (button == nullptr || button->GetSafeHwnd() == nullptr || width <= 0) return;
  RECT rect{};
  if (button->ComputeSize(&rect, width) == 0) return;
  m_naturalWidth = std::min<int>(rect.right - rect.left, width);
  m_naturalHeight = rect.bottom - rect.top;
  button->SetWindowPos(nullptr, 0, 0, m_naturalWidth, m_naturalHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The cut is taken from the natural width: 180 less 30 lays the caption out for 150, and the
// button may end up narrower still if the wrapped lines are shorter. A cut of 0, or one that would
// leave no width, changes nothing.
void ztrButtonItemControl::ShrinkWidth(std::uint16_t dx) {
  const int width = m_naturalWidth - dx;
  if (width > 0 && width != m_naturalWidth) Relayout(width);
}

// Compares with the width the window really has, so an unchanged width costs no new layout.
void ztrButtonItemControl::SetWidth(int width) {
  ztrTextPushButton* button = GetButton();
  if (button == nullptr || button->GetSafeHwnd() == nullptr) return;
  RECT rect{};
  button->GetWindowRect(&rect);
  if (rect.right - rect.left != width) Relayout(width);
}

int ztrButtonItemControl::GetTextWidth() {
  ztrTextPushButton* button = GetButton();
  return button != nullptr && button->GetSafeHwnd() != nullptr ? button->GetTextWidth() : 0;
}

int ztrButtonItemControl::GetMinimumWidth() {
  ztrTextPushButton* button = GetButton();
  return button != nullptr && button->GetSafeHwnd() != nullptr ? button->GetMinimumWidth() : 0;
}

// The tab stop style decides: a button without it never takes the page's first focus.
afxWnd* ztrButtonItemControl::GetFocusWindow() {
  afxWnd* window = GetWindow();
  return window != nullptr && window->GetSafeHwnd() != nullptr && (window->GetStyle() & WS_TABSTOP) != 0 ? window
                                                                                                           : nullptr;
}

void ztrButtonItemControl::Load(zbsStatus* status) {
  if (*status != 0) return;
  afxWnd* window = GetWindow();
  // Puts the button type back to owner-drawn, because the standard dialog handling of default
  // buttons can replace it. The 0 asks for no immediate redraw.
  if (window != nullptr && window->GetSafeHwnd() != nullptr) window->SendMessage(BM_SETSTYLE, BS_OWNERDRAW, 0);
}

// Answers 1 after the press has been accepted, and 0 for another id, another code or a failure.
// The caption is handed to the dialog before the item is pressed, and Next is sent last, so a
// press that fails leaves the page where it is.
int ztrButtonItemControl::OnNotify(zbsStatus* status, std::uint32_t idAndCode, LPARAM) {
  afxWnd* window = GetWindow();
  if (*status != 0 || window == nullptr || window->GetSafeHwnd() == nullptr) return 0;
  if (LOWORD(idAndCode) != static_cast<std::uint16_t>(window->GetDlgCtrlID()) || HIWORD(idAndCode) != BN_CLICKED) {
    return 0;
  }
  const std::string caption = ItemText(GetItem());
  if (GetDialog() != nullptr) GetDialog()->KeepPressedText(caption.c_str());
  auto* button = dynamic_cast<zinItem1421*>(GetItem());
  zbsStatus pressed = button != nullptr ? button->PressButtonItem() : ztr::kCannotShow;
  if (pressed != 0) {
    *status = pressed;
    return 0;
  }
  // No member is read after this send, which matters when Next rebuilds the dialog and deletes its
  // controls, this one among them.
  if (afxWnd* pane = GetPane(); pane != nullptr && pane->GetSafeHwnd() != nullptr) {
    pane->SendMessage(WM_COMMAND, ztrEngineCmd::kNext, 0);
  }
  return 1;
}

// --- ztrTextItemControl ------------------------------------------------------------

ztrTextItemControl::ztrTextItemControl(zbsStatus* status, ztrScreenDialog* dialog, std::uint16_t index,
                                       std::uint16_t* ids)
    : ztrWindowItemControl(status, dialog, index) {
  if (*status != 0) return;
  afxWnd* pane = GetPane();
  // A non-zero style attribute selects the emphasised font; the same attribute decides the
  // vertical offset in GetExtent and MoveTo.
  const zwdLogFont* font = ScreenLogFont(dialog, GetStyleAttribute() != 0 ? 5 : 0);
  if (pane == nullptr || pane->GetSafeHwnd() == nullptr || font == nullptr) {
    *status = zbs::kNoMemory;
    return;
  }
  afxWnd* owner = dialog->GetView() != nullptr ? static_cast<afxWnd*>(dialog->GetView()) : pane;
  auto text = zbs::New<ztrTextPane>(status, owner, dialog->GetColors(), *font, 0);
  if (text == nullptr) return;
  const RECT origin = GetDialogOrigin();
  const int available = GetAvailableWidth();
  RECT rect{origin.left, origin.top, origin.left + available, origin.top};
  if (!text->CreateEx(0, afxRegisterWndClass(0), "", WS_CHILD, rect, pane->m_hWnd, *ids)) return;
  // An item of another type, or one without text, is no error: the pane is created all the same
  // and stays empty.
  if (auto* rich = dynamic_cast<zinItem1413*>(GetItem()); rich != nullptr && rich->GetText() != nullptr) {
    *status = text->ShowTextList(rich->GetText());
    if (*status != 0) {
      text->DestroyWindow();
      return;
    }
  }
  // The first fit uses the full width so that the layout can report its widest line. With 500
  // available and a widest line of 320, the second fit makes the pane 320 wide.
  RECT place{origin.left, origin.top, origin.left + available, origin.top};
  text->MoveAndFit(&place, false);
  // Without a width attribute the pane is narrowed to its widest line.
  const int widest = text->GetLayout() != nullptr ? text->GetLayout()->GetWidest() : 0;
  if (GetWidthAttribute() == 0 && widest > 0 && widest < available) {
    RECT narrowed{origin.left, origin.top, origin.left + widest, origin.top};
    text->MoveAndFit(&narrowed, false);
  }
  SetWindow(text.release());
}

ztrTextPane* ztrTextItemControl::GetTextPane() const { return static_cast<ztrTextPane*>(GetWindow()); }

std::uint32_t ztrTextItemControl::GetReferenceValue() const {
  auto* rich = dynamic_cast<const zinItem1413*>(GetItem());
  return rich != nullptr ? rich->GetNumber() : 0;
}

// The 3 added for plain text makes room for the 3 that MoveTo adds to y, and both must change
// together. A 200 x 40 window asks for 206 x 49 as plain text and 206 x 46 when emphasised.
void ztrTextItemControl::GetExtent(zbsStatus* status, std::uint16_t* width, std::uint16_t* height) {
  if (*status != 0) return;
  WindowExtent(GetWindow(), width, height, 6);
  if (GetStyleAttribute() == 0) *height = static_cast<std::uint16_t>(*height + 3);
}

void ztrTextItemControl::MoveTo(zbsStatus* status, int x, int y) {
  if (*status != 0) return;
  MoveWindowTo(GetWindow(), x, GetStyleAttribute() == 0 ? y + 3 : y);
}

// The top left corner stays and the text is fitted again, since narrower lines can need more
// height. The window rectangle is in screen coordinates and the placing in those of the parent,
// hence the conversion. A cut as wide as the pane or wider is ignored.
void ztrTextItemControl::ShrinkWidth(std::uint16_t dx) {
  ztrTextPane* text = GetTextPane();
  if (text == nullptr || text->GetSafeHwnd() == nullptr) return;
  RECT rect{};
  text->GetWindowRect(&rect);
  const int width = rect.right - rect.left - dx;
  if (width <= 0) return;
  POINT corner{rect.left, rect.top};
  if (afxWnd* parent = text->GetParent()) parent->ScreenToClient(&corner);
  RECT place{corner.x, corner.y, corner.x + width, corner.y};
  text->MoveAndFit(&place, false);
}

// --- ztrHeadingItemControl ----------------------------------------------------------

ztrHeadingItemControl::ztrHeadingItemControl(zbsStatus* status, ztrScreenDialog* dialog, std::uint16_t index,
                                             std::uint16_t*)
    : ztrWindowItemControl(status, dialog, index) {
  if (*status != 0) return;
  // This control makes no window and uses no id; setting the view's heading is all the work it
  // does.
  const std::string text = ItemText(GetItem());
  // An empty heading leaves the view's heading as it is.
  if (!text.empty() && dialog->GetView() != nullptr) dialog->GetView()->SetTopicHeading(text);
}

void ztrHeadingItemControl::GetExtent(zbsStatus* status, std::uint16_t* width, std::uint16_t* height) {
  if (*status != 0) return;
  *width = 0;
  *height = 0;
}

// --- pictures ------------------------------------------------------------------------

ztrPictureWindow::ztrPictureWindow(const zafResourceKey& key) : m_key(key) {}

int ztrPictureWindow::CreateDrawItems() {
  // A second call finds the bitmap already there and succeeds without adding another.
  if (m_bitmap != nullptr) return 0;
  const RECT& root = GetRootItem().GetRect();
  auto bitmap = zbs::New<zwdBitmap>(nullptr, RECT{0, 0, root.right - root.left, root.bottom - root.top}, m_key);
  if (bitmap == nullptr) return -1;
  bitmap->SetHorzAnchor(0, 1);
  bitmap->SetVertAnchor(0, 1);
  // Kept before release gives up the local ownership; if the root item refuses the child, the
  // pointer is cleared so that it cannot be used afterwards.
  m_bitmap = bitmap.get();
  if (GetRootItem().AddChild(bitmap.release(), true) != 0) {
    m_bitmap = nullptr;
    return -1;
  }
  return 0;
}

bool ztrPictureWindow::GetImageSize(SIZE* size) const {
  int width = 0;
  int height = 0;
  // An unreadable size counts as no picture, and so does one with a side of 0; the caller's size
  // is then left unwritten.
  if (!m_key.GetSize(&width, &height) || width <= 0 || height <= 0) return false;
  *size = SIZE{width, height};
  return true;
}

ztrPictureItemControl::ztrPictureItemControl(zbsStatus* status, ztrScreenDialog* dialog, std::uint16_t index,
                                             std::uint16_t* ids)
    : ztrWindowItemControl(status, dialog, index) {
  if (*status != 0) return;
  afxWnd* pane = GetPane();
  if (pane == nullptr || pane->GetSafeHwnd() == nullptr) {
    *status = zbs::kNoMemory;
    return;
  }
  // The style attribute serves as the icon code here. An unknown code still yields a bitmap id,
  // the tile's, so the lookup itself cannot fail.
  m_bitmap = ztrPictures::BitmapForIcon(GetStyleAttribute());
  auto picture = zbs::New<ztrPictureWindow>(status, zafResourceKey(m_bitmap, NavigationModule(), 0, nullptr));
  if (picture == nullptr) return;
  SIZE size{};
  // The size must be known before the window is created, because the window takes exactly the
  // picture's dimensions.
  if (!picture->GetImageSize(&size)) {
    *status = zbs::kNoMemory;
    return;
  }
  const RECT origin = GetDialogOrigin();
  RECT rect{origin.left, origin.top, origin.left + size.cx, origin.top + size.cy};
  if (!picture->CreateEx(0, afxRegisterWndClass(0), "", WS_CHILD, rect, pane->m_hWnd, *ids)) return;
  SetWindow(picture.release());
}

// --- spacers -------------------------------------------------------------------------

ztrSpacerItemControl::ztrSpacerItemControl(zbsStatus* status, ztrScreenDialog* dialog, std::uint16_t index,
                                           std::uint16_t width, std::uint16_t height)
    : ztrItemControl(status, dialog, index), m_width(width), m_height(height) {}

void ztrSpacerItemControl::GetExtent(zbsStatus* status, std::uint16_t* width, std::uint16_t* height) {
  if (*status != 0) return;
  *width = m_width;
  *height = m_height;
}

ztrBlankLineItemControl::ztrBlankLineItemControl(zbsStatus* status, ztrScreenDialog* dialog, std::uint16_t index,
                                                 std::uint16_t*)
    : ztrSpacerItemControl(status, dialog, index, 0, 0) {
  if (*status != 0) return;
  const RECT area = GetDialogOrigin();
  // The attribute is a percentage, multiplied before the division so that whole numbers lose
  // little: 50 of an area 600 wide gives 300.
  const int width = GetWidthAttribute() * (area.right - area.left) / 100;
  ztrFontTextMeasure measure(dialog->GetBaseFont());
  // The clamp to 0 comes before the conversion, as a negative width would turn into a very large
  // unsigned one.
  SetExtent(static_cast<std::uint16_t>(std::max(width, 0)), measure.GetLineHeight());
}
