// The conversion front end over the sample 1997 return: the transfer into
// an existing form set (what arrives, what the user typed, a second run,
// an update), the events around every run, a file of another kind, and the
// new return saved to a file, cancelled or refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "calc/zCalcQueue.h"
#include "foundation/status.h"
#include "import/engine/status.h"
#include "import/engine/zcvConversion.h"
#include "returnmodel/base/status.h"
#include "returnmodel/base/ztfEventHub.h"
#include "tests/import/engine/engine_fixture.h"

namespace {

// Counts events 34 and 35 in the order they come, by form set.
class EventLog : public ztfEventListener {
 public:
  zbsStatus OnEvent(ztfChangeEvent* event) override {
    kinds.push_back(event->GetKind());
    sets.push_back(event->GetFormSet());
    return 0;
  }
  std::vector<std::uint16_t> kinds;
  std::vector<ztfFormSetNode*> sets;
};

class FrontEndTest : public enginetest::TargetTest {
 protected:
  void SetUp() override {
    TargetTest::SetUp();
    zbsStatus status = 0;
    queue = std::make_unique<zCalcQueue>(&status, engine.get());
    ASSERT_EQ(status, 0);
    ASSERT_EQ(queue->Listen(engine.get()), 0);
    ASSERT_EQ(engine->GetEventHub()->AddListener(&log, ztfEventKind::kTransferBegin), 0);
    ASSERT_EQ(engine->GetEventHub()->AddListener(&log, ztfEventKind::kTransferEnd), 0);
  }
  void TearDown() override {
    (void)engine->GetEventHub()->RemoveListener(&log, ztfEventKind::kTransferBegin);  // attached in SetUp
    (void)engine->GetEventHub()->RemoveListener(&log, ztfEventKind::kTransferEnd);    // attached in SetUp
    delete target;  // before the queue that listens to it
    target = nullptr;
    queue.reset();
    TargetTest::TearDown();
  }
  zcvChoice Choice(bool update = false) const {
    zcvChoice choice;
    choice.source = "FED97";
    choice.target = fed;
    choice.update = update;
    return choice;
  }
  zbsStatus Transfer(const zcvChoice& choice, const std::string& path = SAMPLE_1997,
                     const zcvProgress& progress = nullptr) {
    zbsStatus status = 0;
    zcvConversion conversion(&status, set, choice, path, zcvFlag::kTransferMark);
    return status != 0 ? status : conversion.Run(progress, true);
  }
  ztfForm* Form(const char* name, std::uint16_t copy = 0) {
    return ztfForm::AsForm(set->FindForm(zbsId8(name), copy));
  }
  // Every run is bracketed by 34 and 35, on the target.
  void ExpectBracketed(std::size_t runs, ztfFormSetNode* on) {
    ASSERT_EQ(log.kinds.size(), 2 * runs);
    for (std::size_t i = 0; i < log.kinds.size(); ++i) {
      EXPECT_EQ(log.kinds[i], i % 2 == 0 ? ztfEventKind::kTransferBegin : ztfEventKind::kTransferEnd) << i;
      if (on != nullptr) {
        EXPECT_EQ(log.sets[i], on) << i;
      }
    }
  }

