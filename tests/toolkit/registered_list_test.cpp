// The registered list box deletes the row of a form that is gone, and only
// that one.
#include <gtest/gtest.h>

#include "program_fixture.h"
#include "toolkit/zafRegisteredListBox.h"

namespace {

class RegisteredListTest : public toolkittest::ProgramTest {};

TEST_F(RegisteredListTest, AFormRemovedNoticeDeletesItsRow) {
  afxWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, afxRegisterWndClass(0), "P", WS_POPUP | WS_VISIBLE, RECT{0, 0, 200, 200}, nullptr, 0));
  zafRegisteredListBox list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, RECT{0, 0, 150, 150}, parent.m_hWnd));
  EXPECT_EQ(::GetDlgCtrlID(list.m_hWnd), 0);
  // The value 22 is stored on rows 1 and 3, so deleting the first match can be told apart from
  // deleting both matches.
  for (LPARAM data : {11, 22, 33, 22}) {
    auto row = list.SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("row"));
    list.SendMessage(LB_SETITEMDATA, static_cast<WPARAM>(row), data);
  }
  // No row carries 0 as its data, so this notice finds nothing and all four rows must stay.
  list.SendMessage(zafRegisteredListBox::kMsgFormRemoved, 0, 0);
  EXPECT_EQ(list.SendMessage(LB_GETCOUNT), 4);
  list.SendMessage(zafRegisteredListBox::kMsgFormRemoved, 0, 22);
  ASSERT_EQ(list.SendMessage(LB_GETCOUNT), 3);
  // With row 1 gone, 33 moves up from row 2 to row 1 and the second 22 from row 3 to row 2.
  EXPECT_EQ(list.SendMessage(LB_GETITEMDATA, 1), 33);
  EXPECT_EQ(list.SendMessage(LB_GETITEMDATA, 2), 22) << "only the first";
  list.DestroyWindow();
  parent.DestroyWindow();
}

}  // namespace
