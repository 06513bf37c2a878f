/*
 * Carries the edit of one form field from binding to storing. BindAndBegin binds the field and
 * fetches its current cell, Begin gathers limits, choices and restriction from the form definition
 * and sets up the base class, and Commit validates the text and hands the resulting cell to the
 * binding. The binding works on the base class's own format object, which is where Begin finds the
 * field's type. A successful bind must therefore come before Begin.
 */
#include "returnmodel/model/ztfFormFieldEditContext.h"

#include <utility>

#include "formlib/zfdBlockItem.h"
#include "formlib/zfdFormDef.h"
#include "formlib/zfdKeyedTextBlock.h"
#include "formlib/zfdRecordTable.h"
#include "formlib/zfdTableBlock.h"
#include "foundation/alloc.h"
#include "returnmodel/model/ztfFieldLocator.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/model/ztfFormSetQuery.h"
#include "returnmodel/model/ztfTableEntry.h"

namespace {


// kNoData is left out on purpose: a block that answers it still has to be closed, while a missing
// one does not.
bool IsMissing(zbsStatus st) { return st == zfd::kNotFound || st == zfd::kNoBlock; }

}  // namespace

// Choices of an earlier field are dropped first, so each early return below leaves an empty list.
zbsStatus ztfFieldChoiceView::Open(zfdFormDef* definition, std::uint16_t field) {
  m_choices.clear();
  if (definition == nullptr) return zbs::kOk;
  zfdNestedTableBlock block(definition);
  zbsStatus st = block.Open();
  if (st == zfd::kNoBlock) return zbs::kOk;
  if (st == zfd::kNoData) {
    (void)block.Close();  // an empty block has no lists
    return zbs::kOk;
  }
  if (st != zbs::kOk) return st;
  zfdTextTableItem item;
  st = block.FindTable(field, item);
  if (st == zbs::kOk) {
    zfdRecordTable table;
    st = item.BindTable(table);
    const std::uint16_t count = st == zbs::kOk ? table.GetCount() : 0;
    st = zbs::Try([&] {
      // Records are taken in pairs, value at i and display at i + 1: a count of 5 gives 0-1 and
      // 2-3 and leaves record 4 out.
      for (std::uint16_t i = 0; i + 1u < count; i += 2) {
        zfdCountedText value, display;
        table.BindRecord(i, value);
        table.BindRecord(static_cast<std::uint16_t>(i + 1), display);
        zbsString v, d;
        // A pair whose texts cannot be converted is left out whole, so a choice's index need not
        // be half its record number.
        if (value.AssignTo(v) != zbs::kOk || display.AssignTo(d) != zbs::kOk) continue;
        m_choices.push_back(Choice{d.GetText() ? d.GetText() : "", v.GetText() ? v.GetText() : ""});
      }
    });
  } else if (st == zfd::kNotFound) {
    // A field without a list is no error, but the block is open by now and still has to be closed
    // below.
    st = zbs::kOk;
  }
  const zbsStatus closed = block.Close();
  return st != zbs::kOk ? st : closed;
}

// If the second SetText fails, display has already been changed while value has not been set.
zbsStatus ztfFieldChoiceView::ReadChoice(std::uint16_t index, zbsString& display, zbsString& value) const {
  if (index >= m_choices.size()) return zbs::kRange;
  zbsStatus st = display.SetText(m_choices[index].display.c_str());
  if (st == zbs::kOk) st = value.SetText(m_choices[index].value.c_str());
  return st;
}

// ---------------------------------------------------------------------------
ztfFormFieldEditContext::ztfFormFieldEditContext(zbsStatus* status, zbsString& text, ztfFieldLocator* locator,
                                                 std::uint16_t field, std::uint16_t row, int mode,
                                                 std::uint16_t maxLength)
    : m_binding(&GetFormat()) {
  // A failure passed in stands as it is, and nothing is bound.
  if (*status != zbs::kOk) return;
  *status = BindAndBegin(text, locator, field, row, mode, maxLength);
}

zbsStatus ztfFormFieldEditContext::BindAndBegin(zbsString& text, ztfFieldLocator* locator, std::uint16_t field,
                                                std::uint16_t row, int mode, std::uint16_t maxLength) {
  // The cell must live until Begin returns, since Begin only borrows the pointer; a null one
  // stands for an empty field.
  ztfCellPtr cell;
  const zbsStatus st = m_binding.Bind(locator, field, row, &cell);
  if (st != zbs::kOk) return st;
  return Begin(text, cell.get(), mode, maxLength);
}

zbsStatus ztfFormFieldEditContext::BindAndBegin(zbsString& text, ztfTableEntry* entry, std::uint16_t field,
                                                std::uint16_t row, int mode, std::uint16_t maxLength) {
  ztfCellPtr cell;
  const zbsStatus st = m_binding.Bind(entry, field, row, &cell);
  if (st != zbs::kOk) return st;
  return Begin(text, cell.get(), mode, maxLength);
}

