#include "interviewui/view/ztrView.h"

#include <algorithm>

#include "interviewui/resources/resids.h"
#include "interviewui/resources/status.h"
#include "interviewui/view/ztrBaseComponent.h"
#include "interviewui/navigation/ztrCmdBase.h"
#include "interviewui/view/ztrDialogPane.h"
#include "interviewui/view/ztrFaqView.h"
#include "interviewui/view/ztrFormPane.h"
#include "interviewui/resources/ztrHelpServices.h"
#include "interviewui/navigation/ztrHistoryList.h"
#include "interviewui/resources/ztrLowMemoryDialog.h"
#include "interviewui/view/ztrRefundMonitorControl.h"
#include "interviewui/resources/ztrResourceLibrary.h"
#include "interviewui/resources/ztrScreenColors.h"
#include "interviewui/resources/ztrScreenFontSet.h"
#include "interviewui/resources/ztrScreenResources.h"
#include "interviewui/view/ztrStepBar.h"
#include "interviewui/navigation/ztrTopicRoot.h"
#include "interviewui/view/ztrTopicView.h"
#include "foundation/alloc.h"
#include "platform/afx/afxDC.h"
#include "platform/afx/afxWinApp.h"
#include "platform/winctl/winctl.h"
#include "shell/framework/zafApp.h"
#include "shell/framework/zafMessageBox.h"
#include "shell/framework/zafResString.h"
#include "toolkit/zwdBitmapButton.h"
#include "toolkit/zwdFlyover.h"

namespace {

// The layout buttons' image table and the heading's bitmap.
constexpr std::uint16_t kTableLayoutButtons = 1507;
constexpr std::uint16_t kHeadingBitmap = 116;
// The FAQ area's height by dialog size (index 1-4).
constexpr int kFaqHeights[] = {0, 179, 243, 307, 351};
constexpr int kCompactFaqHeight = 307;
constexpr UINT kMsgRecalculated = 0x84D;
constexpr UINT kCmdEndCapture = 2040;
// The layout buttons' tips: their delay, and the id of a tip of the button
// window itself.
constexpr std::uint16_t kTipDelay = 500;
constexpr std::uint16_t kNoToolId = 0xFFFF;

// A layout button's bitmap push button, which goes with its window.
class LayoutPushButton : public zwdBitmapPushButton {
 public:
  using zwdBitmapPushButton::zwdBitmapPushButton;

 protected:
  void PostNcDestroy() override { delete this; }
};

// The image table that cuts a layout button's picture.
std::uint16_t ImageTableOf(const zwdLayoutRecord& r) {
  if (r.cx == 156 || r.cx == 211 || r.cx == 218) return 156;
  if (r.cx == 157) return 157;
  return kTableLayoutButtons;
}

// The button of a layout's BUTTON record: a bitmap push button of the
// navigation library's picture (the record's cx) in the image table, as
// big as its normal image, with the record's tip (cy) when it has one.
// A picture the library lacks gives a plain push button of the record's
// text; none when the window cannot be made.
HWND MakeLayoutButton(const zwdLayoutRecord& r, DWORD style, std::uint16_t table, HWND parent, HFONT font) {
  const ztrScreenResources* resources = ztrScreenResources::Get();
  HINSTANCE library = resources != nullptr ? resources->GetModule() : nullptr;
  const zafResourceKey images(static_cast<std::uint16_t>(r.cx), library, table, library);
  RECT normal{};
  if (library == nullptr || !images.FindTableEntry(zwdImageKind::kNormal, &normal)) {
    HWND plain = ::CreateWindowEx(0, "BUTTON", r.text.c_str(), style, r.x, r.y, 96, 24, parent,
                                  reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(r.id)), nullptr);
    if (plain != nullptr) ::SendMessage(plain, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
    return plain;
  }
  std::unique_ptr<LayoutPushButton> button = zbs::New<LayoutPushButton>(nullptr, images);
  if (!button) return nullptr;
  const RECT place{r.x, r.y, r.x + (normal.right - normal.left), r.y + (normal.bottom - normal.top)};
  if (!button->CreateEx(0, "BUTTON", r.text.c_str(), style | BS_OWNERDRAW, place, parent, r.id)) return nullptr;
  HWND made = button.release()->m_hWnd;  // owned by its window from now on
  if (r.cy != 0)
    (void)AddFlyoverTool(made, static_cast<std::uint16_t>(r.cy), library, kNoToolId, 1, nullptr, kTipDelay, nullptr,
                         nullptr);  // a view without a tip owner shows no tips
  return made;
}

}  // namespace

AFX_BEGIN_MESSAGE_MAP(ztrView, zwdLayoutView)
AFX_ON_WM_CREATE()
AFX_ON_WM_SIZE()
AFX_ON_WM_PAINT()
AFX_ON_WM_ERASEBKGND()
AFX_ON_WM_TIMER()
AFX_ON_WM_CLOSE()
AFX_ON_WM_DESTROY()
AFX_ON_MESSAGE(ztrView::kMsgGotoPrompt, OnGotoPrompt)
AFX_ON_MESSAGE(kMsgRecalculated, OnRecalculated)
AFX_ON_MESSAGE(ztrView::kMsgQuery, OnQuery)
AFX_ON_COMMAND(ztrView::kCmdLowMemory, OnLowMemory)
AFX_ON_COMMAND(ztrView::kCmdProgramHelp, ShowProgramHelp)
AFX_ON_COMMAND(ztrView::kCmdTopicList, OnTopicList)
AFX_ON_UPDATE_COMMAND_UI(ztrView::kCmdContinue, OnUpdateContinue)
AFX_END_MESSAGE_MAP()

