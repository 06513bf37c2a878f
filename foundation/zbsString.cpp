/*
 * Implements text edits over a bounded buffer, a string that owns a shared, growing buffer, and a
 * fixed-size blank-padded identifier. The base edits work in place and cut or refuse what does not
 * fit; the zbsString overrides first call MakeRoom or Unshare and then run the base edit. A
 * zbsString buffer begins with a 16-bit reference count followed by the text, and Assign shares it
 * by raising that count. Code that writes to m_text must therefore hold the buffer alone, and must
 * keep m_length and the terminator in step.
 */
#include "foundation/zbsString.h"

#include <cctype>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "foundation/alloc.h"

namespace {
// The character functions accept only unsigned char values or EOF, so a negative char has to be
// converted first. The helpers below do the same.
bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
bool IsAlpha(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool IsAlnum(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }
bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }
char ToUpper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }
char ToLower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// True when p points inside [begin, begin + size].
bool PointsInto(const char* p, const char* begin, std::uint32_t size) {
  if (!p || !begin) return false;
  // std::less_equal orders even pointers into unrelated memory, for which the built-in comparison
  // gives no dependable result.
  std::less_equal<const char*> le;
  return le(begin, p) && le(p, begin + size);
}

// Keeps the characters that pass `keep`, moving them down in one pass.
template <typename Keep>
std::uint32_t Filter(char* text, std::uint32_t length, Keep keep) {
  std::uint32_t out = 0;
  for (std::uint32_t i = 0; i < length; ++i) {
    if (keep(text[i])) text[out++] = text[i];
  }
  return out;
}
}  // namespace

// ---------------------------------------------------------------------------
// zbsStringBase

zbsStringBase::zbsStringBase(char* buffer, std::uint32_t capacity)
    : m_text(capacity ? buffer : nullptr), m_capacity(buffer ? capacity : 0) {
  Terminate();
}

zbsStringBase::~zbsStringBase() = default;

std::uint16_t zbsStringBase::GetTypeId() const { return 2; }

// Anything that is not a string, null included, compares as empty text. The order is that of the
// current locale.
int zbsStringBase::Compare(const zbsObject* other) const {
  const auto* text = dynamic_cast<const zbsStringBase*>(other);
  return std::strcoll(GetText(), text ? text->GetText() : "");
}

zbsStatus zbsStringBase::AssignCopy(const zbsStringBase& other) {
  if (&other == this) return zbs::kOk;
  return SetText(other.GetText(), other.GetLength());
}

// Keeps as much as fits and reports the loss: with capacity 8, a text of 10 stores 7 characters
// plus the terminator and returns kTruncated. memmove allows the source to lie in this same
// buffer.
zbsStatus zbsStringBase::SetText(const char* text, std::uint32_t length) {
  if (!text) length = 0;
  if (!m_text) return length ? zbs::kTruncated : zbs::kOk;
  const std::uint32_t n = length < m_capacity ? length : m_capacity - 1;
  std::memmove(m_text, text ? text : "", n);
  m_length = n;
  Terminate();
  return n < length ? zbs::kTruncated : zbs::kOk;
}

zbsStatus zbsStringBase::SetText(const char* text) {
  const auto length = text ? std::strlen(text) : 0;
  if (length > UINT32_MAX) return zbs::kTruncated;
  // The qualified name bypasses the virtual dispatch, so a derived override is not entered from
  // here.
  return zbsStringBase::SetText(text, static_cast<std::uint32_t>(length));
}

zbsStatus zbsStringBase::TrimLeft() {
  std::uint32_t skip = 0;
  while (skip < m_length && IsSpace(m_text[skip])) ++skip;
  if (skip) {
    std::memmove(m_text, m_text + skip, m_length - skip);
    m_length -= skip;
    Terminate();
  }
  return zbs::kOk;
}

zbsStatus zbsStringBase::TrimRight() {
  while (m_length > 0 && IsSpace(m_text[m_length - 1])) --m_length;
  Terminate();
  return zbs::kOk;
}

// Blanks here means whatever isspace accepts, so tabs and line ends are kept too.
zbsStatus zbsStringBase::KeepAlpha(bool keepBlanks) {
  m_length = Filter(m_text, m_length, [&](char c) { return IsAlpha(c) || (keepBlanks && IsSpace(c)); });
  Terminate();
  return zbs::kOk;
}

