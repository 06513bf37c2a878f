/*
 * Checks a table of names and numbers that is read from either of two text layouts, written back
 * in the newer one, searched by name, or built from a form definition. The entries may stand in
 * stream or block order at first; writing gives them out sorted by name, and each number stays
 * with its name. The stream tests run on memory streams, while the definition tests open a private
 * copy of a form library.
 */
#include "returnmodel/io/ztfNameTable.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "formlib/zfdFormDef.h"
#include "formlib/zfdFormLibrary.h"
#include "formlib/zfdLibraryBlock.h"
#include "returnmodel/io/ztfMemoryStream.h"
#include "tests/support/tempdir.h"

namespace {

namespace fs = std::filesystem;

using Names = std::vector<std::pair<std::string, std::uint16_t>>;

// Lists the entries in the order the table holds them at the moment, so a comparison checks order
// as well as content.
Names Entries(const ztfNameTable& t) {
  Names out;
  for (std::uint16_t i = 0; i < t.GetCount(); ++i) out.emplace_back(t.GetAt(i).name.GetText(), t.GetAt(i).number);
  return out;
}

std::string Written(ztfNameTable& t) {
  ztfMemoryStream store;
  {
    zbsStatus st = 0;
    ztfMemoryStreamWriter out(&st, &store, zbsStream::kText);
    t.Write(&st, &out);
    EXPECT_EQ(st, 0);
  }
  // The writer's block has ended by now, so the store is measured only after the writer is
  // destroyed.
  std::string bytes(store.GetLength(), '\0');
  zbsStatus st = 0;
  store.Rewind();
  store.Read(&st, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  return bytes;
}

zbsStatus ReadFrom(ztfNameTable& t, const std::string& text) {
  ztfMemoryStream store;
  zbsStatus st = 0;
  store.Write(&st, text.data(), static_cast<std::uint32_t>(text.size()));
  ztfMemoryStreamReader in(&st, &store, zbsStream::kText);
  st = 0;  // an empty stream shows its end at once; the table reports it
  t.Read(&st, &in);
  return st;
}

TEST(NameTable, WritesSortedAndReadsBackEveryVersion) {
  ztfNameTable t(nullptr);
  // Version 1 holds names alone, and the number is the place in the stream: B is 0, A is 1 and C
  // is 2. Reading it sorts the entries at once.
  ASSERT_EQ(ReadFrom(t, "1 [Version]\n3\nB\nA\nC\n"), 0);
  EXPECT_EQ(Entries(t), (Names{{"A", 1}, {"B", 0}, {"C", 2}}));
  EXPECT_EQ(Written(t), "2 [Version]\n3\nA\n1\nB\n0\nC\n2\n");

  ztfNameTable back(nullptr);
  ASSERT_EQ(ReadFrom(back, Written(t)), 0);
  EXPECT_EQ(Entries(back), Entries(t));

  // A line of two thousand characters or more is cut to the buffer.
  ASSERT_EQ(ReadFrom(back, "2 [Version]\n1\n" + std::string(2100, 'N') + "\n7\n"), 0);
  // The 2000-character buffer yields 1999 characters. The rest of the line is skipped, so the 7
  // below it is still read as the number.
  EXPECT_EQ(back.GetAt(0).name.GetLength(), 1999u);
  EXPECT_EQ(back.GetAt(0).number, 7);

  ztfNameTable empty(nullptr);
  EXPECT_EQ(Written(empty), "2 [Version]\n0\n");
  // t held three entries until now; reading an empty table removes them.
  ASSERT_EQ(ReadFrom(t, "2 [Version]\n0\n"), 0);
  EXPECT_EQ(t.GetCount(), 0);
}

TEST(NameTable, FindsByByteOrderEvenBeforeTheFirstWrite) {
  ztfNameTable t(nullptr);
  zbsStatus st = 0;
  std::uint16_t n = 99;
  EXPECT_FALSE(t.Find(&st, "A", &n));  // empty

  // A version-2 stream keeps the order it holds until searched.
  ASSERT_EQ(ReadFrom(t, "2 [Version]\n4\nb\n3\nB\n1\nZ\n2\na\n4\n"), 0);
  // Byte order puts capitals before small letters: B, Z, a, b. The stream held b, B, Z, a, so a
  // search relying on order needs a sort first.
  for (auto [name, number] : Names{{"B", 1}, {"Z", 2}, {"a", 4}, {"b", 3}}) {
    EXPECT_TRUE(t.Find(&st, name.c_str(), &n)) << name;
    EXPECT_EQ(n, number) << name;
  }
  // A missing name is an ordinary answer: the result is false and the status stays 0.
  EXPECT_FALSE(t.Find(&st, "A", &n));
  EXPECT_FALSE(t.Find(&st, "", &n));
  EXPECT_EQ(st, 0);

  st = 1;
  EXPECT_FALSE(t.Find(&st, "B", &n));  // nothing with the status set
}

TEST(NameTable, ShortOrDamagedStreamsKeepTheEntriesReadBefore) {
  struct Case {
    const char* text;
    zbsStatus status;
    Names kept;
  };
  // An entry counts only when both its lines were read: with B's number missing, A alone is kept.
  const Case cases[] = {
      {"2 [Version]\n3\nA\n1\nB\n2\n", zbs::kReadFailed, {{"A", 1}, {"B", 2}}},
      {"2 [Version]\n2\nA\n1\nB\n", zbs::kReadFailed, {{"A", 1}}},
      {"2 [Version]\n2\nA\nx\n", zbs::kNoDigits, {}},
      {"2 [Version]\n", zbs::kEndOfFile, {}},
      {"", zbs::kEndOfFile, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ztfNameTable t(nullptr);
    // The earlier entry shows that even a failing read first drops what the table held.
    ASSERT_EQ(ReadFrom(t, "1 [Version]\n1\nOLD\n"), 0);
    EXPECT_EQ(ReadFrom(t, c.text), c.status);
    EXPECT_EQ(Entries(t), c.kept);
  }
}

// A copy of the built library, private to the running test.
class NameTableOfDefinition : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = temp / "library";
    fs::copy(NAME_TABLE_LIBRARY, folder, fs::copy_options::recursive);
    zbsStatus st = 0;
    library = std::make_unique<zfdFormLibrary>(&st, zfdFormLibrary::kDefaultPattern,
                                               std::vector<std::string>{folder.string()}, folder.string(), 1);
    ASSERT_EQ(st, 0);
    ASSERT_EQ(library->Load(), 0);
  }
  // The library is released and the shared files are closed while the temporary folder still
  // exists, since temp is destroyed only with the fixture.
  void TearDown() override {
    library.reset();
    zfdLibraryFile::CloseShared();
  }
  zfdFormDef* Form(const char* name) { return library->FindForm("US1040")->Find(name); }

  testsupport::TempDir temp;
  fs::path folder;
  std::unique_ptr<zfdFormLibrary> library;
};

TEST_F(NameTableOfDefinition, BuildsFromTheCodeBlocksInBlockOrder) {
  zbsStatus st = 0;
  ztfNameTable t(&st, Form("NAMES"));
  ASSERT_EQ(st, 0);
  // Each number is the place of the block, counted from 0, and the order is unsorted until a
  // search or a write.
  EXPECT_EQ(Entries(t), (Names{{"ZETA", 0}, {"ALPHA", 1}, {"MIDDLE", 2}}));
  std::uint16_t n = 0;
  EXPECT_TRUE(t.Find(&st, "MIDDLE", &n));
  EXPECT_EQ(n, 2);
  EXPECT_EQ(Written(t), "2 [Version]\n3\nALPHA\n1\nMIDDLE\n2\nZETA\n0\n");

  ztfNameTable plain(&st, Form("PLAIN"));
  EXPECT_EQ(st, 0);
  // A form that gives no names makes an empty table without an error, unlike the broken one below.
  EXPECT_EQ(plain.GetCount(), 0);

  ztfNameTable broken(&st, Form("BROKEN"));
  EXPECT_EQ(st, zbs::kCorrupt);
  EXPECT_EQ(broken.GetCount(), 0);
}

}  // namespace
