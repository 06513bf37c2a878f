#include "returnmodel/ztfDataObjectStore.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "formlib/zfdFormDef.h"
#include "formlib/zfdFormLibrary.h"
#include "foundation/zbsPath.h"
#include "tests/support/library_fixture.h"
#include "tests/support/library_return.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

class StoreTest : public LibraryReturnTest {
 protected:
  void SetUp() override {
    OpenReturn(STORE_SETS_LIBRARY, "store");
    index = folder / "index";
    fs::create_directories(index);
    zbsStatus st = 0;
    directory = std::make_unique<zbsDirectory>(&st, (index.string() + "/").c_str());
    ASSERT_EQ(st, 0);
  }
  zfdFormLibrary* Library() { return engine->GetFormLibrary(); }
  static Bytes ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  static void WriteAll(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  fs::path index;
  std::unique_ptr<zbsDirectory> directory;
};

TEST_F(StoreTest, StoresOfOneSetShareAContainerAndItsIndexFile) {
  zbsStatus st = 0;
  auto first = std::make_unique<ztfDataObjectStore>(&st, *directory, Library(), set);
  ASSERT_EQ(st, 0);
  auto second = std::make_unique<ztfDataObjectStore>(&st, *directory, Library(), set);
  ASSERT_EQ(st, 0);
  ASSERT_NE(first->GetPrimary(), nullptr);
  EXPECT_EQ(first->GetPrimary(), second->GetPrimary());
  EXPECT_EQ(first->GetPrimary()->GetCount(), 2);
  EXPECT_EQ(first->GetSecondary(), nullptr);
  EXPECT_EQ(first->GetFormSet(), set);
  EXPECT_EQ(ztfIndexContainer::GetRegisteredCount(), 1);

  // The file by hand: header words, the name, non-zero section offsets and
  // the padding at the end.
  const Bytes bytes = ReadAll(index / "FED.hhc");
  ASSERT_GT(bytes.size(), 50u + 23u);
  const Bytes head(bytes.begin(), bytes.begin() + 10);
  EXPECT_EQ(head, (Bytes{0x41, 0x02, 0x02, 0x00, 0x02, 0x00, 'F', 'E', 'D', 0x00}));
  EXPECT_EQ(bytes[26], 50);  // section 1 starts right after the header
  for (int i = 0; i < 6; ++i) {
    const std::uint8_t* p = bytes.data() + 26 + 4 * i;
    EXPECT_NE(p[0] | p[1] << 8 | p[2] << 16 | p[3] << 24, 0) << i;
  }
  EXPECT_EQ(std::string(bytes.end() - 23, bytes.end()), "Some Padding Characters");

  first.reset();
  EXPECT_TRUE(ztfIndexContainer::HasRegistry());
  EXPECT_EQ(second->GetPrimary()->GetCount(), 1);
  second.reset();
  EXPECT_FALSE(ztfIndexContainer::HasRegistry());
}

TEST_F(StoreTest, DataObjectsAndEntriesComeBackFromTheIndexFile) {
  zbsStatus st = 0;
  ztfDataObjectStore store(&st, *directory, Library(), set);
  ASSERT_EQ(st, 0);
  ztfDataObjectList objects;
  store.LoadDataObjects(&st, &objects);
  ASSERT_EQ(st, 0);
  ASSERT_EQ(objects.GetCount(), 2);
  EXPECT_STREQ(objects.GetAt(0)->GetName().GetText(), "NAME");
  EXPECT_EQ(objects.GetOwner(), &store);
  EXPECT_EQ(objects.GetAt(1)->GetOwner(), &store);

  ztfEntryIndex entries;
  ASSERT_EQ(entries.Add("STALE", ""), 0);
  store.LoadEntryIndex(&st, &entries);
  ASSERT_EQ(st, 0);
  ASSERT_EQ(entries.GetEntries().size(), 2u);
  EXPECT_EQ(entries.Find("STALE"), nullptr);
  ASSERT_NE(entries.Find("TAX"), nullptr);
  EXPECT_EQ(entries.Find("TAX")->subEntries, (std::vector<std::string>{"L40", "L41"}));
  EXPECT_TRUE(entries.Find("WAGES")->subEntries.empty());

  // Texts need the compiled text index.
  store.AppendTextByName(&st, "WAGES", nullptr, nullptr);
  EXPECT_EQ(st, ztf::kTextIndexMissing);
}

TEST_F(StoreTest, AnOutdatedHeaderIsRebuiltAndACurrentFileReused) {
  zbsStatus st = 0;
  { ztfDataObjectStore store(&st, *directory, Library(), set); }
  ASSERT_EQ(st, 0);
  Bytes bytes = ReadAll(index / "FED.hhc");
  std::memset(bytes.data() + 42, 0, 4);  // section 3 starts nowhere
  WriteAll(index / "FED.hhc", bytes);

  { ztfDataObjectStore store(&st, *directory, Library(), set); }
  ASSERT_EQ(st, 0);
  const Bytes rebuilt = ReadAll(index / "FED.hhc");
  EXPECT_NE(rebuilt[42] | rebuilt[43] << 8, 0);

  // A current file is read as it stands, never written again.
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24);
  fs::last_write_time(index / "FED.hhc", old);
  { ztfDataObjectStore store(&st, *directory, Library(), set); }
  EXPECT_EQ(fs::last_write_time(index / "FED.hhc"), old);
  EXPECT_EQ(ReadAll(index / "FED.hhc"), rebuilt);
}

