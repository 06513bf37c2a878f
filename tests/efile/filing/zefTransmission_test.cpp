// The filing transactions against the project's filing server in this
// process: the volume check, validation, packing and submission, the
// time-out query after an upload whose answer was lost, the status query
// with its acknowledgements, the retry prompt; the messages, states and
// stored replies each leaves, and no temporary file left behind. Then the
// progress callback's arithmetic and late rule, the message builders'
// code filter and status-list lines, and the acknowledgement results.
#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <sys/stat.h>

#include "efile/filing/zefRejectPlaces.h"
#include "efile/online/zefOnlineSession.h"
#include "efile/online/zefProgressDialog.h"
#include "tests/efile/filing/filing_fixture.h"

namespace {

using namespace filingtest;

std::string Product(std::uint16_t id) { return zefProductText(id); }

// The steps take pointers to these fields, so the values here are what a step finds on entry. They
// start as a filing that goes ahead with no follow-up, and a step that stops the filing must clear
// proceed itself.
struct Outcome {
  bool proceed = true;
  std::uint16_t followUp = 0;
};

// Runs the real transaction code and judges it by what is left behind: message boxes, entity
// states, requests recorded by the server, and the temporary directory. The document, server,
// boxes and return used in the tests come from the base fixture, so a test that runs several cases
// has to put them back between rows.
class Transactions : public FilingTest {
 protected:
  // The filing command's transactions in order, as far as they go.
  Outcome File(zefFilingFiles* files) {
    Outcome outcome;
    // One manager serves all the steps, since what validation leaves in it, such as the reply
    // stamp, belongs to the same filing as the later submission.
    zefTransmissionManager manager(&document);
    VolumeCheckBeforeFiling(&outcome.proceed, manager);
    // From here on a step runs only while proceed is still true, so the result holds what the last
    // step that ran has left. Validate fills files with the submission request, the packed return
    // and the url, which is why the same object is handed on to the next two steps.
    if (outcome.proceed) Validate(&outcome.proceed, &outcome.followUp, files, manager);
    if (outcome.proceed) PrepareSubmission(&outcome.proceed, &outcome.followUp, files, manager);
    if (outcome.proceed) Submit(&outcome.proceed, &outcome.followUp, files, manager);
    return outcome;
  }
  Outcome File() {
    // The files object ends with this call, and the submission's reply with it. A test that wants
    // to look at the reply must use the other overload and own the object itself.
    zefFilingFiles files;
    return File(&files);
  }
  // Requests to a script, in order.
  std::vector<efsRecordedRequest> RequestsTo(const std::string& script) {
    // Returns copies, in the order the server recorded them, so a caller can compare the first
    // request with its repeat or count them by size. Matching on the end of the path leaves the
    // directories before the script out of the comparison.
    std::vector<efsRecordedRequest> out;
    for (const efsRecordedRequest& r : Requests())
      if (r.path.ends_with(script)) out.push_back(r);
    return out;
  }
  std::vector<std::string> StoredNames() {
    std::vector<std::string> names;
    // A return without an entity gives an empty list, just like an entity without replies; a test
    // that must tell them apart has to look up the entity itself.
    if (const zefEntityStatus* entity = FindEFileStatus(ret))
      for (const auto& reply : entity->GetReplies()) names.push_back(reply->formSetName.str());
    return names;
  }
  // The server's texts for the volume check when closed, and for a blank name.
  static constexpr const char* kClosedText = "The filing service is closed for maintenance. Please try again later.";
  static constexpr const char* kNoNameText = "The taxpayer's first and last names must be filled in.";
};

TEST_F(Transactions, FilingRowsLeaveTheirMessagesStatesAndNoFile) {
  const std::string failed = Product(zefFiling::kIdsFailed);
  const std::string unconfirmed = Product(zefFiling::kIdsUnconfirmed1) + Product(zefFiling::kIdsUnconfirmed2);
  // The expected boxes are a function and not a list because some rows accept a range: a lost
  // reply may or may not bring a message from the session before ours. ackQueries counts the
  // requests to efack.cgi.
  struct Row {
    const char* name;
    std::function<void()> arrange;
    bool proceed;
    std::uint16_t followUp;
    std::function<void(const Lines&)> boxesAre;
    std::uint32_t fedState;
    std::size_t ackQueries;
  };
  auto none = [](const Lines& b) { EXPECT_TRUE(b.empty()) << b.front(); };
  // The inner function captures text by value because it is called long after this one has
  // returned; a reference to the parameter would dangle by then.
  auto only = [](std::string text) { return [text](const Lines& b) { EXPECT_EQ(b, Lines{text}); }; };
  // Ours last, after the session's own message of the failed transfer.
  auto last = [](std::string text) {
    return [text](const Lines& b) {
      // back() on an empty vector is undefined, so emptiness must stop the check here. The
      // assertion returns from this lambda alone, and the rest of the row's checks still run.
      ASSERT_FALSE(b.empty());
      EXPECT_EQ(b.back(), text);
      EXPECT_LE(b.size(), 2u);
    };
  };
  const Row rows[] = {
      {"accepted", [] {}, true, 0, none, zefFiling::kStateTransmitted, 0},
      {"validation messages: text, line end, paragraph", [&] { Store(fed, "IDENT", "FNAME", zfd::kTypeText, ""); },
       false, 0, only(std::string(kNoNameText) + "\n\n"), zefFiling::kStateNone, 0},
      {"volume closed", [&] { server.SetClosed(true); }, false, 0, only(std::string(kClosedText) + "\n\n"),
       zefFiling::kStateNone, 0},
      {"no e-file choice: no request", [&] { SetChoice(0, ""); }, false, 0, only(failed), zefFiling::kStateNone, 0},
      {"reply lost, the time-out query confirms",
       [&] {
         // The first filing runs before the fault is set, so its upload is answered normally and
         // the server holds the return. Only the second filing, made by the loop, loses its reply,
         // and the time-out query then finds something to confirm. Clearing the requests keeps the
         // first filing out of the counts.
         ASSERT_TRUE(File().proceed);  // the server has the return
         server.ClearRequests();
         server.SetFault(efsRoute::kSubmit, efsFault::kCloseAfterUpload);
       },
       true, 0, [](const Lines& b) { EXPECT_LE(b.size(), 1u); }, zefFiling::kStateReceived, 1},
      {"reply lost, pending through three attempts",
       [&] {
         // With the outcome pending, an acknowledgement query is answered but confirms nothing.
         // The row expects three such queries, then the unconfirmed message, the status screen as
         // follow-up, and the return still marked as transmitted.
         server.SetOutcome(efsOutcome::kPending);
         server.SetFault(efsRoute::kSubmit, efsFault::kCloseAfterUpload);
       },
       false, zefFiling::kStatusScreen, last(unconfirmed), zefFiling::kStateTransmitted, 3},
      {"upload never completed",
       [&] {
         // A return too large to sit in the socket's buffers.
         std::mt19937 random(7);
         // The assignment inside the constructor call also makes this file the document that gets
         // filed. Random words give a compressor nothing to shrink, so the packed return stays
         // large, and the fixed seed yields the same file on each run.
         std::ofstream big(document.path = home / "big.tax", std::ios::binary);
         // 6 << 20 is 6,291,456 bytes; at four bytes a word that makes 1,572,864 rounds.
         for (int i = 0; i < (6 << 20) / 4; ++i) {
           const std::uint32_t word = random();
           big.write(reinterpret_cast<const char*>(&word), sizeof word);
         }
         server.SetFault(efsRoute::kSubmit, efsFault::kCloseDuringUpload);
       },
       false, 0, last(failed), zefFiling::kStateNone, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Reset();
    row.arrange();
    // Boxes are cleared after arrange and not before it, because arrange may itself file the
    // return and raise messages that do not belong to the row.
    boxes.clear();
    {
      // This inner scope ends the life of files before the directory is checked below. With the
      // object still alive, its temporary files would count as left behind.
      zefFilingFiles files;
      const Outcome outcome = File(&files);
      EXPECT_EQ(outcome.proceed, row.proceed);
      EXPECT_EQ(outcome.followUp, row.followUp);
      row.boxesAre(boxes);
      EXPECT_EQ(State("FED"), row.fedState);
      EXPECT_EQ(RequestsTo("efack.cgi").size(), row.ackQueries);
      // The number goes out as nine digits without hyphens, whichever way the query was reached.
      for (const efsRecordedRequest& r : RequestsTo("efack.cgi")) EXPECT_EQ(r.query, "ssn=123456789&caller=1");
      if (outcome.followUp == zefFiling::kStatusScreen) {
        EXPECT_EQ(Entity()->changeWarning, 1);
        EXPECT_EQ(document.saves, 1);
      }
      // The reply of a successful submission is the filing command's to keep.
      EXPECT_EQ(files.reply.IsEmpty(), !(row.proceed && row.ackQueries == 0));
      if (!files.reply.IsEmpty()) {
        struct stat info {};
        ASSERT_EQ(stat(files.reply.c_str(), &info), 0);
        // The mask drops the file type bits that st_mode also carries. What remains must be read
        // and write for the owner and nothing for others.
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        zefTransmissionManager manager(&document);
        ASSERT_EQ(manager.StoreReplies(files.reply.GetPath(), nullptr, true), 0);
        EXPECT_EQ(StoredNames(), Lines{"FED"});
      }
    }
    EXPECT_TRUE(TmpIsEmpty()) << Listing();
  }
}

// An http address is refused by the session before anything is sent: the
// session's message, then the failed transmission.
TEST_F(Transactions, AnHttpAddressIsRefusedAndReported) {
  zefFilingFiles files;
  zefTransmissionManager manager(&document);
  bool proceed = true;
  std::uint16_t followUp = 0;
  Validate(&proceed, &followUp, &files, manager);
  PrepareSubmission(&proceed, &followUp, &files, manager);
  ASSERT_TRUE(proceed);
  // The address is changed only after validation and packing have gone through the working one, so
  // the refusal falls on Submit alone. This relies on the address being read from the settings
  // when the submission is made.
  home.Write("config/calvarin/TPRWIN98.INI", "[OnLine]\nTrustedRoot=" + (home / "state/ca.der") +
                                                 "\nEFURL=http://127.0.0.1:" + std::to_string(server.GetPort()) +
                                                 "/prod98/cgi/\n");
  // Drops the validation request recorded earlier; otherwise the empty list expected below would
  // say nothing about Submit.
  server.ClearRequests();
  Submit(&proceed, &followUp, &files, manager);
  EXPECT_FALSE(proceed);
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back(), Product(zefFiling::kIdsFailed));
  EXPECT_TRUE(Requests().empty());
  EXPECT_EQ(State("FED"), zefFiling::kStateNone);
}

TEST_F(Transactions, ValidationKeepsItsStampAndPrivateFiles) {
  zefFilingFiles files;
  zefTransmissionManager manager(&document);
  bool proceed = true;
  std::uint16_t followUp = 0;
  Validate(&proceed, &followUp, &files, manager);
  EXPECT_TRUE(proceed);
  EXPECT_TRUE(boxes.empty());
  // Checked before the comparison because two empty stamps would also be equal. The stamp has to
  // stand both in the manager and in the stored entity.
  EXPECT_FALSE(manager.GetReplyStamp().empty());
  EXPECT_EQ(Entity()->GetSecondText(), manager.GetReplyStamp());
  EXPECT_EQ(files.url, server.GetBaseUrl() + "/prod98/cgi/efvalidate98.cgi");
  for (const zbsTempFile* file : {&files.submissionRequest, &files.packed}) {
    struct stat info {};
    ASSERT_EQ(stat(file->c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(fs::path(file->GetPath()).parent_path(), tmp());
  }
  // The validation request and its reply are gone already.
  EXPECT_EQ(Listing().size(), 2 * (fs::path(files.packed.GetPath()).filename().string().size() + 1));
}

TEST_F(Transactions, StatusRows) {
  // result is what CheckStatus returns, and the two states are those found after it. In these rows
  // kFilingReset comes back when a return that was under way falls to kStateNone, even if the
  // federal one is confirmed in the same answer.
  struct Row {
    const char* name;
    std::function<void()> arrange;
    zbsStatus result;
    std::uint32_t fedState;
    std::uint32_t nyState;
    bool unconfirmedBox;
    std::uint16_t lastCode;  // a code of the stored replies
  };
  const Row rows[] = {
      {"accepted", [] {}, 0, zefFiling::kStateReceived, zefFiling::kStateNone, false, zefFiling::kPendingCode},
      {"federal confirmed, the state still transmitted", [&] { SetState("NY", zefFiling::kStateTransmitted); },
       zef::kFilingReset, zefFiling::kStateReceived, zefFiling::kStateNone, false, 100},
      {"reset by the service", [&] { server.SetOutcome(efsOutcome::kReject); }, zef::kFilingReset,
       zefFiling::kStateNone, zefFiling::kStateNone, false, 200},
      // Send leaves the filed return at state 1: the tax authority's answer
      // still comes through the status check.
      {"received, then accepted", [&] { SetState("FED", zefFiling::kStateReceived); }, 0, zefFiling::kStateReceived,
       zefFiling::kStateNone, false, 100},
      {"received, then rejected",
       [&] {
         SetState("FED", zefFiling::kStateReceived);
         server.SetOutcome(efsOutcome::kReject);
       },
       zef::kFilingReset, zefFiling::kStateNone, zefFiling::kStateNone, false, 200},
      {"the service asks not to ask again", [&] { server.SetOutcome(efsOutcome::kStop); }, 0,
       zefFiling::kStateTransmitted, zefFiling::kStateNone, true, 300},
      // Asked for a taxpayer the server has no submission of.
      {"empty acknowledgement file", [&] { document.ssn = "987-65-4321"; }, 0, zefFiling::kStateTransmitted,
       zefFiling::kStateNone, true, zefFiling::kEventCode},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Reset();
    // A real filing comes first, so the server holds a submission and the federal return stands at
    // transmitted. Only then does arrange change the outcome or the states, which therefore
    // affects the status query and not the filing.
    ASSERT_TRUE(File().proceed);
    ASSERT_EQ(State("FED"), zefFiling::kStateTransmitted);
    row.arrange();
    boxes.clear();
    zefTransmissionManager manager(&document);
    EXPECT_EQ(manager.CheckStatus(), row.result);
    EXPECT_EQ(State("FED"), row.fedState);
    EXPECT_EQ(State("NY"), row.nyState);
    const std::string unconfirmed = Product(zefFiling::kIdsUnconfirmed1) + Product(zefFiling::kIdsUnconfirmed2);
    EXPECT_EQ(boxes, row.unconfirmedBox ? Lines{unconfirmed} : Lines{});
    const zefEntityStatus* entity = FindEFileStatus(ret);
    ASSERT_NE(entity, nullptr);
    ASSERT_FALSE(entity->GetReplies().empty());
    // The search does not stop at a hit, so when several replies carry the code the last one wins.
    // If none does, text stays empty and the check below fails with the code printed.
    std::string text;
    for (const auto& reply : entity->GetReplies())
      for (const zefReplyCode& code : reply->codes)
        if (code.code == row.lastCode) text = code.text;
    EXPECT_FALSE(text.empty()) << row.lastCode;
    // This code and the pending code carry the product's own wording, so their texts are compared
    // in full. For the other codes the row only asks that some text was stored.
    if (row.lastCode == zefFiling::kEventCode) {
      EXPECT_EQ(text, Product(zefFiling::kIdsNothingNew));
    }
    if (row.lastCode == zefFiling::kPendingCode) {
      EXPECT_EQ(text, Product(zefFiling::kIdsPendingFederal1) + Product(zefFiling::kIdsPendingFederal2) +
                          Product(zefFiling::kIdsPendingFederal3));
    }
    // The manager is still alive here, so its temporary files must be gone by the time CheckStatus
    // returns, not merely when the manager is destroyed.
    EXPECT_TRUE(TmpIsEmpty());
  }
}

TEST_F(Transactions, RetrySendsTheSameUrlAndCancelGivesOne) {
  zefTransmissionManager manager(&document);
  const std::string url = manager.GetScriptUrl(zefFiling::kIdsStatusKey, zefFiling::kIdsStatusScript);
  // The session's message of the failure, then the prompt: Retry, which
  // the server answers this time.
  server.SetFault(efsRoute::kAck, efsFault::kServerError);
  // Counts the boxes of the first transfer. Box 1 is the session's message and box 2 the prompt;
  // lifting the fault while the prompt is up lets the first attempt fail and the retry succeed.
  int seen = 0;
  onBox = [&] {
    if (++seen == 2) server.ClearFaults();
  };
  // Answers for the boxes in order: 0 closes the session's message, and the second 0 chooses
  // Retry. Further down the second answer is 1, which cancels.
  buttons = {0, 0};
  zbsTempFile reply;
  EXPECT_EQ(manager.Transfer("?ssn=123456789&caller=1", url, &reply, false, zefOnlineSession::InternetTransferDone,
                             true, zefFiling::kNoTimeout, false),
            zefOnlineSession::kDone);
  // Exactly two boxes means the retry that succeeded raised no message of its own.
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1], Product(zefFiling::kIdsRetry));
  const auto sent = RequestsTo("efack.cgi");
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].path, sent[1].path);
  EXPECT_EQ(sent[0].query, "ssn=123456789&caller=1");
  EXPECT_EQ(sent[1].query, sent[0].query);
  EXPECT_FALSE(reply.IsEmpty());
  // Empties the reply so that the check after the cancelled transfer speaks of that transfer and
  // not of this one's file.
  reply.Remove();

  // The hook holds a reference to the local counter, so it is taken off as soon as it has done its
  // work. The fault set next then stays in force through the prompt.
  onBox = nullptr;
  server.SetFault(efsRoute::kAck, efsFault::kServerError);
  buttons = {0, 1};
  EXPECT_EQ(manager.Transfer("?ssn=123456789&caller=1", url, &reply, false, zefOnlineSession::InternetTransferDone,
                             true, zefFiling::kNoTimeout, false),
            zefOnlineSession::kCancelled);
  EXPECT_TRUE(reply.IsEmpty());
  EXPECT_TRUE(TmpIsEmpty());
}

