// formlib: compiles form-library sources into library files and lists them.
//
//   formlib build SOURCE... -o FOLDER   compile the sources into FOLDER
//   formlib list FILE...                list the index and records of files
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/formlib/compile.h"
#include "tools/formlib/listing.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: formlib build SOURCE... -o FOLDER\n"
               "       formlib list FILE...\n");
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

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string command = argv[1];
  const std::vector<std::string> args(argv + 2, argv + argc);
  if (command == "build") return Build(args);
  if (command == "list") return List(args);
  return Usage();
}
