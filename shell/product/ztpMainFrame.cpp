#include "shell/product/ztpMainFrame.h"
#include "shell/product/ztpInterviewRules.h"

#include "formviews/ztfRefundMonitor.h"

#include <algorithm>
#include <utility>

#include "calc/zCalcQueue.h"
#include "formlib/zfdDefinitionRecords.h"
#include "formlib/zfdFieldInfo.h"
#include "formlib/zfdFormDef.h"
#include "formviews/ztfDocument.h"
#include "help/viewer/zhpMenu.h"
#include "foundation/alloc.h"
#include "platform/afx/afxBars.h"
#include "platform/afx/afxWinApp.h"
#include "returnmodel/model/ztfField.h"
#include "returnmodel/navigation/ztfFieldDrill.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"
#include "shell/app/ztfApp.h"
#include "shell/framework/zafResString.h"
#include "shell/product/ztpTaxApp.h"
#include "toolkit/zwdFont.h"
#include "toolkit/zwdShared.h"
#include "toolkit/zwdWindows.h"

namespace {

ztpScreenLook g_look;

// Pane ids and sizing strings of the status bar.
constexpr std::uint16_t kFieldPaneSizingId = 10578;
constexpr std::uint16_t kScreenPaneSizingId = 20697;
constexpr UINT kScreenPaneId = 20698;
constexpr std::uint16_t kStatusFontId = 21534;
// 9 points on the screen's 96 dots per inch, as a character height.
constexpr int kStatusFontHeight = -9 * 96 / 72;

// The bars' alignment styles and sizes, in creation order.
struct BorderBarKind {
  DWORD style;
  SIZE size;
};
constexpr BorderBarKind kBorderBars[] = {
    {0x2800, {8, 12}},  // top, its border at the bottom
    {0x8200, {8, 1}},   // bottom, its border at the top
    {0x1400, {8, 12}},  // left, its border at the right
    {0x4100, {8, 12}},  // right, its border at the left
};

std::string LoadText(std::uint16_t id) {
  zafResString text;
  if (text.LoadString(id) != 0) return std::string();
  return text.GetText();
}

// A pane of the screens' image: adds nothing to the pane target.
class ztpScreenPane : public zwdStatusPaneTarget {
 public:
  using zwdStatusPaneTarget::zwdStatusPaneTarget;
};

}  // namespace

void ztpSetScreenLook(const ztpScreenLook& look) { g_look = look; }
const ztpScreenLook& ztpGetScreenLook() { return g_look; }

// ---- The bar texture -------------------------------------------------------------

void ztpBarTile::Make(zwdDraw& root) {
  m_fill = new zwdFill;
  m_fill->SetColor(::GetSysColor(COLOR_BTNFACE));
  (void)root.AddChild(m_fill, true);  // AddChild refuses only a null item
  m_tile = new zwdTile;
  if (g_look.firstImage.GetBitmap() != nullptr) {
    g_look.firstImage.Release();
    m_tile->SetBitmap(g_look.firstImage);
    m_tile->SetSubImage(kZtpBarTileImage);
  }
  (void)root.AddChild(m_tile, true);  // AddChild refuses only a null item
}

void ztpBarTile::Place(HWND window, const RECT& rect) {
  if (m_fill) m_fill->SetRect(rect);
  if (!m_tile) return;
  m_tile->SetRect(rect);
  POINT origin = GetMainWindowOffset(window, POINT{0, 0});
  m_tile->SetTileOrigin(origin.x, origin.y);
}

// ---- Border bars ------------------------------------------------------------------

int ztpBorderBar::CreateDrawItems() {
  m_tile.Make(m_root);
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  m_tile.Place(m_hWnd, client);
  return 0;
}

LRESULT ztpBorderBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = zwdControlBar::WindowProc(message, wParam, lParam);
  if (message == WM_SIZE || message == WM_MOVE || message == WM_WINDOWPOSCHANGED) {
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    m_tile.Place(m_hWnd, client);
  }
  return result;
}

