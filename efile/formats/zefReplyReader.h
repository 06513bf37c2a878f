// zefReplyReader: reads a reply file of the filing server into replies.
//
// A reply file holds replies one after the other, each:
//   a header line "Reply: KIND; key=value; ..." (up to three empty lines
//   before it), a date line "Date: TEXT", an empty line, its code lines
//   ("NUMBER TEXT", as many as its `codes` key says, default 1), for kinds
//   csm, status and unknown a quoted-date line and a kind line with its
//   reject groups, then nested replies ("---" lines, each followed by a
//   header, a date line, an empty line and code lines), and last a
//   separator: a line holding "--" ends the reply, one holding "----" ends
//   the file. docs/formats.md lists the kinds, keys and reject groups. A file
//   that ends before its "----" line was cut short and reads as damaged.
//
// Lines end at CR, LF or CR LF; at most 998 characters of a line are kept.
// The kind lines of status and unknown replies that carry no DCN are shown
// to the user as information messages (DebugMessageBox at level 10), as
// texts.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "efile/formats/zefReply.h"
#include "foundation/status.h"
#include "foundation/zbsFile.h"

class zefReplyReader {
 public:
  static constexpr std::uint32_t kLineSize = 999;
  // The file is read in pieces of this size.
  static constexpr std::uint32_t kChunkSize = 65536;

  // Reads the file at once; the status of the read goes to *status.
  zefReplyReader(zbsStatus* status, const char* path);

  // The replies read (owned by the reader). A failed read keeps the replies
  // read before the failure.
  zefReplyList& GetReplies() { return m_replies; }

  ZBS_NODISCARD zbsStatus ReadReplies(const char* path);

 private:
  // The next line (its first kLineSize - 1 characters) into m_line;
  // kEndOfFile once nothing is left.
  ZBS_NODISCARD zbsStatus ReadLine();
  ZBS_NODISCARD zbsStatus ReadHeaderAndDate(zefReply* reply);
  ZBS_NODISCARD zbsStatus ReadHeader(zefReply* reply);
  ZBS_NODISCARD zbsStatus ReadDateLine(zefReply* reply);
  ZBS_NODISCARD zbsStatus ReadEmptyLine();
  ZBS_NODISCARD zbsStatus ReadBody(zefReply* reply);
  ZBS_NODISCARD zbsStatus ReadNested(zefReply* reply);
  ZBS_NODISCARD zbsStatus ReadCodeLines(zefReply* reply);
  ZBS_NODISCARD zbsStatus ReadKindDate(zefReply* reply);
  ZBS_NODISCARD zbsStatus ReadKindLine(zefReply* reply);
  ZBS_NODISCARD zbsStatus ReadRejectLines(zefReply* reply);

  // The next piece of the file into the chunk; the end of the file shows
  // in m_ended.
  ZBS_NODISCARD zbsStatus Fill();

  zefReplyList m_replies;
  // While the file is read: the file, the piece of it read last, the
  // position of the next line in that piece and the end of the piece.
  std::unique_ptr<zbsFile> m_file;
  std::unique_ptr<std::uint8_t[]> m_chunk;
  std::uint32_t m_position = 0;
  std::uint32_t m_end = 0;
  bool m_ended = false;
  // The closing line ("----") was read: the file ended where it should.
  bool m_closed = false;
  // A line that runs over the end of a piece is gathered here.
  char m_buffer[kLineSize] = {};
  // The current line, in the piece or in m_buffer.
  std::string_view m_line;
  std::uint16_t m_keptLength = 1;
  std::uint16_t m_codeCount = 1;
};

// The value of a number text as the C library's atoi reads it (blanks, a
// sign, digits up to the first other character; 0 without digits), in 16
// bits.
std::int16_t zefTextToShort(std::string_view text);
