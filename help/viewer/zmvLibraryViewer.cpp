#include "help/viewer/zmvLibraryViewer.h"

#include "help/titles/status.h"

#include <algorithm>
#include <cstring>

#include "foundation/alloc.h"
#include "formviews/ztfDocument.h"
#include "help/content/resids.h"
#include "help/content/status.h"
#include "help/view/zmvBookmarks.h"
#include "help/viewer/zhpMenu.h"
#include "help/view/zhpTitleTable.h"
#include "help/viewer/zhpTopicsPane.h"
#include "help/content/zmvDisplay.h"
#include "help/view/zmvDisplayPane.h"
#include "help/view/zmvSearch.h"
#include "help/content/zmvTitle.h"
#include "help/view/zmvVideoDialog.h"
#include "help/view/zmvTopicPrintJob.h"
#include "help/view/zmvDefaultViewerKit.h"
#include "formlib/zfdTableBlock.h"
#include "interviewui/navigation/ztrCmdBase.h"
#include "interviewui/resources/ztrScreenResources.h"
#include "platform/afx/afxCtrl.h"
#include "platform/afx/afxWinApp.h"
#include "platform/winctl/winctl.h"
#include "printing/device/zflPrintSession.h"
#include "returnmodel/base/status.h"
#include "returnmodel/index/ztfDataObject.h"
#include "returnmodel/index/ztfDataObjectStore.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/text/ztfObjectList.h"
#include "returnmodel/text/ztfTextLinkItem.h"
#include "returnmodel/index/ztfKeywordIndex.h"
#include "shell/framework/zafApp.h"
#include "shell/framework/zafMessageBox.h"
#include "shell/framework/zafResString.h"
#include "toolkit/zafResourceCache.h"
#include "toolkit/zwdAnimatedDialog.h"
#include "toolkit/zwdBitmapButton.h"
#include "toolkit/zwdFlyover.h"
#include "toolkit/zwdFrameItems.h"
#include "toolkit/zwdShared.h"
#include "platform/winres/wrimages.h"
#include "returnmodel/model/ztfFormReference.h"
#include "returnmodel/navigation/ztfFormOpener.h"
#include "formlib/zfdFormDef.h"
#include "returnmodel/text/ztfFieldValueItem.h"

namespace {

// The place the next viewer frame takes (empty: none).
RECT g_rememberedRect{};

// The pane's text window inside the pane: below the headings.
constexpr int kHeadingHeight = 18;
constexpr int kButtonWidth = 68;
constexpr int kButtonHeight = 24;
// The content area keeps this much above the layout's bottom margin.
constexpr int kContentBottom = 8;
// The close button's place in the layout's window, and its tip's delay in
// milliseconds.
constexpr RECT kClosePlace{500, 4, 530, 24};
// The least room between the close button and the buttons left of it.
constexpr LONG kCloseGap = 6;
constexpr std::uint16_t kCloseTipDelay = 500;
// Names in history menus are cut to this many characters.
constexpr std::size_t kNameChars = 65;
// The FAQ topic that holds every question with its answer.
constexpr const char* kAllFaqTopic = "faq_all";

std::string FirstLine(const ztfObjectList& list) {
  zbsString text;
  if (list.ComposeText(text) != 0) return std::string();
  std::string first = text.GetText();
  first = first.substr(0, first.find('\n'));
  return first;
}

// A menu text without its mnemonic marks ("&&" stays one "&").
std::string WithoutMnemonic(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size()) ++i;
    out += text[i];
  }
  return out;
}

std::string Trimmed(const char* text) {
  std::string out = text != nullptr ? text : "";
  out.erase(0, out.find_first_not_of(' '));
  out.erase(out.find_last_not_of(' ') + 1);
  return out;
}

// The help window's viewer kit: its titles' main panes have the window's
// context menu, whose commands go to the window's frame (and so to the
// window).
class HelpWindowKit final : public zmvDefaultViewerKit {
 public:
  explicit HelpWindowKit(const zmvLibraryViewer* viewer) : m_viewer(viewer) {}
  std::unique_ptr<zmvStyledPane> CreateMainPane(zbsStatus* status) override {
    *status = zbs::kOk;
    HWND frame = m_viewer->m_hWnd != nullptr ? ::GetParent(m_viewer->m_hWnd) : nullptr;
    return std::make_unique<zmvStyledPane>(zmvId::kContextMenu, frame, zmvPaneId::kHotspotCursor, true);
  }

 private:
  const zmvLibraryViewer* m_viewer;
};

// The bookmarks reach the help-text pane, the history and the frame through
// the window.
class ViewerBookmarkWindow final : public zmvBookmarkWindow {
 public:
  explicit ViewerBookmarkWindow(zmvLibraryViewer* viewer) : m_viewer(viewer) {}
  bool CanBookmarkText() override {
    zmvHelpTextPane* pane = m_viewer->GetPane();
    return pane && pane->GetSafeHwnd() && pane->CanBookmark();
  }
  const zmvTopicLocator* GetNewestPlace() override { return m_viewer->GetHistory().GetAt(0); }
  void ShowEntry(zmvTopicLocator* entry) override { m_viewer->ShowEntry(entry); }
  void BeginWaitCursor() override { m_viewer->BeginWaitCursor(); }
  void EndWaitCursor() override { m_viewer->EndWaitCursor(); }
  afxWnd* GetOwnerFrame() override { return m_viewer->GetParentFrame(); }

 private:
  zmvLibraryViewer* m_viewer;
};

// The bookmarks keep and show a book's place through the window's title face.
class ViewerBookmarkTitles final : public zmvBookmarkTitles {
 public:
  explicit ViewerBookmarkTitles(zmvLibraryViewer* viewer) : m_viewer(viewer) {}
  zmvLibraryView* GetShownTitleView() override {
    return m_viewer->IsTitleShown() ? m_viewer->GetTitleView() : nullptr;
  }
  zbsStatus ShowTitlePlace(const zmvTopicLocator& place) override { return m_viewer->ShowPlace(place); }

 private:
  zmvLibraryViewer* m_viewer;
};

}  // namespace

// ---- The text window --------------------------------------------------------

namespace {

// A new copy 0 of the named form on the form set; null when the library has
// no such form or it cannot be made.
ztfForm* CreateNamedForm(ztfFormSetBase* base, const zbsId8& name) {
  auto* formSet = dynamic_cast<ztfFormSet*>(base);
  zfdFormDefSet* definitions = ztfFormSet::DefinitionOf(base);
  zfdFormDef* definition = definitions != nullptr ? definitions->Find(name) : nullptr;
  if (formSet == nullptr || definition == nullptr) return nullptr;
  zbsStatus status = 0;
  const std::uint16_t supporting = definition->GetKind() == zfdFormDef::kMultiCopy ? 1 : 0;
  ztfForm* form = ztfForm::AsForm(formSet->CreateNamedForm(&status, name, 0, supporting));
  return status == 0 ? form : nullptr;
}

}  // namespace

AFX_BEGIN_MESSAGE_MAP(zhpScreenView, zwdTextView)
AFX_ON_WM_SIZE()
AFX_ON_WM_VSCROLL()
AFX_ON_WM_KEYDOWN()
AFX_ON_WM_RBUTTONDOWN()
AFX_ON_WM_LBUTTONDOWN()
AFX_ON_MESSAGE(WM_SETCURSOR, OnSetCursor)
AFX_END_MESSAGE_MAP()

zbsStatus zhpScreenView::SetContent(std::unique_ptr<ztfObjectList> list, std::int32_t topLine) {
  SetScrollOffsets(0, 0);
  const zbsStatus status = SetText(std::move(list));
  const zwdTextContext* layout = GetLayout();
  ScrollTo(status == 0 && topLine > 0 && layout != nullptr ? layout->GetLinePosition(topLine).y : 0);
  return status;
}

void zhpScreenView::ScrollTo(int position) {
  RECT client{};
  if (m_hWnd != nullptr) ::GetClientRect(m_hWnd, &client);
  // The last position shows the text's end at the window's bottom; a text
  // shorter than the window does not scroll.
  const int last = std::max(0, GetTextHeight() - (client.bottom - client.top));
  SetScrollOffsets(0, std::clamp(position, 0, last));
  UpdateScrollBar();
  if (m_hWnd != nullptr) ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

int zhpScreenView::KeepRelativePlace(int position, int before, int after, int client) {
  if (after <= client) return 0;
  if (position >= after) return after - client;
  if (before <= 0 || before == after) return position;
  return static_cast<int>(static_cast<std::int64_t>(after) * position / before);
}

void zhpScreenView::OnSize(UINT, int cx, int cy) {
  const int before = GetTextHeight();
  (void)SetLayoutWidth(std::max(0, cx - 2 * GetMargin()));  // a layout that cannot be redone keeps the old one
  ScrollTo(KeepRelativePlace(GetScrollY(), before, GetTextHeight(), cy));
}

void zhpScreenView::UpdateScrollBar() {
  if (m_hWnd == nullptr) return;
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  info.nMin = 0;
  info.nMax = std::max(0, GetTextHeight() - 1);
  info.nPage = static_cast<UINT>(std::max<LONG>(0, client.bottom - client.top));
  info.nPos = GetScrollY();
  ::SetScrollInfo(m_hWnd, SB_VERT, &info, TRUE);
}

void zhpScreenView::OnVScroll(UINT code, UINT pos, HWND) {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  const int line = std::max(1, GetLineHeight());
  // A page is the lines the window shows less one, so that the last line
  // of a page is the first of the next.
  const int page = std::max(1, static_cast<int>(client.bottom - client.top) / line - 1) * line;
  int y = GetScrollY();
  switch (code) {
    case SB_LINEUP: y -= line; break;
    case SB_LINEDOWN: y += line; break;
    case SB_PAGEUP: y -= page; break;
    case SB_PAGEDOWN: y += page; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: y = static_cast<int>(pos); break;
    case SB_TOP: y = 0; break;
    case SB_BOTTOM: y = GetTextHeight(); break;
    default: return;
  }
  ScrollTo(y);
}

int zhpScreenView::LineCount() const {
  if (GetLayout() == nullptr) return -1;
  const int line = GetLineHeight();
  return line > 0 ? GetTextHeight() / line : 0;
}

std::string zhpScreenView::GetTitle() const {
  return "Screen_#" + m_screenName + "; Lines: " + std::to_string(LineCount());
}

SIZE zhpScreenView::CellExtent(int columns, int rows) const {
  zwdTextContext* layout = GetLayout();
  HFONT font = layout != nullptr ? layout->GetFont(zwdTextContext::kNormal) : nullptr;
  if (font == nullptr) return SIZE{0, 0};
  int average = 0;
  if (HDC dc = ::GetDC(nullptr)) {
    HGDIOBJ old = ::SelectObject(dc, font);
    TEXTMETRIC metrics{};
    if (::GetTextMetrics(dc, &metrics)) average = metrics.tmAveCharWidth;
    ::SelectObject(dc, old);
    ::ReleaseDC(nullptr, dc);
  }
  return SIZE{average * columns, GetLineHeight() * rows};
}

LRESULT zhpScreenView::OnSetCursor(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(lParam) != HTCLIENT || reinterpret_cast<HWND>(wParam) != m_hWnd || GetLayout() == nullptr)
    return Default();
  POINT point{};
  ::GetCursorPos(&point);
  ::ScreenToClient(m_hWnd, &point);
  HCURSOR hand = HitTestLink(point) != nullptr ? GetSharedCursor() : nullptr;
  ::SetCursor(hand != nullptr ? hand : LoadCursor(nullptr, IDC_ARROW));
  return TRUE;
}

