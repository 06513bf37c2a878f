/*
 * Reads the head of a form record in file order: key, serial, copy, the fields that depend on the
 * version, then an optional parent part. Both functions return the first bad status they test, and
 * by then *head may be partly filled, so its contents count only when the result is 0.
 */
#include "returnmodel/io/ztfFormRecordHead.h"

#include "foundation/zbsStreamReader.h"
#include "returnmodel/base/status.h"

zbsStatus ztfReadCountedKey(zbsStreamReader* reader, zbsId8* key) {
  std::uint16_t length = 0;
  reader->GetUShort(&length);
  if (reader->GetStatus() != 0) return reader->GetStatus();
  // Bounds the loop below; the spare last byte of text stays zero and ends the string even at full
  // length.
  if (length > zbsId8::kSize) return ztf::kBadSignature;
  char text[zbsId8::kSize + 1] = {};
  for (std::uint16_t i = 0; i < length; ++i) reader->GetChar(&text[i]);
  if (reader->GetStatus() != 0) return reader->GetStatus();
  key->Clear();
  if (length != 0) key->Set(text);
  return zbs::kOk;
}

zbsStatus ztfReadFormRecordHead(zbsStreamReader* reader, std::uint8_t version, ztfFormRecordHead* head) {
  std::uint8_t tag = 0;
  reader->GetUChar(&tag);
  zbsStatus st = reader->GetStatus();
  if (st != 0) return st;
  if (tag != ztfFormRecordHead::kHeadTag) return ztf::kBadSignature;
  if ((st = ztfReadCountedKey(reader, &head->key)) != 0) return st;
  reader->GetULong(&head->serial).GetUShort(&head->copy);
  if (version >= 1) reader->GetUShort(&head->porField);
  // The order is that of the file, not of the version numbers: version 2 reads porField, then
  // flags, and leaves copyNameField as it was.
  if (version >= 6) reader->GetUShort(&head->copyNameField);
  if (version >= 2) reader->GetUShort(&head->flags);
  if ((st = reader->GetStatus()) != 0) return st;

  reader->GetUChar(&tag);
  if ((st = reader->GetStatus()) != 0) return st;
  if (tag != ztfFormRecordHead::kParentTag) return ztf::kBadSignature;
  std::uint8_t present = 0;
  reader->GetUChar(&present);
  // Values other than 1 mean no parent, and the parent members then keep what they held.
  head->hasParent = present == 1;
  if (head->hasParent) {
    if ((st = ztfReadCountedKey(reader, &head->parentKey)) != 0) return st;
    reader->GetULong(&head->parentSerial).GetUShort(&head->parentCopy);
    if ((st = ztfReadCountedKey(reader, &head->parentFieldKey)) != 0) return st;
    reader->GetUShort(&head->parentField).GetUShort(&head->parentRow);
  }
  return reader->GetStatus();
}
