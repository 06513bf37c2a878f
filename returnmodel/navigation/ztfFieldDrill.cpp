/*
 * Leads from one field of a form to the form behind it. The free functions look up definitions, by
 * link record or by the field's value type, and create no form. ztfFieldDrill builds on them in
 * two steps: Prepare fixes the drill kind and sets up the opener for linked and referenced forms,
 * and Resolve then takes the form from the opener, finds the existing details form or creates an
 * itemization form. Resolve runs Prepare itself when no preparation has succeeded yet. The target
 * field index that Prepare finds is kept in the object and decides which field and row Resolve
 * reports.
 */
#include "returnmodel/navigation/ztfFieldDrill.h"

#include "formlib/zfdDefinitionRecords.h"
#include "formlib/zfdFormDef.h"
#include "formlib/zfdTableBlock.h"
#include "returnmodel/base/status.h"
#include "returnmodel/model/ztfField.h"
#include "returnmodel/model/ztfFieldCursor.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/navigation/ztfFormOpener.h"
#include "returnmodel/model/ztfFormSet.h"

namespace {

constexpr std::uint16_t kLinkBlock = 2150;
constexpr std::uint8_t kTypeReference = 22;
constexpr std::int32_t kNumberedCopies = 8;

// A link record after its field number: the target form's name and the
// target field's key (blank: no field named).
class LinkRecordItem : public zfdBlockItem {
 public:
  std::uint32_t GetSize() const override { return 2 * zbsId8::kSize; }
  // Both keys are cleared before the record is accepted, so a rejected record leaves them blank
  // instead of showing those of the record bound before.
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override {
    m_form.Clear();
    m_field.Clear();
    if (!Accept(address, end, 2 * zbsId8::kSize)) return;
    m_form.SetBytes(address);
    m_field.SetBytes(address + zbsId8::kSize);
  }
  const zbsId8& GetFormName() const { return m_form; }
  const zbsId8& GetFieldKey() const { return m_field; }

 private:
  zbsId8 m_form;
  zbsId8 m_field;
};

ztfFormSet* FormSetOf(ztfForm* form) { return form != nullptr ? form->GetConcreteFormSet() : nullptr; }

// The definition set in which the form's links are looked up: the form
// set's own, or its master set when the set borrows its forms and `useMaster`.
zfdFormDefSet* LinkSetOf(zbsStatus* status, ztfForm* form, bool useMaster) {
  // The result is null when the form has no form set or the set has no definition set, so callers
  // must test it as well as the status.
  ztfFormSetBase* formSet = form->GetFormSet();
  zfdFormDefSet* set = formSet != nullptr ? formSet->GetFormDefinition() : nullptr;
  if (set != nullptr && useMaster && set->RefersToMasterSet()) {
    // Starts as null so that a master lookup that delivers nothing yields no set, rather than the
    // borrowing set.
    zfdFormDefSet* master = nullptr;
    *status = set->GetMasterSet(&master);
    set = master;
  }
  return set;
}

// The value type of a field under the definition's lock; 0 when unknown.
std::uint8_t TypeOf(zbsStatus* status, ztfForm* form, std::uint16_t field) {
  // A caller that passes a null status is not told about a failed type lookup; the error goes into
  // a local that is dropped.
  zbsStatus ignored = 0;
  const std::uint8_t type = form->GetFieldType(status != nullptr ? status : &ignored, field);
  return type;
}

}  // namespace

std::uint16_t HasSupportingDetails(zbsStatus* status, ztfForm* form, std::uint16_t field, std::uint16_t row) {
  if (form == nullptr) return 0;
  return form->FindSupportingDetails(field, row, status) != nullptr ? 1 : 0;
}

