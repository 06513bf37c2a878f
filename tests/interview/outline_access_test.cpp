// Form-order blocks built from a compiled library's order attributes, their
// cache files (hand-worked bytes, refresh by stamp, merge of user changes,
// damaged files rebuilt) and the collection of a form set's forms in order.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "interview/zouOutlineBlockAccess.h"
#include "interview/zouPrintOutlineAccess.h"
#include "returnmodel/model/ztfEngine.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/model/ztfTaxReturn.h"
#include "formlib/zfdFormLibrary.h"
#include "tests/support/compiled_set.h"

namespace {

std::string FormSource(const char* name, int number, int order, int kind, const char* formfile,
                       const char* flags = "0", const char* fields = "      field AMT type 10\n") {
  std::string s = std::string("  group\n    form ") + name + "\n      set USINDIVIDUAL 1\n      number " +
                  std::to_string(number) + "\n      kind " + std::to_string(kind) + "\n      flags " + flags +
                  "\n      text 9 \"" + std::to_string(order) + "\"\n";
  if (formfile != nullptr) s += std::string("      formfile \"") + formfile + "\"\n";
  return s + "    end\n    block 1900 fields\n" + fields + "    end\n  end\n";
}

// Order: W2 5, MAIN 10, WKS 12, SCHB 15, SCHA 20, DETAIL 25; HIDDEN is
// excluded from outlines (flag 4).
std::string Library(const char* mainFormFile = "CWFP00LC444.") {
  return std::string("file \"ORDER.FL1\"\n  group\n    formset USINDIVIDUAL\n      number 1\n    end\n  end\n") +
         FormSource("MAIN", 1, 10, 1, mainFormFile) +
         FormSource("W2", 2, 5, 2, "CWFP00LX222.", "0", "      field AMT type 10\n      field __POR__ type 10\n") +
         FormSource("WKS", 3, 12, 1, "CWFP00XC444.") + FormSource("SCHB", 4, 15, 1, nullptr) +
         FormSource("SCHA", 5, 20, 1, "CWFP01LC3333.") + FormSource("DETAIL", 6, 25, 8, "CWFP00LC444.") +
         FormSource("HIDDEN", 7, 30, 1, "CWFP00LC444.", "4") + "end\n";
}

// The kind-1 cache block of that library with stamp 0x01020304, worked by
// hand: W2 first listed (anchor its own order), MAIN with WKS chained
// behind it, SCHB, SCHA with DETAIL (a supporting-details form) behind it.
const std::string kKind1File = std::string(
    "CWFP" "\x00\x00\x00\x01"
    "USINDIVIDUAL\0\0\0\0"
    "\x01\x02\x03\x04" "\x00\x00" "\x00\x01" "\x00\x00\x00\x06" "\x00\x00\x00\x01"
    "W2\0\0\0\0\0\0"   "\x02\x02" "\x00\x05" "\x00\x05" "\x00" "\x03"
    "MAIN\0\0\0\0"     "\x04\x04" "\x00\x05" "\x00\x0A" "\x00" "\x06"
    "WKS\0\0\0\0\0"    "\x04\x04" "\x00\x00" "\x00\x0C" "\x00" "\x00"
    "SCHB\0\0\0\0"     "\x01\x01" "\x00\x0A" "\x00\x0F" "\x00" "\x06"
    "SCHA\0\0\0\0"     "\x03\x03" "\x00\x0F" "\x00\x14" "\x00" "\x06"
    "DETAIL\0\0"       "\x04\x04" "\x00\x00" "\x00\x19" "\x00" "\x00"
    "tIf.", 140);

class OutlineAccessTest : public CompiledSetTest {
 protected:
  void Open(const std::string& source = Library()) {
    OpenSet(source, "USINDIVIDUAL");
    definition = set->GetFormDefinition();
  }

  std::string Cache(const char* name) const { return cacheDir / name; }
  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static ino_t Inode(const std::string& path) {
    struct stat info{};
    return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
  }
  std::vector<std::string> Listed(zouOutlineBlockAccess& access) {
    std::vector<std::string> names;
    std::uint32_t count = 0;
    EXPECT_EQ(access.GetListedCount(&count), 0);
    for (std::uint32_t i = 0; i < count; ++i) {
      zouBlockMergeScratch info;
      EXPECT_EQ(access.GetEntryInfo(info, i), 0);
      char text[9];
      names.push_back(std::string(info.name.GetText(text)) + ":" + std::to_string(info.category));
    }
    return names;
  }

