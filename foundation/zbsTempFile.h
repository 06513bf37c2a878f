// zbsTempFile: one temporary file for the length of a scope.
//
// Create makes a new file with a name no other process can guess or take
// (mkstemp) in the temporary directory, readable and writable by the user
// alone (0600). Adopt takes charge of a file made elsewhere (a reply file
// the Internet client stored). Whichever way the object came by its file,
// the destructor removes it, on every path out of the scope, exceptions
// included; Release gives the file up to the caller instead, and Remove
// removes it early.
#pragma once

#include <string>

#include "foundation/status.h"

// The directory for temporary files: $TMPDIR when set and not empty, else
// "/tmp"; without a closing "/". No length limit.
std::string GetTempDir();

class zbsTempFile {
 public:
  zbsTempFile() = default;
  ~zbsTempFile();
  zbsTempFile(const zbsTempFile&) = delete;
  zbsTempFile& operator=(const zbsTempFile&) = delete;
  zbsTempFile(zbsTempFile&& other) noexcept;
  zbsTempFile& operator=(zbsTempFile&& other) noexcept;

  // Makes an empty file "<prefix>XXXXXX" in dir (empty: GetTempDir()), mode
  // 0600, removing the file the object held before. zbs::kBadArgument for a
  // prefix holding "/", else the system's refusal (zbs::kAccessDenied,
  // zbs::kPathNotFound, zbs::kOpenRefused).
  ZBS_NODISCARD zbsStatus Create(const std::string& prefix, const std::string& dir = std::string());
  // Takes charge of path (removing the file held before); an empty path
  // holds nothing.
  void Adopt(const std::string& path);
  // Removes the file now (a file already gone is as good).
  void Remove();
  // Gives up the file without removing it; answers its path.
  std::string Release();

  const std::string& GetPath() const { return m_path; }
  const char* c_str() const { return m_path.c_str(); }
  bool IsEmpty() const { return m_path.empty(); }

 private:
  std::string m_path;
};
