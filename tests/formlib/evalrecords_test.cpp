// Records of the evaluation contexts and item definition records, compiled
// by the form-library compiler and read back through the record classes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formlib/evalrecords.h"
#include "formlib/zfdEvalRecord.h"
#include "formlib/zfdItemBlockRecord.h"
#include "formlib/zfdItemDefinitionRecord.h"
#include "tests/support/library_fixture.h"

namespace {

// Records what it is handed: the kind byte of each term and each text.
class RecordingVisitor : public zfdTermVisitor {
 public:
  // The address is stored rather than the byte, so a test can check where a term starts as well as
  // its first byte, through index 0. The stored pointers are readable only while the bytes they
  // point into stay in memory.
  void VisitTerm(const std::uint8_t* address, const std::uint8_t*) override { terms.push_back(address); }
  // Unlike a term, a text is copied into the list, so it stays valid after the record is bound
  // elsewhere. The text carries its own length byte, and `end` bounds how far it may be read.
  void VisitText(const std::uint8_t* address, const std::uint8_t* end) override {
    zbsString s;
    (void)zfdCountedText(address, end).AssignTo(s);
    texts.push_back(s.GetText());
  }
  std::vector<const std::uint8_t*> terms;
  std::vector<std::string> texts;
};

// Holds numbers and no pointers, so a list of these stays usable while the walker moves on or is
// bound again.
struct WalkedRecord {
  std::uint8_t kind;
  std::uint32_t offset;  // from the first record
  std::uint32_t size;
};

class EvalRecordsTest : public fltest::FixtureLibraryTest {
 protected:
  void SetUp() override { OpenFixture("interview.formlib"); }

  // Opens a routine block of the form set and binds the walker to it.
  void OpenRoutine(std::uint16_t id) {
    // The block is a member because the walker reads straight from its data: the block must stay
    // open for as long as the walker, or a record bound by it, is in use. A failed ASSERT here
    // returns from this helper only, not from the test that called it.
    block = std::make_unique<zfdDataBlock>(set, id);
    ASSERT_EQ(block->Open(), 0);
    walker.Bind(block->GetData(), block->GetDataEnd());
    ASSERT_TRUE(walker.IsBound());
  }
  // Walks the routine with the item manager's records, checking that each
  // record's size is the distance to the next.
  std::vector<WalkedRecord> Walk() {
    std::vector<WalkedRecord> out;
    std::uint8_t kind = 0;
    walker.Rewind();
    // ReadKind looks at the next record's kind without moving past it. The right record class can
    // therefore be created first, and the offset taken below is still the start of that record.
    while (walker.ReadKind(&kind)) {
      auto record = zfdCreateItemManagerRecord(kind);
      EXPECT_NE(record, nullptr) << int{kind};
      // A kind without a class has no known size, so the start of the next record can't be found
      // and the walk has to end here.
      if (!record) break;
      const std::uint16_t before = walker.GetOffset();
      // Next binds the record and moves on by the size the record computed from its own bytes. A
      // size that is wrong by one byte would also put the start of every later record in the wrong
      // place.
      EXPECT_TRUE(walker.Next(*record)) << int{kind};
      EXPECT_TRUE(record->IsBound()) << int{kind};
      EXPECT_EQ(walker.GetOffset() - before, record->GetSize()) << int{kind};
      out.push_back({kind, before, record->GetSize()});
    }
    return out;
  }
  // A copy of a record's bytes alone, so that reading past them is caught.
  std::vector<std::uint8_t> RecordBytes(const WalkedRecord& r) {
    // Skip counts from the first record, not from the current position, so this works although
    // Walk has left the walker at the end. The probe serves only to get the record's address; the
    // length comes from the walk.
    walker.Skip(static_cast<std::uint16_t>(r.offset));
    zfdKindedRecord probe;
    walker.Next(probe);
    return {probe.GetAddress(), probe.GetAddress() + r.size};
  }

