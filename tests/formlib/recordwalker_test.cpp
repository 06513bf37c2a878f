/*
 * Walks blocks of variable-length records whose first byte is their kind, and turns each record
 * into a short text that can be compared with a fixed list. The loop peeks at the kind, creates
 * the matching record object and lets the walker bind it, which also moves the walker on by that
 * record's size. Blocks come in a short form and in a long form with an offset index, and both
 * must give the same texts. Further tests save and restore a place, cut blocks at each length and
 * reach a block through the named entry that contains it.
 */
#include "formlib/zfdRecordWalker.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "formlib/zfdNamedEntryItem.h"
#include "term_bytes.h"

namespace {

using fltest::Bytes;
using fltest::Element;
using fltest::Kind2;
using fltest::Kind5;
using fltest::Plain;
using fltest::RecordBlock;
using fltest::RecordTable;

// The record classes a calculation script creates for the kinds read here.
std::unique_ptr<zfdKindedRecord> CreateRecord(std::uint8_t kind) {
  // Next binds the record object it is given, so the class chosen here must match the kind just
  // read. Kinds that share a layout share a class and are told apart by the constructor argument.
  switch (kind) {
    case 0:
    case 3: return std::make_unique<zfdKindedRecord>(kind);
    case 5:
    case 51: return std::make_unique<zfdTwoTextTableItem>(kind);
    case 100: return std::make_unique<zfdWordRecord>();
    case 103: return std::make_unique<zfdPathListRecord103>();
    case 105: return std::make_unique<zfdPathListRecord105>();
    case 107: return std::make_unique<zfdPathListRecord107>();
    case 110: return std::make_unique<zfdPathListRecord110>();
    case 108: return std::make_unique<zfdTextTermRecord>();
    case 109: return std::make_unique<zfdKindOnlyRecord>();
    default: return nullptr;
  }
}

// Runs a routine as the evaluation contexts do, describing each record; an
// unknown kind ends the run with "?kind".
std::vector<std::string> RunRoutine(zfdRecordWalker& walker) {
  std::vector<std::string> out;
  // The walker may have been moved before, so the run begins by going back to the first record.
  walker.Rewind();
  for (;;) {
    std::uint8_t kind = 3;
    // A failed read is treated as kind 3, so the end of the block and a stored kind 3 leave the
    // loop by the same return.
    if (!walker.ReadKind(&kind)) kind = 3;
    std::unique_ptr<zfdKindedRecord> record = CreateRecord(kind);
    if (!record) {
      out.push_back("?" + std::to_string(kind));
      return out;
    }
    // Kind 3 ends the run before Next is called, so it adds no text and the walker stays in front
    // of it.
    if (kind == 3) return out;
    // The kind byte could be read but the whole record does not fit. The run stops, since without
    // a size the next record cannot be located.
    if (!walker.Next(*record)) {
      out.push_back("unread " + std::to_string(kind));
      return out;
    }
    // Kind and size are given for each record; a wrong size would also send the walker to the
    // wrong place for the next one.
    std::string text = std::to_string(record->GetKind()) + ":" + std::to_string(record->GetSize());
    zbsString a, b;
    // The casts below are tried one after another, and each adds the part that belongs to its
    // class. A kind-only record matches none and stays "109:1".
    if (auto* w = dynamic_cast<zfdWordRecord*>(record.get())) text += " n=" + std::to_string(w->GetNumber());
    if (auto* p = dynamic_cast<zfdPathListRecord*>(record.get())) text += " paths=" + std::to_string(p->GetCount());
    if (auto* t = dynamic_cast<zfdTwoTextTableItem*>(record.get())) {
      (void)t->GetTexts(a, b);
      text += std::string(" ") + a.GetText() + "," + b.GetText() + " terms=" + std::to_string(t->GetCount());
    }
    if (auto* t = dynamic_cast<zfdTextTermRecord*>(record.get())) {
      (void)t->GetTextBody()->AssignText(a);
      text += std::string(" ") + a.GetText() + " term=" + std::to_string(t->GetTerm()->GetKind());
    }
    out.push_back(text);
  }
}

// The byte after the kind in the 103, 105, 107 and 110 records says whether a path table follows.
// It is not a count: the 105 record has 1 there and two paths.
std::vector<Bytes> SampleRecords() {
  return {
      Bytes().U8(100).W(0x1234),
      Bytes().U8(103).U8(0),
      Bytes().U8(105).U8(1).Raw(RecordTable(1, {Plain({}), Plain({Element("F1040", 0), Element("W2", 1)})}).b),
      Bytes().U8(108).U8(2).T("hello").Raw(Kind2(7).b),
      Bytes().U8(109),
      Bytes().U8(5).U8(1).T("CALL").T("ARG").Raw(Plain({Kind2(1), Kind5(2)}).b),
      Bytes().U8(51).U8(0).T("X").T("").Raw(Plain({}).b),
      Bytes().U8(100).W(9),
      Bytes().U8(107).U8(1).Raw(RecordTable(1, {Plain({Element("A", 0)})}).b),
      Bytes().U8(110).U8(0),
  };
}

// These lines follow SampleRecords in order, so a change there needs one here. For example 0x1234
// is 4660, and the kind 5 record takes 2 bytes for its head, 5 for "CALL", 4 for "ARG" and 10 for
// its terms, 21 in all.
const std::vector<std::string> kSampleRun = {
    "100:3 n=4660", "103:2 paths=0", "105:32 paths=2", "108:13 hello term=2", "109:1",
    "5:21 CALL,ARG terms=2", "51:7 X, terms=0", "100:3 n=9", "107:18 paths=1", "110:2 paths=0",
};

TEST(zfdRecordWalker, WalksEveryRecordKindInBothForms) {
  for (bool longForm : {false, true}) {
    const Bytes block = RecordBlock(SampleRecords(), longForm);
    zfdRecordWalker walker;
    walker.Bind(block.data(), block.end());
    ASSERT_TRUE(walker.IsBound());
    EXPECT_EQ(walker.IsLongForm(), longForm);
    EXPECT_EQ(walker.GetBlockSize(), block.size());
    // One expected list serves both forms, since the form changes what stands before the records
    // and not the records themselves.
    EXPECT_EQ(RunRoutine(walker), kSampleRun) << "long form " << longForm;
  }
}

TEST(zfdRecordWalker, EmptyAndSmallBlocks) {
  // The length word counts the bytes after itself. Here that is just the 2-byte count, so the
  // block is 2 + 2 = 4 bytes.
  const Bytes empty = Bytes().W(2).W(0);
  zfdRecordWalker walker;
  walker.Bind(empty.data(), empty.end());
  EXPECT_EQ(walker.GetBlockSize(), 4u);
  std::uint8_t kind = 0;
  EXPECT_FALSE(walker.ReadKind(&kind));

  // The long form puts a marker word before the length. The length of 10 covers the count (2), two
  // offsets (4) and the records (3 + 1); with the 4 bytes in front the block is 14.
  const Bytes two = RecordBlock({Bytes().U8(100).W(5), Bytes().U8(109)}, true);
  ASSERT_EQ(two.size(), 14u);
  walker.Bind(two.data(), two.end());
  EXPECT_EQ(walker.GetLength(), 10);
  zfdWordRecord word;
  zfdKindOnlyRecord only;
  ASSERT_TRUE(walker.Next(word));
  EXPECT_EQ(word.GetNumber(), 5);
  ASSERT_TRUE(walker.Next(only));
  // Both records are used up, so Next refuses although the class would fit the last one.
  EXPECT_FALSE(walker.Next(only));
  EXPECT_FALSE(walker.ReadKind(&kind));

  // The same walker, rebound to a short form, reads from after its count.
  const Bytes shortBlock = RecordBlock({Bytes().U8(100).W(6)}, false);
  // Binding again must reset the place and the form; the walker stands at the end of the previous
  // block here.
  walker.Bind(shortBlock.data(), shortBlock.end());
  EXPECT_FALSE(walker.IsLongForm());
  ASSERT_TRUE(walker.Next(word));
  EXPECT_EQ(word.GetNumber(), 6);
  // And back to the long form, past its offset index.
  walker.Bind(two.data(), two.end());
  ASSERT_TRUE(walker.Next(word));
  EXPECT_EQ(word.GetNumber(), 5);
  // The offset index reaches each record directly.
  walker.BindRecord(1, only);
  EXPECT_EQ(only.GetKind(), 109);
}

TEST(zfdRecordWalker, SavedOffsetRestoresThePlace) {
  const Bytes block = RecordBlock(SampleRecords(), true);
  zfdRecordWalker walker;
  walker.Bind(block.data(), block.end());
  auto first = CreateRecord(100);
  auto second = CreateRecord(103);
  ASSERT_TRUE(walker.Next(*first));
  ASSERT_TRUE(walker.Next(*second));
  // The offset counts record bytes from the first record, without count or index: 3 for the kind
  // 100 record and 2 for the kind 103 record.
  const std::uint16_t offset = walker.GetOffset();
  EXPECT_EQ(offset, 5);
  std::uint8_t kind = 0;
  // Rewind goes first because the saved offset is measured from the first record.
  walker.Rewind();
  walker.Skip(offset);
  ASSERT_TRUE(walker.ReadKind(&kind));
  EXPECT_EQ(kind, 105);
  // Skip moves by bytes and does not work out how many records it passed, so the index stays 0
  // although two records lie behind.
  EXPECT_EQ(walker.GetRecordIndex(), 0);
  // A saved offset beyond the block stops at its end.
  walker.Skip(0xFFFF);
  EXPECT_FALSE(walker.ReadKind(&kind));
}

TEST(zfdRecordWalker, PathListRecords) {
  const Bytes none = Bytes().U8(103).U8(0);
  zfdPathListRecord103 record;
  record.Bind(none.data(), none.end());
  EXPECT_EQ(record.GetSize(), 2u);
  EXPECT_EQ(record.GetCount(), 0);
  zfdTermTableBody path;
  // With no path table there is nothing to bind, so even path 0 is a bad argument.
  EXPECT_EQ(record.BindPath(0, path), zbs::kBadArgument);

  const Bytes one = Bytes().U8(103).U8(1).Raw(RecordTable(1, {Plain({})}).b);
  record.Bind(one.data(), one.end());
  // The 8 bytes are the kind, the table byte, the table's count and one index entry (2 each), and
  // the path's own count of 0.
  EXPECT_EQ(record.GetSize(), 8u);

  const Bytes two = SampleRecords()[2];
  zfdPathListRecord105 paths;
  paths.Bind(two.data(), two.end());
  ASSERT_EQ(paths.GetCount(), 2);
  ASSERT_EQ(paths.BindPath(1, path), 0);
  ASSERT_EQ(path.GetCount(), 2);
  zfdTermKind10Body element;
  // One element object serves for both steps, so after two calls of Next it holds the second
  // element.
  path.StartWalk();
  path.Next(element);
  path.Next(element);
  zbsId8 name;
  element.GetName(&name);
  // Names are stored in 8 bytes padded with spaces and without a terminator, hence the explicit
  // length.
  EXPECT_EQ(std::string(name.GetBytes(), 8), "W2      ");
  EXPECT_EQ(element.GetCopyFromPath(), 1);
}

TEST(zfdRecordWalker, DamagedBlocksStopCleanly) {
  const Bytes block = RecordBlock(SampleRecords(), true);
  // Every cut of the block: the length then runs past the bytes.
  for (std::size_t n = 0; n < block.size(); ++n) {
    // The cut goes into a vector of exactly n bytes, so a read past the end leaves the allocation
    // and is not hidden by the rest of the block.
    std::vector<std::uint8_t> cut(block.b.begin(), block.b.begin() + static_cast<std::ptrdiff_t>(n));
    zfdRecordWalker walker;
    walker.Bind(cut.data(), cut.data() + cut.size());
    EXPECT_FALSE(walker.IsBound()) << n;
    // A walker that is not bound fails its first ReadKind, which RunRoutine takes as the end, so
    // nothing is listed.
    EXPECT_TRUE(RunRoutine(walker).empty()) << n;
  }
  // A record that runs past the end of its block ends the walk there.
  Bytes bad = Bytes().W(2 + 3 + 4).W(3).U8(100).W(1).U8(105).U8(1).W(0xFF);
  // The length of 9 is right for the bytes present, so the block binds. The count of 3 is one too
  // many, and the second record's path table claims 255 paths with nothing after its count.
  std::vector<std::uint8_t> exact(bad.b);
  zfdRecordWalker walker;
  walker.Bind(exact.data(), exact.data() + exact.size());
  ASSERT_TRUE(walker.IsBound());
  EXPECT_EQ(RunRoutine(walker), (std::vector<std::string>{"100:3 n=1", "unread 105"}));
  std::uint8_t kind = 0;
  // After the failed Next the walker stands at the end, so the same record cannot be tried again.
  EXPECT_FALSE(walker.ReadKind(&kind));
  // A length too small to hold the count, and a count whose index runs past.
  for (const Bytes& b : {Bytes().W(1).U8(0), Bytes().W(0xFFFF).W(4).W(2).W(6)}) {
    // The first length, 1, is smaller than the 2-byte count. The second block counts two records,
    // whose offsets need 4 bytes, but has room for one.
    walker.Bind(b.data(), b.end());
    EXPECT_FALSE(walker.IsBound());
  }
}

// An entry: offsets A, B, R, three words, the name, the count byte, the
// sub-records and the block.
Bytes Entry(const char* name, const std::vector<Bytes>& subRecords, const Bytes& block) {
  Bytes head;
  // The three offsets are written as 0 and filled in below, once the length of the head is known.
  head.W(0).W(0).W(0).W(0x606).W(0x808).W(0xA0A);
  head.U8(name ? 1 : 0);
  if (name) head.Raw(Bytes().Raw(std::vector<std::uint8_t>(name, name + std::strlen(name) + 1)).b);
  head.U8(static_cast<std::uint8_t>(subRecords.size()));
  if (!subRecords.empty()) head.Raw(RecordTable(1, subRecords).b);
  const std::size_t r = head.size();
  // Just the low byte of each offset word is set, so the head has to stay under 256 bytes. The
  // larger entry here has a head of 12 + 1 + 7 + 1 + 14 = 35.
  head.b[0] = static_cast<std::uint8_t>(r);  // A and B point at the block as well
  head.b[2] = static_cast<std::uint8_t>(r);
  head.b[4] = static_cast<std::uint8_t>(r);
  return head.Raw(block.b);
}

TEST(zfdNamedEntryItem, EntryCarriesItsRoutine) {
  const Bytes bare = Entry(nullptr, {}, Bytes().W(2).W(0));
  zfdNamedEntryItem entry;
  entry.Bind(bare.data(), bare.end());
  ASSERT_TRUE(entry.IsBound());
  // The head is six words, a name flag of 0 and a count of 0, 14 bytes, and the empty block adds
  // 4.
  EXPECT_EQ(entry.GetSize(), 18u);
  EXPECT_EQ(entry.GetName(), nullptr);
  EXPECT_EQ(entry.GetTypeId(), 1202);

  // The extra byte 0xEE belongs to whatever would follow, so the entry's size must come from its
  // own contents and not from the end it was given.
  const Bytes full = Entry("TOTALS", {Kind2(4), Kind5(8)}, RecordBlock(SampleRecords(), false)).U8(0xEE);
  entry.Bind(full.data(), full.end());
  ASSERT_TRUE(entry.IsBound());
  EXPECT_EQ(entry.GetSize(), full.size() - 1);
  EXPECT_STREQ(entry.GetName(), "TOTALS");
  EXPECT_EQ(entry.GetWord6(), 0x606);
  EXPECT_EQ(entry.GetWord8(), 0x808);
  EXPECT_EQ(entry.GetWord10(), 0xA0A);
  EXPECT_EQ(entry.GetCount(), 2);
  zfdCodeTerm term;
  entry.BindSubRecord(1, term);
  EXPECT_EQ(term.GetKind(), 5);
  // An index equal to the count unbinds the term, which still held sub-record 1.
  entry.BindSubRecord(2, term);
  EXPECT_FALSE(term.IsBound());
  zfdRecordWalker walker;
  ASSERT_TRUE(entry.BindAtHeaderOffset(walker));
  EXPECT_EQ(RunRoutine(walker), kSampleRun);
  zfdWordRecord first;
  ASSERT_TRUE(entry.BindAtFirstOffset(first));  // A points at the block's length word

  // Entries order by name.
  zfdNamedEntryItem before("TAX"), same("TOTALS"), after("ZZ");
  // The three items on the left have a name and no bytes, as a search key would. "TAX" comes
  // before "TOTALS" at the second letter.
  EXPECT_LT(before.Compare(&entry), 0);
  EXPECT_EQ(same.Compare(&entry), 0);
  EXPECT_GT(after.Compare(&entry), 0);

  // Cut anywhere, the entry is not bound: its name, sub-record index or
  // block runs past the bytes.
  for (std::size_t n = 0; n + 1 < full.size(); ++n) {
    std::vector<std::uint8_t> cut(full.b.begin(), full.b.begin() + static_cast<std::ptrdiff_t>(n));
    zfdNamedEntryItem e;
    e.Bind(cut.data(), cut.data() + cut.size());
    EXPECT_FALSE(e.IsBound()) << n;
  }
}

}  // namespace
