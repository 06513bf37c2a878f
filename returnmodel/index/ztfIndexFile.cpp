/*
 * Keeps three sections of data for one form-set definition in a file with a checked header. Locate
 * turns the definition's name into a path, Open reads the header or starts a new one, ReadSection
 * and WriteSection run the caller's functions on the stream, and Close finishes the work. The
 * offsets in m_offsets link these steps: writing fills them in, reading takes them from the
 * header. Finish reading with Close before opening for writing, because Close looks at the input
 * stream first and then leaves the output alone.
 */
#include "returnmodel/index/ztfIndexFile.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "formlib/littleendian.h"
#include "formlib/zfdFormDef.h"
#include "formlib/zfdFormLibrary.h"
#include "foundation/alloc.h"
#include "foundation/zbsFile.h"
#include "foundation/zbsFileStream.h"
#include "foundation/zbsStream.h"
#include "returnmodel/io/bytewriter.h"

namespace {
// The fields follow one another without gaps: 6 + 16 = 22 for the stamp, 22 + 4 = 26 for the
// offsets, and 26 + 6 * 4 = 50, which is kHeaderSize. BuildHeader appends them in this same order.
constexpr std::size_t kNameOffset = 6, kNameSize = 16, kStampOffset = 22, kOffsetsOffset = 26;
constexpr std::size_t kPaddingLength = sizeof(ztfIndexFile::kPadding) - 1;
}  // namespace

ztfIndexFile::ztfIndexFile(zbsStatus* status, const zbsDirectory& directory, zfdFormLibrary* library,
                           zfdFormDefSet* set)
    : m_directory(directory), m_library(library), m_set(set) {
  (void)status;  // the status is the caller's; opening happens in Locate
}

// Output still held here is dropped, not saved: the bytes reach the file only through Close.
ztfIndexFile::~ztfIndexFile() {
  m_in.reset();
  m_out.reset();
}

// The path depends on the definition's name, so the next Open has to locate the file again.
void ztfIndexFile::SetDefinition(zfdFormDefSet* set) {
  m_set = set;
  m_pathKnown = false;
  m_headerRead = false;
}

std::string ztfIndexFile::DefinitionName() const {
  if (m_set == nullptr) return std::string();
  std::string name = m_set->GetName();
  return name;
}

zbsStatus ztfIndexFile::Locate() {
  m_headerRead = false;
  if (m_set == nullptr) return zbs::kBadArgument;
  std::string name = DefinitionName();
  // A ten-character name such as ABCDEFGHIJ gives CDEFGHIJ.
  if (name.size() > 8) name = name.substr(name.size() - 8);
  // The name comes from the library: it must not lead out of the directory.
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) return zbs::kBadArgument;
  const zbsStatus status = m_path.SetParts(m_directory.GetDrive(), m_directory.GetDirPart(), name.c_str(), ".hhc");
  if (status != 0) return status;
  // Set before the look at the disk, so that Open for writing can go on with this path when the
  // file does not exist yet.
  m_pathKnown = true;
  bool exists = false, isDirectory = false;
  if (m_path.CheckExists(&exists, &isDirectory) != 0 || !exists || isDirectory) return zbs::kFileNotFound;
  return 0;
}

void ztfIndexFile::BuildHeader(std::uint8_t* header) const {
  std::string out;
  zfdLittle::Put16(out, kSignature);
  zfdLittle::Put16(out, kFormat);
  zfdLittle::Put16(out, kFormat);
  // At most 15 characters are kept, which leaves room for a NUL at the end of the 16-byte field.
  std::string name = DefinitionName().substr(0, kNameSize - 1);
  name.resize(kNameSize, '\0');
  out += name;
  zfdLittle::Put32(out, m_library != nullptr ? m_library->GetFormFileSum() : 0);
  for (std::uint32_t offset : m_offsets) zfdLittle::Put32(out, offset);
  std::memcpy(header, out.data(), kHeaderSize);
}

zbsStatus ztfIndexFile::Open(std::uint16_t mode) {
  if (mode != kRead && mode != kWrite) return 0;
  if (!m_pathKnown) {
    const zbsStatus located = Locate();
    if (located != 0 && !(mode == kWrite && located == zbs::kFileNotFound)) return located;
  }
  m_headerRead = false;
  // Zero stands for not written: a section that is left out keeps its zeros, and IsCurrent then
  // refuses the file.
  m_offsets.fill(0);
  if (mode == kRead) {
    zbsStatus status = 0;
    m_in = zbs::New<zbsInFileStream>(&status, &status, m_path, zbsStream::kBinary | zbsStream::kInput);
    if (!m_in) return zbs::kNoMemory;
    if (status == 0) {
      zbsBlock block{static_cast<std::uint32_t>(kHeaderSize), m_header.data()};
      m_in->GetBlock(&block);
      // A file shorter than the header leaves a smaller length in the block and ends up as an
      // error.
      if (block.length == kHeaderSize) {
        m_headerRead = true;
        for (std::size_t i = 0; i < m_offsets.size(); ++i)
          m_offsets[i] = zfdLittle::Get32(m_header.data() + kOffsetsOffset + 4 * i);
      } else {
        status = m_in->GetStatus() != 0 ? m_in->GetStatus() : zbs::kEndOfFile;
      }
    }
    if (status != 0) m_in.reset();
    return status;
  }
  m_out = zbs::New<ztfByteWriter>(nullptr, nullptr);
  if (!m_out) return zbs::kNoMemory;
  // The offsets are still zero. This block reserves the first 50 bytes, so that the first section
  // starts right behind them.
  BuildHeader(m_header.data());
  m_out->PutBlock(m_header.data(), static_cast<std::uint32_t>(kHeaderSize));
  const zbsStatus status = m_out->GetStatus();
  if (status != 0) m_out.reset();
  return status;
}

