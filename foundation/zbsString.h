// The program's text string: reference counted, copy-on-write, with every
// fallible operation reporting a 16-bit status instead of throwing.
#pragma once

#include "foundation/status.h"
#include "foundation/zbsId8.h"
#include "foundation/zbsObject.h"

#include <cstdint>

// zbsStringBase: the editing operations over a buffer given by the derived
// class. It never reallocates: an edit whose result does not fit keeps what
// fits and returns status 10. Capacity counts the terminating zero byte.
class zbsStringBase : public zbsObject {
 public:
  zbsStringBase(const zbsStringBase&) = delete;
  zbsStringBase& operator=(const zbsStringBase&) = delete;
  ~zbsStringBase() override = 0;

  std::uint16_t GetTypeId() const override;
  // Collating comparison (strcoll) of the texts; a null or non-string other
  // compares as "".
  int Compare(const zbsObject* other) const override;

  // Copies the other's text (never shares); assigning to itself does nothing.
  ZBS_NODISCARD virtual zbsStatus AssignCopy(const zbsStringBase& other);
  // Copies exactly `length` characters and terminates; the old text is gone.
  ZBS_NODISCARD virtual zbsStatus SetText(const char* text, std::uint32_t length);
  // Copies a zero-terminated text; a null or empty text empties the string.
  ZBS_NODISCARD virtual zbsStatus SetText(const char* text);
  ZBS_NODISCARD virtual zbsStatus TrimLeft();
  ZBS_NODISCARD virtual zbsStatus TrimRight();
  // Keeps letters (and white space when keepBlanks is set); removes the rest.
  ZBS_NODISCARD virtual zbsStatus KeepAlpha(bool keepBlanks);
  // Keeps letters and digits (and white space when keepBlanks is set).
  ZBS_NODISCARD virtual zbsStatus KeepAlnum(bool keepBlanks);
  ZBS_NODISCARD virtual zbsStatus KeepDigits();
  // Removes positions first..last inclusive: kRange when last < first; nothing
  // when first is at or past the length; a last at or past the length cuts
  // the text at first.
  ZBS_NODISCARD virtual zbsStatus DeleteRange(std::uint32_t first, std::uint32_t last);
  // Appends (PadRight) or inserts in front (PadLeft) fill characters up to
  // the length; nothing when the text is already that long.
  ZBS_NODISCARD virtual zbsStatus PadRight(std::uint32_t length, char fill);
  ZBS_NODISCARD virtual zbsStatus PadLeft(std::uint32_t length, char fill);
  ZBS_NODISCARD virtual zbsStatus MakeUpper();
  ZBS_NODISCARD virtual zbsStatus MakeLower();
  // Appends `length` characters; a null text or length 0 does nothing.
  ZBS_NODISCARD virtual zbsStatus AppendText(const char* text, std::uint32_t length);

  // The text; "" when there is no buffer.
  const char* GetText() const { return m_text ? m_text : ""; }
  std::uint32_t GetLength() const { return m_length; }
  std::uint32_t GetCapacity() const { return m_capacity; }

 protected:
  zbsStringBase() = default;
  // Works over a caller's buffer of `capacity` bytes (text and terminator).
  zbsStringBase(char* buffer, std::uint32_t capacity);

  void Terminate() {
    if (m_text) m_text[m_length] = 0;
  }

  char* m_text = nullptr;
  std::uint32_t m_capacity = 0;
  std::uint32_t m_length = 0;
};

// zbsString: the base's edits over a shared, reference-counted heap buffer.
// Before any change the string makes its buffer private and large enough, so
// edits never truncate; they fail only with status kNoMemory when memory runs out,
// leaving the string as it was.
class zbsString : public zbsStringBase {
 public:
  // The longest text a string may hold.
  static constexpr std::uint32_t kMaxLength = 0x7FFFFFF0u;
  // Most strings that can share one buffer; past it assignment copies.
  static constexpr std::uint32_t kMaxShare = 0xFFFF;

