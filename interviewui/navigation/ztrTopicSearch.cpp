/*
 * Turns typed text into upper-case words, matches them against the titles of the topic index and
 * takes the user to the topic chosen. One dialog class runs the whole exchange of search, result
 * list and jump, and calls virtual methods for finding, naming and choosing results; the derived
 * dialog replaces these to work on the index instead of the outline. The base dialog leaves a
 * chosen node and the derived one a chosen jump, whose Execute opens the form. List lines refer to
 * results by index or pointer, so the list is emptied before the results are freed.
 */
#include "interviewui/navigation/ztrTopicSearch.h"

#include <algorithm>
#include <cctype>

#include "formlib/zfdBlockItem.h"
#include "formlib/zfdFormDef.h"
#include "formlib/zfdFormLibrary.h"
#include "formlib/zfdKeyedRecordBlock.h"
#include "formlib/zfdTableBlock.h"
#include "formviews/ztfDocument.h"
#include "formviews/zweCopyChooser.h"
#include "foundation/alloc.h"
#include "interview/ztrEntities.h"
#include "interviewui/navigation/znvTargets.h"
#include "interviewui/navigation/ztrCmdBase.h"
#include "interviewui/resources/ztrScreenResources.h"
#include "platform/afx/afxCmdTarget.h"
#include "platform/wingdi/wingdi.h"
#include "platform/winctl/winctl.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/navigation/ztfFormOpener.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/base/ztfSearchHit.h"
#include "returnmodel/model/ztfTaxReturn.h"
#include "returnmodel/base/ztfTreeNode.h"
#include "shell/app/ztfApp.h"
#include "shell/framework/zafMessageBox.h"
#include "shell/framework/zafResString.h"
#include "toolkit/zwdShared.h"

namespace {

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Strips blanks only, so a tab stays. For "  dep " the first kept position is 2 and the last 4,
// which gives a length of 3.
std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// A record of the topic index: {counted title, form key, field key}.
class IndexRecord : public zfdBlockItem {
 public:
  std::uint32_t GetSize() const override { return title.GetSize() + 16; }
  // Binds the title first because its size tells where the keys start. A record that ends before
  // its 16 key bytes is refused as a whole: the title is unbound again and nothing is accepted.
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override {
    title.Bind(address, end);
    const std::uint8_t* keys = title.IsBound() ? address + title.GetSize() : nullptr;
    if (keys == nullptr || end - keys < 16) {
      title.Unbind();
      Accept(nullptr, nullptr, 0);
      return;
    }
    form.Bind(keys, end);
    // With a title of 12 bytes the form key lies at offset 12, the field key at 20, and the record
    // takes 28.
    field.Bind(keys + 8, end);
    Accept(address, end, GetSize());
  }
  zfdCountedText title;
  zfdKeyItem form;
  zfdKeyItem field;
};

// The form-set definition of the name in the document's library.
zfdFormDefSet* FindDefinition(ztfDocument* document, const std::string& name) {
  ztfTaxReturn* ret = document != nullptr ? document->GetTaxReturn() : nullptr;
  zfdFormLibrary* library = ret != nullptr ? ret->GetFormLibrary() : nullptr;
  return library != nullptr && !name.empty() ? library->FindForm(name.c_str()) : nullptr;
}

ztrCmdBase* CmdBaseOf(ztfDocument* document) {
  zafTargetList* targets = document != nullptr ? document->GetTargets() : nullptr;
  return targets != nullptr ? dynamic_cast<ztrCmdBase*>(targets->FindTarget(ztrCmdBase::kName)) : nullptr;
}

}  // namespace

// --- the query ------------------------------------------------------------------------

zbsStatus ztrTopicQuery::AddWord(const std::string& text) {
  if (text.empty()) return 0;
  return zbs::Try([&] { m_words.push_back(Upper(text)); });
}

zbsStatus ztrTopicQuery::Parse(const std::string& text) {
  m_words.clear();
  std::string rest;
  if (zbs::Try([&] { rest = text; }) != 0) return zbs::kNoMemory;
  // Takes out one closed phrase per turn. Erasing it lets the next search start from the beginning
  // and keeps the phrase from being split below. With child care in quotes, followed by tax, dep,
  // the words are CHILD CARE, TAX and DEP.
  for (std::size_t open = rest.find('"'); open != std::string::npos; open = rest.find('"')) {
    const std::size_t close = rest.find('"', open + 1);
    if (close == std::string::npos) break;
    if (zbsStatus s = AddWord(rest.substr(open + 1, close - open - 1)); s != 0) return s;
    if (zbs::Try([&] { rest.erase(open, close - open + 1); }) != 0) return zbs::kNoMemory;
  }
  std::size_t begin = 0;
  // The bound is inclusive because substr accepts a start equal to the size and returns an empty
  // text, which AddWord drops, as it does the gap between a comma and a blank. The last word sets
  // begin to size + 1, which ends the loop.
  while (begin <= rest.size()) {
    std::size_t end = rest.find_first_of(" ,\t\n\r", begin);
    if (end == std::string::npos) end = rest.size();
    if (zbsStatus s = AddWord(rest.substr(begin, end - begin)); s != 0) return s;
    begin = end + 1;
  }
  return 0;
}

