// The video window, the screen video window and the video dialog over a
// scripted media backend on the fake clock: the still, Play, Pause and Stop,
// the position bar, menu choices, See Also, the mnemonics and the errors.
#include "help/view/zmvVideoWindow.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "help/content/status.h"
#include "help/viewer/zhpInstall.h"
#include "help/view/zmvVideoDialog.h"
#include "interviewui/resources/ztrHelpServices.h"
#include "platform/afx/afxFrame.h"
#include "platform/afx/afxWinApp.h"
#include "platform/winctl/winctl.h"
#include "platform/wingdi/wgfont.h"
#include "platform/winres/winres.h"
#include "platform/winsvc/winsvc.h"
#include "platform/wintest/wtFixture.h"
#include "tests/support/golden.h"
#include "tests/support/tempdir.h"
#include "toolkit/zafResourceCache.h"
#include "toolkit/zwdPicture.h"
#include "toolkit/zwdSlider.h"

namespace {

// A still picture from the program's own media folder. AddClip copies it next to the made-up
// clips, so tests can compare what a window shows with the pixels of this file.
const std::string kStill = std::string(CALVARIN_PROGRAM_DIR) + "/MEDIA/tourin/tourin01.BMP";

// Help services that record instead of opening anything. The name "vidlib" resolves to title 25755
// and other names to 0, and each topic asked for is kept as "topic@title", so a test can check the
// lookup and the opening in one string.
struct RecordedHelp : ztrHelpServices {
  std::uint16_t FindHelpTitleByName(const char* name) override { return std::string(name) == "vidlib" ? 25755 : 0; }
  int OpenHelpTopic(const char* topic, std::uint16_t title, int) override {
    topics.push_back(std::string(topic) + "@" + std::to_string(title));
    return 1;
  }
  void* LockHelpData() override { return nullptr; }
  void UnlockHelpData() override {}
  std::uint16_t MapTitleAlias(std::uint16_t id) override { return id; }
  std::uint16_t MapTitleId(std::uint16_t id) override { return id; }
  int OpenTitle(std::uint16_t, HWND, int) override { return 1; }
  std::vector<std::string> topics;
};

// Runs the video windows against a media folder in a temporary directory and a backend that hands
// out `script`. No clip is decoded, and time passes when a test runs the fake clock. A test may
// change `script` up to the moment a clip is opened.
class VideoTest : public wtWindowTest {
 protected:
  void SetUp() override {
    wgInstallWindowDCs();
    wxRegisterControls();
    // The module has to be loaded before the next two steps: the palette is read out of it, and it
    // becomes the place where resources are looked up.
    program = LoadResourceModule(CALVARIN_PROGRAM_RES);
    ASSERT_NE(program, nullptr);
    afxSetResourceHandle(program);
    ASSERT_EQ(zwdApp::LoadPalette(5600, program), 0);
    media = dir.path() + "/MEDIA";
    AddClip("tourin", "tourin01");
    AddClip("menu01", "menu01");
    AddClip("ch01", "ch01");
    AddClip("ch02", "ch02");
    zmvVideoWindow::SetMediaPath(media);
    // The hook notes the bare file name of each clip opened and copies `script` at that moment.
    // Changes a test makes to `script` after Play therefore do not reach a device that is already
    // open. The hook it replaces is kept for TearDown.
    previousBackend = wsSetMediaBackend([this](const std::string& path, wsMediaScript* out) {
      opened.push_back(std::filesystem::path(path).filename().string());
      *out = script;
      return true;
    });
    script.length = 5000;
    ztrHelpServices::Install(&help);
    frame = new afxFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, "Video", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 700, 500}, nullptr));
  }
  // The frame goes first and takes its child windows with it while the backend, palette and
  // resource module are still there. The cache is emptied before the module is freed, so that
  // unused entries do not outlive it.
  void TearDown() override {
    if (frame) frame->DestroyWindow();
    ztrHelpServices::Install(nullptr);
    // The installed hook captures this fixture, so it has to be replaced before the fixture is
    // destroyed.
    wsSetMediaBackend(std::move(previousBackend));
    zmvVideoWindow::SetMediaPath("");
    zafGetResourceCache().DropUnused();
    zwdApp::SetPalette(nullptr);
    afxSetResourceHandle(nullptr);
    if (program) FreeResourceModule(program);
    wtWindowTest::TearDown();
  }
  // Writes a clip file with dummy contents and, unless `still` is false, its picture beside it.
  // The folder passed is the clip's name cut to six characters: tourin01 goes in tourin, nostill1
  // in nostil, and ch01 is short enough to stay whole. A name can be added with its still once per
  // test, because copy_file throws when the target exists.
  void AddClip(const std::string& folder, const std::string& name, bool still = true) {
    std::filesystem::create_directories(media + "/" + folder);
    std::ofstream(media + "/" + folder + "/" + name + ".avi") << "clip";
    if (still) std::filesystem::copy_file(kStill, media + "/" + folder + "/" + name + ".BMP");
  }
  // A video window of the kind in the frame, loaded with the descriptor.
  template <class Window = zmvVideoWindow>
  Window* Make(const char* descriptor, zbsStatus expected = 0) {
    auto* window = new Window(frame->m_hWnd);
    // `owned` deletes the window object of the previous Make here, so a pointer kept from an
    // earlier call is dangling afterwards.
    owned.reset(window);
    EXPECT_EQ(window->Create(frame->m_hWnd, 6, 6, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0xFFFF), 0);
    // A status other than the expected one fails the test but does not end Make; the window is
    // returned even when the clip was refused, so the caller can still destroy it.
    EXPECT_EQ(window->LoadClip(descriptor), expected);
    window->ShowWindow(SW_SHOW);
    Pump();
    return window;
  }
  bool Enabled(zmvVideoWindow* w, UINT id) { return ::IsWindowEnabled(w->GetButton(id)->m_hWnd) != 0; }
  // The enabled states as digits in the order Play, Pause, Stop: "100" is a clip ready to play,
  // "011" one playing, "101" one paused, and "000" a window with nothing to play.
  std::string Buttons(zmvVideoWindow* w) {
    std::string s;
    for (UINT id : {zmvVideoWindow::kPlay, zmvVideoWindow::kPause, zmvVideoWindow::kStop})
      s += Enabled(w, id) ? "1" : "0";
    return s;
  }
  // Sends the command straight to the window, not through the button. A disabled button does not
  // hold it back, so tests can check that the window itself refuses it. The pump then delivers
  // whatever the command posted.
  void Command(zmvVideoWindow* w, UINT id) {
    ::SendMessage(w->m_hWnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
    Pump();
  }

  afxWinApp app;
  HINSTANCE program = nullptr;
  testsupport::TempDir dir;
  std::string media;
  wsMediaScript script;
  wsMediaBackendHook previousBackend;
  std::vector<std::string> opened;
  RecordedHelp help;
  // Not deleted by the fixture: the frame object goes with its window, which TearDown destroys.
  afxFrameWnd* frame = nullptr;
  // Holds the C++ object of the window Make created last. DestroyWindow on it ends the window but
  // leaves the object here until the next Make, a reset or the end of the fixture.
  std::unique_ptr<zmvVideoWindow> owned;
};

