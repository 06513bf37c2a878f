// Every kind of review check (1-27) run by the calculation engine over a
// compiled form: each case enters values that make its check fail, which
// records the check's diagnostic on the field, and values that make it pass,
// which records nothing.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/calc/compiled_return.h"

namespace {

struct KindCase {
  int kind;
  const char* check;   // the statement, on field K<kind>
  const char* extra;   // further fields the check reads: "NAME TYPE ..."
  const char* fails;   // entries: NAME=VALUE (a text when not a number or after '), NAME= clears
  const char* passes;
  std::uint16_t code;  // the diagnostic recorded when it fails
};

// Text fields: 7; whole numbers: 10.
const KindCase kKinds[] = {
    {1, "check(1, K1)", "", "", "K1=5", 27},
    {2, "check(2, K2)", "", "K2=5", "K2=", 2},
    {3, "check(3, K3, 5)", "", "K3=5", "K3=6", 8},
    {4, "check(4, K4, 0)", "", "K4=0", "K4=-1", 5},
    {5, "check(5, K5, 10)", "", "K5=9", "K5=10", 8},
    {6, "check(6, K6, 10)", "", "K6=11", "K6=10", 9},
    {7, "check(7, K7, 15)", "", "K7=14", "K7=15", 10},
    {8, "check(8, K8, 15)", "", "K8=15", "K8=14", 10},
    {9, "check(9, K9, 1, 5)", "", "K9=6", "K9=5", 13},
    {10, "check(10, K10)", "", "K10=13/45/1998", "K10=12/31/1998", 12},
    // Under a year between the two dates fails kind 12; a year or more fails
    // kind 11.
    {11, "check(11, K11, date(A11), date(B11))", "A11 7 B11 7", "K11=1 A11=01/01/1990 B11=01/01/1998",
     "K11=1 A11=01/01/1998 B11=06/01/1998", 15},
    {12, "check(12, K12, date(A12), date(B12))", "A12 7 B12 7", "K12=1 A12=01/01/1998 B12=06/01/1998",
     "K12=1 A12=01/01/1990 B12=01/01/1998", 16},
    {13, "check(13, K13, 100)", "", "K13=101", "K13=100", 17},
    {14, "check(14, K14)", "", "K14=12A", "K14='123456789", 18},
    {15, "check(15, K15)", "", "K15=someday", "K15=01/02/1998", 19},
    {16, "check(16, K16, 1, 5)", "", "K16=0", "K16=1", 20},
    {17, "check(17, K17, 1, 5)", "", "K17=9", "K17=3", 21},
    {18, "check(18, K18)", "", "K18=101", "K18=50", 22},
    {19, "check(19, K19, 7)", "", "K19=7", "K19=8", 23},
    {20, "check(20, K20, 7)", "", "K20=7", "K20=8", 24},
    {21, "check(21, K21, 7)", "", "K21=7", "K21=8", 25},
    // The field less 10 may be at most 5.
    {22, "check(22, K22, 10, 5)", "", "K22=16", "K22=15", 26},
    // A return marked with a power of attorney (__POR__) fails it (the check
    // runs again when its own field changes).
    {23, "check(23, K23)", "__POR__ 10", "__POR__=1 K23=1", "__POR__= K23=2", 35},
    // The two values added, subtracted, multiplied and divided: a value that
    // cannot be read as a number of its type fails with the reading's code
    // (1, too large).
    {24, "check(24, K24, A24, B24)", "A24 7 B24 7", "A24='99999999999 B24='1", "A24='1 B24='2", 1},
    {25, "check(25, K25, A25, B25)", "A25 7 B25 7", "A25='5 B25='99999999999", "A25='5 B25='2", 1},
    {26, "check(26, K26, A26, B26)", "A26 7 B26 7", "A26='99999999999 B26='3", "A26='3 B26='4", 1},
    {27, "check(27, K27, A27, B27)", "A27 7 B27 7", "A27='8 B27='99999999999", "A27='8 B27='2", 1},
};

bool IsTextKind(int kind) { return kind == 10 || kind == 14 || kind == 15; }

std::string Source() {
  std::string fields, items;
  for (const KindCase& c : kKinds) {
    const std::string k = std::to_string(c.kind);
    fields += "      field K" + k + (IsTextKind(c.kind) ? " type 7\n" : " type 10\n");
    std::istringstream extra(c.extra);
    std::string name, type;
    while (extra >> name >> type) fields += "      field " + name + " type " + type + "\n";
    items += "      item C" + k + "\n        " + c.check + "\n      end\n";
  }
  return "file \"KINDS.FL1\"\n  group\n    formset FED\n      number 1\n    end\n  end\n"
         "  group\n    form CHK\n      set FED 1\n      number 1\n      kind 1\n    end\n"
         "    block 1900 fields\n" + fields + "    end\n    calc\n" + items + "    end\n  end\nend\n";
}

class ReviewKinds : public CompiledReturnTest, public ::testing::WithParamInterface<KindCase> {
 protected:
  void SetUp() override {
    ASSERT_EQ(RegisterDefaultTextHeap(), 0);
    ASSERT_NO_FATAL_FAILURE(CompileAndOpen("kinds", Source()));
    queue->SetDiagnostics(&diagnostics);
    form = Make("CHK", 0);
    ASSERT_NE(form, nullptr);
  }
  std::uint16_t Field(const std::string& name) {
    zbsStatus st = 0;
    const std::uint16_t number = form->FindFieldNumber(zbsId8(name.c_str()), &st);
    EXPECT_NE(number, 0) << name;
    return number;
  }
  void Enter(const std::string& entries) {
    std::istringstream words(entries);
    std::string word;
    while (words >> word) {
      const std::size_t equals = word.find('=');
      const std::uint16_t field = Field(word.substr(0, equals));
      const std::string value = word.substr(equals + 1);
      zfdValueCell* cell = nullptr;
      if (!value.empty()) {
        cell = AllocValueCell();
        const bool number = value[0] != '\'' && std::isdigit(static_cast<unsigned char>(value.back())) != 0 &&
                            value.find_first_not_of("-0123456789") == std::string::npos;
        if (number) {
          cell->Init(zfd::kTypeInteger, static_cast<std::uint32_t>(std::atoi(value.c_str())), 0);
        } else {
          const std::string text = value[0] == '\'' ? value.substr(1) : value;
          cell->Zero();
          ASSERT_EQ(cell->SetText(zfd::kTypeText, text.c_str(), 0, zfd::kDefaultHeap), 0) << value;
        }
      }
      ASSERT_EQ(form->StoreValue(field, 0, cell, 0, nullptr, 0, 0xFFFF, 0xFF), 0) << word;
    }
  }
  std::vector<std::uint16_t> Codes(std::uint16_t field) {
    std::vector<std::uint16_t> codes;
    for (const zCalcDiagnostic& d : diagnostics.entries)
      if (d.form == form && d.field == field) codes.push_back(d.code);
    return codes;
  }

  RecordedDiagnostics diagnostics;
  ztfForm* form = nullptr;
};

TEST_P(ReviewKinds, FailsAndPasses) {
  const KindCase& c = GetParam();
  const std::uint16_t field = Field("K" + std::to_string(c.kind));
  ASSERT_NO_FATAL_FAILURE(Enter(c.fails));
  ASSERT_EQ(Drain(), 0);
  EXPECT_EQ(Codes(field), std::vector<std::uint16_t>{c.code}) << c.check;
  ASSERT_NO_FATAL_FAILURE(Enter(c.passes));
  ASSERT_EQ(Drain(), 0);
  EXPECT_EQ(Codes(field), std::vector<std::uint16_t>{}) << c.check;
}

INSTANTIATE_TEST_SUITE_P(EveryKind, ReviewKinds, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<KindCase>& info) {
                           return "Kind" + std::to_string(info.param.kind);
                         });

}  // namespace