ztrView::ztrView(zafDocument* owner, ztrViewFactory* factory, ztrViewSite* site, std::uint16_t templateId)
    : zwdLayoutView(owner, templateId, kStepMenu, nullptr, true), m_factory(factory), m_site(site) {
  m_headingItem.SetTransparent(false);
}

ztrView::~ztrView() {
  m_component.reset();
  m_formPane.reset();
  m_monitor.reset();
  m_root.RemoveChild(m_tileItem.GetKey());
  m_root.RemoveChild(m_subArea.GetKey());
}

bool ztrView::IsSmallScreen() const { return GetSystemMetrics(SM_CYSCREEN) <= 480; }
bool ztrView::IsNarrowScreen() const { return GetSystemMetrics(SM_CXSCREEN) <= 640; }

zbsStatus ztrView::CreateAsChild(afxWnd* parent, const RECT& rect, UINT id) {
  const ztrScreenResources* resources = ztrScreenResources::Get();
  HINSTANCE library = resources != nullptr ? resources->GetModule() : nullptr;
  zbsStatus status = 0;
  m_colors = zbs::New<ztrScreenColors>(&status);
  if (status == 0) m_fonts = zbs::New<ztrScreenFontSet>(&status);
  if (status != 0 || !m_colors || !m_fonts) return zbs::kNoMemory;
  if (library != nullptr) {
    m_colors->Load(library);
    (void)m_fonts->Load(library);  // a font set that cannot be read keeps its defaults
  }
  if (!CreateEx(0, nullptr, "ztrView", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, rect,
                parent != nullptr ? parent->GetSafeHwnd() : nullptr, id))
    return ztr::kNoPart;
  if (m_monitor) m_monitor->Layout();
  return 0;
}

int ztrView::OnCreate(CREATESTRUCT* cs) {
  if (m_fonts && m_fonts->GetFontA() != nullptr) SetChildFont(m_fonts->GetFontA()->GetSafeHandle());
  const ztrScreenResources* resources = ztrScreenResources::Get();
  HINSTANCE previous = afxGetResourceHandle();
  if (resources != nullptr && resources->GetModule() != nullptr) afxSetResourceHandle(resources->GetModule());
  const int result = zwdLayoutView::OnCreate(cs);
  afxSetResourceHandle(previous);
  m_root.SetOwner(m_hWnd);
  return result;
}

zbsStatus ztrView::ApplyTemplateHeader(zwdLayoutReader& reader) {
  if (zbsStatus status = zwdLayoutView::ApplyTemplateHeader(reader); status != 0) return status;
  if (afxWnd* parent = GetParent(); parent != nullptr && !reader.caption.empty()) parent->SetWindowText(reader.caption.c_str());
  return 0;
}

void ztrView::CreatePane(const zwdLayoutRecord& record) {
  m_dialogArea = record.Rect();
  if (m_pane || m_hWnd == nullptr) return;
  zbsStatus status = 0;
  auto pane = zbs::New<ztrDialogPane>(&status, this);
  // The pane's controls take part in the view's dialog keys in their place
  // (Tab from one question's field to the next).
  if (!pane || !pane->CreateEx(WS_EX_CONTROLPARENT, afxRegisterWndClass(0), "DialogView",
                               record.style | WS_CHILD | WS_VISIBLE,
                               record.Rect(), m_hWnd, record.id))
    return;
  m_pane = std::move(pane);
  // The tile repeats the whole tile picture (its table names no part).
  if (zwdTile* tile = m_pane->GetBackground()) {
    int w = 0, h = 0;
    const ztrScreenResources* resources = ztrScreenResources::Get();
    if (resources != nullptr && resources->GetTileKey() != nullptr && resources->GetTileKey()->GetSize(&w, &h))
      tile->SetSourceRect(RECT{0, 0, w, h});
  }
  // a control missing from the clip list is painted over by the tile until the next layout; nothing
  // to tell
  (void)m_tileItem.AddClipControl(record.id);
}

HWND ztrView::GetPaneWindow() const { return m_pane ? m_pane->GetSafeHwnd() : nullptr; }
int ztrView::GetPaneHeight(int size) const {
  return m_pane ? m_pane->GetDialogHeight(static_cast<std::uint16_t>(size)) : 0;
}
int ztrView::GetPaneSize() const { return m_pane ? m_pane->GetDialogSize() : 0; }

