// Shared helpers of the form-library compiler tests.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/tempdir.h"
#include "tools/formlib/compile.h"
#include "tools/formlib/xprf.h"

namespace formlibtool::testing {

// A folder named `stem` (not made yet) in a fresh temporary directory that
// goes with the object.
class ScopedFolder {
 public:
  explicit ScopedFolder(const std::string& stem) : m_path(std::filesystem::path(m_dir.path()) / stem) {}
  operator const std::filesystem::path&() const { return m_path; }
  std::filesystem::path operator/(const std::filesystem::path& name) const { return m_path / name; }
  std::string string() const { return m_path.string(); }

 private:
  testsupport::TempDir m_dir;
  std::filesystem::path m_path;
};

inline ScopedFolder TempFolder(const std::string& stem) { return ScopedFolder(stem); }

inline SourceText Fixture(const std::string& name) {
  SourceText source;
  const std::string problem = ReadSourceFile(std::string(CALVARIN_TEST_DATA) + "/formlib/" + name, &source);
  EXPECT_EQ(problem, "");
  source.name = name;
  return source;
}

// Builds fixtures (or inline sources) and expects no errors.
inline BuildResult BuildOk(const std::vector<SourceText>& sources) {
  BuildResult result = BuildLibrary(sources);
  for (const Diagnostic& e : result.errors) ADD_FAILURE() << e.Format();
  return result;
}

inline const OutputFile* FindFile(const BuildResult& result, const std::string& path) {
  for (const OutputFile& f : result.files) {
    if (f.path == path) return &f;
  }
  ADD_FAILURE() << "no output file " << path;
  return nullptr;
}

// The data of record {id, sub-id} of an output file.
inline Bytes RecordOf(const OutputFile* file, std::uint16_t id, std::uint16_t subId) {
  Bytes data;
  if (file == nullptr) return data;
  XprfFile xprf;
  EXPECT_EQ(ParseXprf(file->bytes, &xprf), "");
  EXPECT_TRUE(FindXprfRecord(file->bytes, xprf, {id, subId}, &data))
      << file->path << " has no record {" << id << ", " << subId << "}";
  return data;
}

inline bool HasRecord(const OutputFile* file, std::uint16_t id, std::uint16_t subId) {
  XprfFile xprf;
  Bytes data;
  return file != nullptr && ParseXprf(file->bytes, &xprf).empty() &&
         FindXprfRecord(file->bytes, xprf, {id, subId}, &data);
}

// A source the build refuses, and the first message it gives.
struct Refusal {
  std::string source;
  const char* message;
};

// Builds each source as "s" and expects its message and no files.
template <std::size_t N>
void ExpectRefusals(const Refusal (&cases)[N]) {
  for (const Refusal& c : cases) {
    const BuildResult result = BuildLibrary({{"s", c.source}});
    ASSERT_FALSE(result.errors.empty()) << c.message;
    EXPECT_EQ(result.errors[0].Format(), c.message);
    EXPECT_TRUE(result.files.empty());
  }
}

inline Bytes B(std::initializer_list<int> bytes) {
  Bytes out;
  for (int b : bytes) out.push_back(static_cast<std::uint8_t>(b));
  return out;
}

inline Bytes Chars(const std::string& s) { return Bytes(s.begin(), s.end()); }

inline Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

}  // namespace formlibtool::testing
