/*
 * Turns the layout template of one interview screen into child windows and drawn texts in the
 * view's dialog pane, and records which command ended the screen. LoadLayout sends control records
 * to the Add functions and custom classes to OnLayoutRecord, and lays out static texts after them.
 * Windows go into m_windows and texts into m_texts, which the destructor uses to take them down
 * again. Commands end in SetPendingCommand, whose m_completed and m_lastCommand let GetNextTarget
 * choose between the descriptor's back and forward targets. The view is looked up through the
 * owner on each use, so code here has to cope with there being none.
 */
#include "interviewui/view/ztrNavItem.h"

#include <algorithm>

#include <strings.h>

#include "foundation/alloc.h"
#include "interviewui/view/ztrDialogPane.h"
#include "interviewui/resources/ztrScreenColors.h"
#include "interviewui/view/ztrScreenHost.h"
#include "interviewui/resources/ztrScreenResources.h"
#include "interviewui/resources/ztrTextPushButton.h"
#include "interviewui/navigation/ztrTopicItem.h"
#include "interviewui/navigation/ztrTopicRoot.h"
#include "interviewui/view/ztrView.h"
#include "platform/afx/afxWinApp.h"
#include "platform/winctl/winctl.h"
#include "shell/framework/zafIniSetting.h"
#include "shell/framework/zafResString.h"
#include "interviewui/resources/ztrHelpServices.h"
#include "platform/winsvc/winsvc.h"
#include "shell/app/ztfApp.h"
#include "toolkit/zwdShared.h"

namespace {

// The text format of a static record's style.
UINT StaticFormat(std::uint32_t style) {
  // The low byte alone selects the format, so window style bits above it do not matter: 0x50000001
  // masks to 1 and gives centred, wrapped text. Value 12 gives one vertically centred line instead
  // of wrapping.
  switch (style & 0xFF) {
    case 0: return DT_EXTERNALLEADING | DT_WORDBREAK;
    case 1: return DT_EXTERNALLEADING | DT_WORDBREAK | DT_CENTER;
    case 2: return DT_EXTERNALLEADING | DT_WORDBREAK | DT_RIGHT;
    case 12: return DT_EXTERNALLEADING | DT_SINGLELINE | DT_VCENTER;
    default: return DT_EXTERNALLEADING;
  }
}

// The font of a text role of the screens.
zwdLogFont FontOfRole(int role) {
  zwdLogFont log;
  switch (role) {
    case ztrNavItem::kInitialFont: log.Set("Times New Roman", 34, true); break;
    case ztrNavItem::kLabelFont: log.Set("Arial", 14, true); break;
    case ztrNavItem::kButtonFont: log.Set("Arial", 14, true); break;
    case ztrNavItem::kTabFont: log.Set("Arial", 13, false); break;
    default: log.Set("Arial", 15, false); break;
  }
  return log;
}

}  // namespace

AFX_BEGIN_MESSAGE_MAP(ztrNavItem, afxCmdTarget)
AFX_ON_COMMAND(ztrNavItem::kCmdContinue, OnContinue)
AFX_ON_COMMAND(ztrNavItem::kCmdBack, OnBack)
AFX_ON_UPDATE_COMMAND_UI(ztrNavItem::kCmdBack, OnUpdateBack)
AFX_END_MESSAGE_MAP()

AFX_BEGIN_MESSAGE_MAP(ztrScreenCmd, ztrNavItem)
AFX_ON_COMMAND(ztrScreenCmd::kCmdWebSite, OnWebSite)
AFX_ON_COMMAND(ztrScreenCmd::kCmdPrintHelp, OnPrintHelp)
AFX_ON_COMMAND(ztrScreenCmd::kCmdNewTaxLaws, OnNewTaxLaws)
AFX_END_MESSAGE_MAP()

ztrNavItem::ztrNavItem(ztrScreenHost* owner, std::uint16_t screen) : m_screen(screen), m_owner(owner) {
  // A missing descriptor leaves its defaults: the item is still made.
  (void)m_descriptor.Load(screen, ztrNavigationLibrary());
}

