/*
 * Reads and writes the filing choices and the filer's details through field keys looked up in the
 * form-set definition's data blocks: a block gives a form key and a field key, the form is found
 * in the form set, and the value passes through a cell. VerifyFilingEligibility ties this together
 * by making the main return current, writing its boxes for the user's choice, running the filing
 * conditions on it and then, unless only the main return is filed, doing the same for the state
 * return. The document's current return is shared state: several functions move it and do not move
 * it back.
 */
#include "interviewui/navigation/ztrFilingReturn.h"

#include <cstdlib>
#include <memory>

#include "formlib/status.h"
#include "formlib/zfdFieldRefBlock.h"
#include "formlib/zfdFormDef.h"
#include "formlib/zfdTableBlock.h"
#include "formlib/zfdValueCell.h"
#include "formviews/ztfDocument.h"
#include "foundation/zbsList.h"
#include "interview/ztrEntities.h"
#include "interviewui/navigation/zrnTaxReturnNavigation.h"
#include "interviewui/navigation/ztrCmdBase.h"
#include "interviewui/resources/status.h"
#include "printing/jobs/zflPrintCheckJob.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/model/ztfFormSetQuery.h"
#include "shell/app/ztpBusyWindow.h"

namespace ztrFiling {

namespace {

// A null document, a missing target list and a target of another type all end in null, so callers
// need only one test. A non-null result also proves that the document is not null, and callers use
// the document after that test alone.
zrnTaxReturnNavigation* Navigation(ztfDocument* document) {
  zafTargetList* targets = document != nullptr ? document->GetTargets() : nullptr;
  return targets != nullptr ? dynamic_cast<zrnTaxReturnNavigation*>(targets->FindTarget(zrnTaxReturnNavigation::kName))
                            : nullptr;
}

// Release comes first because the cell cannot be touched once FreeValueCell has run. Every early
// return below relies on this deleter to give its cell back.
struct CellDeleter {
  void operator()(zfdValueCell* cell) const {
    cell->Release();
    FreeValueCell(cell);
  }
};
using Cell = std::unique_ptr<zfdValueCell, CellDeleter>;

// The field's cell (a blank one of its type when it holds nothing); null
// with the status when the form has no such field or cannot be read.
Cell ReadCell(zbsStatus* status, ztfForm* form, const zbsId8& key) {
  // The read has its own status, copied out only when it is an error, so a successful read cannot
  // wipe out an error the caller already holds.
  zbsStatus read = 0;
  Cell cell(form->GetValueCellByKey(&read, key, 0, true));
  if (read != 0) *status = read;
  return cell;
}

// The number a field holds, by its plain text (a check box: 1 when checked).
long NumberOf(const zfdValueCell& cell) {
  // A check box answers from its payload, with any non-zero payload counting as 1. Other types go
  // through text, where strtol stops at the first character that cannot belong to the number: "2A"
  // gives 2 and "A2" gives 0. A failed format gives 0 as well, so 0 does not prove that the field
  // holds a zero.
  if (cell.GetType() == zfd::kTypeCheck) return cell.GetPayload() != 0 ? 1 : 0;
  zbsString text;
  if (cell.Format(text, 3) != 0) return 0;
  return std::strtol(text.GetText(), nullptr, 10);
}

// Emptiness is judged by comparing with a newly initialised cell of the same type, so no per-type
// rule is needed here.
bool IsEmptyValue(const zfdValueCell& cell) {
  zfdValueCell blank;
  blank.Init(cell.GetType(), 0, 0);
  return cell.IsEqual(blank, 0) != 0;
}

// The field of a two-key block's keys in the form set, by its number.
long ReadKeyedNumber(zbsStatus* status, ztfFormSetBase* formSet, const zbsId8& form, const zbsId8& field) {
  // A result of 0 may mean a stored zero, a missing form or a failed read; only the status tells
  // them apart. The status must be 0 on entry, since an error already there also forces the answer
  // to 0.
  ztfForm* found = ztfFormSet::FindNamedForm(formSet, form);
  if (found == nullptr) {
    *status = zbs::kNotFound;
    return 0;
  }
  Cell cell = ReadCell(status, found, field);
  return cell != nullptr && *status == 0 ? NumberOf(*cell) : 0;
}

// The status window while the conditions run, when asked for.
std::unique_ptr<ztpBusyStatusWindow> OpenStatusWindow(bool show) {
  // Null covers both a window not asked for and one that could not be made. The creation status is
  // dropped, so the conditions still run without a window.
  if (!show) return nullptr;
  zbsStatus status = 0;
  auto window = zbs::New<ztpBusyStatusWindow>(&status, kIdsVerifying);
  if (window != nullptr) window->SetPosition(1);
  return window;
}

bool RunConditions(ztfFormSetBase* formSet, bool showProgress, const Progress& progress) {
  zflFilingCheckJob job(formSet);
  std::unique_ptr<ztpBusyStatusWindow> window = OpenStatusWindow(showProgress);
  // Calling an empty std::function throws, so a caller without a progress callback gets one that
  // does nothing.
  const bool passed = job.VerifyFilingConditions(progress ? progress : Progress([](std::uint32_t, std::uint32_t) {}));
  if (window != nullptr) window->Close();
  return passed;
}

}  // namespace

// The status comes in by value and goes out as the result, so calls can be chained and an earlier
// error passes straight through. When the named return is already current the answer is 0 and the
// interview mode is left as it is.
zbsStatus SwitchToReturn(zbsStatus status, const std::string& name) {
  if (status != 0) return status;
  ztfDocument* document = ztrActiveTaxDocument();
  if (document == nullptr) return ztr::kNoDocument;
  ztfFormSetBase* current = document->GetFormSet();
  if (current != nullptr && name == current->GetName()) return 0;
  zrnTaxReturnNavigation* navigation = Navigation(document);
  if (navigation == nullptr) return ztr::kNoDocument;
  (void)navigation->GoToReturn(&status, name, true);
  // The mode is set only after a successful move; a failed one reports its own status and leaves
  // the mode alone.
  if (status == 0) status = SetInterviewModeValue(1, document);
  return status;
}

// This is more than a lookup: when another return is current, the document is moved to the main
// one and stays there. Repeated calls are cheap, because a matching name answers the current form
// set without navigating.
ztfFormSetBase* GetMainReturnForFiling() {
  ztfDocument* document = ztrActiveTaxDocument();
  zrnTaxReturnNavigation* navigation = Navigation(document);
  if (navigation == nullptr) return nullptr;
  std::string main;
  if (navigation->GetMainFormSetName(&main) != 0) return nullptr;
  ztfFormSetBase* current = document->GetFormSet();
  if (current != nullptr && main == current->GetName()) return current;
  zbsStatus status = 0;
  ztfFormSetBase* formSet = navigation->GoToReturn(&status, main, true);
  return status == 0 ? formSet : nullptr;
}

// Asking for the definition can also change the current return, through GetMainReturnForFiling.
// Null does not tell a missing main return from one that is not federal; the callers here report
// both as kFormNotFound.
zfdFormDefSet* GetFederalDefinition() {
  zfdFormDefSet* definition = ztfFormSet::DefinitionOf(GetMainReturnForFiling());
  return definition != nullptr && definition->HasFlag(ztr::kFederalFlag) ? definition : nullptr;
}

// The output is cleared before the status test, so no early return can leave a caller with old
// text. The form to read is not passed in: its name is the first identifier of the main form
// block.
void ReadFederalField(zbsStatus* status, const zbsId8& key, std::string* out) {
  out->clear();
  if (*status != 0) return;
  zfdFormDefSet* definition = GetFederalDefinition();
  if (definition == nullptr) {
    *status = zfd::kFormNotFound;
    return;
  }
  zfdTextBlock main(definition, kMainFormBlock);
  if (zbsStatus opened = main.Open(); opened != 0) {
    *status = opened;
    return;
  }
  const zbsId8 formName = main.GetId(0);
  (void)main.Close();  // the name is read
  // GetFederalDefinition has already made the main return current, so this second call normally
  // only compares names.
  ztfForm* form = ztfFormSet::FindNamedForm(GetMainReturnForFiling(), formName);
  if (form == nullptr) {
    *status = zfd::kFormNotFound;
    return;
  }
  // The lookup status stays local: a key the form does not know gives empty text with the caller's
  // status still 0, unlike a missing form, which is an error.
  zbsStatus found = 0;
  if (form->FindFieldNumber(key, &found) == 0 || found != 0) return;  // no such field: no text
  Cell cell = ReadCell(status, form, key);
  if (cell == nullptr || *status != 0) return;
  zbsString text;
  if (zbsStatus formatted = cell->Format(text, 1); formatted != 0) {
    *status = formatted;
    return;
  }
  *out = text.GetText();
}

namespace {
// The federal field named by text n of block 4100.
void ReadNamedField(zbsStatus* status, std::uint16_t n, std::string* out) {
  // Works in two steps: the texts block turns the number into a field key, then ReadFederalField
  // finds the definition again and reads that key from the main form.
  out->clear();
  if (*status != 0) return;
  zfdFormDefSet* definition = GetFederalDefinition();
  if (definition == nullptr) {
    *status = zfd::kFormNotFound;
    return;
  }
  zfdFormSetTextsBlock texts(definition);
  if (zbsStatus opened = texts.Open(); opened != 0) {
    *status = opened;
    return;
  }
  const zbsId8 key = texts.GetIdentifier(n);
  (void)texts.Close();  // the key is read
  ReadFederalField(status, key, out);
}
}  // namespace

void ReadFilerIdentifier(zbsStatus* status, std::string* out) { ReadNamedField(status, kIdentifierText, out); }

// One status test after the three reads is enough, because ReadNamedField does nothing but clear
// its output once an error is set. On failure the name stays empty instead of being built from the
// parts that were read.
void ReadFilerName(zbsStatus* status, std::string* out) {
  out->clear();
  std::string first;
  std::string last;
  std::string middle;
  ReadNamedField(status, kFirstNameText, &first);
  ReadNamedField(status, kLastNameText, &last);
  ReadNamedField(status, kMiddleInitialText, &middle);
  if (*status != 0) return;
  *out = first + " ";
  if (!middle.empty()) *out += middle + ". ";
  *out += last;
}

// Reads the return that is current in the active document, which need not be the main one. False
// with status 0 means an empty field, so callers must look at the status to recognise a failure.
bool GetFilingCheckFieldText(zbsStatus* status, std::string* text) {
  *text = "0";
  if (*status != 0) return false;
  ztfDocument* document = ztrActiveTaxDocument();
  ztfFormSetBase* formSet = document != nullptr ? document->GetFormSet() : nullptr;
  zfdFormDefSet* definition = ztfFormSet::DefinitionOf(formSet);
  if (definition == nullptr) {
    *status = ztr::kNoDocument;
    return false;
  }
  zfdFieldRefBlock block(definition, kFilingMethodBlock);
  zbsId8 formKey;
  zbsId8 fieldKey;
  if (zbsStatus read = block.GetFirstKey(&formKey); read != 0) {
    *status = read;
    return false;
  }
  if (zbsStatus read = block.GetSecondKey(&fieldKey); read != 0) {
    *status = read;
    return false;
  }
  auto* set = dynamic_cast<ztfFormSet*>(formSet);
  ztfForm* form = ztfFormSet::FindNamedForm(formSet, formKey);
  // A form not yet in the set is created so that its field can be read, which means that this read
  // can add a form. Only a ztfFormSet can do so; for another kind of set, or when creation fails,
  // the null form is reported as kNoPart.
  if (form == nullptr && set != nullptr) {
    zbsStatus made = 0;
    form = ztfForm::AsForm(dynamic_cast<ztfFormBase*>(set->CreateNamedForm(&made, formKey, 0, 0)));
  }
  if (form == nullptr) {
    *status = ztr::kNoPart;
    return false;
  }
  Cell cell = ReadCell(status, form, fieldKey);
  if (cell == nullptr || *status != 0 || IsEmptyValue(*cell)) return false;
  zbsString formatted;
  if (zbsStatus made = cell->Format(formatted, 1); made != 0) {
    *status = made;
    return false;
  }
  *text = formatted.GetText();
  return true;
}

void SetFilingCheckField(zbsStatus* status, ztfFormSetBase* formSet, const zbsId8& form, const zbsId8& field,
                         bool value) {
  if (*status != 0) return;
  WriteFilingField(status, formSet, form, field, value);
}

// Two returns may be involved: the filing method is read from the active document's current
// return, the choice from the form set passed in.
int GetFilingChoice(zbsStatus* status, ztfFormSetBase* formSet) {
  std::string text;
  if (!GetFilingCheckFieldText(status, &text) || *status != 0) return 0;
  zfdFormDefSet* definition = ztfFormSet::DefinitionOf(formSet);
  if (definition == nullptr) return 3;
  ztfFormSetQuery query(definition);
  zbsId8 formKey;
  zbsId8 fieldKey;
  zbsStatus looked = 0;
  // This lookup answers non-zero when it finds the keys, and reports errors separately in its
  // status.
  if (query.GetKeys4186(&looked, &formKey, &fieldKey) == 0 || looked != 0) {
    if (looked != zfd::kNoBlock) *status = looked;  // a missing block is no error
    return 3;
  }
  // A separate status keeps a failed read out of the caller's: the answer is then 3 with no error.
  // Stored values 1 and 2 come back unchanged, while 0 or 7, for example, becomes 3.
  zbsStatus read = 0;
  const long value = ReadKeyedNumber(&read, formSet, formKey, fieldKey);
  if (read != 0) return 3;
  return value == 1 ? 1 : value == 2 ? 2 : 3;
}

bool IsFilingBoxChecked(ztfFormSetBase* formSet) {
  zfdFormDefSet* definition = ztfFormSet::DefinitionOf(formSet);
  if (definition == nullptr) return false;
  ztfFormSetQuery query(definition);
  zbsId8 formKey;
  zbsId8 fieldKey;
  // Here 0 means success, the reverse of GetKeys4180, GetKeys4186 and GetKeys4189, whose non-zero
  // answer means the keys were found.
  if (query.GetKeys4178(&formKey, &fieldKey) != 0) return false;
  zbsStatus read = 0;
  // The order matters: the left side fills in the read status that the right side then tests.
  return ReadKeyedNumber(&read, formSet, formKey, fieldKey) != 0 && read == 0;
}

bool SetStateFilingCode(const std::string& stateName, ztfFormSetBase* mainFormSet) {
  zfdFormDefSet* definition = ztfFormSet::DefinitionOf(mainFormSet);
  if (definition == nullptr) return false;
  ztfFormSetQuery query(definition);
  zbsList entries;
  std::string code;
  bool listed = false;
  // Each entry pairs a name in text 2 with a code in text 1. The comparison is exact, including
  // case, and the first match ends the loop.
  if (query.ReadEntries4252(&entries) == 0) {
    for (int i = 0; i < entries.GetCount() && !listed; ++i) {
      auto* entry = static_cast<ztfThreeTextEntry*>(entries.GetAt(i));
      if (stateName == entry->GetText(2).GetText()) {
        code = entry->GetText(1).GetText();
        listed = true;
      }
    }
  }
  // The entries are deleted before either outcome returns; the code survives because it was copied
  // into a string.
  entries.DeleteAll();
  if (!listed) return false;
  zbsId8 formKey;
  zbsId8 fieldKey;
  zbsStatus looked = 0;
  if (query.GetKeys4189(&looked, &formKey, &fieldKey) == 0 || looked != 0) return false;
  ztfForm* form = ztfFormSet::FindNamedForm(mainFormSet, formKey);
  // From a successful lock down to Unlock there must be no return, or the form would stay locked.
  // Failures on the way therefore just leave stored false.
  if (form == nullptr || form->Lock() != 0) return false;
  bool stored = false;
  zbsStatus status = 0;
  const std::uint16_t number = form->FindFieldNumber(fieldKey, &status);
  const std::uint8_t type = number != 0 && status == 0 ? form->GetFieldType(&status, number) : 0;
  // A null cell stands for an unknown field, an unreadable type lookup or a failed allocation, so
  // the single test below covers them.
  Cell cell(number != 0 && status == 0 ? AllocValueCell() : nullptr);
  if (cell != nullptr) {
    cell->Init(type, 0, 0);
    // The code is parsed as the field's own type before it is stored. If parsing fails the smart
    // pointer still frees the cell; release() runs only once parsing has worked, and from then on
    // this function no longer frees it.
    zbsString text;
    if (text.SetText(code.c_str()) == 0 && cell->ParseText(type, text, zfd::kDefaultHeap) == 0)
      stored = SetFieldValueIfChanged(form, fieldKey, cell.release()) == 0;
  }
  (void)form->Unlock();  // the lock taken above is held
  return stored;
}

// The answer is a screen, not a verdict: defaultScreen comes back for success and for errors
// alike, so callers must also test the status. When a state return is involved, it is left as the
// current return.
std::uint16_t VerifyFilingEligibility(zbsStatus* status, std::uint16_t defaultScreen, bool showProgress,
                                      const Progress& progress) {
  if (*status != 0) return defaultScreen;
  ztfDocument* document = ztrActiveTaxDocument();
  zrnTaxReturnNavigation* navigation = Navigation(document);
  if (navigation == nullptr) {
    *status = ztr::kNoDocument;
    return defaultScreen;
  }
  std::string main;
  if ((*status = navigation->GetMainFormSetName(&main)) != 0) return defaultScreen;
  ztfFormSetBase* mainSet = document->GetFormSet();
  // Navigation is skipped when the main return is already current. The boxes below must be written
  // there, whichever return the user was on.
  if (mainSet == nullptr || main != mainSet->GetName()) mainSet = navigation->GoToReturn(status, main, true);
  if (*status != 0 || mainSet == nullptr) return defaultScreen;
  zfdFormDefSet* definition = ztfFormSet::DefinitionOf(mainSet);
  if (definition == nullptr) return defaultScreen;
  zbsId8 form1;
  zbsId8 field1;
  zbsStatus looked = 0;
  (void)ztfFormSetQuery(definition).GetKeys4180(&looked, &form1, &field1);  // a missing box is not set
  zbsId8 form2;
  zbsId8 field2;
  {
    zfdTextBlock second(definition, kSecondFilingBoxBlock);
    if (second.Open() == 0) {
      form2 = second.GetId(0);
      field2 = second.GetId(1);
      (void)second.Close();  // the keys are read
    }
  }
  const std::int32_t choice = GetEFileState(document);
  const std::string stateName = GetEFileStatusText(document);
  // Choice 1 files the main return, 2 the state return alone, and 3 both. Choice 2 also clears the
  // main box, so a mark from an earlier choice does not remain. The boxes are written before the
  // conditions run, so the check sees the current choice.
  switch (choice) {
    case 1: WriteFilingField(status, mainSet, form1, field1, true); break;
    case 2:
      WriteFilingField(status, mainSet, form1, field1, false);
      WriteFilingField(status, mainSet, form2, field2, true);
      if (*status == 0) (void)SetStateFilingCode(stateName, mainSet);  // an unlisted state keeps its code
      break;
    case 3:
      WriteFilingField(status, mainSet, form1, field1, true);
      WriteFilingField(status, mainSet, form2, field2, true);
      if (*status == 0) (void)SetStateFilingCode(stateName, mainSet);  // an unlisted state keeps its code
      break;
    default: break;
  }
  if (*status != 0) return defaultScreen;
  // The main return is checked for a state-only filing too, and only the refusal screen differs:
  // choice 2 gives 10522, the others 10520.
  if (!RunConditions(mainSet, showProgress, progress)) return choice == 2 ? kStateOnlyRefused : kMainRefused;
  if (choice == 1) return defaultScreen;
  // A failed move is kept out of the caller's status, because it is answered with the
  // kStateMissing screen instead. An empty state name takes the same path without navigating.
  zbsStatus moved = 0;
  ztfFormSetBase* state = stateName.empty() ? nullptr : navigation->GoToReturn(&moved, stateName, true);
  if (moved != 0 || state == nullptr) return kStateMissing;
  zfdFormDefSet* stateDefinition = ztfFormSet::DefinitionOf(state);
  if (stateDefinition != nullptr) {
    zbsId8 form;
    zbsId8 field;
    zbsStatus read = 0;
    // The state return's box comes from its own definition, not from the keys used for the main
    // return. Without such a block nothing is written, but the conditions still run.
    if (ztfFormSetQuery(stateDefinition).GetKeys4180(&read, &form, &field) != 0 && read == 0)
      WriteFilingField(status, state, form, field, true);
  }
  if (*status != 0) return defaultScreen;
  return RunConditions(state, showProgress, progress) ? defaultScreen : kStateRefused;
}

}  // namespace ztrFiling
