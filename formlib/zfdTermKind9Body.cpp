/*
 * Holds one stored text and turns it into part objects kept in text order. The calls build on each
 * other: Bind reads the lengths and finds the stored bytes, AllocCopy makes the working text from
 * them, and Index cuts that text into parts. Going back to an earlier step discards what the later
 * ones built. Index reads the working text as characters mixed with small codes, and keeps a stack
 * so that the one end code can close a style or the group around it.
 */
#include "formlib/zfdTermKind9Body.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "foundation/alloc.h"

namespace {

constexpr std::uint16_t kGrowStep = 16;

// The stack entries of Index: what an end code (8) closes.
enum : std::uint8_t { kGroup = 1, kStyle1Entry = 2, kStyle2Entry = 3 };

}  // namespace

zfdTermKind9Body::zfdTermKind9Body()
    : m_lists{zbsPtrArray(true, 0, kGrowStep), zbsPtrArray(true, 0, kGrowStep), zbsPtrArray(true, 0, kGrowStep),
              zbsPtrArray(true, 0, kGrowStep), zbsPtrArray(true, 0, kGrowStep), zbsPtrArray(true, 0, kGrowStep)},
      m_all(true, 0, kGrowStep) {}

zfdTermKind9Body::~zfdTermKind9Body() { ClearParts(); }

// Each part sits in two lists, so only m_all deletes. The kind lists just let go of their
// pointers, and do so first so that none is left holding a deleted part.
void zfdTermKind9Body::ClearParts() {
  for (zbsPtrArray& list : m_lists) list.RemoveAll();
  m_all.DeleteAll();
}

void zfdTermKind9Body::Bind(const std::uint8_t* address, const std::uint8_t* end) {
  ClearParts();
  m_copy.reset();
  m_stored = nullptr;
  m_storedLength = m_workingLength = 0;
  if (!Fits(address, end, 4)) {
    Accept(nullptr, nullptr, 0);
    return;
  }
  // L = 254 puts the text at offset 4 and needs 258 bytes; L = 255 puts it at offset 16 and needs
  // 271. When Accept refuses, both lengths stay 0 and m_stored stays null.
  const std::uint16_t stored = zfdReadWord(address);
  const std::uint32_t header = stored >= 255 ? 16 : 4;
  if (!Accept(address, end, std::uint64_t{header} + stored)) return;
  m_storedLength = stored;
  m_workingLength = zfdReadWord(address + 2);
  m_stored = address + header;
}

std::uint32_t zfdTermKind9Body::GetSize() const {
  if (!IsBound()) return 0;
  return std::uint32_t{m_storedLength} + (m_storedLength >= 255 ? 16 : 4);
}

std::uint16_t zfdTermKind9Body::GetHint(PartList list) const {
  if (!IsBound() || m_storedLength < 255) return 0;
  // The hints follow the two length words in PartList order: kCodedRuns (2) is read at offset 8.
  return zfdReadWord(m_address + 4 + 2 * static_cast<int>(list));
}

zfdTextPart* zfdTermKind9Body::GetPart(int n) const {
  // File stores each part as a zbsObject pointer, so the way back goes through that same type.
  return static_cast<zfdTextPart*>(static_cast<zbsObject*>(m_all.GetAt(n)));
}

zbsStatus zfdTermKind9Body::AllocCopy(zfdTextUnpacker* unpacker) {
  // The parts point into the old copy; they go with it.
  ClearParts();
  m_copy.reset();
  if (!IsBound()) return zbs::kBadArgument;
  // One spare byte so that an empty text still has a copy.
  zbsStatus made = zbs::kOk;
  auto copy = zbs::NewArray<std::uint8_t>(&made, std::size_t{m_workingLength} + 1);
  if (!copy) return made;
  // The text is built in a local buffer that reaches m_copy only on success, so a failure leaves
  // the body with no copy rather than a half-filled one.
  if (unpacker != nullptr) {
    const zbsStatus status = unpacker->Unpack(copy.get(), m_workingLength, m_stored, m_storedLength);
    if (status != zbs::kOk) return status;
  } else {
    // Unpacked, the stored text is the working text; a working length beyond
    // the stored bytes would read outside the block.
    if (m_workingLength > m_storedLength) return zbs::kCorrupt;
    if (m_workingLength != 0) std::memcpy(copy.get(), m_stored, m_workingLength);
  }
  m_copy = std::move(copy);
  return zbs::kOk;
}

// Files a part in both lists or in neither. Until the release below the unique_ptr still owns the
// part, so a failed Add deletes it; the entry already made in the kind list must therefore be
// taken out again.
zbsStatus zfdTermKind9Body::File(std::unique_ptr<zfdTextPart> part, PartList list) {
  zbsStatus status = m_lists[list].Add(static_cast<zbsObject*>(part.get()));
  if (status != zbs::kOk) return status;
  status = m_all.Add(static_cast<zbsObject*>(part.get()));
  if (status != zbs::kOk) {
    m_lists[list].RemoveLast();
    return status;
  }
  part.release();  // the lists hold it now
  return status;
}

