// Reads a saved text heap from arbitrary bytes. The first input byte picks
// the form (current layouts raw or compressed, or the old form) and the
// reader's byte order; the rest is the stream. A heap that reads back must
// survive use: every text is readable, compaction, stores, frees and writing
// touch nothing outside its blocks.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "foundation/zbsCompressedBlock.h"
#include "foundation/zbsStream.h"
#include "foundation/zbsStreamReader.h"
#include "formlib/zfdTextHeap.h"
#include "tests/support/memstream.h"


extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const bool ready = InitCompression() == 0;
  if (!ready) std::abort();
  const int form = data[0] % 3;
  const std::uint16_t order = (data[0] & 0x80) ? 1 : 0;
  zbsStatus st = 0;
  testsupport::MemStream in(&st, zbsStream::kBinary | zbsStream::kInput, data + 1, size - 1);
  zbsSwapStreamReader reader(&st, &in, order);
  zfdTextHeap heap;
  const zbsStatus result = form == 2 ? heap.ReadOld(&reader) : heap.Read(&reader, form == 0 ? 9 : 10);
  if (result != 0) {
    if (heap.GetSlotCapacity() != 0 || heap.GetBlockCount() != 0) std::abort();
    return 0;
  }
  std::uint32_t texts = 0;
  for (std::uint32_t s = 0; s < heap.GetSlotCapacity(); ++s) {
    if (const char* text = heap.GetTextPointer(static_cast<std::uint16_t>(s))) {
      texts += std::strlen(text) < 65000 ? 1 : 0;
    }
  }
  if (texts != heap.GetTextCount()) std::abort();
  // A text stored into the heap as read: the room its blocks promise must
  // be there.
  static constexpr char kStored[] = "a text stored into the heap as it was read";
  zbsStatus stored = 0;
  const std::uint16_t slot = heap.AddText(&stored, kStored);
  if (stored == 0 && std::strcmp(heap.GetTextPointer(slot), kStored) != 0) std::abort();
  for (std::uint32_t s = 0; s < heap.GetSlotCapacity(); s += 3) heap.FreeSlot(static_cast<std::uint16_t>(s));
  heap.CompactAll();
  zbsStatus add = 0;
  heap.AddText(&add, "added text");
  testsupport::MemStream out(&st, zbsStream::kBinary | zbsStream::kOutput, nullptr, 0);
  (void)heap.Write(&out);
  return 0;
}
