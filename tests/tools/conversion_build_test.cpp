// Conversion packages: the head entry of block 3200 and the name tables of
// both sides, checked against bytes worked out by hand and read back with
// the library's reader; the second table past 125 forms; and the faults of
// a package, by file and line.
#include <gtest/gtest.h>

#include "formlib/status.h"
#include "formlib/zfdConversionBlocks.h"
#include "tests/tools/formlib_helpers.h"

namespace formlibtool::testing {
namespace {

// Last year's set: form A with a table of two columns after a field.
const char* const kSource = R"(file "OLD/A.FL1"
  group
    form A
      set OLD 1
      number 2
      kind 2
    end
    block 1900 fields
      field NAME type 7
      field ROWD type 7
      field ROWN type 10
    end
    block 2000 tables
      table ROWS first 2 last 3 word12 5 word14 'a'
    end
  end
end
)";

// This year's set, its form A and the package.
std::string Target(const std::string& package) {
  return R"(file "NEW/SET.FL1"
  group
    formset NEW
      number 1
    end
)" + package + R"(  end
  group
    form A
      set NEW 1
      number 2
    end
    block 1900 fields
      field NAME type 7
      field NEWONE type 10
    end
  end
end
)";
}

BuildResult BuildPackage(const std::string& package, const std::vector<SourceText>& names) {
  return BuildLibrary({{"new", Target(package)}}, names);
}

TEST(ConversionPackages, HeadAndNameTablesOfBothSides) {
  const BuildResult result = BuildPackage(R"(    conversion NEW from OLD "Last year" kind update updateflag
      uses A.NAME
      source A.ROWN
      target A.NEWONE
    end
)", {{"old", kSource}});
  ASSERT_TRUE(result.Ok()) << result.errors[0].Format();
  const OutputFile* file = FindFile(result, "NEW/SET.FL1");
  // The head: version 7, kind 1, the source set, the title, numbers A and B.
  EXPECT_EQ(RecordOf(file, 3200, 1), Cat({B({7, 0, 1, 3}), Chars("OLD"), B({9}), Chars("Last year"), B({0, 1})}));
  const Bytes blank = Chars("        ");
  // Target side: A (kind 1, the default) with NAME and NEWONE, no tables.
  const Bytes target = Cat({B({1, 0, 1, 0}), Chars("A       "), blank, B({1, 0}), blank, B({2, 0, 0, 0}),
                            Chars("NAME    "), Chars("NEWONE  ")});
  EXPECT_EQ(RecordOf(file, 3220, 1), target);
  // Source side: A (kind 2) with NAME, then ROWN's whole table ROWS as
  // positions 2-3, rows lettered from 'a'.
  const Bytes source = Cat({B({1, 0, 1, 0}), Chars("A       "), blank, B({2, 0}), blank, B({3, 0, 1, 0}),
                            Chars("NAME    "), Chars("ROWD    "), Chars("ROWN    "), B({2, 0, 3, 0, 'a', 0}),
                            Chars("ROWS    ")});
  EXPECT_EQ(RecordOf(file, 3215, 1), source);
  EXPECT_FALSE(HasRecord(file, 3221, 1));

  std::vector<zfdNameTableEntry> entries;
  ASSERT_EQ(ReadNameTable(source, &entries), 0);
  ASSERT_EQ(entries.size(), 1U);
  EXPECT_EQ(entries[0].form, zbsId8("A"));
  EXPECT_EQ(entries[0].kind, 2);
  ASSERT_EQ(entries[0].fields.size(), 3U);
  EXPECT_EQ(entries[0].fields[2], zbsId8("ROWN"));
  ASSERT_EQ(entries[0].tables.size(), 1U);
  EXPECT_EQ(entries[0].tables[0].first, 2);
  EXPECT_EQ(entries[0].tables[0].last, 3);
  EXPECT_EQ(entries[0].tables[0].rowLabel, 'a');
  EXPECT_EQ(entries[0].tables[0].key, zbsId8("ROWS"));
}

TEST(ConversionPackages, FormsFrom125GoToTheSecondTable) {
  // 130 forms named on the target side: 125 in block 3220, 5 in 3221.
  std::string forms;
  std::string uses;
  for (int n = 0; n < 130; ++n) {
    const std::string name = "F" + std::to_string(n);
    forms += "  group\n    form " + name + "\n      set NEW 1\n      number " + std::to_string(n + 10) +
             "\n    end\n    block 1900 fields\n      field X type 10\n    end\n  end\n";
    uses += "      target " + name + ".X\n";
  }
  std::string text = Target("    conversion NEW from OLD \"Last year\"\n" + uses + "    end\n");
  text.insert(text.rfind("end\n"), forms);
  const BuildResult result = BuildLibrary({{"new", text}}, {{"old", kSource}});
  ASSERT_TRUE(result.Ok()) << result.errors[0].Format();
  const OutputFile* file = FindFile(result, "NEW/SET.FL1");
  std::vector<zfdNameTableEntry> first, second;
  ASSERT_EQ(ReadNameTable(RecordOf(file, 3220, 1), &first), 0);
  ASSERT_EQ(ReadNameTable(RecordOf(file, 3221, 1), &second), 0);
  EXPECT_EQ(first.size(), 125U);
  ASSERT_EQ(second.size(), 5U);
  EXPECT_EQ(second[0].form, zbsId8("F125"));
  // The source side names nothing: an empty first table, no second.
  std::vector<zfdNameTableEntry> source;
  ASSERT_EQ(ReadNameTable(RecordOf(file, 3215, 1), &source), 0);
  EXPECT_TRUE(source.empty());
  EXPECT_FALSE(HasRecord(file, 3216, 1));
}

