// Rule code written in the form-library source, compiled and read back
// through the program's readers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formlib/zfdCodeTerm.h"
#include "formlib/zfdDataBlock.h"
#include "formlib/zfdFormLibrary.h"
#include "formlib/zfdNamedEntryItem.h"
#include "formlib/zfdRecordWalker.h"
#include "formlib/zfdTermKind9Body.h"
#include "tests/support/library_fixture.h"

namespace {

using fltest::LibraryFolder;

// Copies all eight bytes by explicit length, so no terminator is needed and the padding blanks
// stay. A shorter name must therefore be expected with its blanks, as in "F1040   ".
std::string Name(const zbsId8& id) { return std::string(id.GetBytes(), 8); }

// Members are destroyed in reverse order of declaration: the views go first, then the library
// whose form they were opened on, then the folder it was loaded from. Keep that order when adding
// members.
class RulesLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    folder.Build({LibraryFolder::Fixture("rules.formlib")});
    zbsStatus status = 0;
    library = folder.Load({""}, &status);
    // A fatal failure in SetUp keeps the test body from running, so no test goes on with a null
    // library or form.
    ASSERT_EQ(status, 0);
    form = library->FindForm("US1040")->Find("RULES");
    ASSERT_NE(form, nullptr);
  }
  // Opens a block of the form; the view stays open for the test.
  zfdDataBlock& Open(std::uint16_t id) {
    // The vector holds pointers, so a reference returned earlier stays valid when a later Open
    // makes the vector grow. RoutinesInBothForms opens two blocks in one test.
    views.push_back(std::make_unique<zfdDataBlock>(form, id));
    // EXPECT rather than ASSERT, because the fatal form returns without a value and this function
    // must return a reference.
    EXPECT_EQ(views.back()->Open(), 0);
    return *views.back();
  }

  LibraryFolder folder;
  std::unique_ptr<zfdFormLibrary> library;
  zfdFormDef* form = nullptr;
  std::vector<std::unique_ptr<zfdDataBlock>> views;
};

// Walks the table once to fix the order of the kinds, then binds single records by their
// zero-based position in that order. Both term and inner are reused, so the checks on one record
// must come before the next bind.
TEST_F(RulesLibrary, TermsOfEveryKind) {
  zfdDataBlock& block = Open(7001);
  zfdRecordTable table;
  table.Bind(block.GetData(), block.GetDataEnd());
  std::uint32_t size = 0;
  zfdCodeTerm term;
  ASSERT_TRUE(zfdMeasureTable(block.GetData(), block.GetDataEnd(), zfdRecordTable::kPlain, term, &size));
  // The measured size must equal the block's data size, so the nine records fill the block with no
  // bytes left over.
  EXPECT_EQ(size, block.GetDataSize());
  std::vector<int> kinds;
  table.StartWalk();
  while (table.Next(term)) kinds.push_back(term.GetKind());
  // Positions matter below: record 3 is the kind 6 path, 4 is kind 7, 5 is kind 8 and 7 is kind
  // 51. A record inserted in the fixture shifts the later BindRecord numbers.
  EXPECT_EQ(kinds, (std::vector<int>{1, 3, 4, 6, 7, 8, 10, 51, 60}));

  zfdCodeTerm inner;
  zbsId8 name;
  table.BindRecord(0, term);
  zfdTermListBody call;
  ASSERT_TRUE(term.BindBody(call));
  // The value needs more than 16 bits: a reader that took only the low word would give 2.
  EXPECT_EQ(call.GetOperationCode(), 0x10002u);
  EXPECT_EQ(call.GetCount(), 2);

  table.BindRecord(1, term);
  zfdTextTermBody literal;
  ASSERT_TRUE(term.BindBody(literal));
  zbsString text;
  (void)literal.AssignText(text);
  EXPECT_EQ(literal.GetLiteralType(), 1);
  // The literal comes back as the text that was written, with its trailing zero, not as a number
  // formatted again.
  EXPECT_STREQ(text.GetText(), "12.50");

  table.BindRecord(3, term);
  zfdTermTableBody path;
  ASSERT_TRUE(term.BindBody(path));
  zfdTermKind10Body element;
  path.StartWalk();
  ASSERT_TRUE(path.Next(element));
  element.GetName(&name);
  EXPECT_EQ(Name(name), "F1040   ");
  EXPECT_EQ(element.GetCopyFromPath(), 1);
  // The same element object moves on to the second step of the path, so the first step's name had
  // to be read before this call.
  ASSERT_TRUE(path.Next(element));
  // An index is itself a code term, bound into inner and then read through the body class for its
  // kind, here kind 2 with the number 2.
  ASSERT_TRUE(element.BindIndexTerm(inner));
  zfdTermKind2Body two;
  ASSERT_TRUE(inner.BindBody(two));
  EXPECT_EQ(two.GetNumber(), 2);

  table.BindRecord(4, term);
  zfdTermKind7Body seven;
  ASSERT_TRUE(term.BindBody(seven));
  zfdTermKind7Head head;
  ASSERT_EQ(seven.BindHead(head), 1);
  head.GetName(&name);
  EXPECT_EQ(Name(name), "SCHC    ");
  EXPECT_EQ(head.GetCopyFromPath(), 1);
  ASSERT_TRUE(head.BindIndexTerm(inner));
  // The index here is a kind 5 term, while the path above and the kind 8 record below carry kind
  // 2. Code reading an index has to look at its kind before choosing a body.
  EXPECT_EQ(inner.GetKind(), 5);

  table.BindRecord(5, term);
  zfdTermKind8Body eight;
  ASSERT_TRUE(term.BindBody(eight));
  EXPECT_EQ(eight.GetName(&name), 1);
  EXPECT_EQ(Name(name), "DEPS    ");
  EXPECT_EQ(eight.BindIndexTerm(inner), 1);
  EXPECT_EQ(inner.GetKind(), 2);

  table.BindRecord(7, term);
  zfdTermKind51Body composite;
  ASSERT_TRUE(term.BindBody(composite));
  EXPECT_EQ(composite.GetSubKind(), 6);
  ASSERT_EQ(composite.GetCount(), 2);
  // Term positions start at 0, so 1 is the second and last of the two.
  composite.BindTerm(1, inner);
  EXPECT_EQ(inner.GetKind(), 3);
}

