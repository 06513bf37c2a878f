// The screen dialog's build: control ids, the engine buttons and the
// forward button, the item types the factory refuses, and the sizing
// helpers the item controls share.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "interview/zinGroupItems.h"
#include "interview/zinScreenLayout.h"
#include "interviewui/questions/ztrItemControl.h"
#include "interviewui/questions/ztrScreenDialog.h"
#include "interviewui/questions/ztrStaticControls.h"
#include "interviewui/resources/ztrTextPushButton.h"
#include "screen_dialog_fixture.h"

namespace {

using interviewtest::ScreenDialogTest;

// An item of any type number, for the types no control stands for.
class OddItem : public zinItem {
 public:
  // Takes the type number as given, so a test can put an item on the screen that the dialog has no
  // control for.
  explicit OddItem(std::uint16_t type) : m_type(type) {}
  std::uint16_t GetItemType() const override { return m_type; }

 private:
  std::uint16_t m_type;
};

// Three leaves get the ids 5001 to 5003. The same control must come back by position, by id and by
// its focus window, so the three lookups cannot drift apart.
TEST_F(ScreenDialogTest, LeavesTakeIdsFrom5001InLayoutOrder) {
  AddButton("Yes");
  AddButton("No");
  AddButton("Maybe");
  ASSERT_EQ(Build(), 0);
  ASSERT_EQ(Dialog().GetCount(), 3);
  for (std::uint16_t i = 0; i < 3; ++i) {
    ztrItemControl* control = Dialog().GetControl(i);
    EXPECT_EQ(Dialog().FindById(static_cast<std::uint16_t>(5001 + i)), control) << i;
    // The control index counts from 1 while GetControl counts from 0: the control at position 2
    // has index 3 and id 5003.
    EXPECT_EQ(control->GetControlIndex(), i + 1);
    ASSERT_NE(control->GetFocusWindow(), nullptr);
    EXPECT_EQ(Dialog().FindByWindow(control->GetFocusWindow()), control);
  }
  // 5004 is the first id past the three leaves, and an id nobody holds gives null rather than the
  // nearest control.
  EXPECT_EQ(Dialog().FindById(5004), nullptr);
  // Windows are made hidden; ShowAll shows them and the engine buttons.
  EXPECT_FALSE(Dialog().GetControl(0)->GetFocusWindow()->IsWindowVisible());
  Dialog().ShowAll();
  EXPECT_TRUE(Dialog().GetControl(0)->GetFocusWindow()->IsWindowVisible());
  EXPECT_TRUE(Dialog().GetBackButton()->IsWindowVisible());
}

// The forward button exists only when exactly one button stands beside Back. Back is there in all
// four cases without a flag of its own; a second engine button beside it, or none at all, leaves
// the page without a forward button.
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
    // One screen serves all the cases, so it is reset before each set of items is added and its
    // page size is chosen again.
    screen.Reset();
    screen.SetPageSizeSetting(0);
    AddButton("Question?", 7);
    // Both buttons pass 7, so the trailing 1 is what sets this one apart and makes it the page's
    // own forward button.
    if (c.ownButton) AddButton("Continue with this", 7, 1);
    screen.SetNextFlag(c.next ? 1 : 0);
    screen.SetDoneFlag(c.done ? 1 : 0);
    ASSERT_EQ(Build(), 0);
    ASSERT_NE(Dialog().GetBackButton(), nullptr);
    EXPECT_EQ(Dialog().GetBackButton()->GetDlgCtrlID(), ztrEngineCmd::kBack);
    afxWnd* forward = Dialog().GetForwardButton();
    // Null has to be ruled out first, because the next branch builds a std::string from the
    // pointer and that is undefined for null.
    if (c.expected == nullptr) {
      EXPECT_EQ(forward, nullptr);
    } else if (std::string(c.expected) == "next") {
      ASSERT_NE(forward, nullptr);
      EXPECT_EQ(forward, Dialog().GetNextButton());
      EXPECT_EQ(forward->GetDlgCtrlID(), ztrEngineCmd::kNext);
      EXPECT_EQ(forward->GetWindowText(), "&Next >");
    } else {
      ASSERT_NE(forward, nullptr);
      // The own button's control follows the leaves: leaf 5001, then the
      // counter moves on once after the leaf and once for the button.
      EXPECT_EQ(forward->GetDlgCtrlID(), 5003);
      EXPECT_EQ(forward->GetWindowText(), "Continue with this");
      // The own button is an item control as well as the forward button, so its window leads back
      // to the second control of the dialog.
      EXPECT_EQ(Dialog().FindByWindow(forward), Dialog().GetControl(1));
    }
  }
}

