#include "returnmodel/text/ztfTextLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "objlist_fakes.h"
#include "returnmodel/text/ztfFieldValueItem.h"
#include "returnmodel/text/ztfObjectList.h"
#include "returnmodel/text/ztfTextLinkItem.h"

namespace {

using objlist::SetPath;
using Strings = std::vector<std::string>;

// A fixed-pitch device: every character 10 wide; the first style is taller
// (ascent 12, height 16) than plain text (ascent 8, height 12).
class Grid : public ztfTextLayout {
 public:
  void Measure(const ztfTextRun& run, std::int32_t* width, std::int32_t* ascent, std::int32_t* height) override {
    *width = 10 * run.GetLength();
    *ascent = run.IsStyle1() ? 12 : 8;
    *height = run.IsStyle1() ? 16 : 12;
  }
  std::uint16_t Fit(const ztfTextRun& run, std::int32_t width) override {
    return static_cast<std::uint16_t>(std::min<std::int32_t>(run.GetLength(), width / 10));
  }
};

ztfTextItem* Text(const char* text, bool lineBreak = false, bool style1 = false, bool style2 = false) {
  auto* item = new ztfTextItem;
  zbsStatus st = 0;
  EXPECT_EQ(item->SetText(zbsString(&st, text)), 0);
  item->SetLineBreak(lineBreak);
  item->SetStyle1(style1);
  item->SetStyle2(style2);
  return item;
}

// A list that takes the items over.
std::unique_ptr<ztfObjectList> List(std::initializer_list<ztfObjectItem*> items) {
  auto list = std::make_unique<ztfObjectList>();
  zbsStatus st = 0;
  for (ztfObjectItem* item : items) list->Add(&st, std::unique_ptr<ztfObjectItem>(item));
  EXPECT_EQ(st, 0);
  return list;
}

std::string RunText(const ztfTextRun* run) { return std::string(run->GetChars(), run->GetLength()); }

// The runs' texts line by line (by their y), each line's runs joined by "|".
Strings Lines(const ztfTextLayout& layout) {
  Strings lines;
  std::int32_t y = -1;
  for (int i = 0; i < layout.GetRunCount(); ++i) {
    const ztfTextRun* run = layout.GetRun(i);
    if (run->GetY() != y) {
      lines.emplace_back();
      y = run->GetY();
    } else {
      lines.back() += "|";
    }
    lines.back() += RunText(run);
  }
  return lines;
}

std::vector<std::int32_t> Keys(const ztfTextLayout& layout) {
  std::vector<std::int32_t> keys;
  for (int i = 0; i < layout.GetRunCount(); ++i) keys.push_back(layout.GetRun(i)->GetKey());
  return keys;
}

// Lays the list out in the width.
void Lay(Grid& grid, std::unique_ptr<ztfObjectList> list, std::int32_t width) {
  zbsStatus st = 0;
  grid.SetSource(&st, std::move(list));
  grid.SetWidth(&st, width);
  ASSERT_EQ(st, 0);
}

// A text of one line, or whose last line is its longest, is as wide as
// that line: the last line is never ended, yet it counts.
TEST(ztfTextLayout, TheLastLineCountsTowardsTheWidest) {
  Grid grid;
  Lay(grid, List({Text("hello")}), 100);
  EXPECT_EQ(Lines(grid), (Strings{"hello"}));
  EXPECT_EQ(grid.GetWidest(), 50);
  Lay(grid, List({Text("ab", true), Text("hello")}), 100);
  EXPECT_EQ(grid.GetWidest(), 50);
}

TEST(ztfTextLayout, WrapsAtBlanksAndKeysRunsByParagraph) {
  Grid grid;
  Lay(grid, List({Text("hello world again", true), Text("next")}), 100);
  EXPECT_EQ(Lines(grid), (Strings{"hello ", "world ", "again", "next"}));
  EXPECT_EQ(Keys(grid), (std::vector<std::int32_t>{1, 2, 3, 1001}));
  EXPECT_EQ(grid.GetHeight(), 3 * 12 + 12 + 1);
  EXPECT_EQ(grid.GetWidest(), 60);
  EXPECT_EQ(grid.FindFirstRunOfParagraph(1), grid.GetRun(3));
  EXPECT_EQ(grid.FindFirstRunOfParagraph(2), nullptr);
  EXPECT_EQ(grid.FindRunByKey(2, true), grid.GetRun(1));
  EXPECT_EQ(grid.FindRunByKey(4, true), nullptr);
  EXPECT_EQ(grid.FindRunByKey(4, false), grid.GetRun(3));
  const ztfTextRun* last = grid.GetRun(3);
  EXPECT_EQ(last->GetX(), 0);
  EXPECT_EQ(last->GetY(), 36);
  EXPECT_EQ(last->GetWidth(), 40);
  EXPECT_EQ(last->GetHeight(), 12);

  Lay(grid, List({Text("one two", true)}), 100);
  EXPECT_EQ(Lines(grid), (Strings{"one two"}));
  EXPECT_EQ(grid.GetHeight(), 13);
}

TEST(ztfTextLayout, WordGroupsAndLongWords) {
  struct Case {
    const char* what;
    std::vector<ztfObjectItem*> items;
    std::int32_t width;
    Strings lines;
  };
  Case cases[] = {
      {"a word split over two items moves to the next line whole",
       {Text("hello wor", false, false, true), Text("ld again")},
       100,
       {"hello ", "wor|ld ", "again"}},
      {"a word longer than the line overflows on a line of its own",
       {Text("ab abcdefghijklmno cd")},
       50,
       {"ab ", "abcdefghijklmno ", "cd"}},
      {"leading blanks stay at a paragraph start and go on continuation lines",
       {Text("  indented text here", true), Text("  second")},
       100,
       {"  indented", "text here", "  second"}},
      {"a group that fits stays on the line; pieces of one text side by side join",
       {Text("ab c", false, false, true), Text("d ef")},
       100,
       {"ab c|d ef"}},
  };
  for (Case& c : cases) {
    Grid grid;
    auto list = std::make_unique<ztfObjectList>();
    zbsStatus st = 0;
    for (ztfObjectItem* item : c.items) list->Add(&st, std::unique_ptr<ztfObjectItem>(item));
    Lay(grid, std::move(list), c.width);
    EXPECT_EQ(Lines(grid), c.lines) << c.what;
  }
  // The overflowing word keeps its whole width.
  Grid grid;
  Lay(grid, List({Text("ab abcdefghijklmno cd")}), 50);
  EXPECT_EQ(grid.GetRun(1)->GetWidth(), 160);
}

TEST(ztfTextLayout, TallerRunsLowerTheLine) {
  Grid grid;
  Lay(grid, List({Text("ab "), Text("CD", false, true), Text(" ef")}), 200);
  ASSERT_EQ(grid.GetRunCount(), 3);
  // The plain run placed first moves down to the taller run's baseline; the
  // line is as high as its tallest run.
  EXPECT_EQ(grid.GetRun(0)->GetY(), 4);
  EXPECT_EQ(grid.GetRun(1)->GetY(), 0);
  EXPECT_EQ(grid.GetRun(1)->GetHeight(), 16);
  EXPECT_EQ(grid.GetRun(2)->GetHeight(), 16);
  EXPECT_TRUE(grid.GetRun(1)->IsStyle1());
  EXPECT_FALSE(grid.GetRun(2)->IsStyle1());
}

TEST(ztfTextLayout, LineTablesInTwoColumns) {
  objlist::Resolver resolver;
  resolver.lines["F1.TAB"] = {{"Wages", " 1,000"}, {"Tips", " 20"}, {"Interest on savings", " 5"}};
  auto* table = new ztfLineTableItem;
  SetPath(*table, {{1, "F1", 0}}, {1, "TAB", 0});
  Grid grid;
  std::unique_ptr<ztfObjectList> list = List({Text("Income", true), table, Text("after")});
  list->SetFormSet(objlist::FakeFormSet());
  Lay(grid, std::move(list), 200);
  EXPECT_EQ(resolver.expandedFormSet, objlist::FakeFormSet());

  // One paragraph per line; the labels wrap inside the left column, the
  // values (their leading blank dropped) end at one place.
  EXPECT_EQ(Lines(grid), (Strings{"Income", "Wages|1,000", "Tips|20", "Interest on ", "savings|5", "after"}));
  EXPECT_EQ(Keys(grid), (std::vector<std::int32_t>{1, 1001, 1002, 2001, 2002, 3001, 3002, 3003, 4001}));
  for (int i : {2, 4, 7}) EXPECT_EQ(grid.GetRun(i)->GetX() + grid.GetRun(i)->GetWidth(), 190) << i;
  // The value column is 60 wide (the widest value with its blank); labels
  // stop short of it.
  for (int i : {1, 3, 5, 6}) EXPECT_LE(grid.GetRun(i)->GetX() + grid.GetRun(i)->GetWidth(), 140) << i;

  // Each line's link covers the runs of that line.
  ASSERT_EQ(grid.GetLinkCount(), 3);
  const int first[] = {1, 3, 5};
  const int count[] = {2, 2, 3};
  for (int i = 0; i < 3; ++i) {
    auto* link = dynamic_cast<ztfLineLink*>(grid.GetLink(i));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->GetStart(), first[i]) << i;
    EXPECT_EQ(link->GetLength(), count[i]) << i;
    EXPECT_EQ(link->GetLine(), table->GetLine(i));
  }
  EXPECT_EQ(grid.HitTest(150, 15), grid.GetLink(0));