bool ztrView::OnLayoutRecord(const zwdLayoutRecord& r) {
  const std::string& k = r.className;
  const RECT rect = r.Rect();
  const ztrScreenResources* resources = ztrScreenResources::Get();
  if (k == "TILE") {
    // The first colour of the application palette.
    m_tileItem.SetColor(PALETTEINDEX(0));
    m_tileItem.SetRect(rect);
    (void)m_root.AddChild(&m_tileItem, false);  // AddChild refuses only a null item
  } else if (k == "TABBAR") {
    m_tabs = m_factory != nullptr ? m_factory->CreateTabControl(this) : nullptr;
    if (m_tabs != nullptr && !m_tabs->Create(this, rect, r.id)) {
      delete m_tabs;
      m_tabs = nullptr;
    }
    // as above: the clip list only keeps the tile off the control
    if (m_tabs != nullptr) (void)m_tileItem.AddClipControl(r.id);
  } else if (k == "SUBAREATILE") {
    if (resources != nullptr && resources->GetBackgroundKey() != nullptr) {
      m_subArea.SetBitmap(*resources->GetBackgroundKey());
      m_subArea.SetSubImage(ZTR_IMG_BACKGROUND);
    }
    m_subArea.SetTransparent(false);
    m_subArea.SetRect(rect);
    (void)m_root.AddChild(&m_subArea, false);  // AddChild refuses only a null item
  } else if (k == "REFUNDMONITOR") {
    if (m_monitor || m_factory == nullptr || m_hWnd == nullptr) return false;
    std::unique_ptr<ztrRefundMonitorControl> monitor(m_factory->CreateMonitorControl(this));
    if (!monitor || !monitor->CreateEx(0, afxRegisterWndClass(0), "RefundMonitor", r.style | WS_CHILD, rect, m_hWnd,
                                       r.id))
      return false;
    m_monitor = std::move(monitor);
  } else if (k == "TOPICHEADING") {
    m_headingRect = rect;
    if (resources != nullptr && resources->GetCaptionKey() != nullptr) {
      // The heading band (bitmap 116 when the library has it, else the
      // caption band).
      zafResourceKey heading(kHeadingBitmap, resources->GetModule(), 0, nullptr);
      int w = 0, h = 0;
      m_headingItem.SetBitmap(heading.GetSize(&w, &h) ? heading : *resources->GetCaptionKey());
      m_headingItem.SetSubImage(ZTR_IMG_BACKGROUND);
    }
    // Items lie in their parent's coordinates: the heading in the sub-area's.
    const RECT area = m_subArea.GetRect();
    m_headingItem.SetRect(RECT{rect.left - area.left, rect.top - area.top, rect.right - area.left, rect.bottom - area.top});
    zwdLogFont font;
    font.Set("Arial", 20, true);
    m_headingText.GetStyleOrDefault().SetFont(font);
    const int inset = IsNarrowScreen() ? 40 : 180;
    m_headingText.SetRect(RECT{inset, 2, rect.right - rect.left, rect.bottom - rect.top});
    // The screen colours' ramps: the light ramp 9 for the letters, the
    // first shade of ramp 8 behind them (the band is dark). Without a
    // palette the ramps are not filled (white is never index 0).
    if (m_colors != nullptr && m_colors->GetRamp(9)[0] != 0)
      m_headingText.GetStyleOrDefault().SetColors(0x01000000u | m_colors->GetRamp(9)[0],
                                                  0x01000000u | m_colors->GetRamp(8)[0]);
    else
      m_headingText.GetStyleOrDefault().SetColors(RGB(255, 255, 255), RGB(22, 51, 127));
    m_headingText.GetStyleOrDefault().SetBackMode(TRANSPARENT);
    m_headingText.GetStyleOrDefault().SetFormat(DT_SINGLELINE | DT_VCENTER);
    (void)m_subArea.AddChild(&m_headingItem, false);  // AddChild refuses only a null item
    (void)m_headingItem.AddChild(&m_headingText, false);  // as above
  } else if (k == "EXTRASMALLDIALOGAREA" || k == "SMALLDIALOGAREA" || k == "MEDIUMDIALOGAREA" ||
             k == "LARGEDIALOGAREA") {
    const int size = k == "EXTRASMALLDIALOGAREA" ? 1 : k == "SMALLDIALOGAREA" ? 2 : k == "MEDIUMDIALOGAREA" ? 3 : 4;
    CreatePane(r);
    if (!m_pane) return false;
    m_pane->SetDialogHeight(static_cast<std::uint16_t>(size), r.cy);
    if (size == 2) (void)m_pane->SelectDialogSize(2);
  } else if (k == "TOPICAREA") {
    m_hasTopic = true;
    m_topicWidth = r.cx;
    (void)m_tileItem.AddClipControl(r.id);  // the clip list only keeps the tile off the topic area
    CreateTopicView(r);
  } else if (k == "PULLOUTWIDTHS") {
    if (!m_hasTopic) return false;
    m_pullOut[0] = r.x, m_pullOut[1] = r.cx, m_pullOut[2] = r.y, m_pullOut[3] = r.cy;
    if (m_topicView != nullptr) m_topicView->SetPullOutWidths(r.x, r.cx, r.y, r.cy);
  } else if (k == "PULLOUTSTYLE") {
    if (!m_hasTopic) return false;
    m_pullOut[4] = r.x, m_pullOut[5] = r.y;
    if (m_topicView != nullptr) m_topicView->SetPullOutStyle(r.x, r.y);
  } else if (k == "FAQAREA") {
    m_hasFaq = true;
    m_faqRect = rect;
    (void)m_tileItem.AddClipControl(r.id);  // the clip list only keeps the tile off the FAQ area
    if (m_faq == nullptr && m_factory != nullptr && m_hWnd != nullptr && m_fonts) {
      // A view that fails its creation deletes itself.
      ztrFaqView* faq = m_factory->CreateHelpView(this, m_fonts->GetLogFont(3));
      if (faq != nullptr && faq->CreateAsChild(this, "FAQArea", r.style, rect, r.id, nullptr)) m_faq = faq;
    }
  } else if (k == "FRAMESIZE") {
    m_frameSize = SIZE{r.cx, r.cy};
  } else if (k == "SUBAREASHADOW") {
    if (GetSystemMetrics(SM_CXSCREEN) <= 800) return false;
    m_shadow = true;
    m_subAreaOffset = POINT{6, 6};
  } else if (k == "DIALOGMARGIN") {
    m_dialogMargin = SIZE{r.cx, r.cy};
  } else if (k == "TOPICMARGIN") {
    m_topicMargin = SIZE{r.cx, r.cy};
  } else {
    return zwdLayoutView::OnLayoutRecord(r);
  }
  return true;
}

