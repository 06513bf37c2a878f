// Form 1040's page in a form window: whatever the field editor passes over
// and the parts of the window painted on their own give the same pixels as
// the page painted whole.
#include <gtest/gtest.h>

#include <string>

#include "formviews/zweFormEditor.h"
#include "formviews/zweFormView.h"
#include "platform/winctl/winctl.h"
#include "tests/support/formview_fixture.h"

namespace formviewtest {
namespace {

class RepaintTest : public FormWindowTest {
 protected:
  // The window's picture as the screen shows it, with its child windows.
  static std::vector<std::uint32_t> Picture(HWND hwnd, int* w, int* h, const char* png) {
    HBITMAP shot = wxCaptureWindow(hwnd);
    EXPECT_NE(shot, nullptr);
    if (!shot) return {};
    EXPECT_TRUE(wgSaveBitmapPng(shot, (std::string(CALVARIN_BUILD_DIR "/") + png).c_str()));
    bool mono = false;
    const std::uint32_t* px = wgBitmapPixels(shot, w, h, &mono);
    std::vector<std::uint32_t> out(px, px + static_cast<std::size_t>(*w) * *h);
    ::DeleteObject(shot);
    return out;
  }
  static void ExpectSame(const std::vector<std::uint32_t>& got, const std::vector<std::uint32_t>& whole, int w,
                         const char* what) {
    ASSERT_EQ(got.size(), whole.size());
    std::size_t differ = 0, first = 0;
    for (std::size_t i = 0; i < got.size(); ++i)
      if ((got[i] & 0xFFFFFF) != (whole[i] & 0xFFFFFF) && differ++ == 0) first = i;
    EXPECT_EQ(differ, 0u) << what << ": first at (" << first % w << ", " << first / w << ")";
  }
  static void RepaintWhole(HWND hwnd) {
    ::InvalidateRect(hwnd, nullptr, 1);
    ::UpdateWindow(hwnd);
  }
};

TEST_F(RepaintTest, TheEditorsWayAndPartialPaintsLeaveThePageAsAWholePaint) {
  zweFormView* view = Open(form, RECT{0, 0, 760, 560});
  HWND hwnd = view->GetSafeHwnd();
  // Every field of the page in turn, each with its editor: names, address,
  // filing status, exemptions, the dependents table and the amounts.
  int visited = 0;
  for (std::uint16_t field = 1; field < 400; ++field) {
    if (view->SelectFieldAt(field, 0, false, false) != 0) continue;
    ++visited;
    Pump();
  }
  ASSERT_GT(visited, 40);
  int w = 0, h = 0;
  const std::vector<std::uint32_t> passed = Picture(hwnd, &w, &h, "formviews_repaint_passed.png");
  RepaintWhole(hwnd);
  const std::vector<std::uint32_t> whole = Picture(hwnd, &w, &h, "formviews_repaint_whole.png");
  ExpectSame(passed, whole, w, "after the editor's way");

  // Strips and tiles of the client area painted on their own.
  RECT client{};
  ::GetClientRect(hwnd, &client);
  const RECT parts[] = {{0, 0, client.right, 37},       {0, 37, client.right, 90},   {0, 90, 131, client.bottom},
                        {131, 90, 317, 203},            {131, 203, 317, client.bottom}, {317, 90, client.right, 151},
                        {317, 151, client.right, client.bottom}};
  for (const RECT& part : parts) {
    ::InvalidateRect(hwnd, &part, 1);
    ::UpdateWindow(hwnd);
  }
  ExpectSame(Picture(hwnd, &w, &h, "formviews_repaint_parts.png"), whole, w, "painted by parts");
}

}  // namespace
}  // namespace formviewtest