// ---- Status bar -------------------------------------------------------------------

ztpStatusBar::ztpStatusBar() = default;

ztpStatusBar::~ztpStatusBar() = default;

void ztpStatusBar::MakeItems() {
  if (m_text0) return;
  m_tile.Make(m_root);
  zwdLogFont font;
  if (!font.SetFromResource(kStatusFontId, kStatusFontHeight, true)) font.Set("MS Sans Serif", kStatusFontHeight, true);
  m_style0.SetFont(font);
  m_style0.SetBackMode(TRANSPARENT);
  m_style0.SetFormat(0);
  m_style1.SetFont(font);
  m_style1.SetBackMode(TRANSPARENT);
  m_style1.SetFormat(DT_RIGHT);
  RECT none{};
  m_text0 = new zwdText(none, &m_style0);
  m_text1 = new zwdText(none, &m_style1);
  zwdDraw* tile = m_tile.GetTile();
  (void)tile->AddChild(m_text0, true);  // AddChild refuses only a null item
  (void)tile->AddChild(m_text1, true);  // as above
}

void ztpStatusBar::LayOut() {
  if (!m_hWnd) return;
  MakeItems();
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  m_root.SetRect(client);
  m_tile.Place(m_hWnd, client);
  SIZE busy{0, 0};
  std::string sizing = LoadText(ztpComputingPane::kBusyTextId);
  if (sizing.empty()) sizing = "Computing    ";
  (void)m_style1.GetFont().MeasureText(sizing.c_str(), &busy);  // unmeasured: the pane keeps no width
  const int top = client.top + (client.bottom - client.top - busy.cy) / 2;
  m_text1->SetRect(RECT{client.right - 2 * busy.cx, top, client.right, client.bottom});
  m_text0->SetRect(RECT{client.left + 8, top, client.right, client.bottom});
}

LRESULT ztpStatusBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      MakeItems();
      m_style0.SetText(afxStatusBar::GetPaneText(0));
      m_style1.SetText(afxStatusBar::GetPaneText(1));
      ::InvalidateRect(m_hWnd, nullptr, FALSE);
      m_root.Paint(m_hWnd);
      return 0;
    case WM_ERASEBKGND: return 1;
    case WM_SIZE: {
      LRESULT result = zwdStatusBar::WindowProc(message, wParam, lParam);
      LayOut();
      return result;
    }
    case ZWM_FORMSLAYOUT: {
      if (lParam) LayOut();
      return 0;
    }
    default: return zwdStatusBar::WindowProc(message, wParam, lParam);
  }
}

// ---- The pane of the field being edited ------------------------------------------------

AFX_BEGIN_MESSAGE_MAP(ztfFieldStatusPane, zwdStatusPaneTarget)
AFX_ON_COMMAND(kPaneId, OnPane)
AFX_ON_COMMAND(kRefreshCommand, OnRefresh)
AFX_ON_UPDATE_COMMAND_UI(kPaneId, OnUpdatePane)
AFX_END_MESSAGE_MAP()

namespace {

// The return document's current form set, its active form and that form's
// current field and row; false when any is missing or the field is 0.
bool CurrentField(ztfDocument** document, ztfFormSetBase** formSet, ztfFormBase** form, std::uint16_t* field,
                  std::uint16_t* row) {
  ztfApp* app = GetTaxApp();
  *document = app ? dynamic_cast<ztfDocument*>(app->GetActiveTaxDocument()) : nullptr;
  *formSet = *document ? (*document)->GetFormSet() : nullptr;
  ztfFormSetMember* member = *formSet ? (*formSet)->GetActiveForm() : nullptr;
  *form = dynamic_cast<ztfFormBase*>(member);
  *field = 0;
  *row = 0;
  if (!*form || (*form)->GetCurrentField(field, row) != 0) return false;
  return *field != 0;
}

}  // namespace

