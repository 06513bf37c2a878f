/*
 * Exercises the data object store, which answers text and data-object queries for a form set from
 * an index file built out of the form library. Creating a store finds or builds the set's index
 * container, shared by the stores of the same set, and its .hhc file in the index directory. The
 * tests follow both routes, a fresh build and a reading of the existing file, and compare the
 * results. Many of them share one status variable, which is reset before a call whose own status
 * matters. Others damage the file byte by byte and expect it to be rebuilt.
 */
#include "returnmodel/index/ztfDataObjectStore.h"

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
#include "formlib/zfdValueCell.h"
#include "returnmodel/index/zinDisplayText.h"
#include "returnmodel/navigation/ztfFormOpener.h"
#include "returnmodel/text/ztfNumberedValueList.h"
#include "returnmodel/text/ztfObjectList.h"
#include "tests/support/library_fixture.h"
#include "tests/support/library_return.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Opens a return on the STORE_SETS library and gives each test an index directory under its
// folder. The stores are made by the tests themselves, since how and when they come and go is part
// of what is tested.
class StoreTest : public LibraryReturnTest {
 protected:
  void SetUp() override {
    OpenReturn(STORE_SETS_LIBRARY, "store");
    index = folder / "index";
    fs::create_directories(index);
    zbsStatus st = 0;
    // The directory is passed with a trailing slash, so that its last part is taken as a directory
    // and not as a file name.
    directory = std::make_unique<zbsDirectory>(&st, (index.string() + "/").c_str());
    ASSERT_EQ(st, 0);
  }
  zfdFormLibrary* Library() { return engine->GetFormLibrary(); }
  // A file that cannot be opened gives an empty vector, so a missing index file shows up as a
  // failed comparison or size check.
  static Bytes ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  // Truncates first; otherwise a shorter damaged version would keep the tail of the old file.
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
  // Both stores point to one container, whose count is the number of stores using it.
  EXPECT_EQ(first->GetPrimary(), second->GetPrimary());
  EXPECT_EQ(first->GetPrimary()->GetCount(), 2);
  // FED has no master set, so there is no second index to fall back on.
  EXPECT_EQ(first->GetSecondary(), nullptr);
  EXPECT_EQ(first->GetFormSet(), set);
  EXPECT_EQ(ztfIndexContainer::GetRegisteredCount(), 1);

  // The file by hand: header words, the name, non-zero section offsets and
  // the padding at the end.
  const Bytes bytes = ReadAll(index / "FED.hhc");
  // The header takes 50 bytes and the closing padding 23; anything beyond that is section data.
  ASSERT_GT(bytes.size(), 50u + 23u);
  const Bytes head(bytes.begin(), bytes.begin() + 10);
  EXPECT_EQ(head, (Bytes{0x41, 0x02, 0x02, 0x00, 0x02, 0x00, 'F', 'E', 'D', 0x00}));
  EXPECT_EQ(bytes[26], 50);  // section 1 starts right after the header
  // Six little-endian 32-bit values at offsets 26 to 46: start and length of sections 1, 2 and 3
  // in turn. They end at 26 + 24 = 50, where section 1 begins.
  for (int i = 0; i < 6; ++i) {
    const std::uint8_t* p = bytes.data() + 26 + 4 * i;
    EXPECT_NE(p[0] | p[1] << 8 | p[2] << 16 | p[3] << 24, 0) << i;
  }
  EXPECT_EQ(std::string(bytes.end() - 23, bytes.end()), "Some Padding Characters");

  // The container outlives the first store because the second still uses it; when the last one
  // goes, the registry goes too.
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

  // An entry put in beforehand must be gone after loading: LoadEntryIndex replaces the contents
  // and does not add to them.
  ztfEntryIndex entries;
  ASSERT_EQ(entries.Add("STALE", ""), 0);
  store.LoadEntryIndex(&st, &entries);
  ASSERT_EQ(st, 0);
  ASSERT_EQ(entries.GetEntries().size(), 2u);
  EXPECT_EQ(entries.Find("STALE"), nullptr);
  ASSERT_NE(entries.Find("TAX"), nullptr);
  EXPECT_EQ(entries.Find("TAX")->subEntries, (std::vector<std::string>{"L40", "L41"}));
  EXPECT_TRUE(entries.Find("WAGES")->subEntries.empty());
}

// --- texts of the index ----------------------------------------------------------