TEST_F(VideoTest, LoadingShowsTheFramedStillWithPlayEnabled) {
  zmvVideoWindow* w = Make("-S 320,240 tourin01.avi");
  EXPECT_TRUE(w->IsClipLoaded());
  EXPECT_EQ(w->GetClipPath(), media + "/tourin/tourin01.avi");
  EXPECT_EQ(Buttons(w), "100");
  EXPECT_FALSE(::IsWindowVisible(w->GetButton(zmvVideoWindow::kSeeAlso)->m_hWnd)) << "only the screen window has it";
  const zwdDIBitmap* frameImage = w->GetFrameImage();
  ASSERT_NE(frameImage, nullptr);
  // The clip's 320 by 240 plus a border of 10 on each side: 320 + 2 x 10 = 340 and 240 + 2 x 10 =
  // 260.
  EXPECT_EQ(frameImage->GetWidth(), 340);
  EXPECT_EQ(frameImage->GetHeight(), 260);
  RECT r{};
  ::GetClientRect(w->m_hWnd, &r);
  EXPECT_EQ(r.right, 340);
  // The still's own pixels sit inside the border.
  zbsStatus status = 0;
  zwdDIBitmap still(&status, kStill, zwdDIBitmap::kRgbColours, zwdApp::GetPaletteHandle());
  ASSERT_EQ(status, 0);
  // Both corners and the middle are compared, so a still that is shifted or scaled shows up. The
  // last point, 319,239, is found at 329,249 in the framed picture.
  for (POINT p : {POINT{0, 0}, POINT{160, 120}, POINT{319, 239}})
    EXPECT_EQ(*frameImage->PixelAt(p.x + 10, p.y + 10), *still.PixelAt(p.x, p.y)) << p.x << "," << p.y;
  EXPECT_TRUE(opened.empty()) << "nothing opens before Play";
}

