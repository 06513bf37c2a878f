// The order in which the "Sort Data in Table" command puts the rows of a
// table: by the value of one column field.
#pragma once

#include <cstdint>

#include "returnmodel/model/ztfFormRows.h"

class ztfForm;

// Compares two rows by the column field's values: rows without a value sort
// after filled ones; dates compare as dates, texts (types 5-9 and 21) by
// their plain text ignoring case, everything else by the stored number.
// Every failure reads as equal. The form is locked during each comparison.
class ztfColumnComparator : public ztfRowComparator {
 public:
  ztfColumnComparator(ztfForm* form, std::uint16_t column) : m_form(form), m_column(column) {}
  virtual ~ztfColumnComparator() = default;

  int CompareRows(std::uint16_t a, std::uint16_t b) override;

 private:
  ztfForm* m_form;
  std::uint16_t m_column;
};
