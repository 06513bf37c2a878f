// Form-set index files (".hhc") read from arbitrary bytes: the header check,
// the layout check and each section's reader end with a status and never
// read outside the file.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "formlib/zfdFormDef.h"
#include "foundation/zbsDirectory.h"
#include "returnmodel/zCalcIndexTables.h"
#include "returnmodel/ztfDataObject.h"
#include "returnmodel/ztfDataObjectStore.h"
#include "returnmodel/ztfIndexFile.h"
#include "returnmodel/ztfKeywordIndex.h"

namespace {

// One scratch folder per fuzzing process.
const std::string& Folder() {
  static const std::string folder = [] {
    std::string path = "/tmp/calvarin-fuzz-hhc-" + std::to_string(::getpid()) + "/";
    ::mkdir(path.c_str(), 0700);
    return path;
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::FILE* scratch = std::fopen((Folder() + "FED.hhc").c_str(), "wb");
  if (scratch == nullptr) return 0;
  std::fwrite(data, 1, size, scratch);
  std::fclose(scratch);
  static zfdFormDefSet definition("FED");
  zbsStatus st = 0;
  zbsDirectory directory(&st, Folder().c_str());
  if (st != 0) return 0;
  ztfIndexFile file(&st, directory, nullptr, &definition);
  if (file.Locate() != 0 || file.Open(ztfIndexFile::kRead) != 0) return 0;
  (void)file.IsCurrent();
  (void)file.CheckLayout();  // the sections are read whatever the layout says
  ztfIndexReader tables;
  (void)file.ReadSection(1, [&](zbsStream* s) { return tables.Read(s); });
  ztfDataObjectList objects;
  (void)file.ReadSection(2, [&](zbsStream* s) { return objects.ReadBinary(s); });
  ztfKeywordIndex keywords;
  (void)file.ReadSection(3, [&](zbsStream* s) {
    zbsStatus read = 0;
    keywords.Read(&read, s);
    return read;
  });
  (void)file.Close();
  return 0;
}
