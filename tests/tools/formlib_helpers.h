// Shared helpers of the form-library compiler tests.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tools/formlib/compile.h"
#include "tools/formlib/xprf.h"

namespace formlibtool::testing {

// A fresh folder under the temporary directory, unique to this run.
inline std::filesystem::path TempFolder(const std::string& stem) {
  std::random_device random;
  return std::filesystem::temp_directory_path() / (stem + "_" + std::to_string(random()) + std::to_string(random()));
}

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