  std::unique_ptr<zfdDataBlock> block;
  zfdRecordWalker walker;
};

TEST_F(EvalRecordsTest, EveryKindMeasuresToTheNextRecord) {
  OpenRoutine(7100);
  const std::vector<WalkedRecord> records = Walk();
  std::vector<std::pair<int, std::uint32_t>> got;
  for (const auto& r : records) got.push_back({r.kind, r.size});
  // The sums follow the layout: kind byte, then selector or flag where there is one, then the
  // parts. The first entry is 1 + 1 + 5 + 5 = 12 bytes, and a text costs one length byte plus its
  // characters, so "ab" takes 3. Kinds with optional parts appear more than once, to cover both
  // the short and the long form. The order is that of routine 7100, and other tests depend on it.
  const std::vector<std::pair<int, std::uint32_t>> expected = {
      {1, 1 + 1 + 5 + 5},        // selector 1: a kind-4 body, then the term `int 4`
      {2, 4},                    // flag 0: no term
      {2, 4 + 3},                // flag 1 and a kind-5 term
      {4, 1 + (1 + 2 + 10) + (2 + 10)},  // kind-7 and kind-6 bodies of one element each
      {6, 1 + 5},                // one term
      {7, 7},                    // always 7
      {53, 1 + 1 + 3},           // a kind-51 body of sub-kind 3 and "ab"
      {54, 1},
      {56, 2},
      {57, 2 + 1 + 3},           // flag 1, sub-kind 3 and "ab"
      {58, 2},                   // selector 2: no body
      {59, 6 + 4},               // L = 0, then a kind-8 body without name or index
      {60, 6 + 2 + (2 + 10)},    // L = 2
      {61, 2 + 1 + 2},
      {62, 6 + 1 + (1 + 2)},
      {63, 1 + (1 + 2) + (1 + 3)},
      {64, 2},                   // flag 0
      {65, 2 + 1 + 5},           // a sub-kind 1 body: byte and two words
      {1, 1 + 1 + 3 + 5},        // selector 0: an empty kind-7 body
      {1, 1 + 1 + (4 + 2 + 5) + 3},  // selector 2: a call with one argument
      {58, 2 + 1 + 5 + (2 + 4 + 10)},  // selector 3: sub-kind 5, "list", two indexed terms
  };
  EXPECT_EQ(got, expected);
}

TEST_F(EvalRecordsTest, FieldsOfTheBaseContextRecords) {
  // These reads follow the order of the records in routine 7100, each Next taking up where the
  // last one stopped. A record added to the fixture before them would shift them all.
  OpenRoutine(7100);
  zfdEvalRecordKind1 one;
  ASSERT_TRUE(walker.Next(one));
  EXPECT_EQ(one.GetSelector(), 1);
  zfdTermKind4Body field;
  zfdCodeTerm term;
  ASSERT_TRUE(one.BindParts(field, term));
  EXPECT_EQ(field.GetByte(), 3);
  // Both words have a zero low byte, so reading them in the wrong byte order would give 1 and 2
  // instead.
  EXPECT_EQ(field.GetFirstWord(), 0x100);
  EXPECT_EQ(field.GetSecondWord(), 0x200);
  EXPECT_EQ(term.GetKind(), 2);

  zfdEvalRecordKind2 two;
  ASSERT_TRUE(walker.Next(two));
  EXPECT_EQ(two.GetFlag(), 0);
  EXPECT_EQ(two.GetValue(), 513);
  // With flag 0 the record ends after its value, at 4 bytes, so there is no term to bind. The next
  // record has flag 1 and carries 3 more bytes for one.
  EXPECT_FALSE(two.BindTerm(term));
  ASSERT_TRUE(walker.Next(two));
  EXPECT_EQ(two.GetValue(), 7);
  ASSERT_TRUE(two.BindTerm(term));
  EXPECT_EQ(term.GetKind(), 5);

  zfdEvalRecordKind4 four;
  ASSERT_TRUE(walker.Next(four));
  zfdTermKind7Body path;
  zfdTermTableBody table;
  ASSERT_TRUE(four.BindParts(path, table));
  EXPECT_EQ(table.GetCount(), 1);

  zfdEvalRecordKind6 six;
  ASSERT_TRUE(walker.Next(six));
  ASSERT_TRUE(six.BindTerm(term));
  EXPECT_EQ(term.GetKind(), 2);

  zfdEvalRecordKind7 seven;
  ASSERT_TRUE(walker.Next(seven));
  // Numbers in this kind are counted from 0, while those of an item definition record are counted
  // from 1.
  EXPECT_EQ(seven.GetNumber(0), 1);
  EXPECT_EQ(seven.GetNumber(1), 2);
  EXPECT_EQ(seven.GetNumber(2), 3);
}

TEST_F(EvalRecordsTest, FieldsOfTheItemManagerRecords) {
  OpenRoutine(7100);
  // Index 6 is the kind-53 record, the first one after the six base context records. Walk runs to
  // the end of the routine before Skip is called, so Skip is what puts the walker back in place.
  walker.Skip(static_cast<std::uint16_t>(Walk()[6].offset));
  zfdItemRecordKind53 k53;
  ASSERT_TRUE(walker.Next(k53));
  zbsString text;
  (void)k53.GetBody().GetText().AssignTo(text);
  EXPECT_STREQ(text.GetText(), "ab");
  zfdItemRecordKind54 k54;
  ASSERT_TRUE(walker.Next(k54));
  zfdItemRecordKind56 k56;
  ASSERT_TRUE(walker.Next(k56));
  EXPECT_EQ(k56.GetValue(), 9);
  zfdItemRecordKind57 k57;
  ASSERT_TRUE(walker.Next(k57));
  // Kinds whose body is optional return it as a pointer that is null when absent, so it has to be
  // tested before use. Kinds 53, 60, 61 and 63 have a fixed body and return it directly.
  ASSERT_NE(k57.GetBody(), nullptr);
  EXPECT_EQ(k57.GetBody()->GetSubKind(), 3);
  zfdItemRecordKind58 k58;
  ASSERT_TRUE(walker.Next(k58));
  EXPECT_EQ(k58.GetSelector(), 2);
  // Selector 2 stands alone in two bytes, so this is a valid, bound record that simply has no
  // body.
  EXPECT_EQ(k58.GetBody(), nullptr);

  zfdItemRecordKind59 k59;
  ASSERT_TRUE(walker.Next(k59));
  EXPECT_EQ(k59.GetBlockByte(), 4);
  // With L = 0 there is no data: the first byte reads as 0 and BindData returns false. A 0 from
  // GetDataFirstByte alone therefore doesn't show whether data is present.
  EXPECT_EQ(k59.GetDataFirstByte(), 0);
  zfdPlainWordItem word;
  EXPECT_FALSE(k59.BindData(word));
  zfdItemRecordKind60 k60;
  ASSERT_TRUE(walker.Next(k60));
  EXPECT_EQ(k60.GetDataFirstByte(), 0x0A);
  ASSERT_TRUE(k60.BindData(word));
  // The two data bytes are 0A 0B and the low byte comes first, which gives 0x0B0A;
  // GetDataFirstByte returned the 0A alone.
  EXPECT_EQ(word.GetValue(), 0x0B0A);
  EXPECT_EQ(k60.GetBody().GetCount(), 1);

  zfdItemRecordKind61 k61;
  ASSERT_TRUE(walker.Next(k61));
  EXPECT_EQ(k61.GetValue(), 5);
  EXPECT_EQ(k61.GetBody().GetSubKind(), 4);
  zfdItemRecordKind62 k62;
  ASSERT_TRUE(walker.Next(k62));
  // L is 1 here, one byte short of a word, although the body's bytes follow directly. The next
  // check accepts either a false result or a word left unbound, but not a word that borrows a byte
  // from the body.
  EXPECT_EQ(k62.GetDataFirstByte(), 7);
  // Embedded data is bound within its L bytes only.
  EXPECT_FALSE(k62.BindData(word) && word.IsBound());
  zfdItemRecordKind63 k63;
  ASSERT_TRUE(walker.Next(k63));
  (void)k63.GetSecondBody().GetText().AssignTo(text);
  EXPECT_STREQ(text.GetText(), "bc");
  zfdItemRecordKind64 k64;
  ASSERT_TRUE(walker.Next(k64));
  EXPECT_EQ(k64.GetBody(), nullptr);
}

TEST_F(EvalRecordsTest, CutRecordsStayUnbound) {
  for (std::uint16_t id : {7100, 7101}) {
    OpenRoutine(id);
    // Walk has finished and returned its list before the loop starts, so RecordBytes may move the
    // walker inside the loop without disturbing the iteration.
    for (const WalkedRecord& r : Walk()) {
      const std::vector<std::uint8_t> bytes = RecordBytes(r);
      // Tries every length shorter than the record, from 0 up. For the 12-byte kind-1 record that
      // means 0 to 11 bytes, so the cut falls inside each part in turn as well as between parts.
      for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        // Each cut gets a vector of its own, so the bytes left out are not sitting just behind the
        // end, where a read too far would go unnoticed.
        const std::vector<std::uint8_t> part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        // A new record for each cut makes sure no bound state is carried over from the cut before.
        auto record = zfdCreateItemManagerRecord(r.kind);
        record->Bind(part.data(), part.data() + part.size());
        EXPECT_FALSE(record->IsBound()) << int{r.kind} << " cut at " << cut;
      }
    }
  }
}

