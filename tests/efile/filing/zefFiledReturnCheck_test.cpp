// What is left to file: the cases of the filed-return check over a library
// with a federal definition, a designated state through its entry table,
// states filed only with the federal return and one that fails its check;
// the stop test and FindStoppedFormSets; the conversion list's stored
// form.
#include "efile/filing/zefFiledReturnCheck.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

#include "efile/filing/zefEntityStatus.h"
#include "foundation/zbsFileStream.h"
#include "foundation/zbsStreamReader.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/model/ztfTaxReturn.h"
#include "tests/support/compiled_library.h"
#include "tests/support/memstream.h"
#include "tests/support/state_library.h"
#include "tests/support/tempdir.h"

namespace {

namespace fs = std::filesystem;

// Builds a throwaway form library for each case and opens a return on it, so the filed-return
// check runs against real compiled definitions. Open makes the library and return, Load adds state
// form sets, Store fills the fields the check reads, and the tests then run the check on ret.
// Pointers taken from one library must not be used after the next Open.
class FiledReturnCheck : public ::testing::Test {
 protected:
  // The old return pointer and engine are dropped before the next library is built, so ret stays
  // null if a step fails before the new return opens. The two flags choose what the library holds:
  // a federal check and state definitions.
  void Open(bool federalCheck, bool states) {
    ret = nullptr;
    engine.reset();
    ASSERT_EQ(RegisterDefaultTextHeap(), 0);
    // The counter gives each call its own folder, lib1, lib2 and so on, so no file of an earlier
    // library is found by a later one.
    const fs::path folder = fs::path(dir.path()) / ("lib" + std::to_string(++m_opened));
    ASSERT_EQ(testsupport::CompileLibrary(testsupport::EFileStateLibrary(federalCheck, states), folder), "");
    testsupport::LibraryReturn opened;
    ASSERT_EQ(testsupport::OpenLibraryReturn(folder, &opened), 0);
    engine = std::move(opened.engine);
    ret = opened.ret;
    fed = opened.set;
  }
  // Constructing the form set on ret is what puts it in the return: later lookups by name find it,
  // so callers may ignore the pointer and don't delete it.
  ztfFormSet* Load(const char* name) {
    zbsStatus status = 0;
    auto* set = new ztfFormSet(&status, ret, name);
    EXPECT_EQ(status, 0);
    return set;
  }
  void Store(ztfFormSet* set, const char* formName, const char* field, std::uint8_t type, const char* text) {
    ASSERT_EQ(testsupport::StoreOnForm(set, formName, field, type, text), 0) << formName << "." << field;
  }

  // Declared before engine, so it is destroyed after it: the library folder outlives the engine
  // that was opened on it.
  testsupport::TempDir dir;
  std::unique_ptr<ztfEngine> engine;
  ztfTaxReturn* ret = nullptr;
  ztfFormSet* fed = nullptr;

