// Link files made from the link blocks of a linked form set.
#include <gtest/gtest.h>

#include <filesystem>

#include "formlib/status.h"
#include "formlib/zfdLinkFile.h"
#include "formlib/zfdLinkFileBuilder.h"
#include "tests/support/library_fixture.h"

namespace {

namespace fs = std::filesystem;
using fltest::LibraryFolder;

class LinkBuilder : public ::testing::Test {
 protected:
  void SetUp() override {
    zfdInstallLinkFileBuilder();
    folder.Build({LibraryFolder::Fixture("linked.formlib")});
    zbsStatus status = 0;
    library = folder.Load({""}, &status);
    ASSERT_EQ(status, 0);
  }
  LibraryFolder folder;
  std::unique_ptr<zfdFormLibrary> library;
};

TEST_F(LinkBuilder, BuildsEntriesFromTheLinkedSetsLinkBlocks) {
  // The set's name is longer than eight characters: the file takes its last
  // eight.
  ASSERT_EQ(library->PrepareLinkedFormFiles(), 0);
  const std::string path = folder.Path("LIFORNIA.ALC");
  ASSERT_TRUE(fs::exists(path));

  zfdLinkFile file;
  ASSERT_EQ(file.Open(path), 0);
  EXPECT_EQ(file.GetLibrarySum(), library->GetFormFileSum());
  // SB is named by F2 without links: its entry has an item and no links.
  EXPECT_EQ(file.GetEntryCount(), 2);
  zbsStatus status = 0;
  zfdLinkEntry* entry = file.Lookup(&status, zbsId8("SA"));
  ASSERT_NE(entry, nullptr);
  ASSERT_EQ(entry->Lock(), 0);
  EXPECT_EQ(entry->GetFieldCount(), 3);
  ASSERT_EQ(entry->GetItemCount(), 2);
  zfdLinkItem item;
  ASSERT_TRUE(entry->GetItem(0, &item));
  EXPECT_EQ(item.key, zbsId8("F1"));
  EXPECT_EQ(item.formIndex, 0);
  EXPECT_EQ(item.flag, 1);
  ASSERT_TRUE(entry->GetItem(1, &item));
  EXPECT_EQ(item.key, zbsId8("F2"));
  EXPECT_EQ(item.formIndex, 1);
  // Field 1 is fed by F2's field 1; field 2 by F1's fields 1 (flag 1, first)
  // and 3 (in a table with word 12 = 55).
  ASSERT_EQ(entry->GetLinkCount(), 3);
  EXPECT_EQ(entry->GetLinkCountOfField(1), 1);
  EXPECT_EQ(entry->GetLinkCountOfField(2), 2);
  EXPECT_EQ(entry->GetLinkCountOfField(3), 0);
  zfdLink link;
  ASSERT_TRUE(entry->GetLink(entry->GetFirstLink(2), &link, &item));
  EXPECT_EQ(link.sourceField, 1);
  EXPECT_EQ(link.flag, 1);
  EXPECT_EQ(item.key, zbsId8("F1"));
  ASSERT_TRUE(entry->GetLink(entry->GetFirstLink(2) + 1, &link, nullptr));
  EXPECT_EQ(link.sourceField, 3);
  EXPECT_EQ(link.tableWord, 55);
  ASSERT_TRUE(entry->GetLink(entry->GetFirstLink(1), &link, &item));
  EXPECT_EQ(item.key, zbsId8("F2"));
  entry->Unlock();
}

TEST_F(LinkBuilder, ReusesAFileOfTheSameLibraryAndRebuildsAnother) {
  ASSERT_EQ(library->PrepareLinkedFormFiles(), 0);
  const std::string name = "LIFORNIA.ALC";
  std::vector<std::uint8_t> made = folder.ReadFile(name);

  // Same library: the file is used as it stands, even a damaged one.
  std::vector<std::uint8_t> damaged(made.begin(), made.begin() + 8);
  folder.WriteFile(name, damaged);
  ASSERT_EQ(library->PrepareLinkedFormFiles(), 0);
  EXPECT_EQ(folder.ReadFile(name), damaged);

  // Made for another library (or only a signature): made again.
  std::vector<std::uint8_t> stale = made;
  stale[2] ^= 0xFF;
  for (const auto& bytes : {stale, std::vector<std::uint8_t>{0xDC, 0xFE}}) {
    folder.WriteFile(name, bytes);
    ASSERT_EQ(library->PrepareLinkedFormFiles(), 0);
    EXPECT_EQ(folder.ReadFile(name), made);
  }
}

TEST_F(LinkBuilder, LinkBlockReads) {
  zfdFormDef* f1 = library->FindForm("FED")->Find("F1");
  zfdFormLinkBlock block(f1);
  ASSERT_EQ(block.Open(), 0);
  ASSERT_EQ(block.Open(), 0);
  EXPECT_EQ(block.GetLinkCount(), 3);
  zfdFieldLinkRecord link;
  zfdLinkFormRecord form;
  ASSERT_EQ(block.GetLink(3, &link, &form), 0);
  EXPECT_EQ(link.GetField(), 2);
  EXPECT_EQ(form.GetKey(), zbsId8("SA"));
  EXPECT_EQ(form.GetWord(), 9);
  ASSERT_EQ(block.GetLink(2, &link, &form), 0);
  EXPECT_EQ(link.GetFormIndex(), zfdFieldLinkRecord::kNoLink);
  EXPECT_EQ(block.GetLink(4, &link, &form), zbs::kRange);
  EXPECT_EQ(block.GetForm(0xFFFF, &form), zfd::kNoLinkForm);
  (void)block.Close();
  (void)block.Close();
  EXPECT_EQ(block.GetLinkCount(), 0);
}

}  // namespace