TEST_F(VideoTest, PlayPauseAndStopSteerTheClipAndItsButtons) {
  zmvVideoWindow* w = Make("-S 320,240 tourin01.avi");
  Command(w, zmvVideoWindow::kPlay);
  EXPECT_EQ(opened, (std::vector<std::string>{"tourin01.avi"}));
  EXPECT_TRUE(w->IsPlayingStarted());
  EXPECT_EQ(Buttons(w), "011");
  EXPECT_EQ(w->GetClipLength(), 5000);
  HWND mediaWindow = w->GetPlayer()->GetWindow();
  ASSERT_NE(mediaWindow, nullptr);
  // The media window must be a child of the video window, which the position and scroll messages
  // of the other tests rely on.
  EXPECT_EQ(::GetParent(mediaWindow), w->m_hWnd);
  RECT m{};
  ::GetWindowRect(mediaWindow, &m);
  EXPECT_EQ(m.right - m.left, 320);
  clock.RunFor(1000);
  EXPECT_TRUE(w->GetPlayer()->IsPlaying());
  Command(w, zmvVideoWindow::kPause);
  EXPECT_EQ(Buttons(w), "101");
  EXPECT_FALSE(w->GetPlayer()->IsPlaying());
  // Play after Pause resumes the clip; the further 500 on the clock puts the position well past
  // the start, so the zero read below shows that Stop rewinds and does not merely halt.
  Command(w, zmvVideoWindow::kPlay);
  clock.RunFor(500);
  Command(w, zmvVideoWindow::kStop);
  EXPECT_EQ(Buttons(w), "100");
  MCI_STATUS_PARMS status;
  // MCI_STATUS reads which value is wanted from dwItem when MCI_STATUS_ITEM is given, and puts the
  // answer in dwReturn. The call itself returns 0 on success.
  status.dwItem = MCI_STATUS_POSITION;
  ASSERT_EQ(mciSendCommand(w->GetPlayer()->GetDevice(), MCI_STATUS, MCI_STATUS_ITEM,
                           reinterpret_cast<DWORD_PTR>(&status)),
            0u);
  EXPECT_EQ(status.dwReturn, 0u) << "stopped at the start";
  // A clip played to its end comes back to the start by itself.
  Command(w, zmvVideoWindow::kPlay);
  // Longer than the clip's 5000, so the end is reached inside this run and the window's own end
  // handling has to restore the buttons.
  clock.RunFor(6000);
  Pump();
  EXPECT_EQ(Buttons(w), "100");
  EXPECT_TRUE(w->IsPaused());
}

// A device that learns the clip's size only from its first frame: the clip
// plays at the descriptor's size, else over the still's area, never in a
// window of no size behind which the still stays.
TEST_F(VideoTest, AClipOfUnknownSizePlaysAtTheDescriptorsSizeOrOverTheStill) {
  // The backend copies this size when Play opens the clip, so the window learns no dimensions from
  // the device.
  script.size = SIZE{0, 0};
  const struct {
    const char* descriptor;
    int width;  // 0: the frame's width less its borders
  } cases[] = {{"-S 320,240 tourin01.avi", 320}, {"tourin01.avi", 0}};
  for (const auto& c : cases) {
    zmvVideoWindow* w = Make(c.descriptor);
    Command(w, zmvVideoWindow::kPlay);
    HWND mediaWindow = w->GetPlayer()->GetWindow();
    ASSERT_NE(mediaWindow, nullptr) << c.descriptor;
    RECT m{};
    ::GetWindowRect(mediaWindow, &m);
    EXPECT_GT(m.bottom - m.top, 0) << c.descriptor;
    // The first case must give exactly the 320 of its descriptor. Without -S the test asks for no
    // particular width, just one above zero.
    if (c.width != 0) EXPECT_EQ(m.right - m.left, c.width) << c.descriptor;
    else EXPECT_GT(m.right - m.left, 0) << c.descriptor;
  }
}

TEST_F(VideoTest, TheDeviceStoppingWithin100MsOfTheEndEndsTheClipAndEarlierDoesNot) {
  struct Case {
    long before;
    const char* buttons;
  };
  // The two sides of the limit for a clip of 5000: a stop at 4901 leaves 99 and counts as the end,
  // so the buttons go back to "100". A stop at 4900 leaves 100, which is not within the limit, and
  // the buttons stay as for a playing clip.
  for (Case c : {Case{99, "100"}, Case{100, "011"}}) {
    SCOPED_TRACE(c.before);
    // Set before Play, as the device takes its script when it is opened. The run of 6000 below
    // passes the scripted stop in both cases.
    script.modes = {{script.length - c.before, MCI_MODE_STOP}};
    zmvVideoWindow* w = Make("-S 320,240 tourin01.avi");
    Command(w, zmvVideoWindow::kPlay);
    clock.RunFor(6000);
    Pump();
    EXPECT_EQ(Buttons(w), c.buttons);
    owned->DestroyWindow();
  }
}

