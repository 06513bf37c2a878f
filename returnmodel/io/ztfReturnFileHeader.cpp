/*
 * Writes and reads the head parts of return files: the file header, the head of each form-set
 * record and the trailer of the text form. The file header has to be read first, because it sets
 * the reader's byte order for the numbers that follow, and the load context must hold the file's
 * data version before a record head is read. Reads are made in runs, with the outcome checked
 * after each run and before its values decide anything.
 */
#include "returnmodel/io/ztfReturnFileHeader.h"

#include <algorithm>
#include <cstdio>

#include "foundation/zbsStream.h"
#include "foundation/zbsStreamReader.h"
#include "returnmodel/base/status.h"

namespace {

// The status after a run of reads: a failure, 119 when a value did not come
// (the file ended inside the run), else 0 (146 at the very end counts as
// delivered; the caller sees it when it reads on).
ZBS_NODISCARD zbsStatus ReadOutcome(zbsStreamReader* reader) {
  // The last value speaks for the whole run: if the data ends at an earlier one, the last does not
  // come either.
  const zbsStatus st = reader->GetStatus();
  if (st != 0 && st != zbs::kEndOfFile) return st;
  if (!reader->GetStream()->LastGetDelivered()) return zbs::kReadFailed;
  return 0;
}

// Reads `length` bytes; false when fewer came.
bool ReadBytes(zbsStreamReader* reader, std::uint32_t length, std::string* out) {
  // The string gets its full size first so that the block is read straight into it. After a short
  // read it keeps that size, so only the return value tells that bytes are missing.
  out->assign(length, '\0');
  if (length == 0) return true;
  zbsBlock block{length, out->data()};
  reader->GetBlock(&block);
  return block.length == length;
}

}  // namespace

void ztfReturnFileHeader::Prepare(std::uint32_t formFileSum) {
  // A header read from a file of format 3 goes back to 1 here, so IsReversedOrder turns false.
  m_formatVersion = kFormatVersion;
  m_marker = kMarker;
  m_dataVersion = kReturnDataVersion;
  m_formFileSum = formFileSum;
  m_engineVersion = kEngineVersion;
}

zbsStatus ztfReturnFileHeader::Write(zbsStream* stream) const {
  // The length is stored in one byte, so a longer text is cut to 255 characters. With "6.00.1" the
  // header takes 4 + 1 + 4 + 1 + 6 = 16 bytes.
  const auto length = static_cast<std::uint8_t>(std::min<std::size_t>(m_engineVersion.size(), 255));
  stream->PutChar(kSignature).PutChar(kMagic).PutChar(m_formatVersion).PutChar(m_marker);
  stream->PutChar(m_dataVersion).PutULong(m_formFileSum).PutChar(length);
  stream->PutBlock(m_engineVersion.data(), length);
  return stream->GetStatus();
}

zbsStatus ztfReturnFileHeader::Read(zbsStreamReader* reader) {
  std::uint8_t signature = 0;
  std::uint8_t magic = 0;
  std::uint8_t format = 0;
  reader->GetUChar(&signature);
  // Checked before more is read, so a very short file of another kind gives kBadSignature and not
  // kReadFailed.
  zbsStatus st = ReadOutcome(reader);
  if (st != 0) return st;
  if (signature != kSignature) return ztf::kBadSignature;
  reader->GetUChar(&magic).GetUChar(&format);
  if ((st = ReadOutcome(reader)) != 0) return st;
  if (magic != kMagic || format < 1 || format > 4) return ztf::kBadSection;
  m_formatVersion = format;
  // Must come before GetULong, the first value here with more than one byte. Formats 1 and 2 set
  // the order back to 0, whatever the reader had before.
  reader->SetOrder(IsReversedOrder() ? 1 : 0);
  reader->GetUChar(&m_marker).GetUChar(&m_dataVersion).GetULong(&m_formFileSum);
  std::uint8_t length = 0;
  reader->GetUChar(&length);
  if ((st = ReadOutcome(reader)) != 0) return st;
  std::string text;
  if (!ReadBytes(reader, length, &text)) {
    st = reader->GetStatus();
    return st != 0 && st != zbs::kEndOfFile ? st : zbs::kReadFailed;
  }
  // The whole text is consumed so the return word follows; only its start is kept.
  if (text.size() > kMaxEngineVersion) text.resize(kMaxEngineVersion);
  m_engineVersion = text;
  // May be kEndOfFile although the header is complete, when the file ends right behind the text.
  return reader->GetStatus();
}

// Read accepts any data version, so this test is a separate step: an equal or older version
// passes, a newer one does not.
zbsStatus ztfReturnFileHeader::CheckDataVersion() const {
  return m_dataVersion > kReturnDataVersion ? ztf::kNewerDataVersion : 0;
}

