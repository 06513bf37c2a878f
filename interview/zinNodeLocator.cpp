/*
 * Compares, grows, copies and streams the identity of an interview node. Copy numbers sit in a
 * vector whose length has to fit in 16 bits, because that is how the count is reported and
 * written. Write and Read follow the same sequence, and the tree-kind byte is present only when
 * the flag before it is not 0. Read fills the name first, then the copy numbers, then the kind, so
 * the object counts as loaded only if the status is still 0 at the end.
 */
#include "interview/zinNodeLocator.h"

#include <new>

#include "foundation/alloc.h"
#include "foundation/zbsStream.h"
#include "foundation/zbsString.h"
#include "returnmodel/base/ztfStreamBuffer.h"

namespace {

bool ReadWordLine(zbsStream* stream, std::uint16_t* out) {
  stream->GetUShort(out);
  // Delivery is tested before SkipLine because the flag speaks of the latest get; SkipLine then
  // passes the newline that Write puts after each number.
  if (!stream->LastGetDelivered()) return false;
  stream->SkipLine();
  return true;
}

}  // namespace

bool zinNodeLocator::IsEqual(const zinNodeLocator& other) const {
  // The vectors must match in length too: copies {1} and {1, 0} differ, although GetCopyAt(1)
  // returns 0 for both.
  return m_name == other.m_name && m_copies == other.m_copies && m_treeKindFlag == other.m_treeKindFlag &&
         m_treeKind == other.m_treeKind;
}

int zinNodeLocator::CompareLocators(const zinNodeLocator* a, const zinNodeLocator* b) {
  // Two null pointers count as equal, one null as different. Swapping unequal arguments still
  // gives -1, so the result can't be used for sorting.
  if (a == nullptr || b == nullptr) return a == b ? 0 : -1;
  return a->IsEqual(*b) ? 0 : -1;
}

zbsStatus zinNodeLocator::SetCopyCount(std::uint16_t n) {
  return zbs::Try([&] { m_copies.resize(n, 0); });
}

zbsStatus zinNodeLocator::SetCopyAt(std::uint16_t i, std::uint16_t value) {
  if (i >= m_copies.size()) {
    // Index 0xFFFF would need 65536 levels, and i + 1 would wrap to 0 in 16 bits. Otherwise,
    // setting index 4 with 2 levels present gives 5 levels, with 0 at indexes 2 and 3.
    if (i == 0xFFFF) return zbs::kRange;
    const zbsStatus status = SetCopyCount(static_cast<std::uint16_t>(i + 1));
    if (status != 0) return status;
  }
  m_copies[i] = value;
  return 0;
}

std::unique_ptr<zinNodeLocator> zinNodeLocator::Clone(zbsStatus* status) const {
  if (*status != 0) return nullptr;
  std::unique_ptr<zinNodeLocator> copy = zbs::New<zinNodeLocator>(status);
  if (!copy) return nullptr;
  // Only the string and vector copies can throw, so only they run inside Try; on failure the
  // partly filled copy is destroyed on return.
  zbs::Try(status, [&] {
    copy->m_name = m_name;
    copy->m_copies = m_copies;
  });
  if (*status != 0) return nullptr;
  copy->m_treeKindFlag = m_treeKindFlag;
  copy->m_treeKind = m_treeKind;
  return copy;
}

void zinNodeLocator::Write(zbsStatus* status, zbsStream* stream) const {
  if (*status != 0) return;
  ztfStreamBuffer buffer(status, stream, zin::kLocatorTextBuffer);
  zbsString name;
  if (*status == 0) *status = name.SetText(m_name.c_str());
  buffer.WriteText(status, name);
  if (*status != 0) return;
  stream->PutUShort(GetCopyCount());
  stream->PutByte(10);
  for (std::uint16_t copy : m_copies) {
    stream->PutUShort(copy);
    stream->PutByte(10);
  }
  stream->PutShort(static_cast<std::int16_t>(m_treeKindFlag));
  stream->PutByte(10);
  if (m_treeKindFlag != 0) {
    stream->PutByte(m_treeKind);
    stream->PutByte(10);
  }
  *status = stream->GetStatus();
}

void zinNodeLocator::Read(zbsStatus* status, zbsStream* stream) {
  if (*status != 0) return;
  ztfStreamBuffer buffer(status, stream, zin::kLocatorTextBuffer);
  const zbsString name = buffer.ReadText(status);
  if (*status != 0) return;
  std::uint16_t count = 0;
  if (!ReadWordLine(stream, &count)) {
    *status = zbs::kReadFailed;
    return;
  }
  std::vector<std::uint16_t> copies;
  zbs::Try(status, [&] {
    // Building a std::string from a null pointer is undefined, so a missing text becomes an empty
    // name.
    m_name = name.GetText() != nullptr ? name.GetText() : "";
    copies.resize(count);
  });
  if (*status != 0) return;
  for (std::uint16_t& copy : copies) {
    if (!ReadWordLine(stream, &copy)) {
      *status = zbs::kReadFailed;
      return;
    }
  }
  // The numbers were collected in a local vector and are swapped in only once all have arrived; a
  // stream that ends at the second of three leaves m_copies untouched.
  m_copies.swap(copies);
  std::int16_t flag = 0;
  stream->GetShort(&flag);
  if (!stream->LastGetDelivered()) {
    *status = zbs::kReadFailed;
    return;
  }
  stream->SkipLine();
  m_treeKindFlag = static_cast<std::uint16_t>(flag);
  // With flag 0 no kind byte follows, so the kind is reset here; otherwise a reused locator would
  // keep its old one, which IsEqual compares.
  m_treeKind = 0;
  if (flag != 0) {
    std::uint8_t kind = 0;
    stream->GetChar(&kind);
    if (!stream->LastGetDelivered()) {
      *status = zbs::kReadFailed;
      return;
    }
    stream->SkipLine();
    m_treeKind = kind;
  }
}