bool ztfIndexFile::IsCurrent() const {
  if (!m_headerRead || m_set == nullptr) return false;
  // One zeroed byte more than the field, so that the text ends even if all 16 stored bytes are in
  // use.
  char stored[kNameSize + 1] = {};
  std::memcpy(stored, m_header.data() + kNameOffset, kNameSize);
  if (DefinitionName() != stored) return false;
  if (zfdLittle::Get16(m_header.data()) != kSignature || zfdLittle::Get16(m_header.data() + 2) != kFormat ||
      zfdLittle::Get16(m_header.data() + 4) != kFormat)
    return false;
  for (std::uint32_t offset : m_offsets) {
    if (offset == 0) return false;
  }
  if (m_library != nullptr && zfdLittle::Get32(m_header.data() + kStampOffset) != m_library->GetFormFileSum()) return false;
  return true;
}

zbsStatus ztfIndexFile::CheckLayout() {
  if (!m_in || !m_headerRead) return zbs::kCorrupt;
  for (int n = 1; n <= 3; ++n) {
    // Sections at 50-120, 120-300 and 300-400 pass; a second section starting at 121 would not.
    const std::uint32_t expected = n == 1 ? static_cast<std::uint32_t>(kHeaderSize) : GetSectionEnd(n - 1);
    if (GetSectionStart(n) != expected || GetSectionEnd(n) < GetSectionStart(n)) return zbs::kCorrupt;
  }
  // Seek takes a signed 32-bit position, so a larger end must be refused before the cast.
  if (GetSectionEnd(3) > 0x7FFFFFFF - kPaddingLength || m_in->Seek(static_cast<std::int32_t>(GetSectionEnd(3))) != 0) {
    return zbs::kCorrupt;
  }
  char padding[kPaddingLength + 1] = {};
  // Asks for 24 bytes where 23 must come: a single byte after the padding makes the length 24 and
  // fails the check.
  zbsBlock block{static_cast<std::uint32_t>(kPaddingLength + 1), padding};
  m_in->GetBlock(&block);
  if (block.length != kPaddingLength || std::memcmp(padding, kPadding, kPaddingLength) != 0) return zbs::kCorrupt;
  return 0;
}

zbsStatus ztfIndexFile::Close() {
  if (m_in) {
    m_in.reset();
    return 0;
  }
  if (!m_out) return 0;
  zbsStatus status = m_out->Seek(m_out->Tell());
  if (status == 0) m_out->PutBlock(kPadding, static_cast<std::uint32_t>(kPaddingLength));
  std::uint8_t header[kHeaderSize];
  // Built again because the section offsets are known only now; it goes over the reserved block at
  // position 0.
  BuildHeader(header);
  if (status == 0) status = m_out->Seek(0);
  if (status == 0) m_out->PutBlock(header, static_cast<std::uint32_t>(kHeaderSize));
  if (status == 0) status = m_out->GetStatus();
  if (status == 0) {
    const std::vector<std::uint8_t>& bytes = m_out->Bytes();
    status = zbsReplaceFile(m_path.GetText().c_str(), bytes.data(), bytes.size());
  }
  m_out.reset();
  return status;
}

zbsStatus ztfIndexFile::WriteSection(int n, const SectionIo& writer) {
  if (n < 1 || n > 3) return zbs::kBadArgument;
  if (!m_out) return 0;
  // Section 2 uses elements 2 (start) and 3 (end), the same places that GetSectionStart and
  // GetSectionEnd read.
  const std::size_t at = static_cast<std::size_t>(2 * (n - 1));
  m_offsets[at] = static_cast<std::uint32_t>(m_out->Tell());
  zbsStatus status = writer(m_out.get());
  if (status == 0) status = m_out->GetStatus();
  m_offsets[at + 1] = static_cast<std::uint32_t>(m_out->Tell());
  return status;
}

zbsStatus ztfIndexFile::ReadSection(int n, const SectionIo& reader) {
  if (n < 1 || n > 3) return zbs::kBadArgument;
  if (!m_in) return 0;
  zbsStatus status = m_in->Seek(static_cast<std::int32_t>(GetSectionStart(n)));
  if (status != 0) return status;
  status = reader(m_in.get());
  // Taken whatever the reader returned; an error other than end of data is passed on unchanged.
  const bool atEnd = static_cast<std::uint32_t>(m_in->Tell()) == GetSectionEnd(n);
  if (status == zbs::kEndOfFile && atEnd) status = 0;
  if (status == 0 && !atEnd) status = zbs::kCorrupt;
  return status;
}
