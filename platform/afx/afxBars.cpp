/*
 * Wraps the Windows tool-bar and status-bar controls as framework control bars. The tool bar
 * leaves its buttons in the control and reads them back by message, while the status bar holds its
 * panes in m_panes and pushes them out through UpdateAllPanes (widths) and ShowPane (text and
 * look). For an update pass OnUpdateCmdUI reuses one command UI object, offers each item to the
 * bar's own handlers and then to the frame, and the handlers' answers reach the control through
 * that object's overrides. Images and buttons need the window, so Create comes first for them;
 * panes may be set before it.
 */
#include "platform/afx/afxBars.h"

#include <algorithm>
#include <cstring>

#include "platform/afx/afxWinApp.h"
#include "platform/winres/winres.h"
#include "platform/winres/wrimages.h"

AFX_IMPLEMENT_DYNAMIC(afxToolBar, afxControlBar)
AFX_IMPLEMENT_DYNAMIC(afxStatusBar, afxControlBar)

namespace {

// The command UI of a tool-bar button.
class ToolCmdUI : public afxCmdUI {
 public:
  HWND bar = nullptr;
  void Enable(bool on) override {
    // Tells DoUpdate that a handler has decided, so it does not go on to enable or disable the
    // button by looking for a command handler.
    m_bEnableChanged = true;
    ::SendMessage(bar, TB_ENABLEBUTTON, m_nID, on ? 1 : 0);
    // A button disabled while it is held down would otherwise keep its pressed look.
    if (!on) ::SendMessage(bar, TB_PRESSBUTTON, m_nID, 0);
  }
  // Both messages go out each time so that one state clears the other: check 2 sends checked 0 and
  // indeterminate 1, check 0 clears both.
  void SetCheck(int check) override {
    ::SendMessage(bar, TB_CHECKBUTTON, m_nID, check == 1 ? 1 : 0);
    ::SendMessage(bar, TB_INDETERMINATE, m_nID, check == 2 ? 1 : 0);
  }
  void SetRadio(bool on) override { SetCheck(on ? 1 : 0); }
  void SetText(const char*) override {}
};

// The command UI of a status-bar pane.
class StatusCmdUI : public afxCmdUI {
 public:
  afxStatusBar* bar = nullptr;
  void Enable(bool on) override {
    m_bEnableChanged = true;
    // The bit is cleared first and put back only for a disabled pane, so the other style bits
    // survive. The pane's text also stays in m_panes and shows again once the pane is enabled.
    UINT style = bar->GetPaneStyle(static_cast<int>(m_nIndex)) & ~SBPS_DISABLED;
    bar->SetPaneStyle(static_cast<int>(m_nIndex), on ? style : style | SBPS_DISABLED);
  }
  void SetCheck(int check) override {
    // A status pane has no check mark, so a checked or indeterminate state is shown as a raised
    // (pop-out) pane.
    UINT style = bar->GetPaneStyle(static_cast<int>(m_nIndex)) & ~SBPS_POPOUT;
    bar->SetPaneStyle(static_cast<int>(m_nIndex), check ? style | SBPS_POPOUT : style);
  }
  void SetRadio(bool on) override { SetCheck(on ? 1 : 0); }
  void SetText(const char* text) override { bar->SetPaneText(static_cast<int>(m_nIndex), text); }
};

HFONT BarFont() { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

// Measures text in the bars' font on the screen DC, so it works before a bar has a window. The
// height is the font's, whatever the text; without a DC the size is 0 x 0.
SIZE TextSize(const std::string& text) {
  HDC dc = GetDC(nullptr);
  SIZE size{0, 0};
  if (!dc) return size;
  HGDIOBJ old = SelectObject(dc, BarFont());
  GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &size);
  TEXTMETRIC tm;
  GetTextMetrics(dc, &tm);
  size.cy = tm.tmHeight;
  // The old font must be back in the DC before the DC is released.
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return size;
}

// Gives at most 511 characters, and an empty string when the id has no string; SetIndicators takes
// the empty result as failure.
std::string ResourceText(UINT id) {
  char buf[512];
  int n = LoadString(afxGetResourceHandle(), id, buf, sizeof buf);
  return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

// Pixels a pane takes beyond its text: its edge and a margin at each side.
constexpr int kPaneExtra = 6;

}  // namespace

// ---- Tool bar --------------------------------------------------------------------
AFX_BEGIN_MESSAGE_MAP(afxToolBar, afxControlBar)
AFX_END_MESSAGE_MAP()

afxToolBar::afxToolBar() {
  m_cyTopBorder = wxToolBarIndentY;
  m_cyBottomBorder = wxToolBarIndentY;
  m_cxLeftBorder = wxToolBarIndentX;
  m_cxRightBorder = wxToolBarIndentX;
}

bool afxToolBar::Create(afxWnd* parent, DWORD style, UINT id) {
  wxRegisterFrameControls();
  // The CBRS_ bits are kept as the bar style here and masked out of the window style below, where
  // the control would read them as styles of its own.
  SetBarStyle(style & CBRS_ALL);
  RECT r{0, 0, 0, 0};
  if (!CreateEx(0, TOOLBARCLASSNAME, nullptr, (style & ~CBRS_ALL) | WS_CHILD, r, parent ? parent->GetSafeHwnd() : nullptr,
                id))
    return false;
  // The control must learn the size of TBBUTTON before any button is added.
  SendMessage(TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON));
  // Sizes set before the window existed were only stored, so they are sent to the control now.
  SetSizes(m_sizeButton, m_sizeImage);
  return true;
}

