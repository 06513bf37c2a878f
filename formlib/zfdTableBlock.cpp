/*
 * Opens the table and text blocks of a form definition and finds records in them by number, by
 * 16-bit key or by field and row. Opening fetches a block's bytes and binds views over them, so
 * closing unbinds the views before it releases the bytes. Keyed records are found by wrapping the
 * caller's item, which is left bound to the match, or unbound when there is none. The help classes
 * build on this: a group is found by its name, a field index gives a text number, and thresholds
 * turn that number into a text block and a record in it.
 */
#include "formlib/zfdTableBlock.h"

#include <cstdlib>
#include <new>
#include <string>

#include "foundation/alloc.h"
#include "foundation/zbsList.h"
#include "formlib/bisect.h"
#include "formlib/status.h"

// --- generic views ---------------------------------------------------------------

zfdTableBlock::~zfdTableBlock() { m_table.Unbind(); }

zbsStatus zfdTableBlock::Open() { return FetchAndBind(m_table); }

zbsStatus zfdTableBlock::Close() {
  m_table.Unbind();
  return Release();
}

zfdFixedTableBlock::~zfdFixedTableBlock() { m_table.Unbind(); }

zbsStatus zfdFixedTableBlock::Open() { return FetchAndBind(m_table); }

zbsStatus zfdFixedTableBlock::Close() {
  m_table.Unbind();
  return Release();
}

// --- text blocks ---------------------------------------------------------------------

zbsStatus zfdTextBlock::CopyText(std::uint16_t n, char* buffer, std::uint32_t size) const {
  zfdCountedText text;
  GetRecord(n, text);
  // The extra byte is for the terminating zero. A buffer that is too small is left as an empty
  // string rather than with part of the text.
  if (size < std::uint32_t{text.GetLength()} + 1) {
    if (size > 0) buffer[0] = 0;
    return zfd::kTextTooLong;
  }
  text.CopyOut(buffer);
  return zbs::kOk;
}

zbsStatus zfdTextBlock::GetText(std::uint16_t n, zbsString& text) const {
  char buffer[256];
  // The limit passed is 255, so texts up to a length of 254 are read, and a length of 255 gives
  // kTextTooLong.
  zbsStatus status = CopyText(n, buffer, 255);
  // Runs after a failed copy too: the buffer then holds an empty string, so the caller's text is
  // emptied instead of keeping an old value. The copy's failure is reported ahead of the
  // assignment's.
  zbsStatus assigned = text.SetText(buffer);
  return status != zbs::kOk ? status : assigned;
}

zbsId8 zfdTextBlock::GetId(std::uint16_t n) const {
  zbsString text;
  (void)GetText(n, text);  // a text not read gives a blank id
  return zbsId8(text);
}

// --- key pairs ---------------------------------------------------------------------------

zfdKeyPairBlock::~zfdKeyPairBlock() { m_record.Unbind(); }

zbsStatus zfdKeyPairBlock::Open() { return FetchAndBind(m_record); }

zbsStatus zfdKeyPairBlock::Close() {
  m_record.Unbind();
  return Release();
}

zbsStatus zfdKeyPairBlock4140::Open() {
  zfdTwoKeyRecord record;
  zbsStatus status = FetchAndBind(record);
  if (status == zbs::kOk) record.GetKeys(&m_first, &m_second);
  return status;
}

zbsStatus zfdKeyPairTableBlock::GetKeyPairAt(std::uint16_t n, zbsId8* first, zbsId8* second) const {
  zfdTwoKeyRecord record;
  BindElement(n, record);
  record.GetKeys(first, second);
  return record.IsBound() ? zbs::kOk : zbs::kRange;
}

// --- text tables -------------------------------------------------------------------------

zbsStatus zfdTextTableBlock::GetRecordTable(std::uint16_t n, zfdRecordTable& table) const {
  zfdTextTableItem item;
  GetRecord(n, item);
  if (!item.IsBound()) {
    table.Unbind();
    return zbs::kNoMemory;
  }
  return item.BindTable(table);
}