  // A value wider than half the width starts at the middle (and, having no
  // blank, overflows).
  resolver.lines["F1.TAB"] = {{"A", " 123456789012345"}};
  auto* wide = new ztfLineTableItem;
  SetPath(*wide, {{1, "F1", 0}}, {1, "TAB", 0});
  Grid narrow;
  Lay(narrow, List({wide}), 100);
  EXPECT_EQ(Lines(narrow), (Strings{"A|123456789012345"}));
  EXPECT_EQ(narrow.GetRun(1)->GetX(), 50);
}

TEST(ztfTextLayout, LineTableFailures) {
  objlist::Resolver resolver;
  resolver.failure = 531;
  auto* table = new ztfLineTableItem;
  SetPath(*table, {{1, "F1", 0}}, {4, "NONE", 0});
  Grid grid;
  zbsStatus st = 0;
  grid.SetSource(&st, List({Text("x", true), table}));
  grid.SetWidth(&st, 100);
  EXPECT_EQ(st, ztf::kBadReferenceText);
  EXPECT_EQ(Lines(grid), (Strings{"x"}));
}

TEST(ztfTextLayout, LinksAndHitTests) {
  zbsStatus st = 0;
  auto* named = new ztfFormLinkItem;
  EXPECT_EQ(named->SetText(zbsString(&st, "Sched A")), 0);
  EXPECT_EQ(named->SetForms(zbsId8("SCHA"), nullptr), 0);
  auto* number = new ztfNumberLinkItem;
  EXPECT_EQ(number->SetText(zbsString(&st, "help")), 0);
  number->SetLinkNumber(42);
  auto* target = new ztfTextLinkItem;
  EXPECT_EQ(target->SetText(zbsString(&st, "topic")), 0);
  EXPECT_EQ(target->SetLinkText(zbsString(&st, "T1")), 0);
  Grid grid;
  Lay(grid, List({Text("see "), named, Text(" or ", true), number, Text(" "), target}), 100);
  EXPECT_EQ(Lines(grid), (Strings{"see |Sched ", "A| or ", "help| |topic"}));
  ASSERT_EQ(grid.GetLinkCount(), 3);

  auto* name = dynamic_cast<ztfNameLink*>(grid.HitTest(45, 5));
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->GetFirstName(), zbsId8("SCHA"));
  EXPECT_TRUE(name->GetSecondName().IsBlank());
  EXPECT_EQ(name->GetStart(), 1);
  EXPECT_EQ(name->GetLength(), 2);
  EXPECT_EQ(grid.HitTest(5, 15), name);
  EXPECT_EQ(dynamic_cast<ztfNumberLink*>(grid.HitTest(5, 30))->GetNumber(), 42);
  EXPECT_EQ(objlist::Str(dynamic_cast<ztfTextTargetLink*>(grid.HitTest(60, 30))->GetTarget()), "T1");
  EXPECT_EQ(grid.HitTest(5, 5), nullptr);    // plain text
  EXPECT_EQ(grid.HitTest(95, 15), nullptr);  // past the end of the line
  EXPECT_EQ(grid.HitTest(5, 40), nullptr);   // below the text

  // A miss tells the runs on either side of the point.
  std::uint16_t index = 0;
  EXPECT_FALSE(grid.FindRunAt(95, 15, 0, &index));
  EXPECT_TRUE(grid.FindRunAt(95, 15, 1, &index));
  EXPECT_EQ(index, 3);
  EXPECT_TRUE(grid.FindRunAt(95, 15, 2, &index));
  EXPECT_EQ(index, 4);
  EXPECT_FALSE(grid.FindRunAt(99, 36, 2, &index));
}