// Whatever does not hold together is rebuilt: the file comes back as the
// library gives it.
TEST_F(StoreTest, DamagedOrForeignIndexFilesAreRebuilt) {
  zbsStatus st = 0;
  { ztfDataObjectStore store(&st, *directory, Library(), set); }
  ASSERT_EQ(st, 0);
  const Bytes good = ReadAll(index / "FED.hhc");
  auto put32 = [](Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  auto get32 = [](const Bytes& b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | b[at + 3] << 24);
  };
  struct Case {
    const char* name;
    std::function<void(Bytes&)> damage;
  } cases[] = {
      {"cut in the padding", [](Bytes& b) { b.pop_back(); }},
      {"a byte after the padding", [](Bytes& b) { b.push_back(0); }},
      {"padding changed", [](Bytes& b) { b.back() = '!'; }},
      {"cut inside section 2", [&](Bytes& b) { b.resize(get32(b, 34) + 3); }},
      {"cut inside the header", [](Bytes& b) { b.resize(30); }},
      {"section 1 longer than stored", [&](Bytes& b) { put32(b, 30, get32(b, 30) + 1); }},
      {"sections out of order", [&](Bytes& b) { put32(b, 34, get32(b, 38)); }},
      {"section 3 past the end", [&](Bytes& b) { put32(b, 46, get32(b, 46) + 1000); }},
      {"name blob size too large", [](Bytes& b) { b[50] = 0x7F; }},
      {"another library's stamp", [](Bytes& b) { b[22] ^= 0x55; }},
      {"another definition's name", [](Bytes& b) { b[6] = 'X'; }},
      {"another format", [](Bytes& b) { b[2] = 3; }},
      {"empty file", [](Bytes& b) { b.clear(); }},
  };
  for (const Case& c : cases) {
    Bytes damaged = good;
    c.damage(damaged);
    WriteAll(index / "FED.hhc", damaged);
    st = 0;
    { ztfDataObjectStore store(&st, *directory, Library(), set); }
    EXPECT_EQ(st, 0) << c.name;
    EXPECT_EQ(ReadAll(index / "FED.hhc"), good) << c.name;
  }
}

TEST_F(StoreTest, DamagedIndexFilesGiveAStatusOrAreRebuilt) {
  zbsStatus st = 0;
  auto store = std::make_unique<ztfDataObjectStore>(&st, *directory, Library(), set);
  ASSERT_EQ(st, 0);
  const Bytes good = ReadAll(index / "FED.hhc");

  // The data-object section cut short: its count promises more objects.
  Bytes cut = good;
  const std::uint32_t start = cut[34] | cut[35] << 8;
  cut.resize(start + 4);
  WriteAll(index / "FED.hhc", cut);
  ztfDataObjectList objects;
  store->LoadDataObjects(&st, &objects);
  EXPECT_NE(st, 0);
  // The entry section is past the end of the file.
  st = 0;
  ztfEntryIndex entries;
  store->LoadEntryIndex(&st, &entries);
  EXPECT_NE(st, 0);
  store.reset();

  // A file shorter than its header is rebuilt by the next store.
  WriteAll(index / "FED.hhc", Bytes(good.begin(), good.begin() + 20));
  st = 0;
  { ztfDataObjectStore again(&st, *directory, Library(), set); }
  EXPECT_EQ(st, 0);
  EXPECT_EQ(ReadAll(index / "FED.hhc"), good);
}

