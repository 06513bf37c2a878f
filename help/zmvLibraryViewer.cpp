/*
 * Runs the pop-up help window as three nested windows: a frame that remembers its place, a viewer
 * with buttons, tabs and a history, and a pane that holds the scrolling text. Requests for a kind,
 * a named topic, a FAQ action or an earlier place are carried out by ShowHelpKind, which points
 * the pane at its target, lets it load and then records the place. The pane's setters for a field,
 * a topic and an action mark it stale, and Load builds the new text. Scroll positions are kept in
 * the history entries, so the entry being left is updated before the pane changes.
 */
#include "help/zmvLibraryViewer.h"

#include <algorithm>
#include <cstring>

#include "foundation/alloc.h"
#include "formviews/ztfDocument.h"
#include "help/resids.h"
#include "help/status.h"
#include "help/zmvBookmarks.h"
#include "help/zhpMenu.h"
#include "help/zhpTopicsPane.h"
#include "interviewui/navigation/ztrCmdBase.h"
#include "platform/afx/afxWinApp.h"
#include "platform/winctl/winctl.h"
#include "printing/device/zflPrintSession.h"
#include "returnmodel/base/status.h"
#include "returnmodel/index/ztfDataObject.h"
#include "returnmodel/index/ztfDataObjectStore.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/text/ztfObjectList.h"
#include "shell/framework/zafApp.h"
#include "shell/framework/zafResString.h"

namespace {

// The place the next viewer frame takes (empty: none).
RECT g_rememberedRect{};

// The pane's text window inside the pane: below the headings.
constexpr int kHeadingHeight = 18;
// These measures stack the viewer's face: buttons at y = 4, tabs at 8 + 24 = 32 and the content
// from 8 + 24 + 26 = 58 down. A change here moves the rows in CreateAsChild, OnSize and
// ContentRect together.
constexpr int kMargin = 6;
constexpr int kButtonWidth = 84;
constexpr int kButtonHeight = 24;
constexpr int kTabHeight = 26;
// Names in history menus are cut to this many characters.
constexpr std::size_t kNameChars = 65;

// A text without a line break comes back whole, since find then yields npos. A list that cannot be
// composed gives an empty heading, which leaves the history name with the kind's text alone.
std::string FirstLine(const ztfObjectList& list) {
  zbsString text;
  if (list.ComposeText(text) != 0) return std::string();
  std::string first = text.GetText();
  first = first.substr(0, first.find('\n'));
  return first;
}

// Cuts blanks only, not tabs or line breaks. Null and a text of nothing but blanks both give an
// empty string: the first erase clears it, and npos + 1 wraps to 0 for the second.
std::string Trimmed(const char* text) {
  std::string out = text != nullptr ? text : "";
  out.erase(0, out.find_first_not_of(' '));
  out.erase(out.find_last_not_of(' ') + 1);
  return out;
}

}  // namespace

// ---- The text window --------------------------------------------------------

AFX_BEGIN_MESSAGE_MAP(zhpScreenView, zwdTextView)
AFX_ON_WM_SIZE()
AFX_ON_WM_VSCROLL()
AFX_END_MESSAGE_MAP()

zbsStatus zhpScreenView::SetContent(std::unique_ptr<ztfObjectList> list) {
  // The offset returns to the top before the text is exchanged, so a position reached in a longer
  // text does not carry over into the new one.
  SetScrollOffsets(0, 0);
  const zbsStatus status = SetText(std::move(list));
  UpdateScrollBar();
  if (m_hWnd != nullptr) ::InvalidateRect(m_hWnd, nullptr, TRUE);
  return status;
}

// The one place where a scroll position is limited, so callers may pass values outside the text.
// With a text 1000 high in a window of 300, last is 700: 900 becomes 700 and -20 becomes 0.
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

void zhpScreenView::OnSize(UINT, int cx, int) {
  (void)SetLayoutWidth(cx);  // a layout that cannot be redone keeps the old one
  // A new width changes the line breaks and with them the text's height, so the old position is
  // passed through ScrollTo again to bring it back into range. This also refreshes the scroll bar.
  ScrollTo(GetScrollY());
}

void zhpScreenView::UpdateScrollBar() {
  if (m_hWnd == nullptr) return;
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  info.nMin = 0;
  // The range's end is inclusive, hence the - 1. Windows lets the thumb reach nMax - nPage + 1, so
  // a text of 1000 in a window of 300 stops at 999 - 300 + 1 = 700, the same last position
  // ScrollTo uses.
  info.nMax = std::max(0, GetTextHeight() - 1);
  info.nPage = static_cast<UINT>(std::max<LONG>(0, client.bottom - client.top));
  info.nPos = GetScrollY();
  ::SetScrollInfo(m_hWnd, SB_VERT, &info, TRUE);
}

