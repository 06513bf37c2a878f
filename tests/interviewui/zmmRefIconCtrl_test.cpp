// The reference-icon strip of the question screens: its layout from
// template 25704, the title's icon and texts by the help library's titles
// (faked), the highlight while the pointer is over it and opening the
// reference or playing the clip.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "interviewui/view/zmmRefIconCtrl.h"
#include "interviewui/resources/ztrHelpServices.h"
#include "interviewui_fixture.h"
#include "platform/afx/afxFrame.h"
#include "toolkit/zwdBitmap.h"
#include "toolkit/zwdLine.h"
#include "toolkit/zwdText.h"
#include "toolkit/zwdTextStyle.h"

namespace {

// Answers from fixed tables and notes what it is asked to open, so the tests can check the calls
// afterwards. The two switches, menu and openTitles, imitate a program without help and a title
// that fails to open.
struct FakeHelp : ztrHelpServices {
  std::uint16_t FindHelpTitleByName(const char* name) override {
    const std::string n = name;
    if (n == "irspubs") return 25750;
    if (n == "book2") return 25752;  // its icon is not among the resources
    if (n == "vidp") return 25763;
    if (n == "qnabcor") return 25761;
    // Zero means that no title has this name; the strip then shows neither icon nor texts.
    return 0;
  }
  int OpenHelpTopic(const char* topic, std::uint16_t title, int) override {
    topics.push_back(std::string(topic) + "@" + std::to_string(title));
    return 1;
  }
  // The strip gets a non-null pointer or null. The object's own address serves as the token, since
  // a test needs nothing behind it.
  void* LockHelpData() override { return menu ? this : nullptr; }
  void UnlockHelpData() override {}
  // Several ids share one title: 25761 becomes 25757, and 25763, lying between 25762 and 25764,
  // becomes 25755. Other ids map to themselves.
  std::uint16_t MapTitleAlias(std::uint16_t id) override {
    if (id == 25759 || id == 25761) return 25757;
    if (id >= 25762 && id <= 25764) return 25755;
    return id;
  }
  std::uint16_t MapTitleId(std::uint16_t id) override { return id; }
  int OpenTitle(std::uint16_t number, HWND, int) override {
    // Noted before the answer, so an attempt that fails is in the list too.
    titles.push_back(number);
    return openTitles ? 1 : 0;
  }
  int PlayVideo(const char* clip, HWND owner, POINT position, SIZE size) override {
    clips.push_back(clip);
    videoOwner = owner;
    // The clip's place and size are checked here because the test body sees just the recorded name
    // and owner.
    EXPECT_EQ(position.x, 80);
    EXPECT_EQ(position.y, 100);
    EXPECT_EQ(size.cx, 200);
    EXPECT_EQ(size.cy, 200);
    return 1;
  }
  bool menu = true;
  bool openTitles = true;
  std::vector<std::string> topics;
  std::vector<std::uint16_t> titles;
  std::vector<std::string> clips;
  HWND videoOwner = nullptr;
};

// Installs the fake for the length of a test and gives the strip a real top-level frame, which it
// needs because its highlight depends on the active window.
class RefIconTest : public interviewtest::InterviewTest {
 protected:
  void SetUp() override {
    InterviewTest::SetUp();
    // The fake must be in place before a strip is made, as the strip looks up its title through
    // it.
    ztrHelpServices::Install(&help);
    frame = new afxFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, "Interview", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 640, 480}, nullptr));
    ::SetActiveWindow(frame->m_hWnd);
  }
  // The window goes before its object, and the services are uninstalled once no strip is left to
  // call them. The fake is a member, so a pointer to it must not stay installed after the fixture
  // is gone.
  void TearDown() override {
    if (control) control->DestroyWindow();
    control.reset();
    if (frame) frame->DestroyWindow();
    ztrHelpServices::Install(nullptr);
    InterviewTest::TearDown();
  }
  void Make(const std::string& topic, const std::string& target = "pub17") {
    // Assigning here deletes the strip made before it, so a test that makes several destroys the
    // old window first.
    control = std::make_unique<zmmRefIconCtrl>(topic, target, "See the instructions for this line", frame);
    ASSERT_TRUE(control->CreateEx(0, afxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP,
                                  RECT{10, 20, 110, 40}, frame->m_hWnd, 0xFFFF));
  }
  // A missing item reads as a question mark, so it cannot pass for an item whose text is empty.
  static std::string Text(zwdText* item) { return item ? item->GetStyleOrDefault().GetText() : "?"; }
  void Mouse(UINT message, int x, int y) {
    SendMessage(control->m_hWnd, message, 0, MAKELPARAM(x, y));
  }

  FakeHelp help;
  afxFrameWnd* frame = nullptr;
  std::unique_ptr<zmmRefIconCtrl> control;
};

