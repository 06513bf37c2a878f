#include "import/engine/zcvTxfImport.h"

#include <utility>

#include "foundation/alloc.h"
#include "formlib/status.h"
#include "import/engine/status.h"
#include "import/engine/zimTaxYear.h"
#include "returnmodel/base/status.h"

zcvTxfImport::zcvTxfImport(ztfFormSetBase* formSet, const std::string& path)
    : zimLinkApplier(formSet, kSource), m_path(path) {}

zcvTxfImport::~zcvTxfImport() = default;

zbsStatus zcvTxfImport::Import() {
  zbsStatus status = 0;
  zcvTxfReader reader(&status, m_path);
  m_badLine = reader.GetBadLine();
  if (status != 0) return status;
  return Run(reader);
}

zbsStatus zcvTxfImport::ImportBytes(std::span<const std::uint8_t> bytes) {
  zbsStatus status = 0;
  zcvTxfReader reader(&status, bytes);
  m_badLine = reader.GetBadLine();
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
    GetErrors().CountUnlisted(reader.GetUnlistedStrayLines());
    if (status != 0) break;
    if (read != 0) {
      const bool kept = read == zie::kTxfNoNumber || read == zie::kTxfNoValue || read == zie::kTxfSignedGain ||
                        read == zfd::kBadNumberText || read == zie::kTxfAmountDecimals ||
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
    GetErrors().Reset();
  }
  return status;
}

zbsStatus zcvTxfImport::CheckRecords(const Group& group, std::vector<ztfImportSourceRecord>* kept) {
  const zimDateSpan estimated = zimEstimatedPaymentSpan();
  char type = 0, action = 0;
  std::uint16_t columns = 0, fields = 0;
  const bool described = DescribeItem(group.number, &type, &columns, &action, &fields);
  // A field item takes one amount a record; its first field, of two, takes
  // the record's name (the employer of a W-2 copy; a row of its own for
  // each payer, type 'E', is no copy's name).
  const bool oneAmount = described && action != 'D' && action != 'Q';
  const bool named = oneAmount && fields == 2 && type != 'E';
  for (std::size_t i = 0; i < group.records.size(); ++i) {
    const ztfImportSourceRecord& record = group.records[i];
    zbsStatus refused = 0;
    // Estimated payments of another year are listed, not imported.
    if (group.number == kEstimatedTaxLine) {
      const std::uint32_t date = record.values.size() >= 2 ? zimDateNumber(record.values.front()) : 0;
      if (date != 0 && !estimated.Holds(date)) refused = zie::kPaymentNotOfYear;
    }
    // A second amount would take the payer's place, or be passed over.
    if (oneAmount && record.values.size() > 1) refused = ztf::kImportValueCount;
    if (refused != 0) {
      if (zbsStatus s = zimAddImportError(&GetErrors(), group.number, record.name, record.values, refused); s != 0)
        return s;
      continue;
    }
    // A record of a copy named already by another record under another
    // name adds its amount to that copy; the name it loses is listed.
    if (named && !record.name.empty())
      for (const ztfImportSourceRecord& first : *kept)
        if (first.key == record.key && !first.name.empty()) {
          if (!zimSameRecordName(first.name, record.name))
            if (zbsStatus s = zimAddImportError(&GetErrors(), group.number, record.name, record.values,
                                                zie::kOtherNameOfCopy);
                s != 0)
              return s;
          break;
        }
    if (zbsStatus s = zbs::Try([&] { kept->push_back(record); }); s != 0) return s;
  }
  return 0;
}

zbsStatus zcvTxfImport::Run(zcvTxfReader& reader) {
  if (zbsStatus s = OpenItems(); s != 0) return s;
  SetHoldSharedPlaces(true);
  zbsStatus status = ForEachGroup(reader, [this](const Group& group) {
    const std::size_t problems = GetProblems().size();
    std::vector<ztfImportSourceRecord> kept;
    if (zbsStatus s = CheckRecords(group, &kept); s != 0) return s;
    if (kept.empty()) return zbsStatus{0};
    const std::vector<ztfImportSourceRecord>* records = &kept;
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
  if (status == 0) status = WriteHeldLinks();
  const zbsStatus closed = CloseItems();
  return status != 0 ? status : closed;
}

std::string zcvTxfImport::DescribeError(std::size_t index) const {
  std::string text;
  if (index >= GetErrors().size() || GetErrors()[index]->Describe("\n", &text) != 0) return std::string();
  return text;
}