TEST(ztfTextLayout, RunsInARectangle) {
  Grid grid;
  Lay(grid, List({Text("aa bb", true), Text("cc dd", true), Text("ee")}), 100);
  ASSERT_EQ(Lines(grid), (Strings{"aa bb", "cc dd", "ee"}));
  // Each walk is bounded: a walk that never ends would answer more runs
  // than there are.
  ztfRunSearch search;
  std::vector<std::string> found;
  for (int i = 0; i < 5; ++i) {
    if (const ztfTextRun* run = grid.FindRunInRect(&search, 12, 23, 0, 99)) found.push_back(RunText(run));
  }
  // The walk starts at the area and goes on to the last run; only runs that
  // meet the area are answered.
  EXPECT_EQ(found, (Strings{"cc dd"}));
  ztfRunSearch all;
  found.clear();
  for (int i = 0; i < 5; ++i) {
    if (const ztfTextRun* run = grid.FindRunInRect(&all, 0, 1000, 0, 1000)) found.push_back(RunText(run));
  }
  EXPECT_EQ(found, (Strings{"aa bb", "cc dd", "ee"}));
  // A range of the runs.
  ztfRunSearch range{0, 1, 1};
  found.clear();
  for (int i = 0; i < 5; ++i) {
    if (const ztfTextRun* run = grid.FindRunInRect(&range, 0, 1000, 0, 1000)) found.push_back(RunText(run));
  }
  EXPECT_EQ(found, (Strings{"cc dd"}));

  Grid empty;
  EXPECT_EQ(empty.FindRunInRect(&search, 0, 10, 0, 10), nullptr);
}

