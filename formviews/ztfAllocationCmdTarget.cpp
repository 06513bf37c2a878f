/*
 * Lets the user give a field the letter T, S or J, or split its amount into a child statement
 * form. Block 2155 of a form definition tells which form and field hold the letter, and block 2150
 * names the statement form. Commands start from the document's active form, field and row through
 * GetActivePosition, and the update handlers test that same position before enabling.
 * ztfRegisterAllocationTarget adds or removes the target according to the form set at the time of
 * the call.
 */
#include "formviews/ztfAllocationCmdTarget.h"

#include <algorithm>
#include <new>

#include "formlib/status.h"
#include "formlib/zfdBlockItem.h"
#include "formlib/zfdDefinitionRecords.h"
#include "formlib/zfdFormDef.h"
#include "formlib/zfdTableBlock.h"
#include "formviews/ztfDocument.h"
#include "foundation/alloc.h"
#include "platform/afx/afxCmdTarget.h"
#include "returnmodel/model/ztfField.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"
#include "shell/framework/zafIniSetting.h"
#include "shell/framework/zafMessageBox.h"
#include "shell/framework/zafResString.h"

namespace {

// Value types of amounts.
bool IsAmountType(std::uint8_t type) { return type == 10 || type == 11 || type == 12; }

// Four eight-character names: a record of block 2155 after its key.
class AllocationRecordItem : public zfdBlockItem {
 public:
  std::uint32_t GetSize() const override { return 4 * zbsId8::kSize; }
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override {
    // With names of eight characters the four start at bytes 0, 8, 16 and 24. When Accept refuses
    // the bytes, the record stays as it was.
    if (!Accept(address, end, 4 * zbsId8::kSize)) return;
    m_record.firstForm.SetBytes(address);
    m_record.firstField.SetBytes(address + zbsId8::kSize);
    m_record.secondForm.SetBytes(address + 2 * zbsId8::kSize);
    m_record.secondField.SetBytes(address + 3 * zbsId8::kSize);
  }
  const ztfAllocationRecord& Get() const { return m_record; }

 private:
  ztfAllocationRecord m_record;
};

// The form name of a field's record in block 2150 (a name and a key).
class LinkItem : public zfdBlockItem {
 public:
  std::uint32_t GetSize() const override { return 2 * zbsId8::kSize; }
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override {
    if (Accept(address, end, 2 * zbsId8::kSize)) m_name.SetBytes(address);
  }
  const zbsId8& GetName() const { return m_name; }

 private:
  zbsId8 m_name;
};

// The value type and allocation permission of the field's record, read
// under the definition's lock; false when the field has none.
struct FieldFacts {
  std::uint8_t type = 0;
  bool allowsAllocation = false;
};
// The early returns all come before the lock is held, so only the path that took it releases it.
// The facts are copied out under the lock, and callers need no lock of their own.
bool ReadFieldRecord(ztfForm* form, std::uint16_t field, FieldFacts* out) {
  if (!form || !form->GetDefinition() || form->LockDefinition() != 0) return false;
  const zfdFieldRecordView record = form->GetDefinition()->GetFieldView(field);
  out->type = record.GetValueType();
  out->allowsAllocation = record.AllowsAllocation();
  (void)form->UnlockDefinition();  // the lock above succeeded
  return record.IsPresent();
}

ztfFormBase* FindFormNamed(ztfFormSetBase* set, const zbsId8& name) {
  // A default name stands for no form, so an unused half of an allocation record is not searched
  // for.
  if (!set || name == zbsId8()) return nullptr;
  return ztfForm::AsForm(set->FindFormByName(name));
}

}  // namespace

zbsStatus ztfReadAllocationRecord(zfdFormDef* definition, std::uint16_t field, ztfAllocationRecord* record) {
  if (!definition) return zfd::kNotFound;
  zfdWordKeyedBlock block(definition, kZtfAllocationBlock);
  zbsStatus status = block.Open();
  if (status != 0) return status;
  AllocationRecordItem item;
  status = block.FindByWord(field, item);
  // The caller's record is written only on success; on a failure it keeps what it held.
  if (status == 0) *record = item.Get();
  (void)block.Close();  // closing after a read loses nothing
  return status;
}

