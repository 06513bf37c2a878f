/*
 * Tests the list of visited screens behind the interview's Back button: how entries are added and
 * dropped, how they are stored as bytes, and how a return comes to own its one list. Small helpers
 * build an entry's bytes by hand and pass a list through in-memory streams, so the stored layout
 * is checked separately from the code that reads and writes it. The count of Back steps is static,
 * shared by all lists, and adding a screen restarts it. The last test needs a real return and
 * replaces the global entity services while it runs.
 */
#include "interviewui/navigation/ztrHistoryList.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/zbsStreamReader.h"
#include "interview/ztrEntities.h"
#include "returnmodel/model/ztfTaxReturn.h"
#include "tests/interviewui/entity_fixture.h"
#include "tests/support/compiled_library.h"
#include "tests/support/memstream.h"
#include "tests/support/tempdir.h"

namespace {

using testsupport::Bytes;

// One entry as the return file holds it: screen id and page little-endian,
// the name in 15 bytes and a 0.
Bytes Entry(std::uint16_t screen, const std::string& name, std::uint16_t page) {
  Bytes bytes{static_cast<std::uint8_t>(screen & 0xFF), static_cast<std::uint8_t>(screen >> 8)};
  // The sixteenth byte is 0 even for longer names, and shorter ones are padded with zeros, so an
  // entry is 2 + 16 + 2 = 20 bytes.
  for (std::size_t i = 0; i < 16; ++i) bytes.push_back(i < name.size() && i < 15 ? static_cast<std::uint8_t>(name[i]) : 0);
  bytes.push_back(static_cast<std::uint8_t>(page & 0xFF));
  bytes.push_back(static_cast<std::uint8_t>(page >> 8));
  return bytes;
}

Bytes Save(ztrHistoryList& list) {
  testsupport::BinaryOut out;
  EXPECT_EQ(list.WriteBinary(&out), 0);
  return out.Data();
}

// Opening the reader must succeed and is checked here; the status of reading the list itself goes
// back to the caller, since some tests expect a failure.
zbsStatus Load(ztrHistoryList* list, Bytes bytes) {
  testsupport::BinaryIn in(std::move(bytes));
  zbsStatus status = 0;
  zbsStreamReader reader(&status, &in);
  EXPECT_EQ(status, 0);
  std::uint16_t keep = 0;
  return list->ReadBinary(&reader, &keep);
}

class HistoryListTest : public ::testing::Test {
 protected:
  // Counting is a static setting, so a change made in one test would otherwise carry over into the
  // next.
  void TearDown() override { ztrHistoryList::SetCounting(true); }
};

TEST_F(HistoryListTest, AScreenShownTwiceIsKeptOnceAndAnotherFormSetsScreenAgain) {
  ztrHistoryList list;
  ASSERT_EQ(list.Add(10101, "FED", 0), 0);
  ASSERT_EQ(list.Add(10101, "FED", 0), 0);
  EXPECT_EQ(list.GetCount(), 1);
  ASSERT_EQ(list.Add(10101, "S1998CA540", 0), 0);
  EXPECT_EQ(list.GetCount(), 2);
  EXPECT_EQ(list.GetLast()->GetName(), "S1998CA540");

  // Names count by their first 15 characters only.
  ASSERT_EQ(list.Add(10300, "ABCDEFGHIJKLMNOPQRS", 1), 0);
  EXPECT_EQ(list.GetLast()->GetName(), "ABCDEFGHIJKLMNO");
  // The first 15 characters match the entry before, so nothing is added although the page differs:
  // screen and shortened name decide, not the page.
  ASSERT_EQ(list.Add(10300, "ABCDEFGHIJKLMNOxyz", 2), 0);
  EXPECT_EQ(list.GetCount(), 3);
}

TEST_F(HistoryListTest, BackDropsTheLastEntryButNeverTheFirstAndCountsBacks) {
  ztrHistoryList list;
  EXPECT_EQ(list.Back(), nullptr);
  ASSERT_EQ(list.Add(10101, "FED", 0), 0);
  EXPECT_EQ(list.Back(), nullptr);
  EXPECT_EQ(list.GetCount(), 1);
  // Six more screens make seven entries, 10101 to 10107. Back drops the last and returns the one
  // before it, so four calls leave 10103 last and the fifth returns 10102. That fifth call is also
  // the one that makes the backs too many.
  for (std::uint16_t screen = 10102; screen < 10108; ++screen) ASSERT_EQ(list.Add(screen, "FED", 0), 0);
  EXPECT_EQ(ztrHistoryList::GetBackCount(), 0);
  for (int i = 0; i < 4; ++i) ASSERT_NE(list.Back(), nullptr);
  EXPECT_FALSE(ztrHistoryList::TooManyBacks());
  const ztrHistoryEntry* entry = list.Back();
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->screenId, 10102);
  EXPECT_TRUE(ztrHistoryList::TooManyBacks());
  // Going forward again starts the count afresh.
  ASSERT_EQ(list.Add(10200, "FED", 0), 0);
  EXPECT_EQ(ztrHistoryList::GetBackCount(), 0);
}

