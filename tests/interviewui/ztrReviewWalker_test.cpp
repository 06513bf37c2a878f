// The review walker over review items made in the test: the chosen items
// are hung under the Review topic of the step's topic list; the walk stops
// at their 2602 and 2603 nodes in order, marks every node it passes as
// seen and makes each stop the topic list's current node; back from an
// item's first stop it continues at the previous item's last one.
#include "interviewui/view/ztrReviewWalker.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/zbsResourceModule.h"
#include "interview/zouNodeDescription.h"
#include "interviewui/navigation/ztrHistoryList.h"
#include "interviewui/navigation/ztrTopicItem.h"
#include "interviewui/navigation/ztrTopicRoot.h"
#include "interviewui/view/ztrView.h"
#include "returnmodel/text/ztfItemResolver.h"
#include "returnmodel/base/ztfTreeNode.h"
#include "toolkit/zwdAnimatedDialog.h"
#include "tests/interviewui/navigation_fixture.h"
#include "tests/interviewui/review_items_fixture.h"
#include "tests/interviewui/view_fixture.h"
#include "tests/support/product_texts.h"

namespace {

using reviewtest::NameOf;

// The Review step's topic list: one Review topic of the form set.
class Site : public viewtest::ViewSite {
 public:
  ztrTopicRoot* GetStepRoot(zbsStatus* status, std::uint16_t step) override {
    if (!root) {
      root = std::make_unique<ztrTopicRoot>(status, nullptr, step);
      zbsString name;
      (void)name.SetText("FED");
      auto* topic = new ztrTopicItem(status, name, 0, 10401);
      EXPECT_EQ(root->AddChildNode(topic, nullptr), 0);
      root->Unlock();
    }
    return root.get();
  }
};

class ReviewWalkerTest : public navigationtest::NavigationTest {
 protected:
  // Items 0 and 2 chosen of three: "g(p)i" (a group holding a place, then
  // an item) and "pp"; item 1 is left out.
  std::unique_ptr<ztrReviewWalker> Walker(const std::vector<bool>* selection) {
    zbsStatus status = 0;
    auto walker = std::make_unique<ztrReviewWalker>(&status, &view, selection);
    EXPECT_EQ(status, 0);
    return walker;
  }
  ztfTreeNode* Current() { return site.root ? site.root->GetCurrentNode() : nullptr; }

  reviewtest::Index index;
  reviewtest::Installed installed{&index};
  Site site;
  ztrView view{nullptr, nullptr, &site, ztrView::kTemplateSmall};
  std::vector<bool> chosen{true, false, true};

  void SetUp() override {
    NavigationTest::SetUp();
    index.shapes = {"g(p)i", "p", "pp"};
    // The texts of the pages.
    productTexts.emplace(CALVARIN_PRODUCT_RES);
  }
  void TearDown() override {
    productTexts.reset();
    NavigationTest::TearDown();
  }
  std::optional<testsupport::ProductTexts> productTexts;
};

TEST_F(ReviewWalkerTest, WithNothingChosenTheBuildEndsTheWalkAtOnce) {
  const std::vector<bool> none{false, false, false};
  auto walker = Walker(&none);
  ASSERT_EQ(walker->Build(), 0);
  EXPECT_TRUE(walker->IsDone());
  zbsStatus status = 0;
  EXPECT_EQ(walker->NextNode(&status), nullptr);
  EXPECT_EQ(walker->GetNextContext(&status), nullptr);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(walker->GetWalkState(), 2);
  // The topic list was not even asked for.
  EXPECT_EQ(site.root, nullptr);
}

TEST_F(ReviewWalkerTest, WithoutAnIndexThereAreNoItemsAndTheWalkIsDone) {
  (void)ztrSetReviewIndex(nullptr);
  auto walker = Walker(nullptr);
  EXPECT_EQ(walker->GetItemCount(), 0);
  ASSERT_EQ(walker->Build(), 0);
  EXPECT_TRUE(walker->IsDone());
}

TEST_F(ReviewWalkerTest, WalkingForwardStopsAtEachStopInOrderAndMarksEveryNodePassed) {
  auto walker = Walker(&chosen);
  ASSERT_EQ(walker->Build(), 0);
  EXPECT_EQ(index.asked, 10401);
  ztrTopicItem* topic = site.root->FindScreenItem(10401);
  ASSERT_EQ(topic->GetChildCount(), 2);  // the two chosen items, in order
  EXPECT_EQ(NameOf(topic->GetChild(0)), "item0");
  EXPECT_EQ(NameOf(topic->GetChild(1)), "item2");
  zbsStatus status = 0;
  std::vector<std::string> stops;
  std::vector<std::string> current;
  while (ztfTreeNode* node = walker->NextNode(&status)) {
    stops.push_back(NameOf(node));
    current.push_back(NameOf(Current()));
  }
  EXPECT_EQ(status, 0);
  EXPECT_EQ(stops, (std::vector<std::string>{"item0.1", "item0.2", "item2.0", "item2.1"}));
  EXPECT_EQ(current, stops);  // each stop became the topic list's current node
  EXPECT_TRUE(walker->IsDone());
  // Every node of the walked items is seen: conditions, group and stops.
  ztfTreeIterator all(topic);
  for (ztfTreeNode* node = all.Next(); node != nullptr; node = all.Next())
    EXPECT_EQ(node->GetMark(), 1) << NameOf(node);
}

// While a build adds the chosen items, "One moment..." shows with the
// mouse captured, its icon one frame on per item added; it is gone with the
// capture when the build ends.
TEST_F(ReviewWalkerTest, ABuildShowsTheBusyNoticeUntilItEnds) {
  std::unique_ptr<ztrReviewWalker> walker;
  std::vector<int> frames;
  index.onMake = [&](std::uint16_t) {
    const ztrBusyDialog& busy = walker->GetBusyDialog();
    ASSERT_TRUE(busy.IsShown());
    zwdAnimatedDialog* dialog = busy.GetDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetTemplateId(), ztrBusyDialog::kTemplate);
    EXPECT_FALSE(dialog->IsAnimating());
    EXPECT_TRUE(::IsWindowVisible(dialog->m_hWnd));
    EXPECT_EQ(::GetCapture(), dialog->m_hWnd);
    ASSERT_NE(dialog->GetStrip(), nullptr);
    frames.push_back(dialog->GetStrip()->GetColumn());
  };
  walker = Walker(&chosen);
  ASSERT_EQ(walker->Build(), 0);
  EXPECT_EQ(frames, (std::vector<int>{0, 1}));
  EXPECT_FALSE(walker->GetBusyDialog().IsShown());
  EXPECT_EQ(::GetCapture(), nullptr);
  // Another build shows the notice anew, from the first frame.
  frames.clear();
  ASSERT_EQ(walker->Build(), 0);
  EXPECT_EQ(frames, (std::vector<int>{0, 1}));
}

