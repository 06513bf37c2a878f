// The checks of a field entry against the limits its form's definition
// stores, and the entry's text.
#include "formlib/datetext.h"
#include "formlib/zfdBlockItem.h"
#include "formlib/zfdDefinitionRecords.h"
#include "formlib/zfdFormDef.h"
#include "formlib/zfdRecordTable.h"
#include "formlib/zfdTableBlock.h"
#include "formlib/zfdValueCell.h"
#include "foundation/zbsString.h"
#include "returnmodel/base/status.h"
#include "returnmodel/model/ztfField.h"
#include "returnmodel/model/ztfForm.h"

namespace {

constexpr std::uint32_t kHasAllowedValues = 0x01;

// The canonical display kind of the stored text of each date type.
int StoredDateKind(std::uint8_t type) { return type == zfd::kTypeMonthYear ? 7 : 1; }

}  // namespace

zbsStatus ztfField::FormatText(ztfForm* form, zbsString& text, int style) const {
  if (m_value.GetType() != zfd::kTypeFormRef) return m_value.FormatText(text, style, m_display);
  // A reference shows the copy name of the form it names.
  text = zbsString();
  if (form == nullptr) return 0;
  zbsStatus st = 0;
  ztfForm* target = form->GetReferencedForm(&st, m_field, m_row);
  if (target != nullptr) target->GetCopyName(text);
  return st;
}

void ztfField::CheckLimits(zbsStatus* status, ztfForm* form) const {
  if (*status != 0 || form == nullptr || form->GetDefinition() == nullptr) return;
  const std::uint8_t type = m_value.GetType();
  const bool isText = type == zfd::kTypeText;
  const bool isNumber = type >= zfd::kTypeInteger && type <= zfd::kTypeDecimal8;
  if (!isText && !isNumber) return;
  zfdOptionalValuesBlock block(form->GetDefinition());
  if (block.Open() != 0) return;  // no limits stored: nothing to check
  zfdOptionalValuesRecord limits;
  if (block.FindByKey(m_field, limits) == 0) {
    if (isText) {
      std::int16_t length = 0;
      zbsString text;
      if (limits.GetC(&length) != 0 && m_value.FormatText(text, 3, m_display) == 0 &&
          text.GetLength() > static_cast<std::uint16_t>(length)) {
        *status = ztf::kLongerThanField;
      }
    } else {
      const auto value = static_cast<std::int32_t>(m_value.GetPayload());
      std::int32_t limit = 0;
      if (limits.GetA(&limit) != 0 && value < limit) {
        *status = ztf::kBelowMinimum;
      } else if (limits.GetB(&limit) != 0 && value > limit) {
        *status = ztf::kAboveMaximum;
      }
    }
  }
  (void)block.Close();  // closing after a read loses nothing
}

void ztfField::CheckAllowedValues(zbsStatus* status, ztfForm* form) const {
  if (*status != 0) return;
  zfdFormDef* definition = form != nullptr ? form->GetDefinition() : nullptr;
  if (definition == nullptr) {
    *status = zbs::kNotFound;
    return;
  }
  zbsStatus st = definition->Lock();
  if (st != 0) {
    *status = st;
    return;
  }
  const zfdFieldRecordView record = definition->GetFieldView(m_field);
  const std::uint8_t type = record.IsPresent() ? record.GetValueType() : 0;
  const std::uint32_t attributes = record.IsPresent() ? record.GetOptions() : 0;
  (void)definition->Unlock();  // the lock taken above is held, so its release succeeds
  if (!record.IsPresent()) {
    *status = zfd::kFieldNotFound;
    return;
  }
  if ((attributes & kHasAllowedValues) == 0) return;

  // The field's choices are pairs of texts, the value first and then what
  // the list shows for it.
  bool equal = false;
  zfdNestedTableBlock block(definition);
  if (block.Open() == 0) {
    zfdTextTableItem item;
    zfdRecordTable choices;
    if (block.FindTable(m_field, item) == 0 && item.BindTable(choices) == 0) {
      for (std::uint16_t k = 0; k < choices.GetCount() && !equal; k = static_cast<std::uint16_t>(k + 2)) {
        zfdCountedText entry;
        choices.BindRecord(k, entry);
        zbsString text;
        if (entry.AssignTo(text) != 0) continue;
        zfdValueCell cell;
        cell.Zero();
        zbsStatus parsed = 0;
        cell.InitFromText(&parsed, type, text, 0);
        equal = parsed == 0 && m_value.IsEqual(cell, 0) == 1;
        cell.Release();
      }
    }
    (void)block.Close();  // closing after a read loses nothing
  }
  if (!equal) *status = ztf::kNotAllowedValue;
}

void ztfField::CheckDateText(zbsStatus* status) const {
  if (*status != 0) return;
  const std::uint8_t type = m_value.GetType();
  if (type < zfd::kTypeDate || type > zfd::kTypeMonthYear) return;
  zbsString text;
  zbsStatus st = m_value.Format(text, 3);
  if (st == 0) st = CheckDateEntry(text.GetText() != nullptr ? text.GetText() : "", type, StoredDateKind(type));
  if (st != 0) *status = st;
}