TEST_F(VideoTest, ThePositionBarSeeksAndFollowsThroughItsRangeAndALengthOfZeroLeavesBoth) {
  script.length = 10000;
  zmvVideoWindow* w = Make("-S 320,240 tourin01.avi");
  Command(w, zmvVideoWindow::kPlay);
  // The bar's range is counted in thumb steps, not in clip time, and the expected values below
  // divide by it, so it must be above zero.
  const int range = w->GetBarRange();
  ASSERT_GT(range, 0);
  // Asks the device, not the window, where the clip stands, so that a seek is checked at its
  // destination.
  auto position = [&] {
    MCI_STATUS_PARMS status;
    status.dwItem = MCI_STATUS_POSITION;
    EXPECT_EQ(mciSendCommand(w->GetPlayer()->GetDevice(), MCI_STATUS, MCI_STATUS_ITEM,
                             reinterpret_cast<DWORD_PTR>(&status)),
              0u);
    return static_cast<long>(status.dwReturn);
  };
  HWND bar = w->GetBar()->m_hWnd;
  // Thumb positions include this margin: a thumb at left + n means n steps into the range, and the
  // window has to take the margin off before it scales.
  const int left = 2;  // the bar's left margin (RCDATA 25701)
  ::SendMessage(w->m_hWnd, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, left + range / 2), reinterpret_cast<LPARAM>(bar));
  EXPECT_TRUE(w->IsPaused()) << "a seek pauses first";
  // The step is scaled by length / range, with the division last and rounded down. With a range of
  // 301, for example, the middle is step 150, and 150 x 10000 / 301 gives 4983, not 5000.
  EXPECT_EQ(position(), static_cast<long>(static_cast<long long>(range / 2) * 10000 / range));
  ::SendMessage(w->m_hWnd, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, left + range), reinterpret_cast<LPARAM>(bar));
  EXPECT_EQ(position(), 9999) << "at most one before the end";
  // While playing, the position moves the thumb: position x range / length.
  ::SendMessage(w->GetPlayer()->GetWindow(), MCI_SEEK, 0, 2500);
  ::SendMessage(w->GetPlayer()->GetWindow(), MCI_PLAY, 0, 0);
  ::SendMessage(w->m_hWnd, MCIWNDM_NOTIFYPOS, reinterpret_cast<WPARAM>(w->GetPlayer()->GetWindow()), 2500);
  // 2500 of 10000 is a quarter of the clip, so the thumb belongs a quarter of the range past the
  // margin.
  EXPECT_EQ(w->GetBar()->GetThumbPos(), left + range / 4);
  owned->DestroyWindow();

  // Following the clip divides by its length, so a length of zero has to be caught first. A new
  // window is made because the open device keeps the length it was given.
  script.length = 0;
  w = Make("-S 320,240 tourin01.avi");
  Command(w, zmvVideoWindow::kPlay);
  // Taken after Play, so the check below shows that neither the scroll nor the position message
  // moved the thumb from where playing had put it.
  const int thumb = w->GetBar()->GetThumbPos();
  ::SendMessage(w->m_hWnd, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, left + 10), reinterpret_cast<LPARAM>(w->GetBar()->m_hWnd));
  ::SendMessage(w->m_hWnd, MCIWNDM_NOTIFYPOS, reinterpret_cast<WPARAM>(w->GetPlayer()->GetWindow()), 10);
  EXPECT_EQ(w->GetBar()->GetThumbPos(), thumb);
}

