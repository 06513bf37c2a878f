// A question page as it looks: a paragraph, a picture and two answer
// buttons laid out in the dialog pane with Back and Next, compared with its
// reference picture.
#include <gtest/gtest.h>

#include <memory>

#include "interview/zinTextItems.h"
#include "interviewui/questions/ztrScreenDialog.h"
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