// Windows are checked with IsWindow first because the pane may already have destroyed its
// children. The tab bar's window goes in this loop too, before m_tabBar frees its object when the
// members are destroyed.
ztrNavItem::~ztrNavItem() {
  for (HWND window : m_windows)
    if (::IsWindow(window)) ::DestroyWindow(window);
  // The draw tree holds plain pointers to texts that m_texts owns, so each text must leave its
  // parent before the vector frees it.
  for (std::unique_ptr<zwdText>& text : m_texts)
    if (zwdDraw* parent = text->GetParent()) parent->RemoveChild(text->GetKey());
}

// The screen id doubles as the timer id. The view is reached through m_owner, so the owner must
// still exist when the item is destroyed.
ztrScreenCmd::~ztrScreenCmd() {
  ztrView* view = GetView();
  if (view != nullptr && view->m_hWnd != nullptr) (void)view->KillTimer(m_screen);
}

// Only web addresses are opened, and only by the system's browser.
void ztrScreenCmd::OnWebSite() {
  afxWinApp* app = afxGetApp();
  if (app != nullptr) app->BeginWaitCursor();
  zafIniSetting address("", "OnLine", "Calvarin", kIdsSiteAddress);
  const char* url = address.GetText();
  if (url != nullptr && (strncasecmp(url, "http://", 7) == 0 || strncasecmp(url, "https://", 8) == 0))
    (void)wsOpenUrl(url);  // a desktop without a browser opens nothing
  if (app != nullptr) app->EndWaitCursor();
}

void ztrScreenCmd::OnPrintHelp() {
  if (ztfApp* app = GetTaxApp()) (void)app->ShowHelpTopic(kPrintHelpTopic);  // without help nothing shows
}

// The argument is the id that MapTitleId returned, not a screen id. For example 25759, which is
// kQnaTitle + 2, gives "NEWLAWSBMM", and 25758 gives the empty string.
const char* ztrScreenCmd::NewLawsTopic(std::uint16_t mapped) {
  if (mapped == kQnaTitle) return "NEWLAWS1040";
  if (mapped == kQnaTitle + 2) return "NEWLAWSBMM";
  if (mapped == kQnaTitle + 4) return "NEWLAWSBCOR";
  return "";
}

// Each step depends on the one before: the title is mapped to the variant in use, that book is
// opened, and then the topic is looked up under the same mapped id. A zero from the mapping or the
// opening ends the command quietly.
void ztrScreenCmd::OnNewTaxLaws() {
  ztrHelpServices* help = ztrHelpServices::Get();
  if (help == nullptr || !help->HasHelpMenu()) return;
  const std::uint16_t mapped = help->MapTitleId(kQnaTitle);
  if (mapped == 0) return;
  ztrView* view = GetView();
  if (help->OpenTitle(mapped, view != nullptr ? view->m_hWnd : nullptr, 1) == 0) return;
  (void)help->OpenHelpTopic(NewLawsTopic(mapped), mapped, 0);  // a topic not found leaves the book's contents
}

ztrView* ztrNavItem::GetView() const { return m_owner != nullptr ? m_owner->GetView() : nullptr; }

// Null without a view. The functions that create controls test for this and return false before
// making anything.
HWND ztrNavItem::GetPane() const {
  ztrView* view = GetView();
  return view != nullptr ? view->GetPaneWindow() : nullptr;
}

// The result is added to the paragraph's x: a lead "T" at x 100 is drawn at 102, a "Y" at 98.
// Lower case letters, digits and unlisted capitals stay in place.
int ztrNavItem::LeadLetterShift(char letter) {
  switch (letter) {
    case 'I': case 'W': case 'H': case 'M': case 'S': case 'P': case 'G': case 'R': return -1;
    case 'N': case 'E': case 'J': case 'U': case 'V': return 1;
    case 'Y': case 'K': case 'Q': case 'O': return -2;
    case 'T': return 2;
    default: return 0;
  }
}

// Counted in blanks of the body font, not in pixels. LeadBlanks treats it as the minimum.
int ztrNavItem::LeadIndent(char letter) {
  switch (letter) {
    case 'I': return 2;
    case 'Y': case 'F': case 'S': case 'P': case 'J': return 3;
    case 'W': case 'M': return 5;
    default: return 4;
  }
}