zbsStatus zfdTextTableBlock::GetTableText(std::uint16_t n, std::uint16_t k, zbsString& text) const {
  zfdRecordTable table;
  zbsStatus status = GetRecordTable(n, table);
  zfdCountedText item;
  table.BindRecord(k, item);
  zbsStatus assigned = item.AssignTo(text);
  return status != zbs::kOk ? status : assigned;
}

// --- word-keyed records ----------------------------------------------------------------

namespace {
// A record of a 16-bit key followed by the caller's element.
class KeyedWrapper : public zfdBlockItem {
 public:
  // Holds a reference, so binding the wrapper binds the caller's own item. The item must outlive
  // the wrapper.
  explicit KeyedWrapper(zfdBlockItem& element) : m_element(element) {}
  std::uint32_t GetSize() const override { return 2 + m_element.GetSize(); }
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override {
    if (!Fits(address, end, 2)) {
      // The element is cleared as well, so that it does not stay bound to the record probed
      // before.
      m_element.Unbind();
      Accept(nullptr, nullptr, 0);
      return;
    }
    m_element.Bind(address + 2, end);
    if (!m_element.IsBound()) {
      Accept(nullptr, nullptr, 0);
      return;
    }
    m_key = zfdReadWord(address);
    // Comes last because GetSize needs the bound element: an element of 6 bytes makes a record of
    // 8.
    Accept(address, end, GetSize());
  }
  std::uint16_t GetKey() const { return m_key; }

 private:
  zfdBlockItem& m_element;
  std::uint16_t m_key = 0;
};

// Binary search over `count` keyed records sorted by ascending key; `bind`
// binds record i to the wrapper. True when the wrapper holds the key; a
// record that cannot be bound ends the search.
template <class BindFn>
bool SearchByKey(std::uint16_t count, std::uint16_t key, KeyedWrapper& record, BindFn bind) {
  auto probe = [&](std::uint16_t i, int* order) {
    bind(i, record);
    // A failed bind leaves the last key in the wrapper, so the order is set only for a bound
    // record, and the false answer tells the bisection to stop.
    if (record.IsBound()) *order = zfdOrderOf(record.GetKey(), key);
    return record.IsBound();
  };
  return zfdBisect(count, probe) == zfdBisectResult::kFound;
}
}  // namespace

zbsStatus zfdWordKeyedBlock::FindByWord(std::uint16_t key, zfdBlockItem& item) const {
  KeyedWrapper record(item);
  std::uint16_t count = GetRecordCount();
  if (GetTable().GetKind() != zfdRecordTable::kPlain) {
    if (SearchByKey(count, key, record, [this](std::uint16_t i, zfdBlockItem& r) { BindRecord(i, r); }))
      return zbs::kOk;
    // The probes have bound the caller's item to records that do not match, so it is cleared
    // before a miss is reported.
    item.Unbind();
    return zfd::kNotFound;
  }
  zfdRecordTable walk = GetTable();
  walk.StartWalk();
  while (walk.Next(record)) {
    if (record.GetKey() == key) return zbs::kOk;
    // Keys ascend, so a greater key proves a miss: a search for 7 among 3, 6 and 9 ends at 9.
    if (record.GetKey() > key) break;
  }
  item.Unbind();
  return zfd::kNotFound;
}

zbsStatus zfdNestedTableBlock::FindTable(std::uint16_t fieldIndex, zfdTextTableItem& item) const {
  KeyedWrapper record(item);
  if (SearchByKey(GetRecordCount(), fieldIndex, record,
                  [this](std::uint16_t i, zfdBlockItem& r) { BindRecord(i, r); }))
    return zbs::kOk;
  item.Unbind();
  return zfd::kNotFound;
}

