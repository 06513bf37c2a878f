/*
 * Checks the outline of a form library: how ztfFormOutline builds records and nodes from the
 * definitions, how ztfFormOutlineFile keeps outlines on disk, and how the forms of a return are
 * counted against the records. Small libraries are written as text by Library and loaded by the
 * fixture, and a file worked out by hand serves both as the expected output and as the base for
 * damaged copies. Damage to the header or directory shows when the file is opened, damage inside a
 * group only when that outline is loaded. The last tests cover sorting in index entries and
 * counting with scripted form states.
 */
#include "returnmodel/index/ztfFormOutline.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "formlib/zfdFormDef.h"
#include "foundation/alloc.h"
#include "returnmodel/base/status.h"
#include "returnmodel/index/zCalcFormIndexEntry.h"
#include "tests/support/form_fixture.h"
#include "tests/support/library_fixture.h"
#include "tests/support/allocation_walk.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// One form of an inline library: its attributes and the texts of its block
// 5000 (none: no block).
struct FormSpec {
  std::string name;
  int kind;
  // The position of a text decides its meaning, so earlier unused texts must be given as empty
  // strings. Position 11, for example, names the parent.
  std::vector<std::string> texts;
  // Inserted as it stands just before the form's "end", so it needs its own indentation and a
  // newline after each line.
  std::string attributes;
};

// Writes one form set FED followed by the forms in the order given, each in a group of its own and
// numbered from 1. Texts are put in quotes without escaping, so they must not contain a quote
// themselves.
std::string Library(const std::vector<FormSpec>& forms) {
  std::string text = "file \"OUT.FL1\"\n  group\n    formset FED\n      number 1\n    end\n  end\n";
  int number = 1;
  for (const FormSpec& form : forms) {
    text += "  group\n    form " + form.name + "\n      set FED 1\n      number " + std::to_string(number++) +
            "\n      kind " + std::to_string(form.kind) + "\n" + form.attributes + "    end\n";
    // A form without texts gets no block at all, which is a different case from a block of empty
    // texts.
    if (!form.texts.empty()) {
      text += "    block 5000 texts\n     ";
      for (const std::string& t : form.texts) text += " \"" + t + "\"";
      text += "\n    end\n";
    }
    text += "  end\n";
  }
  return text + "end\n";
}