TEST_F(HistoryListTest, TwentySixEntriesGrowTwiceAndSaveAndLoadAsTheyWere) {
  ztrHistoryList list;
  for (std::uint16_t i = 0; i < 26; ++i) ASSERT_EQ(list.Add(static_cast<std::uint16_t>(10101 + i), "FED", i), 0);
  EXPECT_EQ(list.GetCapacity(), 50);
  Bytes saved = Save(list);
  // A header of 4 bytes and 26 entries of 20 make 524 bytes.
  ASSERT_EQ(saved.size(), 4u + 26 * 20);
  // Version 3 and count 26, big-endian; the first entry as stored.
  EXPECT_EQ(Bytes(saved.begin(), saved.begin() + 4), (Bytes{0x00, 0x03, 0x00, 0x1A}));
  // The header is big-endian but the entry's numbers are little-endian: screen 10101 is 0x2775 and
  // is stored as 0x75, 0x27.
  EXPECT_EQ(Bytes(saved.begin() + 4, saved.begin() + 24),
            (Bytes{0x75, 0x27, 'F', 'E', 'D', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00}));

  ztrHistoryList loaded;
  ASSERT_EQ(Load(&loaded, saved), 0);
  ASSERT_EQ(loaded.GetCount(), 26);
  // Loading leaves room for 25 beyond the count read, 26 + 25 = 51, whereas adding one at a time
  // reached 50.
  EXPECT_EQ(loaded.GetCapacity(), 51);
  for (std::size_t i = 0; i < 26; ++i) {
    EXPECT_EQ(loaded.GetAt(i)->screenId, 10101 + i);
    EXPECT_EQ(loaded.GetAt(i)->GetName(), "FED");
    EXPECT_EQ(loaded.GetAt(i)->page, i);
  }
}

TEST_F(HistoryListTest, ReadsHandWrittenEntriesAndCutsUnterminatedNames) {
  Bytes bytes{0x00, 0x03, 0x00, 0x02};
  for (const Bytes& e : {Entry(10601, "S1998CA540", 3), Entry(10612, "ABCDEFGHIJKLMNO", 0x0102)})
    bytes.insert(bytes.end(), e.begin(), e.end());
  // The offset skips the 4-byte header, the first 20-byte entry, and the second entry's 2 id bytes
  // and 15 name bytes. The name must still end after 15 characters and the page after it read
  // correctly.
  bytes[4 + 20 + 17] = 'X';  // the second entry's terminator byte damaged
  ztrHistoryList list;
  ASSERT_EQ(Load(&list, bytes), 0);
  ASSERT_EQ(list.GetCount(), 2);
  EXPECT_EQ(list.GetAt(0)->screenId, 10601);
  EXPECT_EQ(list.GetAt(0)->GetName(), "S1998CA540");
  EXPECT_EQ(list.GetAt(0)->page, 3);
  EXPECT_EQ(list.GetAt(1)->GetName(), "ABCDEFGHIJKLMNO");
  EXPECT_EQ(list.GetAt(1)->page, 0x0102);
}

