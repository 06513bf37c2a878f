#include "platform/wincore/wincore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/clock.h"

namespace {

class WincoreTest : public ::testing::Test {
 protected:
  void TearDown() override { ResetWindowSystem(); }
  std::vector<std::string> log;
  WNDPROC Logger(const std::string& name) {
    return [this, name](HWND, UINT m, WPARAM w, LPARAM) -> LRESULT {
      if (m != WM_CREATE) log.push_back(name + ":" + std::to_string(m) + ":" + std::to_string(w));
      return static_cast<LRESULT>(w) + 1;
    };
  }
  void Pump() {
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
  }
};

TEST_F(WincoreTest, PostedMessagesArriveInOrderAfterSentOnes) {
  HWND a = CreateWindowObject(nullptr, Logger("a"));
  HWND b = CreateWindowObject(a, Logger("b"));
  PostMessage(a, WM_USER, 1, 0);
  PostMessage(b, WM_USER, 2, 0);
  EXPECT_EQ(SendMessage(b, WM_USER, 7, 0), 8);  // synchronous, with the handler's answer
  EXPECT_EQ(log, (std::vector<std::string>{"b:1024:7"}));
  Pump();
  EXPECT_EQ(log, (std::vector<std::string>{"b:1024:7", "a:1024:1", "b:1024:2"}));
  EXPECT_EQ(GetParent(b), a);
  EXPECT_EQ(GetWindow(a, GW_CHILD), b);
  EXPECT_TRUE(IsChild(a, b));
}

TEST_F(WincoreTest, DestroyingAParentDestroysChildrenFirstAndDropsTheirMessages) {
  HWND a = CreateWindowObject(nullptr, Logger("a"));
  HWND b = CreateWindowObject(a, Logger("b"));
  PostMessage(b, WM_USER, 3, 0);
  SetTimer(b, 1, 10, nullptr);
  EXPECT_TRUE(DestroyWindow(a));
  EXPECT_EQ(log, (std::vector<std::string>{"b:2:0", "a:2:0"}));
  EXPECT_FALSE(IsWindow(a));
  EXPECT_FALSE(IsWindow(b));
  EXPECT_EQ(GetQueueLength(), 0u);
  EXPECT_EQ(SendMessage(b, WM_USER, 1, 0), 0);
  EXPECT_FALSE(PostMessage(b, WM_USER, 1, 0));
}

TEST_F(WincoreTest, AWindowMayDestroyItselfInsideItsHandler) {
  int after = 0;
  HWND w = CreateWindowObject(nullptr, [&](HWND self, UINT m, WPARAM, LPARAM) -> LRESULT {
    if (m == WM_CLOSE) {
      DestroyWindow(self);
      ++after;  // the handler's captures are still alive here
    }
    return 0;
  });
  SendMessage(w, WM_CLOSE, 0, 0);
  EXPECT_EQ(after, 1);
  EXPECT_FALSE(IsWindow(w));
}

TEST_F(WincoreTest, TimersFireOnTheProgramClockOnlyWhenTheQueueIsEmpty) {
  std::uint32_t now = 0xFFFFFFB0u;  // the tick count wraps before the timer is due
  zbsClockOverride clock([&](zbsClockReading* r) {
    r->tickCount = now;
    return true;
  });
  HWND w = CreateWindowObject(nullptr, Logger("w"));
  SetTimer(w, 5, 100, nullptr);
  MSG m;
  EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  now = 20;
  PostMessage(w, WM_USER, 0, 0);
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_USER);
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_TIMER);
  EXPECT_EQ(m.wParam, 5u);
  EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));  // rearmed for 120
  now = 125;
  EXPECT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_TRUE(KillTimer(w, 5));
  now += 1000;
  EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(WincoreTest, QuitEndsGetMessageAndIdleHooksRunUntilSatisfied) {
  int calls = 0;
  int cookie = AddIdleHook([&](long count) {
    ++calls;
    return count < 2;
  });
  long count = 0;
  while (RunIdleHooks(count)) ++count;
  EXPECT_EQ(calls, 3);
  RemoveIdleHook(cookie);
  EXPECT_FALSE(RunIdleHooks(0));

  PostQuitMessage(4);
  MSG m;
  EXPECT_FALSE(GetMessage(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, WM_QUIT);
  EXPECT_EQ(m.wParam, 4u);
}

}  // namespace