std::string Composed(const ztfObjectList& list) {
  zbsString text;
  EXPECT_EQ(list.ComposeText(text), 0);
  // An empty zbsString may hand out a null pointer, from which a std::string must not be built.
  return text.GetText() != nullptr ? text.GetText() : "";
}

// Takes a plain pointer and leaves ownership with the caller, so the result of get() on a
// temporary can be passed: the temporary lives until the full expression ends. The two words in
// brackets keep a missing text and a failed composition apart from an empty text.
std::string Composed(zinDisplayText* text, std::uint16_t flags = zinDisplayText::kEntries) {
  if (text == nullptr) return "(none)";
  std::unique_ptr<ztfObjectList> list(text->Compose(flags));
  return list != nullptr ? Composed(*list) : "(failed)";
}

class StoreTextTest : public StoreTest {
 protected:
  // Finds or creates a form by name. A name that the set's own definition does not hold is looked
  // up in FED.
  ztfForm* Form(ztfFormSet* formSet, const char* name) {
    zbsStatus st = 0;
    zfdFormDef* definition = formSet->GetFormDefinition()->Find(zbsId8(name));
    if (definition == nullptr) definition = Library()->FindForm("FED")->Find(zbsId8(name));
    ztfForm* form = ztfFormOpener::FindOrCreateForm(&st, formSet, definition, nullptr, 0);
    EXPECT_EQ(st, 0) << name;
    return form;
  }
};

TEST_F(StoreTextTest, NamesGiveEntryTextsAndNamedDisplayTexts) {
  // The store is destroyed at the end of each pass, so the second one has to open the file that
  // the first one wrote.
  for (int pass = 0; pass < 2; ++pass) {  // the index built, then read from its file
    zbsStatus st = 0;
    ztfDataObjectStore store(&st, *directory, Library(), set);
    ASSERT_EQ(st, 0) << pass;
    ztfObjectList list;
    list.SetFormSet(set);
    // Two line breaks are in the list before the first lookup, so the counter below goes from 10
    // to 10 + 2 - 1 = 11.
    list.AppendText(&st, zbsString(&st, "a\nb\n"), false, false, false);
    std::uint16_t lines = 10;
    // An entry of the entry list: the text record it names, in any case.
    store.AppendTextByName(&st, "wages", &list, &lines);
    ASSERT_EQ(st, 0) << pass;
    EXPECT_EQ(Composed(list), "a\nb\nWages, salaries") << pass;
    EXPECT_EQ(lines, 11) << pass;  // raised by the line breaks held before, less one
    // A named text set: its display text composed as full entries.
    store.AppendTextByName(&st, "GUIDE", &list, nullptr);
    ASSERT_EQ(st, 0) << pass;
    // Texts are joined without a separator: "Guide title" follows "salaries" directly, and the
    // line ends come from the display text itself.
    EXPECT_EQ(Composed(list), "a\nb\nWages, salariesGuide title\nGuide body\n") << pass;

    struct Case {
      const char* name;
      zbsStatus status;
    } cases[] = {{"", zbs::kBadArgument}, {"nothing", ztf::kNothingFound}, {"BROKEN", zbs::kCorrupt}};
    for (const Case& c : cases) {
      // Each case expects a status of its own, so the one left by the case before is cleared.
      st = 0;
      store.AppendTextByName(&st, c.name, &list, nullptr);
      EXPECT_EQ(st, c.status) << c.name;
    }

    st = 0;
    // The caller owns the display text returned, hence the unique_ptr.
    std::unique_ptr<zinDisplayText> guide(store.FindDisplayTextByName(&st, "guide"));
    ASSERT_EQ(st, 0);
    ASSERT_NE(guide, nullptr);
    // The lookup ignores case, but the text carries its name as the index spells it.
    EXPECT_STREQ(guide->GetName().GetText(), "Guide");
    EXPECT_EQ(guide->GetOwner(), set);
    EXPECT_EQ(Composed(guide.get(), zinDisplayText::kBodies), "Guide body\n");
    std::unique_ptr<zinDisplayText> none(store.FindDisplayTextByName(&st, "wages"));  // an entry, not a set
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(st, ztf::kNothingFound);
  }
}