TEST_F(RulesLibrary, RichTextTerm) {
  zfdDataBlock& block = Open(7002);
  zfdCodeTerm term(block.GetData(), block.GetDataEnd());
  // This block holds one bare term instead of a table, so the term is built directly on the data
  // and must span all of it.
  ASSERT_EQ(term.GetSize(), block.GetDataSize());
  zfdTermKind9Body rich;
  ASSERT_TRUE(term.BindBody(rich));
  // The parts are read only after AllocCopy and then Index have both succeeded.
  ASSERT_EQ(rich.AllocCopy(nullptr), 0);
  ASSERT_EQ(rich.Index(), 0);
  const std::vector<std::uint16_t> types = {1290, 1290, 1292, 1289, 1291, 1293, 1294};
  // Fatal on a mismatch, because the loop below takes a part for each expected type and checks no
  // pointer.
  ASSERT_EQ(rich.GetPartCount(), types.size());
  for (std::size_t i = 0; i < types.size(); ++i) EXPECT_EQ(rich.GetPart(static_cast<int>(i))->GetTypeId(), types[i]) << i;
  EXPECT_FALSE(rich.GetPart(0)->IsStyle1());
  EXPECT_TRUE(rich.GetPart(1)->IsStyle1());
  EXPECT_TRUE(rich.GetPart(1)->IsBreak());
  zbsPtrArray ids(true), values(true);
  EXPECT_EQ(rich.CollectIds(ids), 0);
  EXPECT_EQ(rich.CollectValues(values), 0);
  std::vector<std::uint16_t> got;
  // The cast goes by way of zbsObject, from which the compiler can work out the address of the
  // derived cell.
  for (int i = 0; i < ids.GetCount(); ++i) got.push_back(static_cast<zfdIdCell*>(static_cast<zbsObject*>(ids.GetAt(i)))->GetValue());
  // Comparing whole vectors also checks the order of the ids and that none is repeated.
  EXPECT_EQ(got, (std::vector<std::uint16_t>{5, 9, 33, 44}));
  ASSERT_EQ(values.GetCount(), 1);
  EXPECT_EQ(static_cast<zfdIdCell*>(static_cast<zbsObject*>(values.GetAt(0)))->GetValue(), 77);
  ids.DeleteAll();
  values.DeleteAll();
}