void zhpScreenView::OnVScroll(UINT code, UINT pos, HWND) {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  // Page and line steps are at least one pixel, so the scroll commands still move in a window
  // without height or before a line height is known.
  const int page = std::max<LONG>(1, client.bottom - client.top);
  const int line = std::max(1, GetLineHeight());
  int y = GetScrollY();
  switch (code) {
    case SB_LINEUP: y -= line; break;
    case SB_LINEDOWN: y += line; break;
    case SB_PAGEUP: y -= page; break;
    case SB_PAGEDOWN: y += page; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: y = static_cast<int>(pos); break;
    case SB_TOP: y = 0; break;
    // The full height lies past the last position; ScrollTo cuts it back so that the text's end
    // stands at the window's bottom.
    case SB_BOTTOM: y = GetTextHeight(); break;
    // Other codes, such as SB_ENDSCROLL after a drag, carry no movement and must not cause another
    // repaint.
    default: return;
  }
  ScrollTo(y);
}

// ---- The help-text pane -----------------------------------------------------

AFX_BEGIN_MESSAGE_MAP(zmvHelpTextPane, afxWnd)
AFX_ON_WM_CREATE()
AFX_ON_WM_SIZE()
AFX_ON_WM_SETFOCUS()
AFX_END_MESSAGE_MAP()

zmvHelpTextPane::zmvHelpTextPane(ztfDataObjectStore* store) : m_store(store) {}

// Defined here and not in the header, which forward-declares zmvLinkAction: the unique_ptr member
// needs the complete type to delete it.
zmvHelpTextPane::~zmvHelpTextPane() = default;

bool zmvHelpTextPane::Create(afxWnd* parent, const RECT& rect) {
  return CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_TABSTOP, rect,
                  parent != nullptr ? parent->GetSafeHwnd() : nullptr, zmvId::kPane, nullptr);
}

// Returning -1 makes the window's creation fail, so a pane window does not exist without its text
// window. The two heading labels may be missing, since OnSize and SetHeadings test their handles.
// The sizes given here are provisional; OnSize sets the real ones.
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
  // Two headings of 18 pixels and 4 pixels of spacing put the text window at y = 40; it takes all
  // the height left, or none in a pane lower than that.
  const int top = 4 + 2 * kHeadingHeight;
  if (m_view.m_hWnd != nullptr) ::MoveWindow(m_view.m_hWnd, 0, top, cx, std::max(0, cy - top), TRUE);
}

// Hands the focus on so that keys reach the text. ShowHelpKind and PrintPane set the focus to the
// pane and rely on this.
void zmvHelpTextPane::OnSetFocus(HWND) {
  if (m_view.m_hWnd != nullptr) ::SetFocus(m_view.m_hWnd);
}

// Marks the pane stale, so the next Load builds the text again. The window goes on showing the old
// text and headings until then.
void zmvHelpTextPane::Reset() {
  m_loaded = false;
  m_noHelp = false;
  m_title.clear();
}

// The topic name and the action are dropped because MakeList prefers both to a form; one left over
// would hide the field's help.
void zmvHelpTextPane::SetFormField(ztfForm* form, const zbsId8& key) {
  m_form = form;
  m_key = key;
  m_text.clear();
  m_action.reset();
  Reset();
}

// A null name counts as an empty one. The form is dropped so that an empty name does not fall back
// to the help of an earlier field.
void zmvHelpTextPane::SetText(const char* name) {
  m_text = name != nullptr ? name : "";
  m_form = nullptr;
  m_action.reset();
  Reset();
}

// The form and topic name may stay, because Load and MakeList look at the action first. The next
// SetText or SetFormField drops the action again.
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

// Picks one source in a fixed order: the action's name, the topic name, then the form's field
// through the help link. Whatever finds nothing ends as kNoHelp, which Load answers with the topic
// list; other errors go through to its caller.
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
    // An action that is not a named topic has no text in the store. The status set here makes the
    // branches below pass it by.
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
    // A key of nothing but blanks becomes an empty field name, and the query then gets null in
    // place of a key.
    const std::string field = Trimmed(key);
    std::uint16_t count = 0;
    static_cast<ztfDataKindObject*>(m_link)->QueryInto(status, list.get(), &count, m_form,
                                                        field.empty() ? nullptr : field.c_str());
  } else if (*status == 0) {
    *status = zmv::kNoHelp;
  }
  // Finding nothing can show as a status or as an empty list. Both become kNoHelp, so Load has a
  // single case to test.
  if (*status == ztf::kNothingFound) *status = zmv::kNoHelp;
  if (*status == 0 && list->GetCount() == 0) *status = zmv::kNoHelp;
  return *status == 0 ? std::move(list) : nullptr;
}

