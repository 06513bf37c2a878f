// The step bar tells its step trees which state returns the document has
// and whether it is a business return, so that the State step offers each
// state's menu and the File & Print step offers "Print K-1's".
#include <gtest/gtest.h>

#include <vector>

#include "interviewui/navigation/ztrTopicItem.h"
#include "interviewui/navigation/ztrTopicRoot.h"
#include "interviewui/resources/ztrFilingServices.h"
#include "interviewui/view/ztrStepBar.h"
#include "tests/interviewui/navigation_fixture.h"

namespace {

// The product's answer for a document as the test sets it.
class BusinessServices : public ztrFilingServices {
 public:
  zbsStatus CheckFiledReturn(ztfDocument*, const std::string&, ztrFiledReturnResult*) override { return 0; }
  ztrNavItem* CreateStepCommand(zbsStatus*, ztrFilingStepHost*, std::uint16_t) override { return nullptr; }
  bool IsBusinessReturn(ztfDocument* document) override { return document == business; }
  ztfDocument* business = nullptr;
};

class StepBarReturnsTest : public navigationtest::NavigationTest {
 protected:
  void TearDown() override {
    (void)ztrSetFilingServices(previous);  // the services the test replaced
    NavigationTest::TearDown();
  }
  ztrTopicRoot* Root(ztrStepBar& bar, std::uint16_t step) {
    zbsStatus status = 0;
    ztrTopicRoot* root = bar.GetStepRoot(&status, step);
    EXPECT_EQ(status, 0);
    return root;
  }
  BusinessServices services;
  ztrFilingServices* previous = ztrSetFilingServices(&services);
};

TEST_F(StepBarReturnsTest, TheStateStepListsTheLoadedStatesAndABusinessReturnOffersItsK1s) {
  zbsStatus status = 0;
  ztrStepBar bar(&status, document.get(), false);
  ASSERT_EQ(status, 0);
  EXPECT_TRUE(bar.GetStateFormSets().empty());
  EXPECT_FALSE(bar.IsBusinessReturn());

  ztfFormSetBase* state = document->GetOrLoadFormSet(&status, "ST");
  ASSERT_EQ(status, 0);
  EXPECT_EQ(bar.GetStateFormSets(), (std::vector<ztfFormSetBase*>{state}));
  ztrTopicRoot* states = Root(bar, 5);
  ASSERT_NE(states, nullptr);
  EXPECT_NE(states->FindScreenItem(10607, "ST"), nullptr) << "the state's Finish entry";

  ztrTopicRoot* federal = Root(bar, 6);
  ASSERT_NE(federal, nullptr);
  EXPECT_EQ(federal->FindScreenItem(10512), nullptr);
  services.business = document.get();
  EXPECT_TRUE(bar.IsBusinessReturn());
  ztrStepBar business(&status, document.get(), false);
  ASSERT_EQ(status, 0);
  ztrTopicRoot* filing = Root(business, 6);
  ASSERT_NE(filing, nullptr);
  EXPECT_NE(filing->FindScreenItem(10512), nullptr) << "Print K-1's";
}

}  // namespace