  // Capacity of a buffer for a text of n characters:
  // 16 for n up to 13, 32 for n from 14 to 29, and so on.
  static constexpr std::uint32_t CapacityFor(std::uint32_t n) { return ((n + 2) & ~std::uint32_t{15}) + 16; }

  zbsString() = default;
  zbsString(const zbsString& other);  // shares the buffer
  zbsString(zbsString&& other) noexcept;
  zbsString(zbsStatus* status, const char* text);
  zbsString(zbsStatus* status, std::uint32_t value);  // "%lu"
  zbsString(zbsStatus* status, std::int32_t value);   // "%ld"
  zbsString(zbsStatus* status, const zbsId8& id);     // text up to the first blank
  ~zbsString() override;

  zbsString& operator=(const zbsString& other);
  zbsString& operator=(zbsString&& other) noexcept;
  // Shares the other's buffer (copies it in the rare case the buffer already
  // has kMaxShare sharers; 3 when that copy fails).
  ZBS_NODISCARD zbsStatus Assign(const zbsString& other);

  std::uint16_t GetTypeId() const override;
  using zbsStringBase::Compare;

  ZBS_NODISCARD zbsStatus AssignCopy(const zbsStringBase& other) override;
  ZBS_NODISCARD zbsStatus SetText(const char* text, std::uint32_t length) override;
  ZBS_NODISCARD zbsStatus SetText(const char* text) override;
  ZBS_NODISCARD zbsStatus TrimLeft() override;
  ZBS_NODISCARD zbsStatus TrimRight() override;
  ZBS_NODISCARD zbsStatus KeepAlpha(bool keepBlanks) override;
  ZBS_NODISCARD zbsStatus KeepAlnum(bool keepBlanks) override;
  ZBS_NODISCARD zbsStatus KeepDigits() override;
  ZBS_NODISCARD zbsStatus DeleteRange(std::uint32_t first, std::uint32_t last) override;
  ZBS_NODISCARD zbsStatus PadRight(std::uint32_t length, char fill) override;
  ZBS_NODISCARD zbsStatus PadLeft(std::uint32_t length, char fill) override;
  ZBS_NODISCARD zbsStatus MakeUpper() override;
  ZBS_NODISCARD zbsStatus MakeLower() override;
  ZBS_NODISCARD zbsStatus AppendText(const char* text, std::uint32_t length) override;
  // Inserts before the position; at the length appends; past it does nothing.
  ZBS_NODISCARD virtual zbsStatus InsertChar(char c, std::uint32_t position);
  // Inserts `length` characters (0: the whole zero-terminated text) before the
  // position; an empty text or a position past the length does nothing.
  ZBS_NODISCARD virtual zbsStatus InsertText(const char* text, std::uint32_t position, std::uint32_t length);
  ZBS_NODISCARD virtual zbsStatus Insert(const zbsString& other, std::uint32_t position);
  // Empties the result, then appends up to count characters from start.
  ZBS_NODISCARD virtual zbsStatus Substring(zbsString& result, std::uint32_t start, std::uint32_t count) const;
  // Replaces the character at a position below the length.
  ZBS_NODISCARD virtual zbsStatus SetAt(char c, std::uint32_t position);

  // The character at a position, 0 at or past the length.
  char GetAt(std::uint32_t position) const { return position < m_length ? m_text[position] : 0; }
  std::uint32_t CountChar(char c) const;
  // The first occurrence of a zero-terminated text, or null.
  const char* Find(const char* text) const;
  // Index of the first c at or after start; -1 when absent or no buffer.
  std::int32_t FindChar(char c, std::uint32_t start = 0) const;
  // Leading number of the text as atoi/atol read it, clamped to the 32-bit
  // range; 0 without buffer.
  std::int32_t ToInt() const;
  std::int32_t ToLong() const;

