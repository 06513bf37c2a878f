// Recalculation in idle time over a default-library return: one step per
// idle call, every registered window told of each form, the wake-up at the
// end, no nesting, and the wait with its progress window.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/afx/afxWnd.h"
#include "platform/wintest/wintest.h"
#include "shell/app/status.h"
#include "shell/app/ztfIdleCalc.h"
#include "shell/app/ztpBusyWindow.h"
#include "platform/winres/winres.h"
#include "platform/afx/afxWinApp.h"
#include "tests/shell/app/app_fixture.h"

namespace {

// An application whose queue is the test's.
class QueueApp : public TestApp {
 public:
  zCalcQueue* GetCalcQueue() override { return queue; }
  zCalcQueue* queue = nullptr;
};

// What the wait's window was told, in order.
class RecordingBusyWindow : public ztfBusyWindow {
 public:
  explicit RecordingBusyWindow(std::vector<std::string>* log) : m_log(log) {}
  void SetRange(std::uint32_t range) override { m_log->push_back("range " + std::to_string(range)); }
  void SetPosition(std::uint32_t position) override { m_log->push_back("pos " + std::to_string(position)); }
  void SetIcon(std::uint16_t icon) override { m_log->push_back("icon " + std::to_string(icon)); }
  void Close() override { m_log->push_back("close"); }