bool ztrTopicQuery::Matches(const std::string& title) const {
  if (m_words.empty()) return false;
  const std::string upper = Upper(title);
  for (const std::string& word : m_words) {
    const std::size_t at = upper.find(word);
    if (at == std::string::npos) return false;
    // The first occurrence is enough to test for the start of the title, as no earlier one can
    // exist. Later word starts need their own searches: in INDEPENDENT CARE (DEPENDENTS), DEP is
    // first found at 2, inside a word, and the search for (DEP then makes it match.
    if (at != 0 && upper.find(" " + word) == std::string::npos && upper.find("(" + word) == std::string::npos)
      return false;
  }
  return true;
}

// --- the topic index ------------------------------------------------------------------

bool ztrTopicIndexSource::Search(zbsStatus* status, const std::string& text,
                                 std::vector<std::unique_ptr<ztrTopicJump>>* results) {
  ztrTopicQuery query;
  if (zbsStatus parsed = query.Parse(text); parsed != 0) {
    *status = parsed;
    return false;
  }
  zfdFormDefSet* definition = m_document != nullptr ? FindDefinition(m_document, m_document->GetMainFormSetName())
                                                    : nullptr;
  if (definition == nullptr || !definition->HasFlag(ztr::kInterviewIndexFlag)) return false;
  zfdTableBlock block(definition, ztr::kTopicIndexBlock, 0, false, false);
  zbsStatus opened = block.Open();
  if (opened == 0) {
    IndexRecord record;
    block.StartWalk();
    for (std::uint16_t n = 0; n < block.GetRecordCount() && *status == 0; ++n) {
      if (!block.NextRecord(record)) break;
      zbsString title;
      if (record.title.AssignTo(title) != 0) {
        *status = zbs::kNoMemory;
        break;
      }
      const std::string name = title.GetText() != nullptr ? title.GetText() : "";
      if (!query.Matches(name)) continue;
      // The jump keeps its own title and keys, so it stays usable after the block is closed.
      auto jump = zbs::New<ztrTopicJump>(status, name, m_document, record.form.GetKey(), record.field.GetKey());
      if (jump == nullptr || zbs::Try([&] { results->push_back(std::move(jump)); }) != 0) *status = zbs::kNoMemory;
    }
  }
  (void)block.Close();  // a block opened only for reading closes without loss
  return true;
}

zbsStatus ztrTopicJump::Execute() {
  ztrCmdBase* base = CmdBaseOf(m_document);
  if (base == nullptr) return 0;
  const std::string main = m_document->GetMainFormSetName();
  // An open federal return already has the definition in its form set. From a state return it is
  // looked up in the library by name, because the current form set is not the federal one yet.
  zfdFormDefSet* definition = m_document->IsFederalReturn() && m_document->GetFormSet() != nullptr
                                  ? m_document->GetFormSet()->GetFormDefinition()
                                  : FindDefinition(m_document, main);
  if (definition == nullptr) return ztr::kNoDocument;
  // Read before the switch, so the choice between interview and form window at the end goes by the
  // state the jump started from.
  const bool shown = IsInterviewActive(definition) && GetInterviewModeValue(m_document) != 0;
  if (!m_document->IsFederalReturn()) {
    // SendMessage returns only after the command was handled, so the test that follows sees the
    // outcome of the switch.
    if (afxWnd* window = afxGetMainWnd()) window->SendMessage(WM_COMMAND, ztr::kCmdSwitchReturn, 0);
  }
  if (!m_document->IsFederalReturn()) return 0;  // the switch did not happen
  auto* formSet = dynamic_cast<ztfFormSet*>(m_document->GetFormSet());
  zfdFormDef* formDefinition = definition->Find(m_form);
  if (formSet == nullptr || formDefinition == nullptr) return zbs::kBadArgument;
  std::unique_ptr<ztfFormOpener> opener = m_document->CreateFormOpener();
  if (opener == nullptr) return zbs::kNoMemory;
  zbsStatus status = opener->Open(formSet, formDefinition, nullptr, 0);
  ztfForm* form = status == 0 ? opener->GetSelectedForm(&status) : nullptr;
  // Must come before the general status test, which would pass a cancelled opening on as an error.
  if (status == zbs::kCancelled) return 0;
  if (status != 0) return status;
  if (form == nullptr) return 0;
  zbsStatus found = 0;
  const std::uint16_t field = form->FindFieldNumber(m_field, &found);
  if (shown && field != 0 && base->HasInterviewItem(formSet, form, field)) return base->GoToInterviewItem(form, field, 0);
  return m_document->ShowForm(form, field, 0);
}