bool ztfHasAllocationRecords(ztfFormSetBase* set) {
  zfdFormDefSet* definitions = set ? set->GetFormDefinition() : nullptr;
  if (!definitions) return false;
  for (std::uint16_t i = 0; i < definitions->GetFormCount(); ++i) {
    zfdWordKeyedBlock block(definitions->GetForm(i), kZtfAllocationBlock);
    // A form whose block cannot be opened counts as having no records, and the search goes on with
    // the next form.
    if (block.Open() != 0) continue;
    const bool any = block.GetRecordCount() > 0;
    (void)block.Close();  // closing after a look loses nothing
    if (any) return true;
  }
  return false;
}

zbsStatus ztfRegisterAllocationTarget(ztfDocument* document) {
  zafTargetList* targets = document ? document->GetTargets() : nullptr;
  if (!targets) return zbs::kOk;
  // Four cases follow: present and wanted changes nothing, present and unwanted removes the
  // target, absent and wanted adds it, absent and unwanted changes nothing. Repeated calls
  // therefore do not add a second target.
  const bool wanted = ztfHasAllocationRecords(document->GetFormSet());
  const bool present = targets->FindTarget(ztfAllocationCmdTarget::kName) != nullptr;
  if (present && !wanted) (void)targets->RemoveTarget(ztfAllocationCmdTarget::kName);
  if (present || !wanted) return zbs::kOk;
  zafIniSetting tip("", "Preferences", "TSJShowTip");
  // The text is tested as well as the number, so a setting with no text does not count as 0 and
  // the tip stays on.
  const bool suppressed = tip.GetText() && tip.GetText()[0] != 0 && tip.GetInt() == 0;
  auto* target = zbs::New<ztfAllocationCmdTarget>(nullptr, document, true, suppressed).release();
  if (!target) return zbs::kNoMemory;
  return targets->AddTarget(target);
}

AFX_BEGIN_MESSAGE_MAP(ztfAllocationCmdTarget, zafNamedTarget)
AFX_ON_COMMAND_RANGE(kZtfCmdTaxpayer, kZtfCmdJoint, OnAllocate)
AFX_ON_UPDATE_COMMAND_UI_RANGE(kZtfCmdTaxpayer, kZtfCmdJoint, OnUpdateAllocate)
AFX_ON_COMMAND(kZtfCmdSplitStatement, OnSplit)
AFX_ON_UPDATE_COMMAND_UI(kZtfCmdSplitStatement, OnUpdateSplit)
AFX_END_MESSAGE_MAP()

ztfAllocationCmdTarget::ztfAllocationCmdTarget(ztfDocument* document, bool on, bool suppressedTip)
    : zafNamedTarget(kName), m_document(document), m_tipSuppressed(suppressedTip ? 1 : 0), m_on(on ? 1 : 0) {}

ztfAllocationCmdTarget::~ztfAllocationCmdTarget() = default;

// The outputs are cleared first. If GetCurrentField fails, the form is already set, so callers
// must go by the status and not by the form pointer.
zbsStatus ztfAllocationCmdTarget::GetActivePosition(ztfForm** form, std::uint16_t* field, std::uint16_t* row) {
  *form = nullptr;
  *field = *row = 0;
  ztfFormSetBase* set = m_document ? m_document->GetFormSet() : nullptr;
  if (!set) return ztf::kNoFormSet;
  *form = ztfForm::AsForm(set->GetActiveForm());
  if (!*form) return ztf::kNoFormSet;
  return (*form)->GetCurrentField(field, row);
}

bool ztfAllocationCmdTarget::IsAllocatableField(ztfForm* form, std::uint16_t field) {
  FieldFacts record;
  return ReadFieldRecord(form, field, &record) && record.allowsAllocation;
}

bool ztfAllocationCmdTarget::IsAmountField(ztfForm* form, std::uint16_t field) {
  FieldFacts record;
  return ReadFieldRecord(form, field, &record) && IsAmountType(record.type);
}