TEST_F(ScreenDialogTest, EngineButtonsCarryTheirCommandsAndCaptions) {
  AddButton("Question");
  screen.SetNextFlag(1);
  screen.SetDoneFlag(1);
  screen.SetPrintFlag(1);
  ASSERT_EQ(Build(), 0);
  // Three flags are set and Back comes without one, which makes four.
  EXPECT_EQ(Dialog().GetEngineButtonCount(), 4);
  struct Case {
    afxWnd* button;
    int command;
    const char* caption;
  };
  const Case cases[] = {{Dialog().GetNextButton(), 21070, "&Next >"},
                        {Dialog().GetBackButton(), 21071, "< &Back"},
                        {Dialog().GetDoneButton(), 21093, "Done"},
                        {Dialog().GetPrintButton(), 21096, "Print"}};
  for (const Case& c : cases) {
    ASSERT_NE(c.button, nullptr) << c.caption;
    EXPECT_EQ(c.button->GetDlgCtrlID(), c.command) << c.caption;
    EXPECT_EQ(c.button->GetWindowText(), c.caption);
    // The mask keeps three style bits and compares them with the full set, so all three must be
    // present while other style bits may differ.
    EXPECT_EQ(c.button->GetStyle() & (WS_GROUP | WS_TABSTOP | BS_OWNERDRAW), WS_GROUP | WS_TABSTOP | BS_OWNERDRAW);
  }
  EXPECT_EQ(Dialog().GetDeleteTopicButton(), nullptr);
  // Next is on the page, but with Done and Print beside it there is no single way forward.
  EXPECT_EQ(Dialog().GetForwardButton(), nullptr);
  // Clearing deletes them.
  Dialog().Clear();
  EXPECT_EQ(Dialog().GetNextButton(), nullptr);
  // The dialog's pointer being null is not enough: the window itself must be gone from the pane,
  // or a child with the Next command would remain there.
  EXPECT_EQ(::GetDlgItem(pane->m_hWnd, 21070), nullptr);
}

// Next and Back answer Alt and their underlined letter as a click.
TEST_F(ScreenDialogTest, AltAndTheUnderlinedLetterPressNextAndBack) {
  // Windows are made hidden, so the page is built, laid out and shown before any key is sent to
  // it.
  AddButton("Question");
  screen.SetNextFlag(1);
  ASSERT_EQ(Build(), 0);
  zbsStatus status = 0;
  Dialog().LayOut(&status);
  ASSERT_EQ(status, 0);
  Dialog().ShowAll();
  for (const auto& [letter, command] : {std::pair{'n', ztrEngineCmd::kNext}, std::pair{'b', ztrEngineCmd::kBack}}) {
    // The parent collects the commands it receives, so the list is emptied to compare each letter
    // with exactly one command.
    parent.commands.clear();
    // WM_SYSCHAR is what Windows sends for a character typed with Alt held. The letters are those
    // after the ampersand in "&Next >" and "< &Back".
    MSG key{pane->m_hWnd, WM_SYSCHAR, static_cast<WPARAM>(letter), 0, 0, {}};
    EXPECT_TRUE(pane->PreTranslateDialogMessage(&key)) << letter;
    EXPECT_EQ(parent.commands, std::vector<std::uint16_t>{command}) << letter;
  }
}

