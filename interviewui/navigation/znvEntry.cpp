/*
 * Lists the values entered in a document's form set in a resizable dialog and takes the user to
 * the field picked there. znvEntry answers the command: it clears its stored choice, runs the
 * dialog and navigates only if the dialog has stored a new choice. The dialog fills an owner-drawn
 * list, moves its controls as it is resized and hands the picked row back through SetChoice. List
 * rows and collected lines share one index, which ties drawing and selection together.
 */
#include "interviewui/navigation/znvEntry.h"

#include <algorithm>
#include <cmath>

#include "formlib/zfdFormDef.h"
#include "formviews/ztfDocument.h"
#include "interview/ztrEntities.h"
#include "interviewui/resources/ztrChildRect.h"
#include "interviewui/navigation/ztrCmdBase.h"
#include "platform/afx/afxCmdTarget.h"
#include "platform/wingdi/wingdi.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"
#include "shell/app/ztfApp.h"

namespace {

// Forms of a definition with this flag are not offered in My Tax Data.
constexpr std::int32_t kNoEnteredDataList = 0x800;
// The help topic of the dialog.
constexpr const char* kHelpTopic = "Scr8665";
// The list's font: height, weight.
constexpr int kFontHeight = 14;
constexpr int kFontWeight = 100;
// The size notice sent to a window hidden by another one maximised.
constexpr UINT kSizeMaxHide = 4;

// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3. Drawing and resizing both turn
// column shares into pixels here.
int Round(double value) { return static_cast<int>(std::lround(value)); }

// The interview variant's button (23901) moves with the others.
constexpr int kLayoutIds[7] = {zafEnteredDataDialog::kList,      zafEnteredDataDialog::kValueHeader,
                               zafEnteredDataDialog::kSourceHeader, zafEnteredDataDialog::kGoToForm,
                               zafEnteredDataDialog::kClose,     zafEnteredDataDialog::kHelp,
                               23901};

}  // namespace

// --- the list -----------------------------------------------------------------------

zafEnteredDataList::zafEnteredDataList() : zwdOwnerDrawListBox(kZwdNoContextMenu, nullptr) {
  zafResString face;
  // no memory for the fallback: the list takes the system face
  if (face.LoadString(kIdsFontFace) != 0 || face.GetLength() == 0) (void)face.SetText("Arial");
  // A positive height asks for a cell height, not a character height. If creation fails, m_font is
  // null and DrawItem keeps the font already in the device context.
  m_font = CreateFont(kFontHeight, 0, 0, 0, kFontWeight, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0,
                      VARIABLE_PITCH | FF_SWISS, face.GetText());
}

zafEnteredDataList::~zafEnteredDataList() {
  // The list owns the font. DrawItem puts the old font back after each row, so this one is no
  // longer selected when it is deleted.
  if (m_font != nullptr) DeleteObject(m_font);
}

// A null document gives a null form set, which collects nothing and answers 0 with an empty list.
// When collecting fails, the lines gathered until then are still added before the status is
// returned.
zbsStatus zafEnteredDataList::Fill(ztfDocument* document) {
  BeginWaitCursor();
  SendMessage(LB_RESETCONTENT);
  m_lines.clear();
  ztfFormSetBase* formSet = document != nullptr ? document->GetFormSet() : nullptr;
  ztfFormBase* active = document != nullptr ? document->GetActiveForm() : nullptr;
  std::uint16_t activeField = 0;
  std::uint16_t activeRow = 0;
  if (ztfForm* form = active != nullptr ? ztfForm::AsForm(active) : nullptr)
    form->GetCurrentPosition(&activeField, &activeRow);
  const zbsStatus status = znvCollectEnteredLines(formSet, znvSourceTexts::Load(), &m_lines);
  int selected = -1;
  // DrawItem and GetChosen use the list position as an index into m_lines, so rows must go in as
  // collected and the list box must not sort them.
  for (std::size_t i = 0; i < m_lines.size(); ++i) {
    const znvEnteredLine& line = m_lines[i];
    const LRESULT at = SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.text.c_str()));
    // LB_ERR and LB_ERRSPACE are negative. Going on after a refused row would put later rows out
    // of step with m_lines.
    if (at < 0) break;
    // The first row at the active form's current position is preselected. Without an active form
    // nothing matches, because each collected line carries a form.
    if (selected < 0 && line.form == active && line.field == activeField && line.row == activeRow)
      selected = static_cast<int>(at);
  }
  if (selected >= 0) SendMessage(LB_SETCURSEL, static_cast<WPARAM>(selected));
  EndWaitCursor();
  return status;
}

