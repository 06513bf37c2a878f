// zcvTxfReader: the records of a TXF file (the text export of tax totals
// and transactions that finance programs and brokers write, version 042).
//
// A TXF file is lines ending with CR, LF or CR LF; a record ends with a
// line beginning "^". The first record is the header, whose "A" line names
// the program that wrote the file. Of the other lines only the first
// character (or two) counts: "TS" a summary record, "N" the reference
// number, "C" and "L" the copy and line numbers, "P" and "X" the
// description, "D" a date and "$" an amount (both values, in file order).
//
// The reader holds the whole file (at most kMaxFileSize bytes) and reads it
// through a byte reader: a line keeps its first kMaxLine bytes (whole
// characters) and the rest is skipped, numbers keep at most five digits.
// The text is UTF-8, as GnuCash writes it; the currency and paragraph signs
// 162, 163, 165 and 254 of older writers' code pages are taken as single
// bytes. A byte that cannot be text (a control character other than white
// space, a byte that starts no UTF-8 character) makes the file not a TXF
// file (zbs::kCorrupt), and the reader names its line.
//
// A detail line "X" as GnuCash writes it names the payer by the account in
// a field of its own (GnuCashPayer in the source); any other "X" line is a
// description, as "P" is.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/bytereader.h"
#include "foundation/status.h"
#include "import/engine/zimImportRecord.h"

// What the header says of the program that wrote the file.
struct zcvTxfSource {
  std::string program;
  // The program writes a sale's proceeds before its cost.
  bool swapAmounts = false;
  // The program puts the copy key on the summary record only.
  bool copySummaryKey = false;
  ZBS_NODISCARD zbsStatus SetProgram(const std::string& name);
};

class zcvTxfReader {
 public:
  static constexpr std::size_t kMaxFileSize = 64u * 1024u * 1024u;
  static constexpr std::size_t kMaxLine = 255;
  static constexpr std::size_t kMaxDigits = 5;

  // Reads the file and its header: zbs::kFileNotFound for a missing file,
  // zbs::kCorrupt for one over kMaxFileSize or with a byte anywhere that
  // cannot be text (GetBadLine names its line),
  // zie::kTxfNoRecords, zie::kTxfNoHeader.
  zcvTxfReader(zbsStatus* status, const std::string& path);
  // The same over bytes the caller keeps while the reader lives.
  zcvTxfReader(zbsStatus* status, std::span<const std::uint8_t> bytes);

  // The next record: zbs::kEndOfFile after the last; zbs::kCorrupt for a
  // bad byte; the record checks zie::kTxfSecondHeader, kTxfNoNumber,
  // kTxfNoValue, the numbers not imported (kTxfNotImported406 and on),
  // zie::kTxfAmountDecimals for one of more than kMaxAmountDecimals
  // decimals, zfd::kBadNumberText for an amount other than [-]digits[.digits]
  // (a comma before the last two digits is read as the point),
  // kTxfSignedGain. The record holds what was read in every case.
  ZBS_NODISCARD zbsStatus ReadRecord(zimImportRecord* record, std::uint16_t* number, bool* summary);
  // One line without its end, at most kMaxLine characters; false at the
  // end of the file. *bad is set when the line held a bad byte.
  bool ReadLine(std::string* line, bool* bad);
  // The lines of the last record read that are none of a TXF record's
  // (a first character other than those above, "^" and the header's "V"),
  // as read: the import lists them rather than pass them over unseen.
  // At most kMaxListedImportErrors of them; GetUnlistedStrayLines counts
  // the others.
  const std::vector<std::string>& GetStrayLines() const { return m_stray; }
  std::size_t GetUnlistedStrayLines() const { return m_strayUnlisted; }
  // The line (from 1) of the first byte that cannot be text; 0 when none.
  std::size_t GetBadLine() const { return m_badLine; }

  const zcvTxfSource& GetSource() const { return m_source; }
  // The status for a reference number this program does not import (0 for
  // one it does).
  static zbsStatus StatusOfNumber(std::uint16_t number);

 private:
  void CheckText(zbsStatus* status);
  void ReadHeader(zbsStatus* status);
  // ReadLine's line as a view into the file's bytes.
  bool NextLine(std::string_view* line, bool* bad);

  std::vector<std::uint8_t> m_owned;
  zbsByteReader m_reader;
  zcvTxfSource m_source;
  std::vector<std::string> m_stray;
  std::size_t m_strayUnlisted = 0;
  std::size_t m_badLine = 0;
};
