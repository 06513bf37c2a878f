// The formula language: faults reported with their lines, a disassembly
// that compiles back to the same bytes, and the benchmark generator.
#include <filesystem>
#include <string>

#include "tests/tools/formlib_helpers.h"
#include "tools/formlib/dump.h"
#include "tools/formlib/generate.h"

namespace formlibtool::testing {
namespace {

// A form set S with forms A (fields X, Y, Z, N text, R1..R2 in table T) and
// B (fields P, Q; copies allowed); `calc` is A's section body.
std::string Source(const std::string& calc, const std::string& bCalc = "") {
  return R"(file "F.FL1"
  group
    formset S
      number 1
    end
  end
  group
    form A
      set S 1
      number 1
    end
    block 1900 fields
      field X type 10
      field Y type 10
      field Z type 14
      field N type 7
      field R1 type 10
      field R2 type 10
    end
    block 2000 tables
      table T first 5 last 6 word12 10
    end
    calc
)" + calc + R"(    end
  end
  group
    form B
      set S 1
      number 2
      flags 8
    end
    block 1900 fields
      field P type 10
      field Q type 10
    end
    block 2000 tables
      table U first 2 last 2 word12 5
    end
)" + (bCalc.empty() ? "" : "    calc\n" + bCalc + "    end\n") +
         R"(  end
end
)";
}

// Line 24 is the first line of A's section body.
constexpr int kFirst = 24;

