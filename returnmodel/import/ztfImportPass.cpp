/*
 * Turns imported source records into link entries for a form set, guided by the item records in
 * the form definition's import block. ApplyItem opens the block, finds the item's record and, by
 * its action code, hands the sources to the field, table, multi-value or date-range routine, which
 * brackets the entries of a source with BeginRecord and EndRecord on the link list. Outcomes that
 * concern one item go through Keep to AddProblem, so that the rest can go on, while other errors
 * end the call. FindOrCreateForm finds or makes the form for a link context.
 */
#include "returnmodel/import/ztfImportPass.h"

#include <cctype>

#include "formlib/zfdFormDef.h"
#include "foundation/alloc.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"

namespace {

// A date as a number yyyymmdd from its digits in the order month, day,
// year ("MMDDYYYY", "MM/DD/YYYY"); 0 when it is not one.
std::uint32_t DateNumber(const std::string& text) {
  std::string digits;
  for (char c : text)
    if (std::isdigit(static_cast<unsigned char>(c))) digits += c;
  // Separators are gone by now, so month and day need two digits each: 4/5/2003 leaves six digits
  // and gives 0.
  if (digits.size() != 8) return 0;
  const std::uint32_t month = static_cast<std::uint32_t>(std::stoul(digits.substr(0, 2)));
  const std::uint32_t day = static_cast<std::uint32_t>(std::stoul(digits.substr(2, 2)));
  const std::uint32_t year = static_cast<std::uint32_t>(std::stoul(digits.substr(4, 4)));
  if (month < 1 || month > 12 || day < 1 || day > 31) return 0;
  // With the year in front, plain integer comparison follows date order: 04/15/2003 gives 2003 *
  // 10000 + 4 * 100 + 15 = 20030415.
  return year * 10000 + month * 100 + day;
}

std::string KeyText(const zbsId8& key) {
  char text[9];
  return key.GetText(text);
}

}  // namespace

ztfImportPass::ztfImportPass(ztfFormSetBase* formSet, std::uint8_t sources)
    : ztfImportTarget(formSet, sources), m_items(formSet != nullptr ? formSet->GetFormDefinition() : nullptr) {}

ztfImportPass::~ztfImportPass() {
  if (m_openedHere) (void)m_items.Close();  // releasing the block cannot fail in a way that matters here
}

// Answers 0 at once when the block is already open. There is no nesting count: after two calls the
// first CloseItems closes the block, so a method that opens and closes around its own lookup ends
// an opening made before it.
zbsStatus ztfImportPass::OpenItems() {
  if (m_items.IsOpen()) return 0;
  if (GetFormSet() == nullptr || GetFormSet()->GetFormDefinition() == nullptr) return zbs::kNullItem;
  const zbsStatus status = m_items.Open();
  m_openedHere = status == 0;
  return status;
}

zbsStatus ztfImportPass::CloseItems() {
  if (!m_openedHere) return 0;
  // Cleared before the close, so that the destructor does not try again after a Close that failed.
  m_openedHere = false;
  return m_items.Close();
}

zbsStatus ztfImportPass::FindRecord(std::uint16_t item, std::uint8_t position, zfdImportItemRecord* record) {
  std::uint16_t number = 0;
  if (zbsStatus s = m_items.FindByCode(item, position, &number); s != 0) return s;
  m_items.BindRecord(number, *record);
  // BindRecord's outcome shows only in the record itself; a number that was found but cannot be
  // bound counts as a damaged block.
  return record->IsBound() ? zbsStatus{0} : zbsStatus{zbs::kCorrupt};
}

bool ztfImportPass::IsTableItem(std::uint16_t item) {
  if (OpenItems() != 0) return false;
  zfdImportItemRecord record;
  // Kinds 1 and 2 are the ones ApplyItem sends to ApplyTableItem, so the two tests must stay
  // alike. An item that is not found answers false.
  const bool table = FindRecord(item, 1, &record) == 0 && (record.GetKind() == 1 || record.GetKind() == 2);
  (void)CloseItems();  // a read-only block: closing it cannot lose anything
  return table;
}

// 0 stands both for a block that cannot be opened and for an item that is not found.
std::uint16_t ztfImportPass::GetCategory(std::uint16_t item) {
  if (OpenItems() != 0) return 0;
  zfdImportItemRecord record;
  const std::uint16_t category = FindRecord(item, 1, &record) == 0 ? ztfImport::CategoryOfCode(CategoryCode(record)) : 0;
  (void)CloseItems();  // a read-only block: closing it cannot lose anything
  return category;
}

