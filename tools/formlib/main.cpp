// formlib: compiles form-library sources into library files and lists them.
//
//   formlib build SOURCE... -o FOLDER   compile the sources into FOLDER
//   formlib list FILE...                list the index and records of files
//   formlib dump FOLDER...              list a library through the program's readers
#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "formlib/zfdDataBlock.h"
#include "formlib/zfdFormLibrary.h"
#include "tools/formlib/compile.h"
#include "tools/formlib/listing.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: formlib build SOURCE... -o FOLDER\n"
               "       formlib list FILE...\n"
               "       formlib dump FOLDER...\n");
  return 2;
}

int Build(const std::vector<std::string>& args) {
  std::vector<std::string> sources;
  std::string folder;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "-o") {
      if (i + 1 >= args.size() || !folder.empty()) return Usage();
      folder = args[++i];
    } else {
      sources.push_back(args[i]);
    }
  }
  if (sources.empty() || folder.empty()) return Usage();
  std::vector<formlibtool::SourceText> texts;
  for (const std::string& path : sources) {
    formlibtool::SourceText text;
    const std::string problem = formlibtool::ReadSourceFile(path, &text);
    if (!problem.empty()) {
      std::fprintf(stderr, "formlib: %s\n", problem.c_str());
      return 1;
    }
    texts.push_back(std::move(text));
  }
  const formlibtool::BuildResult result = formlibtool::BuildLibrary(texts);
  for (const auto& w : result.warnings) std::fprintf(stderr, "%s (warning)\n", w.Format().c_str());
  for (const auto& e : result.errors) std::fprintf(stderr, "%s\n", e.Format().c_str());
  if (!result.Ok()) return 1;
  const std::string problem = formlibtool::WriteLibrary(result, folder);
  if (!problem.empty()) {
    std::fprintf(stderr, "formlib: %s\n", problem.c_str());
    return 1;
  }
  return 0;
}

int List(const std::vector<std::string>& args) {
  if (args.empty()) return Usage();
  int status = 0;
  for (const std::string& path : args) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "formlib: cannot open %s\n", path.c_str());
      status = 1;
      continue;
    }
    const formlibtool::Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string out = path + ": ";
    if (!formlibtool::ListXprf(bytes, &out)) status = 1;
    std::fputs(out.c_str(), stdout);
  }
  return status;
}

// --- dump: the library as the program reads it ------------------------------

std::string Relative(const std::string& path, const std::vector<std::string>& folders) {
  for (const std::string& folder : folders) {
    if (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/')
      return path.substr(folder.size() + 1);
  }
  return path;
}

void DumpDefinition(zfdFormDefBase& def, const std::vector<std::string>& folders, const char* indent) {
  for (std::uint16_t i = 0; i < def.GetSourceCount(); ++i) {
    zfdLibrarySource* source = def.GetSource(i);
    std::printf("%ssource %s group %u\n", indent, Relative(source->GetFile()->GetPath(), folders).c_str(),
                source->GetGroup());
    std::vector<std::uint16_t> ids;
    if (source->GetFile()->ListGroupRecords(source->GetGroup(), &ids) != 0) continue;
    for (std::uint16_t id : ids) {
      // The block as this definition reads it: the occurrence of this source.
      std::uint16_t occurrence = 0;
      for (std::uint16_t j = 0; j < i; ++j) occurrence = static_cast<std::uint16_t>(occurrence + def.GetSource(j)->HasBlock(id, 0));
      zfdDataBlock block(&def, id);
      block.SetSubId(occurrence);
      std::uint16_t status = block.Open();
      if (status == 0)
        std::printf("%s  block %u: %u bytes\n", indent, id, block.GetDataSize());
      else
        std::printf("%s  block %u: status %u\n", indent, id, status);
      (void)block.Close();
    }
  }
  def.PurgeBlocks();
}

int Dump(const std::vector<std::string>& args) {
  if (args.empty()) return Usage();
  std::vector<std::string> folders;
  for (std::string folder : args) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    folders.push_back(folder);
  }
  zbsStatus status = 0;
  zfdFormLibrary library(&status, zfdFormLibrary::kDefaultPattern, folders, folders[0], 1);
  if (status == 0) status = library.Load();
  if (status != 0) {
    std::fprintf(stderr, "formlib: the library cannot be loaded: status %u\n", status);
    return 1;
  }
  std::printf("%u files, %u form sets\n", library.GetFileCount(), library.GetFormSetCount());
  for (std::uint16_t i = 0; i < library.GetFileCount(); ++i)
    std::printf("file %s\n", Relative(library.GetFile(i)->GetPath(), folders).c_str());
  auto dumpSet = [&](zfdFormDefSet* set, const char* label) {
    zbsString text;
    set->GetMessageName(text);
    std::printf("%s %s number %u flags 0x%" PRIX32 " record %u \"%s\"\n", label, set->GetName(), set->GetNumber(),
                static_cast<std::uint32_t>(set->GetFlags()), set->GetRecordId(), text.GetText());
    DumpDefinition(*set, folders, "  ");
    for (std::uint16_t k = 0; k < set->GetFormCount(); ++k) {
      zfdFormDef* form = set->GetForm(k);
      form->GetTitle(text);
      std::printf("  form %s number %u kind %u copies %u flags 0x%" PRIX32 " record %u%s \"%s\"\n",
                  form->GetName(), form->GetNumber(), form->GetKind(), form->GetMaxCopies(),
                  static_cast<std::uint32_t>(form->GetFlags()), form->GetRecordId(),
                  form->GetOwnerSet() == set ? "" : " (shared)", text.GetText());
      if (form->GetOwnerSet() == set) DumpDefinition(*form, folders, "    ");
    }
  };
  for (std::uint16_t i = 0; i < library.GetFormSetCount(); ++i) dumpSet(library.GetFormSet(i), "formset");
  if (library.GetAllSet() != nullptr) dumpSet(library.GetAllSet(), "shared formset");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string command = argv[1];
  const std::vector<std::string> args(argv + 2, argv + argc);
  if (command == "build") return Build(args);
  if (command == "list") return List(args);
  if (command == "dump") return Dump(args);
  return Usage();
}
