/*
 * Runs the view of one help book: a main pane with the topic, an optional strip above it, buttons
 * held at a fixed distance from the lower right corner, and a painted backdrop. Neighbour
 * commands, hotspot jumps and the help command end in GoTo, which moves the strip and the main
 * pane, writes the history and lays the view out again. Hotspot actions arrive from the panes as a
 * message, and macro texts are sorted into kinds by zmvParseMacro. The index view overrides GoTo
 * to hold its strip at the contents while the main pane moves.
 */
#include "help/view/zmvLibraryView.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "foundation/alloc.h"
#include "help/content/status.h"
#include "help/titles/schema.h"
#include "help/content/zmvClipSpec.h"
#include "help/content/zmvDisplay.h"
#include "help/view/zmvDisplayPane.h"
#include "toolkit/zwdShared.h"
#include "help/view/zmvPopup.h"
#include "help/view/zmvSearch.h"
#include "help/content/zmvTitle.h"
#include "help/content/zmvTopicLocator.h"
#include "help/content/zmvRtDisplay.h"
#include "help/view/zmvTopicPrintJob.h"
#include "interviewui/resources/ztrHelpServices.h"
#include "interviewui/resources/ztrScreenResources.h"
#include "platform/afx/afxCtrl.h"
#include "platform/afx/afxDC.h"
#include "platform/afx/afxWinApp.h"
#include "shell/framework/zafResString.h"
#include "toolkit/zafResourceCache.h"
#include "toolkit/zwdBitmapButton.h"
#include "toolkit/zwdFlyover.h"

// A command range covers every id between its two ends, so a new id placed between them would
// reach the same handler.
AFX_BEGIN_MESSAGE_MAP(zmvLibraryView, zmvViewerView)
AFX_ON_WM_SIZE()
AFX_ON_WM_ERASEBKGND()
AFX_ON_MESSAGE(zmvPaneId::kMsgHelpLink, OnHelpLink)
AFX_ON_COMMAND_RANGE(zmvViewId::kPrevious, zmvViewId::kNext, OnNeighbour)
AFX_ON_UPDATE_COMMAND_UI(zmvViewId::kPrevious, OnUpdateNeighbour)
AFX_ON_UPDATE_COMMAND_UI(zmvViewId::kNext, OnUpdateNeighbour)
AFX_ON_COMMAND_RANGE(zmvViewId::kNextHit, zmvViewId::kPreviousHit, OnHit)
AFX_ON_UPDATE_COMMAND_UI(zmvViewId::kNextHit, OnUpdateHit)
AFX_ON_UPDATE_COMMAND_UI(zmvViewId::kPreviousHit, OnUpdateHit)
AFX_ON_COMMAND(zmvViewId::kHelpForLibrary, OnHelpForLibrary)
AFX_ON_COMMAND(zmvViewId::kPrintTopic, OnPrintTopic)
AFX_ON_COMMAND(zmvViewId::kIndexButton, OnIndex)
AFX_ON_UPDATE_COMMAND_UI(zmvViewId::kPrintTopic, OnUpdatePrintTopic)
AFX_ON_COMMAND(zmvViewId::kCopy, OnCopy)
AFX_ON_UPDATE_COMMAND_UI(zmvViewId::kCopy, OnUpdateCopy)
AFX_ON_COMMAND(zmvViewId::kBackdrop, OnBackdrop)
AFX_ON_UPDATE_COMMAND_UI(zmvViewId::kBackdrop, OnUpdateBackdrop)
AFX_END_MESSAGE_MAP()

AFX_BEGIN_MESSAGE_MAP(zmvIndexView, zmvLibraryView)
AFX_ON_COMMAND(zmvViewId::kIndexHome, OnIndexHome)
AFX_ON_UPDATE_COMMAND_UI(zmvViewId::kIndexHome, OnUpdateIndexHome)
AFX_END_MESSAGE_MAP()

