// A question page as it looks: a paragraph, a picture and two answer
// buttons laid out in the dialog pane with Back and Next, compared with its
// reference picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "interview/zinTextItems.h"
#include "interviewui/questions/ztrItemControl.h"
#include "interviewui/questions/ztrScreenDialog.h"
#include "platform/wincore/wcwheel.h"
#include "returnmodel/text/ztfObjectItem.h"
#include "returnmodel/text/ztfObjectList.h"
#include "screen_dialog_fixture.h"
#include "tests/support/picture_compare.h"

namespace {

using interviewtest::ScreenDialogTest;

TEST_F(ScreenDialogTest, AQuestionPageLooksAsItsReference) {
  handler.area = RECT{10, 10, 410, 240};
  auto words = std::make_unique<ztfObjectList>();
  zbsStatus status = 0;
  auto text = std::make_unique<ztfTextItem>();
  ASSERT_EQ(text->SetText(zbsString(&status, "Did you receive wages, salaries or tips from an employer in 1998?")), 0);
  words->Add(&status, std::move(text));
  ASSERT_EQ(status, 0);
  zinItemLayout layout;
  layout.placement = 7;
  ASSERT_EQ(screen.AddItem(std::make_unique<zinItem1413>(layout, std::move(words), 12)), 0);
  AddPicture(2);
  AddButton("Yes");
  AddButton("No", 2);
  screen.SetNextFlag(1);
  ASSERT_EQ(Build(), 0);
  Dialog().LayOut(&status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(Dialog().LoadAll(), 0);
  Dialog().ShowAll();
  ::RedrawWindow(pane->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  HBITMAP got = wxCaptureWindow(pane->m_hWnd);
  ASSERT_NE(got, nullptr);
  ExpectLikeReference(got, CALVARIN_BUILD_DIR "/interviewui_question_page.png",
                      CALVARIN_TEST_DATA "/interviewui/question_page.png");
  DeleteObject(got);
}

}  // namespace

namespace {

using interviewtest::ScreenDialogTest;

// The pane's windows that are neither its scroll bar nor one of the page's
// engine buttons, shown ones only, with their places in the pane.
std::vector<std::pair<HWND, RECT>> ShownPageWindows(HWND pane, const std::vector<HWND>& fixed) {
  std::vector<std::pair<HWND, RECT>> shown;
  for (HWND child = ::GetWindow(pane, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
    if (!::IsWindowVisible(child) || std::find(fixed.begin(), fixed.end(), child) != fixed.end()) continue;
    RECT place{};
    ::GetWindowRect(child, &place);
    ::MapWindowPoints(nullptr, pane, reinterpret_cast<POINT*>(&place), 2);
    shown.emplace_back(child, place);
  }
  return shown;
}

// A page taller than the room above its Back and Next scrolls there: a
// scroll bar appears, no window of the page covers the buttons at any
// position, Tab to a question below the room brings it in, and the page
// scrolled half way looks as its reference.
TEST_F(ScreenDialogTest, APageTallerThanItsRoomScrollsAboveItsButtons) {
  handler.area = RECT{10, 10, 410, 440};
  for (int i = 1; i <= 18; ++i) AddButton(("Answer " + std::to_string(i)).c_str());
  screen.SetNextFlag(1);
  ASSERT_EQ(Build(), 0);
  zbsStatus status = 0;
  Dialog().LayOut(&status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(Dialog().LoadAll(), 0);
  Dialog().ShowAll();
  HWND bar = pane->GetScrollBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(::IsWindowVisible(bar));
  HWND next = Dialog().GetNextButton()->m_hWnd;
  HWND back = Dialog().GetBackButton()->m_hWnd;
  RECT buttons{};
  ::GetWindowRect(next, &buttons);
  ::MapWindowPoints(nullptr, pane->m_hWnd, reinterpret_cast<POINT*>(&buttons), 2);
  afxWnd* first = Dialog().GetControl(0)->GetFocusWindow();
  afxWnd* last = Dialog().GetControl(static_cast<std::uint16_t>(Dialog().GetCount() - 1))->GetFocusWindow();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(last, nullptr);
  EXPECT_TRUE(::IsWindowVisible(first->m_hWnd));
  EXPECT_FALSE(::IsWindowVisible(last->m_hWnd)) << "the last answer lies below the room at first";
  for (int position : {0, 37, 10000}) {
    pane->ScrollTo(position);
    for (const auto& [window, place] : ShownPageWindows(pane->m_hWnd, {bar, next, back}))
      EXPECT_LE(place.bottom, buttons.top) << "a window of the page covers the buttons at " << position;
  }
  // The wheel turned toward the user over a question moves the page down
  // three lines a notch, and back up again.
  pane->ScrollTo(0);
  const auto wheel = [&](int delta) {
    ::SendMessage(first->m_hWnd, WM_MOUSEWHEEL,
                  MAKEWPARAM(0, static_cast<WORD>(static_cast<std::int16_t>(delta))), 0);
    return pane->GetScrollPosition();
  };
  const int notch = wheel(-WHEEL_DELTA);
  EXPECT_GT(notch, 0);
  const int further = wheel(-WHEEL_DELTA);  // or the end of the page
  EXPECT_GT(further, notch);
  EXPECT_EQ(wheel(WHEEL_DELTA / 2), further) << "half a notch waits for the other half";
  EXPECT_EQ(wheel(WHEEL_DELTA / 2), std::max(further - notch, 0));
  EXPECT_EQ(wheel(WHEEL_DELTA), 0);
  // Tab from the one before the last moves the page so that the last shows.
  Dialog().GetControl(static_cast<std::uint16_t>(Dialog().GetCount() - 2))->GetFocusWindow()->SetFocus();
  pane->ScrollIntoView(last->m_hWnd);
  EXPECT_TRUE(::IsWindowVisible(last->m_hWnd));
  EXPECT_FALSE(::IsWindowVisible(first->m_hWnd));
  EXPECT_GT(pane->GetScrollPosition(), 0);

  pane->ScrollTo(120);
  ::RedrawWindow(pane->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  HBITMAP got = wxCaptureWindow(pane->m_hWnd);
  ASSERT_NE(got, nullptr);
  ExpectLikeReference(got, CALVARIN_BUILD_DIR "/interviewui_scrolled_question_page.png",
                      CALVARIN_TEST_DATA "/interviewui/scrolled_question_page.png");
  DeleteObject(got);
  // The next page starts without the bar.
  Dialog().Clear();
  EXPECT_FALSE(::IsWindowVisible(bar));

  // A page put up while the pane does not show yet (the step changing)
  // scrolls all the same once it shows.
  ::ShowWindow(pane->m_hWnd, SW_HIDE);
  ASSERT_EQ(Build(), 0);
  Dialog().LayOut(&status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(Dialog().LoadAll(), 0);
  Dialog().ShowAll();
  ::ShowWindow(pane->m_hWnd, SW_SHOW);
  EXPECT_TRUE(::IsWindowVisible(pane->GetScrollBar()));
}

}  // namespace
