/*
 * Runs the electronic-filing screens that tell the user what to print, mail, record or pay.
 * zcmCreateEFileStep turns a screen number into a step object; the step fills its layout through
 * overrides such as AddTextItem, AddEdit and AddListBox, its command handlers leave a pending
 * command, and GetNextTarget picks the following screen number from the completed command, a
 * stored answer or the filing state of the state return. The steps share no data of their own:
 * they work on the document from ztrPrintStepDocument, finding forms by keys read from the form
 * set definition and making some of them when absent.
 */
#include "efile/filing/zcmEFileSteps.h"

#include <memory>
#include <vector>

#include "efile/online/zefOnlineSession.h"
#include "formlib/status.h"
#include "formlib/zfdFieldRefBlock.h"
#include "formlib/zfdFormDef.h"
#include "formlib/zfdFormLibrary.h"
#include "formlib/zfdKeyPairBlock4250.h"
#include "formlib/zfdValueCell.h"
#include "formviews/ztfDocument.h"
#include "foundation/alloc.h"
#include "foundation/userdirs.h"
#include "foundation/zbsList.h"
#include "interview/status.h"
#include "interview/zinFormSetTexts.h"
#include "interview/ztrEntities.h"
#include "interviewui/navigation/ztrCmdBase.h"
#include "interviewui/navigation/ztrFilingReturn.h"
#include "interviewui/navigation/ztrFilingStepRecord.h"
#include "interviewui/navigation/ztrTopicItem.h"
#include "interviewui/navigation/ztrTopicRoot.h"
#include "interviewui/questions/ztrEditWnd.h"
#include "interviewui/resources/status.h"
#include "interviewui/resources/ztrFilingServices.h"
#include "interviewui/steps/ztrStateScreens.h"
#include "interviewui/view/ztrDialogPane.h"
#include "interviewui/view/ztrScreenHost.h"
#include "interviewui/view/ztrView.h"
#include "platform/afx/afxWinApp.h"
#include "platform/winctl/winctl.h"
#include "printing/jobs/zflFormsPrintJob.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormReference.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/model/ztfFormSetQuery.h"
#include "returnmodel/model/ztfTaxReturn.h"
#include "returnmodel/text/ztfItemResolver.h"
#include "shell/app/ztfIdleCalc.h"
#include "shell/framework/zafMessageBox.h"
#include "toolkit/zafResourceCache.h"
#include "toolkit/zwdBitmap.h"
#include "toolkit/zwdFont.h"
#include "toolkit/zwdListBox.h"

