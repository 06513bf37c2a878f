// Reads a form's field value table, then a table row list, from arbitrary
// bytes. The first input byte picks the data version of the file (raw or
// compressed blocks) and the reader's byte order. A table that reads back
// must survive use: every chain ends, lookups, additions, copies and writing
// touch nothing outside its pages.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "foundation/zbsCompressedBlock.h"
#include "foundation/zbsStream.h"
#include "foundation/zbsStreamReader.h"
#include "returnmodel/io/loadcontext.h"
#include "returnmodel/model/ztfFieldValueTable.h"
#include "returnmodel/model/ztfTableRowList.h"
#include "tests/support/memstream.h"

namespace {

struct Version : ztfLoadHeader {
  std::uint8_t version = 10;
  std::uint8_t GetDataVersion() const override { return version; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const bool ready = InitCompression() == 0;
  if (!ready) std::abort();
  static Version header;
  header.version = (data[0] & 1) != 0 ? 9 : 10;
  SetLoadContext(&header, 0, 0);
  const std::uint16_t order = (data[0] & 0x80) ? 1 : 0;
  zbsStatus st = 0;
  testsupport::MemStream in(&st, zbsStream::kBinary | zbsStream::kInput, data + 1, size - 1);
  zbsSwapStreamReader reader(&st, &in, order);

  ztfFieldValueTable table;
  const zbsStatus result = table.Read(&reader);
  if (result != 0 && result != zbs::kEndOfFile) {
    if (table.GetCount() != 0 || table.GetPageCount() != 0) std::abort();
  } else {
    // A table that cannot lock all its pages is still searched below.
    (void)table.LockAll();
    // Entries outside every chain are possible in a damaged file: the
    // lookups need only end.
    for (std::uint16_t i = 0; i < table.GetCount(); ++i) {
      if (const ztfField* entry = table.GetAt(i)) table.Find(entry->GetFieldNumber(), entry->GetRow());
    }
    zbsStatus added = 0;
    table.FindOrAdd(&added, 7, 3, nullptr, 0, nullptr, 0xFFFF);
    table.GetHighestRow(0, 0xFFFF);
    ztfFieldValueTable copy;
    // Copying, writing and reading only have to end cleanly on damaged
    // input; their statuses are not the point here.
    (void)copy.CopyFrom(table);
    table.UnlockAll();
    testsupport::MemStream out(&st, zbsStream::kBinary | zbsStream::kOutput, nullptr, 0);
    (void)table.Write(&out, 1);
  }

  ztfTableRowList rows;
  (void)rows.Read(&reader);
  for (std::uint16_t i = 0; i < rows.GetCount(); ++i) rows.FindTableOfField(rows.GetAt(i)->GetFirstField());
  ClearLoadContext();
  return 0;
}