TEST(ztfTextLayout, NarrowerWidthThatHoldsTheWidestLineKeepsTheRuns) {
  Grid grid;
  Lay(grid, List({Text("hello world", true), Text("x")}), 100);
  ASSERT_EQ(grid.GetWidest(), 60);
  const ztfTextRun* before = grid.GetRun(0);
  zbsStatus st = 0;
  grid.SetWidth(&st, 80);
  EXPECT_EQ(grid.GetWidth(), 80);
  EXPECT_EQ(grid.GetRun(0), before);
  EXPECT_EQ(Lines(grid), (Strings{"hello ", "world", "x"}));
  grid.SetWidth(&st, 50);
  EXPECT_EQ(Lines(grid), (Strings{"hello", "world", "x"}));
  grid.SetWidth(&st, 200);
  EXPECT_EQ(Lines(grid), (Strings{"hello world", "x"}));
  ASSERT_EQ(st, 0);

  // A new source is laid out at once in the width; a reset forgets it.
  grid.SetSource(&st, List({Text("a")}));
  EXPECT_EQ(Lines(grid), (Strings{"a"}));
  grid.Reset();
  EXPECT_EQ(grid.GetRunCount(), 0);
  EXPECT_EQ(grid.GetSource(), nullptr);
  EXPECT_EQ(grid.GetHeight(), 0);
}

// A run hands its characters to a sink; its rectangle is set and read whole.
TEST(ztfTextRun, WritesToASinkAndKeepsItsRectangle) {
  struct Sink : ztfTextSink {
    zbsStatus WriteText(const char* text, std::uint16_t length) override {
      written.append(text, length);
      return answer;
    }
    std::string written;
    zbsStatus answer = 0;
  } sink;
  zbsStatus st = 0;
  const zbsString text(&st, "Line 7: wages");
  ztfTextRun run(&text, nullptr, 8, 5);
  EXPECT_EQ(run.WriteTo(&st, sink), 0);
  EXPECT_EQ(sink.written, "wages");
  sink.answer = zbs::kWriteFailed;
  EXPECT_EQ(run.WriteTo(&st, sink), zbs::kWriteFailed);
  EXPECT_EQ(run.WriteTo(&st, sink), zbs::kWriteFailed);  // a status already set: nothing written
  EXPECT_EQ(sink.written, "wageswages");

  run.SetRect(3, 4, 50, 12);
  std::int32_t x = 0, y = 0, width = 0, height = 0;
  run.GetRect(&x, &y, &width, &height);
  EXPECT_EQ((std::vector<std::int32_t>{x, y, width, height}), (std::vector<std::int32_t>{3, 4, 50, 12}));
}

}  // namespace