std::uint16_t ztfFieldStatusPane::GetLabelId() const {
  ztfDocument* document = nullptr;
  ztfFormSetBase* formSet = nullptr;
  ztfFormBase* current = nullptr;
  std::uint16_t field = 0, row = 0;
  (void)CurrentField(&document, &formSet, &current, &field, &row);  // none: the pointers stay null
  ztfForm* form = ztfForm::AsForm(current);
  ztfApp* app = GetTaxApp();
  if (!app || !form || !form->GetDefinition()) return ztfApp::kNoFieldLabel;
  zbsStatus status = 0;
  zfdFieldInfo info(&status, form->GetDefinition(), field);
  if (status != 0) return ztfApp::kNoFieldLabel;
  std::uint16_t flags = 0, flags2 = 0;
  if (form->Lock() == 0) {
    zbsStatus found = 0;
    if (ztfField* entry = form->FindField(&found, info.GetKey(), row, false); entry && found == 0) {
      flags = entry->GetFlags();
      flags2 = entry->GetValue().GetFlags();
    }
    (void)form->Unlock();  // the lock taken above is held, so its release succeeds
  }
  zbsStatus drillStatus = 0;
  std::uint16_t named = 0;
  const bool drill = FindReferencedForm(&drillStatus, form, field, &named) != nullptr && drillStatus == 0;
  // A text box that takes a ZIP code asks for one as a ZIP code field does.
  const bool zip = info.GetKind() == zfd::kTypeText && (info.GetAttributes() & zfdFieldOption::kZipCode) != 0;
  return app->GetFieldKindLabel(zip ? zfd::kTypeDigits : info.GetKind(), zip ? 1 : info.GetAttribute(), flags, flags2,
                                (info.GetAttributes() & 0x80) != 0, drill, false);
}

void ztfFieldStatusPane::OnUpdatePane(afxCmdUI* ui) {
  ztfDocument* document = nullptr;
  ztfFormSetBase* formSet = nullptr;
  ztfFormBase* form = nullptr;
  std::uint16_t field = 0, row = 0;
  if (CurrentField(&document, &formSet, &form, &field, &row)) {
    if (!m_empty && !m_refresh && m_formSet == formSet && m_form == form && m_field == field && m_row == row) return;
    std::string text = LoadText(GetLabelId());
    ui->SetText(text.c_str());
    m_refresh = false;
    m_empty = text.empty();
    m_formSet = formSet;
    m_form = form;
    m_field = field;
    m_row = row;
    return;
  }
  if (m_empty) return;
  ui->SetText("");
  m_empty = true;
  m_formSet = nullptr;
  m_form = nullptr;
  m_field = 0;
  m_row = 0;
}

// ---- The Computing pane -----------------------------------------------------------

AFX_BEGIN_MESSAGE_MAP(ztpComputingPane, zwdStatusPaneTarget)
AFX_ON_COMMAND(kPaneId, OnPane)
AFX_ON_UPDATE_COMMAND_UI(kPaneId, OnUpdatePane)
AFX_END_MESSAGE_MAP()

ztpComputingPane::ztpComputingPane(afxStatusBar* bar, int index, std::uint16_t sizingId, int width, UINT style)
    : zwdStatusPaneTarget(bar, index, kPaneId, sizingId, width, style), m_busy(LoadText(kBusyTextId)) {}

void ztpComputingPane::OnUpdatePane(afxCmdUI* ui) {
  ztfApp* app = GetTaxApp();
  zCalcQueue* queue = app ? app->GetCalcQueue() : nullptr;
  // While calculations are pending the busy text, else the refund monitor's
  // label and amount for the active return.
  std::string text;
  if (queue && queue->CountPending(nullptr) > 0) {
    text = m_busy;
  } else {
    std::string label;
    std::string amount;
    if (GetRefundText(&label, &amount) != 0 && !amount.empty()) text = label.empty() ? amount : label + " " + amount;
  }
  if (text == m_shown) return;
  m_shown = text;
  ui->SetText(text.c_str());
}

// ---- The product frame ------------------------------------------------------------

AFX_IMPLEMENT_DYNAMIC(ztpMainFrame, ztfMainFrame)

