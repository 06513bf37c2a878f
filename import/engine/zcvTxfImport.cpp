#include "import/engine/zcvTxfImport.h"

#include <utility>

#include "foundation/alloc.h"
#include "formlib/status.h"
#include "import/engine/status.h"
#include "import/engine/zimTaxYear.h"

zcvTxfImport::zcvTxfImport(ztfFormSetBase* formSet, const std::string& path)
    : zimLinkApplier(formSet, kSource), m_path(path) {}

zcvTxfImport::~zcvTxfImport() = default;

zbsStatus zcvTxfImport::Import() {
  zbsStatus status = 0;
  zcvTxfReader reader(&status, m_path);
  if (status != 0) return status;
  return Run(reader);
}

zbsStatus zcvTxfImport::ImportBytes(std::span<const std::uint8_t> bytes) {
  zbsStatus status = 0;
  zcvTxfReader reader(&status, bytes);
  if (status != 0) return status;
  return Run(reader);
}

zbsStatus zcvTxfImport::Merge(Group* group, zimImportRecord* read, bool summary, bool copySummaryKey) {
  // A record kept in the group takes the read record's texts; the emptied
  // record goes back to the pool.
  ztfImportSourceRecord& record = *read;
  if (!summary) {
    ++group->counted;
    return zbs::Try([&] { group->records.push_back(std::move(record)); });
  }
  if (group->counted == 0) return zbs::Try([&] { group->records.push_back(std::move(record)); });
  // A summary after detail records is folded into them and dropped.
  const std::size_t first = group->records.size() - group->counted;
  const std::string& lead = record.values.empty() ? std::string() : record.values.front();
  const bool decimalComma = lead.size() >= 3 && lead[lead.size() - 3] == ',';
  zbsStatus status = zbs::Try([&] {
    for (std::size_t i = first; i < group->records.size(); ++i) {
      ztfImportSourceRecord& detail = group->records[i];
      if (copySummaryKey) detail.key = record.key;
      if (!decimalComma) continue;
      for (std::string& value : detail.values)
        if (value.size() >= 3) value[value.size() - 3] = ',';
    }
  });
  group->counted = 0;
  return status;
}

zbsStatus zcvTxfImport::ForEachGroup(zcvTxfReader& reader, const GroupVisitor& visit) {
  if (zbsStatus s = CreateImportRecordPool(); s != 0) return s;
  const bool copySummaryKey = reader.GetSource().copySummaryKey;
  // The group being read; its records' room serves the next group.
  Group group;
  bool holding = false;
  zbsStatus status = 0;
  while (status == 0) {
    zimImportRecordPtr record = AllocImportRecord(&status);
    if (record == nullptr) break;
    std::uint16_t number = 0;
    bool summary = false;
    zbsStatus read = reader.ReadRecord(record.get(), &number, &summary);
    if (read == zbs::kEndOfFile) break;
    // Lines that are none of the record's are listed; the record goes on.
    for (const std::string& line : reader.GetStrayLines())
      if (status == 0) status = zimAddImportError(&GetErrors(), number, line, {}, zie::kTxfStrayLine);
    if (status != 0) break;
    if (read != 0) {
      const bool kept = read == zie::kTxfNoNumber || read == zie::kTxfNoValue || read == zie::kTxfSignedGain ||
                        read == zfd::kBadNumberText ||
                        (summary && read >= zie::kTxfNotImported406 && read <= zie::kTxfNotImported417);
      const bool dropped = read == zie::kTxfSecondHeader || (read >= zie::kTxfNotImported406 && read <= zie::kTxfNotImported417);
      if (kept)
        status = zimAddImportError(&GetErrors(), number, record->name, record->values, read);
      else if (!dropped)
        status = read;
      continue;
    }
    if (holding && group.number != number) {
      status = visit(group);
      holding = false;
    }
    if (status != 0) break;
    if (!holding) {
      group.number = number;
      group.records.clear();
      group.counted = 0;
      holding = true;
    }
    status = Merge(&group, record.get(), summary, copySummaryKey);
  }
  if (status == 0 && holding) status = visit(group);
  DestroyImportRecordPool();
  return status;
}

zbsStatus zcvTxfImport::ReadGroups(zcvTxfReader& reader, std::vector<Group>* groups) {
  zbsStatus status = ForEachGroup(reader, [groups](const Group& group) {
    return zbs::Try([&] { groups->push_back(group); });
  });
  if (status != 0) {
    groups->clear();
    GetErrors().clear();
  }
  return status;
}

zbsStatus zcvTxfImport::Run(zcvTxfReader& reader) {
  if (zbsStatus s = OpenItems(); s != 0) return s;
  const zimDateSpan estimated = zimEstimatedPaymentSpan();
  const zbsStatus status = ForEachGroup(reader, [this, &estimated](const Group& group) {
    const std::size_t problems = GetProblems().size();
    // Estimated payments of another year are listed, not imported.
    std::vector<ztfImportSourceRecord> kept;
    const std::vector<ztfImportSourceRecord>* records = &group.records;
    if (group.number == kEstimatedTaxLine) {
      for (const ztfImportSourceRecord& record : group.records) {
        const std::uint32_t date = record.values.size() >= 2 ? zimDateNumber(record.values.front()) : 0;
        zbsStatus st = 0;
        if (date != 0 && !estimated.Holds(date))
          st = zimAddImportError(&GetErrors(), group.number, record.name, record.values, zie::kPaymentNotOfYear);
        else
          st = zbs::Try([&] { kept.push_back(record); });
        if (st != 0) return st;
      }
      if (kept.empty()) return zbsStatus{0};
      records = &kept;
    }
    zbsStatus applied = ApplyItem(group.number, *records, 1, *this);
    // The pass's problems with the group (a number without import item, a
    // record of the wrong size) are listed with the group's first record.
    for (std::size_t i = problems; i < GetProblems().size() && applied == 0; ++i) {
      const ztfImportSourceRecord& shown = records->front();
      applied = zimAddImportError(&GetErrors(), group.number, shown.name, shown.values,
                                  zimProblemStatus(GetFormSet(), group.number, GetProblems()[i].status));
    }
    return applied;
  });
  const zbsStatus closed = CloseItems();
  return status != 0 ? status : closed;
}

std::string zcvTxfImport::DescribeError(std::size_t index) const {
  std::string text;
  if (index >= GetErrors().size() || GetErrors()[index]->Describe("\n", &text) != 0) return std::string();
  return text;
}
