#include "returnmodel/model/zfdCellIterator.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/form_fixture.h"
#include "returnmodel/model/ztfField.h"
#include "returnmodel/model/ztfFieldValueTable.h"

namespace {

using formtest::FormTest;

// A MAIN form whose value table holds `count` entries (fields 1..count,
// row 0); entry i gets the attribute flags attrs[i] and cell flags cells[i].
class CellIteratorTest : public FormTest {
 protected:
  ztfForm* Fill(const std::vector<std::uint16_t>& attrs, const std::vector<std::uint8_t>& cells) {
    ztfForm* form = Make("MAIN", 0);
    ztfFieldValueTable* table = form->GetFieldValueTable();
    for (std::size_t i = 0; i < attrs.size(); ++i) {
      zbsStatus st = 0;
      ztfField* entry = table->FindOrAdd(&st, static_cast<std::uint16_t>(i + 1), 0, nullptr, 0, nullptr, 0xFFFF);
      EXPECT_EQ(st, 0);
      entry->SetFlags(attrs[i]);
      entry->GetValue().Init(0, 0, cells[i]);
    }
    EXPECT_EQ(form->GetEntryCount(), attrs.size());
    return form;
  }
  // The field numbers of `calls` walks, 0 for none.
  static std::vector<int> Walk(zfdCellIterator& it, ztfField* (zfdCellIterator::*step)(zbsStatus*), int calls) {
    std::vector<int> fields;
    for (int i = 0; i < calls; ++i) {
      zbsStatus st = 0;
      const ztfField* entry = (it.*step)(&st);
      EXPECT_EQ(st, 0);
      fields.push_back(entry != nullptr ? entry->GetFieldNumber() : 0);
    }
    return fields;
  }
};

TEST_F(CellIteratorTest, MasksSelectRecordsAndBitZeroMeansInUse) {
  ztfForm* form = Fill({0, 1, 3, 0x11, 1, 0, 0x13, 1}, {0, 0, 0x10, 0x10, 0x80, 0x90, 0x90, 0});
  ASSERT_EQ(form->Lock(), 0);
  struct Case {
    std::uint8_t cell;
    std::uint16_t attr, all;
    std::vector<int> fields;  // two full rounds without wrap
  } cases[] = {
      {0, 0, 1, {1, 2, 3, 4, 5, 6, 7, 8}},  // every record
      {0, 0, 0, {2, 3, 4, 5, 7, 8}},        // records in use only
      {0x10, 0, 0, {3, 4, 7}},                 // estimate cells in use
      {0x10, 0, 1, {3, 4, 6, 7}},           // ... in use or not
      {0x90, 0x10, 0, {7}},                 // both masks
  };
  for (const Case& c : cases) {
    zfdCellIterator it(form, c.cell, c.attr, 0, c.all);
    std::vector<int> fields = Walk(it, &zfdCellIterator::Next, static_cast<int>(c.fields.size()) + 1);
    std::vector<int> expected = c.fields;
    expected.push_back(0);
    EXPECT_EQ(fields, expected) << int(c.cell) << "/" << c.attr << "/" << c.all;
    EXPECT_EQ(it.GetPosition(), -1);
  }
  zfdCellIterator it(form, 0, 0, 0, 1);
  it.SetMasks(0x90, 0, 0);
  EXPECT_EQ(it.GetAttributeMask(), 1);
  EXPECT_EQ(form->Unlock(), 0);
}

TEST_F(CellIteratorTest, WrapReturnsToTheStartAndPrevMirrorsNext) {
  // Records 2 and 5 (0-based) match among 8.
  ztfForm* form = Fill({0, 0, 1, 0, 0, 1, 0, 0}, std::vector<std::uint8_t>(8, 0));
  ASSERT_EQ(form->Lock(), 0);
  zfdCellIterator wrap(form, 0, 0, 1, 0);
  EXPECT_EQ(Walk(wrap, &zfdCellIterator::Next, 3), (std::vector<int>{3, 6, 3}));
  zfdCellIterator plain(form, 0, 0, 0, 0);
  EXPECT_EQ(Walk(plain, &zfdCellIterator::Next, 4), (std::vector<int>{3, 6, 0, 3}));

  zfdCellIterator back(form, 0, 0, 0, 0);
  EXPECT_EQ(Walk(back, &zfdCellIterator::Prev, 4), (std::vector<int>{6, 3, 0, 6}));
  EXPECT_EQ(back.GetPosition(), 5);
  zfdCellIterator backWrap(form, 0, 0, 1, 0);
  EXPECT_EQ(Walk(backWrap, &zfdCellIterator::Prev, 3), (std::vector<int>{6, 3, 6}));

  zbsStatus st = 0;
  ztfField* last = backWrap.Last(&st);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->GetFieldNumber(), 6);
  ztfField* first = backWrap.First(&st);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetFieldNumber(), 3);

  // A single match keeps coming back with wrap on.
  ztfForm* one = Fill({0, 0, 0, 1}, std::vector<std::uint8_t>(4, 0));
  ASSERT_EQ(one->Lock(), 0);
  zfdCellIterator again(one, 0, 0, 1, 0);
  EXPECT_EQ(Walk(again, &zfdCellIterator::Next, 3), (std::vector<int>{4, 4, 4}));
  // A position past the record count restarts from the first record.
  zfdCellIterator shrink(form, 0, 0, 0, 0);
  EXPECT_EQ(Walk(shrink, &zfdCellIterator::Next, 2), (std::vector<int>{3, 6}));
  shrink.SetContainer(one);
  EXPECT_EQ(Walk(shrink, &zfdCellIterator::Next, 1), (std::vector<int>{4}));
  EXPECT_EQ(one->Unlock(), 0);
  EXPECT_EQ(form->Unlock(), 0);
}

TEST_F(CellIteratorTest, KeysVariantsLockTheFormAndReportFieldAndRow) {
  ztfForm* form = Fill({0, 1, 0}, std::vector<std::uint8_t>(3, 0));
  zfdCellIterator it(form, 0, 0, 0, 0);
  std::uint16_t field = 9, row = 9;
  EXPECT_EQ(it.FirstKeys(&field, &row), 0);
  EXPECT_EQ(field, 2);
  EXPECT_EQ(row, 0);
  EXPECT_EQ(it.NextKeys(&field, &row), 0);
  EXPECT_EQ(field, 0);
  EXPECT_EQ(it.LastKeys(&field, &row), 0);
  EXPECT_EQ(field, 2);
  EXPECT_EQ(it.PrevKeys(&field, &row), 0);
  EXPECT_EQ(field, 0);
  EXPECT_FALSE(form->IsLocked());

  // The plain walk on an unlocked form reports the form's refusal.
  zbsStatus st = 0;
  EXPECT_EQ(it.First(&st), nullptr);
  EXPECT_EQ(st, ztf::kFormNotLocked);
  EXPECT_EQ(it.GetPosition(), -1);
}

}  // namespace