// The field index picks the nested table and k the text in it. A failure to find or bind the table
// is returned ahead of the assignment's status.
zbsStatus zfdNestedTableBlock::GetText(std::uint16_t fieldIndex, std::uint16_t k, zbsString& text) const {
  zfdTextTableItem item;
  zbsStatus status = FindTable(fieldIndex, item);
  zfdRecordTable table;
  if (status == zbs::kOk) status = item.BindTable(table);
  zfdCountedText entry;
  table.BindRecord(k, entry);
  zbsStatus assigned = entry.AssignTo(text);
  return status != zbs::kOk ? status : assigned;
}

zbsStatus zfdOptionalValuesBlock::FindByKey(std::uint16_t key, zfdOptionalValuesRecord& record) const {
  KeyedWrapper element(record);
  if (SearchByKey(GetRecordCount(), key, element,
                  [this](std::uint16_t i, zfdBlockItem& e) { BindElement(i, e); }))
    return zbs::kOk;
  record.Unbind();
  return zfd::kNotFound;
}

// --- field order ----------------------------------------------------------------------------

void zfdFieldOrderBlock::UnbindAll() {
  m_order.Unbind();
  m_lists.Unbind();
  m_byField.Unbind();
  m_byFieldRow.Unbind();
  m_byFieldKey.Unbind();
}

zbsStatus zfdFieldOrderBlock::Open() {
  zbsStatus status = Fetch();
  if (status != zbs::kOk) return status;
  const std::uint8_t* data = GetData();
  if (data == nullptr) return zfd::kNoData;
  std::uint32_t size = GetDataSize();
  if (size < 12) {
    (void)Release();  // giving back a held block cannot fail
    return zbs::kCorrupt;
  }
  if (zfdReadWord(data) != 1) {
    (void)Release();  // giving back a held block cannot fail
    return zfd::kBadVersion;
  }
  const std::uint8_t* end = GetDataEnd();
  std::uint16_t offsets[5];
  for (int i = 0; i < 5; ++i) offsets[i] = zfdReadWord(data + 2 + 2 * i);
  // Offsets count from the start of the block. One at or beyond the size becomes null, so no
  // address outside the block is formed: in a block of 40 bytes, 39 is taken and 40 is not.
  auto at = [&](std::uint16_t offset) { return offset < size ? data + offset : nullptr; };
  m_order.Bind(at(offsets[0]), end);
  m_lists.Bind(at(offsets[1]), end);
  m_byField.Bind(at(offsets[2]), end);
  m_byFieldRow.Bind(at(offsets[3]), end);
  m_byFieldKey.Bind(at(offsets[4]), end);
  if (!m_order.IsBound() || !m_lists.IsBound() || !m_byField.IsBound() || !m_byFieldRow.IsBound() ||
      !m_byFieldKey.IsBound()) {
    UnbindAll();
    (void)Release();  // giving back a held block cannot fail
    return zbs::kCorrupt;
  }
  return zbs::kOk;
}

zbsStatus zfdFieldOrderBlock::Close() {
  UnbindAll();
  return Release();
}

// A first number equal to kListMarker means that the position stands for a list, and its second
// number is then a record index in m_lists.
int zfdFieldOrderBlock::IsPlainPosition(std::uint16_t p) const {
  zfdWordPairItem entry;
  m_order.BindElement(p, entry);
  return entry.GetFirst() == kListMarker ? 0 : 1;
}

void zfdFieldOrderBlock::GetPosition(std::uint16_t p, std::uint16_t* first, std::uint16_t* second) const {
  zfdWordPairItem entry;
  m_order.BindElement(p, entry);
  *first = entry.GetFirst();
  *second = entry.GetSecond();
}

void zfdFieldOrderBlock::GetPositionList(std::uint16_t p, zfdWordListRecord& item) const {
  zfdWordPairItem entry;
  m_order.BindElement(p, entry);
  if (!entry.IsBound()) {
    item.Unbind();
    return;
  }
  m_lists.BindRecord(entry.GetSecond(), item);
}

