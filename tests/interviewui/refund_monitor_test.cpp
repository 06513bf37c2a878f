// The interview view's refund monitor: when it starts and stops animating
// (on the fake clock, against the calculation queue), how it sizes and
// packs its picture and texts beside the topic heading, a click, its tool
// tip, and how it looks.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "calc/zCalcQueue.h"
#include "interviewui/view/ztrRefundMonitorControl.h"
#include "interviewui/view/ztrView.h"
#include "platform/wingdi/wgfont.h"
#include "platform/winctl/winctl.h"
#include "shell/framework/zafMessages.h"
#include "tests/interviewui/view_fixture.h"
#include "tests/support/picture_compare.h"
#include "toolkit/zwdFlyover.h"

namespace {

// The monitor with texts given by the test instead of a document's.
class TestMonitor : public ztrRefundMonitorControl {
 public:
  using ztrRefundMonitorControl::ztrRefundMonitorControl;
  // The texts are static because the factory makes the monitor inside MakeView, where a test has
  // no object to set yet. They outlive a test, so SetUp clears them before each one.
  static inline std::string label, amount, tip;

 protected:
  // Answers 0 when both texts are empty, which stands for a return without refund information. A
  // label or an amount alone is enough for 1.
  int FetchTexts(std::string* l, std::string* a) override {
    *l = label;
    *a = amount;
    return label.empty() && amount.empty() ? 0 : 1;
  }
  int FetchTipText(std::string* text) override {
    *text = tip;
    return tip.empty() ? 0 : 1;
  }
};

// Screen hosts and the test's monitor, with the pictures given.
class Factory : public viewtest::ScreenHostFactory {
 public:
  // The pictures are read when the monitor is made, so a test that wants others must set them
  // before MakeMonitor. A bitmap id of 0 means none were given, and the control is built with its
  // own default.
  ztrRefundMonitorControl* CreateMonitorControl(ztrView* view) override {
    if (pictures.bitmapId != 0) return new TestMonitor(view, pictures);
    return new TestMonitor(view);
  }
  zafResourceKey pictures;
};

// The main window: it keeps the commands posted to it and the tool tips
// registered with it.
class MainFrame : public viewtest::CommandFrame {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == ZWM_ADDTOOL) {
      // The message hands over a tool allocated by the sender, and the unique_ptr deletes it once
      // its text is noted. This branch returns without calling the base, so nothing else handles
      // the pointer afterwards.
      std::unique_ptr<zwdFlyoverTool> tool(reinterpret_cast<zwdFlyoverTool*>(lParam));
      // A tool that carries no text of its own is noted by its string id, so id 337 becomes "#337"
      // and cannot be mistaken for a literal tip.
      tips.push_back(tool->hasText ? tool->text : "#" + std::to_string(tool->textId));
      return 1;
    }
    // Removals are acknowledged but take nothing out of the list. It is therefore a log of
    // registrations, whose last entry is the latest tip.
    if (message == ZWM_REMOVETOOL) return 1;
    return CommandFrame::WindowProc(message, wParam, lParam);
  }
  std::vector<std::string> tips;
};

using viewtest::LayoutRecord;

int Width(const RECT& r) { return r.right - r.left; }

class RefundMonitorTest : public viewtest::ViewTest<Factory, viewtest::ViewSite, MainFrame> {
 protected:
  // Qt reads its platform name when its application object starts, so the variable is set before
  // the first test. The offscreen platform lets the Qt font backend run without a display.
  static void SetUpTestSuite() { setenv("QT_QPA_PLATFORM", "offscreen", 1); }
  std::shared_ptr<wgFontBackend> FontBackend() override { return wgQtFontBackend(); }
  void SetUp() override {
    ViewTest::SetUp();
    site.withRoots = false;
    TestMonitor::label.clear();
    TestMonitor::amount.clear();
    TestMonitor::tip.clear();
  }
  void TearDown() override {
    // The windows go before the queue, so no monitor is left to look at a queue that is being
    // destroyed.
    CloseWindows();
    queue.reset();
    ViewTest::TearDown();
  }
  // A view with the sub-area, the heading (right edge 630) and the monitor.
  ztrRefundMonitorControl* MakeMonitor() {
    // The checks are EXPECT because ASSERT cannot be used in a function that returns a value. The
    // monitor may therefore come back null, and callers assert on it before use.
    MakeView();
    EXPECT_TRUE(view->OnLayoutRecord(LayoutRecord("SUBAREATILE", 0, 32, 640, 428, 21031)));
    // The record gives left, top, width and height: 10 + 620 is the right edge of 630 that the
    // packing test counts from.
    EXPECT_TRUE(view->OnLayoutRecord(LayoutRecord("TOPICHEADING", 10, 40, 620, 32, 21032)));
    EXPECT_TRUE(view->OnLayoutRecord(LayoutRecord("REFUNDMONITOR", 500, 44, 40, 24, 21033)));
    return view->GetMonitor();
  }
  void QueuePending(int count) {
    // A failed ASSERT in here leaves this helper but not the calling test. The new queue is built
    // before an older one held by the pointer is destroyed, so a caller that wants a single queue
    // alive resets it first, as the loop over the cases does.
    zbsStatus status = 0;
    queue = std::make_unique<zCalcQueue>(&status);
    ASSERT_EQ(status, 0);
    for (int i = 0; i < count; ++i) ASSERT_EQ(queue->AddPending(nullptr, nullptr, static_cast<std::uint16_t>(i)), 0);
    ASSERT_EQ(queue->CountPending(nullptr), count);
  }
  RECT PlaceInView(HWND window) { return viewtest::PlaceIn(window, view->m_hWnd); }

