/*
 * Checks the state the toolkit's windows share: the colour class of the display, system brushes,
 * pens, fonts and the cursor, the current resource handle, registry values, and the application
 * palette. The shared objects are made by InitSystemMetrics and live as long as some
 * zwdSharedResources object exists, so the tests hold one while they use them. Screen depth,
 * registry file, palette and resource handle outlast a single test, which is why they are put back
 * at the end. The second fixture loads the program's own resources for the palette and the hand
 * cursor.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/afx/afxWinApp.h"
#include "platform/wingdi/wingdi.h"
#include "platform/winres/wrimages.h"
#include "shell/framework/zafDllModule.h"
#include "platform/wintest/wtFixture.h"
#include "tests/support/tempdir.h"
#include "toolkit/status.h"
#include "toolkit/zwdDraw.h"
#include "toolkit/zwdShared.h"

namespace {

class SharedTest : public wtWindowTest {
 protected:
  void SetUp() override { wgInstallWindowDCs(); }
  // The colour depth and the registry file are global settings. Left as a test changed them, they
  // would alter the results of the tests that follow.
  void TearDown() override {
    wgSetScreenColourDepth(32);
    wsSetRegistryFile("");
    wtWindowTest::TearDown();
  }
};

TEST_F(SharedTest, ColourClassFollowsTheDisplaysCapabilities) {
  struct Case {
    int numColors, rasterCaps, paletteSize, bits, expected;
  } cases[] = {
      {-1, 0, 0, 32, 4},             // true colour
      {300, 0, 0, 8, 4},             // more than 256 colours named
      {20, RC_PALETTE, 256, 8, 3},   // a 256-colour palette device
      {20, 0, 0, 8, 3},              // 8 bits without a palette
      {20, RC_PALETTE, 512, 8, 4},   // a larger palette
      {16, 0, 0, 24, 4},             // 24 bits per pixel
      {16, 0, 256, 4, 2},            // a palette size without RC_PALETTE does not count
      {16, 0, 0, 4, 2},              // 16 colours
  };
  // The class follows the largest colour count the display offers: 2 for 16 colours, 3 for 256 and
  // 4 beyond that. For {20, 0, 0, 8} the 8 bits give 256 although 20 colours are named, hence 3.
  // For {16, 0, 256, 4} the palette size is ignored without RC_PALETTE, leaving 16 colours and
  // class 2.
  for (const Case& c : cases)
    EXPECT_EQ(zwdColorClass(c.numColors, c.rasterCaps, c.paletteSize, c.bits), c.expected)
        << c.numColors << " " << c.rasterCaps << " " << c.paletteSize << " " << c.bits;

  zwdSharedResources users;
  wgSetScreenColourDepth(8);
  // The colour class is a stored value, so InitSystemMetrics has to run again after each change of
  // depth before zwdValues shows it.
  InitSystemMetrics();
  EXPECT_EQ(zwdValues().colorClass, 3);
  wgSetScreenColourDepth(4);
  InitSystemMetrics();
  EXPECT_EQ(zwdValues().colorClass, 2);
  wgSetScreenColourDepth(32);
  InitSystemMetrics();
  EXPECT_EQ(zwdValues().colorClass, 4);
  EXPECT_GT(GetScreenDpi().cx, 0);
}

TEST_F(SharedTest, SharedObjectsLiveWhileTheyHaveUsers) {
  auto first = std::make_unique<zwdSharedResources>();
  InitSystemMetrics();
  HBRUSH face = GetBtnFaceBrush();
  ASSERT_NE(face, nullptr);
  LOGBRUSH lb;
  ASSERT_GT(GetObject(face, sizeof lb, &lb), 0);
  EXPECT_EQ(lb.lbColor, GetSysColor(COLOR_BTNFACE));
  ASSERT_NE(GetWindowTextPen(), nullptr);
  EXPECT_NE(GetFlyoverFont(true), GetFlyoverFont(false));

  // Making them again replaces them rather than adding to them.
  int live = wgLiveObjectCount();
  InitSystemMetrics();
  EXPECT_EQ(wgLiveObjectCount(), live);

  auto second = std::make_unique<zwdSharedResources>();
  // The first user made the objects, yet they must outlast it, because the second is still
  // counted. The objects go when the count reaches 0.
  first.reset();
  EXPECT_NE(GetBtnFaceBrush(), nullptr);
  second.reset();
  EXPECT_EQ(zwdSharedResources::UserCount(), 0);
  EXPECT_EQ(GetBtnFaceBrush(), nullptr);
  EXPECT_EQ(GetBtnShadowBrush(), nullptr);
  EXPECT_EQ(GetWindowTextPen(), nullptr);
  // The old handle no longer names an object, which proves the brush was really deleted and not
  // merely forgotten by the getter.
  EXPECT_EQ(GetObjectType(face), 0u);
}

TEST_F(SharedTest, WorkAreaAndWindowHelpers) {
  RECT area{};
  GetWorkArea(&area);
  SIZE screen = GetScreenSize();
  EXPECT_EQ(area.left, 0);
  EXPECT_GT(area.right, 0);
  EXPECT_LE(area.right, screen.cx);
  EXPECT_LE(area.bottom, screen.cy);
  EXPECT_EQ(GetWindowsVersionKind(), 4);

  // Without a cursor there is no size.
  SetCursor(nullptr);
  SIZE none = GetCursorSize();
  EXPECT_EQ(none.cx, 0);
  EXPECT_EQ(none.cy, 0);
  SetCursor(LoadCursor(nullptr, IDC_ARROW));
  SIZE arrow = GetCursorSize();
  EXPECT_EQ(arrow.cx, 32);
  EXPECT_EQ(arrow.cy, 32);
}

TEST_F(SharedTest, ResourceModuleGuardRestoresTheHandle) {
  HINSTANCE before = afxGetResourceHandle();
  HINSTANCE other = reinterpret_cast<HINSTANCE>(&before);  // never followed by the guard
  {
    // The former handle returns when the guard goes out of scope, so the braces decide how long
    // the other module is in force.
    zwdResourceModuleGuard guard(other);
    EXPECT_EQ(afxGetResourceHandle(), other);
    {
      zafDllModule empty(static_cast<HINSTANCE>(nullptr));
      // A module object without a module leaves the handle alone.
      zwdResourceModuleGuard inner(empty);
      EXPECT_EQ(afxGetResourceHandle(), other);
    }
  }
  EXPECT_EQ(afxGetResourceHandle(), before);
}

TEST_F(SharedTest, RegistryValuesOpenKeyByKey) {
  testsupport::TempDir dir;
  std::string path = dir.path() + "/registry.ini";
  // The stream is a temporary that is closed at the end of this statement, so the file is complete
  // on disk before it is named as the registry.
  std::ofstream(path) << "[HKEY_LOCAL_MACHINE\\Software\\Maker\\Books]\n"
                         "Server=books.example\n"
                         "@=default\n"
                         "Long="
                      << std::string(256, 'x') << "\nFits=" << std::string(255, 'y') << "\n";
  wsSetRegistryFile(path);
  struct Case {
    const char* path;
    const char* value;
    zbsStatus status;
    int read;
    const char* text;
  } cases[] = {
      {"Software\\Maker\\Books", "Server", 0, 1, "books.example"},
      {"Software\\Maker\\Books\\", "Server", 0, 1, "books.example"},  // trailing backslash
      {"Software\\Maker\\Books", nullptr, 0, 1, "default"},
      {"Software\\Maker\\Books", "Missing", 0, 0, ""},
      {"Software\\Maker\\Books", "Long", 0, 0, ""},  // does not fit 256 bytes
      {"", "Server", zbs::kBadArgument, 0, ""},
      {"Software\\Nobody\\Books", "Server", zbs::kBadArgument, 0, ""},
  };
  // Open answers for the key and Read for the value: a missing value under an existing key opens
  // with status 0 and then reads 0. An empty path or an unknown key already fails in Open, and
  // Read after that must still answer 0.
  for (const Case& c : cases) {
    zwdRegistryValue value;
    EXPECT_EQ(value.Open(HKEY_LOCAL_MACHINE, c.path, c.value), c.status) << c.path;
    EXPECT_EQ(value.Read(), c.read) << c.path << " " << (c.value ? c.value : "@");
    // EXPECT_STREQ treats a null pointer and an empty text as different, so a null result is
    // turned into "" first.
    EXPECT_STREQ(value.GetText() ? value.GetText() : "", c.text) << c.path;
  }
  // The upper limit of the length: 255 characters and the terminator fill the 256 bytes exactly,
  // while the 256 characters of "Long" would need 257. The length reported leaves the terminator
  // out.
  zwdRegistryValue fits;
  ASSERT_EQ(fits.Open(HKEY_LOCAL_MACHINE, "Software\\Maker\\Books", "Fits"), 0);
  EXPECT_EQ(fits.Read(), 1);
  EXPECT_EQ(fits.GetLength(), 255u);
}

TEST_F(SharedTest, ZoomFramePaintsItsColour) {
  afxWnd frame;
  ASSERT_TRUE(frame.CreateEx(0, nullptr, "Frame", WS_OVERLAPPEDWINDOW, RECT{0, 0, 300, 200}, nullptr, 0));
  HWND parent = frame.GetSafeHwnd();
  zbsStatus status = 0;
  // A constructor has no return value, so success is reported through status, which must be
  // checked before the window is used.
  zwdZoomFrameWindow zoom(&status, 10, 10, 120, 80, parent, "Zoom", RGB(0, 128, 0), nullptr);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(GetDlgCtrlID(zoom.GetSafeHwnd()), 1);
  EXPECT_TRUE(GetWindowLongPtr(zoom.GetSafeHwnd(), GWL_EXSTYLE) & WS_EX_DLGMODALFRAME);
  HDC dc = GetDC(zoom.GetSafeHwnd());
  ASSERT_NE(dc, nullptr);
  // The window paints into the device context passed as the first parameter and answers non-zero
  // to say the background is done. The pixel is then read back from that same context.
  EXPECT_TRUE(SendMessage(zoom.GetSafeHwnd(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0));
  EXPECT_EQ(GetPixel(dc, 5, 5), RGB(0, 128, 0));
  ReleaseDC(zoom.GetSafeHwnd(), dc);
  zoom.DestroyWindow();
  frame.DestroyWindow();
}

}  // namespace

namespace {

class ProgramResourcesTest : public wtWindowTest {
 protected:
  void SetUp() override {
    module = LoadResourceModule(CALVARIN_BUILD_DIR "/resources/program.res");
    ASSERT_NE(module, nullptr);
  }
  // This also runs when the assertion in SetUp failed, hence the test for a null module. The
  // palette belongs to the application as a whole and would otherwise carry over into the next
  // test.
  void TearDown() override {
    zwdApp::SetPalette(nullptr);
    if (module) FreeResourceModule(module);
    wtWindowTest::TearDown();
  }
  HINSTANCE module = nullptr;
};

TEST_F(ProgramResourcesTest, ThePaletteAndTheHandCursorComeFromTheProgram) {
  afxWinApp app;
  app.m_instance = module;
  afxSetResourceHandle(module);
  // Without an application palette the shared one is made from bitmap 5600
  // and installed as the application's.
  zwdApp::SetPalette(nullptr);
  zwdPaletteHolder holder;
  HPALETTE palette = holder.GetPalette();
  ASSERT_NE(palette, nullptr);
  EXPECT_EQ(palette, zwdApp::GetPaletteHandle());
  EXPECT_EQ(zwdApp::GetPalette()->GetEntryCount(), 256);
  // The high byte 0x02 is the palette-relative mark of a COLORREF. The first entry is therefore
  // black and the last one white.
  EXPECT_EQ(zwdApp::GetPalette()->GetEntryColor(0), 0x02000000u);
  EXPECT_EQ(zwdApp::GetPalette()->GetEntryColor(255), 0x02FFFFFFu);
  EXPECT_EQ(holder.GetPalette(), palette);  // kept, not made again

  {
    // The shared cursor is asked for while a user of the shared resources exists. The block ends
    // that user before the resource handle is cleared.
    zwdSharedResources users;
    HCURSOR hand = GetSharedCursor();
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(GetSharedCursor(), hand);
    SIZE size{};
    POINT hot{};
    bool cursor = false;
    ASSERT_TRUE(wgGetIconInfo(wgIconOfCursor(hand), &size, &hot, &cursor));
    EXPECT_EQ(hot.x, 10);
    EXPECT_EQ(hot.y, 1);
  }
  // The handle is global and TearDown frees the module, so it must be cleared here or it would go
  // on naming a freed module.
  afxSetResourceHandle(nullptr);
}

}  // namespace
