/*
 * Builds the picture buttons and bitmaps of the online and video library screens from layout
 * records and carries out their commands. Records that are not pictures go to the base class or
 * are refused. Picture objects are owned here while the pane holds their windows or child entries,
 * so the destructor detaches them before the objects go. Online buttons post a command to the main
 * window; video buttons map their id to a title and open it through the help services.
 */
#include "interviewui/ztrHelpScreens.h"

#include "foundation/alloc.h"
#include "interviewui/ztrDialogPane.h"
#include "interviewui/ztrHelpServices.h"
#include "interviewui/ztrScreenResources.h"
#include "interviewui/ztrView.h"
#include "platform/afx/afxWinApp.h"
#include "toolkit/zwdBitmap.h"
#include "toolkit/zwdBitmapButton.h"
#include "toolkit/zwdFlyover.h"

namespace {

// Posting lets the button's own handler return before the main window acts. Without an application
// or main window nothing is sent.
void PostToMain(UINT command) {
  if (HWND main = afxGetApp() != nullptr ? afxGetApp()->GetMainWnd() : nullptr)
    ::PostMessage(main, WM_COMMAND, command, 0);
}

}  // namespace

// ---------------------------------------------------------------------------
ztrPictureScreenCmd::~ztrPictureScreenCmd() {
  // The windows go before their objects (the base destroys only windows).
  for (std::unique_ptr<zwdBitmapPushButton>& button : m_buttons)
    if (button->m_hWnd != nullptr) button->DestroyWindow();
  // The parent was given a plain pointer by AddChild, so the entry is removed by key before
  // m_bitmaps deletes the bitmap.
  for (std::unique_ptr<zwdBitmap>& bitmap : m_bitmaps)
    if (zwdDraw* parent = bitmap->GetParent()) parent->RemoveChild(bitmap->GetKey());
}

// Takes ownership of the button; on any failure it is destroyed on return and neither list
// changes.
bool ztrPictureScreenCmd::AddPictureButton(std::unique_ptr<zwdBitmapPushButton> button, const zwdLayoutRecord& r,
                                           POINT at) {
  HWND pane = GetPane();
  // The rectangle starts empty at the wanted corner, and SizeToImage supplies the extent from the
  // picture.
  RECT rect{at.x, at.y, at.x, at.y};
  if (pane == nullptr || !button || !button->SizeToImage(&rect)) return false;
  // Room is reserved before the window exists, so the two push_back calls below cannot fail for
  // memory and leave a window without its entries.
  if (zbs::Try([&] {
        m_buttons.reserve(m_buttons.size() + 1);
        m_windows.reserve(m_windows.size() + 1);
      }) != zbs::kOk)
    return false;
  if (!button->CreateEx(0, "BUTTON", r.text.c_str(), r.style | WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, rect, pane, r.id))
    return false;
  // In these records cy is not a height: it is passed on for the flyover tip, and 0 means no tip.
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

// Moves a point relative to the screen area into pane coordinates. With the area at (10,20) in the
// view and the pane's origin at (4,5), the corner maps to (6,15), so a record at (30,40) lands at
// (36,55). Without a pane or a view window the corner is added unmapped.
POINT ztrOnlineScreenCmd::OffsetToScreenArea(POINT at) {
  RECT screen{};
  GetScreenRect(&screen);
  POINT corner{screen.left, screen.top};
  ztrView* view = GetView();
  if (HWND pane = GetPane(); pane != nullptr && view != nullptr && view->m_hWnd != nullptr)
    ::MapWindowPoints(view->m_hWnd, pane, &corner, 1);
  return POINT{at.x + corner.x, at.y + corner.y};
}

// A record with text becomes a standard button of the base class; one without text is a picture
// button.
bool ztrOnlineScreenCmd::AddButton(const zwdLayoutRecord& r) {
  if (!r.text.empty()) {
    if (!ztrScreenCmd::AddButton(r)) return false;
    // The range test relies on the three command ids staying in sequence from kCmdUpdates to
    // kCmdWebSite.
    if (r.id >= kCmdUpdates && r.id <= kCmdWebSite && r.cy != 0) {
      if (HWND button = FindControl(r.id))
        (void)AddFlyoverTool(button, r.cy, ztrNavigationLibrary(), r.id, kZwdTipWrap, nullptr, 500, nullptr,
                             nullptr);  // without a tip owner the button has no tip
    }
    return true;
  }
  if (IsChoiceStyle(r.style)) return false;
  HINSTANCE library = ztrNavigationLibrary();
  // Here cx is the number of the button resource, not a width; the size comes from the image.
  auto button = zbs::New<zwdBitmapPushButton>(nullptr, zafResourceKey(r.cx, library, kButtonTable, library));
  return AddPictureButton(std::move(button), r, OffsetToScreenArea(POINT{r.x, r.y}));
}

void ztrOnlineScreenCmd::OnUpdates() { PostToMain(kPostUpdates); }
void ztrOnlineScreenCmd::OnSupport() { PostToMain(kPostSupport); }
void ztrOnlineScreenCmd::OnWebSite() { PostToMain(kPostWebSite); }

// ---------------------------------------------------------------------------
AFX_BEGIN_MESSAGE_MAP(ztrVideoLibraryScreenCmd, ztrScreenCmd)
AFX_ON_COMMAND_EX_RANGE(1065, 1082, OnVideoCommand)
AFX_END_MESSAGE_MAP()

ztrVideoLibraryScreenCmd::ztrVideoLibraryScreenCmd(ztrScreenHost* owner, std::uint16_t screen)
    : ztrPictureScreenCmd(owner, screen) {}

// Several buttons share one title, for example 1068, 1073 and 1077. The message map's range also
// covers 1070, 1074 and 1078, which give 0 and are left unhandled by OnVideoCommand.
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
  // Continue and Back remain standard buttons; the other ids become picture buttons.
  if (r.id == ztrView::kCmdContinue || r.id == ztrView::kCmdBack) return ztrScreenCmd::AddButton(r);
  if (IsChoiceStyle(r.style)) return false;
  HINSTANCE library = ztrNavigationLibrary();
  auto button = zbs::New<zwdOverlappedButton>(nullptr, zafResourceKey(r.cx, library, kButtonTable, library));
  return AddPictureButton(std::move(button), r, POINT{r.x, r.y});
}

