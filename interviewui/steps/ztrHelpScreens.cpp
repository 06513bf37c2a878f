/*
 * Builds the picture buttons and bitmaps of two help screens from layout records and carries out
 * their commands. Both screens hand their buttons to the shared AddPictureButton, which creates
 * the window and keeps the object until the screen goes. The on-line screen only translates its
 * commands and posts them to the main window. The video screen maps a command to a title, and the
 * same mapping decides whether the picture is enabled and what the help panel opens.
 */
#include "interviewui/steps/ztrHelpScreens.h"

#include "foundation/alloc.h"
#include "interviewui/view/ztrDialogPane.h"
#include "interviewui/resources/status.h"
#include "interviewui/navigation/ztrCmdBase.h"
#include "interviewui/resources/ztrHelpTitles.h"
#include "interviewui/resources/ztrScreenResources.h"
#include "interviewui/view/ztrView.h"
#include "formviews/ztfDocument.h"
#include "platform/afx/afxWinApp.h"
#include "shell/framework/status.h"
#include "shell/framework/zafNamedTarget.h"
#include "toolkit/zwdBitmap.h"
#include "toolkit/zwdBitmapButton.h"
#include "toolkit/zwdFlyover.h"

namespace {

// Posting lets the button's handler return before the main window acts. Without an application or
// a main window the command is dropped.
void PostToMain(UINT command) {
  if (HWND main = afxGetApp() != nullptr ? afxGetApp()->GetMainWnd() : nullptr)
    ::PostMessage(main, WM_COMMAND, command, 0);
}

}  // namespace

// Null comes back for a missing document, a missing target, and a target of that name with another
// type.
ztrHelpTitles* ztrFindHelpTitles(zafDocument* document) {
  zafTargetList* targets = document != nullptr ? document->GetTargets() : nullptr;
  return targets != nullptr ? dynamic_cast<ztrHelpTitles*>(targets->FindTarget(ztrHelpTitles::kTargetName)) : nullptr;
}

// ---------------------------------------------------------------------------
ztrPictureScreenCmd::~ztrPictureScreenCmd() {
  // The windows go before their objects (the base destroys only windows).
  for (std::unique_ptr<zwdBitmapPushButton>& button : m_buttons)
    if (button->m_hWnd != nullptr) button->DestroyWindow();
  // The pane's item tree refers to these bitmaps while m_bitmaps owns them, so they must leave the
  // tree before the vector frees them. A bitmap without a parent has nothing to leave.
  for (std::unique_ptr<zwdBitmap>& bitmap : m_bitmaps)
    if (zwdDraw* parent = bitmap->GetParent()) parent->RemoveChild(bitmap->GetKey());
}

// The record's cx and cy are not a size here: the callers use cx to choose the picture, and cy is
// the tip's text id. A null button is refused, so callers need not test their allocation.
bool ztrPictureScreenCmd::AddPictureButton(std::unique_ptr<zwdBitmapPushButton> button, const zwdLayoutRecord& r,
                                           POINT at) {
  HWND pane = GetPane();
  // The rectangle starts empty at the given place and SizeToImage extends it to the picture's
  // size.
  RECT rect{at.x, at.y, at.x, at.y};
  if (pane == nullptr || !button || !button->SizeToImage(&rect)) return false;
  // Room in both lists is reserved before the window exists, so the push_backs at the end cannot
  // fail and leave a window that only one list, or neither, knows.
  if (zbs::Try([&] {
        m_buttons.reserve(m_buttons.size() + 1);
        m_windows.reserve(m_windows.size() + 1);
      }) != zbs::kOk)
    return false;
  if (!button->CreateEx(0, "BUTTON", r.text.c_str(), r.style | WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, rect, pane, r.id))
    return false;
  if (r.cy != 0)
    (void)AddFlyoverTool(button->m_hWnd, r.cy, ztrNavigationLibrary(), r.id, kZwdTipWrap, nullptr, 500, nullptr,
                         nullptr);  // without a tip owner the button has no tip
  m_windows.push_back(button->m_hWnd);
  m_buttons.push_back(std::move(button));
  return true;
}

// ---------------------------------------------------------------------------
AFX_BEGIN_MESSAGE_MAP(ztrOnlineScreenCmd, ztrScreenCmd)
AFX_ON_COMMAND(ztrOnlineScreenCmd::kCmdUpdates, OnUpdates)
AFX_ON_COMMAND(ztrOnlineScreenCmd::kCmdSupport, OnSupport)
AFX_ON_COMMAND(ztrOnlineScreenCmd::kCmdWebSite, OnWebSite)
AFX_END_MESSAGE_MAP()