// With a row other than 0, the exact (field, row) triple wins and its third value is the position.
// Failing that, a search by field alone gives the position as second value and passes the third to
// the caller. Row 0 uses the pair table alone. The result is 0 when nothing matches, and
// *secondary is written only in the by-field case.
std::uint16_t zfdFieldOrderBlock::FindPosition(std::uint16_t field, std::uint16_t row,
                                               std::uint16_t* secondary) const {
  std::uint16_t index = 0;
  if (row != 0) {
    zfdWordTripleItem found;
    if (m_byFieldRow.Find(zfdWordTripleItem(field, row, 0), found, &index)) return found.GetValue(2);
    zfdWordTripleKey byKey;
    if (m_byFieldKey.Find(zfdWordTripleKey(field, 0, 0), byKey, &index)) {
      if (secondary) *secondary = byKey.GetValue(2);
      return byKey.GetValue(1);
    }
    return 0;
  }
  zfdWordPairKey pair;
  if (m_byField.Find(zfdWordPairKey(field, 0), pair, &index)) return pair.GetSecond();
  return 0;
}

// --- help groups ----------------------------------------------------------------------------

zbsStatus zfdHelpGroupBlock::Open() {
  zbsStatus status = Fetch();
  if (status != zbs::kOk) return status;
  const std::uint8_t* data = GetData();
  if (data == nullptr) return zfd::kNoData;
  const std::uint8_t* end = GetDataEnd();
  if (GetDataSize() < 2) {
    (void)Release();  // giving back a held block cannot fail
    return zbs::kCorrupt;
  }
  if (zfdReadWord(data) != 2) {
    (void)Release();  // giving back a held block cannot fail
    return zfd::kBadVersion;
  }
  m_name.Bind(data + 2, end);
  const std::uint8_t* after = m_name.IsBound() ? data + 2 + m_name.GetSize() : nullptr;
  // Four bytes must follow the name: two for the base number and two for the start of the
  // threshold table.
  if (after == nullptr || end - after < 4) {
    m_name.Unbind();
    (void)Release();  // giving back a held block cannot fail
    return zbs::kCorrupt;
  }
  m_base = zfdReadWord(after);
  m_thresholds.Bind(after + 2, end);
  return zbs::kOk;
}

zbsStatus zfdHelpGroupBlock::Close() {
  m_name.Unbind();
  m_thresholds.Unbind();
  return Release();
}

bool zfdHelpGroupBlock::NameEquals(const char* name) const {
  zbsString own;
  (void)m_name.AssignTo(own);  // no memory: the name compares as far as it got
  return own.EqualsNoCase(name);
}

// The unique_ptr frees the string if the assignment or Add fails; it lets go only once the list
// has taken it.
zbsStatus zfdHelpGroupBlock::AddNameTo(zbsList& list) const {
  zbsStatus status = zbs::kOk;
  auto name = zbs::New<zbsString>(&status);
  if (status == zbs::kOk) status = m_name.AssignTo(*name);
  if (status == zbs::kOk) status = list.Add(name.get());
  if (status == zbs::kOk) name.release();  // the list owns it now
  return status;
}

// Each threshold is the highest text number of its block, and block m_base + i belongs to
// threshold i. With thresholds 10 and 20, number 10 is record 10 of block m_base, while 13 passes
// the first threshold and is record 13 - 10 - 1 = 2 of block m_base + 1. A number above the last
// threshold gives kNotFound.
zbsStatus zfdHelpGroupBlock::GetText(zfdFormDefBase* set, std::uint16_t a, zbsString& text) const {
  std::uint16_t count = m_thresholds.GetCount();
  zfdPlainWordItem threshold;
  std::uint16_t previous = 0;
  bool hasPrevious = false;
  for (std::uint16_t i = 0; i < count; ++i) {
    m_thresholds.BindElement(i, threshold);
    if (!threshold.IsBound()) break;
    if (threshold.GetValue() >= a) {
      std::uint16_t index = hasPrevious && previous > 0 ? static_cast<std::uint16_t>(a - previous - 1) : a;
      zfdTextBlock block(set, static_cast<std::uint16_t>(m_base + i));
      zbsStatus status = block.Open();
      if (status == zbs::kOk) status = block.GetText(index, text);
      (void)block.Close();  // giving back a held block cannot fail
      return status;
    }
    previous = threshold.GetValue();
    hasPrevious = true;
  }
  return zfd::kNotFound;
}

