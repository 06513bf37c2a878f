/*
 * Decides where the filing step goes next and makes the command object for each of its screens. A
 * finished check asks the filing services about the main return and turns the answer into a next
 * screen, an optional message, the e-file state on the persistent entity and a record on the host.
 * Most of that mapping is a table indexed by the result code, so the table and the code's range
 * test belong together. The host makes the screen's return current before it creates the screen's
 * command. Helpers beside these test whether a form has a field, an entry or a value.
 */
#include "interviewui/steps/ztrStepCmd.h"

#include "formlib/zfdFormDef.h"
#include "formlib/zfdFormLibrary.h"
#include "formlib/zfdValueCell.h"
#include "formviews/ztfDocument.h"
#include "interview/ztrEntities.h"
#include "interviewui/navigation/zrnTaxReturnNavigation.h"
#include "interviewui/navigation/ztrCmdBase.h"
#include "interviewui/navigation/ztrFilingReturn.h"
#include "interviewui/resources/ztrFilingServices.h"
#include "interviewui/view/ztrScreenHost.h"
#include "interviewui/resources/ztrScreenResources.h"
#include "platform/winres/winres.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/model/ztfTaxReturn.h"
#include "shell/framework/zafMessageBox.h"

namespace {

// A text of the navigation resource library, empty when it has none.
std::string LibraryText(std::uint16_t id) {
  // A failed load may leave something in the text, so it is cleared; callers can join the result
  // without testing it.
  std::string text;
  HINSTANCE library = ztrNavigationLibrary();
  if (library == nullptr || !LoadResourceText(library, id, &text)) text.clear();
  return text;
}

// One row of the check's results: the message's caption, body and extra
// text (0: none), the screen, whether the screen stays after the message,
// and the e-file state and host record it sets (0: none).
struct ResultRow {
  std::uint16_t caption;
  std::uint16_t body;
  std::uint16_t extra;
  std::uint16_t screen;
  bool keep;
  std::int32_t state;
  std::uint32_t record;
};

// Indexed directly by the result code, so the order of the rows matters and row 0 is a filler that
// is not reached. A state of -1 leaves the entity at the 0 set when the check began. A new code
// needs a row here and a wider range test in CheckFilingEligibility.
constexpr ResultRow kResults[15] = {
    {0, 0, 0, 10501, false, -1, 0},          // (no result 0)
    {512, 513, 0, 10501, false, -1, 0},      // 1
    {514, 515, 0, 10501, false, -1, 0},      // 2
    {0, 0, 0, 10523, false, 1, 2},           // 3: the federal return filed
    {0, 0, 0, 10523, false, 2, 3},           // 4: the state return filed
    {0, 0, 0, 10523, false, 3, 1},           // 5: both
    {0, 0, 0, 10523, false, 3, 1},           // 6
    {0, 0, 0, 10523, false, -1, 0},          // 7
    {523, 524, 536, 10501, false, -1, 0},    // 8
    {521, 522, 537, 10501, false, -1, 0},    // 9
    {0, 0, 0, 10542, false, -1, 0},          // 10
    {544, 545, 0, 10523, true, -1, 0},       // 11
    {546, 547, 0, 10523, true, -1, 0},       // 12
    {546, 547, 0, 10523, true, 1, 2},        // 13
    {527, 528, 535, 10501, false, -1, 0},    // 14: nothing left to file (sent, not yet acknowledged)
};
// Nothing left to file because the filing service accepted the return.
constexpr ResultRow kAcceptedRow = {546, 547, 0, 10501, false, -1, 0};

std::string MainTitle(ztfDocument* document, const std::string& main) {
  ztfTaxReturn* ret = document != nullptr ? document->GetTaxReturn() : nullptr;
  zfdFormLibrary* library = ret != nullptr ? ret->GetFormLibrary() : nullptr;
  zfdFormDefSet* definition = library != nullptr ? library->FindForm(main.c_str()) : nullptr;
  zbsString title;
  if (definition != nullptr) definition->GetTitle(title);
  return title.GetText();
}

}  // namespace

