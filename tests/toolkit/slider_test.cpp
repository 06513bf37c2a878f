// The bitmap slider, the colour-cube table and the small window helpers.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/afx/afxCtrl.h"
#include "tests/toolkit/toolkit_fixture.h"
#include "toolkit/status.h"
#include "toolkit/zwdSlider.h"

namespace {

// Hears the slider's WM_HSCROLL.
class Owner : public afxWnd {
  // The map entry below sends WM_HSCROLL to OnHScroll; without it the message would go to the
  // default handling and scrolls would stay empty.
  AFX_DECLARE_MESSAGE_MAP()
 public:
  struct Scroll {
    UINT code, position;
    HWND from;
  };
  std::vector<Scroll> scrolls;
  void OnHScroll(UINT code, UINT position, HWND from) { scrolls.push_back({code, position, from}); }
};
AFX_BEGIN_MESSAGE_MAP(Owner, afxWnd)
AFX_ON_WM_HSCROLL()
AFX_END_MESSAGE_MAP()

class SliderTest : public toolkittest::ToolkitTest {
 protected:
  // A fatal failure in SetUp makes gtest skip the test body but still run TearDown, so TearDown
  // has to cope with windows that were not made.
  void SetUp() override {
    ToolkitTest::SetUp();
    ASSERT_NE(Module(), nullptr);
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "Owner", WS_POPUP | WS_VISIBLE, RECT{0, 0, 200, 50}, nullptr, 0));
    // Units of 4, margins 2 and 3, the 8 x 12 thumb 2 down: range 100 - 3 - 2 - 8.
    const zwdSlider::Layout layout{25830, 4, 2, 3, 2, 8, 12};
    ASSERT_EQ(slider.Create(WS_VISIBLE, RECT{10, 10, 110, 26}, layout, &owner, 3, Module()), 0);
  }
  // The slider goes before its owner, because it is the owner's child window and reports to it.
  void TearDown() override {
    slider.DestroyWindow();
    owner.DestroyWindow();
    ToolkitTest::TearDown();
  }
  // The fixed y of 5 lies within the thumb's rows, 2 to 14, so x alone decides whether a press
  // hits the thumb.
  void Mouse(UINT message, int x) { slider.SendMessage(message, 0, MAKELPARAM(x, 5)); }
  // The picture holds palette indices, so its pixels are compared with CubeIndex values and not
  // with RGB colours.
  int PictureIndex(int x, int y) { return *slider.GetPicture()->PixelAt(x, y); }

  Owner owner;
  zwdSlider slider;
};

TEST_F(SliderTest, PositionsAreClampedToTheTrack) {
  EXPECT_EQ(slider.GetThumbPos(), 2);
  struct Case {
    int position, thumb;
  };
  // SetPos counts from the start of the track, while GetThumbPos includes the left margin of 2: 40
  // gives 42. The range ends at 87, so 1000 is cut to 87 and gives 89, and -5 is raised to 0 and
  // gives 2.
  for (const Case& c : {Case{0, 2}, Case{40, 42}, Case{87, 89}, Case{1000, 89}, Case{-5, 2}}) {
    slider.SetPos(c.position, true);
    EXPECT_EQ(slider.GetThumbPos(), c.thumb) << c.position;
  }
  // The thumb and, near the right end, the cap's red edge over its right side.
  slider.SetPos(87, true);
  const int blue = toolkittest::CubeIndex(0, 0, 255), red = toolkittest::CubeIndex(255, 0, 0);
  // With the thumb at 89, (89, 2) is its top left pixel, while (94, 9) is inside its 8 pixels but
  // covered by the cap.
  EXPECT_EQ(PictureIndex(89, 2), blue);
  EXPECT_EQ(PictureIndex(94, 9), red);
  EXPECT_NE(PictureIndex(5, 2), blue);  // the thumb's old place shows the track again
  // A new width puts the thumb back at the start. Merely clamping the old position would give 60 -
  // 3 - 2 - 8 = 47, so a thumb at 49.
  ASSERT_EQ(slider.SetWidth(60), 0);
  EXPECT_EQ(slider.GetPicture()->GetWidth(), 60);
  EXPECT_EQ(slider.GetThumbPos(), 2);
}

