#include "formlib/zfdDataBlock.h"

#include "formlib/status.h"

zfdDataBlock::~zfdDataBlock() {
  if (m_open) (void)Release();  // giving back a held block cannot fail
}

void zfdDataBlock::SetPrimaryOwner(zfdFormDefBase* owner) {
  if (m_open) (void)Release();  // giving back a held block cannot fail
  m_first = owner;
  m_second = nullptr;
  Forget();
}

void zfdDataBlock::SetSecondaryOwner(zfdFormDefBase* owner) {
  if (m_open) (void)Release();  // giving back a held block cannot fail
  m_second = owner;
  m_first = nullptr;
  Forget();
}

void zfdDataBlock::SetBlockId(std::uint16_t id) {
  if (m_open) (void)Release();  // giving back a held block cannot fail
  m_blockId = id;
  Forget();
}

void zfdDataBlock::SetSubId(std::uint16_t n) {
  if (m_open) (void)Release();  // giving back a held block cannot fail
  m_subId = n;
  m_hasSubId = 1;
  Forget();
}

void zfdDataBlock::SetOuterBlockId(std::uint16_t id) {
  if (m_open) (void)Release();  // giving back a held block cannot fail
  m_outerId = id;
  m_hasOuter = 1;
  Forget();
}

const std::uint8_t* zfdDataBlock::GetData() const {
  return m_open && m_held ? m_held->GetDataAddress() : nullptr;
}

std::uint32_t zfdDataBlock::GetDataSize() const { return GetData() ? m_held->GetSize() : 0; }

zbsStatus zfdDataBlock::Fetch() {
  zfdFormDefBase* owner = Owner();
  if (owner == nullptr) return zbs::kNullItem;
  // A view opened twice holds one lock: the first is given back here.
  if (m_open) (void)Release();
  zbsStatus status = zbs::kOk;
  if (m_held == nullptr || owner->IsChangedSince(m_fetchTick)) {
    m_held = nullptr;
    if (!m_hasSubId) {
      m_held = owner->GetBlockById(m_blockId);
    } else if (!m_hasOuter) {
      m_held = owner->GetBlock(m_blockId, m_subId);
    } else {
      status = owner->FetchNestedBlock(&m_held, m_blockId, m_outerId, m_subId);
    }
    if (status == zbs::kOk) m_fetchTick = zfdNextChangeTick();
  } else if (m_held->Lock() == nullptr) {
    m_held = nullptr;
  }
  if (m_held == nullptr) {
    m_fetchTick = 0;
    return status != zbs::kOk ? status : zfd::kNoBlock;
  }
  m_open = 1;
  return status;
}

zbsStatus zfdDataBlock::Release() {
  zfdFormDefBase* owner = Owner();
  if (owner && m_open) owner->ReleaseBlock(m_held);
  m_open = 0;
  return zbs::kOk;
}

zbsStatus zfdDataBlock::FetchData() {
  zbsStatus status = Fetch();
  if (status != zbs::kOk) return status;
  return GetData() == nullptr ? zfd::kNoData : zbs::kOk;
}
