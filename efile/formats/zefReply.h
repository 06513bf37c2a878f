// zefReply: one answer of the filing service, made from a reply file, from
// an acknowledgement record or by the filing code itself, and kept with the
// return by its filing status (zefEntityStatus).
//
// Stored form (numbers big-endian, texts as counted texts: a u16 count n,
// 0 for an empty text, else the characters and their zero, n = length + 1):
//   kind u16; date text, card authorization, order number, ERO (texts);
//   date: month, day, four-digit year (u16 each); sender, form-set name
//   (texts); id u16; DCN, CSM text (texts);
//   code count u16, then each code: code u16, type u16, text;
//   reject count u16 (the entries held), then each reject: its eight texts;
//   reply count u16;
//   nested count u16, then each nested reply in this same form.
// Replies nest one level: a nested reply that holds replies of its own is
// damage (zbs::kCorrupt).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "efile/formats/zefText.h"
#include "foundation/status.h"
#include "foundation/zbsDate.h"
#include "foundation/zbsObject.h"
#include "foundation/zbsStream.h"
#include "foundation/zbsStreamReader.h"

namespace zefKind {
inline constexpr std::int32_t kValidation = 0;
inline constexpr std::int32_t kVersion = 1;
inline constexpr std::int32_t kSubmitTax = 2;
inline constexpr std::int32_t kSubmitBatch = 3;
inline constexpr std::int32_t kCsm = 4;
inline constexpr std::int32_t kStatus = 5;
inline constexpr std::int32_t kUnknown = 6;
inline constexpr std::int32_t kStatusVolume = 7;
inline constexpr std::int32_t kValidateVolume = 8;
inline constexpr std::int32_t kOther = 9;
}  // namespace zefKind

// One code line of a reply: type 1 for a reply file's code lines, the reply
// code type of an acknowledgement record.
class zefReplyCode : public zbsObject {
 public:
  zefReplyCode() = default;
  zefReplyCode(std::uint16_t c, std::uint16_t t, zefText x) : code(c), type(t), text(std::move(x)) {}

  ZBS_NODISCARD zbsStatus Write(zbsStream& stream) const;
  ZBS_NODISCARD zbsStatus Read(zbsStreamReader& reader);

  std::uint16_t code = 0;
  std::uint16_t type = 0;
  zefText text;
};

// One reject of a filed return, eight texts.
class zefReplyReject : public zbsObject {
 public:
  enum Text { kErrorId, kFormId, kCopyNumber, kFieldId, kForm, kField, kDescription, kSolution, kTextCount };

  ZBS_NODISCARD zbsStatus Write(zbsStream& stream) const;
  ZBS_NODISCARD zbsStatus Read(zbsStreamReader& reader);

  std::array<zefText, kTextCount> texts;
};

namespace zefEntryPool {
// The blocks of a reply's few entries (codes, rejects): one pool for each
// block size, made on first use and never destroyed. Null when no pool can
// be made: blocks then come from the heap.
zbsBlockPool* PoolFor(std::size_t blockSize);
// A block of the pool, or of the heap for a null pool; null when memory is
// exhausted.
void* Alloc(zbsBlockPool* pool, std::size_t blockSize);
void Free(zbsBlockPool* pool, void* block);

// The pool of one block size, found once.
template <std::size_t kBlockSize>
zbsBlockPool* Sized() {
  static zbsBlockPool* const pool = PoolFor(kBlockSize);
  return pool;
}
}  // namespace zefEntryPool

// The storage of a reply's entry lists. A reply mostly holds one or two
// codes and no or one reject, and replies come by the thousand: lists of up
// to kPooled entries take a pooled block of their exact size (a pool for
// each), longer ones the heap. It throws std::bad_alloc as the standard
// allocator does (the lists grow inside zbs::Try).
template <class T>
class zefEntryAllocator {
 public:
  using value_type = T;
  static constexpr std::size_t kPooled = 2;

  zefEntryAllocator() = default;
  template <class U>
  zefEntryAllocator(const zefEntryAllocator<U>&) {}  // NOLINT: converts like std::allocator