TEST_F(Transactions, AcknowledgementResults) {
  struct Row {
    const char* name;
    efsOutcome outcome;
    bool nyTransmitted;
    int result;
  };
  const Row rows[] = {
      {"every return received", efsOutcome::kAccept, false, zefFiling::kAckAllReceived},
      {"one not received", efsOutcome::kAccept, true, zefFiling::kAckSomeNotReceived},
      {"reset", efsOutcome::kReject, false, zefFiling::kAckSomeNotReceived},
      {"nothing told", efsOutcome::kPending, false, zefFiling::kAckNothing},
      {"stop", efsOutcome::kStop, false, zefFiling::kAckStop},
  };
  // The return is filed once for the whole table. The rows therefore set both states by hand,
  // since applying an acknowledgement changes them.
  ASSERT_TRUE(File().proceed);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SetState("FED", zefFiling::kStateTransmitted);
    SetState("NY", row.nyTransmitted ? zefFiling::kStateTransmitted : zefFiling::kStateNone);
    server.SetOutcome(row.outcome);
    zefTransmissionManager manager(&document);
    zbsTempFile reply;
    ASSERT_EQ(manager.Transfer("?ssn=123456789&caller=1",
                               manager.GetScriptUrl(zefFiling::kIdsStatusKey, zefFiling::kIdsStatusScript), &reply,
                               false, zefOnlineSession::InternetTransferDone, false, zefFiling::kNoTimeout, true),
              zefOnlineSession::kDone);
    // The records of another taxpayer sharing the account change nothing.
    EXPECT_EQ(manager.ApplyAcknowledgements(reply.GetPath(), "987654321"), zefFiling::kAckNothing);
    EXPECT_EQ(State("FED"), zefFiling::kStateTransmitted);
    EXPECT_EQ(manager.ApplyAcknowledgements(reply.GetPath(), "123456789"), row.result);
    // The server's answer does not confirm this state return, so it falls from transmitted back to
    // none, where it can be filed again.
    if (row.nyTransmitted) {
      EXPECT_EQ(State("NY"), zefFiling::kStateNone);
    }
  }
  // A file that is no acknowledgement file changes nothing.
  SetState("FED", zefFiling::kStateTransmitted);
  zefTransmissionManager manager(&document);
  // The file is readable but has no record in it. It counts as no news, and the transmitted state
  // must survive it.
  EXPECT_EQ(manager.ApplyAcknowledgements(home.Write("junk", "not an acknowledgement"), "123456789"),
            zefFiling::kAckNothing);
  EXPECT_EQ(State("FED"), zefFiling::kStateTransmitted);
}

