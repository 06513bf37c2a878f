// efsRequestReader: the filing server's reader of request files (the format
// of docs/formats.md, "E-file request file"). It is strict: every record
// must end with "[]\r\n", every number is plain decimal digits, and every
// length and count is checked against the bytes present before anything is
// taken; nothing is sized by a number read from the file. A request that
// breaks the format gives zbs::kCorrupt, one that ends early
// zbs::kReadFailed.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "foundation/status.h"

struct efsRequestItem {
  // The fields of the item record (product code, build number, record key,
  // definition number, the item list's values, the inline data length).
  std::vector<std::string> fields;
  std::vector<std::uint8_t> inlineData;
};

struct efsRequestUnit {
  std::vector<efsRequestItem> items;
  std::vector<std::uint8_t> attachment;
};

struct efsRequest {
  // The identity record's fields ("21", the kind, the identity list's
  // values); empty without an identity record.
  std::vector<std::string> identity;
  std::uint32_t identityLength = 0;
  std::vector<efsRequestUnit> units;
};

class efsRequestReader {
 public:
  // Reads a whole request file's bytes into *request.
  ZBS_NODISCARD static zbsStatus Read(std::span<const std::uint8_t> bytes, efsRequest* request);
  // The same from a file.
  ZBS_NODISCARD static zbsStatus ReadFile(const char* path, efsRequest* request);
};