  T* allocate(std::size_t n) {
    if (n > kPooled) return std::allocator<T>().allocate(n);
    void* block = zefEntryPool::Alloc(Pool(n), n * sizeof(T));
    if (block == nullptr) throw std::bad_alloc();
    return static_cast<T*>(block);
  }
  void deallocate(T* p, std::size_t n) {
    if (n > kPooled)
      std::allocator<T>().deallocate(p, n);
    else
      zefEntryPool::Free(Pool(n), p);
  }
  template <class U>
  bool operator==(const zefEntryAllocator<U>&) const {
    return true;
  }

 private:
  static_assert(kPooled == 2, "a pool for each list size");
  static zbsBlockPool* Pool(std::size_t n) {
    return n <= 1 ? zefEntryPool::Sized<sizeof(T)>() : zefEntryPool::Sized<2 * sizeof(T)>();
  }
};

using zefReplyCodes = std::vector<zefReplyCode, zefEntryAllocator<zefReplyCode>>;
using zefReplyRejects = std::vector<zefReplyReject, zefEntryAllocator<zefReplyReject>>;

// Replies come by the thousand from a reply or acknowledgement file: they
// are served by a pool of their own. The texts of a reply loaded from an
// acknowledgement file refer to the file's bytes, which its loader keeps;
// a copy (Copy, zefCopyReplies) holds its own texts.
class zefReply : public zbsPooledObject {
 public:
  ZBS_POOLED_NEW_DECL
  // Kind 9, empty texts, 1 January 1998, no entries.
  zefReply();
  // A deep copy (nested replies copied too); made through zbs::New so that
  // a failure is a status (see Copy).
  zefReply(const zefReply& other);
  zefReply& operator=(const zefReply&) = delete;

  // A copy of the reply; null with kNoMemory in *status.
  static std::unique_ptr<zefReply> Copy(zbsStatus* status, const zefReply& other);

  ZBS_NODISCARD zbsStatus AddCode(std::uint16_t code, std::uint16_t type, zefText text);
  ZBS_NODISCARD zbsStatus AddReject(std::array<zefText, zefReplyReject::kTextCount> texts);
  // Takes the reply.
  ZBS_NODISCARD zbsStatus AddNested(std::unique_ptr<zefReply> reply);
  void ClearCodes() { codes.clear(); }
  // True when the first code entry has type 4.
  bool IsFirstCodeType4() const { return !codes.empty() && codes.front().type == 4; }

  ZBS_NODISCARD zbsStatus Write(zbsStream& stream) const;
  // Reads into a new reply; zbs::kBadDate for a date that is not a date,
  // zbs::kCorrupt for replies nested deeper than one level.
  ZBS_NODISCARD zbsStatus Read(zbsStreamReader& reader) { return Read(reader, 0); }

  std::int32_t kind = zefKind::kOther;
  zefText dateText;
  zefText cardAuthorization;
  zefText orderNumber;
  zefText ero;
  zbsDate date;
  zefText sender;
  zefText formSetName;
  std::uint16_t id = 0;
  zefText dcn;
  zefText csmText;
  // The rejects the reply announced; its reject entries are what it holds.
  std::uint16_t rejectCount = 0;
  std::uint16_t replyCount = 0;
  zefReplyCodes codes;
  zefReplyRejects rejects;
  std::vector<std::unique_ptr<zefReply>> nested;

 private:
  ZBS_NODISCARD zbsStatus Read(zbsStreamReader& reader, int depth);
};

using zefReplyList = std::vector<std::unique_ptr<zefReply>>;

// Appends a copy of every reply of `from` to `to`; kNoMemory stops it.
ZBS_NODISCARD zbsStatus zefCopyReplies(const zefReplyList& from, zefReplyList* to);

// Counted texts (see the stored form above).
ZBS_NODISCARD zbsStatus zefWriteText(zbsStream& stream, std::string_view text);
ZBS_NODISCARD zbsStatus zefReadText(zbsStreamReader& reader, std::string* text);
ZBS_NODISCARD zbsStatus zefReadText(zbsStreamReader& reader, zefText* text);