TEST_F(StoreTest, StoreWithoutFormSetUsesTheFirstOrdinarySet) {
  zbsStatus st = 0;
  ztfDataObjectStore store(&st, *directory, Library(), nullptr);
  ASSERT_EQ(st, 0);
  ASSERT_NE(store.GetPrimary(), nullptr);
  EXPECT_EQ(store.GetPrimary()->GetDefinitionSet(), Library()->FindForm("FED"));
  EXPECT_EQ(store.GetFormSet(), nullptr);

  // A set without data objects cannot be bound.
  zbsStatus extraStatus = 0;
  ztfFormSet* extra = new ztfFormSet(&extraStatus, ret, "EXTRA");
  ASSERT_EQ(extraStatus, 0);
  EXPECT_EQ(store.BindFormSet(extra), ztf::kNoDataObjects);
}

TEST_F(StoreTest, RefreshWritesEveryIndexFileOnce) {
  zbsStatus st = 0;
  zbsPath path(&st, (index.string() + "/").c_str());
  ASSERT_EQ(st, 0);
  EXPECT_EQ(ztfDataObjectStore::RefreshIndexFiles(&st, path, Library()), 0);
  EXPECT_TRUE(fs::exists(index / "FED.hhc"));
  EXPECT_TRUE(fs::exists(index / "EXTRA.hhc"));
  EXPECT_FALSE(ztfIndexContainer::HasRegistry());
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24);
  fs::last_write_time(index / "FED.hhc", old);
  fs::last_write_time(index / "EXTRA.hhc", old);
  EXPECT_EQ(ztfDataObjectStore::RefreshIndexFiles(&st, path, Library()), 0);
  EXPECT_EQ(fs::last_write_time(index / "FED.hhc"), old);
  EXPECT_EQ(fs::last_write_time(index / "EXTRA.hhc"), old);
}

TEST_F(StoreTest, KeysMapToTheirChoiceFieldAndToTheFormTheyAreLinkedFrom) {
  zfdFormDefSet* fed = Library()->FindForm("FED");
  zfdFormDef* main = fed->Find("MAIN");
  zbsId8 mapped;
  EXPECT_EQ(ztfDataObjectStore::MapToChoiceField(main, zbsId8("C"), &mapped), 1);
  EXPECT_EQ(mapped, zbsId8("G"));
  EXPECT_EQ(ztfDataObjectStore::MapToChoiceField(main, zbsId8("NAME"), &mapped), 0);

  zbsStatus st = 0;
  ztfDataObjectStore store(&st, *directory, Library(), set);
  ASSERT_EQ(st, 0);
  zfdFormDef* linked = nullptr;
  zbsId8 key("OLD");
  const zbsId8 a("A"), b("B");
  ASSERT_EQ(ztfDataObjectStore::MapToLinkedForm(store.GetPrimary(), fed->Find("LNK"), &a, &linked, &key), 0);
  EXPECT_EQ(linked, main);
  EXPECT_EQ(key, zbsId8("C"));
  ASSERT_EQ(ztfDataObjectStore::MapToLinkedForm(store.GetPrimary(), fed->Find("LNK"), &b, &linked, &key), 0);
  EXPECT_EQ(linked, nullptr);
  ASSERT_EQ(ztfDataObjectStore::MapToLinkedForm(store.GetPrimary(), fed->Find("LNK"), nullptr, &linked, &key), 0);
  EXPECT_EQ(linked, main);
  EXPECT_TRUE(key.IsBlank());
  // A definition without flag bit 12 links nowhere.
  ASSERT_EQ(ztfDataObjectStore::MapToLinkedForm(store.GetPrimary(), main, &a, &linked, &key), 0);
  EXPECT_EQ(linked, nullptr);
}

TEST_F(StoreTest, IndexFileNamesUseTheLastEightCharactersAndStayInTheDirectory) {
  struct Case {
    const char* set;
    const char* file;  // null: refused
  } cases[] = {{"STATE1040X", "ATE1040X.hhc"}, {"FED", "FED.hhc"}, {"AB/../..", nullptr}, {"..", nullptr}};
  for (const Case& c : cases) {
    zfdFormDefSet definition(c.set);
    zbsStatus st = 0;
    ztfIndexFile file(&st, *directory, Library(), &definition);
    const zbsStatus located = file.Locate();
    if (c.file == nullptr) {
      EXPECT_EQ(located, zbs::kBadArgument) << c.set;
    } else {
      EXPECT_EQ(located, zbs::kFileNotFound) << c.set;
      EXPECT_EQ(fs::path(file.GetPath().GetText()).filename().string(), c.file) << c.set;
    }
  }
}

