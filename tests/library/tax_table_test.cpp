// The 1998 Tax Table as the library computes it: every row is the Tax Rate
// Schedule tax at the row's midpoint rounded to whole dollars. The rows are
// derived here from the schedules and checked against rows of the
// published table; the library's tax is compared with the derived rows.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/library/default_return.h"

namespace {

// One bracket of a schedule: from `over` on, `base` cents plus `rate`
// thousandths of the amount over it.
struct Bracket {
  std::int64_t over;
  std::int64_t baseCents;
  std::int64_t rate;
};

// The 1998 Tax Rate Schedules X (single), Y-1 (joint and widow(er)), Y-2
// (separate) and Z (head of household), indexed by filing status 1-5.
const std::vector<Bracket>& Schedule(int status) {
  static const std::vector<Bracket> single = {
      {0, 0, 150}, {25350, 380250, 280}, {61400, 1389650, 310}, {128100, 3457350, 360}, {278450, 8869950, 396}};
  static const std::vector<Bracket> joint = {
      {0, 0, 150}, {42350, 635250, 280}, {102300, 2313850, 310}, {155950, 3977000, 360}, {278450, 8387000, 396}};
  static const std::vector<Bracket> separate = {
      {0, 0, 150}, {21175, 317625, 280}, {51150, 1156925, 310}, {77975, 1988500, 360}, {139225, 4193500, 396}};
  static const std::vector<Bracket> head = {
      {0, 0, 150}, {33950, 509250, 280}, {87700, 2014250, 310}, {142000, 3697550, 360}, {278450, 8609750, 396}};
  switch (status) {
    case 2:
    case 5: return joint;
    case 3: return separate;
    case 4: return head;
    default: return single;
  }
}

// The schedule tax on `halfDollars` / 2 dollars, rounded to whole dollars
// (half a dollar up). Worked in 1/2000 dollar: exact for the rates above.
std::int64_t ScheduleTax(std::int64_t halfDollars, int status) {
  const std::vector<Bracket>& brackets = Schedule(status);
  std::size_t b = 0;
  while (b + 1 < brackets.size() && halfDollars > 2 * brackets[b + 1].over) ++b;
  const std::int64_t units = brackets[b].baseCents * 20 + brackets[b].rate * (halfDollars - 2 * brackets[b].over);
  return (units + 1000) / 2000;
}

struct TableRow {
  std::int64_t from;  // at least
  std::int64_t below; // but less than
  std::int64_t tax[4];  // single, joint, separate, head of household
};

// The rows of the table: $5 then $10 wide to $25, $25 wide to $3,000, $50
// wide to $100,000.
std::vector<TableRow> DeriveTable() {
  std::vector<TableRow> rows;
  auto add = [&](std::int64_t from, std::int64_t below) {
    TableRow row{from, below, {}};
    for (int s = 1; s <= 4; ++s) row.tax[s - 1] = ScheduleTax(from + below, s);  // twice the midpoint
    rows.push_back(row);
  };
  add(0, 5);
  add(5, 15);
  add(15, 25);
  for (std::int64_t from = 25; from < 3000; from += 25) add(from, from + 25);
  for (std::int64_t from = 3000; from < 100000; from += 50) add(from, from + 50);
  return rows;
}

TEST(TaxTable, DerivedRowsMatchThePublishedTable) {
  const std::vector<TableRow> rows = DeriveTable();
  ASSERT_EQ(rows.size(), 3u + 119u + 1940u);
  // Rows of the printed 1998 Tax Table: the same tax for every status up to
  // the first bracket's end.
  const TableRow published[] = {
      {0, 5, {0, 0, 0, 0}},           {5, 15, {2, 2, 2, 2}},          {15, 25, {3, 3, 3, 3}},
      {25, 50, {6, 6, 6, 6}},         {50, 75, {9, 9, 9, 9}},         {75, 100, {13, 13, 13, 13}},
      {100, 125, {17, 17, 17, 17}},   {2975, 3000, {448, 448, 448, 448}}, {3000, 3050, {454, 454, 454, 454}},
  };
  for (const TableRow& p : published) {
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const TableRow& r) { return r.from == p.from; });
    ASSERT_NE(row, rows.end()) << p.from;
    EXPECT_EQ(row->below, p.below) << p.from;
    for (int s = 0; s < 4; ++s) EXPECT_EQ(row->tax[s], p.tax[s]) << p.from << " status " << s + 1;
  }
  // Where the brackets turn: single at 25,350 and separate inside the row
  // 21,150-21,200 (21,175 is its midpoint).
  const auto at = [&](std::int64_t from) {
    return *std::find_if(rows.begin(), rows.end(), [&](const TableRow& r) { return r.from == from; });
  };
  EXPECT_EQ(at(25300).tax[0], 3799);   // 25,325 x 15% = 3,798.75
  EXPECT_EQ(at(25350).tax[0], 3810);   // 3,802.50 + 25 x 28% = 3,809.50
  EXPECT_EQ(at(21150).tax[2], 3176);   // 21,175 x 15% = 3,176.25
  EXPECT_EQ(at(99950).tax[1], 22488);  // 6,352.50 + 57,625 x 28% = 22,487.50
}

class TaxTableOfTheLibrary : public DefaultReturnTest {};

// Line 39 is overridden, so that only the tax and the lines after it run.
// Single: every row at its start, every tenth row at its end as well; the
// other statuses: every $1,000 and the rows around their bracket points.
TEST_F(TaxTableOfTheLibrary, EveryRowGivesTheDerivedTax) {
  ASSERT_NO_FATAL_FAILURE(Enter("F1040.FS=1"));
  ASSERT_EQ(Drain(), 0);
  const std::vector<TableRow> rows = DeriveTable();
  for (int status = 1; status <= 5; ++status) {
    ASSERT_NO_FATAL_FAILURE(Store(ParsePlace("F1040.FS"), std::to_string(status)));
    const int column = status == 5 ? 1 : status - 1;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      const TableRow& row = rows[r];
      bool nearBracket = false;
      for (const Bracket& b : Schedule(status)) nearBracket = nearBracket || (b.over >= row.from - 50 && b.over < row.below + 50);
      if (status != 1 && row.from % 1000 != 0 && !nearBracket) continue;
      for (std::int64_t income : {row.from, row.below - 1}) {
        if (income != row.from && (status != 1 || r % 10 != 0)) continue;
        ASSERT_NO_FATAL_FAILURE(Store(ParsePlace("F1040.L39"), std::to_string(income), true));
        ASSERT_EQ(Drain(), 0);
        ASSERT_EQ(Get("F1040.TAXREG"), std::optional<std::int64_t>(row.tax[column]))
            << "status " << status << " taxable income " << income;
      }
    }
  }
  // From 100,000 on, the schedule itself.
  for (const std::int64_t income : {100000, 100001, 150000, 300000, 1000000}) {
    ASSERT_NO_FATAL_FAILURE(Store(ParsePlace("F1040.L39"), std::to_string(income), true));
    ASSERT_EQ(Drain(), 0);
    EXPECT_EQ(Get("F1040.TAXREG"), std::optional<std::int64_t>(ScheduleTax(2 * income, 5))) << income;
  }
}

}  // namespace
