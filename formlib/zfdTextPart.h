// The parts into which a rich text's working copy is split (zfdTermKind9Body).
//
// Elements of a working text, by their first byte:
//   text character (32-126, 9, 10, 13)  text run: the longest run of them
//   2 / 3                               style 1 / style 2 on
//   4                                   path: count n, n + 1 path entries
//   5 / 14                              two runs: printable run, separator,
//                                       text run, end byte
//   6 / 11                              path with value: count n, n + 1 path
//                                       entries, 16-bit value
//   7                                   number: 16-bit number
//   8                                   end of the innermost style or group
//   12                                  field names: name, separator, name,
//                                       separator, 8 or a number, text run,
//                                       end byte
// A path entry is 11 bytes: kind byte, eight-character name, 16-bit value.
// Numbers are little-endian.
//
// Parts point into the working copy they were parsed from and live no longer
// than it. Parse is given the end of the copy: an element that runs past it
// answers null and the part holds nothing.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/zbsId8.h"
#include "foundation/zbsObject.h"
#include "foundation/zbsPtrArray.h"
#include "foundation/zbsString.h"

// A 16-bit number in a list of ids or values, such as CollectIds builds.
class zfdIdCell : public zbsObject {
 public:
  explicit zfdIdCell(std::uint16_t value = 0) : m_value(value) {}
  std::uint16_t GetValue() const { return m_value; }
  // Orders by value.
  int Compare(const zbsObject* other) const override;

 private:
  std::uint16_t m_value;
};

// Adds a new cell holding the number to a list of zfdIdCell objects unless
// the list already has one with that number; 3 when the cell cannot be made.
// The list's owner deletes the cells.
ZBS_NODISCARD zbsStatus AddDistinctId(zbsPtrArray& list, std::uint16_t number);

// One path entry.
struct zfdPathEntry : public zbsObject {
  static constexpr std::uint32_t kSize = 11;
  std::uint8_t kind = 0;
  zbsId8 name;
  std::uint16_t value = 0;
};

// Reads the entry at the address (kSize bytes must be there) and answers the
// address after it.
const std::uint8_t* ReadPathEntry(const std::uint8_t* address, zfdPathEntry* entry);

// ---------------------------------------------------------------------------
class zfdTextPart : public zbsObject {
 public:
  enum Flags : std::uint8_t { kBreak = 1, kStyle1 = 2, kStyle2 = 4 };

  // Parses the element at the position, reading nothing at or past end;
  // answers the position after it, or null when it does not fit.
  virtual const std::uint8_t* Parse(const std::uint8_t* position, const std::uint8_t* end) = 0;
  virtual void SetBreak(bool on);
  virtual bool IsBreak() const { return (m_flags & kBreak) != 0; }
  // Add this part's ids or values to a list of zfdIdCell; the base adds
  // nothing.
  ZBS_NODISCARD virtual zbsStatus CollectIds(zbsPtrArray& list) const;
  ZBS_NODISCARD virtual zbsStatus CollectValues(zbsPtrArray& list) const;

  void SetStyle1(bool on) { SetFlag(kStyle1, on); }
  void SetStyle2(bool on) { SetFlag(kStyle2, on); }
  bool IsStyle1() const { return (m_flags & kStyle1) != 0; }
  bool IsStyle2() const { return (m_flags & kStyle2) != 0; }
  std::uint8_t GetFlags() const { return m_flags; }

 protected:
  void SetFlag(std::uint8_t flag, bool on) { m_flags = on ? (m_flags | flag) : (m_flags & ~flag); }
  // Steps over the code byte when the position holds it.
  static const std::uint8_t* SkipCode(const std::uint8_t* position, const std::uint8_t* end, std::uint8_t code) {
    return position < end && *position == code ? position + 1 : position;
  }

  std::uint8_t m_flags = 0;
};

// A run of text characters.
class zfdTextRunPart : public zfdTextPart {
 public:
  static constexpr std::uint16_t kTypeId = 1290;
  std::uint16_t GetTypeId() const override { return kTypeId; }
  const std::uint8_t* Parse(const std::uint8_t* position, const std::uint8_t* end) override;

  void GetText(const char** start, std::uint16_t* length) const {
    *start = reinterpret_cast<const char*>(m_start);
    *length = m_length;
  }
  // Appends the run to the sink (an empty text for an empty run).
  ZBS_NODISCARD zbsStatus AppendTo(zbsStringBase& sink) const;

  // Whether the byte is a text character: printable, tab, line feed or
  // carriage return.
  static bool IsTextChar(std::uint8_t c) { return (c >= 32 && c <= 126) || c == 9 || c == 10 || c == 13; }
  static bool IsPrintable(std::uint8_t c) { return c >= 32 && c <= 126; }

 protected:
  // Parses a text run at the position.
  const std::uint8_t* ParseRun(const std::uint8_t* position, const std::uint8_t* end);

  const std::uint8_t* m_start = nullptr;
  std::uint16_t m_length = 0;
};

