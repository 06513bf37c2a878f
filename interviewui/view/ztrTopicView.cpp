/*
 * Runs the interview's pull-out topic list, a child view that widens from a narrow closed band to
 * show the topics and folds back once one is chosen. SetPullOutState starts a movement, and
 * OnTimer carries it on, one width step a tick, through kFinishOpen or kFinishClose to rest at
 * kOpen or kClosed. A chosen topic waits for the closing: OnTopicChosen sets m_jumpPending, and
 * GoToChosenTopic hands the selected node to the actions object on the tick after the view has
 * closed. PlaceList, LayoutTiles and LayoutClosedBand fit the list and the frame tiles to the size
 * reached.
 */
#include "interviewui/view/ztrTopicView.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>

#include "foundation/alloc.h"
#include "interview/zinInterviewNode.h"
#include "interview/zinInterviewTree.h"
#include "interview/ztrEntities.h"
#include "interviewui/resources/resids.h"
#include "interviewui/resources/status.h"
#include "interviewui/view/ztrBaseComponent.h"
#include "interviewui/navigation/ztrCmdBase.h"
#include "interviewui/resources/ztrScreenResources.h"
#include "interviewui/view/ztrStepBar.h"
#include "interviewui/navigation/ztrTopicItem.h"
#include "interviewui/navigation/ztrTopicRoot.h"
#include "interviewui/view/ztrView.h"
#include "platform/afx/afxDC.h"
#include "platform/afx/afxWinApp.h"
#include "platform/winctl/winctl.h"
#include "shell/framework/zafDialog.h"
#include "shell/framework/zafIniSetting.h"
#include "shell/framework/zafResString.h"
#include "toolkit/zwdBitmapButton.h"

namespace {

constexpr UINT kButtonStyle = WS_CHILD | WS_VISIBLE | BS_OWNERDRAW;

// A string of the navigation resource library; empty when missing.
std::string LibraryString(std::uint16_t id) {
  HINSTANCE module = ztrNavigationLibrary();
  // LoadString cuts a longer text to fit, so at most 255 characters come back.
  char buffer[256] = {};
  if (module == nullptr) return {};
  const int length = ::LoadString(module, id, buffer, sizeof buffer);
  return length > 0 ? std::string(buffer, static_cast<std::size_t>(length)) : std::string();
}

// The child's rectangle in the parent's client coordinates, the form MoveWindow expects for a
// child; mapping from a null window means mapping from the screen.
RECT ChildRect(HWND parent, HWND child) {
  RECT r{};
  ::GetWindowRect(child, &r);
  ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

}  // namespace

// ---- The document's actions --------------------------------------------------------

// Through the active document's command base: the topic is shown by the
// interview's screen or outline navigation, the data are deleted in the
// interview tree the step's topics come from, and the shown screen is
// detached from its data meanwhile by its component.
class ztrTopicView::DocumentActions : public ztrTopicActions {
 public:
  explicit DocumentActions(ztrView* view) : m_view(view) {}

  // Resolves the node by its type: a topic item leads to a screen, an interview node to a
  // question, and other nodes are tried in the outline first. A screen-host component is moved
  // with GoToScreen in the first two cases, even where another component could go to the outline
  // node directly.
  zbsStatus GoToTopic(ztfTreeNode* node) override {
    ztrCmdBase* base = GetCmdBaseTarget();
    ztrBaseComponent* component = m_view != nullptr ? m_view->GetComponent() : nullptr;
    if (base == nullptr || component == nullptr || node == nullptr) return ztr::kNoScreen;
    const bool navigation = component->GetKind() == ztrBaseComponent::kScreenHost;
    if (auto* item = dynamic_cast<ztrTopicItem*>(node)) {
      // The interview's own topic goes to its first question when it has one.
      if (item->GetScreenId() == ztr::kScreenInterview && !navigation) {
        // The first child that is an interview node wins; an interview topic without one falls
        // through to the plain screen change below.
        for (int i = 0; i < item->GetChildCount(); ++i)
          if (auto* first = dynamic_cast<zinInterviewNode*>(item->GetChild(i))) return component->GoToOutlineNode(first);
      }
      return base->GoToScreen(item->GetScreenId(), item->GetFormSetName().GetText(), 0, 0, 0, 1);
    }
    if (auto* question = dynamic_cast<zinInterviewNode*>(node)) {
      if (!navigation) {
        (void)PostCommandToMainWnd(kCmdCloseNow);
        return component->GoToOutlineNode(question);
      }
      // A screen host has to show an interview screen first, so the question travels along as the
      // last argument and its tree kind picks the screen.
      const std::uint16_t screen = question->GetTreeKind() == 2 ? 95 : 98;
      return base->GoToScreen(screen, nullptr, 0, 0, 0, 0, question);
    }
    // A node the outline cannot show falls back to the component's default target, and the result
    // is then that of the screen change.
    if (zbsStatus status = component->GoToOutlineNode(node); status != 0)
      return base->GoToScreen(component->GetDefaultTarget(), nullptr);
    return 0;
  }

  // Without the persistent object, or with an error status from either call, the answer is no, so
  // a failure blocks the deletion.
  bool ConfirmChange() override {
    zbsStatus status = 0;
    if (GetEFPersistentObj(&status, nullptr) == nullptr || status != 0) return false;
    return ConfirmChangeAfterEFile(&status) == 1 && status == 0;
  }

