// The conversion machine's built-ins, each in a small package compiled from
// formlib source inside the test (last year's names from the 1997 edition
// of the library), run over the sample 1997 return into a small form set
// of this year: what each does to this year's forms, the progress callback
// and its cancel, and damaged code written by hand in a fixture of hex
// blocks, each stopped with a status.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "calc/status.h"
#include "formlib/zfdConversionBlocks.h"
#include "formlib/zfdLibraryBlock.h"
#include "formlib/zfdSearchEntryBlock.h"
#include "foundation/status.h"
#include "import/engine/status.h"
#include "import/engine/zcvConversion.h"
#include "import/engine/zcvConversionMachine.h"
#include "import/engine/zcvConversionRecords.h"
#include "import/engine/zcvSourceReturn.h"
#include "returnmodel/model/ztfEngine.h"
#include "returnmodel/model/ztfField.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/model/ztfTaxReturn.h"
#include "tests/import/engine/engine_fixture.h"
#include "tests/support/memstream.h"
#include "tests/support/tempdir.h"
#include "tools/formlib/compile.h"

namespace {

// This year's small set: T with a table of the dependents' names and
// relationships, W of many copies.
std::string TargetLibrary(const std::string& package, const std::string& blocks) {
  // `package` lands inside the conversion and `blocks` after it in the same group, so both must
  // bring whole lines with their line ends. Table DEPS spans fields 4 to 5, counted from 1: DNAME
  // and DREL. A field put in ahead of DNAME shifts these numbers.
  return R"(file "NEW/SET.FL1"
  group
    formset NEW
      number 1
    end
    conversion NEW from FED97 "t"
)" + package + "    end\n" + blocks + R"(  end
  group
    form T
      set NEW 1
      number 2
      kind 1
      maxcopies 1
    end
    block 1900 fields
      field TXT type 7
      field NUM type 10
      field N2 type 10
      field DNAME type 7 attr 0xC0
      field DREL type 7 attr 0xC0
      field DEPS type 7
    end
    block 2000 tables
      table DEPS first 4 last 5 word12 10 word14 '1'
    end
  end
  group
    form W
      set NEW 1
      number 3
      kind 2
      maxcopies 50
    end
    block 1900 fields
      field EMP type 7
      field PAY type 10
    end
  end
end
)";
}

// The 1997 edition's sources, for last year's names.
std::vector<formlibtool::SourceText> LastYearsNames() {
  // The directory is listed in no fixed order, so nothing may depend on the order of the sources.
  // Other kinds of file in the folder are skipped.
  std::vector<formlibtool::SourceText> names;
  for (const auto& entry : std::filesystem::directory_iterator(LIBRARY_1997_SOURCES)) {
    if (entry.path().extension() != ".formlib") continue;
    formlibtool::SourceText source;
    EXPECT_EQ(formlibtool::ReadSourceFile(entry.path().string(), &source), "");
    source.name = entry.path().filename().string();
    names.push_back(std::move(source));
  }
  return names;
}

// The hand-made blocks of the fixture, by name, as `hex` lines of formlib.
std::map<std::string, std::string> DamagedRoutines() {
  // A line is a block's name or some of its bytes, and bytes belong to the last name read. If the
  // file does not open, the map stays empty, which the test notices by counting the blocks.
  std::ifstream in(std::string(CALVARIN_TEST_DATA) + "/import/damaged_routines.hex");
  std::map<std::string, std::string> blocks;
  std::string line, name;
  while (std::getline(in, line)) {
    // Drops a comment from # on. Without a # the search gives npos, and the whole line is kept.
    line = line.substr(0, line.find('#'));
    std::string hex;
    for (char c : line) {
      if (std::isxdigit(static_cast<unsigned char>(c)) != 0 || std::isalpha(static_cast<unsigned char>(c)) != 0 ||
          c == '-')
        hex += c;
    }
    if (hex.empty()) continue;
    // A name is told from bytes by one character that is no hex digit; a hyphen is enough. A name
    // such as "face" would be read as two bytes.
    const bool isName = hex.find_first_not_of("0123456789ABCDEFabcdef") != std::string::npos;
    if (isName) {
      name = hex;
      continue;
    }
    // "0A1B" becomes " 0A 1B". Every byte brings its leading blank, so lines can be appended to
    // each other and the result can directly follow the word `hex`.
    for (std::size_t i = 0; i < hex.size(); i += 2) blocks[name] += " " + hex.substr(i, 2);
  }
  return blocks;
}

