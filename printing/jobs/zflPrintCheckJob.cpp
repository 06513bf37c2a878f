#include "printing/jobs/zflPrintCheckJob.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "calc/ztfConditionSet.h"
#include "formlib/status.h"
#include "formlib/zfdFormDef.h"
#include "formlib/zfdTableBlock.h"
#include "formlib/zfdValueCell.h"
#include "formviews/ztfDocument.h"
#include "interview/ztrEntities.h"
#include "foundation/zbsFileStream.h"
#include "printing/jobs/status.h"
#include "returnmodel/model/ztfField.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/model/ztfFormSetQuery.h"
#include "returnmodel/text/ztfItemNode.h"
#include "returnmodel/model/ztfTaxReturn.h"
#include "shell/app/ztfApp.h"
#include "shell/app/ztfIdleCalc.h"
#include "shell/app/ztpEntryTable.h"

namespace {

void WaitQuietly(zbsStatus* status, std::uint16_t threshold) {
  ztfApp* app = GetTaxApp();
  if (app == nullptr || app->GetCalcQueue() == nullptr || app->GetCalcQueue()->CountPending(nullptr) == 0) return;
  CalcBusyWait(status, threshold, kIdsCompletingCalculations, kBusyWaitMinimumMs);
}

// The directory for temporary files: $TMPDIR, else /tmp.
std::string TempDirectory() {
  const char* dir = std::getenv("TMPDIR");
  std::string out = dir != nullptr && *dir != '\0' ? dir : "/tmp";
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

}  // namespace

// ---------------------------------------------------------------------------
zflPrintCheckJob::zflPrintCheckJob(ztfFormSetBase* formSet, std::int32_t value)
    : m_formSet(formSet), m_value(value) {}

zflPrintCheckJob::~zflPrintCheckJob() { RemoveTempFile(); }

void zflPrintCheckJob::RemoveTempFile() {
  if (m_tempFile.empty()) return;
  (void)::unlink(m_tempFile.c_str());  // gone already is as good
  m_tempFile.clear();
}

bool zflPrintCheckJob::RunErrorCheck() {
  zbsStatus wait = 0;
  WaitQuietly(&wait, kBusyWaitThreshold);
  ztfApp* app = GetTaxApp();
  ztpEntryTable* table = app != nullptr ? app->GetEntryTable() : nullptr;
  if (table == nullptr) return m_status == 0;
  if (table->CountWithin(m_formSet) != 0) m_status = zfl::jobs::kReturnHasErrors;
  return m_status == 0;
}

zbsStatus zflPrintCheckJob::WriteReturnToTempFile(ztfDocument* document, std::string* receiver) {
  zbsStatus status = 0;
  WaitQuietly(&status, 0xFFFF);
  status = 0;
  if (document == nullptr || document->GetTaxReturn() == nullptr) return zbs::kBadArgument;
  // A new file of a unique name, readable and writable by its owner only.
  std::string pattern = TempDirectory() + "/CVXXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return zbs::kOpenRefused;
  (void)::fchmod(fd, S_IRUSR | S_IWUSR);
  ::close(fd);
  RemoveTempFile();
  m_tempFile = name.data();
  if (receiver != nullptr) *receiver = m_tempFile;
  {
    zbsOutFileStream out(&status, m_tempFile.c_str(), zbsStream::kText | zbsStream::kOutput, zbsFile::kCreate);
    if (status == 0) status = document->GetTaxReturn()->WriteTextAll(&out, 0, 0);
    if (status == 0) status = out.Flush();
  }
  return status;
}

// ---------------------------------------------------------------------------
zflHardCopyChecker::zflHardCopyChecker(ztfFormSetBase* formSet, bool keep)
    : zflPrintCheckJob(formSet, 1), m_keep(keep) {
  if (m_keep) {
    zbsStatus status = 0;
    SaveFilingFields(&status);
    SetStatus(status);
  }
}

zflHardCopyChecker::~zflHardCopyChecker() {
  if (m_keep) {
    zbsStatus status = 0;
    RestoreFilingFields(&status);
  }
}

zflFilingField zflHardCopyChecker::GetFilingField(int index, zbsStatus* status) const {
  zflFilingField out;
  zfdFormDefSet* definition = ztfFormSet::DefinitionOf(GetFormSet());
  if (definition == nullptr) return out;
  if (index == 0) {
    // The field the definition's lookup names (its key pair of block 4180);
    // a definition without one has no such field.
    ztfFormSetQuery query(definition);
    zbsStatus looked = 0;
    if (query.GetKeys4180(&looked, &out.form, &out.field) == 0) {
      if (looked != zfd::kNoBlock && status != nullptr) *status = looked;
      return zflFilingField{};
    }
  } else if (index == 1) {
    if ((definition->GetFlags() & kZflSecondFilingField) == 0) return out;
    zfdTextBlock block(definition, kZflFilingFieldBlock);
    if (block.Open() != 0) return out;
    out.form = block.GetId(0);
    out.field = block.GetId(1);
    (void)block.Close();  // the names are read
  } else {
    zfdTextBlock main(definition, kMainFormBlock);
    if (main.Open() != 0) return out;
    out.form = main.GetId(0);
    (void)main.Close();  // giving back a block only read cannot fail
    zfdTextBlock keys(definition, kZflFilingKeyBlock);
    if (keys.Open() != 0) return out;
    out.field = keys.GetId(kZflFilingKeyRecord);
    (void)keys.Close();  // as above
  }
  out.present = !out.form.IsBlank() && !out.field.IsBlank();
  return out;
}

void zflHardCopyChecker::SaveFilingFields(zbsStatus* status) {
  for (int i = 0; i < 3 && *status == 0; ++i) {
    const zflFilingField field = GetFilingField(i, status);
    if (*status != 0) return;  // the lookup failed: nothing further is saved
    if (!field.present) continue;
    ztfForm* form = ztfFormSet::FindNamedForm(GetFormSet(), field.form);
    if (form == nullptr) continue;  // a missing form keeps nothing and fails nothing
    if ((*status = form->Lock()) != 0) return;
    zbsStatus found = 0;
    const ztfField* entry = form->FindField(&found, field.field, 0, false);
    m_values[i] = entry != nullptr && (entry->GetFlags() & 1) != 0
                      ? static_cast<std::int32_t>(entry->GetValue().GetPayload())
                      : 0;
    const zbsStatus unlocked = form->Unlock();
    if (found != 0 && found != zfd::kFieldNotFound) {
      *status = found;
      return;
    }
    if ((*status = unlocked) != 0) return;
    m_saved[i] = found == 0;
    m_absent[i] = found == zfd::kFieldNotFound;
  }
}

void zflHardCopyChecker::RestoreFilingFields(zbsStatus* status) {
  // Fields never cleared hold what they held: writing them back would give
  // a box without entry an entry of 0, which the status check then leaves
  // unmarked.
  if (!m_cleared) return;
  for (int i = 0; i < 3; ++i) {
    if (!m_saved[i] && !m_absent[i]) continue;  // a field never saved keeps the user's choice
    const zflFilingField field = GetFilingField(i, status);
    // A box that had no entry gets none: the "0" the print put there is
    // taken out again, so the status check can still mark it.
    if (m_absent[i]) ClearFilingEntry(status, GetFormSet(), field.form, field.field);
    else WriteFilingField(status, GetFormSet(), field.form, field.field, m_values[i] != 0);
  }
}

void zflHardCopyChecker::ClearFilingFields(zbsStatus* status) {
  m_cleared = true;
  for (int i = 0; i < 3; ++i) {
    const zflFilingField field = GetFilingField(i, status);
    if (field.present) WriteFilingField(status, GetFormSet(), field.form, field.field, false);
  }
}

bool zflHardCopyChecker::IsFiledElectronically() const {
  ztfFormSetBase* formSet = GetFormSet();
  zfdFormDefSet* definition = ztfFormSet::DefinitionOf(formSet);
  if (definition == nullptr) return false;
  zbsId8 formKey, fieldKey;
  zbsStatus looked = 0;
  if (ztfFormSetQuery(definition).GetKeys4181(&looked, &formKey, &fieldKey) != 0 && looked == 0) {
    if (ztfForm* form = ztfFormSet::FindNamedForm(formSet, formKey)) {
      zbsStatus read = 0;
      if (zfdValueCell* cell = form->GetValueCellByKey(&read, fieldKey, 0, false)) {
        zfdValueCell blank;
        blank.Init(cell->GetType(), 0, 0);
        const bool entered = read == 0 && cell->IsEqual(blank, 0) == 0;
        cell->Release();
        FreeValueCell(cell);
        if (entered) return true;
      }
    }
  }
  ztrEntityServices* services = ztrGetEntityServices();
  if (services == nullptr || formSet->GetReturn() == nullptr) return false;
  zbsStatus status = 0;
  const std::int32_t state = services->FindEFileReply(&status, formSet->GetReturn(), definition->GetName());
  return status == 0 && state >= 1 && state <= 3;
}

void zflHardCopyChecker::PrepareForRecords(zbsStatus* status) {
  if (!IsFiledElectronically()) ClearFilingFields(status);
}

bool zflHardCopyChecker::CheckEligibility() {
  zbsStatus status = 0;
  ClearFilingFields(&status);
  if (status != 0) {
    SetStatus(status);
    return false;
  }
  (void)RunErrorCheck();
  return true;
}

// ---------------------------------------------------------------------------
zflFilingCheckJob::zflFilingCheckJob(ztfFormSetBase* formSet) : zflPrintCheckJob(formSet, 1) {}

bool zflFilingCheckJob::VerifyFilingConditions(const std::function<void(std::uint32_t, std::uint32_t)>& progress) {
  if (!RunErrorCheck()) return false;
  ztfFormSetBase* formSet = GetFormSet();
  zfdFormDefSet* definition = ztfFormSet::DefinitionOf(formSet);
  if (definition == nullptr) return false;
  // The conditions run with the job's form set current in the entry table,
  // and the table's own form set comes back on every path.
  ztfApp* app = GetTaxApp();
  ztpEntryTable* table = app != nullptr ? app->GetEntryTable() : nullptr;
  ztfFormSetBase* previous = table != nullptr ? table->SetFilter(formSet) : nullptr;
  auto restore = [&] {
    if (table != nullptr) (void)table->SetFilter(previous);
  };
  zbsStatus status = 0;
  auto conditions = zbs::New<ztfConditionSet>(&status, &status, formSet, definition, formSet, nullptr);
  if (conditions == nullptr || status != 0) {
    restore();
    return false;
  }
  const std::uint16_t count = conditions->GetCount();
  if (progress) progress(0, count);
  for (std::uint16_t i = 0; i < count; ++i) {
    std::unique_ptr<ztfConditionNode> node = conditions->CreateNode(&status, i);
    if (node == nullptr || status != 0) {
      restore();
      return false;
    }
    if (node->GetCount(2) != 0) (void)node->Evaluate(&status, true);
    if (status != 0 || node->IsFlagged(2, true)) {
      restore();
      return false;
    }
    if (progress) progress(static_cast<std::uint32_t>(i) + 1, count);
  }
  restore();
  return true;
}

bool EFileStatusCheck::CanFile(zbsStatus* status) {
  if (*status != 0) return false;
  zfdFormDefSet* definition = ztfFormSet::DefinitionOf(m_formSet);
  if (definition == nullptr) {
    *status = zfl::jobs::kCheckNotRun;
    return false;
  }
  // The definition's filing check is its key pair of block 4180: a
  // definition passes when the check runs and answers that it has one. A
  // block that cannot be read means the check cannot run; a definition
  // without the block refuses filing.
  zbsStatus checked = 0;
  const std::uint16_t passes = ztfFormSetQuery(definition).HasKeyPair4180(&checked);
  if (checked == zbs::kNoMemory) {
    *status = zbs::kNoMemory;
  } else if (checked != 0) {
    *status = zfl::jobs::kCheckNotRun;
  } else if (passes == 0) {
    *status = zfl::jobs::kCannotFile;
  }
  return *status == 0;
}

// ---------------------------------------------------------------------------
namespace {

// Copy 0 of the form that holds a filing box, made when the form set lacks
// it and its definition has both the form and the field: a box marked
// before its form was opened (Form 8453-OL, which the filing check marks
// and the status check fills) is on the form when it shows. Null when the
// definition lacks either, or with the status when the form cannot be
// made.
ztfForm* MakeFilingForm(zbsStatus* status, ztfFormSetBase* formSet, const zbsId8& formName, const zbsId8& field) {
  auto* set = dynamic_cast<ztfFormSet*>(formSet);
  zfdFormDefSet* definition = ztfFormSet::DefinitionOf(formSet);
  zfdFormDef* formDefinition = definition != nullptr && !formName.IsBlank() ? definition->Find(formName) : nullptr;
  if (set == nullptr || formDefinition == nullptr || formDefinition->Lock() != 0) return nullptr;
  const bool hasField = formDefinition->FindFieldIndex(field) != 0;
  (void)formDefinition->Unlock();  // the lock taken above is held, so its release succeeds
  if (!hasField) return nullptr;
  ztfFormSetMember* made = set->CreateNamedForm(status, formName, 0, 1);
  if (made == nullptr && *status == 0) *status = zfd::kFormNotFound;
  return *status == 0 ? ztfForm::AsForm(dynamic_cast<ztfFormBase*>(made)) : nullptr;
}

}  // namespace

void WriteFilingField(zbsStatus* status, ztfFormSetBase* formSet, const zbsId8& formName, const zbsId8& field,
                      bool flag) {
  if (*status != 0) return;
  ztfForm* form = ztfFormSet::FindNamedForm(formSet, formName);
  // A box cleared on a form the return lacks stays without form; a box
  // marked makes its form.
  if (form == nullptr && flag) form = MakeFilingForm(status, formSet, formName, field);
  if (form == nullptr) return;
  // A field the form does not have stays unwritten.
  zbsStatus found = 0;
  const std::uint16_t number = form->FindFieldNumber(field, &found);
  if (number == 0 || found != 0) return;
  // The mark in the box's own kind: a check box takes it as checked, a
  // number box as 1 (the store refuses a value of another kind).
  zbsStatus typed = 0;
  std::uint8_t type = form->GetFieldType(&typed, number);
  if (typed != 0 || type == zfd::kTypeNone) type = zfd::kTypeCheck;
  zfdValueCell* cell = AllocValueCell();
  if (cell == nullptr) {
    *status = zbs::kNoMemory;
    return;
  }
  zbsString text;
  if (text.SetText(flag ? "1" : "0") != 0) {
    FreeValueCell(cell);
    *status = zbs::kNoMemory;
    return;
  }
  cell->InitFromText(status, type, text, 0);
  if (*status != 0) {
    cell->Release();
    FreeValueCell(cell);
    return;
  }
  *status = SetFieldValueIfChanged(form, field, cell);
}

void ClearFilingEntry(zbsStatus* status, ztfFormSetBase* formSet, const zbsId8& formName, const zbsId8& field) {
  if (*status != 0) return;
  ztfForm* form = ztfFormSet::FindNamedForm(formSet, formName);
  if (form == nullptr) return;
  zbsStatus found = 0;
  const std::uint16_t number = form->FindFieldNumber(field, &found);
  if (number == 0 || found != 0) return;
  zbsStatus read = 0;
  zfdValueCell* stored = form->GetFieldCell(&read, number, 0, false);
  if (stored == nullptr) return;  // no entry: nothing to take out
  stored->Release();
  FreeValueCell(stored);
  *status = form->StoreValue(number, "");
}

bool CompareValueCells(const zfdValueCell* a, const zfdValueCell* b) {
  if (a == nullptr || b == nullptr) return a == b;
  return a->IsEqual(*b, 0) != 0;
}

zbsStatus SetFieldValueIfChanged(ztfFormBase* base, const zbsId8& field, zfdValueCell* cell) {
  ztfForm* form = ztfForm::AsForm(base);
  auto drop = [cell] {
    if (cell == nullptr) return;
    cell->Release();
    FreeValueCell(cell);
  };
  if (form == nullptr) {
    drop();
    return zbs::kBadArgument;
  }
  zbsStatus status = 0;
  const std::uint16_t number = form->FindFieldNumber(field, &status);
  if (status != 0 || number == 0) {
    drop();
    return status != 0 ? status : zbsStatus{zbs::kNotFound};
  }
  zfdValueCell* stored = form->GetFieldCell(&status, number, 0, false);
  status = 0;
  const bool same = CompareValueCells(stored, cell);
  if (stored != nullptr) {
    stored->Release();
    FreeValueCell(stored);
  }
  if (same) {
    drop();
    return 0;
  }
  return form->SetFieldValue(number, 0, cell);
}