TEST_F(ScreenDialogTest, UnknownItemTypesStopTheBuild) {
  for (std::uint16_t type : {std::uint16_t{0}, std::uint16_t{16}}) {
    SCOPED_TRACE(type);
    screen.Reset();
    // A good item comes before the odd one, so the build has something to discard when it stops.
    AddButton("Before");
    ASSERT_EQ(screen.AddItem(std::make_unique<OddItem>(type)), 0);
    AddButton("After");
    EXPECT_EQ(Build(), 4);
    // Nothing of a failed build is kept, not even the control for "Before"; its id 5001 finds
    // nothing below.
    EXPECT_EQ(Dialog().GetCount(), 0);
    EXPECT_TRUE(Dialog().IsCleared());
    // A cleared dialog answers nothing.
    EXPECT_EQ(Dialog().GetInitialFocusWindow(), nullptr);
    EXPECT_EQ(Dialog().FindById(5001), nullptr);
    // Commands fall through to the other command targets.
    EXPECT_EQ(Dialog().RouteCommand(ztrEngineCmd::kNext, 0, nullptr, nullptr), 0);
  }
}

// Group items take no control themselves, so two groups without leaves build successfully into an
// empty dialog.
TEST_F(ScreenDialogTest, ALayoutOfOnlyGroupsMakesNoControls) {
  zinItemLayout layout;
  layout.placement = 7;
  ASSERT_EQ(screen.AddItem(std::make_unique<zinItem1424>(layout, nullptr)), 0);
  ASSERT_EQ(screen.AddItem(std::make_unique<zinItem1424>(layout, nullptr)), 0);
  EXPECT_EQ(Build(), 0);
  EXPECT_EQ(Dialog().GetCount(), 0);
  // The count is 0 here just as after a refused build; IsCleared is what tells the two apart.
  EXPECT_FALSE(Dialog().IsCleared());
  EXPECT_EQ(Dialog().GetInitialFocusWindow(), nullptr);
}

TEST_F(ScreenDialogTest, InitialFocusPrefersTheMarkedItem) {
  AddButton("First");
  // The mark goes on the second item, because a dialog that simply took its first control would
  // pass if the first were marked.
  AddButton("Second")->SetFocus(1);
  ASSERT_EQ(Build(), 0);
  EXPECT_EQ(Dialog().GetInitialFocusWindow(), Dialog().GetControl(1)->GetFocusWindow());
}

// The share is area times percentage over 100, rounded down, and 6 comes off only when the result
// is above 6. Without that limit the share of 4 would go below zero, which the unsigned widths
// here cannot hold.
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
  // Height of one text line, passed for every style, though only the list's result includes it: 16
  // + 20 + 16 = 52.
  constexpr int kText = 16;
  const Case cases[] = {
      {ztrMargins::kButton, {10, 10}, {75, 24}},     // +20 / +14, at least 75 wide
      {ztrMargins::kButton, {100, 10}, {120, 24}},
      {ztrMargins::kEdit, {100, 16}, {110, 26}},     // +10 / +10
      {ztrMargins::kList, {100, 16}, {135, 52}},     // +35 / +20 plus one text line (16)
      {ztrMargins::kCombo, {100, 16}, {120, 26}},    // +20 / +10
  };
  for (const Case& c : cases) {
    // AddMargins changes the extent in place, so it works on a copy and the case keeps its input.
    SIZE extent = c.in;
    ztrItemControl::AddMargins(&extent, c.style, kText);
    EXPECT_EQ(extent.cx, c.expected.cx) << "style " << c.style;
    EXPECT_EQ(extent.cy, c.expected.cy) << "style " << c.style;
  }
}

// Codes without a picture of their own fall back to bitmap 114. Codes 1 and 9 both lie 232 below
// their bitmaps, yet code 8 between them gives 114, so the mapping cannot be replaced by one
// offset over a range.
TEST(ItemControlPictures, IconCodesSelectBitmaps) {
  struct Case {
    std::uint16_t code, bitmap;
  };
  const Case cases[] = {{1, 233}, {9, 241}, {23, 229}, {30, 226}, {33, 650}, {39, 324},
                        {0, 114}, {8, 114}, {14, 114}, {27, 114}, {34, 114}, {40, 114}};
  for (const Case& c : cases) EXPECT_EQ(ztrPictures::BitmapForIcon(c.code), c.bitmap) << c.code;
}