 private:
  std::vector<std::string>* m_log;
};

class IdleCalcTest : public DefaultLibraryTest {
 protected:
  void SetUp() override {
    DefaultLibraryTest::SetUp();
    app.queue = queue.get();
    view.m_hWnd = CreateWindowObject(nullptr, [this](HWND, UINT m, WPARAM, LPARAM l) -> LRESULT {
      if (m == ZWM_FORMCALCULATED) {
        heard.push_back(l);
        if (onHeard) onHeard();
      }
      return 0;
    });
    main.m_hWnd = CreateWindowObject(nullptr, [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
    app.m_pMainWnd = &main;
    ASSERT_EQ(app.RegisterWindow(&view), 0);
    (void)ztfSetBusyWindowMaker([this](std::uint16_t text) {
      log.push_back("open " + std::to_string(text));
      return std::make_unique<RecordingBusyWindow>(&log);
    });
  }
  void TearDown() override {
    (void)ztfSetBusyWindowMaker(nullptr);
    app.m_pMainWnd = nullptr;
    ResetWindowSystem();
    DefaultLibraryTest::TearDown();
  }
  void EnterIncome() {
    ztfForm* w2 = Form("W2", 1);
    ASSERT_NO_FATAL_FAILURE(Store(w2, "BOX1", "20000"));
    ASSERT_NO_FATAL_FAILURE(Store(w2, "BOX2", "2000"));
    ASSERT_NO_FATAL_FAILURE(Store(Form("F1040"), "L6A", "1"));
  }
  bool WakePosted() {
    MSG msg;
    return PeekMessage(&msg, main.m_hWnd, ZWM_IDLEWAKE, ZWM_IDLEWAKE, PM_REMOVE) != 0;
  }

  wtFakeClock clock;
  QueueApp app;
  ProductTexts moduleTexts;  // over the (unopened) module the application's environment installed
  afxWnd view;
  afxWnd main;
  std::vector<LPARAM> heard;
  std::function<void()> onHeard;
  std::vector<std::string> log;
};

TEST_F(IdleCalcTest, EachIdleCallIsOneStepUntilTheWakeUp) {
  EXPECT_FALSE(app.OnIdle(5));  // nothing pending: no step, nothing posted
  EXPECT_FALSE(WakePosted());
  ASSERT_NO_FATAL_FAILURE(EnterIncome());
  ASSERT_GT(queue->CountPending(nullptr), 0);
  EXPECT_FALSE(app.OnIdle(5));  // idle work is blocked until start-up ends
  EXPECT_TRUE(heard.empty());

  app.EnableIdleAfterStartup();
  int calls = 0;
  while (app.OnIdle(5) && calls < 10000) {
    ++calls;
    EXPECT_FALSE(WakePosted());
  }
  EXPECT_GT(calls, 1);
  EXPECT_EQ(queue->CountPending(nullptr), 0);
  EXPECT_TRUE(WakePosted());
  ASSERT_GE(heard.size(), 2u);
  EXPECT_EQ(heard.back(), 0);  // the last word: nothing is pending
  EXPECT_NE(heard.front(), 0);
  EXPECT_EQ(std::count(heard.begin(), heard.end(), 0), 1);
}

// Windows hear that the queue ran empty only when a step ran: a dialog that
// refills its list on that notice would otherwise refill on every idle pass.
TEST_F(IdleCalcTest, NothingPendingRunsNoStepAndSendsNoNotice) {
  app.EnableIdleAfterStartup();
  zbsStatus st = 0;
  EXPECT_FALSE(CalcRunPending(&st, 0));
  CalcBusyWait(&st);
  EXPECT_FALSE(app.OnIdle(5));
  EXPECT_EQ(st, 0);
  EXPECT_TRUE(heard.empty());
  EXPECT_FALSE(WakePosted());

  ASSERT_NO_FATAL_FAILURE(EnterIncome());
  while (CalcRunPending(&st, 0)) {
  }
  EXPECT_EQ(st, 0);
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard.back(), 0);  // the queue ran empty: said once
  heard.clear();
  EXPECT_FALSE(CalcRunPending(&st, 0));
  EXPECT_TRUE(heard.empty());
}

TEST_F(IdleCalcTest, AStepCannotStartInsideAnother) {
  ASSERT_NO_FATAL_FAILURE(EnterIncome());
  zbsStatus nestedStep = 0;
  zbsStatus nestedWait = 0;
  bool tried = false;
  onHeard = [&] {
    if (tried) return;
    tried = true;
    (void)CalcRunPending(&nestedStep, 0);
    CalcBusyWait(&nestedWait);
  };
  zbsStatus st = 0;
  while (CalcRunPending(&st, 0)) {
  }
  EXPECT_EQ(st, 0);
  EXPECT_EQ(nestedStep, zta::kCalcRunning);
  EXPECT_EQ(nestedWait, zta::kCalcRunning);
  EXPECT_TRUE(log.empty());
}

TEST_F(IdleCalcTest, TheWaitShowsItsWindowFromTheThresholdOn) {
  ASSERT_NO_FATAL_FAILURE(EnterIncome());
  const std::uint16_t pending = queue->CountPending(nullptr);
  zbsStatus st = 0;
  CalcBusyWait(&st, static_cast<std::uint16_t>(pending + 1));
  EXPECT_EQ(st, 0);
  EXPECT_EQ(queue->CountPending(nullptr), 0);
  EXPECT_TRUE(log.empty());  // below the threshold: no window

  ASSERT_NO_FATAL_FAILURE(Store(Form("W2", 1), "BOX1", "30000"));
  ASSERT_NO_FATAL_FAILURE(Store(Form("F1040"), "L6A", "2"));
  const std::uint16_t again = queue->CountPending(nullptr);
  const DWORD start = clock.Now();
  CalcBusyWait(&st, again);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(queue->CountPending(nullptr), 0);
  EXPECT_GE(clock.Now() - start, kBusyWaitMinimumMs);  // up for the minimum time
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.front(), "open " + std::to_string(kIdsCompletingCalculations));
  EXPECT_EQ(log[1], "range " + std::to_string(again + 3));
  EXPECT_EQ(log[2], "icon 10001");
  EXPECT_EQ(log.back(), "close");
  // Icons turn on every fifteenth step only.
  std::uint32_t position = 0;
  for (std::size_t i = 3; i + 1 < log.size(); ++i) {
    if (log[i].rfind("pos ", 0) == 0) position = static_cast<std::uint32_t>(std::stoul(log[i].substr(4)));
    if (log[i] == "range " + std::to_string(kBusyWaitMinimumMs + 3)) break;
    if (log[i].rfind("icon ", 0) == 0) {
      EXPECT_EQ((position + 1) % 15, 0u) << i;
    }
  }
}

// The wait behind the program's own status window: the window shows the
// completing text, ends at a full bar and is gone after the wait.
TEST_F(IdleCalcTest, TheWaitRunsBehindTheStatusWindow) {
  HINSTANCE module = LoadResourceModule(CALVARIN_BUILD_DIR "/resources/program.res");
  ASSERT_NE(module, nullptr);
  afxSetResourceHandle(module);
  struct Seen {
    HWND dialog = nullptr;
    std::string text;
    int position = -1, range = -1;
    bool iconShown = false;
  } seen;
  class Watching : public ztfBusyWindow {
   public:
    Watching(std::uint16_t textId, Seen* seen) : m_inner(textId), m_seen(seen) {
      m_seen->dialog = m_inner.GetWindow()->GetDialog()->m_hWnd;
      m_seen->text = GetWindowTextString(m_inner.GetWindow()->GetDialog()->GetTextControl());
    }
    void SetRange(std::uint32_t range) override { m_inner.SetRange(range); }
    void SetPosition(std::uint32_t position) override { m_inner.SetPosition(position); }
    void SetIcon(std::uint16_t icon) override {
      m_inner.SetIcon(icon);
      HWND control = m_inner.GetWindow()->GetDialog()->GetIconControl();
      m_seen->iconShown = control && SendMessage(control, STM_GETICON, 0, 0) != 0;
    }
    void Close() override {
      m_seen->position = m_inner.GetWindow()->GetProgress().GetPos();
      m_seen->range = m_inner.GetWindow()->GetProgress().GetRange();
      m_inner.Close();
    }

   private:
    ztpBusyStatusWindow m_inner;
    Seen* m_seen;
  };
  (void)ztfSetBusyWindowMaker([&seen](std::uint16_t text) { return std::make_unique<Watching>(text, &seen); });
  ASSERT_NO_FATAL_FAILURE(EnterIncome());
  zbsStatus st = 0;
  CalcBusyWait(&st, 1);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(queue->CountPending(nullptr), 0);
  EXPECT_EQ(seen.text, "Calvarin is completing calculations for your return. \n");
  EXPECT_TRUE(seen.iconShown);
  EXPECT_EQ(seen.position, 100);
  EXPECT_EQ(seen.range, 100);
  ASSERT_NE(seen.dialog, nullptr);
  EXPECT_FALSE(IsWindow(seen.dialog));
  afxSetResourceHandle(nullptr);
  FreeResourceModule(module);
}

}  // namespace
