/*
 * Measures, draws and prints the rows of owner-drawn list boxes. The base list turns a right click
 * into a selection and a context menu. The numbered list settles its column before it measures
 * rows, because the column narrows the text, and it takes a DC equal to its measuring DC as a
 * printout. The print job relies on this: BeginPrinting hands the list the printer DC and stores
 * the row heights, PrintPage draws from them, and EndPrinting gives the screen back. The draw-tree
 * list moves one row item over each row in turn.
 */
#include "toolkit/zwdListBox.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "foundation/alloc.h"
#include "platform/afx/afxDC.h"
#include "platform/afx/afxWinApp.h"
#include "platform/winres/wrimages.h"
#include "shell/framework/zafResString.h"
#include "toolkit/status.h"
#include "toolkit/zwdMenu.h"

namespace {
int ScrollWidth() { return ::GetSystemMetrics(SM_CXVSCROLL); }
}  // namespace

// ---- Owner-drawn list with a context menu ----------------------------------------

AFX_IMPLEMENT_DYNAMIC(zwdOwnerDrawListBox, afxListBox)

AFX_BEGIN_MESSAGE_MAP(zwdOwnerDrawListBox, afxListBox)
AFX_ON_WM_RBUTTONDOWN()
AFX_END_MESSAGE_MAP()

zwdOwnerDrawListBox::zwdOwnerDrawListBox(std::uint16_t menuId, afxWnd* target) : m_menuId(menuId), m_target(target) {}

afxWnd* zwdOwnerDrawListBox::GetTarget() const { return m_target ? m_target : afxGetMainWnd(); }

void zwdOwnerDrawListBox::OnRButtonDown(UINT, POINT p) {
  if (m_menuId != kZwdNoContextMenu) {
    int count = GetCount();
    for (int row = static_cast<int>(SendMessage(LB_GETTOPINDEX)); row >= 0 && row < count; ++row) {
      RECT r{};
      if (SendMessage(LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r)) == LB_ERR) break;
      if (!::PtInRect(&r, p)) continue;
      LPARAM at = MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y));
      // A synthetic left click selects the row first, so the menu's update handlers and commands
      // find it selected. The button-up must follow, or the list would keep the mouse captured
      // while the menu is open.
      SendMessage(WM_LBUTTONDOWN, MK_RBUTTON, at);
      SendMessage(WM_LBUTTONUP, MK_RBUTTON, at);
      zwdPopupMenu menu(m_menuId, 0, true);
      menu.Track(this, p.x, p.y, TPM_RIGHTBUTTON, GetTarget());
      break;
    }
  }
  Default();
}

// ---- Numbered list ------------------------------------------------------------------

AFX_IMPLEMENT_DYNAMIC(zwdNumberedListBox, zwdOwnerDrawListBox)

AFX_BEGIN_MESSAGE_MAP(zwdNumberedListBox, zwdOwnerDrawListBox)
AFX_ON_WM_PAINT()
AFX_END_MESSAGE_MAP()

zwdNumberedListBox::zwdNumberedListBox(std::uint16_t menuId, bool banded, afxWnd* target, bool numbered)
    : zwdOwnerDrawListBox(menuId, target), m_banded(banded), m_kind(numbered ? kUndecided : kNoColumn) {}

zwdNumberedListBox::~zwdNumberedListBox() {
  if (m_sizingDC) ::DeleteDC(m_sizingDC);
}

HFONT zwdNumberedListBox::ListFont() const {
  return GetSafeHwnd() ? reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)) : nullptr;
}

// Non-zero data forces a picture column even on a list made without one. AddItem and InsertItem
// come here only while the kind is undecided, so through them kNoColumn stays.
void zwdNumberedListBox::SetColumnKind(UINT_PTR data, HDC dc) {
  if (data != 0)
    m_kind = kPicture;
  else if (m_kind != kNoColumn)
    m_kind = kNumber;
  SetMeasureDC(dc, data);
}