TEST_F(ReviewWalkerTest, BackFromAnItemsFirstStopContinuesAtThePreviousItemsLastStop) {
  auto walker = Walker(&chosen);
  ASSERT_EQ(walker->Build(), 0);
  zbsStatus status = 0;
  EXPECT_EQ(walker->PrevNode(&status), nullptr);  // nothing before the walk
  ASSERT_EQ(NameOf(walker->NextNode(&status)), "item0.1");
  EXPECT_FALSE(walker->CanGoBack());
  ASSERT_EQ(NameOf(walker->NextNode(&status)), "item0.2");
  ASSERT_EQ(NameOf(walker->NextNode(&status)), "item2.0");
  EXPECT_TRUE(walker->CanGoBack());
  EXPECT_EQ(NameOf(walker->GetCurrentItem()), "item2");
  ztfTreeNode* back = walker->PrevNode(&status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(NameOf(back), "item0.2");
  EXPECT_EQ(NameOf(Current()), "item0.2");
  EXPECT_EQ(NameOf(walker->GetCurrentItem()), "item0");
  EXPECT_EQ(NameOf(walker->PrevNode(&status)), "item0.1");
  // At the first stop Back stays there; the walk goes on forwards.
  EXPECT_EQ(walker->PrevNode(&status), nullptr);
  EXPECT_EQ(NameOf(walker->NextNode(&status)), "item0.2");
  EXPECT_EQ(NameOf(walker->NextNode(&status)), "item2.0");
}

TEST_F(ReviewWalkerTest, AnItemChosenInTheTopicListBecomesTheWalksPlace) {
  zbsStatus status = 0;
  reviewtest::PageWalker walker(&status, &view, &chosen);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(walker.Build(), 0);
  ASSERT_NE(walker.GetNextContext(&status), nullptr);
  // The second item's condition node: its first stop is shown and the walk
  // goes on from there.
  ztfTreeNode* second = site.root->FindScreenItem(10401)->GetChild(1);
  std::unique_ptr<zouNodeDescription> context = walker.GetContextForNode(&status, second);
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(NameOf(Current()), "item2.0");
  EXPECT_EQ(NameOf(walker.GetCurrentItem()), "item2");
  EXPECT_EQ(NameOf(walker.GetPreviousItem()), "item0");
  EXPECT_EQ(NameOf(walker.NextNode(&status)), "item2.1");
  EXPECT_EQ(NameOf(walker.PrevNode(&status)), "item2.0");
  EXPECT_EQ(NameOf(walker.PrevNode(&status)), "item0.2");
}

}  // namespace