int ztrNavItem::LeadBlanks(char letter) {
  const int least = LeadIndent(letter);
  // The faces at hand may draw the letter wider than those blanks: the
  // first line then starts past it, with a small gap.
  constexpr int kGap = 2;
  const char text[2] = {letter, '\0'};
  SIZE large{0, 0}, blank{0, 0};
  // A failed measurement, or a blank without width, falls back to the table value; the width test
  // also keeps the division below from dividing by zero.
  if (FontOfRole(kInitialFont).MeasureText(text, &large) == 0 || FontOfRole(kBodyFont).MeasureText(" ", &blank) == 0 ||
      blank.cx <= 0)
    return least;
  const int needed = large.cx + LeadLetterShift(letter) + kGap;
  // The division rounds up. If a "W" measures 34 and a blank 4, needed is 34 - 1 + 2 = 35, and (35
  // + 3) / 4 gives 9 blanks, more than the table's 5.
  return std::max(least, (needed + blank.cx - 1) / blank.cx);
}

zwdLogFont ztrNavItem::GetRoleFont(int role) { return FontOfRole(role); }

zbsStatus ztrNavItem::LoadLayout() {
  // The guard has to stay in scope through the record loop: the template, the tab captions and the
  // tab bar's images are all fetched with afxGetResourceHandle.
  zwdResourceModuleGuard current(ztrNavigationLibrary());
  zwdLayoutReader reader(true, m_screen, false, nullptr);
  // A template that cannot be read ends the load before any control or text is made. After this
  // point a control that fails is skipped and the rest of the screen is still built.
  if (zbsStatus status = reader.ReadTemplate(m_screen, false, afxGetResourceHandle()); status != 0) return status;
  if (ztrView* view = GetView()) view->SetTopicHeading(reader.caption);
  for (const zwdLayoutRecord& r : reader.records) {
    switch (r.atom) {
      case kZwdAtomButton: (void)AddButton(r); break;
      case kZwdAtomEdit: (void)AddEdit(r); break;
      // Static texts wait until the loop is done, because LayoutStaticTexts goes over the whole
      // list to order them and to split the lead paragraph.
      case kZwdAtomStatic: break;
      case kZwdAtomListBox: (void)AddListBox(r); break;
      default: (void)OnLayoutRecord(r); break;
    }
  }
  (void)LayoutStaticTexts(reader.records);
  // Comes after SetTopicHeading above, since the FAQ source is set with the view's current topic
  // heading.
  ShowScreenFaq(0);
  return 0;
}

// Adds body texts first, then labels, then the lead paragraph. If several records carry
// kLeadParagraph, the last one is used and the others are not shown.
int ztrNavItem::LayoutStaticTexts(const std::vector<zwdLayoutRecord>& records) {
  const zwdLayoutRecord* lead = nullptr;
  bool labels = false;
  for (const zwdLayoutRecord& r : records) {
    if (r.atom != kZwdAtomStatic) continue;
    if (r.id == kLeadParagraph) lead = &r;
    else if (r.id == kLabelText) labels = true;
    else (void)AddTextItem(kBodyFont, 0, r, nullptr);
  }
  if (labels) {
    for (const zwdLayoutRecord& r : records)
      if (r.atom == kZwdAtomStatic && r.id == kLabelText) (void)AddTextItem(kLabelFont, 0, r, nullptr);
  }
  if (lead != nullptr && !lead->text.empty()) {
    // The first letter becomes a text of its own. For "Welcome" at (100, 50) the "W" stands at
    // (99, 43) in a box 45 by 45, and "elcome" follows as a second text behind its blanks.
    const char letter = lead->text[0];
    zwdLayoutRecord initial = *lead;
    initial.y = static_cast<std::uint16_t>(lead->y - 7);
    initial.cx = initial.cy = 45;
    initial.x = static_cast<std::uint16_t>(lead->x + LeadLetterShift(letter));
    initial.text = std::string(1, letter);
    (void)AddTextItem(kInitialFont, -1, initial, nullptr);
    if (lead->text.size() > 1) {
      // The rest keeps the paragraph's full rectangle, so the leading blanks are what hold its
      // first line clear of the large letter.
      zwdLayoutRecord rest = *lead;
      rest.text = std::string(static_cast<std::size_t>(LeadBlanks(letter)), ' ') + lead->text.substr(1);
      // An id that matches no colour case in AddTextItem, so the rest is drawn in the default
      // black instead of the lead paragraph's colour.
      rest.id = 0xFFFF;
      (void)AddTextItem(kBodyFont, 0, rest, nullptr);
    }
  }
  return 1;
}