void ztrView::CreateTopicView(const zwdLayoutRecord& r) {
  if (m_topicView != nullptr || m_factory == nullptr || m_hWnd == nullptr) return;
  afxView* made = m_factory->CreateTopicView(this);
  auto* view = dynamic_cast<ztrTopicView*>(made);
  if (view == nullptr) {
    delete made;
    return;
  }
  if (!view->CreateEx(0, nullptr, "TopicArea", r.style | WS_CHILD, r.Rect(), m_hWnd, r.id)) {
    delete view;
    return;
  }
  m_topicView = view;
}

HWND ztrView::CreateLayoutButton(const zwdLayoutRecord& record, DWORD style, HWND parent, HFONT font) {
  return MakeLayoutButton(record, style, ImageTableOf(record), parent, font);
}

void ztrView::DispatchButtonRecord(const zwdLayoutRecord& r) {
  if (r.cx == 25 || r.cx == 26 || r.id == kCmdContinue || r.id == kCmdBack) return;
  const std::uint16_t table = ImageTableOf(r);
  DWORD style = r.style | WS_VISIBLE | WS_CHILD;
  POINT corner{r.x, r.y};
  const bool inside = corner.x >= m_dialogArea.left && corner.x < m_dialogArea.right && corner.y >= m_dialogArea.top &&
                      corner.y < m_dialogArea.bottom;
  if (!inside) style &= ~static_cast<DWORD>(WS_TABSTOP);
  HWND button = nullptr;
  if (m_hWnd != nullptr) {
    button = CreateLayoutButton(r, style, m_hWnd, GetChildFont());
    if (button == nullptr) return;
  }
  if (zbs::Try([&] { m_buttons.push_back(LayoutButton{r.id, table, r.cy, button}); }) != zbs::kOk && button != nullptr)
    ::DestroyWindow(button);
}

void ztrView::SetTopicHeading(const std::string& text) {
  m_heading = text;
  FitHeadingText();
  m_headingText.GetStyleOrDefault().SetText(text);
  m_headingText.Invalidate();
}

void ztrView::FitHeadingText() {
  const int width = m_headingRect.right - m_headingRect.left;
  const int height = m_headingRect.bottom - m_headingRect.top;
  if (width <= 0 || height <= 0) return;
  int right = width;
  // The refund monitor stands over the band's right end: a long heading
  // is cut before it rather than running under it.
  if (m_monitor != nullptr && m_monitor->m_hWnd != nullptr && ::IsWindowVisible(m_monitor->m_hWnd)) {
    RECT monitor{};
    ::GetWindowRect(m_monitor->m_hWnd, &monitor);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&monitor), 2);
    if (monitor.top < m_headingRect.bottom && monitor.bottom > m_headingRect.top && monitor.left > m_headingRect.left)
      right = std::min(right, static_cast<int>(monitor.left - m_headingRect.left) - 8);
  }
  const int inset = IsNarrowScreen() ? 40 : 180;
  const RECT wanted{inset, 2, std::max(inset, right), height};
  const RECT was = m_headingText.GetRect();
  if (was.left == wanted.left && was.top == wanted.top && was.right == wanted.right && was.bottom == wanted.bottom)
    return;
  m_headingText.SetRect(wanted);
  // The band is drawn again whole: text drawn beyond the new place goes.
  m_headingItem.Invalidate();
}

void ztrView::SuspendRedraw(bool suspend) {
  if (suspend) {
    if (m_suspended++ == 0 && m_hWnd != nullptr) SendMessage(WM_SETREDRAW, FALSE, 0);
    return;
  }
  if (m_suspended == 0) return;
  if (--m_suspended == 0 && m_hWnd != nullptr) SendMessage(WM_SETREDRAW, TRUE, 0);
}

bool ztrView::IsFilingStepScreen(std::uint16_t id) {
  return (id >= 10520 && id <= 10523) || id == 10525 || (id >= 10527 && id <= 10540) || id == 10542 || id == 10546;
}

int ztrView::ComponentKindOf(std::uint16_t id) {
  switch (id) {
    case 93: return ztrBaseComponent::kStateInterview;
    case 94: return ztrBaseComponent::kStateReview;
    case 95: return ztrBaseComponent::kPlanning;
    case 98: return ztrBaseComponent::kInterview;
    case 99: return ztrBaseComponent::kFinalReview;
    default: return IsFilingStepScreen(id) ? ztrBaseComponent::kFilingStepHost : ztrBaseComponent::kScreenHost;
  }
}

std::uint16_t ztrView::ResolveScreenId(zbsStatus* status, std::uint16_t id) {
  if (m_factory == nullptr) return id;
  for (int round = 0; round < kMaxMapRounds; ++round) {
    const std::uint16_t mapped = m_factory->MapStepScreenId(id, this);
    if (mapped == id) return id;
    id = mapped;
  }
  *status = ztr::kNoPart;
  return 0;
}