// Three results must be told apart: null with status 0 means the field links nowhere, null with
// kFormNotFound means the record names a form that the set lacks, and a definition may come back
// together with an error from Lock or Close. Callers therefore check the status before using the
// result. A status that is already nonzero on entry ends the lookup before the block is opened.
zfdFormDef* FindReferencedForm(zbsStatus* status, ztfForm* form, std::uint16_t field, std::uint16_t* fieldIndex) {
  *fieldIndex = 0;
  if (form == nullptr || form->GetDefinition() == nullptr) {
    if (*status == 0) *status = zbs::kBadArgument;
    return nullptr;
  }
  // The type lookup has its own status because its failure must not end the search; the type only
  // decides whether a borrowing set is replaced by its master set.
  zbsStatus typeStatus = 0;
  const bool reference = form->GetFieldType(&typeStatus, field) == kTypeReference;
  zfdFormDefSet* set = LinkSetOf(status, form, reference);
  if (*status != 0) return nullptr;

  zfdWordKeyedBlock block(form->GetDefinition(), kLinkBlock);
  zbsStatus st = block.Open();
  if (st != 0) {
    // A definition without link records links nowhere.
    if (st != zfd::kNoBlock) *status = st;
    return nullptr;
  }
  LinkRecordItem link;
  st = block.FindByWord(field, link);
  zfdFormDef* found = nullptr;
  if (st == 0) {
    found = set != nullptr ? set->Find(link.GetFormName()) : nullptr;
    if (found != nullptr) {
      // The key is turned into a field index while the target definition is locked. A record with
      // a blank key gives index 0, which Resolve takes as a request for the form's first field.
      st = found->Lock(0);
      if (st == 0) {
        *fieldIndex = link.GetFieldKey().IsBlank() ? 0 : found->FindFieldIndex(link.GetFieldKey());
        (void)found->Unlock();  // the lock taken above is held, so its release succeeds
      }
    } else if (!link.GetFormName().IsBlank()) {
      st = zfd::kFormNotFound;
    }
  }
  // The block is closed on success and failure alike, and a close error counts only when nothing
  // failed earlier. Having no record for the field is an ordinary answer, so kNotFound becomes 0.
  const zbsStatus closed = block.Close();
  if (st == zfd::kNotFound) st = 0;
  if (st == 0) st = closed;
  *status = st;
  return found;
}

// The status is reset on entry, so an earlier error of the caller is lost. Null with status 0
// means that details are allowed but the value type is not 10, 11 or 12, or that the set has no
// definition of that name.
zfdFormDef* FindItemizationForm(zbsStatus* status, ztfForm* form, std::uint16_t field, std::uint16_t row) {
  *status = 0;
  if (form == nullptr) {
    *status = zbs::kBadArgument;
    return nullptr;
  }
  if (!form->CanAddSupportingDetails(field, row, status)) {
    if (*status == 0) *status = ztf::kNoDetailsAllowed;
    return nullptr;
  }
  *status = form->LockDefinition();
  if (*status != 0) return nullptr;
  zfdFormDef* found = nullptr;
  zfdFormDefSet* set = LinkSetOf(status, form, true);
  const zfdFieldRecordView record = form->GetDefinition()->GetFieldView(field);
  // An error from the master set lookup is tested here instead of returning at once, so that the
  // definition lock is still given back below.
  if (*status == 0 && set != nullptr && record.IsPresent()) {
    const char* name = nullptr;
    switch (record.GetValueType()) {
      case 10: name = "ITEMI"; break;
      case 11: name = "ITEM"; break;
      case 12: name = "ITEMD"; break;
      default: break;
    }
    if (name != nullptr) found = set->Find(name);
  }
  (void)form->UnlockDefinition();  // the lock taken above is held, so its release succeeds
  return found;
}

// The requested kinds are tried in the order details, referenced, linked. The details test asks
// whether an itemization definition applies, not whether such a form exists already. A field of
// the reference type is settled in its own branch: without a target it reports kFormNotFound and
// the linked kind is not tried.
std::uint16_t GetFieldDrillInfo(zbsStatus* status, std::uint16_t flags, ztfForm* form, std::uint16_t field,
                                std::uint16_t row) {
  if (*status != 0 || form == nullptr) return 0;
  if ((flags & ztfDrill::kDetails) != 0) {
    zfdFormDef* found = FindItemizationForm(status, form, field, row);
    // That details are not allowed just means the next kind has its turn; other errors end the
    // query.
    if (*status == ztf::kNoDetailsAllowed) *status = 0;
    if (*status != 0) return 0;
    if (found != nullptr) return 1;
  }
  std::uint16_t index = 0;
  if ((flags & ztfDrill::kReferenced) != 0) {
    zbsStatus typeStatus = 0;
    if (form->GetFieldType(&typeStatus, field) == kTypeReference) {
      zfdFormDef* found = FindReferencedForm(status, form, field, &index);
      if (*status != 0) return 0;
      if (found != nullptr) return 1;
      *status = zfd::kFormNotFound;
      return 0;
    }
  }
  if ((flags & ztfDrill::kLinked) != 0) {
    zfdFormDef* found = FindReferencedForm(status, form, field, &index);
    if (*status != 0) return 0;
    if (found != nullptr) return 1;
    *status = zfd::kFormNotFound;
  }
  return 0;
}

