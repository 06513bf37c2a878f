// The screen dialog's build: control ids, the engine buttons and the
// forward button, the item types the factory refuses, and the sizing
// helpers the item controls share.
#include <gtest/gtest.h>

#include <memory>

#include "interview/zinGroupItems.h"
#include "interview/zinScreenLayout.h"
#include "interviewui/ztrItemControl.h"
#include "interviewui/ztrScreenDialog.h"
#include "interviewui/ztrStaticControls.h"
#include "interviewui/ztrTextPushButton.h"
#include "screen_dialog_fixture.h"

namespace {

using interviewtest::ScreenDialogTest;

// An item of any type number, for the types no control stands for.
class OddItem : public zinItem {
 public:
  explicit OddItem(std::uint16_t type) : m_type(type) {}
  std::uint16_t GetItemType() const override { return m_type; }

 private:
  std::uint16_t m_type;
};

TEST_F(ScreenDialogTest, LeavesTakeIdsFrom5001InLayoutOrder) {
  AddButton("Yes");
  AddButton("No");
  AddButton("Maybe");
  ASSERT_EQ(Build(), 0);
  ASSERT_EQ(Dialog().GetCount(), 3);
  for (std::uint16_t i = 0; i < 3; ++i) {
    ztrItemControl* control = Dialog().GetControl(i);
    EXPECT_EQ(Dialog().FindById(static_cast<std::uint16_t>(5001 + i)), control) << i;
    EXPECT_EQ(control->GetControlIndex(), i + 1);
    ASSERT_NE(control->GetFocusWindow(), nullptr);
    EXPECT_EQ(Dialog().FindByWindow(control->GetFocusWindow()), control);
  }
  EXPECT_EQ(Dialog().FindById(5004), nullptr);
  // Windows are made hidden; ShowAll shows them and the engine buttons.
  EXPECT_FALSE(Dialog().GetControl(0)->GetFocusWindow()->IsWindowVisible());
  Dialog().ShowAll();
  EXPECT_TRUE(Dialog().GetControl(0)->GetFocusWindow()->IsWindowVisible());
  EXPECT_TRUE(Dialog().GetBackButton()->IsWindowVisible());
}

TEST_F(ScreenDialogTest, ForwardButtonByTheEngineButtons) {
  struct Case {
    const char* name;
    bool ownButton, next, done;
    const char* expected;  // "own", "next" or none
  };
  const Case cases[] = {
      {"Back and an own-text button: that button", true, false, false, "own"},
      {"Back and Next: Next", false, true, false, "next"},
      {"three engine buttons: none", false, true, true, nullptr},
      {"Back alone: none", false, false, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    screen.Reset();
    screen.SetPageSizeSetting(0);
    AddButton("Question?", 7);
    if (c.ownButton) AddButton("Continue with this", 7, 1);
    screen.SetNextFlag(c.next ? 1 : 0);
    screen.SetDoneFlag(c.done ? 1 : 0);
    ASSERT_EQ(Build(), 0);
    ASSERT_NE(Dialog().GetBackButton(), nullptr);
    EXPECT_EQ(Dialog().GetBackButton()->GetDlgCtrlID(), ztrEngineCmd::kBack);
    afxWnd* forward = Dialog().GetForwardButton();
    if (c.expected == nullptr) {
      EXPECT_EQ(forward, nullptr);
    } else if (std::string(c.expected) == "next") {
      ASSERT_NE(forward, nullptr);
      EXPECT_EQ(forward, Dialog().GetNextButton());
      EXPECT_EQ(forward->GetDlgCtrlID(), ztrEngineCmd::kNext);
      EXPECT_EQ(forward->GetWindowText(), "Next");
    } else {
      ASSERT_NE(forward, nullptr);
      // The own button's control follows the leaves: leaf 5001, then the
      // counter moves on once after the leaf and once for the button.
      EXPECT_EQ(forward->GetDlgCtrlID(), 5003);
      EXPECT_EQ(forward->GetWindowText(), "Continue with this");
      EXPECT_EQ(Dialog().FindByWindow(forward), Dialog().GetControl(1));
    }
  }
}

TEST_F(ScreenDialogTest, UnknownItemTypesStopTheBuild) {
  for (std::uint16_t type : {std::uint16_t{0}, std::uint16_t{16}}) {
    SCOPED_TRACE(type);
    screen.Reset();
    AddButton("Before");
    ASSERT_EQ(screen.AddItem(std::make_unique<OddItem>(type)), 0);
    AddButton("After");
    EXPECT_EQ(Build(), 4);
    EXPECT_EQ(Dialog().GetCount(), 0);
    EXPECT_TRUE(Dialog().IsCleared());
    // A cleared dialog answers nothing.
    EXPECT_EQ(Dialog().GetInitialFocusWindow(), nullptr);
    EXPECT_EQ(Dialog().FindById(5001), nullptr);
  }
}

TEST_F(ScreenDialogTest, ALayoutOfOnlyGroupsMakesNoControls) {
  zinItemLayout layout;
  layout.placement = 7;
  ASSERT_EQ(screen.AddItem(std::make_unique<zinItem1424>(layout, nullptr)), 0);
  ASSERT_EQ(screen.AddItem(std::make_unique<zinItem1424>(layout, nullptr)), 0);
  EXPECT_EQ(Build(), 0);
  EXPECT_EQ(Dialog().GetCount(), 0);
  EXPECT_FALSE(Dialog().IsCleared());
  EXPECT_EQ(Dialog().GetInitialFocusWindow(), nullptr);
}

TEST_F(ScreenDialogTest, InitialFocusPrefersTheMarkedItem) {
  AddButton("First");
  AddButton("Second")->SetFocus(1);
  ASSERT_EQ(Build(), 0);
  EXPECT_EQ(Dialog().GetInitialFocusWindow(), Dialog().GetControl(1)->GetFocusWindow());
}

TEST(ItemControlSizing, AvailableWidthByPercentage) {
  struct Case {
    int area;
    std::uint16_t percentage;
    std::uint16_t expected;
  };
  const Case cases[] = {
      {150, 3, 4},     // 3 x 150 / 100 = 4, not above 6: nothing taken off
      {150, 50, 69},   // 75 - 6
      {150, 0, 144},   // no percentage: the whole width - 6
      {150, 4, 6},     // exactly 6 stays
      {400, 100, 394},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ztrItemControl::AvailableWidth(c.area, c.percentage), c.expected) << c.area << " " << c.percentage;
  }
}

TEST(ItemControlSizing, MarginsByStyle) {
  struct Case {
    int style;
    SIZE in;
    SIZE expected;
  };
  constexpr int kText = 16;
  const Case cases[] = {
      {ztrMargins::kButton, {10, 10}, {75, 24}},     // +20 / +14, at least 75 wide
      {ztrMargins::kButton, {100, 10}, {120, 24}},
      {ztrMargins::kEdit, {100, 16}, {110, 26}},     // +10 / +10
      {ztrMargins::kList, {100, 16}, {135, 52}},     // +35 / +20 plus one text line (16)
      {ztrMargins::kCombo, {100, 16}, {120, 26}},    // +20 / +10
  };
  for (const Case& c : cases) {
    SIZE extent = c.in;
    ztrItemControl::AddMargins(&extent, c.style, kText);
    EXPECT_EQ(extent.cx, c.expected.cx) << "style " << c.style;
    EXPECT_EQ(extent.cy, c.expected.cy) << "style " << c.style;
  }
}

TEST(ItemControlPictures, IconCodesSelectBitmaps) {
  struct Case {
    std::uint16_t code, bitmap;
  };
  const Case cases[] = {{1, 233}, {9, 241}, {23, 229}, {30, 226}, {33, 650}, {39, 324},
                        {0, 114}, {8, 114}, {14, 114}, {27, 114}, {34, 114}, {40, 114}};
  for (const Case& c : cases) EXPECT_EQ(ztrPictures::BitmapForIcon(c.code), c.bitmap) << c.code;
}

}  // namespace
