// The answers of the filing exchanges, read by the program's own readers:
// validation and submission of good and malformed requests, the
// acknowledgement outcomes, and the volume checks.
#include <gtest/gtest.h>

#include <ctime>
#include <set>
#include <string>

#include "efile/filing/status.h"
#include "efs_test_util.h"
#include "tests/support/tempdir.h"
#include "tools/efileserver/efsFiling.h"

namespace {

using efstest::Bytes;
using efstest::Codes;
using efstest::MakeRequest;
using efstest::ReadReplies;
using efstest::RequestParts;

// Noon of March 15, 1999 (UTC): the same day in every time zone near it.
constexpr std::int64_t kNoon = 921499200;

// Each form set named in the request gets its own reply, in the request's order. The vector of
// names therefore also serves as the list of expected names below.
TEST(Filing, AGoodRequestPassesWithSilentCodesPerFormSet) {
  const testsupport::ScopedEnv utc("TZ", "UTC");
  // The C library may keep a zone it has already loaded until tzset runs. The expected text, 12:00
  // PM, is kNoon read in UTC, so another zone would show another hour.
  tzset();
  RequestParts parts;
  parts.formSets = {"US1040", "NYIT201"};
  const ReadReplies read(efsValidate(Bytes(MakeRequest(parts)), efsDateText(kNoon)));
  ASSERT_EQ(read.status, 0);
  // A fatal check, because the loop indexes the replies and must not run past a shorter list.
  ASSERT_EQ(read.replies().size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    const zefReply& reply = *read.replies()[i];
    EXPECT_EQ(reply.kind, zefKind::kValidation);
    EXPECT_EQ(reply.formSetName, parts.formSets[i]);
    EXPECT_EQ(Codes(reply), "201:1");
    EXPECT_EQ(reply.dateText, "March 15, 1999  12:00 PM");
  }
}

struct Malformed {
  const char* name;
  std::string request;
  // Chooses the exchange, efsSubmit when true and efsValidate otherwise, and with it the kind the
  // reply must have.
  bool submission;
  // The expected text from Codes, which joins the codes of one reply with commas in their order.
  const char* codes;
};

// Each variant spoils one thing in a request that is otherwise good, so the code that comes back
// can be traced to that thing. A request with problems is answered once under the name "all", not
// once per form set.
TEST(Filing, MalformedRequestsGetOneReplyForAllWithTheirProblems) {
  const std::string good = MakeRequest({});
  RequestParts noIdentity;
  noIdentity.identity.clear();
  RequestParts shortSsn;
  // The first identity entry is the SSN. Five digits fail, and so do nine digits written with
  // hyphens, since both cases expect 312.
  shortSsn.identity[0] = "12345";
  RequestParts dashedSsn;
  dashedSsn.identity[0] = "123-45-6789";
  RequestParts noName;
  // Blanks count as no name. The identity list itself is still there, so the answer is 313 for the
  // name and not 311 for a missing taxpayer.
  noName.identity[2] = "  ";
  RequestParts noItems;
  noItems.formSets.clear();
  RequestParts otherProduct;
  otherProduct.product = "XYZ";
  RequestParts noReturnFile;
  noReturnFile.attachment.clear();
  // Starts from the copy without a taxpayer and drops the form sets too. The expected
  // "311:1,314:1" shows that the checks go on after the first problem and gather them all in one
  // reply.
  RequestParts everything = noIdentity;
  everything.formSets.clear();
  const Malformed cases[] = {
      {"empty", "", false, "310:1"},
      {"not a request", "GET / HTTP/1.0\r\n\r\n", false, "310:1"},
      {"cut short", good.substr(0, good.size() - 3), false, "310:1"},
      {"trailing bytes", good + "x", true, "310:1"},
      {"a count that is no number", "1|0|x|0|0" + efstest::kEnd, false, "310:1"},
      {"no taxpayer", MakeRequest(noIdentity), false, "311:1"},
      {"SSN of five digits", MakeRequest(shortSsn), false, "312:1"},
      {"SSN with hyphens", MakeRequest(dashedSsn), true, "312:1"},
      {"no last name", MakeRequest(noName), false, "313:1"},
      {"no return", MakeRequest(noItems), false, "314:1"},
      {"another program", MakeRequest(otherProduct), false, "315:1"},
      {"a submission without the return file", MakeRequest(noReturnFile), true, "316:1"},
      {"no taxpayer and no return", MakeRequest(everything), false, "311:1,314:1"},
  };
  for (const Malformed& c : cases) {
    SCOPED_TRACE(c.name);
    // A new state for each case, so that a submission recorded by one case can't show up in the
    // check of another.
    efsFilingState state;
    const std::string reply = c.submission ? efsSubmit(&state, Bytes(c.request), "d") : efsValidate(Bytes(c.request), "d");
    const ReadReplies read(reply);
    ASSERT_EQ(read.status, 0);
    ASSERT_EQ(read.replies().size(), 1u);
    const zefReply& only = *read.replies()[0];
    EXPECT_EQ(only.kind, c.submission ? zefKind::kSubmitTax : zefKind::kValidation);
    EXPECT_EQ(only.formSetName, "all");
    EXPECT_EQ(Codes(only), c.codes);
    // A refusal has to carry words for the user, not just a number.
    for (const zefReplyCode& code : only.codes) EXPECT_FALSE(code.text.empty());
    // Counts for the submission cases, which hand the state to efsSubmit: a refused request must
    // leave no entry behind, not even an empty one for its SSN.
    EXPECT_TRUE(state.submissions.empty());
  }
  // Without a return file a validation request is good.
  EXPECT_EQ(Codes(*ReadReplies(efsValidate(Bytes(MakeRequest(noReturnFile)), "d")).replies()[0]), "201:1");
}

// Two form sets are filed once and then acknowledged under one outcome after another, so the same
// two submissions have to give every answer.
TEST(Filing, SubmissionsAreRecordedAndAcknowledgedByOutcome) {
  efsFilingState state;
  RequestParts parts;
  parts.formSets = {"US1040", "NYIT201"};
  const ReadReplies submitted(efsSubmit(&state, Bytes(MakeRequest(parts)), "d"));
  ASSERT_EQ(submitted.status, 0);
  ASSERT_EQ(submitted.replies().size(), 2u);
  EXPECT_EQ(submitted.replies()[0]->kind, zefKind::kSubmitTax);
  EXPECT_EQ(Codes(*submitted.replies()[1]), "202:1");
  // Submissions are kept by SSN, one entry per form set in the request's order. Index 1 is
  // therefore NYIT201.
  ASSERT_EQ(state.submissions["123456789"].size(), 2u);
  EXPECT_EQ(state.submissions["123456789"][1].formSet, "NYIT201");

  struct Outcome {
    efsOutcome outcome;
    std::uint16_t type;
    // The number of rejects expected in each reply, not in the whole file.
    std::size_t rejects;
  };
  // An acceptance is the tax authority's dated answer (type 4), a reject
  // sends the return back (6), and a stop ends the questions (7).
  for (const Outcome& o : {Outcome{efsOutcome::kAccept, 4, 0}, Outcome{efsOutcome::kReject, 6, 2},
                           Outcome{efsOutcome::kStop, 7, 0}}) {
    SCOPED_TRACE(static_cast<int>(o.outcome));
    // The outcome is read when the acknowledgement is made and isn't fixed at filing, so changing
    // it here is enough to change the answer.
    state.outcome = o.outcome;
    zefReplyList replies;
    ASSERT_EQ(efstest::ReadAcks(efsAcknowledge(state, "123456789", kNoon), &replies), 0);
    ASSERT_EQ(replies.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
      const zefReply& reply = *replies[i];
      EXPECT_EQ(reply.kind, zefKind::kStatus);
      EXPECT_EQ(reply.formSetName, parts.formSets[i]);
      EXPECT_EQ(reply.sender, "123456789");
      EXPECT_EQ(reply.dcn.size(), 14u);
      EXPECT_EQ(reply.date.GetYear(), 1999);
      ASSERT_EQ(reply.codes.size(), 1u);
      EXPECT_EQ(reply.codes[0].type, o.type);
      // The date the program keeps for an accepted return.
      EXPECT_EQ(reply.IsFirstCodeType4(), o.outcome == efsOutcome::kAccept);
      EXPECT_EQ(reply.date.GetDay(), 15);
      EXPECT_EQ(reply.rejects.size(), o.rejects);
    }
    // Form sets sent in a single request still get control numbers of their own.
    EXPECT_NE(replies[0]->dcn, replies[1]->dcn);
  }

  // Pending, and an SSN that filed nothing: an empty file.
  state.outcome = efsOutcome::kPending;
  zefReplyList replies;
  EXPECT_EQ(efstest::ReadAcks(efsAcknowledge(state, "123456789", kNoon), &replies), zefm::kNoAckReply);
  state.outcome = efsOutcome::kAccept;
  EXPECT_EQ(efsAcknowledge(state, "987654321", kNoon), "[0]");

  // A CSM record comes first, whatever the outcome.
  state.csmText = "Offices close early on Friday.";
  for (const efsOutcome outcome : {efsOutcome::kAccept, efsOutcome::kPending}) {
    state.outcome = outcome;
    replies.clear();
    ASSERT_EQ(efstest::ReadAcks(efsAcknowledge(state, "123456789", kNoon), &replies), 0);
    // Pending leaves the CSM record alone, which makes 1. Acceptance adds one record for each of
    // the two returns, which makes 3.
    ASSERT_EQ(replies.size(), outcome == efsOutcome::kPending ? 1u : 3u);
    EXPECT_EQ(replies[0]->kind, zefKind::kCsm);
    EXPECT_EQ(replies[0]->csmText, "Offices close early on Friday.");
    EXPECT_EQ(replies[0]->date.GetDay(), 15);
  }
}

// A return filed again is answered for its newest submission alone: the
// reject of the one before does not come back with the new answer. The
// control numbers go on across runs that keep them in the same file.
TEST(Filing, ARefiledReturnIsAnsweredOnceWithANumberNeverGivenBefore) {
  // The folder and the set of numbers outlive both runs, while the state is made anew in each.
  // Only the counter file links the runs.
  testsupport::TempDir temp;
  const std::string counter = temp / "dcn-next";
  std::set<std::string> given;
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    efsFilingState state;
    state.dcnFile = counter;
    // In the first run the file doesn't exist yet and counting starts at 1. The second run must
    // read a number beyond those already used, so efsSubmit has to keep the file up to date.
    state.nextDcn = efsReadNextDcn(counter);
    RequestParts parts;
    parts.formSets = {"US1040"};
    for (int filing = 0; filing < 2; ++filing) {
      ASSERT_EQ(ReadReplies(efsSubmit(&state, Bytes(MakeRequest(parts)), "d")).status, 0);
      const std::vector<efsSubmission>& filed = state.submissions["123456789"];
      ASSERT_EQ(filed.size(), static_cast<std::size_t>(filing + 1));
      // The insert reports false for a number already in the set. Over two runs of two filings,
      // four different numbers must come out.
      EXPECT_TRUE(given.insert(filed.back().dcn).second) << filed.back().dcn << " given twice";
    }
    state.outcome = efsOutcome::kReject;
    zefReplyList replies;
    ASSERT_EQ(efstest::ReadAcks(efsAcknowledge(state, "123456789", kNoon), &replies), 0);
    // Two submissions are on record, but only the last one is answered, as its control number
    // shows.
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0]->dcn, state.submissions["123456789"].back().dcn);
  }
  // A counter file that holds no number starts again at 1.
  temp.Write("dcn-next", "garbage");
  EXPECT_EQ(efsReadNextDcn(counter), 1u);
  EXPECT_EQ(efsReadNextDcn(temp / "missing"), 1u);
}

// The flag beforeStatus changes only the kind of the reply, while the code depends on whether the
// server is closed: 1 when open, 320 when closed.
TEST(Filing, VolumeChecksAnswerOpenSilentlyAndClosedWithAMessage) {
  for (const bool beforeStatus : {false, true}) {
    const ReadReplies open(efsVolume(false, beforeStatus, "d"));
    ASSERT_EQ(open.status, 0);
    ASSERT_EQ(open.replies().size(), 1u);
    EXPECT_EQ(open.replies()[0]->kind, beforeStatus ? zefKind::kStatusVolume : zefKind::kValidateVolume);
    EXPECT_EQ(Codes(*open.replies()[0]), "1:1");
    const ReadReplies closed(efsVolume(true, beforeStatus, "d"));
    ASSERT_EQ(closed.status, 0);
    EXPECT_EQ(Codes(*closed.replies()[0]), "320:1");
    EXPECT_NE(closed.replies()[0]->codes[0].text.view().find("closed"), std::string_view::npos);
  }
}

}  // namespace