// Takes apart the text that znvCollectEnteredLines joins. In "W-2, Wages  :  500  @Import" the
// colon separator is found at 10 and the source separator at 18, so the value is the three
// characters from 15 and the source starts at 21. Without a colon separator the whole text becomes
// the line part.
void zafEnteredDataList::SplitLine(const std::string& text, std::string* line, std::string* value,
                                   std::string* source) {
  const std::size_t colon = text.find("  :");
  const std::size_t at = text.find("  @");
  *line = text.substr(0, colon);
  value->clear();
  source->clear();
  if (colon != std::string::npos) {
    // The full separator is five characters long, though only its first three are searched for.
    // The limit keeps substr from throwing when the text ends early.
    const std::size_t start = std::min(text.size(), colon + 5);
    *value = text.substr(start, at != std::string::npos && at > start ? at - start : std::string::npos);
  }
  if (at != std::string::npos) *source = text.substr(std::min(text.size(), at + 3));
}

void zafEnteredDataList::DrawItem(DRAWITEMSTRUCT* item) {
  if (item == nullptr || item->hDC == nullptr) return;
  HDC dc = item->hDC;
  const bool selected = (item->itemState & ODS_SELECTED) != 0;
  const COLORREF back = GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
  const COLORREF fore = GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
  HBRUSH brush = CreateSolidBrush(back);
  FillRect(dc, &item->rcItem, brush);
  DeleteObject(brush);
  // Windows passes item -1 to draw an empty list box that has the focus; the background is enough
  // then.
  if (item->itemID == static_cast<UINT>(-1) || item->itemID >= m_lines.size()) return;
  HGDIOBJ oldFont = m_font != nullptr ? SelectObject(dc, m_font) : nullptr;
  SetTextColor(dc, fore);
  SetBkMode(dc, TRANSPARENT);
  std::string parts[3];
  SplitLine(m_lines[item->itemID].text, &parts[0], &parts[1], &parts[2]);
  // Measured once the list's font is selected, so the gap fits the text being drawn.
  SIZE space{};
  GetTextExtentPoint32(dc, "  ", 2, &space);
  const int g = space.cx;
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  const int w = (client.right - client.left) - GetSystemMetrics(SM_CXVSCROLL);
  int left = item->rcItem.left + g;
  for (int column = 0; column < 3; ++column) {
    // Offsets are from the row's left edge: with g = 6 and a first column of 200 pixels, the first
    // cell runs from 6 to 194 and the next starts at 200, on the first divider.
    const int width = Round(kColumns[column] * w) - 2 * g;
    RECT cell{left, item->rcItem.top, left + std::max(0, width), item->rcItem.bottom};
    DrawText(dc, parts[column].c_str(), -1, &cell, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT);
    left = cell.right + (column == 0 ? g : 2 * g);
  }
  if (oldFont != nullptr) SelectObject(dc, oldFont);
  HPEN pen = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
  HGDIOBJ oldPen = SelectObject(dc, pen);
  const int first = Round(kColumns[0] * w);
  const int second = first + Round(kColumns[1] * w);
  for (int x : {first, second}) {
    MoveToEx(dc, item->rcItem.left + x, item->rcItem.top, nullptr);
    LineTo(dc, item->rcItem.left + x, item->rcItem.bottom);
  }
  // A pen must be out of the device context before it can be deleted.
  SelectObject(dc, oldPen);
  DeleteObject(pen);
}

// --- the dialog -----------------------------------------------------------------------