TEST_F(VideoTest, AMenuPlaysOnlyItsChoicesAndStopGoesBackToTheMenuPicture) {
  // After -M comes the menu's own clip, then pairs of a label and the clip it plays: One plays
  // ch01.avi and Two plays ch02.avi.
  zmvVideoWindow* w = Make("-S 320,240 -M menu01.avi,One,ch01.avi,Two,ch02.avi;");
  EXPECT_EQ(Buttons(w), "000");
  EXPECT_EQ(w->GetClipPath(), media + "/menu01/menu01.avi");
  Command(w, zmvVideoWindow::kPlay);
  EXPECT_TRUE(opened.empty()) << "Play is disabled";
  // Choice commands are numbered on from kChoice1, so + 2 asks for a third entry that this menu of
  // two does not have. It must be ignored, not read past the list.
  Command(w, zmvVideoWindow::kChoice1 + 2);
  EXPECT_TRUE(opened.empty()) << "no third choice";
  Command(w, zmvVideoWindow::kChoice1 + 1);
  EXPECT_EQ(opened, (std::vector<std::string>{"ch02.avi"}));
  EXPECT_EQ(w->GetClipPath(), media + "/ch02/ch02.avi");
  EXPECT_EQ(Buttons(w), "011");
  Command(w, zmvVideoWindow::kStop);
  EXPECT_EQ(Buttons(w), "000");
  // Stop drops the chosen clip and makes the menu current again, so that another choice can
  // follow, as the next command does.
  EXPECT_EQ(w->GetClipPath(), media + "/menu01/menu01.avi");
  EXPECT_FALSE(w->IsPlayingStarted());
  Command(w, zmvVideoWindow::kChoice1);
  EXPECT_EQ(opened, (std::vector<std::string>{"ch02.avi", "ch01.avi"}));
}

TEST_F(VideoTest, MnemonicsAndTabReachOnlyEnabledVisibleButtons) {
  zmvVideoWindow* w = Make("-S 320,240 tourin01.avi");
  // Alt+U and Alt+O with Pause and Stop disabled do nothing.
  for (UINT key : {'u', 'o'}) EXPECT_TRUE(w->HandleMnemonic(key));
  Pump();
  EXPECT_TRUE(opened.empty());
  // A letter whose button is hidden is not taken, while one whose button is merely disabled is
  // taken and does nothing. The result tells the caller whether the key was used up.
  EXPECT_FALSE(w->HandleMnemonic('m')) << "no See Also in this window";
  EXPECT_FALSE(w->HandleMnemonic('x'));
  EXPECT_TRUE(w->HandleMnemonic('P'));
  Pump();
  EXPECT_EQ(Buttons(w), "011");
  // Play disables its own button, so the focus must move on to one that can still take keys.
  EXPECT_EQ(::GetFocus(), w->GetButton(zmvVideoWindow::kStop)->m_hWnd);
  // Tab: Play, Pause, Stop, See Also, around; disabled and hidden ones are passed.
  w->MoveFocus(false);
  // Forward from Stop the order passes See Also, which is hidden, and Play, which is disabled, and
  // so comes round to Pause.
  EXPECT_EQ(::GetFocus(), w->GetButton(zmvVideoWindow::kPause)->m_hWnd);
  w->MoveFocus(false);
  EXPECT_EQ(::GetFocus(), w->GetButton(zmvVideoWindow::kStop)->m_hWnd);
  w->MoveFocus(true);
  EXPECT_EQ(::GetFocus(), w->GetButton(zmvVideoWindow::kPause)->m_hWnd);
  // The keys as the program's input brings them: WM_SYSCHAR through the
  // window's pre-translation.
  MSG msg{};
  // The message is addressed to a button, as it would be with the focus there. The window must
  // recognise it although it is not the target itself.
  msg.hwnd = w->GetButton(zmvVideoWindow::kPause)->m_hWnd;
  msg.message = WM_SYSCHAR;
  msg.wParam = 'u';
  EXPECT_TRUE(w->PreTranslateMessage(&msg));
  Pump();
  EXPECT_EQ(Buttons(w), "101");
  msg.wParam = 'o';
  EXPECT_TRUE(w->PreTranslateMessage(&msg));
  Pump();
  EXPECT_EQ(Buttons(w), "100");
}