  testsupport::TempDir cacheDir;
  zfdFormDefSet* definition = nullptr;
};

TEST_F(OutlineAccessTest, BuildsFromTheLibraryAndWritesTheHandWorkedCacheFile) {
  Open();
  zouOutlineBlockFile access(cacheDir.path());
  std::string path;
  ASSERT_EQ(access.GetFilePath(&path, definition, 1), 0);
  // Twelve characters: the last eight name the file; the kind picks the letter.
  EXPECT_EQ(std::filesystem::path(path).filename(), "DIVIDUAL.cwf");
  const char* letters[] = {"", "DIVIDUAL.cwf", "DIVIDUAL.cwc", "DIVIDUAL.cwp", "DIVIDUAL.cwr"};
  for (std::uint32_t kind = 1; kind <= 4; ++kind) {
    ASSERT_EQ(access.GetFilePath(&path, definition, kind), 0);
    EXPECT_EQ(std::filesystem::path(path).filename(), letters[kind]);
  }
  EXPECT_EQ(access.GetFilePath(&path, definition, 5), zbs::kBadArgument);

  ASSERT_EQ(access.Rebuild(0x01020304, definition, 1), 0);
  EXPECT_EQ(ReadFile(Cache("DIVIDUAL.cwf")), kKind1File);

  // Read back through the access: the listed entries in order.
  ASSERT_EQ(access.Open(definition, 1), 0);
  EXPECT_EQ(Listed(access), (std::vector<std::string>{"W2:2", "MAIN:4", "SCHB:1", "SCHA:3"}));
  // Kind 4 takes each form's fourth digit (default 2 in a version-0 text).
  ASSERT_EQ(access.Open(definition, 4), 0);
  ASSERT_EQ(access.BuildFromDefinitions(), 0);
  EXPECT_EQ(Listed(access), (std::vector<std::string>{"W2:2", "MAIN:2", "SCHB:2", "SCHA:3"}));
}

TEST_F(OutlineAccessTest, MalformedOrderAttributesFailTheBuild) {
  Open(Library("CWFP00LC44."));
  zouOutlineBlockFile access(cacheDir.path());
  ASSERT_EQ(access.Open(definition, 1), 0);
  EXPECT_EQ(access.BuildFromDefinitions(), zin::kOutlineMalformed);
  ASSERT_NE(access.GetBlockInUse(), nullptr);
  EXPECT_EQ(access.GetBlockInUse()->GetEntryCount(), 0u);
  EXPECT_EQ(access.Open(definition, 0), zbs::kBadArgument);
}

TEST_F(OutlineAccessTest, RefreshCreatesKeepsMergesAndRebuildsCacheFiles) {
  Open();
  zouOutlineBlockFile access(cacheDir.path());
  zfdFormLibrary* library = engine->GetFormLibrary();
  // Missing files are built and saved, one per kind.
  ASSERT_EQ(access.RefreshAll(0x01020304, library), 0);
  EXPECT_EQ(ReadFile(Cache("DIVIDUAL.cwf")), kKind1File);
  for (const char* name : {"DIVIDUAL.cwc", "DIVIDUAL.cwp", "DIVIDUAL.cwr"})
    EXPECT_TRUE(std::filesystem::exists(Cache(name))) << name;
  EXPECT_EQ(access.GetDefinition(), nullptr);  // nothing stays open

  // The same stamp: read header-only and left as it is (same file).
  const ino_t before = Inode(Cache("DIVIDUAL.cwf"));
  ASSERT_EQ(access.RefreshAll(0x01020304, library), 0);
  EXPECT_EQ(Inode(Cache("DIVIDUAL.cwf")), before);

  // The user moves SCHA first and lists MAIN only with data.
  ASSERT_EQ(access.Open(definition, 1), 0);
  ASSERT_EQ(access.MoveEntries(3, 1, 3, true), 0);
  ASSERT_EQ(access.SetCategory(3, 2), 0);
  ASSERT_EQ(access.Save(), 0);

  // Another stamp: the rebuilt block keeps those changes.
  ASSERT_EQ(access.RefreshAll(7, library), 0);
  ASSERT_EQ(access.Open(definition, 1), 0);
  EXPECT_EQ(Listed(access), (std::vector<std::string>{"SCHA:3", "W2:2", "MAIN:3", "SCHB:1"}));
  EXPECT_EQ(access.GetBlockInUse()->GetStamp(), 7u);

  // A damaged file (cut short) is rebuilt from the library.
  const std::string full = ReadFile(Cache("DIVIDUAL.cwf"));
  {
    std::ofstream out(Cache("DIVIDUAL.cwf"), std::ios::binary | std::ios::trunc);
    out << full.substr(0, 100);
  }
  ASSERT_EQ(access.RefreshAll(0x01020304, library), 0);
  EXPECT_EQ(ReadFile(Cache("DIVIDUAL.cwf")), kKind1File);

  // A forced rebuild drops the user's changes.
  ASSERT_EQ(access.RefreshAll(7, library), 0);
  access.SetForceRebuild();
  ASSERT_EQ(access.RefreshAll(0x01020304, library), 0);
  EXPECT_EQ(ReadFile(Cache("DIVIDUAL.cwf")), kKind1File);
}

TEST_F(OutlineAccessTest, DecideRefreshTable) {
  Open();
  zouOutlineBlockFile access(cacheDir.path());
  const struct {
    zbsStatus last;
    int answer;
  } rows[] = {{zbs::kFileNotFound, zouRefresh::kRebuild}, {zbs::kEndOfFile, zouRefresh::kRebuild},
              {zin::kOutlineUnknownFormat, zouRefresh::kRebuild}, {zin::kOutlineMalformed, zouRefresh::kRebuild},
              {zbs::kNoMemory, zouRefresh::kStop}, {0, zouRefresh::kMerge}};
  for (const auto& row : rows) EXPECT_EQ(access.DecideRefresh(row.last, 1), row.answer) << row.last;
}

TEST_F(OutlineAccessTest, CollectsFormsByCategoryInBlockOrder) {
  Open();
  ztfForm* main = Make("MAIN", 0);
  ztfForm* w2a = Make("W2", 1);
  ztfForm* w2b = Make("W2", 2);
  ztfForm* w2c = Make("W2", 3);
  ztfForm* wks = Make("WKS", 0);
  ztfForm* schb = Make("SCHB", 0);
  ztfForm* scha = Make("SCHA", 0);
  ASSERT_TRUE(main && w2a && w2b && w2c && wks && schb && scha);
  ASSERT_EQ(w2c->StoreValue(2, "1"), 0);  // __POR__ set on copies 3 and 1
  ASSERT_EQ(w2a->StoreValue(2, "1"), 0);

  zouOutlineBlockFile access(cacheDir.path());
  std::vector<ztfFormBase*> forms;
  ASSERT_EQ(access.PrepareForFormSet(&forms, set, 1, false), 0);
  // SCHA holds no data yet; SCHB is never listed; W2 by copy.
  EXPECT_EQ(forms, (std::vector<ztfFormBase*>{w2a, w2c, main, wks}));

  ASSERT_EQ(scha->StoreValue(1, "100"), 0);
  forms.clear();
  ASSERT_EQ(access.PrepareForFormSet(&forms, set, 1, false), 0);
  EXPECT_EQ(forms, (std::vector<ztfFormBase*>{w2a, w2c, main, wks, scha}));

  EXPECT_EQ(access.PrepareForFormSet(&forms, nullptr, 1, false), zbs::kBadArgument);
  EXPECT_EQ(access.PrepareForFormSet(&forms, set, 5, false), zbs::kBadArgument);
  zouOutlineBlockFile closed(cacheDir.path());
  EXPECT_EQ(closed.CollectFormsInOrder(&forms, set, false), zin::kOutlineNoDefinition);
}

TEST_F(OutlineAccessTest, ThePrintPassOrdersFormsWithoutACacheFile) {
  Open();
  ztfForm* main = Make("MAIN", 0);
  ztfForm* w2 = Make("W2", 1);
  ztfForm* scha = Make("SCHA", 0);
  ASSERT_TRUE(main && w2 && scha);
  ASSERT_EQ(w2->StoreValue(2, "1"), 0);
  ASSERT_EQ(scha->StoreValue(1, "100"), 0);

  zouPrintOutlineAccess access;
  std::vector<ztfFormBase*> forms;
  zbsStatus st = 0;
  ASSERT_EQ(access.RunPass(&st, set, &forms), 0);
  EXPECT_EQ(forms, (std::vector<ztfFormBase*>{w2, main, scha}));
  // It keeps nothing: loading or saving says there is no block to keep.
  EXPECT_EQ(access.Save(), zin::kOutlineNoDefinition);
  zouPrintOutlineAccess fresh;
  EXPECT_EQ(fresh.Load(), zin::kOutlineNoDefinition);
  EXPECT_EQ(fresh.NoBlock(&st), zin::kOutlineNoDefinition);
  EXPECT_EQ(st, zin::kOutlineNoDefinition);

  // A status already set stops the pass; a bad kind is refused.
  forms.clear();
  EXPECT_EQ(access.RunPass(&st, set, &forms), zin::kOutlineNoDefinition);
  EXPECT_TRUE(forms.empty());
  st = 0;
  EXPECT_EQ(access.RunPass(&st, set, &forms, 9), zbs::kBadArgument);
  EXPECT_EQ(st, zbs::kBadArgument);
}

}  // namespace