// Kind 0 falls back step by step: the field's own text, then that of its choice field, then the
// text of the form. Kind 1 holds texts by key alone, so it goes as far as the choice field and has
// no form text to end with.
TEST_F(StoreTextTest, KeyedTextsOfAFormFallBackToTheChoiceFieldAndTheForm) {
  zbsStatus st = 0;
  ztfDataObjectStore store(&st, *directory, Library(), set);
  ASSERT_EQ(st, 0);
  ztfForm* main = Form(set, "MAIN");
  ASSERT_NE(main, nullptr);
  struct Case {
    std::uint16_t kind;
    const char* name;
    const char* key;
    zbsStatus status;
    const char* text;
  } cases[] = {
      {0, "Notes", "NAME", 0, "Notes on the name"},
      {0, "notes", "C", 0, "Notes on MAIN"},    // the check field's choice field G
      {0, "Notes", "OTHER", 0, "Notes on MAIN"},  // no text for the key: the form's
      {0, "Notes", nullptr, 0, "Notes on MAIN"},
      {1, "Lines", "G", 0, "Lines for G"},
      {1, "Lines", "C", 0, "Lines for G"},
      {1, "Lines", nullptr, ztf::kNothingFound, ""},  // the grouped index needs a key
      {1, "Notes", "G", ztf::kNothingFound, ""},
      {0, "Missing", "G", ztf::kNothingFound, ""},
  };
  for (const Case& c : cases) {
    ztfObjectList list;
    std::uint16_t lines = 0;
    // A failing case leaves its status behind, which would otherwise reach the next call.
    st = 0;
    store.AppendTextByKey(&st, c.kind, c.name, main, c.key, &list, &lines);
    EXPECT_EQ(st, c.status) << c.name << " " << (c.key ? c.key : "-");
    EXPECT_EQ(Composed(list), c.text) << c.name << " " << (c.key ? c.key : "-");
    if (c.status == 0) {
      EXPECT_EQ(list.GetForm(), main);  // the text is bound to the form
      EXPECT_EQ(list.GetFormSet(), set);
    } else {
      // A failed lookup must not bind the list to the form either.
      EXPECT_EQ(list.GetForm(), nullptr);
    }
  }
  st = 0;
  // The null form is reported before the list is needed, which is null here as well.
  store.AppendTextByKey(&st, 0, "Notes", nullptr, "G", nullptr, nullptr);
  EXPECT_EQ(st, zbs::kNullItem);

  // The reader itself: a kind the dependency tables do not have.
  ztfIndexReader& reader = store.GetPrimary()->GetIndexReader();
  ztfObjectList list;
  st = 0;
  // Kind 3 is unknown to this lookup, although HasEntry accepts it below for the texts of fields.
  reader.LookupForDefinition(&st, 3, "Notes", zbsId8("MAIN"), nullptr, &list, nullptr);
  EXPECT_EQ(st, ztf::kIndexKindUnknown);
  st = 0;
  reader.LookupForDefinition(&st, 0, "Notes", zbsId8("MAIN"), nullptr, &list, nullptr);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(list.GetForm(), nullptr);  // a definition binds no form
  EXPECT_EQ(Composed(list), "Notes on MAIN");
}

