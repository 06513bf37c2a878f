/*
 * Draws a clickable help strip and opens its reference. The constructor looks up the title id from
 * the topic name, CreateDrawItems builds the item tree, and the layout read there supplies the
 * rectangles that SetupTexts applies. Mouse capture goes with the hover state: a move over the
 * strip takes it and lights the strip, while a move outside or a release of the left button gives
 * it up and dims the strip. That release also opens the reference, with the title id mapped afresh
 * through the help services.
 */
#include "interviewui/view/zmmRefIconCtrl.h"

#include "foundation/alloc.h"
#include "interviewui/resources/ztrHelpServices.h"
#include "platform/afx/afxWinApp.h"
#include "platform/wingdi/wingdi.h"
#include "platform/winres/wrimages.h"
#include "shell/framework/zafResString.h"
#include "toolkit/zwdBitmap.h"
#include "toolkit/zwdLayout.h"
#include "toolkit/zwdLine.h"
#include "toolkit/zwdText.h"
#include "toolkit/zwdTextStyle.h"

AFX_IMPLEMENT_DYNAMIC(zmmRefIconCtrl, zwdControl)

AFX_BEGIN_MESSAGE_MAP(zmmRefIconCtrl, zwdControl)
AFX_ON_WM_MOUSEMOVE()
AFX_ON_WM_LBUTTONDOWN()
AFX_ON_WM_RBUTTONDOWN()
AFX_ON_WM_LBUTTONUP()
AFX_ON_WM_LBUTTONDBLCLK()
AFX_END_MESSAGE_MAP()

namespace {
// The layout template's items: the icon's corner, the title line, the link.
constexpr const char* kIconItem = "ANIICON";
constexpr std::uint16_t kTitleItem = 2;
constexpr std::uint16_t kLinkItem = 1;
constexpr int kFontHeight = 17;
}  // namespace

zmmRefIconCtrl::zmmRefIconCtrl(const std::string& topicName, const std::string& target, const std::string& titleLine,
                               afxWnd* owner)
    : m_topic(topicName), m_target(target), m_titleLine(titleLine), m_owner(owner) {
  m_hand = LoadCursor(afxGetResourceHandle(), zbsResName(kHandCursor));
  ztrHelpServices* help = ztrHelpServices::Get();
  m_hasHelp = help != nullptr && help->HasHelpMenu();
  if (m_hasHelp) m_titleId = help->FindHelpTitleByName(m_topic.c_str());
}

zmmRefIconCtrl::~zmmRefIconCtrl() {
  if (m_hand != nullptr) DestroyCursor(m_hand);
}

std::uint16_t zmmRefIconCtrl::GetMappedTitleId() const {
  ztrHelpServices* help = ztrHelpServices::Get();
  // 0 doubles as "no title": CreateDrawItems then hides the icon, and OpenReference does nothing.
  if (!m_hasHelp || help == nullptr || m_titleId == 0) return 0;
  return help->MapTitleAlias(m_titleId);
}