ztrOnlineScreenCmd::ztrOnlineScreenCmd(ztrScreenHost* owner, std::uint16_t screen) : ztrPictureScreenCmd(owner, screen) {}

// The area's corner is taken in the view's coordinates and mapped to the pane's. With the corner
// at (100, 40) and the pane's origin at (20, 10) in the view, the corner becomes (80, 30), and a
// record at (5, 5) lands at (85, 35). Without both windows the corner is added unmapped.
POINT ztrOnlineScreenCmd::OffsetToScreenArea(POINT at) {
  RECT screen{};
  GetScreenRect(&screen);
  POINT corner{screen.left, screen.top};
  ztrView* view = GetView();
  if (HWND pane = GetPane(); pane != nullptr && view != nullptr && view->m_hWnd != nullptr)
    ::MapWindowPoints(view->m_hWnd, pane, &corner, 1);
  return POINT{at.x + corner.x, at.y + corner.y};
}

bool ztrOnlineScreenCmd::AddButton(const zwdLayoutRecord& r) {
  if (!r.text.empty()) {
    if (!ztrScreenCmd::AddButton(r)) return false;
    // The range test relies on the three command ids being consecutive, 21369 to 21371. Other text
    // buttons get no tip from here.
    if (r.id >= kCmdUpdates && r.id <= kCmdWebSite && r.cy != 0) {
      if (HWND button = FindControl(r.id))
        (void)AddFlyoverTool(button, r.cy, ztrNavigationLibrary(), r.id, kZwdTipWrap, nullptr, 500, nullptr,
                             nullptr);  // without a tip owner the button has no tip
    }
    return true;
  }
  if (IsChoiceStyle(r.style)) return false;
  HINSTANCE library = ztrNavigationLibrary();
  auto button = zbs::New<zwdBitmapPushButton>(nullptr, zafResourceKey(r.cx, library, kButtonTable, library));
  return AddPictureButton(std::move(button), r, OffsetToScreenArea(POINT{r.x, r.y}));
}

// The button ids differ from the ids the main window expects: 21369 goes out as 11402.
void ztrOnlineScreenCmd::OnUpdates() { PostToMain(kPostUpdates); }
void ztrOnlineScreenCmd::OnSupport() { PostToMain(kPostSupport); }
void ztrOnlineScreenCmd::OnWebSite() { PostToMain(kPostWebSite); }

// ---------------------------------------------------------------------------
AFX_BEGIN_MESSAGE_MAP(ztrVideoLibraryScreenCmd, ztrScreenCmd)
AFX_ON_COMMAND_EX_RANGE(1065, 1082, OnVideoCommand)
AFX_ON_UPDATE_COMMAND_UI_RANGE(1065, 1082, OnUpdateVideoCommand)
AFX_END_MESSAGE_MAP()

ztrVideoLibraryScreenCmd::ztrVideoLibraryScreenCmd(ztrScreenHost* owner, std::uint16_t screen)
    : ztrVideoLibraryScreenCmd(owner, screen, ztrFindHelpTitles(ztrActiveTaxDocument())) {}

ztrVideoLibraryScreenCmd::ztrVideoLibraryScreenCmd(ztrScreenHost* owner, std::uint16_t screen, ztrHelpTitles* titles)
    : ztrPictureScreenCmd(owner, screen), m_titles(titles) {}

// Several pictures can share a title: 1068, 1073 and 1077 all give 25750. Within the mapped range
// 1070, 1074 and 1078 have none and give 0, which the callers treat as no title.
std::uint16_t ztrVideoLibraryScreenCmd::TitleOfCommand(UINT command) {
  switch (command) {
    case 1065: case 1081: return 25757;
    case 1066: case 1080: return 25751;
    case 1067: case 1079: return 25752;
    case 1068: case 1073: case 1077: return 25750;
    case 1069: case 1082: return 25755;
    case 1071: case 1075: return 25754;
    case 1072: case 1076: return 25753;
    default: return 0;
  }
}