zfdHelpTopics::~zfdHelpTopics() { CloseGroup(); }

void zfdHelpTopics::CloseGroup() {
  if (m_block) {
    (void)m_block->Close();  // a release; the group goes either way
    m_block.reset();
  }
}

// Leaves the matching group open in m_block for the caller, who ends with CloseGroup. The first
// success is remembered in m_group, so later calls open that group directly and do not scan list
// block 5800 again.
zbsStatus zfdHelpTopics::FindGroup() {
  CloseGroup();
  if (m_found) {
    zbsStatus status = zbs::kOk;
    m_block = zbs::New<zfdHelpGroupBlock>(&status, m_set, m_group);
    return m_block ? m_block->Open() : status;
  }
  zfdTextBlock list(m_set, 5800);
  zbsStatus status = list.Open();
  if (status != zbs::kOk) return status;
  for (std::uint16_t i = 0; i < list.GetRecordCount(); ++i) {
    zbsString number;
    (void)list.GetText(i, number);  // a number not read gives group 0, which no help group has
    auto group = static_cast<std::uint16_t>(number.ToInt());
    auto block = zbs::New<zfdHelpGroupBlock>(&status, m_set, group);
    if (!block) return status;
    status = block->Open();
    if (status == zbs::kOk && block->NameEquals(m_name.c_str())) {
      m_block = std::move(block);
      m_group = group;
      m_found = true;
      return zbs::kOk;
    }
    (void)block->Close();  // a group that is not the one looked for; its open's status decides
    // A listed number without a block is passed over; another failure ends the search at once.
    if (status == zfd::kNoBlock) status = zbs::kOk;
    if (status != zbs::kOk) return status;
  }
  return zfd::kNoBlock;
}

// Goes through the same list as FindGroup and adds the name of each group that opens. Names added
// before a failure stay in the list.
zbsStatus zfdHelpTopics::ListGroupNames(zbsList& names) {
  zfdTextBlock list(m_set, 5800);
  zbsStatus status = list.Open();
  if (status != zbs::kOk) return status;
  for (std::uint16_t i = 0; i < list.GetRecordCount(); ++i) {
    zbsString number;
    (void)list.GetText(i, number);  // as above
    zfdHelpGroupBlock block(m_set, static_cast<std::uint16_t>(number.ToInt()));
    status = block.Open();
    if (status == zbs::kOk) status = block.AddNameTo(names);
    (void)block.Close();  // giving back a held block cannot fail
    if (status == zfd::kNoBlock) status = zbs::kOk;
    if (status != zbs::kOk) return status;
  }
  return zbs::kOk;
}

// The field table comes from `form`, the help texts from m_set. For group 3 the table is block
// 5753; a pair (12, 13) there sends field 12 to text number 13, which the group's GetText resolves
// through its thresholds. The group opened by FindGroup is closed before returning.
zbsStatus zfdHelpTopics::GetFieldHelpText(zfdFormDefBase* form, std::uint16_t fieldIndex, zbsString& text) {
  zbsStatus status = FindGroup();
  if (status != zbs::kOk) return status;
  // Block 5750 + n maps field indexes to text numbers: a sorted fixed table
  // of (field index, text number).
  zfdFixedTableBlock keyed(form, static_cast<std::uint16_t>(5750 + m_group), true, false);
  status = keyed.Open();
  if (status == zbs::kOk) {
    zfdWordPairKey record;
    std::uint16_t index = 0;
    if (keyed.Find(zfdWordPairKey(fieldIndex, 0), record, &index))
      status = m_block->GetText(m_set, record.GetSecond(), text);
    else
      status = zfd::kNotFound;
  }
  (void)keyed.Close();  // giving back a held block cannot fail
  CloseGroup();
  return status;
}