// ---------------------------------------------------------------------------
ICTransferStatus Record(std::uint32_t phase, std::uint64_t sent, std::uint64_t total) {
  // The braces zero the whole record, so the receive counts are 0 unless Received sets them.
  ICTransferStatus record{};
  record.phase = phase;
  record.sent = sent;
  record.sendTotal = total;
  return record;
}

ICTransferStatus Received(std::uint32_t phase, std::uint64_t received, std::uint64_t total) {
  // 10 of 10 bytes sent stands for a finished upload, so the position depends only on the phase
  // and the receive counts.
  ICTransferStatus record = Record(phase, 10, 10);
  record.received = received;
  record.receiveTotal = total;
  return record;
}

TEST(FilingProgress, BarPositionByPhaseAndState) {
  constexpr std::uint64_t kGiB = 1ull << 30;
  // The expected values are rounded down. Validation uploads fit 50 + 45 * sent / total: 999 of
  // 1000 gives 94.955, so 94. Submission uploads fit 90 * sent / total: 333 of 1000 gives 29.97,
  // so 29. Its download fits 90 + 10 * received / total: 50 of 100 gives 95. A total of 0 counts
  // as nothing sent and must not be divided by, and an unknown phase such as 7 gives 0.
  const struct {
    std::int32_t phase;
    ICTransferStatus record;
    std::uint32_t position;
  } cases[] = {
      {zefFiling::kPhaseVolume, Record(IC_PHASE_LOOKUP, 0, 0), 12},
      {zefFiling::kPhaseVolume, Record(IC_PHASE_CONTACTING, 0, 0), 24},
      {zefFiling::kPhaseVolume, Record(IC_PHASE_UPLOADING, 0, 0), 36},
      {zefFiling::kPhaseVolume, Record(IC_PHASE_DOWNLOADING, 0, 0), 50},
      {zefFiling::kPhaseVolume, Record(IC_PHASE_PROCESSING, 0, 0), 0},
      // The upload fills the bar to 95 (validation) or 90 (submission); the
      // answer coming back fills the rest.
      {zefFiling::kPhaseValidation, Record(IC_PHASE_UPLOADING, 0, 0), 50},
      {zefFiling::kPhaseValidation, Record(IC_PHASE_UPLOADING, 0, 1000), 50},
      {zefFiling::kPhaseValidation, Record(IC_PHASE_UPLOADING, 999, 1000), 94},
      {zefFiling::kPhaseValidation, Record(IC_PHASE_UPLOADING, 1000, 1000), 95},
      {zefFiling::kPhaseValidation, Received(IC_PHASE_DOWNLOADING, 100, 100), 100},
      {zefFiling::kPhaseSubmission, Record(IC_PHASE_UPLOADING, 0, 0), 0},
      {zefFiling::kPhaseSubmission, Record(IC_PHASE_UPLOADING, 333, 1000), 29},
      {zefFiling::kPhaseSubmission, Record(IC_PHASE_UPLOADING, 1000, 1000), 90},
      {zefFiling::kPhaseSubmission, Received(IC_PHASE_PROCESSING, 0, 0), 90},
      {zefFiling::kPhaseSubmission, Received(IC_PHASE_DOWNLOADING, 50, 100), 95},
      {zefFiling::kPhaseSubmission, Received(IC_PHASE_DOWNLOADING, 100, 100), 100},
      // Past 42 MB a 32-bit product overflows; past 4 GiB the counts do.
      {zefFiling::kPhaseSubmission, Record(IC_PHASE_UPLOADING, 45u << 20, 90u << 20), 45},
      {zefFiling::kPhaseSubmission, Record(IC_PHASE_UPLOADING, 5 * kGiB, 6 * kGiB), 75},
      {zefFiling::kPhaseValidation, Record(IC_PHASE_UPLOADING, 5 * kGiB, 10 * kGiB), 72},
      {7, Record(IC_PHASE_UPLOADING, 1, 2), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.phase << " " << c.record.phase << " " << c.record.sent);
    EXPECT_EQ(zefProgressPosition(c.phase, c.record), c.position);
  }
}

