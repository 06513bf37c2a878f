// Form-set index files (".hhc") read from arbitrary bytes: the header check,
// the layout check and each section's reader end with a status and never
// read outside the file. The tables read are then asked for texts of a
// compiled form set, so entries that point anywhere into its text blocks
// end with a status too.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "formlib/zfdFormDef.h"
#include "formlib/zfdFormLibrary.h"
#include "foundation/zbsDirectory.h"
#include "returnmodel/index/zCalcIndexTables.h"
#include "returnmodel/index/ztfDataObject.h"
#include "returnmodel/index/ztfDataObjectStore.h"
#include "returnmodel/index/ztfIndexFile.h"
#include "returnmodel/index/ztfKeywordIndex.h"
#include "returnmodel/index/zinDisplayText.h"
#include "returnmodel/text/ztfObjectList.h"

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

// The form set whose text blocks the lookups read, from a copy of the
// compiled library (loading writes its definition cache).
zfdFormDefSet* TextSet() {
  static zfdFormLibrary* library = [] {
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(Folder()) / "lib";
    std::error_code error;
    fs::remove_all(folder, error);
    fs::copy(HHCFILE_LIBRARY, folder, fs::copy_options::recursive);
    zbsStatus st = 0;
    auto* made = new zfdFormLibrary(&st, zfdFormLibrary::kDefaultPattern, std::vector<std::string>{folder.string()},
                                    folder.string(), 1);
    if (st != 0 || made->Load() != 0) std::abort();
    return made;
  }();
  return library->FindForm("FED");
}

// Every lookup of the reader, with the names and keys the library's texts
// are registered under.
void AskForTexts(ztfIndexReader& tables) {
  tables.SetDefinition(TextSet());
  const zbsId8 form("MAIN"), keys[] = {zbsId8("NAME"), zbsId8("G"), zbsId8("C")};
  for (const char* name : {"WAGES", "GUIDE", "BROKEN", "NOTES", "LINES", ""}) {
    zbsStatus st = 0;
    ztfObjectList list;
    std::uint16_t lines = 0;
    tables.LookupByName(&st, name, &list, &lines);
    for (std::uint16_t kind = 0; kind < 2; ++kind) {
      for (const zbsId8& key : keys) {
        st = 0;
        tables.LookupForDefinition(&st, kind, name, form, &key, &list, &lines);
        (void)tables.HasEntry(kind, name, form, &key);
      }
    }
    st = 0;
    (void)tables.FindNamedText(&st, name, nullptr);
  }
  for (const zbsId8& key : keys) {
    zbsStatus st = 0;
    (void)tables.MakeKind3Text(&st, form, &key, nullptr);
    st = 0;
    (void)tables.MakeKind3List(&st, form, &key, nullptr);
    (void)tables.HasEntry(3, "", form, &key);
  }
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
  if (file.ReadSection(1, [&](zbsStream* s) { return tables.Read(s); }) == 0) AskForTexts(tables);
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