void zhpScreenView::OnRButtonDown(UINT flags, POINT) {
  if ((flags & MK_SHIFT) == 0) return;
  zafMessageBox box(GetTitle(), MB_OK);
  box.SetCaption("Easter Egg #7");
  (void)box.DoModal(this);  // OK is its only answer
}

void zhpScreenView::OnLButtonDown(UINT flags, POINT point) {
  if (!IsInTextArea(point.x + GetScrollX(), point.y + GetScrollY())) return;
  zwdTextView::OnLButtonDown(flags, point);
}

void zhpScreenView::OpenLink(ztfTextLink* link) {
  if (link == nullptr) return;
  switch (link->GetTypeId()) {
    case ztfLineLink::kClassId: {
      const ztfTableLine* line = static_cast<ztfLineLink*>(link)->GetLine();
      if (line != nullptr) GoToFieldReference(line->GetReference().GetText());
      break;
    }
    case ztfTextTargetLink::kClassId:
      OpenTopicLink(static_cast<ztfTextTargetLink*>(link)->GetTarget().GetText());
      break;
    case ztfNumberLink::kClassId:
      if (m_selection != nullptr) {
        m_selection->SetValue(static_cast<ztfNumberLink*>(link)->GetNumber());
        OpenSelectionLink();
      }
      break;
    case ztfNameLink::kClassId: {
      // The Tax Help of the form and field the link names; a form the
      // return lacks is added to it first (a form of several copies as a
      // supporting one).
      auto* named = static_cast<ztfNameLink*>(link);
      zhpMenu* target = zhpFindTarget();
      auto* document = target != nullptr ? target->GetDocument() : nullptr;
      ztfFormSetBase* formSet = document != nullptr ? document->GetFormSet() : nullptr;
      ztfForm* form = ztfFormSet::FindNamedForm(formSet, named->GetFirstName());
      if (form == nullptr) form = CreateNamedForm(formSet, named->GetFirstName());
      if (form != nullptr)
        (void)zhpShowHelp(target, zhpKind::kTaxHelp, nullptr, form, named->GetSecondName());  // shows what it can
      break;
    }
    default: break;
  }
}

void zhpScreenView::OpenTopicLink(const std::string& name) {
  (void)zhpOpenHelpTopic(name.c_str(), 0, nullptr);  // a topic not found leaves the text shown
}

void zhpScreenView::GoToFieldReference(const std::string& reference) {
  if (!m_formLinks || reference.empty()) return;
  zhpMenu* target = zhpFindTarget();
  auto* document = target != nullptr ? target->GetDocument() : nullptr;
  if (document == nullptr || document->GetFormSet() == nullptr) return;
  zbsStatus status = 0;
  ztfFieldReference field(&status, document->GetFormSet(), reference.c_str());
  if (status != 0) return;
  ztfForm* form = field.Resolve(&status);
  if (form == nullptr) {
    // A form the return lacks: the document's form opener opens it (asking
    // what it must, as opening a form by hand does).
    auto* formSet = dynamic_cast<ztfFormSet*>(document->GetFormSet());
    zbsStatus found = 0;
    zfdFormDef* definition = field.FindFormDefinition(&found);
    zbsId8 key;
    std::uint16_t copy = 0;
    std::unique_ptr<ztfFormOpener> opener = formSet != nullptr ? document->CreateFormOpener() : nullptr;
    if (opener == nullptr || definition == nullptr || found != 0 || field.GetLastComponent(&key, &copy) != 0 ||
        opener->Open(formSet, definition, nullptr, copy) != 0)
      return;
    status = 0;
    form = opener->GetSelectedForm(&status);
    if (form == nullptr || status != 0) return;
  }
  status = 0;
  const std::uint16_t number = field.GetFieldNumber(&status);
  if (status == 0) (void)document->ShowForm(form, number, field.GetRow());  // a form that cannot show says so
}

void zhpScreenView::OpenSelectionLink() {
  if (m_selection == nullptr) return;
  std::unique_ptr<zmvLinkAction> action = m_selection->GetLinkAction();
  if (action != nullptr) (void)zhpShowFaqEntry(action.get(), nullptr);  // the window shows a copy; none: nothing
}

void zhpScreenView::RaiseHelp() {
  if (m_hWnd == nullptr) return;
  if (HWND parent = ::GetParent(m_hWnd)) ::SendMessage(parent, kClickMessage, 0, 0);
}

void zhpScreenView::OnKeyDown(UINT key, UINT, UINT) {
  UINT code = 0;
  switch (key) {
    case VK_PRIOR: code = SB_PAGEUP; break;
    case VK_NEXT: code = SB_PAGEDOWN; break;
    case VK_END: code = SB_BOTTOM; break;
    case VK_HOME: code = SB_TOP; break;
    case VK_UP: code = SB_LINEUP; break;
    case VK_DOWN: code = SB_LINEDOWN; break;
    default: (void)Default(); return;
  }
  OnVScroll(code, 0, nullptr);
}

// ---- The help-text pane -----------------------------------------------------

AFX_BEGIN_MESSAGE_MAP(zmvHelpTextPane, afxWnd)
AFX_ON_WM_CREATE()
AFX_ON_WM_SIZE()
AFX_ON_WM_SETFOCUS()
AFX_END_MESSAGE_MAP()

zmvHelpTextPane::zmvHelpTextPane(ztfDataObjectStore* store) : m_store(store) {}

zmvHelpTextPane::~zmvHelpTextPane() = default;

bool zmvHelpTextPane::Create(afxWnd* parent, const RECT& rect) {
  return CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_TABSTOP, rect,
                  parent != nullptr ? parent->GetSafeHwnd() : nullptr, zmvId::kPane, nullptr);
}

int zmvHelpTextPane::OnCreate(CREATESTRUCT*) {
  RECT place{0, 0, 300, 300};
  if (!m_view.CreateEx(WS_EX_CLIENTEDGE, nullptr, "", WS_CHILD | WS_VISIBLE | WS_VSCROLL, place, m_hWnd,
                       zmvId::kTextWindow, nullptr))
    return -1;
  m_formTitle = ::CreateWindowEx(0, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_LEFT, 0, 0, 10, 10, m_hWnd,
                                 reinterpret_cast<HMENU>(static_cast<UINT_PTR>(zmvId::kFormTitle)), nullptr);
  m_fieldLabel = ::CreateWindowEx(0, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_LEFT, 0, 0, 10, 10, m_hWnd,
                                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(zmvId::kFieldLabel)), nullptr);
  return 0;
}

void zmvHelpTextPane::OnSize(UINT, int cx, int cy) {
  if (m_formTitle != nullptr) ::MoveWindow(m_formTitle, 2, 2, std::max(0, cx - 4), kHeadingHeight, TRUE);
  if (m_fieldLabel != nullptr)
    ::MoveWindow(m_fieldLabel, 2, 2 + kHeadingHeight, std::max(0, cx - 4), kHeadingHeight, TRUE);
  const int top = 4 + 2 * kHeadingHeight;
  if (m_view.m_hWnd != nullptr) ::MoveWindow(m_view.m_hWnd, 0, top, cx, std::max(0, cy - top), TRUE);
}

void zmvHelpTextPane::OnSetFocus(HWND) {
  if (m_view.m_hWnd != nullptr) ::SetFocus(m_view.m_hWnd);
}

void zmvHelpTextPane::Reset() {
  m_loaded = false;
  m_noHelp = false;
  m_title.clear();
}

void zmvHelpTextPane::SetFormField(ztfForm* form, const zbsId8& key) {
  m_form = form;
  m_key = key;
  m_text.clear();
  m_action.reset();
  Reset();
}

void zmvHelpTextPane::SetText(const char* name) {
  m_text = name != nullptr ? name : "";
  if (!m_text.empty()) m_view.SetScreenName(m_text);
  m_form = nullptr;
  m_action.reset();
  Reset();
}

void zmvHelpTextPane::SetAction(std::unique_ptr<zmvLinkAction> action) {
  m_action = std::move(action);
  Reset();
}

