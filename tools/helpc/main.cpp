// helpc: compiles the help library's Markdown sources.
//
//   helpc title SOURCE-FOLDER OUT.m13   a help title from its source folder
//   helpc index OUT.m13 TITLE.m13...    the Tax Library Index of other titles
//   helpc library HELP-FOLDER OUT.formlib FORM-SOURCE...
//                                       the forms' field help as a form-library source
//   helpc missing HELP-FOLDER FORM-SOURCE...
//                                       the labelled fields without help
#include <cstdio>
#include <string>
#include <vector>

#include "tools/helpc/library.h"
#include "tools/helpc/title.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: helpc title SOURCE-FOLDER OUT.m13\n"
               "       helpc index OUT.m13 TITLE.m13...\n"
               "       helpc library HELP-FOLDER OUT.formlib FORM-SOURCE...\n"
               "       helpc missing HELP-FOLDER FORM-SOURCE...\n");
  return 2;
}

int Report(const std::vector<helpc::Problem>& problems) {
  for (const helpc::Problem& problem : problems) std::fprintf(stderr, "%s\n", helpc::Describe(problem).c_str());
  return problems.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 3 && args[0] == "title") return Report(helpc::CompileTitle(args[1], args[2]));
  if (args.size() >= 3 && args[0] == "index")
    return Report(helpc::CompileIndex(std::vector<std::string>(args.begin() + 2, args.end()), args[1]));
  if (args.size() >= 3 && args[0] == "library") {
    std::vector<helpc::Problem> problems;
    auto forms = helpc::ReadLibraryForms(std::vector<std::string>(args.begin() + 3, args.end()), &problems);
    if (!problems.empty()) return Report(problems);
    return Report(helpc::CompileLibrary(args[1], forms, args[2]));
  }
  if (args.size() >= 2 && args[0] == "missing") {
    std::vector<helpc::Problem> problems;
    auto forms = helpc::ReadLibraryForms(std::vector<std::string>(args.begin() + 2, args.end()), &problems);
    if (!problems.empty()) return Report(problems);
    std::vector<std::string> missing = helpc::MissingHelp(args[1], forms);
    for (const std::string& field : missing) std::printf("%s\n", field.c_str());
    return missing.empty() ? 0 : 1;
  }
  return Usage();
}