zbsStatus zmvHelpTextPane::Load() {
  if (m_loaded) return 0;
  // An earlier Load may have set this flag and then failed while making the topic list, without a
  // Reset in between.
  m_noHelp = false;
  // A link by itself is enough to go on: MakeList then finds no source and the topic list is
  // shown.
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
    // Number 0 means no field here, so a blank or unknown key leaves the second heading empty. The
    // lookup has its own status, so an error in it does not keep the help text from being shown.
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
  // The heading is read before the list is moved into the text window. The topic list gets none,
  // so its place appears in the history under the kind's name alone.
  m_title = m_noHelp ? std::string() : FirstLine(*list);
  status = m_view.SetContent(std::move(list));
  // Set on success only, so a failed Load is tried again by the next call and is not taken for
  // finished.
  if (status == 0) m_loaded = true;
  return status;
}

// Builds one plain text: the no-help message, then the entries of the store's index. Without a
// store the index stays empty and the message stands alone. The caller owns the list.
std::unique_ptr<ztfObjectList> zhpCreateTopicList(zbsStatus* status, ztfDataObjectStore* store) {
  auto list = zbs::New<ztfObjectList>(status);
  if (list == nullptr) return nullptr;
  ztfEntryIndex index;
  if (store != nullptr) {
    store->LoadEntryIndex(status, &index);
    list->SetFormSet(store->GetFormSet());
  }
  if (*status != 0) return nullptr;
  std::string text = zafLoadText(zmvId::kNoHelpText) + "\n";
  for (const ztfEntryIndex::Entry& entry : index.GetEntries()) {
    // An empty line separates the entries, and sub-entries are indented by four blanks: an entry A
    // with the sub-entry B adds "\nA\n    B\n".
    text += "\n" + entry.name + "\n";
    for (const std::string& sub : entry.subEntries) text += "    " + sub + "\n";
  }
  zbsString composed;
  *status = composed.SetText(text.c_str());
  if (*status == 0) list->AppendText(status, composed, true, false, false);
  return *status == 0 ? std::move(list) : nullptr;
}

// ---- The viewer frame -------------------------------------------------------

AFX_BEGIN_MESSAGE_MAP(zmvViewerFrame, zwdFrame)
AFX_ON_WM_CREATE()
AFX_ON_COMMAND(zmvId::kExit, OnExit)
AFX_END_MESSAGE_MAP()

RECT zmvViewerFrame::GetRememberedRect() { return g_rememberedRect; }
void zmvViewerFrame::ForgetRect() { g_rememberedRect = RECT{}; }

// Only the corner depends on the screen; the size is taken as given. A 600 x 420 view gets (100,
// 58)-(700, 478) on a screen 1024 wide and (50, 10)-(650, 430) on one 640 wide.
RECT zmvViewerFrame::DefaultPlace(int screenWidth, SIZE view) {
  const POINT corner = screenWidth >= 700 ? POINT{100, 58} : POINT{50, 10};
  return RECT{corner.x, corner.y, corner.x + view.cx, corner.y + view.cy};
}

int zmvViewerFrame::OnCreate(CREATESTRUCT* cs) {
  if (zwdFrame::OnCreate(cs) != 0) return -1;
  RECT place = g_rememberedRect;
  // An empty rectangle means that no place is remembered, as at the start or after a maximised
  // frame closed.
  if (place.right <= place.left || place.bottom <= place.top) {
    SIZE size = GetHostedView() != nullptr ? GetHostedView()->GetLayoutSize() : SIZE{zmvLibraryViewer::kWidth,
                                                                                      zmvLibraryViewer::kHeight};
    // The layout size is that of the client area, so borders and caption are added around it. The
    // result may start at negative coordinates, for example (-8, -31)-(608, 428), which is why the
    // size below is taken as the differences, here 616 x 459.
    RECT frame{0, 0, size.cx, size.cy};
    ::AdjustWindowRectEx(&frame, static_cast<DWORD>(::GetWindowLongPtr(m_hWnd, GWL_STYLE)), FALSE, 0);
    place = DefaultPlace(::GetSystemMetrics(SM_CXSCREEN), SIZE{frame.right - frame.left, frame.bottom - frame.top});
  }
  ::MoveWindow(m_hWnd, place.left, place.top, place.right - place.left, place.bottom - place.top, TRUE);
  return 0;
}

