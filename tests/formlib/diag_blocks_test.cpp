// Review diagnostic blocks read from a compiled fixture: review records,
// code indexes with their name tables, routine code blocks with their
// routine entries, and lookups of routines by name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formlib/status.h"
#include "formlib/zfdDiagCodeIndexBlock.h"
#include "formlib/zfdDiagReviewInfoBlock.h"
#include "formlib/zfdDiagRoutineCodeBlock.h"
#include "tests/support/library_fixture.h"

namespace {

using fltest::Str;

class DiagBlocks : public fltest::FixtureLibraryTest {
 protected:
  void SetUp() override { OpenFixture("diag_blocks.formlib"); }

  // The number of the first (kind 100) record of an entry's routine.
  static std::uint16_t RoutineNumber(const zfdNamedEntryItem& entry) {
    zfdRecordWalker walker;
    if (!entry.BindAtHeaderOffset(walker)) return 0xFFFF;
    walker.Rewind();
    zfdWordRecord record;
    return walker.Next(record) ? record.GetNumber() : 0xFFFF;
  }
};

TEST_F(DiagBlocks, ReviewInfoHandsOutRecordsAndReviewCode) {
  zfdDiagReviewInfoBlock info(Form("DIAG"));
  ASSERT_EQ(info.Open(), 0);
  ASSERT_EQ(info.GetCount(), 2);
  zbsStatus status = 0;
  auto record = info.NewRecord(&status, 1);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->GetNumber(), 2);
  zbsString text;
  (void)record->GetName(text);
  EXPECT_EQ(Str(text), "TAX");
  EXPECT_EQ(record->GetWord(6), 60);

  EXPECT_EQ(info.NewRecord(&status, 2), nullptr);
  EXPECT_EQ(status, zbs::kRange);
  EXPECT_EQ(info.NewRecord(&status, 0), nullptr);  // a failed status stops the next call
  status = 0;

  auto code = info.NewReviewCodeBlock(&status, 1);
  ASSERT_NE(code, nullptr);
  EXPECT_EQ(code->GetBlockId(), 15001);
  ASSERT_EQ(code->Open(), 0);
  EXPECT_STREQ(code->GetEntry()->GetName(), "REVIEW1");
  (void)code->Close();  // read only: nothing to lose
  (void)info.Close();
  EXPECT_EQ(info.GetCount(), 0);

  // The same view attached to other forms.
  info.Retarget(Form("BROKEN"), 0);
  EXPECT_EQ(info.Open(), zbs::kCorrupt);  // the table's index runs past the block
  EXPECT_FALSE(info.IsOpen());
  info.Retarget(Form("NEWER"), 0);
  EXPECT_EQ(info.Open(), zfd::kProgramTooOld);
  info.Retarget(Form("SHARED"), 0);
  EXPECT_EQ(info.Open(), zfd::kNoBlock);
}

TEST_F(DiagBlocks, CodeIndexSearchesItsNameTables) {
  zfdFormDef* diag = Form("DIAG");
  zfdDiagCodeIndexBlock index;
  EXPECT_EQ(index.Open(), zbs::kNullItem);  // no owner yet
  index.Retarget(diag, 0);
  ASSERT_EQ(index.Open(), 0);
  zbsString name;
  (void)index.GetName(name);
  EXPECT_EQ(Str(name), "Federal checks");

  struct Lookup {
    bool first;
    const char* name;
    int record;  // -1: not listed
  };
  const Lookup lookups[] = {
      {true, "AB", 0},     {true, "ABC", 1},    {true, "TOTALS", 2}, {true, "A", -1},
      {true, "ABCD", -1},  {true, "ab", -1},    {true, "", -1},      {true, "FULL", -1},
      {false, "FULL", 0},  {false, "PLAIN", 1}, {false, "AB", -1},
  };
  for (const Lookup& l : lookups) {
    std::uint16_t record = 0xEEEE;
    const bool found = l.first ? index.FindFirst(l.name, &record) : index.FindSecond(l.name, &record);
    EXPECT_EQ(found, l.record >= 0) << l.name;
    if (found) {
      EXPECT_EQ(record, l.record) << l.name;
    }
  }
  (void)index.Close();
  EXPECT_FALSE(index.FindFirst("AB", nullptr));

  // One table serving as both.
  index.Retarget(Form("SHARED"), 0);
  ASSERT_EQ(index.Open(), 0);
  std::uint16_t first = 0, second = 0;
  EXPECT_TRUE(index.FindFirst("TWO", &first));
  EXPECT_TRUE(index.FindSecond("TWO", &second));
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
  (void)index.Close();

  index.Retarget(Form("BROKEN"), 0);
  EXPECT_EQ(index.Open(), zbs::kCorrupt);  // the name lies past the block
  index.Retarget(Form("NEWER"), 0);
  EXPECT_EQ(index.Open(), zfd::kDataTooOld);
}