bool ztrVideoLibraryScreenCmd::OnLayoutRecord(const zwdLayoutRecord& r) {
  if (r.className == "DIBBMP") return AddBitmap(r) != nullptr;
  return ztrScreenCmd::OnLayoutRecord(r);
}

zwdBitmap* ztrVideoLibraryScreenCmd::AddBitmap(const zwdLayoutRecord& r) {
  ztrView* view = GetView();
  ztrDialogPane* pane = view != nullptr ? view->GetDialogPane() : nullptr;
  if (pane == nullptr) return nullptr;
  // For a bitmap record cy is the resource number, so the size is read from the resource and only
  // x and y place it.
  const zafResourceKey key(r.cy, ztrNavigationLibrary(), kBitmapTable, afxGetResourceHandle());
  int width = 0, height = 0;
  if (!key.GetSize(&width, &height)) return nullptr;
  auto bitmap = zbs::New<zwdBitmap>(nullptr, RECT{r.x, r.y, r.x + width, r.y + height}, key);
  // The list grows before the pane learns of the bitmap; a failure afterwards would delete an
  // object the pane still points to.
  if (!bitmap || zbs::Try([&] { m_bitmaps.reserve(m_bitmaps.size() + 1); }) != zbs::kOk) return nullptr;
  if (pane->GetRootItem().AddChild(bitmap.get(), false) != 0) return nullptr;
  bitmap->Invalidate();
  m_bitmaps.push_back(std::move(bitmap));
  return m_bitmaps.back().get();
}

// The title must open before its topic is requested, and a failure of either step gives false.
bool ztrVideoLibraryScreenCmd::OpenTitle(std::uint16_t title) {
  ztrHelpServices* help = ztrHelpServices::Get();
  ztrView* view = GetView();
  if (help == nullptr || title == 0) return false;
  const std::uint16_t number = help->MapTitleId(title);
  if (help->OpenTitle(number, view != nullptr ? view->m_hWnd : nullptr, 1) == 0) return false;
  // These two titles pass the mapped number as the topic as well. Command 1065 gives 25757 and
  // uses its mapped number twice, while 1066 gives 25751, opens the mapped number and then asks
  // for topic 25751 itself.
  const bool byNumber = title == 25755 || title == 25757;
  return help->OpenHelpTopic("", byNumber ? number : title, 0) != 0;
}

bool ztrVideoLibraryScreenCmd::OnVideoCommand(UINT id) {
  const std::uint16_t title = TitleOfCommand(id);
  if (title == 0) return false;
  (void)OpenTitle(title);  // a title that cannot be opened leaves the panel closed
  return true;
}