TEST_F(VideoTest, AMissingStillShowsTheStandInAndAMissingClipDoesNotPlay) {
  AddClip("nostil", "nostill1", false);
  struct Case {
    const char* descriptor;
    std::uint16_t standIn;
  };
  // The substitute picture depends on the descriptor: kNoStillWide when no size is given, kNoStill
  // with -S 320,240. The clip file exists in both cases, yet without its still the window treats
  // it as unplayable.
  for (Case c : {Case{"nostill1.avi", zmvVideoWindow::kNoStillWide}, Case{"-S 320,240 nostill1.avi", zmvVideoWindow::kNoStill}}) {
    SCOPED_TRACE(c.descriptor);
    zmvVideoWindow* w = Make(c.descriptor);
    EXPECT_EQ(Buttons(w), "000");
    EXPECT_TRUE(w->GetClipPath().empty()) << "the clip cannot be played";
    zbsStatus status = 0;
    zwdDIBitmap standIn(&status, c.standIn, zwdDIBitmap::kRgbColours, program, zwdApp::GetPaletteHandle());
    ASSERT_EQ(status, 0);
    // The point 100,60 of the substitute lies at 110,70 in the framed picture, past the border of
    // 10.
    EXPECT_EQ(*w->GetFrameImage()->PixelAt(10 + 100, 10 + 60), *standIn.PixelAt(100, 60));
    owned->DestroyWindow();
  }
  // Without the stand-in either, the clip cannot be shown at all.
  HINSTANCE bare = LoadResourceModule(CALVARIN_NOSTANDIN_RES);
  ASSERT_NE(bare, nullptr);
  // From here the window looks for its substitute pictures in a module that has none, so LoadClip
  // has nothing to show and returns kNoPlace.
  zmvVideoWindow::SetResources(bare);
  Make("-S 320,240 nostill1.avi", zmv::kNoPlace);
  owned->DestroyWindow();
  // The order matters: the window object goes first, then the override is taken back and the cache
  // emptied, and the module is freed when none of these can still refer to it.
  owned.reset();
  zmvVideoWindow::SetResources(nullptr);
  zafGetResourceCache().DropUnused();
  FreeResourceModule(bare);
  // The still is there, the clip is not: Play does nothing.
  std::filesystem::remove(media + "/tourin/tourin01.avi");
  // Loading succeeds because the still is found; the lack of the clip file takes effect at Play,
  // before the backend is asked.
  zmvVideoWindow* w = Make("-S 320,240 tourin01.avi");
  Command(w, zmvVideoWindow::kPlay);
  EXPECT_TRUE(opened.empty());
  EXPECT_FALSE(w->IsPlayingStarted());
  // Descriptors the parser refuses leave the window without a clip.
  owned->DestroyWindow();
  // The size lacks its height here, and the name below climbs out of the media folder. Make checks
  // the refusal itself, so the windows it returns are not used.
  Make("-S 320 tourin01.avi", zmv::kNoPlace);
  owned->DestroyWindow();
  Make("../x/tourin01.avi", zmv::kNoPlace);
}

TEST_F(VideoTest, ABackendErrorShowsItsTextInTheBoxAndTheStopHandlingRuns) {
  std::vector<std::string> boxes;
  // The answer is posted, not sent, so the box closes after this handler has returned.
  responder.AnswerWith(wxMessageBoxLoopId, [&](HWND box) {
    boxes.push_back(GetWindowTextString(box) + ": " + GetWindowTextString(::GetDlgItem(box, wxMessageBoxTextId)));
    ::PostMessage(box, WM_COMMAND, IDOK, 0);
  });
  // The percent signs check that the backend's text is shown as it is and is not used as a format
  // string.
  script.openError = "cannot decode %s%n";
  zmvVideoWindow* w = Make("-S 320,240 tourin01.avi");
  Command(w, zmvVideoWindow::kPlay);
  EXPECT_EQ(boxes, (std::vector<std::string>{"MCI Error: cannot decode %s%n"}));
  EXPECT_EQ(Buttons(w), "100") << "the still stays and Play may try again";
  owned->DestroyWindow();

  boxes.clear();
  // Without this the clip would fail at opening again and the error from playing would not be
  // reached.
  script.openError.clear();
  script.playError = "the device is busy";
  w = Make("-S 320,240 tourin01.avi");
  Command(w, zmvVideoWindow::kPlay);
  EXPECT_EQ(boxes, (std::vector<std::string>{"MCI Error: the device is busy"}));
  EXPECT_EQ(Buttons(w), "100");
}