std::string ztrJoinFormNames(const std::vector<std::string>& names) {
  std::string out;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // The last name is joined by " and ", the others by a comma: A, B, C gives "A, B and C", two
    // names give "A and B", a single name stands alone and an empty list gives an empty string.
    if (i != 0) out += i + 1 == names.size() ? " and " : ", ";
    out += names[i];
  }
  return out;
}

// ---------------------------------------------------------------------------
std::string ztrFilingStepRecord::Describe(zfdFormLibrary* library) const {
  const std::string label = LibraryText(kIdsMainReturnLabel);
  // Without a library from the caller, the active document's is used. If that is missing too, the
  // title stays empty, and the choice alone still decides the form of the sentence.
  if (library == nullptr) {
    ztfDocument* document = ztrActiveTaxDocument();
    ztfTaxReturn* ret = document != nullptr ? document->GetTaxReturn() : nullptr;
    library = ret != nullptr ? ret->GetFormLibrary() : nullptr;
  }
  zbsString title;
  if (zfdFormDefSet* definition = library != nullptr ? library->FindForm(m_second.c_str()) : nullptr)
    definition->GetTitle(title);
  // With label L and title T the answers are "L and T", "L only" and "T only"; another choice
  // gives an empty string.
  switch (m_choice) {
    case kBoth: return label + " and " + title.GetText();
    case kFirstOnly: return label + " only";
    case kSecondOnly: return std::string(title.GetText()) + " only";
    default: return std::string();
  }
}

// ---------------------------------------------------------------------------
bool ztrStepCmd::HasFormField(ztfFormSetBase* formSet, const char* formName, const char* fieldKey) {
  auto* set = dynamic_cast<ztfFormSet*>(formSet);
  if (set == nullptr || formName == nullptr || fieldKey == nullptr) return false;
  ztfForm* form = ztfForm::AsForm(dynamic_cast<ztfFormBase*>(set->FindFormByName(zbsId8(formName))));
  // The form must be locked while its fields are looked up. A form that cannot be locked counts as
  // not having the field.
  if (form == nullptr || form->Lock() != 0) return false;
  zbsStatus status = 0;
  const std::uint16_t number = form->FindFieldNumber(zbsId8(fieldKey), &status);
  (void)form->Unlock();  // the lock taken above is held
  // Says just that the form defines the field, number 0 meaning it does not; whether something was
  // entered there is for HasFieldEntry and HasFieldValue.
  return status == 0 && number != 0;
}

namespace {

// Whether the form holds an entry for the field (row 0), and whether that
// entry has a value.
bool ReadEntry(ztfForm* form, const zbsId8& fieldKey, bool* hasValue) {
  *hasValue = false;
  if (form == nullptr) return false;
  zbsStatus status = 0;
  // A cell returned here belongs to this function, which must release and free it on every path,
  // even when status reports an error. That is why status is tested last.
  zfdValueCell* cell = form->GetValueCellByKey(&status, fieldKey, 0, false);
  if (cell == nullptr) return false;
  zfdValueCell blank;
  // The blank takes the cell's own type, so the comparison is between like cells. An entry equal
  // to a fresh cell of its type counts as having no value.
  blank.Init(cell->GetType(), 0, 0);
  *hasValue = cell->IsEqual(blank, 0) == 0;
  cell->Release();
  FreeValueCell(cell);
  return status == 0;
}

}  // namespace

bool ztrStepCmd::HasFieldEntry(ztfFormSetBase* formSet, const zbsId8& formKey, const zbsId8& fieldKey) {
  bool hasValue = false;
  // The value flag is dropped on purpose: an entry that is present but blank still counts. A form
  // that is not found gives false.
  return ReadEntry(ztfFormSet::FindNamedForm(formSet, formKey), fieldKey, &hasValue);
}