  ZBS_NODISCARD zbsStatus SetLong(std::int32_t value);
  ZBS_NODISCARD zbsStatus SetULong(std::uint32_t value);
  ZBS_NODISCARD zbsStatus AppendLong(std::int32_t value);
  ZBS_NODISCARD zbsStatus AppendULong(std::uint32_t value);
  ZBS_NODISCARD zbsStatus AppendChar(char c);
  ZBS_NODISCARD zbsStatus Append(const zbsString& other);
  // Appends a zero-terminated text; null appends nothing.
  ZBS_NODISCARD zbsStatus AppendText(const char* text);
  // Sets the text from a counted text: the first byte is the length.
  ZBS_NODISCARD zbsStatus SetCountedText(const unsigned char* counted);
  // Sets the identifier's text up to its first blank.
  ZBS_NODISCARD zbsStatus SetId(const zbsId8& id);
  // Empties the string: releases a shared buffer, keeps a private one.
  void Empty();
  // Drops the buffer.
  void Release();
  // Replaces every occurrence of pattern by replacement into result; with an
  // empty or absent pattern the result shares this string.
  ZBS_NODISCARD zbsStatus Substitute(const char* pattern, const char* replacement, zbsString& result) const;

  // Byte-order equality (strcmp); a null text counts as "".
  bool operator==(const char* text) const;
  bool operator!=(const char* text) const { return !(*this == text); }
  bool operator==(const zbsString& other) const;
  bool operator!=(const zbsString& other) const { return !(*this == other); }
  // Collating order (strcoll); a null text counts as "".
  int Compare(const char* text) const;
  bool operator<(const char* text) const { return Compare(text) < 0; }
  bool operator<=(const char* text) const { return Compare(text) <= 0; }
  bool operator>(const char* text) const { return Compare(text) > 0; }
  bool operator>=(const char* text) const { return Compare(text) >= 0; }
  bool operator<(const zbsString& other) const { return Compare(other.GetText()) < 0; }
  // Case-insensitive equality; a missing text and an empty text are equal.
  bool EqualsNoCase(const char* text) const;
  bool EqualsNoCase(const zbsString& other) const { return EqualsNoCase(other.GetText()); }
  bool DiffersNoCase(const char* text) const { return !EqualsNoCase(text); }
  bool DiffersNoCase(const zbsString& other) const { return !EqualsNoCase(other); }
  // Case-insensitive collating comparison, one character at a time.
  int CompareNoCase(const char* text) const;
  int CompareNoCase(const zbsString& other) const { return CompareNoCase(other.GetText()); }

  // Strings sharing this string's buffer, including itself; 0 without one.
  std::uint32_t GetShareCount() const { return m_buffer ? *m_buffer : 0; }

 private:
  // Drops one reference to a buffer when it goes out of scope, so that an
  // edit can still read text from the buffer it is replacing.
  struct HeldBuffer {
    std::uint16_t* buffer = nullptr;
    HeldBuffer() = default;
    HeldBuffer(const HeldBuffer&) = delete;
    HeldBuffer& operator=(const HeldBuffer&) = delete;
    ~HeldBuffer();
  };

  // Makes the buffer private and at least CapacityFor(length) bytes; the
  // replaced buffer goes to `old`. With keepText the text is carried over
  // into a new buffer, else the caller rewrites the text.
  ZBS_NODISCARD zbsStatus MakeRoom(std::uint32_t length, bool keepText, HeldBuffer& old);
  // Makes an existing buffer private before an in-place edit.
  ZBS_NODISCARD zbsStatus Unshare(HeldBuffer& old) { return MakeRoom(m_length, true, old); }
  void Adopt(std::uint16_t* buffer, std::uint32_t capacity, std::uint32_t length);
  static void Drop(std::uint16_t* buffer);

  // The shared buffer: a 16-bit reference count followed by the text.
  std::uint16_t* m_buffer = nullptr;
};
