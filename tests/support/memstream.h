// Streams over bytes in memory for tests and fuzz targets: the program's own
// memory stream, with short names for the binary and text kinds.
#pragma once

#include <string>
#include <utility>

#include "foundation/zbsMemoryStream.h"

namespace testsupport {

using Bytes = zbsMemoryStream::Bytes;
using MemStream = zbsMemoryStream;

// Binary streams: one reading `bytes`, one collecting what is written.
class BinaryIn : public MemStream {
 public:
  explicit BinaryIn(Bytes bytes) : MemStream(nullptr, kBinary | kInput, std::move(bytes)) {}
};
class BinaryOut : public MemStream {
 public:
  BinaryOut() : MemStream(nullptr, kBinary | kOutput) {}
};

// Text-mode streams over a string.
class TextIn : public MemStream {
 public:
  explicit TextIn(const std::string& text) : MemStream(nullptr, kText | kInput, Bytes(text.begin(), text.end())) {}
};
class TextOut : public MemStream {
 public:
  TextOut() : MemStream(nullptr, kText | kOutput) {}
};

}  // namespace testsupport

// The names the return-model tests use for the same streams.
namespace memstream {
using Bytes = testsupport::Bytes;
using In = testsupport::BinaryIn;
using Out = testsupport::BinaryOut;
// A fresh construction status for a stream made in a member initializer.
inline zbsStatus* NewStatus() {
  static zbsStatus status;
  status = 0;
  return &status;
}
}  // namespace memstream
namespace textstream {
using In = testsupport::TextIn;
using Out = testsupport::TextOut;
}  // namespace textstream