  // Maps the step to the screen and tree kind under which the step bar keeps its tree. Null comes
  // back for other steps, and also when the active command base is not a step bar; OnDeleteTopic
  // then stops before changing data.
  zinInterviewTree* GetInterviewTree(std::uint16_t step) override {
    std::uint16_t screen = 0;
    std::uint32_t kind = 0;
    switch (step) {
      case 3: screen = 98, kind = ztrStepTree::kInterviewKind; break;
      case 5: screen = ztr::kScreenStateInterview, kind = ztrStepTree::kInterviewKind; break;
      case 7: screen = 10701, kind = ztrStepTree::kPlanningKind; break;
      default: return nullptr;
    }
    auto* bar = dynamic_cast<ztrStepBar*>(GetCmdBaseTarget());
    ztrStepTree* tree = bar != nullptr ? bar->GetStepTree() : nullptr;
    zbsStatus status = 0;
    return tree != nullptr ? tree->GetInterviewTree(&status, screen, kind, nullptr) : nullptr;
  }

  // Pairs with ResumeScreen around a deletion. A result other than 0 makes OnDeleteTopic skip both
  // the deletion and the resuming.
  zbsStatus SuspendScreen() override {
    ztrBaseComponent* component = m_view != nullptr ? m_view->GetComponent() : nullptr;
    return component != nullptr ? component->DetachScreen() : ztr::kNoScreen;
  }
  zbsStatus ResumeScreen() override {
    ztrBaseComponent* component = m_view != nullptr ? m_view->GetComponent() : nullptr;
    return component != nullptr ? component->ReattachScreen() : ztr::kNoScreen;
  }

  int AskDelete(const std::string& text) override {
    return ztrRunDeleteTopicDialog(m_view != nullptr ? m_view->GetSafeHwnd() : nullptr, text);
  }

 private:
  ztrView* m_view;
};

// ---- The delete-topic dialog ----------------------------------------------------------

namespace {

class DeleteTopicDialog : public zafDialog {
 public:
  explicit DeleteTopicDialog(const std::string& text) : zafDialog(ztrTopicView::kDeleteTemplate), m_text(text) {}
  bool OnInitDialog() override {
    zafDialog::OnInitDialog();
    LOGFONT bold{};
    // A negative height asks for the character height without the internal leading, here 14
    // logical units.
    bold.lfHeight = -14;
    bold.lfWeight = FW_BOLD;
    std::snprintf(bold.lfFaceName, sizeof bold.lfFaceName, "%s", "MS Sans Serif");
    m_font.reset(new afxFont);
    if (m_font->CreateFontIndirect(&bold))
      ::SendDlgItemMessage(m_hWnd, ztrTopicView::kDeleteText, WM_SETFONT, reinterpret_cast<WPARAM>(m_font->GetSafeHandle()), 0);
    ::SetDlgItemText(m_hWnd, ztrTopicView::kDeleteText, m_text.c_str());
    return true;
  }