zbsStatus zbsStringBase::KeepAlnum(bool keepBlanks) {
  m_length = Filter(m_text, m_length, [&](char c) { return IsAlnum(c) || (keepBlanks && IsSpace(c)); });
  Terminate();
  return zbs::kOk;
}

zbsStatus zbsStringBase::KeepDigits() {
  m_length = Filter(m_text, m_length, IsDigit);
  Terminate();
  return zbs::kOk;
}

// Both ends are inclusive. Deleting 1 to 3 from "abcdef" moves the 6 - 3 - 1 = 2 characters "ef"
// to offset 1 and leaves "aef" with length 3.
zbsStatus zbsStringBase::DeleteRange(std::uint32_t first, std::uint32_t last) {
  if (last < first) return zbs::kRange;
  if (first >= m_length) return zbs::kOk;
  // m_length is at least 1 after the test above, so the subtraction cannot wrap. A last at or past
  // the end is handled here, which keeps last + 1 below from overflowing.
  if (last >= m_length - 1) {
    m_length = first;
  } else {
    std::memmove(m_text + first, m_text + last + 1, m_length - last - 1);
    m_length -= last - first + 1;
  }
  Terminate();
  return zbs::kOk;
}

// length is the total wanted, not the number of characters to add. Padding is all or nothing: if
// the total and its terminator do not fit, the text stays as it was.
zbsStatus zbsStringBase::PadRight(std::uint32_t length, char fill) {
  if (length <= m_length) return zbs::kOk;
  if (length >= m_capacity) return zbs::kTruncated;
  std::memset(m_text + m_length, fill, length - m_length);
  m_length = length;
  Terminate();
  return zbs::kOk;
}

zbsStatus zbsStringBase::PadLeft(std::uint32_t length, char fill) {
  if (length <= m_length) return zbs::kOk;
  if (length >= m_capacity) return zbs::kTruncated;
  const std::uint32_t add = length - m_length;
  // The text moves up before the fill, which would otherwise overwrite it. "42" padded to 5 with
  // '0' moves by 3 and becomes "00042".
  std::memmove(m_text + add, m_text, m_length);
  std::memset(m_text, fill, add);
  m_length = length;
  Terminate();
  return zbs::kOk;
}

zbsStatus zbsStringBase::MakeUpper() {
  for (std::uint32_t i = 0; i < m_length; ++i) m_text[i] = ToUpper(m_text[i]);
  return zbs::kOk;
}

zbsStatus zbsStringBase::MakeLower() {
  for (std::uint32_t i = 0; i < m_length; ++i) m_text[i] = ToLower(m_text[i]);
  return zbs::kOk;
}

zbsStatus zbsStringBase::AppendText(const char* text, std::uint32_t length) {
  if (!text || length == 0) return zbs::kOk;
  // One place is held back for the terminator: capacity 8 with length 5 leaves room for 2. The
  // capacity test keeps a string without a buffer from wrapping below zero.
  const std::uint32_t room = m_capacity ? m_capacity - m_length - 1 : 0;
  const std::uint32_t n = length < room ? length : room;
  if (n) {
    std::memmove(m_text + m_length, text, n);
    m_length += n;
    Terminate();
  }
  return n < length ? zbs::kTruncated : zbs::kOk;
}

// ---------------------------------------------------------------------------
// zbsString: buffer management

zbsString::HeldBuffer::~HeldBuffer() { zbsString::Drop(buffer); }

// The count sits at the start of the allocation, so its address is the one to free. It is a plain
// integer: strings sharing a buffer need outside locking if threads use them at once.
void zbsString::Drop(std::uint16_t* buffer) {
  if (buffer && --*buffer == 0) std::free(buffer);
}

// Sets the fields without touching any count. The caller must already have dropped or handed on
// the old buffer, and must own the reference it passes in.
void zbsString::Adopt(std::uint16_t* buffer, std::uint32_t capacity, std::uint32_t length) {
  m_buffer = buffer;
  m_text = buffer ? reinterpret_cast<char*>(buffer + 1) : nullptr;
  m_capacity = buffer ? capacity : 0;
  m_length = buffer ? length : 0;
}

