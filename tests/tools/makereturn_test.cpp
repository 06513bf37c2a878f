// makereturn: the sample 1997 values written through the return model and
// read back with it, and faults of a values file reported by file and line
// with nothing written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "foundation/zbsFileStream.h"
#include "foundation/zbsId8.h"
#include "foundation/zbsString.h"
#include "returnmodel/base/status.h"
#include "returnmodel/model/ztfEngine.h"
#include "returnmodel/model/ztfField.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/model/ztfTaxReturn.h"
#include "tests/support/tempdir.h"
#include "tools/makereturn/makereturn.h"

namespace {

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

makereturn::Request RequestFor(const std::string& values, const std::string& output) {
  return {LIBRARY_1997, "smith.values", values, output, ""};
}

// The value of a field as the return shows it in plain form ("" for none).
std::string Value(ztfFormBase* form, const char* key, std::uint16_t row = 0) {
  if (form == nullptr) return "<no form>";
  zbsStatus status = 0;
  const std::uint16_t field = form->FindFieldNumber(zbsId8(key), &status);
  const ztfField* entry = field != 0 ? form->GetField(&status, field, row, false) : nullptr;
  zbsString text;
  if (entry == nullptr || entry->GetValue().Format(text, 3) != 0 || text.GetText() == nullptr) return "";
  return text.GetText();
}

TEST(MakeReturnTest, TheSampleReturnReadsBackThroughTheReturnModel) {
  testsupport::TempDir temp;
  const std::string output = temp.path() + "/smith1997.tax";
  ASSERT_EQ(makereturn::MakeReturn(RequestFor(ReadText(SMITH_VALUES), output)), "");

  ztfEngineConfig config;
  config.folders = {LIBRARY_1997};
  config.buildFlag = 1;
  zbsStatus status = 0;
  ztfEngine engine(&status, config);
  ASSERT_EQ(status, 0);
  zbsInFileStream file(&status, output.c_str(), zbsStream::kBinary | zbsStream::kInput);
  ASSERT_EQ(status, 0);
  auto* ret = new ztfTaxReturn(&status, &engine);
  ASSERT_EQ(ret->AttachFile(&file), 0);
  ASSERT_EQ(ret->LoadFromFile(), 0);
  ztfFormSetInfoList infos;
  ASSERT_EQ(ret->ReadFormSetInfos(&infos), 0);
  zbsId8 missing;
  ztfFormSetBase* set = ret->CreateFormSetFromFile(&status, infos.FindByName("FED97"), &missing, 0);
  ASSERT_EQ(status, 0);
  if (set == nullptr) set = ret->FindFormSet("FED97");
  ASSERT_NE(set, nullptr);
  (void)ret->DetachFile(&status);  // the stream is closed by its own destructor

  auto* f1040 = ztfForm::AsForm(set->FindForm(zbsId8("F1040"), 0));
  EXPECT_EQ(Value(f1040, "FNAME"), "John Q.");
  EXPECT_EQ(Value(f1040, "DEPNAME", 4), "Edith Jones");
  EXPECT_EQ(Value(f1040, "DEPMONTH", 4), "7");
  EXPECT_EQ(Value(f1040, "L30A"), "2400");
  EXPECT_EQ(Value(ztfForm::AsForm(set->FindForm(zbsId8("W2"), 1)), "EMPLOYER"), "Acme Tool and Die");
  EXPECT_EQ(Value(ztfForm::AsForm(set->FindForm(zbsId8("W2"), 2)), "BOX1"), "29500");
  EXPECT_EQ(Value(ztfForm::AsForm(set->FindForm(zbsId8("F1099INT"), 2)), "PAYER"), "Prairie Savings");
  // Schedule D figured the carryovers to 1998: 4,000 short-term and 3,800
  // long-term loss, of which 3,000 was allowed, the short-term loss first.
  ztfForm* schd = ztfForm::AsForm(set->FindForm(zbsId8("SCHD"), 0));
  EXPECT_EQ(Value(schd, "STCARRY"), "1000");
  EXPECT_EQ(Value(schd, "LTCARRY"), "3800");

  // Line 21's details, the second of them itemized in turn.
  ASSERT_NE(f1040, nullptr);
  const std::uint16_t l21 = f1040->FindFieldNumber(zbsId8("L21"), &status);
  ztfFormBase* details = f1040->FindSupportingDetails(l21, 0, &status);
  ASSERT_NE(details, nullptr);
  EXPECT_EQ(Value(details, "DESC", 1), "Prize");
  EXPECT_EQ(Value(details, "AMOUNT", 1), "500");
  EXPECT_EQ(Value(details, "DESC", 2), "Interest");
  auto* detailForm = ztfForm::AsForm(details);
  ASSERT_NE(detailForm, nullptr);
  ztfFormBase* nested =
      detailForm->FindSupportingDetails(details->FindFieldNumber(zbsId8("AMOUNT"), &status), 2, &status);
  ASSERT_NE(nested, nullptr);
  EXPECT_EQ(Value(nested, "DESC", 2), "Bank B");
  EXPECT_EQ(Value(nested, "AMOUNT", 2), "80");
}

TEST(MakeReturnTest, AFaultIsReportedByLineAndNothingIsWritten) {
  struct Case {
    const char* line;
    const char* message;
  };
  const Case cases[] = {
      {"F1041.L7 = 1", "smith.values:2: unknown form F1041"},
      {"F1040.L99 = 1", "smith.values:2: unknown field F1040.L99"},
      {"W2[1].BOX1 = twelve", "smith.values:2: `twelve` is no value for BOX1"},
      {"F1040.L7 12", "smith.values:2: `=` is expected after the field"},
      {"F1040.L21 = details \"Prize\"", "smith.values:2: details are"},
      {"F1040.FNAME = details \"Prize\" 5", "smith.values:2: FNAME takes no supporting details"},
      {"W2[x].BOX1 = 1", "smith.values:2: a copy number in [ ] is expected"},
  };
  testsupport::TempDir temp;
  const std::string output = temp.path() + "/bad.tax";
  for (const Case& c : cases) {
    const std::string fault = makereturn::MakeReturn(RequestFor(std::string("F1040.L7 = 5\n") + c.line + "\n", output));
    EXPECT_EQ(fault.rfind(c.message, 0), 0U) << c.line << " gave " << fault;
    EXPECT_FALSE(std::filesystem::exists(output)) << c.line;
  }
}

// A text damaged on request reads back as the damage the program reports
// (a zero byte inside a stored text); a place that holds no text is refused
// and nothing is written.
TEST(MakeReturnTest, ADamagedTextIsWrittenWithAZeroByteOnlyWhereThereIsAText) {
  struct Case {
    const char* place;
    const char* message;  // "" when the damage is written
  };
  const Case cases[] = {
      {"F1040.FNAME", ""},
      {"F1040.L7", "F1040.L7 holds no text to damage"},
      {"F1040.SPFNAME", "F1040.SPFNAME holds no text to damage"},
      {"F1040.L99", "unknown field F1040.L99"},
      {"W2.EMPLOYER", "no form W2 to damage"},
      {"F1040.", "`F1040.` is no FORM[copy].FIELD[row]"},
  };
  testsupport::TempDir temp;
  const std::string output = temp.path() + "/damaged.tax";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.place);
    std::filesystem::remove(output);
    makereturn::Request request = RequestFor("F1040.FNAME = Thrift\nF1040.L7 = 5\n", output);
    request.damage = c.place;
    EXPECT_EQ(makereturn::MakeReturn(request), c.message);
    EXPECT_EQ(std::filesystem::exists(output), c.message[0] == '\0');
    if (c.message[0] == '\0') {
      std::string value;
      const std::string fault = makereturn::ShowValue(LIBRARY_1997, output, "F1040.FNAME", &value);
      // Read back, the text ends at the zero byte, or the reader refuses
      // it as a cut text.
      const bool cut = fault.find("(status " + std::to_string(ztf::kTextCut) + ")") != std::string::npos;
      EXPECT_TRUE(cut || (fault.empty() && value == "Thrif")) << fault << " / " << value;
    }
  }
}

}  // namespace

