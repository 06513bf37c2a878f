/*
 * Reads compiled text pairs out of a byte range and turns each text into a usable rich text, taken
 * from the inline bytes or from a record block opened on demand. Binding a set walks its pairs
 * once as a check and then keeps only the table; Collect binds each pair again, resolves its texts
 * one at a time and closes what it opened. Owner and container travel from set to pair to text,
 * and a reference needs both before Resolve, because they select the block to open.
 */
#include "formlib/zfdTextPairSet.h"

#include <new>

#include "formlib/zfdStampedBlock8001.h"
#include "foundation/alloc.h"

zfdTextRecordBlock::zfdTextRecordBlock(zfdFormDefBase* form, std::uint16_t blockId, std::uint16_t container)
    : zfdTableBlock(form, blockId, zfdRecordTable::kPlain, false, false) {
  SetSubId(container);
  SetOuterBlockId(zfdStampedBlock8001::kBlockId);
}

// --- zfdPairText ---------------------------------------------------------------------

zfdPairText::~zfdPairText() {
  zbsStatus status = zbs::kOk;
  (void)CloseReference(&status);  // a destructor has no one to tell
}

std::uint32_t zfdPairText::GetSize() const {
  if (!IsBound()) return 0;
  // A bound inline text of 20 bytes gives 21 with its flag byte; a reference is always 1 + 2 + 2 =
  // 5, even after Resolve has made a body.
  return m_inline ? 1 + m_body->GetSize() : 5;
}

void zfdPairText::Bind(const std::uint8_t* address, const std::uint8_t* end) {
  zbsStatus ignored = zbs::kOk;
  (void)CloseReference(&ignored);  // the old reference goes; the new binding does not depend on it
  m_body.reset();
  m_inline = false;
  m_blockId = m_recordIndex = 0;
  if (!Fits(address, end, 1)) {
    Accept(nullptr, nullptr, 0);
    return;
  }
  if (address[0] != 0) {
    m_body = zbs::New<zfdTermKind9Body>(nullptr);
    if (m_body) m_body->Bind(address + 1, end);
    if (!m_body || !m_body->IsBound()) {
      m_body.reset();
      Accept(nullptr, nullptr, 0);
      return;
    }
    m_inline = true;
    Accept(address, end, 1 + std::uint64_t{m_body->GetSize()});
    return;
  }
  // The bytes 00 A5 1F 03 00 give block 0x1FA5 = 8101 and record 3. The block is not opened here,
  // so a bad reference shows only in Resolve.
  if (Accept(address, end, 5)) {
    m_blockId = zfdReadWord(address + 1);
    m_recordIndex = zfdReadWord(address + 3);
  }
}

zfdTermKind9Body* zfdPairText::Resolve(zbsStatus* status, zfdTextUnpacker* decoder) {
  if (*status != zbs::kOk || !IsBound()) return nullptr;
  // A reference resolved earlier still has its body, so a repeated call opens nothing.
  if (!m_inline && !m_body) {
    // The status stays zero here, so a caller must test the pointer as well as the status.
    if (m_blockId < zfdTextRecordBlock::kFirstBlockId) return nullptr;
    auto block = zbs::New<zfdTextRecordBlock>(nullptr, m_owner, m_blockId, m_container);
    auto body = zbs::New<zfdTermKind9Body>(nullptr);
    if (!block || !body) {
      *status = zbs::kNoMemory;
      return nullptr;
    }
    *status = m_owner ? block->Open() : zbs::kNullItem;
    if (*status != zbs::kOk) return nullptr;
    block->BindRecord(m_recordIndex, *body);
    if (!body->IsBound()) {
      (void)block->Close();  // the corrupt record is what is reported
      *status = zbs::kCorrupt;
      return nullptr;
    }
    // The members take over only once the record is bound; after an earlier failure the item is
    // still unresolved and holds no reference.
    m_reference = std::move(block);
    m_body = std::move(body);
  }
  // A body that already has its working copy is returned as it is, and the decoder of this call is
  // then not used.
  if (!m_body->HasCopy()) {
    *status = m_body->AllocCopy(decoder);
    if (*status == zbs::kOk) *status = m_body->Index();
    if (*status != zbs::kOk) return nullptr;
  }
  return m_body.get();
}

zbsStatus zfdPairText::CloseReference(zbsStatus* status) {
  if (m_reference) {
    // The body reads the block's bytes; it goes with the block.
    m_body.reset();
    const zbsStatus closed = m_reference->Close();
    // The first failure wins: a close error is stored only when no earlier one is there. An inline
    // text has no reference, so its body survives this call.
    if (*status == zbs::kOk) *status = closed;
    m_reference.reset();
  }
  return *status;
}

// --- zfdTextPair ---------------------------------------------------------------------

zfdTextPair::~zfdTextPair() = default;

std::uint32_t zfdTextPair::GetSize() const {
  if (!IsBound()) return 0;
  // With a first text that is a reference and no second, this is (5 + 1) + 1 = 7; a pair with
  // neither text takes 2 bytes.
  return (m_first ? m_first->GetSize() + 1 : 1) + (m_second ? m_second->GetSize() + 1 : 1);
}

