/*
 * Keeps tree entries with their sorted items and stores them as binary records. WriteRecord saves
 * an entry's texts and numbers but only the numbers of its items; ReadRecord turns these back into
 * pointers by means of an item array, which therefore has to be filled before any entry is read.
 * Entries get their memory from one shared pool and are made through Allocate, which reports lack
 * of memory as a status. The helpers at the top fix the byte order and the form of a stored text.
 */
#include "returnmodel/index/ztfIndexTreeEntry.h"

#include <algorithm>
#include <new>

#include "foundation/alloc.h"
#include "foundation/zbsFile.h"

namespace {

// Low byte first on any machine: 0x1234 is stored as 34 12.
void PutLittle16(std::uint8_t* out, std::uint16_t v) {
  out[0] = static_cast<std::uint8_t>(v & 0xFF);
  out[1] = static_cast<std::uint8_t>(v >> 8);
}

std::uint16_t GetLittle16(const std::uint8_t* in) {
  return static_cast<std::uint16_t>(in[0] | (in[1] << 8));
}

// A text as its 16-bit length (terminator included) and its bytes with the
// terminator.
ZBS_NODISCARD zbsStatus WriteText(zbsFile* file, const zbsString& text) {
  // The text AB is stored as 03 00 41 42 00. A length above 65535 does not fit the two-byte field
  // and is refused before anything is written.
  const std::uint32_t length = text.GetLength() + 1;
  if (length > 0xFFFF) return zbs::kWriteFailed;
  std::uint8_t head[2];
  PutLittle16(head, static_cast<std::uint16_t>(length));
  zbsStatus status = file->Write(head, 2);
  if (status == 0) status = file->Write(text.GetText(), length);
  return status;
}

// A short read counts as a failure, so callers never work with a partly filled buffer.
ZBS_NODISCARD zbsStatus ReadExactly(zbsFile* file, void* buffer, std::uint16_t length) {
  return file->Read(buffer, length) == length ? zbs::kOk : zbs::kReadFailed;
}

ZBS_NODISCARD zbsStatus ReadText(zbsFile* file, zbsString* text) {
  std::uint8_t head[2];
  zbsStatus status = ReadExactly(file, head, 2);
  if (status != 0) return status;
  const std::uint16_t length = GetLittle16(head);
  // A stored text always carries its terminator and fits the reading buffer.
  if (length == 0 || length > ztfIndexTreeEntry::kMaxTextLength) return zbs::kReadFailed;
  char buffer[ztfIndexTreeEntry::kMaxTextLength];
  status = ReadExactly(file, buffer, length);
  if (status != 0) return status;
  // SetText gets no length, so the terminator must be there, or it would read past the stored
  // bytes.
  if (buffer[length - 1] != '\0') return zbs::kReadFailed;
  return text->SetText(buffer);
}

}  // namespace

// Orders by number. Null or an object of another class gives 1, which puts this item after it.
int ztfIndexItem::Compare(const zbsObject* other) const {
  const auto* item = dynamic_cast<const ztfIndexItem*>(other);
  if (item == nullptr) return 1;
  return m_number < item->m_number ? -1 : (m_number > item->m_number ? 1 : 0);
}

// --- the entries' pool --------------------------------------------------------------------------

zbsObjectPool& ztfIndexTreeEntry::GetClassPool() {
  static zbsObjectPool* const pool = new zbsObjectPool(std::max(kPoolBlockSize, sizeof(ztfIndexTreeEntry)));
  static zbsPoolExitRelease<zbsObjectPool> release(pool);
  return *pool;
}

// Created at start-up, before any entry is made.
[[maybe_unused]] static zbsObjectPool& s_entryPool = ztfIndexTreeEntry::GetClassPool();

// Being noexcept matters: when it returns null, the new expression yields null without running the
// constructor, and Allocate can test for that.
void* ztfIndexTreeEntry::operator new(std::size_t size) noexcept { return GetClassPool().Alloc(size); }

ztfIndexTreeEntry* ztfIndexTreeEntry::Allocate(zbsStatus* status) {
  if (*status != 0) return nullptr;
  auto* entry = new ztfIndexTreeEntry();
  if (entry == nullptr) *status = zbs::kNoMemory;
  return entry;
}

ztfIndexTreeEntry::ztfIndexTreeEntry() : m_items(1, 1) { (void)m_items.Sort(); }  // sorting in place needs no memory

ztfIndexTreeEntry::~ztfIndexTreeEntry() = default;

int ztfIndexTreeEntry::Compare(const zbsObject* other) const {
  const auto* entry = dynamic_cast<const ztfIndexTreeEntry*>(other);
  // Both pointers are turned into zbsObject pointers first, because CompareNumbers casts its void
  // pointers back to exactly that type. An object of another class is passed as null.
  return CompareNumbers(static_cast<const zbsObject*>(this), entry ? static_cast<const zbsObject*>(entry) : nullptr,
                        nullptr);
}

