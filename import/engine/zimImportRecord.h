// Import records and import errors.
//
// A zimImportRecord holds the grouped values of one tax line as the import
// reads them: the key that selects the target copy, the item's name and its
// value texts in field order. Records come from one process-wide pool,
// counted so that an import nested in another shares it: the pool lives
// from the first CreateImportRecordPool to the matching last
// DestroyImportRecordPool, and records freed go back to it for reuse.
//
// A zimImportError is what the error log lists for a value that could not
// be placed: the status, the item (TXF reference number or import item),
// the item's and the record's texts and the values. Describe writes it as
// the log shows it, from texts 2428-2463 of the product resource module;
// the item, record and value texts are arguments and never formats.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/status.h"
#include "returnmodel/import/ztfImportPass.h"

class zimImportRecord : public ztfImportSourceRecord {
 public:
  // Appends a copy of the text; zbs::kNoMemory when it cannot.
  ZBS_NODISCARD zbsStatus AddValue(std::string_view text);
  // Empties the record for reuse.
  void Clear();
};

struct zimImportRecordDeleter {
  void operator()(zimImportRecord* record) const;
};
using zimImportRecordPtr = std::unique_ptr<zimImportRecord, zimImportRecordDeleter>;

// zbs::kNoMemory when the pool cannot be made.
ZBS_NODISCARD zbsStatus CreateImportRecordPool();
void DestroyImportRecordPool();
// A record from the pool (made when the pool has none free); null with
// *status set when memory runs out or no pool exists (zbs::kNullItem).
zimImportRecordPtr AllocImportRecord(zbsStatus* status);
// The pool's users and its free records, for the tests.
int GetImportRecordPoolUsers();
std::size_t GetImportRecordPoolFree();

class zimImportError {
 public:
  zimImportError(zbsStatus status, std::uint16_t item) : m_status(status), m_item(item) {}

  zbsStatus GetStatus() const { return m_status; }
  std::uint16_t GetItem() const { return m_item; }
  const std::string& GetItemText() const { return m_itemText; }
  const std::string& GetRecordText() const { return m_recordText; }
  const std::vector<std::string>& GetValues() const { return m_values; }

  ZBS_NODISCARD zbsStatus SetItemText(const std::string& text);
  // An empty text leaves the record text as it is.
  ZBS_NODISCARD zbsStatus SetRecordText(const std::string& text);
  ZBS_NODISCARD zbsStatus AddValue(const std::string& text);

  // The description lines, each ended by the separator, and a final
  // separator; zie::kTextMissing when the product module lacks a text.
  ZBS_NODISCARD zbsStatus Describe(const std::string& separator, std::string* text) const;
  // The text id that names a status in the description.
  static std::uint16_t TextForStatus(zbsStatus status);

 private:
  zbsStatus m_status;
  std::uint16_t m_item;
  std::string m_itemText;
  std::string m_recordText;
  std::vector<std::string> m_values;
};

// How many errors an import lists; the others are counted only, so that a
// file of stray lines cannot fill memory with entries nobody reads.
constexpr std::size_t kMaxListedImportErrors = 1000;

// The error list of an import: owns its entries, at most
// kMaxListedImportErrors, and counts those not listed.
class zimImportErrorList : public std::vector<std::unique_ptr<zimImportError>> {
 public:
  std::size_t GetUnlisted() const { return m_unlisted; }
  void CountUnlisted(std::size_t count) { m_unlisted += count; }
  // No entry and nothing counted.
  void Reset() {
    clear();
    m_unlisted = 0;
  }

 private:
  std::size_t m_unlisted = 0;
};

// Makes an error entry of the status and item with the record's text (when
// not empty) and every value, and appends it to the list: 0 when added or,
// the list being full, counted (the import goes on), zbs::kNoMemory when
// not.
ZBS_NODISCARD zbsStatus zimAddImportError(zimImportErrorList* list, std::uint16_t item, const std::string& recordText,
                                          const std::vector<std::string>& values, zbsStatus status);

// Amounts as exact decimals, in millionths: blanks around an optional '-',
// at most kMaxAmountWholeDigits digits and at most kMaxAmountDecimals
// decimals after a point ("10.499", "-7851.94", " 75 "); any other text is
// no amount here. Amounts of three or more decimals add up exactly, and the
// field their sum goes to rounds it once.
constexpr std::size_t kMaxAmountDecimals = 6;
constexpr std::size_t kMaxAmountWholeDigits = 12;
bool zimParseAmount(std::string_view text, std::int64_t* millionths);
// The amount with two decimals, or as many more as it needs ("870.00",
// "10.509", "-0.05").
std::string zimFormatAmount(std::int64_t millionths);

// The records that go to one place become one record whose amount (the
// last value) is the exact sum of theirs, so that a whole-dollar field
// rounds the sum once instead of each amount: records of one key and one
// count of values, and with `byName` of one name as well (ignoring case and
// trailing blanks; a line per name, as Schedule B's payers). The merged
// record keeps the first record's place and other values. A record whose
// amount is no amount (zimParseAmount), or whose sum would not fit, stays
// apart.
ZBS_NODISCARD zbsStatus zimMergeRecords(std::vector<ztfImportSourceRecord>* records, bool byName);

// Whether two records' names are one (ignoring case and trailing blanks).
bool zimSameRecordName(const std::string& a, const std::string& b);

// The status a pass's problem is listed with: the pass tells a reference
// number without import item by the same status as a value that found no
// place (10350); the first is told as zie::kUnknownReference.
zbsStatus zimProblemStatus(ztfFormSetBase* formSet, std::uint16_t item, zbsStatus status);