// Ensures a private buffer for length characters. When it allocates, the old reference passes to
// old and m_length becomes the kept length; when the present buffer suffices, m_length is
// unchanged and the caller sets it. With keepText, length must be at least m_length, because the
// whole text is copied. A failure leaves the string as it was.
zbsStatus zbsString::MakeRoom(std::uint32_t length, bool keepText, HeldBuffer& old) {
  if (length > kMaxLength) return zbs::kNoMemory;
  const std::uint32_t capacity = CapacityFor(length);
  // A private buffer that is large enough stays; without keepText the
  // caller overwrites the text (which may be read from this very buffer).
  if (m_buffer && *m_buffer == 1 && m_capacity >= capacity) return zbs::kOk;
  auto* buffer = static_cast<std::uint16_t*>(zbs::Allocate(sizeof(std::uint16_t) + capacity));
  if (!buffer) return zbs::kNoMemory;
  *buffer = 1;
  char* text = reinterpret_cast<char*>(buffer + 1);
  const std::uint32_t kept = keepText ? m_length : 0;
  if (kept) std::memcpy(text, m_text, kept);
  text[kept] = 0;
  old.buffer = m_buffer;
  Adopt(buffer, capacity, kept);
  return zbs::kOk;
}

// no memory: the copy is empty (a copy constructor cannot report)
zbsString::zbsString(const zbsString& other) : zbsStringBase() { (void)Assign(other); }

// The reference changes hands, so the count stays the same; clearing the source keeps its
// destructor from dropping it a second time.
zbsString::zbsString(zbsString&& other) noexcept : zbsStringBase() {
  Adopt(other.m_buffer, other.m_capacity, other.m_length);
  other.Adopt(nullptr, 0, 0);
}

// status must not be null. A failure already in it leaves the string empty, and success never
// overwrites it, so several constructions can share one status.
zbsString::zbsString(zbsStatus* status, const char* text) {
  if (*status) return;
  if (zbsStatus s = SetText(text)) *status = s;
}

zbsString::zbsString(zbsStatus* status, std::uint32_t value) {
  if (*status) return;
  if (zbsStatus s = SetULong(value)) *status = s;
}

zbsString::zbsString(zbsStatus* status, std::int32_t value) {
  if (*status) return;
  if (zbsStatus s = SetLong(value)) *status = s;
}

zbsString::zbsString(zbsStatus* status, const zbsId8& id) {
  if (*status) return;
  if (zbsStatus s = SetId(id)) *status = s;
}

zbsString::~zbsString() { Drop(m_buffer); }

zbsString& zbsString::operator=(const zbsString& other) {
  (void)Assign(other);  // no memory: the string is left empty (an assignment cannot report)
  return *this;
}

zbsString& zbsString::operator=(zbsString&& other) noexcept {
  // Without this test a self-move could free the buffer and then adopt it again.
  if (&other != this) {
    Drop(m_buffer);
    Adopt(other.m_buffer, other.m_capacity, other.m_length);
    other.Adopt(nullptr, 0, 0);
  }
  return *this;
}

// Normally copies no characters: both strings end up on one buffer until an edit separates them.
// Equal buffer pointers, including two nulls, mean there is nothing to do.
zbsStatus zbsString::Assign(const zbsString& other) {
  if (other.m_buffer == m_buffer) return zbs::kOk;
  if (other.m_buffer && *other.m_buffer >= kMaxShare) {
    // The count is full: give this string a copy of its own instead.
    HeldBuffer old;
    if (zbsStatus s = MakeRoom(other.m_length, false, old)) return s;
    std::memcpy(m_text, other.m_text, other.m_length);
    m_length = other.m_length;
    Terminate();
    return zbs::kOk;
  }
  if (other.m_buffer) ++*other.m_buffer;
  Drop(m_buffer);
  Adopt(other.m_buffer, other.m_capacity, other.m_length);
  return zbs::kOk;
}

void zbsString::Empty() {
  if (!m_buffer) return;
  // Clearing a shared buffer in place would also cut the other holders' text, so this string lets
  // go of it. A private one is kept for reuse.
  if (*m_buffer > 1) {
    Release();
  } else {
    m_length = 0;
    Terminate();
  }
}

void zbsString::Release() {
  Drop(m_buffer);
  Adopt(nullptr, 0, 0);
}

// ---------------------------------------------------------------------------
// zbsString: the virtual edits, each making room before the base edit

std::uint16_t zbsString::GetTypeId() const { return 2; }

zbsStatus zbsString::AssignCopy(const zbsStringBase& other) {
  if (&other == this) return zbs::kOk;
  return SetText(other.GetText(), other.GetLength());
}

zbsStatus zbsString::SetText(const char* text, std::uint32_t length) {
  if (!text || length == 0) {
    Empty();
    return zbs::kOk;
  }
  HeldBuffer old;  // the text may lie in the buffer being replaced
  if (zbsStatus s = MakeRoom(length, false, old)) return s;
  return zbsStringBase::SetText(text, length);
}