// Follows the field's link in block 2150 to a name, then looks that name up among the form set's
// definitions. The name is filled in as soon as the link is found, even when the result is null
// because no definition has it.
zfdFormDef* ztfAllocationCmdTarget::ReferencedDefinition(ztfForm* form, std::uint16_t field, zbsId8* name) {
  if (!form || !form->GetDefinition()) return nullptr;
  zfdWordKeyedBlock block(form->GetDefinition(), 2150);
  if (block.Open() != 0) return nullptr;
  LinkItem link;
  const zbsStatus found = block.FindByWord(field, link);
  (void)block.Close();  // closing after a read loses nothing
  if (found != 0) return nullptr;
  *name = link.GetName();
  ztfFormSetBase* set = form->GetFormSet();
  zfdFormDefSet* definitions = set ? set->GetFormDefinition() : nullptr;
  return definitions ? definitions->Find(*name) : nullptr;
}

// Looks for the child form first and makes one only when create is set, so a second split of the
// same field and row finds the first statement. Without create, a missing statement gives
// kNotFound and the form is left unchanged.
zbsStatus ztfAllocationCmdTarget::FindSplitStatement(ztfForm* form, std::uint16_t field, std::uint16_t row,
                                                     bool create, ztfFormBase** statement) {
  *statement = nullptr;
  zbsId8 name;
  zfdFormDef* definition = ReferencedDefinition(form, field, &name);
  if (!definition || !definition->HasFlag(kZtfSplitStatementForm)) return zfd::kNotFound;
  // The row is the copy number; a field outside tables (row 0) has copy 1,
  // the number a first copy gets.
  const std::uint16_t copy = row != 0 ? row : 1;
  *statement = form->FindChildForm(name, copy);
  if (*statement || !create) return *statement ? zbs::kOk : zfd::kNotFound;
  zbsStatus status = 0;
  *statement = form->CreateChildForm(&status, name, copy, field, row);
  return status;
}

bool ztfAllocationCmdTarget::HasSplitStatement(ztfForm* form, std::uint16_t field, std::uint16_t row) {
  ztfFormBase* statement = nullptr;
  return FindSplitStatement(form, field, row, false, &statement) == 0 && statement;
}

// The order of tests matters. A split statement cannot itself be split. A statement that already
// exists can be reached even when the target is off. Only a new one needs the target on, a field
// that allows allocation, an amount type, and a link to a definition flagged as a split statement.
bool ztfAllocationCmdTarget::CanSplit(ztfForm* form, std::uint16_t field, std::uint16_t row) {
  if (!form || !form->GetDefinition() || form->GetDefinition()->HasFlag(kZtfSplitStatementForm)) return false;
  if (HasSplitStatement(form, field, row)) return true;
  if (!IsOn() || !IsAllocatableField(form, field) || !IsAmountField(form, field)) return false;
  zbsId8 name;
  zfdFormDef* definition = ReferencedDefinition(form, field, &name);
  return definition && definition->HasFlag(kZtfSplitStatementForm);
}

// Formats one field of the given form as text. Empty text is answered with kNotFound, which lets
// GetAllocationText go on to its next place to look.
zbsStatus ztfAllocationCmdTarget::ReadValueText(ztfFormBase* base, const zbsId8& key, std::uint16_t row,
                                                std::string* text) {
  ztfForm* form = ztfForm::AsForm(base);
  if (!form) return ztf::kNothingActive;
  zbsStatus status = 0;
  const std::uint16_t field = form->FindFieldNumber(key, &status);
  if (field == 0) return zwe::kNoAllocationField;
  if ((status = form->Lock()) != 0) return status;
  // From here to the unlock nothing returns early; failures are carried in status so that the
  // unlock is reached.
  ztfField* entry = form->GetField(&status, field, row, false);
  zbsString value;
  if (status == 0 && !entry) status = zfd::kNotFound;
  if (status == 0) status = entry->FormatText(form, value, 1);
  (void)form->Unlock();  // the lock above succeeded
  if (status != 0) return status;
  *text = value.GetText() ? value.GetText() : "";
  return text->empty() ? zfd::kNotFound : zbs::kOk;
}

