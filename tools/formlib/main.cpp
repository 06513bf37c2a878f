// formlib: compiles form-library sources into library files and lists them.
//
//   formlib build SOURCE... [--names SOURCE...] -o FOLDER
//                                       compile the sources into FOLDER; the
//                                       sources after --names give the names
//                                       of another library (conversions)
//   formlib list FILE...                list the index and records of files
//   formlib dump FOLDER...              list a library through the program's readers
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/formlib/compile.h"
#include "tools/formlib/dump.h"
#include "tools/formlib/generate.h"
#include "tools/formlib/listing.h"

namespace {

// Returns 2 so that a caller can write `return Usage()`; work that was tried and failed returns 1.
int Usage() {
  std::fprintf(stderr,
               "usage: formlib build SOURCE... [--names SOURCE...] -o FOLDER\n"
               "       formlib list FILE...\n"
               "       formlib dump FOLDER...\n"
               "       formlib generate FORMS ITEMS [-o SOURCE]\n");
  return 2;
}

// Reads all sources before compiling and writes the library only after a compile without errors,
// so a bad source leaves the folder untouched.
int Build(const std::vector<std::string>& args) {
  std::vector<std::string> sources;
  std::vector<std::string> names;
  std::string folder;
  bool naming = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "-o") {
      // A folder that is already set means a second -o, which is refused. An empty folder name
      // counts as not given and ends in the usage text below.
      if (i + 1 >= args.size() || !folder.empty()) return Usage();
      folder = args[++i];
    } else if (args[i] == "--names") {
      // The switch stays on for the remaining arguments, apart from -o and its folder: `a --names
      // b -o out c` gives source a and names b and c.
      naming = true;
    } else {
      (naming ? names : sources).push_back(args[i]);
    }
  }
  if (sources.empty() || folder.empty()) return Usage();
  std::vector<formlibtool::SourceText> texts[2];
  // Side 0 holds the sources to compile and side 1 the naming sources, matching the two arguments
  // of BuildLibrary.
  for (int side = 0; side < 2; ++side) {
    for (const std::string& path : side == 0 ? sources : names) {
      formlibtool::SourceText text;
      const std::string problem = formlibtool::ReadSourceFile(path, &text);
      if (!problem.empty()) {
        std::fprintf(stderr, "formlib: %s\n", problem.c_str());
        return 1;
      }
      texts[side].push_back(std::move(text));
    }
  }
  const formlibtool::BuildResult result = formlibtool::BuildLibrary(texts[0], texts[1]);
  // Warnings are printed even when the build succeeds; they do not change the exit code.
  for (const auto& w : result.warnings) std::fprintf(stderr, "%s (warning)\n", w.Format().c_str());
  for (const auto& e : result.errors) std::fprintf(stderr, "%s\n", e.Format().c_str());
  if (!result.Ok()) return 1;
  if (result.files.empty()) {
    std::fprintf(stderr, "formlib: the sources define no library file (`file PATH ... end`); nothing is written\n");
    return 1;
  }
  const std::string problem = formlibtool::WriteLibrary(result, folder);
  if (!problem.empty()) {
    std::fprintf(stderr, "formlib: %s\n", problem.c_str());
    return 1;
  }
  return 0;
}

// Handles each file on its own: a bad one sets the exit code to 1 and the loop goes on to the
// next.
int List(const std::vector<std::string>& args) {
  if (args.empty()) return Usage();
  int exitCode = 0;
  for (const std::string& path : args) {
    // With an error code argument the file system queries report a missing path as false instead
    // of throwing, which would end the whole run.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
      std::fprintf(stderr, "formlib: %s is %s\n", path.c_str(),
                   std::filesystem::is_directory(path, ec) ? "a folder, not a library file" : "not a readable file");
      exitCode = 1;
      continue;
    }
    std::ifstream in(path, std::ios::binary);
    formlibtool::Bytes bytes;
    if (in) bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // A stream that failed to open has its fail bit set without the end-of-file bit and is caught
    // here. An empty file opens normally and goes on to ListXprf with no bytes.
    if (!in && !in.eof()) {
      std::fprintf(stderr, "formlib: cannot read %s\n", path.c_str());
      exitCode = 1;
      continue;
    }
    std::string out = path + ": ";
    bool intact = false;
    // An unreadable header and a single bad record both count as damage. The text gathered so far,
    // with the reason, is still printed.
    if (!formlibtool::ListXprf(bytes, &out, &intact) || !intact) {
      exitCode = 1;
      out += "formlib: " + path + " is damaged\n";
    }
    std::fputs(out.c_str(), stdout);
  }
  return exitCode;
}

// A benchmark library's source, to standard output or a file.
int Generate(const std::vector<std::string>& args) {
  if (args.size() != 2 && !(args.size() == 4 && args[2] == "-o")) return Usage();
  int counts[2];
  for (int n = 0; n < 2; ++n) {
    char* end = nullptr;
    const long v = std::strtol(args[static_cast<std::size_t>(n)].c_str(), &end, 10);
    // Refuses text without digits, trailing characters as in `12x`, and values out of range. A
    // number too large for long comes back as LONG_MAX, which the upper limit refuses too.
    if (end == args[static_cast<std::size_t>(n)].c_str() || *end != 0 || v < 1 ||
        v > (n == 0 ? formlibtool::kMaxGeneratedForms : formlibtool::kMaxGeneratedItems)) {
      std::fprintf(stderr, "formlib: generate takes 1 to %d forms of 1 to %d items\n", formlibtool::kMaxGeneratedForms,
                   formlibtool::kMaxGeneratedItems);
      return 2;
    }
    counts[n] = static_cast<int>(v);
  }
  const std::string source = formlibtool::GenerateBenchSource(counts[0], counts[1]);
  if (args.size() == 2) {
    std::fputs(source.c_str(), stdout);
    return 0;
  }
  std::ofstream out(args[3], std::ios::binary | std::ios::trunc);
  out << source;
  // Closing flushes the buffer, so a write that fails only then still shows in the test below.
  out.close();
  if (!out) {
    std::fprintf(stderr, "formlib: cannot write %s\n", args[3].c_str());
    return 1;
  }
  return 0;
}

int Dump(const std::vector<std::string>& args) {
  if (args.empty()) return Usage();
  std::string out, error;
  const bool ok = formlibtool::DumpLibrary(args, &out, &error);
  // What was gathered before a failure is printed as well; the error goes to the other stream.
  std::fputs(out.c_str(), stdout);
  if (!ok) {
    std::fprintf(stderr, "formlib: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  // The program's one handler: any exception, running out of memory
  // included, ends it with a message and a failing exit code.
  try {
    const std::string command = argv[1];
    // With no arguments after the command this is empty, and each command answers that with the
    // usage text.
    const std::vector<std::string> args(argv + 2, argv + argc);
    if (command == "build") return Build(args);
    if (command == "list") return List(args);
    if (command == "dump") return Dump(args);
    if (command == "generate") return Generate(args);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "formlib: %s\n", e.what());
    return 1;
  }
  // Reached only for an unknown command, since the known ones return above.
  return Usage();
}