TEST(Formulas, FaultsAreReportedWithTheirLinesAndNothingIsMade) {
  struct Case {
    const char* what;
    std::string calc;
    int line;  // relative to the section body
    const char* message;
  };
  const Case cases[] = {
      {"unknown field", "item I\nY = W + 1\nend\n", 1, "unknown field `W` of form `A`"},
      {"unknown form", "item I\nY = C:P\nend\n", 1, "unknown form `C`"},
      {"unknown field of another form", "item I\nY = B:W\nend\n", 1, "unknown field `W` of form `B`"},
      {"text in arithmetic", "item I\nY = N + 1\nend\n", 1, "type mismatch: `+` needs numbers, not a text"},
      {"text into a number", "item I\nY = \"abc\"\nend\n", 1, "type mismatch: field `Y` holds a number, not a text"},
      {"text compared with a number", "item I\nif N > 2\nY = 1\nend\nend\n", 1, "type mismatch: `>` compares a text with a number"},
      {"cycle", "item I\nY = X + Z\nend\nitem J\nZ = Y\nend\n", 0, "items `I`, `J` of form `A` depend on each other in a cycle"},
      {"two computing items", "item I\nY = 1\nend\nitem J\nY = 2\nend\n", 4, "field `Y` is already computed by item `I` (line 25)"},
      {"row outside a table", "item I\nY = X[2]\nend\n", 1, "`X` is not in a table; it has no rows"},
      {"table field without a row", "item I\nY = R1\nend\n", 1, "`R1` is in a table; give its row"},
      {"another form's field", "item I\nB:P = 1\nend\n", 1, "an item assigns fields of its own form only"},
      {"unknown function", "item I\nY = F(1)\nend\n", 1, "unknown function `F`"},
      {"recursion", "function F returns whole\nparam V whole\nreturn F(V)\nend\nitem I\nY = F(1)\nend\n", 0,
       "function `F` calls itself"},
      {"no lookup table", "item I\nY = lookup(3, X)\nend\n", 1, "this form has no lookup table 3"},
      {"range outside sum", "item I\nY = R1[1..2]\nend\n", 1, "belongs in `sum(...)`"},
      {"a star outside sum", "item I\nY = B[*]:P\nend\n", 1, "`[*]` (every copy) belongs in `sum(...)`"},
      {"syntax", "item I\nY = (X + 1\nend\n", 1, "expected `)` before the end of the line"},
      {"a derived block by hand", "item I\nY = X\nend\n", -1, "block 3000 is made from the `calc` section"},
      {"keys not rising", "lookup 1\nrow 5 1\nrow 5 2\nend\n", 2, "lookup keys rise from row to row"},
      {"a function named like a built-in", "function max returns whole\nreturn 1\nend\n", 0,
       "`max` is a built-in operation"},
      {"a parameter hiding a field", "function F returns whole\nparam X whole\nreturn X\nend\n", 1,
       "parameter `X` would hide the field `X`"},
      {"a function without a result in an expression", "function G\nY = 1\nend\nitem I\nX = G()\nend\n", 4,
       "function `G` delivers no result"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string source = Source(c.calc);
    if (c.line < 0) source.insert(source.find("    calc\n"), "    block 3000 pairs\n    end\n");
    const BuildResult result = BuildLibrary({{"inline", source}});
    ASSERT_EQ(result.errors.size(), 1u) << (result.errors.empty() ? "" : result.errors[0].Format());
    EXPECT_TRUE(result.files.empty());
    const Diagnostic& e = result.errors[0];
    EXPECT_EQ(e.file, "inline");
    if (c.line >= 0) {
      EXPECT_EQ(e.line, kFirst + c.line) << e.Format();
    }
    EXPECT_NE(e.message.find(c.message), std::string::npos) << e.Format();
  }
}

TEST(Formulas, DeeplyNestedExpressionsAreRefusedWithAMessage) {
  // Right-nested additions keep every left operand on the stack.
  std::string expression = "X";
  for (int n = 0; n < 310; ++n) expression = "X + (" + expression + ")";
  const BuildResult result = BuildLibrary({{"inline", Source("item I\nY = " + expression + "\nend\n")}});
  ASSERT_FALSE(result.Ok());
  EXPECT_NE(result.errors[0].message.find("nests too deeply"), std::string::npos) << result.errors[0].Format();
  std::string flat = "X";
  for (int n = 0; n < 200; ++n) flat = "X + (" + flat + ")";
  const BuildResult fits = BuildLibrary({{"inline", Source("item I\nY = " + flat + "\nend\n")}});
  EXPECT_TRUE(fits.Ok()) << (fits.errors.empty() ? "" : fits.errors[0].Format());
  // Within the nesting limit, a formula that would hold more than the
  // machine's 300 stack cells at once is refused by name: 50 texts wait
  // while the innermost call takes 255 more.
  std::string wide = "N";
  for (int n = 1; n < 255; ++n) wide += ", N";
  std::string deep = "concat(" + wide + ")";
  for (int n = 0; n < 50; ++n) deep = "concat(N, " + deep + ")";
  const BuildResult full = BuildLibrary({{"inline", Source("item I\nN = " + deep + "\nend\n")}});
  ASSERT_FALSE(full.Ok());
  EXPECT_NE(full.errors[0].message.find("more than 300 cells of the machine's stack"), std::string::npos)
      << full.errors[0].Format();
}

// Source texts that make very deep expression trees: a flat sum of 100,000
// terms (a chain as deep as it is long) is refused for its size, and 20,000
// nested brackets or signs for their depth; none of them crashes the
// compiler, in parsing, compiling or freeing the tree.
TEST(Formulas, VeryLongAndVeryDeepExpressionsEndWithAFormulaOrAMessage) {
  std::string sum = "X";
  for (int n = 1; n < 100000; ++n) sum += " + X";
  const BuildResult flat = BuildLibrary({{"inline", Source("item I\nY = " + sum + "\nend\n")}});
  ASSERT_FALSE(flat.Ok());
  EXPECT_NE(flat.errors[0].message.find("takes more than 65535 bytes"), std::string::npos) << flat.errors[0].Format();
  const std::string brackets = std::string(20000, '(') + "X" + std::string(20000, ')');
  std::string signs;
  for (int n = 0; n < 20000; ++n) signs += "-";
  for (const std::string& deep : {brackets, signs + "X"}) {
    const BuildResult result = BuildLibrary({{"inline", Source("item I\nY = " + deep + "\nend\n")}});
    ASSERT_FALSE(result.Ok());
    EXPECT_NE(result.errors[0].message.find("nests too deeply"), std::string::npos) << result.errors[0].Format();
  }
}

// A sum over copies adds hidden locals while the value of an assignment to
// a local is compiled: the local's type is still read correctly after the
// list of locals grows (eight locals fill its first capacity).
TEST(Formulas, ALocalAssignedASumOverCopiesAfterManyLocals) {
  std::string calc = "item I\n";
  for (int n = 1; n <= 8; ++n) calc += "local L" + std::to_string(n) + " whole\n";
  calc += "L8 = X + sum(B[*]:P)\nY = L8\nend\n";
  const BuildResult result = BuildLibrary({{"inline", Source(calc)}});
  EXPECT_TRUE(result.Ok()) << (result.errors.empty() ? "" : result.errors[0].Format());
}

// Every construct of the language compiles; the listing of each formula
// block compiles back to the same bytes.
TEST(Formulas, ADisassembledBlockCompilesBackToTheSameBytes) {
  const std::string calc = R"(lookup 1 key whole value dec2
row 0 0
row 100 1.50
end
function TWICE returns whole
param V whole
local W whole
W = V * 2
return W
end
function NOTE
diag(Y, "note")
end
item I
local L[3] whole
L[1] = X
L[2] = sum(R1[1..3]) + sum(B:Q[1..2])
Y = sum(L[1..2]) + sum(B[*]:P) + B[2]:P + TWICE(X) div 3 % 7
if X > 1 and not isset(Y) or X <= -2
Z = round(Y / 3) + lookup(1, X) + 0.25
elif X == 0
clear(Z)
else
Z = if(entered(R1[2]), min(X, 2), max(abs(X), ceil(floor(2.5))))
end
NOTE()
keep(R2[1], 5)
keepgroup(R2[2], X)
check(3, Y, 0)
create(B[copynumber()])
R1[X] = copies(B) + rows(R1) + usedrows(R2) + firstfree(R1) + hasdata(B) + hasdata() + ratio(X, 4)
N = concat("a", "b", date(X))
N = concat(upper(N), substring(N, 1, 2), padleft(N, 5, "0"), mmddyyyy(addmonths(today(), 2)))
X = length(N) + year(date(Y)) * 0 + find(N, "a") + yearsbetween(today(), date(Y))
end
)";
  const std::string bCalc = "item BQ\nQ[1] = P + parent:ZZ + A:X\nend\n";
  const BuildResult result = BuildOk({{"inline", Source(calc, bCalc)}});
  ASSERT_TRUE(result.Ok());
  const auto folder = TempFolder("formlib_disasm");
  ASSERT_EQ(WriteLibrary(result, folder.string()), "");
  std::string listing, error;
  ASSERT_TRUE(DumpLibrary({folder.string()}, &listing, &error)) << error;
  EXPECT_FALSE(std::filesystem::exists(folder / "ctfcache"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);

  const OutputFile* file = FindFile(result, "F.FL1");
  int blocks = 0;
  for (std::size_t at = listing.find("      block 1"); at != std::string::npos; at = listing.find("      block 1", at + 1)) {
    const std::size_t eol = listing.find('\n', at);
    if (listing.compare(eol - 7, 7, "formula") != 0) continue;  // a block size, not a listed formula
    const std::size_t end = listing.find("      end\n", at);
    ASSERT_NE(end, std::string::npos);
    const std::string block = listing.substr(at, end + 10 - at);
    const int id = std::stoi(block.substr(12));
    const std::size_t form = listing.rfind("  form ", at);
    const std::string formName = listing.substr(form + 7, listing.find(' ', form + 7) - form - 7);
    const std::uint16_t group = formName == "A" ? 2 : 3;
    const std::string source = "file \"G.FL1\"\n  group\n    form G\n      set S 1\n      number 9\n    end\n" + block +
                               "  end\nend\n";
    const BuildResult again = BuildOk({{"listing", source}});
    ASSERT_EQ(again.files.size(), 1u) << block;
    EXPECT_EQ(RecordOf(&again.files[0], static_cast<std::uint16_t>(id), 1),
              RecordOf(file, static_cast<std::uint16_t>(id), group))
        << block;
    ++blocks;
  }
  EXPECT_EQ(blocks, 4);  // A: item I, functions TWICE and NOTE; B: item BQ
  EXPECT_NE(listing.find("store-field"), std::string::npos);
  EXPECT_NE(listing.find("other forms A: X; __STFM__: ZZ"), std::string::npos) << listing;
}

TEST(Formulas, TheGeneratorMakesChainedCrossFormLibraries) {
  EXPECT_EQ(GenerateBenchSource(0, 3), "");
  EXPECT_EQ(GenerateBenchSource(3, 301), "");
  const BuildResult small = BuildOk({{"bench", GenerateBenchSource(5, 4)}});
  ASSERT_EQ(small.files.size(), 1u);
  EXPECT_TRUE(small.warnings.empty());
  // Form 5 reads form 4's last field over its copies: the index pairs
  // B0005's item 1 with B0004's item 4.
  const Bytes index = RecordOf(&small.files[0], 3110, 1);
  const std::string text(index.begin(), index.end());
  EXPECT_NE(text.find(std::string("\x05" "B0004" "\x01\x00" "\x01\x04", 10)), std::string::npos);
  // Item numbers above 255 leave the index out, with a warning.
  const BuildResult large = BuildOk({{"bench", GenerateBenchSource(2, 260)}});
  ASSERT_EQ(large.warnings.size(), 1u);
  EXPECT_NE(large.warnings[0].message.find("no dependency index"), std::string::npos);
  EXPECT_FALSE(HasRecord(&large.files[0], 3110, 1));
}

}  // namespace
}  // namespace formlibtool::testing
