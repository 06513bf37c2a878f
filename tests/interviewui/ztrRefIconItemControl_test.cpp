// The reference-icon item of a question page: a strip (id 0xFFFF, a tab
// stop) in the dialog pane made from the item's "title: topic" and title
// line, and nothing for an item without a reference.
#include <gtest/gtest.h>

#include <memory>

#include "interview/zinTextItems.h"
#include "interviewui/view/zmmRefIconCtrl.h"
#include "interviewui/questions/ztrRefIconItemControl.h"
#include "tests/interviewui/screen_dialog_fixture.h"

namespace {

using interviewtest::ScreenDialogTest;

class RefIconItemTest : public ScreenDialogTest {
 protected:
  zinItem1411* AddReference(const char* first, const char* second) {
    auto item = std::make_unique<zinItem1411>();
    zinItem1411* made = item.get();
    EXPECT_EQ(item->SetTexts(first, second), 0);
    EXPECT_EQ(screen.AddItem(std::move(item)), 0);
    return made;
  }
};

TEST_F(RefIconItemTest, AReferenceMakesAStripAndNoneWithoutOne) {
  AddReference("irspubs : pub17", "Publication 17 explains the wages you report");
  AddReference("", "no reference");
  ASSERT_EQ(Build(), 0);
  ASSERT_EQ(Dialog().GetCount(), 2);
  auto* first = dynamic_cast<ztrRefIconItemControl*>(Dialog().GetControl(0));
  auto* second = dynamic_cast<ztrRefIconItemControl*>(Dialog().GetControl(1));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  auto* strip = dynamic_cast<zmmRefIconCtrl*>(first->GetWindow());
  ASSERT_NE(strip, nullptr);
  EXPECT_EQ(::GetParent(strip->m_hWnd), pane->m_hWnd);
  EXPECT_EQ(strip->GetDlgCtrlID(), 0xFFFF);
  EXPECT_EQ(static_cast<std::uint32_t>(::GetWindowLongPtr(strip->m_hWnd, GWL_STYLE)) & 0x40030000u, 0x40030000u);
  EXPECT_EQ(strip->GetTargetText(), "pub17");
  EXPECT_EQ(first->GetFocusWindow(), nullptr) << "no focus window";
  EXPECT_EQ(first->OwnsWindow(strip), strip);
  zbsStatus status = 0;
  std::uint16_t width = 0, height = 0;
  first->GetExtent(&status, &width, &height);
  EXPECT_EQ(width, 480 + 6);
  EXPECT_EQ(height, 54 + 6);
  EXPECT_EQ(second->GetWindow(), nullptr);
}

}  // namespace