// With existing null a new text is made, kept in m_texts and put into the pane's tree. A text
// passed in is restyled in place and not added again. Null comes back when a new text cannot be
// made or kept; without a pane the text is still returned, but not drawn.
zwdText* ztrNavItem::AddTextItem(int font, int palette, const zwdLayoutRecord& r, zwdText* existing) {
  (void)palette;
  zwdText* text = existing;
  if (text == nullptr) {
    zbsStatus status = 0;
    std::unique_ptr<zwdText> made = zbs::New<zwdText>(&status);
    if (!made || zbs::Try([&] { m_texts.push_back(std::move(made)); }) != zbs::kOk) return nullptr;
    text = m_texts.back().get();
  }
  text->SetRect(r.Rect());
  zwdTextStyle& style = text->GetStyleOrDefault();
  style.SetText(r.text);
  style.SetFont(FontOfRole(font));
  // The record id picks the colour, and black is the default.
  COLORREF colour = RGB(0, 0, 0);
  switch (r.id) {
    case kLeadParagraph: colour = RGB(0, 0, 96); break;
    case kLabelText: colour = RGB(0, 51, 153); break;
    case 21142: colour = RGB(96, 0, 0); break;
    case 21143: colour = RGB(64, 64, 64); break;
    default: break;
  }
  // Must follow the switch: the large letter still carries the id kLeadParagraph and would
  // otherwise keep that colour.
  if (font == kInitialFont) colour = RGB(0, 51, 153);
  style.SetColors(colour, RGB(255, 255, 255));
  style.SetBackMode(TRANSPARENT);
  style.SetFormat(StaticFormat(r.style));
  ztrView* view = GetView();
  ztrDialogPane* pane = view != nullptr ? view->GetDialogPane() : nullptr;
  if (existing == nullptr && pane != nullptr) {
    (void)pane->GetRootItem().AddChild(text, false);  // an item that cannot be added is not drawn
    text->Invalidate();
  }
  return text;
}

// Visibility is left to the record's own style here, whereas AddButton forces WS_VISIBLE and
// AddEdit shows its window after creating it.
bool ztrNavItem::AddListBox(const zwdLayoutRecord& r) {
  HWND pane = GetPane();
  if (pane == nullptr) return false;
  HWND list = ::CreateWindowEx(0, "LISTBOX", "", r.style | WS_CHILD, r.x, r.y, r.cx, r.cy, pane,
                               reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(r.id)), nullptr);
  if (list == nullptr) return false;
  // A window that cannot be listed is destroyed at once, since the destructor, FindControl and
  // EnableWindows work from m_windows alone. AddButton and AddEdit follow the same rule.
  if (zbs::Try([&] { m_windows.push_back(list); }) != zbs::kOk) {
    ::DestroyWindow(list);
    return false;
  }
  return true;
}

bool ztrNavItem::AddButton(const zwdLayoutRecord& r) {
  HWND pane = GetPane();
  if (pane == nullptr) return false;
  std::string caption = r.text;
  HWND button = ::CreateWindowEx(0, "BUTTON", caption.c_str(), r.style | WS_CHILD | WS_VISIBLE, r.x, r.y, r.cx, r.cy,
                                 pane, reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(r.id)), nullptr);
  if (button == nullptr) return false;
  // The final 0 tells the button not to redraw at once for the new font.
  if (ztrView* view = GetView()) ::SendMessage(button, WM_SETFONT, reinterpret_cast<WPARAM>(view->GetChildFont()), 0);
  if (zbs::Try([&] { m_windows.push_back(button); }) != zbs::kOk) {
    ::DestroyWindow(button);
    return false;
  }
  return true;
}

bool ztrNavItem::AddEdit(const zwdLayoutRecord& r) {
  HWND pane = GetPane();
  if (pane == nullptr) return false;
  HWND edit = ::CreateWindowEx(0, "EDIT", r.text.c_str(), r.style | WS_CHILD, r.x, r.y, r.cx, r.cy, pane,
                               reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(r.id)), nullptr);
  if (edit == nullptr) return false;
  ::ShowWindow(edit, SW_SHOW);
  if (zbs::Try([&] { m_windows.push_back(edit); }) != zbs::kOk) {
    ::DestroyWindow(edit);
    return false;
  }
  return true;
}

