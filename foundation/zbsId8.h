// The fixed eight-character identifier in which form names, record names and
// field keys are stored and compared.
#pragma once

#include <cstdint>
#include <cstring>

class zbsString;

// Copies an 8-byte value (an identifier, a pair of 32-bit words).
inline void CopyTwoWords(void* dest, const void* src) { std::memcpy(dest, src, 8); }

// Exactly 8 bytes, no terminator: upper-case letters and other characters,
// padded on the right with blanks.
class zbsId8 {
 public:
  static constexpr std::size_t kSize = 8;

  zbsId8() { Clear(); }
  explicit zbsId8(const char* text) { Set(text); }
  explicit zbsId8(const zbsString& text) { Set(text); }
  zbsId8(const zbsId8& other) { CopyTwoWords(m_bytes, other.m_bytes); }
  zbsId8& operator=(const zbsId8& other) {
    CopyTwoWords(m_bytes, other.m_bytes);
    return *this;
  }

  // Takes up to 8 characters of the text (stopping at its terminator), each
  // in upper case, and fills the rest with blanks. Blanks inside the text are
  // kept; a null text gives eight blanks.
  void Set(const char* text);
  void Set(const zbsString& text);
  // Eight blanks.
  void Clear() { std::memset(m_bytes, ' ', kSize); }

  // Copies the characters up to the first blank (at most 8) into a buffer of
  // at least 9 bytes and terminates them; returns the buffer.
  char* GetText(char* buffer) const;

  // Compares the 8 bytes in byte order: negative, 0 or positive; equal only
  // when all 8 bytes are.
  int Compare(const zbsId8& other) const;
  bool operator==(const zbsId8& other) const { return Compare(other) == 0; }
  bool operator<(const zbsId8& other) const { return Compare(other) < 0; }

  // The 8 raw bytes, as stored in files.
  const char* GetBytes() const { return m_bytes; }
  void SetBytes(const void* eightBytes) { CopyTwoWords(m_bytes, eightBytes); }
  // True when all 8 bytes are blanks.
  bool IsBlank() const;

 private:
  char m_bytes[kSize];
};

static_assert(sizeof(zbsId8) == 8);