// ---------------------------------------------------------------------------
ZBS_NODISCARD zbsStatus WriteFormSetRecordHead(zbsStream* stream, const ztfFormSetRecordHead& head) {
  const auto length = static_cast<std::uint16_t>(std::min<std::size_t>(head.name.size(), 0xFFFF));
  // Tag and data version are the current ones, not those in head, so a head read from an older
  // record is written in the current layout.
  stream->PutChar(ztfRecordTag::kCurrent).PutUShort(length);
  stream->PutBlock(head.name.data(), length);
  stream->PutChar(0).PutChar(0).PutChar(head.collapsible);
  stream->PutULong(head.counters[0]).PutULong(head.counters[1]).PutULong(head.counters[2]);
  stream->PutUShort(head.flags).PutULong(head.formFileSum).PutUShort(kReturnDataVersion);
  return stream->GetStatus();
}

ZBS_NODISCARD zbsStatus ReadFormSetRecordHead(zbsStreamReader* reader, ztfFormSetRecordHead* head) {
  *head = ztfFormSetRecordHead();
  std::uint8_t tag = 0;
  reader->GetUChar(&tag);
  zbsStatus st = ReadOutcome(reader);
  if (st != 0) return st;
  if (tag != ztfRecordTag::kOldest && tag != ztfRecordTag::kOlder && tag != ztfRecordTag::kCurrent) {
    return ztf::kBadSignature;
  }
  head->tag = tag;
  std::uint16_t length = 0;
  reader->GetUShort(&length);
  if ((st = ReadOutcome(reader)) != 0) return st;
  if (!ReadBytes(reader, length, &head->name)) {
    st = reader->GetStatus();
    return st != 0 && st != zbs::kEndOfFile ? st : zbs::kReadFailed;
  }
  std::uint8_t reserved[2] = {0, 0};
  reader->GetUChar(&reserved[0]).GetUChar(&reserved[1]).GetUChar(&head->collapsible);
  reader->GetULong(&head->counters[0]);
  // Older tags leave the second and third counters at the 0 set by the reset above.
  if (tag == ztfRecordTag::kCurrent) reader->GetULong(&head->counters[1]).GetULong(&head->counters[2]);
  // This asks for the version of the file; the record's own data version is read further down.
  if (GetLoadDataVersion() >= 2) reader->GetUShort(&head->flags);
  if ((st = ReadOutcome(reader)) != 0) return st;

  if (tag == ztfRecordTag::kOldest) {
    // The oldest records carry the sum only in some files: it is there when
    // the byte after these four is the tag of the forms section.
    // Byte by byte, so that the end of the file stops the look-ahead with the
    // plain end status, which the seek back clears.
    const std::int32_t start = reader->Tell();
    std::uint8_t bytes[5] = {0, 0, 0, 0, 0};
    int got = 0;
    while (got < 5) {
      reader->GetUChar(&bytes[got]);
      if (!reader->GetStream()->LastGetDelivered()) break;
      ++got;
    }
    const bool present = got == 5 && bytes[4] == 200;
    std::uint32_t sum = 0;
    for (int b = 0; b < 4; ++b) {
      // Assembles the sum in the reader's order: bytes 0, 0, 1, 2 give 258 in normal order, as do
      // 2, 1, 0, 0 in reversed order.
      const int shift = reader->GetOrder() == 1 ? 8 * b : 8 * (3 - b);
      sum |= static_cast<std::uint32_t>(bytes[b]) << shift;
    }
    // Either skips the four sum bytes or returns to where they would be, so the forms section
    // comes next in both cases. A stream that cannot seek fails here.
    if ((st = reader->Seek(start + (present ? 4 : 0))) != 0) return st;
    head->hasFormFileSum = present;
    head->formFileSum = present ? sum : 0;
    head->dataVersion = present ? 8 : 4;
    return 0;
  }
  reader->GetULong(&head->formFileSum).GetUShort(&head->dataVersion);
  return ReadOutcome(reader);
}

// ---------------------------------------------------------------------------
ZBS_NODISCARD zbsStatus WriteTextTrailer(zbsStream* stream, const std::vector<ztfTextTrailerEntry>& entries) {
  // Taken before anything is written, as this position becomes the last line.
  const std::int32_t start = stream->Tell();
  char line[64];
  for (const ztfTextTrailerEntry& entry : entries) {
    std::string name = entry.name;
    if (name.size() < 15) name.append(15 - name.size(), ' ');
    stream->PutText(name.c_str());
    std::snprintf(line, sizeof line, "%ld\n", static_cast<long>(entry.position));
    stream->PutText(line);
  }
  // For form sets at 0 and 5120 and a trailer starting at 9000, the last two lines are 2 and 9000.
  // HasTextTrailer relies on the text ending in such a digit.
  std::snprintf(line, sizeof line, "%zu\n%ld\n", entries.size(), static_cast<long>(start));
  stream->PutText(line);
  return stream->GetStatus();
}

bool HasTextTrailer(const char* text, std::size_t length) {
  // Counting down with i - 1 as the index keeps the unsigned value from wrapping. A text ending in
  // "9000" and a newline gives true, one whose last such character is '*' gives false, and so does
  // an empty text.
  for (std::size_t i = length; i > 0; --i) {
    const char c = text[i - 1];
    if (c == '*') return false;
    if (c >= '0' && c <= '9') return true;
  }
  return false;
}
