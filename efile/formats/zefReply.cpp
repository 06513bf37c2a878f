/*
 * Stores filing replies in a stream, reads them back, copies them and supplies the pools that
 * their memory comes from. Write and Read go through the same fields in the same order, handing
 * entries to the entries' own Write and Read and texts to the counted-text functions, so a change
 * to one side needs the same change to the other. The first status that is not 0 ends the work and
 * goes back to the caller. Lists and texts grow inside zbs::Try, so running out of memory arrives
 * as a status too.
 */
#include "efile/formats/zefReply.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "efile/formats/status.h"
#include "foundation/alloc.h"

namespace {
constexpr int kFirstYear = 1998;
}  // namespace

// An empty text is a bare count of 0 with no closing zero. Any other text counts its zero as well:
// "ABC" is stored as 4, the three characters and a zero. A count of 1 is therefore never written.
zbsStatus zefWriteText(zbsStream& stream, std::string_view text) {
  if (text.empty()) {
    stream.PutUShort(0);
    return stream.GetStatus();
  }
  // A text longer than a count can say is cut to fit.
  const std::uint32_t length = static_cast<std::uint32_t>(std::min<std::size_t>(text.size(), 0xFFFE));
  // The cut at 0xFFFE leaves room for the closing zero: 65534 + 1 = 65535 is the largest count.
  // One character more would wrap the count to 0, which reads back as an empty text.
  stream.PutUShort(static_cast<std::uint16_t>(length + 1));
  stream.PutBlock(text.data(), length);
  stream.PutChar(0);
  return stream.GetStatus();
}

zbsStatus zefReadText(zbsStreamReader& reader, std::string* text) {
  std::uint16_t count = 0;
  zbsStatus status = reader.ReadUShort(&count);
  if (status != 0 || count == 0) {
    // A count of 0 has no bytes after it, so the target is emptied here and does not keep an
    // earlier text.
    if (status == 0) text->clear();
    return status;
  }
  // The count is at most 65535: the text is held before the bytes are
  // known to be there, then read exactly.
  if ((status = zbs::Try([&] { text->resize(count); })) != 0) return status;
  if ((status = reader.ReadBytes(text->data(), count)) != 0) return status;
  // The text ends at its first zero: for "ABC" four bytes are read, the zero is found at 3 and
  // three characters stay. A block without a zero keeps all its characters, and a zero inside a
  // text drops what follows it.
  text->resize(text->find('\0') == std::string::npos ? count : text->find('\0'));
  return 0;
}

// Reads into a local string first, so the target keeps its old value when the input fails.
zbsStatus zefReadText(zbsStreamReader& reader, zefText* text) {
  std::string read;
  zbsStatus status = zefReadText(reader, &read);
  if (status == 0) status = zbs::Try([&] { *text = read; });
  return status;
}

// --- code and reject entries ----------------------------------------------------

zbsStatus zefReplyCode::Write(zbsStream& stream) const {
  stream.PutUShort(code).PutUShort(type);
  return stream.GetStatus() != 0 ? stream.GetStatus() : zefWriteText(stream, text);
}

zbsStatus zefReplyCode::Read(zbsStreamReader& reader) {
  zbsStatus status = reader.ReadUShort(&code);
  if (status == 0) status = reader.ReadUShort(&type);
  return status == 0 ? zefReadText(reader, &text) : status;
}

zbsStatus zefReplyReject::Write(zbsStream& stream) const {
  // No count is stored: the texts follow each other in the order of the enum in zefReplyReject.
  // Adding or reordering an enum value changes the stored form.
  for (const zefText& text : texts)
    if (zbsStatus s = zefWriteText(stream, text); s != 0) return s;
  return 0;
}

zbsStatus zefReplyReject::Read(zbsStreamReader& reader) {
  for (zefText& text : texts)
    if (zbsStatus s = zefReadText(reader, &text); s != 0) return s;
  return 0;
}

// --- the reply --------------------------------------------------------------------

namespace {
// The date of a new reply, worked out once.
const zbsDate& FirstDate() {
  static const zbsDate first(nullptr, 1, 1, kFirstYear);
  return first;
}
}  // namespace