// Reads a short-form block record by record, then binds the same walker to a long-form one. Each
// Next is handed the record class that fits the record at that position, so the calls must follow
// the order in which the routine was compiled.
TEST_F(RulesLibrary, RoutinesInBothForms) {
  zfdDataBlock& shortBlock = Open(7003);
  zfdRecordWalker walker;
  walker.Bind(shortBlock.GetData(), shortBlock.GetDataEnd());
  ASSERT_TRUE(walker.IsBound());
  EXPECT_FALSE(walker.IsLongForm());
  EXPECT_EQ(walker.GetBlockSize(), shortBlock.GetDataSize());
  EXPECT_EQ(walker.GetCount(), 8);

  zfdWordRecord word;
  zfdPathListRecord103 none;
  zfdPathListRecord105 paths;
  zfdTextTermRecord textTerm;
  zfdTwoTextTableItem two;
  zfdKindOnlyRecord only;
  zfdKindedRecord raw, stop;
  ASSERT_TRUE(walker.Next(word));
  EXPECT_EQ(word.GetNumber(), 0x1234);
  ASSERT_TRUE(walker.Next(none));
  // A path list with no paths is still a record of its own and takes up one step of the walk.
  EXPECT_EQ(none.GetCount(), 0);
  ASSERT_TRUE(walker.Next(paths));
  ASSERT_EQ(paths.GetCount(), 2);
  zfdTermTableBody path;
  // BindPath answers a status, where 0 is success, unlike BindBody and Next, which answer true.
  ASSERT_EQ(paths.BindPath(1, path), 0);
  EXPECT_EQ(path.GetCount(), 2);
  ASSERT_TRUE(walker.Next(textTerm));
  EXPECT_EQ(textTerm.GetTextBody()->GetLiteralType(), 1);
  EXPECT_EQ(textTerm.GetTerm()->GetKind(), 1);
  ASSERT_TRUE(walker.Next(two));
  zbsString a, b;
  ASSERT_EQ(two.GetTexts(a, b), 0);
  EXPECT_STREQ(a.GetText(), "CALL");
  EXPECT_STREQ(b.GetText(), "ARG");
  EXPECT_EQ(two.GetMode(), 1);
  EXPECT_EQ(two.GetCount(), 2);
  ASSERT_TRUE(walker.Next(only));
  EXPECT_EQ(only.GetKind(), 109);
  // A raw record is read here by its kind byte alone; the next is found by
  // offset through the index in the long form, so skip to the end record.
  std::uint8_t kind = 0;
  // Six of the eight records have been read by now.
  ASSERT_TRUE(walker.ReadKind(&kind));
  EXPECT_EQ(kind, 60);

  zfdDataBlock& longBlock = Open(7004);
  // Binding again starts a fresh walk, so nothing of the short block's position carries over.
  walker.Bind(longBlock.GetData(), longBlock.GetDataEnd());
  EXPECT_TRUE(walker.IsLongForm());
  EXPECT_EQ(walker.GetBlockSize(), 14u);
  ASSERT_TRUE(walker.Next(word));
  ASSERT_TRUE(walker.Next(only));
  // The long block holds two records; a third Next answers false instead of reading on.
  EXPECT_FALSE(walker.Next(only));
}

TEST_F(RulesLibrary, NamedEntry) {
  zfdDataBlock& block = Open(7005);
  zfdNamedEntryItem entry;
  // The entry starts four bytes into the block and, by the size check below, runs exactly to its
  // end.
  entry.Bind(block.GetData() + 4, block.GetDataEnd());
  ASSERT_TRUE(entry.IsBound());
  EXPECT_EQ(entry.GetSize(), block.GetDataSize() - 4);
  EXPECT_STREQ(entry.GetName(), "TOTALS");
  // The three words hold different values, so a reader that mixed up two of them would fail.
  EXPECT_EQ(entry.GetWord6(), 6);
  EXPECT_EQ(entry.GetWord8(), 8);
  EXPECT_EQ(entry.GetWord10(), 10);
  ASSERT_EQ(entry.GetCount(), 2);
  zfdCodeTerm term;
  entry.BindSubRecord(1, term);
  EXPECT_EQ(term.GetKind(), 5);
  // This term has kind 4 while the sub-record above has kind 5, which shows that the offset leads
  // to another term.
  ASSERT_TRUE(entry.BindAtFirstOffset(term));
  EXPECT_EQ(term.GetKind(), 4);
  zfdRecordWalker walker;
  // The header offset leads to a block of records, not to a single term, so it is bound to a
  // walker.
  ASSERT_TRUE(entry.BindAtHeaderOffset(walker));
  zfdWordRecord word;
  ASSERT_TRUE(walker.Next(word));
  EXPECT_EQ(word.GetNumber(), 9);
}

}  // namespace
