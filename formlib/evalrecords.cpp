#include "formlib/evalrecords.h"

#include <new>

#include "formlib/zfdEvalRecord.h"
#include "formlib/zfdItemBlockRecord.h"
#include "formlib/zfdItemDefinitionRecord.h"

std::unique_ptr<zfdKindedRecord> zfdCreateEvalRecord(std::uint8_t kind) {
  zfdKindedRecord* record = nullptr;
  switch (kind) {
    case 0:
    case 3: record = new (std::nothrow) zfdKindedRecord(kind); break;
    case 1: record = new (std::nothrow) zfdEvalRecordKind1; break;
    case 2: record = new (std::nothrow) zfdEvalRecordKind2; break;
    case 4: record = new (std::nothrow) zfdEvalRecordKind4; break;
    case 6: record = new (std::nothrow) zfdEvalRecordKind6; break;
    case 7: record = new (std::nothrow) zfdEvalRecordKind7; break;
    default: break;
  }
  return std::unique_ptr<zfdKindedRecord>(record);
}

std::unique_ptr<zfdKindedRecord> zfdCreateItemManagerRecord(std::uint8_t kind) {
  zfdKindedRecord* record = nullptr;
  switch (kind) {
    case 5:
    case 51: record = new (std::nothrow) zfdTwoTextTableItem(kind); break;
    case 52: record = new (std::nothrow) zfdItemDefinitionRecord; break;
    case 53: record = new (std::nothrow) zfdItemRecordKind53; break;
    case 54: record = new (std::nothrow) zfdItemRecordKind54; break;
    case 55: record = new (std::nothrow) zfdItemRecordKind55; break;
    case 56: record = new (std::nothrow) zfdItemRecordKind56; break;
    case 57: record = new (std::nothrow) zfdItemRecordKind57; break;
    case 58: record = new (std::nothrow) zfdItemRecordKind58; break;
    case 59: record = new (std::nothrow) zfdItemRecordKind59; break;
    case 60: record = new (std::nothrow) zfdItemRecordKind60; break;
    case 61: record = new (std::nothrow) zfdItemRecordKind61; break;
    case 62: record = new (std::nothrow) zfdItemRecordKind62; break;
    case 63: record = new (std::nothrow) zfdItemRecordKind63; break;
    case 64: record = new (std::nothrow) zfdItemRecordKind64; break;
    case 65: record = new (std::nothrow) zfdItemRecordKind65; break;
    default: return zfdCreateEvalRecord(kind);
  }
  return std::unique_ptr<zfdKindedRecord>(record);
}