// A test calls Load with a package, Run to convert the sample into the new set, and Get to read
// the outcome. Load can be called again within one test and then starts from an empty set.
class MachineTest : public ::testing::Test {
 protected:
  void TearDown() override { Close(); }

  // Builds the package (routines, or `uses` lines and hand-made blocks),
  // opens an engine over it and reads the sample through it.
  void Load(const std::string& package, const std::string& blocks = "") {
    // The earlier return and engine must go first: below, their library folder is deleted and the
    // stream that the return reads from is replaced.
    Close();
    const formlibtool::BuildResult result =
        formlibtool::BuildLibrary({{"new", TargetLibrary(package, blocks)}}, LastYearsNames());
    // The message is evaluated only when the build has failed, so errors[0] is not touched on
    // success.
    ASSERT_TRUE(result.Ok()) << result.errors[0].Format();
    // Clears out the files of the package loaded before, so that none of them gets into the new
    // library. A folder that does not exist yet is no error here.
    std::filesystem::remove_all(folder);
    ASSERT_EQ(formlibtool::WriteLibrary(result, folder.string()), "");
    ASSERT_EQ(RegisterDefaultTextHeap(), 0);
    zcvRegisterPersistentClasses();
    ztfEngineConfig config;
    config.folders = {folder.string()};
    config.buildFlag = 1;
    zbsStatus status = 0;
    engine = std::make_unique<ztfEngine>(&status, config);
    ASSERT_EQ(status, 0);
    definition = engine->GetFormLibrary()->FindForm("NEW");
    ASSERT_NE(definition, nullptr);
    target = new ztfTaxReturn(&status, engine.get());  // the engine owns it
    set = new ztfFormSet(&status, target, "NEW");
    ASSERT_EQ(status, 0);
    // Attach gets a bare pointer, so the stream is kept in a member and has to outlive `last`.
    stream = std::make_unique<testsupport::BinaryIn>(enginetest::ReadBytes(SAMPLE_1997));
    last = std::make_unique<zcvSourceReturn>(&status, engine.get(), definition, 0);
    ASSERT_EQ(status, 0);
    // The order is fixed: attach the stream, read the list of form sets, then read the set that
    // the list names.
    ASSERT_EQ(last->Attach(stream.get()), 0);
    ztfFormSetInfoList infos;
    ASSERT_EQ(last->ReadFormSetInfos(&infos), 0);
    source = last->ReadFormSet(&status, infos.FindByName("FED97"));
    ASSERT_NE(source, nullptr);
  }
  // The source return is made with the engine, so it goes before it. `target`, `set` and `source`
  // are not reset and must not be used until the next Load has set them again.
  void Close() {
    last.reset();
    engine.reset();  // with the returns it lists
    definition = nullptr;
  }
  // Each run has a new converter and a new transfer state but writes into the same set. The count
  // is fetched after Convert whatever its status, so a stopped run can be measured too.
  zbsStatus Run(zcvProgress progress = nullptr, std::uint32_t* builtins = nullptr) {
    zcvConverter converter(definition, 0, source, set, zcvTransferState(), std::move(progress));
    const zbsStatus status = converter.Convert();
    if (builtins != nullptr) *builtins = converter.GetBuiltinCount();
    return status;
  }
  // "<no form>" is kept apart from "": the first shows that the conversion never made the form,
  // the second that the form is there with the field empty.
  std::string Get(const char* form, std::uint16_t copy, const char* key, std::uint16_t row = 0) {
    ztfForm* f = ztfForm::AsForm(set->FindForm(zbsId8(form), copy));
    if (f == nullptr) return "<no form>";
    zbsStatus status = 0;
    const std::uint16_t field = f->FindFieldNumber(zbsId8(key), &status);
    const ztfField* entry = f->GetField(&status, field, row, false);
    zbsString text;
    // An entry that is absent, has no value or cannot be formatted reads as "". The null check has
    // to come first, as the other two use the entry.
    if (entry == nullptr || !entry->HasValue() || entry->GetValue().Format(text, 3) != 0) return "";
    return text.GetText() != nullptr ? text.GetText() : "";
  }