TEST_F(EvalRecordsTest, ItemDefinitionWithEveryPart) {
  OpenRoutine(7101);
  zfdItemDefinitionRecord record;
  ASSERT_TRUE(walker.Next(record));
  for (int n = 1; n <= 4; ++n) EXPECT_EQ(record.GetNumber(n), n);

  RecordingVisitor visitor;
  // The four calls append to one list, so their order here decides which index below belongs to
  // which part.
  EXPECT_TRUE(record.VisitPath(visitor));
  EXPECT_TRUE(record.VisitCode(visitor));
  EXPECT_TRUE(record.VisitTailCode(visitor));
  EXPECT_TRUE(record.VisitTailItem(visitor));
  // This has to be an ASSERT, since the lines after it index the list and would read past its end
  // if a part had not been delivered.
  ASSERT_EQ(visitor.terms.size(), 4u);
  EXPECT_EQ(visitor.terms[0], record.GetAddress() + 16);  // the kind-7 body starts the optional parts
  EXPECT_EQ(visitor.terms[0][0], 0);                      // its has-head byte
  EXPECT_EQ(visitor.terms[1][0], 2);                      // int 5
  EXPECT_EQ(visitor.terms[2][0], 5);                      // var 1
  EXPECT_EQ(visitor.terms[3][0], 3);                      // sub-kind 3

  zfdTextPairSet pairs;
  ASSERT_TRUE(record.BindTextPairSet(pairs));
  EXPECT_EQ(pairs.GetPairCount(), 1);
  zbsString text;
  (void)pairs.GetSecondText(text);
  EXPECT_STREQ(text.GetText(), "second");
  EXPECT_EQ(record.GetDataFirstByte(), 1);
  EXPECT_EQ(record.GetDataLength(), 3u);

  std::vector<int> types;
  for (std::uint16_t i = 0; i < record.GetEntryCount(); ++i) types.push_back(record.GetEntryType(i));
  // The position of a type in this list is the index that ItemDefinitionEntries passes to
  // BindEntry, such as 3 for type 1. Types 2 and 7 are missing because they occur only nested
  // inside the type 1 entry.
  EXPECT_EQ(types, (std::vector<int>{8, 11, 14, 1, 13, 15, 12, 16, 4, 10, 3, 5, 6, 9}));
  // An index equal to the count is already out of range and gives type 0, which no entry here
  // uses.
  EXPECT_EQ(record.GetEntryType(record.GetEntryCount()), 0);
  // Every entry binds through its own class and measures to the next one.
  for (std::uint16_t i = 0; i < record.GetEntryCount(); ++i) {
    auto entry = zfdCreateItemEntry(record.GetEntryType(i));
    ASSERT_TRUE(record.BindEntry(*entry, i)) << i;
  }
}