void afxToolBar::SetSizes(SIZE button, SIZE image) {
  // Widens the button rather than shrinking the image: a 24 x 24 image with a 23 x 22 button gives
  // a 31 x 30 button.
  button.cx = std::max(button.cx, image.cx + 7);
  button.cy = std::max(button.cy, image.cy + 6);
  m_sizeButton = button;
  m_sizeImage = image;
  // Without a window the sizes are just remembered; Create sends them later.
  if (!GetSafeHwnd()) return;
  SendMessage(TB_SETBITMAPSIZE, 0, MAKELONG(static_cast<WORD>(image.cx), static_cast<WORD>(image.cy)));
  SendMessage(TB_SETBUTTONSIZE, 0, MAKELONG(static_cast<WORD>(button.cx), static_cast<WORD>(button.cy)));
  Invalidate();
}

bool afxToolBar::SetBitmap(HBITMAP bitmap) {
  if (!bitmap || !GetSafeHwnd()) return false;
  TBADDBITMAP add;
  add.nID = reinterpret_cast<UINT_PTR>(bitmap);
  return SendMessage(TB_ADDBITMAP, 0, reinterpret_cast<LPARAM>(&add)) >= 0;
}

bool afxToolBar::LoadBitmap(UINT id) {
  HBITMAP bitmap = ::LoadBitmap(afxGetResourceHandle(), id);
  if (!bitmap) return false;
  bool ok = SetBitmap(bitmap);
  // The loaded bitmap belongs to this method, so it is deleted whether or not SetBitmap succeeded.
  DeleteObject(bitmap);
  return ok;
}

// Replaces the whole row of buttons: the old ones are deleted from the front until the count is 0.
// If an add fails, the buttons added so far stay in the bar.
bool afxToolBar::SetButtons(const UINT* ids, int count) {
  if (!GetSafeHwnd() || count < 0) return false;
  while (SendMessage(TB_BUTTONCOUNT) > 0) SendMessage(TB_DELETEBUTTON, 0);
  // Counts images apart from buttons, since separators use none: ids {100, 0, 101} give image 0, a
  // separator and image 1.
  int image = 0;
  for (int i = 0; i < count; ++i) {
    TBBUTTON b;
    b.idCommand = ids ? static_cast<int>(ids[i]) : 0;
    if (ids && ids[i] == ID_SEPARATOR) {
      b.fsStyle = TBSTYLE_SEP;
      // For a separator the control reads iBitmap as a width in pixels, not as an image index.
      b.iBitmap = 8;
    } else {
      b.iBitmap = ids ? image++ : -1;
    }
    if (!SendMessage(TB_ADDBUTTONS, 1, reinterpret_cast<LPARAM>(&b))) return false;
  }
  Invalidate();
  return true;
}