TEST_F(HistoryListTest, OlderVersionsLoadEmptyAndDamagedCountsAnswerAStatus) {
  Bytes entry = Entry(10101, "FED", 0);
  // The two large counts sit on either side of a 16-bit limit once 25 spare places are added.
  // 0xFFF0 is 65520 and would reach 65545, past 65535, so it is corrupt; 0xFFE6 is 65510 and
  // reaches exactly 65535, so reading starts and fails for lack of entries.
  struct Case {
    const char* what;
    Bytes head;
    std::size_t entries;
    zbsStatus status;
  } cases[] = {
      {"version 2", {0x00, 0x02, 0x00, 0x01}, 1, 0},
      {"count beyond the entries", {0x00, 0x03, 0x00, 0x03}, 1, zbs::kReadFailed},
      {"count that would wrap the capacity", {0x00, 0x03, 0xFF, 0xF0}, 2, zbs::kCorrupt},
      {"largest count, cut short", {0x00, 0x03, 0xFF, 0xE6}, 2, zbs::kReadFailed},
      {"no count", {0x00, 0x03}, 0, zbs::kReadFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes bytes = c.head;
    for (std::size_t i = 0; i < c.entries; ++i) bytes.insert(bytes.end(), entry.begin(), entry.end());
    ztrHistoryList list;
    // The list starts with one entry so that the final count of 0 shows that loading discards the
    // old contents, on failure as well as for an older version.
    ASSERT_EQ(list.Add(10300, "FED", 0), 0);
    EXPECT_EQ(Load(&list, bytes), c.status);
    EXPECT_EQ(list.GetCount(), 0);
  }
}

}  // namespace

namespace {

using Document = entitytest::FederalDocument;
using Services = entitytest::EntityServices;

TEST_F(HistoryListTest, TheReturnKeepsOneHistoryMadeOnFirstUse) {
  testsupport::TempDir folder;
  ASSERT_EQ(testsupport::CompileLibrary("file \"FED/FED.FL1\"\n  group\n    formset FED\n      number 1\n    end\n  end\nend\n",
                                        folder.path() + "/lib"),
            "");
  testsupport::LibraryReturn opened;
  ASSERT_EQ(testsupport::OpenLibraryReturn(folder.path() + "/lib", &opened), 0);
  Services services;
  zbsStatus status = 0;
  EXPECT_EQ(GetHistoryList(&status, nullptr), nullptr);
  EXPECT_EQ(status, ztr::kNoEntityServices);
  // The services come first and the active document second: each missing one has its own status.
  // The previous services are kept to be put back, as these are local to the test.
  ztrEntityServices* previous = ztrSetEntityServices(&services);
  EXPECT_EQ(GetHistoryList(&status, nullptr), nullptr);
  EXPECT_EQ(status, ztr::kNoDocument);

  Document document(opened.ret);
  services.active = &document;
  ztrHistoryList* list = GetHistoryList(&status, nullptr);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(list->GetReturn(), static_cast<ztfReturnNode*>(opened.ret));
  // Naming the document gives the same list as passing null, which uses the active one. The list
  // is then also found among the return's persistent objects under its class id.
  EXPECT_EQ(GetHistoryList(&status, &document), list);
  EXPECT_EQ(opened.ret->FindPersistentObject(ztrHistoryList::kClassId), list);
  EXPECT_STREQ(zccClassRecord::FindByName("ztrHistoryList")->name, "ztrHistoryList");
  ztrSetEntityServices(previous);
}

}  // namespace