int zmmRefIconCtrl::CreateDrawItems() {
  HINSTANCE module = afxGetResourceHandle();
  zwdDraw& root = GetRootItem();
  RECT client{};
  GetClientRect(&client);
  auto background = zbs::New<zwdTile>(nullptr);
  auto frame = zbs::New<zwdBorder>(nullptr);
  auto title = zbs::New<zwdText>(nullptr);
  auto link = zbs::New<zwdText>(nullptr);
  auto icon = zbs::New<zwdBitmap>(nullptr);
  // All five items are made before one is attached, so a failed allocation returns while the
  // member pointers are still unset.
  if (!background || !frame || !title || !link || !icon) return -1;
  m_background = background.get();
  m_frame = frame.get();
  m_title = title.get();
  m_link = link.get();
  m_icon = icon.get();
  // The background must be in the root before it takes the texts and the icon as its own children;
  // the chain stops at the first item that cannot be added.
  if (root.AddChild(background.release(), true) != 0 || root.AddChild(frame.release(), true) != 0 ||
      m_background->AddChild(title.release(), true) != 0 || m_background->AddChild(link.release(), true) != 0 ||
      m_background->AddChild(icon.release(), true) != 0)
    return -1;

  LoadLayout();
  // LoadLayout may have resized the window, so the client area is read again before the frame and
  // the background take it.
  GetClientRect(&client);
  m_frame->SetRect(client);
  m_frame->SetColor(RGB(0, 0, 0));
  m_background->SetTileImage(zafResourceKey(kBackground, module, 0, nullptr));
  m_background->SetRect(client);
  m_background->AnchorRightToParent(1);
  m_background->AnchorBottomToParent(1);

  const std::uint16_t mapped = GetMappedTitleId();
  // The mapped id must be above 30 to leave a positive bitmap id: title 45 gives bitmap 15, while
  // 30 or less hides the icon and leaves the texts unset.
  if (m_hasHelp && mapped > kIconOffset) {
    const zafResourceKey key(mapped - kIconOffset, module, kIconTable, module);
    m_icon->SetBitmap(key);
    m_icon->MarkDirty(true);
    int width = 0, height = 0;
    if (key.GetSize(&width, &height)) {
      // The picture keeps its own size from the template's corner: corner (10, 5) with a 32 x 32
      // picture gives (10, 5, 42, 37).
      m_icon->SetRect(RECT{m_iconCorner.x, m_iconCorner.y, m_iconCorner.x + width, m_iconCorner.y + height});
      SetupTexts();
      m_title->SetOwner(m_hWnd);
      m_link->SetOwner(m_hWnd);
    } else {
      m_icon->SetVisible(false);
    }
  } else {
    m_icon->SetVisible(false);
  }
  return 0;
}

void zmmRefIconCtrl::LoadLayout() {
  zwdLayoutReader reader(true, kTemplate, false, nullptr);
  // If the template cannot be read, the window keeps its size, the text rectangles stay empty and
  // the icon's corner stays at (0, 0).
  if (reader.ReadTemplate(kTemplate, false, afxGetResourceHandle()) != 0) return;
  RECT window{};
  GetWindowRect(&window);
  // GetWindowRect answers in screen coordinates, but SetWindowPos places a child window in its
  // parent's client coordinates, hence the conversion.
  if (HWND parent = ::GetParent(m_hWnd)) {
    POINT corner{window.left, window.top};
    ::ScreenToClient(parent, &corner);
    window = RECT{corner.x, corner.y, 0, 0};
  }
  // The template's size, the window's place kept.
  SetWindowPos(nullptr, window.left, window.top, reader.cx, reader.cy, SWP_NOZORDER | SWP_NOACTIVATE);
  // Each item's second pair is its right-bottom corner.
  for (const zwdLayoutRecord& record : reader.records) {
    const RECT rect{record.x, record.y, record.cx, record.cy};
    // In the icon's record cx holds the table number 25720 and helps to identify the item; it is
    // no coordinate, so only x and y are used.
    if (record.className == kIconItem && record.cx == kIconTable) {
      m_iconCorner = POINT{record.x, record.y};
    } else if (record.atom == kZwdAtomStatic && record.id == kTitleItem) {
      m_titleRect = rect;
    } else if (record.atom == kZwdAtomStatic && record.id == kLinkItem) {
      m_linkRect = rect;
    }
  }
}

void zmmRefIconCtrl::SetupTexts() {
  zwdLogFont font;
  font.Set("Arial", kFontHeight, false);
  m_title->SetRect(m_titleRect);
  m_title->GetStyleOrDefault().SetFont(font);
  m_title->GetStyleOrDefault().SetBackMode(TRANSPARENT);
  m_title->GetStyleOrDefault().SetColors(kTitleColour, RGB(255, 255, 255));
  m_title->GetStyleOrDefault().SetText(m_titleLine);
  m_title->SetVisible(true);

  // The font object is used twice: the title has received it plain, and the link receives it
  // underlined and italic.
  font.lfUnderline = 1;
  font.lfItalic = 1;
  zwdTextStyle& link = m_link->GetStyleOrDefault();
  link.SetFont(font);
  link.SetBackMode(TRANSPARENT);
  link.SetColors(kLinkColour, RGB(255, 255, 255));
  // For title 45 this loads string 45 - 30 + 50 = 65.
  link.SetText(zafLoadText(static_cast<std::uint16_t>(GetMappedTitleId() - kIconOffset + kNameOffset)));
  // Right-aligned in its rectangle.
  RECT rect = m_linkRect;
  SIZE size{0, 0};
  // Measuring needs the font and the text set above. With a right edge of 470 and a text 120 wide,
  // left becomes 350; if measuring fails, the template's rectangle is used unchanged.
  if (link.MeasureText(&size, link.GetText())) rect.left = rect.right - size.cx;
  m_link->SetRect(rect);
  m_link->SetVisible(true);
}

