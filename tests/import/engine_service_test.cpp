// The conversion engine's service to the transfer commands over the default
// library: its package as the match, last year's sample brought into a new
// return, and a file without the package's source set refused with the
// return left as it was; a parent return's form set into its dependent
// one, and the source a converted file records.
#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/alloc.h"
#include "import/zcvEngineService.h"
#include "returnmodel/base/status.h"
#include "returnmodel/import/zimTransferRecords.h"
#include "tests/import/engine/engine_fixture.h"

namespace {

class EngineServiceTest : public enginetest::TargetTest {
 protected:
  zcvMatch Match() {
    std::vector<zcvMatch> matches;
    EXPECT_EQ(service.FindMatches("", "FED", 0, &matches), 0);
    return matches.empty() ? zcvMatch() : matches.front();
  }
  zbsStatus Transfer(const std::string& path) {
    zbsStatus status = 0;
    std::unique_ptr<zcvConversionTask> conversion = service.FromFile(&status, set, Match(), path, kZcvConvertOption);
    if (conversion == nullptr) return status;
    int ticks = 0;
    return conversion->Run([&] { ++ticks; });
  }

  zcvEngineService& service = zcvEngineService::Get();
};

TEST_F(EngineServiceTest, TheDefaultPackageIsTheMatchOfLastYearsReturn) {
  std::vector<zcvMatch> matches;
  ASSERT_EQ(service.FindMatches("", "FED", 0, &matches), 0);
  ASSERT_EQ(matches.size(), 1u);
  EXPECT_EQ(matches[0].source, "FED97");
  EXPECT_EQ(matches[0].name, "1997 Form 1040 return");
  EXPECT_EQ(matches[0].programId, 0);
  EXPECT_TRUE(matches[0].recalculate);
  ASSERT_EQ(service.FindMatches("FED97", "FED", 1, &matches), 0);
  EXPECT_TRUE(matches.empty());  // no update package
  std::vector<zcvFileFormSet> sets;
  ASSERT_EQ(service.ReadFormSets(SAMPLE_1997, &sets), 0);
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_EQ(sets[0].name, "FED97");
}

TEST_F(EngineServiceTest, LastYearsSampleFillsTheReturnAndAThisYearsFileIsRefused) {
  // This year's return saved is no return of last year.
  Put(f1040, "LNAME", "Typed", 0);
  const std::filesystem::path thisYear = std::filesystem::path(temp.path()) / "this.tax";
  ASSERT_EQ(target->SaveToFile(thisYear.string().c_str(), nullptr, 0, 0), 0);
  bool holds = true;
  ASSERT_EQ(service.FileHoldsSource(Match(), thisYear.string(), &holds), 0);
  EXPECT_FALSE(holds);
  EXPECT_EQ(Transfer(thisYear.string()), ztf::kNoFormSetDefinition);
  EXPECT_EQ(Get(f1040, "FNAME"), "");
  EXPECT_EQ(set->FindForm(zbsId8("W2"), 1), nullptr);

  ASSERT_EQ(service.FileHoldsSource(Match(), SAMPLE_1997, &holds), 0);
  EXPECT_TRUE(holds);
  ASSERT_EQ(Transfer(SAMPLE_1997), 0);
  EXPECT_EQ(Get(f1040, "FNAME"), "John Q.");
  EXPECT_EQ(Get(f1040, "LNAME"), "Typed");
  EXPECT_NE(set->FindForm(zbsId8("W2"), 2), nullptr);
  // A damaged file: cut inside a form.
  enginetest::Bytes bytes = enginetest::ReadBytes(SAMPLE_1997);
  bytes.resize(bytes.size() / 2);
  const std::filesystem::path cut = std::filesystem::path(temp.path()) / "cut.tax";
  {
    std::ofstream out(cut, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  const zbsStatus damaged = Transfer(cut.string());
  EXPECT_TRUE(damaged == ztf::kBadSection || damaged == ztf::kBadRecordTag || damaged == ztf::kBadDataVersion)
      << damaged;
}

TEST_F(EngineServiceTest, AParentFormSetConvertsIntoItsDependentOneInMemory) {
  Put(f1040, "FNAME", "Parent", 0);
  zbsStatus status = 0;
  auto* child = new ztfTaxReturn(&status, engine.get());  // the engine owns it
  auto* childSet = new ztfFormSet(&status, child, "FED");
  ASSERT_EQ(status, 0);
  zcvMatch match = Match();
  match.source = "FED";  // the package's names read this year's keys alike
  std::unique_ptr<zcvConversionTask> conversion =
      service.FromParent(&status, match, childSet, set, kZcvConvertOption);
  ASSERT_NE(conversion, nullptr);
  ASSERT_EQ(conversion->Run({}), 0);
  ztfForm* childForm = ztfForm::AsForm(childSet->FindForm(zbsId8("F1040"), 0));
  ASSERT_NE(childForm, nullptr);
  EXPECT_EQ(Get(childForm, "FNAME"), "Parent");
  EXPECT_EQ(Flags(childForm, "FNAME") & 4, 4);
  EXPECT_EQ(Get(f1040, "FNAME"), "Parent");  // the parent is only read
  delete child;
}

TEST_F(EngineServiceTest, AConvertedFileGivesTheSourceItRecords) {
  std::string source = "none";
  ASSERT_EQ(service.ReadTransferSource(SAMPLE_1997, &source), 0);
  EXPECT_EQ(source, "");
  zbsStatus status = 0;
  zdxfPath* record = zbs::New<zdxfPath>(&status, &status, target).release();  // the return owns it
  ASSERT_EQ(status, 0);
  ASSERT_EQ(record->SetPath("/old/1996.tax"), 0);
  const std::filesystem::path converted = std::filesystem::path(temp.path()) / "LAST.98O";
  ASSERT_EQ(target->SaveToFile(converted.string().c_str(), nullptr, 0, 0), 0);
  ASSERT_EQ(service.ReadTransferSource(converted.string(), &source), 0);
  EXPECT_EQ(source, "/old/1996.tax");
  EXPECT_NE(service.ReadTransferSource((std::filesystem::path(temp.path()) / "gone.98O").string(), &source), 0);
}

TEST_F(EngineServiceTest, ForeignFilesGiveTheReturnFileStatuses) {
  std::vector<char> noise(3000);
  std::uint32_t seed = 12345;
  for (char& c : noise) c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 24);
  const std::filesystem::path path = std::filesystem::path(temp.path()) / "noise.tax";
  std::ofstream(path, std::ios::binary).write(noise.data(), static_cast<std::streamsize>(noise.size()));
  std::vector<zcvFileFormSet> sets;
  EXPECT_EQ(service.ReadFormSets(path.string(), &sets), ztf::kBadDataVersion);
}

}  // namespace