namespace zefEntryPool {
namespace {
// The pools by block size: the entry lists use four sizes (one and two
// codes, one and two rejects).
constexpr int kPools = 8;
struct SizedPool {
  std::size_t blockSize = 0;
  zbsBlockPool* pool = nullptr;
};
}  // namespace

// Slots fill from the front and are never freed, so the first slot without a pool means that this
// size has not been seen and the slot is taken for it. Once all eight slots hold other sizes the
// answer is null.
zbsBlockPool* PoolFor(std::size_t blockSize) {
  // Made in static storage and never destroyed, like the replies' pool.
  static SizedPool pools[kPools];
  alignas(zbsBlockPool) static unsigned char storage[kPools][sizeof(zbsBlockPool)];
  for (int i = 0; i < kPools; ++i) {
    if (pools[i].blockSize == blockSize) return pools[i].pool;
    if (pools[i].pool == nullptr) {
      pools[i].pool = ::new (static_cast<void*>(storage[i])) zbsBlockPool(blockSize);
      pools[i].blockSize = blockSize;
      return pools[i].pool;
    }
  }
  return nullptr;
}

void* Alloc(zbsBlockPool* pool, std::size_t blockSize) {
  return pool != nullptr ? pool->Alloc() : zbs::Allocate(blockSize);
}

// The pool must be the one the block was taken with, null included. Sized keeps its first answer
// for a size, so blocks of one size don't change between pool and heap.
void Free(zbsBlockPool* pool, void* block) {
  if (pool != nullptr)
    pool->Free(block);
  else
    std::free(block);
}
}  // namespace zefEntryPool

zbsObjectPool& zefReply::GetClassPool() {
  // Made in static storage and never destroyed: making it allocates
  // nothing (the first reply may be made while memory runs out), and
  // replies deleted by static destructors still find it.
  alignas(zbsObjectPool) static unsigned char storage[sizeof(zbsObjectPool)];
  static zbsObjectPool* const pool = ::new (static_cast<void*>(storage)) zbsObjectPool(sizeof(zefReply));
  static zbsPoolExitRelease<zbsObjectPool> release(pool);
  return *pool;
}

// Being noexcept matters: when this returns null, the new expression yields null without running
// the constructor. A version that may throw would let the constructor run on a null block.
void* zefReply::operator new(std::size_t size) noexcept { return GetClassPool().Alloc(size); }

zefReply::zefReply() : date(FirstDate()) {}

zefReply::zefReply(const zefReply& other)
    : zbsPooledObject(other),
      kind(other.kind),
      dateText(other.dateText),
      cardAuthorization(other.cardAuthorization),
      orderNumber(other.orderNumber),
      ero(other.ero),
      date(other.date),
      sender(other.sender),
      formSetName(other.formSetName),
      id(other.id),
      dcn(other.dcn),
      csmText(other.csmText),
      rejectCount(other.rejectCount),
      replyCount(other.replyCount),
      codes(other.codes),
      rejects(other.rejects) {
  // With the room reserved first, the push_back below can't fail after a copy has been made. The
  // copying recurses through this constructor, and no entry of nested may be null.
  nested.reserve(other.nested.size());
  for (const auto& reply : other.nested) {
    // The pool answers null when it has no block: the copy fails as a
    // container's growth does, inside zbs::New.
    std::unique_ptr<zefReply> copy(new zefReply(*reply));
    if (copy == nullptr) throw std::bad_alloc();
    nested.push_back(std::move(copy));
  }
}

std::unique_ptr<zefReply> zefReply::Copy(zbsStatus* status, const zefReply& other) {
  return zbs::New<zefReply>(status, other);
}

zbsStatus zefReply::AddCode(std::uint16_t code, std::uint16_t type, zefText text) {
  return zbs::Try([&] { codes.emplace_back(code, type, std::move(text)); });
}

zbsStatus zefReply::AddReject(std::array<zefText, zefReplyReject::kTextCount> texts) {
  return zbs::Try([&] { rejects.emplace_back().texts = std::move(texts); });
}

// The reply is taken even on failure: if the list can't grow, the reply is destroyed on return.
zbsStatus zefReply::AddNested(std::unique_ptr<zefReply> reply) {
  return zbs::Try([&] { nested.push_back(std::move(reply)); });
}

