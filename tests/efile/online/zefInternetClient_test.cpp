#include "efile/online/zefInternetClient.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "efile/online/status.h"
#include "tests/efile/online/online_fixture.h"

namespace {

using Lines = std::vector<std::string>;

class MessagesTest : public OnlineTest {};

// Each status of the table shows its own text in the program's box; 2100 to
// 2499 without a row show nothing; others go to the library, whose text
// comes into the program's box.
TEST_F(MessagesTest, StatusesShowTheirMessages) {
  struct Case {
    std::uint16_t status;
    Lines boxes;
    std::uint16_t result;
  };
  const std::string browser = zafLoadText(11541);
  ASSERT_EQ(browser.rfind("A supported web browser cannot be found.", 0), 0u);
  const Case cases[] = {
      {zon::kNoBrowser, {browser}, 0},
      {zon::kNoBrowserSet, {browser}, 0},
      {zon::kUserCancelled, {"User cancelled"}, 0},
      {zon::kBadUrl, {"Unable to process request with invalid URL."}, 0},
      {zon::kServerRefused, {"Server Unable to complete request"}, 0},
      {zon::kServerBusy, {zafLoadText(11543)}, 0},
      {zon::kInternetError, {zafLoadText(11550)}, 0},
      {2300, {}, 0},
      {2600, {"fake error 2600"}, 77},
      {zon::kUntrusted, {"fake error 1530"}, 77},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    boxes.clear();
    EXPECT_EQ(ShowInternetClientError(c.status), c.result);
    EXPECT_EQ(boxes, c.boxes);
  }
  const Lines calls = Calls();
  EXPECT_EQ(calls, (Lines{"ICShowError 2600 0", "ICShowError 1530 0"}));
}

// With Ctrl held, the number follows the message, for a table status and
// for one the library shows.
TEST_F(MessagesTest, CtrlAddsTheNumber) {
  wcSeedKeyState(VK_CONTROL, true);
  EXPECT_EQ(ShowInternetClientError(zon::kUserCancelled), 0);
  EXPECT_EQ(ShowInternetClientError(2600), 77);
  wcSeedKeyState(VK_CONTROL, false);
  EXPECT_EQ(boxes, (Lines{"User cancelled", "system: Internet Client error number:  2200", "fake error 2600",
                          "system: Internet Client error number:  2600"}));
}

}  // namespace