TEST(FilingProgress, LateFromTheLast1024Bytes) {
  constexpr std::uint64_t kBig = 5ull << 30;
  // Only 100 bytes remain, yet nothing has gone out, so it is still early; with a single byte
  // sent, the same upload is late. Otherwise the remainder decides: 2025 - 1000 = 1025 is early,
  // 2024 - 1000 = 1024 is late.
  EXPECT_FALSE(zefIsLateTransfer(Record(IC_PHASE_UPLOADING, 0, 100)));
  EXPECT_FALSE(zefIsLateTransfer(Record(IC_PHASE_UPLOADING, 1000, 2025)));
  EXPECT_TRUE(zefIsLateTransfer(Record(IC_PHASE_UPLOADING, 1000, 2024)));
  EXPECT_TRUE(zefIsLateTransfer(Record(IC_PHASE_UPLOADING, 1, 100)));
  EXPECT_FALSE(zefIsLateTransfer(Record(IC_PHASE_UPLOADING, kBig - 1025, kBig)));
  EXPECT_TRUE(zefIsLateTransfer(Record(IC_PHASE_UPLOADING, kBig - 1024, kBig)));
}

// What the progress dialog was told.
class SeenProgress : public zefFilingProgress {
 public:
  void SetStep(std::uint8_t) override {}
  void SetTitle(const std::string&) override {}
  void SetStatusLine(const std::string& text) override { status = text; }
  // Both setters end in the same field and the second argument is dropped, so the test does not
  // depend on which of them the callback uses.
  void SetProgress(std::uint32_t p, std::uint32_t) override { position = p; }
  void SetProgressPos(std::uint32_t p) override { position = p; }
  std::uint32_t position = 0;
  std::string status;
};