// A null form means the active position, which then replaces the field and row arguments too. The
// text starts as a single space and keeps it on failure.
zbsStatus ztfAllocationCmdTarget::GetAllocationText(std::string* text, ztfForm* form, std::uint16_t field,
                                                    std::uint16_t row) {
  *text = " ";
  if (!form) {
    const zbsStatus status = GetActivePosition(&form, &field, &row);
    if (status != 0) return status;
  }
  ztfAllocationRecord record;
  zbsStatus status = ztfReadAllocationRecord(form->GetDefinition(), field, &record);
  if (status != 0) return status;
  ztfFormSetBase* set = form->GetFormSet();
  // The second form is preferred, and the first is tried only when the second is not in the form
  // set. With neither, the answer is "T" with a good status.
  ztfFormBase* holder = FindFormNamed(set, record.secondForm);
  if (!holder) holder = FindFormNamed(set, record.firstForm);
  if (!holder) {
    *text = "T";
    return zbs::kOk;
  }
  std::string value;
  // Each try runs only if the one before gave no text. For row 4 the order is second field in row
  // 4, first field in row 4, first field in row 1, all in the same holder.
  status = ReadValueText(holder, record.secondField, row, &value);
  if (status != 0) status = ReadValueText(holder, record.firstField, row, &value);
  if (status != 0) status = ReadValueText(holder, record.firstField, 1, &value);
  if (status == 0) *text = value;
  return status;
}

// Stores the letter for the active field in the form and field its allocation record names. Unlike
// reading, which falls back to "T", storing fails when neither form is in the form set.
zbsStatus ztfAllocationCmdTarget::SetAllocation(char letter) {
  ztfForm* form = nullptr;
  std::uint16_t field = 0, row = 0;
  zbsStatus status = GetActivePosition(&form, &field, &row);
  if (status != 0) return status;
  ztfAllocationRecord record;
  if ((status = ztfReadAllocationRecord(form->GetDefinition(), field, &record)) != 0) return status;
  ztfForm* holder = ztfForm::AsForm(FindFormNamed(form->GetFormSet(), record.secondForm));
  zbsId8 key = record.secondField;
  if (!holder) {
    holder = ztfForm::AsForm(FindFormNamed(form->GetFormSet(), record.firstForm));
    // Form and key change together, because each key belongs to its own form in the record.
    key = record.firstField;
  }
  if (!holder) return ztf::kNothingActive;
  const std::uint16_t target = holder->FindFieldNumber(key, &status);
  if (target == 0) return zwe::kNoAllocationField;
  // The letters of fields outside tables go to the first row, where their
  // reading looks last.
  if (row == 0) row = 1;
  zfdValueCell* cell = AllocValueCell();
  if (!cell) return zbs::kNoMemory;
  const char value[2] = {letter, 0};
  cell->Zero();
  // If the text cannot be set, the cell is freed here. Otherwise it goes to StoreValue and is not
  // freed by this method, whatever StoreValue answers.
  status = cell->SetText(zfd::kTypeText, value, 0, zfd::kDefaultHeap);
  if (status != 0) {
    FreeValueCell(cell);
    return status;
  }
  return holder->StoreValue(target, row, cell, 0, nullptr, 0, 0xFFFF, 0xFF);
}

zbsStatus ztfAllocationCmdTarget::OpenSplitStatement(ztfDocument* document, ztfFormBase* statement) {
  if (!document || !statement) return zbs::kNotFound;
  return document->RaiseFormWindow(statement, 0, 0) ? zbs::kOk : zbs::kNotSupported;
}

// Gives a mark only to fields that allow allocation on a split statement form, and only while the
// target is on; elsewhere the kind is 0.
std::uint16_t ztfAllocationCmdTarget::GetMarkKind(ztfForm* form, std::uint16_t field) {
  if (!IsOn() || !form || !form->GetDefinition() || !form->GetDefinition()->HasFlag(kZtfSplitStatementForm))
    return 0;
  return IsAllocatableField(form, field) ? kZtfAllocationMark : 0;
}

bool ztfAllocationCmdTarget::IsExcluded(ztfForm* form, std::uint16_t field) {
  return !IsAllocatableField(form, field);
}

std::string ztfAllocationCmdTarget::AllocationText(ztfForm* form, std::uint16_t field) {
  std::uint16_t current = 0, row = 0;
  if (form) (void)form->GetCurrentField(&current, &row);  // rows of other fields draw their first row
  std::string text;
  if (GetAllocationText(&text, form, field, current == field ? row : 0) != 0) return std::string();
  // A lone space counts as no letter, so a blank stored by SetAllocation is drawn as nothing.
  return text == " " ? std::string() : text;
}

