// Small persistent records saved with the return: a text attached to a form
// (zgiPersistentData, class 1700), and a text with a 16-bit number attached
// to a form (zgiFormPersistentData, 1704; the import code keeps one per
// imported source and finds it by its text) or to one field of a form
// (zgiValuePersistentData, 1703).
//
// Binary bodies (big-endian, after the framing of the persistence core):
//   1700: the text's length, the same length again, the characters;
//   1703 and 1704: the word 1, the text's length, the characters, the
//   number. A body of 1703 or 1704 whose first word is not 1 holds nothing
//   more (an empty text and number 0).
// The records have no text form.
#pragma once

#include <cstdint>

#include "foundation/status.h"
#include "foundation/zbsString.h"
#include "returnmodel/io/zccPersistentBase.h"

class zgiPersistentData : public zccPersistentBase {
 public:
  static constexpr std::uint16_t kClassId = 1700;
  static constexpr std::uint16_t kSchema = 2;
  static zccClassRecord s_classRecord;

  zgiPersistentData() = default;
  zgiPersistentData(zbsStatus* status, ztfFormNode* form) : zccPersistentBase(status, form) {}

  std::uint16_t GetTypeId() const override { return kClassId; }
  const zccClassRecord* GetClassRecord() const override { return &s_classRecord; }

  const zbsString& GetText() const { return m_text; }
  ZBS_NODISCARD zbsStatus SetText(const char* text) { return m_text.SetText(text); }

  // 107 for a text longer than 65535 characters; else the stream's status.
  ZBS_NODISCARD zbsStatus WriteBinary(zbsStream* stream) override;
  // 119 for a body cut short.
  ZBS_NODISCARD zbsStatus ReadBinary(zbsStreamReader* reader, std::uint16_t* keep) override;

 private:
  zbsString m_text;
};

// What 1703 and 1704 share: a text and a 16-bit number.
class zgiNumberedData : public zccPersistentBase {
 public:
  using zccPersistentBase::zccPersistentBase;

  const zbsString& GetText() const { return m_text; }
  ZBS_NODISCARD zbsStatus SetText(const char* text) { return m_text.SetText(text); }
  std::uint16_t GetNumber() const { return m_number; }
  void SetNumber(std::uint16_t number) { m_number = number; }
  // Whether the text equals the given one, ignoring case.
  bool MatchesText(const char* text) const;

  ZBS_NODISCARD zbsStatus WriteBinary(zbsStream* stream) override;
  ZBS_NODISCARD zbsStatus ReadBinary(zbsStreamReader* reader, std::uint16_t* keep) override;

 private:
  zbsString m_text;
  std::uint16_t m_number = 0;
};

class zgiFormPersistentData : public zgiNumberedData {
 public:
  static constexpr std::uint16_t kClassId = 1704;
  static constexpr std::uint16_t kSchema = 2;
  static zccClassRecord s_classRecord;

  zgiFormPersistentData() = default;
  zgiFormPersistentData(zbsStatus* status, ztfFormNode* form) : zgiNumberedData(status, form) {}

  std::uint16_t GetTypeId() const override { return kClassId; }
  const zccClassRecord* GetClassRecord() const override { return &s_classRecord; }
};

class zgiValuePersistentData : public zgiNumberedData {
 public:
  static constexpr std::uint16_t kClassId = 1703;
  static constexpr std::uint16_t kSchema = 3;
  static zccClassRecord s_classRecord;

  zgiValuePersistentData() = default;
  zgiValuePersistentData(zbsStatus* status, ztfFormNode* form, std::uint16_t field, std::uint16_t row)
      : zgiNumberedData(status, form, field, row) {}

  std::uint16_t GetTypeId() const override { return kClassId; }
  const zccClassRecord* GetClassRecord() const override { return &s_classRecord; }
};