AFX_BEGIN_MESSAGE_MAP(ztpMainFrame, ztfMainFrame)
AFX_ON_WM_DESTROY()
AFX_ON_MESSAGE(ZWM_INTERVIEWLAYOUT, OnInterviewLayout)
AFX_ON_MESSAGE(ZWM_FORMSLAYOUT, OnFormsLayout)
AFX_ON_MESSAGE(WM_PALETTECHANGED, OnPaletteChanged)
AFX_ON_COMMAND_EX(ID_WINDOW_TILE_HORZ, OnTile)
AFX_ON_COMMAND_EX(ID_WINDOW_TILE_VERT, OnTile)
AFX_ON_UPDATE_COMMAND_UI_RANGE(ID_WINDOW_ARRANGE, ID_WINDOW_TILE_VERT, OnUpdateWindowCmd)
AFX_ON_COMMAND(kZafCloseAllCommand, OnCloseAllProduct)
AFX_ON_UPDATE_COMMAND_UI(kZafCloseAllCommand, OnUpdateCloseAllProduct)
AFX_ON_UPDATE_COMMAND_UI(kZtpStatusBarId, OnUpdateStatusBarToggle)
AFX_END_MESSAGE_MAP()

ztpMainFrame::ztpMainFrame() : ztfMainFrame(1) {}

ztpMainFrame::~ztpMainFrame() = default;

zbsStatus ztpMainFrame::CreateStatusBar() {
  if (!m_statusBar.Create(this, 3, 0x50008200, kZtpStatusBarId)) return zaf::kFrameNotPlaced;
  zafTargetList& panes = m_statusBar.Targets();
  zbsStatus status = 0;
  std::unique_ptr<ztfFieldStatusPane> field =
      zbs::New<ztfFieldStatusPane>(&status, &m_statusBar, 0, kFieldPaneSizingId, 30, 0x08000100);
  if (status == 0) status = panes.AddTarget(field.release());
  std::unique_ptr<ztpComputingPane> computing;
  if (status == 0)
    computing = zbs::New<ztpComputingPane>(&status, &m_statusBar, 1, ztpComputingPane::kBusyTextId, 100, 0x100);
  if (status == 0) status = panes.AddTarget(computing.release());
  if (status == 0) AddScreenPane(g_look.normalImageWidth);
  if (status == 0) status = m_chain.AddTarget(&m_statusBar);
  if (zafApp* app = GetAppObject()) app->SetStatusBar(&m_statusBar);
  m_statusBar.LayOut();
  return status;
}

void ztpMainFrame::AddScreenPane(int imageWidth) {
  if (imageWidth <= 0 || !m_statusBar.GetSafeHwnd()) return;
  if (m_statusBar.Targets().FindTarget(std::to_string(kScreenPaneId).c_str())) return;
  zbsStatus status = 0;
  // A pane that cannot be made or listed is left out: the bar shows no screen.
  (void)m_statusBar.Targets().AddTarget(
      zbs::New<ztpScreenPane>(&status, &m_statusBar, 2, kScreenPaneId, kScreenPaneSizingId, imageWidth - 7, 0x100)
          .release());
}

void ztpMainFrame::OnDestroy() {
  if (zafApp* app = GetAppObject(); app && app->GetStatusBar() == &m_statusBar) app->SetStatusBar(nullptr);
  m_chain.RemoveTarget(&m_statusBar);
  m_bars.clear();
  ztfMainFrame::OnDestroy();
}

namespace {

// Hides a bar for the interview layout, remembering whether it was shown.
void HideRemembering(afxWnd* bar, std::uint16_t* memory) {
  if (!bar || !bar->GetSafeHwnd() || *memory != 0) return;
  // The bar's own visibility: the frame may not be shown yet.
  *memory = IsVisibleStyle(bar->m_hWnd) ? 1 : 2;
  bar->ShowWindow(SW_HIDE);
}

// Shows or hides a bar again as it was before the interview layout.
void RestoreRemembered(afxWnd* bar, std::uint16_t* memory) {
  if (*memory == 0) return;
  if (bar && bar->GetSafeHwnd()) bar->ShowWindow(*memory == 1 ? SW_SHOW : SW_HIDE);
  *memory = 0;
}

}  // namespace