TEST_F(Transactions, CallbackMarksTransmittedAndCancelsOnlyEarly) {
  SeenProgress progress;
  zefFilingState& state = zefGetFilingState();
  // The callback is handed only a record. It finds its dialog and its phase through this shared
  // state, so both must be set before the first call.
  state.progress = &progress;
  state.phase = zefFiling::kPhaseSubmission;
  SetChoice(zefFiling::kFederalAndState, "NY");
  struct Row {
    const char* name;
    ICTransferStatus record;
    std::uint32_t position;
    const char* status;
    std::uint32_t marked;
    bool cancelled;
    bool tooLateBox;
  };
  // Total is 10000 in these rows. 100 sent gives 0.9, shown as 0, with 9900 bytes left, so
  // cancelling still works. 9000 sent gives 81 with 1000 left, inside the last 1024, so it is too
  // late. Only the full 10000 marks the returns.
  const Row rows[] = {
      {"early", Record(IC_PHASE_UPLOADING, 100, 10000), 0, "Uploading data...", 0, true, false},
      {"late", Record(IC_PHASE_UPLOADING, 9000, 10000), 81, "Uploading data...", 0, false, true},
      {"upload complete", Record(IC_PHASE_UPLOADING, 10000, 10000), 90, "Uploading data...", 4, false, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SetState("FED", 0);
    SetState("NY", 0);
    boxes.clear();
    // The cancel that the first row achieves would otherwise still be set in the next one, which
    // expects none. The request itself is raised anew for each row, as if the user had just
    // pressed the button.
    zefSetConnectionCancelled(false);
    state.cancelRequest = 1;
    ICTransferStatus record = row.record;
    (void)zefSubmissionProgress(0, &record);  // a progress record: the answer only continues the wait
    EXPECT_EQ(progress.position, row.position);
    EXPECT_EQ(progress.status, row.status);
    EXPECT_EQ(State("FED"), row.marked);
    EXPECT_EQ(State("NY"), row.marked);
    EXPECT_EQ(zefOnlineSession::IsInternetCancelRequested(), row.cancelled);
    // A cancel that was honoured leaves the request at 1. One that came too late is dropped to 0,
    // so that later records do not raise the same message again.
    EXPECT_EQ(state.cancelRequest, row.cancelled ? 1 : 0);
    EXPECT_EQ(boxes, row.tooLateBox ? Lines{Product(zefFiling::kIdsTooLate)} : Lines{});
  }
  // The flag is set and read without any object, so it outlives this fixture; it is cleared in
  // case a row failed and left it set.
  zefSetConnectionCancelled(false);
}

// ---------------------------------------------------------------------------
TEST(FilingMessages, CodeFilter) {
  // The two lists meet at their edges: 1 and 99 are silent while 0 and 100 are not, and 203 is
  // shown although 202 and 204 on either side of it are silent.
  for (std::uint16_t code : {1, 50, 99, 201, 202, 204, 205, 251})
    EXPECT_TRUE(zefTransmissionManager::IsSilentCode(code)) << code;
  for (std::uint16_t code : {0, 100, 150, 200, 203, 250, 310})
    EXPECT_FALSE(zefTransmissionManager::IsSilentCode(code)) << code;
}

TEST(FilingMessages, PlacesTakeTheirArgumentsAsTheyAre) {
  // Arguments are put in once and not scanned again, so percent signs inside one stay as they are.
  // A place without an argument yields nothing, leaving two spaces in the %3 case; a doubled
  // percent gives one, and a lone percent at the end is kept.
  const struct {
    const char* format;
    std::vector<std::string> args;
    const char* text;
  } cases[] = {
      {"Your %1 and %2 returns", {"New York", "Ohio"}, "Your New York and Ohio returns"},
      {"sent on %1.", {"March 1, 1999 at 10:05PM"}, "sent on March 1, 1999 at 10:05PM."},
      {"%2 before %1", {"a", "b"}, "b before a"},
      {"no %3 argument", {"a"}, "no  argument"},
      {"100%% of %1", {"%s%n%1"}, "100% of %s%n%1"},
      {"a last %", {}, "a last %"},
  };
  for (const auto& c : cases) EXPECT_EQ(zefFormatText(c.format, c.args), c.text) << c.format;
}

TEST_F(Transactions, StatusListLinesAndTheirStates) {
  zefTransmissionManager manager(&document);
  auto make = [](const char* name, std::uint16_t type, const char* text) {
    auto reply = std::make_unique<zefReply>();
    reply->kind = zefKind::kStatus;
    reply->dateText = "March 1, 1999";
    reply->formSetName = name;
    // The code 150 is not one of the silent codes, so its text reaches the list. The check is an
    // EXPECT because an ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(reply->AddCode(150, type, text), 0);
    return reply;
  };
  zefReplyList replies;
  replies.push_back(make("FED", 4, "Accepted."));
  replies.push_back(make("NY", 1, "Received."));
  replies.back()->rejectCount = 1;
  // Of the eight texts only the last four appear in the lines below: form and line share one line,
  // then the two explanations follow. The first four are identifiers and stay out of the list.
  ASSERT_EQ(replies.back()->AddReject({"E1", "F", "0", "L1", "Form IT-201", "Line 1", "Wrong.", "Fix it."}), 0);
  Lines lines;
  ASSERT_EQ(manager.CollectMessages(&replies, &lines, zefFiling::kModeStatusList), 0);
  const Lines expected = {"March 1, 1999     " + Product(zefFiling::kIdsFederalName) + "\n",
                          "Accepted.",
                          "\n",
                          "March 1, 1999     New York\n",
                          "Received.",
                          "Form IT-201     Line 1",
                          "Wrong.",
                          "Fix it.",
                          "\n"};
  EXPECT_EQ(lines, expected);
  // The type of the code decides the state: type 4 takes the federal return to kStateCoded, while
  // type 1 leaves New York at none, though its text is listed all the same.
  EXPECT_EQ(State("FED"), zefFiling::kStateCoded);
  EXPECT_EQ(State("NY"), zefFiling::kStateNone);
  // A form set the library does not have.
  replies.clear();
  replies.push_back(make("ZZ", 1, "?"));
  EXPECT_EQ(manager.CollectMessages(&replies, &lines, zefFiling::kModeStatusList), zef::kUnknownFormSet);
  replies.clear();
  // An empty list is an error of its own and not an empty success, so a caller can tell that there
  // was nothing to show.
  EXPECT_EQ(manager.CollectMessages(&replies, &lines, zefFiling::kModeTransaction), zef::kNoReplies);
}

TEST_F(Transactions, NumberWithHyphensIsSentAsNineDigits) {
  zefTransmissionManager manager(&document);
  std::string ssn;
  ASSERT_EQ(manager.LookUpTaxpayerSsn(&ssn), 0);
  EXPECT_EQ(ssn, "123456789");
  // Through the status query, and never in the server's log or a message.
  ASSERT_TRUE(File().proceed);
  EXPECT_EQ(manager.CheckStatus(), 0);
  const auto sent = RequestsTo("efack.cgi");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].query, "ssn=123456789&caller=1");
  // The first three digits are enough to search for, as they stand together both with and without
  // hyphens.
  for (const std::string& box : boxes) EXPECT_EQ(box.find("123"), std::string::npos) << box;
}