HDC zwdNumberedListBox::SetMeasureDC(HDC dc, UINT_PTR data) {
  HDC previous = m_measureDC;
  m_measureDC = dc;
  if (m_kind == kPicture) {
    m_columnWidth = m_columnHeight = 0;
    auto id = static_cast<std::uint16_t>(data);
    if (HBITMAP bitmap = ::LoadBitmap(afxFindResourceHandle(id, zbsResType::kBitmap), id)) {
      BITMAP info{};
      ::GetObject(bitmap, sizeof info, &info);
      // A 16 by 16 bitmap gives a column of 20 by 20. If the bitmap does not load, the size stays
      // 0 and DrawItem tries again.
      m_columnWidth = info.bmWidth + 2 * kMarginX;
      m_columnHeight = info.bmHeight + 2 * kMarginY;
      ::DeleteObject(bitmap);
    }
  } else if (m_kind == kNumber) {
    HDC measure = dc;
    HWND own = dc ? nullptr : GetSafeHwnd();
    if (!measure) measure = ::GetDC(own);
    HGDIOBJ old = dc ? nullptr : ::SelectObject(measure, ListFont() ? ListFont() : ::GetStockObject(SYSTEM_FONT));
    SIZE extent{};
    ::GetTextExtentPoint32(measure, m_sample.c_str(), static_cast<int>(m_sample.size()), &extent);
    if (!dc) {
      ::SelectObject(measure, old);
      ::ReleaseDC(own, measure);
    }
    m_columnWidth = kMarginX < 0 ? 0 : extent.cx;
    m_columnHeight = kMarginY < 0 ? 0 : extent.cy;
  }
  return previous;
}

bool zwdNumberedListBox::RowNeedsData(UINT_PTR data) const {
  // A list that keeps its strings starts every new row with data 0.
  const DWORD style = GetStyle();
  const bool keepsStrings = (style & LBS_HASSTRINGS) || !(style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE));
  // Without kept strings, adding a text stores its pointer as the row's data, so even 0 has to be
  // written over it.
  return data != 0 || !keepsStrings;
}

int zwdNumberedListBox::AddItem(const char* text, UINT_PTR data) {
  // The column has to be settled before the row goes in: a list with rows of variable height asks
  // for the height during the insertion, and MeasureText subtracts the column's width.
  if (m_kind == kUndecided) SetColumnKind(data, m_measureDC);
  int row = AddString(text);
  if (row >= 0 && RowNeedsData(data)) SetItemData(row, data);
  return row;
}

int zwdNumberedListBox::InsertItem(int index, const char* text, UINT_PTR data) {
  if (m_kind == kUndecided) SetColumnKind(data, m_measureDC);
  int row = InsertString(index, text);
  if (row >= 0 && RowNeedsData(data)) SetItemData(row, data);
  return row;
}

int zwdNumberedListBox::SetRows(const std::vector<const char*>& texts, int select) {
  if (!GetSafeHwnd()) return 0;
  // The rows below carry data 0, so an undecided column becomes numbers; an empty set leaves it
  // open for a later first row.
  if (m_kind == kUndecided && !texts.empty()) SetColumnKind(0, m_measureDC);
  // The rows are measured here, with one DC, and go in with one message:
  // the scroll bar and the picture change once.
  std::vector<LBROW> rows;
  if (zbs::Try([&] { rows.resize(texts.size()); }) != zbs::kOk) return 0;
  // Text measures the same on any DC with the list's font: one of our own.
  if (!m_sizingDC) m_sizingDC = ::CreateCompatibleDC(nullptr);
  HDC dc = m_sizingDC;
  HFONT font = ListFont();
  HGDIOBJ old = dc ? ::SelectObject(dc, font ? font : ::GetStockObject(SYSTEM_FONT)) : nullptr;
  m_rowsDC = dc;
  MEASUREITEMSTRUCT measure{};
  measure.CtlType = ODT_LISTBOX;
  measure.CtlID = static_cast<UINT>(GetDlgCtrlID());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    m_rowText = texts[i] ? texts[i] : "";
    measure.itemID = static_cast<UINT>(i);
    measure.itemHeight = 0;
    MeasureItem(&measure);
    // The entries borrow the caller's strings, which must stay valid until LB_SETROWS returns.
    // MeasureItem gives 0 while the window is too narrow, so the height is raised to at least 1.
    rows[i] = LBROW{m_rowText, 0, std::max(1, static_cast<int>(measure.itemHeight))};
  }
  // Cleared before the rows go in, so that later MeasureItem calls read their text from the list
  // again.
  m_rowText = nullptr;
  m_rowsDC = nullptr;
  if (dc) ::SelectObject(dc, old);
  const LRESULT added = SendMessage(LB_SETROWS, rows.size(), reinterpret_cast<LPARAM>(rows.data()));
  if (select >= 0 && select < added) SetCurSel(select);
  return added < 0 ? 0 : static_cast<int>(added);
}