namespace {

constexpr std::uint16_t kTipDelay = 500;

// The character goes through unsigned char because tolower is undefined for negative values, which
// plain char can give for accented letters. The length stays the same, so positions found in the
// result fit the original text.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Only the text is expected in lower case already; the tail must be written so by the caller. The
// size test keeps the subtraction from wrapping for short texts.
bool EndsWith(const std::string& lowered, const char* tail) {
  const std::string t(tail);
  return lowered.size() >= t.size() && lowered.compare(lowered.size() - t.size(), t.size(), t) == 0;
}

// A clip descriptor is taken only when the clip checks read it.
bool IsPlayable(const std::string& descriptor) {
  zmvClipSpec spec;
  return spec.Parse(descriptor.c_str()) == zbs::kOk && zmvIsPlainClipName(spec.ClipName());
}

}  // namespace

// Tries the kinds in a fixed order: the topic command, a clip, a link to another title, a popup. A
// text that looks like a clip or title link but fails its checks returns at once and is not tried
// as a later kind; the link then stays as it was constructed.
zmvMacroLink zmvParseMacro(const std::string& macro, const std::string& topicMacro) {
  zmvMacroLink link;
  std::string text = macro;
  // A title's links name their kind: "clip:$descriptor", "title:ctx@base.mvb".
  if (text.rfind("clip:", 0) == 0)
    text.erase(0, 5);
  else if (text.rfind("title:", 0) == 0)
    text.erase(0, 6);
  // Cuts a descriptor down to its file name, without the dollar sign and whatever follows the
  // extension. In "$intro.avi,1,2" the extension is found at 6, so 9 characters from position 1
  // are kept: "intro.avi". With neither extension present the text stays whole.
  if (!text.empty() && text[0] == '$') {
    const std::string lowered = Lower(text);
    std::size_t at = lowered.find(".avi");
    if (at == std::string::npos) at = lowered.find(".mvb");
    if (at != std::string::npos) text = text.substr(1, at + 4 - 1);
  }
  // An empty topic macro matches nothing, so an empty macro text cannot set off the command.
  if (!topicMacro.empty() && text == topicMacro) {
    link.kind = zmvMacroLink::kTopicCommand;
    return link;
  }
  const std::string lowered = Lower(text);
  // More than 5 characters means at least two before the extension: "a.avi" is refused, "ab.avi"
  // goes on to IsPlayable.
  if (text.size() > 5 && EndsWith(lowered, ".avi")) {
    if (IsPlayable(text)) {
      link.kind = zmvMacroLink::kClip;
      link.clip = text;
    }
    return link;
  }
  if (text.size() > 5 && EndsWith(lowered, ".mvb")) {
    const std::size_t at = text.find('@');
    if (at == std::string::npos || at == 0) return link;
    const std::string rest = text.substr(at + 1);
    const std::string base = rest.substr(0, rest.find('.'));
    if (base.empty() || !zhp::zhpIsPlainName(base)) return link;
    link.kind = zmvMacroLink::kTitleLink;
    link.context = text.substr(0, at);
    link.base = base;
    return link;
  }
  // "*notes]" gives the context "notes"; anything after the bracket is ignored, and "*]" is no
  // link because its context would be empty.
  if (!text.empty() && text[0] == '*') {
    const std::size_t end = text.find(']');
    if (end != std::string::npos && end > 1) {
      link.kind = zmvMacroLink::kPopup;
      link.context = text.substr(1, end - 1);
    }
  }
  return link;
}

zmvLibraryView::zmvLibraryView(zmvViewerView** slot, zafDocument* owner, zmvViewerTitleRef* title,
                               zmvViewerKit* kit, std::uint16_t layoutId, zmvLibraryHost* host)
    : zmvViewerView(slot, owner, title, kit, layoutId), m_host(host) {
  SetUpBackdrop();
  zbsStatus status = zbs::kOk;
  // Without its search target the book is shown all the same; Search finds nothing to open.
  (void)GetTargets().AddTarget(zbs::New<zmvSearch>(&status, kit, this).release());
}

