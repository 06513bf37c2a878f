// The error records of a form set saved with the return (class 400). The
// list holds no records of its own: writing takes the entry table's records,
// reading puts them back into the table and marks their fields in error.
//
// Text form: the count of all the table's records, then per record the
// lines error code, form key, field, row, "text kind form number", and for
// text kind 0 the text. Binary form (big-endian): the count of this form
// set's records (16 bits), then per record code (16), form key (32), field,
// row, text kind and form number (16 each), and a 16-bit text length with
// the text's bytes (length 0 for no text).
#pragma once

#include <cstdint>

#include "foundation/status.h"
#include "returnmodel/io/zccPersistentBase.h"

class zbsEntryTable;
class ztfFormSetBase;

class zfePersistentErrorList : public zccPersistentBase {
 public:
  static constexpr std::uint16_t kClassId = 400;
  static zccClassRecord s_classRecord;
  // The longest text a record keeps: its length is stored in 16 bits.
  static constexpr std::uint32_t kMaxText = 0xFFFF;

  zfePersistentErrorList() = default;
  zfePersistentErrorList(zbsStatus* status, ztfFormSetNode* formSet) : zccPersistentBase(status, formSet) {}

  std::uint16_t GetTypeId() const override { return kClassId; }
  const zccClassRecord* GetClassRecord() const override { return &s_classRecord; }
  ZBS_NODISCARD zbsStatus WriteText(zbsStream* stream) override;
  ZBS_NODISCARD zbsStatus WriteBinary(zbsStream* stream) override;
  // Whole lines of any length; a malformed or over-long record is
  // zbs::kCorrupt.
  ZBS_NODISCARD zbsStatus ReadText(zbsStream* stream) override;
  ZBS_NODISCARD zbsStatus ReadBinary(zbsStreamReader* reader, std::uint16_t* keep) override;

  // The table the list writes and fills: the one set here, else the engine
  // environment's, else the process's fallback (for a program without an
  // engine environment: tools and tests).
  void SetTable(zbsEntryTable* table) { m_table = table; }
  zbsEntryTable* GetTable() const;
  static void SetFallbackTable(zbsEntryTable* table);

 private:
  ztfFormSetBase* OwnFormSet() const;
  zbsEntryTable* m_table = nullptr;
};

// The form set's list, attached when it has none; null when it cannot be
// made.
zfePersistentErrorList* zfeAttachErrorList(ztfFormSetBase* formSet);