// DT_CALCRECT draws nothing and stretches r down to the wrapped text. With width 183 and a 20 by
// 20 column the text gets 183 - 4 - 20 = 159; one line of 13 makes 17, which the column raises to
// 20.
int zwdNumberedListBox::MeasureText(HDC dc, int width, const char* text) const {
  RECT r{0, 0, std::max(0, width - 2 * kMarginX - m_columnWidth), 0};
  ::DrawText(dc, text, -1, &r, DT_CALCRECT | DT_WORDBREAK);
  return std::max<int>(r.bottom - r.top + 2 * kMarginY, m_columnHeight);
}

int zwdNumberedListBox::MeasureRowText(HDC dc, int width, int row) const {
  return MeasureText(dc, width, GetText(row).c_str());
}

// Row 0 gives "1. ", row 998 "999. " and row 1233 "1234.", since the sample's five characters
// leave no room for the space.
std::string zwdNumberedListBox::NumberText(int row) const {
  char text[32];
  std::snprintf(text, sizeof text, "%d. ", row + 1);
  return std::string(text).substr(0, m_sample.size());
}

void zwdNumberedListBox::MeasureItem(MEASUREITEMSTRUCT* item) {
  RECT client;
  GetClientRect(&client);
  m_clientWidth = client.right;
  int space = std::max(0, m_clientWidth - ScrollWidth());
  if (space == 0) {
    item->itemHeight = 0;
    return;
  }
  // SetRows measures its rows with its own DC and texts.
  if (m_rowsDC && m_rowText) {
    item->itemHeight = static_cast<UINT>(MeasureText(m_rowsDC, space, m_rowText));
    return;
  }
  HDC dc = ::GetDC(m_hWnd);
  HGDIOBJ old = ::SelectObject(dc, ListFont() ? ListFont() : ::GetStockObject(SYSTEM_FONT));
  item->itemHeight = static_cast<UINT>(MeasureRowText(dc, space, static_cast<int>(item->itemID)));
  ::SelectObject(dc, old);
  ::ReleaseDC(m_hWnd, dc);
}

void zwdNumberedListBox::DrawItem(DRAWITEMSTRUCT* item) {
  // Width 0 means the last measurement found no bitmap, as it can when a caller passes data 0, so
  // this row's own id is tried.
  if (m_kind == kPicture && m_columnWidth == 0) SetMeasureDC(m_measureDC, item->itemData);
  DrawRow(item->hDC, item->rcItem, static_cast<int>(item->itemID), item->itemState);
}

