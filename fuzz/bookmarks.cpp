// Reads arbitrary bytes as a bookmark file and as the body of a return's
// bookmark record (class 10070); what reads writes back and reads again as
// the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "foundation/zbsStreamReader.h"
#include "help/view/zmvBookmarks.h"
#include "tests/support/memstream.h"

namespace {

testsupport::Bytes Written(const zmvBookmarkList& list) {
  testsupport::BinaryOut out;
  if (list.Write(&out) != 0) std::abort();
  return out.Take();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The file: at most 19 entries, and a list that reads writes back the same.
  zmvBookmarkList list;
  if (zmvReadBookmarkBytes(data, size, &list) == 0) {
    if (list.GetCount() > zmvBookmarkList::kMaxBookmarks) std::abort();
    const testsupport::Bytes first = Written(list);
    zmvBookmarkList again;
    if (zmvReadBookmarkBytes(first.data(), first.size(), &again) != 0 || Written(again) != first) std::abort();
  }
  // The record: whatever it reads, it is kept with a list that writes.
  testsupport::BinaryIn in(testsupport::Bytes(data, data + size));
  zbsStatus status = 0;
  zbsStreamReader reader(&status, &in);
  ztxmvPersitantBookmark record;
  std::uint16_t keep = 0;
  (void)record.ReadBinary(&reader, &keep);  // a damaged record is an empty list, checked below
  if (keep != 1 || record.GetList().GetCount() > zmvBookmarkList::kMaxBookmarks) std::abort();
  testsupport::BinaryOut out;
  if (record.WriteBinary(&out) != 0) std::abort();
  return 0;
}