 private:
  std::string m_text;
  // WM_SETFONT does not hand the font over, so it has to live as long as the dialog's controls; as
  // a member it goes with the dialog object, after DoModal has returned.
  std::unique_ptr<afxFont> m_font;
};

}  // namespace

int ztrRunDeleteTopicDialog(HWND owner, const std::string& text) {
  (void)owner;
  // The dialog template is looked up through the current resource handle, so the navigation
  // library takes its place until DoModal returns. The previous handle must come back afterwards,
  // or later lookups would search the wrong module.
  HINSTANCE previous = afxGetResourceHandle();
  if (HINSTANCE library = ztrNavigationLibrary()) afxSetResourceHandle(library);
  DeleteTopicDialog dialog(text);
  const int answer = static_cast<int>(dialog.DoModal());
  afxSetResourceHandle(previous);
  return answer;
}

// ---- The view ---------------------------------------------------------------------

AFX_BEGIN_MESSAGE_MAP(ztrTopicView, zwdLayoutView)
AFX_ON_WM_CREATE()
AFX_ON_WM_SIZE()
AFX_ON_WM_ERASEBKGND()
AFX_ON_WM_PAINT()
AFX_ON_WM_TIMER()
AFX_ON_WM_DESTROY()
AFX_ON_COMMAND(ztrTopicView::kSearchButton, OnSearch)
AFX_ON_COMMAND(ztrTopicView::kCmdDeleteTopic, OnDeleteTopic)
AFX_ON_UPDATE_COMMAND_UI(ztrTopicView::kCmdDeleteTopic, OnUpdateDeleteTopic)
AFX_ON_COMMAND(ztrTopicView::kCmdClickOnly, OnClickOnly)
AFX_ON_UPDATE_COMMAND_UI(ztrTopicView::kCmdClickOnly, OnUpdateClickOnly)
AFX_ON_COMMAND(ztrTopicView::kCmdOpenNow, OnOpenNow)
AFX_ON_COMMAND(ztrTopicView::kCmdOpen, OnOpen)
AFX_ON_COMMAND(ztrTopicView::kCmdCloseNow, OnCloseNow)
AFX_ON_COMMAND(ztrTopicView::kCmdClose, OnClose)
AFX_ON_CONTROL(LBN_SELCHANGE, ztrTopicView::kListId, OnListSelChange)
AFX_END_MESSAGE_MAP()

ztrTopicView::ztrTopicView(ztrView* view, ztrTopicActions* actions)
    : zwdLayoutView(view != nullptr ? view->GetOwnerDocument() : nullptr, kTemplate, kContextMenu,
                    view != nullptr && view->GetFontSet() != nullptr && view->GetFontSet()->GetFontB() != nullptr
                        ? view->GetFontSet()->GetFontB()->GetSafeHandle()
                        : nullptr,
                    true),
      m_view(view),
      m_actions(actions) {
  // Actions handed in stay the caller's and must outlive the view; m_ownActions is filled just
  // when none were given.
  if (m_actions == nullptr) {
    m_ownActions = std::make_unique<DocumentActions>(view);
    m_actions = m_ownActions.get();
  }
  CreateTiles();
}

ztrTopicView::~ztrTopicView() {
  m_buttons.clear();
  // The tiles are members of the view and the root refers to them by address, so they are taken
  // out before the members are destroyed.
  for (zwdDraw* tile : {static_cast<zwdDraw*>(&m_pattern), static_cast<zwdDraw*>(&m_corner),
                        static_cast<zwdDraw*>(&m_top), static_cast<zwdDraw*>(&m_right), static_cast<zwdDraw*>(&m_body)})
    m_root.RemoveChild(tile->GetKey());
}

// Without the list's resource key the frame tiles are still added, but without a picture. The
// pattern tile starts hidden, and LayoutClosedBand later reads its visibility as the sign that the
// closed look is on.
void ztrTopicView::CreateTiles() {
  const ztrScreenResources* resources = ztrScreenResources::Get();
  const zafResourceKey* list = resources != nullptr ? resources->GetListKey() : nullptr;
  const std::pair<zwdTile*, std::uint16_t> frame[] = {
      {&m_body, kImgBody}, {&m_right, kImgRight}, {&m_top, kImgTop}, {&m_corner, kImgCorner}};
  for (const auto& [tile, kind] : frame) {
    if (list != nullptr) {
      tile->SetBitmap(*list);
      tile->SetSubImage(kind);
    }
    tile->SetTransparent(false);
    (void)m_root.AddChild(tile, false);  // AddChild refuses only a null item
  }
  if (resources != nullptr && resources->GetTileKey() != nullptr) m_pattern.SetTileImage(*resources->GetTileKey());
  m_pattern.SetTransparent(false);
  m_pattern.SetVisible(false);
  (void)m_root.AddChild(&m_pattern, false);  // as above
  // The corner image's size sets the frame's thickness for the whole layout: the list, the tiles
  // and the repainted bands are inset by it.
  RECT corner{};
  if (list != nullptr && list->FindTableEntry(kImgCorner, &corner)) {
    m_cornerWidth = corner.right - corner.left;
    m_cornerHeight = corner.bottom - corner.top;
  }
}

void ztrTopicView::SetPullOutWidths(int closed, int open, int strip, int threshold) {
  m_closedWidth = closed;
  m_openWidth = open;
  // ComputeOpenWidth may narrow m_openWidth for a short list; the configured value is kept apart
  // so that a longer list can get the full width back.
  m_configuredOpen = open;
  m_strip = strip;
  m_threshold = threshold;
  UpdateIncrement();
}

void ztrTopicView::SetPullOutStyle(int steps, int style) {
  // A template without steps opens in one.
  m_stepCount = std::max(steps, 1);
  m_style = style;
  UpdateIncrement();
}

// The added 1 makes up for the integer division, so the last step does not stop short of the open
// width but may pass it by up to one pixel a step. Closed 20, open 220 and 8 steps give 200 / 8 +
// 1 = 26, and the last step reaches 8 * 26 + 20 = 228.
void ztrTopicView::UpdateIncrement() { m_increment = (m_openWidth - m_closedWidth) / m_stepCount + 1; }

ztrTopicRoot* ztrTopicView::GetCurrentTopicRoot() { return m_view != nullptr ? m_view->GetTopicRoot() : nullptr; }

const ztrScreenFontSet& ztrTopicView::GetFontSet() {
  static const ztrScreenFontSet kDefaults;
  return m_view != nullptr && m_view->GetFontSet() != nullptr ? *m_view->GetFontSet() : kDefaults;
}

const ztrScreenColors& ztrTopicView::GetColors() {
  static const ztrScreenColors kDefaults;
  return m_view != nullptr && m_view->GetColors() != nullptr ? *m_view->GetColors() : kDefaults;
}

// True when the active window is this view or one of its ancestors; PreTranslateMessage leaves the
// mouse and keys alone otherwise.
bool ztrTopicView::IsViewActive() {
  if (m_hWnd == nullptr) return false;
  HWND active = ::GetActiveWindow();
  return active != nullptr && (active == m_hWnd || ::IsChild(active, m_hWnd));
}

int ztrTopicView::OnCreate(CREATESTRUCT* cs) {
  // The base class reads the view's template while the library's resource handle is set. The
  // handle is put back before ReadClickOnly, whose strings are not in the library.
  HINSTANCE previous = afxGetResourceHandle();
  if (HINSTANCE library = ztrNavigationLibrary()) afxSetResourceHandle(library);
  const int result = zwdLayoutView::OnCreate(cs);
  afxSetResourceHandle(previous);
  m_root.SetOwner(m_hWnd);
  // The preference's section and key are the program's own strings.
  ReadClickOnly();
  return result;
}

// Takes over the list's record and leaves the rest to the base class. A second list record is
// refused, and m_list is set last, so it holds nothing but a list whose window was created.
bool ztrTopicView::OnLayoutRecord(const zwdLayoutRecord& r) {
  if (r.id != kListId) return zwdLayoutView::OnLayoutRecord(r);
  const ztrScreenResources* resources = ztrScreenResources::Get();
  if (resources == nullptr || resources->GetListKey() == nullptr || m_list) return false;
  zbsStatus status = 0;
  auto list = zbs::New<ztrTopicListBox>(&status, this, *resources->GetListKey(),
                                        zafResourceKey(ZTR_IDB_TOPIC_ICONS, resources->GetModule(),
                                                       ZTR_IDT_TOPIC_ICONS, resources->GetModule()));
  RECT client{};
  GetClientRect(&client);
  // The frame is drawn by the tiles around the list, so a border asked for in the template is
  // dropped.
  if (!list || status != 0 || !list->Create(r.style & ~static_cast<DWORD>(WS_BORDER), client, this, kListId)) return false;
  list->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(GetChildFont()), 0);
  m_list = std::move(list);
  return true;
}