TEST_F(SliderTest, DraggingTheThumbReportsItsPositionToTheOwner) {
  // The thumb covers 2 .. 10: its edges start no drag.
  for (int edge : {2, 10}) {
    Mouse(WM_LBUTTONDOWN, edge);
    EXPECT_FALSE(slider.IsDragging()) << edge;
  }
  Mouse(WM_MOUSEMOVE, 50);
  EXPECT_TRUE(owner.scrolls.empty());

  // The press is 4 pixels right of the thumb's left edge, and the drag keeps that distance.
  Mouse(WM_LBUTTONDOWN, 6);
  ASSERT_TRUE(slider.IsDragging());
  EXPECT_EQ(GetCapture(), slider.GetSafeHwnd());
  Mouse(WM_MOUSEMOVE, 50);
  Mouse(WM_MOUSEMOVE, 200);
  Mouse(WM_MOUSEMOVE, 0);
  Mouse(WM_LBUTTONUP, 0);
  EXPECT_FALSE(slider.IsDragging());
  EXPECT_EQ(GetCapture(), nullptr);
  ASSERT_EQ(owner.scrolls.size(), 3u);
  std::vector<UINT> positions;
  for (const auto& s : owner.scrolls) {
    EXPECT_EQ(s.code, static_cast<UINT>(SB_THUMBPOSITION));
    EXPECT_EQ(s.from, slider.GetSafeHwnd());
    positions.push_back(s.position);
  }
  // Pointer 50 gives 50 - 4 = 46, 200 stops at 89 and 0 stops at 2. These are thumb positions with
  // the margin included, and the release adds no fourth report.
  EXPECT_EQ(positions, (std::vector<UINT>{46, 89, 2}));
}

TEST_F(SliderTest, ColourTablesNeedTheirWholeCount) {
  HINSTANCE program = LoadResourceModule(CALVARIN_BUILD_DIR "/resources/program.res");
  ASSERT_NE(program, nullptr);
  zbsStatus status = 0;
  zwdColorIndexTable table(&status, program);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(table.GetEntries().size(), 4096u);
  // The palette belongs to the application, not to the table, so it is loaded before its handle is
  // fetched and the table's indices are looked up in it.
  ASSERT_EQ(zwdApp::LoadPalette(5600, program), 0);
  HPALETTE palette = zwdApp::GetPaletteHandle();
  for (COLORREF colour : {RGB(0, 0, 0), RGB(255, 255, 255), RGB(255, 0, 0), RGB(0, 0, 255)}) {
    PALETTEENTRY entry{};
    ASSERT_EQ(GetPaletteEntries(palette, table.Lookup(colour), 1, &entry), 1u);
    EXPECT_EQ(RGB(entry.peRed, entry.peGreen, entry.peBlue), colour);
  }
  FreeResourceModule(program);

  struct Case {
    std::uint16_t id;
    zbsStatus status;
  };
  // A record that is there but unusable and a record that is missing give different statuses; in
  // both cases the table stays empty.
  for (const Case& c : {Case{8001, zwd::kBadImage}, Case{8002, zwd::kBadImage}, Case{8009, zbs::kRecordNotFound}}) {
    zbsStatus got = 0;
    zwdColorIndexTable bad(&got, Module(), c.id);
    EXPECT_EQ(got, c.status) << c.id;
    EXPECT_TRUE(bad.GetEntries().empty());
  }
}

TEST_F(SliderTest, ButtonGroupsOwnTheirButtonsAndHelpersMoveWindows) {
  auto group = std::make_unique<zwdButtonGroup>();
  EXPECT_EQ(group->AddButton(nullptr), zwd::kBadImage);
  auto button = std::make_unique<afxButton>();
  wxRegisterControls();
  ASSERT_TRUE(button->CreateEx(0, "BUTTON", "OK", WS_CHILD | WS_VISIBLE, RECT{0, 30, 40, 45}, owner, 20));
  // The handle is kept now because the move below leaves button null.
  HWND made = button->GetSafeHwnd();
  ASSERT_EQ(group->AddButton(std::move(button)), 0);
  EXPECT_EQ(group->GetCount(), 1u);
  // Painting what is pending first means the update region found below comes from the move.
  owner.UpdateWindow();
  MoveWindowAndInvalidate(made, RECT{50, 30, 90, 45}, true);
  RECT r{};
  GetWindowRect(made, &r);
  EXPECT_EQ(r.right - r.left, 40);
  RECT update{};
  EXPECT_TRUE(GetUpdateRect(owner, &update, FALSE));
  EXPECT_EQ(ModifyWindowStyle(made, 0, WS_DISABLED, 0), 1);
  EXPECT_TRUE(GetWindowLongPtr(made, GWL_STYLE) & WS_DISABLED);
  // Deleting the group deletes the button it took over, and that destroys the button's window.
  group.reset();
  EXPECT_FALSE(IsWindow(made));
}

}  // namespace