// The window's top-left corner in the pane.
POINT PlaceOf(afxWnd* window) {
  RECT rect{};
  window->GetWindowRect(&rect);
  POINT corner{rect.left, rect.top};
  // GetWindowRect answers in screen coordinates; without this step the result would shift with the
  // pane's own place on the screen.
  window->GetParent()->ScreenToClient(&corner);
  return corner;
}

TEST_F(ScreenDialogTest, AFittingPageMovesEveryControlToItsPlaceAndDropsBlankLines) {
  // The area starts away from the origin, so a control placed without adding the area's corner
  // would be caught.
  handler.area = RECT{10, 20, 310, 220};
  AddButton("First");
  AddBlankLine();
  AddPicture(2);
  AddButton("Last");
  screen.SetNextFlag(1);
  ASSERT_EQ(Build(), 0);
  ASSERT_EQ(Dialog().GetCount(), 4);
  zbsStatus status = 0;
  Dialog().LayOut(&status);
  ASSERT_EQ(status, 0);
  zinScreenLayout* layout = Dialog().GetLayout();
  EXPECT_FALSE(layout->IsTooWide());
  EXPECT_FALSE(layout->IsTooTall());
  // The blank line only reserved room: its control is gone.
  ASSERT_EQ(Dialog().GetCount(), 3);
  for (std::uint16_t i = 0; i < Dialog().GetCount(); ++i) {
    EXPECT_NE(Dialog().GetControl(i)->GetItemType(), zin::kItemLayoutOnly);
  }
  // Each window at the layout's place + 3, inside the dialog area.
  for (std::uint16_t n = 0; n < layout->CountLayoutControls(); ++n) {
    std::uint16_t left = 0, top = 0;
    layout->GetNodePosition(n, &left, &top);
    ztrItemControl* control = nullptr;
    for (std::uint16_t i = 0; i < Dialog().GetCount(); ++i) {
      // Controls are matched to layout nodes by their item, not by index, since dropping the blank
      // line moves the later controls up by one.
      if (Dialog().GetControl(i)->GetItem() == layout->GetNodeItem(n)) control = Dialog().GetControl(i);
    }
    ASSERT_NE(control, nullptr) << n;
    // The cast is unchecked and relies on the remaining controls, two buttons and a picture, being
    // window controls.
    afxWnd* window = static_cast<ztrWindowItemControl*>(control)->GetWindow();
    POINT at = PlaceOf(window);
    // A node at left 0, top 0 therefore lands at 13, 23 in the pane.
    EXPECT_EQ(at.x, 10 + left + 3) << n;
    EXPECT_EQ(at.y, 20 + top + 3) << n;
  }
  // The engine buttons sit at their places too, below the controls.
  for (std::uint16_t i = 0; i < layout->CountEngineButtons(); ++i) {
    std::uint16_t left = 0, top = 0;
    layout->GetButtonPosition(i, &left, &top);
    // Only Back and Next are on this page, so any kind other than Back is taken as Next.
    afxWnd* button = layout->GetButtonKind(i) == zin::kButtonBack ? Dialog().GetBackButton() : Dialog().GetNextButton();
    POINT at = PlaceOf(button);
    EXPECT_EQ(at.x, 10 + left + 3) << i;
    EXPECT_EQ(at.y, 20 + top + 3) << i;
  }
  EXPECT_LT(PlaceOf(Dialog().GetBackButton()).x, PlaceOf(Dialog().GetNextButton()).x);
}

TEST_F(ScreenDialogTest, APageTooWideStopsFittingAfterTwoShrinkPassesAndKeepsBlankLines) {
  handler.area = RECT{0, 0, 30, 200};  // narrower than the picture
  AddPicture(1);
  AddBlankLine();
  ASSERT_EQ(Build(), 0);
  zbsStatus status = 0;
  Dialog().LayOut(&status);
  // A page that does not fit is no error: the status stays 0 and only the layout's own flag
  // reports it.
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(Dialog().GetLayout()->IsTooWide());
  // Both the picture and the blank line still have controls, unlike on a fitting page, where the
  // blank line's control is removed.
  EXPECT_EQ(Dialog().GetCount(), 2);
}