AFX_BEGIN_MESSAGE_MAP(zafEnteredDataDialog, zafDialog)
AFX_ON_COMMAND(zafEnteredDataDialog::kGoToForm, OnGoToForm)
AFX_ON_COMMAND(zafEnteredDataDialog::kClose, OnClose)
AFX_ON_COMMAND(zafEnteredDataDialog::kHelp, OnHelp)
AFX_ON_CONTROL(LBN_SELCHANGE, zafEnteredDataDialog::kList, OnSelectionChange)
AFX_ON_CONTROL(LBN_DBLCLK, zafEnteredDataDialog::kList, OnDoubleClick)
AFX_ON_WM_SIZE()
AFX_ON_MESSAGE(WM_GETMINMAXINFO, OnGetMinMaxInfo)
AFX_END_MESSAGE_MAP()

zafEnteredDataDialog::zafEnteredDataDialog(znvEntry* owner, ztfDocument* document, afxWnd* parent)
    : zafEnteredDataDialog(kTemplate, owner, document, parent) {}

zafEnteredDataDialog::zafEnteredDataDialog(std::uint16_t templateId, znvEntry* owner, ztfDocument* document,
                                           afxWnd* parent)
    : zafDialog(templateId, parent), m_owner(owner), m_document(document) {}

void zafEnteredDataDialog::RecordLayout() {
  ::GetWindowRect(m_hWnd, &m_dialog);
  m_initial = SIZE{m_dialog.right - m_dialog.left, m_dialog.bottom - m_dialog.top};
  // OnSize relies on this order: 0 is the list, 1 and 2 the headers, 3 to 6 the buttons.
  for (int i = 0; i < 7; ++i) m_controls[i] = ztrChildClientRect(m_hWnd, kLayoutIds[i]);
  m_recorded = true;
}

bool zafEnteredDataDialog::OnInitDialog() {
  zafDialog::OnInitDialog();
  // The list must be attached to its control before Fill sends it messages.
  m_list.SubclassDlgItem(kList, this);
  RecordLayout();
  (void)m_list.Fill(m_document);  // the lines met before a failure show
  ::SendMessage(m_hWnd, kSetDefaultId, kGoToForm, 0);
  ::SetFocus(m_list.GetSafeHwnd());
  // With no row preselected there is nothing to go to; OnSelectionChange enables the button later.
  if (m_list.GetCurSel() < 0) ::EnableWindow(::GetDlgItem(m_hWnd, kGoToForm), FALSE);
  CenterWindowOnParent(m_hWnd, 0, 0);
  return false;  // the focus is set
}

// Without an owner or a selected row nothing is stored, so the choice stays cleared and no
// navigation follows.
void zafEnteredDataDialog::GetChosen() {
  const int line = m_list.GetCurSel();
  if (m_owner == nullptr) return;
  if (line >= 0 && static_cast<std::size_t>(line) < m_list.GetLines().size()) {
    const znvEnteredLine& chosen = m_list.GetLines()[static_cast<std::size_t>(line)];
    m_owner->SetChoice(chosen.form, chosen.field, chosen.row, true);
  }
}

void zafEnteredDataDialog::OnGoToForm() {
  GetChosen();
  EndDialog(IDOK);
}

void zafEnteredDataDialog::OnDoubleClick() { OnGoToForm(); }

void zafEnteredDataDialog::OnClose() { EndDialog(IDCANCEL); }

void zafEnteredDataDialog::OnHelp() {
  if (auto* app = dynamic_cast<ztfApp*>(GetAppObject())) (void)app->ShowHelpTopic(kHelpTopic);
}

void zafEnteredDataDialog::OnSelectionChange() {
  HWND go = ::GetDlgItem(m_hWnd, kGoToForm);
  if (go != nullptr && !::IsWindowEnabled(go)) ::EnableWindow(go, TRUE);
  ::SendMessage(m_hWnd, kSetDefaultId, kGoToForm, 0);
  ::SetFocus(m_list.GetSafeHwnd());
}