// This is the last message a window gets, so its state and place must be read before the base
// class finishes with the handle.
void zmvViewerFrame::OnNcDestroy() {
  if (::IsZoomed(m_hWnd)) {
    // The rectangle of a maximised frame would open the next, normal frame at the size of the
    // whole screen. The empty one makes OnCreate use the default place.
    g_rememberedRect = RECT{};
  } else {
    ::GetWindowRect(m_hWnd, &g_rememberedRect);
  }
  zwdFrame::OnNcDestroy();
}

// Also the way the viewer closes its window: CloseFrame sends this command to the frame.
void zmvViewerFrame::OnExit() { DestroyWindow(); }

// ---- The viewer -------------------------------------------------------------

AFX_BEGIN_MESSAGE_MAP(zmvLibraryViewer, zwdView)
AFX_ON_MESSAGE(zhpId::kMsgSetTopic, OnSetTopic)
AFX_ON_MESSAGE(zhpId::kMsgShowKind, OnShowKind)
AFX_ON_MESSAGE(zhpId::kMsgShowNamed, OnShowNamed)
AFX_ON_MESSAGE(zhpId::kMsgSetLink, OnSetLink)
AFX_ON_MESSAGE(zhpId::kMsgShowFaq, OnShowFaq)
AFX_ON_MESSAGE(zhpId::kMsgFormRemoved, OnFormRemoved)
AFX_ON_MESSAGE(ztr::kMsgInterviewOpening, OnStay)
AFX_ON_WM_SIZE()
AFX_ON_WM_CLOSE()
AFX_ON_NOTIFY(TCN_SELCHANGE, zmvId::kTabs, OnTabChanged)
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
AFX_END_MESSAGE_MAP()

zmvLibraryViewer::zmvLibraryViewer(ztfDocument* document) : zwdView(document), m_document(document) {
  zafTargetList* targets = document != nullptr ? document->GetTargets() : nullptr;
  m_target = targets != nullptr ? dynamic_cast<zhpMenu*>(targets->FindTarget(zhpMenu::kName)) : nullptr;
  // AddUser is matched by ReleaseUser in the destructor. Without a help target both pointers stay
  // null; the window can still be made, but ShowHelpKind then answers kNoPlace.
  m_store = m_target != nullptr ? m_target->AddUser() : nullptr;
  m_pane = std::make_unique<zmvHelpTextPane>(m_store);
  zbsStatus status = 0;
  // Without its bookmark target the window shows help all the same, with no bookmarks.
  (void)GetTargets().AddTarget(zbs::New<zmvBookmarks>(&status, this, document, zmvBookmarkFile::DefaultPath()).release());
}

zmvLibraryViewer::~zmvLibraryViewer() {
  if (zafApp* app = GetAppObject()) app->UnregisterWindow(this);
  if (m_target != nullptr) m_target->ReleaseUser();
  // The registration is withdrawn only while it names this window, so that of another help window
  // stays.
  if (zhpGetHelpWindow() == m_hWnd || (m_hWnd == nullptr && zhpGetHelpWindow() == nullptr)) zhpSetHelpWindow(nullptr);
}

afxFrameWnd* zmvLibraryViewer::CreateFrame(int kind) {
  if (kind != kZafFramePopup) return zwdView::CreateFrame(kind);
  zbsStatus status = 0;
  // The new frame passes to the caller; null means that it could not be allocated.
  return zbs::New<zmvViewerFrame>(&status, this).release();
}