TEST(RoutineNameEntry, OrdersByBytesThenLength) {
  const struct {
    const char* a;
    const char* b;
    int order;
  } cases[] = {{"AB", "ABC", -1}, {"ABC", "AB", 1}, {"AB", "AB", 0}, {"B", "ABC", 1}, {"", "A", -1},
               {"Z", "\xC0", -1}};  // bytes compare unsigned
  for (const auto& c : cases) {
    const zfdRoutineNameEntry a(c.a), b(c.b);
    EXPECT_EQ(a.Compare(&b), c.order) << c.a << " / " << c.b;
  }
}

TEST_F(DiagBlocks, ListsTheCodeBlocksOfAForm) {
  zfdFormDef* diag = Form("DIAG");
  EXPECT_EQ(zfdDiagCodeIndexBlock::GetBlockCount(diag), 2);
  std::vector<zfdCodeBlockName> names;
  ASSERT_EQ(zfdDiagCodeIndexBlock::ListCodeBlocks(diag, names), 0);
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(Str(names[0].name), "Federal checks");
  EXPECT_EQ(names[0].number, 0);
  EXPECT_EQ(Str(names[1].name), "State checks");
  EXPECT_EQ(names[1].number, 1);

  names.clear();
  EXPECT_EQ(zfdDiagCodeIndexBlock::ListCodeBlocks(Form("BROKEN"), names), zbs::kCorrupt);
  EXPECT_TRUE(names.empty());
}

TEST_F(DiagBlocks, RoutineEntriesCarryTheirParts) {
  zfdFormDef* diag = Form("DIAG");
  zfdDiagRoutineCodeBlock code;
  code.Retarget(diag, 0);
  ASSERT_EQ(code.Open(), 0);
  EXPECT_EQ(code.GetFirstCount(), 3);
  EXPECT_EQ(code.GetSecondCount(), 2);

  zfdNamedEntryItem named;
  ASSERT_TRUE(code.BindFirst(1, named));
  EXPECT_STREQ(named.GetName(), "ABC");
  EXPECT_EQ(named.GetWord6(), 6);
  EXPECT_FALSE(code.BindFirst(3, named));

  zfdDiagRoutineEntry full(diag);
  ASSERT_TRUE(code.BindSecond(0, full));
  EXPECT_STREQ(full.GetName(), "FULL");
  EXPECT_EQ(RoutineNumber(full), 20);
  EXPECT_EQ(full.GetNumberA(), 11);
  EXPECT_EQ(full.GetNumberB(), 12);
  ASSERT_NE(full.GetTermTable(), nullptr);
  EXPECT_EQ(full.GetTermTable()->GetCount(), 2);
  ASSERT_NE(full.GetPath(), nullptr);
  zfdTermKind7Head head;
  EXPECT_EQ(full.GetPath()->BindHead(head), 1);
  zbsId8 headName;
  head.GetName(&headName);
  EXPECT_EQ(headName, zbsId8("SCHC"));
  ASSERT_NE(full.GetTwoTextTable(), nullptr);
  zbsString first, second;
  (void)full.GetTwoTextTable()->GetTexts(first, second);
  EXPECT_EQ(Str(first) + "/" + Str(second), "CALL/ARG");
  ASSERT_NE(full.GetTextPairSet(), nullptr);
  EXPECT_EQ(full.GetTextPairSet()->GetOwner(), diag);
  EXPECT_EQ(full.GetTextPairSet()->GetPairCount(), 1);
  (void)full.GetTextPairSet()->GetSecondText(second);
  EXPECT_EQ(Str(second), "set two");

  // Taking a part hands it over; the entry's size stays that of its bytes.
  const std::uint32_t size = full.GetSize();
  std::unique_ptr<zfdTermPair> pair = full.TakeTermPair();
  ASSERT_NE(pair, nullptr);
  EXPECT_EQ(full.GetTermPair(), nullptr);
  EXPECT_EQ(pair->GetFirst()->GetKind(), 2);
  EXPECT_EQ(pair->GetSecond()->GetKind(), 5);
  EXPECT_EQ(full.GetSize(), size);

  // No optional part: 2 + 2 + 6 + the term pair (two 5-byte terms) + 2, then
  // the named entry (13-byte header, "PLAIN" and its zero, the count byte,
  // and an empty 4-byte routine).
  zfdDiagRoutineEntry plain(diag);
  ASSERT_TRUE(code.BindSecond(1, plain));
  EXPECT_EQ(plain.GetPartsSize(), 2u + 2 + 6 + 10 + 2);
  EXPECT_EQ(plain.GetSize(), 22u + 13 + 6 + 1 + 4);
  EXPECT_EQ(plain.GetTermTable(), nullptr);
  EXPECT_EQ(plain.GetPath(), nullptr);
  EXPECT_EQ(plain.GetTwoTextTable(), nullptr);
  EXPECT_EQ(plain.GetTextPairSet(), nullptr);
  EXPECT_NE(plain.GetTermPair(), nullptr);
  EXPECT_EQ(plain.GetNumberA(), 21);
  (void)code.Close();
  EXPECT_FALSE(code.BindSecond(1, plain));

  // An entry cut short binds nothing.
  code.Retarget(Form("BROKEN"), 0);
  ASSERT_EQ(code.Open(), 0);
  zfdDiagRoutineEntry cut(diag);
  EXPECT_FALSE(code.BindSecond(0, cut));
  EXPECT_EQ(cut.GetSize(), 0u);
  EXPECT_EQ(cut.GetTermTable(), nullptr);
}

