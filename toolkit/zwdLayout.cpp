/*
 * Builds a view's child windows from dialog template bytes and lets the view move between a
 * docking bar and a frame of its own. On creation the view has a reader parse the template, scales
 * the numbers to pixels with a font, copies size and caption, and passes each record to a handler
 * chosen by its class atom. Mouse dragging keeps a candidate rectangle and edge in m_drag and
 * m_alignment, which FloatOrDock reads on release. Commands and the context menu run while the
 * view is its document's current window, and keys are offered to the frames above before dialog
 * navigation.
 */
#include "toolkit/zwdLayout.h"

#include <algorithm>
#include <cctype>

#include "platform/afx/afxWinApp.h"
#include "platform/winctl/winctl.h"
#include "shell/framework/status.h"
#include "toolkit/status.h"
#include "toolkit/zafResourceCache.h"
#include "toolkit/zwdDockingBar.h"
#include "toolkit/zwdFrame.h"
#include "toolkit/zwdMenu.h"
#include "toolkit/zwdPaintBrushes.h"
#include "toolkit/zwdShared.h"

namespace {

constexpr const char* kClassNames[] = {"BUTTON", "EDIT", "STATIC", "LISTBOX", "SCROLLBAR", "COMBOBOX"};
constexpr char kMeasureText[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr std::uint32_t kSetFont = 0x40;  // DS_SETFONT

// Multiplies in 32 bits, since the product can pass 65535 before the shift brings it down. The
// shift is the division: 2 for quarters of a character width, 3 for eighths of its height.
std::uint16_t Scale(std::uint16_t value, int factor, int shift) {
  return static_cast<std::uint16_t>((static_cast<std::uint32_t>(value) * static_cast<std::uint32_t>(factor)) >> shift);
}

// A name or an ordinal (0xFFFF and a word); the ordinal goes to id.
std::size_t ReadNameOrId(std::span<const std::uint8_t> data, std::size_t at, std::string* name, std::uint16_t* id,
                         bool* isId) {
  // Peeks at the first word without moving on, so that a text is still read from its own start.
  // The output not chosen is left untouched, and callers clear it themselves by looking at isId.
  std::uint16_t first = 0;
  if (ReadResourceWord(data, at, &first) == kNoPosition) return kNoPosition;
  *isId = first == 0xFFFF;
  if (*isId) return ReadResourceWord(data, at + 2, id);
  return ReadResourceText(data, at, name);
}

// Whether the current command is being forwarded to the main window; one
// flag for the whole program.
bool& Forwarding() {
  static bool forwarding = false;
  return forwarding;
}

// Null while there is no application object; callers take that as having no main window.
HWND MainWindow() { return afxGetApp() ? afxGetApp()->GetMainWnd() : nullptr; }

}  // namespace

std::uint16_t zwdClassAtom(const std::string& name) {
  for (std::uint16_t i = 0; i < 6; ++i) {
    const char* std = kClassNames[i];
    // The lengths are compared first because std::equal is bounded by name alone. Only the name's
    // letters are raised, the table being in capitals already: "Edit" matches entry 1 and gives
    // 128 + 1 = 129.
    if (name.size() == std::char_traits<char>::length(std) &&
        std::equal(name.begin(), name.end(), std, [](char a, char b) {
          return std::toupper(static_cast<unsigned char>(a)) == static_cast<unsigned char>(b);
        }))
      return static_cast<std::uint16_t>(kZwdAtomButton + i);
  }
  return 0;
}

const char* zwdAtomClassName(std::uint16_t atom) {
  return atom >= kZwdAtomButton && atom <= kZwdAtomComboBox ? kClassNames[atom - kZwdAtomButton] : "";
}

// ---- Reader ------------------------------------------------------------------------

zwdLayoutReader::zwdLayoutReader(bool defer, std::uint16_t id, bool convert, HINSTANCE module) {
  // a template not read leaves no records; a caller that needs the status defers the read
  if (!defer) (void)ReadTemplate(id, convert, module);
}

zbsStatus zwdLayoutReader::ReadTemplate(std::uint16_t id, bool convert, HINSTANCE module) {
  zafResourceData resource(false, id, zbsResName(zbsResType::kDialog), module);
  // The strings and numbers are copied into the reader's fields while resource is still alive, so
  // nothing in the reader points into the template afterwards.
  auto bytes = resource.Lock();
  if (!bytes) return zwd::kBadImage;
  return ReadBytes(*bytes, convert);
}

zbsStatus zwdLayoutReader::ReadBytes(std::span<const std::uint8_t> data, bool convert) {
  records.clear();
  std::size_t at = 0;
  bool isId = false;
  at = ReadResourceDword(data, at, &style);
  at = ReadResourceDword(data, at, &exStyle);
  // The reads are chained and tested once after the run, which relies on a failed position staying
  // failed through the reads that follow.
  for (std::uint16_t* field : {&itemCount, &x, &y, &cx, &cy}) at = ReadResourceWord(data, at, field);
  if (at == kNoPosition) return zwd::kBadImage;
  menuName.clear();
  at = ReadNameOrId(data, at, &menuName, &menuId, &isId);
  if (!isId) menuId = 0;
  std::uint16_t classAtom = 0;
  at = ReadNameOrId(data, at, &className, &classAtom, &isId);
  if (isId) className.clear();
  at = ReadResourceText(data, at, &caption);
  // Point size and face name are present in the bytes only when this style bit is set; reading
  // them without it would shift every item that follows.
  if (style & kSetFont) {
    at = ReadResourceWord(data, at, &pointSize);
    at = ReadResourceText(data, at, &faceName);
  }
  if (at == kNoPosition) return zwd::kBadImage;
  for (std::uint16_t i = 0; i < itemCount; ++i) {
    // Items start on 4-byte boundaries counted from the start of the data: position 45 becomes 48,
    // while 48 stays 48.
    at = (at + 3) & ~std::size_t{3};
    zwdLayoutRecord r;
    at = ReadResourceDword(data, at, &r.style);
    at = ReadResourceDword(data, at, &r.exStyle);
    for (std::uint16_t* field : {&r.x, &r.y, &r.cx, &r.cy, &r.id}) at = ReadResourceWord(data, at, field);
    std::uint16_t atom = 0;
    at = ReadNameOrId(data, at, &r.className, &atom, &isId);
    if (at == kNoPosition) return zwd::kBadImage;
    if (isId) {
      // An ordinal outside 128 to 133 fails the whole template, as there is no class name to
      // create a window from.
      if (atom < kZwdAtomButton || atom > kZwdAtomComboBox) return zwd::kBadImage;
      r.atom = atom;
      r.className = zwdAtomClassName(atom);
    } else {
      // A standard class spelled out by name gets the same atom as its ordinal form, so both reach
      // the same handler in the view. Any other name keeps atom 0.
      r.atom = zwdClassAtom(r.className);
    }
    std::uint16_t textId = 0;
    at = ReadNameOrId(data, at, &r.text, &textId, &isId);
    // A text given as an ordinal is dropped, and the control is created with empty text.
    if (isId) r.text.clear();
    std::uint16_t extra = 0;
    at = ReadResourceWord(data, at, &extra);
    // The creation data is skipped, not kept. Its length is compared with the bytes left rather
    // than added to the position first, so a length running past the end is caught before at
    // moves.
    if (at == kNoPosition || data.size() - at < extra) return zwd::kBadImage;
    at += extra;
    records.push_back(std::move(r));
  }
  m_loaded = true;
  return convert ? ConvertUnits(nullptr) : 0;
}

zbsStatus zwdLayoutReader::CreateTemplateFont(HDC dc, std::unique_ptr<afxFont>* out) const {
  LOGFONT lf{};
  // Integer division rounds down: 8 points at 96 pixels per inch give 96 * 8 / 72 = 10. The
  // positive height asks GDI for a cell height, not a character height.
  lf.lfHeight = static_cast<LONG>(static_cast<unsigned>(::GetDeviceCaps(dc, LOGPIXELSY)) * pointSize / 72u);
  lf.lfWeight = 399;
  lf.lfCharSet = ANSI_CHARSET;
  std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", faceName.c_str());
  auto font = std::make_unique<afxFont>();
  if (!font->CreateFontIndirect(&lf)) return zbs::kRecordNotFound;
  *out = std::move(font);
  return 0;
}

// Overwrites the header's and records' numbers in place, so a second call would scale them again.
// Callers convert once, either through the convert flag of a read or by calling this afterwards
// with their own font.
zbsStatus zwdLayoutReader::ConvertUnits(HFONT font) {
  HDC dc = ::GetDC(nullptr);
  std::unique_ptr<afxFont> own;
  if (!font) {
    zbsStatus status = CreateTemplateFont(dc, &own);
    if (status != 0) {
      ::ReleaseDC(nullptr, dc);
      return status;
    }
    font = own->GetSafeHandle();
  }
  // The former font goes back into the device context before the function ends, because own
  // deletes the template font on return and a font must not be deleted while selected.
  HGDIOBJ old = ::SelectObject(dc, font);
  SIZE extent{};
  ::GetTextExtentPoint32(dc, kMeasureText, 52, &extent);
  ::SelectObject(dc, old);
  ::ReleaseDC(nullptr, dc);
  // The average width is taken over the 52 letters. With an average of 6 and a height of 13, a
  // horizontal 50 becomes 50 * 6 / 4 = 75 and a vertical 14 becomes 14 * 13 / 8 = 22, rounded
  // down.
  int average = extent.cx / 52, height = extent.cy;
  auto convert = [&](std::uint16_t& vx, std::uint16_t& vy, std::uint16_t& vcx, std::uint16_t& vcy) {
    vx = Scale(vx, average, 2);
    vcx = Scale(vcx, average, 2);
    vy = Scale(vy, height, 3);
    vcy = Scale(vcy, height, 3);
  };
  convert(x, y, cx, cy);
  for (zwdLayoutRecord& r : records) convert(r.x, r.y, r.cx, r.cy);
  return 0;
}

zbsStatus zwdLayoutReader::GetCaption(zbsString* out) const { return out->SetText(caption.c_str()); }

// ---- View --------------------------------------------------------------------------

bool IsTopLevelChildFrame(afxWnd* window) {
  // A null window, a window without a parent frame and a missing main window all give false, which
  // FloatOrDock and DragRectFor take as floating.
  afxFrameWnd* frame = window ? window->GetParentFrame() : nullptr;
  HWND main = MainWindow();
  return frame && main && frame->GetSafeHwnd() == main;
}

AFX_IMPLEMENT_DYNAMIC(zwdLayoutView, zwdView)

AFX_BEGIN_MESSAGE_MAP(zwdLayoutView, zwdView)
AFX_ON_WM_CREATE()
AFX_ON_WM_ERASEBKGND()
AFX_ON_WM_SETFOCUS()
AFX_ON_WM_MOUSEMOVE()
AFX_ON_WM_LBUTTONDOWN()
AFX_ON_WM_LBUTTONUP()
AFX_ON_WM_RBUTTONDOWN()
AFX_ON_MESSAGE(WM_WINDOWPOSCHANGING, OnWindowPosChanging)
AFX_ON_COMMAND(IDOK, OnIdOk)
AFX_ON_COMMAND(IDCANCEL, OnIdCancel)
AFX_END_MESSAGE_MAP()

zwdLayoutView::zwdLayoutView(zafDocument* owner, std::uint16_t templateId, std::uint16_t contextMenuId, HFONT font,
                             bool pixels, bool dockable)
    : zwdView(owner),
      m_templateId(templateId),
      m_font(font),
      m_pixels(pixels),
      m_dockable(dockable),
      m_contextMenu(contextMenuId) {}

zwdLayoutView::~zwdLayoutView() = default;

int zwdLayoutView::OnCreate(CREATESTRUCT*) {
  // Returning -1 from WM_CREATE makes Windows destroy the window, so a layout that cannot be
  // loaded leaves no half-built view.
  if (Default() == -1 || LoadLayout() != 0) return -1;
  // A view in a window of the main frame (a bar, a pane) goes with that
  // window; one placed in the main window itself never takes it along.
  HWND parent = ::GetParent(m_hWnd);
  if (IsTopLevelChildFrame(this) && parent != MainWindow()) m_host = GetParent();
  return 0;
}

zbsStatus zwdLayoutView::LoadLayout() {
  zwdLayoutReader reader(true, m_templateId, false, nullptr);
  // A failed read is replaced by an empty reader, which also discards records parsed before the
  // failure. The view is then still created, with no controls and a layout size of zero.
  if (reader.ReadTemplate(m_templateId, false, afxGetResourceHandle()) != 0) reader = zwdLayoutReader(true, 0, false, nullptr);
  // Without a font from the caller the view makes the template's own and holds it in m_ownFont.
  // The controls receive only the handle, so the font has to live as long as they use it.
  if (!m_font) {
    HDC dc = ::GetDC(m_hWnd);
    zbsStatus status = reader.CreateTemplateFont(dc, &m_ownFont);
    ::ReleaseDC(m_hWnd, dc);
    if (status != 0) return status;
    m_font = m_ownFont->GetSafeHandle();
  }
  // The read above was told not to convert, so that scaling uses the font the controls will really
  // have. With m_pixels set the template's numbers are taken as pixels already.
  if (!m_pixels) {
    zbsStatus status = reader.ConvertUnits(m_font);
    if (status != 0) return status;
  }
  // The header is applied after the conversion, because it copies the size in pixels, and before
  // the records, so that their handlers can rely on m_layoutSize.
  if (zbsStatus status = ApplyTemplateHeader(reader); status != 0) return status;
  for (const zwdLayoutRecord& r : reader.records) {
    // The handlers report nothing back here, so a control that could not be created is passed over
    // and the rest of the layout still loads. Named classes have atom 0 and go straight to
    // OnLayoutRecord.
    switch (r.atom) {
      case kZwdAtomButton: OnButtonRecord(r); break;
      case kZwdAtomEdit: OnEditRecord(r); break;
      case kZwdAtomStatic: OnStaticRecord(r); break;
      case kZwdAtomListBox: OnListBoxRecord(r); break;
      case kZwdAtomScrollBar: OnScrollBarRecord(r); break;
      case kZwdAtomComboBox: OnComboBoxRecord(r); break;
      default: OnLayoutRecord(r); break;
    }
  }
  if (OnLayoutLoaded()) FocusFirstControl(RECT{});
  return 0;
}

zbsStatus zwdLayoutView::ApplyTemplateHeader(zwdLayoutReader& reader) {
  m_layoutSize = SIZE{reader.cx, reader.cy};
  m_caption = reader.caption;
  return 0;
}

bool zwdLayoutView::OnLayoutRecord(const zwdLayoutRecord& r) {
  // The style is passed on unchanged, so WS_CHILD and WS_VISIBLE have to come from the template.
  // For a child window the menu argument carries the control id.
  HWND child = ::CreateWindowEx(r.exStyle, r.className.c_str(), r.text.c_str(), r.style, r.x, r.y, r.cx, r.cy, m_hWnd,
                                reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(r.id)), nullptr);
  if (!child) return false;
  // Template order is window (and tab) order, as in dialogs.
  ::SetWindowPos(child, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  ::SendMessage(child, WM_SETFONT, reinterpret_cast<WPARAM>(m_font), 0);
  return true;
}

bool zwdLayoutView::FocusFirstControl(RECT rect) {
  // The first pass looks for a default push button anywhere and ignores the rectangle; only the
  // tab stops of the second pass are tested against it. Both follow the window order that
  // OnLayoutRecord sets up.
  for (HWND c = ::GetWindow(m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
    char cls[16] = {};
    ::GetClassName(c, cls, sizeof cls);
    if (zwdClassAtom(cls) == kZwdAtomButton && (::GetWindowLongPtr(c, GWL_STYLE) & 0xFF) == BS_DEFPUSHBUTTON) {
      ::SetFocus(c);
      return true;
    }
  }
  for (HWND c = ::GetWindow(m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
    if (!(::GetWindowLongPtr(c, GWL_STYLE) & WS_TABSTOP)) continue;
    RECT r;
    ::GetWindowRect(c, &r);
    POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
    ::ScreenToClient(m_hWnd, &corners[0]);
    ::ScreenToClient(m_hWnd, &corners[1]);
    RECT local{corners[0].x, corners[0].y, corners[1].x, corners[1].y}, meet;
    // An empty rectangle accepts the first tab stop. Otherwise the areas must overlap, and merely
    // sharing an edge does not count.
    if (::IsRectEmpty(&rect) || ::IntersectRect(&meet, &local, &rect)) {
      ::SetFocus(c);
      return true;
    }
  }
  return false;
}

bool zwdLayoutView::RecordChildPlacements() {
  if (!GetSafeHwnd()) return false;
  for (HWND c = ::GetWindow(m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
    RECT r;
    ::GetWindowRect(c, &r);
    POINT a{r.left, r.top}, b{r.right, r.bottom};
    ScreenToClient(&a);
    ScreenToClient(&b);
    // Margins are measured against the layout size, not the current client area: a child ending at
    // 180 in a layout 200 wide has a right margin of 20. A child reaching past the layout gets a
    // negative one.
    m_placements.push_back(zwdWindowPlacement{c, a.x, a.y, m_layoutSize.cx - b.x, m_layoutSize.cy - b.y});
  }
  return true;
}

void zwdLayoutView::SetChildFont(HFONT font) {
  // The view does not take ownership of the handle, so the caller must keep the font alive while
  // the controls use it. Controls created later get it too.
  m_font = font;
  for (HWND c = ::GetWindow(m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
    ::SendMessage(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), 1);
}

afxFrameWnd* zwdLayoutView::CreateFloatingFrame() { return new zwdCenteredFrame(this, true); }

zwdDockingBar* zwdLayoutView::CreateDockingBar() { return new zwdLayoutDockingBar(this); }

bool zwdLayoutView::GetFreeArea(RECT* screen) {
  afxWnd* main = afxGetMainWnd();
  if (!main || !main->GetSafeHwnd()) return false;
  RECT free{};
  // In query mode the bars are not moved; the call only works out what they would leave over and
  // stores it in free.
  main->RepositionBars(0, 0xFFFF, kZwdPaneFirst, reposQuery, &free);
  POINT a{free.left, free.top}, b{free.right, free.bottom};
  main->ClientToScreen(&a);
  main->ClientToScreen(&b);
  *screen = RECT{a.x, a.y, b.x, b.y};
  return true;
}

// Switches the view between its two kinds of container, the direction depending on where it is
// now. In both, the view's window is moved to the new parent before the former container is
// destroyed, since destroying a window takes its children with it.
zbsStatus zwdLayoutView::FloatOrDock(std::uint16_t alignment) {
  afxWnd* former = GetParent();
  if (IsTopLevelChildFrame(this)) {
    afxFrameWnd* made = CreateFloatingFrame();
    if (!made) return zbs::kNoMemory;
    auto* frame = dynamic_cast<zwdFrame*>(made);
    if (!frame || !frame->CreateFrameWindow(afxFrameWnd::rectDefault, nullptr, m_caption.c_str(),
                                            kZwdPopupFrameStyle, nullptr)) {
      zwdReleaseHostedView(made);
      delete made;
      return 0;
    }
    // After a drag the frame opens where the outline was dropped. Only the position is used; the
    // frame keeps its size.
    if (!::IsRectEmpty(&m_drag))
      frame->SetWindowPos(nullptr, m_drag.left, m_drag.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (auto* bar = dynamic_cast<zwdDockingBar*>(former)) bar->ReleaseView();
    ::SetParent(m_hWnd, frame->m_hWnd);
    m_host = frame;
    RECT client;
    frame->GetClientRect(&client);
    MoveWindow(client, true);
    if (former && former->GetSafeHwnd()) former->DestroyWindow();
    frame->ShowWindow(SW_SHOW);
    frame->SetWindowPos(HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    return 0;
  }
  RECT free;
  if (!GetFreeArea(&free)) return zaf::kFrameNotPlaced;
  bool horizontal = alignment == kZwdDockLeft || alignment == kZwdDockRight;
  // Left and right bars need the layout's width in the free area, top and bottom bars its height.
  // The test comes before the bar is made, so a refusal leaves the view where it was.
  bool room = horizontal ? free.right - free.left >= m_layoutSize.cx : free.bottom - free.top >= m_layoutSize.cy;
  if (!room) return zaf::kFrameNotPlaced;
  zwdDockingBar* bar = CreateDockingBar();
  if (!bar) return zbs::kNoMemory;
  // During a drag, the edge last picked by DragRectFor replaces the one passed in.
  if (!::IsRectEmpty(&m_drag)) alignment = m_alignment;
  if (!bar->CreateDocked(0, 0, alignment, kZwdViewId)) {
    bar->ReleaseView();
    // A bar that already has a window is ended through that window; only one that never got a
    // window is deleted directly.
    if (bar->GetSafeHwnd())
      bar->DestroyWindow();
    else
      delete bar;
    return zaf::kFrameNotPlaced;
  }
  if (auto* frame = dynamic_cast<afxFrameWnd*>(former)) zwdReleaseHostedView(frame);
  ::SetParent(m_hWnd, bar->m_hWnd);
  m_host = bar;
  bar->PlaceView();
  if (former && former->GetSafeHwnd()) former->DestroyWindow();
  return 0;
}

BOOL zwdLayoutView::OnEraseBkgnd(HDC dc) {
  zwdSharedResources shared;
  RECT box;
  ::GetClipBox(dc, &box);
  zwdPaintBrushes brushes;
  // The brush is selected out again before brushes and shared are destroyed at the end of the
  // function.
  HGDIOBJ old = ::SelectObject(dc, brushes.Get(GetBtnFaceBrush(), COLOR_BTNFACE));
  ::PatBlt(dc, box.left, box.top, box.right - box.left, box.bottom - box.top, PATCOPY);
  ::SelectObject(dc, old);
  return 1;
}

void zwdLayoutView::OnSetFocus(HWND) {
  HWND focus = ::GetFocus();
  // Focus that lands on the view itself is passed to a control; if a child already has it, it
  // stays there.
  if (!focus || !::IsChild(m_hWnd, focus)) FocusFirstControl(RECT{});
}

LRESULT zwdLayoutView::OnWindowPosChanging(WPARAM, LPARAM lParam) {
  auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
  // Keeps the view from shrinking below its layout by raising the proposed size before default
  // handling. With SWP_NOSIZE the size members carry no meaning and are left alone.
  if (pos && !(pos->flags & SWP_NOSIZE)) {
    pos->cx = std::max<int>(pos->cx, m_layoutSize.cx);
    pos->cy = std::max<int>(pos->cy, m_layoutSize.cy);
  }
  return Default();
}

RECT zwdLayoutView::ClientOnScreen() const {
  RECT r;
  GetClientRect(&r);
  POINT a{r.left, r.top}, b{r.right, r.bottom};
  ClientToScreen(&a);
  ClientToScreen(&b);
  return RECT{a.x, a.y, b.x, b.y};
}

void zwdLayoutView::DrawDragOutline() {
  if (::IsRectEmpty(&m_drag)) {
    wxSetTrackingOutline(nullptr, 0);
    return;
  }
  wxSetTrackingOutline(&m_drag, std::max(::GetSystemMetrics(SM_CXBORDER), ::GetSystemMetrics(SM_CYBORDER)));
}

RECT zwdLayoutView::DragRectFor(POINT p) {
  RECT own = ClientOnScreen();
  // The view's own rectangle stands for staying put: OnLButtonUp does nothing when the drag ends
  // on it.
  if (::PtInRect(&own, p)) return own;
  int w = m_layoutSize.cx, h = m_layoutSize.cy;
  if (IsTopLevelChildFrame(this)) return RECT{p.x, p.y, p.x + w, p.y + h};
  RECT f;
  if (!GetFreeArea(&f) || !::PtInRect(&f, p)) return own;
  // Edges are tried in the order bottom, top, left, right, so in a corner bottom or top wins. With
  // a free area of 800 by 600 at the origin and a layout of 200 by 100, the point (50, 550) gives
  // the bottom strip from y 500, and (50, 300) the left strip 200 wide. The chosen edge is kept in
  // m_alignment for FloatOrDock.
  if (p.y >= f.bottom - h) {
    m_alignment = kZwdDockBottom;
    return RECT{f.left, std::max<LONG>(f.bottom - h, f.top), f.right, f.bottom};
  }
  if (p.y <= f.top + h) {
    m_alignment = kZwdDockTop;
    return RECT{f.left, f.top, f.right, std::min<LONG>(f.top + h, f.bottom)};
  }
  if (p.x <= f.left + w) {
    m_alignment = kZwdDockLeft;
    return RECT{f.left, f.top, std::min<LONG>(f.left + w, f.right), f.bottom};
  }
  if (p.x >= f.right - w) {
    m_alignment = kZwdDockRight;
    return RECT{std::max<LONG>(f.right - w, f.left), f.top, f.right, f.bottom};
  }
  return own;
}

void zwdLayoutView::OnLButtonDown(UINT, POINT) {
  if (m_dockable) {
    // The drag starts on the view's own rectangle, so a click without movement changes nothing.
    m_drag = ClientOnScreen();
    DrawDragOutline();
    ::SetCapture(m_hWnd);
  }
  Default();
}

void zwdLayoutView::OnMouseMove(UINT, POINT p) {
  // Holding the capture is what marks a drag as under way; there is no separate flag.
  if (m_dockable && ::GetCapture() == m_hWnd) {
    ClientToScreen(&p);
    RECT next = DragRectFor(p);
    if (!::EqualRect(&next, &m_drag)) {
      m_drag = next;
      DrawDragOutline();
    }
  }
  Default();
}

void zwdLayoutView::OnLButtonUp(UINT, POINT) {
  if (m_dockable && ::GetCapture() == m_hWnd) {
    wxSetTrackingOutline(nullptr, 0);
    ::ReleaseCapture();
    RECT own = ClientOnScreen();
    if (!::IsRectEmpty(&m_drag) && !::EqualRect(&m_drag, &own)) {
      // m_drag must still be set here, because FloatOrDock takes position and edge from it. It is
      // cleared only afterwards, so that later calls outside a drag follow their own alignment
      // argument.
      if (FloatOrDock(kZwdDockTop) == zaf::kFrameNotPlaced) ::MessageBeep(MB_ICONINFORMATION);
    }
    m_drag = RECT{};
  }
  Default();
}

// Makes this view current, runs the work, then hands the role back to the former window. That
// happens only if the document still has that window and the work left this view or none current;
// a window the work itself activated keeps its place.
template <class Work>
void zwdLayoutView::WithActiveSwitch(Work work) {
  zafDocument* doc = GetOwnerDocument();
  zafWindowObject* before = doc ? doc->GetCurrentWindow() : nullptr;
  HWND main = MainWindow();
  auto announce = [&](zafWindowObject* window) {
    // The document routes commands to its current window: the window
    // becomes it before the main frame hears of it.
    if (window) (void)window->SetActiveSelf(1);
    zafActivation record{doc, window, 0, nullptr, 0};
    if (main) ::SendMessage(main, ZWM_ACTIVATEWINDOW, 1, reinterpret_cast<LPARAM>(&record));
  };
  if (before != this) announce(this);
  work();
  if (doc && before && before != this && doc->HasWindowObject(before) &&
      (doc->GetCurrentWindow() == this || doc->GetCurrentWindow() == nullptr))
    announce(before);
}

bool zwdLayoutView::OnCommand(WPARAM wParam, LPARAM lParam) {
  HWND main = MainWindow();
  // Only messages with a zero high word, such as menu commands and button clicks, are forwarded.
  // The flag stops a loop: a command that comes back to a layout view while being forwarded gets
  // the ordinary handling.
  if (HIWORD(wParam) != 0 || Forwarding() || !main) return zwdView::OnCommand(wParam, lParam);
  LRESULT answer = 0;
  Forwarding() = true;
  WithActiveSwitch([&] { answer = ::SendMessage(main, WM_COMMAND, LOWORD(wParam), lParam); });
  Forwarding() = false;
  (void)answer;
  return true;
}

void zwdLayoutView::OnRButtonDown(UINT, POINT p) {
  if (m_contextMenu != kZwdNoMenu) {
    WithActiveSwitch([&] {
      zwdPopupMenu menu(m_contextMenu, 0, true);
      menu.Track(this, p.x, p.y, TPM_RIGHTBUTTON, afxGetMainWnd());
    });
  }
  Default();
}

bool zwdLayoutView::PreTranslateMessage(MSG* msg) {
  if (msg->message < WM_KEYFIRST || msg->message > WM_KEYLAST) return false;
  // An edit box is recognised by its DLGC_HASSETSEL answer, not by class name. Alt must be up,
  // which also leaves out AltGr, since Windows reports that as Ctrl with Alt.
  if (KeepsEditKeys() && msg->message == WM_KEYDOWN && ::IsChild(m_hWnd, msg->hwnd) &&
      (::SendMessage(msg->hwnd, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) && ::GetKeyState(VK_CONTROL) < 0 &&
      ::GetKeyState(VK_MENU) >= 0 && ::GetKeyState(VK_SHIFT) >= 0) {
    switch (msg->wParam) {
      case 'A':
        ::SendMessage(msg->hwnd, EM_SETSEL, 0, -1);
        return true;
      case 'C':
      case 'X':
      case 'V':
      // Handing the key to the dialog handling here bypasses the frames below, whose accelerators
      // could otherwise take it.
      case 'Z': return ::IsDialogMessage(m_hWnd, msg) != 0;
      default: break;
    }
  }
  afxWnd* start = GetParentFrame();
  // A docked view starts at its direct parent, the bar, so that this sees the key before the main
  // window does.
  if (start && start->GetSafeHwnd() == MainWindow() && m_dockable) start = GetParent();
  for (afxWnd* w = start; w;) {
    if (w->PreTranslateMessage(msg)) return true;
    afxFrameWnd* up = w->GetParentFrame();
    // The climb ends when a window has no parent frame or names itself as its own.
    w = up && up != w ? up : nullptr;
  }
  return ::IsDialogMessage(m_hWnd, msg) != 0;
}