void ztrTopicView::OnButtonRecord(const zwdLayoutRecord& r) {
  HINSTANCE library = ztrNavigationLibrary();
  zbsStatus status = 0;
  // The record's cx and cy are not a size here: they go into the resource key as ids, in the
  // places where the list's icon key takes its bitmap and table ids. The size comes from the image
  // through SizeToImage, which starts from a rectangle of one pixel.
  auto button = zbs::New<zwdBitmapPushButton>(&status, zafResourceKey(r.cx, library, r.cy, library));
  if (!button || status != 0) return;
  RECT place{r.x, r.y, r.x + 1, r.y + 1};
  if (!button->SizeToImage(&place) ||
      !button->CreateEx(0, "BUTTON", r.text.c_str(), kButtonStyle, place, m_hWnd, r.id))
    return;  // the button goes with its object
  if (zbs::Try([&] { m_buttons.push_back(std::move(button)); }) != zbs::kOk) return;
}

int ztrTopicView::AfterLayout() {
  (void)m_root.AddClipControl(kSearchButton);  // the clip list only keeps the tile off the controls
  (void)m_root.AddClipControl(kListId);  // as above
  ::SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // Has to come before LayoutTiles, which shows the label again when the view is already at its
  // closed width.
  if (HWND label = ::GetDlgItem(m_hWnd, kClosedLabel)) ::ShowWindow(label, SW_HIDE);
  LayoutTiles();
  Invalidate();
  // Stays null when the template has no search button, so later uses test it first.
  m_search = ::GetDlgItem(m_hWnd, kSearchButton);
  return 1;
}

void ztrTopicView::ReadClickOnly() {
  const std::string section = zafLoadText(kIdsPreferences), key = zafLoadText(kIdsClickOnlyKey);
  zafIniSetting setting("", section.c_str(), key.c_str());
  // Hovering opens and closes the view unless the stored text is 1; a missing or different value
  // leaves hovering on.
  m_clickOnly = ::strcasecmp(setting.GetText(), "1") == 0;
}

zbsStatus ztrTopicView::SetTopicRoot(ztrTopicRoot* root, std::uint16_t step) {
  (void)step;  // the step is read from the shown screen when the list is placed
  if (!m_list) return 0;
  m_list->SetTopicRoot(root);
  PlaceList();
  // PlaceList ends by giving the list its full width, so a closed view has to be folded again
  // here, with the list hidden and its width back at zero.
  LayoutClosedBand();
  return m_list->Refill();
}

// Turning the redraw off hides the window underneath (WS_VISIBLE goes), and
// turning it on shows it again without telling it: a hidden list is left
// alone, so that it is shown only by ShowWindow (the list box's draw items
// follow WM_SHOWWINDOW). A list whose redraw comes back is repainted.
void ztrTopicView::SetListRedraw(bool on) {
  if (!m_list || m_list->m_hWnd == nullptr) return;
  if (!on) {
    // The calls do not nest: a second off is ignored and a single on ends it. A movement turns the
    // redraw off at its start and again in its finishing tick, where one on is enough.
    if (m_listRedrawOff || !::IsWindowVisible(m_list->m_hWnd)) return;
    m_list->SendMessage(WM_SETREDRAW, FALSE, 0);
    m_listRedrawOff = true;
    return;
  }
  if (!m_listRedrawOff) return;
  m_listRedrawOff = false;
  m_list->SendMessage(WM_SETREDRAW, TRUE, 0);
  ::InvalidateRect(m_list->m_hWnd, nullptr, TRUE);
}

// 0 without a label: the closed band's pattern then starts at the top, and the label's hover area
// in PreTranslateMessage is empty.
int ztrTopicView::ClosedLabelHeight() const {
  HWND label = m_hWnd != nullptr ? ::GetDlgItem(m_hWnd, kClosedLabel) : nullptr;
  if (label == nullptr) return 0;
  RECT r{};
  ::GetWindowRect(label, &r);
  return r.bottom - r.top;
}

// Lays the frame along the top and right edges. A client area of 200 by 400 with a corner of 12 by
// 10 gives the right tile x 188 to 200 from y 10 down, the top tile x 0 to 188 above y 10, and the
// body x 0 to 188 over the full height.
void ztrTopicView::LayoutTiles() {
  if (!m_list || m_hWnd == nullptr) return;
  RECT r{};
  GetClientRect(&r);
  if (IsEmpty(r)) return;
  ::SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  const int w = m_cornerWidth, h = m_cornerHeight;
  m_root.SetRect(r);
  m_right.SetRect(RECT{r.right - w, r.top + h, r.right, r.bottom});
  m_top.SetRect(RECT{r.left, r.top, r.right - w, r.top + h});
  m_corner.SetRect(RECT{r.right - w, r.top, r.right, r.top + h});
  m_body.SetRect(RECT{r.left, r.top, r.right - w, r.bottom});
  // Comes last because it replaces the body's and right tile's rectangles while the view is
  // closed.
  LayoutClosedBand();
}