TEST_F(StoreTextTest, FieldTextsAndEntryTests) {
  zbsStatus st = 0;
  ztfDataObjectStore store(&st, *directory, Library(), set);
  ASSERT_EQ(st, 0);
  ztfForm* main = Form(set, "MAIN");

  std::unique_ptr<zinDisplayText> name(store.FindDisplayTextByKey(&st, "MAIN", "NAME"));
  ASSERT_EQ(st, 0);
  ASSERT_NE(name, nullptr);
  // The class is asserted before the cast, since a static_cast does not check it.
  ASSERT_EQ(name->GetTypeId(), zinDisplayText1258::kClassId);
  const auto* field = static_cast<zinDisplayText1258*>(name.get());
  EXPECT_EQ(field->GetFormId(), zbsId8("MAIN"));
  ASSERT_NE(field->GetFieldId(), nullptr);
  EXPECT_EQ(*field->GetFieldId(), zbsId8("NAME"));
  EXPECT_STREQ(name->GetName().GetText(), "Name help");
  EXPECT_EQ(name->GetOwner(), set);
  EXPECT_EQ(Composed(name.get()), "Name\nYour name\n");

  // An empty field name asks for the text of the form itself, which then carries no field
  // identifier.
  std::unique_ptr<zinDisplayText> form(store.FindDisplayTextByKey(&st, "MAIN", ""));
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(static_cast<zinDisplayText1258*>(form.get())->GetFieldId(), nullptr);
  EXPECT_EQ(Composed(form.get()), "About MAIN\n\n");
  // No text for the field or the form: none, and no failure.
  EXPECT_EQ(std::unique_ptr<zinDisplayText>(store.FindDisplayTextByKey(&st, "MAIN", "G")), nullptr);
  EXPECT_EQ(std::unique_ptr<zinDisplayText>(store.FindDisplayTextByKey(&st, "LNK", "A")), nullptr);
  EXPECT_EQ(st, 0);

  // The form's texts: with one index, a field without a text of its own
  // (nor its choice field) has none.
  EXPECT_EQ(Composed(store.FindDisplayText(&st, "MAIN", "NAME", nullptr, 0).get()), "Name\nYour name\n");
  EXPECT_EQ(Composed(store.FindDisplayText(&st, "MAIN", nullptr, nullptr, 0).get()), "About MAIN\n\n");
  // C leads to its choice field G, and G has no text either; unlike the keyed texts above, this
  // lookup does not go on to the form.
  EXPECT_EQ(store.FindDisplayText(&st, "MAIN", "C", nullptr, 0), nullptr);
  EXPECT_EQ(store.FindDisplayText(&st, "LNK", nullptr, nullptr, 0), nullptr);
  EXPECT_EQ(st, 0);

  // The main set and every group's set of the form as one text, and the
  // count of pieces of each answer.
  std::uint16_t pieces = 9;
  // The last argument selects the joined answer: the form's own piece and the piece for NAME make
  // 2.
  std::unique_ptr<zinDisplayText> all = store.FindDisplayText(&st, "MAIN", "NAME", &pieces, 1);
  ASSERT_NE(all, nullptr);
  EXPECT_EQ(pieces, 2);
  EXPECT_EQ(Composed(all.get()), "About MAIN\n\nName\nYour name\n");
  EXPECT_NE(store.FindDisplayText(&st, "MAIN", "NAME", &pieces, 0), nullptr);
  // A count left at 2 by the call before would show up here; the counter is set anew by each
  // answer.
  EXPECT_EQ(pieces, 1);
  EXPECT_EQ(store.FindDisplayText(&st, "LNK", nullptr, &pieces, 1), nullptr);
  // No text found also means a written count of 0, not an untouched variable.
  EXPECT_EQ(pieces, 0);

  // With withKey set, only a text for the key or its choice field counts. Without it the form's
  // own text is enough: kind 3 with key G answers 0 with the flag and 1 without.
  struct Case {
    std::uint16_t kind;
    const char* name;
    const char* key;
    std::uint16_t withKey;
    std::uint16_t answer;
  } cases[] = {
      {0, "Notes", nullptr, 0, 1},   {0, "Notes", "NAME", 1, 1}, {0, "Notes", "B", 1, 0},
      {0, "Notes", "NAME", 0, 1},    {0, "Lines", nullptr, 0, 0}, {1, "Lines", "G", 1, 1},
      {1, "Lines", "C", 1, 1},  // through the choice field
      {1, "Lines", nullptr, 1, 0},   {3, "", "NAME", 1, 1},       {3, "", "G", 1, 0},
      {3, "", "G", 0, 1},            {2, "Notes", "G", 1, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(store.HasEntry(&st, c.kind, c.name, main, c.key, c.withKey), c.answer)
        << c.kind << " " << c.name << " " << (c.key ? c.key : "-") << " " << c.withKey;
  }
  // A null form has no entries; the answer is 0 and the status stays clear, unlike in
  // AppendTextByKey.
  EXPECT_EQ(store.HasEntry(&st, 0, "Notes", nullptr, nullptr, 0), 0);
  EXPECT_EQ(st, 0);
}

// Texts that show the caller's numbered values, as an entry text and as a
// named display text: both values given, one of them missing (11301), no
// values at all (11302).
TEST_F(StoreTextTest, TextsShowTheCallersNumberedValues) {
  zbsStatus st = 0;
  ztfDataObjectStore store(&st, *directory, Library(), set);
  ASSERT_EQ(st, 0);
  zfdValueCell twelve, thirty;
  twelve.Init(zfd::kTypeInteger, 12, 0);
  thirty.Init(zfd::kTypeInteger, 30, 0);
  // The numbers 1 and 2 are what the texts refer to; first lacks number 2 and so leads to a
  // missing value.
  ztfNumberedValueList both, first;
  ASSERT_EQ(both.Set(1, twelve), 0);
  ASSERT_EQ(both.Set(2, thirty), 0);
  ASSERT_EQ(first.Set(1, twelve), 0);

  ztfObjectList list;
  list.SetFormSet(set);
  // The values travel as an extra argument, and the text is composed with them in place: 12 for
  // number 1 and 30 for number 2.
  store.AppendTextByName(&st, "Owed", &list, nullptr, {&both, nullptr});
  ASSERT_EQ(st, 0);
  EXPECT_EQ(Composed(list), "Owed 12 of 30");
  std::unique_ptr<zinDisplayText> named(store.FindDisplayTextByName(&st, "balance", {&both, nullptr}));
  ASSERT_NE(named, nullptr);
  EXPECT_EQ(Composed(named.get()), "Owed 12 of 30\n\n");

  struct Case {
    const ztfNumberedValueList* values;
    zbsStatus status;
  } cases[] = {{&first, ztf::kNoSuchVariable}, {nullptr, ztf::kNoValueList}};
  for (const Case& c : cases) {
    // A new list for each case, so that nothing from an earlier attempt is in it.
    ztfObjectList other;
    st = 0;
    store.AppendTextByName(&st, "Owed", &other, nullptr, {c.values, nullptr});
    EXPECT_EQ(st, c.status);
    st = 0;
    // A text that lacks a value is not handed out in part: the result is null and the status gives
    // the reason.
    EXPECT_EQ(store.FindDisplayTextByName(&st, "Balance", {c.values, nullptr}), nullptr);
    EXPECT_EQ(st, c.status);
  }
}

TEST_F(StoreTextTest, ASetOfAMasterSetFallsBackToTheMastersIndex) {
  zbsStatus st = 0;
  ztfFormSet* state = new ztfFormSet(&st, ret, "STATE");
  ASSERT_EQ(st, 0);
  ztfDataObjectStore store(&st, *directory, Library(), state);
  ASSERT_EQ(st, 0);
  // STATE belongs to a master set, so the store also holds the master's container.
  ASSERT_NE(store.GetSecondary(), nullptr);

  // The set's own entry (a packed text, through the set's decoder), then
  // one only the master has.
  ztfObjectList list;
  store.AppendTextByName(&st, "Packed", &list, nullptr);
  store.AppendTextByName(&st, "Wages", &list, nullptr);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(Composed(list), "Tax ABWages, salaries");

  std::unique_ptr<zinDisplayText> name(store.FindDisplayTextByKey(&st, "MAIN", "NAME"));
  ASSERT_NE(name, nullptr);
  // The owner is the set the store was made for, and this stays so for the text found in the
  // master's index below.
  EXPECT_EQ(name->GetOwner(), state);
  // From the master's index.
  std::unique_ptr<zinDisplayText> main = store.FindDisplayText(&st, "MAIN", nullptr, nullptr, 0);
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->GetOwner(), state);
  EXPECT_EQ(Composed(main.get()), "About MAIN\n\n");

  // A form of the set that is linked to a form of the master set: the
  // linked form's field C, and then its choice field G.
  ztfForm* linked = Form(state, "SLNK");
  ASSERT_NE(linked, nullptr);
  ztfObjectList notes;
  // Key A of SLNK stands for field C of the linked form. Neither C nor its choice field G has a
  // note, so the search ends at the text of the form MAIN.
  store.AppendTextByKey(&st, 0, "Notes", linked, "A", &notes, nullptr);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(Composed(notes), "Notes on MAIN");
  // The grouped index has an entry for G, which is reached from A by way of C; from B no entry is
  // reached.
  EXPECT_EQ(store.HasEntry(&st, 1, "Lines", linked, "A", 1), 1);
  EXPECT_EQ(store.HasEntry(&st, 1, "Lines", linked, "B", 1), 0);
  store.AppendTextByKey(&st, 1, "Lines", linked, "B", &notes, nullptr);
  EXPECT_EQ(st, ztf::kNothingFound);
}