zbsStatus zfdTermKind9Body::Index() {
  ClearParts();
  // Without a working copy this is success with no parts, so a caller that skips AllocCopy gets no
  // error.
  if (m_copy == nullptr) return zbs::kOk;
  if (m_storedLength >= 255) {
    std::uint32_t sum = 0;
    for (int n = 0; n < kListCount; ++n) {
      const std::uint16_t hint = GetHint(static_cast<PartList>(n));
      sum += hint;
      if (hint != 0 && m_lists[n].SetCapacity(hint) != zbs::kOk) return zbs::kNoMemory;
    }
    // Six hints can add up to more than 16 bits hold, so the sum is capped at 0xFFFF before the
    // cast. The hints only reserve room; the text decides how many parts are made.
    if (sum != 0 && m_all.SetCapacity(static_cast<std::uint16_t>(std::min<std::uint32_t>(sum, 0xFFFF))) != zbs::kOk)
      return zbs::kNoMemory;
  }

  // For the bytes 2, one text character, 8, 8: the 2 sets style1 and stacks the group, then the
  // style; the character becomes a run with style1; the first 8 pops the style and clears style1;
  // the second pops the group and sets a break on that run. A third 8 would find no group open and
  // file an empty run with a break.
  bool style1 = false;
  bool style2 = false;
  bool groupOpen = false;
  std::vector<std::uint8_t> stack;
  auto openGroup = [&] {
    if (!groupOpen) {
      groupOpen = true;
      stack.push_back(kGroup);
    }
  };
  auto popStack = [&]() -> std::uint8_t {
    if (stack.empty()) return kGroup;
    const std::uint8_t top = stack.back();
    stack.pop_back();
    return top;
  };
  auto breakLast = [&] {
    // The break goes on the last part filed, whatever its kind; with no parts yet it is dropped.
    if (m_all.GetCount() != 0) GetPart(m_all.GetCount() - 1)->SetBreak(true);
  };

  const std::uint8_t* p = m_copy.get();
  const std::uint8_t* const end = p + m_workingLength;
  while (p < end) {
    const std::uint8_t code = *p;
    std::unique_ptr<zfdTextPart> part;
    PartList list = kTextRuns;
    bool endByte = false;
    if (zfdTextRunPart::IsTextChar(code)) {
      openGroup();
      part = zbs::New<zfdTextRunPart>(nullptr);
      // A run takes the styles in force where it starts. This loop stamps them on text runs alone.
      if (part) {
        part->SetStyle1(style1);
        part->SetStyle2(style2);
      }
    } else {
      switch (code) {
        case 2:
        case 3:
          if (code == 2) {
            style1 = true;
          } else {
            style2 = true;
          }
          openGroup();
          stack.push_back(code == 2 ? kStyle1Entry : kStyle2Entry);
          ++p;
          continue;
        case 4:
          // A path part opens no group of its own, and an open group gets its break before the
          // part is filed.
          if (groupOpen) {
            breakLast();
            popStack();
            groupOpen = false;
          }
          part = zbs::New<zfdPathPart>(nullptr);
          list = kPathParts;
          break;
        case 5:
        case 12:
        case 14:
          openGroup();
          if (code == 5) part = zbs::New<zfdCode5Part>(nullptr);
          if (code == 12) part = zbs::New<zfdFieldNamePart>(nullptr);
          if (code == 14) part = zbs::New<zfdCode14Part>(nullptr);
          list = kCodedRuns;
          // These three kinds are followed by one closing byte that Parse does not take; it is
          // stepped over after the call.
          endByte = true;
          break;
        case 6:
        case 11:
          openGroup();
          part = zbs::New<zfdPathValuePart>(nullptr, code);
          list = code == 6 ? kCode6Parts : kCode11Parts;
          break;
        case 7:
          openGroup();
          part = zbs::New<zfdNumberPart>(nullptr);
          list = kNumberParts;
          break;
        case 8:
          // Stepping first leaves p just past the code, so the empty run below can be parsed from
          // the empty range p to p.
          ++p;
          if (groupOpen) {
            switch (popStack()) {
              case kGroup:
                breakLast();
                groupOpen = false;
                break;
              case kStyle1Entry: style1 = false; break;
              default: style2 = false; break;
            }
            continue;
          }
          // A break with no group open stands for an empty line.
          part = zbs::New<zfdTextRunPart>(nullptr);
          if (part == nullptr) return zbs::kNoMemory;
          part->Parse(p, p);
          part->SetBreak(true);
          if (const zbsStatus status = File(std::move(part), kTextRuns); status != zbs::kOk) return status;
          continue;
        default:
          // Bytes that are neither text nor a code carry nothing; step over.
          ++p;
          continue;
      }
    }
    if (part == nullptr) return zbs::kNoMemory;
    // Parse starts at the code byte itself, or at the first character of a run. It must return a
    // position beyond p, or this loop would not advance.
    const std::uint8_t* after = part->Parse(p, end);
    // The closing byte must lie inside the text: a part ending exactly at the end has none and
    // counts as corrupt.
    if (after != nullptr && endByte) after = after < end ? after + 1 : nullptr;
    if (after == nullptr) return zbs::kCorrupt;
    p = after;
    if (const zbsStatus status = File(std::move(part), list); status != zbs::kOk) return status;
  }
  return zbs::kOk;
}

zbsStatus zfdTermKind9Body::CollectIds(zbsPtrArray& list) const {
  for (int n = 0; n < m_all.GetCount(); ++n) {
    // What earlier parts added to the list is not taken back when a later one fails.
    const zbsStatus status = GetPart(n)->CollectIds(list);
    if (status != zbs::kOk) return status;
  }
  return zbs::kOk;
}

zbsStatus zfdTermKind9Body::CollectValues(zbsPtrArray& list) const {
  for (int n = 0; n < m_all.GetCount(); ++n) {
    const zbsStatus status = GetPart(n)->CollectValues(list);
    if (status != zbs::kOk) return status;
  }
  return zbs::kOk;
}