// Gives the list its place for the shown screen's step. It is not run for the width steps of a
// movement, since OnSize calls it when the height changes.
void ztrTopicView::PlaceList() {
  if (m_view == nullptr || m_view->GetCurrentScreen() == ztr::kScreenStart || !m_list || m_list->m_hWnd == nullptr)
    return;
  RECT r{};
  GetClientRect(&r);
  if (IsEmpty(r)) return;
  int top = r.top + m_cornerHeight;
  m_currentStep = ztr::StepOfScreen(m_view->GetCurrentScreen());
  if (m_search != nullptr) {
    // Steps 3 and 5 have the search button, and its height pushes the list down: a corner 10 high
    // and a button 24 high put the list's top at 34. The button is disabled as well as hidden
    // elsewhere, because LayoutClosedBand reads the enabled state to decide whether to show it
    // again.
    if (m_currentStep == 3 || m_currentStep == 5) {
      ::ShowWindow(m_search, SW_SHOW);
      ::EnableWindow(m_search, TRUE);
      const RECT button = ChildRect(m_hWnd, m_search);
      top += button.bottom - button.top;
      m_body.SetTileOrigin(0, 0);
      ::UpdateWindow(m_search);
    } else {
      ::EnableWindow(m_search, FALSE);
      ::ShowWindow(m_search, SW_HIDE);
      m_body.SetTileOrigin(0, -kNoSearchShift);
    }
  }
  LayoutTiles();
  SetListRedraw(false);
  // The lower bound on the bottom edge keeps the height from going negative in a very low view.
  m_list->MoveWindow(RECT{r.left, top, r.right - m_cornerWidth, std::max<int>(top, r.bottom - 4)}, false);
  m_list->UpdateScrollBar();
  SetListRedraw(true);
}