// The outputs are written only when the item is found. action and fields may be null, type and
// columns may not.
bool ztfImportPass::DescribeItem(std::uint16_t item, char* type, std::uint16_t* columns, char* action,
                                 std::uint16_t* fields) {
  if (OpenItems() != 0) return false;
  zfdImportItemRecord record;
  const bool found = FindRecord(item, 1, &record) == 0;
  if (found) {
    *type = TypeCode(record);
    *columns = ColumnCount(record);
    if (action != nullptr) *action = ActionCode(record);
    // Action D takes one value for each column, so three columns give 3. Other actions take one
    // value, or two when key 2 names a second field, which is the count LinkRecords works with.
    if (fields != nullptr)
      *fields = ActionCode(record) == 'D' ? ColumnCount(record) : (record.GetKey(2).IsBlank() ? 1 : 2);
  }
  (void)CloseItems();  // a read-only block: closing it cannot lose anything
  return found;
}

void ztfImportPass::AdjustSign(const zfdImportItemRecord& record, std::string* text) {
  ztfImport::AdjustSign(SignCode(record), text);
}

// Separates outcomes that belong to one item from those that must stop the work. The listed codes
// are handed to AddProblem, and callers go on when that answers 0; every other code comes back
// unchanged and makes them return.
zbsStatus ztfImportPass::Keep(std::uint16_t item, zbsStatus status) {
  switch (status) {
    case 0:
      return 0;
    case zfd::kNoImportItem:
    case ztf::kImportValueCount:
    case ztf::kImportNoDateRange:
    case ztf::kImportLinkRefused:
    case ztf::kImportCopyLimit:
      return AddProblem(item, status);
    default:
      return status;
  }
}

// Fills in what the actions share; the row, the change flag and a table's split target are set
// afterwards by the caller. The sign is adjusted on the entry's own copy, so the source record
// keeps its text.
ztfImportLinkEntry ztfImportPass::EntryFor(std::uint16_t item, const zfdImportItemRecord& record,
                                           const zbsId8& field, const std::string& value) {
  ztfImportLinkEntry entry;
  entry.item = item;
  entry.form = record.GetKey(0);
  entry.target = KeyText(record.GetKey(0));
  entry.field = field;
  const char type = TypeCode(record);
  entry.mode = type == 'E' ? 2 : (type == 'M' ? 4 : 1);
  entry.mask = GetMask();
  entry.value = value;
  AdjustSign(record, &entry.value);
  return entry;
}

zbsStatus ztfImportPass::ApplyItem(std::uint16_t item, const std::vector<ztfImportSourceRecord>& records,
                                   std::uint16_t flag, ztfImportLinkList& links) {
  if (zbsStatus s = OpenItems(); s != 0) return s;
  zfdImportItemRecord record;
  zbsStatus status = FindRecord(item, 1, &record);
  // An item with action B has two records: a nonzero flag keeps the first, 0 takes the second,
  // whose own action code and kind then steer the switch below.
  if (status == 0 && ActionCode(record) == 'B' && flag == 0) status = FindRecord(item, 2, &record);
  if (status != 0) {
    // A failed lookup is recorded whatever its code, without the sorting that Keep does.
    status = AddProblem(item, status);
  } else {
    switch (ActionCode(record)) {
      case 'B':
      case 'C':
      case 'N':
        // For a field item the three actions behave alike; for a table item N differs in passing
        // the change flag as false.
        if (record.GetKind() == 1 || record.GetKind() == 2)
          status = ApplyTableItem(item, record, records, links, ActionCode(record) != 'N');
        else
          status = ApplyFieldItem(item, record, records, links);
        break;
      case 'D':
        status = ApplyMultiValueItem(item, record, records, links);
        break;
      case 'Q':
        status = ApplyDateRangeItem(item, record, records, links);
        break;
      // An action code not listed links nothing and is not an error.
      default:
        break;
    }
  }
  // Reached after failures too, so the block does not stay open; the first error wins over that of
  // the close.
  const zbsStatus closed = CloseItems();
  return status != 0 ? status : closed;
}

std::vector<std::string> ztfImportPass::ValuesFor(const ztfImportSourceRecord& source, std::size_t fields) {
  std::vector<std::string> values;
  // A source exactly one value short gets its name as the first value. For two fields, the name
  // Savings with the value 120.50 gives Savings, 120.50; with two values of its own the name is
  // left out. For one field and no values, the name is the only value.
  if (source.values.size() + 1 == fields) values.push_back(source.name);
  values.insert(values.end(), source.values.begin(), source.values.end());
  return values;
}