bool zmvHelpTextPane::CanBookmark() const {
  return m_action == nullptr || m_action->Kind() == zmvLinkAction::kNamedTopic;
}

void zmvHelpTextPane::SetHeadings(const std::string& first, const std::string& second) {
  if (m_formTitle != nullptr) ::SetWindowText(m_formTitle, first.c_str());
  if (m_fieldLabel != nullptr) ::SetWindowText(m_fieldLabel, second.c_str());
}

std::unique_ptr<ztfObjectList> zmvHelpTextPane::MakeList(zbsStatus* status) {
  auto list = zbs::New<ztfObjectList>(status);
  if (list == nullptr) return nullptr;
  if (m_store == nullptr) {
    *status = zmv::kNoHelp;
    return nullptr;
  }
  list->SetFormSet(m_store->GetFormSet());
  std::string name;
  if (m_action != nullptr) {
    if (m_action->Kind() != zmvLinkAction::kNamedTopic) *status = zmv::kNoHelp;
    name = m_action->GetName().GetText();
  } else if (!m_text.empty()) {
    name = m_text;
  }
  if (*status == 0 && !name.empty()) {
    zhpAppendTopicText(status, m_store, name.c_str(), list.get());
  } else if (*status == 0 && m_form != nullptr && m_link != nullptr &&
             ztfDataKindObject::IsKindClass(m_link->GetTypeId())) {
    char key[zbsId8::kSize + 1] = {};
    m_key.GetText(key);
    const std::string field = Trimmed(key);
    std::uint16_t count = 0;
    static_cast<ztfDataKindObject*>(m_link)->QueryInto(status, list.get(), &count, m_form,
                                                        field.empty() ? nullptr : field.c_str());
  } else if (*status == 0) {
    *status = zmv::kNoHelp;
  }
  if (*status == ztf::kNothingFound) *status = zmv::kNoHelp;
  if (*status == 0 && list->GetCount() == 0) *status = zmv::kNoHelp;
  return *status == 0 ? std::move(list) : nullptr;
}

zbsStatus zmvHelpTextPane::Load() {
  if (m_loaded) return 0;
  m_noHelp = false;
  if (!HasContent() && m_link == nullptr) return zmv::kNoHelpTarget;
  // The headings: the action's name, or the form's title and the field's
  // label (its key when it has none).
  std::string first;
  std::string second;
  if (m_action != nullptr) {
    first = m_action->GetName().GetText();
  } else if (m_form != nullptr) {
    zbsString title;
    m_form->GetTitle(title, false, false);
    first = title.GetText();
    zbsStatus st = 0;
    const std::uint16_t field = m_key.IsBlank() ? 0 : m_form->FindFieldNumber(m_key, &st);
    if (field != 0) {
      zbsString label;
      m_form->GetFieldLabel(label, field, 0);
      char key[zbsId8::kSize + 1] = {};
      m_key.GetText(key);
      second = label.GetLength() != 0 ? label.GetText() : Trimmed(key);
    }
  }
  SetHeadings(first, second);
  zbsStatus status = 0;
  std::unique_ptr<ztfObjectList> list = MakeList(&status);
  if (status == zmv::kNoHelp) {
    // No help for this choice: the help's topics instead.
    status = 0;
    m_noHelp = true;
    list = zhpCreateTopicList(&status, m_store);
  }
  if (status != 0) return status;
  m_title = m_noHelp ? std::string() : FirstLine(*list);
  status = m_view.SetContent(std::move(list));
  if (status == 0) m_loaded = true;
  return status;
}

namespace {

// Appends a line of text, plain or as a link to the named topic, after the
// indent.
void AppendTopicLine(zbsStatus* status, ztfObjectList* list, const std::string& text, const std::string& name,
                     const char* indent = "") {
  if (*status != 0) return;
  if (*indent != '\0') {
    zbsString blanks;
    *status = blanks.SetText(indent);
    if (*status == 0) list->AppendText(status, blanks, false, false, false);
    if (*status != 0) return;
  }
  if (name.empty()) {
    zbsString plain;
    *status = plain.SetText((text + "\n").c_str());
    if (*status == 0) list->AppendText(status, plain, true, false, false);
    return;
  }
  std::unique_ptr<ztfTextLinkItem> link = zbs::New<ztfTextLinkItem>(status);
  if (link == nullptr) return;
  *status = link->SetText(text.c_str(), static_cast<std::uint32_t>(text.size()));
  if (*status == 0) *status = link->SetLinkText(name.c_str(), static_cast<std::uint32_t>(name.size()));
  link->SetLineBreak(true);
  if (*status == 0) list->Add(status, std::move(link));
}

}  // namespace

std::unique_ptr<ztfObjectList> zhpCreateTopicList(zbsStatus* status, ztfDataObjectStore* store) {
  auto list = zbs::New<ztfObjectList>(status);
  if (list == nullptr) return nullptr;
  ztfKeywordIndex index;
  if (store != nullptr) {
    *status = zhpLoadTopicIndex(store, &index);
    list->SetFormSet(store->GetFormSet());
  }
  if (*status != 0) return nullptr;
  // The heading, then each entry of the help's index: a link to its topic
  // when it has one, its topics indented under it.
  AppendTopicLine(status, list.get(), zafLoadText(zmvId::kNoHelpText) + "\n", {});
  for (std::uint16_t i = 0; *status == 0 && i < index.GetCount(); ++i) {
    const ztfKeywordTopic* topic = index.GetTopic(i);
    AppendTopicLine(status, list.get(), topic->GetKeyword().GetText(), topic->GetText().GetText());
    for (std::uint16_t k = 0; *status == 0 && k < topic->GetSubCount(); ++k) {
      const ztfKeywordEntry* sub = topic->GetSub(k);
      AppendTopicLine(status, list.get(), sub->GetKeyword().GetText(), sub->GetText().GetText(), "    ");
    }
  }
  return *status == 0 ? std::move(list) : nullptr;
}

// ---- The viewer frame -------------------------------------------------------

bool zmvViewerFrame::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
  if (zwdView* view = GetHostedView(); view != nullptr && view->OnCmdMsg(id, code, extra, handlerInfo)) return true;
  return zwdFrame::OnCmdMsg(id, code, extra, handlerInfo);
}

AFX_BEGIN_MESSAGE_MAP(zmvViewerFrame, zwdFrame)
AFX_ON_WM_CREATE()
AFX_ON_MESSAGE(WM_GETMINMAXINFO, OnGetMinMaxInfo)
AFX_ON_COMMAND(zmvId::kExit, OnExit)
AFX_END_MESSAGE_MAP()

RECT zmvViewerFrame::GetRememberedRect() { return g_rememberedRect; }
void zmvViewerFrame::ForgetRect() { g_rememberedRect = RECT{}; }

RECT zmvViewerFrame::DefaultPlace(int screenWidth, SIZE view) {
  const POINT corner = screenWidth >= 700 ? POINT{100, 58} : POINT{50, 10};
  return RECT{corner.x, corner.y, corner.x + view.cx, corner.y + view.cy};
}

int zmvViewerFrame::OnCreate(CREATESTRUCT* cs) {
  if (zwdFrame::OnCreate(cs) != 0) return -1;
  // The help window's menu and keys; a frame without them has the buttons
  // and tabs still.
  if (HMENU menu = ::LoadMenu(afxGetResourceHandle(), static_cast<std::uint16_t>(zmvId::kFrameMenu)))
    ::SetMenu(m_hWnd, menu);
  (void)LoadAccelTable(zmvId::kFrameKeys);
  RECT place = g_rememberedRect;
  if (place.right <= place.left || place.bottom <= place.top) {
    SIZE size = GetHostedView() != nullptr ? GetHostedView()->GetLayoutSize() : SIZE{0, 0};
    RECT frame{0, 0, size.cx, size.cy};
    ::AdjustWindowRectEx(&frame, static_cast<DWORD>(::GetWindowLongPtr(m_hWnd, GWL_STYLE)),
                         ::GetMenu(m_hWnd) != nullptr, 0);
    place = DefaultPlace(::GetSystemMetrics(SM_CXSCREEN), SIZE{frame.right - frame.left, frame.bottom - frame.top});
  }
  ::MoveWindow(m_hWnd, place.left, place.top, place.right - place.left, place.bottom - place.top, TRUE);
  return 0;
}

void zmvViewerFrame::OnNcDestroy() {
  if (::IsZoomed(m_hWnd)) {
    g_rememberedRect = RECT{};
  } else {
    ::GetWindowRect(m_hWnd, &g_rememberedRect);
  }
  zwdFrame::OnNcDestroy();
}

void zmvViewerFrame::OnExit() { DestroyWindow(); }

LRESULT zmvViewerFrame::OnGetMinMaxInfo(WPARAM, LPARAM lParam) {
  const LRESULT result = Default();
  // Room for the buttons above the content when the frame is made small.
  if (auto* info = reinterpret_cast<MINMAXINFO*>(lParam)) info->ptMinTrackSize.y += 20;
  return result;
}

// ---- The viewer -------------------------------------------------------------

