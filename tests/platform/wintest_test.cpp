#include "platform/wintest/wintest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/clock.h"

namespace {

TEST(Wintest, FakeClockDrivesTicksDatesAndTimersAndTheTraceRecordsMessages) {
  wtFakeClock clock(5000, 1999, 4, 15);
  zbsClockReading reading;
  ASSERT_TRUE(zbsReadClock(&reading));
  EXPECT_EQ(reading.tickCount, 5000u);
  EXPECT_EQ(reading.local.tm_mday, 15);
  EXPECT_EQ(reading.local.tm_hour, 9);

  std::vector<DWORD> fired;
  HWND w = CreateWindowObject(nullptr, [&](HWND, UINT m, WPARAM, LPARAM) -> LRESULT {
    if (m == WM_TIMER) fired.push_back(GetTickCount() - 5000);
    return 0;
  });
  wtMessageTrace trace;
  trace.Name(w, "w");
  SetTimer(w, 1, 250, nullptr);
  PostMessage(w, WM_USER, 0, 0);
  SendMessage(w, WM_CLOSE, 0, 0);
  clock.RunFor(1000);
  EXPECT_EQ(fired, (std::vector<DWORD>{250, 500, 750, 1000}));
  EXPECT_EQ(clock.Now(), 6000u);
  std::vector<std::string> lines = trace.Lines({WM_USER, WM_CLOSE, WM_TIMER});
  EXPECT_EQ(lines, (std::vector<std::string>{"w WM_CLOSE", "w 0x0400", "w WM_TIMER", "w WM_TIMER", "w WM_TIMER",
                                             "w WM_TIMER"}));
  EXPECT_EQ(trace.Entries().front().kind, wcTraceKind::kSent);

  // Sleeping moves the fake clock by the time asked and takes no message:
  // the timer due meanwhile still waits.
  fired.clear();
  wcSleep(600);
  EXPECT_EQ(clock.Now(), 6600u);
  EXPECT_TRUE(fired.empty());
  wtPump();
  EXPECT_EQ(fired.size(), 1u);

  // An hour of fake time passes without any real waiting: the date moves.
  clock.Advance(3600 * 1000);
  ASSERT_TRUE(zbsReadClock(&reading));
  EXPECT_EQ(reading.local.tm_hour, 10);

  // Waiting brings nothing new while a timer is only overdue; then time
  // jumps from timer to timer until the wait budget is spent.
  wtPump();
  clock.SetWaitBudget(1000);
  int waits = 0;
  while (wcWaitForInput() && waits < 100) {
    ++waits;
    wtPump();
  }
  EXPECT_EQ(waits, 4);
  EXPECT_TRUE(clock.BudgetSpent());
  DestroyWindow(w);
  ResetWindowSystem();
}

TEST(Wintest, ThePumpStopsAtItsLimit) {
  wtFakeClock clock;
  HWND w = CreateWindowObject(nullptr, [](HWND h, UINT m, WPARAM, LPARAM) -> LRESULT {
    if (m == WM_USER) PostMessage(h, WM_USER, 0, 0);  // posts itself for ever
    return 0;
  });
  PostMessage(w, WM_USER, 0, 0);
  EXPECT_EQ(wtPump(50), -1);
  EXPECT_EQ(wtMessageName(WM_NCHITTEST), "WM_NCHITTEST");
  EXPECT_EQ(wtMessageName(0x7E9), "0x07E9");
  ResetWindowSystem();
}

}  // namespace
