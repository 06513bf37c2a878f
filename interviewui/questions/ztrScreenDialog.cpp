/*
 * Turns one interview screen into windows in the dialog pane: item controls for the leaves of a
 * layout, and a row of engine buttons such as Back and Next. Build throws the old page away, loads
 * the layout from the owner's question screen and makes the windows hidden; LayOut then measures,
 * places and moves them, and ShowAll shows them and sets up scrolling. The layout knows only items
 * and sizes, so LeafOf and ButtonIndexOf tie controls and buttons back to it. While m_cleared is
 * set the lookups find nothing, and m_laidOut tells ArrangeScrolling that the button positions can
 * be used. Errors travel in the zbsStatus, and a step handed a failed one does no work.
 */
#include "interviewui/questions/ztrScreenDialog.h"

#include <algorithm>
#include <tuple>
#include <vector>

#include "foundation/alloc.h"
#include "interview/zinItem.h"
#include "interview/zinScreen.h"
#include "interview/zinScreenLayout.h"
#include "interviewui/view/ztrBaseComponent.h"
#include "interviewui/questions/ztrChoiceControls.h"
#include "interviewui/view/ztrDialogPane.h"
#include "interviewui/questions/ztrEditItemControl.h"
#include "interviewui/view/ztrFormPane.h"
#include "interviewui/questions/ztrItemControl.h"
#include "interviewui/questions/ztrQAHandler.h"
#include "interviewui/questions/ztrRefIconItemControl.h"
#include "interviewui/resources/ztrScreenFontSet.h"
#include "interviewui/resources/ztrScreenResources.h"
#include "interviewui/questions/ztrStaticControls.h"
#include "interviewui/questions/ztrTableItemControl.h"
#include "interviewui/resources/ztrTextPushButton.h"
#include "interviewui/view/ztrView.h"
#include "platform/wingdi/wingdi.h"
#include "platform/winres/winres.h"

namespace {

// A string of the navigation resource library; empty when missing.
std::string NavigationString(std::uint16_t id) {
  ztrScreenResources* set = ztrScreenResources::Get();
  char buffer[256] = {};
  // Without this test a null module would make LoadString look in the program's own resources. A
  // string longer than 255 characters arrives cut to the buffer.
  if (set == nullptr || set->GetModule() == nullptr) return {};
  int length = ::LoadString(set->GetModule(), id, buffer, sizeof buffer);
  return length > 0 ? std::string(buffer, static_cast<std::size_t>(length)) : std::string();
}

}  // namespace

// --- ztrFontTextMeasure ----------------------------------------------------------

ztrFontTextMeasure::ztrFontTextMeasure(HFONT font) : m_font(font) {
  // Measures on a screen DC. A null font leaves the DC's default font in place, so its height is
  // taken; without a DC or metrics m_lineHeight keeps its initial value.
  HDC dc = ::GetDC(nullptr);
  if (dc == nullptr) return;
  HGDIOBJ old = m_font != nullptr ? ::SelectObject(dc, m_font) : nullptr;
  TEXTMETRIC metrics{};
  if (::GetTextMetrics(dc, &metrics)) m_lineHeight = static_cast<std::uint16_t>(std::max<LONG>(metrics.tmHeight, 0));
  // The DC must not be released with the caller's font still selected, so the old font goes back
  // first.
  if (old != nullptr) ::SelectObject(dc, old);
  ::ReleaseDC(nullptr, dc);
}

// Width in pixels of the text set as a single line. Null or empty text, a missing DC and a failed
// measurement all give 0, so a caller can't tell them apart.
std::uint32_t ztrFontTextMeasure::GetTextWidth(const char* text, std::size_t length) const {
  if (text == nullptr || length == 0) return 0;
  HDC dc = ::GetDC(nullptr);
  if (dc == nullptr) return 0;
  HGDIOBJ old = m_font != nullptr ? ::SelectObject(dc, m_font) : nullptr;
  SIZE size{};
  if (!::GetTextExtentPoint32(dc, text, static_cast<int>(length), &size)) size.cx = 0;
  if (old != nullptr) ::SelectObject(dc, old);
  ::ReleaseDC(nullptr, dc);
  return static_cast<std::uint32_t>(std::max<LONG>(size.cx, 0));
}

// --- ztrScreenDialog -------------------------------------------------------------

ztrScreenDialog::ztrScreenDialog(ztrQAHandler* owner) : m_layout(zbs::New<zinScreenLayout>(nullptr)), m_owner(owner) {}

// The engine buttons are held by plain pointers, which the vector's own destructor would not
// delete.
ztrScreenDialog::~ztrScreenDialog() { Clear(); }

// Empties the page and can be called repeatedly. m_cleared is set first, so lookups made while the
// windows are going down already find nothing. The layout and m_screen are left as they are;
// PrepareLayout fills them anew.
int ztrScreenDialog::Clear() {
  m_cleared = 1;
  m_laidOut = false;
  if (ztrDialogPane* pane = GetPane(); pane != nullptr) pane->StopScrolling();
  DeleteAll();
  DeleteEngineButtons();
  return 0;
}