TEST_F(VideoTest, TheScreenWindowTakesItsDescriptorAsTextAndSeeAlsoOpensTheTopic) {
  HWND hwnd = zmvScreenVideoWindow::Make(frame->m_hWnd);
  ASSERT_NE(hwnd, nullptr);
  // Make gives back just the window handle, so the object is looked up from it. `owned` has no
  // part in this test; the window is ended through its handle.
  auto* w = static_cast<zmvVideoWindow*>(afxWnd::FromHandlePermanent(hwnd));
  ASSERT_NE(w, nullptr);
  RECT r{};
  ::GetWindowRect(hwnd, &r);
  POINT at{r.left, r.top};
  ::ScreenToClient(frame->m_hWnd, &at);
  EXPECT_EQ(at.x, 6);
  EXPECT_EQ(at.y, 6);
  ::SetWindowText(hwnd, "-X vidlib:tour_topic -S 320,240 tourin01.avi");
  ::ShowWindow(hwnd, SW_SHOW);
  Pump();
  EXPECT_TRUE(w->IsClipLoaded());
  EXPECT_TRUE(Enabled(w, zmvVideoWindow::kSeeAlso));
  EXPECT_TRUE(::IsWindowVisible(w->GetButton(zmvVideoWindow::kSeeAlso)->m_hWnd));
  Command(w, zmvVideoWindow::kPlay);
  EXPECT_TRUE(w->HandleMnemonic('m'));
  Pump();
  // The -X part is split at the colon: vidlib is resolved to 25755 by the recorded services, and
  // tour_topic is opened in that title.
  EXPECT_EQ(help.topics, (std::vector<std::string>{"tour_topic@25755"}));
  EXPECT_TRUE(w->IsPaused()) << "See Also pauses first";
  ::SetWindowText(hwnd, "");
  Pump();
  // Empty text takes the clip away: the window hides itself and closes its device, whose id goes
  // back to 0.
  EXPECT_FALSE(w->IsClipLoaded());
  EXPECT_FALSE(::IsWindowVisible(hwnd));
  EXPECT_EQ(w->GetPlayer()->GetDevice(), 0u);
  ::DestroyWindow(hwnd);
}

TEST(VideoPlacement, ThePopupsCornerIsTheHotspotsCentreKeptInsideWorkAreaAndParent) {
  const RECT work{0, 0, 800, 600};
  const RECT parent{100, 50, 700, 550};
  struct Case {
    RECT hotspot;
    const RECT* parent;
    POINT at;
  };
  // The popup is 300 by 300. Its corner starts at the hotspot's centre and is pulled back as far
  // as needed. A centre of 710,110 becomes 500,110, since 800 - 300 = 500. With the parent,
  // 210,510 becomes 210,250, since 550 - 300 = 250, and 2,2 is pushed in to the parent's corner
  // 100,50.
  const Case cases[] = {
      {{200, 100, 220, 120}, nullptr, {210, 110}},
      {{700, 100, 720, 120}, nullptr, {500, 110}},
      {{200, 500, 220, 520}, nullptr, {210, 300}},
      {{200, 500, 220, 520}, &parent, {210, 250}},
      {{600, 100, 620, 120}, &parent, {400, 110}},
      {{0, 0, 4, 4}, &parent, {100, 50}},
  };
  for (const Case& c : cases) {
    POINT at = zmvPlaceNear(c.hotspot, SIZE{300, 300}, work, c.parent);
    EXPECT_EQ(at.x, c.at.x) << c.hotspot.left << "," << c.hotspot.top;
    EXPECT_EQ(at.y, c.at.y) << c.hotspot.left << "," << c.hotspot.top;
  }
  // A popup larger than the room keeps its top-left corner inside.
  POINT at = zmvPlaceNear(RECT{400, 300, 410, 310}, SIZE{900, 700}, work, nullptr);
  // Here the right and bottom limits give 800 - 900 = -100 and 600 - 700 = -100, so the left and
  // top limits must have the last word.
  EXPECT_EQ(at.x, 0);
  EXPECT_EQ(at.y, 0);
}

