/*
 * Takes imported data out of a form set, or only cuts a field's tie to its import, going by the
 * marks on the fields. Removal runs RemoveItems, which hands m_sources to the base pass while
 * ProcessFields deals with one form, and then RemoveForms, which deletes whole forms from the end
 * of the set. Unlinking takes two calls: GatherFieldTaxLines fills m_linked and m_codes, and
 * RunOnLinkedItems takes the marks off what m_linked lists. That list holds bare form pointers, so
 * the forms have to stay alive between the two calls.
 */
#include "import/engine/zimImportRemovalPass.h"

#include <algorithm>

#include "formlib/zfdImportItemsBlock.h"
#include "foundation/alloc.h"
#include "import/engine/status.h"
#include "returnmodel/model/ztfField.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"

zimImportRemovalPass::zimImportRemovalPass(ztfFormSetBase* formSet, std::uint8_t sources)
    : zimLinkApplier(formSet, sources), m_sources(sources) {}

zimImportRemovalPass::~zimImportRemovalPass() = default;

namespace {
// Supporting details nest no deeper than this.
constexpr std::uint16_t kMaxDetailDepth = 16;
// The marks of every kind of the set.
std::uint16_t AllMarks(std::uint8_t sources) {
  std::uint16_t marks = 0;
  for (std::uint8_t bit : ztfImport::kSourceBits)
    if ((sources & bit) != 0) marks |= ztfImport::MaskForSources(bit);
  return marks;
}
}  // namespace

zbsStatus zimImportRemovalPass::ProcessFields(ztfFormBase* form, std::uint16_t mask) {
  zimLinkTarget target(ztfForm::AsForm(form));
  // Returns 0 rather than an error, so a form that gives no target counts as having nothing to
  // clear.
  if (target.IsNull()) return 0;
  return target.ClearMarksOfKinds(mask, true);
}

zbsStatus zimImportRemovalPass::RemoveItems() { return RunOnItems(m_sources); }

zbsStatus zimImportRemovalPass::RemoveForm(ztfForm* form) {
  // The line a supporting-details form totals loses the total with it.
  ztfForm* parent = ztfForm::AsForm(form->GetParent());
  // Kind, field and row are read before Delete, because the form cannot be asked for them once it
  // is gone.
  const bool details = zimLinkTarget(form).IsSupportingDetails();
  const std::uint16_t field = form->GetParentField();
  const std::uint16_t row = form->GetParentRow();
  zbsStatus status = 0;
  form->Delete(&status);
  if (status != 0 || !details || parent == nullptr) return status;
  if (zbsStatus s = parent->Lock(); s != 0) return s;
  ztfField* entry = parent->GetField(&status, field, row, true);
  // Only a value flagged as coming from the details is emptied; one without the flag stays in the
  // parent's line.
  if (entry != nullptr && (entry->GetFlags() & ztfEntryFlag::kFromDetails) != 0)
    status = parent->StoreValue(field, row, nullptr, 0, nullptr, 0, 0xFFFF, 0xFF);
  // The parent is unlocked even when storing failed, and the earlier failure is the one returned.
  const zbsStatus unlocked = parent->Unlock();
  return status != 0 ? status : unlocked;
}

zbsStatus zimImportRemovalPass::RemoveForms(void (*step)(void*), void* context) {
  ztfFormSetBase* formSet = GetFormSet();
  if (formSet == nullptr) return zbs::kNullItem;
  // From the last form to the first: supporting details come after the
  // forms they belong to.
  for (std::uint16_t i = formSet->GetFormCount(); i > 0; --i) {
    if (step != nullptr) step(context);
    // Deleting one form can shrink the set by more than one. With 5 forms, if the removal at i = 5
    // leaves 3, i = 4 is past the end and is skipped.
    if (i > formSet->GetFormCount()) continue;
    ztfForm* form = ztfForm::AsForm(formSet->GetFormAt(static_cast<std::uint16_t>(i - 1)));
    if (form == nullptr || !IsRemovableForm(form)) continue;
    if (zbsStatus s = RemoveForm(form); s != 0) return s;
  }
  return 0;
}

