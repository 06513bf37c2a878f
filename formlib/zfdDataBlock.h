// zfdDataBlock: a typed view on one library block of a form definition.
//
// A view names its block by id (and optionally by occurrence, or as nested in
// an outer block's source), finds it through the owning definition on Open,
// keeps it locked until Close, and remembers it between the two. When the
// definition has freed blocks since the view's last fetch, the next Open
// looks the block up again instead of using the remembered pointer.
#pragma once

#include <cstdint>

#include "foundation/status.h"
#include "foundation/zbsObject.h"
#include "formlib/zfdFormDef.h"

class zfdDataBlock : public zbsObject {
 public:
  // Tags choosing the owner place of the constructors.
  struct SecondPlace {};

  explicit zfdDataBlock(std::uint16_t blockId = 0) : m_blockId(blockId) {}
  zfdDataBlock(zfdFormDefBase* owner, std::uint16_t blockId) : m_first(owner), m_blockId(blockId) {}
  zfdDataBlock(zfdFormDefBase* owner, std::uint16_t blockId, SecondPlace) : m_second(owner), m_blockId(blockId) {}
  zfdDataBlock(const zfdDataBlock&) = delete;
  zfdDataBlock& operator=(const zfdDataBlock&) = delete;
  // An open view is closed first, so its block does not stay locked.
  ~zfdDataBlock() override;

  virtual void SetPrimaryOwner(zfdFormDefBase* owner);
  virtual void SetSecondaryOwner(zfdFormDefBase* owner);
  virtual zfdFormDefBase* GetPrimaryOwner() const { return m_first; }
  virtual zfdFormDefBase* GetSecondaryOwner() const { return m_second; }
  ZBS_NODISCARD virtual zbsStatus Open() { return Fetch(); }
  // The held block's data while the view is open; null otherwise.
  virtual const std::uint8_t* GetData() const;
  ZBS_NODISCARD virtual zbsStatus Close() { return Release(); }

  // Bytes of the held block's data while open; 0 otherwise.
  std::uint32_t GetDataSize() const;
  // One past the last byte of the data while open; null otherwise.
  const std::uint8_t* GetDataEnd() const { return GetData() ? GetData() + GetDataSize() : nullptr; }

  void SetBlockId(std::uint16_t id);
  std::uint16_t GetBlockId() const { return m_blockId; }
  void SetSubId(std::uint16_t n);
  // The sub-id, and whether one is set.
  bool GetSubId(std::uint16_t* n) const {
    *n = m_subId;
    return m_hasSubId != 0;
  }
  void SetOuterBlockId(std::uint16_t id);
  bool IsOpen() const { return m_open != 0; }
  zfdLibraryBlock* GetHeldBlock() const { return m_held; }

  // Finds (or re-locks) the block: 202 when no source has it.
  ZBS_NODISCARD zbsStatus Fetch();
  // Unlocks the held block and keeps the pointer; always 0.
  ZBS_NODISCARD zbsStatus Release();

 protected:
  // Fetches the block and makes sure it holds data: the fetch's status, or
  // "no data" for an empty block.
  ZBS_NODISCARD zbsStatus FetchData();
  // Fetches the block and binds an item over the start of its data: 120 when
  // the item does not fit in the block.
  template <class Item>
  ZBS_NODISCARD zbsStatus FetchAndBind(Item& item) {
    zbsStatus status = FetchData();
    if (status != zbs::kOk) return status;
    item.Bind(GetData(), GetDataEnd());
    return item.IsBound() ? zbs::kOk : zbs::kCorrupt;
  }

 private:
  zfdFormDefBase* Owner() const { return m_first ? m_first : m_second; }
  void Forget() {
    m_held = nullptr;
    m_fetchTick = 0;
  }

  zfdFormDefBase* m_first = nullptr;
  zfdFormDefBase* m_second = nullptr;
  zfdLibraryBlock* m_held = nullptr;
  zfdChangeTick m_fetchTick = 0;
  std::uint16_t m_blockId;
  std::uint16_t m_subId = 0;
  std::uint16_t m_outerId = 0;
  std::uint16_t m_hasSubId = 0;
  std::uint16_t m_hasOuter = 0;
  std::uint16_t m_open = 0;
};
