// The default library's conversion package (CONVERT97): its program id, its
// head, and every name of its two sides found in the form set of that side
// (this year's FED, last year's FED97 of the 1997 edition).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "formlib/zfdConversionBlocks.h"
#include "formlib/zfdFormDef.h"
#include "formlib/zfdFormLibrary.h"
#include "formlib/zfdSearchEntryBlock.h"

namespace {

std::string Name(const zbsId8& key) { return std::string(key.GetBytes(), zbsId8::kSize); }

std::unique_ptr<zfdFormLibrary> Open(const char* folder) {
  zbsStatus status = 0;
  auto library = std::make_unique<zfdFormLibrary>(&status, zfdFormLibrary::kDefaultPattern,
                                                  std::vector<std::string>{folder}, folder, 1);
  library->SetCacheWriting(false);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(library->Load(), 0);
  return library;
}

std::vector<zfdNameTableEntry> Names(zfdFormDefBase* set, std::uint16_t id, std::uint16_t package) {
  std::vector<zfdNameTableEntry> entries;
  zfdLibraryBlock* block = nullptr;
  EXPECT_EQ(set->FetchNestedBlock(&block, id, zfdSearchEntryBlock::kBlockId, package), 0);
  if (block == nullptr) return entries;
  EXPECT_EQ(ReadNameTable({block->GetDataAddress(), block->GetSize()}, &entries), 0);
  set->ReleaseBlock(block);
  return entries;
}

// Every form and field of the entries is defined in the set.
void ExpectDefined(zfdFormDefSet* set, const std::vector<zfdNameTableEntry>& entries) {
  for (const zfdNameTableEntry& entry : entries) {
    zfdFormDef* form = set->Find(entry.form);
    ASSERT_NE(form, nullptr) << set->GetName() << " " << Name(entry.form);
    ASSERT_EQ(form->Lock(), 0);
    for (const zbsId8& key : entry.fields)
      EXPECT_NE(form->FindFieldIndex(key), 0) << set->GetName() << " " << Name(entry.form) << "." << Name(key);
    EXPECT_EQ(form->Unlock(), 0);
  }
}

TEST(ConversionPackage, TheDefaultPackageIsProgramZeroAndNamesFieldsOfBothYears) {
  std::unique_ptr<zfdFormLibrary> current = Open(DEFAULT_LIBRARY);
  std::unique_ptr<zfdFormLibrary> last = Open(LIBRARY_1997);
  zfdFormDefSet* fed = current->FindForm("FED");
  zfdFormDefSet* fed97 = last->FindForm("FED97");
  ASSERT_NE(fed, nullptr);
  ASSERT_NE(fed97, nullptr);

  // The package's source loads before the interview's field-search
  // entries: its entry of block 3200 is the first, program id 0, which
  // returns keep in their conversion records.
  zfdSearchEntryBlock head(fed);
  ASSERT_GT(head.GetEntryCount(), 1);
  ASSERT_EQ(head.Load(0), 0);
  zbsString source;
  zbsString title;
  ASSERT_EQ(head.GetFirstText(source), 0);
  ASSERT_EQ(head.GetSecondText(title), 0);
  EXPECT_STREQ(source.GetText(), "FED97");
  EXPECT_STREQ(title.GetText(), "1997 Form 1040 return");
  EXPECT_EQ(head.GetEntryKind(), zfdConversion::kTransfer);
  EXPECT_EQ(head.GetNumberA(), 1);  // recalculate
  ASSERT_EQ(head.Close(), 0);

  const std::vector<zfdNameTableEntry> target = Names(fed, zfdConversion::kTargetNames, 0);
  const std::vector<zfdNameTableEntry> sources = Names(fed, zfdConversion::kSourceNames, 0);
  ASSERT_FALSE(target.empty());
  ASSERT_FALSE(sources.empty());
  ExpectDefined(fed, target);
  ExpectDefined(fed97, sources);
  // The dependents' table on both sides: 1998's credit column and 1997's
  // months column at the same positions.
  ASSERT_FALSE(target[0].tables.empty());
  const zfdNameTableEntry::Table deps = target[0].tables[0];
  EXPECT_EQ(target[0].fields[deps.last - 1u], zbsId8("DEPCTC"));
  EXPECT_EQ(sources[0].fields[deps.last - 1u], zbsId8("DEPMONTH"));
}

}  // namespace