int afxToolBar::GetCount() const { return GetSafeHwnd() ? static_cast<int>(SendMessage(TB_BUTTONCOUNT)) : 0; }

// Answers 0 when the control has no button at index.
UINT afxToolBar::GetItemID(int index) const {
  TBBUTTON b;
  if (!SendMessage(TB_GETBUTTON, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&b))) return 0;
  return (b.fsStyle & TBSTYLE_SEP) ? ID_SEPARATOR : static_cast<UINT>(b.idCommand);
}

int afxToolBar::CommandToIndex(UINT id) const { return static_cast<int>(SendMessage(TB_COMMANDTOINDEX, id)); }

void afxToolBar::GetItemRect(int index, RECT* rect) const {
  if (!rect) return;
  *rect = RECT{0, 0, 0, 0};
  SendMessage(TB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect));
}

// Packs the button's style into the low 16 bits and its state into the high 16: style 0x02 with
// state 0x04 comes out as 0x00040002. When the button can't be read, the results come from a
// default TBBUTTON. Null pointers are skipped.
void afxToolBar::GetButtonInfo(int index, UINT* id, UINT* style, int* image) const {
  TBBUTTON b;
  if (!SendMessage(TB_GETBUTTON, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&b))) b = TBBUTTON{};
  if (id) *id = static_cast<UINT>(b.idCommand);
  if (style) *style = static_cast<UINT>(b.fsStyle) | (static_cast<UINT>(b.fsState) << 16);
  if (image) *image = b.iBitmap;
}

// Swaps the button for a changed copy at the same index. The old button is read first so that the
// fields not given here carry over; an index without a button changes nothing.
void afxToolBar::SetButtonInfo(int index, UINT id, UINT style, int image) {
  TBBUTTON b;
  if (!SendMessage(TB_GETBUTTON, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&b))) return;
  b.idCommand = static_cast<int>(id);
  b.fsStyle = static_cast<BYTE>(style & 0xFF);
  // A zero high half means "keep the present state", so a caller that passes only a style does not
  // disable the button by accident.
  if (style >> 16) b.fsState = static_cast<BYTE>(style >> 16);
  b.iBitmap = image;
  SendMessage(TB_DELETEBUTTON, static_cast<WPARAM>(index));
  SendMessage(TB_INSERTBUTTON, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&b));
}

UINT afxToolBar::GetButtonStyle(int index) const {
  UINT style = 0;
  GetButtonInfo(index, nullptr, &style, nullptr);
  return style;
}

void afxToolBar::SetButtonStyle(int index, UINT style) {
  UINT id = 0;
  int image = 0;
  // Id and image are read back because SetButtonInfo writes them all together.
  GetButtonInfo(index, &id, nullptr, &image);
  SetButtonInfo(index, id, style, image);
}

SIZE afxToolBar::CalcFixedLayout(bool stretch, bool horz) {
  RECT inside{0, 0, 0, 0};
  CalcInsideRect(inside, horz);
  // CalcInsideRect takes the borders off an empty rectangle, so its width and height come out
  // negative; negated, they are the space the borders need. Left 6 and right -6 would give an
  // insideW of 12.
  int insideW = -(inside.right - inside.left), insideH = -(inside.bottom - inside.top);
  int length = 0;
  int n = GetCount();
  for (int i = 0; i < n; ++i) {
    RECT r;
    GetItemRect(i, &r);
    // Right edges are measured from the client's left edge, so the indent is taken off before
    // insideW adds the borders again. The furthest edge counts, not the sum of widths.
    length = std::max(length, static_cast<int>(r.right) - wxToolBarIndentX);
  }
  if (horz) return SIZE{stretch ? 32767 : length + insideW, m_sizeButton.cy + insideH};
  return SIZE{m_sizeButton.cx + insideW, stretch ? 32767 : length + insideH};
}

