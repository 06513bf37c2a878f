// The outline tree: items by depth and images from a strip.
#include "toolkit/zwdTreeCtrl.h"

#include <gtest/gtest.h>

#include "tests/toolkit/windows_fixture.h"

namespace toolkittest {
namespace {

// Fills zwdTreeCtrl windows under a main window and reads the items back through the control. One
// test checks how a depth number picks the parent among the items already inserted, the other how
// image numbers outside the strip are replaced. In both the insertion order is part of the input,
// since an item's place or images can depend on the ones before it.
class TreeTest : public WindowsTest {
 protected:
  void SetUp() override {
    WindowsTest::SetUp();
    // This must follow the base SetUp, which makes the program's module the resource module; the
    // image strip is taken from the tests' module.
    afxSetResourceHandle(Module());
    MakeMain();
    wxRegisterControls();
  }
};

TEST_F(TreeTest, DepthsBuildTheOutline) {
  zwdTreeCtrl tree(0, 0);
  ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 200, 200}, app.m_pMainWnd, 5));
  EXPECT_EQ(tree.GetStyle() & 0x37u, 0x37u) << "buttons, lines, lines at root, no drag, selection shown";
  struct Row {
    int depth;
    int parentRow;  // -1: top level
  };
  const Row rows[] = {{0, -1}, {1, 0}, {2, 1}, {1, 0}, {0, -1}, {3, 4}};  // a jump to 3 lands one below
  std::vector<HTREEITEM> items;
  for (const Row& r : rows) {
    // The row number travels as item data, so items[3] must later give back 3.
    HTREEITEM item = tree.InsertItemAtLevel(r.depth, "item", 0, 0, false, static_cast<LPARAM>(items.size()));
    ASSERT_NE(item, nullptr) << items.size();
    EXPECT_EQ(tree.GetParentItem(item), r.parentRow < 0 ? nullptr : items[static_cast<std::size_t>(r.parentRow)])
        << items.size();
    items.push_back(item);
  }
  EXPECT_EQ(tree.GetDepth(items[2]), 2);
  EXPECT_EQ(tree.GetDepth(items[5]), 1);
  EXPECT_EQ(tree.GetItemData(items[3]), 3);
  EXPECT_TRUE(tree.SelectItem(items[2]));
  EXPECT_EQ(tree.GetSelectedItem(), items[2]);
  tree.DestroyWindow();

  zwdTreeCtrl empty(0, 0);
  ASSERT_TRUE(empty.Create(WS_CHILD, RECT{0, 0, 10, 10}, app.m_pMainWnd, 6));
  EXPECT_EQ(empty.InsertItemAtLevel(1, "orphan", 0, 0, false, 0), nullptr) << "no item to hang it under";
  empty.DestroyWindow();
}

TEST_F(TreeTest, ImagesPastTheStripRepeatThePreviousOnes) {
  zwdTreeCtrl tree(25805, 10);  // a 100-pixel strip: ten images
  ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 200, 200}, app.m_pMainWnd, 5));
  EXPECT_EQ(tree.GetImageCount(), 10);
  struct Case {
    int image, selected;
    int wantImage, wantSelected;
  };
  // The two images are remembered separately from case to case, so the order matters. Valid
  // numbers are 0 to 9: 15 and -1 leave 3 and 4 in place, then 9 is taken while 10 falls back to
  // 4, and last -1 falls back to 9 while 0 is taken.
  const Case cases[] = {{3, 4, 3, 4}, {15, -1, 3, 4}, {9, 10, 9, 4}, {-1, 0, 9, 0}};
  for (const Case& c : cases) {
    HTREEITEM item = tree.InsertItemAtLevel(0, "i", c.image, c.selected, true, 0);
    TVITEM tv;
    tv.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_STATE | TVIF_HANDLE;
    tv.hItem = item;
    tv.stateMask = 0xFFFF;
    ASSERT_TRUE(tree.SendMessage(TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&tv)));
    EXPECT_EQ(tv.iImage, c.wantImage) << c.image;
    EXPECT_EQ(tv.iSelectedImage, c.wantSelected) << c.selected;
    EXPECT_EQ(tv.state & TVIS_EXPANDED, 0u) << "collapsed";
  }
  tree.DestroyWindow();
}

}  // namespace
}  // namespace toolkittest