void zafEnteredDataDialog::OnSize(UINT type, int, int) {
  // Minimised and hidden states have no useful size, and before RecordLayout there are no
  // rectangles to start from.
  if (type == SIZE_MINIMIZED || type == kSizeMaxHide || !m_recorded) return;
  RECT now{};
  ::GetWindowRect(m_hWnd, &now);
  // Growth is measured from the opening size and applied to the recorded rectangles, so rounding
  // does not build up over many resizes. Opened 400 wide and now 500, dx is 100: the list widens
  // by 100 and the buttons shift right by 100.
  const int dx = (now.right - now.left) - (m_dialog.right - m_dialog.left);
  const int dy = (now.bottom - now.top) - (m_dialog.bottom - m_dialog.top);
  auto move = [&](int id, const RECT& r, int ox, int oy, int gx, int gy) {
    // A control the template lacks is passed over.
    if (HWND child = ::GetDlgItem(m_hWnd, id))
      ::MoveWindow(child, r.left + ox, r.top + oy, (r.right - r.left) + gx, (r.bottom - r.top) + gy, TRUE);
  };
  move(kList, m_controls[0], 0, 0, dx, dy);
  move(kValueHeader, m_controls[1], Round(zafEnteredDataList::kColumns[0] * dx), 0, 0, 0);
  move(kSourceHeader, m_controls[2],
       Round((zafEnteredDataList::kColumns[0] + zafEnteredDataList::kColumns[1]) * dx), 0, 0, 0);
  for (int i = 3; i < 7; ++i) move(kLayoutIds[i], m_controls[i], dx, dy, 0, 0);
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
  ::InvalidateRect(m_list.GetSafeHwnd(), nullptr, TRUE);
}

LRESULT zafEnteredDataDialog::OnGetMinMaxInfo(WPARAM, LPARAM lParam) {
  auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
  // The opening size is the smallest the user can drag to, which keeps the controls from being
  // squeezed together.
  if (info != nullptr && m_recorded) info->ptMinTrackSize = POINT{m_initial.cx, m_initial.cy};
  return 0;
}

// --- the target -------------------------------------------------------------------------

AFX_BEGIN_MESSAGE_MAP(znvEntry, zafNamedTarget)
AFX_ON_COMMAND(znvEntry::kCmdShowEnteredData, ShowEnteredData)
AFX_ON_UPDATE_COMMAND_UI(znvEntry::kCmdShowEnteredData, OnUpdateShowEnteredData)
AFX_END_MESSAGE_MAP()

znvEntry::znvEntry(ztfDocument* document, ztfDocument* second)
    : zafNamedTarget(kName), m_document(document), m_second(second) {}

void znvEntry::ClearChoice() { SetChoice(nullptr, 0, 0, false); }

void znvEntry::SetChoice(ztfFormBase* form, std::uint16_t field, std::uint16_t row, bool goTo) {
  m_form = form;
  m_field = field;
  m_row = row;
  m_goTo = goTo;
}

void znvEntry::OnUpdateShowEnteredData(afxCmdUI* ui) {
  ztfFormSetBase* formSet = m_document != nullptr ? m_document->GetFormSet() : nullptr;
  const zfdFormDefBase* definition = formSet != nullptr ? formSet->GetFormDefinition() : nullptr;
  // A non-null definition implies a non-null m_document, so the order of these tests protects the
  // last call.
  ui->Enable(definition != nullptr && !definition->HasFlag(kNoEnteredDataList) && m_document->IsFederalReturn());
}

void znvEntry::ShowEnteredData() {
  // Otherwise a choice left from an earlier run would still navigate after the dialog is
  // cancelled.
  ClearChoice();
  zafEnteredDataDialog dialog(this, m_document);
  (void)RunDialog(dialog);  // the choice says what to do
  if (m_goTo) GoToChosenField();
}

void znvEntry::GoToChosenField() {
  if (!m_goTo) return;
  BeginWaitCursor();
  // Repaints what the dialog covered before the form is shown.
  if (HWND main = GetThreadMainWnd()) ::UpdateWindow(main);
  // The form is shown through the document active now, not through m_document. Field 0 means no
  // field was chosen.
  if (ztfDocument* document = ztrActiveTaxDocument(); document != nullptr && m_form != nullptr && m_field != 0)
    (void)document->ShowForm(m_form, m_field, m_row);  // a form that cannot show stays where it was
  EndWaitCursor();
}