zmvLibraryView::~zmvLibraryView() {
  // The place left when the view goes; a view that showed none has none.
  if (m_shown && m_main) (void)RecordHistory(true);  // the window closes: a history entry may be lost
  // The buttons are children of this view and may have gone with its window already, hence the
  // test of each handle before destroying it.
  for (auto& button : m_buttons)
    if (button->GetSafeHwnd()) button->DestroyWindow();
  for (auto& hotkey : m_hotkeys)
    if (hotkey->GetSafeHwnd()) hotkey->DestroyWindow();
}

zbsStatus zmvLibraryView::GetCurrentLocator(zmvTopicLocator* locator) {
  if (!m_main || !m_main->GetDisplay()) return zmv::kNoPlace;
  return m_main->GetDisplay()->GetCurrentLocator(locator);
}

// The place is read from the main pane's display, so it must be taken before that display moves if
// the place being left is meant. The title's id is added here, and ownership passes to the host.
// Without a host there is no history, which counts as success.
zbsStatus zmvLibraryView::RecordHistory(bool leaving) {
  if (!m_main || !m_main->GetDisplay()) return zmv::kNoPlace;
  auto place = std::make_unique<zmvTopicLocator>();
  zbsStatus status = m_main->GetDisplay()->GetCurrentLocator(place.get());
  if (status != zbs::kOk) return status;
  if (m_titleRef) place->titleId = m_titleRef->GetTitleId();
  if (!m_host) return zbs::kOk;
  return m_host->AddTitleHistory(std::move(place), leaving);
}

// The order matters: the strip moves first, then the place being left is recorded, then the main
// pane moves and the new place is recorded. The answer is that of the main pane alone; trouble
// with the strip is not reported. A target already shown returns at once, with no history entry
// and no redraw.
zbsStatus zmvLibraryView::GoTo(const zmvTopicLocator& target, bool redraw, bool upper) {
  zmvTopicLocator current;
  if (GetCurrentLocator(&current) == zbs::kOk && current.Equals(target)) return zbs::kOk;
  // A counter, not a flag, so that nested calls each undo their own step.
  ++m_suspended;
  zbsStatus status = zmv::kNoPlace;
  if (upper && m_upper) {
    zmvTopicLocator strip;
    strip.title = target.title;
    strip.address = target.address;
    strip.topicAddress = target.topicAddress;
    // Region 1 addresses the strip and region 0, further down, the main pane; the rest of the
    // place is the same for both.
    strip.region = 1;
    zbsStatus shown = m_upper->SetAddress(strip, false);
    if (shown != zbs::kOk && shown != zmv::kNoChange) {
      zmvTitle* title = m_titleRef ? m_titleRef->GetTitle() : nullptr;
      zmvTopicLocator contents;
      if (title && title->GetContents(&contents) == zbs::kOk) {
        contents.region = 1;
        // The strip falls back to the contents; failing that it stays as it was.
        (void)m_upper->SetAddress(contents, false);
      }
    }
  }
  if (m_main) {
    // The history keeps the place left; a failure there does not stop the jump.
    if (m_shown) (void)RecordHistory(true);
    zmvTopicLocator place;
    place.title = target.title;
    place.address = target.address;
    place.topicAddress = target.topicAddress;
    place.region = 0;
    status = m_main->SetAddress(place, false);
    if (status == zmv::kNoChange) status = zbs::kOk;
    if (status == zbs::kOk) {
      m_shown = true;
      // The history keeps the place shown; a failure there leaves the place shown.
      (void)RecordHistory(false);
    }
  }
  m_suspended = std::max(0, m_suspended - 1);
  // Done after a failed jump too, because the strip may have moved or changed its height all the
  // same.
  Relayout();
  UpdateButtonStates();
  if (redraw) {
    for (zmvDisplayPane* pane : {upper ? m_upper.get() : nullptr, m_main.get()})
      if (pane && pane->GetSafeHwnd())
        ::RedrawWindow(pane->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN | RDW_ERASE);
  }
  return status;
}