  std::unique_ptr<zCalcQueue> queue;
};

TEST_F(RefundMonitorTest, AnimatesOnlyPastTwentyFivePendingAndLooksOnEveryTenthIdleUpdate) {
  struct Case {
    int pending;
    // The limit is exclusive: 25 pending calculations leave the monitor still and the 26th sets it
    // going.
    bool animates;
  } cases[] = {{0, false}, {25, false}, {26, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pending);
    QueuePending(c.pending);
    ztrRefundMonitorControl* monitor = MakeMonitor();
    ASSERT_NE(monitor, nullptr);
    EXPECT_EQ(monitor->GetFrameCount(), 6);
    // The count of idle updates belongs to the caller. UpdateMonitor raises it on each call and
    // sets it back to 0 on the tenth, the one that looks at the queue.
    std::uint32_t counter = 0;
    for (int i = 0; i < 9; ++i) monitor->UpdateMonitor(&counter);
    EXPECT_FALSE(monitor->IsAnimating()) << "nine idle updates do not look at the queue";
    EXPECT_EQ(counter, 9u);
    monitor->UpdateMonitor(&counter);
    EXPECT_EQ(counter, 0u);
    EXPECT_EQ(monitor->IsAnimating(), c.animates);
    // Each case gets its own view and queue, and the view goes first, while the queue its monitor
    // looks at still exists.
    view->DestroyWindow();
    view = nullptr;
    queue.reset();
  }
}

TEST_F(RefundMonitorTest, StepsThroughItsFramesUntilARecalculationFindsTheQueueEmpty) {
  QueuePending(30);
  ztrRefundMonitorControl* monitor = MakeMonitor();
  ASSERT_NE(monitor, nullptr);
  // Starting at 9 makes the next update the tenth, so a single call looks at the queue and finds
  // the 30 pending.
  std::uint32_t counter = 9;
  monitor->UpdateMonitor(&counter);
  ASSERT_TRUE(monitor->IsAnimating());
  // This rectangle hides the fixture's main window of the same name for the rest of the test.
  RECT frame{};
  for (int tick = 1; tick <= 7; ++tick) {
    clock.Advance(ztrRefundMonitorControl::kAnimationPeriod);
    Pump();
    // The first tick shows frame 1, not 2: tick 1 gives 0 % 6 + 1 = 1, tick 6 gives 6 and tick 7
    // gives 6 % 6 + 1 = 1.
    const int expected = (tick - 1) % 6 + 1;  // after the sixth frame comes the first again
    EXPECT_EQ(monitor->GetCurrentFrame(), expected) << "tick " << tick;
    ASSERT_TRUE(resources->GetModule() != nullptr);
    const zafResourceKey key(ztrRefundMonitorControl::kPictureBitmap, resources->GetModule(),
                             ztrRefundMonitorControl::kPictureTable, resources->GetModule());
    // The expected rectangle is looked up in the picture's own table by frame number, so the check
    // holds the shown part of the bitmap to the resource and not just the counter.
    ASSERT_TRUE(key.FindTableEntry(ztrRefundMonitorControl::kFrameKind, &frame, expected));
    EXPECT_TRUE(EqualRect(&frame, &monitor->GetPictureItem().GetSourceRectField()));
  }
  // A recalculation while work is pending keeps it going; an empty queue
  // stops it at the first frame.
  monitor->SendMessage(ztrRefundMonitorControl::kMsgRecalculated, 0, 0);
  EXPECT_TRUE(monitor->IsAnimating());
  // The queue is destroyed here, not drained, so the monitor must treat having no queue like
  // having nothing pending.
  queue.reset();
  monitor->SendMessage(ztrRefundMonitorControl::kMsgRecalculated, 0, 0);
  EXPECT_FALSE(monitor->IsAnimating());
  EXPECT_EQ(monitor->GetCurrentFrame(), 1);
  const int stopped = monitor->GetCurrentFrame();
  // A timer still alive would show: ten steps from frame 1 end on frame 5, and even a single step
  // ends on frame 2.
  clock.Advance(10 * ztrRefundMonitorControl::kAnimationPeriod);
  Pump();
  EXPECT_EQ(monitor->GetCurrentFrame(), stopped) << "the timer is gone";
}

