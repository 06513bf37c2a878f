// Reads arbitrary bytes as a GnuCash book through the bridge: as an XML
// book from memory, and as a file whose kind its first bytes decide (XML,
// gzip-compressed XML, SQLite). Reading gives one of the results, never a
// crash, a read outside what was read, or undefined behaviour.
#include <cstddef>
#include <cstdint>
#include <string>

#include "import/bridge/zbrBook.h"
#include "tests/support/tempdir.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static testsupport::TempDir dir;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  zbr::Book xml;
  (void)zbr::ReadXmlBook(bytes, &xml);  // every result is an answer: only a crash is wrong
  const std::string path = dir.Write("book.gnucash", bytes);
  zbr::Book file;
  (void)zbr::ReadBook(path, &file);
  return 0;
}