namespace {

zfdFormLibrary* LibraryOf(ztfDocument* document) {
  ztfTaxReturn* ret = document != nullptr ? document->GetTaxReturn() : nullptr;
  return ret != nullptr ? ret->GetFormLibrary() : nullptr;
}

// The stored filing state of the name: 0 when nothing is stored for it.
std::int32_t FilingState(ztfDocument* document, const std::string& name) {
  // A lookup that fails also gives 0, so callers can't tell an unreadable state from a return that
  // was not filed and treat both as not filed.
  ztrEntityServices* services = ztrGetEntityServices();
  if (services == nullptr || document == nullptr || name.empty()) return 0;
  zbsStatus status = 0;
  const std::int32_t state = services->FindEFileReply(&status, document->GetTaxReturn(), name);
  return status == 0 ? state : 0;
}

// A string that cannot be loaded becomes an empty one. Callers join these pieces into messages and
// list rows, which then lack the piece instead of failing.
std::string ProductText(std::uint16_t id) {
  zbsString text;
  return ztfLoadProductString(id, text) == 0 ? std::string(text.GetText()) : std::string();
}

// The form set the interview's status entity names.
ztfFormSetBase* StatusFormSet(ztfDocument* document) {
  // Null covers both a failed status and a missing entity. Several callers hand the result
  // straight to DefinitionOf and test only the definition it returns.
  zbsStatus status = 0;
  ztrEntityPersistentStatus* entity = GetEntityPersistentStatus(&status, document);
  return status == 0 && entity != nullptr ? GetEntityFormSet(entity) : nullptr;
}

// The text of the field of block 4187 (copy 0 of its form), empty when it
// holds nothing or cannot be read.
std::string DeadlineText(ztfFormSetBase* formSet) {
  zfdFormDefSet* definition = ztfFormSet::DefinitionOf(formSet);
  if (definition == nullptr) return std::string();
  ztfFormSetQuery query(definition);
  zbsId8 formKey;
  zbsId8 fieldKey;
  zbsStatus status = 0;
  // The return value says whether the definition names a field, and status says whether the keys
  // could be read. Both have to be good before the keys are used.
  if (query.GetKeys4187(&status, &formKey, &fieldKey) == 0 || status != 0) return std::string();
  ztfForm* form = ztfFormSet::FindNamedForm(formSet, formKey);
  if (form == nullptr) return std::string();
  zfdValueCell* cell = form->GetValueCellByKey(&status, fieldKey, 0, false);
  if (cell == nullptr) return std::string();
  zbsString text;
  // The result is kept in a variable so that the cell is given back on the failing path too; the
  // text to return already sits in its own string by then.
  const bool read = status == 0 && cell->Format(text, 3) == 0;
  cell->Release();
  FreeValueCell(cell);
  return read ? std::string(text.GetText()) : std::string();
}

// The amount text record: the format filled with the amount, or not shown.
bool FillAmountRecord(zwdLayoutRecord* record) {
  zbsStatus status = 0;
  std::string amount;
  // The record's own text serves as the format. On false the record is unchanged, and callers then
  // return null instead of showing a sentence without its amount.
  if (!ztrFiling::GetFilingCheckFieldText(&status, &amount) || status != 0) return false;
  record->text = zcm::FillFormat(record->text, amount);
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
namespace zcm {

bool IsStateFiledAndInstalled(ztfDocument* document) {
  // One name does two jobs here: it is the key of the stored filing state and the name looked up
  // in the form library. An empty name, a state of 0 or a form set absent from the library gives
  // false, and callers then skip the state return's screens.
  const std::string state = GetEFileStatusText(document);
  if (state.empty() || FilingState(document, state) == 0) return false;
  zfdFormLibrary* library = LibraryOf(document);
  return library != nullptr && library->FindForm(state.c_str()) != nullptr;
}

// True means only that the request was posted to the view. Callers end their default command on
// true and fall back to the base class on false, so a missing view or an empty name still leads
// somewhere.
bool ShowScreenOfReturn(ztrNavItem* item, std::uint16_t screen, const std::string& name) {
  ztrView* view = item != nullptr ? item->GetView() : nullptr;
  if (view == nullptr || name.empty()) return false;
  view->PostGotoPrompt(screen, name);
  return true;
}

// Answer 0 is a real choice as well as the value returned on failure, so the caller has to look at
// status before it uses the answer.
int ReadFollowUpAnswer(zbsStatus* status, ztfDocument* document) {
  ztfFormSetBase* formSet = StatusFormSet(document);
  if (formSet == nullptr) {
    *status = ztr::kNoDocument;
    return 0;
  }
  return ztrFiling::GetFilingChoice(status, formSet);
}

// Maps an answer to a screen, with 0 for an answer outside 0 to 3. The screen matters for two
// answers: answer 3 leads from 10530 to 10534 but from 10531 to 10536, and answer 0 leads to 10528
// only from 10530 or 10532 with stateFiled set, otherwise to 10537.
std::uint16_t FollowUpTarget(std::uint16_t screen, int answer, bool stateFiled) {
  const bool mailing = screen == 10532 || screen == 10530;
  switch (answer) {
    case 0: return mailing && stateFiled ? 10528 : 10537;
    case 1: return 10546;
    case 2: return 10535;
    case 3: return mailing ? 10534 : 10536;
    default: return 0;
  }
}

std::string FiledCopyName(const std::string& fileName, const std::string& suffix) {
  std::string name = fileName;
  const std::size_t dot = name.rfind('.');
  // Drops an ending of at most three characters after the last dot. "smith.t98" has its dot at 5
  // and size 9, and 5 + 4 >= 9, so "smith" remains; "john.smith" has 4 + 4 < 10 and stays whole. A
  // dot at position 0 or 1 is left alone, so "a.t98" keeps its ending and the suffix follows it.
  if (dot != std::string::npos && dot > 1 && dot + 4 >= name.size()) name.erase(dot);
  return name + suffix;
}

// Puts the value in place of the first "%s" only, by plain text replacement, so percent signs in
// the value have no effect. "Pay %s now" with "$120" gives "Pay $120 now". A format without the
// mark comes back unfilled, and the result is cut at 255 bytes.
std::string FillFormat(const std::string& format, const std::string& value) {
  constexpr std::size_t kMost = 255;
  std::string out = format;
  const std::size_t at = out.find("%s");
  if (at != std::string::npos) out.replace(at, 2, value);
  if (out.size() > kMost) out.resize(kMost);
  return out;
}

}  // namespace zcm

// ---------------------------------------------------------------------------
AFX_BEGIN_MESSAGE_MAP(zcmEFileIntroStep, ztrStepCmd)
AFX_ON_COMMAND(zcm::kCmdPrintAndMail, OnPrintAndMail)
AFX_ON_COMMAND(zcm::kCmdCheckAgain, OnCheckAgain)
AFX_END_MESSAGE_MAP()

void zcmEFileIntroStep::OnPrintAndMail() {
  BeginWaitCursor();
  // The second flag is all that differs between this command and OnCheckAgain, which passes true
  // for it.
  LeaveFilingStep(true, false);
  EndWaitCursor();
}

void zcmEFileIntroStep::OnCheckAgain() {
  BeginWaitCursor();
  LeaveFilingStep(true, true);
  EndWaitCursor();
}

// ---------------------------------------------------------------------------
std::uint16_t zcmEFileFollowUpStep::GetNextTarget() {
  ztfDocument* document = ztrPrintStepDocument();
  zbsStatus status = 0;
  const int answer = zcm::ReadFollowUpAnswer(&status, document);
  if (status != 0) return ztrStepCmd::GetNextTarget();
  // The state return is looked up only for answer 0, because FollowUpTarget ignores the flag for
  // the others.
  const std::uint16_t next = zcm::FollowUpTarget(GetScreenId(), answer, answer == 0 && zcm::IsStateFiledAndInstalled(document));
  // A target of 0 means the answer has no screen of its own, so the base class decides, as it does
  // when the answer cannot be read.
  return next != 0 ? next : ztrStepCmd::GetNextTarget();
}

// ---------------------------------------------------------------------------
AFX_BEGIN_MESSAGE_MAP(zcmEFilePrintStep, zcmEFileFollowUpStep)
AFX_ON_COMMAND(zcm::kCmdPrintMailing, PrintMailingForms)
AFX_ON_COMMAND(zcm::kCmdPrintDone, OnDone)
AFX_END_MESSAGE_MAP()

std::uint16_t zcmEFilePrintStep::GetNextTarget() {
  // Of the screens this class is made for, only 10530 follows the stored answer; 10529 and 10531
  // take the base class's target.
  return GetScreenId() == 10530 ? zcmEFileFollowUpStep::GetNextTarget() : ztrStepCmd::GetNextTarget();
}

// Tells whether the form set has the field named by the keys of block 4181. This is more than a
// test: a missing form is created on the way. The status is set only when that creation fails; a
// definition without the keys gives false with the status still 0.
bool zcmEFilePrintStep::HasDcnField(zbsStatus* status) {
  if (*status != 0) return false;
  ztfDocument* document = ztrPrintStepDocument();
  ztfFormSetBase* formSet = document != nullptr ? document->GetFormSet() : nullptr;
  zfdFormDefSet* definition = ztfFormSet::DefinitionOf(formSet);
  if (definition == nullptr) return false;
  ztfFormSetQuery query(definition);
  zbsId8 formKey;
  zbsId8 fieldKey;
  zbsStatus keys = 0;
  // A definition without the keys, or keys that cannot be read: no field.
  if (query.GetKeys4181(&keys, &formKey, &fieldKey) == 0 || keys != 0) return false;
  auto* set = dynamic_cast<ztfFormSet*>(formSet);
  if (set == nullptr) return false;
  ztfForm* form = ztfFormSet::FindNamedForm(formSet, formKey);
  if (form == nullptr) {
    // Creation can yield null or a member that is not a form. AsForm turns both into null, and the
    // status then gets a value even if the creation reported none.
    form = ztfForm::AsForm(dynamic_cast<ztfFormBase*>(set->CreateNamedForm(status, formKey, 0, 1)));
    if (form == nullptr) {
      if (*status == 0) *status = ztr::kNoPart;
      return false;
    }
  }
  char formName[9];
  char fieldName[9];
  return ztrStepCmd::HasFormField(formSet, formKey.GetText(formName), fieldKey.GetText(fieldName));
}

void zcmEFilePrintStep::PrintMailingForms() {
  // Asked also when the field's form cannot be made: a return that may lack
  // the number is never printed without the question.
  zbsStatus dcnStatus = 0;
  // The status is not looked at afterwards, because false leads to the question whatever its
  // cause.
  if (!HasDcnField(&dcnStatus)) {
    const int answer = Ask(ProductText(zcm::kIdsNoDcnField) + ProductText(zcm::kIdsNoDcnFieldQuestion), ZMB_CUSTOM2,
                           zcm::kIdsPrintAnyway, zcm::kIdsStopPrinting);
    // The second custom button is the one labelled to stop. Leaving here comes before the check
    // field is set, so a declined print changes nothing further in the return.
    if (answer == IDCUSTOM1 + 1) return;
  }
  zflFormsPrintJob* job = GetPrintJob();
  ztfDocument* document = ztrPrintStepDocument();
  ztfFormSetBase* formSet = document != nullptr ? document->GetFormSet() : nullptr;
  zfdFormDefSet* definition = ztfFormSet::DefinitionOf(formSet);
  // This check stands before BeginWaitCursor so that the early return cannot leave the wait cursor
  // on.
  if (job == nullptr || definition == nullptr) return;
  BeginWaitCursor();
  ztfFormSetQuery query(definition);
  zbsId8 formKey;
  zbsId8 fieldKey;
  zbsStatus status = 0;
  // The check field is set only when it holds nothing yet, so a value already there is kept. An
  // error in reading the keys or setting the field leaves status nonzero, and then no form is
  // collected or printed.
  if (query.GetKeys4180(&status, &formKey, &fieldKey) != 0 && status == 0 &&
      !ztrStepCmd::HasFieldValue(ztfFormSet::FindNamedForm(formSet, formKey), fieldKey))
    ztrFiling::SetFilingCheckField(&status, formSet, formKey, fieldKey, true);
  std::vector<ztfFormBase*> forms;
  if (status == 0) {
    zfdKeyWordBlock table(definition, zcm::kMailingFormsBlock);
    // A table that cannot be opened leaves the list empty with status 0, and the test below then
    // skips the print job.
    if (table.Open() == 0) {
      zfdKeyWordItem record;
      for (std::uint16_t i = 0; i < table.GetRecordCount() && status == 0; ++i) {
        table.BindElement(i, record);
        ztfForm* form = ztfFormSet::FindNamedForm(formSet, record.GetKey());
        // The mark has its own status, so a form whose mark cannot be read is passed over without
        // ending the loop for the forms after it.
        zbsStatus marked = 0;
        if (form == nullptr || !form->IsMarkedForPrint(&marked) || marked != 0) continue;  // a form not marked stays out
        // The record's word is the number of copies: a word of 2 puts the same form in the list
        // twice, and 0 adds nothing. The pointers are borrowed from the form set.
        status = zbs::Try([&] { forms.insert(forms.end(), record.GetWord(), form); });
      }
    }
    (void)table.Close();  // giving back a held block cannot fail
  }
  std::uint16_t printed = 0;
  if (status == 0 && !forms.empty()) job->PrintFormList(&status, &printed, forms, 1);
  // The command is left pending only when something was really printed. With no marked forms, or
  // after a failed job, the step stays as it was and the user can try again.
  if (status == 0 && printed != 0) {
    SetItemsState(1, ztrScreenDescriptor::kNoScreen, nullptr);
    SetPendingCommand(zcm::kCmdMailingPrinted);
    (void)AddVisitedTopic(document, definition->GetName());  // a name not kept is asked again
  }
  EndWaitCursor();
}

void zcmEFilePrintStep::OnDone() {
  SetItemsState(1, ztrScreenDescriptor::kNoScreen, nullptr);
  SetPendingCommand(zcm::kCmdPrintDone);
}

// ---------------------------------------------------------------------------
AFX_BEGIN_MESSAGE_MAP(zcmEFileMailStep, zcmEFileFollowUpStep)
AFX_ON_COMMAND(zcm::kCmdMailPrint, OnPrint)
AFX_ON_COMMAND(zcm::kCmdMailDone, OnDone)
AFX_END_MESSAGE_MAP()

zcmEFileMailStep::~zcmEFileMailStep() {
  // The pane's root item holds plain pointers to these pictures while m_numbers owns them. They
  // have to be taken out of the parent before the vector frees them, or the pane would be left
  // with pointers to freed objects.
  for (std::unique_ptr<zwdBitmap>& number : m_numbers)
    if (zwdDraw* parent = number->GetParent()) parent->RemoveChild(number->GetKey());
}

// PreparePage has to come first: BuildPage places its texts by the m_page, m_indent and m_section
// set there.
void zcmEFileMailStep::OnShown() {
  if (PreparePage() == 0) (void)BuildPage();  // a page that does not fit keeps what was drawn
}

zbsStatus zcmEFileMailStep::PreparePage() {
  HWND pane = GetPane();
  if (pane == nullptr) return ztr::kNoPart;
  // Numbers start again at 1 for a freshly prepared page; AddSection advances the count for
  // headings that are really shown.
  m_section = 1;
  zwdFontCache& fonts = zwdGetFontCache();
  SIZE letters{};
  const zwdLogFont heading = GetRoleFont(kLabelFont);
  if (fonts.Measure(heading, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", &letters) == 0)
    return ztr::kNoPart;
  // Three quarters of a dozen average letter widths would be lost to rounding in another order, so
  // the division by 52, the number of letters measured, comes first. A measured width of 364 gives
  // 7 a letter, then 84, then an indent of 21.
  m_indent = letters.cx / 52 * 12 / 4;
  ::GetClientRect(pane, &m_page);
  int width = m_page.right - m_page.left;
  const int lead = fonts.MeasureFormatted(GetRoleFont(kBodyFont), zcm::kMailLead, &width, 1552);
  // From here on m_page.top is the next free line. It starts below a band of twice the height of
  // the lead text plus 8, so a lead of 26 moves it down by 60.
  m_page.top += 2 * lead + 8;
  return 0;
}

// Builds the page in two rounds: the first makes the forms and has the return calculated, the
// second draws. A failing step leaves status nonzero, which skips the steps after it, so what was
// drawn earlier stays and the error is returned.
zbsStatus zcmEFileMailStep::BuildPage() {
  ztfFormSetBase* formSet = StatusFormSet(ztrPrintStepDocument());
  zfdFormDefSet* definition = ztfFormSet::DefinitionOf(formSet);
  if (definition == nullptr) return ztr::kNoPart;
  ztfFormSetQuery query(definition);
  // The forms the page reads are made first and the return calculated, so
  // that a worksheet made now has its figures (the lists' values, the
  // closing lines) before the page reads them.
  bool any = false;
  // These two walks run for their side effect of making missing forms. Their finding in any is not
  // used, since a walk resets it at its start.
  zbsStatus status = WalkEntries(query, true, false, &any);
  if (status == 0) status = WalkEntries(query, false, false, &any);
  if (status == 0) status = MakeClosingForms(formSet);
  if (status == 0) CalcBusyWait(&status);
  if (status == 0) status = AddSection(query, 0);
  // Each list is walked once to learn whether it has anything to show and again to write it, so
  // that a heading never stands over an empty list. When the second list is empty, its heading
  // takes no number and the closing heading becomes 3 instead of 4.
  for (const bool first : {true, false}) {
    if (status == 0) status = WalkEntries(query, first, false, &any);
    if (status == 0 && any) status = AddSection(query, first ? 1 : 2);
    if (status == 0 && any) status = WalkEntries(query, first, true, &any);
  }
  zbsString closing;
  // Composed before the heading is added, so that a failure here does not leave a closing heading
  // with nothing under it.
  if (status == 0) status = zinBlockTextComposer(formSet).ComposeText4250(closing, true);
  if (status == 0) status = AddSection(query, 3);
  if (status == 0 && closing.GetLength() != 0) status = AddPageText(closing.GetText(), false);
  return status;
}

// Makes the forms that the closing lines take their values from. It has to run before the
// calculation in BuildPage, or a form made later would have no figures when the text is composed.
zbsStatus zcmEFileMailStep::MakeClosingForms(ztfFormSetBase* formSet) {
  auto* set = dynamic_cast<ztfFormSet*>(formSet);
  if (set == nullptr) return ztr::kNoPart;
  zfdKeyPairBlock4250 block(set->GetFormDefinition());
  zbsStatus status = block.Open();
  if (status == zfd::kNoBlock) return 0;  // no closing lines
  for (std::uint16_t n = 0; status == 0 && n < block.GetRecordCount(); ++n) {
    zbsId8 formKey, fieldKey;
    status = block.GetKeyPairAt(n, &formKey, &fieldKey);
    // An error, a blank key or a form already present adds nothing. After an error the continue
    // also ends the loop, because the loop condition tests status.
    if (status != 0 || formKey.IsBlank() || ztfFormSet::FindNamedForm(set, formKey) != nullptr) continue;
    if (set->CreateNamedForm(&status, formKey, 0, 1) == nullptr && status == 0) status = ztr::kNoPart;
  }
  // The block is closed after a failed loop too, and the earlier error is returned in preference
  // to the one from closing.
  const zbsStatus closed = block.Close();
  return status != 0 ? status : closed;
}

zbsStatus zcmEFileMailStep::AddSection(ztfFormSetQuery& query, std::uint16_t k) {
  zbsString heading;
  if (query.GetText(k, heading) != 0 || heading.GetLength() == 0) return 0;  // a section without heading is left out
  // A page has at most four numbered sections. The count is checked only for a section with a
  // heading, so sections left out do not use it up.
  if (m_section > 4) return ztr::kTooManySections;
  // The number is placed before the heading because both use m_page.top, and AddPageText moves
  // that down past the heading.
  if (zbsStatus added = AddNumber(m_section); added != 0) return added;
  ++m_section;
  return AddPageText(heading.GetText(), true);
}

// Goes through one of two lists of attachments, block 4157 when first is set and 4156 otherwise.
// It sets any when at least one entry's field holds a value, and writes the texts of such entries
// only when listing is set. Missing forms are made in either mode.
zbsStatus zcmEFileMailStep::WalkEntries(ztfFormSetQuery& query, bool first, bool listing, bool* any) {
  *any = false;
  auto* set = dynamic_cast<ztfFormSet*>(StatusFormSet(ztrPrintStepDocument()));
  if (set == nullptr) return ztr::kNoPart;
  zbsList entries;
  zbsStatus status = first ? query.ReadEntries4157(&entries) : query.ReadEntries4156(&entries);
  if (status == zfd::kNoBlock) status = 0;  // no list: nothing to attach
  for (int i = 0; status == 0 && i < entries.GetCount(); ++i) {
    auto* entry = static_cast<zinKeyPairTextEntry*>(entries.GetAt(i));
    // The first key of an entry names the form, the second the field on it that decides whether
    // the entry applies.
    ztfForm* form = ztfFormSet::FindNamedForm(set, entry->GetFirstKey());
    if (form == nullptr) {
      form = ztfForm::AsForm(dynamic_cast<ztfFormBase*>(set->CreateNamedForm(&status, entry->GetFirstKey(), 0, 1)));
      if (form == nullptr) {
        if (status == 0) status = ztr::kNoPart;
        // Leaves the loop instead of returning, so that the entries are still freed by DeleteAll
        // below.
        break;
      }
    }
    // An entry whose field is empty is neither listed nor counted, though its form may just have
    // been made.
    if (!ztrStepCmd::HasFieldValue(form, entry->GetSecondKey())) continue;
    *any = true;
    if (listing) status = AddPageText(entry->GetText().GetText(), false);
  }
  entries.DeleteAll();
  // Body lines are set 3 units closer than their height, so this gives back the space after the
  // last one.
  if (status == 0 && listing) m_page.top += 3;
  return status;
}

// Places one text at m_page.top and moves that down for the next, so the order of calls is the
// order on the page. With m_page.left at 0 and m_indent at 21, a heading starts at 26 and a body
// text at 68.
zbsStatus zcmEFileMailStep::AddPageText(const std::string& text, bool heading) {
  const int indent = (heading ? 1 : 3) * m_indent;
  const int left = m_page.left + indent + 5;
  int width = m_page.right - left;
  const int height = zwdGetFontCache().MeasureFormatted(GetRoleFont(heading ? kLabelFont : kBodyFont), text.c_str(),
                                                        &width, 1552);
  const int top = m_page.top;
  // A heading gets 3 units of extra space below it, while body texts are drawn together by 3. At a
  // height of 16 the next text starts 19 lower after a heading and 13 lower after a body text.
  m_page.top += height + (heading ? 3 : -3);
  // Tested before the item is made, so a text that would cross the bottom edge is left out whole
  // instead of being cut.
  if (m_page.top > m_page.bottom) return ztr::kPageFull;
  zwdLayoutRecord record;
  record.x = static_cast<std::uint16_t>(left);
  record.y = static_cast<std::uint16_t>(top);
  record.cx = static_cast<std::uint16_t>(m_page.right - left);
  record.cy = static_cast<std::uint16_t>(height);
  record.text = text;
  return AddTextItem(heading ? kLabelFont : kBodyFont, 0, record, nullptr) != nullptr ? zbsStatus{0} : zbs::kNoMemory;
}

zbsStatus zcmEFileMailStep::AddNumber(int n) {
  // The pictures for the numbers lie two resource ids apart: number 1 uses kFirstNumberBitmap
  // itself and number 3 uses that id plus 4.
  const zafResourceKey key(static_cast<std::uint32_t>(zcm::kFirstNumberBitmap + 2 * (n - 1)), afxGetResourceHandle(),
                           0, nullptr);
  ztrView* view = GetView();
  ztrDialogPane* pane = view != nullptr ? view->GetDialogPane() : nullptr;
  zbsStatus status = 0;
  // Loaded here only for its width and height; the item shown on the page is built from the key.
  const zwdDIBitmap picture(&status, static_cast<std::uint16_t>(key.bitmapId), zwdDIBitmap::kRgbColours,
                            afxGetResourceHandle(), nullptr);
  if (status != 0 || pane == nullptr) return 0;  // no picture: the heading goes unnumbered
  // The picture sits at the left edge of the page, in the space that the heading's indent leaves
  // free, and one unit above the heading's top.
  const RECT rect{m_page.left + 5, m_page.top - 1, m_page.left + 5 + picture.GetWidth(),
                  m_page.top - 1 + picture.GetHeight()};
  std::unique_ptr<zwdBitmap> number = zbs::New<zwdBitmap>(&status, rect, key);
  // The vector takes ownership before the pane sees the pointer. If it cannot grow, nothing has
  // been attached and the picture is simply freed.
  if (!number || zbs::Try([&] { m_numbers.push_back(std::move(number)); }) != zbs::kOk) return zbs::kNoMemory;
  (void)pane->GetRootItem().AddChild(m_numbers.back().get(), false);  // AddChild refuses only a null item
  m_numbers.back()->Invalidate();
  return 0;
}

void zcmEFileMailStep::OnPrint() {
  SetItemsState(1, ztrScreenDescriptor::kNoScreen, nullptr);
  SetPendingCommand(zcm::kCmdMailPrint);
}

void zcmEFileMailStep::OnDone() {
  SetItemsState(1, ztrScreenDescriptor::kNoScreen, nullptr);
  SetPendingCommand(zcm::kCmdMailDone);
}

// ---------------------------------------------------------------------------
AFX_BEGIN_MESSAGE_MAP(zcmEFileFieldStep, ztrStepCmd)
AFX_ON_COMMAND(zcm::kCmdRecordPrint, OnRecordPrint)
AFX_ON_COMMAND(zcm::kCmdRecordDone, OnRecordDone)
AFX_END_MESSAGE_MAP()

std::uint16_t zcmEFileFieldStep::GetNextTarget() {
  // A command counts only once the step is completed. Until then, and for commands without a case
  // here, the base class names the target.
  if (m_completed != 0) {
    ztfDocument* document = ztrPrintStepDocument();
    switch (m_lastCommand) {
      case zcm::kCmdStateRecord:
        if (zcm::IsStateFiledAndInstalled(document)) return 10528;
        break;
      case zcm::kCmdFilingStatus: return 10525;
      case zcm::kCmdRecordPrint:
        // The box checked on the document's form set leads to 10530, the print screen that goes on
        // by the follow-up answer; otherwise 10529 is shown.
        return ztrFiling::IsFilingBoxChecked(document != nullptr ? document->GetFormSet() : nullptr) ? 10530 : 10529;
      case zcm::kCmdRecordDone: return 10531;
      default: break;
    }
  }
  return ztrStepCmd::GetNextTarget();
}

zcmEFileFieldStep::zcmEFileFieldStep(ztrScreenHost* owner, std::uint16_t screen) : ztrStepCmd(owner, screen) {
  // The outline topic is added only for the state record screen, and only when the state return
  // has a filing state and its form set is in the library.
  if (screen == zcm::kStateRecordScreen && GetCmdBaseTarget() != nullptr &&
      zcm::IsStateFiledAndInstalled(ztrPrintStepDocument()))
    (void)AddStateTopic();  // without the topic the screen still shows; the outline lacks its line
}

zbsStatus zcmEFileFieldStep::AddStateTopic() {
  ztrView* view = GetView();
  ztrTopicRoot* root = view != nullptr ? view->GetTopicRoot() : nullptr;
  // A topic already present is left alone, so making this step again does not add a second line to
  // the outline.
  if (root == nullptr || root->FindScreenItem(zcm::kStateRecordScreen) != nullptr) return 0;
  ztrTopicItem* filing = root->FindScreenItem(ztrFilingCheckStepCmd::kScreen);
  if (filing == nullptr) return 0;  // no electronic-filing topic to hang it under
  zbsStatus status = 0;
  auto item = zbs::New<ztrTopicItem>(&status, &status, filing->GetFormSetName(), filing->GetTableValue(),
                                     zcm::kStateRecordScreen);
  if (!item) return status != 0 ? status : zbs::kNoMemory;
  zbsString name;
  // The constructor reports through status, so an item can exist and still have failed. The steps
  // from here run only while status is 0, and on an error the item is freed when the method
  // returns.
  if (status == 0) status = name.SetText(ProductText(zcm::kIdsStateTopic).c_str());
  if (status == 0) item->SetName(&status, name);
  if (status == 0) item->SetOpen(&status, true);
  if (status != 0) return status;
  // The smart pointer lets go before the item is handed to the tree; the plain pointer is kept
  // because SetCurrentNode needs it afterwards.
  ztrTopicItem* made = item.release();
  if ((status = root->AddChildNode(made, filing)) != 0) return status;
  root->SetCurrentNode(&status, made);
  return status;
}

zcmEFileFieldStep::~zcmEFileFieldStep() {
  // The boxes go with their objects; the window list forgets them first.
  for (const std::unique_ptr<ztrFieldEditWnd>& field : m_fields)
    std::erase(m_windows, field->m_hWnd);
}

void zcmEFileFieldStep::OnShown() {
  ztfDocument* document = ztrPrintStepDocument();
  // The two buttons go by different returns: this one by the state return's filing state, the next
  // by that of the main form set. A button stays only if something is stored for its return.
  if (FilingState(document, GetEFileStatusText(document)) == 0)
    if (HWND button = FindControl(zcm::kCmdStateRecord)) ::ShowWindow(button, SW_HIDE);
  if (FilingState(document, document != nullptr ? document->GetMainFormSetName() : std::string()) == 0)
    if (HWND button = FindControl(zcm::kCmdFilingStatus)) ::ShowWindow(button, SW_HIDE);
  // A box that could not be bound to a field was greyed by AddEdit, and a disabled window should
  // not get the focus.
  if (HWND entry = FindControl(zcm::kDcnEntry); entry != nullptr && ::IsWindowEnabled(entry)) ::SetFocus(entry);
}

// Two boxes are tied to fields of the return, and others go to the base class. Any failure to
// bind, not just a missing field, falls back to a plain box, so the layout still loads.
bool zcmEFileFieldStep::AddEdit(const zwdLayoutRecord& record) {
  if (record.id != zcm::kDcnEntry && record.id != zcm::kAckDateEntry) return ztrStepCmd::AddEdit(record);
  if (BindFieldEdit(record) == 0) return true;
  // No field to keep what is typed: the box shows greyed.
  if (!ztrStepCmd::AddEdit(record)) return false;
  if (HWND entry = FindControl(record.id)) ::EnableWindow(entry, FALSE);
  return true;
}

// Ties an edit box to a field in four stages: the keys from the definition, the form (made when
// absent), a reference to the field on it, and the edit window created for that reference. The
// result is 0 only when the window stands and is recorded in both lists.
zbsStatus zcmEFileFieldStep::BindFieldEdit(const zwdLayoutRecord& record) {
  auto* set = dynamic_cast<ztfFormSet*>(StatusFormSet(ztrPrintStepDocument()));
  zfdFormDefSet* definition = ztfFormSet::DefinitionOf(set);
  ztrView* view = GetView();
  ztrDialogPane* pane = view != nullptr ? view->GetDialogPane() : nullptr;
  if (set == nullptr || definition == nullptr || pane == nullptr) return ztr::kNoPart;
  ztfFormSetQuery query(definition);
  zbsId8 formKey;
  zbsId8 fieldKey;
  zbsStatus status = 0;
  // The box decides the block the keys come from: 4181 for kDcnEntry, which is the block
  // HasDcnField reads as well, and 4183 for the date box.
  const std::uint16_t found = record.id == zcm::kDcnEntry ? query.GetKeys4181(&status, &formKey, &fieldKey)
                                                           : query.GetKeys4183(&status, &formKey, &fieldKey);
  if (found == 0 || status != 0 || formKey.IsBlank()) return ztr::kNoPart;
  ztfForm* form = ztfFormSet::FindNamedForm(set, formKey);
  if (form == nullptr) {
    ztfFormSetMember* made = set->CreateNamedForm(&status, formKey, 0, 1);
    form = status == 0 ? ztfForm::AsForm(dynamic_cast<ztfFormBase*>(made)) : nullptr;
  }
  if (form == nullptr) return ztr::kNoPart;
  const ztfFormReference place(&status, form);
  if (status != 0) return ztr::kNoPart;
  ztfFieldReference field(&status, place);
  if (status == 0) status = field.SetField(fieldKey, 0);
  if (status != 0) return ztr::kNoPart;
  std::unique_ptr<ztrFieldEditWnd> window = zbs::New<ztrFieldEditWnd>(&status);
  if (!window) return zbs::kNoMemory;
  const RECT rect{record.x, record.y, record.x + record.cx, record.y + record.cy};
  // The record's id becomes the control id, by which GetFieldEdit later finds this window again.
  status = window->CreateForField(GetOwner(), pane, rect, field, 0, 0, record.id);
  if (status != 0) return status;
  window->ShowWindow(SW_SHOW);
  // m_windows holds the bare handle and m_fields owns the object, and the two have to agree. If
  // the second list cannot grow, the handle is taken out again, since the window is destroyed as
  // this method returns.
  if (zbs::Try([&] { m_windows.push_back(window->m_hWnd); }) != zbs::kOk) return zbs::kNoMemory;
  if (zbs::Try([&] { m_fields.push_back(std::move(window)); }) != zbs::kOk) {
    m_windows.pop_back();
    return zbs::kNoMemory;
  }
  return 0;
}

// Finds only boxes that were bound to a field; a greyed substitute made by the base class gives
// null.
ztrFieldEditWnd* zcmEFileFieldStep::GetFieldEdit(std::uint16_t id) const {
  for (const std::unique_ptr<ztrFieldEditWnd>& field : m_fields)
    if (static_cast<std::uint16_t>(::GetDlgCtrlID(field->m_hWnd)) == id) return field.get();
  return nullptr;
}

zwdText* zcmEFileFieldStep::AddTextItem(int font, int palette, const zwdLayoutRecord& record, zwdText* existing) {
  if (record.id != zcm::kStateNote) return ztrStepCmd::AddTextItem(font, palette, record, existing);
  ztfDocument* document = ztrPrintStepDocument();
  zwdLayoutRecord note = record;
  // Without a stored filing state for the state return the note is blanked, not dropped, so the
  // text item is still made. The change is made on a copy because the layout record is read-only.
  if (FilingState(document, GetEFileStatusText(document)) == 0) note.text.clear();
  return ztrStepCmd::AddTextItem(font, palette, note, existing);
}

void zcmEFileFieldStep::OnRecordPrint() {
  SetItemsState(1, ztrScreenDescriptor::kNoScreen, nullptr);
  SetPendingCommand(zcm::kCmdRecordPrint);
}

void zcmEFileFieldStep::OnRecordDone() {
  ztfDocument* document = ztrPrintStepDocument();
  const std::string main = document != nullptr ? document->GetMainFormSetName() : std::string();
  // This command passes the screen and the main form set's name, where the other handlers of these
  // steps pass no screen and no name. The string is a local, kept alive until the call is over.
  SetItemsState(1, GetScreenId(), main.c_str());
  SetPendingCommand(zcm::kCmdRecordDone);
}

void zcmEFileFieldStep::IssueDefaultCommand() {
  // The state return's record screen belongs to the state return: it opens
  // as the current return there.
  if (GetNextTarget() == zcm::kStateRecordScreen &&
      zcm::ShowScreenOfReturn(this, zcm::kStateRecordScreen, GetEFileStatusText(ztrPrintStepDocument())))
    return;
  // Also reached when the state return's screen was the target but there was no view or no name to
  // post it with.
  ztrStepCmd::IssueDefaultCommand();
}

// ---------------------------------------------------------------------------
void zcmEFileTextStep::IssueDefaultCommand() {
  ztfDocument* document = ztrPrintStepDocument();
  const std::uint16_t next = GetNextTarget();
  // The state return's record opens in the state return; the end of the
  // filing step in the federal return, when the state return shows.
  if (next == zcm::kStateRecordScreen &&
      zcm::ShowScreenOfReturn(this, next, GetEFileStatusText(document)))
    return;
  // In the federal return itself no switch is needed, and the base class's command opens the
  // screen.
  if (next == zcm::kDoneScreen && document != nullptr && !document->IsFederalReturn() &&
      zcm::ShowScreenOfReturn(this, next, document->GetMainFormSetName()))
    return;
  ztrStepCmd::IssueDefaultCommand();
}

std::uint16_t zcmEFileTextStep::GetNextTarget() {
  // The filing status command is checked first because it leads to 10525 from whichever of these
  // screens it was given on.
  if (m_completed != 0 && m_lastCommand == zcm::kCmdFilingStatus) return 10525;
  const std::uint16_t id = GetScreenId();
  // Only 10534 and 10535 go on to the state return's record. Screen 10536 ends at 10537 even when
  // the state return was filed.
  if ((id == 10534 || id == 10535) && zcm::IsStateFiledAndInstalled(ztrPrintStepDocument())) return 10528;
  return 10537;
}

// Fills three kinds of record from the return before the base class shows them. Null means that no
// item is made, which happens when the form set, its definition or the value to be shown cannot be
// read.
zwdText* zcmEFileTextStep::AddTextItem(int font, int palette, const zwdLayoutRecord& record, zwdText* existing) {
  const std::uint16_t id = record.id;
  if (id != zcm::kAmountText && id != zcm::kHeadingText && id != zcm::kClosingText)
    return ztrStepCmd::AddTextItem(font, palette, record, existing);
  // Without the return's filing form set and its definition no record shows.
  ztfFormSetBase* formSet = StatusFormSet(ztrPrintStepDocument());
  zfdFormDefSet* definition = ztfFormSet::DefinitionOf(formSet);
  if (formSet == nullptr || definition == nullptr) return nullptr;
  zwdLayoutRecord filled = record;
  const std::uint16_t screen = GetScreenId();
  if (id == zcm::kAmountText) {
    if (!FillAmountRecord(&filled)) return nullptr;
  } else if (id == zcm::kHeadingText) {
    // The balance-due heading (text 5 of block 4155), on the screens that
    // tell how to pay.
    if (screen == 10534 || screen == 10536) {
      zbsString heading;
      ztfFormSetQuery query(definition);
      if (query.GetText(zcm::kBalanceDueHeading, heading) != 0) return nullptr;
      filled.text = heading.GetText();
    }
  } else {
    // The closing lines of block 4251: one a line, run together on 10535.
    zbsString closing;
    if (zinBlockTextComposer(formSet).ComposeText4251(closing, screen != 10535) != 0) return nullptr;
    filled.text = closing.GetText();
  }
  return ztrStepCmd::AddTextItem(font, palette, filled, existing);
}

// ---------------------------------------------------------------------------
AFX_BEGIN_MESSAGE_MAP(zcmEFileDoneStep, ztrStepCmd)
AFX_ON_COMMAND(zcm::kCmdFilingDone, OnDone)
AFX_END_MESSAGE_MAP()

std::uint16_t zcmEFileDoneStep::GetNextTarget() {
  if (m_completed != 0 && m_lastCommand == zcm::kCmdFilingDone) return 10501;
  return ztrStepCmd::GetNextTarget();
}

void zcmEFileDoneStep::OnDone() {
  SetItemsState(1, ztrScreenDescriptor::kNoScreen, nullptr);
  SetPendingCommand(zcm::kCmdFilingDone);
}

// ---------------------------------------------------------------------------
zbsStatus zcmEFiledListStep::LoadLayout() {
  // FillList looks for the list box by its id and fails without it, so the base class has to load
  // the layout first.
  if (zbsStatus status = ztrStepCmd::LoadLayout(); status != 0) return status;
  return FillList();
}

zcmEFiledListStep::~zcmEFiledListStep() {
  // The list goes with its object; the window list forgets it first.
  if (m_list != nullptr) std::erase(m_windows, m_list->m_hWnd);
}

bool zcmEFiledListStep::AddListBox(const zwdLayoutRecord& record) {
  if (record.id != zcm::kFiledList) return ztrStepCmd::AddListBox(record);
  HWND pane = GetPane();
  if (pane == nullptr) return false;
  zbsStatus status = 0;
  auto list = zbs::New<zwdNumberedListBox>(&status, 0, false, nullptr, true);
  if (list == nullptr || status != 0) return false;
  // LBS_SORT is taken out even if the layout asks for it: the rows have to stay in the order
  // FillList adds them, filed returns, separator, then the others. LBS_HASSTRINGS makes the
  // owner-drawn list keep its row texts itself.
  const DWORD style = (record.style | WS_CHILD | WS_VSCROLL | LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS) &
                      ~static_cast<DWORD>(LBS_SORT);
  if (!list->CreateEx(record.exStyle, "LISTBOX", "", style, record.Rect(), pane, record.id)) return false;
  if (ztrView* view = GetView()) list->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(view->GetChildFont()), 0);
  // The handle is recorded while the local pointer still owns the list. If that fails, the list is
  // destroyed on return and m_windows holds no dead handle.
  if (zbs::Try([&] { m_windows.push_back(list->m_hWnd); }) != zbs::kOk) return false;
  m_list = std::move(list);
  return true;
}

// Sorts the document's form sets into filed and not filed, and only then writes them to the list.
// A filed federal return with an unfiled state return gives three rows: the federal one, the
// separator, the state one. Drawing is off while rows change and is turned on again on the error
// paths below this point too.
zbsStatus zcmEFiledListStep::FillList() {
  HWND list = FindControl(zcm::kFiledList);
  if (list == nullptr) return ztr::kNoPart;
  ::SendMessage(list, WM_SETREDRAW, FALSE, 0);
  ::SendMessage(list, LB_RESETCONTENT, 0, 0);
  ztfDocument* document = ztrPrintStepDocument();
  zfdFormLibrary* library = LibraryOf(document);
  std::vector<ztfDocumentFormSet> sets;
  zbsStatus status = document == nullptr || library == nullptr ? ztr::kNoDocument : document->ListFormSets(&sets);
  std::vector<std::string> filed;
  std::vector<std::string> open;
  bool unknown = false;  // a filing state other than 0-3 stops the list
  if (status == 0) {
    const std::string main = document->GetMainFormSetName();
    // Building the texts can run out of memory; the wrapper turns that into a status, so the
    // redraw switched off above is still restored.
    status = zbs::Try([&] {
      for (const ztfDocumentFormSet& set : sets) {
        zfdFormDefSet* definition = library->FindForm(set.name.c_str());
        // A form set that the library does not know has no title or definition to read, so it gets
        // no row.
        if (definition == nullptr) continue;
        std::string title;
        if (set.name == main) {
          title = ProductText(zcm::kIdsFederalLabel);
        } else {
          zbsString text;
          definition->GetTitle(text);
          title = text.GetLength() != 0 ? std::string(text.GetText()) : set.name;  // untitled: its name
        }
        const std::int32_t state = FilingState(document, set.name);
        if (state >= 1 && state <= 3) {
          // Filed by the latest filing, or by an earlier one.
          ztrFilingServices* services = ztrGetFilingServices();
          // Without the filing services the two cases cannot be told apart, and the return is
          // shown as filed by the latest filing.
          const bool latest = services == nullptr || services->WasInLatestFiling(document, set.name);
          filed.push_back(title + ProductText(latest ? zcm::kIdsFiled : zcm::kIdsFiledEarlier));
        } else if (state == 0) {
          ztfFormSetQuery query(definition);
          zbsStatus checked = 0;
          // Ready means that the definition has the key pair of block 4180 and that the check
          // itself worked; an error counts as not ready.
          open.push_back(title + ProductText(query.HasKeyPair4180(&checked) != 0 && checked == 0 ? zcm::kIdsReady
                                                                                                   : zcm::kIdsNotReady));
        } else {
          unknown = true;
          // This leaves only the lambda. The flag carries the result out, and it becomes an error
          // once the wrapper has returned.
          return;
        }
      }
    });
    if (status == 0 && unknown) status = ztr::kCannotShow;
  }
  if (status != 0) {
    // After an error the rows gathered so far are dropped, so the user sees an empty list and not
    // an incomplete one that looks whole.
    filed.clear();
    open.clear();
  }
  // The numbered object is used only if the control found by id is really its window; otherwise
  // rows go in by plain list box messages.
  zwdNumberedListBox* numbered = m_list != nullptr && m_list->m_hWnd == list ? m_list.get() : nullptr;
  auto add = [list, numbered](const std::string& text) {
    // The numbered list numbers its rows from the first one's kind.
    const LRESULT at = numbered != nullptr
                           ? numbered->AddItem(text.c_str(), 0)
                           : ::SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    return at != LB_ERR && at != LB_ERRSPACE;
  };
  bool added = true;
  // After the first row that cannot be added, no further ones are tried.
  for (const std::string& text : filed) added = added && add(text);
  // The separator appears only between two groups, so a list with one kind of return has none.
  if (!filed.empty() && !open.empty()) added = added && add(zcm::kListSeparator);
  for (const std::string& text : open) added = added && add(text);
  // An earlier error is kept; only a so far good result is replaced by the failed row.
  if (status == 0 && !added) status = zbs::kNoMemory;
  ::SendMessage(list, WM_SETREDRAW, TRUE, 0);
  ::InvalidateRect(list, nullptr, TRUE);
  ::SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  return status;
}

// ---------------------------------------------------------------------------
AFX_BEGIN_MESSAGE_MAP(zcmEFileExitStep, ztrStepCmd)
AFX_ON_COMMAND(zcm::kCmdExit, OnExit)
AFX_END_MESSAGE_MAP()

std::uint16_t zcmEFileExitStep::GetNextTarget() {
  if (m_completed != 0 && m_lastCommand == zcm::kCmdExitDone) return 10501;
  return ztrStepCmd::GetNextTarget();
}

void zcmEFileExitStep::OnExit() {
  SetItemsState(1, ztrScreenDescriptor::kNoScreen, nullptr);
  // The order matters: the command and the place to resume at are set before the main window is
  // asked to exit.
  SetPendingCommand(zcm::kCmdExit);
  ztfDocument* document = ztrPrintStepDocument();
  const std::string main = document != nullptr ? document->GetMainFormSetName() : std::string();
  (void)SetInterviewScreen3(10501, main.c_str());  // a place not kept resumes at the start anyway
  if (ztrEntityServices* services = ztrGetEntityServices()) services->PostCommandToMainWnd(zcm::kAppExit);
}

// ---------------------------------------------------------------------------
AFX_BEGIN_MESSAGE_MAP(zcmEFileStateOrderStep, ztrStepCmd)
AFX_ON_COMMAND(zcm::kCmdOrderState, OnOrderState)
AFX_ON_COMMAND(zcm::kCmdFederalOnly, OnFederalOnly)
AFX_END_MESSAGE_MAP()

std::uint16_t zcmEFileStateOrderStep::GetNextTarget() {
  // Besides choosing the screen, this method changes stored data when the federal-only command was
  // completed: it sets the entity's state and the host's first step record. Calling it merely to
  // ask for the target has the same effect.
  if (m_completed == 0 || m_lastCommand != zcm::kCmdFederalOnly) return ztrStepCmd::GetNextTarget();
  ztfDocument* document = ztrPrintStepDocument();
  zbsStatus status = 0;
  ztrEntityEFPersistentObj* entity = GetEFPersistentObj(&status, document);
  if (status != 0 || entity == nullptr || document == nullptr) return ztrStepCmd::GetNextTarget();
  entity->state = 1;
  // The owner may be a host without step records; the step then still goes on to 10523.
  if (auto* host = dynamic_cast<ztrFilingStepHost*>(m_owner))
    host->SetStepRecord(0, ztrFilingStepRecord::kFirstOnly, document->GetMainFormSetName(), std::string());
  return 10523;
}

void zcmEFileStateOrderStep::OnOrderState() {
  // The order page opens through the Internet client's own opener (the
  // browser the user chose in Internet Connection Setup), like the other
  // pages of the program's online services.
  afxWinApp* app = afxGetApp();
  // The wait cursor needs the application object, but the page is opened without one too. No
  // command is left pending, so the step stays on its screen afterwards.
  if (app != nullptr) app->BeginWaitCursor();
  (void)zefOpenWebPage(ztrStateOrderScreenCmd::GetOrderAddress());  // a page that cannot open was told to the user
  if (app != nullptr) app->EndWaitCursor();
}

void zcmEFileStateOrderStep::OnFederalOnly() {
  SetItemsState(1, ztrScreenDescriptor::kNoScreen, nullptr);
  SetPendingCommand(zcm::kCmdFederalOnly);
}

// ---------------------------------------------------------------------------
std::uint16_t zcmEFileDeadlineStep::GetNextTarget() {
  return zcm::IsStateFiledAndInstalled(ztrPrintStepDocument()) ? 10528 : 10537;
}

zwdText* zcmEFileDeadlineStep::AddTextItem(int font, int palette, const zwdLayoutRecord& record, zwdText* existing) {
  if (record.id != zcm::kAmountText && record.id != zcm::kDeadlineText)
    return ztrStepCmd::AddTextItem(font, palette, record, existing);
  ztfFormSetBase* formSet = StatusFormSet(ztrPrintStepDocument());
  // Without the form set neither the amount nor the deadline is shown.
  if (formSet == nullptr) return nullptr;
  zwdLayoutRecord filled = record;
  if (record.id == zcm::kAmountText) {
    if (!FillAmountRecord(&filled)) return nullptr;
  } else {
    std::string deadline = DeadlineText(formSet);
    // The default deadline covers a definition without the field, a missing form, an empty field
    // and a failed read, since DeadlineText returns an empty string for all of these.
    filled.text = zcm::FillFormat(record.text, deadline.empty() ? std::string(zcm::kDefaultDeadline) : deadline);
  }
  return ztrStepCmd::AddTextItem(font, palette, filled, existing);
}

// ---------------------------------------------------------------------------
void zcmEFileWaitingStep::OnShown() {
  // The buttons stay visible but greyed. An id without a control on the screen is passed over, so
  // one loop serves both screens of this class.
  for (const std::uint16_t id : {zcm::kCmdSend, zcm::kCmdCheckStatus, zcm::kCmdPrintStatus})
    if (HWND button = FindControl(id)) ::EnableWindow(button, FALSE);
}

// ---------------------------------------------------------------------------
ztrNavItem* zcmCreateEFileStep(zbsStatus* status, ztrFilingStepHost* host, std::uint16_t screen) {
  // The local pointer owns the step until it is released to the caller, who then has to free it.
  // An unknown screen number gives null with the status untouched, which differs from a failed
  // creation, where the status is set.
  std::unique_ptr<ztrNavItem> item;
  zbsStatus made = 0;
  switch (screen) {
    case 10520:
    case 10521:
    case 10522: item = zbs::New<zcmEFileIntroStep>(&made, host, screen); break;
    case 10523:
    case 10525: item = zbs::New<zcmEFileWaitingStep>(&made, host, screen); break;
    case 10527:
    case 10528: item = zbs::New<zcmEFileFieldStep>(&made, host, screen); break;
    case 10529:
    case 10530:
    case 10531: item = zbs::New<zcmEFilePrintStep>(&made, host, screen); break;
    case 10532:
    case 10533: item = zbs::New<zcmEFileMailStep>(&made, host, screen); break;
    case 10534:
    case 10535:
    case 10536: item = zbs::New<zcmEFileTextStep>(&made, host, screen); break;
    case 10537: item = zbs::New<zcmEFileDoneStep>(&made, host, screen); break;
    case 10539: item = zbs::New<zcmEFiledListStep>(&made, host, screen); break;
    case 10540: item = zbs::New<zcmEFileExitStep>(&made, host, screen); break;
    case 10542: item = zbs::New<zcmEFileStateOrderStep>(&made, host, screen); break;
    case 10546: item = zbs::New<zcmEFileDeadlineStep>(&made, host, screen); break;
    default: return nullptr;
  }
  // Written only on an error, so a status the caller already holds is not overwritten by a
  // success.
  if (made != 0) *status = made;
  return item.release();
}

// ---------------------------------------------------------------------------
zbsStatus zcmSaveFiledReturnCopy(ztfDocument* document, std::int32_t state) {
  ztfTaxReturn* ret = document != nullptr ? document->GetTaxReturn() : nullptr;
  if (ret == nullptr) return ztr::kNoDocument;
  const std::string data = zbsUserDataDirectory();
  if (data.empty()) return zbs::kNotFound;
  const std::string folder = data + "/" + zcm::kFiledFolder;
  if (zbsStatus made = zbsCreatePrivateDirectory(folder); made != 0) return made;
  std::string name = document->GetFileName();
  // Only the part after the last slash is kept: "/home/smith.t98" gives "smith.t98". A path that
  // ends in a slash leaves nothing, which is refused next.
  if (const std::size_t slash = name.rfind('/'); slash != std::string::npos) name.erase(0, slash + 1);
  if (name.empty()) return zbs::kNotFound;
  // State 2 selects the suffix for a state filing, and other values get the general one.
  // FiledCopyName then puts it in place of a short ending, so "smith.t98" is saved as "smith"
  // followed by the suffix.
  const std::string suffix = ProductText(state == 2 ? zcm::kIdsStateFiledSuffix : zcm::kIdsFiledSuffix);
  const std::string path = folder + "/" + zcm::FiledCopyName(name, suffix);
  return ret->SaveToFile(path.c_str(), nullptr, 0, 0, 1);
}
