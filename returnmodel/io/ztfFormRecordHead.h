// The head of a form's record in a forms section, as every reader of a
// return file takes it: the head (tag 196, the counted name, serial, copy,
// and by data version the "__POR__" field, the copy-name field and the
// form's flags) and the parent link (tag 203, a present byte and, when
// present, the parent's counted name, serial and copy, the parent field's
// counted key, field number and row).
//
// A counted name or key holds at most eight characters. A wrong tag or a
// longer name gives ztf::kBadSignature (512); a record cut short gives the
// reader's status.
#pragma once

#include <cstdint>

#include "foundation/status.h"
#include "foundation/zbsId8.h"

class zbsStreamReader;

struct ztfFormRecordHead {
  static constexpr std::uint8_t kHeadTag = 196;
  static constexpr std::uint8_t kParentTag = 203;

  zbsId8 key;
  std::uint32_t serial = 0;
  std::uint16_t copy = 0;
  std::uint16_t porField = 0;
  std::uint16_t copyNameField = 0;
  std::uint16_t flags = 0;
  bool hasParent = false;
  zbsId8 parentKey;
  std::uint32_t parentSerial = 0;
  std::uint16_t parentCopy = 0;
  zbsId8 parentFieldKey;
  std::uint16_t parentField = 0;
  std::uint16_t parentRow = 0;

  ztfFormRecordHead() {
    key.Clear();
    parentKey.Clear();
    parentFieldKey.Clear();
  }
};

// Reads a counted name of at most eight characters into a key.
ZBS_NODISCARD zbsStatus ztfReadCountedKey(zbsStreamReader* reader, zbsId8* key);

// Reads the head and the parent link of a record stored at the data version.
ZBS_NODISCARD zbsStatus ztfReadFormRecordHead(zbsStreamReader* reader, std::uint8_t version,
                                              ztfFormRecordHead* head);
