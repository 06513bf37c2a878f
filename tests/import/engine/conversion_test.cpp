// The conversion machine running the default package over the sample 1997
// return: what arrives in this year's forms, a typed value kept, the
// progress callback, a cancelled run and a second run asked for while one
// runs.
#include <gtest/gtest.h>

#include <string>

#include "calc/status.h"
#include "calc/zCalcFormulaMachine.h"
#include "formlib/status.h"
#include "import/engine/status.h"
#include "import/engine/zcvConversionMachine.h"
#include "tests/import/engine/engine_fixture.h"

namespace {

class ConversionTest : public enginetest::TargetTest {
 protected:
  void SetUp() override {
    TargetTest::SetUp();
    zbsStatus status = 0;
    source = Read(enginetest::ReadBytes(SAMPLE_1997), &status);
    ASSERT_NE(source, nullptr);
  }
  zbsStatus Convert(zcvProgress progress = nullptr) {
    zcvTransferState state;
    zcvConverter converter(fed, 0, source, set, state, std::move(progress));
    return converter.Convert();
  }
  ztfForm* Form(const char* name, std::uint16_t copy = 0) {
    return ztfForm::AsForm(set->FindForm(zbsId8(name), copy));
  }

  zcvSourceFormSet* source = nullptr;
};

TEST_F(ConversionTest, TheSampleFillsTheHeadingDependentsCopiesAndCarryovers) {
  Put(f1040, "LNAME", "Smith-Jones", 0);  // typed before the transfer
  int asked = 0;
  ASSERT_EQ(Convert([&] { return ++asked, 0; }), 0);
  EXPECT_GE(asked, 1);

  EXPECT_EQ(Get(f1040, "FNAME"), "John Q.");
  EXPECT_EQ(Get(f1040, "LNAME"), "Smith-Jones");
  EXPECT_EQ(Get(f1040, "SPFNAME"), "Mary A.");
  EXPECT_EQ(Get(f1040, "CITY"), "Springfield");
  EXPECT_EQ(Get(f1040, "FS"), "2");
  EXPECT_EQ(Flags(f1040, "FNAME") & 4, 4);
  // The dependents by row; the child tax credit is left to the user.
  EXPECT_EQ(Get(f1040, "DEPNAME", 1), "Anna Smith");
  EXPECT_EQ(Get(f1040, "DEPREL", 4), "Mother");
  EXPECT_EQ(Get(f1040, "DEPSSN", 2), "222-33-4444");
  EXPECT_EQ(Get(f1040, "DEPCTC", 1), "");
  // Each W-2's employer, each payer, the business.
  ASSERT_NE(Form("W2", 1), nullptr);
  ASSERT_NE(Form("W2", 2), nullptr);
  EXPECT_EQ(Get(Form("W2", 1), "EMPLOYER"), "Acme Tool and Die");
  EXPECT_EQ(Get(Form("W2", 2), "EMPLOYER"), "Springfield Public Schools");
  EXPECT_EQ(Get(Form("W2", 1), "BOX1"), "");  // last year's amounts stay behind
  ASSERT_NE(Form("F1099INT", 2), nullptr);
  EXPECT_NE(Get(Form("F1099INT", 1), "PAYER"), "");
  ASSERT_NE(Form("SCHC", 1), nullptr);
  EXPECT_EQ(Get(Form("SCHC", 1), "BUSINESS"), "Smith Consulting");
  // The carryovers to 1998; the exemptions of taxpayer and spouse recur.
  ASSERT_NE(Form("SCHD"), nullptr);
  EXPECT_NE(Get(Form("SCHD"), "L6"), "");
  EXPECT_EQ(Get(f1040, "L6A"), "1");
  EXPECT_EQ(Get(f1040, "L6B"), "1");
  // Other income does not: its details' descriptions come, never 1997's
  // amounts, and the line adds nothing to this year's income.
  zbsStatus status = 0;
  ztfForm* details = ztfForm::AsForm(f1040->FindSupportingDetails(Field(f1040, "L21"), 0, &status));
  ASSERT_NE(details, nullptr);
  EXPECT_EQ(Get(details, "DESC", 1), "Prize");
  EXPECT_EQ(Get(details, "DESC", 2), "Interest");
  EXPECT_EQ(Get(details, "DESC", 3), "Interest - Bank A");
  for (std::uint16_t row = 1; row <= 5; ++row) EXPECT_EQ(Get(details, "AMOUNT", row), "") << row;
  EXPECT_EQ(Get(f1040, "L21"), "");
  EXPECT_EQ(Get(f1040, "L22"), "");

  // A second transfer replaces only what the first wrote.
  Put(f1040, "CITY", "Chicago", 0);
  ASSERT_EQ(zcvClearTransferred(set, 4, 0x100), 0);
  ASSERT_EQ(Convert(), 0);
  EXPECT_EQ(Get(f1040, "CITY"), "Chicago");
  EXPECT_EQ(Get(f1040, "FNAME"), "John Q.");
  EXPECT_EQ(Get(f1040, "DEPNAME", 4), "Edith Jones");
}

TEST_F(ConversionTest, ACancellingCallbackStopsTheRunAndASecondRunWaits) {
  EXPECT_EQ(Convert([] { return 1; }), zcalc::kStopped);
  EXPECT_EQ(Get(f1040, "FNAME"), "");
  zbsStatus nested = 0;
  ASSERT_EQ(Convert([&] {
              if (nested == 0) nested = Convert();
              return 0;
            }),
            0);
  EXPECT_EQ(nested, zcv::kConversionBusy);
}

// Many runs one after the other, as in one long session: each reads last
// year's return again and converts it into a new return deleted after it.
// Each gives back what it took: the machine's stack, the forms' text heaps
// and the texts of the default heap, where a read used to leave every text
// of last year's forms behind until, after some hundred reads of a large
// return, the heap had no slot left and the next run failed.
TEST_F(ConversionTest, ManyRunsInARowAllSucceed) {
  const enginetest::Bytes bytes = enginetest::ReadBytes(SAMPLE_1997);
  const int top = zCalcFormulaMachineBase::GetTop();
  const std::uint16_t heaps = GetTextHeapTable().GetCount();
  const std::int32_t next = GetTextHeapTable().NextIndex();
  const std::uint32_t texts = GetDefaultTextHeap().GetTextCount();
  for (int i = 0; i < 120; ++i) {
    zbsStatus status = 0;
    testsupport::BinaryIn in(bytes);
    zcvSourceReturn last(&status, engine.get(), fed, 0);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(last.Attach(&in), 0);
    ztfFormSetInfoList infos;
    ASSERT_EQ(last.ReadFormSetInfos(&infos), 0);
    zcvSourceFormSet* read = last.ReadFormSet(&status, infos.FindByName("FED97"));
    ASSERT_NE(read, nullptr) << i << ": " << status;
    auto fresh = std::make_unique<ztfTaxReturn>(&status, engine.get());
    auto* freshSet = new ztfFormSet(&status, fresh.get(), "FED");  // the return owns it
    ASSERT_EQ(status, 0);
    zcvConverter converter(fed, 0, read, freshSet, zcvTransferState(), nullptr);
    ASSERT_EQ(converter.Convert(), 0) << i;
    EXPECT_EQ(zCalcFormulaMachineBase::GetTop(), top) << i;
    fresh.reset();
    zbsStatus detached = 0;
    (void)last.DetachFile(&detached);  // the stream goes with this iteration
  }
  // The source forms of the last read are gone with it as well.
  EXPECT_EQ(GetTextHeapTable().GetCount(), heaps);
  EXPECT_EQ(GetTextHeapTable().NextIndex(), next);
  EXPECT_EQ(GetDefaultTextHeap().GetTextCount(), texts);
}

}  // namespace