void zfdTextPair::Bind(const std::uint8_t* address, const std::uint8_t* end) {
  m_first.reset();
  m_second.reset();
  if (!Fits(address, end, 1)) {
    Accept(nullptr, nullptr, 0);
    return;
  }
  const std::uint8_t* at = address + 1;
  if (address[0] != 0) {
    m_first = zbs::New<zfdPairTextFirst>(nullptr);
    if (m_first) m_first->Bind(at, end);
    if (!m_first || !m_first->IsBound()) {
      m_first.reset();
      Accept(nullptr, nullptr, 0);
      return;
    }
    at += m_first->GetSize();
  }
  // The second presence byte sits right after the first text, so its position is known only once
  // that text has been bound and measured.
  if (!Fits(at, end, 1)) {
    m_first.reset();
    Accept(nullptr, nullptr, 0);
    return;
  }
  if (*at++ != 0) {
    m_second = zbs::New<zfdPairTextSecond>(nullptr);
    if (m_second) m_second->Bind(at, end);
    if (!m_second || !m_second->IsBound()) {
      m_first.reset();
      m_second.reset();
      Accept(nullptr, nullptr, 0);
      return;
    }
    at += m_second->GetSize();
  }
  Accept(address, end, static_cast<std::uint64_t>(at - address));
  // The texts were just created with no owner and container 0, so the values the pair already
  // holds are handed on again.
  SetOwner(m_owner);
  SetContainer(m_container);
}

void zfdTextPair::SetOwner(zfdFormDefBase* form) {
  m_owner = form;
  if (m_first) m_first->SetOwner(form);
  if (m_second) m_second->SetOwner(form);
}

void zfdTextPair::SetContainer(std::uint16_t n) {
  m_container = n;
  if (m_first) m_first->SetContainer(n);
  if (m_second) m_second->SetContainer(n);
}

// --- zfdTextPairSet --------------------------------------------------------------------

void zfdTextPairSet::Bind(const std::uint8_t* address, const std::uint8_t* end) {
  m_first.Empty();
  m_second.Empty();
  m_pairs.Unbind();
  m_size = 0;
  zfdCountedText first(address, end);
  // A failed first text passes a null address on, which is why only the second is tested below.
  zfdCountedText second(first.IsBound() ? address + first.GetSize() : nullptr, end);
  if (!second.IsBound()) {
    Accept(nullptr, nullptr, 0);
    return;
  }
  const std::uint8_t* table = address + first.GetSize() + second.GetSize();
  m_pairs.Bind(table, end);
  // Every pair must be readable for the set to count as present.
  zfdTextPair pair;
  std::uint16_t walked = 0;
  m_pairs.StartWalk();
  while (m_pairs.Next(pair)) ++walked;
  // The count stored in the table is compared with the pairs really read: if Next stops after 2 of
  // 4, the whole set is left unbound.
  if (!m_pairs.IsBound() || walked != m_pairs.GetCount() ||
      first.AssignTo(m_first) != zbs::kOk || second.AssignTo(m_second) != zbs::kOk) {
    m_pairs.Unbind();
    Accept(nullptr, nullptr, 0);
    return;
  }
  m_size = first.GetSize() + second.GetSize() + m_pairs.GetSize(pair);
  m_pairs.StartWalk();
  Accept(address, end, m_size);
}

// The same pair object can be reused for different indexes, since its owner and container are
// overwritten on each call.
void zfdTextPairSet::BindPair(std::uint16_t i, zfdTextPair& pair) const {
  m_pairs.BindRecord(i, pair);
  pair.SetOwner(m_owner);
  pair.SetContainer(m_container);
}

void zfdTextPairSet::Collect(zbsStatus* status, zbsPtrArray& list, zfdTextUnpacker* decoder, bool ids) const {
  if (*status != zbs::kOk) return;
  zfdTextPair pair;
  for (std::uint16_t i = 0; i < GetPairCount() && *status == zbs::kOk; ++i) {
    BindPair(i, pair);
    zfdPairText* texts[2] = {pair.GetFirst(), pair.GetSecond()};
    for (zfdPairText* text : texts) {
      if (text == nullptr || *status != zbs::kOk) continue;
      zfdTermKind9Body* body = text->Resolve(status, decoder);
      // A null body with a zero status, from a reference below block 8100, is skipped and the walk
      // goes on. The reference is closed before the next text is resolved, so at most one block is
      // held open by this loop.
      if (body != nullptr) *status = ids ? body->CollectIds(list) : body->CollectValues(list);
      (void)text->CloseReference(status);  // a failure stays in *status
    }
  }
}

void zfdTextPairSet::CollectIds(zbsStatus* status, zbsPtrArray& list, zfdTextUnpacker* decoder) const {
  Collect(status, list, decoder, true);
}

void zfdTextPairSet::CollectValues(zbsStatus* status, zbsPtrArray& list, zfdTextUnpacker* decoder) const {
  Collect(status, list, decoder, false);
}
