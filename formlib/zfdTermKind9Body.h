// Rich text: the body of code term kind 9, and the record of some compiled
// text blocks.
//
// Stored form, little-endian:
//   0   16-bit stored length L
//   2   16-bit length M of the working text
//   4   when L >= 255: six 16-bit capacity hints for the part lists, in the
//       order text runs, path parts, code 5/12/14 parts, code-6 parts,
//       code-11 parts, number parts
//   4 or 16   L bytes of stored text: the working text itself, or a packed
//       form of it that an unpacker turns into M bytes
//
// AllocCopy makes the working copy; Index splits it into zfdTextPart objects
// (zfdTextPart.h), each filed in the list of all parts, in text order, and
// in the list of its kind. The body owns the copy and the parts.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/zbsPtrArray.h"
#include "formlib/zfdBlockItem.h"
#include "formlib/zfdTextPart.h"

// Turns a packed stored text into its working text.
class zfdTextUnpacker {
 public:
  virtual ~zfdTextUnpacker() = default;
  // Fills exactly `length` bytes of out from the `packedLength` packed bytes,
  // reading none beyond them; a status when the packed text is damaged.
  ZBS_NODISCARD virtual zbsStatus Unpack(std::uint8_t* out, std::uint32_t length, const std::uint8_t* packed,
                           std::uint32_t packedLength) = 0;
};

class zfdTermKind9Body : public zfdBlockItem {
 public:
  enum PartList { kTextRuns, kPathParts, kCodedRuns, kCode6Parts, kCode11Parts, kNumberParts, kListCount };

  zfdTermKind9Body();
  zfdTermKind9Body(const zfdTermKind9Body&) = delete;
  zfdTermKind9Body& operator=(const zfdTermKind9Body&) = delete;
  ~zfdTermKind9Body() override;

  // Reads L and M and finds the stored text. Rebinding drops the copy and
  // the parts of the previous text.
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override;
  // L + 4, or L + 16 when L >= 255; 0 while unbound.
  std::uint32_t GetSize() const override;

  // Makes the working copy of M bytes: unpacked through the unpacker when one
  // is given, else copied from the stored text (which must then hold at
  // least M bytes: 120 otherwise). 3 when memory runs out. The parts of an
  // earlier copy are dropped with it.
  ZBS_NODISCARD zbsStatus AllocCopy(zfdTextUnpacker* unpacker);
  // Splits the working copy into parts (dropping those of an earlier Index).
  // kNoMemory when memory runs out, kCorrupt when an element runs past the end of the
  // text; the parts filed before a failure stay.
  ZBS_NODISCARD zbsStatus Index();

  bool HasCopy() const { return m_copy != nullptr; }
  bool HasParts() const { return m_all.GetCount() != 0; }
  std::uint16_t GetPartCount() const { return m_all.GetCount(); }
  // Part n in text order; null when out of range.
  zfdTextPart* GetPart(int n) const;
  // The parts of one kind, in text order (the body owns them).
  const zbsPtrArray& GetList(PartList list) const { return m_lists[list]; }

  // Ask each part in text order; the first non-zero status ends the walk.
  ZBS_NODISCARD zbsStatus CollectIds(zbsPtrArray& list) const;
  ZBS_NODISCARD zbsStatus CollectValues(zbsPtrArray& list) const;

  std::uint16_t GetStoredLength() const { return m_storedLength; }
  std::uint16_t GetWorkingLength() const { return m_workingLength; }
  const std::uint8_t* GetStoredText() const { return m_stored; }
  // The working copy (GetWorkingLength bytes); null before AllocCopy.
  const std::uint8_t* GetCopy() const { return m_copy.get(); }
  // The capacity hint of a list (0 when the text has none).
  std::uint16_t GetHint(PartList list) const;

 private:
  void ClearParts();
  ZBS_NODISCARD zbsStatus File(std::unique_ptr<zfdTextPart> part, PartList list);

  const std::uint8_t* m_stored = nullptr;
  std::uint16_t m_storedLength = 0;
  std::uint16_t m_workingLength = 0;
  std::unique_ptr<std::uint8_t[]> m_copy;
  zbsPtrArray m_lists[kListCount];
  zbsPtrArray m_all;
};
