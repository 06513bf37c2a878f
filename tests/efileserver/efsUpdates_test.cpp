// The update server's answers, over hand-written requests and an offers
// folder: 11004 for the version asked about, the version file otherwise,
// a payload from the resume offset, and refusals.
#include "tools/efileserver/efsUpdates.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/tempdir.h"

namespace {

class UpdatesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // 26 bytes, the size the version reply must state. The ten digits of the payload equal their
    // own offsets, which makes a wrong start visible.
    offers.Write("tax.ver", "[General]\nVersion=tax:1-5\n");
    offers.Write("tax.rtp", "0123456789");
  }
  testsupport::TempDir offers;
};

TEST_F(UpdatesTest, VersionItemsAnswerTheFileOr11004) {
  std::string reply;
  // The third number of an item is the version asked about. Version 1-5 reads as 15, so 15 gets
  // 11004 while 12 gets the file. fed.ver does not exist and gets 11004 too, not a refusal.
  ASSERT_EQ(efsAnswerUpdates(offers.path(),
                             "DDREQ 1\nheader 14 0 2 0 0\nitem 6 2 12 0 tax.ver\nitem 6 2 15 1 tax.ver\n"
                             "item 6 2 31 2 fed.ver\nend\n",
                             &reply),
            200);
  EXPECT_EQ(reply,
            "DDREP 1\nrecord 0 0 26 tax.ver\n[General]\nVersion=tax:1-5\n\n"
            "record 11004 1 0 tax.ver\n\nrecord 11004 2 0 fed.ver\n\nend\n");
  // The digits are joined, not added: 1-12 gives 112.
  EXPECT_EQ(efsVersionNumber("tax:1-12"), 112u);
}

TEST_F(UpdatesTest, PayloadsStartAtTheResumeOffset) {
  std::string reply;
  // Resuming at 4 leaves 10 - 4 = 6 bytes, the size in the record line.
  ASSERT_EQ(efsAnswerUpdates(offers.path(), "DDREQ 1\nheader 14 0 2 0 0\nresume 4\nitem 1 1 15 0 tax.rtp\nend\n",
                             &reply),
            200);
  EXPECT_EQ(reply, "DDREP 1\nrecord 0 0 6 tax.rtp\n456789\nend\n");
}

TEST_F(UpdatesTest, BadRequestsAreRefused) {
  struct Case {
    const char* request;
    int status;
  };
  // An offset of 11 lies past the ten bytes of the payload. A missing payload is a 404, unlike a
  // missing version file.
  const Case cases[] = {
      {"DDREQ 2\nend\n", 400},
      {"DDREQ 1\nitem 1 1 15 0 ../tax.rtp\nend\n", 400},
      {"DDREQ 1\nitem 1 1 15 0 tax.rtp\n", 400},  // no end
      {"DDREQ 1\nresume 11\nitem 1 1 15 0 tax.rtp\nend\n", 400},
      {"DDREQ 1\nitem 9 1 15 0 tax.rtp\nend\n", 400},
      {"DDREQ 1\nitem 1 1 15 0 fed.rtp\nend\n", 404},
  };
  for (const Case& c : cases) {
    std::string reply;
    EXPECT_EQ(efsAnswerUpdates(offers.path(), c.request, &reply), c.status) << c.request;
  }
}

}  // namespace