// The order differs from GetFieldDrillInfo: an existing details form comes first, then the link
// record, and the itemization definition is the last resort. For a target found by link record,
// *exists becomes 1 only when the field is of the reference type and GetField finds it at that
// row; for a plain link it stays 0.
zfdFormDef* GetFieldDrillDefinition(zbsStatus* status, std::uint16_t* exists, ztfForm* form, std::uint16_t field,
                                    std::uint16_t row) {
  *exists = 0;
  if (form == nullptr) return nullptr;
  if (ztfFormBase* details = form->FindSupportingDetails(field, row, status)) {
    *exists = 1;
    return details->GetDefinition();
  }
  std::uint16_t index = 0;
  zfdFormDef* found = FindReferencedForm(status, form, field, &index);
  if (*status == zfd::kFormNotFound) *status = 0;
  if (found != nullptr) {
    zbsStatus typeStatus = 0;
    if (form->GetFieldType(&typeStatus, field) == kTypeReference && form->Lock() == 0) {
      zbsStatus fieldStatus = 0;
      *exists = form->GetField(&fieldStatus, field, row, false) != nullptr ? 1 : 0;
      (void)form->Unlock();  // giving back the lock taken above cannot fail
    }
    return found;
  }
  found = FindItemizationForm(status, form, field, row);
  if (*status == ztf::kNoDetailsAllowed) *status = 0;
  return found;
}

// ---------------------------------------------------------------------------

ztfFieldDrill::ztfFieldDrill(ztfFormOpener* opener, ztfForm* source, std::uint16_t field,
                             const ztfFormGroupSource* groups, std::uint16_t row)
    : m_source(source), m_field(field), m_row(row), m_opener(opener), m_groups(groups) {}

// The first kind that applies wins, and details apply here only when the form exists already. When
// no kind fits, or a link has no target, the call still succeeds with kind 0, which Resolve takes
// as leave to create an itemization form. A reference field without a target is an error instead.
// m_prepared is set only on success.
ztfFormOpener* ztfFieldDrill::Prepare(zbsStatus* status, std::uint16_t flags) {
  *status = 0;
  if (m_source == nullptr || m_opener == nullptr) {
    *status = zbs::kBadArgument;
    return m_opener;
  }
  if ((flags & ztfDrill::kDetails) != 0 && HasSupportingDetails(status, m_source, m_field, m_row)) {
    m_kind = ztfDrill::kDetails;
  } else if (*status == 0 && (flags & ztfDrill::kReferenced) != 0 &&
             TypeOf(nullptr, m_source, m_field) == kTypeReference) {
    zfdFormDef* target = FindReferencedForm(status, m_source, m_field, &m_targetField);
    if (target == nullptr && *status == 0) *status = ztf::kNoReferencedForm;
    if (target != nullptr && *status == 0) {
      *status = m_opener->OpenReferencedForm(FormSetOf(m_source), target, m_source, m_field, m_row);
      if (*status == 0) m_kind = ztfDrill::kReferenced;
    }
  } else if (*status == 0 && (flags & ztfDrill::kLinked) != 0) {
    zfdFormDef* target = FindReferencedForm(status, m_source, m_field, &m_targetField);
    if (target != nullptr && *status == 0) {
      // With numbered copies the source row serves as the copy number: a drill from row 3 asks the
      // opener for copy 3. For other targets copy 0 leaves the number open.
      const std::uint16_t copy = target->HasFlag(kNumberedCopies) ? m_row : 0;
      *status = m_opener->OpenLinkedForm(FormSetOf(m_source), m_source, target, m_groups, copy);
      if (*status == 0) m_kind = ztfDrill::kLinked;
    }
  }
  if (*status == 0) m_prepared = 1;
  return m_opener;
}

// The flags must contain the bit of the kind that was prepared; otherwise no branch runs and the
// result is null with status 0.
ztfForm* ztfFieldDrill::Resolve(zbsStatus* status, std::uint16_t* fieldIndex, std::uint16_t* row,
                                std::uint16_t flags) {
  *status = 0;
  if (!m_prepared) Prepare(status, flags);
  *fieldIndex = m_targetField;
  *row = 0;
  ztfForm* form = nullptr;
  if (*status == 0) {
    if ((m_kind == ztfDrill::kLinked && (flags & ztfDrill::kLinked) != 0) ||
        (m_kind == ztfDrill::kReferenced && (flags & ztfDrill::kReferenced) != 0)) {
      // The opener's choice: a chooser asks which copy when there are
      // several to go to.
      form = m_opener->GetSelectedForm(status);
    } else if (m_kind == ztfDrill::kDetails && (flags & ztfDrill::kDetails) != 0) {
      form = ztfForm::AsForm(m_source->FindSupportingDetails(m_field, m_row, status));
      *fieldIndex = 0;
    } else if (m_kind == 0 && (flags & ztfDrill::kDetails) != 0) {
      *fieldIndex = 0;
      zfdFormDef* definition = FindItemizationForm(status, m_source, m_field, m_row);
      if (definition != nullptr && *status == 0) {
        form = m_source->CreateChildForm(status, definition->GetNameText(), 0, m_field, m_row);
        if (form != nullptr)
          m_kind = ztfDrill::kDetails;
        else if (*status == 0)
          *status = zbs::kNoMemory;
      }
      // A field that may not have details is no error here: the caller gets null with status 0.
      if (*status == ztf::kNoDetailsAllowed) *status = 0;
    }
  }
  if (*status != 0 || form == nullptr) return form;
  // A link record that named a field fixes the field, and only the row is worked out. Otherwise
  // the cursor's first place on the form gives both.
  if (*fieldIndex != 0)
    *row = GetTargetRow(status, form);
  else
    *status = FindFirstField(form, fieldIndex, row);
  return form;
}