zbsStatus zimImportRemovalPass::GatherFieldCodes(ztfForm* form, std::uint16_t field,
                                                  std::vector<std::uint16_t>* codes) {
  codes->clear();
  // Supporting details hold no import items: their owner's field does.
  for (std::uint16_t depth = 0; form != nullptr && zimLinkTarget(form).IsSupportingDetails(); ++depth) {
    if (depth > kMaxDetailDepth) return zie::kNoEnclosingForm;
    // The field number has to be taken before the step up, since it is this form that knows which
    // field of its parent owns it.
    field = form->GetParentField();
    form = ztfForm::AsForm(form->GetParent());
  }
  ztfFormSetBase* formSet = GetFormSet();
  if (form == nullptr) return zie::kNoEnclosingForm;
  if (formSet == nullptr || formSet->GetFormDefinition() == nullptr) return zbs::kNullItem;
  zbsId8 key;
  form->GetFieldKey(field, &key);
  zfdImportItemsBlock items(formSet->GetFormDefinition());
  if (zbsStatus s = items.Open(); s != 0) return s;
  std::vector<std::uint16_t> records;
  zbsStatus status = items.FindAllByKey(form->GetNameKey(), &records);
  if (status == zfd::kNoImportItem) status = 0;  // no item writes into the form
  for (std::uint16_t number : records) {
    zfdImportItemRecord record;
    items.BindRecord(number, record);
    // Key 0 is passed over; the field is compared with keys 1 to GetKeyCount() - 1. A failed
    // append ends the comparing for the remaining records too.
    for (std::uint16_t k = 1; record.IsBound() && k < record.GetKeyCount() && status == 0; ++k)
      if (record.GetKey(k) == key && std::find(codes->begin(), codes->end(), record.GetCode()) == codes->end())
        status = zbs::Try([&] { codes->push_back(record.GetCode()); });
  }
  const zbsStatus closed = items.Close();
  return status != 0 ? status : closed;
}

bool zimImportRemovalPass::GatherFieldTaxLines(ztfForm* form, std::uint16_t field, std::uint16_t row) {
  m_linked.clear();
  // A field whose items cannot be read is still unlinked in the return.
  if (GatherFieldCodes(form, field, &m_codes) != 0) m_codes.clear();
  if (form == nullptr || form->Lock() != 0) return false;
  zbsStatus status = 0;
  ztfField* entry = form->GetField(&status, field, row, true);
  bool found = entry != nullptr && (entry->GetFlags() & AllMarks(m_sources)) != 0;
  if (found && zbs::Try([&] { m_linked.push_back(Linked{form, field, row}); }) != 0) found = false;
  ztfForm* details = ztfForm::AsForm(form->FindSupportingDetails(field, row, &status));
  (void)form->Unlock();  // giving back the lock taken above cannot fail
  if (details != nullptr && details->Lock() == 0) {
    // A status left by the field lookup or by FindSupportingDetails keeps this loop from starting,
    // and a failing entry ends it; lines gathered by then stay in m_linked.
    for (std::uint16_t i = 0; i < details->GetEntryCount() && status == 0; ++i) {
      ztfField* line = details->GetEntryAt(&status, i);
      if (line == nullptr || (line->GetFlags() & AllMarks(m_sources)) == 0) continue;
      if (zbs::Try([&] { m_linked.push_back(Linked{details, line->GetFieldNumber(), line->GetRow()}); }) == 0)
        found = true;
    }
    (void)details->Unlock();  // giving back the lock taken above cannot fail
  }
  return found;
}

zbsStatus zimImportRemovalPass::RunOnLinkedItems() {
  // The finance products' own mapping is not kept here: the marks alone
  // link a field to its import.
  for (const Linked& linked : m_linked) {
    // Each entry takes and gives back its own lock. On a failure the list is kept whole, so
    // another call starts again from the first entry.
    if (zbsStatus s = linked.form->Lock(); s != 0) return s;
    const zbsStatus cleared = linked.form->SetEntryFlags(linked.field, linked.row, 0, 0, AllMarks(m_sources), 0, nullptr);
    const zbsStatus unlocked = linked.form->Unlock();
    if (cleared != 0) return cleared;
    if (unlocked != 0) return unlocked;
  }
  m_linked.clear();
  return 0;
}

std::uint16_t zimImportRemovalPass::GetRemovalMarks() const { return AllMarks(m_sources); }