void zwdNumberedListBox::DrawRow(HDC dc, const RECT& rect, int row, UINT state) {
  if (row < 0 || row >= GetCount()) return;
  // The measuring DC marks a printout: it keeps its own font and colours and gets no background,
  // focus or inversion.
  bool printing = m_measureDC != nullptr && dc == m_measureDC;
  int save = ::SaveDC(dc);
  if (!printing) {
    bool band = m_banded && (row % 2) == 1;
    ::SetBkColor(dc, ::GetSysColor(band ? COLOR_BTNFACE : COLOR_WINDOW));
    ::SetTextColor(dc, ::GetSysColor(band ? COLOR_BTNTEXT : COLOR_WINDOWTEXT));
    HBRUSH back = ::CreateSolidBrush(::GetSysColor(band ? COLOR_BTNFACE : COLOR_WINDOW));
    ::FillRect(dc, &rect, back);
    ::DeleteObject(back);
    if (HFONT font = ListFont()) ::SelectObject(dc, font);
  }
  ::SetBkMode(dc, TRANSPARENT);
  if (m_kind == kPicture) {
    auto id = static_cast<std::uint16_t>(GetItemData(row));
    if (HBITMAP bitmap = ::LoadBitmap(afxFindResourceHandle(id, zbsResType::kBitmap), id)) {
      HDC mem = ::CreateCompatibleDC(dc);
      HGDIOBJ old = ::SelectObject(mem, bitmap);
      ::BitBlt(dc, rect.left + kMarginX, rect.top + kMarginY, m_columnWidth - 2 * kMarginX,
               m_columnHeight - 2 * kMarginY, mem, 0, 0, SRCCOPY);
      ::SelectObject(mem, old);
      ::DeleteDC(mem);
      ::DeleteObject(bitmap);
    }
  } else if (m_kind == kNumber) {
    std::string number = NumberText(row);
    RECT column{rect.left, rect.top + kMarginY, rect.left + m_columnWidth, rect.bottom};
    ::DrawText(dc, number.c_str(), -1, &column, DT_RIGHT);
  }
  std::string text = GetText(row);
  RECT area{rect.left + m_columnWidth + kMarginX, rect.top + kMarginY, rect.right - kMarginX, rect.bottom};
  RECT client{};
  if (!printing && GetSafeHwnd()) GetClientRect(&client);
  // MeasureItem sets the same bar width aside, so both wrap alike. On a client 200 wide with a 17
  // wide bar and a 20 wide column, the text runs from 22 to 181, the same 159 that was measured.
  if (!printing && rect.right - rect.left == client.right) area.right -= ScrollWidth();
  ::DrawText(dc, text.c_str(), -1, &area, DT_WORDBREAK);
  if (!printing && (state & ODS_FOCUS)) ::DrawFocusRect(dc, &rect);
  ::RestoreDC(dc, save);
  // A selected row shows inverted; a printed one never does.
  if (!printing && (state & ODS_SELECTED)) ::InvertRect(dc, &rect);
}

// The measuring DC is set aside while the window paints, so that no screen row passes for a
// printed one, then put back for a print in progress.
void zwdNumberedListBox::OnPaint() {
  HDC kept = m_measureDC;
  m_measureDC = nullptr;
  Default();
  m_measureDC = kept;
}

// Finds the first row that does not fit whole on a page starting at first, or the last row. With
// height 100 and rows of 29, each counted as 30, first 0 takes three rows (90) and gives 3.
int zwdNumberedListBox::RowFit(int first, int height) const {
  int last = GetCount() - 1;
  int sum = 0, row = first;
  while (row < last) {
    int h = static_cast<int>(SendMessage(LB_GETITEMHEIGHT, static_cast<WPARAM>(row))) + 1;
    if (sum + h >= height) break;
    sum += h;
    ++row;
  }
  return row;
}

bool zwdNumberedListBox::PageDown() {
  int count = GetCount();
  int s = GetCurSel();
  if (count == 0 || s == count - 1) return false;
  if (s < 0) s = 0;
  int t = static_cast<int>(SendMessage(LB_GETTOPINDEX));
  RECT client;
  GetClientRect(&client);
  int e = RowFit(t, client.bottom);
  // The selection keeps its distance from the top row: t 10, s 12 and e 13 give 15. Tall rows
  // below s may leave fewer on its page, so RowFit from s can lower this, say to 14.
  int n = std::min(e + s - t, count - 1);
  if (s >= t && s <= e) n = std::min(n, RowFit(s, client.bottom));
  SetCurSel(-1);
  SendMessage(LB_SETTOPINDEX, static_cast<WPARAM>(n));
  SetCurSel(n);
  return true;
}