TEST_F(ScreenDialogTest, EachDialogSizeHoldsAFewControls) {
  for (std::int32_t setting = 0; setting <= 3; ++setting) {
    SCOPED_TRACE(setting);
    screen.Reset();
    screen.SetPageSizeSetting(setting);
    AddButton("Yes");
    AddButton("No");
    AddPicture(3);
    screen.SetNextFlag(1);
    ASSERT_EQ(Build(), 0);
    zbsStatus status = 0;
    Dialog().LayOut(&status);
    ASSERT_EQ(status, 0);
    const std::int32_t size = Dialog().GetLayout()->GetPageClassInUse();
    // Settings count from 0 and page classes from 1, so setting 2 gives class 3, whose height is
    // kHeights[2].
    EXPECT_EQ(size, setting + 1);
    EXPECT_EQ(pane->GetDialogSize(), size);
    RECT rect{};
    pane->GetWindowRect(&rect);
    EXPECT_EQ(rect.bottom - rect.top, kHeights[size - 1]);
    // The buttons lie below the usable part of the page and within it.
    const POINT next = PlaceOf(Dialog().GetNextButton());
    RECT button{};
    Dialog().GetNextButton()->GetWindowRect(&button);
    // The window sits kInset below its place in the layout, so the inset is taken off before
    // comparing with the layout's heights.
    const int top = next.y - ztrScreenDialog::kInset;
    EXPECT_GE(top, Dialog().GetLayout()->GetUsableHeight(size));
    EXPECT_LE(top + (button.bottom - button.top), kHeights[size - 1]);
  }
}

TEST_F(ScreenDialogTest, AnOwnButtonCaptionWiderThanGrantedWraps) {
  handler.area = RECT{0, 0, 160, 200};
  AddButton("Question");
  AddButton("Continue with the next part of this topic", 7, 1);
  ASSERT_EQ(Build(), 0);
  // The cast holds because no Next flag is set, which leaves the page's own button, an item
  // control, as the forward button.
  auto* own = static_cast<ztrButtonItemControl*>(Dialog().FindByWindow(Dialog().GetForwardButton()));
  ASSERT_NE(own, nullptr);
  // The height is taken before LayOut, because wrapping the caption changes it.
  const int oneLine = own->GetNaturalHeight();
  // The caption must be wider than the area to begin with, or nothing would force it to wrap.
  ASSERT_GT(own->GetTextWidth(), 160);
  zbsStatus status = 0;
  Dialog().LayOut(&status);
  ASSERT_EQ(status, 0);
  EXPECT_GT(own->GetNaturalHeight(), oneLine);
  RECT rect{};
  own->GetWindow()->GetWindowRect(&rect);
  EXPECT_LT(rect.right - rect.left, 160);
}

TEST_F(ScreenDialogTest, TheLayoutMeasuresLeavesThroughTheDialogsControls) {
  AddButton("A short one");
  AddPicture(4);
  AddButton("A caption long enough to wrap when the layout grants little width");
  ASSERT_EQ(Build(), 0);
  zinScreenLayout* layout = Dialog().GetLayout();
  zbsStatus status = 0;
  layout->MeasureControls(&status, Dialog());
  ASSERT_EQ(status, 0);
  // Leaf n and control n stand for the same item here, as the page has neither groups nor blank
  // lines to put the two orders out of step.
  for (std::uint16_t n = 0; n < layout->CountLayoutControls(); ++n) {
    std::uint16_t width = 0, height = 0;
    Dialog().GetControl(n)->GetExtent(&status, &width, &height);
    EXPECT_EQ(layout->GetLeaf(n)->GetWidth(), width) << n;
    EXPECT_EQ(layout->GetLeaf(n)->GetHeight(), height) << n;
  }
  // Granted less than its width, a control is narrowed to fit.
  std::uint16_t width = 0, height = 0;
  const std::uint16_t wide = layout->GetLeaf(2)->GetWidth();
  // Granting 120 to the long caption returns a smaller width and a larger height through the two
  // out parameters, while the leaf keeps the unwrapped size it is compared with.
  Dialog().MeasureControl(&status, layout->GetNodeItem(2), 120, &width, &height);
  EXPECT_LT(width, wide);
  EXPECT_LE(width, 120);
  EXPECT_GT(height, layout->GetLeaf(2)->GetHeight());
}

}  // namespace
