/*
 * Maps routine names to record numbers through the index of a diagnostic code block. BindPayload
 * lays the name and two sorted tables over the block's own bytes, and the lookups read them there
 * until Close or the destructor unbinds them. ListCodeBlocks moves one view across a form's index
 * blocks by Retarget, Open, GetName and Close.
 */
#include "formlib/zfdDiagCodeIndexBlock.h"

#include <algorithm>
#include <cstring>

#include "formlib/blockversion.h"

// --- name entries --------------------------------------------------------------

void zfdRoutineNameEntry::Bind(const std::uint8_t* address, const std::uint8_t* end) {
  // When not even the 2-byte index fits, null goes to the name, so the one test below covers both
  // a short record and a bad name.
  m_name.Bind(Fits(address, end, 2) ? address + 2 : nullptr, end);
  if (!m_name.IsBound()) {
    Accept(nullptr, nullptr, 0);
    return;
  }
  Accept(address, end, 2 + std::uint64_t{m_name.GetSize()});
}

int zfdRoutineNameEntry::Compare(const zbsObject* other) const {
  auto* entry = dynamic_cast<const zfdRoutineNameEntry*>(other);
  if (entry == nullptr) return zbsObject::Compare(other);
  const std::size_t length = NameLength();
  const std::size_t otherLength = entry->NameLength();
  const std::size_t shorter = std::min(length, otherLength);
  // Bytes compare as unsigned, and this order must match the stored table's, or the binary search
  // misses names. "AB" against "ABC" is equal over 2 bytes, so the length decides and gives -1.
  const int bytes = shorter == 0 ? 0 : std::memcmp(NameText(), entry->NameText(), shorter);
  if (bytes != 0) return bytes < 0 ? -1 : 1;
  return (length > otherLength) - (length < otherLength);
}

// The position found in the sorted table is dropped: the answer is the record index stored in the
// matching entry. On a miss *recordIndex stays untouched.
bool zfdNameIndexTable::FindName(const char* name, std::uint16_t* recordIndex) const {
  const zfdRoutineNameEntry key(name);
  zfdRoutineNameEntry entry;
  std::uint16_t position = 0;
  if (!Find(key, entry, &position)) return false;
  if (recordIndex) *recordIndex = entry.GetRecordIndex();
  return true;
}

// --- the index block ---------------------------------------------------------------

zfdDiagCodeIndexBlock::zfdDiagCodeIndexBlock()
    : zfdDiagBlock(nullptr, kBlockId, zfdVersion::kCodeBlockIndex, zfdVersion::kCodeBlockIndexName) {}

zfdDiagCodeIndexBlock::~zfdDiagCodeIndexBlock() { UnbindAll(); }

void zfdDiagCodeIndexBlock::UnbindAll() {
  m_name.Unbind();
  m_first.Unbind();
  m_second.Unbind();
}

zbsStatus zfdDiagCodeIndexBlock::BindPayload(const std::uint8_t* payload, const std::uint8_t* end) {
  UnbindAll();
  if (end - payload < 6) return zbs::kCorrupt;
  // Each offset counts from the payload start, not from the part before. With words 6, 20, 20 the
  // name starts at payload byte 6 and both tables share byte 20.
  m_name.Bind(PayloadAt(payload, end, zfdReadWord(payload)), end);
  m_first.Bind(PayloadAt(payload, end, zfdReadWord(payload + 2)), end);
  m_second.Bind(PayloadAt(payload, end, zfdReadWord(payload + 4)), end);
  // One part that fails unbinds the others too, so no lookup meets a half-bound index.
  if (!m_name.IsBound() || !m_first.IsBound() || !m_second.IsBound()) {
    UnbindAll();
    return zbs::kCorrupt;
  }
  return zbs::kOk;
}

zbsStatus zfdDiagCodeIndexBlock::Close() {
  // The parts point into the block's bytes, so they let go before the base class releases it.
  UnbindAll();
  return zfdDiagBlock::Close();
}

std::uint16_t zfdDiagCodeIndexBlock::GetBlockCount(zfdFormDefBase* form) {
  return form ? form->CountOccurrences(kBlockId) : 0;
}

// Names are appended to what the vector already holds. A null form counts 0 blocks and answers
// kOk.
zbsStatus zfdDiagCodeIndexBlock::ListCodeBlocks(zfdFormDefBase* form, std::vector<zfdCodeBlockName>& names) {
  const std::uint16_t count = GetBlockCount(form);
  zfdDiagCodeIndexBlock block;
  for (std::uint16_t n = 0; n < count; ++n) {
    block.Retarget(form, n);
    zbsStatus status = block.Open();
    if (status != zbs::kOk) return status;
    zfdCodeBlockName entry;
    entry.number = n;
    // The status is kept until after Close, so the block is given back even when reading the name
    // fails.
    status = block.GetName(entry.name);
    (void)block.Close();  // giving back a held block cannot fail
    if (status != zbs::kOk) return status;
    names.push_back(std::move(entry));
  }
  return zbs::kOk;
}
