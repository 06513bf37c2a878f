#include "formlib/zfdLayoutBlock.h"

void zfdLayoutBlock9105::GetElement(std::uint16_t n, zfdBlockItem& item) const {
  if (n == 0) {
    item.Unbind();
    return;
  }
  BindElement(static_cast<std::uint16_t>(n - 1), item);
}

void zfdLayoutBlock9140::Forget() {
  m_data = nullptr;
  for (auto& section : m_sections) section = nullptr;
}

zbsStatus zfdLayoutBlock9140::Open() {
  Forget();
  zbsStatus status = Fetch();
  if (status != zbs::kOk) return status;
  const std::uint8_t* data = GetData();
  if (data == nullptr) {
    (void)Release();  // giving back a held block cannot fail
    return zbs::kNoMemory;
  }
  const std::uint32_t size = GetDataSize();
  if (size < 4) {
    (void)Release();  // giving back a held block cannot fail
    return zbs::kCorrupt;
  }
  if (zfdReadWord(data + 2) != 1) {
    (void)Release();  // giving back a held block cannot fail
    return zfd::kBadLayout;
  }
  if (size < kHeaderSize) {
    (void)Release();  // giving back a held block cannot fail
    return zbs::kCorrupt;
  }
  const std::uint8_t* sections[4];
  for (int i = 0; i < 4; ++i) {
    const std::uint32_t offset = zfdReadLong(data + 22 + 4 * i);
    if (offset > size) {
      (void)Release();  // giving back a held block cannot fail
      return zbs::kCorrupt;
    }
    sections[i] = data + offset;
  }
  m_data = data;
  for (int i = 0; i < 4; ++i) m_sections[i] = sections[i];
  return zbs::kOk;
}

zbsStatus zfdLayoutBlock9140::Close() {
  Forget();
  return Release();
}

std::uint32_t zfdLayoutBlock9140::GetSectionSpan(int i) const {
  const std::uint8_t* section = GetSection(i);
  return section ? static_cast<std::uint32_t>(GetDataEnd() - section) : 0;
}