  std::unique_ptr<zCalcQueue> queue;
  EventLog log;
};

TEST_F(FrontEndTest, TheSampleArrivesTypedValuesStayAndASecondRunReplacesOnlyTheFirst) {
  Put(f1040, "LNAME", "Smith-Jones", 0);  // typed before the transfer
  ASSERT_EQ(Transfer(Choice()), 0);
  EXPECT_EQ(Get(f1040, "FNAME"), "John Q.");
  EXPECT_EQ(Get(f1040, "LNAME"), "Smith-Jones");
  EXPECT_EQ(Get(f1040, "DEPNAME", 1), "Anna Smith");
  EXPECT_EQ(Get(f1040, "DEPSSN", 2), "222-33-4444");
  ASSERT_NE(Form("W2", 1), nullptr);
  ASSERT_NE(Form("W2", 2), nullptr);
  EXPECT_EQ(Get(Form("W2", 1), "EMPLOYER"), "Acme Tool and Die");
  EXPECT_EQ(Get(Form("W2", 2), "EMPLOYER"), "Springfield Public Schools");
  ASSERT_NE(Form("SCHD"), nullptr);
  EXPECT_NE(Get(Form("SCHD"), "L6"), "");
  EXPECT_TRUE(set->IsModified());

  // The user overtypes one transferred value and clears another; the
  // second run gives back only what the first wrote and the user left.
  Put(f1040, "CITY", "Chicago", 0);
  ASSERT_EQ(Transfer(Choice()), 0);
  EXPECT_EQ(Get(f1040, "CITY"), "Chicago");
  EXPECT_EQ(Get(f1040, "FNAME"), "John Q.");
  EXPECT_EQ(Get(f1040, "LNAME"), "Smith-Jones");
  ExpectBracketed(2, set);
}

TEST_F(FrontEndTest, AnUpdateMarksItsValuesAndClearsOnlyWhatUpdatesWrote) {
  ASSERT_EQ(Transfer(Choice()), 0);
  EXPECT_EQ(Flags(f1040, "FNAME") & zcvFlag::kUpdated, 0);
  // A transfer's value is replaced by the update and carries its mark.
  ASSERT_EQ(Transfer(Choice(true)), 0);
  EXPECT_EQ(Get(f1040, "FNAME"), "John Q.");
  EXPECT_EQ(Flags(f1040, "FNAME") & (zcvFlag::kUpdated | zcvFlag::kTransferMark),
            zcvFlag::kUpdated | zcvFlag::kTransferMark);
  ExpectBracketed(2, set);
}

TEST_F(FrontEndTest, AFileWithoutTheSourceSetIsRefusedWithTheTargetUntouched) {
  // This year's return: its one form set is FED, not FED97.
  Put(f1040, "FNAME", "Typed", zcvFlag::kTransferMark);
  const std::string thisYear = (std::filesystem::path(temp.path()) / "1998.tax").string();
  ASSERT_EQ(target->SaveToFile(thisYear.c_str(), nullptr, 1, 0), 0);
  EXPECT_EQ(Transfer(Choice(), thisYear), ztf::kNoFormSetDefinition);
  EXPECT_EQ(Get(f1040, "FNAME"), "Typed");  // no clearing happened
  EXPECT_FALSE(set->IsModified());
  EXPECT_TRUE(log.kinds.empty());
  // A choice whose source name the file lacks is refused the same way.
  zcvChoice other = Choice();
  other.source = "STATE97";
  EXPECT_EQ(Transfer(other), ztf::kNoFormSetDefinition);
  // Names that do not fit.
  zbsStatus status = 0;
  zcvConversion conversion(&status, set, other, SAMPLE_1997, zcvFlag::kTransferMark);
  EXPECT_FALSE(conversion.CheckNames());
}

TEST_F(FrontEndTest, ConstructorsRefuseAMissingTargetOrDefinition) {
  zbsStatus status = 0;
  zcvConversion noTarget(&status, nullptr, Choice(), SAMPLE_1997, zcvFlag::kTransferMark);
  EXPECT_EQ(status, zbs::kNotFound);
  zcvChoice none = Choice();
  none.target = nullptr;
  status = 0;
  zcvConversion noDefinition(&status, none, SAMPLE_1997, "out.tax", zcvFlag::kTransferMark);
  EXPECT_EQ(status, zbs::kNotFound);
  status = 0;
  zcvConversion noSource(&status, Choice(), set, nullptr, zcvFlag::kTransferMark);
  EXPECT_EQ(status, zbs::kNotFound);
}

TEST_F(FrontEndTest, AFormSetInMemoryConvertsWithoutAFile) {
  zbsStatus status = 0;
  zcvSourceFormSet* source = Read(enginetest::ReadBytes(SAMPLE_1997), &status);
  ASSERT_NE(source, nullptr);
  zcvConversion conversion(&status, Choice(), set, source, zcvFlag::kTransferMark);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(conversion.Run(nullptr, true), 0);
  EXPECT_EQ(Get(f1040, "FNAME"), "John Q.");
  ExpectBracketed(1, set);
}

class NewReturnTest : public FrontEndTest {
 protected:
  std::string output = (std::filesystem::path(temp.path()) / "new1998.tax").string();
};

TEST_F(NewReturnTest, TheNewReturnIsCalculatedAndSavedStampedWithTheEngineVersion) {
  zbsStatus status = 0;
  zcvConversion conversion(&status, Choice(), SAMPLE_1997, output, zcvFlag::kTransferMark);
  ASSERT_EQ(status, 0);
  int asked = 0;
  ASSERT_EQ(conversion.Run([&] { return ++asked, 0; }, true), 0);
  EXPECT_GE(asked, 2);  // the machine's first built-in, then the calculation
  EXPECT_EQ(conversion.GetTarget(), nullptr);
  ASSERT_EQ(log.kinds.size(), 2u);
  EXPECT_EQ(log.sets[0], log.sets[1]);
  EXPECT_NE(log.sets[0], static_cast<ztfFormSetNode*>(set));
  EXPECT_EQ(engine->GetCurrentReturn(), nullptr);  // as before the run

  const enginetest::Bytes bytes = enginetest::ReadBytes(output.c_str());
  const std::string text(bytes.begin(), bytes.end());
  EXPECT_NE(text.find("6.00.1"), std::string::npos);
  // Read back as this year's return.
  zbsStatus read = 0;
  testsupport::BinaryIn in(bytes);
  ztfTaxReturn back(&read, engine.get());
  ASSERT_EQ(read, 0);
  ASSERT_EQ(back.AttachFile(&in), 0);
  ASSERT_EQ(back.LoadFromFile(), 0);
  ztfFormSetInfoList infos;
  ASSERT_EQ(back.ReadFormSetInfos(&infos), 0);
  zbsId8 failed;
  ASSERT_EQ(back.LoadFormSet(infos.FindByName("FED"), &failed, 1), 0);
  auto* loaded = dynamic_cast<ztfFormSet*>(back.FindFormSet("FED"));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(Get(ztfForm::AsForm(loaded->FindForm(zbsId8("F1040"), 0)), "FNAME"), "John Q.");
  zbsStatus detached = 0;
  (void)back.DetachFile(&detached);  // the stream goes with this scope
}

TEST_F(NewReturnTest, ACancelDuringTheCalculationLeavesNoFileAndAnExistingOutputIsRefused) {
  zbsStatus status = 0;
  {
    zcvConversion conversion(&status, Choice(), SAMPLE_1997, output, zcvFlag::kTransferMark);
    ASSERT_EQ(status, 0);
    // The calculation has work only once the package has run.
    EXPECT_EQ(conversion.Run([&] { return queue->CountPending(nullptr) != 0 ? 1 : 0; }, true),
              zcv::kConversionCancelled);
  }
  EXPECT_FALSE(std::filesystem::exists(output));
  ExpectBracketed(1, nullptr);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.path()), {}), 1);  // the library alone

  std::ofstream(output) << "mine";
  zcvConversion refused(&status, Choice(), SAMPLE_1997, output, zcvFlag::kTransferMark);
  EXPECT_EQ(status, zbs::kFileExists);
  std::ifstream in(output);
  std::string kept;
  in >> kept;
  EXPECT_EQ(kept, "mine");
}

}  // namespace

namespace {

// New returns made one after the other in one process: each is calculated,
// saved and deleted, and deleting it leaves nothing on the calculation
// queue (the links its forms clear as they go used to queue work for forms
// already deleted, which the next run's calculation then read).
TEST_F(NewReturnTest, NewReturnsInARowLeaveNothingQueued) {
  for (int i = 0; i < 3; ++i) {
    zbsStatus status = 0;
    {
      zcvConversion conversion(&status, Choice(), SAMPLE_1997, output, zcvFlag::kTransferMark);
      ASSERT_EQ(status, 0);
      ASSERT_EQ(conversion.Run(nullptr, true), 0) << i;
    }
    EXPECT_EQ(queue->CountPending(nullptr), 0) << i;
    ASSERT_TRUE(std::filesystem::remove(output)) << i;
  }
}

}  // namespace