AFX_BEGIN_MESSAGE_MAP(zmvLibraryViewer, zwdLayoutView)
AFX_ON_MESSAGE(zhpId::kMsgSetTopic, OnSetTopic)
AFX_ON_MESSAGE(zhpId::kMsgShowKind, OnShowKind)
AFX_ON_MESSAGE(zhpId::kMsgShowNamed, OnShowNamed)
AFX_ON_MESSAGE(zhpId::kMsgSetLink, OnSetLink)
AFX_ON_MESSAGE(zhpId::kMsgShowFaq, OnShowFaq)
AFX_ON_MESSAGE(zhpId::kMsgFormRemoved, OnFormRemoved)
AFX_ON_MESSAGE(ztr::kMsgInterviewOpening, OnStay)
AFX_ON_WM_SIZE()
AFX_ON_WM_MOVE()
AFX_ON_WM_ERASEBKGND()
AFX_ON_WM_CLOSE()
AFX_ON_MESSAGE(WM_WINDOWPOSCHANGING, OnPlaceChanging)
AFX_ON_COMMAND(zmvId::kCloseButton, OnClose)
AFX_ON_COMMAND(zmvId::kBack, OnBack)
AFX_ON_UPDATE_COMMAND_UI(zmvId::kBack, OnUpdateBack)
AFX_ON_COMMAND(zmvId::kContents, OnContents)
AFX_ON_COMMAND(zmvId::kPrint, OnPrint)
AFX_ON_COMMAND(zmvId::kSearch, OnSearch)
AFX_ON_UPDATE_COMMAND_UI(zmvId::kSearch, OnUpdateSearch)
AFX_ON_UPDATE_COMMAND_UI(zmvId::kPrint, OnUpdatePrint)
AFX_ON_COMMAND(zmvId::kFirstKindTab + zhpKind::kTaxHelp, OnTaxHelpTab)
AFX_ON_COMMAND(zmvId::kFirstKindTab + zhpKind::kProgram, OnProgramTab)
AFX_ON_COMMAND(zmvId::kFirstKindTab + zhpKind::kFaq, OnFaqTab)
AFX_ON_COMMAND(zmvId::kFirstKindTab + zhpKind::kInstructions, OnInstructionsTab)
AFX_ON_COMMAND_RANGE(zmvId::kFirstTitleTab, zmvId::kLastTitleTab, OnTitleTab)
AFX_ON_COMMAND(zmvId::kIndex, OnIndex)
AFX_ON_COMMAND_RANGE(zmvId::kFirstTitleItem, zmvId::kLastTitleItem, OnTitleItem)
AFX_ON_UPDATE_COMMAND_UI_RANGE(zmvId::kFirstTitleTab, zmvId::kLastTitleTab, OnUpdateTitleCommand)
AFX_ON_UPDATE_COMMAND_UI(zmvId::kIndex, OnUpdateTitleCommand)
AFX_ON_UPDATE_COMMAND_UI_RANGE(zmvId::kFirstTitleItem, zmvId::kLastTitleItem, OnUpdateTitleItem)
AFX_ON_COMMAND_RANGE(zmvId::kFirstHistory, zmvId::kLastHistory, OnHistory)
AFX_ON_UPDATE_COMMAND_UI_RANGE(zmvId::kFirstHistory, zmvId::kLastHistory, OnUpdateHistory)
AFX_END_MESSAGE_MAP()

zmvLibraryViewer::zmvLibraryViewer(ztfDocument* document) : zwdLayoutView(document, kLayout, zmvId::kContextMenu, nullptr, true), m_document(document) {
  zafTargetList* targets = document != nullptr ? document->GetTargets() : nullptr;
  m_target = targets != nullptr ? dynamic_cast<zhpMenu*>(targets->FindTarget(zhpMenu::kName)) : nullptr;
  m_store = m_target != nullptr ? m_target->AddUser() : nullptr;
  m_pane = std::make_unique<zmvHelpTextPane>(m_store);
  m_kit = std::make_unique<HelpWindowKit>(this);
  zbsStatus status = 0;
  // Without its bookmark target the window shows help all the same, with no bookmarks.
  m_bookmarkWindow = std::make_unique<ViewerBookmarkWindow>(this);
  (void)GetTargets().AddTarget(
      zbs::New<zmvBookmarks>(&status, m_bookmarkWindow.get(), document, zmvBookmarkFile::DefaultPath()).release());
  m_bookmarkTitles = std::make_unique<ViewerBookmarkTitles>(this);
  if (auto* bookmarks = dynamic_cast<zmvBookmarks*>(GetTargets().FindTarget(zmvBookmarks::kName)))
    bookmarks->SetTitles(m_bookmarkTitles.get());
}

zmvLibraryViewer::~zmvLibraryViewer() {
  // The bookmarks may outlive the title face they were given.
  if (auto* bookmarks = dynamic_cast<zmvBookmarks*>(GetTargets().FindTarget(zmvBookmarks::kName)))
    bookmarks->SetTitles(nullptr);
  // A view whose window outlived the viewer's (none normally) goes first.
  if (m_titleView != nullptr && m_titleView->GetSafeHwnd() != nullptr) m_titleView->DestroyWindow();
  // The notice names its holder here while it lives.
  CloseWaitNotice();
  if (zafApp* app = GetAppObject()) app->UnregisterWindow(this);
  if (m_target != nullptr) m_target->ReleaseUser();
  if (zhpGetHelpWindow() == m_hWnd || (m_hWnd == nullptr && zhpGetHelpWindow() == nullptr)) zhpSetHelpWindow(nullptr);
}

afxFrameWnd* zmvLibraryViewer::CreateFrame(int kind) {
  if (kind != kZafFramePopup) return zwdLayoutView::CreateFrame(kind);
  zbsStatus status = 0;
  return zbs::New<zmvViewerFrame>(&status, this).release();
}

bool zmvLibraryViewer::CreateAsChild(afxWnd* parent, const char* title, DWORD style, const RECT& rect, UINT id,
                                     const char* className) {
  // The layout's records make the buttons along the top, the tab strip and
  // its tabs while the window is created.
  if (!zwdLayoutView::CreateAsChild(parent, title, style | WS_CLIPCHILDREN, rect, id, className)) return false;
  if (m_tabs == nullptr || m_tabs->GetSafeHwnd() == nullptr) return false;
  // The close button near the top right corner, with its tip; a button that
  // cannot be made is left out (the frame closes the window as well). In a
  // window made wider or narrower than the layout it keeps its distance
  // from the right edge.
  const HINSTANCE module = afxGetResourceHandle();
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  m_close = std::make_unique<zwdBitmapPushButton>(zafResourceKey(zmvId::kCloseBitmap, module, zmvViewId::kButtonTable, module));
  if (m_close->CreateEx(0, "BUTTON", zafLoadText(zmvId::kCloseText).c_str(),
                        WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, ClosePlace(client.right), m_hWnd,
                        zmvId::kCloseButton))
    (void)AddFlyoverTool(m_close->m_hWnd, zmvId::kCloseTip, nullptr, kZwdAnyTool, 0, nullptr, kCloseTipDelay, nullptr,
                         nullptr);  // without a flyover owner the button goes without its tip
  else
    m_close.reset();
  SelectTab(zhpKind::kTaxHelp);
  if (!m_pane->Create(this, ContentRect())) return false;
  (void)MakeBackground();  // without a screen set the button face fills it
  LayoutBackground();
  UpdateButtons();
  if (zafApp* app = GetAppObject()) (void)app->RegisterWindow(this);  // unregistered, removed forms are not heard of
  zhpSetHelpWindow(m_hWnd);
  return true;
}

bool zmvLibraryViewer::OnLayoutRecord(const zwdLayoutRecord& record) {
  if (record.className == "MEDVIEW") {
    m_margins = RECT{record.x, record.y, record.cx, record.cy};
    return true;
  }
  if (record.className == "FRAMESIZE") return true;
  if (record.className == "TABBAR") {
    auto tabs = std::make_unique<zmvViewerTabControl>();
    // Made before its tabs: it takes its size from them once they are in.
    if (!tabs->Create(this, record.Rect(), record.id)) return false;
    m_tabs = std::move(tabs);
    return true;
  }
  if (record.className == "TABLOC") {
    if (m_tabs == nullptr) return false;
    const UINT tab = record.id;
    const bool kindTab = tab >= zmvId::kFirstKindTab && tab <= zmvId::kFirstKindTab + zhpKind::kFaq;
    // A title's tab only when the form set offers that title.
    const auto titleId = static_cast<std::uint16_t>(record.cx - zhpTitle::kTextOffset);
    if (!kindTab && (m_target == nullptr || m_target->GetTitles().MapTitleId(titleId) == 0)) return true;
    AddTab(tab, record.cx, record.cy);
    return true;
  }
  return zwdLayoutView::OnLayoutRecord(record);
}

void zmvLibraryViewer::OnButtonRecord(const zwdLayoutRecord& record) {
  // A picture button with its tip; one that cannot be made is left out.
  const HINSTANCE module = afxGetResourceHandle();
  auto button = std::make_unique<zwdBitmapPushButton>(
      zafResourceKey(record.cx, module, zmvViewId::kButtonTable, module));
  RECT place{record.x, record.y, record.x + kButtonWidth, record.y + kButtonHeight};
  (void)button->SizeToImage(&place);  // without its picture the button keeps the usual size
  if (!button->CreateEx(0, "BUTTON", record.text.c_str(), record.style | WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, place,
                        m_hWnd, record.id))
    return;
  if (record.cy != 0)
    (void)AddFlyoverTool(button->m_hWnd, record.cy, nullptr, kZwdAnyTool, 0, nullptr, kCloseTipDelay, nullptr,
                         nullptr);  // without a flyover owner the button goes without its tip
  m_buttons.push_back(std::move(button));
}

