// The header that opens a return file and the shared-data file, and the
// small readers both files share: the form-set record head and the text
// trailer of a return's text form.
//
// Header bytes: signature 192, magic 69 ('E'), format version, marker 95
// ('_'), data version, the form library's form-file sum (u32), then the
// length and characters of the engine version text. Integers go through the
// stream's typed operations (big-endian). A file whose format version is 3
// or 4 was written in the opposite byte order: reading its header switches
// the reader to reversed order for everything that follows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/status.h"
#include "foundation/zbsString.h"
#include "returnmodel/io/loadcontext.h"
#include "returnmodel/base/status.h"

class zbsStream;
class zbsStreamReader;

class ztfReturnFileHeader : public ztfLoadHeader {
 public:
  static constexpr std::uint8_t kSignature = 192;
  static constexpr std::uint8_t kMagic = 69;
  static constexpr std::uint8_t kFormatVersion = 1;
  static constexpr std::uint8_t kMarker = 95;
  static constexpr const char* kEngineVersion = "6.00.1";
  // Longest engine version text kept from a file.
  static constexpr std::uint32_t kMaxEngineVersion = 64;

  ztfReturnFileHeader() = default;
  virtual ~ztfReturnFileHeader() = default;

  // Sets the values this program writes: format version 1, data version 10,
  // the given form-file sum and the engine version "6.00.1".
  void Prepare(std::uint32_t formFileSum);
  // Writes the header; the stream's status.
  ZBS_NODISCARD zbsStatus Write(zbsStream* stream) const;
  // Reads a header: 512 for a wrong signature, 507 for a wrong magic or a
  // format version outside 1-4, 119 when the file ends inside it. Format
  // versions 3 and 4 set the reader's order to reversed before the sum is
  // read. The values read are kept even on failure, as far as they came.
  ZBS_NODISCARD zbsStatus Read(zbsStreamReader* reader);

  // 548 when the data version is newer than this program's, else 0.
  ZBS_NODISCARD zbsStatus CheckDataVersion() const;

  std::uint8_t GetDataVersion() const override { return m_dataVersion; }
  std::uint8_t GetFormatVersion() const { return m_formatVersion; }
  // Whether the file was written in the opposite byte order.
  bool IsReversedOrder() const { return m_formatVersion == 3 || m_formatVersion == 4; }
  std::uint32_t GetFormFileSum() const { return m_formFileSum; }
  void SetFormFileSum(std::uint32_t sum) { m_formFileSum = sum; }
  const std::string& GetEngineVersion() const { return m_engineVersion; }

 private:
  std::uint8_t m_formatVersion = kFormatVersion;
  std::uint8_t m_marker = kMarker;
  std::uint8_t m_dataVersion = kReturnDataVersion;
  std::uint32_t m_formFileSum = 0;
  std::string m_engineVersion = kEngineVersion;
};

// ---------------------------------------------------------------------------
// The head of a form-set record: everything before its forms section.
//
// Record types: 0 the form set itself (return file), 1 its linked part and
// 2 the part shared by all form sets (both in the shared-data file).
namespace ztfRecordType {
inline constexpr std::uint16_t kOwn = 0;
inline constexpr std::uint16_t kLinked = 1;
inline constexpr std::uint16_t kShared = 2;
}  // namespace ztfRecordType

// Tags of the three generations of form-set records; 218 is written.
namespace ztfRecordTag {
inline constexpr std::uint8_t kOldest = 194;
inline constexpr std::uint8_t kOlder = 217;
inline constexpr std::uint8_t kCurrent = 218;
}  // namespace ztfRecordTag

// The name of the record of the part shared by all form sets.
inline constexpr const char* kSharedForAllName = "SHAREDFORALL";

struct ztfFormSetRecordHead {
  std::uint8_t tag = ztfRecordTag::kCurrent;
  std::string name;
  std::uint8_t collapsible = 1;
  // Type 0: own, shared, linked counters. Types 1 and 2: their own counter
  // first, the others 0. Records 194 and 217 hold the first one only.
  std::uint32_t counters[3] = {0, 0, 0};
  std::uint16_t flags = 0;
  std::uint32_t formFileSum = 0;
  bool hasFormFileSum = true;
  // The writer's data version; for a 194 record 8 with a sum, 4 without.
  std::uint16_t dataVersion = kReturnDataVersion;
};

// Writes a 218 head with data version 10; the stream's status.
ZBS_NODISCARD zbsStatus WriteFormSetRecordHead(zbsStream* stream, const ztfFormSetRecordHead& head);
// Reads a head of any generation: 512 for another tag, 119 when the file
// ends inside it. The flags are read when the data version of the file being
// read (the load context) is 2 or more. The reader is left at the forms
// section.
ZBS_NODISCARD zbsStatus ReadFormSetRecordHead(zbsStreamReader* reader, ztfFormSetRecordHead* head);

// ---------------------------------------------------------------------------
// Text trailer of a return's text form with two or more form sets.
struct ztfTextTrailerEntry {
  std::string name;
  std::int32_t position = 0;  // where the form set's block begins
};

// Each form set's name padded with blanks to 15 characters and its block's
// position, one per line; the number of form sets; the position where the
// trailer begins (the stream's position on entry).
ZBS_NODISCARD zbsStatus WriteTextTrailer(zbsStream* stream, const std::vector<ztfTextTrailerEntry>& entries);
// Whether a text form ends in a trailer: scanning back from the end over
// anything but '*' and digits, the first of those met is a digit.
bool HasTextTrailer(const char* text, std::size_t length);