bool ztrStepCmd::HasFieldValue(ztfForm* form, const zbsId8& fieldKey) {
  bool hasValue = false;
  // Both parts are needed, since a failed read can leave hasValue true.
  return ReadEntry(form, fieldKey, &hasValue) && hasValue;
}

// ---------------------------------------------------------------------------
AFX_BEGIN_MESSAGE_MAP(ztrFilingCheckStepCmd, ztrStepCmd)
AFX_ON_COMMAND(ztrFilingCheckStepCmd::kCmdChecked, OnChecked)
AFX_END_MESSAGE_MAP()

void ztrFilingCheckStepCmd::OnChecked() {
  // Marks the items and leaves the command pending; the check itself runs in GetNextTarget.
  SetItemsState(1, ztrScreenDescriptor::kNoScreen, nullptr);
  SetPendingCommand(kCmdChecked);
}

// Null when the owner is not a filing host. The check then still yields a screen and sets the
// entity, but no step record is kept.
ztrFilingStepHost* ztrFilingCheckStepCmd::GetFilingHost() const { return dynamic_cast<ztrFilingStepHost*>(m_owner); }

int ztrFilingCheckStepCmd::ShowMessage(const std::string& caption, const std::string& text) {
  zafMessageBox box(text, MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
  box.SetCaption(caption);
  return box.DoModal();
}

std::uint16_t ztrFilingCheckStepCmd::GetNextTarget() {
  // Going back, or leaving before the step is completed, must not run the check or disturb the
  // record of the last one.
  if (m_completed == 0 || m_lastCommand == kCmdBack) return ztrStepCmd::GetNextTarget();
  // Cleared before the check because many results set no record, and the previous one would
  // otherwise outlive them.
  if (ztrFilingStepHost* host = GetFilingHost()) host->ClearStepRecord();
  zbsStatus status = 0;
  ztrEntityEFPersistentObj* entity = GetEFPersistentObj(&status, ztrPrintStepDocument());
  return status == 0 ? CheckFilingEligibility(entity) : std::uint16_t{10501};
}

std::uint16_t ztrFilingCheckStepCmd::CheckFilingEligibility(ztrEntityEFPersistentObj* entity) {
  std::uint16_t answer = 10501;
  ztfDocument* document = ztrPrintStepDocument();
  if (entity == nullptr || document == nullptr) return answer;
  // Reset before the steps that can fail, so a check that breaks off leaves state 0 and not that
  // of an earlier check. The early returns below all answer 10501 without a message.
  entity->state = 0;
  zafTargetList* targets = document->GetTargets();
  auto* navigation = targets != nullptr ? dynamic_cast<zrnTaxReturnNavigation*>(
                                              targets->FindTarget(zrnTaxReturnNavigation::kName))
                                        : nullptr;
  std::string main;
  if (navigation == nullptr || navigation->GetMainFormSetName(&main) != 0) return answer;
  ztrFilingServices* services = ztrGetFilingServices();
  ztrFiledReturnResult result;
  if (services == nullptr || services->CheckFiledReturn(document, main, &result) != 0) return answer;
  std::uint16_t caption = 0;
  std::string body;
  bool keep = false;
  // The kind is looked at before the result code: kinds 1 and 2 have their own messages and do not
  // use the table. A code outside 1 to 14 falls through to 10501 with no message.
  if (result.kind == 1) {
    caption = 518;
    // Works on a copy, so the services' result stays unchanged. The main return's title is
    // replaced by its general label; the test for an empty title keeps a blank name from being
    // taken for it.
    std::vector<std::string> names = result.forms;
    const std::string title = MainTitle(document, main);
    for (std::string& name : names)
      if (!title.empty() && name == title) name = LibraryText(ztrFilingStepRecord::kIdsMainReturnLabel);
    body = LibraryText(519) + ztrJoinFormNames(names) + LibraryText(520) + LibraryText(533);
  } else if (result.kind == 2) {
    caption = 516;
    body = LibraryText(517);
  } else if (result.result >= 1 && result.result <= 14) {
    // Code 14 has two meanings, told apart by the accepted flag. Code 3, for example, gives screen
    // 10523, state 1 and record 2 with no message, while 13 sets the same but also shows texts 546
    // and 547.
    const ResultRow& row = result.result == 14 && result.accepted ? kAcceptedRow : kResults[result.result];
    answer = row.screen;
    keep = row.keep;
    if (row.state >= 0) entity->state = row.state;
    ztrFilingStepHost* host = GetFilingHost();
    // Record 1 carries both the main return and the result's text, 2 just the main return, 3 just
    // the text. The entity receives the text for 1 and 3 even when there is no host.
    switch (row.record) {
      case 1:
        entity->SetStatusText(result.text);
        if (host != nullptr) host->SetStepRecord(0, 1, main, result.text);
        break;
      case 2:
        if (host != nullptr) host->SetStepRecord(0, 2, main, std::string());
        break;
      case 3:
        entity->SetStatusText(result.text);
        if (host != nullptr) host->SetStepRecord(0, 3, std::string(), result.text);
        break;
      default: break;
    }
    caption = row.caption;
    if (caption != 0) body = LibraryText(row.body) + (row.extra != 0 ? LibraryText(row.extra) : std::string());
  }
  if (caption == 0) return answer;
  // After a message a row with keep set holds its own screen, as 11 to 13 do with 10523. Otherwise
  // kind 1 goes on to 10523 and the rest to 10501. If ShowMessage returns -1, the answer chosen
  // above stands, which for kind 1 is 10501.
  if (ShowMessage(LibraryText(caption), body) != -1 && !keep) answer = result.kind == 1 ? 10523 : 10501;
  return answer;
}

// ---------------------------------------------------------------------------
std::string ztrFilingStepHost::GetReturnOfScreen(std::uint16_t id) {
  ztfDocument* document = ztrActiveTaxDocument();
  // The screens of the state return: 10528, 10531, 10533 and 10536.
  if (id == 10528 || id == 10531 || id == 10533 || id == 10536) return GetEFileStatusText(document);
  zafTargetList* targets = document != nullptr ? document->GetTargets() : nullptr;
  auto* navigation = targets != nullptr ? dynamic_cast<zrnTaxReturnNavigation*>(
                                              targets->FindTarget(zrnTaxReturnNavigation::kName))
                                        : nullptr;
  std::string main;
  // An empty name makes CreateScreenItem skip the switch.
  if (navigation != nullptr) (void)navigation->GetMainFormSetName(&main);  // no name: the current return stays
  return main;
}

ztrNavItem* ztrFilingStepHost::CreateScreenItem(zbsStatus* status, std::uint16_t id) {
  // The view normally comes here by the return's name, that return already
  // current; a screen shown otherwise makes its return current first.
  const std::string name = GetReturnOfScreen(id);
  const zbsStatus switched = name.empty() ? zbsStatus{0} : ztrFiling::SwitchToReturn(0, name);
  std::unique_ptr<ztrNavItem> item;
  zbsStatus made = 0;
  if (id == ztrFilingCheckStepCmd::kScreen) {
    item = zbs::New<ztrFilingCheckStepCmd>(&made, this, id);
  } else {
    ztrFilingServices* services = ztrGetFilingServices();
    if (services != nullptr) item.reset(services->CreateStepCommand(&made, this, id));
    // The plain step command is the fallback for a screen the services have no command for, or
    // when there are no services. It is not tried after an error, so that the error reaches the
    // caller.
    if (!item && made == 0) item = zbs::New<ztrStepCmd>(&made, this, id);
  }
  if (!item) {
    if (made != 0) *status = made;
    return nullptr;
  }
  // The unique_ptr frees the item when the switch failed, so no command is handed out for a return
  // that is not current. On success the caller takes ownership.
  if (switched != 0) return nullptr;
  return item.release();
}