// True means the record was dealt with, even if its tab had to be left out. LoadLayout ignores the
// result.
bool ztrNavItem::OnLayoutRecord(const zwdLayoutRecord& r) {
  if (r.className == "TABBAR") return CreateTabBar(r);
  if (r.className == "TABLOC") {
    if (!m_hasTabBar) return true;  // a tab before its bar has nowhere to go
    std::string caption;
    // A TABLOC record uses its geometry for other things: cx is the string id of the caption, cy
    // the width value and y the place among the tabs. A caption that cannot be loaded is left
    // empty.
    if (!LoadResourceText(afxGetResourceHandle(), r.cx, &caption)) caption.clear();
    // A tab added again (a screen that leaves one out until it applies)
    // keeps one description.
    auto kept = std::find_if(m_tabs.begin(), m_tabs.end(), [&](const Tab& tab) { return tab.command == r.id; });
    if (kept != m_tabs.end()) {
      *kept = Tab{r.id, caption, r.cy, r.y};
    } else if (zbs::Try([&] { m_tabs.push_back(Tab{r.id, caption, r.cy, r.y}); }) != zbs::kOk) {
      return true;  // a tab that cannot be kept is left out
    }
    // m_tabs is updated before the bar because TabPlace looks up the positions of the shown tabs
    // there.
    if (m_tabBar) {
      ztrTabEntry entry;
      entry.id = r.id;
      entry.text = caption;
      if (m_tabBar->AddTab(entry) == 0) {
        // The tab stands at its place in the layout among the tabs the bar
        // shows, also when it comes after tabs of later places.
        (void)m_tabBar->MoveTab(r.id, TabPlace(r.y));  // the tab was just added: it is found
        if (m_tabBar->m_hWnd != nullptr) {
          m_tabBar->Layout();
          ::InvalidateRect(m_tabBar->m_hWnd, nullptr, TRUE);
        }
      }
    }
    return true;
  }
  if (r.className == "MEDIA") {
    ztrView* view = GetView();
    return view != nullptr && view->ShowBubble(POINT{r.x, r.y}, r.text);
  }
  return false;
}

// If the bar shows tabs of positions 1, 3 and 5 and one of position 4 was just added, two are
// lower and the result is 2. The new tab does not count itself, nor does a tab of equal position.
std::size_t ztrNavItem::TabPlace(std::uint16_t position) const {
  std::size_t place = 0;
  if (!m_tabBar) return place;
  for (std::size_t i = 0; i < m_tabBar->GetTabCount(); ++i) {
    const std::uint32_t id = m_tabBar->GetTabId(i);
    const auto tab = std::find_if(m_tabs.begin(), m_tabs.end(), [id](const Tab& t) { return t.command == id; });
    if (tab != m_tabs.end() && tab->position < position) ++place;
  }
  return place;
}

