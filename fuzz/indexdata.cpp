// Form-set index data read back from arbitrary bytes: data-object lists and
// index tree entry records must end with a status and never read outside
// what was delivered.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "foundation/zbsFile.h"
#include "returnmodel/index/ztfDataObject.h"
#include "returnmodel/index/ztfIndexTreeEntry.h"
#include "returnmodel/io/ztfMemoryStream.h"

namespace {

// One scratch file per fuzzing process for the entry records.
const std::string& ScratchPath() {
  static const std::string path = "/tmp/calvarin-fuzz-indexdata-" + std::to_string(::getpid());
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  zbsStatus st = 0;
  if ((data[0] & 1) == 0) {
    ztfMemoryStream source;
    source.Write(&st, data + 1, static_cast<std::uint32_t>(size - 1));
    ztfMemoryStreamReader in(&st, &source, zbsStream::kBinary);
    ztfDataObjectList list;
    list.ReadBinary(&in);
    ztfMemoryStream copy;
    ztfMemoryStreamWriter out(&st, &copy, zbsStream::kBinary);
    list.WriteBinary(&out);
    return 0;
  }
  std::FILE* scratch = std::fopen(ScratchPath().c_str(), "wb");
  if (scratch == nullptr) return 0;
  std::fwrite(data + 1, 1, size - 1, scratch);
  std::fclose(scratch);
  zbsFile file(&st, ScratchPath().c_str());
  if (st != 0 || file.Open(zbsFile::kRead, true) != 0) return 0;
  ztfIndexItem items[3] = {{0, "A"}, {1, "B"}, {2, "C"}};
  zbsObArray itemList;
  for (ztfIndexItem& item : items) (void)itemList.Add(&item);
  ztfIndexTreeEntry* entry = ztfIndexTreeEntry::Allocate(&st);
  if (entry != nullptr) {
    while (entry->ReadRecord(&file, &itemList) == 0) {
    }
    delete entry;
  }
  return 0;
}