TEST_F(RefIconTest, TakesTheTemplatesSizeAndShowsTheTitlesIconAndTexts) {
  ASSERT_NO_FATAL_FAILURE(Make("irspubs"));
  RECT window{};
  control->GetWindowRect(&window);
  RECT frameRect{};
  frame->GetClientRect(&frameRect);
  // The strip was created 100 x 20. The template's 480 x 54 replaces that size, while the position
  // given at creation stays.
  EXPECT_EQ(window.right - window.left, 480);
  EXPECT_EQ(window.bottom - window.top, 54);
  POINT corner{window.left, window.top};
  ::ScreenToClient(frame->m_hWnd, &corner);
  EXPECT_EQ(corner.x, 10) << "the place is kept";
  EXPECT_EQ(corner.y, 20);

  EXPECT_EQ(control->GetTitleId(), 25750);
  ASSERT_NE(control->GetIconItem(), nullptr);
  EXPECT_TRUE(control->GetIconItem()->IsVisible());
  EXPECT_EQ(control->GetIconItem()->GetBitmapKey(), zafResourceKey(25720, program, 25720, program));
  const RECT icon = control->GetIconItem()->GetRect();
  EXPECT_EQ(icon.left, 7);
  EXPECT_EQ(icon.top, 4);
  EXPECT_EQ(icon.right - icon.left, 40) << "the bitmap's own size";
  EXPECT_EQ(icon.bottom - icon.top, 40);
  EXPECT_EQ(Text(control->GetTitleItem()), "See the instructions for this line");
  EXPECT_EQ(control->GetTitleItem()->GetRect().left, 55);
  EXPECT_EQ(control->GetTitleItem()->GetRect().top, 5);
  EXPECT_EQ(control->GetTitleItem()->GetRect().right, 470);
  EXPECT_EQ(Text(control->GetLinkItem()), "IRS Publications") << "string 25770";
  const RECT link = control->GetLinkItem()->GetRect();
  EXPECT_EQ(link.right, 460) << "right-aligned";
  // The right edge is fixed and the left one depends on the width of the text, so the left is
  // tested with a bound and not an exact number.
  EXPECT_GT(link.left, 300);
  EXPECT_TRUE(control->GetLinkItem()->GetStyleOrDefault().GetFont().lfUnderline);
  EXPECT_EQ(control->GetFrameItem()->GetColor(), RGB(0, 0, 0));
}

TEST_F(RefIconTest, WithoutHelpOrIconOnlyBackgroundAndFrame) {
  // The three cases look alike on screen but differ on a click. With book2 the title is known and
  // just its icon is missing, so the click still opens it; without a help menu or a known title
  // there is nothing to open.
  struct Case {
    const char* name;
    bool menu;
    const char* topic;
    std::size_t opened;  // titles opened by a click
  } cases[] = {{"no help menu", false, "irspubs", 0}, {"icon not among the resources", true, "book2", 1},
               {"unknown title", true, "nothing", 0}};
  for (const Case& c : cases) {
    help.menu = c.menu;
    // The fake adds to its list from case to case, so it is emptied to count this case's click
    // alone.
    help.titles.clear();
    ASSERT_NO_FATAL_FAILURE(Make(c.topic));
    EXPECT_FALSE(control->GetIconItem()->IsVisible()) << c.name;
    EXPECT_EQ(Text(control->GetTitleItem()), "") << c.name;
    EXPECT_EQ(Text(control->GetLinkItem()), "") << c.name;
    EXPECT_TRUE(control->GetBackgroundItem()->IsVisible()) << c.name;
    EXPECT_EQ(control->GetBackgroundItem()->GetBitmapKey().bitmapId, 25715u) << c.name;
    Mouse(WM_LBUTTONDOWN, 5, 5);
    Mouse(WM_LBUTTONUP, 5, 5);
    EXPECT_EQ(help.titles.size(), c.opened) << c.name;
    control->DestroyWindow();
  }
}

