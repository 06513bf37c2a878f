/*
 * Answers questions about one form-set definition by opening its numbered data blocks, reading
 * them and closing them again. The key pairs, the check for block 4180 and the entry tables each
 * use a block on the stack that lives for one call, and the table readers copy the records into
 * new list entries. GetText works differently: it opens block 4155 on first use and keeps it in
 * m_texts for later calls. The definition is held as a plain pointer, so it must stay alive while
 * questions are asked. Failures travel as status codes, and a read error takes precedence over the
 * close status.
 */
#include "returnmodel/model/ztfFormSetQuery.h"

#include <new>

#include "formlib/zfdBlockItem.h"
#include "formlib/zfdFormDef.h"
#include "formlib/zfdKeyedTextBlock.h"
#include "formlib/zfdPlannerFormsBlock.h"
#include "foundation/alloc.h"
#include "foundation/zbsList.h"
#include "returnmodel/base/status.h"

namespace {

// Appends an entry the list then holds; deletes it when the list refuses.
ZBS_NODISCARD zbsStatus Append(zbsList* list, zbsObject* entry) {
  // Null is taken as a failed allocation, so a caller can pass on the result of zbs::New
  // unchecked.
  if (entry == nullptr) return zbs::kNoMemory;
  const zbsStatus status = list->Add(entry);
  if (status != 0) delete entry;
  return status;
}
// Record n of an open table block: a plain table is walked (the walk
// started before record 0), an indexed one read by its index. False when
// the record does not fit the block.
bool ReadRecord(zfdTableBlock& block, std::uint16_t n, zfdBlockItem& record) {
  if (block.GetTable().GetKind() == zfdRecordTable::kPlain) {
    // NextRecord gives the record after the last one read, so n must run 0, 1, 2 without gaps.
    // Asking for 2 straight after 0 would give record 1.
    if (n == 0) block.StartWalk();
    return block.NextRecord(record) != 0;
  }
  block.BindRecord(n, record);
  return record.IsBound();
}
}  // namespace

ztfFormSetQuery::ztfFormSetQuery(zfdFormDefSet* definition) : m_definition(definition) {}

ztfFormSetQuery::~ztfFormSetQuery() {
  if (m_texts) (void)m_texts->Close();  // a destructor: the block goes either way
}

template <class Block>
std::uint16_t ztfFormSetQuery::ReadKeys(zbsStatus* status, zbsId8* first, zbsId8* second) {
  Block block(m_definition);
  const zbsStatus opened = block.Open();
  if (opened != 0) {
    *status = opened;
    return 0;
  }
  // Reached only with an open block. A failing Close still answers 1, with the keys filled in and
  // the failure in *status.
  block.GetKeys(first, second);
  *status = block.Close();
  return 1;
}

std::uint16_t ztfFormSetQuery::GetKeys4180(zbsStatus* status, zbsId8* first, zbsId8* second) {
  return ReadKeys<zfdKeyPairBlock4180>(status, first, second);
}
std::uint16_t ztfFormSetQuery::GetKeys4181(zbsStatus* status, zbsId8* first, zbsId8* second) {
  return ReadKeys<zfdFormSetKeyPairBlock<4181>>(status, first, second);
}
std::uint16_t ztfFormSetQuery::GetKeys4183(zbsStatus* status, zbsId8* first, zbsId8* second) {
  return ReadKeys<zfdFormSetKeyPairBlock<4183>>(status, first, second);
}
std::uint16_t ztfFormSetQuery::GetKeys4184(zbsStatus* status, zbsId8* first, zbsId8* second) {
  return ReadKeys<zfdFormSetKeyPairBlock<4184>>(status, first, second);
}
std::uint16_t ztfFormSetQuery::GetKeys4186(zbsStatus* status, zbsId8* first, zbsId8* second) {
  return ReadKeys<zfdFormSetKeyPairBlock<4186>>(status, first, second);
}
std::uint16_t ztfFormSetQuery::GetKeys4187(zbsStatus* status, zbsId8* first, zbsId8* second) {
  return ReadKeys<zfdFormSetKeyPairBlock<4187>>(status, first, second);
}
std::uint16_t ztfFormSetQuery::GetKeys4189(zbsStatus* status, zbsId8* first, zbsId8* second) {
  return ReadKeys<zfdFormSetKeyPairBlock<4189>>(status, first, second);
}
zbsStatus ztfFormSetQuery::GetKeys4178(zbsId8* first, zbsId8* second) {
  zbsStatus status = 0;
  // The 0 or 1 can be dropped here, because an Open failure already stands in status.
  ReadKeys<zfdFormSetKeyPairBlock<4178>>(&status, first, second);
  return status;
}