void zmvLibraryView::Relayout() {
  if (!GetSafeHwnd()) return;
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  if (client.right <= 0 || client.bottom <= 0) return;
  const int right = client.right - zmvViewId::kRightMargin;
  const int bottom = client.bottom - zmvViewId::kButtonRow;
  RECT upper{0, 0, right, 0};
  int textTop = 0;
  if (m_upper && m_upper->GetSafeHwnd()) {
    // The strip keeps its present corner, turned from screen into client coordinates; only its
    // width and height are worked out anew.
    RECT r;
    ::GetWindowRect(m_upper->m_hWnd, &r);
    POINT corner{r.left, r.top};
    ::ScreenToClient(m_hWnd, &corner);
    upper.left = std::max(0L, static_cast<long>(corner.x));
    upper.top = corner.y;
    textTop = corner.y;
    zmvDisplay* display = m_upper->GetDisplay();
    // A topic without a fixed region hides the strip, and textTop stays at the strip's corner, so
    // the main pane moves up into its room.
    if (display && display->HasNonScrollingRegion()) {
      // The display is asked how high its text becomes at the width on offer. With the corner at
      // (10, 20) and right at 410, the width is 400; a layout height of 60 then puts the strip on
      // rows 20 to 79 and textTop at 80.
      RECT area{0, 0, std::max(0, right - static_cast<int>(upper.left)), std::max(1, bottom - upper.top)};
      SIZE size{};
      if (display->GetLayoutSize(&size, &area) == zbs::kOk) {
        upper.right = upper.left + area.right;
        upper.bottom = upper.top + size.cy;
        ::SetWindowPos(m_upper->m_hWnd, nullptr, upper.left, upper.top, upper.right - upper.left,
                       upper.bottom - upper.top, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        textTop = upper.bottom;
      }
    } else {
      ::ShowWindow(m_upper->m_hWnd, SW_HIDE);
    }
  }
  // The band and strip behind and below the upper pane follow it.
  PlaceBackdrop(client);
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
  if (m_main && m_main->GetSafeHwnd()) {
    const int top = textTop + zmvViewId::kMainGap;
    const int height = std::max(0, bottom + zmvViewId::kBottomGap - top);
    ::SetWindowPos(m_main->m_hWnd, nullptr, upper.left, top, std::max(0, right - static_cast<int>(upper.left)),
                   height, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  UpdateCaption();
}

void zmvLibraryView::SetUpBackdrop() {
  Backdrop& b = m_backdrop;
  const HINSTANCE program = afxGetResourceHandle();
  // The page is the screen set's tile (bitmap 114 of its library, the
  // whole picture); without a screen set, or a tile it cannot read, the
  // button face.
  const ztrScreenResources* set = ztrScreenResources::Get();
  int width = 0, height = 0;
  // The size is asked for only once the set and its tile key are known to exist, and a picture
  // without area counts as no tile.
  const bool tiled = set != nullptr && set->GetTileKey() != nullptr && set->GetTileKey()->GetSize(&width, &height) &&
                     width > 0 && height > 0;
  if (tiled)
    b.page.SetTileImage(zafResourceKey(set->GetTileKey()->bitmapId, set->GetTileKey()->bitmapModule,
                                       zmvViewId::kWholePictureTable, program));
  b.plainPage.SetColor(::GetSysColor(COLOR_BTNFACE));
  // The strip's picture keeps its ends and repeats its middle along the
  // view's width; its height is the strip's.
  b.strip.SetBitmap(zafResourceKey(zmvViewId::kStripBitmap, program, zmvViewId::kWholePictureTable, program));
  b.strip.SetStretchMode(zwdBitmap::kWide);
  // Decides once whether the strip can be drawn; PlaceBackdrop shows it only if this holds and the
  // upper pane is visible.
  m_stripPicture = b.strip.GetBitmapKey().GetSize(&width, &height) && width > 0 && height > 0;
  if (m_stripPicture) b.strip.SetSourceRect(RECT{0, 0, width, height});
  b.band.SetVisible(false);
  b.strip.SetVisible(false);
  // An item the list cannot take is left out: the view paints what it has.
  m_backdropReady = b.root.AddChild(tiled ? static_cast<zwdDraw*>(&b.page) : &b.plainPage, false) == zbs::kOk;
  if (b.root.AddChild(&b.band, false) != zbs::kOk) return;
  if (m_stripPicture && b.root.AddChild(&b.strip, false) != zbs::kOk) m_stripPicture = false;
}

// Reads the upper pane's present position and visibility, so it has to run after Relayout has
// moved, shown or hidden that pane.
void zmvLibraryView::PlaceBackdrop(const RECT& client) {
  Backdrop& b = m_backdrop;
  b.root.SetRect(client);
  b.page.SetRect(client);
  b.plainPage.SetRect(client);
  auto* upper = dynamic_cast<zmvBufferedPane*>(m_upper.get());
  // Tests the pane's own style bit. IsWindowVisible would also need the parents to be visible and
  // would say no while the frame is still hidden.
  const bool shown = upper != nullptr && upper->GetSafeHwnd() &&
                     (::GetWindowLongPtr(upper->m_hWnd, GWL_STYLE) & WS_VISIBLE) != 0;
  if (shown) {
    RECT pane;
    ::GetWindowRect(upper->m_hWnd, &pane);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&pane), 2);
    b.band.SetColor(upper->GetBackground());
    // The band runs the full width from the top of the view to the pane's lower edge, in the
    // pane's own background colour; the strip begins right below it.
    b.band.SetRect(RECT{0, 0, client.right, pane.bottom});
    b.strip.SetRect(RECT{0, pane.bottom, client.right, pane.bottom + zmvViewId::kStripHeight});
  }
  b.band.SetVisible(shown);
  b.strip.SetVisible(shown && m_stripPicture);
}

BOOL zmvLibraryView::OnEraseBkgnd(HDC dc) {
  if (!m_backdropReady) return zmvViewerView::OnEraseBkgnd(dc);
  // The clip box is read after ExcludePanes, so the drawing is bounded by what that call leaves.
  // SelectClipRgn then takes the clip off the context again.
  ExcludePanes(dc);
  RECT box{};
  if (::GetClipBox(dc, &box) != NULLREGION) m_backdrop.root.DrawInto(afxDC::FromHandle(dc), box);
  ::SelectClipRgn(dc, nullptr);
  return TRUE;
}

void zmvLibraryView::UpdateButtonStates() {
  for (auto& button : m_buttons) {
    if (!button->GetSafeHwnd()) continue;
    // Each button's id is sent through the view's own update handlers, with the button as the
    // target of the answer. GoTo calls this because a new place may have other neighbours and
    // hits.
    afxCmdUI state;
    state.m_pOther = button.get();
    state.m_nID = static_cast<UINT>(::GetDlgCtrlID(button->m_hWnd));
    (void)state.DoUpdate(this, true);  // the state is set on the button itself
  }
}

void zmvLibraryView::UpdateCaption() {
  afxWnd* frame = GetParentFrame();
  if (!frame || !frame->GetSafeHwnd()) return;
  zmvTopicLocator current;
  // A topic with a name of its own gives the caption; the book's caption is used only when there
  // is no current place or its name is empty.
  if (GetCurrentLocator(&current) == zbs::kOk && current.name.GetLength() != 0) {
    frame->SetWindowText(current.name.GetText());
    return;
  }
  zmvTitle* title = m_titleRef ? m_titleRef->GetTitle() : nullptr;
  const std::string& format = GetCaption();
  const std::string argument = title ? std::string(title->GetCaption().GetText()) : std::string();
  // The caption is the format's one "%s" filled with the book's caption,
  // which is a text and never a format of its own.
  std::string text = format;
  if (const std::size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, argument);
  frame->SetWindowText(text.c_str());
}

bool zmvLibraryView::OnLayoutRecord(const zwdLayoutRecord& record) {
  if (record.className == "DIBBMP") return true;
  if (record.className == "HOTKEY") {
    // The button lies outside the client area and has no WS_VISIBLE, so it is never seen; it
    // exists for its text and its command id. It is kept in m_hotkeys so that the object lives as
    // long as the view.
    auto hotkey = std::make_unique<afxButton>();
    if (!hotkey->CreateEx(0, "BUTTON", record.text.c_str(), WS_CHILD | BS_PUSHBUTTON, RECT{-100, -100, -90, -90},
                          m_hWnd, record.id))
      return false;
    m_hotkeys.push_back(std::move(hotkey));
    return true;
  }
  return zmvViewerView::OnLayoutRecord(record);
}

void zmvLibraryView::OnButtonRecord(const zwdLayoutRecord& record) {
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  const HINSTANCE module = afxGetResourceHandle();
  auto button = std::make_unique<zwdBitmapPushButton>(zafResourceKey(record.cx, module, zmvViewId::kButtonTable, module));
  // The record's x and y count from the right and bottom edges. In a client of 600 by 400, x = 50
  // and y = 30 put the button at (550, 370). Its cx names the bitmap and is no width.
  const int left = client.right - record.x;
  const int top = client.bottom - record.y;
  // A button that cannot be made is left out; the view goes on without it.
  if (!button->CreateEx(0, "BUTTON", record.text.c_str(),
                        record.style | WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, RECT{left, top, left + 40, top + 24},
                        m_hWnd, record.id))
    return;
  // The record's cy is the string of the button's tip; without a flyover
  // owner the button goes without one.
  if (record.cy != 0)
    (void)AddFlyoverTool(button->m_hWnd, record.cy, nullptr, kZwdAnyTool, 0, nullptr, kTipDelay, nullptr, nullptr);
  m_buttons.push_back(std::move(button));
}

void zmvLibraryView::OnSize(UINT kind, int cx, int cy) {
  zmvViewerView::OnSize(kind, cx, cy);
  // A view without area leaves m_client as it was, so the next real size is compared with the last
  // real one and the buttons do not drift.
  if (cx < 1 || cy < 1) return;
  Relayout();
  // The first size is only remembered. Later ones shift the buttons by the difference, which keeps
  // their distance from the lower right corner: from 600 by 400 to 640 by 390 they move 40 right
  // and 10 up.
  if (m_client.cx != 0 || m_client.cy != 0) {
    const int dx = cx - m_client.cx;
    const int dy = cy - m_client.cy;
    for (auto& button : m_buttons) {
      RECT r;
      ::GetWindowRect(button->m_hWnd, &r);
      POINT corner{r.left, r.top};
      ::ScreenToClient(m_hWnd, &corner);
      ::SetWindowPos(button->m_hWnd, nullptr, corner.x + dx, corner.y + dy, 0, 0,
                     SWP_NOZORDER | SWP_NOSIZE | SWP_NOACTIVATE);
    }
  }
  m_client = SIZE{cx, cy};
}

void zmvLibraryView::OnNeighbour(UINT id) {
  if (!m_main || !m_main->GetDisplay()) return;
  zmvTopicLocator next;
  if (m_main->GetDisplay()->GetNeighbourLocator(&next, id == zmvViewId::kPrevious) != zbs::kOk) return;
  // A place the book refuses stays unshown: the view keeps the one it has.
  (void)GoTo(next, true, true);
}

void zmvLibraryView::OnUpdateNeighbour(afxCmdUI* ui) {
  zmvDisplay* display = m_main ? m_main->GetDisplay() : nullptr;
  ui->Enable(display && display->HasNeighbour(ui->m_nID == zmvViewId::kPrevious));
}

// Moves within the main pane without GoTo, so a step to a hit makes no history entry and leaves
// the strip alone.
void zmvLibraryView::OnHit(UINT id) {
  // No further hit leaves the place as it is.
  if (m_main) (void)m_main->NextHighlight(id == zmvViewId::kPreviousHit, true);
}

void zmvLibraryView::OnUpdateHit(afxCmdUI* ui) {
  zmvDisplay* display = m_main ? m_main->GetDisplay() : nullptr;
  ui->Enable(display && display->HasHighlights(ui->m_nID == zmvViewId::kPreviousHit));
}

void zmvLibraryView::OnHelpForLibrary() {
  if (!m_titleRef) return;
  zmvTopicLocator help;
  if (m_titleRef->FromContextString(&help, "Help") != zbs::kOk) return;
  // A book without its help topic shows what it showed.
  (void)GoTo(help, true, true);
}

void zmvLibraryView::OnBackdrop() {
  if (auto* pane = dynamic_cast<zmvStyledPane*>(m_main.get()); pane != nullptr && DisplayColorLevel() >= 3)
    pane->SetBackdrop(!pane->GetBackdrop(), true);
}

void zmvLibraryView::OnUpdateBackdrop(afxCmdUI* ui) {
  auto* pane = dynamic_cast<zmvStyledPane*>(m_main.get());
  ui->Enable(pane != nullptr && DisplayColorLevel() >= 3);
  ui->SetCheck(pane != nullptr && pane->GetBackdrop() ? 1 : 0);
}

zbsStatus zmvLibraryView::PrintTopic() {
  zmvTopicLocator shown;
  // Success here also proves that the main pane and its display exist, which the lines below rely
  // on.
  if (GetCurrentLocator(&shown) != zbs::kOk) return zmv::kNoPlace;
  // The strip is printed along only when its topic has a fixed region, the same test by which
  // Relayout shows it.
  zmvDisplay* upper = m_upper && m_upper->GetDisplay() && m_upper->GetDisplay()->HasNonScrollingRegion()
                          ? m_upper->GetDisplay()
                          : nullptr;
  zmvTopicPrintJob job(m_main->GetDisplay(), upper);
  // The document (and the PDF file) is named after the topic, else the title.
  zmvTitle* title = m_titleRef ? m_titleRef->GetTitle() : nullptr;
  const zmvRtDisplay* runtime = m_main->GetDisplay() ? m_main->GetDisplay()->GetRuntime() : nullptr;
  std::string name = runtime != nullptr ? runtime->Name() : std::string();
  if (name.empty() && title && title->GetCaption().GetText()) name = title->GetCaption().GetText();
  const zbsStatus status = job.Print(name.c_str(), m_hWnd);
  if (status == 0) zhpOfferPrintedTopic(job.GetPrintedFile(), this);
  return status;
}

void zmvLibraryView::OnIndex() {
  // An index that cannot be shown says so itself; this view stays.
  if (m_host) (void)m_host->ShowTitleTopic(zmvViewId::kIndexTitle, "");
}

void zmvLibraryView::OnPrintTopic() { (void)PrintTopic(); }  // the print tells its failures itself

void zmvLibraryView::OnUpdatePrintTopic(afxCmdUI* ui) {
  zmvTopicLocator shown;
  ui->Enable(GetCurrentLocator(&shown) == zbs::kOk);
}

void zmvLibraryView::OnCopy() {
  zmvDisplay* display = m_main ? m_main->GetDisplay() : nullptr;
  // The clipboard refusing the text leaves it as it was.
  if (display) (void)display->CopySelection();
}

void zmvLibraryView::OnUpdateCopy(afxCmdUI* ui) {
  zmvDisplay* display = m_main ? m_main->GetDisplay() : nullptr;
  ui->Enable(display && display->HasSelection());
}

// The answer settles who owns the action. With 1 it has been deleted here and the pane lets go of
// it; with 0 the pane still owns it and frees it, so deleting it on that path would free it twice.
// Commands, clips and title links leave taken false, so the pane frees those actions.
LRESULT zmvLibraryView::OnHelpLink(WPARAM, LPARAM lParam) {
  auto* action = reinterpret_cast<zmvHotspotAction*>(lParam);
  if (!action) return 0;
  bool taken = false;
  switch (action->kind) {
    case zmvHotspotAction::kJump:
      if (action->target) (void)GoTo(*action->target, true, true);  // a refused place keeps the one shown
      taken = true;
      break;
    case zmvHotspotAction::kPopup:
      if (action->target) ShowPopup(*action->target, action->rect);
      taken = true;
      break;
    case zmvHotspotAction::kMacro: {
      // If the string cannot be loaded, an empty text is passed on, and zmvParseMacro then finds
      // no topic command.
      zbsStatus st = zbs::kOk;
      zafResString topicMacro(&st, zmvViewId::kTopicMacro);
      const zmvMacroLink link =
          zmvParseMacro(action->macro.GetText() ? action->macro.GetText() : "", st == zbs::kOk ? topicMacro.GetText() : "");
      switch (link.kind) {
        case zmvMacroLink::kTopicCommand:
          if (afxGetApp() && afxGetApp()->GetMainWnd())
            ::SendMessage(afxGetApp()->GetMainWnd(), WM_COMMAND, zmvViewId::kTopicCommand, 0);
          break;
        case zmvMacroLink::kClip:
          if (m_host) m_host->PlayClip(link.clip, action->rect);
          break;
        case zmvMacroLink::kTitleLink: {
          ztrHelpServices* services = ztrHelpServices::Get();
          // An id of 0 means that no title has this name or that there are no services. It is
          // tested first, which keeps the call through services below from using a null pointer.
          const std::uint16_t id = services ? services->FindHelpTitleByName(link.base.c_str()) : 0;
          // A book the form set does not offer is not opened.
          if (id != 0 && services->MapTitleId(id) != 0 && m_host)
            (void)m_host->ShowTitleTopic(id, link.context.c_str());  // a book that fails says so itself
          break;
        }
        case zmvMacroLink::kPopup: {
          zmvTopicLocator place;
          if (m_titleRef && m_titleRef->FromContextString(&place, link.context.c_str()) == zbs::kOk)
            ShowPopup(place, action->rect);
          taken = true;
          break;
        }
        case zmvMacroLink::kNone: break;
      }
      break;
    }
    default: break;
  }
  if (!taken) return 0;
  // Deleted only after the jump or popup has finished, since both work on the target inside the
  // action by reference.
  delete action;
  return 1;
}

// RunModal returns when the popup has closed, so the place and rectangle passed in need to last
// only for this call.
void zmvLibraryView::ShowPopup(const zmvTopicLocator& place, const RECT& hotspot) {
  zmvTopicPopup popup(this, place, hotspot);
  (void)popup.RunModal();  // the popup ends by a click: its answer says nothing
}

// Puts the strip back on the contents if it shows anything else, then lets the base class move the
// main pane only: passing false for upper keeps the strip from following the target. This happens
// before the base class checks for an unchanged target, so the strip is restored even when the
// main pane has nowhere to go.
zbsStatus zmvIndexView::GoTo(const zmvTopicLocator& target, bool redraw, bool upper) {
  if (upper && m_upper && m_upper->GetDisplay()) {
    zmvTitle* title = m_titleRef ? m_titleRef->GetTitle() : nullptr;
    zmvTopicLocator contents, shown;
    if (title && title->GetContents(&contents) == zbs::kOk) {
      contents.region = 1;
      if (m_upper->GetDisplay()->GetCurrentLocator(&shown) != zbs::kOk || !shown.Equals(contents))
        (void)m_upper->SetAddress(contents, redraw);  // the index's contents stay when they cannot be shown again
    }
  }
  return zmvLibraryView::GoTo(target, redraw, false);
}

void zmvIndexView::OnIndexHome() {
  if (!m_titleRef) return;
  zbsStatus st = zbs::kOk;
  zafResString context(&st, zmvViewId::kIndexHomeContext);
  zmvTopicLocator home;
  if (st != zbs::kOk || m_titleRef->FromContextString(&home, context.GetText()) != zbs::kOk) return;
  // An index without its home topic keeps the place it shows.
  (void)GoTo(home, true, true);
}

// Enabled when the home topic can be found and is not the place shown; with no current place at
// all it is enabled too.
void zmvIndexView::OnUpdateIndexHome(afxCmdUI* ui) {
  bool enable = false;
  zbsStatus st = zbs::kOk;
  zafResString context(&st, zmvViewId::kIndexHomeContext);
  zmvTopicLocator home, shown;
  if (st == zbs::kOk && m_titleRef && m_titleRef->FromContextString(&home, context.GetText()) == zbs::kOk)
    enable = GetCurrentLocator(&shown) != zbs::kOk || !shown.Equals(home);
  ui->Enable(enable);
}