void afxToolBar::OnUpdateCmdUI(afxFrameWnd* target, bool disableIfNoHandler) {
  ToolCmdUI state;
  state.bar = m_hWnd;
  // Base-class code that works on m_pOther sees the bar, while ToolCmdUI's own overrides address
  // the button by m_nID.
  state.m_pOther = this;
  int n = GetCount();
  state.m_nIndexMax = static_cast<UINT>(n);
  for (int i = 0; i < n; ++i) {
    TBBUTTON b;
    if (!SendMessage(TB_GETBUTTON, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&b))) continue;
    // Separators carry no command, so no handler is asked about them.
    if (b.fsStyle & TBSTYLE_SEP) continue;
    state.m_nIndex = static_cast<UINT>(i);
    state.m_nID = static_cast<UINT>(b.idCommand);
    // The bar's own handlers first, then the frame's routing.
    if (afxCmdTarget::OnCmdMsg(state.m_nID, CN_UPDATE_COMMAND_UI, &state, nullptr)) continue;
    // Reached only when the bar's own map did not handle the update. A button handled there skips
    // DoUpdate, and with it the disabling for want of a command handler.
    state.DoUpdate(target, disableIfNoHandler);
  }
}

// ---- Status bar ------------------------------------------------------------------
AFX_BEGIN_MESSAGE_MAP(afxStatusBar, afxControlBar)
AFX_ON_WM_SIZE()
AFX_ON_MESSAGE(WM_SETTEXT, OnSetText)
AFX_ON_MESSAGE(WM_GETTEXT, OnGetText)
AFX_ON_MESSAGE(WM_GETTEXTLENGTH, OnGetTextLength)
AFX_END_MESSAGE_MAP()

afxStatusBar::afxStatusBar() {
  m_cyTopBorder = wxStatusBorderY;
  m_cyBottomBorder = 0;
}

bool afxStatusBar::Create(afxWnd* parent, DWORD style, UINT id) {
  wxRegisterFrameControls();
  SetBarStyle(style & CBRS_ALL);
  RECT r{0, 0, 0, 0};
  if (!CreateEx(0, STATUSCLASSNAME, nullptr, (style & ~CBRS_ALL) | WS_CHILD, r, parent ? parent->GetSafeHwnd() : nullptr,
                id))
    return false;
  // TextSize measures with this same font; a different one here would make the pane widths wrong
  // for their text.
  SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(BarFont()));
  return true;
}

bool afxStatusBar::SetIndicators(const UINT* ids, int count) {
  if (count < 0) return false;
  // The panes are built aside and moved into m_panes at the end, so an id without a string leaves
  // the present panes untouched.
  std::vector<Pane> panes(static_cast<std::size_t>(count));
  int screenQuarter = GetSystemMetrics(SM_CXSCREEN) / 4;
  for (int i = 0; i < count; ++i) {
    Pane& p = panes[static_cast<std::size_t>(i)];
    p.id = ids ? ids[i] : ID_SEPARATOR;
    if (p.id != ID_SEPARATOR) {
      p.text = ResourceText(p.id);
      if (p.text.empty()) return false;
      p.width = TextSize(p.text).cx;
    } else {
      p.width = screenQuarter;
      // Only a separator at index 0 stretches. One further on keeps a quarter of the screen width,
      // 480 pixels on a 1920-pixel screen.
      if (i == 0) p.style |= SBPS_STRETCH | SBPS_NOBORDERS;
    }
  }
  m_panes = std::move(panes);
  UpdateAllPanes();
  return true;
}

// The first match wins, so asking for ID_SEPARATOR finds the first separator pane; the window text
// messages below rely on this.
int afxStatusBar::CommandToIndex(UINT id) const {
  for (std::size_t i = 0; i < m_panes.size(); ++i)
    if (m_panes[i].id == id) return static_cast<int>(i);
  return -1;
}

UINT afxStatusBar::GetItemID(int index) const {
  return index >= 0 && index < GetCount() ? m_panes[static_cast<std::size_t>(index)].id : 0;
}

void afxStatusBar::GetItemRect(int index, RECT* rect) const {
  if (!rect) return;
  *rect = RECT{0, 0, 0, 0};
  SendMessage(SB_GETRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect));
}