bool ztrVideoLibraryScreenCmd::AddButton(const zwdLayoutRecord& r) {
  // Continue and Back are text buttons: the engine's Back (21071) and the
  // screens' own (21072), which a picture of no image would stand for as a
  // blank square.
  if (r.id == ztrView::kCmdContinue || r.id == ztrView::kCmdBack || r.id == kCmdBack)
    return ztrScreenCmd::AddButton(r);
  if (IsChoiceStyle(r.style)) return false;
  HINSTANCE library = ztrNavigationLibrary();
  auto button = zbs::New<zwdOverlappedButton>(nullptr, zafResourceKey(r.cx, library, kButtonTable, library));
  // Success means the new button is the last in m_buttons, which the greying below depends on.
  if (!AddPictureButton(std::move(button), r, POINT{r.x, r.y})) return false;
  // Without the help library, or for a book the form set does not ship,
  // the title cannot open: its picture is greyed.
  if (TitleOfCommand(r.id) != 0 && !IsTitleOffered(r.id)) ::EnableWindow(m_buttons.back()->m_hWnd, FALSE);
  return true;
}

bool ztrVideoLibraryScreenCmd::OnLayoutRecord(const zwdLayoutRecord& r) {
  if (r.className == "DIBBMP") return AddBitmap(r) != nullptr;
  return ztrScreenCmd::OnLayoutRecord(r);
}

// The item takes its size from the picture, not from the record: a 64 by 48 picture at (10, 20)
// covers (10, 20) to (74, 68). Null means that nothing was added.
zwdBitmap* ztrVideoLibraryScreenCmd::AddBitmap(const zwdLayoutRecord& r) {
  ztrView* view = GetView();
  ztrDialogPane* pane = view != nullptr ? view->GetDialogPane() : nullptr;
  if (pane == nullptr) return nullptr;
  const zafResourceKey key(r.cy, ztrNavigationLibrary(), kBitmapTable, afxGetResourceHandle());
  int width = 0, height = 0;
  if (!key.GetSize(&width, &height)) return nullptr;
  auto bitmap = zbs::New<zwdBitmap>(nullptr, RECT{r.x, r.y, r.x + width, r.y + height}, key);
  // Reserving first means that once the tree holds the bitmap, storing it cannot fail and free an
  // object the tree still refers to.
  if (!bitmap || zbs::Try([&] { m_bitmaps.reserve(m_bitmaps.size() + 1); }) != zbs::kOk) return nullptr;
  if (pane->GetRootItem().AddChild(bitmap.get(), false) != 0) return nullptr;
  bitmap->Invalidate();
  m_bitmaps.push_back(std::move(bitmap));
  return m_bitmaps.back().get();
}

// The title is opened first, by its mapped number, and only then the topic inside it. Both help
// calls answer 0 for failure, the reverse of the status returned here.
zbsStatus ztrVideoLibraryScreenCmd::OpenTitle(std::uint16_t title) {
  if (m_titles == nullptr) return zaf::kNotBuilt;
  if (title == 0) return ztr::kUnavailable;
  ztrView* view = GetView();
  const std::uint16_t number = m_titles->MapTitleId(title);
  if (m_titles->OpenTitle(number, view != nullptr ? view->m_hWnd : nullptr, 1) == 0) return ztr::kUnavailable;
  // These two titles look up their topic by the mapped number, the others by the title id. If
  // 25757 maps to 3, topic 3 is asked for; 25751 asks for 25751 whatever its number.
  const bool byNumber = title == 25755 || title == 25757;
  return m_titles->OpenHelpTopic("", byNumber ? number : title, 0) != 0 ? 0 : ztr::kUnavailable;
}

// True means the command named a title, even when that title did not open.
bool ztrVideoLibraryScreenCmd::OnVideoCommand(UINT id) {
  const std::uint16_t title = TitleOfCommand(id);
  if (title == 0) return false;
  (void)OpenTitle(title);  // a title that cannot be opened leaves the panel closed
  return true;
}

// Used both when a picture is made and when its command is updated, so the two agree. The null
// test must stay ahead of MapTitleId.
bool ztrVideoLibraryScreenCmd::IsTitleOffered(UINT command) {
  const std::uint16_t title = TitleOfCommand(command);
  return m_titles != nullptr && title != 0 && m_titles->MapTitleId(title) != 0;
}

void ztrVideoLibraryScreenCmd::OnUpdateVideoCommand(afxCmdUI* ui) { ui->Enable(IsTitleOffered(ui->m_nID)); }