TEST_F(VideoTest, TheModalDialogTakesAltLettersOnlyAndItsPictureIsTheFramedStill) {
  std::vector<std::string> seen;
  zmvVideoDialog* shown = nullptr;
  // The handler runs while RunModal below is waiting, and is the one chance to look at the dialog;
  // the cancel it posts at the end lets RunModal return.
  responder.AnswerWith(zmvVideoDialog::kTemplate, [&](HWND dialog) {
    auto* d = static_cast<zmvVideoDialog*>(afxWnd::FromHandlePermanent(dialog));
    shown = d;
    zmvVideoWindow* video = d->GetVideoWindow();
    EXPECT_EQ(d->GetLoadStatus(), 0);
    MSG msg{};
    msg.hwnd = video->GetButton(zmvVideoWindow::kPlay)->m_hWnd;
    msg.message = WM_CHAR;
    msg.wParam = 'p';
    EXPECT_FALSE(d->FilterMessage(&msg)) << "a plain letter is ignored";
    msg.message = WM_SYSCHAR;
    EXPECT_TRUE(d->FilterMessage(&msg));
    // In the dialog Alt+P leaves the focus on the Cancel button, unlike the plain window, where it
    // goes to Stop.
    EXPECT_EQ(::GetFocus(), ::GetDlgItem(dialog, IDCANCEL));
    Pump();
    seen = opened;
    HBITMAP picture = wxCaptureWindow(dialog);
    ASSERT_NE(picture, nullptr);
    // The picture with the clip stopped again: the framed still.
    ::SendMessage(video->m_hWnd, WM_COMMAND, MAKEWPARAM(zmvVideoWindow::kStop, BN_CLICKED), 0);
    ::DeleteObject(picture);
    picture = wxCaptureWindow(dialog);
    testsupport::ExpectGolden(picture, std::string(CALVARIN_TEST_DATA) + "/help/video_dialog_still.pgm");
    ::DeleteObject(picture);
    ::PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  zmvVideoDialog dialog(frame, "-S 320,240 tourin01.avi", RECT{100, 80, 140, 120});
  EXPECT_EQ(dialog.RunModal(), IDCANCEL);
  // Shows that the handler ran at all; otherwise its checks would have been skipped without a
  // failure.
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(seen, (std::vector<std::string>{"tourin01.avi"}));
}

TEST_F(VideoTest, TheModelessDialogOwnsItselfAndTakesTheNextClip) {
  ASSERT_TRUE(zmvVideoDialog::OpenModeless(frame, "-S 320,240 tourin01.avi", RECT{50, 50, 250, 250}));
  zmvVideoDialog* open = zmvVideoDialog::GetModeless();
  ASSERT_NE(open, nullptr);
  // Kept apart from the object, because closing the dialog deletes the object and `open` must not
  // be used after that. The handle can still be asked about.
  HWND hwnd = open->m_hWnd;
  EXPECT_TRUE(::IsWindowVisible(hwnd));
  // Placed by the popup's rule for its hotspot.
  RECT r{}, work{}, parent{};
  ::GetWindowRect(hwnd, &r);
  ::SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  ::GetWindowRect(frame->m_hWnd, &parent);
  const POINT at = zmvPlaceNear(RECT{50, 50, 250, 250}, SIZE{r.right - r.left, r.bottom - r.top}, work, &parent);
  EXPECT_EQ(r.left, at.x);
  EXPECT_EQ(r.top, at.y);
  // The centre of 50 to 250 is 150, which also shows that the left edge did not have to be pulled
  // back.
  EXPECT_EQ(r.left, 150) << "the hotspot's centre";
  ASSERT_TRUE(zmvVideoDialog::OpenModeless(frame, "-S 320,240 -M menu01.avi,One,ch01.avi;", RECT{0, 0, 10, 10}));
  // A second call while the dialog is open loads the new clip into the same dialog and makes no
  // other.
  EXPECT_EQ(zmvVideoDialog::GetModeless(), open);
  EXPECT_EQ(open->GetVideoWindow()->GetClipPath(), media + "/menu01/menu01.avi");
  ::SendMessage(hwnd, WM_COMMAND, IDCANCEL, 0);
  Pump();
  EXPECT_FALSE(::IsWindow(hwnd));
  EXPECT_EQ(zmvVideoDialog::GetModeless(), nullptr);
}

// The help library's services as the interview reaches them: the text
// bubble is a screen video window, a reference icon's clip opens the
// modeless dialog at the place in the owner's client area.
TEST_F(VideoTest, TheInstalledServicesMakeTheScreenWindowAndPlayAReferenceIconsClip) {
  // The recording services are taken out first, so that what Get returns below comes from
  // zhpInstallHelp.
  ztrHelpServices::Install(nullptr);
  zhpInstallHelp();
  ztrHelpServices* services = ztrHelpServices::Get();
  ASSERT_NE(services, nullptr);
  HWND bubble = services->CreateTextBubble(frame->m_hWnd);
  ASSERT_NE(bubble, nullptr);
  EXPECT_NE(dynamic_cast<zmvScreenVideoWindow*>(afxWnd::FromHandlePermanent(bubble)), nullptr);
  ::DestroyWindow(bubble);
  // An empty descriptor is refused with 0; a clip that opens gives 1 and leaves the modeless
  // dialog behind, which the test has to close itself.
  EXPECT_EQ(services->PlayVideo("", frame->m_hWnd, POINT{80, 100}, SIZE{200, 200}), 0);
  EXPECT_EQ(services->PlayVideo("tourin01.avi", frame->m_hWnd, POINT{80, 100}, SIZE{200, 200}), 1);
  zmvVideoDialog* open = zmvVideoDialog::GetModeless();
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(open->GetVideoWindow()->GetClipPath(), media + "/tourin/tourin01.avi");
  ::SendMessage(open->m_hWnd, WM_COMMAND, IDCANCEL, 0);
  Pump();
  EXPECT_EQ(zmvVideoDialog::GetModeless(), nullptr);
  zhpRemoveHelp();
}

}  // namespace