// Marking the object as prepared keeps Resolve from calling Prepare, so links and references play
// no part. With the kind set to details Resolve finds the existing form; with 0 it creates one.
ztfForm* ztfFieldDrill::GetTargetForm(zbsStatus* status) {
  m_prepared = 1;
  zbsStatus st = 0;
  m_kind = HasSupportingDetails(&st, m_source, m_field, m_row) ? ztfDrill::kDetails : 0;
  std::uint16_t fieldIndex = 0, row = 0;
  return Resolve(status, &fieldIndex, &row, ztfDrill::kAll);
}

zbsStatus ztfFieldDrill::FindFirstField(ztfForm* target, std::uint16_t* fieldIndex, std::uint16_t* row) {
  ztfFieldCursor cursor;
  zbsStatus status = cursor.Attach(target, nullptr);
  ztfCursorPlace place;
  if (status == 0) status = cursor.MoveFirst(&place);
  *fieldIndex = place.field;
  *row = place.row;
  return status;
}

zbsStatus ztfFieldDrill::ReadRowFormTexts(zfdFormDef* definition, zbsId8* text14, zbsId8* text15) {
  text14->Clear();
  text15->Clear();
  if (definition == nullptr) return zbs::kBadArgument;
  definition->GetTexts14And15(text14, text15);
  return 0;
}

// The result is 0 when the target field is in no table. If the source is copy 3 and the target's
// row form for copy 3 is the source itself, the row is 3. Otherwise, drilling from source row 5
// gives row 1 when texts 14 and 15 of the target definition name the source form and its table,
// and row 5 when either differs. Without a source row, or without a table record for the source
// field, the row is 1.
std::uint16_t ztfFieldDrill::GetTargetRow(zbsStatus* status, ztfForm* target) {
  if (m_targetField == 0 || target == nullptr || target->GetDefinition() == nullptr) return 0;
  const zbsStatus locked = target->LockDefinition();
  if (locked != 0) {
    *status = locked;
    return 0;
  }
  zfdFormDef* targetDefinition = target->GetDefinition();
  std::uint16_t result = 0;
  const std::uint16_t table = targetDefinition->FindTableOfField(m_targetField);
  if (table != 0) {
    const std::uint16_t copy = m_source->GetCopyNumber();
    zbsStatus rowStatus = 0;
    if (copy > 0 && target->FindRowForm(&rowStatus, table, copy) == m_source) {
      result = copy;
    } else {
      result = 1;
      bool sourceLocked = false;
      if (m_row != 0) {
        const zbsStatus st = m_source->LockDefinition();
        if (st != 0)
          *status = st;
        else
          sourceLocked = true;
      }
      if (sourceLocked) {
        zfdFormDef* sourceDefinition = m_source->GetDefinition();
        const std::uint16_t sourceTable = sourceDefinition->FindTableOfField(m_field);
        const zfdTableRecordView tableRecord = sourceDefinition->GetTableView(sourceTable);
        zbsId8 text14, text15;
        if (tableRecord.IsPresent() && ReadRowFormTexts(targetDefinition, &text14, &text15) == 0) {
          zbsId8 nameKey, tableKey;
          m_source->CopyNameKey(&nameKey);
          tableKey.SetBytes(tableRecord.GetKeyBytes());
          if (!(text14 == nameKey) || !(text15 == tableKey)) result = m_row;
        }
        (void)m_source->UnlockDefinition();  // the lock taken above is held, so its release succeeds
      }
    }
  }
  (void)target->UnlockDefinition();  // the lock taken above is held, so its release succeeds
  return result;
}