zbsStatus zbsString::SetText(const char* text) {
  const std::size_t length = text ? std::strlen(text) : 0;
  if (length > kMaxLength) return zbs::kNoMemory;
  return SetText(text, static_cast<std::uint32_t>(length));
}

zbsStatus zbsString::TrimLeft() {
  // An empty text has nothing to trim, so no copy is made. The other edits that begin with this
  // test do likewise.
  if (m_length == 0) return zbs::kOk;
  HeldBuffer old;
  if (zbsStatus s = Unshare(old)) return s;
  return zbsStringBase::TrimLeft();
}

zbsStatus zbsString::TrimRight() {
  if (m_length == 0) return zbs::kOk;
  HeldBuffer old;
  if (zbsStatus s = Unshare(old)) return s;
  return zbsStringBase::TrimRight();
}

zbsStatus zbsString::KeepAlpha(bool keepBlanks) {
  if (m_length == 0) return zbs::kOk;
  HeldBuffer old;
  if (zbsStatus s = Unshare(old)) return s;
  return zbsStringBase::KeepAlpha(keepBlanks);
}

zbsStatus zbsString::KeepAlnum(bool keepBlanks) {
  if (m_length == 0) return zbs::kOk;
  HeldBuffer old;
  if (zbsStatus s = Unshare(old)) return s;
  return zbsStringBase::KeepAlnum(keepBlanks);
}

zbsStatus zbsString::KeepDigits() {
  if (m_length == 0) return zbs::kOk;
  HeldBuffer old;
  if (zbsStatus s = Unshare(old)) return s;
  return zbsStringBase::KeepDigits();
}

zbsStatus zbsString::DeleteRange(std::uint32_t first, std::uint32_t last) {
  // The base edit repeats these two tests; making them here first keeps a refused or pointless
  // call from copying a shared buffer.
  if (last < first) return zbs::kRange;
  if (first >= m_length) return zbs::kOk;
  HeldBuffer old;
  if (zbsStatus s = Unshare(old)) return s;
  return zbsStringBase::DeleteRange(first, last);
}

zbsStatus zbsString::PadRight(std::uint32_t length, char fill) {
  if (length <= m_length) return zbs::kOk;
  HeldBuffer old;
  if (zbsStatus s = MakeRoom(length, true, old)) return s;
  return zbsStringBase::PadRight(length, fill);
}

zbsStatus zbsString::PadLeft(std::uint32_t length, char fill) {
  if (length <= m_length) return zbs::kOk;
  HeldBuffer old;
  if (zbsStatus s = MakeRoom(length, true, old)) return s;
  return zbsStringBase::PadLeft(length, fill);
}

zbsStatus zbsString::MakeUpper() {
  if (m_length == 0) return zbs::kOk;
  HeldBuffer old;
  if (zbsStatus s = Unshare(old)) return s;
  return zbsStringBase::MakeUpper();
}

zbsStatus zbsString::MakeLower() {
  if (m_length == 0) return zbs::kOk;
  HeldBuffer old;
  if (zbsStatus s = Unshare(old)) return s;
  return zbsStringBase::MakeLower();
}

zbsStatus zbsString::AppendText(const char* text, std::uint32_t length) {
  if (!text || length == 0) return zbs::kOk;
  // Written as a subtraction so that the sum m_length + length cannot overflow before it is
  // checked.
  if (length > kMaxLength - m_length) return zbs::kNoMemory;
  HeldBuffer old;  // the text may lie in the buffer being replaced
  if (zbsStatus s = MakeRoom(m_length + length, true, old)) return s;
  return zbsStringBase::AppendText(text, length);
}

zbsStatus zbsString::InsertChar(char c, std::uint32_t position) {
  if (position > m_length) return zbs::kOk;
  // The length is given explicitly because c has no terminator after it, and a length of 0 would
  // make InsertText measure it.
  return InsertText(&c, position, 1);
}

