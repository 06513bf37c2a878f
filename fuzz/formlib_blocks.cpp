// Reads arbitrary bytes as library block contents: definition record texts,
// record tables of every kind in both byte orders with text and word-list
// records, and fixed tables. Nothing may be read outside the bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "formlib/zfdBlockItem.h"
#include "formlib/zfdFormDef.h"
#include "formlib/zfdRecordTable.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A private copy so that reads past the end are caught exactly.
  std::vector<std::uint8_t> bytes(data, data + size);
  const std::uint8_t* begin = bytes.data();
  const std::uint8_t* end = begin + bytes.size();
  std::vector<zbsString> texts;
  (void)zfdReadRecordTexts(begin, static_cast<std::uint32_t>(bytes.size()), false, &texts);
  (void)zfdReadRecordTexts(begin, static_cast<std::uint32_t>(bytes.size()), true, &texts);
  for (int kind = 0; kind <= 3; ++kind) {
    for (bool big : {false, true}) {
      zfdRecordTable table(kind, kind != 0, big);
      table.Bind(begin, end);
      zfdCountedText text;
      zfdWordListRecord list;
      zfdTextTableItem inner;
      table.GetSize(text);
      table.StartWalk();
      while (table.Next(list)) list.GetAt(static_cast<std::uint16_t>(list.GetCount() - 1));
      for (std::uint16_t n = 0; n < table.GetCount() && n < 64; ++n) {
        table.BindRecord(n, inner);
        zfdRecordTable nested;
        if (inner.BindTable(nested) == 0) nested.GetSize(text);
      }
      std::uint16_t index = 0;
      table.Find(zfdWordTripleKey(1, 2, 3), list, &index);
      zfdFixedTable fixed(kind & 1, big);
      fixed.Bind(begin, end);
      zfdWordTripleItem triple;
      fixed.Find(zfdWordTripleItem(1, 2, 3), triple, &index);
      fixed.ResetWalk();
      while (fixed.Next(triple)) {
      }
    }
  }
  return 0;
}