bool zwdNumberedListBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // PageDown stands last so that it runs only for a plain Page Down key. Answer -2 tells the list
  // box that the key is fully handled; when PageDown declines, the base class decides.
  if (message == WM_VKEYTOITEM && LOWORD(wParam) == VK_NEXT && ::GetKeyState(VK_SHIFT) >= 0 &&
      ::GetKeyState(VK_CONTROL) >= 0 && ::GetKeyState(VK_MENU) >= 0 && PageDown()) {
    *result = -2;
    return true;
  }
  return zwdOwnerDrawListBox::OnChildNotify(message, wParam, lParam, result);
}

// ---- Print job ------------------------------------------------------------------------

namespace {
zwdListPrinter* g_listPrinter = nullptr;
}  // namespace

zwdListPrinter* zwdSetListPrinter(zwdListPrinter* printer) {
  zwdListPrinter* previous = g_listPrinter;
  g_listPrinter = printer;
  return previous;
}

zwdListPrintJob::zwdListPrintJob(zwdNumberedListBox* list, std::uint16_t headerId, std::uint16_t statusTemplate,
                                 std::uint16_t frameBitmap, int frameCount)
    : m_list(list),
      m_headerId(headerId),
      m_statusTemplate(statusTemplate),
      m_frameBitmap(frameBitmap),
      m_frameCount(frameCount) {}

int zwdListPrintJob::LineHeight(HDC dc) const {
  TEXTMETRIC tm{};
  ::GetTextMetrics(dc, &tm);
  return tm.tmHeight;
}

zbsStatus zwdListPrintJob::BeginPrinting(HDC printer) {
  if (!m_list || !printer) return zwd::kBadImage;
  m_left = ::GetDeviceCaps(printer, LOGPIXELSX) / 4;
  m_top = ::GetDeviceCaps(printer, LOGPIXELSY) / 4;
  m_width = ::GetDeviceCaps(printer, HORZRES) - 2 * m_left;
  m_height = ::GetDeviceCaps(printer, VERTRES) - 2 * m_top;
  // Set before any row is measured: a number column then takes its width from the printer's font,
  // and DrawRow will know this DC as the printout.
  m_list->SetMeasureDC(printer, 0);
  int space = m_height - (m_headerId ? 2 * LineHeight(printer) : 0);
  m_heights.clear();
  m_rowsOnPage.clear();
  int used = 0, rows = 0;
  for (int row = 0; row < m_list->GetCount(); ++row) {
    int h = m_list->MeasureRowText(printer, m_width, row);
    m_heights.push_back(h);
    // With space 100, heights 40, 40 and 40 close the first page after two rows and give pages of
    // 2 and 1. The rows > 0 test lets a row taller than the page stand alone instead of leaving an
    // empty page before it.
    if (rows > 0 && used + h > space) {
      m_rowsOnPage.push_back(rows);
      used = rows = 0;
    }
    used += h;
    ++rows;
  }
  if (rows > 0) m_rowsOnPage.push_back(rows);
  return 0;
}

void zwdListPrintJob::PrintPage(HDC printer, int page) {
  if (page < 1 || page > GetPageCount()) return;
  int first = 0;
  for (int p = 1; p < page; ++p) first += GetRowsOnPage(p);
  POINT old{};
  ::SetViewportOrgEx(printer, m_left, m_top, &old);
  int top = 0;
  if (m_headerId) {
    zafResString header;
    if (header.LoadString(m_headerId) == 0) {
      RECT line{0, 0, m_width, LineHeight(printer)};
      ::DrawText(printer, header.GetText(), -1, &line, DT_CENTER);
    }
    // The room is taken even when the string fails to load, since BeginPrinting has subtracted it
    // from every page.
    top = 2 * LineHeight(printer);
  }
  for (int row = first; row < first + GetRowsOnPage(page); ++row) {
    // The heights are those stored by BeginPrinting, so the list's rows must not change before the
    // last page is drawn.
    int h = m_heights[static_cast<std::size_t>(row)];
    m_list->DrawRow(printer, RECT{0, top, m_width, top + h}, row, 0);
    top += h;
  }
  ::SetViewportOrgEx(printer, old.x, old.y, nullptr);
}