namespace {

// Last year's sample transferred into a new return of the default library
// and its values printed back; the output must not exist.
TEST(MakeReturnTest, ATransferMakesANewReturnWhoseValuesAreShown) {
  testsupport::TempDir temp;
  const std::filesystem::path library = std::filesystem::path(temp.path()) / "library";
  std::filesystem::copy(DEFAULT_LIBRARY, library, std::filesystem::copy_options::recursive);
  const std::string output = (std::filesystem::path(temp.path()) / "1998.tax").string();
  ASSERT_EQ(makereturn::TransferReturn({library.string(), SAMPLE_1997, output}), "");
  struct Case {
    const char* place;
    const char* value;
  };
  for (const Case& c : {Case{"F1040.FNAME", "John Q."}, Case{"F1040[0].DEPNAME[2]", "Ben Smith"},
                        Case{"W2[2].EMPLOYER", "Springfield Public Schools"}, Case{"W2[1].BOX1", ""},
                        Case{"W2[9].EMPLOYER", ""}}) {
    std::string value = "unset";
    EXPECT_EQ(makereturn::ShowValue(library.string(), output, c.place, &value), "") << c.place;
    EXPECT_EQ(value, c.value) << c.place;
  }
  std::string value;
  EXPECT_NE(makereturn::ShowValue(library.string(), output, "F1040.NOSUCH", &value), "");
  EXPECT_NE(makereturn::ShowValue(library.string(), output, "F1040.FNAME[", &value), "");
  const std::string again = makereturn::TransferReturn({library.string(), SAMPLE_1997, output});
  EXPECT_NE(again.find("exists"), std::string::npos) << again;
}

}  // namespace