template <typename Link>
zbsStatus ztfImportPass::LinkOneRecord(std::uint16_t item, const ztfImportSourceRecord& source,
                                       ztfImportLinkList& links, Link link) {
  zbsStatus status = links.BeginRecord(source);
  if (status == 0) status = link();
  // Runs even when link failed, so that a begun record is not left open on the list.
  const zbsStatus ended = links.EndRecord();
  // An error from link is returned as it is, because the callbacks have already put their entry
  // results through Keep; only the result of EndRecord still needs that.
  if (status != 0) return status;
  return Keep(item, ended);
}

template <typename Place>
zbsStatus ztfImportPass::LinkRecords(std::uint16_t item, const zfdImportItemRecord& record,
                                     const std::vector<ztfImportSourceRecord>& records, ztfImportLinkList& links,
                                     Place place) {
  const zbsId8 fields[2] = {record.GetKey(1), record.GetKey(2)};
  const std::size_t fieldCount = fields[1].IsBlank() ? 1 : 2;
  // A starting row of 3 gives three records the rows 3, 4 and 5 unless the type is M. A starting
  // row of 0 is never advanced.
  std::uint16_t row = record.GetRow();
  for (std::size_t k = 0; k < records.size(); ++k) {
    std::vector<std::string> values;
    if (zbsStatus s = zbs::Try([&] { values = ValuesFor(records[k], fieldCount); }); s != 0) return s;
    zbsStatus status = LinkOneRecord(item, records[k], links, [&] {
      // The number of values is not enforced here: values beyond the second are dropped, and a
      // field without a value gets no entry.
      for (std::size_t i = 0; i < values.size() && i < 2; ++i) {
        if (fields[i].IsBlank()) continue;
        ztfImportLinkEntry entry = EntryFor(item, record, fields[i], values[i]);
        entry.row = row;
        // place may replace the row and the target, so it has to run after the row is set and
        // before the entry is added.
        if (zbsStatus s = place(entry); s != 0) return s;
        zbsStatus placed = links.AddEntry(entry);
        // When the refusal is one that Keep records, the loop goes on and the record's other field
        // can still be linked.
        if (zbsStatus s = Keep(item, placed); s != 0) return s;
      }
      return zbsStatus{0};
    });
    if (status != 0) return status;
    // Type 'M' puts every record on the starting row; the others go on with
    // the row after.
    if (TypeCode(record) != 'M' && row != 0) ++row;
  }
  return 0;
}

zbsStatus ztfImportPass::ApplyFieldItem(std::uint16_t item, const zfdImportItemRecord& record,
                                        const std::vector<ztfImportSourceRecord>& records, ztfImportLinkList& links) {
  return LinkRecords(item, record, records, links, [](ztfImportLinkEntry&) { return zbsStatus{0}; });
}

zbsStatus ztfImportPass::ApplyTableItem(std::uint16_t item, const zfdImportItemRecord& record,
                                        const std::vector<ztfImportSourceRecord>& records, ztfImportLinkList& links,
                                        bool changeFlag) {
  // The item number is split once, so the target and position found here hold for all the source
  // records of the item.
  const ztfImport::ItemSplit split =
      ztfImport::SplitItemNumber(std::to_string(item), ColumnCount(record), KeyText(record.GetKey(3)));
  return LinkRecords(item, record, records, links, [&](ztfImportLinkEntry& entry) {
    entry.target = split.target;
    entry.changeFlag = changeFlag;
    // Position 0 picks no row, and the entry keeps the one LinkRecords gave it.
    if (split.position == 0) return zbsStatus{0};
    zbsStatus st = 0;
    const std::uint16_t rows = GetTableRows(&st, record.GetKey(0), entry.field);
    // A field the definition does not have is the link list's to refuse.
    if (st != 0 && st != zfd::kFieldNotFound && st != zfd::kFormNotFound) return st;
    // The position counts only if the table has that row. With 5 rows, position 3 puts each record
    // on row 3, while position 8 leaves the row counted by LinkRecords.
    if (st == 0 && split.position <= rows) entry.row = static_cast<std::uint16_t>(split.position);
    return zbsStatus{0};
  });
}