// Code 5 (and code 14): a run of printable characters, a separator and a
// text run (the part's own run).
class zfdCode5Part : public zfdTextRunPart {
 public:
  static constexpr std::uint16_t kTypeId = 1291;
  explicit zfdCode5Part(std::uint8_t code = 5) : m_code(code) {}
  std::uint16_t GetTypeId() const override { return kTypeId; }
  const std::uint8_t* Parse(const std::uint8_t* position, const std::uint8_t* end) override;
  ZBS_NODISCARD zbsStatus AppendFirstRun(zbsStringBase& sink) const;
  void GetFirstRun(const char** start, std::uint16_t* length) const {
    *start = reinterpret_cast<const char*>(m_firstStart);
    *length = m_firstLength;
  }
  std::uint8_t GetCode() const { return m_code; }

 private:
  std::uint8_t m_code;
  const std::uint8_t* m_firstStart = nullptr;
  std::uint16_t m_firstLength = 0;
};

class zfdCode14Part : public zfdCode5Part {
 public:
  static constexpr std::uint16_t kTypeId = 1295;
  zfdCode14Part() : zfdCode5Part(14) {}
  std::uint16_t GetTypeId() const override { return kTypeId; }
};

// Code 7: a variable number, resolved by the object list.
class zfdNumberPart : public zfdTextPart {
 public:
  static constexpr std::uint16_t kTypeId = 1294;
  std::uint16_t GetTypeId() const override { return kTypeId; }
  const std::uint8_t* Parse(const std::uint8_t* position, const std::uint8_t* end) override;
  ZBS_NODISCARD zbsStatus CollectIds(zbsPtrArray& list) const override;
  std::uint16_t GetNumber() const { return m_number; }

 private:
  std::uint16_t m_number = 0;
};

// Code 12: two field names, an optional number part and a text run.
class zfdFieldNamePart : public zfdTextRunPart {
 public:
  static constexpr std::uint16_t kTypeId = 1289;
  zfdFieldNamePart() = default;
  zfdFieldNamePart(const zfdFieldNamePart&) = delete;
  zfdFieldNamePart& operator=(const zfdFieldNamePart&) = delete;
  ~zfdFieldNamePart() override;
  std::uint16_t GetTypeId() const override { return kTypeId; }
  const std::uint8_t* Parse(const std::uint8_t* position, const std::uint8_t* end) override;
  // Forwards to the number part when there is one.
  ZBS_NODISCARD zbsStatus CollectIds(zbsPtrArray& list) const override;
  // The two names as identifiers, exactly as stored.
  ZBS_NODISCARD zbsStatus GetNames(zbsId8* first, zbsId8* second) const;
  const zfdNumberPart* GetNumberPart() const { return m_number.get(); }

 private:
  const std::uint8_t* m_first = nullptr;
  const std::uint8_t* m_second = nullptr;
  std::unique_ptr<zfdNumberPart> m_number;
};

// Code 4: a path of n + 1 entries. Its break flag always reads as set.
class zfdPathPart : public zfdTextPart {
 public:
  static constexpr std::uint16_t kTypeId = 1292;
  std::uint16_t GetTypeId() const override { return kTypeId; }
  const std::uint8_t* Parse(const std::uint8_t* position, const std::uint8_t* end) override;
  bool IsBreak() const override { return true; }
  // Adds the values of the entries of kind 3, then that of the final entry
  // when its kind is 2.
  ZBS_NODISCARD zbsStatus CollectIds(zbsPtrArray& list) const override;
  // n; 0 before a parse.
  std::uint8_t GetEntryCount() const { return m_count ? *m_count : 0; }
  // The address of the count byte; null before a parse.
  const std::uint8_t* GetCountAddress() const { return m_count; }

 protected:
  // Parses the count and entries after the code byte.
  const std::uint8_t* ParsePath(const std::uint8_t* position, const std::uint8_t* end, std::uint8_t code);

  const std::uint8_t* m_count = nullptr;
};

// Empties the list (deleting its entries), adds a new zfdPathEntry for each
// of the part's n entries and reads the final one into *last; 3 when an entry
// cannot be made. A part not parsed leaves the list empty and *last as it is.
ZBS_NODISCARD zbsStatus zfdPathListParse(const zfdPathPart& part, zbsPtrArray& list, zfdPathEntry* last);

// Codes 6 and 11: a path followed by a 16-bit variable number (0 for none).
class zfdPathValuePart : public zfdPathPart {
 public:
  explicit zfdPathValuePart(std::uint8_t code = 6) : m_code(code) {}
  std::uint16_t GetTypeId() const override { return m_code == 11 ? 1288 : 1293; }
  const std::uint8_t* Parse(const std::uint8_t* position, const std::uint8_t* end) override;
  bool IsBreak() const override { return zfdTextPart::IsBreak(); }
  // The path's ids when the value is 0; nothing otherwise.
  ZBS_NODISCARD zbsStatus CollectIds(zbsPtrArray& list) const override;
  // The value when it is not 0.
  ZBS_NODISCARD zbsStatus CollectValues(zbsPtrArray& list) const override;
  std::uint16_t GetValue() const { return m_value; }
  std::uint8_t GetCode() const { return m_code; }

 private:
  std::uint8_t m_code;
  std::uint16_t m_value = 0;
};
