// The field span reader over the SPAN form's stop layout, written byte by
// byte in the fixture: a field outside tables, a table column's cells by
// row, a field without a stop, and the failures.
#include <gtest/gtest.h>

#include "formlib/status.h"
#include "returnmodel/model/ztfFieldSpanReader.h"
#include "tests/returnmodel/field_edit_fixture.h"

namespace {

using namespace field_edit;

class FieldSpanReaderTest : public FieldEditTest {};

TEST_F(FieldSpanReaderTest, SpansFromTheStopBounds) {
  zbsStatus st = 0;
  ztfForm* span = ztfForm::AsForm(set->CreateFormCopy(&st, zbsId8("SPAN"), 0, 0));
  ASSERT_NE(span, nullptr);
  zfdFormDef* definition = span->GetDefinition();
  struct Case {
    std::uint16_t field, row;
    zbsStatus status;
    std::uint16_t span;
  };
  const Case cases[] = {
      {1, 0, 0, 0x0113 - 0x0010 + 1},  // bytes 0-1 and 2-3 of the field's stop
      {2, 1, 0, 3},                    // the cell of shown row 1
      {2, 2, 0, 5},                    // row 2 has a stop of its own
      {2, 7, 0, 3},                    // an unlisted row takes the column's first cell
      {3, 0, zbs::kRange, 0},          // no stop
      {1, 1, zbs::kRange, 0},          // no cell of field 1
  };
  ztfFieldSpanReader reader;
  for (const Case& c : cases) {
    std::uint16_t out = 99;
    EXPECT_EQ(reader.Bind(&out, definition, c.field, c.row), c.status) << c.field << "/" << c.row;
    EXPECT_EQ(out, c.span) << c.field << "/" << c.row;
  }
  std::uint16_t out = 99;
  EXPECT_EQ(reader.Bind(&out, nullptr, 1, 0), zbs::kBadArgument);
  EXPECT_EQ(out, 0);
  // A definition without the layout's block passes the block's status on.
  ztfFieldSpanReader other(7);
  EXPECT_EQ(other.Bind(&out, definition, 1, 0), zfd::kNoBlock);
  // The EDIT form's compiled layout 0: fields 10-50 and 60-100.
  ztfFieldSpanReader layout0(0);
  ASSERT_EQ(layout0.Bind(&out, edit->GetDefinition(), kAmtc, 2), 0);
  EXPECT_EQ(out, 41);
}

}  // namespace