// Data objects do not search by themselves: Query and Perform go to the store set as their owner.
// The three here stand for a keyed text, the text of a field and a named display text.
TEST_F(StoreTextTest, DataObjectQueriesAskTheIndex) {
  zbsStatus st = 0;
  ztfDataObjectStore store(&st, *directory, Library(), set);
  ASSERT_EQ(st, 0);
  ztfForm* main = Form(set, "MAIN");
  ztfDataKindObject keyed(1279, "q", "Notes");
  ztfDataKindObject field(1285, "q", "");
  ztfDataKindObject named(1283, "q", "Guide");
  // The owner has to be set before the first query, because the objects reach the index through
  // it.
  for (ztfDataKindObject* query : {&keyed, &field, &named}) query->SetOwner(&store);
  EXPECT_EQ(keyed.Query(&st, main, "NAME"), 1);
  EXPECT_EQ(field.Query(&st, main, "NAME"), 1);
  EXPECT_EQ(field.Query(&st, main, "G"), 0);
  ztfObjectList list;
  std::uint16_t count = 0;
  // One action serves all three objects: it names the target list, the line counter, and the form
  // and key from which the text is looked up.
  ztfDataAction action;
  action.list = &list;
  action.lineCounter = &count;
  action.form = main;
  action.key = "NAME";
  // Each object appends to the same list, so the order of this loop is the order of the texts
  // expected below.
  for (ztfDataKindObject* query : {&keyed, &field, &named}) query->Perform(&st, action);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(Composed(list), "Notes on the nameName\nYour name\nGuide title\nGuide body\n");
}