TEST(ConversionPackages, ANameMissingOnItsSideIsRefusedAtItsLine) {
  struct Case {
    const char* package;
    std::vector<SourceText> names;
    const char* message;
  };
  const std::vector<SourceText> old = {{"old", kSource}};
  const Case cases[] = {
      {"    conversion NEW from OLD \"t\"\n      uses A.NEWONE\n    end\n", old,
       "new:7: form `A` of `OLD` has no field `NEWONE`"},
      {"    conversion NEW from OLD \"t\"\n      target A.ROWN\n    end\n", old,
       "new:7: form `A` of `NEW` has no field `ROWN`"},
      {"    conversion NEW from OLD \"t\"\n      source B.X\n    end\n", old, "new:7: form set `OLD` has no form `B`"},
      {"    conversion NEW from OLD \"t\"\n      uses A.NAME\n    end\n", {},
       "new:6: no source given with --names defines forms of `OLD`"},
      {"    conversion NEW from OLD \"t\" kind both\n    end\n", old, "new:6: `kind` is `transfer` or `update`"},
      {"    conversion NEW from OLD \"t\"\n      uses NAME\n    end\n", old, "new:7: `NAME` is not FORM.FIELD"},
      {"    conversion OTHER from OLD \"t\"\n    end\n", old,
       "new:6: a conversion to `OTHER` belongs in a group of form set `OTHER`"},
  };
  for (const Case& c : cases) {
    const BuildResult result = BuildPackage(c.package, c.names);
    ASSERT_FALSE(result.errors.empty()) << c.message;
    EXPECT_EQ(result.errors[0].Format(), c.message);
    EXPECT_TRUE(result.files.empty());
  }
}

TEST(ConversionPackages, DamagedNameTablesAreRefused) {
  const Bytes blank = Chars("        ");
  const Bytes entry = Cat({Chars("A       "), blank, B({1, 0}), blank});
  const struct {
    Bytes bytes;
    zbsStatus expected;
  } cases[] = {
      {B({1, 0}), zbs::kCorrupt},                                            // no count
      {B({2, 0, 0, 0}), zfd::kBadVersion},                                   // another version
      {B({1, 0, 0xFF, 0xFF}), zbs::kCorrupt},                                // more entries than bytes
      {Cat({B({1, 0, 1, 0}), entry, B({0xFF, 0x7F, 0, 0})}), zbs::kCorrupt},  // more fields than bytes
      {Cat({B({1, 0, 1, 0}), entry, B({1, 0, 1, 0}), Chars("NAME    "), B({1, 0, 2, 0, '1', 0}), Chars("T       ")}),
       zbs::kCorrupt},  // a table beyond the entry's fields
      {Cat({B({1, 0, 1, 0}), entry, B({0, 0, 0, 0})}), zbs::kOk},
  };
  for (const auto& c : cases) {
    std::vector<zfdNameTableEntry> entries;
    EXPECT_EQ(ReadNameTable(c.bytes, &entries), c.expected) << c.bytes.size();
  }
}

}  // namespace
TEST(ConversionPackages, RoutinesCompileWithTheirNames) {
  const BuildResult result = BuildPackage(R"(    conversion NEW from OLD "Last year"
      routine main
        transfer(A:NAME, last:A:NAME)
      end
    end
)", {{"old", kSource}});
  ASSERT_TRUE(result.Ok()) << result.errors[0].Format();
  const OutputFile* file = FindFile(result, "NEW/SET.FL1");
  // Header: first instruction 11, 23 bytes of code, no locals, arrays,
  // result or parameters. The target reference: name index 0, a path of
  // one component on this year's side, field position 1 without a row; the
  // value likewise on last year's side; then the transfer.
  EXPECT_EQ(RecordOf(file, 16000, 1), B({11, 0, 23, 0, 0, 0, 0, 0, 0, 0, 0,     //
                                         135, 0, 0, 136, 1, 0, 1, 134, 1, 0, 0,  //
                                         135, 0, 0, 136, 1, 0, 0, 132, 1, 0, 0,  //
                                         104}));
  // The names the routine used are in both tables.
  std::vector<zfdNameTableEntry> target, source;
  ASSERT_EQ(ReadNameTable(RecordOf(file, 3220, 1), &target), 0);
  ASSERT_EQ(ReadNameTable(RecordOf(file, 3215, 1), &source), 0);
  ASSERT_EQ(target.size(), 1U);
  ASSERT_EQ(source.size(), 1U);
  EXPECT_EQ(target[0].fields[0], zbsId8("NAME"));
  EXPECT_EQ(source[0].fields[0], zbsId8("NAME"));
}

TEST(ConversionPackages, ARoutinesFaultsAreRefusedAtTheirLines) {
  const struct {
    const char* body;
    const char* message;
  } cases[] = {
      {"      routine main\n        transfer(A:NAME, last:A:NOSUCH)\n      end\n",
       "new:8: form `A` of `OLD` has no field `NOSUCH`"},
      {"      routine main\n        transfer(A:NAME[1], last:A:NAME)\n      end\n",
       "new:8: field `NAME` of `A` is in no table: it has no rows"},
      {"      routine main\n        I = 1\n      end\n", "new:8: unknown local `I`"},
      {"      routine main\n        OTHER()\n      end\n", "new:8: unknown function or routine `OTHER`"},
      {"      routine OTHER\n      end\n", "new:6: a conversion with routines has a `routine main`"},
  };
  for (const auto& c : cases) {
    const BuildResult result = BuildPackage(std::string("    conversion NEW from OLD \"t\"\n") + c.body + "    end\n",
                                            {{"old", kSource}});
    ASSERT_FALSE(result.errors.empty()) << c.message;
    EXPECT_EQ(result.errors[0].Format(), c.message);
  }
}

}  // namespace formlibtool::testing