zbsStatus ztrView::SelectScreenComponent(std::uint16_t id) {
  const int kind = ComponentKindOf(id);
  if (m_component && m_component->GetKind() == kind) return 0;
  m_component.reset();
  if (m_factory == nullptr) return ztr::kNoPart;
  ztrBaseComponent* made = nullptr;
  switch (kind) {
    case ztrBaseComponent::kStateInterview: made = m_factory->CreateScreenComponentB(this); break;
    case ztrBaseComponent::kStateReview:
    case ztrBaseComponent::kFinalReview: made = m_factory->CreateReturnTarget(this, id); break;
    case ztrBaseComponent::kPlanning: made = m_factory->CreateScreenComponentC(this); break;
    case ztrBaseComponent::kInterview: made = m_factory->CreateScreenComponent(this); break;
    default: made = m_factory->CreateNavigationTarget(this, id); break;
  }
  m_component.reset(made);
  return m_component ? zbsStatus{0} : ztr::kNoPart;
}

zbsStatus ztrView::ShowScreen(std::uint16_t requested, bool fromStep, bool prompt, std::uint32_t value1,
                              std::uint32_t value2, zinInterviewNode* item) {
  return ShowScreenAt(0, requested, fromStep, prompt, value1, value2, item);
}

zbsStatus ztrView::ShowScreenAt(int depth, std::uint16_t requested, bool fromStep, bool prompt, std::uint32_t value1,
                                std::uint32_t value2, zinInterviewNode* item) {
  zbsStatus status = 0;
  const std::uint16_t id = ResolveScreenId(&status, requested);
  if (status != 0) {
    if (m_site != nullptr) m_site->PostMainCommand(kCmdLowMemory);
    return status;
  }
  if (id == 97) {
    if (m_site != nullptr) m_site->PostMainCommand(kCmdExit);
    return 0;
  }
  BeginWaitCursor();
  m_previous = m_current;
  RECT previousRect{};
  if (m_component) m_component->GetScreenRect(&previousRect);
  ClearFaq();
  SuspendRedraw(true);
  (void)ShowBubble(POINT{}, std::string());
  // a screen whose state cannot be kept is left all the same; the next one is shown
  if (m_component) (void)m_component->LeaveScreen();
  status = SelectScreenComponent(id);
  bool fellBack = false;
  if (status == 0) {
    m_current = id;
    const std::uint16_t step = m_site != nullptr ? m_site->GetStepOfScreen(id) : 0;
    const std::uint16_t previousStep = m_site != nullptr ? m_site->GetStepOfScreen(m_previous) : 0;
    if (m_topicRoot == nullptr || previousStep != step) {
      m_topicRoot = m_site != nullptr ? m_site->GetStepRoot(&status, step) : nullptr;
      if (m_topicRoot == nullptr) status = ztr::kNoInterviewNode;
      else if (m_topicView != nullptr) (void)m_topicView->SetTopicRoot(m_topicRoot, step);  // a list not refilled shows less
    }
  }
  if (status == 0) {
    ztrHistoryList* history = m_site != nullptr ? m_site->GetHistory() : nullptr;
    const std::string name = m_site != nullptr ? m_site->GetFormSetName() : std::string();
    if (history != nullptr) (void)history->Add(id, name, 0);  // a full history keeps its entries
    std::uint16_t shown = id;
    if (prompt) {
      shown = m_component->ShowScreenAtPrompt(&status, id, value1, value2);
      FitFaqArea();
    } else {
      if (m_site != nullptr) m_site->ClearCurrentField();
      if (item != nullptr) shown = m_component->ShowScreenForItem(&status, id, item);
      else if (fromStep && (id == 93 || id == 95 || id == 98)) shown = m_component->ShowStepScreen(&status, id);
      else shown = m_component->ShowScreen(&status, id);
    }
    m_current = shown;
    if (history != nullptr && history->GetLast() != nullptr && history->GetLast()->screenId != shown) {
      (void)history->Back();  // the entry stepped back to is replaced next
      (void)history->Add(shown, name, 0);  // the history misses a screen it cannot grow for; the screen is shown
    }
    if (status != 0) {
      // The component's fallback screen, once: when it fails too its
      // status is the answer.
      SuspendRedraw(false);
      if (history != nullptr) (void)history->Back();
      const std::uint16_t fallback = m_component->GetDefaultTarget();
      fellBack = true;
      if (depth == 0 && fallback != ztr::kScreenStart) status = ShowScreenAt(1, fallback, fromStep, false, 0, 0, nullptr);
    } else if (m_site != nullptr) {
      (void)m_site->SaveScreen(shown);  // the saved screen is a convenience
    }
  }
  if (fellBack) {
    EndWaitCursor();
    return status;
  }
  SuspendRedraw(false);
  if (status == 0) {
    if (m_tabs != nullptr) {
      (void)m_tabs->SelectStepOfScreen(m_current);  // a screen of no step leaves the tabs as they are
      m_tabs->OnScreenShown(m_current, true);
    }
    if (m_hWnd != nullptr) {
      if (m_pane) m_pane->GetRootItem().Invalidate();
      ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
      MSG msg;
      while (::PeekMessage(&msg, m_hWnd, WM_KEYDOWN, 0x108, PM_REMOVE)) {}
      while (::PeekMessage(&msg, m_hWnd, WM_MOUSEMOVE, WM_MBUTTONDBLCLK, PM_REMOVE)) {}
    }
  } else if (status == ztr::kNoPart && m_site != nullptr) {
    m_site->PostMainCommand(kCmdLowMemory);
  }
  (void)previousRect;  // the area repainted is the whole view
  EndWaitCursor();
  return status;
}

zbsStatus ztrView::GoBack() {
  if (!m_component) return 0;  // before the first screen there is nowhere to go back to
  return m_component->GoBack();
}

