// The media window: the MCI window messages and commands over a scripted
// clip on the fake clock, and the shipped tour clip decoded by Qt Multimedia
// on the real clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/winctl/winctl.h"
#include "platform/wingdi/wgfont.h"
#include "platform/winsvc/winsvc.h"
#include "platform/winsvc/wsmediadir.h"
#include "platform/wintest/wtFixture.h"

namespace {

constexpr DWORD kPlayerStyle = 0x5000030F;

// One notification as the owner window received it; value is the lParam, a mode or a position
// depending on message.
struct Notice {
  UINT message;
  LPARAM value;
};

// Gives a test an owner window that records media notifications and a backend that hands out the
// fixture's script. A test fills script before it opens a clip, since the backend copies it at
// that moment.
class MediaWindow : public wtWindowTest {
 protected:
  void SetUp() override {
    wgInstallWindowDCs();
    owner = CreateWindowObject(nullptr, [this](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
      if (message == MCIWNDM_NOTIFYMODE || message == MCIWNDM_NOTIFYPOS) notices.push_back({message, lParam});
      return DefWindowProc(hwnd, message, wParam, lParam);
    });
    MoveWindow(owner, 0, 0, 400, 300, FALSE);
    ShowWindow(owner, SW_SHOW);
    // The earlier backend is kept for TearDown. A path containing "missing" makes the hook answer
    // false, which the window reports as MCIERR_FILE_NOT_FOUND; other paths get a copy of script
    // as it stands at the time of the open.
    previous = wsSetMediaBackend([this](const std::string& path, wsMediaScript* out) {
      opened.push_back(path);
      if (path.find("missing") != std::string::npos) return false;
      *out = script;
      return true;
    });
  }
  void TearDown() override {
    // Destroying the owner has to take its media windows and their devices with it, which the
    // count on the next line checks while the scripted backend is still installed.
    DestroyWindow(owner);
    EXPECT_EQ(wsOpenMediaDevices(), 0u);
    wsSetMediaBackend(std::move(previous));
    wtWindowTest::TearDown();
  }
  // Asks the device directly rather than through the window, so a test can compare the two routes.
  // A failing command is reported as a test failure, but the structure is still returned.
  MCI_STATUS_PARMS Status(MCIDEVICEID device, DWORD item) {
    MCI_STATUS_PARMS status;
    status.dwItem = item;
    EXPECT_EQ(mciSendCommand(device, MCI_STATUS, MCI_WAIT | MCI_STATUS_ITEM, reinterpret_cast<DWORD_PTR>(&status)),
              0u);
    return status;
  }
  // Picks the mode changes out of the mixed notices and keeps their order of arrival. Call Pump
  // first, so that queued notifications have reached the owner.
  std::vector<LPARAM> Modes() const {
    std::vector<LPARAM> modes;
    for (const Notice& n : notices)
      if (n.message == MCIWNDM_NOTIFYMODE) modes.push_back(n.value);
    return modes;
  }
  std::string ErrorText(HWND media) {
    // The starting "x" makes a reply that leaves the buffer untouched differ from one that writes
    // an empty text.
    char text[256] = "x";
    SendMessage(media, MCIWNDM_GETERRORA, sizeof text, reinterpret_cast<LPARAM>(text));
    return text;
  }
  HWND owner = nullptr;
  wsMediaScript script;
  wsMediaBackendHook previous;
  std::vector<std::string> opened;
  std::vector<Notice> notices;
};

TEST_F(MediaWindow, PlaysToTheEndReportingPositionsAndModesToTheOwner) {
  script.length = 1000;
  script.size = SIZE{32, 24};
  // Red from 0 and blue from 500: a capture after 600 ms of play must show blue.
  script.frames = {{0, RGB(255, 0, 0)}, {500, RGB(0, 0, 255)}};
  HWND media = MCIWndCreate(owner, nullptr, kPlayerStyle, "clips/one.avi");
  ASSERT_NE(media, nullptr);
  EXPECT_EQ(GetParent(media), owner);
  EXPECT_EQ(SendMessage(media, MCIWNDM_GETERRORA, 0, 0), 0);
  auto device = static_cast<MCIDEVICEID>(SendMessage(media, MCIWNDM_GETDEVICEID, 0, 0));
  ASSERT_NE(device, 0u);
  EXPECT_EQ(SendMessage(media, MCIWNDM_GETLENGTH, 0, 0), 1000);
  RECT source{};
  EXPECT_EQ(SendMessage(media, MCIWNDM_GETSOURCE, 0, reinterpret_cast<LPARAM>(&source)), 0);
  EXPECT_EQ(source.right, 32);
  EXPECT_EQ(source.bottom, 24);
  EXPECT_EQ(Status(device, MCI_STATUS_MODE).dwReturn, static_cast<DWORD_PTR>(MCI_MODE_STOP));

  // Twice the clip's 32 by 24, so the picture has to be stretched to reach the far corner that is
  // checked below.
  MoveWindow(media, 0, 0, 64, 48, FALSE);
  EXPECT_EQ(SendMessage(media, MCI_PLAY, 0, 0), 0);
  clock.RunFor(600);
  EXPECT_EQ(Status(device, MCI_STATUS_MODE).dwReturn, static_cast<DWORD_PTR>(MCI_MODE_PLAY));
  long position = static_cast<long>(Status(device, MCI_STATUS_POSITION).dwReturn);
  // 50 either way around the 600 ms that the fake clock has run.
  EXPECT_GE(position, 550);
  EXPECT_LE(position, 650);
  // The second frame is the window's picture, stretched over it.
  HBITMAP picture = wxCaptureWindow(media);
  ASSERT_NE(picture, nullptr);
  std::vector<std::uint32_t> pixels(64 * 48);
  GetBitmapBits(picture, static_cast<long>(pixels.size() * 4), pixels.data());
  DeleteObject(picture);
  // A COLORREF keeps blue in its high byte, while these 32-bit pixels keep it in the low one, so
  // RGB(0, 0, 255) reads back as 0x0000FF. The mask drops the top byte, which carries no colour.
  EXPECT_EQ(pixels[0] & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(pixels[64 * 48 - 1] & 0xFFFFFF, 0x0000FFu);

  // Together 1200 ms have now run, past the length of 1000; the position must rest at 1000 and not
  // run on.
  clock.RunFor(600);
  Pump();
  EXPECT_EQ(Status(device, MCI_STATUS_POSITION).dwReturn, 1000u);
  EXPECT_EQ(Modes(), (std::vector<LPARAM>{MCI_MODE_PLAY, MCI_MODE_STOP}));
  int positions = 0;
  long last = 0;
  for (const Notice& n : notices) {
    if (n.message != MCIWNDM_NOTIFYPOS) continue;
    ++positions;
    // Positions may repeat but must not go backwards.
    EXPECT_GE(n.value, last);
    last = n.value;
  }
  EXPECT_GE(positions, 10);
  DestroyWindow(media);
}

TEST_F(MediaWindow, StopPauseAndSeekKeepThePositionAndTheDeviceCommandsMatchTheWindowMessages) {
  script.length = 5000;
  HWND media = MCIWndCreate(owner, nullptr, kPlayerStyle, "clip.avi");
  auto device = static_cast<MCIDEVICEID>(SendMessage(media, MCIWNDM_GETDEVICEID, 0, 0));
  EXPECT_EQ(mciSendCommand(device, MCI_CUE, MCI_WAIT | MCI_DGV_CUE_OUTPUT, 0), 0u);
  EXPECT_EQ(SendMessage(media, MCI_PLAY, 0, 0), 0);
  clock.RunFor(1000);
  EXPECT_EQ(SendMessage(media, MCI_PAUSE, 0, 0), 0);
  EXPECT_EQ(Status(device, MCI_STATUS_MODE).dwReturn, static_cast<DWORD_PTR>(MCI_MODE_PAUSE));
  // A second passes while paused, and the position must still be the 1000 reached before the
  // pause.
  clock.RunFor(1000);
  EXPECT_EQ(Status(device, MCI_STATUS_POSITION).dwReturn, 1000u);
  // The window message carries the target in lParam. Playing on for 500 ms from 3000 gives the
  // 3500 checked below.
  EXPECT_EQ(SendMessage(media, MCI_SEEK, 0, 3000), 0);
  EXPECT_EQ(Status(device, MCI_STATUS_POSITION).dwReturn, 3000u);
  EXPECT_EQ(SendMessage(media, MCI_PLAY, 0, 0), 0);
  clock.RunFor(500);
  // Play was started through the window and is stopped through the device, so both routes must act
  // on the same clip.
  EXPECT_EQ(mciSendCommand(device, MCI_STOP, MCI_WAIT, 0), 0u);
  EXPECT_EQ(Status(device, MCI_STATUS_POSITION).dwReturn, 3500u);
  EXPECT_EQ(mciSendCommand(device, MCI_SEEK, MCI_WAIT | MCI_SEEK_TO_START, 0), 0u);
  EXPECT_EQ(Status(device, MCI_STATUS_POSITION).dwReturn, 0u);
  MCI_SEEK_PARMS seek;
  // Beyond the length of 5000: the seek succeeds and the position is held at the end.
  seek.dwTo = 9000;
  EXPECT_EQ(mciSendCommand(device, MCI_SEEK, MCI_WAIT | MCI_TO, reinterpret_cast<DWORD_PTR>(&seek)), 0u);
  EXPECT_EQ(Status(device, MCI_STATUS_POSITION).dwReturn, 5000u);
  Pump();
  // The cue and the seeks leave no notice; the four entries come from play, pause, play and stop.
  EXPECT_EQ(Modes(), (std::vector<LPARAM>{MCI_MODE_PLAY, MCI_MODE_PAUSE, MCI_MODE_PLAY, MCI_MODE_STOP}));

  // Closing drops the device but keeps the window: the device id reads 0, the old id is refused
  // and a play message answers with an error.
  EXPECT_EQ(SendMessage(media, MCI_CLOSE, 0, 0), 0);
  EXPECT_EQ(SendMessage(media, MCIWNDM_GETDEVICEID, 0, 0), 0);
  EXPECT_EQ(mciSendCommand(device, MCI_PLAY, 0, 0), MCIERR_INVALID_DEVICE_ID);
  EXPECT_NE(SendMessage(media, MCI_PLAY, 0, 0), 0);
  // Opening again through the window gives a new device.
  EXPECT_EQ(SendMessage(media, MCIWNDM_OPENA, 0, reinterpret_cast<LPARAM>("again.avi")), 0);
  // A fresh id keeps a caller that still holds the closed one from reaching the new clip.
  EXPECT_NE(static_cast<MCIDEVICEID>(SendMessage(media, MCIWNDM_GETDEVICEID, 0, 0)), device);
  EXPECT_EQ(opened, (std::vector<std::string>{"clip.avi", "again.avi"}));
  DestroyWindow(media);
}

TEST_F(MediaWindow, AScriptedModeChangeStopsTheClipWhereItIsScripted) {
  script.length = 2000;
  // The scripted stop comes 99 before the end. The 3000 ms run below would pass both points, so
  // resting at 1901 shows that the script decided.
  script.modes = {{1901, MCI_MODE_STOP}};
  HWND media = MCIWndCreate(owner, nullptr, kPlayerStyle, "clip.avi");
  auto device = static_cast<MCIDEVICEID>(SendMessage(media, MCIWNDM_GETDEVICEID, 0, 0));
  SendMessage(media, MCI_PLAY, 0, 0);
  clock.RunFor(3000);
  Pump();
  EXPECT_EQ(Status(device, MCI_STATUS_POSITION).dwReturn, 1901u);
  EXPECT_EQ(Modes(), (std::vector<LPARAM>{MCI_MODE_PLAY, MCI_MODE_STOP}));
  // Nothing runs while the clip does not play.
  EXPECT_EQ(wcTimeToNextTimer(), -1);
  DestroyWindow(media);
}

TEST_F(MediaWindow, ErrorsComeBackAsTheBackendsPlainText) {
  // The window is created even though the open fails, and it keeps the error for the caller to ask
  // for.
  HWND missing = MCIWndCreate(owner, nullptr, kPlayerStyle, "missing.avi");
  ASSERT_NE(missing, nullptr);
  EXPECT_EQ(SendMessage(missing, MCIWNDM_GETERRORA, 0, 0), static_cast<LRESULT>(MCIERR_FILE_NOT_FOUND));
  EXPECT_EQ(SendMessage(missing, MCIWNDM_GETDEVICEID, 0, 0), 0);
  // A short buffer gets as much as fits.
  char shortText[8];
  SendMessage(missing, MCIWNDM_GETERRORA, sizeof shortText, reinterpret_cast<LPARAM>(shortText));
  EXPECT_STREQ(shortText, "The spe");
  SendMessage(missing, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(missing));

  // The percent signs must come back as written; they would be changed if the text were used as a
  // printf format.
  script.openError = "cannot decode %s %n";
  HWND broken = MCIWndCreate(owner, nullptr, kPlayerStyle, "broken.avi");
  EXPECT_EQ(SendMessage(broken, MCIWNDM_GETERRORA, 0, 0), static_cast<LRESULT>(MCIERR_INVALID_FILE));
  EXPECT_EQ(ErrorText(broken), "cannot decode %s %n");

  // The same window is used again: a successful open must clear the earlier error, and playError
  // must show up at play, not at open.
  script.openError.clear();
  script.playError = "the device is busy";
  EXPECT_EQ(SendMessage(broken, MCIWNDM_OPENA, 0, reinterpret_cast<LPARAM>("busy.avi")), 0);
  EXPECT_EQ(SendMessage(broken, MCIWNDM_GETERRORA, 0, 0), 0);
  EXPECT_EQ(SendMessage(broken, MCI_PLAY, 0, 0), static_cast<LRESULT>(MCIERR_HARDWARE));
  EXPECT_EQ(ErrorText(broken), "the device is busy");
  DestroyWindow(broken);
}

// The shipped clip, decoded by Qt Multimedia on the offscreen platform and
// the real clock, bounded by the wait below and the watchdog.
class MediaBackend : public ::testing::Test {
 protected:
  void SetUp() override {
    wgInstallWindowDCs();
    // The media library lies in the build's program folder, not beside
    // this test program.
    wsSetMediaLibraryDirectory(CALVARIN_PROGRAM_DIR);
  }
  void TearDown() override {
    // The watchdog gives an empty text when it has nothing to report.
    std::string problem = watchdog.Check();
    EXPECT_TRUE(problem.empty()) << problem;
    ResetWindowSystem();
  }
  // Dispatches messages until done answers true or the time runs out.
  bool RunUntil(const std::function<bool()>& done, DWORD ms) {
    DWORD end = GetTickCount() + ms;
    while (!done()) {
      // The signed difference stays right when the tick counter wraps: with end at 5 after the
      // wrap and now at 0xFFFFFFF0 it is -21, so the wait goes on. As done is asked first, it gets
      // one try even with a time of 0.
      if (static_cast<std::int32_t>(GetTickCount() - end) >= 0) return false;
      MSG msg;
      if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
      else wcSleep(10);
    }
    return true;
  }
  wtWatchdog watchdog;
};

TEST_F(MediaBackend, TheTourClipOpensShowsItsFirstFrameAndStopsAtItsEnd) {
  std::vector<LPARAM> modes;
  HWND owner = CreateWindowObject(nullptr, [&](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
    if (message == MCIWNDM_NOTIFYMODE) modes.push_back(lParam);
    return DefWindowProc(hwnd, message, wParam, lParam);
  });
  MoveWindow(owner, 0, 0, 400, 300, FALSE);
  ShowWindow(owner, SW_SHOW);
  std::string clip = std::string(CALVARIN_PROGRAM_DIR) + "/MEDIA/tourin/tourin01.avi";
  HWND media = MCIWndCreate(owner, nullptr, kPlayerStyle, clip.c_str());
  ASSERT_NE(media, nullptr);
  char error[256] = "";
  ASSERT_EQ(SendMessage(media, MCIWNDM_GETERRORA, sizeof error, reinterpret_cast<LPARAM>(error)), 0) << error;
  LRESULT length = SendMessage(media, MCIWNDM_GETLENGTH, 0, 0);
  // The clip should last about 15 seconds; a second either way is accepted.
  EXPECT_GE(length, 14000);
  EXPECT_LE(length, 16000);
  MoveWindow(media, 0, 0, 320, 240, FALSE);

  EXPECT_EQ(SendMessage(media, MCI_PLAY, 0, 0), 0);
  auto device = static_cast<MCIDEVICEID>(SendMessage(media, MCIWNDM_GETDEVICEID, 0, 0));
  auto position = [&] {
    MCI_STATUS_PARMS status;
    status.dwItem = MCI_STATUS_POSITION;
    (void)mciSendCommand(device, MCI_STATUS, MCI_STATUS_ITEM, reinterpret_cast<DWORD_PTR>(&status));  // checked by the caller through the value
    return static_cast<long>(status.dwReturn);
  };
  // Looks at one pixel near the left edge at half height, row 120 and column 5. It wants strong
  // blue and little red, so a black frame fails on blue and a white one on red.
  auto notBlank = [&] {
    HBITMAP picture = wxCaptureWindow(media);
    if (!picture) return false;
    std::vector<std::uint32_t> pixels(320 * 240);
    GetBitmapBits(picture, static_cast<long>(pixels.size() * 4), pixels.data());
    DeleteObject(picture);
    // The first slide's blue ground.
    std::uint32_t p = pixels[120 * 320 + 5] & 0xFFFFFF;
    return (p & 0xFF) > 0x60 && ((p >> 16) & 0xFF) < 0x30;
  };
  EXPECT_TRUE(RunUntil(notBlank, 5000)) << "no frame arrived";
  // Jumps to the last second, so that the test need not play the whole clip in real time.
  EXPECT_EQ(SendMessage(media, MCI_SEEK, 0, length - 1000), 0);
  EXPECT_EQ(SendMessage(media, MCI_PLAY, 0, 0), 0);
  // The position is checked along with the mode, so a stop short of the end does not satisfy the
  // wait.
  EXPECT_TRUE(RunUntil([&] { return !modes.empty() && modes.back() == MCI_MODE_STOP && position() >= length - 100; },
                       8000))
      << "the clip did not stop at its end";
  DestroyWindow(media);
  DestroyWindow(owner);
  EXPECT_EQ(wsOpenMediaDevices(), 0u);
}

}  // namespace