TEST_F(RefIconTest, LightsUpOnlyWhileItsWindowIsActive) {
  ASSERT_NO_FATAL_FAILURE(Make("irspubs"));
  afxFrameWnd* other = new afxFrameWnd;
  ASSERT_TRUE(other->Create(nullptr, "Other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{700, 0, 900, 200}, nullptr));
  ::SetActiveWindow(other->m_hWnd);
  // (30, 20) lies inside the strip, so the inactive window is the one reason for it to stay dark.
  Mouse(WM_MOUSEMOVE, 30, 20);
  EXPECT_FALSE(control->IsHighlighted()) << "another top-level window is active";
  EXPECT_NE(::GetCapture(), control->m_hWnd);
  other->DestroyWindow();

  ::SetActiveWindow(frame->m_hWnd);
  Mouse(WM_MOUSEMOVE, 30, 20);
  EXPECT_TRUE(control->IsHighlighted());
  EXPECT_EQ(::GetCapture(), control->m_hWnd);
  EXPECT_EQ(control->GetFrameItem()->GetColor(), zmmRefIconCtrl::kHoverColour);
  EXPECT_EQ(control->GetLinkItem()->GetStyleOrDefault().GetTextColor(), zmmRefIconCtrl::kLinkHotColour);
  // 600 is beyond the strip's width of 480. In use, such a move arrives because the strip holds
  // the capture; this is how it learns that the pointer has left.
  Mouse(WM_MOUSEMOVE, 600, 20);
  EXPECT_FALSE(control->IsHighlighted()) << "the pointer left the strip";
  EXPECT_NE(::GetCapture(), control->m_hWnd);
  EXPECT_EQ(control->GetFrameItem()->GetColor(), RGB(0, 0, 0));
}

TEST_F(RefIconTest, AClickOpensTheTopicOrPlaysTheClip) {
  ASSERT_NO_FATAL_FAILURE(Make("irspubs", "pub17"));
  Mouse(WM_RBUTTONDOWN, 30, 20);
  EXPECT_EQ(::GetCapture(), control->m_hWnd) << "a right click captures";
  Mouse(WM_LBUTTONUP, 30, 20);
  EXPECT_NE(::GetCapture(), control->m_hWnd);
  // The title is opened first and the topic then looked up in it, which the fake records as
  // target, at sign and title number.
  EXPECT_EQ(help.titles, std::vector<std::uint16_t>{25750});
  EXPECT_EQ(help.topics, std::vector<std::string>{"pub17@25750"});
  EXPECT_TRUE(help.clips.empty());
  control->DestroyWindow();

  help.openTitles = false;
  ASSERT_NO_FATAL_FAILURE(Make("qnabcor", "capital gains"));
  EXPECT_EQ(control->GetMappedTitleId(), 25757);
  EXPECT_EQ(Text(control->GetLinkItem()), "Tax Q&A");
  Mouse(WM_LBUTTONDOWN, 30, 20);
  Mouse(WM_LBUTTONUP, 30, 20);
  // The alias is what gets opened: 25761 was found by name, 25757 is asked for.
  EXPECT_EQ(help.titles.back(), 25757);
  // The one topic is left from the first strip, as the fake's lists were not emptied in between.
  EXPECT_EQ(help.topics.size(), 1u) << "no topic when the title does not open";
  control->DestroyWindow();

  // This name finds 25763, whose alias 25755 leads to the clip and not to a title. The target
  // becomes a file name with .avi added, and openTitles, still false, plays no part.
  ASSERT_NO_FATAL_FAILURE(Make("vidp", "w2clip"));
  Mouse(WM_LBUTTONDOWN, 30, 20);
  Mouse(WM_LBUTTONUP, 30, 20);
  EXPECT_EQ(help.clips, std::vector<std::string>{"w2clip.avi"});
  // The frame owns the clip's window, not the strip that was clicked.
  EXPECT_EQ(help.videoOwner, frame->m_hWnd);
  EXPECT_EQ(help.titles.size(), 2u) << "the video library opens no title";
}

}  // namespace