  testsupport::TempDir temp;
  // The initializer uses `temp`, so `temp` must stay declared before it: members are initialized
  // in the order of their declaration.
  std::filesystem::path folder = std::filesystem::path(temp.path()) / "library";
  std::unique_ptr<ztfEngine> engine;
  zfdFormDefSet* definition = nullptr;
  ztfTaxReturn* target = nullptr;
  ztfFormSet* set = nullptr;
  std::unique_ptr<testsupport::BinaryIn> stream;
  std::unique_ptr<zcvSourceReturn> last;
  zcvSourceFormSet* source = nullptr;
};

// `body` goes inside the routine and `others` after its end, so further routines are passed in
// `others`. Both must end their lines themselves.
std::string Main(const std::string& body, const std::string& others = "") {
  return "      routine main\n" + body + "      end\n" + others;
}

// One row a built-in: the routine's body, then what this year's forms hold.
TEST_F(MachineTest, EachBuiltinsEffectOnThisYearsForms) {
  struct Expect {
    const char* form;
    std::uint16_t copy;
    const char* field;
    std::uint16_t row;
    const char* value;
  };
  struct Case {
    const char* what;
    std::string package;
    std::vector<Expect> expect;
  };
  // The sums show that both ends of a range count: rows 1 to 4 give 43 and rows 2 to 3 give 24, so
  // rows 1 and 4 hold 19 together. With enable(0) form W is not even made, while T exists through
  // the later N2. After SETIT(2) W copy 1 is expected to exist but be empty, hence "" and not "<no
  // form>".
  const Case cases[] = {
      {"104 transfer, a bare form is copy 0", Main("        transfer(T:TXT, last:F1040:FNAME)\n"),
       {{"T", 0, "TXT", 0, "John Q."}}},
      {"131-134 read and reference, 106 store", Main("        T:NUM = last:W2[1]:BOX1\n        W[2]:EMP = last:W2[2]:EMPLOYER\n"),
       {{"T", 0, "NUM", 0, "42000"}, {"W", 2, "EMP", 0, "Springfield Public Schools"}}},
      {"107 fill", Main("        fill(T:TXT, \"x\")\n"), {{"T", 0, "TXT", 0, "x"}}},
      {"103 clear", Main("        T:TXT = \"a\"\n        clear(T:TXT)\n"), {{"T", 0, "TXT", 0, ""}}},
      {"101 copies", Main("        T:NUM = copies(last:W2)\n"), {{"T", 0, "NUM", 0, "2"}}},
      {"110 exists", Main("        T:NUM = exists(last:SCHC[1])\n        T:N2 = exists(last:W2[7])\n"),
       {{"T", 0, "NUM", 0, "1"}, {"T", 0, "N2", 0, "0"}}},
      {"117-119 rows, first free, used rows",
       Main("        T:NUM = rows(last:F1040:DEPNAME)\n        T:N2 = firstfree(last:F1040:DEPNAME)\n"
            "        W[1]:PAY = usedrows(last:F1040:DEPNAME)\n"),
       {{"T", 0, "NUM", 0, "4"}, {"T", 0, "N2", 0, "5"}, {"W", 1, "PAY", 0, "4"}}},
      {"113/114 sum", Main("        T:NUM = sum(last:F1040:DEPMONTH[1..4])\n        T:N2 = sum(last:F1040:DEPMONTH[2..3])\n"),
       {{"T", 0, "NUM", 0, "43"}, {"T", 0, "N2", 0, "24"}}},
      {"112 enable(0) makes writes do nothing",
       Main("        enable(0)\n        T:TXT = \"a\"\n        transfer(W[1]:EMP, last:W2[1]:EMPLOYER)\n"
            "        enable(1)\n        T:N2 = 1\n"),
       {{"T", 0, "TXT", 0, ""}, {"W", 1, "EMP", 0, "<no form>"}, {"T", 0, "N2", 0, "1"}}},
      {"111 program, 116 set program", Main("        T:NUM = program()\n        setprogram()\n        T:N2 = program()\n"),
       {{"T", 0, "NUM", 0, "0"}, {"T", 0, "N2", 0, "1"}}},
      {"115 call a routine with its argument",
       Main("        SETIT(2)\n", "      routine SETIT\n        param N whole\n        W[N]:EMP = last:W2[N]:EMPLOYER\n      end\n"),
       {{"W", 2, "EMP", 0, "Springfield Public Schools"}, {"W", 1, "EMP", 0, ""}}},
      {"120-122 merge by row",
       Main("        merge T:DEPS from last:F1040:DEPS\n          column DNAME from DEPNAME\n"
            "          column DREL from DEPREL\n        end\n"),
       {{"T", 0, "DNAME", 1, "Anna Smith"}, {"T", 0, "DREL", 4, "Mother"}, {"T", 0, "DNAME", 5, ""}}},
      {"a for loop over the copies",
       Main("        for I = 1 to copies(last:W2)\n          W[I]:EMP = last:W2[I]:EMPLOYER\n        end\n"),
       {{"W", 1, "EMP", 0, "Acme Tool and Die"}, {"W", 2, "EMP", 0, "Springfield Public Schools"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Loading anew for every case gives each one an empty set, so a value cannot be left over from
    // an earlier row of the table.
    Load(c.package);
    // An ASSERT that fails inside Load leaves only Load. Without this check the run would go on
    // with null or stale pointers.
    if (HasFatalFailure()) return;
    ASSERT_EQ(Run(), 0);
    for (const Expect& e : c.expect) EXPECT_EQ(Get(e.form, e.copy, e.field, e.row), e.value) << e.form << "." << e.field;
    // A package of few forms has no second name tables, and runs.
    zfdLibraryBlock* second = nullptr;
    // A block that is not there is no error: the call returns 0 and leaves the pointer null, so
    // both have to be checked.
    ASSERT_EQ(definition->FetchNestedBlock(&second, zfdConversion::kTargetNames2, zfdSearchEntryBlock::kBlockId, 0), 0);
    EXPECT_EQ(second, nullptr);
  }
}

TEST_F(MachineTest, TwoHundredFiftyBuiltinsAskTheCallbackThreeTimesFirstBeforeTheFirst) {
  std::string body;
  // enable(1) changes nothing in a run that is already enabled, but it counts as a built-in, which
  // makes it a plain way to reach 250.
  for (int i = 0; i < 250; ++i) body += "        enable(1)\n";
  Load(Main(body));
  std::vector<std::uint32_t> at;
  std::uint32_t builtins = 0;
  zcvConverter* seen = nullptr;
  ASSERT_EQ(Run(
                [&] {
                  seen = zcvConverter::GetCurrent();
                  // A callback without a current converter records 9999 and so fails the
                  // comparison below, where a null pointer would end the whole test program.
                  at.push_back(seen != nullptr ? seen->GetBuiltinCount() : 9999);
                  return 0;
                },
                &builtins),
            0);
  EXPECT_EQ(builtins, 250u);
  // The callback is asked at every hundredth built-in, starting at 0. After 200 the next time
  // would be 300, which a run of 250 does not reach.
  EXPECT_EQ(at, (std::vector<std::uint32_t>{0, 100, 200}));

  // A cancel: 10003 from the machine, 10108 from the front end's run.
  EXPECT_EQ(Run([] { return 1; }), zcalc::kStopped);
  zcvChoice choice;
  choice.source = "FED97";
  choice.target = definition;
  zbsStatus status = 0;
  // This conversion is given the path of the sample and reads it itself; the fixture's `source`
  // plays no part. The same cancel comes out of it with a status of its own.
  zcvConversion conversion(&status, set, choice, SAMPLE_1997, zcvFlag::kTransferMark);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(conversion.Run([] { return 1; }, true), zcv::kConversionCancelled);
}

TEST_F(MachineTest, DamagedRoutinesEndTheRunWithAStatus) {
  const std::map<std::string, std::string> blocks = DamagedRoutines();
  // Guards the loop: with an empty map it would run no case and the test would pass.
  ASSERT_EQ(blocks.size(), 5u);
  for (const auto& [name, hex] : blocks) {
    SCOPED_TRACE(name);
    // The package only declares its target and has no routine from source. The code comes from
    // block 16000 number 1, filled with the bytes from the fixture.
    Load("      target T.TXT\n", "    block 16000 1 hex" + hex + "\n");
    if (HasFatalFailure()) return;
    EXPECT_EQ(Run(), zbs::kCorrupt);
    // Form T was never made, so each damaged routine is stopped before it writes anything.
    EXPECT_EQ(Get("T", 0, "TXT"), "<no form>");
    // The machine is free for the next run.
    EXPECT_EQ(zcvConverter::GetCurrent(), nullptr);
  }
}

}  // namespace