TEST_F(EvalRecordsTest, ItemDefinitionEntries) {
  OpenRoutine(7101);
  zfdItemDefinitionRecord record;
  ASSERT_TRUE(walker.Next(record));
  RecordingVisitor visitor;

  zfdItemEntryType8 eight;
  ASSERT_TRUE(record.BindEntry(eight, 0));
  // Nine bytes is the head that every entry starts with, so this entry has neither text nor code,
  // and both visits return false without calling the visitor.
  EXPECT_EQ(eight.GetSize(), 9u);
  EXPECT_FALSE(eight.VisitText(visitor));
  EXPECT_FALSE(eight.VisitCode(visitor));

  zfdItemEntryType11 eleven;
  ASSERT_TRUE(record.BindEntry(eleven, 1));
  EXPECT_EQ(eleven.GetSize(), 10u);
  EXPECT_FALSE(eleven.VisitSecondCode(visitor));

  zfdItemEntryType14 fourteen;
  ASSERT_TRUE(record.BindEntry(fourteen, 2));
  // This adds up to 18 bytes: "T" takes 2 with its length byte, and `int 1` takes 5.
  EXPECT_EQ(fourteen.GetSize(), 9u + 2 + 5 + 1 + 1);  // head, "T", `int 1`, flag, value
  EXPECT_EQ(fourteen.GetNumber(1), 1);
  EXPECT_EQ(fourteen.GetNumber(4), 0x1234);
  EXPECT_EQ(fourteen.GetNumber(5), 5);
  EXPECT_TRUE(fourteen.VisitText(visitor));
  EXPECT_TRUE(fourteen.VisitCode(visitor));
  // The visitor is shared by the whole test and keeps what it heard. Finding exactly one text here
  // also shows that the type 8 entry delivered none.
  EXPECT_EQ(visitor.texts, (std::vector<std::string>{"T"}));
  EXPECT_EQ(fourteen.GetValue().GetValueKind(), 4);
  EXPECT_EQ(fourteen.GetValue().GetSize(), 1u);

  zfdItemEntryType1 group;
  ASSERT_TRUE(record.BindEntry(group, 3));
  ASSERT_EQ(group.GetNestedCount(), 2);
  EXPECT_EQ(group.GetNestedType(0), 7);
  EXPECT_EQ(group.GetNestedType(1), 2);
  // Nested entries follow the same rule as the outer table: they count from 0, and an index past
  // the last one gives type 0.
  EXPECT_EQ(group.GetNestedType(2), 0);
  zfdItemEntryType7 seven;
  ASSERT_TRUE(group.BindNested(seven, 0));
  EXPECT_EQ(seven.GetWord(), 77);
  zfdItemEntryType2 two;
  // A nested entry is bound through its parent group, not through the record, and can itself hold
  // nested entries, as this one does.
  ASSERT_TRUE(group.BindNested(two, 1));
  EXPECT_EQ(two.GetSecondNumber(), 2);
  EXPECT_EQ(two.GetNestedCount(), 1);
  EXPECT_EQ(two.GetNestedType(0), 8);
  zbsId8 name;
  EXPECT_EQ(two.GetBody().GetName(&name), 1);
  EXPECT_TRUE(two.VisitBody(visitor));

  zfdItemEntryType13 thirteen;
  ASSERT_TRUE(record.BindEntry(thirteen, 4));
  EXPECT_EQ(thirteen.GetFlag(), 1);
  EXPECT_TRUE(thirteen.VisitSecondCode(visitor));
  const zfdItemTypedValue& lists = thirteen.GetValue();
  EXPECT_EQ(lists.GetValueKind(), 1);
  EXPECT_EQ(lists.GetListCount(), 2);
  zfdRecordTable table;
  // The same table object is bound to each list in turn, so its count has to be read before the
  // second bind replaces the first.
  ASSERT_TRUE(lists.BindFirstList(table));
  EXPECT_EQ(table.GetCount(), 1);
  ASSERT_TRUE(lists.BindSecondList(table));
  EXPECT_EQ(table.GetCount(), 2);
  EXPECT_EQ(thirteen.GetWord(), 9);

  zfdItemEntryType15 fifteen;
  ASSERT_TRUE(record.BindEntry(fifteen, 5));
  EXPECT_EQ(fifteen.GetValue().GetNumber(0), 1);
  EXPECT_EQ(fifteen.GetValue().GetNumber(2), 3);
  EXPECT_EQ(fifteen.GetByte(), 6);

  zfdItemEntryType12 twelve;
  ASSERT_TRUE(record.BindEntry(twelve, 6));
  // The second code is absent while the third is present, so the entry has to work out the start
  // of the third code without assuming that the second takes up any bytes.
  EXPECT_FALSE(twelve.VisitSecondCode(visitor));
  // Earlier entries have already added terms, so the current size is noted to find the one that
  // the next call appends.
  const std::size_t before = visitor.terms.size();
  EXPECT_TRUE(twelve.VisitThirdCode(visitor));
  EXPECT_EQ(visitor.terms[before][0], 5);

  zfdItemEntryType16 sixteen;
  ASSERT_TRUE(record.BindEntry(sixteen, 7));
  EXPECT_EQ(sixteen.GetValue().GetValueKind(), 2);
  EXPECT_TRUE(sixteen.GetValue().VisitBody(visitor));
  // The value kind decides which parts exist: kind 2 has a body and no lists, whereas the kind 1
  // value above had two lists.
  EXPECT_FALSE(sixteen.GetValue().BindFirstList(table));

  zfdItemEntryType4 four;
  ASSERT_TRUE(record.BindEntry(four, 8));
  // The "T" from the type 14 entry is still in the list and would make the comparison below fail.
  visitor.texts.clear();
  EXPECT_TRUE(four.VisitFirstText(visitor));
  EXPECT_TRUE(four.VisitSecondText(visitor));
  EXPECT_EQ(visitor.texts, (std::vector<std::string>{"one", "two"}));

  zfdItemEntryType10 ten;
  ASSERT_TRUE(record.BindEntry(ten, 9));
  EXPECT_EQ(ten.GetByte(), 3);
  EXPECT_EQ(ten.GetWord(), 8);
}