zbsStatus ztfImportPass::ApplyMultiValueItem(std::uint16_t item, const zfdImportItemRecord& record,
                                             const std::vector<ztfImportSourceRecord>& records,
                                             ztfImportLinkList& links) {
  const std::uint16_t columns = ColumnCount(record);
  // The field of each column: the item's own, then those of records 2 up to
  // the column count.
  std::vector<zbsId8> fields;
  if (zbsStatus s = zbs::Try([&] { fields.push_back(record.GetKey(1)); }); s != 0) return s;
  for (std::uint16_t n = 2; n <= columns; ++n) {
    zfdImportItemRecord other;
    // All column fields are gathered before the first source is linked, so an item with a missing
    // column record is reported once and leaves no partial links.
    if (zbsStatus s = FindRecord(item, static_cast<std::uint8_t>(n), &other); s != 0) return Keep(item, s);
    if (zbsStatus s = zbs::Try([&] { fields.push_back(other.GetKey(1)); }); s != 0) return s;
  }
  std::uint16_t row = record.GetRow();
  for (const ztfImportSourceRecord& source : records) {
    std::vector<std::string> values;
    if (zbsStatus s = zbs::Try([&] { values = ValuesFor(source, columns); }); s != 0) return s;
    // Here the count must match exactly once ValuesFor has had the chance to add the name. For
    // three columns, two values pass with the name in front, while one or four are recorded as a
    // problem. Such a source is skipped before BeginRecord and uses up no row.
    if (values.size() != columns) {
      if (zbsStatus s = Keep(item, ztf::kImportValueCount); s != 0) return s;
      continue;
    }
    zbsStatus status = LinkOneRecord(item, source, links, [&] {
      for (std::size_t i = 0; i < fields.size() && i < values.size(); ++i) {
        // A blank field drops the value of its own column; later values still go to their own
        // fields, since both lists share the index.
        if (fields[i].IsBlank()) continue;
        ztfImportLinkEntry entry = EntryFor(item, record, fields[i], values[i]);
        entry.row = row;
        zbsStatus placed = links.AddEntry(entry);
        if (zbsStatus s = Keep(item, placed); s != 0) return s;
      }
      return zbsStatus{0};
    });
    if (status != 0) return status;
    if (TypeCode(record) != 'M' && row != 0) ++row;
  }
  return 0;
}

zbsStatus ztfImportPass::ApplyDateRangeItem(std::uint16_t item, const zfdImportItemRecord& record,
                                            const std::vector<ztfImportSourceRecord>& records,
                                            ztfImportLinkList& links) {
  const std::uint16_t qualifiers = QualifierCount(record);
  for (const ztfImportSourceRecord& source : records) {
    zbsStatus placed = links.BeginRecord(source);
    if (placed != 0) return placed;
    // A single value brings no date to choose a range by, so it goes to the field of record 6.
    if (source.values.size() == 1) {
      zfdImportItemRecord sixth;
      placed = FindRecord(item, 6, &sixth);
      if (placed == 0) placed = links.AddEntry(EntryFor(item, record, sixth.GetKey(1), source.values[0]));
    } else if (source.values.size() == qualifiers && qualifiers >= 2) {
      const std::uint32_t date = DateNumber(source.values[0]);
      // Stands unless a range matches, and so also answers for a first value that is not a date,
      // as the loop is not entered with date 0.
      placed = ztf::kImportNoDateRange;
      // The records work in pairs. Records 1, 3, 5 and 7 hold a range in keys 2 and 3 and the
      // field for the date; the record after each holds the field for the second value. If record
      // 3 spans 01012003 to 06302003, the date 03/15/2003 (20030315) lies inside, so the values go
      // to the fields of records 3 and 4.
      for (std::uint8_t n = 1; n <= 7 && date != 0; n += 2) {
        zfdImportItemRecord range, next;
        if (FindRecord(item, n, &range) != 0) continue;
        const std::uint32_t from = DateNumber(KeyText(range.GetKey(2)));
        const std::uint32_t to = DateNumber(KeyText(range.GetKey(3)));
        // Both ends belong to the range. A record without two valid dates is passed over, and
        // where ranges overlap the first match wins.
        if (from == 0 || to == 0 || date < from || date > to) continue;
        placed = links.AddEntry(EntryFor(item, record, range.GetKey(1), source.values[0]));
        // A missing partner record is no error: the date stays linked and the second value is
        // dropped.
        if (placed == 0 && FindRecord(item, static_cast<std::uint8_t>(n + 1), &next) == 0)
          placed = links.AddEntry(EntryFor(item, record, next.GetKey(1), source.values[1]));
        break;
      }
    } else {
      placed = ztf::kImportValueCount;
    }
    // Each branch above comes here with its result still in placed, so the record is ended before
    // Keep decides whether to go on.
    const zbsStatus ended = links.EndRecord();
    if (placed == 0) placed = ended;
    if (zbsStatus s = Keep(item, placed); s != 0) return s;
  }
  return 0;
}

