/*
 * Plays the filing service: it checks requests, hands out control numbers and later reports on
 * what was filed. Check turns the raw bytes into a Checked, and Answer turns that into a reply
 * file, for validation and submission alike. Only efsSubmit changes the caller's state, recording
 * each form set under its SSN; efsAcknowledge reads the same map to build its records. The next
 * control number is kept in a file so that numbering carries on after a restart.
 */
#include "tools/efileserver/efsFiling.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "tools/efileserver/efsReplyWriter.h"
#include "tools/efileserver/efsRequestReader.h"

namespace {

// Positions of the records: the identity record's SSN and names, an item
// record's product code and key (the form set's name).
constexpr std::size_t kIdentitySsn = 2;
constexpr std::size_t kIdentityFirstName = 3;
constexpr std::size_t kIdentityLastName = 4;
constexpr std::size_t kItemProduct = 0;
constexpr std::size_t kItemKey = 2;
constexpr const char* kProduct = "WTPR32";

// What Check found. The SSN is filled in even when it is malformed, so ssn and formSets are fit
// for filing only while problems is empty.
struct Checked {
  std::vector<efsReplyCode> problems;
  std::string ssn;
  std::vector<std::string> formSets;
};

// A short record reads as if its missing fields were empty. The static string gives the returned
// reference something lasting to point at.
const std::string& Field(const std::vector<std::string>& fields, std::size_t at) {
  static const std::string empty;
  return at < fields.size() ? fields[at] : empty;
}

// An empty text is blank too; only spaces are skipped, so a tab counts as content.
bool Blank(const std::string& text) {
  for (const char c : text)
    if (c != ' ') return false;
  return true;
}

// Apart from an unreadable request, which ends the check at once, problems are gathered so that
// the sender learns of them all in one reply. A submission differs from a validation only in
// needing a return file.
Checked Check(std::span<const std::uint8_t> bytes, bool submission) {
  Checked checked;
  efsRequest request;
  if (efsRequestReader::Read(bytes, &request) != 0) {
    checked.problems.push_back(
        {efs::kUnreadable, "The filing service could not read the request. Please send the return again."});
    return checked;
  }
  if (request.identity.empty()) {
    checked.problems.push_back({efs::kNoTaxpayer, "The return names no taxpayer."});
  } else {
    checked.ssn = Field(request.identity, kIdentitySsn);
    if (!efsIsSsn(checked.ssn))
      checked.problems.push_back({efs::kBadSsn, "The taxpayer's social security number must have nine digits."});
    if (Blank(Field(request.identity, kIdentityFirstName)) || Blank(Field(request.identity, kIdentityLastName)))
      checked.problems.push_back({efs::kNoName, "The taxpayer's first and last names must be filled in."});
  }
  // Gathered over all units first, so that each problem is reported once however many items show
  // it.
  bool otherProgram = false;
  bool returnFile = false;
  for (const efsRequestUnit& unit : request.units) {
    // One unit with an attachment is enough for the whole request.
    returnFile = returnFile || !unit.attachment.empty();
    for (const efsRequestItem& item : unit.items) {
      // An item without a product field reads as empty and so counts as coming from another
      // program.
      otherProgram = otherProgram || Field(item.fields, kItemProduct) != kProduct;
      // An item without a key adds no form set. Repeated keys are kept, and each gets its own
      // reply.
      if (!Field(item.fields, kItemKey).empty()) checked.formSets.push_back(Field(item.fields, kItemKey));
    }
  }
  if (checked.formSets.empty()) checked.problems.push_back({efs::kNoReturn, "The request holds no return."});
  if (otherProgram)
    checked.problems.push_back({efs::kOtherProgram, "The request comes from a program the filing service does not serve."});
  if (submission && !returnFile)
    checked.problems.push_back({efs::kNoReturnFile, "The submission holds no return file. Please file the return again."});
  return checked;
}

// The answer of a request: one reply for the problems, or one per form set.
std::string Answer(const Checked& checked, const char* kind, efsReplyCode good, const std::string& date) {
  std::vector<efsReply> replies;
  // Any problem refuses the whole request: two form sets and one problem give a single reply for
  // "all", not one for each set.
  if (!checked.problems.empty()) {
    replies.push_back(efsMakeReply(kind, "all", date, checked.problems));
  } else {
    for (const std::string& formSet : checked.formSets)
      replies.push_back(efsMakeReply(kind, formSet, date, {good}));
  }
  return efsWriteReplyFile(replies);
}

// Uses the machine's time zone. localtime_r fills the caller's structure instead of a shared
// static one.
std::tm LocalTime(std::int64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

// A result that does not fit the 64 bytes makes strftime answer 0, which gives an empty string
// here.
std::string Format(const char* format, std::int64_t seconds) {
  const std::tm tm = LocalTime(seconds);
  char text[64];
  const std::size_t n = std::strftime(text, sizeof text, format, &tm);
  return std::string(text, n);
}

// The identifying fields are the same for every outcome; the switch adds the reply code, its type
// and its text, and for a rejection the list of errors.
efsAckRecord StatusRecord(const efsFilingState& state, const std::string& ssn, const efsSubmission& submission,
                          std::int64_t now) {
  efsAckRecord record;
  record.requestType = 1;
  record.etxDate = efsDateText(now);
  record.ssn = ssn;
  record.dcn = submission.dcn;
  record.formSet = submission.formSet;
  record.authorityDate = Format("%m/%d/%Y", now);
  switch (state.outcome) {
    case efsOutcome::kAccept:
      record.replyCodeType = efs::kAckAccepted;
      record.replyCode = 100;
      record.replyString = "Your return was accepted by the tax authority.";
      break;
    case efsOutcome::kReject:
      record.replyCodeType = efs::kAckNotFiled;
      record.replyCode = 200;
      record.replyString = "Your return was rejected by the tax authority.^pCorrect the errors listed and file again.";
      // Each reject names the form of the return (copy 1) and its field,
      // by number (SSN is the third field of Form 1040) or by name.
      record.rejects = {
          {"F1040", "0001", "0003", "000510", "Form 1040", "Your social security number",
           "The SSN does not match the name on file.", "Check the SSN against your card.", 0},
          {"F1040", "0001", "L64", "000612", "Form 1040", "Total payments",
           "The total payments do not match the withholding reported.", "Check the amounts of your W-2 forms.", 0},
      };
      break;
    case efsOutcome::kStop:
      record.replyCodeType = efs::kAckNoMore;
      record.replyCode = 300;
      record.replyString = "The filing service has no more acknowledgements for this season.";
      break;
    // Leaves the reply fields at their defaults; efsAcknowledge makes no status record while the
    // outcome is pending.
    case efsOutcome::kPending:
      break;
  }
  return record;
}

}  // namespace

// Day and hour are zero-padded and the clock has twelve hours, so five past three in the afternoon
// reads 03:05 PM.
std::string efsDateText(std::int64_t seconds) { return Format("%B %d, %Y  %I:%M %p", seconds); }

// Digits only: a number written with dashes has eleven characters and fails on its length. The
// cast keeps isdigit away from negative values, for which it is undefined.
bool efsIsSsn(const std::string& ssn) {
  if (ssn.size() != 9) return false;
  for (const char c : ssn)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// Leaves no trace in the filing state, so it can be repeated at will.
std::string efsValidate(std::span<const std::uint8_t> request, const std::string& date) {
  return Answer(Check(request, false), "validation-check",
                {efs::kPassed, "The return passed the filing service's checks."}, date);
}

std::string efsSubmit(efsFilingState* state, std::span<const std::uint8_t> request, const std::string& date) {
  const Checked checked = Check(request, true);
  // A refused request uses up no control number and records nothing.
  if (checked.problems.empty()) {
    for (const std::string& formSet : checked.formSets) {
      char dcn[16];
      // "98" and twelve digits make 14 characters, which fit the 16 bytes with the terminator.
      // With nextDcn at 7 the result is 98000000000007.
      std::snprintf(dcn, sizeof dcn, "98%012u", state->nextDcn++);
      // Appending keeps the order of filing, which efsAcknowledge relies on to tell the newest
      // submission of a form set.
      state->submissions[checked.ssn].push_back({formSet, dcn});
    }
    // A number is never given twice, also after a restart; a counter that
    // cannot be kept is only logged by the caller's next start.
    if (!state->dcnFile.empty()) (void)efsWriteNextDcn(state->dcnFile, state->nextDcn);
  }
  return Answer(checked, "submit-tax", {efs::kReceived, "The return was received for filing."}, date);
}

std::string efsAcknowledge(const efsFilingState& state, const std::string& ssn, std::int64_t now) {
  std::vector<efsAckRecord> records;
  // The notice comes first and depends on neither a submission nor the outcome, so even an SSN
  // that never filed receives it.
  if (!state.csmText.empty()) {
    efsAckRecord csm;
    csm.csm = true;
    csm.requestType = 1;
    csm.replyCodeType = efs::kAckNotice;
    csm.etxDate = efsDateText(now);
    csm.ssn = ssn;
    csm.csmText = state.csmText;
    csm.csmDate = Format("%m/%d/%Y", now);
    records.push_back(csm);
  }
  // find is used because the map is const here and an unknown SSN must not create an entry.
  const auto found = state.submissions.find(ssn);
  if (found != state.submissions.end() && state.outcome != efsOutcome::kPending) {
    const std::vector<efsSubmission>& filed = found->second;
    for (std::size_t i = 0; i < filed.size(); ++i) {
      // Only the newest submission of each form set is reported. For A, B, A the first A is
      // dropped because of the third entry, which leaves B and then the later A. Nothing is
      // removed, so asking again gives the same submissions.
      const auto later = std::find_if(filed.begin() + static_cast<std::ptrdiff_t>(i) + 1, filed.end(),
                                      [&](const efsSubmission& s) { return s.formSet == filed[i].formSet; });
      if (later == filed.end()) records.push_back(StatusRecord(state, ssn, filed[i], now));
    }
  }
  return efsWriteAckFile(records);
}

std::uint32_t efsReadNextDcn(const std::string& path) {
  std::ifstream in(path);
  unsigned long long next = 0;
  // A missing file, unreadable text, 0 or a number of more than twelve digits starts the count at
  // 1. The limit of twelve matches the digits efsSubmit prints.
  if (!(in >> next) || next == 0 || next > 999999999999ULL) return 1;
  // The counter has 32 bits: 4294967295 is still taken, while 4294967296 falls back to 1.
  return next > 0xFFFFFFFFULL ? 1 : static_cast<std::uint32_t>(next);
}

bool efsWriteNextDcn(const std::string& path, std::uint32_t next) {
  // Written beside and renamed over: a server stopped mid-write keeps the
  // number before.
  const std::string temporary = path + ".new";
  {
    std::ofstream out(temporary, std::ios::trunc);
    out << next << "\n";
    // Closed before the test because buffered text may reach the disk only now, and a failed write
    // shows in the stream's state.
    out.close();
    if (!out) return false;
  }
  std::error_code error;
  // The error_code form reports failure instead of throwing; the file at path is then still the
  // old one.
  std::filesystem::rename(temporary, path, error);
  return !error;
}

std::string efsVolume(bool closed, bool beforeStatus, const std::string& date) {
  // Made without codes or a form set, since the answer concerns the service and not a return; the
  // single code is filled in below. beforeStatus only chooses the kind written into the reply.
  efsReply reply = efsMakeReply(beforeStatus ? "status-volume" : "validate-volume", "", date, {});
  if (closed)
    reply.codes = {{efs::kClosed, "The filing service is closed for maintenance. Please try again later."}};
  else
    reply.codes = {{efs::kOpen, "The filing service is open."}};
  return efsWriteReplyFile({reply});
}

// A constant page that depends on neither the request nor the filing state.
std::string efsOffersPage() {
  return "<!DOCTYPE html>\n"
         "<html><head><meta charset=\"utf-8\"><title>Calvarin Special Offers</title></head>\n"
         "<body>\n"
         "<h1>Special Offers</h1>\n"
         "<p>Offers for Calvarin users this season:</p>\n"
         "<ul>\n"
         "<li>File your state return electronically with your federal return.</li>\n"
         "<li>Have your refund deposited directly into your bank account.</li>\n"
         "</ul>\n"
         "<p>This page comes from the local filing server.</p>\n"
         "</body></html>\n";
}