TEST_F(RefundMonitorTest, PacksPictureLabelAndAmountFromTheRightOfTheHeading) {
  // Without refund information only the picture shows: 9 pixels wider.
  ztrRefundMonitorControl* monitor = MakeMonitor();
  ASSERT_NE(monitor, nullptr);
  RECT place = PlaceInView(monitor->m_hWnd);
  // The monitor is 33 wide and ends at 630 - 18 = 612, so it starts at 579. Of the layout record's
  // position only the top, 44, is kept; its left of 500 and width of 40 do not decide the place.
  EXPECT_EQ(Width(place), 24 + 9);
  EXPECT_EQ(place.right, 630 - 18);
  EXPECT_EQ(place.top, 44);
  EXPECT_EQ(monitor->GetPictureItem().GetRect().left, 0);

  TestMonitor::label = "Refund";
  TestMonitor::amount = "$1,234";
  // The texts were changed after the monitor was made. The recalculation message makes it fetch
  // them again and size itself anew.
  monitor->SendMessage(ztrRefundMonitorControl::kMsgRecalculated, 0, 0);
  place = PlaceInView(monitor->m_hWnd);
  const RECT amount = monitor->GetAmountItem().GetRect();
  const RECT label = monitor->GetLabelItem().GetRect();
  const RECT picture = monitor->GetPictureItem().GetRect();
  EXPECT_GT(Width(label), 0);
  EXPECT_GT(Width(amount), 0);
  // The 9 pixels are three gaps of 3: after the picture, after the label and after the amount.
  // From the left this reads 24 + 3 + label + 3 + amount + 3, which the edge checks below confirm
  // one by one.
  EXPECT_EQ(Width(place), Width(amount) + Width(label) + 24 + 9);
  EXPECT_EQ(place.right, 630 - 18);
  EXPECT_EQ(amount.right, Width(place) - 3);
  EXPECT_EQ(label.right, amount.left - 3);
  EXPECT_EQ(picture.right, label.left - 3);
  EXPECT_EQ(picture.left, 0);
  EXPECT_EQ(amount.top, 2);
}

// A long heading set while the monitor is narrow stops short of the monitor
// once the amount owed widens it, and takes the room back when the amount
// goes; the monitor hidden leaves the heading the whole band.
TEST_F(RefundMonitorTest, ALongHeadingStopsShortOfTheMonitorWhateverItsWidth) {
  ztrRefundMonitorControl* monitor = MakeMonitor();
  ASSERT_NE(monitor, nullptr);
  ::ShowWindow(monitor->m_hWnd, SW_SHOW);
  // The monitor has to be visible before the heading is set, since a hidden one takes no room from
  // it, as the end of this test shows.
  view->SetTopicHeading("Entries that are missing or have to be checked again before you file your return");
  const int bandLeft = view->GetHeadingArea().left;
  // The text rectangle is measured from the heading area, so its left edge is added to compare
  // with places in the view. The text rectangle is asked for on every call, which lets one lambda
  // serve before and after each refit.
  auto headingRight = [&] { return bandLeft + view->GetHeadingTextRect().right; };
  const int narrow = headingRight();
  EXPECT_LE(narrow, PlaceInView(monitor->m_hWnd).left - 8);

  TestMonitor::label = "Amount you owe";
  TestMonitor::amount = "$12,345";
  monitor->SendMessage(ztrRefundMonitorControl::kMsgRecalculated, 0, 0);
  const RECT wide = PlaceInView(monitor->m_hWnd);
  // The texts must add more than 40 pixels to the bare 33, or the next check would prove little
  // about making room.
  EXPECT_GT(Width(wide), 24 + 9 + 40);
  EXPECT_EQ(headingRight(), wide.left - 8) << "the heading runs under the amount";

  TestMonitor::label.clear();
  TestMonitor::amount.clear();
  monitor->SendMessage(ztrRefundMonitorControl::kMsgRecalculated, 0, 0);
  EXPECT_EQ(headingRight(), narrow);

  ::ShowWindow(monitor->m_hWnd, SW_HIDE);
  // Hiding the window sends no recalculation message, so the test asks for the new fit itself.
  view->FitHeadingText();
  EXPECT_GT(headingRight(), narrow);
}