// Keeps the pane's text. All panes are laid out again, because a new width moves the ones after
// it.
void afxStatusBar::SetPaneInfo(int index, UINT id, UINT style, int width) {
  if (index < 0 || index >= GetCount()) return;
  Pane& p = m_panes[static_cast<std::size_t>(index)];
  p.id = id;
  p.style = style;
  p.width = width;
  UpdateAllPanes();
}

void afxStatusBar::GetPaneInfo(int index, UINT* id, UINT* style, int* width) const {
  // An index out of range reports a default pane: id, style and width 0.
  Pane p = index >= 0 && index < GetCount() ? m_panes[static_cast<std::size_t>(index)] : Pane{};
  if (id) *id = p.id;
  if (style) *style = p.style;
  if (width) *width = p.width;
}

UINT afxStatusBar::GetPaneStyle(int index) const {
  return index >= 0 && index < GetCount() ? m_panes[static_cast<std::size_t>(index)].style : 0;
}

void afxStatusBar::SetPaneStyle(int index, UINT style) {
  if (index < 0 || index >= GetCount()) return;
  Pane& p = m_panes[static_cast<std::size_t>(index)];
  // Update handlers tend to set the same state on each pass; leaving here avoids a needless
  // redraw.
  if (p.style == style) return;
  // XOR leaves just the bits that differ. Widths depend on the stretch bit alone, so a change to
  // SBPS_DISABLED, for example, redraws one pane without a new layout.
  bool relayout = (p.style ^ style) & SBPS_STRETCH;
  p.style = style;
  if (relayout)
    UpdateAllPanes();
  else
    ShowPane(index);
}

bool afxStatusBar::SetPaneText(int index, const char* text, bool update) {
  if (index < 0 || index >= GetCount()) return false;
  // The text is stored even without a window, and UpdateAllPanes sends it once there is one. Null
  // counts as empty.
  m_panes[static_cast<std::size_t>(index)].text = text ? text : "";
  ShowPane(index);
  if (update && GetSafeHwnd()) UpdateWindow();
  return true;
}

std::string afxStatusBar::GetPaneText(int index) const {
  return index >= 0 && index < GetCount() ? m_panes[static_cast<std::size_t>(index)].text : std::string();
}

// Sends one pane's text and look to the control. The index is not checked here; callers must pass
// one that lies within m_panes.
void afxStatusBar::ShowPane(int index) {
  if (!GetSafeHwnd()) return;
  const Pane& p = m_panes[static_cast<std::size_t>(index)];
  // SB_SETTEXT takes the part's index in the low byte of this value and the drawing flags in the
  // bits above it.
  WPARAM type = static_cast<WPARAM>(index);
  if (p.style & SBPS_NOBORDERS) type |= SBT_NOBORDERS;
  if (p.style & SBPS_POPOUT) type |= SBT_POPOUT;
  if (p.style & SBPS_OWNERDRAW) type |= SBT_OWNERDRAW;
  // A disabled pane shows no text.
  const char* text = (p.style & SBPS_DISABLED) ? "" : p.text.c_str();
  SendMessage(SB_SETTEXT, type, reinterpret_cast<LPARAM>(text));
}

// Turns pane widths into the right edges that the control wants, then sends every pane again. It
// does nothing without a window or panes, so it may be called at any time.
void afxStatusBar::UpdateAllPanes() {
  if (!GetSafeHwnd() || m_panes.empty()) return;
  RECT client;
  GetClientRect(&client);
  int total = client.right - 2 * wxStatusBorderX;
  int fixed = 0;
  int stretchers = 0;
  for (const Pane& p : m_panes) {
    if (p.style & SBPS_STRETCH)
      ++stretchers;
    else
      fixed += p.width + kPaneExtra;
  }
  fixed += wxStatusGap * (static_cast<int>(m_panes.size()) - 1);
  // With a total of 400, gaps of 2 and a stretching pane followed by panes of 50 and 60, fixed is
  // 56 + 66 + 4 = 126 and 274 pixels are spare.
  int spare = std::max(0, total - fixed);
  std::vector<int> rights;
  int x = wxStatusBorderX;
  bool stretched = false;
  for (const Pane& p : m_panes) {
    int w = p.width + kPaneExtra;
    if ((p.style & SBPS_STRETCH) && !stretched) {
      // The stretching pane does not go below its own width, so in a narrow bar the panes after it
      // run past the right edge.
      w = std::max(w, spare);
      stretched = true;
    } else if (p.style & SBPS_STRETCH) {
      w = p.width + kPaneExtra;
    }
    x += w;
    // These are right edges in client coordinates, not widths.
    rights.push_back(x);
    x += wxStatusGap;
  }
  (void)stretchers;
  SendMessage(SB_SETPARTS, rights.size(), reinterpret_cast<LPARAM>(rights.data()));
  for (int i = 0; i < GetCount(); ++i) ShowPane(i);
}

