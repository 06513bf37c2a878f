// zcvTxfImport: a TXF file read into a form set of the open return.
//
// The whole file is read and checked before anything is written: a file
// that is not a TXF file (zbs::kCorrupt, zie::kTxfNoRecords,
// zie::kTxfNoHeader) or cannot be read leaves the return as it was. The
// records are grouped by their reference number, summary records folded
// into the detail records before them, and each group, as soon as it is
// whole, goes through the import pass (kind 1: fields marked 0x20, "Imported Value") into the fields
// the form set's import items (block 4410) name for that number. What
// cannot be placed is kept as an import error; so are estimated tax
// payments (521) not made for the tax year (zimTaxYear.h; the year is the
// record's date as the file gives it: GnuCash dates a January payment of
// the fourth installment December 31 in its "D" line), records with more
// amounts than their line takes, a second name under one copy number, and
// lines that are none of a record's (so many listed, the rest counted).
// Amounts that go to one place, from one reference number or several, add
// up exactly and are rounded once.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "foundation/status.h"
#include "import/engine/zcvTxfReader.h"
#include "import/engine/zimLinkApplier.h"

class zcvTxfImport : public zimLinkApplier {
 public:
  // The import kind of a TXF import.
  static constexpr std::uint8_t kSource = 1;

  zcvTxfImport(ztfFormSetBase* formSet, const std::string& path);
  ~zcvTxfImport() override;

  // Reads the file, then imports it.
  ZBS_NODISCARD zbsStatus Import();
  // The same over the bytes of a file.
  ZBS_NODISCARD zbsStatus ImportBytes(std::span<const std::uint8_t> bytes);

  // One group: the records of one reference number.
  struct Group {
    std::uint16_t number = 0;
    std::vector<ztfImportSourceRecord> records;
    // Detail records since the last summary.
    std::size_t counted = 0;
  };
  // Reads the records one group at a time and hands each group to the
  // visitor once it is whole (kept errors go to the error list as their
  // records are read): only one group is held at a time, so reading takes
  // as long again for a file twice the size. The first failure of the
  // reader or the visitor ends the reading and is answered.
  using GroupVisitor = std::function<zbsStatus(const Group&)>;
  ZBS_NODISCARD zbsStatus ForEachGroup(zcvTxfReader& reader, const GroupVisitor& visit);
  // Reads every record into groups (kept errors go to the error list);
  // the reader's failure is answered and nothing is kept.
  ZBS_NODISCARD zbsStatus ReadGroups(zcvTxfReader& reader, std::vector<Group>* groups);
  // The line of a file refused for a byte that cannot be text (0: none).
  std::size_t GetBadLine() const { return m_badLine; }
  // The descriptions of the errors, each joined by line feeds.
  std::string DescribeError(std::size_t index) const;

 private:
  ZBS_NODISCARD zbsStatus Run(zcvTxfReader& reader);
  // The group's records the import takes, into *kept; those it refuses are
  // listed: estimated payments of another year, a second amount for a line
  // of one, and the name a copy's second name loses.
  ZBS_NODISCARD zbsStatus CheckRecords(const Group& group, std::vector<ztfImportSourceRecord>* kept);
  ZBS_NODISCARD zbsStatus Merge(Group* group, zimImportRecord* read, bool summary, bool copySummaryKey);

  std::string m_path;
  std::size_t m_badLine = 0;
};