// A screen has one tab bar, so a second TABBAR record returns false. Until the window exists and
// is listed, the bar belongs to the local pointer, and a failure on the way leaves the members
// unchanged.
bool ztrNavItem::CreateTabBar(const zwdLayoutRecord& r) {
  HWND pane = GetPane();
  if (pane == nullptr || m_tabBar) return false;
  std::unique_ptr<ztrTabBar> bar = zbs::New<ztrTabBar>(nullptr);
  if (!bar) return false;
  HINSTANCE module = afxGetResourceHandle();
  bar->SetFrameImages(zafResourceKey(ztrWidgetImages::kTabBarBitmap, module, ztrWidgetImages::kTabBarTable, module));
  zwdTextStyle caption("", FontOfRole(kTabFont));
  caption.SetColors(RGB(0, 0, 0), RGB(255, 255, 255));
  caption.SetBackMode(TRANSPARENT);
  caption.SetMnemonics(true);
  caption.SetFormat(DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  if (bar->AddTextDecoration(caption) != 0) return false;
  if (!bar->CreateEx(0, afxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE | WS_GROUP, r.Rect(), pane, r.id))
    return false;
  if (zbs::Try([&] { m_windows.push_back(bar->m_hWnd); }) != zbs::kOk) {
    bar->DestroyWindow();
    return false;
  }
  // Set last and together with the flag: from here on OnLayoutRecord accepts TABLOC records.
  m_tabBar = std::move(bar);
  m_hasTabBar = true;
  return true;
}

// The previous FAQ is cleared first, so a screen without a FAQ key does not keep showing it.
void ztrNavItem::ShowScreenFaq(zbsStatus) {
  ztrView* view = GetView();
  if (view == nullptr) return;
  view->ClearFaq();
  if (!m_descriptor.faqKey.empty()) view->SetFaqSource(m_descriptor.faqKey, view->GetTopicHeading());
}

// A screen not yet completed has no next screen. Once it is completed, any command other than Back
// leads forward.
std::uint16_t ztrNavItem::GetNextTarget() {
  if (m_completed == 0) return ztrScreenDescriptor::kNoScreen;
  if (m_lastCommand == kCmdBack) return m_descriptor.backTarget;
  return m_descriptor.forwardTarget;
}

// Top, left and right come from the view's screen area; the bottom is recomputed from the pane
// height for the descriptor's size kind.
void ztrNavItem::GetScreenRect(RECT* rect) {
  ztrView* view = GetView();
  if (view == nullptr) {
    *rect = RECT{};
    return;
  }
  *rect = view->GetScreenArea();
  rect->bottom = rect->top + view->GetPaneHeight(m_descriptor.sizeKind);
}

// A command counts as completing the screen only if one of its own windows has that id; others
// change nothing.
int ztrNavItem::OnPlainCommand(UINT id) {
  if (FindControl(id) != nullptr) SetPendingCommand(static_cast<std::int32_t>(id));
  return 0;
}

// Handles of windows destroyed elsewhere stay in the list, hence the IsWindow test. With duplicate
// ids the window created first is found.
HWND ztrNavItem::FindControl(UINT id) const {
  for (HWND window : m_windows)
    if (::IsWindow(window) && static_cast<UINT>(::GetDlgCtrlID(window)) == id) return window;
  return nullptr;
}

// This includes the tab bar, whose window is in the list; the drawn texts are not affected.
void ztrNavItem::EnableWindows(bool enable) {
  for (HWND window : m_windows)
    if (::IsWindow(window)) ::EnableWindow(window, enable);
}

// Without a default command the screen completes as Continue. Otherwise the item's own handlers
// are tried first, and a handler that takes the command must record completion itself. An
// unhandled command goes to the main window and is then recorded.
void ztrNavItem::IssueDefaultCommand() {
  const std::uint16_t command = m_descriptor.defaultCommand;
  if (command == ztrScreenDescriptor::kNoCommand) {
    SetPendingCommand(kCmdContinue);
    return;
  }
  // Continue must not be dispatched here: its handler OnContinue calls this function again, and
  // the two would recurse without end.
  if (command != kCmdContinue && afxCmdTarget::OnCmdMsg(command, CN_COMMAND, nullptr, nullptr)) return;
  (void)SendCommandToMainWnd(command);
  SetPendingCommand(command);
}

// A backTopic of kNoScreen makes SetItemsState mark the screen's own topic.
void ztrNavItem::GoBack() {
  SetItemsState(1, m_descriptor.backTopic, nullptr);
  SetPendingCommand(kCmdBack);
}

// Completion is recorded before the topic is looked for, so it holds even if no topic item is
// found. A mark of 0 makes the screen incomplete again. A null formSetName means the one of the
// view's site, or an empty name without a site.
void ztrNavItem::SetItemsState(int mark, std::uint16_t topic, const char* formSetName) {
  m_completed = mark;
  if (topic == ztrScreenDescriptor::kNoScreen) topic = m_descriptor.topic;
  if (topic == 0) return;
  ztrView* view = GetView();
  ztrTopicRoot* root = view != nullptr ? view->GetTopicRoot() : nullptr;
  if (root == nullptr) return;
  std::string name = formSetName != nullptr ? formSetName : std::string();
  if (formSetName == nullptr && view->GetSite() != nullptr) name = view->GetSite()->GetFormSetName();
  if (ztrTopicItem* item = root->FindScreenItem(topic, name.c_str())) {
    zbsStatus status = 0;
    item->SetMark(&status, static_cast<std::uint16_t>(mark));  // a mark that cannot be kept stays off
  }
}

int ztrNavItem::ShowScreenHelp() {
  // The screen's help topic opens as Program Help in the help window: 1
  // when it opened, 10250 without a topic or when it could not be shown.
  constexpr int kNotShown = 10250;
  ztfApp* app = GetTaxApp();
  if (app == nullptr || m_descriptor.helpTopic.empty()) return kNotShown;
  return app->ShowHelpTopic(m_descriptor.helpTopic.c_str()) != 0 ? 1 : kNotShown;
}