// Switches between the closed look, with the label and pattern showing and the list folded away,
// and the open one. Style 0 has no such look and keeps its narrow list visible.
void ztrTopicView::LayoutClosedBand() {
  if (m_style == 0 || m_hWnd == nullptr) return;
  RECT r{};
  GetClientRect(&r);
  HWND label = ::GetDlgItem(m_hWnd, kClosedLabel);
  // Undoes the closed look once, on the first layout that finds the view wider than its closed
  // width.
  if (m_closedWidth < r.right && m_pattern.IsVisible()) {
    m_pattern.SetVisible(false);
    if (label != nullptr) ::ShowWindow(label, SW_HIDE);
    if (m_search != nullptr && ::IsWindowEnabled(m_search)) ::ShowWindow(m_search, SW_SHOW);
  }
  if (r.right > m_closedWidth) return;
  const int l = ClosedLabelHeight();
  m_body.SetRect(RECT{r.left, r.top, m_strip, r.bottom});
  // The three tiles overlap by two pixels so that no gap shows. With a strip of 10, a corner width
  // of 12 and a client width of 40, the body covers x 0 to 10, the right tile 8 to 22 and the
  // pattern 20 to 42.
  m_pattern.SetRect(RECT{m_strip + m_cornerWidth - 2, l, r.right + 2, r.bottom});
  m_pattern.SetVisible(true);
  m_body.SetVisible(true);
  m_right.SetVisible(true);
  if (label != nullptr) {
    ::EnableWindow(label, TRUE);
    ::ShowWindow(label, SW_SHOW);
  }
  if (m_search != nullptr) ::ShowWindow(m_search, SW_HIDE);
  if (m_list && m_list->m_hWnd != nullptr) {
    m_list->ShowWindow(SW_HIDE);
    const RECT list = ChildRect(m_hWnd, m_list->m_hWnd);
    // The list keeps its left edge, top and height, so the finishing tick of an opening has just
    // the width to restore.
    m_list->MoveWindow(RECT{list.left, list.top, list.left, list.bottom}, false);
  }
  m_right.SetRect(RECT{m_strip - 2, l, m_strip + m_cornerWidth, r.bottom});
  ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void ztrTopicView::StartTimer() {
  // A negative m_timer means that no timer runs, so repeated starts share one timer. The interval
  // of 1 asks for the shortest one Windows gives.
  if (m_timer >= 0 || m_hWnd == nullptr) return;
  if (SetTimer(kTimer, 1) != 0) m_timer = static_cast<int>(kTimer);
}

void ztrTopicView::StopTimer() {
  if (m_timer < 0) return;
  if (m_hWnd != nullptr) KillTimer(static_cast<UINT_PTR>(m_timer));
  m_timer = -1;
}

// kOpening and kClosing move step by step, while kOpen and kClosed as targets go straight to the
// final width. Nothing can interrupt a pending jump. The first step is taken at once through
// OnTimer and does not wait for the timer.
int ztrTopicView::SetPullOutState(int target) {
  if (target == m_state || m_state == kJumpPending) return 0;
  if (target == kOpening) {
    if (m_state == kOpen) return 0;
    m_step = 0;
    SetListRedraw(false);
  } else if (target == kClosing) {
    if (m_state == kClosed) return 0;
    m_step = m_stepCount;
    SetListRedraw(false);
    if (m_list) m_list->SetOpen(false);
  }
  StartTimer();
  m_state = target;
  OnTimer(kTimer);
  return 0;
}

// One tick of the movement. The state read at the start decides the work, and a state set on the
// way takes effect on the next tick, so the final width is set in one tick and the list is fitted
// to it in the following one.
void ztrTopicView::OnTimer(UINT_PTR id) {
  if (id != kTimer || m_hWnd == nullptr) return;
  RECT old{};
  GetClientRect(&old);
  if (IsEmpty(old)) return;
  const int s = m_state;
  if (s == kOpening) ++m_step;
  if (s == kClosing) {
    // The tiles have to paint where the list stood while the view narrows, so the list leaves the
    // clip list until a finishing tick adds it again.
    m_root.RemoveClipControl(kListId);
    --m_step;
  }
  if (s == kJumpPending) {
    StopTimer();
    // The state is closed before the topic is shown, so a close command arriving on account of the
    // jump finds nothing to do.
    m_state = kClosed;
    SetListRedraw(false);
    GoToChosenTopic();
    SetListRedraw(true);
    if (m_view != nullptr && m_view->GetPaneWindow() != nullptr) ::ShowWindow(m_view->GetPaneWindow(), SW_SHOW);
    m_jumpPending = false;
    m_rearm = true;
    return;
  }
  if (s == kFinishClose) {
    m_step = 0;
    if (m_list && m_list->m_hWnd != nullptr) {
      if (m_style != 0) {
        m_list->ShowWindow(SW_HIDE);
      } else {
        // In style 0 the list stays usable at the closed width. The view's own redraw is off
        // meanwhile, so the hiding, narrowing and showing do not flicker.
        SendMessage(WM_SETREDRAW, FALSE, 0);
        SetListRedraw(false);
        m_list->SetOpen(false);
        m_list->ShowWindow(SW_HIDE);
        const RECT list = ChildRect(m_hWnd, m_list->m_hWnd);
        m_list->MoveWindow(RECT{list.left, list.top, list.left + m_closedWidth - m_cornerWidth, list.bottom}, false);
        SetListRedraw(true);
        m_list->UpdateScrollBar();
        SendMessage(WM_SETREDRAW, TRUE, 0);
        // A pending jump still needs the selection, which GoToChosenTopic reads on the next tick.
        if (!m_jumpPending) m_list->SetCurSel(-1);
        m_list->ShowWindow(SW_SHOW);
        RECT band{m_closedWidth - m_cornerWidth, old.top, old.right, old.bottom};
        ::InvalidateRect(m_hWnd, &band, FALSE);
        (void)m_root.AddClipControl(kListId);  // as above
      }
    }
    if (m_jumpPending) {
      // The timer keeps running here, since the jump itself is made by the next tick.
      m_state = kJumpPending;
    } else {
      StopTimer();
      m_state = kClosed;
      m_rearm = true;
    }
    if (m_savedFocus != nullptr && ::IsWindow(m_savedFocus)) ::SetFocus(m_savedFocus);
    return;
  }
  if (s == kFinishOpen) {
    if (m_list && m_list->m_hWnd != nullptr) {
      SetListRedraw(false);
      m_list->SetOpen(true);
      m_list->ShowWindow(SW_HIDE);
      m_list->UpdateScrollBar();
      const RECT list = ChildRect(m_hWnd, m_list->m_hWnd);
      m_list->MoveWindow(RECT{list.left, list.top, list.left + m_openWidth - m_cornerWidth, list.bottom}, false);
      SetListRedraw(true);
      m_list->ShowWindow(SW_SHOW);
      m_list->UpdateScrollBar();
    }
    HWND focus = ::GetFocus();
    // The focus is remembered when it lies outside the view and its list, so that closing can give
    // it back; the list takes it to receive the arrow keys.
    m_savedFocus = focus == m_hWnd || (m_list && focus == m_list->m_hWnd) ? nullptr : focus;
    if (m_list && m_list->m_hWnd != nullptr) ::SetFocus(m_list->m_hWnd);
    StopTimer();
    m_state = kOpen;
    (void)m_root.AddClipControl(kListId);  // as above
    return;
  }
  // Width for full opening is settled before the width below is computed, because ComputeOpenWidth
  // may change the increment.
  if (s == kOpen || m_step >= m_stepCount) {
    m_state = kFinishOpen;
    m_step = m_stepCount;
    ComputeOpenWidth();
  }
  // Must follow the test above: a jump to kClosed from the fully open view still has the full step
  // count and passes both, and the closing has to win.
  if (s == kClosed || m_step < 1) {
    m_root.RemoveClipControl(kListId);
    m_state = kFinishClose;
    m_step = 0;
  }
  // Setting the size sends WM_SIZE, so the tiles are laid out for the new width before RedrawBand
  // repaints.
  const int width = m_increment * m_step + m_closedWidth;
  SetWindowPos(nullptr, 0, 0, width, old.bottom - old.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  RedrawBand(width, old);
}

// Repaints just what a width step changed. Growing from 100 to 126 with a corner 12 wide keeps the
// old area as painted and invalidates x 88 to 126, which includes the old right edge. Shrinking
// back repaints x 0 to 88 at once and leaves 88 to 100 for the new edge.
void ztrTopicView::RedrawBand(int width, const RECT& old) {
  RECT band{width - m_cornerWidth, old.top, width, old.bottom};
  if (old.right < width) {
    ::ValidateRect(m_hWnd, &old);
    band.left = old.right - m_cornerWidth;
    ::InvalidateRect(m_hWnd, &band, FALSE);
    return;
  }
  m_root.RemoveClipControl(kListId);
  RECT left{old.left, old.top, std::max<int>(old.left, width - m_cornerWidth), old.bottom};
  ::RedrawWindow(m_hWnd, &left, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_NOERASE | RDW_NOFRAME | RDW_ALLCHILDREN);
  ::InvalidateRect(m_hWnd, &band, FALSE);
  if (m_list && m_list->m_hWnd != nullptr) {
    // The list still lies under the new edge until the finishing tick narrows it; turning its
    // redraw off and validating its part of the band keep it from painting over the frame.
    SetListRedraw(false);
    RECT inList = band;
    ::MapWindowPoints(m_hWnd, m_list->m_hWnd, reinterpret_cast<POINT*>(&inList), 2);
    ::ValidateRect(m_list->m_hWnd, &inList);
  }
}

// A list with fewer than kFullWidthRows rows gets its measured width, but at least kMinOpenWidth;
// longer lists, and those that cannot be measured, get the configured width. Starting from
// m_configuredOpen keeps an earlier narrow width from sticking.
void ztrTopicView::ComputeOpenWidth() {
  if (!m_list) return;
  int width = m_configuredOpen;
  if (m_list->GetCount() < kFullWidthRows) {
    int limit = m_configuredOpen;
    if (m_list->MeasureWidth(&limit) == 0) width = limit;
    width = std::max(width, kMinOpenWidth);
  }
  if (width == m_openWidth) return;
  m_openWidth = width;
  UpdateIncrement();
}

// Sees messages before they reach their windows, so the view can react to the pointer outside its
// own area. True swallows the message; moves are passed on in every case.
bool ztrTopicView::PreTranslateMessage(MSG* msg) {
  if (m_hWnd == nullptr || !::IsWindow(m_hWnd) || !IsViewActive() || m_jumpPending) return false;
  const UINT message = msg->message;
  const bool mouse = message == WM_MOUSEMOVE || message == WM_LBUTTONDOWN || message == WM_LBUTTONUP ||
                     message == WM_RBUTTONDOWN;
  if (mouse) {
    // The coordinates are signed: a pointer left of or above the receiving window gives negative
    // values, which an unsigned word would turn into large ones.
    POINT p{static_cast<short>(LOWORD(msg->lParam)), static_cast<short>(HIWORD(msg->lParam))};
    if (msg->hwnd != nullptr && msg->hwnd != m_hWnd) ::MapWindowPoints(msg->hwnd, m_hWnd, &p, 1);
    RECT view{};
    GetClientRect(&view);
    const bool inside = ::PtInRect(&view, p) != 0;
    if (message == WM_MOUSEMOVE) {
      // While the list has the mouse capture, as in a drag, the pointer may leave the view without
      // closing it.
      if (m_clickOnly || (m_list && ::GetCapture() == m_list->m_hWnd && m_list->m_hWnd != nullptr)) return false;
      // After the view has opened or closed, hovering does not open it again until the pointer has
      // gone beyond the closed width; otherwise a pointer left resting there would reopen it.
      if (m_rearm && p.x > m_closedWidth) m_rearm = false;
      switch (m_state) {
        case kOpen:
          if (p.x > m_threshold) SetPullOutState(kClosing);
          break;
        case kClosed: {
          RECT label = view;
          label.bottom = label.top + ClosedLabelHeight();
          // The label opens the view over the whole closed width, the rest just over the strip.
          // With a closed width of 40, a strip of 10 and a label 20 high, (30, 12) opens it, (30,
          // 200) does not and (6, 200) does.
          if (m_style != 0 && p.x <= m_closedWidth && !m_rearm && ::PtInRect(&label, p)) {
            m_rearm = true;
            SetPullOutState(kOpening);
          } else if (p.x <= m_strip && !m_rearm && inside) {
            m_rearm = true;
            SetPullOutState(kOpening);
          }
          break;
        }
        case kOpening:
          // A pointer that leaves during the opening shuts the view without steps, and one that
          // returns during the closing opens it fully in the same way.
          if (p.x > m_closedWidth) SetPullOutState(kClosed);
          break;
        case kClosing:
          if (p.x <= m_closedWidth && inside) SetPullOutState(kOpen);
          break;
        default: break;
      }
      return false;
    }
    // The press is swallowed where its release would move the view, so the window below does not
    // see half a click. Presses inside the open view or outside the closed one pass through.
    if (message == WM_LBUTTONDOWN) return (m_state != kClosed && !inside) || (m_state != kOpen && inside);
    // Button up and the right button's press.
    if (inside) {
      if (m_state == kOpen) return false;
      SetPullOutState(m_state == kClosed ? kOpening : kOpen);
      return true;
    }
    if (m_state == kClosed) return false;
    SetPullOutState(kClosing);
    return true;
  }
  // With the focus in the list, just the six movement keys get through; Enter, Tab and letters are
  // swallowed.
  if (message == WM_KEYDOWN && m_list && m_list->m_hWnd != nullptr && ::GetFocus() == m_list->m_hWnd) {
    switch (msg->wParam) {
      case VK_PRIOR:
      case VK_NEXT:
      case VK_END:
      case VK_HOME:
      case VK_UP:
      case VK_DOWN: return false;
      default: return true;
    }
  }
  return false;
}

// Accepts a choice from the fully open view alone; a selection made while it moves, or while a
// jump is pending, is cleared. The screen's pane stays hidden until the jump tick shows it again.
void ztrTopicView::OnTopicChosen() {
  if (!m_list) return;
  if (m_state != kOpen || m_jumpPending) {
    m_list->SetCurSel(-1);
    return;
  }
  if (m_list->GetCurSel() < 0) return;
  BeginWaitCursor();
  m_jumpPending = true;
  if (m_view != nullptr && m_view->GetPaneWindow() != nullptr) ::ShowWindow(m_view->GetPaneWindow(), SW_HIDE);
  SetPullOutState(kClosing);
}

void ztrTopicView::GoToChosenTopic() {
  ztfTreeNode* node = m_list ? m_list->GetSelectedNode() : nullptr;
  if (node != nullptr) (void)m_actions->GoToTopic(node);  // a topic that cannot be shown leaves the screen as it is
  m_jumpPending = false;
  // The wait cursor of the choice ends once the topic is shown.
  EndWaitCursor();
}

void ztrTopicView::OnSearch() { (void)PostCommandToMainWnd(kCmdSearch); }

void ztrTopicView::OnClickOnly() {
  if (m_list) m_list->SetCurSel(-1);
  m_clickOnly = !m_clickOnly;
  const std::string section = zafLoadText(kIdsPreferences), key = zafLoadText(kIdsClickOnlyKey);
  zafIniSetting setting("", section.c_str(), key.c_str());
  // The new choice already holds in memory, whether or not it can be stored.
  if (setting.SetText(m_clickOnly ? "1" : "0") == 0) (void)setting.Write();  // an unwritable INI keeps the choice for now
}

void ztrTopicView::OnUpdateClickOnly(afxCmdUI* ui) {
  ui->SetCheck(m_clickOnly ? 1 : 0);
  ui->Enable(true);
}

void ztrTopicView::OnOpenNow() {
  if (m_state == kOpen) return;
  // SetPullOutState takes the first tick itself, reaching kFinishOpen at the full width; the extra
  // tick then fits the list, so the view is open on return without waiting for the timer.
  SetPullOutState(kOpen);
  OnTimer(kTimer);
  if (m_view != nullptr && m_view->m_hWnd != nullptr) m_view->UpdateWindow();
}

void ztrTopicView::OnOpen() {
  if (m_state != kOpen) SetPullOutState(kOpening);
}

void ztrTopicView::OnCloseNow() {
  if (m_state == kClosed) return;
  // Works as in OnOpenNow, with the extra tick carrying out kFinishClose.
  SetPullOutState(kClosed);
  OnTimer(kTimer);
  if (m_view != nullptr && m_view->m_hWnd != nullptr) m_view->UpdateWindow();
}

void ztrTopicView::OnClose() {
  if (m_state != kClosed) SetPullOutState(kClosing);
}

// Cuts the name before doubling its ampersands, so the limit counts the name's own characters. A
// menu shows a doubled ampersand as one: the prefix Delete and a space with the name Rent & Fees
// give Delete "Rent && Fees". The dots of a cut name follow the closing quote.
std::string ztrTopicView::DeleteMenuText(const std::string& prefix, const std::string& name) {
  std::string shown;
  const std::string cut = name.size() > kMaxMenuName ? name.substr(0, kMaxMenuName) : name;
  for (char c : cut) {
    shown += c;
    if (c == '&') shown += '&';
  }
  std::string text = prefix + "\"" + shown + "\"";
  if (name.size() > kMaxMenuName) text += "...";
  return text;
}

// The topic a menu command applies to: the selected row, otherwise the root's current topic, or
// null without either.
ztfTreeNode* ztrTopicView::MenuNode() {
  ztfTreeNode* node = m_list ? m_list->GetSelectedNode() : nullptr;
  if (node != nullptr) return node;
  if (m_list) m_list->SetCurSel(-1);
  ztrTopicRoot* root = GetCurrentTopicRoot();
  return root != nullptr ? root->GetCurrentNode() : nullptr;
}

void ztrTopicView::OnUpdateDeleteTopic(afxCmdUI* ui) {
  // The disabled text is set first, so an early return leaves the command disabled.
  ui->SetText(LibraryString(kIdsDeleteDisabled).c_str());
  ui->Enable(false);
  ztfTreeNode* node = MenuNode();
  if (node == nullptr) return;
  ztrBaseComponent* component = m_view != nullptr ? m_view->GetComponent() : nullptr;
  // Just interview nodes can be deleted, and not while the component is a screen host.
  if (component != nullptr && component->GetKind() != ztrBaseComponent::kScreenHost &&
      dynamic_cast<zinInterviewNode*>(node) != nullptr) {
    ui->Enable(true);
    ui->SetText(DeleteMenuText(LibraryString(kIdsDelete), node->GetNameText().GetText()).c_str());
    return;
  }
  if (m_list) m_list->SetCurSel(-1);
}

// Asks twice before touching data, first about the change itself and then with the topic's name.
// The tree is fetched before the screen is suspended, so a step without one ends with nothing
// altered.
void ztrTopicView::OnDeleteTopic() {
  if (!m_actions->ConfirmChange()) return;
  ztrTopicRoot* root = GetCurrentTopicRoot();
  if (root == nullptr || !m_list) return;
  ztfTreeNode* node = m_list->GetSelectedNode();
  if (node == nullptr) node = root->GetCurrentNode();
  if (node == nullptr) return;
  const std::string text = "\"" + std::string(node->GetNameText().GetText()) + "\"";
  if (m_actions->AskDelete(text) == IDCANCEL) {
    m_list->SetCurSel(-1);
    return;
  }
  zinInterviewTree* tree = m_actions->GetInterviewTree(root->GetStep());
  if (tree == nullptr) return;
  m_list->SetCurSel(-1);
  BeginWaitCursor();
  // The shown screen must be off its data while they are deleted. When it cannot be detached,
  // nothing is deleted, but the current topic is still chosen again below.
  if (m_actions->SuspendScreen() == 0) {
    if (auto* question = dynamic_cast<zinInterviewNode*>(node)) {
      zbsStatus status = 0;
      tree->DeleteTopicData(&status, question);  // what could not be deleted stays
    }
    (void)m_actions->ResumeScreen();  // a screen that cannot be shown again reports itself on the way
  }
  const std::uint16_t row = root->IndexOfNode(root->GetCurrentNode());
  // 0xFFFF means that the node has no row; -1 then clears the selection, and OnTopicChosen makes
  // no jump.
  const int index = row == 0xFFFF ? -1 : row;
  m_list->SetCurSel(index);
  OnTopicChosen();
  if (index >= 0) m_list->SelectRow(index);
  EndWaitCursor();
}

void ztrTopicView::OnSize(UINT type, int cx, int cy) {
  Default();
  (void)type;
  (void)cx;
  // A minimised main window is passed over without recording the height, so the list is placed
  // again after the restore if the height differs from the last one recorded.
  if (HWND main = GetThreadMainWnd(); main != nullptr && ::IsIconic(main)) return;
  // The steps of a movement change the width alone, so the list is not moved at each step; the
  // finishing ticks set its width.
  if (cy != m_lastHeight) {
    PlaceList();
    m_lastHeight = cy;
  }
  LayoutTiles();
}

void ztrTopicView::OnPaint() {
  afxPaintDC dc(m_hWnd);
  RECT client{};
  GetClientRect(&client);
  m_root.SetOwnerAndDraw(m_hWnd, &dc, client);
}

void ztrTopicView::OnDestroy() {
  // Has to come while the window still exists, since KillTimer needs its handle.
  StopTimer();
  Default();
}