TEST_F(Transactions, TheAuthoritysRejectsStandUntilTheReturnIsFiledAgain) {
  ASSERT_TRUE(File().proceed);
  server.SetOutcome(efsOutcome::kReject);
  {
    zefTransmissionManager manager(&document);
    EXPECT_EQ(manager.CheckStatus(), zef::kFilingReset);
  }
  // This library has no Form 1040: the rejects keep the filing center's
  // words for the place.
  std::vector<zefRejectPlace> places;
  // The rejects are read from the return itself, after the manager that stored them is gone, so
  // they do not depend on its lifetime.
  ASSERT_EQ(zefListRejects(ret, &places), 0);
  ASSERT_EQ(places.size(), 2u);
  EXPECT_EQ(places[0].formSetName, "FED");
  EXPECT_EQ(places[0].form, nullptr);
  EXPECT_EQ(places[0].text,
            "Form 1040, Your social security number: The SSN does not match the name on file. Check the SSN "
            "against your card");
  // A second check brings the same answer: the rejects still stand once.
  {
    zefTransmissionManager manager(&document);
    (void)manager.CheckStatus();  // nothing is filed: only the answer counts here
  }
  // places still holds the two entries of the first listing. A size of 2 afterwards shows both
  // that the list is replaced rather than added to, and that the second answer did not store the
  // rejects twice.
  ASSERT_EQ(zefListRejects(ret, &places), 0);
  EXPECT_EQ(places.size(), 2u);
  server.SetOutcome(efsOutcome::kAccept);
  // A new filing that goes through is what clears the rejects; the status check before it left
  // them standing.
  ASSERT_TRUE(File().proceed);
  EXPECT_FALSE(zefHasRejects(ret));
}

}  // namespace