// Clear calls this after DeleteAll, when the control pointers in the entries are already stale;
// only entry.button may be touched here.
void ztrScreenDialog::DeleteEngineButtons() {
  for (EngineButton& entry : m_buttons) {
    // An entry without a button stands for an item button, whose control belongs to the control
    // list and goes with it.
    if (entry.button == nullptr) continue;
    if (entry.button->GetSafeHwnd() != nullptr) entry.button->DestroyWindow();
    delete entry.button;
  }
  m_buttons.clear();
  // Points to the window of a control on the old page, so it may not outlive the entries.
  m_ownText = nullptr;
  m_buttonCount = 0;
}

// Leaves count from 0 here, while CreateItemControl and the controls' constructors count from 1.
zinItem* ztrScreenDialog::GetLeafItem(std::uint16_t n) const {
  return m_layout != nullptr ? m_layout->GetNodeItem(n) : nullptr;
}

std::uint16_t ztrScreenDialog::CountLeaves() const {
  return m_layout != nullptr ? m_layout->CountLayoutControls() : 0;
}

// The cast is unchecked: whatever is added to this list must be a ztrItemControl.
ztrItemControl* ztrScreenDialog::GetControl(std::uint16_t i) const {
  return static_cast<ztrItemControl*>(GetAt(i));
}

// Makes the control for leaf n (from 1) and hands it to the list. ids is the page's running id
// counter, shared by all its controls. A missing item or a type without a case gives kCannotShow,
// on which Build drops the whole page.
zbsStatus ztrScreenDialog::CreateItemControl(std::uint16_t n, std::uint16_t* ids) {
  zinItem* item = GetLeafItem(static_cast<std::uint16_t>(n - 1));
  if (item == nullptr) return ztr::kCannotShow;
  zbsStatus status = 0;
  std::unique_ptr<ztrItemControl> control;
  switch (item->GetItemType()) {
    // A group succeeds without a control, so list positions and leaf numbers can drift apart: with
    // text, group, entry as leaves 0, 1, 2 the controls are 0 and 1. LeafOf therefore matches by
    // item.
    case zin::kItemGroup: return 0;
    case zin::kItemTable: control = zbs::New<ztrTableItemControl>(&status, &status, this, n, ids); break;
    case zin::kItemRichText:
      control = zbs::New<ztrTextItemControl>(&status, &status, this, n, ids);
      // With several rich texts on a review page the reference of the last one made is the one
      // kept.
      if (ztrBaseComponent* component = GetComponent(); control != nullptr && component != nullptr &&
                                                        (component->GetKind() == ztrBaseComponent::kFinalReview ||
                                                         component->GetKind() == ztrBaseComponent::kStateReview)) {
        // The review components keep the text's reference.
        m_textReference = static_cast<ztrTextItemControl*>(control.get())->GetReferenceValue();
      }
      break;
    case zin::kItemTextPair: control = zbs::New<ztrRefIconItemControl>(&status, &status, this, n, ids); break;
    case zin::kItemPlainText: control = zbs::New<ztrHeadingItemControl>(&status, &status, this, n, ids); break;
    case zin::kItemText: control = zbs::New<ztrBreakItemControl>(&status, &status, this, n, ids); break;
    case zin::kItemNumber: control = zbs::New<ztrPictureItemControl>(&status, &status, this, n, ids); break;
    case zin::kItemLayoutOnly: control = zbs::New<ztrBlankLineItemControl>(&status, &status, this, n, ids); break;
    case zin::kItemButton: control = zbs::New<ztrButtonItemControl>(&status, &status, this, n, ids); break;
    case zin::kItemButtonVariant: control = zbs::New<ztrEmptyItemControl>(&status, &status, this, n, ids); break;
    case zin::kItemFieldEntry: control = zbs::New<ztrEditItemControl>(&status, &status, this, n, ids); break;
    case zin::kItemCheckBox: control = zbs::New<ztrCheckItemControl>(&status, &status, this, n, ids); break;
    case zin::kItemChoiceNumbered: control = zbs::New<ztrListItemControl>(&status, &status, this, n, ids); break;
    case zin::kItemChoice: control = zbs::New<ztrComboItemControl>(&status, &status, this, n, ids); break;
    case zin::kItemChoiceNumbered2:
      control = zbs::New<ztrRadioGroupItemControl>(&status, &status, this, n, ids);
      break;
    default: return ztr::kCannotShow;
  }
  if (status != 0) return status;
  // The list owns the control only once Add has succeeded; until the release the unique_ptr
  // deletes it on a failure.
  status = Add(control.get());
  if (status == 0) control.release();
  return status;
}

