/*
 * Makes the record object that matches a kind byte and hands its ownership to the caller. The item
 * manager's factory looks at its own kinds first and passes the rest to the base factory, so a
 * base kind gives the same class through either one. A null answer does not tell an unknown kind
 * from exhausted memory.
 */
#include "formlib/evalrecords.h"

#include <new>

#include "formlib/zfdEvalRecord.h"
#include "formlib/zfdItemBlockRecord.h"
#include "formlib/zfdItemDefinitionRecord.h"
#include "foundation/alloc.h"

std::unique_ptr<zfdKindedRecord> zfdCreateEvalRecord(std::uint8_t kind) {
  switch (kind) {
    case 0:
    // Both kinds share one class, so the kind is passed along to keep them apart.
    case 3: return zbs::New<zfdKindedRecord>(nullptr, kind);
    case 1: return zbs::New<zfdEvalRecordKind1>(nullptr);
    case 2: return zbs::New<zfdEvalRecordKind2>(nullptr);
    case 4: return zbs::New<zfdEvalRecordKind4>(nullptr);
    case 6: return zbs::New<zfdEvalRecordKind6>(nullptr);
    case 7: return zbs::New<zfdEvalRecordKind7>(nullptr);
    default: break;
  }
  // Kind 5 ends here when asked for directly; only the item manager's factory makes it.
  return nullptr;
}

std::unique_ptr<zfdKindedRecord> zfdCreateItemManagerRecord(std::uint8_t kind) {
  switch (kind) {
    case 5:
    case 51: return zbs::New<zfdTwoTextTableItem>(nullptr, kind);
    case 52: return zbs::New<zfdItemDefinitionRecord>(nullptr);
    case 53: return zbs::New<zfdItemRecordKind53>(nullptr);
    case 54: return zbs::New<zfdItemRecordKind54>(nullptr);
    case 55: return zbs::New<zfdItemRecordKind55>(nullptr);
    case 56: return zbs::New<zfdItemRecordKind56>(nullptr);
    case 57: return zbs::New<zfdItemRecordKind57>(nullptr);
    case 58: return zbs::New<zfdItemRecordKind58>(nullptr);
    case 59: return zbs::New<zfdItemRecordKind59>(nullptr);
    case 60: return zbs::New<zfdItemRecordKind60>(nullptr);
    case 61: return zbs::New<zfdItemRecordKind61>(nullptr);
    case 62: return zbs::New<zfdItemRecordKind62>(nullptr);
    case 63: return zbs::New<zfdItemRecordKind63>(nullptr);
    case 64: return zbs::New<zfdItemRecordKind64>(nullptr);
    case 65: return zbs::New<zfdItemRecordKind65>(nullptr);
    // Kind 4 gets its record from the base factory, while kind 50 is unknown to both and gives
    // null.
    default: return zfdCreateEvalRecord(kind);
  }
  return nullptr;
}