 private:
  int m_opened = 0;
};

TEST_F(FiledReturnCheck, CasesByDefinitionsDesignationAndFilingStates) {
  struct Row {
    const char* name;
    bool federalCheck;
    bool states;
    const char* designation;  // MAIN.STCODE; "" none
    std::map<std::string, std::uint32_t> filingStates;
    std::vector<const char*> loaded;  // state form sets in the return
    int code;
    const char* stateName;
  };
  // States 1, 2 and 3 count as filed here, 4 doesn't. Designation "B" leads to SB, "M" to a state
  // the library lacks, "F" to one that fails its check. SA goes only with the federal return: with
  // SA and SB loaded and nothing filed, SA is picked together with the federal one; once FED is 1,
  // SA can no longer go and SB is picked.
  const Row rows[] = {
      {"no definition passes", false, false, "", {}, {}, zefCase::kNothingPasses, ""},
      {"no state names the federal return", true, false, "", {}, {}, zefCase::kNoStateProduct, ""},
      {"federal filed, no state product", true, false, "", {{"FED", 1}}, {}, zefCase::kNothingLeft, ""},
      {"no state chosen or loaded", true, true, "", {}, {}, zefCase::kFederalOnly, ""},
      {"federal filed, a state may be chosen", true, true, "", {{"FED", 2}}, {}, zefCase::kStateMayBeChosen, ""},
      {"designated state alone", true, true, "B", {{"FED", 1}}, {}, zefCase::kStateOnly, "SB"},
      {"both, the state with the federal", true, true, "A", {}, {}, zefCase::kBothStateWithFederal, "SA"},
      {"both", true, true, "B", {}, {}, zefCase::kBoth, "SB"},
      {"transmitted counts as not filed", true, true, "B", {{"FED", 4}}, {}, zefCase::kBoth, "SB"},
      {"answered by the tax authority counts as filed", true, true, "B", {{"FED", 3}}, {}, zefCase::kStateOnly, "SB"},
      {"designated state filed", true, true, "B", {{"SB", 1}}, {}, zefCase::kFederalOnly, "SB"},
      {"both filed", true, true, "B", {{"FED", 1}, {"SB", 1}}, {}, zefCase::kBothFiled, "SB"},
      {"state only with the federal", true, true, "A", {{"FED", 1}}, {}, zefCase::kStateOnlyWithFederal, "SA"},
      {"designated state missing", true, true, "M", {}, {}, zefCase::kNoStateProduct, "SM"},
      {"designated state missing, another",
       true,
       true,
       "M",
       {{"FED", 1}},
       {},
       zefCase::kStateMissingOtherFileable,
       "SM"},
      {"designated state fails, another", true, true, "F", {{"FED", 1}}, {}, zefCase::kStateFailsOtherFileable, "SF"},
      {"designated state fails", true, true, "F", {}, {}, zefCase::kStateFails, "SF"},
      {"two loaded states, federal not filed", true, true, "", {}, {"SA", "SB"}, zefCase::kBothStateWithFederal, "SA"},
      {"two loaded states, federal filed", true, true, "", {{"FED", 1}}, {"SA", "SB"}, zefCase::kStateOnly, "SB"},
      {"loaded state filed, federal filed", true, true, "", {{"FED", 1}, {"SB", 1}}, {"SB"}, zefCase::kBothFiled, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Designations, loaded states and filing states stay on a return, so each row starts from a
    // new one.
    Open(row.federalCheck, row.states);
    if (*row.designation != '\0') Store(fed, "MAIN", "STCODE", zfd::kTypeText, row.designation);
    for (const char* name : row.loaded) Load(name);
    // Filing states are set by form set name, and the form set need not be loaded: "designated
    // state filed" sets SB without loading it.
    for (const auto& [name, state] : row.filingStates) ASSERT_EQ(SetEFileFormSetState(ret, name, state), 0);
    const std::string federal = "FED";
    zefFiledReturnCheck check(ret, federal);
    zbsStatus status = 0;
    std::string stateName;
    EXPECT_EQ(check.GetFilingCase(&status, &stateName), row.code);
    // A missing or failing state is an answer in the case code, not an error, so the status stays
    // 0 in every row.
    EXPECT_EQ(status, 0);
    EXPECT_EQ(stateName, row.stateName);
  }
  // A status already set decides nothing.
  Open(true, true);
  const std::string federal = "FED";
  zefFiledReturnCheck check(ret, federal);
  zbsStatus status = zbs::kNoMemory;
  std::string stateName;
  // With a clear status this same return would give kFederalOnly, as in the row "no state chosen
  // or loaded".
  EXPECT_EQ(check.GetFilingCase(&status, &stateName), zefCase::kFailure);
}

TEST_F(FiledReturnCheck, StoppedFormSets) {
  Open(true, true);
  ztfFormSet* sa = Load("SA");
  ztfFormSet* sb = Load("SB");
  const std::string federal = "FED";
  zefFiledReturnCheck check(ret, federal);
  // Turns a listed name into the form set of this return, which is how the search gets from names
  // to something the check can run on.
  auto find = [this](zbsStatus*, const std::string& name) { return ret->FindFormSet(name.c_str()); };
  struct Row {
    const char* name;
    std::vector<std::string> names;
    bool fedStopped;
    bool saStopped;
    std::uint32_t result;
    std::vector<std::string> titles;
  };
  // "some" lists three form sets with only FED stopped, so one title comes back. "every one"
  // leaves SB out, because SB can't be stopped and would keep the result from being kAll.
  const Row rows[] = {
      {"none stopped", {"FED", "SA", "SB"}, false, false, zefStopped::kNone, {}},
      {"some", {"FED", "SA", "SB"}, true, false, zefStopped::kSome, {"Federal return"}},
      {"every one", {"FED", "SA"}, true, true, zefStopped::kAll, {"Federal return", "SA return"}},
      {"an empty list", {}, false, false, zefStopped::kAll, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // All rows share one return, so both stop fields are written each time, also with "0";
    // otherwise a stop from an earlier row would carry over.
    Store(fed, "MAIN", "STOP", zfd::kTypeInteger, row.fedStopped ? "1" : "0");
    Store(sa, "SAMAIN", "STOP", zfd::kTypeInteger, row.saStopped ? "1" : "0");
    zbsStatus status = 0;
    std::uint32_t result = 7;
    std::vector<std::string> titles;
    FindStoppedFormSets(&status, &result, check, row.names, find, &titles);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(result, row.result);
    EXPECT_EQ(titles, row.titles);
  }
  // SB names no stop field: never stopped.
  zbsStatus status = 0;
  EXPECT_EQ(check.Run(&status, sb), 0);
  EXPECT_EQ(status, 0);
  // No form set, or a status already set: stopped.
  EXPECT_EQ(check.Run(&status, nullptr), 1);
  status = zbs::kNoMemory;
  // The last row left the federal STOP at "0", so the 1 comes from the status alone.
  EXPECT_EQ(check.Run(&status, fed), 1);
}

TEST(ConversionList, StoredFormVersionsAndLongNames) {
  zefEntityConversionList list;
  ASSERT_EQ(list.AddName("FED"), 0);
  // The empty name is accepted and still counted when written; it disappears only on reading.
  ASSERT_EQ(list.AddName(""), 0);
  const std::string longName = "STATERETURN-LONGNAME";  // past 15 characters
  ASSERT_EQ(list.AddName(longName), 0);
  testsupport::BinaryOut out;
  ASSERT_EQ(list.WriteBinary(&out), 0);
  // Numbers take two bytes, high byte first: version 1, count 3, then each name as length and
  // characters. The empty name is just 0, 0, and the 20 announces the long name appended below, 33
  // bytes in all.
  testsupport::Bytes expected = {0, 1,  // version
                                 0, 3,  // names
                                 0, 3, 'F', 'E', 'D', 0, 0, 0, 20};
  expected.insert(expected.end(), longName.begin(), longName.end());
  const testsupport::Bytes bytes = out.Take();
  EXPECT_EQ(bytes, expected);

  // Read back: the empty name adds nothing, the long one is read whole.
  {
    testsupport::BinaryIn in(bytes);
    zbsStatus status = 0;
    zbsStreamReader reader(&status, &in);
    zefEntityConversionList read;
    // Starts at 1 and must stay 1 for a list that was read; the version 2 case below shows it
    // turned to 0.
    std::uint16_t keep = 1;
    EXPECT_EQ(read.ReadBinary(&reader, &keep), 0);
    EXPECT_EQ(keep, 1);
    EXPECT_EQ(read.GetNames(), (std::vector<std::string>{"FED", longName}));
  }
  // Version 2 is not ours: left empty and dropped, and the read succeeds.
  {
    testsupport::BinaryIn in({0, 2, 0, 1, 0, 3, 'F', 'E', 'D'});
    zbsStatus status = 0;
    zbsStreamReader reader(&status, &in);
    zefEntityConversionList read;
    // A name put in beforehand shows that the read empties the list even when it takes nothing
    // from the stream.
    ASSERT_EQ(read.AddName("OLD"), 0);
    std::uint16_t keep = 1;
    EXPECT_EQ(read.ReadBinary(&reader, &keep), 0);
    EXPECT_EQ(keep, 0);
    EXPECT_TRUE(read.GetNames().empty());
  }
  // Cut short inside a name: the reader's status.
  {
    // The length promises 9 characters but only 2 follow.
    testsupport::BinaryIn in({0, 1, 0, 1, 0, 9, 'F', 'E'});
    zbsStatus status = 0;
    zbsStreamReader reader(&status, &in);
    zefEntityConversionList read;
    std::uint16_t keep = 1;
    EXPECT_NE(read.ReadBinary(&reader, &keep), 0);
  }
}

TEST_F(FiledReturnCheck, ConversionListHangsOnTheReturnOnce) {
  Open(true, false);
  zbsStatus status = 0;
  zefEntityConversionList* list = GetOrCreateConversionList(&status, ret);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(status, 0);
  // A second call must return the same list, not a new one, or names added earlier would be lost
  // to later callers.
  EXPECT_EQ(GetOrCreateConversionList(&status, ret), list);
  // Without a return there is nothing to hang the list on: the result is null and the status
  // reports it.
  EXPECT_EQ(GetOrCreateConversionList(&status, nullptr), nullptr);
  EXPECT_NE(status, 0);
}

// A form set stored in the return's file whose definition the library no
// longer has: case 2, before any filing state counts.
TEST_F(FiledReturnCheck, AStoredFormSetWithoutItsDefinition) {
  Open(true, true);
  Load("SB");
  const std::string path = dir / "stored.tax";
  // Saved while the library still has SB; the next Open drops this return, and only the file
  // carries SB over. The file survives because dir lasts for the whole test.
  ASSERT_EQ(ret->SaveToFile(path.c_str(), nullptr, 0, 1), 0);
  Open(true, false);
  zbsStatus status = 0;
  zbsInFileStream in(&status, path.c_str(), zbsStream::kBinary | zbsStream::kInput);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(ret->AttachFile(&in), 0);
  // With this library and FED filed the answer would be kNothingLeft, as in the table above; the
  // stored SB must win over it.
  ASSERT_EQ(SetEFileFormSetState(ret, "FED", 1), 0);
  const std::string federal = "FED";
  zefFiledReturnCheck check(ret, federal);
  std::string stateName;
  EXPECT_EQ(check.GetFilingCase(&status, &stateName), zefCase::kMissingDefinition);
  EXPECT_EQ(status, 0);
  // The stream is a local and ends with the test body, while the engine lives on in the fixture,
  // so the return must let go of the stream here.
  zbsStatus detached = 0;
  (void)ret->DetachFile(&detached);  // the stream goes before the return
}

}  // namespace