class FormOutlineTest : public ::testing::Test {
 protected:
  // The library is kept in the fixture so that the form set found in it stays usable after this
  // returns. Another call replaces the library, so a set from an earlier call must not be used
  // after that.
  zfdFormDefSet* Load(const std::vector<FormSpec>& forms) {
    folder.Build({fltest::LibraryFolder::Inline(Library(forms))});
    zbsStatus loaded = 0;
    library = folder.Load({""}, &loaded);
    EXPECT_EQ(loaded, 0);
    zfdFormDefSet* set = library->FindForm("FED");
    EXPECT_NE(set, nullptr);
    return set;
  }
  // A file that cannot be opened gives an empty vector, so a comparison with expected bytes fails
  // instead of throwing.
  static Bytes ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // Truncation matters because the damage tests write one path again and again with contents of
  // different length.
  static void WriteAll(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  fltest::LibraryFolder folder;
  std::unique_ptr<zfdFormLibrary> library;
};

// A form A with its attached form B, worked out by hand: header, the data
// group of FED (two records, two nodes) and the directory.
const Bytes kHandFile = {
    0x78, 0x56, 0x34, 0x12, 0xC9, 0x02, 0x07, 0x00, 0x02, 0x00, 0x03, 0x00, 0x01, 0x00, 0x59, 0x00, 0x00, 0x00,
    // group at 18: 2 records, 2 nodes
    0x02, 0x00, 0x02, 0x00,
    0x02, 0x00, 'A', 0x00, 0x01, 0x00, 0x00, 0x00,  // A, kind 1, position 0
    0x02, 0x00, 'B', 0x00, 0x04, 0x00, 0x01, 0x00,  // B, kind 4, position 1
    // node A: name, first text, depth 0, number 0, second text, one reference
    0x02, 0x00, 'A', 0x00, 0x07, 0x00, 'F', 'o', 'r', 'm', ' ', 'A', 0x00, 0x00, 0x00, 0x00,
    0x07, 0x00, 'L', 'o', 'n', 'g', ' ', 'A', 0x00, 0x01, 0x00, 0x00, 0x00,
    // node B: depth 1, number 1, empty second text, reference to position 1
    0x02, 0x00, 'B', 0x00, 0x06, 0x00, 'S', 'c', 'h', ' ', 'B', 0x00, 0x01, 0x01, 0x00,
    0x01, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00,
    // directory at 89: "FED", start 18, end 89
    0x04, 0x00, 'F', 'E', 'D', 0x00, 0x12, 0x00, 0x00, 0x00, 0x59, 0x00, 0x00, 0x00};

// The long title of A becomes the second text in its node. Text 11 of B names A as its parent,
// which puts B at depth 1.
const std::vector<FormSpec> kHandForms = {
    {"A", 1, {"Form A"}, "      longtitle \"Long A\"\n"},
    {"B", 4, {"Sch B", "", "", "", "", "", "", "", "", "", "", "A"}, ""},
};

TEST_F(FormOutlineTest, BuildsAndStoresTheHandWorkedFileByteForByte) {
  zfdFormDefSet* set = Load(kHandForms);
  ASSERT_NE(set, nullptr);
  ztfFormOutline outline;
  ASSERT_EQ(outline.Build(set), 0);
  const std::string path = folder.Path("calc.cch");
  zbsStatus st = 0;
  ztfFormOutlineFile file(&st, path.c_str());
  ASSERT_EQ(st, 0);
  // A missing file is no failure of the constructor: its status stays 0, and the open status tells
  // that there was nothing to read. The object can still be filled and saved.
  EXPECT_EQ(file.GetOpenStatus(), zbs::kFileNotFound);
  file.SetStamp(0x12345678);
  ASSERT_EQ(file.Store(outline), 0);
  ASSERT_EQ(file.Save(), 0);
  // Compares whole files, so any change in field width, order or padding shows up here. The stamp
  // 0x12345678 appears as 78 56 34 12, low byte first.
  EXPECT_EQ(ReadAll(path), kHandFile);

  // Read back: the same records, nodes and references.
  ztfFormOutlineFile again(&st, path.c_str());
  ASSERT_EQ(again.GetOpenStatus(), 0);
  EXPECT_TRUE(again.HasStamp(0x12345678));
  ASSERT_EQ(again.GetEntries().size(), 1u);
  // The header takes 18 bytes and the first group follows it directly.
  EXPECT_EQ(again.GetEntries()[0].start, 18u);
  // The form set given here tells Load which directory entry to read.
  ztfFormOutline loaded(set);
  ASSERT_EQ(again.Load(&loaded), 0);
  ASSERT_EQ(loaded.GetRecordCount(), 2);
  EXPECT_EQ(loaded.GetRecord(1)->GetKind(), 4);
  ASSERT_EQ(loaded.GetNodeCount(), 2);
  EXPECT_STREQ(loaded.GetNode(0)->GetSecondText().GetText(), "Form A");
  EXPECT_STREQ(loaded.GetNode(0)->GetThirdText().GetText(), "Long A");
  EXPECT_EQ(loaded.GetNode(1)->GetDepth(), 1);
  ASSERT_EQ(loaded.GetNode(1)->GetItemCount(), 1);
  // The file holds only the position 1; loading turns it back into a pointer to the loaded
  // outline's own record of B.
  EXPECT_EQ(loaded.GetNode(1)->GetItem(0), loaded.FindRecord(zbsId8("B")));
  EXPECT_EQ(again.Image(), std::string(kHandFile.begin(), kHandFile.end()));

  // A definition the file does not hold.
  ztfFormOutline other(nullptr);
  EXPECT_EQ(again.Load(&other), zfd::kFieldNotFound);
}

// Every allocation failure while storing an outline, saving the file,
// reopening it and loading the outline back answers a status or is made up
// for; the run without one gives the hand-worked file.
TEST_F(FormOutlineTest, EveryAllocationFailureThroughTheFileGivesAStatus) {
  zfdFormDefSet* set = Load(kHandForms);
  ASSERT_NE(set, nullptr);
  ztfFormOutline outline;
  ASSERT_EQ(outline.Build(set), 0);
  const std::string path = folder.Path("walk.cch");
  // One complete round through the file, returning the first status that is not 0. The old file is
  // removed first, so that each run starts alike and no earlier result can pass for this one. The
  // outline was built outside, so its allocations are not among those made to fail.
  auto run = [&]() -> zbsStatus {
    std::remove(path.c_str());
    zbsStatus st = 0;
    ztfFormOutlineFile file(&st, path.c_str());
    if (st != 0) return st;
    file.SetStamp(0x12345678);
    if ((st = file.Store(outline)) != 0 || (st = file.Save()) != 0) return st;
    ztfFormOutlineFile again(&st, path.c_str());
    if (st != 0 || (st = again.GetOpenStatus()) != 0) return st;
    ztfFormOutline loaded(set);
    if ((st = again.Load(&loaded)) != 0) return st;
    // A wrong count is turned into kCorrupt, which the checks below do not accept: they allow
    // kNoMemory or success only.
    return loaded.GetNodeCount() == 2 && loaded.GetRecordCount() == 2 ? 0 : zbs::kCorrupt;
  };
  using testsupport::WalkMode;
  for (const WalkMode mode : {WalkMode::kOneFailure, WalkMode::kFailFromNth}) {
    SCOPED_TRACE(testsupport::WalkModeName(mode));
    const std::uint32_t walked = testsupport::WalkAllocations(
        mode, [] {}, run,
        [&](std::uint32_t n, zbsStatus st) {
          // A failure is reported, or it was made up for (a cache of missing
          // blocks left short) and the run ends as a run without failures does.
          if (st != 0) {
            EXPECT_EQ(st, zbs::kNoMemory) << "allocation " << n;
          } else {
            EXPECT_EQ(ReadAll(path), kHandFile) << "allocation " << n << " failed unreported and changed the file";
          }
        },
        [&](zbsStatus st) { EXPECT_EQ(st, 0); });
    EXPECT_EQ(ReadAll(path), kHandFile);
    // Guards against a walk that meets hardly any allocations and so would prove nothing.
    EXPECT_GT(walked, 5u);
  }
}

TEST_F(FormOutlineTest, DamagedForeignAndNewerFilesAreEmptiedOnOpening) {
  const std::string path = folder.Path("calc.cch");
  struct Case {
    const char* what;
    std::size_t at;  // byte changed (or the size kept, for "cut")
    int value;       // new byte; -1 cuts the file at `at`; -2 appends a byte
    zbsStatus expected;
  };
  // The offsets follow the hand-worked file of 103 bytes. Bytes 14 to 17 hold the directory start,
  // 0x59 or 89: 0xF0 is 240, past the end, and 0x50 is 80, inside the group. The directory entry
  // has its start at 95 and its end at 99, so 0x13 makes it begin at 19 instead of 18, and 0x5A
  // makes it end at 90, one byte into the directory.
  const Case cases[] = {
      {"short header", 10, -1, zbs::kReadFailed},
      {"signature", 4, 0xCA, ztf::kBadDataVersion},
      {"format", 6, 0x08, ztf::kBadDataVersion},
      {"newer version", 10, 0x04, ztf::kBadSection},
      {"directory beyond the end", 14, 0xF0, zbs::kCorrupt},
      {"directory inside a group", 14, 0x50, zbs::kCorrupt},
      {"entry start", 95, 0x13, zbs::kCorrupt},
      {"entry end past the directory", 99, 0x5A, zbs::kCorrupt},
      {"count", 12, 0x02, zbs::kCorrupt},
      {"cut directory", 100, -1, zbs::kCorrupt},
      {"trailing byte", 0, -2, zbs::kCorrupt},
      {"name without terminator", 94, 'X', zbs::kCorrupt},
  };
  for (const Case& c : cases) {
    // Each case starts from an intact copy, so exactly one thing is wrong at a time.
    Bytes bytes = kHandFile;
    if (c.value == -1)
      bytes.resize(c.at);
    else if (c.value == -2)
      bytes.push_back(0);
    else
      bytes[c.at] = static_cast<std::uint8_t>(c.value);
    WriteAll(path, bytes);
    zbsStatus st = 0;
    ztfFormOutlineFile file(&st, path.c_str());
    // Damage is told by the open status alone. The constructor's own status stays 0, and the
    // object is left without entries and with stamp 0, as if nothing had been stored.
    EXPECT_EQ(st, 0) << c.what;
    EXPECT_EQ(file.GetOpenStatus(), c.expected) << c.what;
    EXPECT_TRUE(file.GetEntries().empty()) << c.what;
    EXPECT_EQ(file.GetStamp(), 0u) << c.what;
  }
}

TEST_F(FormOutlineTest, ADamagedGroupIsRefusedWhenLoaded) {
  zfdFormDefSet* set = Load(kHandForms);
  ASSERT_NE(set, nullptr);
  const std::string path = folder.Path("calc.cch");
  struct Case {
    const char* what;
    std::size_t at;
    std::uint8_t value;
  };
  // Each byte lies inside the group, bytes 18 to 88. The reference at 87 becomes 5 with only
  // positions 0 and 1 in use; the first name becomes C and stands before B; the text at 42 claims
  // 64 bytes and would run to 108; the depth at 51 becomes 26, one more than allowed; and a third
  // node is announced where the group has only two.
  const Case cases[] = {
      {"reference past the records", 87, 0x05},
      {"records out of name order", 24, 'C'},
      {"record position", 28, 0x01},
      {"text longer than the group", 42, 0x40},
      {"too deep", 51, 0x1A},
      {"node count", 20, 0x03},
  };
  for (const Case& c : cases) {
    Bytes bytes = kHandFile;
    bytes[c.at] = c.value;
    WriteAll(path, bytes);
    zbsStatus st = 0;
    ztfFormOutlineFile file(&st, path.c_str());
    // Header and directory are intact, so opening reports no fault; the contents of a group are
    // checked by Load.
    ASSERT_EQ(file.GetOpenStatus(), 0) << c.what;
    ztfFormOutline outline(set);
    EXPECT_EQ(file.Load(&outline), zbs::kCorrupt) << c.what;
    // A refused group must not leave the nodes read before the fault in the outline.
    EXPECT_EQ(outline.GetNodeCount(), 0) << c.what;
  }
}

TEST_F(FormOutlineTest, BuildGroupsAlternativesAndPlacesAttachedForms) {
  // text 0 first text, 3 further text, 4 order, 5 group form, 6 number,
  // 7 numbered form, 8 out of the outline, 11 parent.
  auto texts = [](const std::string& first, const std::string& order, const std::string& parent = "",
                  const std::string& six = "", const std::string& eight = "") {
    // Builds all twelve texts, so that the parent lands at position 11.
    return std::vector<std::string>{first, "", "", "", order, "", six, "", eight, "", "", parent};
  };
  zfdFormDefSet* set = Load({
      {"MAIN", 1, texts("Main", "1"), ""},
      {"WAGEB", 2, texts("Wages", "3"), ""},
      {"WAGEA", 2, texts("Wages", "2"), ""},
      {"SCHX", 4, texts("Schedule X", "1", "MAIN"), ""},
      {"LOST", 4, texts("Lost", "9", "NOSUCH"), ""},
      {"NUMBERED", 1, texts("Numbered", "4", "", "", "5"), ""},
      {"HIDDEN", 1, texts("Hidden", "5"), "      flags 4\n"},
      {"BARE", 1, {}, ""},
  });
  ASSERT_NE(set, nullptr);
  ztfFormOutline outline;
  ASSERT_EQ(outline.Build(set), 0);

  // Every form but the one left out has a record, in name order.
  std::string records;
  for (std::uint16_t i = 0; i < outline.GetRecordCount(); ++i) {
    // Eight characters of a name and the terminator.
    char name[9];
    records += std::string(outline.GetRecord(i)->GetName().GetText(name)) + " ";
    EXPECT_EQ(outline.GetRecord(i)->GetPosition(), i);
  }
  // HIDDEN is the form without a record. NUMBERED has one although its text 8 keeps it out of the
  // nodes, so records and nodes differ in number.
  EXPECT_EQ(records, "BARE LOST MAIN NUMBERED SCHX WAGEA WAGEB ");

  // Nodes in pre-order by order number; the two "Wages" forms are one node.
  std::string nodes;
  for (std::uint16_t i = 0; i < outline.GetNodeCount(); ++i) {
    const ztfIndexTreeEntry* node = outline.GetNode(i);
    // The number of a node is its place in pre-order, so it must match the index.
    EXPECT_EQ(node->GetNumber(), i);
    nodes += std::string(node->GetFirstText().GetText()) + "/" + std::to_string(node->GetDepth()) + "/" +
             std::to_string(node->GetItemCount()) + " ";
  }
  // BARE has no order number and comes first. MAIN has order 1 and is followed at once by its
  // child SCHX at depth 1. The two wage forms share the first text and become one node with two
  // items, placed by the lower order, 2. LOST names a parent that does not exist and so stands at
  // depth 0, last with order 9.
  EXPECT_EQ(nodes, "BARE/0/1 MAIN/0/1 SCHX/1/1 WAGEA/0/2 LOST/0/1 ");
  ztfIndexTreeEntry* group = outline.FindGroup(zbsId8("WAGEB"));
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(outline.FindGroup(zbsId8("WAGEA")), group);
  // MAIN does have a node, but with a single item; a group is reported only where there are
  // alternatives.
  EXPECT_EQ(outline.FindGroup(zbsId8("MAIN")), nullptr);  // stands alone
  // WAGEB comes first in the library, but WAGEA has the lower order number and therefore leads the
  // group.
  EXPECT_EQ(group->GetItem(0), outline.FindRecord(zbsId8("WAGEA")));
  EXPECT_EQ(outline.FindRecord(zbsId8("HIDDEN")), nullptr);

  // Written and read back unchanged.
  std::string group1, group2;
  ASSERT_EQ(outline.Encode(&group1), 0);
  ztfFormOutline copy(set);
  ASSERT_EQ(copy.Decode(reinterpret_cast<const std::uint8_t*>(group1.data()), group1.size()), 0);
  ASSERT_EQ(copy.Encode(&group2), 0);
  // Comparing the two encodings covers every stored field at once, without reading each one back.
  EXPECT_EQ(group1, group2);
}

TEST_F(FormOutlineTest, AnOutlineDeeperThanTwentyFiveLevelsFails) {
  // Makes a single line of forms in which each names the one before it as parent, so n levels
  // reach depth n - 1.
  auto chain = [](int levels) {
    std::vector<FormSpec> forms{{"C0", 1, {"Level 0"}, ""}};
    for (int i = 1; i < levels; ++i) {
      std::vector<std::string> texts(12);
      texts[0] = "Level " + std::to_string(i);
      texts[11] = "C" + std::to_string(i - 1);
      forms.push_back({"C" + std::to_string(i), 4, texts, ""});
    }
    return forms;
  };
  {
    zfdFormDefSet* set = Load(chain(26));  // depths 0..25
    ztfFormOutline outline;
    ASSERT_EQ(outline.Build(set), 0);
    // In a single chain pre-order and depth run together, so node 25 is the deepest one.
    EXPECT_EQ(outline.GetNode(25)->GetDepth(), 25);
  }
  // A second folder and library keep the 27-level case apart from the fixture's own. One more
  // level means depth 26, which is past the limit.
  fltest::LibraryFolder deeper;
  deeper.Build({fltest::LibraryFolder::Inline(Library(chain(27)))});
  zbsStatus loaded = 0;
  auto lib = deeper.Load({""}, &loaded);
  ztfFormOutline outline;
  EXPECT_EQ(outline.Build(lib->FindForm("FED")), ztf::kOutlineTooDeep);
}

TEST(FormIndexEntryTest, ChildrenBySortKeyAndReferencesByPosition) {
  zCalcFormIndexEntry parent;
  // Value 0 holds the alternative order, which replaces the order number as sort key when it is
  // not 0. A mark other than 0 sets the value at that index to 1; mark 0 sets none.
  auto child = [](std::uint32_t order, std::uint16_t alternative, int mark) {
    auto entry = std::make_unique<zCalcFormIndexEntry>();
    entry->SetOrder(order);
    entry->SetValue(0, alternative);
    if (mark != 0) entry->SetValue(mark, 1);
    return entry;
  };
  ASSERT_EQ(parent.AddFormEntry(child(5, 0, 0)), 0);
  ASSERT_EQ(parent.AddFormEntry(child(9, 2, 3)), 0);  // sorts by 2
  ASSERT_EQ(parent.AddFormEntry(child(1, 7, 1)), 0);  // mark 1 keeps the order number
  ASSERT_EQ(parent.AddFormEntry(child(5, 0, 0)), 0);  // after its equal
  std::vector<std::uint32_t> keys;
  for (const auto& c : parent.GetChildren()) keys.push_back(c->GetSortKey());
  // The children were added with the keys 5, 2, 1 and 5. The second has order 9 but sorts by its
  // alternative 2; the third has alternative 7 but keeps order 1 because of its mark.
  EXPECT_EQ(keys, (std::vector<std::uint32_t>{1, 2, 5, 5}));

  ztfDefinitionRecord a(zbsId8("A"), 1), b(zbsId8("B"), 1);
  a.SetNumber(3);
  b.SetNumber(1);
  ASSERT_EQ(parent.AddDependency(&a), 0);
  ASSERT_EQ(parent.AddDependency(&b), 0);
  ASSERT_EQ(parent.AddDependency(&a), 0);
  // References are sorted by number, so b with 1 comes before a with 3. Adding a again succeeds
  // but leaves the list as it was.
  EXPECT_EQ(parent.GetDependencies(), (std::vector<ztfDefinitionRecord*>{&b, &a}));
  // Records compare by name and not by number: A sorts before B although its number is the higher
  // one.
  EXPECT_LT(ztfDefinitionRecord::CompareRecords(&a, &b), 0);
  EXPECT_EQ(ztfDefinitionRecord::CompareToName(&b, zbsId8("B")), 0);
}

// State answers by form name: A, B, C and complete.
class ScriptedStates : public ztfFormStateQuestions {
 public:
  bool StateA(ztfFormBase* form) override { return Has(form, 'A'); }
  bool StateB(ztfFormBase* form) override { return Has(form, 'B'); }
  bool StateC(ztfFormBase* form) override { return Has(form, 'C'); }
  bool IsComplete(ztfFormBase* form) override { return !Has(form, 'I'); }
  std::map<std::string, std::string> states;