int ztfIndexTreeEntry::CompareNumbers(const void* a, const void* b, void*) {
  const auto* x = static_cast<const ztfIndexTreeEntry*>(static_cast<const zbsObject*>(a));
  const auto* y = static_cast<const ztfIndexTreeEntry*>(static_cast<const zbsObject*>(b));
  // Null sorts before any entry, and two nulls are equal.
  if (x == nullptr || y == nullptr) return x == y ? 0 : (x == nullptr ? -1 : 1);
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(x->m_number - y->m_number));
}

zbsStatus ztfIndexTreeEntry::AddItem(ztfIndexItem* item) {
  if (item == nullptr) return zbs::kNullItem;
  return m_items.InsertSorted(item);
}

// Items are compared by number, so their order is no help in finding a name and the search goes
// through them one by one.
bool ztfIndexTreeEntry::HasItemNamed(const zbsId8& name) const {
  for (std::uint16_t i = 0; i < m_items.GetCount(); ++i) {
    const ztfIndexItem* item = GetItem(i);
    if (item != nullptr && item->GetName() == name) return true;
  }
  return false;
}

// Replaces the contents of the list with new copies of the names. After an error the list keeps
// the names added up to then.
zbsStatus ztfIndexTreeEntry::CopyItemNames(zbsPtrArray* list) const {
  list->DeleteAll();
  for (std::uint16_t i = 0; i < m_items.GetCount(); ++i) {
    const ztfIndexItem* item = GetItem(i);
    if (item == nullptr) return zbs::kNotFound;
    auto* name = zbs::New<zbsId8>(nullptr, item->GetName()).release();
    if (name == nullptr) return zbs::kNoMemory;
    const zbsStatus status = list->Add(name);
    if (status != 0) {
      // The list did not take the name, so it still belongs to this method.
      delete name;
      return status;
    }
  }
  return zbs::kOk;
}

// ReadRecord expects exactly this order: two texts, the depth byte, the number, the third text,
// the item count and the item numbers. Items 3 and 7 end the record with 02 00 03 00 07 00.
zbsStatus ztfIndexTreeEntry::WriteRecord(zbsFile* file) const {
  zbsStatus status = WriteText(file, m_first);
  if (status == 0) status = WriteText(file, m_second);
  if (status == 0) status = file->Write(&m_depth, 1);
  std::uint8_t word[2];
  if (status == 0) {
    PutLittle16(word, m_number);
    status = file->Write(word, 2);
  }
  if (status == 0) status = WriteText(file, m_third);
  if (status != 0) return status;
  PutLittle16(word, m_items.GetCount());
  if (file->Write(word, 2) != 0) return zbs::kReadFailed;
  for (std::uint16_t i = 0; i < m_items.GetCount(); ++i) {
    const ztfIndexItem* item = GetItem(i);
    if (item == nullptr) return zbs::kNotFound;
    PutLittle16(word, item->GetNumber());
    if (file->Write(word, 2) != 0) return zbs::kWriteFailed;
  }
  return zbs::kOk;
}

// Overwrites the entry field by field, so after an error it can hold a mixture of old and new
// values and should not be used.
zbsStatus ztfIndexTreeEntry::ReadRecord(zbsFile* file, const zbsObArray* items) {
  zbsStatus status = ReadText(file, &m_first);
  if (status == 0) status = ReadText(file, &m_second);
  if (status == 0) status = ReadExactly(file, &m_depth, 1);
  std::uint8_t word[2];
  if (status == 0) status = ReadExactly(file, word, 2);
  if (status == 0) m_number = GetLittle16(word);
  if (status == 0) status = ReadText(file, &m_third);
  if (status == 0) status = ReadExactly(file, word, 2);
  if (status != 0) return status;
  const std::uint16_t count = GetLittle16(word);
  // The old items go first, since the entry may have been filled before.
  m_items.RemoveAll();
  (void)m_items.Sort();  // sorting in place needs no memory
  status = m_items.SetCapacity(count);
  for (std::uint16_t i = 0; status == 0 && i < count; ++i) {
    status = ReadExactly(file, word, 2);
    if (status != 0) break;
    // The stored number serves as the position in the array, so each item must stand at the place
    // given by its own number. Without an array, only a record with no items can be read.
    zbsObject* object = items != nullptr ? items->GetAt(GetLittle16(word)) : nullptr;
    auto* item = dynamic_cast<ztfIndexItem*>(object);
    if (item == nullptr) return zbs::kNotFound;
    status = m_items.InsertSorted(item);
  }
  return status;
}