// A length of 0 means that text is zero-terminated and gets measured. A position equal to m_length
// appends; one beyond it does nothing and returns kOk.
zbsStatus zbsString::InsertText(const char* text, std::uint32_t position, std::uint32_t length) {
  if (!text) return zbs::kOk;
  if (length == 0) {
    const std::size_t n = std::strlen(text);
    if (n > kMaxLength) return zbs::kNoMemory;
    length = static_cast<std::uint32_t>(n);
  }
  if (length == 0 || position > m_length) return zbs::kOk;
  if (length > kMaxLength - m_length) return zbs::kNoMemory;
  HeldBuffer old;  // the text may lie in the buffer being replaced
  if (zbsStatus s = MakeRoom(m_length + length, true, old)) return s;
  // When the text lies in this very buffer, the part of it behind the
  // insertion point moves up with the tail; read it from there.
  const bool inside = PointsInto(text, m_text, m_length);
  const std::uint32_t from = inside ? static_cast<std::uint32_t>(text - m_text) : 0;
  std::memmove(m_text + position + length, m_text + position, m_length - position);
  // Example: inserting the "bcd" of "abcdef" into itself at 2 has from 1 and length 3. The tail
  // "cdef" now starts at 5, so the source indexes are 1, then 2 + 3 = 5 and 3 + 3 = 6, giving
  // "abbcdcdef". If MakeRoom allocated, text still points into the old buffer and is read
  // directly.
  for (std::uint32_t i = 0; i < length; ++i) {
    if (inside) {
      std::uint32_t j = from + i;
      if (j >= position) j += length;
      m_text[position + i] = m_text[j];
    } else {
      m_text[position + i] = text[i];
    }
  }
  m_length += length;
  Terminate();
  return zbs::kOk;
}

zbsStatus zbsString::Insert(const zbsString& other, std::uint32_t position) {
  if (other.m_length == 0) return zbs::kOk;
  return InsertText(other.GetText(), position, other.m_length);
}

// The piece is built apart, so result may be this very string. count is cut to what remains: start
// 4 and count 10 on "abcdef" give "ef", and a start past the end gives an empty result.
zbsStatus zbsString::Substring(zbsString& result, std::uint32_t start, std::uint32_t count) const {
  zbsString part;
  if (start < m_length) {
    const std::uint32_t available = m_length - start;
    if (zbsStatus s = part.AppendText(m_text + start, count < available ? count : available)) return s;
  }
  if (&result == this) return result.Assign(part);
  result.Empty();
  return result.Append(part);
}

zbsStatus zbsString::SetAt(char c, std::uint32_t position) {
  if (position >= m_length) return zbs::kOk;
  HeldBuffer old;
  if (zbsStatus s = Unshare(old)) return s;
  m_text[position] = c;
  return zbs::kOk;
}

// ---------------------------------------------------------------------------
// zbsString: non-virtual operations

std::uint32_t zbsString::CountChar(char c) const {
  std::uint32_t n = 0;
  for (std::uint32_t i = 0; i < m_length; ++i) n += m_text[i] == c;
  return n;
}

// The result points into this string's buffer, so it must not be used after an edit or after the
// string is gone.
const char* zbsString::Find(const char* text) const {
  if (!m_text || !text) return nullptr;
  return std::strstr(m_text, text);
}

std::int32_t zbsString::FindChar(char c, std::uint32_t start) const {
  for (std::uint32_t i = start; i < m_length; ++i) {
    if (m_text[i] == c) return static_cast<std::int32_t>(i);
  }
  return -1;
}

// Parsed in 64 bits and then clamped: "3000000000" gives 2147483647. Text that does not start with
// a number gives 0, as an empty string does.
std::int32_t zbsString::ToInt() const {
  if (!m_text) return 0;
  const long long value = std::strtoll(m_text, nullptr, 10);
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<std::int32_t>(value);
}

std::int32_t zbsString::ToLong() const { return ToInt(); }

zbsStatus zbsString::SetLong(std::int32_t value) {
  char scratch[32];
  std::snprintf(scratch, sizeof scratch, "%" PRId32, value);
  return SetText(scratch);
}

zbsStatus zbsString::SetULong(std::uint32_t value) {
  char scratch[32];
  std::snprintf(scratch, sizeof scratch, "%" PRIu32, value);
  return SetText(scratch);
}

zbsStatus zbsString::AppendLong(std::int32_t value) {
  char scratch[32];
  std::snprintf(scratch, sizeof scratch, "%" PRId32, value);
  return AppendText(scratch);
}

zbsStatus zbsString::AppendULong(std::uint32_t value) {
  char scratch[32];
  std::snprintf(scratch, sizeof scratch, "%" PRIu32, value);
  return AppendText(scratch);
}

zbsStatus zbsString::AppendChar(char c) { return AppendText(&c, 1); }

zbsStatus zbsString::Append(const zbsString& other) { return AppendText(other.GetText(), other.m_length); }