SIZE afxStatusBar::CalcFixedLayout(bool stretch, bool horz) {
  RECT inside{0, 0, 0, 0};
  CalcInsideRect(inside, horz);
  // The height comes from the font, not from pane text, so an empty bar is as tall as a full one.
  int height = TextSize("Xy").cy + 4;
  int width = 0;
  for (const Pane& p : m_panes) width += p.width + kPaneExtra + wxStatusGap;
  // The inside rectangle has a negative size here, so subtracting it adds the borders.
  return SIZE{stretch && horz ? 32767 : width - (inside.right - inside.left),
              height - (inside.bottom - inside.top)};
}

void afxStatusBar::OnUpdateCmdUI(afxFrameWnd* target, bool) {
  StatusCmdUI state;
  state.bar = this;
  state.m_pOther = this;
  state.m_nIndexMax = static_cast<UINT>(GetCount());
  for (int i = 0; i < GetCount(); ++i) {
    state.m_nIndex = static_cast<UINT>(i);
    state.m_nID = m_panes[static_cast<std::size_t>(i)].id;
    // Separator panes have no command; their text is set directly or through WM_SETTEXT.
    if (state.m_nID == ID_SEPARATOR) continue;
    // The bar's own handlers first, then the frame's routing.
    if (afxCmdTarget::OnCmdMsg(state.m_nID, CN_UPDATE_COMMAND_UI, &state, nullptr)) continue;
    // Passes false whatever the caller asked, so a pane without a handler keeps its state.
    state.DoUpdate(target, false);
  }
}

void afxStatusBar::OnSize(UINT, int, int) {
  // The control handles the new size first; the edges are then worked out again, as the stretching
  // pane's share depends on the client width.
  Default();
  UpdateAllPanes();
}

// The bar's window text is the text of its first separator pane, so setting it writes there.
// Answers 0, or -1 when there is no such pane.
LRESULT afxStatusBar::OnSetText(WPARAM, LPARAM lParam) {
  int index = CommandToIndex(ID_SEPARATOR);
  if (index < 0) return -1;
  return SetPaneText(index, reinterpret_cast<const char*>(lParam)) ? 0 : -1;
}

LRESULT afxStatusBar::OnGetText(WPARAM wParam, LPARAM lParam) {
  int index = CommandToIndex(ID_SEPARATOR);
  auto* out = reinterpret_cast<char*>(lParam);
  // A zero buffer size must stop here, since wParam - 1 below would wrap around to a huge count.
  if (index < 0 || !out || wParam == 0) return 0;
  const std::string& text = m_panes[static_cast<std::size_t>(index)].text;
  // Leaves room for the closing null: "Ready" with a buffer of 4 copies "Rea" and answers 3.
  std::size_t n = std::min(text.size(), static_cast<std::size_t>(wParam - 1));
  std::memcpy(out, text.data(), n);
  out[n] = 0;
  return static_cast<LRESULT>(n);
}

// Counts the stored text without its closing null, so a caller needs a buffer one larger.
LRESULT afxStatusBar::OnGetTextLength(WPARAM, LPARAM) {
  int index = CommandToIndex(ID_SEPARATOR);
  return index < 0 ? 0 : static_cast<LRESULT>(m_panes[static_cast<std::size_t>(index)].text.size());
}