zbsStatus zefReply::Write(zbsStream& stream) const {
  stream.PutUShort(static_cast<std::uint16_t>(kind));
  zbsStatus status = stream.GetStatus();
  for (const zefText* text : {&dateText, &cardAuthorization, &orderNumber, &ero})
    if (status == 0) status = zefWriteText(stream, *text);
  if (status != 0) return status;
  int month = 0, day = 0, year = 0;
  date.GetMonthDayYear(&month, &day, &year);
  stream.PutUShort(static_cast<std::uint16_t>(month)).PutUShort(static_cast<std::uint16_t>(day));
  stream.PutUShort(static_cast<std::uint16_t>(year));
  status = stream.GetStatus();
  if (status == 0) status = zefWriteText(stream, sender);
  if (status == 0) status = zefWriteText(stream, formSetName);
  if (status == 0) status = stream.PutUShort(id).GetStatus();
  if (status == 0) status = zefWriteText(stream, dcn);
  if (status == 0) status = zefWriteText(stream, csmText);
  if (status == 0) status = stream.PutUShort(static_cast<std::uint16_t>(codes.size())).GetStatus();
  for (std::size_t i = 0; status == 0 && i < codes.size(); ++i) status = codes[i].Write(stream);
  // The rejects held, whatever the reply announced: a stored reply always
  // reads back.
  if (status == 0) status = stream.PutUShort(static_cast<std::uint16_t>(rejects.size())).GetStatus();
  for (std::size_t i = 0; status == 0 && i < rejects.size(); ++i) status = rejects[i].Write(stream);
  if (status == 0) status = stream.PutUShort(replyCount).GetStatus();
  if (status == 0) status = stream.PutUShort(static_cast<std::uint16_t>(nested.size())).GetStatus();
  // Nesting depth isn't checked here. A nested reply with nested replies of its own is written,
  // but Read answers zbs::kCorrupt for it.
  for (std::size_t i = 0; status == 0 && i < nested.size(); ++i) status = nested[i]->Write(stream);
  return status;
}

// Entries are appended to the lists without clearing them, hence the need for a new reply. After a
// failure the reply holds whatever was read up to that point.
zbsStatus zefReply::Read(zbsStreamReader& reader, int depth) {
  std::uint16_t word = 0, month = 0, day = 0, year = 0, count = 0;
  zbsStatus status = reader.ReadUShort(&word);
  kind = word;
  for (zefText* text : {&dateText, &cardAuthorization, &orderNumber, &ero})
    if (status == 0) status = zefReadText(reader, text);
  if (status == 0) status = reader.ReadUShort(&month);
  if (status == 0) status = reader.ReadUShort(&day);
  if (status == 0) status = reader.ReadUShort(&year);
  // Leaving here keeps the reader's own status; otherwise input that ends early would be tested as
  // a date and reported as zbs::kBadDate.
  if (status != 0) return status;
  if (date.SetDate(month, day, year) != 0) return zbs::kBadDate;
  status = zefReadText(reader, &sender);
  if (status == 0) status = zefReadText(reader, &formSetName);
  if (status == 0) status = reader.ReadUShort(&id);
  if (status == 0) status = zefReadText(reader, &dcn);
  if (status == 0) status = zefReadText(reader, &csmText);
  if (status == 0) status = reader.ReadUShort(&count);
  // Entries are read one at a time: a damaged count ends with the input.
  for (std::uint16_t i = 0; status == 0 && i < count; ++i) {
    zefReplyCode code;
    status = code.Read(reader);
    if (status == 0) status = zbs::Try([&] { codes.push_back(std::move(code)); });
  }
  // Write stored the number of rejects held, so the announced number does not survive: a reply
  // that announced 3 and holds 1 reads back with rejectCount 1.
  if (status == 0) status = reader.ReadUShort(&rejectCount);
  for (std::uint16_t i = 0; status == 0 && i < rejectCount; ++i) {
    zefReplyReject reject;
    status = reject.Read(reader);
    if (status == 0) status = zbs::Try([&] { rejects.push_back(std::move(reject)); });
  }
  if (status == 0) status = reader.ReadUShort(&replyCount);
  if (status == 0) status = reader.ReadUShort(&count);
  // The outer reply is read at depth 0 and its nested ones at depth 1, where any count above 0 is
  // refused. This also bounds the recursion, whatever the input says.
  if (status == 0 && count > 0 && depth > 0) return zbs::kCorrupt;
  for (std::uint16_t i = 0; status == 0 && i < count; ++i) {
    std::unique_ptr<zefReply> reply = zbs::New<zefReply>(&status);
    if (status == 0) status = reply->Read(reader, depth + 1);
    if (status == 0) status = AddNested(std::move(reply));
  }
  return status;
}

// The two lists must be different, since appending to the list being walked would invalidate the
// loop. On failure the copies already appended stay in the target.
zbsStatus zefCopyReplies(const zefReplyList& from, zefReplyList* to) {
  for (const auto& reply : from) {
    if (reply == nullptr) return zefm::kMissingEntry;
    zbsStatus status = 0;
    std::unique_ptr<zefReply> copy = zefReply::Copy(&status, *reply);
    if (status == 0) status = zbs::Try([&] { to->push_back(std::move(copy)); });
    if (status != 0) return status;
  }
  return 0;
}