// The text blocks of a form set's container fill section 1 of its index
// file: entry names, text-set names and the first keys of the keyed tables.
TEST(IndexTablesFromContainers, ContainerBlocksFillTheNameAndDependencyTables) {
  fltest::LibraryFolder folder;
  folder.Build({fltest::LibraryFolder::Inline(R"(file "TEXTS.FL1"
  group
    formset FED
      number 1
    end
    block 8000 twodata
      record 1 "plain" ""
    end
    block 8001 stamp 0
    block 8006 triples
      triple "Wages" "" "Wages, salaries, tips"
      triple "tax" "L40" "Tax on line 40"
    end
    block 8005 data
      word 2
      word 0 word 1 word 2 word 3
      word 6 word 4 word 5 word 6
      chars "first" byte 0 chars "second" byte 0
    end
    block 8011 data
      word 2
      text "beta" text "Alpha"
      text "A1" text ""
      table kind 0
      end
      text "B1" text ""
      table kind 0
      end
    end
    block 8003 data
      name "Keyed"
      word 1
      keys F1040 SCHA
      word 8100 word 0
      word 0
    end
    block 8004 data
      name "Grouped"
      word 1
      keys W2
      word 1
      keys X
    end
    block 8010 data
      keys SCHB
      text "Main" text ""
      table kind 0
      end
      word 0
    end
  end
  group
    form MAIN
      set FED 1
      number 1
      kind 1
    end
  end
end
)")});
  zbsStatus loaded = 0;
  auto library = folder.Load({""}, &loaded);
  ASSERT_EQ(loaded, 0);
  zfdFormDefSet* fed = library->FindForm("FED");
  ASSERT_NE(fed, nullptr);
  zbsStatus st = 0;
  zbsDirectory directory(&st, (folder.root + "/").c_str());
  ASSERT_EQ(st, 0);
  for (int pass = 0; pass < 2; ++pass) {  // built, then read from the file
    ztfDataObjectStore store(&st, directory, library.get(), nullptr);
    ASSERT_EQ(st, 0) << pass;
    ASSERT_NE(store.GetPrimary(), nullptr);
    const ztfIndexReader& tables = store.GetPrimary()->GetIndexReader();
    std::uint8_t kind = 0;
    std::uint16_t a = 0, b = 0, c = 0;
    EXPECT_EQ(tables.GetNameIndex().Lookup("First", &kind, &a, &b, &c), 1) << pass;
    EXPECT_EQ((std::vector<int>{kind, a, b, c}), (std::vector<int>{2, 1, 2, 3})) << pass;
    EXPECT_EQ(tables.GetNameIndex().Lookup("BETA", &kind, &a, &b, &c), 1) << pass;
    EXPECT_EQ((std::vector<int>{kind, a, b}), (std::vector<int>{4, 0, 1})) << pass;
    EXPECT_EQ(tables.GetNameIndex().Lookup("third", &kind, &a, &b, &c), 0) << pass;

    EXPECT_TRUE(tables.HasEntry(fed, 0, zbsId8("SCHA"), "keyed")) << pass;
    EXPECT_FALSE(tables.HasEntry(fed, 0, zbsId8("SCHA"), "grouped")) << pass;
    EXPECT_TRUE(tables.HasEntry(fed, 1, zbsId8("W2"), "Grouped")) << pass;
    EXPECT_TRUE(tables.HasEntry(fed, 3, zbsId8("SCHB"), "")) << pass;
    EXPECT_FALSE(tables.HasEntry(fed, 3, zbsId8("F1040"), "")) << pass;
    std::uint16_t value = 0;
    EXPECT_EQ(tables.GetDependencyIndex().Lookup(0, ztfIndexReader::KeyOf(zbsId8("F1040")), "KEYED", &value), 1);
    EXPECT_EQ(value, 0) << pass;

    // Section 3: the keyword index, handed out as entries.
    ztfEntryIndex entries;
    store.LoadEntryIndex(&st, &entries);
    ASSERT_EQ(st, 0) << pass;
    ASSERT_NE(entries.Find("tax"), nullptr) << pass;
    EXPECT_EQ(entries.Find("tax")->subEntries, std::vector<std::string>{"L40"}) << pass;
    EXPECT_NE(entries.Find("Wages"), nullptr) << pass;
  }
}

}  // namespace