zbsStatus ztfImportPass::RemoveItem(std::uint16_t item, ztfImportLinkList& links) {
  if (zbsStatus s = OpenItems(); s != 0) return s;
  zfdImportItemRecord record;
  zbsStatus status = FindRecord(item, 1, &record);
  if (status == 0) {
    // Keys 1 and 2 cover the one or two fields of the first record; the loop below adds the
    // further columns. With three columns it also removes the links for key 1 of records 2 and 3.
    // The first failure stops both loops.
    for (const zbsId8& field : {record.GetKey(1), record.GetKey(2)})
      if (status == 0 && !field.IsBlank()) status = links.RemoveLinks(item, record.GetKey(0), field);
    for (std::uint16_t n = 2; status == 0 && ColumnCount(record) > 1 && n <= ColumnCount(record); ++n) {
      zfdImportItemRecord other;
      status = FindRecord(item, static_cast<std::uint8_t>(n), &other);
      if (status == 0) status = links.RemoveLinks(item, other.GetKey(0), other.GetKey(1));
    }
  }
  const zbsStatus closed = CloseItems();
  // Unlike in ApplyItem, every failure up to here is recorded as the item's problem, and the
  // result of the close is then dropped.
  if (status != 0) return AddProblem(item, status);
  return closed;
}

// Returns null at once when *status already holds an error. A form found here, or newly attached
// under a parent, is also made the context's form; the other new forms are left to CreateForm,
// which is given the context.
ztfForm* ztfImportPass::FindOrCreateForm(zbsStatus* status, ztfImportLinkContext& context, const zbsId8& formName) {
  if (*status != 0) return nullptr;
  auto* formSet = dynamic_cast<ztfFormSet*>(GetFormSet());
  zfdFormDefSet* setDefinition = formSet != nullptr ? formSet->GetFormDefinition() : nullptr;
  zfdFormDef* definition = setDefinition != nullptr ? setDefinition->Find(formName) : nullptr;
  if (definition == nullptr) {
    *status = zfd::kFormNotFound;
    return nullptr;
  }
  auto create = [&](zfdFormDef* d) {
    return CreateForm(status, context, d->GetNameText(), ztfImportCopyLimit::kNextCopy);
  };
  auto found = [&](ztfForm* form) {
    context.SetForm(form);
    return form;
  };
  // A single form is reused when its copy 0 exists. Other kinds that are not attached forms go
  // straight to create, so each call asks for a new copy.
  if (definition->GetKind() != zfdFormDef::kChild) {
    if (definition->GetKind() == zfdFormDef::kSingle)
      if (ztfForm* form = ztfForm::AsForm(formSet->FindForm(formName, 0))) return found(form);
    return create(definition);
  }
  // An attached form: found or made under its parent form.
  zfdFormDef* parentDefinition = setDefinition->Find(definition->GetText11());
  if (parentDefinition == nullptr) {
    *status = ztf::kImportCopyLimit;  // as for a missing definition of a copy to make
    return nullptr;
  }
  const zbsId8 parentName = parentDefinition->GetNameText();
  ztfForm* parent = nullptr;
  if (parentDefinition->GetKind() == zfdFormDef::kSingle) {
    parent = ztfForm::AsForm(formSet->FindForm(parentName, 0));
  } else if (parentDefinition->GetKind() == zfdFormDef::kMultiCopy) {
    // A copy that already holds this source's data, else one whose data
    // matches the source, before a new copy.
    if (FindLinkedForm(status, context, parentName) || FindMatchingForm(status, context, parentName))
      parent = ztfForm::AsForm(context.GetForm());
    // Without this return, a search that failed would look like one that found nothing, and a
    // needless parent copy would be made.
    if (*status != 0) return nullptr;
  }
  // Still null for a single parent not yet made, a multi-copy parent without a hit, and a parent
  // of another kind.
  if (parent == nullptr) parent = create(parentDefinition);
  if (parent == nullptr) return nullptr;
  // The attached form already under the parent, whatever copy number it
  // was given when it was made.
  if (ztfForm* child = ztfForm::AsForm(parent->FindChildByKey(definition->GetNameText()))) return found(child);
  zbsStatus made = 0;
  ztfForm* child = parent->CreateChildFormFor(&made, definition, 0, 0, 0);
  if (child == nullptr) {
    *status = made != 0 ? made : zbsStatus{zbs::kNoMemory};
    return nullptr;
  }
  return found(child);
}
