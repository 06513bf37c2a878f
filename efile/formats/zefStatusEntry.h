// zefStatusEntry: the filing status of one filed entity, kept by the return's
// filing status store: a state, the entity's key, a second text, a date and
// a third text.
//
// Stored form (numbers big-endian in a binary stream):
//   version      u16  2
//   state        u16  the low 16 bits of the state
//   key          counted text
//   second text  counted text
//   date         u32  the Julian day number (0: no date)
//   third text   counted text
// A counted text is a u16 count n and n bytes: 0 and nothing for an empty
// text, else the characters and a terminating zero (n = length + 1), so a
// text holds at most 65,534 characters; a longer one is refused with
// zbs::kRange and nothing of the entry is written.
#pragma once

#include <cstdint>

#include "foundation/status.h"
#include "foundation/zbsDate.h"
#include "foundation/zbsObject.h"
#include "foundation/zbsStream.h"
#include "foundation/zbsStreamReader.h"
#include "foundation/zbsString.h"

class zefStatusEntry : public zbsObject {
 public:
  // The longest text a 16-bit count holds with its terminating zero.
  static constexpr std::uint32_t kMaxText = 0xFFFF - 1;

  zefStatusEntry() = default;

  zbsString GetKey() const { return m_key; }
  // zbs::kRange, keeping the text as it was, for more than kMaxText
  // characters.
  ZBS_NODISCARD zbsStatus SetKey(const char* text) { return SetText(&m_key, text); }
  ZBS_NODISCARD zbsStatus SetSecondText(const char* text) { return SetText(&m_second, text); }
  zbsDate GetDate() const { return m_date; }
  void SetDate(const zbsDate& date) { m_date = date; }

  // zefm::kBadEntryVersion for a version other than 2 (nothing more is read);
  // stream statuses pass through. Writing an entry with a text of more than
  // kMaxText characters (the third text is set directly) answers zbs::kRange
  // and writes nothing.
  ZBS_NODISCARD zbsStatus Read(zbsStreamReader& reader);
  ZBS_NODISCARD zbsStatus Write(zbsStream& stream) const;

  // The store reads and writes these directly.
  std::uint32_t m_state = 0;
  zbsString m_second;
  zbsString m_third;

 private:
  ZBS_NODISCARD static zbsStatus SetText(zbsString* text, const char* value);

  zbsString m_key;
  zbsDate m_date;
};

// Reads one counted text into text (a count of 0 leaves it as it is). At
// most n bytes are taken, up to the first zero among them: a stored text
// without its zero is read within its count.
ZBS_NODISCARD zbsStatus ReadCountedText(zbsStreamReader& reader, zbsString* text);
// zbs::kRange, writing nothing, for a text of more than
// zefStatusEntry::kMaxText characters.
ZBS_NODISCARD zbsStatus WriteCountedText(zbsStream& stream, const zbsString& text);