bool zmvLibraryViewer::CreateAsChild(afxWnd* parent, const char* title, DWORD style, const RECT& rect, UINT id,
                                     const char* className) {
  if (!zwdView::CreateAsChild(parent, title, style | WS_CLIPCHILDREN, rect, id, className)) return false;
  // The buttons along the top.
  const UINT buttons[] = {zmvId::kBack, zmvId::kSearch, zmvId::kContents, zmvId::kPrint};
  // Command ids serve as string ids for the button texts too. The order of the array matters,
  // since UpdateButtons reaches Back, Search and Print as 0, 1 and 3. With a width of 84 and a
  // margin of 6 the buttons start at x = 6, 96, 186 and 276.
  for (int i = 0; i < 4; ++i) {
    const std::string text = zafLoadText(static_cast<std::uint16_t>(buttons[i]));
    m_buttons[i] = ::CreateWindowEx(0, "BUTTON", text.c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
                                    kMargin + i * (kButtonWidth + kMargin), 4, kButtonWidth, kButtonHeight, m_hWnd,
                                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(buttons[i])), nullptr);
  }
  // A tab per help kind.
  m_tabs = ::CreateWindowEx(0, "SysTabControl32", "", WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP, kMargin,
                            8 + kButtonHeight, 300, kTabHeight, m_hWnd,
                            reinterpret_cast<HMENU>(static_cast<UINT_PTR>(zmvId::kTabs)), nullptr);
  const struct {
    std::uint16_t text;
    std::uint16_t kind;
  } tabs[] = {{zmvId::kTabProgram, zhpKind::kProgram}, {zmvId::kTabFaq, zhpKind::kFaq},
              {zmvId::kTabTaxHelp, zhpKind::kTaxHelp}};
  for (int i = 0; i < 3; ++i) {
    std::string text = zafLoadText(tabs[i].text);
    TCITEM item;
    item.mask = TCIF_TEXT | TCIF_PARAM;
    item.pszText = text.data();
    // The kind travels with its tab, so the order of the tabs can change without touching
    // SelectTab or OnTabChanged, which both read it back from here.
    item.lParam = tabs[i].kind;
    ::SendMessage(m_tabs, TCM_INSERTITEM, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
  }
  SelectTab(zhpKind::kTaxHelp);
  if (!m_pane->Create(this, ContentRect())) return false;
  UpdateButtons();
  if (zafApp* app = GetAppObject()) (void)app->RegisterWindow(this);  // unregistered, removed forms are not heard of
  // Registered as the help window last, once the tabs and the pane exist, because the messages
  // sent to it use them.
  zhpSetHelpWindow(m_hWnd);
  return true;
}

// A client area of 600 x 420 gives (6, 58)-(594, 414). Before the window exists the default size
// stands in. The lower bounds keep the rectangle from turning inside out in a very small window.
RECT zmvLibraryViewer::ContentRect() const {
  RECT client{0, 0, kWidth, kHeight};
  if (m_hWnd != nullptr) ::GetClientRect(m_hWnd, &client);
  const int top = 8 + kButtonHeight + kTabHeight;
  return RECT{kMargin, top, std::max<LONG>(kMargin, client.right - kMargin),
              std::max<LONG>(top, client.bottom - kMargin)};
}

// Sizes can arrive while the window is still being created, before the tabs and the pane's window
// exist, hence the tests.
void zmvLibraryViewer::OnSize(UINT, int cx, int) {
  if (m_tabs != nullptr) ::MoveWindow(m_tabs, kMargin, 8 + kButtonHeight, std::max(0, cx - 2 * kMargin), kTabHeight, TRUE);
  if (m_pane != nullptr && m_pane->m_hWnd != nullptr) {
    const RECT r = ContentRect();
    ::MoveWindow(m_pane->m_hWnd, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
  }
}

bool zmvLibraryViewer::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
  return zwdView::OnCmdMsg(id, code, extra, handlerInfo);
}

HWND zmvLibraryViewer::ParentFrame() const { return m_hWnd != nullptr ? ::GetParent(m_hWnd) : nullptr; }

// The command is sent, not posted: the frame and this child window are destroyed before the call
// returns. Callers should do nothing with the window afterwards.
void zmvLibraryViewer::CloseFrame() {
  HWND frame = ParentFrame();
  if (frame != nullptr) ::SendMessage(frame, WM_COMMAND, zmvId::kExit, 0);
}

void zmvLibraryViewer::OnClose() { CloseFrame(); }