void ztpMainFrame::DestroyBorderBars() {
  if (m_bars.empty()) return;
  for (ztpBorderBar* bar : m_bars) {
    m_chain.RemoveTarget(bar);
    bar->DestroyWindow();  // the bar deletes itself
  }
  m_bars.clear();
  RecalcLayout();
}

LRESULT ztpMainFrame::OnInterviewLayout(WPARAM, LPARAM) {
  if (m_layout == 0) return 0;
  m_layout = 0;
  ztpApp* app = dynamic_cast<ztpApp*>(GetTaxApp());
  HideRemembering(app ? app->GetToolBar() : nullptr, &m_toolBarMemory);
  HideRemembering(m_statusBar.GetSafeHwnd() ? &m_statusBar : nullptr, &m_statusBarMemory);
  DestroyBorderBars();
  RecalcLayout();
  return 0;
}

LRESULT ztpMainFrame::OnFormsLayout(WPARAM wParam, LPARAM lParam) {
  if (m_layout == 1) return 0;
  m_layout = 1;
  ztpApp* app = dynamic_cast<ztpApp*>(GetTaxApp());
  RestoreRemembered(app ? app->GetToolBar() : nullptr, &m_toolBarMemory);
  RestoreRemembered(m_statusBar.GetSafeHwnd() ? &m_statusBar : nullptr, &m_statusBarMemory);
  for (const BorderBarKind& kind : kBorderBars) {
    auto* bar = new ztpBorderBar;
    if (!bar->Create(kind.size, this, kind.style, WS_CHILD | WS_VISIBLE, 0xFFFF, true)) {
      if (!bar->GetSafeHwnd()) delete bar;
      continue;
    }
    m_bars.push_back(bar);
    (void)m_chain.AddTarget(bar);  // a bar left out of the chain only shows, taking no commands
  }
  RecalcLayout();
  if (m_statusBar.GetSafeHwnd()) m_statusBar.SendMessage(ZWM_FORMSLAYOUT, wParam, lParam);
  return 0;
}