zbsStatus ztfFormFieldEditContext::Begin(zbsString& text, const zfdValueCell* cell, int mode,
                                         std::uint16_t maxLength) {
  zbsStatus st = zbs::kOk;
  ztfFieldLocator* locator = m_binding.GetLocator();
  zfdFormDef* definition = locator != nullptr ? locator->GetFormDefinition(&st) : nullptr;
  // The locator's own error goes first; kNotScrolled covers both a missing locator and one that
  // has no definition but reports no error.
  if (definition == nullptr) return st != zbs::kOk ? st : ztf::kNotScrolled;
  const std::uint16_t field = m_binding.GetFieldNumber();

  // The attribute record: minimum, maximum and length.
  std::int32_t minimum = 0, maximum = 0;
  std::int16_t length = 0;
  bool hasMinimum = false, hasMaximum = false;
  {
    zfdOptionalValuesBlock limits(definition);
    st = limits.Open();
    if (st == zbs::kOk) {
      zfdOptionalValuesRecord record;
      const zbsStatus found = limits.FindByKey(field, record);
      if (found == zbs::kOk) {
        hasMinimum = record.GetA(&minimum) != 0;
        hasMaximum = record.GetB(&maximum) != 0;
        // The caller's length wins: with maxLength 0 and a record length of 12 the limit becomes
        // 12, with maxLength 8 it stays 8. Lengths of zero or less are ignored.
        if (record.GetC(&length) != 0 && maxLength == 0 && length > 0) {
          maxLength = static_cast<std::uint16_t>(length);
        }
      }
      st = limits.Close();
      // A field without a record simply has no limits; other lookup errors are told only if the
      // close succeeded.
      if (st == zbs::kOk && !IsMissing(found)) st = found;
    } else if (st == zfd::kNoData) {
      st = limits.Close();
    } else if (IsMissing(st)) {
      st = zbs::kOk;
    }
    if (st != zbs::kOk) return st;
  }

  // This has to be a copy: Setup changes the flags in the shared format, and the earlier byte may
  // have to be put back afterwards.
  const ztfFieldFormat format = GetFormat();
  if ((st = Setup(text, cell, format.type, format.subkind, mode, maxLength)) != zbs::kOk) return st;
  // Setup takes the flag byte from the copied cell; an empty field keeps the
  // one the binding read.
  if (cell == nullptr) GetFormat().flags = format.flags;
  SetZipCode(m_binding.TakesZipCode());

  zfdValueCell limit;
  if (hasMinimum) {
    // The signed limit travels as its 32-bit pattern, so -1 is passed as 4294967295, under the
    // field's own type.
    limit.Init(format.type, static_cast<std::uint32_t>(minimum), 0);
    if ((st = SetMinimum(limit)) != zbs::kOk) return st;
  }
  if (hasMaximum) {
    limit.Init(format.type, static_cast<std::uint32_t>(maximum), 0);
    if ((st = SetMaximum(limit)) != zbs::kOk) return st;
  }
  if ((st = m_choices.Open(definition, field)) != zbs::kOk) return st;
  // A calculated field gets a restriction only while it is overridden.
  if (!m_binding.IsCalculated() || m_binding.IsOverridden()) st = ReadRestriction(definition);
  return st;
}

// Passes a chain of gates before reading the restriction: the form flag, a form set with a
// definition, the 4180 key pair, the key form in that set and the key field on that form. The
// field only has to exist; its value is not read. A gate that is not met ends without a
// restriction, and with kOk unless the query reported an error.
zbsStatus ztfFormFieldEditContext::ReadRestriction(zfdFormDef* definition) {
  if ((definition->GetFlags() & kRestrictedFormFlag) == 0) return zbs::kOk;
  auto* formSet = dynamic_cast<ztfFormSet*>(m_binding.GetLocator()->GetFormSet());
  if (formSet == nullptr || formSet->GetFormDefinition() == nullptr) return zbs::kOk;
  ztfFormSetQuery query(formSet->GetFormDefinition());
  zbsStatus st = zbs::kOk;
  if (!query.HasKeyPair4180(&st)) return st;
  zbsId8 formKey, fieldKey;
  if (!query.GetKeys4180(&st, &formKey, &fieldKey)) return st;
  ztfForm* keyForm = ztfForm::AsForm(formSet->FindFormByName(formKey));
  if (keyForm == nullptr) return zbs::kOk;
  zbsStatus lookup = zbs::kOk;
  if (keyForm->FindFieldNumber(fieldKey, &lookup) == 0) return zbs::kOk;

  zfdKeyedTextBlock texts(definition);
  st = texts.Open();
  if (IsMissing(st)) return zbs::kOk;
  if (st == zfd::kNoData) return texts.Close();
  if (st != zbs::kOk) return st;
  zfdNestedRecordItem record;
  zbsString allowed;
  const zbsStatus found = texts.GetText(m_binding.GetFieldNumber(), record, allowed);
  st = texts.Close();
  // Without a text record there is no restriction, and only a failed close is left to report.
  if (found == zfd::kNotFound || found == ztf::kNoTextRecord) return st;
  if (found != zbs::kOk) return found;
  ztfEntryRestriction restriction;
  std::int32_t value = 0;
  // A value that is missing or not positive leaves the restriction's default maximum length.
  if (record.GetRecord().GetValue0(&value) && value > 0) restriction.maxLength = static_cast<std::uint16_t>(value);
  restriction.kind = static_cast<std::uint16_t>(record.GetRecord().GetValue4());
  restriction.allowed = allowed;
  SetRestriction(restriction);
  return st;
}

zbsStatus ztfFormFieldEditContext::Commit(const zbsString& text, int* result) {
  ztfCellPtr cell;
  const zbsStatus st = Validate(text, result, &cell);
  if (st != zbs::kOk) return st;
  // The answer is kOk here although nothing was stored, so callers must look at *result to learn
  // whether the text was taken.
  if (!ztfInputStoresText(*result)) return zbs::kOk;
  return m_binding.Store(std::move(cell));
}

// Marks are cleared on the change itself, not in Commit, so an edit that is never stored has
// cleared them too.
void ztfFormFieldEditContext::OnTextChanged() {
  if (m_binding.ClearsMarksOnEdit()) m_binding.ClearMarks();
}