// Finds the tab by the kind stored in it. A kind without a tab, such as the instructions, leaves
// the selection alone. TCM_SETCURSEL raises no TCN_SELCHANGE, so selecting a tab here does not
// start another ReturnToKind.
void zmvLibraryViewer::SelectTab(std::uint16_t kind) {
  if (m_tabs == nullptr) return;
  const int count = static_cast<int>(::SendMessage(m_tabs, TCM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    TCITEM item;
    item.mask = TCIF_PARAM;
    ::SendMessage(m_tabs, TCM_GETITEM, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    if (item.lParam == kind) ::SendMessage(m_tabs, TCM_SETCURSEL, static_cast<WPARAM>(i), 0);
  }
}

// The control has already moved its selection when this arrives. If the kind cannot be shown,
// ReturnToKind puts the selection back.
void zmvLibraryViewer::OnTabChanged(NMHDR*, LRESULT* result) {
  const int selected = static_cast<int>(::SendMessage(m_tabs, TCM_GETCURSEL, 0, 0));
  TCITEM item;
  item.mask = TCIF_PARAM;
  if (selected >= 0) {
    ::SendMessage(m_tabs, TCM_GETITEM, static_cast<WPARAM>(selected), reinterpret_cast<LPARAM>(&item));
    ReturnToKind(static_cast<std::uint16_t>(item.lParam));
  }
  if (result != nullptr) *result = 0;
}

void zmvLibraryViewer::OnTaxHelpTab() { ReturnToKind(zhpKind::kTaxHelp); }
void zmvLibraryViewer::OnProgramTab() { ReturnToKind(zhpKind::kProgram); }
void zmvLibraryViewer::OnFaqTab() { ReturnToKind(zhpKind::kFaq); }

// Only notes the form and field; the text changes with the next request to show a kind. A null
// position clears both.
LRESULT zmvLibraryViewer::OnSetTopic(WPARAM, LPARAM lParam) {
  const auto* position = reinterpret_cast<const zhpPosition*>(lParam);
  m_form = position != nullptr ? position->form : nullptr;
  m_key = position != nullptr ? position->key : zbsId8();
  m_pane->SetFormField(m_form, m_key);
  return 1;
}

// The link holds until ShowHelpKind sets its own, which it does whenever it shows something other
// than an action.
LRESULT zmvLibraryViewer::OnSetLink(WPARAM, LPARAM lParam) {
  m_pane->SetLink(reinterpret_cast<ztfDataObject*>(lParam));
  return 1;
}

LRESULT zmvLibraryViewer::OnShowKind(WPARAM wParam, LPARAM) {
  const auto kind = static_cast<std::uint16_t>(wParam);
  if (HWND frame = ParentFrame()) ::BringWindowToTop(frame);
  if (kind >= zhpKind::kFirstTitle) return zmv::kNotBuilt;  // the books open with the title face
  return ShowHelpKind(kind, nullptr, nullptr);
}

LRESULT zmvLibraryViewer::OnShowNamed(WPARAM wParam, LPARAM lParam) {
  const auto kind = static_cast<std::uint16_t>(wParam);
  if (HWND frame = ParentFrame()) ::BringWindowToTop(frame);
  if (kind >= zhpKind::kFirstTitle) return zmv::kNotBuilt;
  return ShowHelpKind(kind, reinterpret_cast<const char*>(lParam), nullptr);
}

LRESULT zmvLibraryViewer::OnShowFaq(WPARAM, LPARAM lParam) {
  if (HWND frame = ParentFrame()) ::BringWindowToTop(frame);
  // The action remains the sender's: ShowHelpKind clones it once for the pane and once for the
  // history.
  return ShowHelpKind(zhpKind::kFaq, nullptr, reinterpret_cast<const zmvLinkAction*>(lParam));
}

LRESULT zmvLibraryViewer::OnStay(WPARAM, LPARAM) { return 1; }

// The viewer and its pane keep plain pointers to the form, and history entries can lead back to
// it. The whole window therefore closes when the form is the current one or an entry resolves to
// it.
LRESULT zmvLibraryViewer::OnFormRemoved(WPARAM, LPARAM lParam) {
  auto* form = reinterpret_cast<ztfForm*>(lParam);
  bool inUse = form != nullptr && form == m_form;
  for (std::uint16_t i = 0; !inUse && form != nullptr && i < m_history.GetCount(); ++i) {
    const auto* entry = dynamic_cast<const zmvPersistentLocator*>(m_history.GetAt(i));
    const auto* action = entry != nullptr ? dynamic_cast<const zmvFormHelpAction*>(entry->GetAttached()) : nullptr;
    // FAQ entries and named topics do not depend on a form, so they cannot keep the window from
    // staying open.
    if (action == nullptr || action->GetTopic().GetLength() != 0 || m_document == nullptr) continue;
    zbsStatus status = 0;
    inUse = action->ResolveForm(&status, m_document->GetFormSet()) == form;
  }
  if (inUse) zhpCloseHelpWindow();
  return 1;
}

void zmvLibraryViewer::UpdateButtons() {
  // Back while there is a place to go back to; Search while the help
  // target has a form set; Print while the pane shows a text.
  if (m_buttons[0] != nullptr) ::EnableWindow(m_buttons[0], m_history.GetCount() > 1);
  if (m_buttons[1] != nullptr) ::EnableWindow(m_buttons[1], CanSearch());
  if (m_buttons[3] != nullptr) ::EnableWindow(m_buttons[3], CanPrint());
}

zbsStatus zmvLibraryViewer::AddHistory(std::unique_ptr<zmvTopicLocator> entry) {
  if (entry == nullptr) return zmv::kNoPlace;
  // The address is taken before the entry is moved away. It may be used only if the list has
  // grown; after a merge the object behind it may be gone.
  zmvTopicLocator* added = entry.get();
  const std::uint16_t before = m_history.GetCount();
  const zbsStatus status = m_history.Add(std::move(entry), false);
  // A place that merged into the newest entry leaves that entry the last added.
  m_lastAdded = status == 0 && m_history.GetCount() > before ? added : m_history.GetAt(0);
  UpdateButtons();
  return status;
}

// Works in a fixed order: save the scroll position, settle kind and link, point the pane, load,
// record the place, select the tab. A failure up to and including the load adds no history entry
// and leaves m_kind and the tab as they were.
zbsStatus zmvLibraryViewer::ShowHelpKind(std::uint16_t kind, const char* topic, const zmvLinkAction* action) {
  // The place being left keeps the position the user scrolled to.
  if (m_lastAdded != nullptr && m_history.GetAt(0) == m_lastAdded)
    m_lastAdded->scroll = m_pane->GetTextWindow().GetScrollPosition();
  if (m_pane == nullptr || m_pane->m_hWnd == nullptr) return zmv::kNoPlace;
  // Bit 0x10 does not count: 0x12 and 0x02 ask for the same kind.
  kind = static_cast<std::uint16_t>(kind & ~0x10);
  if (kind == zhpKind::kCurrent) kind = m_kind;
  if (m_target == nullptr) return zmv::kNoPlace;
  // A kind that gets no keyword below has no help link and can be shown only through a topic name
  // or an action.
  std::uint16_t keyword = 0;
  switch (kind) {
    case zhpKind::kTaxHelp: keyword = zhpId::kKeyTaxHelp; break;
    case zhpKind::kInstructions: keyword = zhpId::kKeyInstructions; break;
    case zhpKind::kProgram:
    case zhpKind::kContents: keyword = zhpId::kKeyProgram; break;
    case zhpKind::kFaq: keyword = zhpId::kKeyFaq; break;
    default: break;
  }
  // The contents are a place within Program Help, so from here on they share its tab and its
  // history name.
  if (kind == zhpKind::kContents) kind = zhpKind::kProgram;
  zbsStatus status = 0;
  ztfDataObject* link = action == nullptr && keyword != 0 ? m_target->FindHelpLink(&status, keyword) : nullptr;
  if (status != 0) return status;
  // A screen link names its topic (Program Help's contents).
  if ((topic == nullptr || *topic == '\0') && link != nullptr && link->GetTypeId() == ztfDataValueObject::kClassId)
    topic = static_cast<ztfDataValueObject*>(link)->GetValue().GetText();
  // Worked out after the link had its chance to supply the topic, so a link that names a screen
  // counts as a named topic.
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
      // The link's name may carry '&' as a menu's shortcut mark, which a window caption would show
      // as it stands: "&Help" becomes "Help".
      caption.erase(std::remove(caption.begin(), caption.end(), '&'), caption.end());
    } else {
      caption = Trimmed(zafLoadText(static_cast<std::uint16_t>(zhpId::kHistoryNames + kind)).c_str());
    }
    // SetLink does not mark the pane stale, so one of the two setters below must follow it for
    // Load to pick up the new link.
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
  // Changed only after a successful load, because ReturnToKind uses it to find the tab of the text
  // still shown.
  m_kind = kind;
  // The place joins the history.
  std::unique_ptr<zmvAttachedObject> attached;
  if (action != nullptr && kind == zhpKind::kFaq) {
    // The pane owns the first copy and replaces it with the next place, so the history needs a
    // copy of its own.
    std::unique_ptr<zmvLinkAction> copy = zmvCloneAction(&status, action);
    if (status == 0 && copy == nullptr) status = zbs::kNoMemory;
    if (status == 0) attached = zbs::New<zmvLinkHolder>(&status, std::move(copy));
  } else {
    char key[zbsId8::kSize + 1] = {};
    m_key.GetText(key);
    // A place holds either a topic name or a form with its key. ShowEntry and OnFormRemoved take
    // an empty topic as the sign to resolve the form.
    attached = zbs::New<zmvFormHelpAction>(&status, &status, kind, named ? topic : nullptr, named ? nullptr : m_form,
                                           named ? nullptr : key);
  }
  if (status != 0) return status;
  auto entry = zbs::New<zmvPersistentLocator>(&status, std::move(attached));
  if (entry == nullptr) return status;
  std::string name = Trimmed(zafLoadText(static_cast<std::uint16_t>(zhpId::kHistoryNames + kind)).c_str());
  // The limit of 65 applies to the heading alone; the kind's text and the dash come on top of it.
  if (!m_pane->GetTopicTitle().empty()) name += " - " + m_pane->GetTopicTitle().substr(0, kNameChars);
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
  if (attached == nullptr) return;
  // Copied first because ShowHelpKind writes the current scroll position into the newest entry,
  // which may be this one, and then changes the history.
  const int scroll = entry->scroll;
  if (attached->Kind() == zmvAttachedObject::kLinkHolder) {
    const zmvLinkAction* action = static_cast<const zmvLinkHolder*>(attached)->GetAction();
    if (ShowHelpKind(zhpKind::kFaq, nullptr, action) != 0) return;
  } else {
    const auto* help = static_cast<const zmvFormHelpAction*>(attached);
    if (help->GetTopic().GetLength() == 0) {
      zbsStatus status = 0;
      ztfForm* form = m_document != nullptr ? help->ResolveForm(&status, m_document->GetFormSet()) : nullptr;
      // If the form cannot be resolved, the viewer's current form and key stay and decide what is
      // shown.
      if (form != nullptr) {
        m_form = form;
        m_key = help->GetKey();
      }
    }
    const std::string topic = help->GetTopic().GetText();
    if (ShowHelpKind(help->HelpKind(), topic.empty() ? nullptr : topic.c_str(), nullptr) != 0) return;
  }
  m_pane->GetTextWindow().ScrollTo(scroll);
  // The place has just been recorded anew, so the restored position is stored with it as well.
  if (m_history.GetAt(0) != nullptr) m_history.GetAt(0)->scroll = scroll;
}

// The history runs from the newest place, so the first match is the one seen last for this kind.
// Without a match the current form is tried, or the help target when there is no form.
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
  // Nothing of that kind: the tab shows the kind still shown.
  SelectTab(m_kind);
}

