// A return over the field_edit library with its EDIT form, a table object
// on the form's page layout and helpers that store values into the form.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "formlib/zfdValueCell.h"
#include "returnmodel/model/ztfField.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfTableGeometry.h"
#include "tests/support/library_return.h"

namespace field_edit {

// Fields of the EDIT form.
enum : std::uint16_t {
  kSsn = 1, kEin, kBorn, kAmt, kPhone, kName, kAge, kStatus, kTotal, kG1, kC1, kC2, kDesc, kAmtc, kOther, kLink, kZip
};
constexpr std::uint16_t kDeps = 1;  // the table of DESC and AMTC

class FieldEditTest : public LibraryReturnTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(RegisterDefaultTextHeap(), 0);
    OpenReturn(FIELD_EDIT_LIBRARY, "fieldedit");
    if (HasFatalFailure()) return;
    zbsStatus st = 0;
    edit = ztfForm::AsForm(set->CreateFormCopy(&st, zbsId8("EDIT"), 0, 0));
    ASSERT_EQ(st, 0);
    ASSERT_NE(edit, nullptr);
    geometry.SetForm(edit, 0);
  }

  void StoreText(std::uint16_t field, std::uint16_t row, const char* text) {
    zfdValueCell* cell = AllocValueCell();
    cell->Zero();
    ASSERT_EQ(cell->SetText(zfd::kTypeText, text, 0, zfd::kDefaultHeap), 0);
    ASSERT_EQ(edit->StoreValue(field, row, cell, 0, nullptr, 0, 0xFFFF, 0xFF), 0);
  }
  void StoreNumber(std::uint16_t field, std::uint16_t row, std::uint8_t type, std::int32_t value,
                   std::uint16_t entryFlags = 0) {
    zfdValueCell* cell = AllocValueCell();
    cell->Init(type, static_cast<std::uint32_t>(value), 0);
    ASSERT_EQ(edit->StoreValue(field, row, cell, entryFlags, nullptr, 0, 0xFFFF, 0xFF), 0);
  }
  // The field's value as the form formats it; "" without a value.
  std::string Shown(std::uint16_t field, std::uint16_t row = 0) {
    zbsStatus st = 0;
    EXPECT_EQ(edit->Lock(), 0);
    ztfField* entry = edit->GetField(&st, field, row, false);
    std::string out;
    if (entry != nullptr) {
      zbsString text;
      EXPECT_EQ(entry->FormatText(edit, text, 1), 0);
      out = text.GetText() ? text.GetText() : "";
    }
    EXPECT_EQ(edit->Unlock(), 0);
    return out;
  }
  std::uint16_t FlagsOf(std::uint16_t field, std::uint16_t row = 0) {
    zbsStatus st = 0;
    EXPECT_EQ(edit->Lock(), 0);
    ztfField* entry = edit->GetField(&st, field, row, true);
    const std::uint16_t flags = entry != nullptr ? entry->GetFlags() : 0;
    EXPECT_EQ(edit->Unlock(), 0);
    return flags;
  }

  ztfForm* edit = nullptr;
  ztfTableGeometry geometry;
};

}  // namespace field_edit
