// zotPersistFileData (class 10009, attached to a form set): what a form
// set remembers of its import from a finance product: the data file's
// modification stamp at the last import (0: nothing recorded), its full
// name, the product it came from (0 none, 2 Pellmark, 4 Ledgrove) and the
// date range imported.
//
// Body, after the persistence framing (big-endian): the stamp (4 bytes),
// the name's length (1 byte) and characters, the source kind (1 byte), the
// begin date and the end date (day, month, four-digit year: 2 bytes each).
// A return file of data version 4 or lower holds the stamp and the name
// only (a stamp then means Pellmark); versions 5 to 9 add the kind; 10 and
// up the dates too. A name is kept to 255 bytes, cut at a character
// boundary of its UTF-8 text.
//
// The accessors take the caller's status and the form set; a null form set
// answers the default. A form set without a record gets one on first use;
// a record made by a query does not mark the return changed.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/status.h"
#include "foundation/zbsDate.h"
#include "returnmodel/io/zccPersistentBase.h"

class ztfFormSetBase;

class zotPersistFileData : public zccPersistentBase {
 public:
  static constexpr std::uint16_t kClassId = 10009;
  static constexpr std::uint16_t kSchema = 1;
  static constexpr std::size_t kMaxName = 255;
  static zccClassRecord s_classRecord;

  zotPersistFileData();
  zotPersistFileData(zbsStatus* status, ztfFormSetNode* formSet);

  std::uint16_t GetTypeId() const override { return kClassId; }
  const zccClassRecord* GetClassRecord() const override { return &s_classRecord; }

  // The form set's record, made when it has none (null with *status set
  // when it cannot be made).
  static zotPersistFileData* Get(zbsStatus* status, ztfFormSetBase* formSet);

  std::uint32_t GetStamp() const { return m_stamp; }
  const std::string& GetName() const { return m_name; }
  std::uint8_t GetSourceKind() const { return m_kind; }
  const zbsDate& GetBeginDate() const { return m_begin; }
  const zbsDate& GetEndDate() const { return m_end; }
  void SetStamp(std::uint32_t stamp) { m_stamp = stamp; }
  // The name cut to kMaxName bytes at a character boundary.
  ZBS_NODISCARD zbsStatus SetName(const std::string& name);
  void SetSourceKind(std::uint8_t kind) { m_kind = kind; }
  void SetBeginDate(const zbsDate& date) { m_begin = date; }
  void SetEndDate(const zbsDate& date) { m_end = date; }

  ZBS_NODISCARD zbsStatus WriteBinary(zbsStream* stream) override;
  ZBS_NODISCARD zbsStatus ReadBinary(zbsStreamReader* reader, std::uint16_t* keep) override;

 private:
  std::uint32_t m_stamp = 0;
  std::string m_name;
  std::uint8_t m_kind = 0;
  zbsDate m_begin;
  zbsDate m_end;
};

// The accessors of a form set's import record.
ZBS_NODISCARD zbsStatus zotGetImportDataFileName(zbsStatus* status, ztfFormSetBase* formSet, std::string* name);
std::uint32_t zotGetImportStamp(zbsStatus* status, ztfFormSetBase* formSet);
int zotHasImportedData(zbsStatus* status, ztfFormSetBase* formSet);
void zotGetImportBeginDate(zbsStatus* status, ztfFormSetBase* formSet, zbsDate* date);
void zotGetImportEndDate(zbsStatus* status, ztfFormSetBase* formSet, zbsDate* date);
void zotSetImportDataFileName(zbsStatus* status, ztfFormSetBase* formSet, const std::string& name);
void zotSetImportStamp(zbsStatus* status, ztfFormSetBase* formSet, std::uint32_t stamp);
void zotSetImportSourceKind(zbsStatus* status, ztfFormSetBase* formSet, std::uint8_t kind);
void zotSetImportBeginDate(zbsStatus* status, ztfFormSetBase* formSet, const zbsDate& date);
void zotSetImportEndDate(zbsStatus* status, ztfFormSetBase* formSet, const zbsDate& date);