bool zmvLibraryViewer::OnLayoutLoaded() {
  if (m_tabs != nullptr && m_tabs->GetSafeHwnd() != nullptr) {
    m_tabs->Layout();
    m_tabs->SizeToTabs();
    const RECT content = ContentRect();
    ::SetWindowPos(m_tabs->m_hWnd, nullptr, content.right, content.top, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  AfterLayout();
  return false;  // the tab strip takes the focus once the window is made
}

LRESULT zmvLibraryViewer::OnPlaceChanging(WPARAM, LPARAM) {
  // The window goes with its frame at any size: the content area follows it,
  // so the help text scrolls to every line of a small window.
  return Default();
}

bool zmvLibraryViewer::OnCommand(WPARAM wParam, LPARAM lParam) { return zwdView::OnCommand(wParam, lParam); }

bool zmvLibraryViewer::PreTranslateMessage(MSG* msg) { return zwdView::PreTranslateMessage(msg); }

RECT zmvLibraryViewer::ContentRect() const {
  // Inside the layout's margins, clear of the bottom edge.
  RECT client{0, 0, m_layoutSize.cx, m_layoutSize.cy};
  if (m_hWnd != nullptr) ::GetClientRect(m_hWnd, &client);
  const LONG left = m_margins.left + 1, top = m_margins.top + 1;
  return RECT{left, top, std::max<LONG>(left, client.right - m_margins.right),
              std::max<LONG>(top, client.bottom - m_margins.bottom - kContentBottom)};
}

RECT zmvLibraryViewer::ClosePlace(int width) const {
  RECT place = kClosePlace;
  ::OffsetRect(&place, width - m_layoutSize.cx, 0);
  // A window narrower than the layout does not push it over the buttons
  // along the top: it stays a gap right of the last of them.
  LONG clear = 0;
  for (const auto& button : m_buttons) {
    if (button->GetSafeHwnd() == nullptr) continue;
    RECT r;
    ::GetWindowRect(button->m_hWnd, &r);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    clear = std::max(clear, r.right + kCloseGap);
  }
  if (place.left < clear) ::OffsetRect(&place, clear - place.left, 0);
  return place;
}

void zmvLibraryViewer::OnSize(UINT, int cx, int) {
  const RECT r = ContentRect();
  // The close button moves by the change of the window's width.
  if (m_close != nullptr && m_close->GetSafeHwnd() != nullptr) {
    const RECT place = ClosePlace(cx);
    ::SetWindowPos(m_close->m_hWnd, nullptr, place.left, place.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (m_tabs != nullptr && m_tabs->GetSafeHwnd() != nullptr)
    ::SetWindowPos(m_tabs->m_hWnd, nullptr, r.right, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (m_pane != nullptr && m_pane->m_hWnd != nullptr)
    ::MoveWindow(m_pane->m_hWnd, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
  if (m_titleView != nullptr && m_titleView->GetSafeHwnd() != nullptr)
    ::MoveWindow(m_titleView->m_hWnd, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
  // The panel and its shadow follow the content.
  LayoutBackground();
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void zmvLibraryViewer::OnMove(int, int) {
  Default();
  LayoutBackground();
}

bool zmvParseColour(const std::string& text, COLORREF* colour) {
  int parts[3] = {};
  std::size_t at = 0;
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      if (at >= text.size() || text[at] != ',') return false;
      ++at;
    }
    const std::size_t start = at;
    int value = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - start < 3) value = value * 10 + (text[at++] - '0');
    if (at == start || value > 255) return false;
    parts[i] = value;
  }
  if (at != text.size()) return false;
  *colour = RGB(parts[0], parts[1], parts[2]);
  return true;
}

bool zmvLibraryViewer::MakeBackground() {
  if (m_hasBackground) return true;
  const ztrScreenResources* set = ztrScreenResources::Get();
  const zafResourceKey* background = set != nullptr ? set->GetViewerBackgroundKey() : nullptr;
  int width = 0, height = 0;
  if (background == nullptr || !background->GetSize(&width, &height) || width <= 0 || height <= 0) return false;
  m_background.SetOwner(m_hWnd);
  // The children paint themselves (the viewer clips them out as well); a
  // control not listed is clipped by the window all the same.
  for (const UINT id : {zmvId::kTabs, zmvId::kPane, zmvId::kTitleView, zmvId::kCloseButton})
    (void)m_background.EnsureBitmap(id);
  for (const auto& button : m_buttons) (void)m_background.EnsureBitmap(static_cast<UINT>(button->GetDlgCtrlID()));
  m_tile.SetTileImage(zafResourceKey(background->bitmapId, background->bitmapModule, zmvViewId::kWholePictureTable,
                                     afxGetResourceHandle()));
  if (m_background.AddChild(&m_tile, false) != 0) return false;
  COLORREF edge = RGB(75, 75, 72);
  (void)zmvParseColour(zafLoadText(zmvId::kPanelColour), &edge);  // an unreadable colour keeps the usual one
  m_panel.GetHorizontalLine().SetColor(edge);
  m_panel.GetVerticalLine().SetColor(edge);
  m_panelShadow = zafResourceKey(zmvId::kPanelShadow, background->bitmapModule, zmvId::kPanelShadow,
                                 background->bitmapModule);
  m_hasBackground = true;
  return true;
}

void zmvLibraryViewer::LayoutBackground() {
  if (!m_hasBackground || m_hWnd == nullptr) return;
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  m_background.SetRect(client);
  m_tile.SetRect(client);
  // The panel goes around the content shown: the title view while a title
  // is shown, else the help-text pane.
  HWND content = nullptr;
  if (m_titleShown && m_titleView != nullptr && m_titleView->GetSafeHwnd() != nullptr)
    content = m_titleView->m_hWnd;
  else if (m_pane != nullptr && m_pane->m_hWnd != nullptr)
    content = m_pane->m_hWnd;
  if (content != nullptr && ::IsWindowVisible(content)) {
    if (m_panel.GetParent() != &m_tile) (void)m_tile.AddChild(&m_panel, false);  // refuses only a null item
    if (m_panel.Setup(content, m_panelShadow)) return;
  }
  m_tile.RemoveChild(m_panel.GetKey());  // no content or no shadow pieces: the tile alone
}

BOOL zmvLibraryViewer::OnEraseBkgnd(HDC dc) {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  if (!m_hasBackground) {
    // A screen set that came after the window: the background from now on.
    if (!MakeBackground()) {
      ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_BTNFACE));
      return 1;
    }
    LayoutBackground();
  }
  m_background.DrawInto(afxDC::FromHandle(dc), client);
  return 1;
}

bool zmvLibraryViewer::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
  // The title view shown is offered every command first.
  if (m_titleShown && m_titleView != nullptr && m_titleView->OnCmdMsg(id, code, extra, handlerInfo)) return true;
  return zwdLayoutView::OnCmdMsg(id, code, extra, handlerInfo);
}

HWND zmvLibraryViewer::ParentFrame() const { return m_hWnd != nullptr ? ::GetParent(m_hWnd) : nullptr; }

void zmvLibraryViewer::CloseFrame() {
  HWND frame = ParentFrame();
  if (frame != nullptr) ::SendMessage(frame, WM_COMMAND, zmvId::kExit, 0);
}

void zmvLibraryViewer::OnClose() { CloseFrame(); }

void zmvLibraryViewer::AddTab(UINT tabId, std::uint16_t textId, std::uint16_t tipId) {
  // A tab that cannot be kept is left out; the window goes on without it.
  (void)m_tabs->AddTextTab(tabId, zafLoadText(textId), tipId);
}

void zmvLibraryViewer::SelectTabId(UINT tabId) {
  if (m_tabs == nullptr || m_tabs->GetSafeHwnd() == nullptr) return;
  if (tabId == kNoTab) {
    m_tabs->SelectNoTab();
    m_tab = kNoTab;
    return;
  }
  m_tabs->SelectTab(tabId);
  if (m_tabs->GetCurrentTabId() == tabId) m_tab = tabId;
}

void zmvLibraryViewer::OnTaxHelpTab() { ReturnToKind(zhpKind::kTaxHelp); }
void zmvLibraryViewer::OnProgramTab() { ReturnToKind(zhpKind::kProgram); }
void zmvLibraryViewer::OnFaqTab() { ReturnToKind(zhpKind::kFaq); }
void zmvLibraryViewer::OnInstructionsTab() { ReturnToKind(zhpKind::kInstructions); }

LRESULT zmvLibraryViewer::OnSetTopic(WPARAM, LPARAM lParam) {
  const auto* position = reinterpret_cast<const zhpPosition*>(lParam);
  m_form = position != nullptr ? position->form : nullptr;
  m_key = position != nullptr ? position->key : zbsId8();
  m_pane->SetFormField(m_form, m_key);
  return 1;
}

LRESULT zmvLibraryViewer::OnSetLink(WPARAM, LPARAM lParam) {
  m_pane->SetLink(reinterpret_cast<ztfDataObject*>(lParam));
  return 1;
}

LRESULT zmvLibraryViewer::OnShowKind(WPARAM wParam, LPARAM) {
  const auto kind = static_cast<std::uint16_t>(wParam);
  if (HWND frame = ParentFrame()) ::BringWindowToTop(frame);
  if (kind >= zhpKind::kFirstTitle) {
    const std::uint16_t id = zhpTitleTable::MapTitleAlias(kind);
    return ShowTitleTopic(id, FindFieldTopic(id).c_str(), true);
  }
  return ShowHelpKind(kind, nullptr, nullptr);
}

LRESULT zmvLibraryViewer::OnShowNamed(WPARAM wParam, LPARAM lParam) {
  const auto kind = static_cast<std::uint16_t>(wParam);
  if (HWND frame = ParentFrame()) ::BringWindowToTop(frame);
  if (kind >= zhpKind::kFirstTitle) return ShowTitleTopic(kind, reinterpret_cast<const char*>(lParam), true);
  return ShowHelpKind(kind, reinterpret_cast<const char*>(lParam), nullptr);
}

LRESULT zmvLibraryViewer::OnShowFaq(WPARAM, LPARAM lParam) {
  if (HWND frame = ParentFrame()) ::BringWindowToTop(frame);
  return ShowHelpKind(zhpKind::kFaq, nullptr, reinterpret_cast<const zmvLinkAction*>(lParam));
}

LRESULT zmvLibraryViewer::OnStay(WPARAM, LPARAM) { return 1; }

LRESULT zmvLibraryViewer::OnFormRemoved(WPARAM, LPARAM lParam) {
  auto* form = reinterpret_cast<ztfForm*>(lParam);
  bool inUse = form != nullptr && form == m_form;
  // A place of the history or a bookmark kept by that form's name would
  // show another form's help once it is gone: the window closes.
  auto names = [&](const zmvLocatorList& list) {
    for (std::uint16_t i = 0; !inUse && form != nullptr && i < list.GetCount(); ++i) {
      const auto* entry = dynamic_cast<const zmvPersistentLocator*>(list.GetAt(i));
      const auto* action = entry != nullptr ? dynamic_cast<const zmvFormHelpAction*>(entry->GetAttached()) : nullptr;
      if (action == nullptr || action->GetTopic().GetLength() != 0 || m_document == nullptr) continue;
      zbsStatus status = 0;
      inUse = action->ResolveForm(&status, m_document->GetFormSet()) == form;
    }
  };
  names(m_history);
  if (auto* bookmarks = dynamic_cast<zmvBookmarks*>(GetTargets().FindTarget(zmvBookmarks::kName)))
    names(bookmarks->GetList());
  if (inUse) zhpCloseHelpWindow();
  return 1;
}

void zmvLibraryViewer::UpdateButtons() {
  // Back while there is a place to go back to; Search while the help
  // target has a form set; Print while the pane shows a text.
  if (m_hWnd == nullptr) return;
  if (HWND back = ::GetDlgItem(m_hWnd, zmvId::kBack)) ::EnableWindow(back, m_history.GetCount() > 1);
  if (HWND search = ::GetDlgItem(m_hWnd, zmvId::kSearch)) ::EnableWindow(search, CanSearch());
  if (HWND print = ::GetDlgItem(m_hWnd, zmvId::kPrint)) ::EnableWindow(print, CanPrint());
}

zbsStatus zmvLibraryViewer::AddHistory(std::unique_ptr<zmvTopicLocator> entry) {
  if (entry == nullptr) return zmv::kNoPlace;
  zmvTopicLocator* added = entry.get();
  const std::uint16_t before = m_history.GetCount();
  const zbsStatus status = m_history.Add(std::move(entry), false);
  // A place that merged into the newest entry leaves that entry the last added.
  m_lastAdded = status == 0 && m_history.GetCount() > before ? added : m_history.GetAt(0);
  UpdateButtons();
  return status;
}

zbsStatus zmvLibraryViewer::ShowHelpKind(std::uint16_t kind, const char* topic, const zmvLinkAction* action) {
  // The place being left keeps the position the user scrolled to.
  if (m_lastAdded != nullptr && m_history.GetAt(0) == m_lastAdded)
    m_lastAdded->scroll = m_pane->GetTextWindow().GetScrollPosition();
  if (m_pane == nullptr || m_pane->m_hWnd == nullptr) return zmv::kNoPlace;
  kind = static_cast<std::uint16_t>(kind & ~0x10);
  if (kind == zhpKind::kCurrent) kind = m_kind;
  if (m_target == nullptr) return zmv::kNoPlace;
  std::uint16_t keyword = 0;
  switch (kind) {
    case zhpKind::kTaxHelp: keyword = zhpId::kKeyTaxHelp; break;
    case zhpKind::kInstructions: keyword = zhpId::kKeyInstructions; break;
    case zhpKind::kProgram:
    case zhpKind::kContents: keyword = zhpId::kKeyProgram; break;
    case zhpKind::kFaq: keyword = zhpId::kKeyFaq; break;
    default: break;
  }
  if (kind == zhpKind::kContents) kind = zhpKind::kProgram;
  zbsStatus status = 0;
  ztfDataObject* link = action == nullptr && keyword != 0 ? m_target->FindHelpLink(&status, keyword) : nullptr;
  if (status != 0) return status;
  // A screen link names its topic (Program Help's contents).
  if ((topic == nullptr || *topic == '\0') && link != nullptr && link->GetTypeId() == ztfDataValueObject::kClassId)
    topic = static_cast<ztfDataValueObject*>(link)->GetValue().GetText();
  const bool named = topic != nullptr && *topic != '\0';
  // A named topic or an action needs no link of its kind: the store finds it by its name.
  if (link == nullptr && action == nullptr && !named) return zmv::kNoHelp;
  std::string caption;
  if (action != nullptr) {
    caption = Trimmed(zafLoadText(zmvId::kFaqCaption).c_str());
    std::unique_ptr<zmvLinkAction> copy = zmvCloneAction(&status, action);
    if (status != 0) return status;
    m_pane->SetAction(std::move(copy));
  } else {
    if (link != nullptr) {
      caption = link->GetName().GetText();
      caption.erase(std::remove(caption.begin(), caption.end(), '&'), caption.end());
    } else {
      caption = Trimmed(zafLoadText(static_cast<std::uint16_t>(zhpId::kHistoryNames + kind)).c_str());
    }
    m_pane->SetLink(link);
    if (named) {
      m_pane->SetText(topic);
    } else {
      m_pane->SetFormField(m_form, m_key);
    }
  }
  if (HWND frame = ParentFrame()) ::SetWindowText(frame, caption.c_str());
  m_pane->SetKind(kind);
  status = m_pane->Load();
  if (status != 0) return status;
  m_kind = kind;
  // The place joins the history.
  std::unique_ptr<zmvAttachedObject> attached;
  if (action != nullptr && kind == zhpKind::kFaq) {
    std::unique_ptr<zmvLinkAction> copy = zmvCloneAction(&status, action);
    if (status == 0 && copy == nullptr) status = zbs::kNoMemory;
    if (status == 0) attached = zbs::New<zmvLinkHolder>(&status, std::move(copy));
  } else {
    char key[zbsId8::kSize + 1] = {};
    m_key.GetText(key);
    attached = zbs::New<zmvFormHelpAction>(&status, &status, kind, named ? topic : nullptr, named ? nullptr : m_form,
                                           named ? nullptr : key);
  }
  if (status != 0) return status;
  ShowTitleFace(false);
  auto entry = zbs::New<zmvPersistentLocator>(&status, std::move(attached));
  if (entry == nullptr) return status;
  std::string name = Trimmed(zafLoadText(static_cast<std::uint16_t>(zhpId::kHistoryNames + kind)).c_str());
  if (!m_pane->GetTopicTitle().empty()) name += " - " + zmvCutToChars(m_pane->GetTopicTitle(), kNameChars);
  if ((status = entry->name.SetText(name.c_str())) != 0) return status;
  if ((status = AddHistory(std::move(entry))) != 0) return status;
  ::ShowWindow(m_pane->m_hWnd, SW_SHOW);
  SelectTab(kind);
  ::SetFocus(m_pane->m_hWnd);
  return 0;
}

void zmvLibraryViewer::ShowEntry(zmvTopicLocator* entry) {
  const auto* persistent = dynamic_cast<const zmvPersistentLocator*>(entry);
  const zmvAttachedObject* attached = persistent != nullptr ? persistent->GetAttached() : nullptr;
  if (attached == nullptr && entry->titleId != 0) {
    (void)ShowPlace(*entry);  // a place that cannot be shown keeps the one shown
    return;
  }
  if (attached == nullptr) return;
  const int scroll = entry->scroll;
  if (attached->Kind() == zmvAttachedObject::kLinkHolder) {
    const zmvLinkAction* action = static_cast<const zmvLinkHolder*>(attached)->GetAction();
    if (ShowHelpKind(zhpKind::kFaq, nullptr, action) != 0) return;
  } else {
    const auto* help = static_cast<const zmvFormHelpAction*>(attached);
    if (help->GetTopic().GetLength() == 0) {
      zbsStatus status = 0;
      ztfForm* form = m_document != nullptr ? help->ResolveForm(&status, m_document->GetFormSet()) : nullptr;
      if (form != nullptr) {
        m_form = form;
        m_key = help->GetKey();
      }
    }
    const std::string topic = help->GetTopic().GetText();
    if (ShowHelpKind(help->HelpKind(), topic.empty() ? nullptr : topic.c_str(), nullptr) != 0) return;
  }
  m_pane->GetTextWindow().ScrollTo(scroll);
  if (m_history.GetAt(0) != nullptr) m_history.GetAt(0)->scroll = scroll;
}

void zmvLibraryViewer::ReturnToKind(std::uint16_t kind) {
  for (std::uint16_t i = 0; i < m_history.GetCount(); ++i) {
    const auto* entry = dynamic_cast<const zmvPersistentLocator*>(m_history.GetAt(i));
    if (entry != nullptr && entry->GetAttached() != nullptr && entry->GetAttached()->HelpKind() == kind) {
      ShowEntry(m_history.GetAt(i));
      return;
    }
  }
  if (m_form != nullptr) {
    m_pane->SetFormField(m_form, m_key);
    if (ShowHelpKind(kind, nullptr, nullptr) == 0) return;
  } else if (m_target != nullptr && m_target->OpenHelp(kind, nullptr, nullptr) == 0) {
    return;
  }
  // No FAQ for the form shown: the whole list of questions and answers.
  if (kind == zhpKind::kFaq && ShowHelpKind(kind, kAllFaqTopic, nullptr) == 0) return;
  // Nothing of that kind: the tab shows what is still shown.
  if (m_titleShown) {
    SelectTitleTab(GetTitleId());
  } else {
    SelectTab(m_kind);
  }
}

void zmvLibraryViewer::GoBack() {
  if (m_history.GetCount() <= 1) {
    CloseFrame();
    return;
  }
  // The place shown goes; the one before it is shown again and becomes the
  // newest place.
  std::unique_ptr<zmvTopicLocator> shown = m_history.RemoveNewest();
  m_lastAdded = nullptr;
  std::unique_ptr<zmvTopicLocator> before = m_history.RemoveNewest();
  UpdateButtons();
  if (before == nullptr) return;
  ShowEntry(before.get());
}

void zmvLibraryViewer::OnBack() { GoBack(); }
void zmvLibraryViewer::OnUpdateBack(afxCmdUI* ui) { ui->Enable(m_history.GetCount() > 1); }
void zmvLibraryViewer::OnContents() {
  if (m_titleShown && m_titleView != nullptr) {
    (void)m_titleView->GoHome(true);  // a title without contents stays where it is
    return;
  }
  (void)ShowHelpKind(zhpKind::kProgram, "Scr30100", nullptr);  // the tab stays on failure
}
void zmvLibraryViewer::OnPrint() {
  if (m_titleShown && m_titleView != nullptr) {
    ::SendMessage(m_titleView->m_hWnd, WM_COMMAND, zmvViewId::kPrintTopic, 0);
    ::SetFocus(m_titleView->m_hWnd);
    return;
  }
  (void)PrintPane();  // a print that fails says so in its own messages
}
void zmvLibraryViewer::OnSearch() {
  if (m_titleShown) {
    (void)OpenTitleSearch();  // a search window that cannot be made stays away
    return;
  }
  if (m_target != nullptr) (void)m_target->OpenTopicsPane();  // a pane that cannot be made stays away
}
void zmvLibraryViewer::OnUpdateSearch(afxCmdUI* ui) { ui->Enable(CanSearch()); }
void zmvLibraryViewer::OnUpdatePrint(afxCmdUI* ui) { ui->Enable(CanPrint()); }

bool zmvLibraryViewer::CanSearch() const {
  // A title's search is its view's; the help texts' is the Help Topics pane.
  if (m_titleShown) return GetTitleView() != nullptr;
  return m_target != nullptr && m_target->IsBound();
}

bool zmvLibraryViewer::CanPrint() const {
  // A title's topic prints through its view.
  if (m_titleShown) {
    zmvTopicLocator shown;
    return GetTitleView() != nullptr && GetTitleView()->GetCurrentLocator(&shown) == 0;
  }
  const zwdTextContext* layout = m_pane != nullptr ? m_pane->GetTextWindow().GetLayout() : nullptr;
  return layout != nullptr && layout->GetSource() != nullptr && layout->GetSource()->GetCount() != 0;
}

zbsStatus zmvLibraryViewer::PrintPane() {
  if (!CanPrint()) return zmv::kNoPlace;
  std::unique_ptr<ztfObjectList> text = m_pane->GetTextWindow().GetLayout()->GetSource()->Clone();
  if (text == nullptr) return zbs::kNoMemory;
  afxFrameWnd* frame = GetSafeHwnd() != nullptr ? GetParentFrame() : nullptr;
  const std::string title = frame != nullptr ? frame->GetWindowText() : std::string();
  zbsStatus status = 0;
  zbsString caption(&status, title.c_str());
  if (status != 0) return status;
  zflFormsPrintSession session(std::move(text), kPrintDialog, kPrintAnimation, kPrintFrames);
  session.SetTitle(&caption);
  // The document (and the PDF file) is named after the topic shown.
  const std::string topic = m_pane->GetTopicTitle().empty() ? title : m_pane->GetTopicTitle();
  status = session.Print(topic.c_str(), GetSafeHwnd());
  if (status == 0) zhpOfferPrintedTopic(session.GetPrintedFile(), this);
  if (m_pane->m_hWnd != nullptr) ::SetFocus(m_pane->m_hWnd);
  return status;
}

// ---- The title face ----------------------------------------------------------

zmvLibraryView* zmvLibraryViewer::GetTitleView() const { return dynamic_cast<zmvLibraryView*>(m_titleView); }

std::uint16_t zmvLibraryViewer::GetTitleId() const { return m_titleRef != nullptr ? m_titleRef->GetTitleId() : 0; }

int zmvLibraryViewer::DefaultMagnification() {
  HDC screen = ::GetDC(nullptr);
  const int perInch = screen != nullptr ? ::GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen != nullptr) ::ReleaseDC(nullptr, screen);
  return perInch <= 96 ? 100 : 72;
}

void zmvLibraryViewer::BeginWait() {
  if (m_waits++ != 0) return;
  BeginWaitCursor();
  // Without the notice the wait cursor alone shows the wait.
  auto* notice =
      zbs::New<zwdAnimatedDialog>(nullptr, zmvId::kWaitTemplate, zmvId::kWaitAnimation, zmvId::kWaitFrames, this, false)
          .release();
  if (notice == nullptr) return;
  if (!notice->CreateModeless(&m_waitNotice, this)) {
    delete notice;
    m_waitNotice = nullptr;
    return;
  }
  // The work that follows keeps the message loop from painting: shown and
  // drawn at once, the focus left where it is. The notice does not take
  // the mouse: a capture held across the work left the window's later
  // places depending on when the notice went.
  HWND window = m_waitNotice->GetSafeHwnd();
  ::ShowWindow(window, SW_SHOWNA);
  ::UpdateWindow(window);
}

void zmvLibraryViewer::EndWait() {
  if (m_waits == 0 || --m_waits != 0) return;
  CloseWaitNotice();
  EndWaitCursor();
}

void zmvLibraryViewer::CloseWaitNotice() {
  if (m_waitNotice == nullptr) return;
  m_waitNotice->DestroyWindow();  // the notice deletes itself and clears its holder
  m_waitNotice = nullptr;
}

zbsStatus zmvLibraryViewer::OpenTitleSearch() {
  zmvLibraryView* view = m_titleShown ? GetTitleView() : nullptr;
  return view != nullptr ? zmvOpenSearch(view) : zmv::kNoPlace;
}

void zmvLibraryViewer::SelectTitleTab(std::uint16_t id) {
  const std::uint16_t main = zhpTitleTable::MapTitleAlias(id);
  // The index has no tab: while it is shown, no tab is chosen.
  SelectTabId(main == zhpTitle::kIndex ? kNoTab : main + zhpTitle::kTabOffset);
}

std::string zmvLibraryViewer::FindFieldTopic(std::uint16_t id) const {
  ztfFormSetBase* set = m_store != nullptr ? m_store->GetFormSet() : nullptr;
  if (m_form == nullptr || m_key.IsBlank() || set == nullptr || m_form->GetDefinition() == nullptr || m_target == nullptr)
    return {};
  zbsStatus status = 0;
  const std::uint16_t field = m_form->FindFieldNumber(m_key, &status);
  if (status != 0 || field == 0) return {};
  const std::string base = zafLoadText(m_target->GetTitles().MapTitleId(zhpTitleTable::MapTitleAlias(id)));
  zfdHelpTopics topics(set->GetFormDefinition(), base.c_str());
  zbsString context;
  if (topics.GetFieldHelpText(m_form->GetDefinition(), field, context) != 0 || context.GetText() == nullptr) return {};
  return context.GetText();
}

void zmvLibraryViewer::ShowTitleFace(bool shown) {
  m_titleShown = shown && m_titleView != nullptr;
  if (m_titleView != nullptr && m_titleView->GetSafeHwnd() != nullptr) {
    if (m_titleShown) {
      const RECT r = ContentRect();
      ::SetWindowPos(m_titleView->m_hWnd, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_SHOWWINDOW);
      // A view kept at its layout's size in a narrow window stays under the tabs.
      if (m_tabs != nullptr && m_tabs->GetSafeHwnd() != nullptr)
        ::SetWindowPos(m_tabs->m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    } else {
      ::ShowWindow(m_titleView->m_hWnd, SW_HIDE);
    }
  }
  if (m_pane != nullptr && m_pane->m_hWnd != nullptr) ::ShowWindow(m_pane->m_hWnd, m_titleShown ? SW_HIDE : SW_SHOW);
  LayoutBackground();
  if (m_titleShown) {
    m_titleView->Relayout();
    if (zmvLibraryView* view = GetTitleView()) view->UpdateButtonStates();
  }
  UpdateButtons();
}

void zmvLibraryViewer::ReportDamagedTitle(std::uint16_t id, zbsStatus status) {
  const std::string name = WithoutMnemonic(zafLoadText(static_cast<std::uint16_t>(id + zhpTitle::kTextOffset)));
  const bool notOpened = status == zhp::kTitleNotFound || status == zhp::kTitleReadFailed;
  // The title's name is put in the message as a text, never read as a format.
  std::string text = zafLoadText(notOpened ? zhpTitle::kNotOpened : zhpTitle::kDamaged);
  if (const std::size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, name);
  zafMessageBox box(text, MB_OK | MB_ICONEXCLAMATION);
  (void)box.DoModal(this);  // OK is its only answer
}

zbsStatus zmvLibraryViewer::OpenTitleView(std::uint16_t id) {
  id = zhpTitleTable::MapTitleAlias(id);
  if (m_titleView != nullptr && GetTitleId() == id) return 0;
  if (m_target == nullptr || m_hWnd == nullptr) return zmv::kNoPlace;
  const std::uint16_t mapped = m_target->GetTitles().MapTitleId(id);
  if (mapped == 0) return zmv::kNoTitleFile;
  std::string path;
  zbsStatus status = zhpLocateTitle(mapped, m_hWnd, false, &path);
  if (status != 0) return status;
  // The new title and its view are made before the old ones go, so that a
  // title that cannot be shown leaves the one shown as it was.
  auto ref = zbs::New<zmvViewerTitleRef>(&status, &status, m_kit.get(), path.c_str(), id);
  if (ref == nullptr || status != 0) {
    if (status != zbs::kNoMemory) ReportDamagedTitle(id, status);
    return status != 0 ? status : zbs::kNoMemory;
  }
  // The new view takes the slot while it lives; the old one goes once the
  // new one stands.
  zmvViewerView* old = m_titleView;
  zmvViewerView* view = m_kit->CreateLibraryView(&status, &m_titleView, m_document, ref.get(),
                                                 static_cast<std::uint16_t>(id + zhpTitle::kLayoutOffset), this);
  if (view == nullptr || status != 0) {
    delete view;
    m_titleView = old;
    return status != 0 ? status : zbs::kNoMemory;
  }
  const RECT r = ContentRect();
  if (!view->Create(m_hWnd, r, zmvId::kTitleView) || m_titleView != view) {
    // The failed view deleted itself with its window.
    m_titleView = old;
    ReportDamagedTitle(id);
    return zmv::kNoPlace;
  }
  ::ShowWindow(view->m_hWnd, SW_HIDE);
  // The old view records the place it leaves as it goes.
  if (old != nullptr && old->GetSafeHwnd() != nullptr) old->DestroyWindow();
  m_titleRef = std::move(ref);
  m_titleRef->SetView(view);
  return 0;
}

zbsStatus zmvLibraryViewer::ShowTitleAt(std::uint16_t id, const char* name, const zmvTopicLocator* place) {
  id = zhpTitleTable::MapTitleAlias(id);
  const bool isNew = m_titleView == nullptr || GetTitleId() != id;
  auto* current = GetTitleView();
  // A new title takes the magnification of the one shown before it.
  zmvDisplay* before = current != nullptr && current->GetMainPane() != nullptr ? current->GetMainPane()->GetDisplay()
                                                                               : nullptr;
  const int percent = before != nullptr ? before->GetMagnifier() : DefaultMagnification();
  BeginWait();
  zbsStatus status = isNew ? OpenTitleView(id) : zbsStatus{0};
  zmvLibraryView* view = GetTitleView();
  if (status == 0 && view == nullptr) status = zmv::kNoPlace;
  if (status == 0 && isNew) (void)view->SetPanesMagnifier(percent);  // a pane keeps 100 % when it cannot change
  bool shown = false;
  if (status == 0) {
    zmvTopicLocator target;
    bool found = false;
    if (place != nullptr) {
      target.address = place->address;
      target.topicAddress = place->topicAddress;
      target.scroll = place->scroll;
      found = true;
    } else if (name != nullptr && *name != '\0') {
      found = m_titleRef->FromContextString(&target, name) == 0;
    }
    if (found) {
      target.title = m_titleRef->GetTitle() != nullptr ? m_titleRef->GetTitle()->GetHandle() : 0;
      target.titleId = id;
      shown = view->GoTo(target, true, true) == 0;
    }
    zmvTopicLocator there;
    if (!shown && view->GetCurrentLocator(&there) != 0) status = view->GoHome(true);
    // The place shown is the history's newest, also when the view showed it
    // already (going there recorded nothing).
    if (status == 0) (void)view->RecordHistory(false);  // a history that cannot keep it still shows it
  }
  if (status == 0) {
    ShowTitleFace(true);
    SelectTitleTab(id);
    if (view->GetMainPane() != nullptr && view->GetMainPane()->GetSafeHwnd() != nullptr)
      ::SetFocus(view->GetMainPane()->m_hWnd);
  } else {
    SelectTabId(m_tab);
  }
  EndWait();
  return status;
}

zbsStatus zmvLibraryViewer::ShowTitleTopic(std::uint16_t id, const char* name, bool openTitle) {
  id = zhpTitleTable::MapTitleAlias(id);
  if (m_target == nullptr) return zmv::kNoPlace;
  if (openTitle) {
    std::string path;
    const std::uint16_t mapped = m_target->GetTitles().MapTitleId(id);
    if (mapped == 0) return zmv::kNoTitleFile;
    const zbsStatus status = zhpLocateTitle(mapped, m_hWnd, true, &path);
    if (status != 0) {
      SelectTabId(m_tab);
      return status;
    }
  }
  return ShowTitleAt(id, name, nullptr);
}

zbsStatus zmvLibraryViewer::ShowTitleTopic(std::uint16_t titleId, const char* context) {
  return ShowTitleTopic(titleId, context, true);
}

zbsStatus zmvLibraryViewer::ShowPlace(const zmvTopicLocator& place) {
  if (place.titleId == 0) return zmv::kNoPlace;
  return ShowTitleAt(place.titleId, nullptr, &place);
}

zbsStatus zmvLibraryViewer::ShowTitle(std::uint16_t id) {
  id = zhpTitleTable::MapTitleAlias(id);
  if (m_target == nullptr) return zmv::kNoPlace;
  std::string path;
  const std::uint16_t mapped = m_target->GetTitles().MapTitleId(id);
  zbsStatus status = mapped != 0 ? zhpLocateTitle(mapped, m_hWnd, true, &path) : zmv::kNoTitleFile;
  if (status != 0) {
    SelectTabId(m_tab);
    return status;
  }
  if (HWND frame = ParentFrame()) ::BringWindowToTop(frame);
  if (m_titleView != nullptr && GetTitleId() == id) {
    // The title shown already: it comes to the front at its place.
    return ShowTitleAt(id, nullptr, nullptr);
  }
  // The place the title showed last, else the current field's topic.
  for (std::uint16_t i = 0; i < m_history.GetCount(); ++i) {
    const zmvTopicLocator* entry = m_history.GetAt(i);
    const auto* persistent = dynamic_cast<const zmvPersistentLocator*>(entry);
    if (entry->titleId == id && (persistent == nullptr || persistent->GetAttached() == nullptr))
      return ShowPlace(*entry);
  }
  return ShowTitleAt(id, FindFieldTopic(id).c_str(), nullptr);
}

zbsStatus zmvLibraryViewer::AddTitleHistory(std::unique_ptr<zmvTopicLocator> place, bool leaving) {
  if (place == nullptr) return zmv::kNoPlace;
  const zbsStatus status = m_history.Add(std::move(place), leaving);
  UpdateButtons();
  return status;
}

void zmvLibraryViewer::PlayClip(const std::string& clip, const RECT& hotspot) {
  zmvVideoDialog dialog(this, clip, hotspot);
  (void)dialog.DoModal();  // the clip's dialog ends as the user closes it
}

void zmvLibraryViewer::OnTitleTab(UINT id) {
  (void)ShowTitle(static_cast<std::uint16_t>(id - zhpTitle::kTabOffset));  // a title that fails keeps its tab
}

void zmvLibraryViewer::OnIndex() { (void)ShowTitle(zhpTitle::kIndex); }  // as above

void zmvLibraryViewer::OnTitleItem(UINT id) {
  const std::vector<std::uint16_t>* listed = m_target != nullptr ? &m_target->GetTitles().GetListed() : nullptr;
  const std::size_t at = id - zmvId::kFirstTitleItem;
  if (listed != nullptr && at < listed->size()) (void)ShowTitle((*listed)[at]);  // as above
}

void zmvLibraryViewer::OnUpdateTitleCommand(afxCmdUI* ui) {
  const zhpTitleTable* titles = m_target != nullptr ? &m_target->GetTitles() : nullptr;
  const std::uint16_t id =
      ui->m_nID == zmvId::kIndex ? zhpTitle::kIndex : static_cast<std::uint16_t>(ui->m_nID - zhpTitle::kTabOffset);
  ui->Enable(titles != nullptr && titles->MapTitleId(zhpTitleTable::MapTitleAlias(id)) != 0);
}

void zmvLibraryViewer::OnUpdateTitleItem(afxCmdUI* ui) {
  // The File menu shows the titles as the Help menu does.
  if (m_target != nullptr) {
    m_target->OnUpdateTitles(ui);
  } else {
    ui->Enable(false);
  }
}

std::string zmvHistoryMenuText(const zbsString& name) {
  const std::string text = zmvMenuName(name.GetText(), kNameChars);
  std::string shown;
  for (const char c : text) {
    if (c == '&') shown += '&';
    shown += c;
  }
  return shown;
}

void zmvLibraryViewer::OnUpdateHistory(afxCmdUI* ui) {
  auto* items = dynamic_cast<afxMenuItems*>(ui->m_pMenu);
  const UINT count = std::min<UINT>(m_history.GetCount(), zmvId::kLastHistory - zmvId::kFirstHistory + 1);
  const UINT at = ui->m_nID - zmvId::kFirstHistory;
  // Items after the placeholder were put in with it.
  if (items == nullptr || ui->m_nID != zmvId::kFirstHistory) {
    ui->Enable(at < count);
    return;
  }
  HMENU menu = items->GetMenuHandle();
  for (UINT id = zmvId::kFirstHistory + 1; id <= zmvId::kLastHistory; ++id)
    (void)::DeleteMenu(menu, id, MF_BYCOMMAND);  // an id not in the menu is nothing to take out
  if (count == 0) {
    ui->SetCheck(0);
    ui->Enable(false);
    ui->m_nIndexMax = items->GetItemCount();
    return;
  }
  ui->SetText(zmvHistoryMenuText(m_history.GetAt(0)->name).c_str());
  ui->SetCheck(1);
  ui->Enable(true);
  for (UINT i = 1; i < count; ++i) {
    const std::string text = zmvHistoryMenuText(m_history.GetAt(static_cast<std::uint16_t>(i))->name);
    if (!::InsertMenu(menu, ui->m_nIndex + i, MF_BYPOSITION | MF_STRING, zmvId::kFirstHistory + i, text.c_str()))
      break;
  }
  ui->m_nIndexMax = items->GetItemCount();
  ui->m_bEnableChanged = true;
}

void zmvLibraryViewer::OnHistory(UINT id) { ShowHistoryEntry(static_cast<std::uint16_t>(id - zmvId::kFirstHistory)); }

void zmvLibraryViewer::ShowHistoryEntry(std::uint16_t k) {
  // The place leaves its slot: showing it makes it the newest place again.
  std::unique_ptr<zmvTopicLocator> place = m_history.RemoveAt(k);
  if (place == nullptr) return;
  if (m_lastAdded == place.get()) m_lastAdded = nullptr;
  const std::uint16_t before = m_history.GetCount();
  ShowEntry(place.get());
  // A place that could not be shown goes back as the newest.
  if (m_history.GetCount() == before) (void)AddHistory(std::move(place));  // a full history drops its oldest
  UpdateButtons();
}