void zmmRefIconCtrl::Highlight(bool on) {
  m_lit = on;
  if (m_title != nullptr) m_title->GetStyleOrDefault().SetColors(on ? kTitleHotColour : kTitleColour, RGB(255, 255, 255));
  if (m_link != nullptr) m_link->GetStyleOrDefault().SetColors(on ? kLinkHotColour : kLinkColour, RGB(255, 255, 255));
  if (m_frame != nullptr) m_frame->SetColor(on ? kHoverColour : RGB(0, 0, 0));
  ::SetCursor(on && m_hand != nullptr ? m_hand : LoadCursor(nullptr, IDC_ARROW));
  // UpdateWindow paints the new colours at once instead of leaving them to a later paint message.
  if (m_hWnd != nullptr) {
    GetRootItem().Invalidate();
    InvalidateRect(nullptr, false);
    UpdateWindow();
  }
}

void zmmRefIconCtrl::OnMouseMove(UINT, POINT point) {
  if (::GetCapture() == m_hWnd) {
    RECT client{};
    GetClientRect(&client);
    POINT screen = point;
    ::ClientToScreen(m_hWnd, &screen);
    // With the capture held, moves outside the strip still arrive here, which is how leaving is
    // noticed. WindowFromPoint also catches another window that covers the strip at a point inside
    // its rectangle.
    if (!::PtInRect(&client, point) || ::WindowFromPoint(screen) != m_hWnd) {
      ::ReleaseCapture();
      Highlight(false);
    }
  } else {
    HWND active = ::GetActiveWindow();
    // The strip lights up only when it is, or lies inside, the active window; passing over it in
    // an inactive window changes nothing.
    if (active != nullptr && (active == m_hWnd || ::IsChild(active, m_hWnd))) {
      ::SetCapture(m_hWnd);
      Highlight(true);
    }
  }
  Default();
}

// A press takes the capture even if no move has lit the strip, so a following move outside still
// reaches the branch that releases it.
void zmmRefIconCtrl::OnLButtonDown(UINT, POINT) { ::SetCapture(m_hWnd); }
void zmmRefIconCtrl::OnRButtonDown(UINT, POINT) { ::SetCapture(m_hWnd); }
void zmmRefIconCtrl::OnLButtonDblClk(UINT, POINT) { ::SetCapture(m_hWnd); }

void zmmRefIconCtrl::OnLButtonUp(UINT, POINT) {
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  // The capture and the highlight are given up before the reference opens, so neither lasts into
  // the help window or the clip.
  Highlight(false);
  if (m_hasHelp) OpenReference();
}

void zmmRefIconCtrl::OpenReference() {
  ztrHelpServices* help = ztrHelpServices::Get();
  if (help == nullptr) return;
  const std::uint16_t mapped = GetMappedTitleId();
  if (mapped == 0) return;
  // The comparison uses the mapped id, so an alias of the video library plays a clip too. The
  // target text is then the clip's file name without its extension.
  if (mapped == kVideoLibrary) {
    afxWnd* frame = GetParentFrame();
    HWND owner = frame != nullptr ? frame->m_hWnd : ::GetParent(m_hWnd);
    (void)help->PlayVideo((m_target + ".avi").c_str(), owner, kVideoPosition, kVideoSize);
    return;
  }
  // The target text matters only when OpenTitle returns nonzero; on 0 the topic call is skipped.
  if (help->OpenTitle(help->MapTitleId(mapped), m_hWnd, 0) != 0) (void)help->OpenHelpTopic(m_target.c_str(), mapped, 0);
}
