// efsFiling: what the filing server answers, apart from HTTP. It checks
// request files, records submissions by SSN and form set, and makes the
// reply files, acknowledgement files and the offers page.
//
// Codes of the replies: 201 (a validation passed), 202 (a return received)
// and 1 (the service is open) are silent, as the program shows no code
// from 1 to 99 and none of 201, 202, 204, 205 and 251. Problems have codes
// from 310 on, each with its text:
//   310 the request could not be read        314 no return in the request
//   311 no taxpayer (identity record)        315 another program's request
//   312 the SSN is not nine digits           316 a submission without the
//   313 the taxpayer's name is missing           return file
//   320 the service is closed (volume checks)
// Problems concern the whole request: their reply's form set is "all",
// which the program never stores.
//
// Acknowledgement records carry a reply code type that tells the program
// what became of the return: 4 the tax authority accepted it (the record's
// date is the acknowledgement date, which goes onto Form 8453-OL), 6 it was
// not filed (rejected: the return is to be corrected and sent again), 7 no
// more acknowledgements will come.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "tools/efileserver/efsServer.h"

namespace efs {
inline constexpr std::uint16_t kPassed = 201;
inline constexpr std::uint16_t kReceived = 202;
inline constexpr std::uint16_t kOpen = 1;
inline constexpr std::uint16_t kUnreadable = 310;
inline constexpr std::uint16_t kNoTaxpayer = 311;
inline constexpr std::uint16_t kBadSsn = 312;
inline constexpr std::uint16_t kNoName = 313;
inline constexpr std::uint16_t kNoReturn = 314;
inline constexpr std::uint16_t kOtherProgram = 315;
inline constexpr std::uint16_t kNoReturnFile = 316;
inline constexpr std::uint16_t kClosed = 320;
// Reply code types of acknowledgement records.
inline constexpr std::uint32_t kAckAccepted = 4;
inline constexpr std::uint32_t kAckNotFiled = 6;
inline constexpr std::uint32_t kAckNoMore = 7;
inline constexpr std::uint32_t kAckNotice = 1;
}  // namespace efs

struct efsSubmission {
  std::string formSet;
  std::string dcn;  // 14 digits, given when received
};

// The server's filing state; the caller serialises access.
struct efsFilingState {
  efsOutcome outcome = efsOutcome::kAccept;
  bool closed = false;
  std::string csmText;
  std::map<std::string, std::vector<efsSubmission>> submissions;  // by SSN
  std::uint32_t nextDcn = 1;
  // Where the next number is kept across runs (none: only in memory).
  std::string dcnFile;
};

// The next number kept in the file: 1 when it is missing or holds no
// number.
std::uint32_t efsReadNextDcn(const std::string& path);
// Keeps the next number in the file (replaced whole); false when it cannot.
bool efsWriteNextDcn(const std::string& path, std::uint32_t next);

// "December 17, 2026  01:05 AM" in the server's local time.
std::string efsDateText(std::int64_t seconds);

// The validation-check reply of a request file's bytes.
std::string efsValidate(std::span<const std::uint8_t> request, const std::string& date);
// The submit-tax reply; a good request is recorded in *state.
std::string efsSubmit(efsFilingState* state, std::span<const std::uint8_t> request, const std::string& date);
// Whether an SSN query value is nine digits.
bool efsIsSsn(const std::string& ssn);
// The acknowledgement file of an SSN by the state's outcome: one record
// for each form set, of its newest submission (a return filed again
// replaces the one before).
std::string efsAcknowledge(const efsFilingState& state, const std::string& ssn, std::int64_t now);
// The volume reply before filing (status false) or before a status query.
std::string efsVolume(bool closed, bool beforeStatus, const std::string& date);
// The special offers page.
std::string efsOffersPage();