// Loads the layout from the question screen and tells it the room it has: one page width and four
// page heights to choose from. m_screen changes only once the layout has been built. A missing
// layout and a missing screen are both reported as kNoMemory.
void ztrScreenDialog::PrepareLayout(zbsStatus* status) {
  if (*status != 0) return;
  if (m_layout == nullptr) {
    *status = zbs::kNoMemory;
    return;
  }
  zinScreen* screen = m_owner != nullptr ? m_owner->GetQuestionScreen() : nullptr;
  if (screen == nullptr) {
    *status = zbs::kNoMemory;
    return;
  }
  m_layout->BuildFromScreen(status, screen);
  if (*status != 0) return;
  m_screen = screen;
  RECT area = GetDialogArea();
  // A negative width would wrap to a huge one in the 16-bit cast, so it is raised to 0 first.
  m_layout->SetPageWidth(static_cast<std::uint16_t>(std::max<LONG>(area.right - area.left, 0)));
  ztrDialogPane* pane = GetPane();
  ztrView* view = GetView();
  const int margin = view != nullptr ? view->GetDialogMargin().cy : 0;
  for (int k = 1; k <= 4; ++k) {
    int height = pane != nullptr ? pane->GetDialogHeight(static_cast<std::uint16_t>(k)) : 0;
    // The margin counts at the top and at the bottom: a height of 300 with a margin of 10 leaves
    // 280. A pane lower than both margins, or no pane, gives 0.
    height = std::max(height - 2 * margin, 0);
    m_layout->SetPageClass(k, static_cast<std::uint16_t>(height), kFillPercent[k - 1]);
  }
}

// Makes the page's windows but neither places nor shows them; LayOut and ShowAll follow. m_cleared
// returns to 0 only at the very end, so after a failure at any step the lookups still treat the
// page as empty.
void ztrScreenDialog::Build(zbsStatus* status) {
  if (*status != 0) return;
  m_flagB = 0;
  Clear();
  PrepareLayout(status);
  if (*status != 0) return;
  const std::uint16_t leaves = CountLeaves();
  std::uint16_t ids = ztrControlIds::kFirst;
  for (std::uint16_t n = 1; n <= leaves; ++n) {
    zbsStatus made = CreateItemControl(n, &ids);
    // Steps on after each leaf, groups included, so the next control doesn't start from the id
    // this one started from.
    ++ids;
    if (made != 0) {
      Clear();
      *status = made;
      return;
    }
  }
  // The layout holds the screen's own buttons; Back is the dialog's.
  m_layout->AddEngineButton(status, zin::kButtonBack);
  if (*status != 0) return;
  // Taken after Back was added, so Back is counted; GetForwardButton relies on that when it looks
  // for exactly two.
  m_buttonCount = m_layout->CountEngineButtons();
  for (std::uint16_t i = 0; i < m_buttonCount; ++i) {
    EngineButton entry;
    entry.kind = m_layout->GetEngineButtonKind(i);
    // Keeps the layout's own button object, by which ButtonIndexOf finds this entry's index again.
    entry.engine = m_layout->GetButton(i);
    std::uint16_t command = 0;
    std::string caption;
    switch (entry.kind) {
      case zin::kButtonBack:
        command = ztrEngineCmd::kBack;
        caption = NavigationString(ztrEngineText::kBack);
        break;
      // The caption comes from the layout rather than from the string resources. Fetching it can
      // fail; the test after the switch catches that before a button is made.
      case zin::kButtonDeleteTopicData: {
        command = ztrEngineCmd::kDeleteTopic;
        zbsString text;
        m_layout->GetEngineButtonCaption(status, i, text);
        caption = text.GetText();
        break;
      }
      case zin::kButtonDone:
        command = ztrEngineCmd::kDone;
        caption = NavigationString(ztrEngineText::kDone);
        break;
      case zin::kButtonPrint:
        command = ztrEngineCmd::kPrint;
        caption = NavigationString(ztrEngineText::kPrint);
        break;
      case zin::kButtonNext:
        command = ztrEngineCmd::kNext;
        caption = NavigationString(ztrEngineText::kNext);
        break;
      // A button that belongs to a screen item is a full item control. It joins the control list,
      // so it is loaded, shown and found like the others, and also m_buttons, so it is placed in
      // the button row. The continue skips making a push button for it.
      case zin::kButtonItem: {
        ++ids;
        zbsStatus made = 0;
        auto control = zbs::New<ztrButtonItemControl>(&made, &made, this, m_layout->GetButtonItem(i), &ids);
        if (made == 0) made = Add(control.get());
        if (made != 0) {
          Clear();
          *status = made;
          return;
        }
        entry.control = control.release();
        // With two buttons, Back and this one, this is the only way forward; GetForwardButton
        // returns it when there is no Next.
        if (m_buttonCount == 2) m_ownText = entry.control->GetWindow();
        m_buttons.push_back(entry);
        continue;
      }
      default: *status = ztr::kCannotShow; return;
    }
    if (*status != 0) return;
    entry.button = CreateEngineButton(status, command, caption.c_str());
    if (*status != 0) return;
    m_buttons.push_back(entry);
  }
  m_cleared = 0;
  OrderTabStops();
}

