// zbsPath: a file or directory name kept as four parts.
//
// Paths are POSIX: '/' separates components and the drive part stays empty
// (it is kept for callers that carry it around). The directory part is empty,
// "/" (the root), or components joined by '/', beginning with '/' when rooted
// and never ending with one. The name excludes the extension; the extension
// runs from the last dot of the final component, dot included.
//
// Relative texts are resolved the way a shell does: "." is skipped and ".."
// goes to the parent; going above a relative path makes it absolute against
// the current working directory first.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/status.h"
#include "foundation/zbsObject.h"

class zbsString;

class zbsPath : public zbsObject {
 public:
  zbsPath() = default;
  // SetPath(text); a failure is stored in *status.
  zbsPath(zbsStatus* status, const char* text);
  // From parts; a null part is empty.
  zbsPath(zbsStatus* status, const char* drive, const char* directory, const char* name,
          const char* extension);
  zbsPath(const zbsPath& other) = default;
  zbsPath& operator=(const zbsPath& other) = default;

  // Orders by drive, directory, name and extension, each without regard to
  // case; a null other path orders before this one.
  int Compare(const zbsObject* other) const override;
  // All four parts equal as text.
  bool Equals(const zbsPath& other) const;

  // Empties every part, then resolves the text.
  ZBS_NODISCARD zbsStatus SetPath(const char* text);
  // Sets the four parts; a null part is empty.
  ZBS_NODISCARD zbsStatus SetParts(const char* drive, const char* directory, const char* name,
                     const char* extension);
  ZBS_NODISCARD zbsStatus CopyFrom(const zbsPath& other);
  // Applies a text on top of the current directory: the name and extension
  // are dropped, then each component of the text is applied in turn.
  ZBS_NODISCARD zbsStatus Resolve(const char* text);

  const char* GetDrive() const { return m_drive.c_str(); }
  const char* GetDirectory() const { return m_directory.c_str(); }
  const char* GetName() const { return m_name.c_str(); }
  const char* GetExtension() const { return m_extension.c_str(); }
  // True when the path has a final component (name or extension).
  bool HasName() const { return !m_name.empty() || !m_extension.empty(); }
  bool IsEmpty() const;
  bool IsRoot() const { return m_directory == "/"; }
  bool IsAbsolute() const { return !m_directory.empty() && m_directory[0] == '/'; }

  // Drive + directory + '/' (when there is a directory other than the root
  // and a final component) + name + extension.
  std::string GetText() const;
  ZBS_NODISCARD zbsStatus GetFullPath(zbsString& out) const;
  // The same text cut part by part to fit `size` bytes, always terminated;
  // kTruncated when something was cut.
  ZBS_NODISCARD zbsStatus GetFullPathText(char* buffer, std::uint32_t size) const;

  // Drops the final component, or the last directory component when there
  // is none; 101 at the root.
  ZBS_NODISCARD zbsStatus GoToParent();
  // Makes a relative path absolute against the working directory; kNotAbsolute when
  // that cannot be read.
  ZBS_NODISCARD zbsStatus MakeAbsolute();
  // Folds the name and extension into the directory.
  ZBS_NODISCARD zbsStatus MakeDirectory();
  // Whether the path names something, and whether that is a directory; 141
  // for an empty path. A path that cannot be examined does not exist.
  ZBS_NODISCARD zbsStatus CheckExists(bool* exists, bool* isDirectory) const;

 private:
  void SetFinal(const std::string& component);

  std::string m_drive;
  std::string m_directory;
  std::string m_name;
  std::string m_extension;
};

// Splits a file name at its last dot: the name, and the extension with its
// dot (empty when there is no dot).
void SplitFileName(const std::string& fileName, std::string* name, std::string* extension);

// The path of the existing file or directory whose name matches `path`
// without regard to case, component by component; an exact match is always
// preferred. Components with no match are kept as given, so the result can
// also be used to create a file.
std::string ResolvePathCase(const std::string& path);
