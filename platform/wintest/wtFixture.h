// A GoogleTest fixture for code over the window system: a fake clock, a
// responder that answers every modal loop, and a watchdog that fails the
// test when a modal loop was left open or got stuck. Everything goes at the
// end of the test: windows still open then get their WM_DESTROY, so a test
// destroys the windows whose procedures refer to its own locals itself.
#pragma once

#include <gtest/gtest.h>

#include "platform/wintest/wintest.h"

class wtWindowTest : public ::testing::Test {
 protected:
  void TearDown() override {
    std::string problem = watchdog.Check();
    EXPECT_TRUE(problem.empty()) << problem;
    for (const std::string& dialog : responder.Unexpected()) ADD_FAILURE() << "unexpected " << dialog;
    ResetWindowSystem();
  }
  // Dispatches until nothing waits; fails the test when it never ends.
  int Pump() {
    int n = wtPump();
    EXPECT_GE(n, 0) << "the message pump did not come to rest";
    return n;
  }
  wtFakeClock clock;
  wtResponder responder;
  wtWatchdog watchdog;
};