TEST_F(StoreTest, AnOutdatedHeaderIsRebuiltAndACurrentFileReused) {
  // Each store in this test lives in a block of its own. Once it is destroyed the shared container
  // is gone, and the next store must look at the file again.
  zbsStatus st = 0;
  { ztfDataObjectStore store(&st, *directory, Library(), set); }
  ASSERT_EQ(st, 0);
  Bytes bytes = ReadAll(index / "FED.hhc");
  // Offset 42 holds the start of section 3; a start of 0 marks the header as outdated.
  std::memset(bytes.data() + 42, 0, 4);  // section 3 starts nowhere
  WriteAll(index / "FED.hhc", bytes);

  { ztfDataObjectStore store(&st, *directory, Library(), set); }
  ASSERT_EQ(st, 0);
  const Bytes rebuilt = ReadAll(index / "FED.hhc");
  // The low 16 bits are enough to show that the start was filled in again.
  EXPECT_NE(rebuilt[42] | rebuilt[43] << 8, 0);

  // A current file is read as it stands, never written again.
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24);
  // Set back by a day, so that a rewrite would show as a newer time even when it stores the same
  // bytes.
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
  // Writes 32 bits with the lowest byte first, the byte order of the file; get32 below is its
  // counterpart.
  auto put32 = [](Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  auto get32 = [](const Bytes& b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | b[at + 3] << 24);
  };
  // Each case changes one thing in a good file. Offsets 26, 34 and 42 hold the section starts and
  // 30, 38 and 46 the lengths; byte 50 is the first of section 1, byte 22 belongs to the library
  // stamp and byte 6 is the first letter of the definition's name. Writing the length of section 2
  // over its start, for instance, breaks the order of the sections.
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
    // Every case starts from the good bytes, so that damages do not add up.
    Bytes damaged = good;
    c.damage(damaged);
    WriteAll(index / "FED.hhc", damaged);
    st = 0;
    { ztfDataObjectStore store(&st, *directory, Library(), set); }
    EXPECT_EQ(st, 0) << c.name;
    // Compared byte for byte, which also requires that building from the same library gives the
    // same file each time.
    EXPECT_EQ(ReadAll(index / "FED.hhc"), good) << c.name;
  }
}