TEST_F(EvalRecordsTest, ItemDefinitionWithoutOptionalParts) {
  OpenRoutine(7101);
  zfdItemDefinitionRecord record;
  ASSERT_TRUE(walker.Next(record));
  // The second Next binds the same object to a shorter record. Any part left over from the full
  // record would show up in the checks below, where the optional parts must all be absent.
  ASSERT_TRUE(walker.Next(record));
  EXPECT_EQ(record.GetSize(), 16u + 5 + 2);  // fixed part, `int 1`, an empty entry table
  RecordingVisitor visitor;
  EXPECT_FALSE(record.VisitPath(visitor));
  EXPECT_TRUE(record.VisitCode(visitor));
  // Without a path the code moves up to byte 16, the place where the path began in the full
  // record.
  EXPECT_EQ(visitor.terms[0], record.GetAddress() + 16);
  EXPECT_FALSE(record.VisitTailCode(visitor));
  EXPECT_FALSE(record.VisitTailItem(visitor));
  zfdTextPairSet pairs;
  EXPECT_FALSE(record.BindTextPairSet(pairs));
  EXPECT_EQ(record.GetDataFirstByte(), 0);
  EXPECT_EQ(record.GetEntryCount(), 0);
  EXPECT_EQ(record.GetEntryType(0), 0);
}