TEST_F(DiagBlocks, FindsRoutinesByName) {
  zfdFormDef* diag = Form("DIAG");
  zfdDiagRoutineFinder finder;
  zbsStatus status = 0;
  auto abc = finder.Find(&status, diag, 0, true, "ABC");
  ASSERT_EQ(status, 0);
  ASSERT_NE(abc, nullptr);
  EXPECT_EQ(dynamic_cast<zfdDiagRoutineEntry*>(abc.get()), nullptr);
  EXPECT_EQ(RoutineNumber(*abc), 11);

  // A second routine of the same code block does not open it again.
  auto full = finder.Find(&status, diag, 0, false, "FULL");
  ASSERT_NE(full, nullptr);
  auto* entry = dynamic_cast<zfdDiagRoutineEntry*>(full.get());
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->GetOwner(), diag);
  EXPECT_EQ(finder.GetRoutineOpenCount(), 1u);
  EXPECT_EQ(RoutineNumber(*abc), 11);  // still readable

  auto state = finder.Find(&status, diag, 1, false, "STATE");
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(RoutineNumber(*state), 30);
  EXPECT_EQ(finder.GetRoutineOpenCount(), 2u);

  // The second tables do not list the first ones' names, nor code 1 code 0's.
  EXPECT_EQ(finder.Find(&status, diag, 0, false, "ABC"), nullptr);
  EXPECT_EQ(status, zfd::kRoutineNotFound);
  EXPECT_EQ(finder.Find(&status, diag, 1, false, "STATE"), nullptr);  // status already set
  status = 0;
  EXPECT_EQ(finder.Find(&status, diag, 1, false, "FULL"), nullptr);
  EXPECT_EQ(status, zfd::kRoutineNotFound);
  status = 0;
  EXPECT_EQ(finder.Find(&status, diag, 2, true, "AB"), nullptr);
  EXPECT_EQ(status, zfd::kNoBlock);
  status = 0;

  // The same code number of another form is that form's routine block, not
  // the one held open (SHARED lists "ONE" but has no routine code).
  ASSERT_NE(finder.Find(&status, diag, 0, true, "AB"), nullptr);
  EXPECT_EQ(finder.Find(&status, Form("SHARED"), 0, true, "ONE"), nullptr);
  EXPECT_EQ(status, zfd::kNoBlock);
  status = 0;
  auto again = finder.Find(&status, diag, 0, true, "TOTALS");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(RoutineNumber(*again), 12);
}

}  // namespace