TEST_F(StoreTest, DamagedIndexFilesGiveAStatusOrAreRebuilt) {
  zbsStatus st = 0;
  // This store stays alive while its file is changed underneath it, so the load calls below meet
  // damage that was not there when the store was made.
  auto store = std::make_unique<ztfDataObjectStore>(&st, *directory, Library(), set);
  ASSERT_EQ(st, 0);
  const Bytes good = ReadAll(index / "FED.hhc");

  // The data-object section cut short: its count promises more objects.
  Bytes cut = good;
  // Offset 34 is the start of section 2; its low 16 bits are enough for a file this small.
  const std::uint32_t start = cut[34] | cut[35] << 8;
  // Leaves four bytes of the section, too few for the objects that its count announces.
  cut.resize(start + 4);
  WriteAll(index / "FED.hhc", cut);
  ztfDataObjectList objects;
  store->LoadDataObjects(&st, &objects);
  // Any status but 0 will do here, since the test does not fix which one reports the damage.
  EXPECT_NE(st, 0);
  // The entry section is past the end of the file.
  st = 0;
  ztfEntryIndex entries;
  store->LoadEntryIndex(&st, &entries);
  EXPECT_NE(st, 0);
  // Releases the container. Otherwise the next store would share it and not check the file.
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
  // Without a form set the store takes its definition from the library, while its own form set
  // stays null.
  EXPECT_EQ(store.GetPrimary()->GetDefinitionSet(), Library()->FindForm("FED"));
  EXPECT_EQ(store.GetFormSet(), nullptr);

  // A set without data objects cannot be bound.
  zbsStatus extraStatus = 0;
  ztfFormSet* extra = new ztfFormSet(&extraStatus, ret, "EXTRA");
  ASSERT_EQ(extraStatus, 0);
  // EXTRA is created without trouble; it is the binding that fails, with a status of its own for a
  // set without data objects.
  EXPECT_EQ(store.BindFormSet(extra), ztf::kNoDataObjects);
}

// Refreshing goes over the library's sets and needs no store. The first call creates the files and
// the second finds them current and leaves them alone.
TEST_F(StoreTest, RefreshWritesEveryIndexFileOnce) {
  zbsStatus st = 0;
  zbsPath path(&st, (index.string() + "/").c_str());
  ASSERT_EQ(st, 0);
  EXPECT_EQ(ztfDataObjectStore::RefreshIndexFiles(&st, path, Library()), 0);
  EXPECT_TRUE(fs::exists(index / "FED.hhc"));
  // EXTRA gets a file as well, although no store can be bound to it.
  EXPECT_TRUE(fs::exists(index / "EXTRA.hhc"));
  // The containers used while refreshing are let go again, so nothing stays registered.
  EXPECT_FALSE(ztfIndexContainer::HasRegistry());
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24);
  // Both files are aged by a day, so a second writing could not go unnoticed.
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
  // The answer tells whether the key was mapped: C belongs to choice field G, while NAME has no
  // such field and gives 0.
  EXPECT_EQ(ztfDataObjectStore::MapToChoiceField(main, zbsId8("C"), &mapped), 1);
  EXPECT_EQ(mapped, zbsId8("G"));
  EXPECT_EQ(ztfDataObjectStore::MapToChoiceField(main, zbsId8("NAME"), &mapped), 0);

  zbsStatus st = 0;
  ztfDataObjectStore store(&st, *directory, Library(), set);
  ASSERT_EQ(st, 0);
  zfdFormDef* linked = nullptr;
  // Starts with a foreign value, so the C expected below can only come from the call.
  zbsId8 key("OLD");
  const zbsId8 a("A"), b("B");
  // Field A of LNK is linked to field C of MAIN, so both the form and the key are translated.
  ASSERT_EQ(ztfDataObjectStore::MapToLinkedForm(store.GetPrimary(), fed->Find("LNK"), &a, &linked, &key), 0);
  EXPECT_EQ(linked, main);
  EXPECT_EQ(key, zbsId8("C"));
  // A field without a link is not a failure: the status is 0 and the null definition tells that
  // there is none.
  ASSERT_EQ(ztfDataObjectStore::MapToLinkedForm(store.GetPrimary(), fed->Find("LNK"), &b, &linked, &key), 0);
  EXPECT_EQ(linked, nullptr);
  // Without a key only the form is mapped, and the key is blanked so that the C found before does
  // not linger.
  ASSERT_EQ(ztfDataObjectStore::MapToLinkedForm(store.GetPrimary(), fed->Find("LNK"), nullptr, &linked, &key), 0);
  EXPECT_EQ(linked, main);
  EXPECT_TRUE(key.IsBlank());
  // A definition without flag bit 12 links nowhere.
  ASSERT_EQ(ztfDataObjectStore::MapToLinkedForm(store.GetPrimary(), main, &a, &linked, &key), 0);
  // The call before left MAIN in linked, so this null was written by the call and is not a
  // leftover.
  EXPECT_EQ(linked, nullptr);
}