void ztrScreenDialog::OrderTabStops() {
  // A new child window lies on top of its siblings and the dialog keys walk
  // from the top, so windows made in page order would be visited backwards.
  // Each window of the page goes to the bottom in turn: the first control's
  // first, the engine buttons last. Windows of no control keep their place
  // above them.
  ztrDialogPane* pane = GetPane();
  if (pane == nullptr || pane->GetSafeHwnd() == nullptr) return;
  // rank is the control's list position, or the control count plus the button's position. With 3
  // controls and 2 button entries, ranks 0 to 2 are controls, 3 and 4 buttons, and 5 means no
  // owner.
  struct Stop {
    std::size_t rank;
    int id;
    std::size_t made;
    HWND window;
  };
  // The handles are collected before any window is moved, because the moves below change the very
  // order this walk follows.
  std::vector<HWND> children;
  for (HWND child = ::GetWindow(pane->GetSafeHwnd(), GW_CHILD); child != nullptr;
       child = ::GetWindow(child, GW_HWNDNEXT))
    children.push_back(child);
  std::vector<Stop> stops;
  const std::size_t count = GetCount();
  for (std::size_t k = 0; k < children.size(); ++k) {
    HWND child = children[children.size() - 1 - k];  // bottom first: the order made in
    afxWnd* window = afxWnd::FromHandlePermanent(child);
    std::size_t rank = count + m_buttons.size();
    // A child without a permanent window object can't be asked about, so it is not matched to a
    // control.
    for (std::uint16_t i = 0; i < count && window != nullptr; ++i) {
      if (GetControl(i)->OwnsWindow(window) != nullptr) {
        rank = i;
        break;
      }
    }
    // Runs only for windows still without an owner. An item button has already taken the rank of
    // its control in the list.
    for (std::size_t b = 0; b < m_buttons.size() && rank == count + m_buttons.size(); ++b) {
      if (m_buttons[b].button != nullptr && m_buttons[b].button->GetSafeHwnd() == child) rank = count + b;
    }
    if (rank == count + m_buttons.size()) continue;
    stops.push_back(Stop{rank, static_cast<int>(::GetDlgCtrlID(child)), k, child});
  }
  // Windows of one control, such as the buttons of a radio group, share a rank and go by id, then
  // by the order they were made in. That last key is unique, so the result doesn't depend on
  // std::sort, which isn't stable.
  std::sort(stops.begin(), stops.end(), [](const Stop& a, const Stop& b) {
    return std::tie(a.rank, a.id, a.made) < std::tie(b.rank, b.id, b.made);
  });
  for (const Stop& stop : stops)
    ::SetWindowPos(stop.window, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// Makes a hidden push button at its natural size; the caller owns it. When the pane has no window
// or the button's window can't be made, null comes back with the status unchanged. Build still
// keeps the entry, and PlaceEngineButtons answers kCannotShow for it.
ztrTextPushButton* ztrScreenDialog::CreateEngineButton(zbsStatus* status, std::uint16_t command,
                                                       const char* caption) {
  ztrScreenResources* set = ztrScreenResources::Get();
  HINSTANCE module = set != nullptr ? set->GetModule() : nullptr;
  auto button = zbs::New<ztrTextPushButton>(
      status, zafResourceKey(ztrWidgetImages::kButtonBitmap, module, ztrWidgetImages::kButtonTable, module));
  if (button == nullptr) return nullptr;
  if (const ztrScreenFontSet* fonts = GetFontSet()) button->GetTextStyle().SetFont(fonts->GetLogFont(0));
  ztrDialogPane* pane = GetPane();
  if (pane == nullptr || pane->GetSafeHwnd() == nullptr) return nullptr;
  RECT area = GetDialogArea();
  // An empty rectangle at the area's corner is enough here, since MoveEngineButtons sets the
  // position later. Without WS_VISIBLE the button stays hidden until ShowAll.
  RECT rect{area.left, area.top, area.left, area.top};
  if (!button->CreateEx(0, "BUTTON", caption, WS_CHILD | WS_GROUP | WS_TABSTOP | BS_OWNERDRAW, rect, pane->m_hWnd,
                        command)) {
    return nullptr;
  }
  RECT natural{};
  // This is the unconstrained size; PlaceEngineButtons computes it again once the layout has
  // settled the widths.
  if (button->ComputeSize(&natural, 0) != 0) {
    button->SetWindowPos(nullptr, 0, 0, natural.right - natural.left, natural.bottom - natural.top,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  return button.release();
}

// A button's command is also its control id, so the command is enough to find it. Item buttons
// have no entry.button and are not found this way.
afxWnd* ztrScreenDialog::EngineWindow(std::uint16_t command) const {
  if (m_cleared != 0) return nullptr;
  for (const EngineButton& entry : m_buttons) {
    if (entry.button != nullptr && entry.button->GetSafeHwnd() != nullptr &&
        static_cast<std::uint16_t>(entry.button->GetDlgCtrlID()) == command) {
      return entry.button;
    }
  }
  return nullptr;
}

afxWnd* ztrScreenDialog::GetNextButton() const { return EngineWindow(ztrEngineCmd::kNext); }
afxWnd* ztrScreenDialog::GetBackButton() const { return EngineWindow(ztrEngineCmd::kBack); }
afxWnd* ztrScreenDialog::GetDoneButton() const { return EngineWindow(ztrEngineCmd::kDone); }
afxWnd* ztrScreenDialog::GetPrintButton() const { return EngineWindow(ztrEngineCmd::kPrint); }
afxWnd* ztrScreenDialog::GetDeleteTopicButton() const { return EngineWindow(ztrEngineCmd::kDeleteTopic); }

// The one button leading on, if the page is just Back and one other. Back with Done gives null,
// because m_ownText is set only for an item button; Back, Next and Print give null because there
// are three.
afxWnd* ztrScreenDialog::GetForwardButton() const {
  if (m_cleared != 0 || m_buttonCount != 2 || GetBackButton() == nullptr) return nullptr;
  if (afxWnd* next = GetNextButton()) return next;
  return m_ownText;
}

ztrItemControl* ztrScreenDialog::FindById(std::uint16_t id) const {
  if (m_cleared != 0) return nullptr;
  for (std::uint16_t i = 0; i < GetCount(); ++i) {
    ztrItemControl* control = GetControl(i);
    if (control != nullptr && control->FindControl(id) != nullptr) return control;
  }
  return nullptr;
}

// Sees windows of item controls, item buttons among them. The dialog's own push buttons are not in
// the control list, so for Next or Back the answer is null.
ztrItemControl* ztrScreenDialog::FindByWindow(afxWnd* window) const {
  if (m_cleared != 0 || window == nullptr) return nullptr;
  for (std::uint16_t i = 0; i < GetCount(); ++i) {
    ztrItemControl* control = GetControl(i);
    if (control != nullptr && control->OwnsWindow(window) != nullptr) return control;
  }
  return nullptr;
}

// A window that belongs to no control is no error: nothing is noted and the answer is 0.
zbsStatus ztrScreenDialog::NoteCurrentFieldForWindow(afxWnd* window) {
  ztrItemControl* control = FindByWindow(window);
  if (control == nullptr) return 0;
  zbsStatus status = 0;
  control->NoteCurrentField(&status, window);
  return status;
}

// Stops at the first control that fails, leaving those after it unloaded. RefreshAll stops in the
// same way.
zbsStatus ztrScreenDialog::LoadAll() {
  if (m_cleared != 0) return 0;
  zbsStatus status = 0;
  for (std::uint16_t i = 0; i < GetCount() && status == 0; ++i) GetControl(i)->Load(&status);
  return status;
}

zbsStatus ztrScreenDialog::RefreshAll() {
  if (m_cleared != 0) return 0;
  zbsStatus status = 0;
  for (std::uint16_t i = 0; i < GetCount() && status == 0; ++i) GetControl(i)->Refresh(&status);
  return status;
}

// The first loop also shows the item buttons, as they are in the control list; the second is for
// the push buttons alone. Scrolling is arranged last and needs LayOut to have succeeded before.
void ztrScreenDialog::ShowAll() {
  if (m_cleared != 0) return;
  for (std::uint16_t i = 0; i < GetCount(); ++i) GetControl(i)->Show();
  for (const EngineButton& entry : m_buttons) {
    if (entry.button != nullptr && entry.button->GetSafeHwnd() != nullptr) entry.button->ShowWindow(SW_SHOW);
  }
  ArrangeScrolling();
}

// Gives the pane the area that may scroll and the button windows that must stay put.
void ztrScreenDialog::ArrangeScrolling() {
  ztrDialogPane* pane = GetPane();
  // Only a page laid out has its room above the buttons.
  if (pane == nullptr || pane->GetSafeHwnd() == nullptr || !m_laidOut) return;
  // The page's room ends above its highest engine button (the pane's
  // bottom without buttons).
  RECT client{};
  pane->GetClientRect(&client);
  RECT room{client.left, client.top, client.right, client.bottom};
  std::vector<HWND> fixed;
  for (const EngineButton& entry : m_buttons) {
    afxWnd* window = entry.button != nullptr ? static_cast<afxWnd*>(entry.button)
                     : entry.control != nullptr ? entry.control->GetWindow()
                                                : nullptr;
    if (window == nullptr || window->GetSafeHwnd() == nullptr) continue;
    fixed.push_back(window->GetSafeHwnd());
    RECT place{};
    // GetWindowRect answers in screen coordinates, so the rectangle is mapped into the pane's
    // before it is compared with the room.
    window->GetWindowRect(&place);
    ::MapWindowPoints(nullptr, pane->GetSafeHwnd(), reinterpret_cast<POINT*>(&place), 2);
    // The highest button decides: with tops at 360 and 350 in a pane 400 high, the room ends
    // kInset above 350.
    room.bottom = std::min<LONG>(room.bottom, place.top - kInset);
  }
  // With no height left above the buttons the pane is given no room to scroll.
  if (room.bottom <= room.top) return;
  pane->SetScrolledRoom(room, fixed);
}

// The low word of wParam is the control's id. The whole value is passed on because the high word
// carries the notification code. An id no control knows gives 0.
std::uint16_t ztrScreenDialog::OnControlCommand(zbsStatus* status, WPARAM wParam, LPARAM lParam) {
  ztrItemControl* control = FindById(LOWORD(wParam));
  if (control == nullptr) return 0;
  return static_cast<std::uint16_t>(control->OnNotify(status, static_cast<std::uint32_t>(wParam), lParam));
}

// The first control with a focus mark decides, even if it has no focus window and the answer is
// null. Only when none is marked does the first control that has a focus window get it.
afxWnd* ztrScreenDialog::GetInitialFocusWindow() const {
  if (m_cleared != 0) return nullptr;
  for (std::uint16_t i = 0; i < GetCount(); ++i) {
    ztrItemControl* control = GetControl(i);
    if (control->GetFocusMark() != 0) return control->GetFocusWindow();
  }
  for (std::uint16_t i = 0; i < GetCount(); ++i) {
    if (afxWnd* window = GetControl(i)->GetFocusWindow()) return window;
  }
  return nullptr;
}

// Offers a command to the focused window and then to its parent, provided each belongs to an item
// control. That test keeps the command from being sent to the pane when the pane is the parent. 1
// means handled.
int ztrScreenDialog::RouteCommand(UINT id, int code, void* extra, void* handlerInfo) {
  if (m_cleared != 0) return 0;
  afxWnd* focus = afxWnd::GetFocus();
  if (focus == nullptr || FindByWindow(focus) == nullptr) return 0;
  if (focus->OnCmdMsg(id, code, extra, handlerInfo)) return 1;
  afxWnd* parent = focus->GetParent();
  if (parent != nullptr && FindByWindow(parent) != nullptr && parent->OnCmdMsg(id, code, extra, handlerInfo)) return 1;
  return 0;
}

// --- services ------------------------------------------------------------------------

ztrBaseComponent* ztrScreenDialog::GetComponent() const {
  // This and the getters below ask the owner. Without one they answer null, or an empty rectangle
  // for the dialog area, which makes the page width 0.
  return m_owner != nullptr ? m_owner->GetComponent() : nullptr;
}

ztrView* ztrScreenDialog::GetView() const { return m_owner != nullptr ? m_owner->GetView() : nullptr; }

ztrDialogPane* ztrScreenDialog::GetPane() const { return m_owner != nullptr ? m_owner->GetDialogPane() : nullptr; }

RECT ztrScreenDialog::GetDialogArea() const { return m_owner != nullptr ? m_owner->GetDialogRect() : RECT{}; }

const ztrScreenFontSet* ztrScreenDialog::GetFontSet() const {
  return m_owner != nullptr ? m_owner->GetFontSet() : nullptr;
}

const ztrScreenColors* ztrScreenDialog::GetColors() const {
  return m_owner != nullptr ? m_owner->GetColors() : nullptr;
}

HFONT ztrScreenDialog::GetBaseFont() const {
  const ztrScreenFontSet* fonts = GetFontSet();
  return fonts != nullptr && fonts->GetFontA() != nullptr ? fonts->GetFontA()->GetSafeHandle() : nullptr;
}

// Measures the font anew on each call, so the value follows a change of font; 0 without a font.
int ztrScreenDialog::GetTextHeight() const {
  HFONT font = GetBaseFont();
  if (font == nullptr) return 0;
  return ztrFontTextMeasure(font).GetLineHeight();
}

void ztrScreenDialog::Notify(int code) {
  if (m_owner == nullptr) return;
  // The code is dropped when the form window is missing or is not a ztrFormPane.
  if (auto* form = dynamic_cast<ztrFormPane*>(m_owner->GetFormWindow())) form->Notify(code);
}

void ztrScreenDialog::KeepPressedText(const char* text) {
  if (m_owner != nullptr) m_owner->KeepPressedText(text);
}

// Answers the size of the item's control, or 0 by 0 when no control shows the item. A maxWidth of
// 0 sets no limit. At 260 wide with a limit of 200 the control is asked to shrink by 60 and
// measured again, since its height may change too; there is no second try if it is still too wide.
void ztrScreenDialog::MeasureControl(zbsStatus* status, zinItem* item, std::uint16_t maxWidth, std::uint16_t* width,
                                     std::uint16_t* height) {
  *width = 0;
  *height = 0;
  if (*status != 0) return;
  for (std::uint16_t i = 0; i < GetCount(); ++i) {
    ztrItemControl* control = GetControl(i);
    if (control->GetItem() != item) continue;
    control->GetExtent(status, width, height);
    if (*status == 0 && maxWidth != 0 && *width > maxWidth) {
      control->ShrinkWidth(static_cast<std::uint16_t>(*width - maxWidth));
      control->GetExtent(status, width, height);
    }
    return;
  }
}

// --- layout ------------------------------------------------------------------------------

int ztrScreenDialog::LeafOf(const ztrItemControl* control) const {
  // Finds the leaf (from 0) by its item, because groups make no control and DropBlankLines
  // shortens the list. Controls with index 0 have no leaf and give -1, which the callers skip.
  if (m_layout == nullptr || control == nullptr || control->GetControlIndex() == 0) return -1;
  const std::uint16_t leaves = m_layout->CountLayoutControls();
  for (std::uint16_t n = 0; n < leaves; ++n) {
    if (m_layout->GetNodeItem(n) == control->GetItem()) return n;
  }
  return -1;
}

// Needs a layout; PlaceEngineButtons tests for one before it gets here.
int ztrScreenDialog::ButtonIndexOf(const EngineButton& entry) const {
  for (std::uint16_t i = 0; i < m_layout->CountEngineButtons(); ++i) {
    if (m_layout->GetButton(i) == entry.engine) return i;
  }
  return -1;
}

// Controls come first: placing them chooses the pane's size, and with it the area the buttons are
// then moved into.
void ztrScreenDialog::LayOut(zbsStatus* status) {
  PlaceControls(status, nullptr);
  if (*status == 0) PlaceEngineButtons(status, nullptr);
}

// Tells the layout how large each control is, which Arrange needs before it can place anything.
void ztrScreenDialog::MeasureLeaves(zbsStatus* status) {
  for (std::uint16_t i = 0; i < GetCount() && *status == 0; ++i) {
    ztrItemControl* control = GetControl(i);
    const int leaf = LeafOf(control);
    if (leaf < 0) continue;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    control->GetExtent(status, &width, &height);
    if (*status == 0) m_layout->SetNodeSize(static_cast<std::uint16_t>(leaf), width, height);
  }
}

void ztrScreenDialog::PlaceControls(zbsStatus* status, zinItem*) {
  if (*status != 0 || m_layout == nullptr) return;
  MeasureLeaves(status);
  if (*status != 0) return;
  // Fitting: the layout places everything; controls it finds too wide are
  // narrowed by what they overflow and measured again, at most twice.
  int shrinkPasses = 0;
  bool failed = false;
  for (;;) {
    // A non-zero answer means everything was placed. If it is still too wide after two narrowings,
    // the third Arrange is the last and the page is used as it stands. failed marks a page that
    // could not be arranged for a reason other than width.
    if (m_layout->Arrange(status, nullptr) != 0) break;
    if (*status != 0) return;
    if (!m_layout->IsTooWide() || shrinkPasses == 2) {
      failed = !m_layout->IsTooWide();
      break;
    }
    for (std::uint16_t i = 0; i < GetCount() && *status == 0; ++i) {
      ztrItemControl* control = GetControl(i);
      const int leaf = LeafOf(control);
      if (leaf < 0) continue;
      const std::uint16_t overflow = m_layout->GetNodeOverflow(static_cast<std::uint16_t>(leaf));
      if (overflow == 0) continue;
      // Only controls that overflow are narrowed. The size is measured again afterwards because a
      // narrower control may have become taller.
      control->ShrinkWidth(overflow);
      std::uint16_t width = 0;
      std::uint16_t height = 0;
      control->GetExtent(status, &width, &height);
      if (*status == 0) m_layout->SetNodeSize(static_cast<std::uint16_t>(leaf), width, height);
    }
    if (*status != 0) return;
    ++shrinkPasses;
  }
  // The pane takes the size the layout chose.
  const std::int32_t size = m_layout->GetPageClassInUse();
  // The layout's classes 1 to 4 are the pane's sizes whose heights PrepareLayout handed over; any
  // other value leaves the pane as it is.
  if (ztrDialogPane* pane = GetPane(); pane != nullptr && size >= 1 && size <= 4) {
    (void)pane->SelectDialogSize(static_cast<std::uint16_t>(size));  // a size refused keeps the pane's
  }
  // Must come after the size is chosen and before MoveControls, which reads the dialog area the
  // component may have changed.
  if (ztrBaseComponent* component = GetComponent()) component->Relayout();
  // Blank lines have done their work once Arrange has counted their height, so removing them moves
  // nothing. On a page that didn't fit they are kept.
  if (!failed && !m_layout->IsTooWide()) DropBlankLines(status);
  MoveControls(status);
}

// Turns the list round once: each control leaves at the front and, unless it is a blank line,
// joins again at the end, which keeps the order. A, blank, B becomes blank, B, A, then B, A, then
// A, B. The count is read beforehand because the list shrinks on the way.
void ztrScreenDialog::DropBlankLines(zbsStatus* status) {
  if (*status != 0) return;
  const std::uint16_t count = GetCount();
  for (std::uint16_t i = 0; i < count; ++i) {
    auto* control = static_cast<ztrItemControl*>(RemoveFirst());
    if (control->GetItemType() == zin::kItemLayoutOnly) {
      delete control;
      continue;
    }
    zbsStatus added = Add(control);
    if (added != 0) {
      // The control has already left the list and belongs to nobody, so it is deleted here.
      delete control;
      *status = added;
      return;
    }
  }
}

// Layout positions are relative to the dialog area, so its corner and kInset are added. A control
// that still overflows has no usable position and stays where it is.
void ztrScreenDialog::MoveControls(zbsStatus* status) {
  for (std::uint16_t i = 0; i < GetCount() && *status == 0; ++i) {
    ztrItemControl* control = GetControl(i);
    const int leaf = LeafOf(control);
    if (leaf < 0 || m_layout->GetNodeOverflow(static_cast<std::uint16_t>(leaf)) != 0) continue;
    std::uint16_t left = 0;
    std::uint16_t top = 0;
    m_layout->GetNodePosition(static_cast<std::uint16_t>(leaf), &left, &top);
    const RECT area = GetDialogArea();
    control->MoveTo(status, area.left + left + kInset, area.top + top + kInset);
  }
}

// Works in two rounds: the layout first gets the wanted and least widths of all buttons and fits
// them together, then each window is resized and its real size reported back for the placing.
void ztrScreenDialog::PlaceEngineButtons(zbsStatus* status, zinItem*) {
  if (*status != 0 || m_layout == nullptr) return;
  for (const EngineButton& entry : m_buttons) {
    const int i = ButtonIndexOf(entry);
    if (i < 0) continue;
    int width = 0;
    int minimum = 0;
    if (entry.button != nullptr) {
      width = entry.button->GetTextWidth();
      minimum = entry.button->GetMinimumWidth();
    } else if (entry.control != nullptr) {
      width = entry.control->GetTextWidth();
      minimum = entry.control->GetMinimumWidth();
    } else {
      *status = ztr::kCannotShow;
      return;
    }
    // The layout works with widths 20 larger than the buttons' own. A text width of 70 and a
    // minimum of 50 go in as 90 and 70; if the layout settles on 80, the button itself is given 60
    // below.
    m_layout->SetButtonWidth(static_cast<std::uint16_t>(i), static_cast<std::uint16_t>(width + 20),
                             static_cast<std::uint16_t>(minimum + 20));
  }
  m_layout->FitButtonWidths(status);
  if (*status != 0) return;
  for (const EngineButton& entry : m_buttons) {
    const int i = ButtonIndexOf(entry);
    if (i < 0) continue;
    const int target = m_layout->GetButtonWidth(static_cast<std::uint16_t>(i)) - 20;
    if (entry.button != nullptr) {
      RECT rect{};
      if (entry.button->GetSafeHwnd() != nullptr && entry.button->ComputeSize(&rect, target) != 0) {
        entry.button->SetWindowPos(nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top,
                                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      }
      // The size is read from the window rather than taken from the target, as the button may not
      // have come out exactly that wide.
      RECT window{};
      if (entry.button->GetSafeHwnd() != nullptr) entry.button->GetWindowRect(&window);
      m_layout->SetButtonSize(static_cast<std::uint16_t>(i), static_cast<std::uint16_t>(window.right - window.left + 20),
                              static_cast<std::uint16_t>(window.bottom - window.top));
    } else {
      // entry.control needs no test: the first round has already returned for an entry with
      // neither a button nor a control.
      entry.control->SetWidth(target);
      std::uint16_t width = 0;
      std::uint16_t height = 0;
      entry.control->GetExtent(status, &width, &height);
      if (*status != 0) return;
      // The control's extent is taken less 6 each way before the 20 is added: 96 by 36 is reported
      // as 110 by 30.
      m_layout->SetButtonSize(static_cast<std::uint16_t>(i), static_cast<std::uint16_t>(width - 6 + 20),
                              static_cast<std::uint16_t>(height - 6));
    }
  }
  (void)m_layout->PlaceEngineButtons(status, nullptr);  // answers in status
  if (*status != 0) return;
  MoveEngineButtons(status);
  // Set only when all buttons were moved without an error. Until then ArrangeScrolling leaves the
  // pane alone.
  m_laidOut = *status == 0;
}

// Uses the same origin as MoveControls, the area's corner plus kInset, so the buttons line up with
// the controls. Sizes are left alone, and the first failure ends the loop.
void ztrScreenDialog::MoveEngineButtons(zbsStatus* status) {
  const RECT area = GetDialogArea();
  for (const EngineButton& entry : m_buttons) {
    if (*status != 0) return;
    const int i = ButtonIndexOf(entry);
    if (i < 0) continue;
    std::uint16_t left = 0;
    std::uint16_t top = 0;
    m_layout->GetButtonPosition(static_cast<std::uint16_t>(i), &left, &top);
    const int x = area.left + left + kInset;
    const int y = area.top + top + kInset;
    if (entry.button != nullptr) {
      if (entry.button->GetSafeHwnd() != nullptr) {
        entry.button->SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      }
    } else if (entry.control != nullptr) {
      entry.control->MoveTo(status, x, y);
    } else {
      *status = ztr::kCannotShow;
    }
  }
}