// Shows the tip once enough clicks have been counted and the active field is an amount. If the
// count is reached on another kind of field it is kept, so the next click on an amount shows the
// tip at once. After a showing, the count starts again from 0.
void ztfAllocationCmdTarget::OnAllocationButtonClick() {
  ++m_tipCounter;
  if (m_tipCounter < kZtfAllocationTipClicks) return;
  ztfForm* form = nullptr;
  std::uint16_t field = 0, row = 0;
  const bool amount = GetActivePosition(&form, &field, &row) == 0 && IsAmountField(form, field);
  if (m_tipSuppressed || !amount) return;
  ShowTip();
  // Tested a second time because ShowTip hands the message box the address of this member, and its
  // check box may have changed it. The 0 stored below is what ztfRegisterAllocationTarget reads as
  // suppressed.
  if (m_tipSuppressed) {
    zafIniSetting setting("", "Preferences", "TSJShowTip");
    (void)setting.SetNumber(0);
    (void)setting.Write();  // a setting that cannot be written only shows the tip next run
  }
  m_tipCounter = 0;
}

void ztfAllocationCmdTarget::ShowTip() {
  zbsStatus status = 0;
  zafResString text(&status, kZtfAllocationTip);
  // Without its text the tip is not shown, and the suppression stays as it was.
  if (status != 0) return;
  zafMessageBox box(text.GetText() ? text.GetText() : "", MB_OK | MB_ICONINFORMATION, kZtfAllocationTipCaption,
                    &m_tipSuppressed);
  (void)box.DoModal();  // the answer is the check box's
}

void ztfAllocationCmdTarget::OnAllocate(UINT id) {
  // The message map sends the whole range from kZtfCmdTaxpayer to kZtfCmdJoint here; an id in it
  // that is none of the three stores a blank.
  const char letter = id == kZtfCmdTaxpayer ? 'T' : id == kZtfCmdSpouse ? 'S' : id == kZtfCmdJoint ? 'J' : ' ';
  (void)SetAllocation(letter);  // a field without an allocation form keeps its "T"
}

void ztfAllocationCmdTarget::OnUpdateAllocate(afxCmdUI* ui) {
  ztfForm* form = nullptr;
  std::uint16_t field = 0, row = 0;
  // GetActivePosition has to come first, since it fills in the form, field and row that the later
  // tests use. A field that already has a split statement takes no letter.
  const bool enabled = IsOn() && GetActivePosition(&form, &field, &row) == 0 && IsAllocatableField(form, field) &&
                       !HasSplitStatement(form, field, row);
  ui->Enable(enabled);
  std::string text;
  const char letter = ui->m_nID == kZtfCmdTaxpayer ? 'T' : ui->m_nID == kZtfCmdSpouse ? 'S' : 'J';
  // Testing enabled first keeps a null form from sending GetAllocationText to look up the active
  // position again. Where no holder form exists the text is "T", so the taxpayer command is the
  // one checked.
  ui->SetCheck(enabled && GetAllocationText(&text, form, field, row) == 0 && !text.empty() && text[0] == letter);
}

void ztfAllocationCmdTarget::OnSplit() {
  ztfForm* form = nullptr;
  std::uint16_t field = 0, row = 0;
  ztfFormBase* statement = nullptr;
  if (GetActivePosition(&form, &field, &row) != 0) return;
  // Passing true makes the statement when it is missing, so one command serves both to create and
  // to reopen it.
  if (FindSplitStatement(form, field, row, true, &statement) != 0) return;
  (void)OpenSplitStatement(m_document, statement);  // the statement exists even when its window cannot open
}

void ztfAllocationCmdTarget::OnUpdateSplit(afxCmdUI* ui) {
  ztfForm* form = nullptr;
  std::uint16_t field = 0, row = 0;
  // CanSplit looks for a statement without creating one, so refreshing the menu adds no form to
  // the return.
  ui->Enable(GetActivePosition(&form, &field, &row) == 0 && CanSplit(form, field, row));
}