void zmvLibraryViewer::GoBack() {
  if (m_history.GetCount() <= 1) {
    CloseFrame();
    return;
  }
  // The place shown goes; the one before it is shown again and becomes the
  // newest place.
  std::unique_ptr<zmvTopicLocator> shown = m_history.RemoveNewest();
  // The pointer named the entry just removed. Cleared, it keeps ShowHelpKind from saving a scroll
  // position for a place that is leaving the history.
  m_lastAdded = nullptr;
  // The earlier place is taken out too, because showing it adds it again. From C, B, A with C
  // newest, C and B are removed and showing B leaves B, A.
  std::unique_ptr<zmvTopicLocator> before = m_history.RemoveNewest();
  UpdateButtons();
  if (before == nullptr) return;
  ShowEntry(before.get());
}

void zmvLibraryViewer::OnBack() { GoBack(); }
void zmvLibraryViewer::OnUpdateBack(afxCmdUI* ui) { ui->Enable(m_history.GetCount() > 1); }
void zmvLibraryViewer::OnContents() { (void)ShowHelpKind(zhpKind::kProgram, "Scr30100", nullptr); }  // the tab stays on failure
void zmvLibraryViewer::OnPrint() { (void)PrintPane(); }  // a print that fails says so in its own messages
void zmvLibraryViewer::OnSearch() {
  if (m_target != nullptr) (void)m_target->OpenTopicsPane();  // a pane that cannot be made stays away
}
void zmvLibraryViewer::OnUpdateSearch(afxCmdUI* ui) { ui->Enable(CanSearch()); }
void zmvLibraryViewer::OnUpdatePrint(afxCmdUI* ui) { ui->Enable(CanPrint()); }

