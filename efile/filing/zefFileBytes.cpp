#include "efile/filing/zefFileBytes.h"

#include "foundation/alloc.h"
#include "foundation/zbsFile.h"

zbsStatus zefReadFileBytes(const char* path, zefFileBytes* out) {
  out->data.reset();
  out->size = 0;
  zbsStatus status = 0;
  zbsFile file(&status, path);
  if (status != 0) return status;
  if ((status = file.Open(zbsFile::kRead, true)) != 0) return status;
  const std::uint32_t size = file.GetSize();
  out->data = zbs::NewArray<std::uint8_t>(&status, size == 0 ? 1 : size);
  if (status == 0) {
    status = file.ReadExact(out->data.get(), size, &out->size);
    if (status == zbs::kEndOfFile) status = 0;  // the file got shorter: what it held
  }
  (void)file.Close();  // a file opened for reading has nothing to lose at its close
  return status;
}