zbsStatus ztrView::ApplyDialogSize() {
  if (!m_component) return 0;
  const int size = m_component->GetDialogSize();
  if (!m_pane || size == m_pane->GetDialogSize()) return 0;
  (void)m_pane->SelectDialogSize(static_cast<std::uint16_t>(size));
  m_component->Relayout();
  if (size >= 3 && IsSmallScreen()) {
    m_compact = true;
    HideFormPane();
  } else {
    m_compact = false;
  }
  FitFaqArea();
  return 0;
}

void ztrView::FitFaqArea() {
  if (!m_hasFaq || !m_pane || !m_component) return;
  const int size = m_pane->GetDialogSize();
  int height = size >= 1 && size <= 4 ? kFaqHeights[size] : m_pane->GetDialogHeight(static_cast<std::uint16_t>(size));
  if (size == 4 && m_compact) height = kCompactFaqHeight;
  m_faqRect.bottom = m_faqRect.top + height;
  if (m_faq != nullptr && m_faq->m_hWnd != nullptr)
    ::SetWindowPos(m_faq->m_hWnd, nullptr, m_faqRect.left, m_faqRect.top, m_faqRect.right - m_faqRect.left, height,
                   SWP_NOZORDER | SWP_NOACTIVATE);
}

void ztrView::ApplyScreenAreas() {
  if (!m_component) return;
  if (m_component->GetDialogSize() == GetPaneSize()) FitFaqArea();
  else (void)ApplyDialogSize();  // the pane keeps its size when the new one cannot be laid out; the screen still shows
  if (m_monitor && m_monitor->m_hWnd != nullptr)
    ::ShowWindow(m_monitor->m_hWnd, m_component->GetMonitorShow() ? SW_SHOW : SW_HIDE);
  FitHeadingText();
  if (m_faq != nullptr && m_faq->m_hWnd != nullptr)
    ::ShowWindow(m_faq->m_hWnd, m_component->GetFaqShow() ? SW_SHOW : SW_HIDE);
}

zbsStatus ztrView::ShowFormPane() {
  if (m_compact) return 0;
  if (!m_formPane && m_hWnd != nullptr) {
    ztrFormPane::Setup setup;
    setup.area = GetFormPaneRect();
    if (m_fonts) setup.titleFont = m_fonts->GetLogFont(0);
    zbsStatus status = 0;
    auto pane = zbs::New<ztrFormPane>(&status, &status, this, setup);
    if (!pane) return zbs::kNoMemory;
    if (status != 0) return status;  // the view goes on without a form beside the question
    m_formPane = std::move(pane);
    (void)m_tileItem.AddClipControl(ztrFormPane::kPaneId);  // without it the tile paints over the pane
  }
  if (m_formPane) ShowFormsButton(false);
  return 0;
}

void ztrView::HideFormPane() {
  if (m_formPane) {
    m_tileItem.RemoveClipControl(ztrFormPane::kPaneId);
    m_formPane.reset();
  }
  ShowFormsButton(true);
}

ztfForm* ztrView::GetFormPaneForm() const { return m_formPane ? m_formPane->GetShownForm() : nullptr; }

RECT ztrView::GetFormPaneRect() const {
  RECT area{};
  HWND pane = GetPaneWindow();
  if (pane == nullptr || m_hWnd == nullptr) return area;
  ::GetWindowRect(pane, &area);
  MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&area), 2);
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  const int gap = IsSmallScreen() ? 5 : 10;
  area.right += (m_faqRect.right - m_faqRect.left) - 6;
  area.top = area.bottom + gap;
  area.bottom = std::max<LONG>(area.top, client.bottom - gap);
  return area;
}

void ztrView::ShowFormsButton(bool show) {
  m_formsButtonShown = show;
  if (m_hWnd == nullptr) return;
  if (HWND button = ::GetDlgItem(m_hWnd, kCmdForms)) ::ShowWindow(button, show ? SW_SHOW : SW_HIDE);
}

void ztrView::PlaceFormsButton() {
  if (m_hWnd == nullptr) return;
  HWND button = ::GetDlgItem(m_hWnd, kCmdForms);
  if (button == nullptr) return;
  RECT r;
  ::GetWindowRect(button, &r);
  MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
  RECT client;
  GetClientRect(&client);
  const int height = r.bottom - r.top;
  const int top = client.bottom - height - 10 + (IsSmallScreen() ? 5 : 0);
  ::MoveWindow(button, r.left, top, r.right - r.left, height, TRUE);
}

void ztrView::ResolveDefaultFocus(const RECT& area) {
  if (m_hWnd == nullptr) return;
  if (m_component && m_component->IsContinueEnabled()) {
    if (HWND next = m_pane ? ::GetDlgItem(m_pane->m_hWnd, kCmdContinue) : nullptr) {
      ::SetFocus(next);
      return;
    }
  }
  if (HWND back = m_pane ? ::GetDlgItem(m_pane->m_hWnd, kCmdBack) : nullptr; back != nullptr && ::IsWindowEnabled(back)) {
    ::SetFocus(back);
    return;
  }
  FocusFirstControl(area);
}

void ztrView::SetFaqSource(const std::string& key, const std::string& caption) {
  m_faqKey = key;
  if (m_faq == nullptr) return;
  ztrFaqSource source;
  source.key = key;
  source.caption = caption;
  m_faq->SetSource(&source);
}

void ztrView::SetFaqText(zinDisplayText* text, const std::string& caption) {
  m_faqKey = caption;
  if (m_faq == nullptr) return;
  ztrFaqSource source;
  source.text = text;
  source.caption = caption;
  m_faq->SetSource(text != nullptr ? &source : nullptr);
}

