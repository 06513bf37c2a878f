// zimSornellImport: the finance programs' linked items written into a form
// set.
//
// The items of an item tree that are linked to a tax line are taken in the
// tree's order, grouped by line, and each group goes to the link applier as
// import records (kind 2 for the personal program, 4 for the business one;
// fields marked 0x80). How a line's items make records is its import item's
// accumulation mode: 0 a record each, 1 one record for all, 2 and 3 one
// record for each run of items of equal name and copy. What an import wrote
// before is taken out first, so that importing again gives the same return.
// A sale of the capital-gains line (810) goes to Schedule D's short-term
// sales (321), or its long-term ones (323) when it was sold more than a
// year after it was bought.
//
// An item whose tax code the schedule table does not know (the book's
// account marked with a code this return does not take) is listed as an
// import error (zie::kUnknownReference) once for its category, with the
// category's total, so that nothing coded is left out without a word.
//
// Amounts are cents (doubles) and become texts with two decimals; an
// amount that is not a number, beyond 2^53 cents, or a sum of more than 18
// digits is an import error (10350) of its item, not a value.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "foundation/status.h"
#include "import/engine/zimLinkApplier.h"

class zimItemTree;
class zimTaxLineTable;
struct zimImportItem;

class zimSornellImport : public zimLinkApplier {
 public:
  static constexpr std::uint8_t kPersonal = 2;
  static constexpr std::uint8_t kBusiness = 4;
  static constexpr std::uint16_t kShortTermSale = 321;
  static constexpr std::uint16_t kLongTermSale = 323;

  // `alternateSign`: a business import into an individual return, whose
  // import items give their sign in byte 15.
  zimSornellImport(ztfFormSetBase* formSet, std::uint8_t kind, bool alternateSign = false);
  ~zimSornellImport() override;

  // 0, zie::kNothingLinked when no linked item reached the pass, or the
  // pass's failure. The table (may be null) decides the per-name copies of
  // the personal program.
  ZBS_NODISCARD zbsStatus Import(const zimItemTree& tree, const zimTaxLineTable* table, bool basisIsZero);

  // The names of the book's categories by number, for the list of those
  // whose code is not taken (the item's own name without one).
  void SetCategoryNames(std::map<std::uint16_t, std::string> names) { m_categoryNames = std::move(names); }

  // The cents as dollars with two decimals ("123.45", "-0.05");
  // zie::kNoDetailRow for NaN or more than 2^53 cents.
  ZBS_NODISCARD static zbsStatus FormatCents(double cents, std::string* text);
  // Adds the cents to an amount text ("12.5" and 100 give "13.50").
  ZBS_NODISCARD static zbsStatus AddCents(const std::string& text, double cents, std::string* sum);
  // The sign rule of the import item ('+', '-', 'R') on the value text.
  void AdjustSign(const zfdImportItemRecord& record, std::string* text) override;
  // The code the item is imported under: its line, or for a dated sale of
  // line 810 the short- or long-term sales by its holding period.
  static std::uint16_t GroupCode(const zimImportItem& item);

 private:
  ZBS_NODISCARD zbsStatus Add(const zimImportItem& item);
  ZBS_NODISCARD zbsStatus Flush();
  ZBS_NODISCARD zbsStatus MakeRecord(const zimImportItem& item, ztfImportSourceRecord* record);
  ZBS_NODISCARD zbsStatus AddToRecord(const zimImportItem& item, ztfImportSourceRecord* record);
  ZBS_NODISCARD zbsStatus Reject(const zimImportItem& item, zbsStatus status);
  // One error entry per category and code the table did not know.
  ZBS_NODISCARD zbsStatus ListUnknownCodes(const zimItemTree& tree);

  std::uint8_t m_kind;
  bool m_alternateSign;
  const zimTaxLineTable* m_table = nullptr;
  bool m_basisIsZero = false;
  std::uint16_t m_code = 0;
  std::vector<ztfImportSourceRecord> m_records;
  bool m_pending = false;
  ztfImportSourceRecord m_pendingRecord;
  std::string m_lastName;
  std::string m_lastCopy;
  std::map<std::uint16_t, std::string> m_categoryNames;
};