TEST(ItemDefinitionBytes, LengthsBeyondTheRecordAreRefused) {
  // A record whose entry table length L, or data length M, runs past its
  // bytes; and a nested group whose G does.
  std::vector<std::uint8_t> bytes = {52, 2, 0, 0, 0, 1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0, 60, 0, 0};
  // The 19 bytes are a fixed part of 16, one byte of code (60) and an entry table of 2 bytes
  // holding a count of 0. Byte 1 is the low byte of L, here 2, and byte 12 that of M, here 0, so
  // the record fits exactly.
  zfdItemDefinitionRecord record;
  record.Bind(bytes.data(), bytes.data() + bytes.size());
  ASSERT_TRUE(record.IsBound());
  EXPECT_EQ(record.GetSize(), bytes.size());
  // L = 3 asks for 20 bytes where 19 are given.
  bytes[1] = 3;
  record.Bind(bytes.data(), bytes.data() + bytes.size());
  EXPECT_FALSE(record.IsBound());
  // L is put back first, so that M = 1 is the only thing wrong: one byte of data pushes the total
  // to 20 again.
  bytes[1] = 2;
  bytes[12] = 1;
  record.Bind(bytes.data(), bytes.data() + bytes.size());
  EXPECT_FALSE(record.IsBound());

  // Type 1 head, then G = 4 with only a count of 0 inside.
  std::vector<std::uint8_t> group = {1, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0};
  zfdItemEntryType1 entry;
  entry.Bind(group.data(), group.data() + group.size());
  EXPECT_FALSE(entry.IsBound());
  // After the 9-byte head and the 4 bytes of G only 2 bytes are left, so G = 2 is the largest
  // value that fits.
  group[9] = 2;
  entry.Bind(group.data(), group.data() + group.size());
  ASSERT_TRUE(entry.IsBound());
  EXPECT_EQ(entry.GetSize(), 9u + 4 + 2);
  EXPECT_EQ(entry.GetNestedCount(), 0);

  // A failed bind leaves nothing of an earlier one.
  const std::vector<std::uint8_t> texts = {4, 0, 0, 0, 0, 0, 0, 0, 0, 1, 'a', 1, 'b'};
  zfdItemEntryType4 four;
  four.Bind(texts.data(), texts.data() + texts.size());
  ASSERT_TRUE(four.IsBound());
  // Five bytes end inside the 9-byte head, so the bind fails before it reaches either text. Both
  // texts must still drop the addresses they got from the successful bind.
  four.Bind(texts.data(), texts.data() + 5);
  EXPECT_FALSE(four.IsBound());
  EXPECT_FALSE(four.GetFirstText().IsBound());
  EXPECT_FALSE(four.GetSecondText().IsBound());
}

}  // namespace