// STATE1040X has ten characters and loses its first two, giving ATE1040X. Names that could lead
// out of the index directory are refused.
TEST_F(StoreTest, IndexFileNamesUseTheLastEightCharactersAndStayInTheDirectory) {
  struct Case {
    const char* set;
    const char* file;  // null: refused
  } cases[] = {{"STATE1040X", "ATE1040X.hhc"}, {"FED", "FED.hhc"}, {"AB/../..", nullptr}, {"..", nullptr}};
  for (const Case& c : cases) {
    // A bare definition is enough, because only its name goes into the file name.
    zfdFormDefSet definition(c.set);
    zbsStatus st = 0;
    ztfIndexFile file(&st, *directory, Library(), &definition);
    const zbsStatus located = file.Locate();
    if (c.file == nullptr) {
      EXPECT_EQ(located, zbs::kBadArgument) << c.set;
    } else {
      // This is the good outcome here: the name was accepted and the path formed, but no such file
      // exists in the new directory.
      EXPECT_EQ(located, zbs::kFileNotFound) << c.set;
      EXPECT_EQ(fs::path(file.GetPath().GetText()).filename().string(), c.file) << c.set;
    }
  }
}

// The text blocks of a form set's container fill section 1 of its index
// file: entry names, text-set names and the first keys of the keyed tables.
TEST(IndexTablesFromContainers, ContainerBlocksFillTheNameAndDependencyTables) {
  fltest::LibraryFolder folder;
  // Block 8005 lists two names by offset: "first" at 0 and "second" at 6, after five letters and a
  // zero byte. Its numbers 1, 2, 3 come back from the name lookup below. Block 8011 adds the
  // text-set names, 8003, 8004 and 8010 the keyed tables of kinds 0, 1 and 3, and 8006 the
  // keywords of section 3.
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
    // With no form set given, the store picks FED, the library's only set.
    ztfDataObjectStore store(&st, directory, library.get(), nullptr);
    ASSERT_EQ(st, 0) << pass;
    ASSERT_NE(store.GetPrimary(), nullptr);
    const ztfIndexReader& tables = store.GetPrimary()->GetIndexReader();
    std::uint8_t kind = 0;
    std::uint16_t a = 0, b = 0, c = 0;
    EXPECT_EQ(tables.GetNameIndex().Lookup("First", &kind, &a, &b, &c), 1) << pass;
    // The first value is the kind of name: 2 for one from block 8005, and 4 below for one from
    // block 8011.
    EXPECT_EQ((std::vector<int>{kind, a, b, c}), (std::vector<int>{2, 1, 2, 3})) << pass;
    EXPECT_EQ(tables.GetNameIndex().Lookup("BETA", &kind, &a, &b, &c), 1) << pass;
    EXPECT_EQ((std::vector<int>{kind, a, b}), (std::vector<int>{4, 0, 1})) << pass;
    EXPECT_EQ(tables.GetNameIndex().Lookup("third", &kind, &a, &b, &c), 0) << pass;

    EXPECT_TRUE(tables.HasEntry(fed, 0, zbsId8("SCHA"), "keyed")) << pass;
    // The name exists, but under kind 1; each kind has a table of its own.
    EXPECT_FALSE(tables.HasEntry(fed, 0, zbsId8("SCHA"), "grouped")) << pass;
    EXPECT_TRUE(tables.HasEntry(fed, 1, zbsId8("W2"), "Grouped")) << pass;
    EXPECT_TRUE(tables.HasEntry(fed, 3, zbsId8("SCHB"), "")) << pass;
    // F1040 is a key of kind 0 only, and kind 3 holds just SCHB here.
    EXPECT_FALSE(tables.HasEntry(fed, 3, zbsId8("F1040"), "")) << pass;
    std::uint16_t value = 0;
    // Whether something was found is told by the return value, since 0 is a valid stored value, as
    // it is here.
    EXPECT_EQ(tables.GetDependencyIndex().Lookup(0, ztfIndexReader::KeyOf(zbsId8("F1040")), "KEYED", &value), 1);
    EXPECT_EQ(value, 0) << pass;

    // Section 3: the keyword index, handed out as entries.
    ztfEntryIndex entries;
    store.LoadEntryIndex(&st, &entries);
    ASSERT_EQ(st, 0) << pass;
    ASSERT_NE(entries.Find("tax"), nullptr) << pass;
    // The middle text of a triple becomes the sub-entry: "tax" has L40, while "Wages" was given an
    // empty one.
    EXPECT_EQ(entries.Find("tax")->subEntries, std::vector<std::string>{"L40"}) << pass;
    EXPECT_NE(entries.Find("Wages"), nullptr) << pass;
  }
}

}  // namespace