std::uint16_t ztfFormSetQuery::HasKeyPair4180(zbsStatus* status) {
  zfdKeyPairBlock4180 block(m_definition);
  const zbsStatus opened = block.Open();
  // Both outcomes answer 0; the status tells a definition without the block (0) from a block that
  // could not be opened.
  if (opened != 0) {
    *status = opened == zfd::kNoBlock ? 0 : opened;
    return 0;
  }
  *status = block.Close();
  return 1;
}

std::uint16_t ztfFormSetQuery::HasFlag10000(zbsStatus* status) {
  *status = 0;
  return m_definition != nullptr && m_definition->HasFlag(0x10000) ? 1 : 0;
}

std::uint16_t ztfFormSetQuery::HasFlag4000(zbsStatus* status) {
  *status = 0;
  return m_definition != nullptr && m_definition->HasFlag(0x4000) ? 1 : 0;
}

std::uint16_t ztfFormSetQuery::IsBorrowingSet(zbsStatus* status, const zfdFormDefSet* definition) {
  *status = 0;
  // Asks the set passed in, not m_definition, and takes null as a set that borrows nothing.
  return definition != nullptr && definition->RefersToMasterSet() ? 1 : 0;
}

zbsStatus ztfFormSetQuery::GetText(std::uint16_t n, zbsString& text) {
  if (!m_texts) {
    m_texts = zbs::New<zfdFormSetTextBlock4155>(nullptr, m_definition);
    if (!m_texts) return zbs::kNoMemory;
    const zbsStatus opened = m_texts->Open();
    if (opened != 0) {
      // A block that did not open is dropped, so the next call tries to open it again instead of
      // reading from it.
      m_texts.reset();
      return opened;
    }
  }
  return m_texts->GetText(n, text);
}

template <class Block>
zbsStatus ztfFormSetQuery::ReadKeyPairEntries(zbsList* list) {
  Block block(m_definition);
  zbsStatus status = block.Open();
  if (status != 0) return status;
  for (std::uint16_t i = 0; status == 0 && i < block.GetRecordCount(); ++i) {
    zfdKeyPairTextRecord record;
    if (!ReadRecord(block, i, record)) {
      status = zbs::kCorrupt;
      break;
    }
    zbsId8 first, second;
    record.GetKeys(&first, &second);
    auto* entry = zbs::New<zinKeyPairTextEntry>(nullptr, first, second).release();
    // Without an entry the status stays 0, and Append then turns the null into kNoMemory.
    if (entry != nullptr) status = record.AssignText(entry->GetText());
    if (status == 0) {
      status = Append(list, entry);
    } else {
      // Append deletes an entry the list refuses. This covers the other case, a text that could
      // not be read, where the list has not seen the entry.
      delete entry;
    }
  }
  // The block is closed after a read error too. Entries appended before the error stay in the
  // list, so the caller has to clear them up even on failure.
  const zbsStatus closed = block.Close();
  return status != 0 ? status : closed;
}

zbsStatus ztfFormSetQuery::ReadEntries4156(zbsList* list) {
  return ReadKeyPairEntries<zfdFormSetTableBlock<4156>>(list);
}
zbsStatus ztfFormSetQuery::ReadEntries4157(zbsList* list) {
  return ReadKeyPairEntries<zfdFormSetTableBlock<4157>>(list);
}

zbsStatus ztfFormSetQuery::ReadEntries4252(zbsList* list) {
  zfdThreeTextBlock block(m_definition);
  zbsStatus status = block.Open();
  if (status != 0) return status;
  for (std::uint16_t i = 0; status == 0 && i < block.GetRecordCount(); ++i) {
    zfdThreeTextRecord record;
    if (!ReadRecord(block, i, record)) {
      status = zbs::kCorrupt;
      break;
    }
    auto* entry = zbs::New<ztfThreeTextEntry>(nullptr).release();
    std::uint16_t number = 0;
    if (entry != nullptr)
      status = record.GetTexts(entry->GetText(0), entry->GetText(1), entry->GetText(2), &number);
    if (entry != nullptr && status == 0) {
      entry->SetNumber(number);
      status = Append(list, entry);
    } else {
      // Unlike in ReadKeyPairEntries, a null entry does not reach Append, so its status is set
      // here. Deleting null does nothing.
      if (entry == nullptr) status = zbs::kNoMemory;
      delete entry;
    }
  }
  const zbsStatus closed = block.Close();
  return status != 0 ? status : closed;
}