void ztrView::ClearFaq() {
  m_faqKey.clear();
  if (m_faq != nullptr) m_faq->Clear();
}

int ztrView::RefreshMonitorColours(const void* first, const void* second) {
  if (first == this && second == this) return 0;
  if (m_monitor) m_monitor->RecolourTexts();
  return 1;
}

bool ztrView::ShowBubble(POINT at, const std::string& text, HWND parent) {
  HWND pane = GetPaneWindow();
  if (parent == nullptr) parent = pane;
  if (m_bubble != nullptr && !::IsWindow(m_bubble)) m_bubble = nullptr;  // gone with a window it was moved to
  if (m_bubble == nullptr) {
    ztrHelpServices* help = ztrHelpServices::Get();
    if (text.empty() || help == nullptr || pane == nullptr) return false;
    m_bubble = help->CreateTextBubble(pane);
    if (m_bubble == nullptr) return false;
  }
  if (parent != nullptr && ::GetParent(m_bubble) != parent) ::SetParent(m_bubble, parent);
  if (text.empty()) {
    // An empty text closes what the bubble shows (the help library's video
    // window stops its clip), then the bubble hides.
    ::SetWindowText(m_bubble, "");
    ::ShowWindow(m_bubble, SW_HIDE);
    return false;
  }
  ::SetWindowPos(m_bubble, HWND_TOP, at.x != 0 ? at.x : 6, at.y != 0 ? at.y : 6, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
  ::SetWindowText(m_bubble, text.c_str());
  ::ShowWindow(m_bubble, SW_SHOWNA);
  return true;
}

void ztrView::PostGotoPrompt(std::uint16_t id, const std::string& name) {
  m_pendingGoto.id = id;
  m_pendingGoto.name = name;
  m_pendingGoto.pending = true;
  if (m_hWnd != nullptr) PostMessage(kMsgGotoPrompt, id, 1);
  else (void)OnGotoPrompt(id, 1);
}

// lParam 1: the form-set name is the pending record's (kept by the view,
// so nothing the message carries can be gone when it is handled).
LRESULT ztrView::OnGotoPrompt(WPARAM wParam, LPARAM lParam) {
  std::uint16_t id = static_cast<std::uint16_t>(wParam);
  std::string name;
  if (lParam == 1 && m_pendingGoto.pending) name = m_pendingGoto.name;
  m_pendingGoto = PendingGoto{};
  if (id == ztr::kScreenStart && m_component) id = m_component->GetDefaultTarget();
  if (id == ztr::kScreenStart) return 0;
  // A screen that belongs to another return than the current one is shown
  // there by name: making that return current while the screen is being
  // made would show the document again, which replaces this very screen.
  if (name.empty() && m_component && m_site != nullptr) {
    const std::string owner = m_component->GetReturnOfScreen(id);
    if (!owner.empty() && owner != m_site->GetFormSetName()) name = owner;
  }
  if (!name.empty() && m_site != nullptr) (void)m_site->GoToScreen(id, name);  // failures are reported on the way
  else (void)ShowScreen(id, true);  // a screen that cannot be shown reports itself on the way
  return 0;
}

bool ztrView::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
  if (m_component && m_component->OnCmdMsg(id, code, extra, handlerInfo)) return true;
  if (code == CN_COMMAND && handlerInfo == nullptr && m_component && m_component->OnPlainCommand(id) != 0) return true;
  if (m_topicView != nullptr && m_topicView->OnCmdMsg(id, code, extra, handlerInfo)) return true;
  if (zwdLayoutView::OnCmdMsg(id, code, extra, handlerInfo)) return true;
  // A step tab's command goes to the document's step bar by way of the
  // main window.
  if (code == CN_COMMAND && extra == nullptr && handlerInfo == nullptr && ztrStepTabControl::TabOfCommand(static_cast<std::uint16_t>(id)) != 0) {
    (void)PostCommandToMainWnd(static_cast<std::uint16_t>(id));
    return true;
  }
  return false;
}

bool ztrView::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (m_component && m_component->OnCommandFirst(wParam, lParam)) return true;
  // The screen's own commands (its buttons') reach its component before
  // the layout view passes commands on to the main window.
  const UINT id = LOWORD(wParam);
  bool handled = false;
  if (HIWORD(wParam) == 0 && m_component)
    handled = m_component->OnCmdMsg(id, CN_COMMAND, nullptr, nullptr) || m_component->OnPlainCommand(id) != 0;
  if (!handled) handled = zwdLayoutView::OnCommand(wParam, lParam);
  if (HIWORD(wParam) == 0 && m_component && m_site != nullptr && m_site->IsInterviewModeOn() &&
      m_component->IsAnswered()) {
    // A command that completed the screen: the component's next screen
    // (only while the return is in the interview).
    PostGotoPrompt(ztr::kScreenStart, std::string());
    return true;
  }
  return handled;
}

bool ztrView::PreTranslateMessage(MSG* msg) {
  if (msg->message >= WM_KEYDOWN && msg->message <= 0x108) {
    if (HWND capture = ::GetCapture(); capture != nullptr) ::SendMessage(capture, WM_COMMAND, kCmdEndCapture, 0);
  }
  // Alt and a step's number goes to that step, as a click on its tab does.
  if (msg->message == WM_SYSKEYDOWN && msg->wParam >= '1' && msg->wParam <= '7') {
    if (afxWnd* main = afxGetMainWnd(); main != nullptr && main->GetSafeHwnd() != nullptr) {
      main->SendMessage(WM_COMMAND, ztr::kStepCommands[msg->wParam - '1'], 0);
      return true;
    }
  }
  if (m_topicView != nullptr && m_topicView->PreTranslateMessage(msg)) return true;
  if (m_component && m_component->PreTranslateMessage(msg)) return true;
  if (m_pane && m_pane->PreTranslateDialogMessage(msg)) return true;
  return zwdLayoutView::PreTranslateMessage(msg);
}