 private:
  bool Has(ztfFormBase* form, char state) {
    char name[9];
    // A name that is not in the map gets an empty entry here, which reads as complete and in none
    // of the three states.
    const std::string& s = states[form->GetNameKey().GetText(name)];
    return s.find(state) != std::string::npos;
  }
};

class OutlineCountTest : public formtest::FormTest {
 protected:
  void SetUp() override { OpenReturn(DOC_FORMS_LIBRARY, "outline"); }
};

TEST_F(OutlineCountTest, CountsFormsByTheirStatesAndSkipsCompleteFormsWithout) {
  Make("COPYF", 1);
  Make("COPYF", 2);
  Make("COPYF", 3);
  Make("PLAIN", 0);
  Make("LAST", 0);
  // The return does hold this form, and it answers state A below, so a missing count can only come
  // from the missing record.
  Make("HIDDEN", 0);
  ztfFormOutline outline;
  ASSERT_EQ(outline.Build(set->GetFormDefinition()), 0);
  ScriptedStates states;
  states.states = {{"COPYF", "ABC"}, {"PLAIN", "B"}, {"LAST", ""}, {"HIDDEN", "A"}};
  ASSERT_EQ(outline.CountForms(set, &states), 0);
  // An empty vector stands for a form without a record, which keeps that case apart from a record
  // whose counters are all 0.
  auto counts = [&](const char* name) {
    const ztfDefinitionRecord* r = outline.FindRecord(zbsId8(name));
    if (r == nullptr) return std::vector<int>{};
    return std::vector<int>{r->GetCounter(ztfDefinitionRecord::kCounted), r->GetCounter(ztfDefinitionRecord::kStateA),
                            r->GetCounter(ztfDefinitionRecord::kStateB), r->GetCounter(ztfDefinitionRecord::kStateBC)};
  };
  EXPECT_EQ(counts("COPYF"), (std::vector<int>{3, 3, 3, 3}));
  // B alone raises the counter for B but not the one that needs B and C together.
  EXPECT_EQ(counts("PLAIN"), (std::vector<int>{1, 0, 1, 0}));
  EXPECT_EQ(counts("LAST"), (std::vector<int>{0, 0, 0, 0}));  // neither A nor B, complete
  EXPECT_EQ(counts("HIDDEN"), std::vector<int>{});             // left out: no record

  // An incomplete form counts without A or B; counting again starts at 0.
  states.states["LAST"] = "I";
  states.states["COPYF"] = "";
  // The same outline is counted again, so COPYF must fall from 3 to 0; counters that were not
  // cleared would keep the old 3 or add to it.
  ASSERT_EQ(outline.CountForms(set, &states), 0);
  EXPECT_EQ(counts("LAST"), (std::vector<int>{1, 0, 0, 0}));
  EXPECT_EQ(counts("COPYF"), (std::vector<int>{0, 0, 0, 0}));
}

}  // namespace
