// The send screen's filing command and choices over the filing fixture's
// return and the filing server in this process: what it sends, saves and
// keeps, the pending submission that is not sent again, the confirmation
// that stops before anything is saved, and the choices of a return with a
// state return.
#include <gtest/gtest.h>

#include "efile/filing/zcmEFileSendStep.h"
#include "efile/filing/zcmEFileStatusStep.h"
#include "efile/filing/zefFiledReturnCheck.h"
#include "interviewui/navigation/ztrFilingStepRecord.h"
#include "tests/efile/filing/filing_fixture.h"

namespace filingtest {
namespace {

class SendTest : public FilingTest {
 protected:
  std::size_t Submissions() {
    std::size_t count = 0;
    for (const efsRecordedRequest& r : Requests()) count += r.path.find("efsubmit") != std::string::npos ? 1 : 0;
    return count;
  }
};

TEST_F(SendTest, FilingSendsOnceSavesTwiceKeepsTheRepliesAndLeavesNoFile) {
  bool filed = false;
  EXPECT_EQ(zcmEFileSendStep::FileReturn(document, &filed), 0);
  EXPECT_TRUE(filed);
  EXPECT_EQ(Submissions(), 1u);
  EXPECT_EQ(document.saves, 2);
  EXPECT_NE(State("FED"), zefFiling::kStateNone);
  EXPECT_EQ(Entity()->changeWarning, 1);
  zbsStatus status = 0;
  zefEntityConversionList* sent = GetOrCreateConversionList(&status, ret);
  ASSERT_NE(sent, nullptr);
  EXPECT_EQ(sent->GetNames(), Lines{"FED"});
  zefReplyList kept;
  EXPECT_EQ(GetEFileOtherReplies(ret, &kept), 0);
  EXPECT_FALSE(kept.empty());
  EXPECT_TRUE(TmpIsEmpty()) << Listing();
  EXPECT_EQ(zefGetFilingState().document, nullptr);
}

TEST_F(SendTest, APendingSubmissionIsNotSentAgainAndCheckStatusFollows) {
  SetState("FED", zefFiling::kStateTransmitted);
  buttons = {1};  // "Check Status"
  bool filed = false;
  EXPECT_EQ(zcmEFileSendStep::FileReturn(document, &filed), zefFiling::kStatusScreen);
  EXPECT_FALSE(filed);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], zefProductText(zcmEFileSendStep::kIdsPending1) + zefProductText(zcmEFileSendStep::kIdsPending2));
  EXPECT_EQ(document.saves, 0);
  EXPECT_EQ(Submissions(), 0u);
  buttons = {0};  // "Cancel"
  EXPECT_EQ(zcmEFileSendStep::FileReturn(document, &filed), 0);
}

TEST_F(SendTest, CancellingTheConfirmationStopsBeforeAnythingIsSaved) {
  buttons = {1};  // Cancel
  bool filed = false;
  EXPECT_EQ(zcmEFileSendStep::FileReturn(document, &filed), 0);
  EXPECT_FALSE(filed);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], zefProductText(zcmEFileSendStep::kIdsConfirm));
  EXPECT_EQ(document.saves, 0);
  EXPECT_EQ(Submissions(), 0u);
  EXPECT_TRUE(TmpIsEmpty()) << Listing();
}

TEST_F(SendTest, ChoicesOfferTheStateWithAndWithoutTheFederalReturn) {
  std::vector<zcmEFileSendStep::Choice> choices;
  ASSERT_EQ(zcmEFileSendStep::ListChoices(document, &choices), 0);
  std::vector<std::pair<std::uint32_t, std::string>> got;
  for (const auto& c : choices) got.emplace_back(c.kind, c.state);
  using Row = std::pair<std::uint32_t, std::string>;
  EXPECT_EQ(got, (std::vector<Row>{{ztrFilingStepRecord::kBoth, "NY"},
                                   {ztrFilingStepRecord::kFirstOnly, ""},
                                   {ztrFilingStepRecord::kSecondOnly, "NY"}}));
}

// The status check after a filing brings the filing center's answer and
// the replies tab shows its messages, which differ between an accepted and
// a rejected return: an accepted return stays filed; a rejected one is no
// longer filed and "Continue" leads back to the send screen.
TEST_F(SendTest, TheStatusCheckKeepsAndShowsTheAnswer) {
  EXPECT_EQ(zcmEFileStatusStep::TabText(document, zcmEFileStatusStep::kTabReplies),
            zefProductText(zcmEFileStatusStep::kIdsNothingFiled));
  std::string shown[2];
  for (const bool accept : {true, false}) {
    SCOPED_TRACE(accept ? "accept" : "reject");
    Reset();
    server.SetOutcome(accept ? efsOutcome::kAccept : efsOutcome::kReject);
    bool filed = false;
    ASSERT_EQ(zcmEFileSendStep::FileReturn(document, &filed), 0);
    ASSERT_TRUE(filed);
    boxes.clear();
    buttons = {0, 0};  // check again now; "Continue" after a reject
    EXPECT_EQ(zcmEFileStatusStep::CheckStatusOf(document),
              accept ? zcmEFileStatusStep::Outcome::kChecked : zcmEFileStatusStep::Outcome::kReset);
    EXPECT_EQ(State("FED"), accept ? zefFiling::kStateReceived : zefFiling::kStateNone);
    ASSERT_EQ(boxes.size(), accept ? 1u : 2u);
    if (!accept) {
      EXPECT_EQ(boxes[1], zefProductText(zcmEFileStatusStep::kIdsFilingReset));
    }
    shown[accept ? 0 : 1] = zcmEFileStatusStep::TabText(document, zcmEFileStatusStep::kTabReplies);
    EXPECT_NE(shown[accept ? 0 : 1], "");
    EXPECT_TRUE(TmpIsEmpty()) << Listing();
  }
  EXPECT_NE(shown[0], shown[1]);
  // Nothing kept yet, no notices.
  EXPECT_EQ(zcmEFileStatusStep::TabText(document, zcmEFileStatusStep::kTabNotices),
            zefProductText(zcmEFileStatusStep::kIdsNoNotices) + "\n");
}

}  // namespace
}  // namespace filingtest