// --- the result list ------------------------------------------------------------------

void ztrSearchResultList::MeasureItem(MEASUREITEMSTRUCT* item) {
  if (item == nullptr) return;
  HWND window = GetSafeHwnd();
  HDC dc = ::GetDC(window);
  TEXTMETRIC metrics{};
  HGDIOBJ old = nullptr;
  if (HFONT font = window != nullptr ? reinterpret_cast<HFONT>(::SendMessage(::GetParent(window), WM_GETFONT, 0, 0)) : nullptr)
    old = SelectObject(dc, font);
  GetTextMetrics(dc, &metrics);
  if (old != nullptr) SelectObject(dc, old);
  ::ReleaseDC(window, dc);
  // Four pixels are added to the text height, with 16 as the least: a height of 11 gives 16, one
  // of 18 gives 22.
  item->itemHeight = static_cast<UINT>(std::max<LONG>(16, metrics.tmHeight + 4));
}

void ztrSearchResultList::DrawItem(DRAWITEMSTRUCT* item) {
  // Windows sends -1 as the item when the list is empty and has the focus; there is no text to
  // fetch then.
  if (item == nullptr || item->itemID == static_cast<UINT>(-1)) return;
  const bool selected = (item->itemState & ODS_SELECTED) != 0;
  HBRUSH brush = GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
  FillRect(item->hDC, &item->rcItem, brush);
  const std::string text = GetText(static_cast<int>(item->itemID));
  SetBkMode(item->hDC, TRANSPARENT);
  SetTextColor(item->hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  RECT place = item->rcItem;
  place.left += 4;
  DrawText(item->hDC, text.c_str(), -1, &place, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  if ((item->itemState & ODS_FOCUS) != 0) DrawFocusRect(item->hDC, &item->rcItem);
}

// --- the dialogs ----------------------------------------------------------------------

AFX_BEGIN_MESSAGE_MAP(ztrTopicSearchDialog, zafDialog)
AFX_ON_COMMAND(ztrTopicSearchDialog::kSearch, OnSearch)
AFX_ON_COMMAND(ztrTopicSearchDialog::kJumpTo, OnJumpTo)
AFX_ON_COMMAND(ztrTopicSearchDialog::kHelp, OnHelp)
AFX_ON_CONTROL(LBN_DBLCLK, ztrTopicSearchDialog::kList, OnJumpTo)
AFX_ON_CONTROL(LBN_SELCHANGE, ztrTopicSearchDialog::kList, OnSelectionChange)
AFX_ON_CONTROL(EN_SETFOCUS, ztrTopicSearchDialog::kEdit, OnEditFocus)
AFX_END_MESSAGE_MAP()

namespace {
ztrResultListMaker g_resultListMaker = nullptr;
}  // namespace

ztrResultListMaker ztrSetResultListMaker(ztrResultListMaker maker) {
  const ztrResultListMaker before = g_resultListMaker;
  g_resultListMaker = maker;
  return before;
}

// m_list is a reference bound once, to the made box or to the dialog's own. It is declared after
// the boxes it may name, so they are initialised first.
ztrTopicSearchDialog::ztrTopicSearchDialog(ztrSearch* owner, ztrTopicRoot* root, afxWnd* parent)
    : zafDialog(kTemplate, parent),
      m_owner(owner),
      m_root(root),
      m_made(g_resultListMaker ? g_resultListMaker() : nullptr),
      m_list(m_made ? *m_made : static_cast<afxListBox&>(m_drawn)) {}

// The made or drawn box is used for the base template alone; another template id gets the plain
// list box.
ztrTopicSearchDialog::ztrTopicSearchDialog(std::uint16_t templateId, afxWnd* parent)
    : zafDialog(templateId, parent),
      m_made(templateId == kTemplate && g_resultListMaker ? g_resultListMaker() : nullptr),
      m_list(m_made ? *m_made : templateId == kTemplate ? static_cast<afxListBox&>(m_drawn) : m_plain) {}

ztrTopicSearchDialog::~ztrTopicSearchDialog() { ClearHits(); }

void ztrTopicSearchDialog::ClearHits() {
  for (std::uint16_t i = 0; i < m_hits.GetCount(); ++i) delete static_cast<zbsObject*>(m_hits.GetAt(i));
  m_hits.RemoveAll();
}

bool ztrTopicSearchDialog::OnInitDialog() {
  zafDialog::OnInitDialog();
  m_list.SubclassDlgItem(kList, this);
  UpdateButtons();
  FocusEdit();
  return false;  // the focus is set
}

// Selecting the whole text lets the next typing replace it. Taking the focus also raises
// EN_SETFOCUS, which leads to OnEditFocus and drops the selection in the list.
void ztrTopicSearchDialog::FocusEdit() {
  HWND edit = ::GetDlgItem(m_hWnd, kEdit);
  if (edit == nullptr) return;
  ::SetFocus(edit);
  ::SendMessage(edit, EM_SETSEL, 0, -1);
}

void ztrTopicSearchDialog::OnOK() {
  if (m_list.GetCurSel() < 0) {
    OnSearch();
  } else {
    OnJumpTo();
  }
}

void ztrTopicSearchDialog::ShowMessage(std::uint16_t textId) {
  std::string text;
  {
    zwdResourceModuleGuard library(ztrNavigationLibrary());
    text = zafLoadText(textId);
  }
  zafMessageBox box(text, MB_OK);
  (void)box.DoModal();
}

void ztrTopicSearchDialog::OnSearch() {
  char buffer[512] = {};
  ::GetDlgItemText(m_hWnd, kEdit, buffer, sizeof buffer);
  const std::string text = Trimmed(buffer);
  if (text.empty()) {
    ShowMessage(ztr::kIdsSearchNoWords);
    FocusEdit();
    return;
  }
  BeginWaitCursor();
  // The lines go first because their data may point into m_rows, which is cleared just below.
  m_list.SendMessage(LB_RESETCONTENT);
  ClearResults();
  m_rows.clear();
  const bool found = FindResults(text);
  // The made list's rows point at their title and place, kept whole first.
  if (found && m_made &&
      zbs::Try([&] {
        // All rows are stored before an address is taken, as a growing vector moves its elements
        // and would leave earlier lines with stale pointers. If memory runs out the rows are
        // emptied and no line is added.
        for (std::size_t i = 0; i < GetResultCount(); ++i) m_rows.push_back({GetResultTitle(i), GetResultLocation(i)});
      }) != zbs::kOk)
    m_rows.clear();
  for (std::size_t i = 0; found && i < GetResultCount(); ++i) {
    if (m_made && i >= m_rows.size()) break;
    const std::string title = GetResultTitle(i);
    // AddString answers the line's position, which in a sorted list can differ from i, so the
    // result is tied to the line by its data.
    const int line = m_list.AddString(title.c_str());
    if (line >= 0)
      (void)m_list.SetItemData(line, m_made ? reinterpret_cast<UINT_PTR>(&m_rows[i]) : static_cast<UINT_PTR>(i));
  }
  EndWaitCursor();
  if (m_list.GetCount() > 0) {
    (void)m_list.SetCurSel(0);
    // Enables the jump button first, since a disabled window can't take the focus.
    UpdateButtons();
    if (HWND jump = ::GetDlgItem(m_hWnd, kJumpTo)) ::SetFocus(jump);
    return;
  }
  UpdateButtons();
  ShowMessage(ztr::kIdsSearchNothingFound);
  FocusEdit();
}

void ztrTopicSearchDialog::OnJumpTo() {
  const int line = m_list.GetCurSel();
  if (line < 0) return;
  const std::size_t index = ResultOfLine(line);
  if (index >= GetResultCount() || !ChooseResult(index)) return;
  EndDialog(IDOK);
}

// Turns a line's data back into a result index. Without a made list the data is the index itself;
// with one it is a row's address, compared with each row in turn. An unknown address gives the
// count, which OnJumpTo rejects.
std::size_t ztrTopicSearchDialog::ResultOfLine(int line) const {
  const UINT_PTR data = m_list.GetItemData(line);
  if (!m_made) return static_cast<std::size_t>(data);
  for (std::size_t i = 0; i < m_rows.size(); ++i)
    if (reinterpret_cast<UINT_PTR>(&m_rows[i]) == data) return i;
  return GetResultCount();
}

void ztrTopicSearchDialog::SetDefault(int id, bool isDefault) {
  HWND button = ::GetDlgItem(m_hWnd, id);
  if (button == nullptr) return;
  const LONG_PTR style = ::GetWindowLongPtr(button, GWL_STYLE);
  // The low four bits of a button's style hold its type, so they are replaced while the other bits
  // stay.
  const LONG_PTR kind = isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
  ::SendMessage(button, BM_SETSTYLE, static_cast<WPARAM>((style & ~static_cast<LONG_PTR>(0xF)) | kind), TRUE);
}

// Keeps the default button in line with what OnOK will do: jump with a line selected, search
// without.
void ztrTopicSearchDialog::UpdateButtons() {
  const bool selected = m_list.GetSafeHwnd() != nullptr && m_list.GetCurSel() >= 0;
  if (HWND jump = ::GetDlgItem(m_hWnd, kJumpTo)) ::EnableWindow(jump, selected ? TRUE : FALSE);
  SetDefault(kJumpTo, selected);
  SetDefault(kSearch, !selected);
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void ztrTopicSearchDialog::OnEditFocus() {
  // Clearing the selection from code sends no LBN_SELCHANGE, so the buttons are updated by hand.
  // Enter then starts a new search.
  if (m_list.GetSafeHwnd() != nullptr) (void)m_list.SetCurSel(-1);
  UpdateButtons();
}

void ztrTopicSearchDialog::OnSelectionChange() { UpdateButtons(); }

void ztrTopicSearchDialog::OnHelp() {
  if (auto* app = dynamic_cast<ztfApp*>(GetAppObject())) (void)app->ShowHelpTopic(kHelpTopic);
}

void ztrTopicSearchDialog::ClearResults() { ClearHits(); }

bool ztrTopicSearchDialog::FindResults(const std::string& text) {
  return m_owner != nullptr && m_owner->SearchOutline(text, &m_hits, m_root);
}

std::size_t ztrTopicSearchDialog::GetResultCount() const { return m_hits.GetCount(); }

std::string ztrTopicSearchDialog::GetResultTitle(std::size_t index) const {
  const auto* hit = static_cast<const ztfSearchHit*>(static_cast<zbsObject*>(m_hits.GetAt(static_cast<std::uint16_t>(index))));
  return hit != nullptr && hit->GetName().GetText() != nullptr ? hit->GetName().GetText() : std::string();
}

std::string ztrTopicSearchDialog::GetResultLocation(std::size_t index) const {
  const auto* hit = static_cast<const ztfSearchHit*>(static_cast<zbsObject*>(m_hits.GetAt(static_cast<std::uint16_t>(index))));
  return hit != nullptr && hit->GetContextText().GetText() != nullptr ? hit->GetContextText().GetText() : std::string();
}

bool ztrTopicSearchDialog::ChooseResult(std::size_t index) {
  const auto* hit = static_cast<const ztfSearchHit*>(static_cast<zbsObject*>(m_hits.GetAt(static_cast<std::uint16_t>(index))));
  if (hit == nullptr) return false;
  zbsObject* object = hit->GetNode() != nullptr ? hit->GetNode() : hit->GetContextNode();
  auto* node = dynamic_cast<ztfTreeNode*>(object);
  if (node == nullptr) return false;
  // With an owner the last word is ConfirmJump's; a null answer refuses the choice and keeps the
  // dialog open.
  m_chosen = m_owner != nullptr ? m_owner->ConfirmJump(node, m_hWnd) : node;
  return m_chosen != nullptr;
}

ztrTopicIndexSearchDialog::ztrTopicIndexSearchDialog(ztrTopicIndexSource* source, afxWnd* parent)
    : ztrTopicSearchDialog(kTemplate, parent), m_source(source) {}

ztrTopicIndexSearchDialog::~ztrTopicIndexSearchDialog() = default;

void ztrTopicIndexSearchDialog::ClearResults() {
  // Points into m_results, so it is reset before the jumps are destroyed.
  m_chosenJump = nullptr;
  m_results.clear();
}

bool ztrTopicIndexSearchDialog::FindResults(const std::string& text) {
  zbsStatus status = 0;
  return m_source != nullptr && m_source->Search(&status, text, &m_results) && !m_results.empty();
}

bool ztrTopicIndexSearchDialog::ChooseResult(std::size_t index) {
  // OnJumpTo has checked the index against the count. The pointer is borrowed: the dialog keeps
  // the jump, so it must be used before the dialog is destroyed or searches again.
  m_chosenJump = m_results[index].get();
  return true;
}
