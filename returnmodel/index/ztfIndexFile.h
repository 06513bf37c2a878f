// ztfIndexFile: the index file that caches, per form-set definition, what is
// expensive to derive from the compiled library. The file lies in a given
// directory and is named by the last eight characters of the definition's
// name with the extension ".hhc".
//
// Layout: a 50-byte header (little-endian): 16-bit signature 577, two 16-bit
// format numbers 2, the definition's name in 16 bytes (NUL-terminated, rest
// zero), the library's 32-bit stamp, and the start and end offsets of three
// sections (32-bit each). The sections follow, written with the big-endian
// stream operations; the file ends with the 23 characters "Some Padding
// Characters". A file is current only when its header was read, names the
// definition, carries the signature and format numbers, all six offsets are
// non-zero and the stamp is the library's own: an index written for another
// library (a stale one) is rebuilt, never read.
//
// The file is written whole in memory and replaces the old one atomically
// when closed.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "foundation/status.h"
#include "foundation/zbsDirectory.h"
#include "foundation/zbsObject.h"
#include "foundation/zbsPath.h"

class zbsStream;
class zfdFormDefSet;
class zfdFormLibrary;
class ztfByteWriter;

class ztfIndexFile : public zbsObject {
 public:
  static constexpr std::uint16_t kSignature = 577;
  static constexpr std::uint16_t kFormat = 2;
  static constexpr std::size_t kHeaderSize = 50;
  static constexpr char kPadding[] = "Some Padding Characters";
  // Open modes.
  static constexpr std::uint16_t kRead = 1, kWrite = 3;

  using SectionIo = std::function<zbsStatus(zbsStream* stream)>;

  ztfIndexFile(zbsStatus* status, const zbsDirectory& directory, zfdFormLibrary* library, zfdFormDefSet* set);
  ~ztfIndexFile() override;
  ztfIndexFile(const ztfIndexFile&) = delete;
  ztfIndexFile& operator=(const ztfIndexFile&) = delete;

  void SetDefinition(zfdFormDefSet* set);
  zfdFormDefSet* GetDefinition() const { return m_set; }
  // Works out the path; 117 when no file is there, 6 without a definition or
  // for a name that would lead out of the directory.
  ZBS_NODISCARD zbsStatus Locate();
  const zbsPath& GetPath() const { return m_path; }

  // kRead reads the header; kWrite starts a fresh file (header with zero
  // section offsets). Any other mode does nothing.
  ZBS_NODISCARD zbsStatus Open(std::uint16_t mode);
  // Current: the header was read, names the definition, carries the
  // signature, the format numbers, six non-zero offsets and the library's
  // stamp (an index of another library is rebuilt).
  bool IsCurrent() const;
  // Whether the sections lie one after another from the end of the header
  // and the file ends with the padding right after the last one; 120 when
  // not. Needs the file open for reading.
  ZBS_NODISCARD zbsStatus CheckLayout();
  // Writing: the padding, the final header, then the file replaces the old
  // one. The status of the file; nothing open: 0.
  ZBS_NODISCARD zbsStatus Close();

  // Section n (1-3): the writer writes at the end; the reader reads from the
  // section's start, and end of data exactly at its recorded end counts as
  // success; a reader that stops anywhere else than the section's end gives
  // 120. Without an open file of the right direction, 0.
  ZBS_NODISCARD zbsStatus WriteSection(int n, const SectionIo& writer);
  ZBS_NODISCARD zbsStatus ReadSection(int n, const SectionIo& reader);

  std::uint32_t GetSectionStart(int n) const { return m_offsets[static_cast<std::size_t>(2 * (n - 1))]; }
  std::uint32_t GetSectionEnd(int n) const { return m_offsets[static_cast<std::size_t>(2 * (n - 1) + 1)]; }

 private:
  void BuildHeader(std::uint8_t* header) const;
  std::string DefinitionName() const;

  zbsDirectory m_directory;
  zfdFormLibrary* m_library;
  zfdFormDefSet* m_set;
  zbsPath m_path;
  bool m_pathKnown = false;
  bool m_headerRead = false;
  std::array<std::uint8_t, kHeaderSize> m_header{};
  std::array<std::uint32_t, 6> m_offsets{};
  std::unique_ptr<zbsStream> m_in;
  std::unique_ptr<ztfByteWriter> m_out;
};