LRESULT ztpMainFrame::OnPaletteChanged(WPARAM wParam, LPARAM lParam) {
  // Another window's change: the palette is realised for this window
  // (the base) and the window drawn again in it; this window's own: the
  // whole main window is drawn again.
  LRESULT result = zafMDIFrameWnd::OnPaletteChanged(wParam, lParam);
  ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  // The help window of the current return, when it is open, too.
  ztfApp* app = GetTaxApp();
  zafDocument* document = app != nullptr ? app->GetActiveTaxDocument() : nullptr;
  zafTargetList* targets = document != nullptr ? document->GetTargets() : nullptr;
  HWND help = zhpGetHelpWindow();
  if (targets != nullptr && targets->FindTarget(zhpMenu::kName) != nullptr && help != nullptr) {
    HWND frame = ::GetParent(help);
    ::RedrawWindow(frame != nullptr && frame != m_hWnd ? frame : help, nullptr, nullptr,
                   RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
  }
  return result;
}

int ztpMainFrame::CountChildren() const {
  int n = 0;
  for (HWND c = ::GetTopWindow(m_hWndMDIClient); c; c = ::GetWindow(c, GW_HWNDNEXT)) ++n;
  return n;
}

void ztpMainFrame::TileAroundInterview() {
  RECT old{}, interview{};
  ::GetWindowRect(m_hWndMDIClient, &old);
  ::GetWindowRect(m_interviewChild, &interview);
  POINT tl{old.left, old.top};
  ::ScreenToClient(m_hWnd, &tl);
  const int width = old.right - old.left, height = old.bottom - old.top;
  ::SetWindowPos(m_hWndMDIClient, nullptr, tl.x, tl.y + 30, width, std::max(0, height - 30),
                 SWP_NOZORDER | SWP_NOACTIVATE);
  ::EnableWindow(m_interviewChild, FALSE);
  SendMessage(WM_SETREDRAW, FALSE);
  ::SendMessage(m_hWndMDIClient, WM_MDITILE, MDITILE_SKIPDISABLED, 0);
  SendMessage(WM_SETREDRAW, TRUE);
  ::EnableWindow(m_interviewChild, TRUE);
  std::vector<std::pair<HWND, RECT>> placed;
  for (HWND c = ::GetTopWindow(m_hWndMDIClient); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
    RECT r{};
    ::GetWindowRect(c, &r);
    // The interview window stays where it was on the screen.
    placed.emplace_back(c, c == m_interviewChild ? interview : r);
  }
  ::SetWindowPos(m_hWndMDIClient, nullptr, tl.x, tl.y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  HDWP positions = ::BeginDeferWindowPos(static_cast<int>(placed.size()));
  for (const auto& [c, r] : placed) {
    POINT p{r.left, r.top};
    ::ScreenToClient(m_hWndMDIClient, &p);
    positions = ::DeferWindowPos(positions, c, nullptr, p.x, p.y, r.right - r.left, r.bottom - r.top,
                                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
  ::EndDeferWindowPos(positions);
  ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

bool ztpMainFrame::OnTile(UINT) {
  if (m_interviewChild && ::IsWindow(m_interviewChild))
    TileAroundInterview();
  else
    MDITile(MDITILE_HORIZONTAL);
  return true;
}

void ztpMainFrame::OnUpdateWindowCmd(afxCmdUI* ui) {
  if (m_interviewChild && ::IsWindow(m_interviewChild)) {
    ui->Enable(CountChildren() >= 2);
    return;
  }
  ui->ContinueRouting();
}

void ztpMainFrame::OnCloseAllProduct() {
  if (m_interviewChild && ::IsWindow(m_interviewChild))
    CloseChildren(m_interviewChild);
  else
    OnCloseAll();
}

void ztpMainFrame::OnUpdateCloseAllProduct(afxCmdUI* ui) {
  if (m_interviewChild && ::IsWindow(m_interviewChild))
    ui->Enable(CountChildren() >= 2);
  else
    OnUpdateCloseAll(ui);
}

void ztpMainFrame::OnUpdateStatusBarToggle(afxCmdUI* ui) {
  if (m_interviewChild && ::IsWindow(m_interviewChild)) {
    ui->Enable(false);
    return;
  }
  ui->ContinueRouting();
}

// ---- Creation -----------------------------------------------------------------------

afxFrameWnd* ztpTaxApp::CreateMainFrame() {
  zbsStatus status = 0;
  std::unique_ptr<ztpMainFrame> frame = zbs::New<ztpMainFrame>(&status);
  if (!frame) return nullptr;
  // Kept while the window is made, so that a failed creation leaves the
  // object to be deleted here; afterwards it goes with its window.
  frame->m_bAutoDelete = false;
  if (!frame->CreateFrame(AFX_IDS_APP_TITLE, kZtpMainMenuId, kZtpMainFrameStyle, afxFrameWnd::rectDefault, nullptr)) {
    if (frame->GetSafeHwnd()) frame->DestroyWindow();
    return nullptr;
  }
  frame->m_bAutoDelete = true;
  ztpMainFrame* made = frame.release();
  m_pMainWnd = made;
  zafResourceWordList list(&status, kZtpToolBarListId, GetResourceHandle());
  if (status == 0) {
    std::vector<UINT> ids(list.GetWords().begin(), list.GetWords().end());
    // The frame works without its tool bar and its status bar.
    (void)CreateToolBar(kZtpToolBarBitmapId, made, ids.data(), static_cast<int>(ids.size()));
  }
  // View > Tool Bar shows and hides it (greyed while the interview shows).
  ztpSetToolBarCommand(made, GetToolBar());
  (void)made->CreateStatusBar();  // as above
  made->SetDefaultAccelId(kZtpMainAcceleratorsId);
  made->RecalcLayout();
  return made;
}