bool zmvLibraryViewer::CanSearch() const { return m_target != nullptr && m_target->IsBound(); }

bool zmvLibraryViewer::CanPrint() const {
  const zwdTextContext* layout = m_pane != nullptr ? m_pane->GetTextWindow().GetLayout() : nullptr;
  return layout != nullptr && layout->GetSource() != nullptr && layout->GetSource()->GetCount() != 0;
}

zbsStatus zmvLibraryViewer::PrintPane() {
  if (!CanPrint()) return zmv::kNoPlace;
  // The print session takes over the list it prints, so it gets a copy and the pane keeps its
  // text.
  std::unique_ptr<ztfObjectList> text = m_pane->GetTextWindow().GetLayout()->GetSource()->Clone();
  if (text == nullptr) return zbs::kNoMemory;
  afxFrameWnd* frame = GetSafeHwnd() != nullptr ? GetParentFrame() : nullptr;
  const std::string title = frame != nullptr ? frame->GetWindowText() : std::string();
  zbsStatus status = 0;
  zbsString caption(&status, title.c_str());
  if (status != 0) return status;
  zflFormsPrintSession session(std::move(text), kPrintDialog, kPrintAnimation, kPrintFrames);
  // The session is given a pointer; caption is declared before it and therefore outlives it.
  session.SetTitle(&caption);
  status = session.Print(title.c_str(), GetSafeHwnd());
  // Focus returns to the text after the print dialog, whether printing succeeded or not.
  if (m_pane->m_hWnd != nullptr) ::SetFocus(m_pane->m_hWnd);
  return status;
}