void ztrView::RecomputeScreenRect(int cx, int cy) {
  (void)cx;
  RECT heading = m_headingRect;
  if (m_component) m_component->GetHeadingRect(&heading);
  if (heading.right <= heading.left) heading = m_headingRect;
  m_screenRect.left = std::min(m_dialogArea.left, heading.left);
  m_screenRect.top = heading.top;
  m_screenRect.right = std::max(m_dialogArea.right, heading.right);
  m_screenRect.bottom = std::max<LONG>(m_dialogArea.bottom, cy - 10);
}

void ztrView::OnSize(UINT type, int cx, int cy) {
  Default();
  (void)type;
  if (cx <= 0 || cy <= 0) return;
  if (HWND main = GetThreadMainWnd(); main != nullptr && ::IsIconic(main)) return;
  m_root.SetRect(RECT{0, 0, cx, cy});
  if (m_topicView != nullptr && m_topicView->m_hWnd != nullptr) {
    // The topic list keeps its place and width and reaches down to the
    // bottom (above the frame on large screens).
    RECT area{};
    ::GetWindowRect(m_topicView->m_hWnd, &area);
    MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&area), 2);
    const int bottom = cy - (GetSystemMetrics(SM_CXSCREEN) > 800 ? m_frameSize.cy : 0);
    m_topicView->SetWindowPos(nullptr, 0, 0, area.right - area.left, std::max<int>(bottom - area.top, 0),
                              SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  RecomputeScreenRect(cx, cy);
  if (m_component) m_component->OnViewResized(m_screenRect);
  if (m_formPane) m_formPane->Layout(GetFormPaneRect());
  PlaceFormsButton();
}

void ztrView::OnPaint() {
  afxPaintDC dc(m_hWnd);
  RECT client;
  GetClientRect(&client);
  m_root.SetRect(client);
  m_root.SetOwnerAndDraw(m_hWnd, &dc, client);
}

BOOL ztrView::OnEraseBkgnd(HDC) { return 1; }

void ztrView::OnTimer(UINT_PTR id) {
  if (m_component) m_component->OnTimer(static_cast<UINT>(id));
}

LRESULT ztrView::OnRecalculated(WPARAM, LPARAM) { return m_component ? m_component->OnRecalculated() : 0; }

void ztrView::OnLowMemory() {
  ztrLowMemoryDialog dialog;
  (void)dialog.RunModal();  // its buttons post what the user chose to the main window
}

void ztrView::ShowProgramHelp() {
  zafApp* app = GetAppObject();
  if (app != nullptr && app->IsCommandEnabled(kCmdHelpProgram)) {
    if (m_component) (void)m_component->ShowProgramHelp();  // the help window says what it cannot show
    return;
  }
  zafMessageBox box(zafLoadText(kIdsHelpMissing), MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
  (void)box.DoModal();
}

void ztrView::OnTopicList() {
  zafApp* app = GetAppObject();
  afxWnd* main = afxGetMainWnd();
  if (app != nullptr && main != nullptr && main->GetSafeHwnd() != nullptr && app->IsCommandEnabled(kCmdTopics))
    main->SendMessage(WM_COMMAND, kCmdTopics, 0);
}

bool ztrView::PromptContinue() {
  HWND back = m_pane ? ::GetDlgItem(m_pane->GetSafeHwnd(), kCmdBack) : nullptr;
  ztrHistoryList::SetCounting(false);
  if (back == nullptr) return false;
  const ztrScreenResources* resources = ztrScreenResources::Get();
  HINSTANCE previous = afxGetResourceHandle();
  if (resources != nullptr && resources->GetModule() != nullptr) afxSetResourceHandle(resources->GetModule());
  const std::string text = zafLoadText(kIdsContinuePrompt);
  afxSetResourceHandle(previous);
  if (HWND capture = ::GetCapture(); capture != nullptr) ::ReleaseCapture();
  // An owner that keeps no tip still leaves the beep to prompt the user.
  (void)AddFlyoverTool(back, 0, nullptr, kToolContinuePrompt, kZwdTipWrap | kZwdTipOneShot, text.c_str(),
                       kContinuePromptTime, nullptr, nullptr);
  (void)ActivateFlyoverTool(back, kToolContinuePrompt);  // as above
  MessageBeep(MB_OK);
  return true;
}

void ztrView::OnUpdateContinue(afxCmdUI* ui) { ui->Enable(m_component && m_component->IsContinueEnabled()); }

void ztrView::OnDestroy() {
  if (m_component) (void)m_component->LeaveScreen();  // the window goes: the screen's state has nowhere left to be kept
  m_component.reset();
  m_faq = nullptr;  // goes with its window, after this one
  m_formPane.reset();
  if (m_pane) m_pane->DestroyWindow();
  // The view made its step tabs through the factory and owns them.
  if (m_tabs != nullptr) {
    if (m_tabs->GetSafeHwnd() != nullptr) m_tabs->DestroyWindow();
    delete m_tabs;
  }
  m_tabs = nullptr;
  m_topicView = nullptr;  // its window goes with this one's
  // The view's own end: the main frame and the document forget it as their
  // current window.
  zwdView::OnDestroy();
}