zbsStatus zbsString::AppendText(const char* text) {
  if (!text) return zbs::kOk;
  const std::size_t length = std::strlen(text);
  if (length > kMaxLength) return zbs::kNoMemory;
  return AppendText(text, static_cast<std::uint32_t>(length));
}

// The first byte holds the length, so the bytes 3, 'a', 'b', 'c' give "abc" and no terminator is
// needed. Being unsigned, it covers lengths up to 255.
zbsStatus zbsString::SetCountedText(const unsigned char* counted) {
  if (!counted) {
    Empty();
    return zbs::kOk;
  }
  return SetText(reinterpret_cast<const char*>(counted + 1), counted[0]);
}

zbsStatus zbsString::SetId(const zbsId8& id) {
  char text[zbsId8::kSize + 1];
  return SetText(id.GetText(text));
}

// Works from left to right and does not search the replacement again: "aaa" with "aa" replaced by
// "b" gives "ba". A null replacement deletes the matches. Building apart lets result be this
// string, or hold the pattern or replacement.
zbsStatus zbsString::Substitute(const char* pattern, const char* replacement, zbsString& result) const {
  // An empty pattern is excluded because strstr would match it at the same place again and again,
  // and the loop would not end.
  const char* at = (m_length && pattern && *pattern) ? std::strstr(m_text, pattern) : nullptr;
  if (!at) return result.Assign(*this);
  const std::size_t patternLength = std::strlen(pattern);
  zbsString built;
  const char* rest = m_text;
  while (at) {
    if (zbsStatus s = built.AppendText(rest, static_cast<std::uint32_t>(at - rest))) return s;
    if (zbsStatus s = built.AppendText(replacement)) return s;
    rest = at + patternLength;
    at = std::strstr(rest, pattern);
  }
  if (zbsStatus s = built.AppendText(rest)) return s;
  return result.Assign(built);
}

bool zbsString::operator==(const char* text) const { return std::strcmp(GetText(), text ? text : "") == 0; }

bool zbsString::operator==(const zbsString& other) const {
  // Strings on one buffer have the same text, so they need no comparison. Otherwise equality goes
  // by bytes, whereas Compare follows the locale's order.
  return m_buffer == other.m_buffer || std::strcmp(GetText(), other.GetText()) == 0;
}

int zbsString::Compare(const char* text) const { return std::strcoll(GetText(), text ? text : ""); }

bool zbsString::EqualsNoCase(const char* text) const {
  const char* mine = GetText();
  if (!text) text = "";
  for (std::size_t i = 0;; ++i) {
    if (ToLower(mine[i]) != ToLower(text[i])) return false;
    // Reached only when the characters match, so a terminator here means that both texts ended
    // together.
    if (mine[i] == 0) return true;
  }
}

int zbsString::CompareNoCase(const char* text) const {
  if (!text) text = "";
  if (!m_text) return *text ? -1 : 0;
  for (std::size_t i = 0;; ++i) {
    // Each character is collated alone as a one-letter string, so locale rules that span several
    // letters have no effect here.
    const char a[2] = {ToLower(m_text[i]), 0};
    const char b[2] = {ToLower(text[i]), 0};
    const int result = std::strcoll(a, b);
    if (result != 0 || a[0] == 0) return result;
  }
}

// ---------------------------------------------------------------------------
// zbsId8

void zbsId8::Set(const char* text) {
  std::size_t i = 0;
  if (text) {
    for (; i < kSize && text[i]; ++i) m_bytes[i] = ToUpper(text[i]);
  }
  for (; i < kSize; ++i) m_bytes[i] = ' ';
}

void zbsId8::Set(const zbsString& text) { Set(text.GetText()); }

// buffer needs kSize + 1 places, as a full identifier is followed by the terminator. Copying stops
// at the first blank, even if more characters follow it.
char* zbsId8::GetText(char* buffer) const {
  std::size_t i = 0;
  for (; i < kSize && m_bytes[i] != ' ' && m_bytes[i] != 0; ++i) buffer[i] = m_bytes[i];
  buffer[i] = 0;
  return buffer;
}

int zbsId8::Compare(const zbsId8& other) const {
  const int r = std::memcmp(m_bytes, other.m_bytes, kSize);
  // memcmp promises only the sign of its result; this reduces it to -1, 0 or 1.
  return (r > 0) - (r < 0);
}

bool zbsId8::IsBlank() const {
  for (char c : m_bytes) {
    if (c != ' ') return false;
  }
  return true;
}