TEST_F(RefundMonitorTest, ATableWithoutFramesLeavesThePictureUnsizedAndTheAnimationEmpty) {
  // The help button's table cuts button images, no frames.
  factory.pictures = zafResourceKey(157, resources->GetModule(), 156, resources->GetModule());
  QueuePending(26);
  ztrRefundMonitorControl* monitor = MakeMonitor();
  ASSERT_NE(monitor, nullptr);
  EXPECT_EQ(monitor->GetFrameCount(), 0);
  EXPECT_EQ(Width(monitor->GetPictureItem().GetRect()), 0);
  // With no frame the picture is 0 wide and only the three gaps of 3 remain.
  EXPECT_EQ(Width(PlaceInView(monitor->m_hWnd)), 9);
  std::uint32_t counter = 9;
  monitor->UpdateMonitor(&counter);
  // The start depends on the queue alone: 26 pending are over the limit, even though there is no
  // frame to step to.
  ASSERT_TRUE(monitor->IsAnimating());
  const RECT before = monitor->GetPictureItem().GetSourceRectField();
  clock.Advance(3 * ztrRefundMonitorControl::kAnimationPeriod);
  Pump();
  const RECT after = monitor->GetPictureItem().GetSourceRectField();
  EXPECT_TRUE(EqualRect(&before, &after)) << "no frame to show";
}

TEST_F(RefundMonitorTest, AClickAsksForTheTaxSummaryAndTheTipShowsTheMonitorLines) {
  ztrRefundMonitorControl* monitor = MakeMonitor();
  ASSERT_NE(monitor, nullptr);
  // Fatal, because taking the last element of an empty list is undefined.
  ASSERT_FALSE(frame->tips.empty());
  EXPECT_EQ(frame->tips.back(), "#337") << "the default tip";
  monitor->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
  // The click posts its command to the main window, so the messages must be pumped before the
  // command can be seen.
  Pump();
  EXPECT_EQ(frame->commands, std::vector<UINT>{ztrRefundMonitorControl::kCmdTaxSummary});

  // Just before the tip shows it takes the monitor's lines; another
  // control's id changes nothing.
  TestMonitor::tip = "Total income   $40,000";
  const std::size_t tips = frame->tips.size();
  monitor->SendMessage(ZWM_MONITORUPDATE, 99, 0);
  EXPECT_EQ(frame->tips.size(), tips);
  // The message names a control by id, and 21033 is the id MakeMonitor gave the monitor. It
  // registers its tool again, now with text, which adds one entry to the log.
  monitor->SendMessage(ZWM_MONITORUPDATE, 21033, 0);
  ASSERT_EQ(frame->tips.size(), tips + 1);
  EXPECT_EQ(frame->tips.back(), TestMonitor::tip);
}

TEST_F(RefundMonitorTest, LooksLikeItsReferencePicture) {
  // Set before the view is made, so the first layout already has room for both texts and no
  // recalculation message is needed.
  TestMonitor::label = "Refund";
  TestMonitor::amount = "$1,234";
  ztrRefundMonitorControl* monitor = MakeMonitor();
  ASSERT_NE(monitor, nullptr);
  ::RedrawWindow(view->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  // The redraw above paints at once, so the capture does not depend on pumping messages.
  HBITMAP got = wxCaptureWindow(monitor->m_hWnd);
  ASSERT_NE(got, nullptr);
  ExpectLikeReference(got, CALVARIN_BUILD_DIR "/interviewui_refund_monitor.png",
                      CALVARIN_TEST_DATA "/interviewui/refund_monitor.png");
  // The captured bitmap belongs to the test.
  DeleteObject(got);
}

}  // namespace