void zwdListPrintJob::EndPrinting() {
  if (m_list) m_list->SetMeasureDC(nullptr, 0);
}

zbsStatus zwdListPrintJob::Print(const char* documentName, afxWnd* parent) {
  m_printedFile.clear();
  if (g_listPrinter == nullptr) return zwd::kPrintNotBound;
  return g_listPrinter->PrintList(this, documentName, parent != nullptr ? parent->GetSafeHwnd() : nullptr);
}

// ---- Draw-list list box -------------------------------------------------------------

AFX_IMPLEMENT_DYNAMIC(zwdListBox, zwdOwnerDrawListBox)

AFX_BEGIN_MESSAGE_MAP(zwdListBox, zwdOwnerDrawListBox)
AFX_ON_WM_CREATE()
AFX_ON_WM_SIZE()
AFX_ON_WM_MOVE()
AFX_ON_WM_SHOWWINDOW()
AFX_ON_WM_ERASEBKGND()
AFX_END_MESSAGE_MAP()

zwdListBox::zwdListBox() : zwdOwnerDrawListBox(kZwdNoContextMenu, nullptr) {
  m_row.SetOffscreenMode(1);
  (void)m_root.AddChild(&m_row, false);  // AddChild refuses only a null item
}

zwdListBox::~zwdListBox() = default;

int zwdListBox::OnCreate(CREATESTRUCT* cs) {
  int result = static_cast<int>(Default());
  if (result != 0 || !cs) return result;
  // The root gets the window's rectangle before the subclass builds its items; a -1 from
  // CreateDrawItems makes the window's creation fail.
  m_root.SetRectFromWindow(m_hWnd);
  return CreateDrawItems();
}

void zwdListBox::OnSize(UINT, int, int) {
  Default();
  m_root.SetRectFromWindow(m_hWnd);
}

void zwdListBox::OnMove(int, int) {
  Default();
  m_root.SetRectFromWindow(m_hWnd);
}

void zwdListBox::OnShowWindow(BOOL show, UINT) {
  if (m_root.IsVisible() != (show != 0)) m_root.SetVisible(show != 0);
  Default();
}

// Rows paint their own background, so only the strip below them is erased, which avoids flicker.
// All rows count with the height of row 0: 10 rows, top 7 and height 20 use 60, and the strip
// starts there.
BOOL zwdListBox::OnEraseBkgnd(HDC dc) {
  if (!dc) return 1;
  int count = static_cast<int>(SendMessage(LB_GETCOUNT));
  int top = static_cast<int>(SendMessage(LB_GETTOPINDEX));
  int height = static_cast<int>(SendMessage(LB_GETITEMHEIGHT, 0));
  int used = std::max(0, (count - top) * height);
  RECT client;
  GetClientRect(&client);
  if (used < client.bottom) EraseBelowRows(dc, RECT{client.left, used, client.right, client.bottom});
  return 1;
}

void zwdListBox::DrawItem(DRAWITEMSTRUCT* item) {
  if (!item || !item->hDC) return;
  int row = static_cast<int>(item->itemID);
  int selection = GetCurSel();
  bool current = selection != -1 && selection == row;
  // The row item takes this row's rectangle, DrawRow prepares it, and only then is the tree
  // painted, so the order matters. The current flag comes from the list's selection, the selected
  // one from the state sent with the message.
  m_row.SetRect(item->rcItem);
  DrawRow(row, current, (item->itemState & ODS_SELECTED) != 0);
  m_root.SetOwnerAndDraw(m_hWnd, afxDC::FromHandle(item->hDC), item->rcItem);
}
