/*
 * Checks an in-memory byte store that keeps its data in chunks, the writer and reader streams laid
 * over it, and the helpers that put length-prefixed texts and lines on a stream. The usual path is
 * to write through a writer into a store, compare the raw bytes, then open a reader on the same
 * store and read the values back. Status travels two ways, through the caller's variable and
 * inside the stream itself, and the two can differ once the data has ended.
 */
#include "returnmodel/io/ztfMemoryStream.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/zbsString.h"
#include "returnmodel/io/countedtext.h"
#include "returnmodel/base/ztfStreamBuffer.h"

namespace {

constexpr std::uint32_t kTextOut = zbsStream::kText;
constexpr std::uint32_t kBinaryOut = zbsStream::kBinary;

// Every stored byte of a memory stream.
std::string Contents(ztfMemoryStream& m) {
  std::string bytes(m.GetLength(), '\0');
  // The read must begin at the first byte; afterwards the position stands at the end of the data.
  m.Rewind();
  zbsStatus st = 0;
  const std::uint32_t n = m.Read(&st, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  bytes.resize(n);
  return bytes;
}

void Fill(ztfMemoryStream& m, const std::string& bytes) {
  // Clearing first leaves just these bytes in the store, so a test can refill one store several
  // times.
  m.Clear();
  zbsStatus st = 0;
  m.Write(&st, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  ASSERT_EQ(st, 0);
}

std::string Pattern(std::size_t n) {
  std::string s;
  // Byte i is i * 7 + 1 modulo 256, so the pattern repeats only after 256 bytes and a chunk
  // skipped or read twice would show. Byte 73 is zero and byte 111 a line feed, which checks that
  // longer patterns pass through unchanged.
  for (std::size_t i = 0; i < n; ++i) s.push_back(static_cast<char>(i * 7 + 1));
  return s;
}

// Writes through a writer stream of the given mode into `store`.
template <typename Body>
void WriteWith(ztfMemoryStream& store, std::uint32_t mode, Body body) {
  zbsStatus st = 0;
  ztfMemoryStreamWriter out(&st, &store, mode);
  ASSERT_EQ(st, 0);
  body(out);
  // The status is read while the writer still exists; callers look at the store only after this
  // function has destroyed the writer.
  ASSERT_EQ(out.GetStatus(), 0);
}

TEST(MemoryStream, ExactlyOneChunkIsFollowedByAnEmptyOneAndStoredWithItsLength) {
  ztfMemoryStream m;
  const std::string bytes = Pattern(100);
  Fill(m, bytes);
  // 100 bytes fill the first chunk exactly, and an empty second one is already there. The length
  // counts stored bytes, not the room in the chunks.
  EXPECT_EQ(m.GetChunkCount(), 2u);
  EXPECT_EQ(m.GetLength(), 100u);

  ztfMemoryStream outer;
  WriteWith(outer, kTextOut, [&](zbsStream& s) {
    zbsStatus st = 0;
    m.WriteTo(&st, &s);
    EXPECT_EQ(st, 0);
  });
  EXPECT_EQ(Contents(outer), "100\n" + bytes);
}

TEST(MemoryStream, ReadCrossesChunksAndReportsEndOfData) {
  ztfMemoryStream m;
  const std::string bytes = Pattern(250);
  Fill(m, bytes);
  m.Rewind();
  std::string got(300, '\0');
  zbsStatus st = 0;
  EXPECT_EQ(m.Read(&st, got.data(), 130), 130u);
  EXPECT_EQ(st, 0);
  // 130 of the 250 bytes are gone, so 120 remain of the 170 asked for: the short read delivers
  // them and sets the end-of-file status as well.
  EXPECT_EQ(m.Read(&st, got.data() + 130, 170), 120u);
  EXPECT_EQ(st, zbs::kEndOfFile);
  got.resize(250);
  EXPECT_EQ(got, bytes);

  // A read with the status set does nothing.
  m.Rewind();
  // st still holds the end-of-file status from the read above.
  EXPECT_EQ(m.Read(&st, got.data(), 10), 0u);
  EXPECT_EQ(m.GetPosition(), 0);
}

TEST(MemoryStream, StoredFormRoundTripsInBothModes) {
  for (std::uint32_t mode : {kTextOut, kBinaryOut}) {
    SCOPED_TRACE(mode);
    ztfMemoryStream m;
    const std::string bytes = Pattern(333);
    Fill(m, bytes);
    ztfMemoryStream outer;
    WriteWith(outer, mode, [&](zbsStream& s) {
      zbsStatus st = 0;
      m.WriteTo(&st, &s);
      s.PutText("tail");
    });
    if (mode == kBinaryOut) {
      // 333 is 0x014D, stored as four bytes with the highest first, then a line feed. The literal
      // begins with zero bytes, so the string needs its explicit length of 5.
      EXPECT_EQ(Contents(outer).substr(0, 5), std::string("\0\0\1\x4d\n", 5));
    }

    zbsStatus st = 0;
    // In the binary pass Contents has left the store's position at its end, yet the reader starts
    // at the first byte.
    ztfMemoryStreamReader in(&st, &outer, mode);
    ztfMemoryStream back;
    back.ReadFrom(&st, &in);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(Contents(back), bytes);
    char t = 0;
    in.GetChar(&t);
    EXPECT_EQ(t, 't');  // the next item follows the stored bytes at once
  }
}

TEST(MemoryStream, ReadFromHandlesEmptyAndMalformedStoredForms) {
  struct Case {
    std::string stored;
    zbsStatus status;
    std::string kept;
  };
  const Case cases[] = {
      {"0\n", 0, ""},
      {"0", 0, ""},
      {"3\nabc", 0, "abc"},
      {"3\r\nabc", 0, "abc"},
      {"5\nabc", zbs::kReadFailed, "abc"},  // cut short: the bytes that came stay
      {"3xabc", zbs::kCorrupt, ""},
      {"", zbs::kEndOfFile, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    ztfMemoryStream source;
    Fill(source, c.stored);
    zbsStatus st = 0;
    ztfMemoryStreamReader in(&st, &source, kTextOut);
    ztfMemoryStream m;
    // The old contents make it visible that ReadFrom replaces them even when it fails: the corrupt
    // and the empty case must end with nothing kept.
    Fill(m, "old");
    m.ReadFrom(&st, &in);
    EXPECT_EQ(st, c.status);
    EXPECT_EQ(Contents(m), c.kept);
  }
}

TEST(MemoryStream, WriterAndReaderCarryTypedValuesAcrossBufferRefills) {
  ztfMemoryStream store;
  WriteWith(store, kBinaryOut, [](zbsStream& s) {
    // The product wraps modulo 2^32. The multiplier is odd, so all 1500 values differ and a
    // misplaced one would show; at four bytes each they make 6000 bytes.
    for (std::uint32_t i = 0; i < 1500; ++i) s.PutULong(i * 2654435761u);
  });
  EXPECT_EQ(store.GetLength(), 6000u);

  zbsStatus st = 0;
  ztfMemoryStreamReader in(&st, &store, kBinaryOut);
  ASSERT_EQ(st, 0);
  for (std::uint32_t i = 0; i < 1500; ++i) {
    std::uint32_t v = 0;
    in.GetULong(&v);
    ASSERT_EQ(v, i * 2654435761u) << i;
  }
  // The end is reported as soon as the last byte is taken, without a further read.
  EXPECT_EQ(in.GetStatus(), zbs::kEndOfFile);

  // A writer empties the store it is given; an empty store reads as ended.
  WriteWith(store, kBinaryOut, [](zbsStream&) {});
  EXPECT_EQ(store.GetLength(), 0u);
  ztfMemoryStreamReader empty(&st, &store, kBinaryOut);
  EXPECT_EQ(empty.GetStatus(), zbs::kEndOfFile);
}

TEST(MemoryStream, SeekIsRefusedAndMovesNothing) {
  ztfMemoryStream store;
  WriteWith(store, kBinaryOut, [](zbsStream& s) {
    s.PutUShort(0x0102);
    // The refusal is only a return value: WriteWith still finds the stream's own status at 0, and
    // the next number follows directly.
    EXPECT_EQ(s.Seek(0), zbs::kNotSupported);
    s.PutUShort(0x0304);
  });
  EXPECT_EQ(Contents(store), std::string("\x01\x02\x03\x04"));

  zbsStatus st = 0;
  ztfMemoryStreamReader in(&st, &store, zbsStream::kBinary);
  ASSERT_EQ(st, 0);
  std::uint16_t first = 0, second = 0;
  in.GetUShort(&first);
  EXPECT_EQ(in.Seek(0), zbs::kNotSupported);
  in.GetUShort(&second);
  EXPECT_EQ(first, 0x0102);
  EXPECT_EQ(second, 0x0304);
}

TEST(StreamBuffer, TextsRoundTripAndEndOfDataAfterTheLastCharacterIsSuccess) {
  ztfMemoryStream store;
  WriteWith(store, kTextOut, [](zbsStream& s) {
    zbsStatus st = 0;
    ztfStreamBuffer buffer(&st, &s, 2000);
    zbsString a(&st, "two\nlines");
    zbsString b;
    buffer.WriteText(&st, a);
    buffer.WriteText(&st, b);
    buffer.WriteText(&st, zbsString(&st, "last"));
    EXPECT_EQ(st, 0);
  });
  // The first text counts 3 + 1 + 5 = 9 characters, its inner line feed included. Nothing
  // separates a text from the count of the next one.
  EXPECT_EQ(Contents(store), "9\ntwo\nlines0\n4\nlast");

  zbsStatus st = 0;
  ztfMemoryStreamReader in(&st, &store, kTextOut);
  ztfStreamBuffer buffer(&st, &in, 2000);
  EXPECT_EQ(std::string(buffer.ReadText(&st).GetText()), "two\nlines");
  EXPECT_EQ(std::string(buffer.ReadText(&st).GetText()), "");
  EXPECT_EQ(std::string(buffer.ReadText(&st).GetText()), "last");
  EXPECT_EQ(st, 0);
  EXPECT_EQ(in.GetStatus(), zbs::kEndOfFile);
  // Nothing is left: the next text fails and answers the empty string.
  EXPECT_EQ(buffer.ReadText(&st).GetLength(), 0u);
  EXPECT_EQ(st, zbs::kEndOfFile);
}

TEST(StreamBuffer, ShortTextsAndLinesAreBounded) {
  ztfMemoryStream store;
  Fill(store, "6\nabc");
  zbsStatus st = 0;
  {
    ztfMemoryStreamReader in(&st, &store, kTextOut);
    ztfStreamBuffer buffer(&st, &in, 2000);
    // Six characters are promised and three are there. The partial text is dropped, whereas
    // ztfMemoryStream::ReadFrom keeps what came.
    EXPECT_EQ(buffer.ReadText(&st).GetLength(), 0u);
    EXPECT_EQ(st, zbs::kReadFailed);
  }

  Fill(store, "a name that is long\nnext\nend");
  st = 0;
  ztfMemoryStreamReader in(&st, &store, kTextOut);
  // A size of 7 lets six characters through. The rest of the long line is skipped, so the next
  // call starts on the following line.
  ztfStreamBuffer small(&st, &in, 7);
  EXPECT_EQ(std::string(small.ReadBlockText(&st).GetText()), "a name");
  EXPECT_EQ(std::string(small.ReadBlockText(&st).GetText()), "next");
  EXPECT_EQ(std::string(small.ReadBlockText(&st).GetText()), "end");
  EXPECT_EQ(st, 0);

  st = 0;
  ztfStreamBuffer none(&st, &in, 0);
  none.ReadBlockText(&st);
  EXPECT_EQ(st, zbs::kEndOfFile);  // the stream's status comes first
}

TEST(CountedText, TextFormHasTheLengthAndTwoLineEnds) {
  ztfMemoryStream store;
  WriteWith(store, kTextOut, [](zbsStream& s) {
    zbsStatus st = 0;
    EXPECT_EQ(WriteCountedText(&s, zbsString()), 0);
    EXPECT_EQ(WriteCountedText(&s, zbsString(&st, "a b\nc")), 0);
  });
  // Here a line feed also follows the characters, so the empty text takes two.
  EXPECT_EQ(Contents(store), "0\n\n5\na b\nc\n");

  zbsStatus st = 0;
  ztfMemoryStreamReader in(&st, &store, kTextOut);
  zbsString text(&st, "old");
  EXPECT_EQ(ReadCountedText(&in, text), 0);
  EXPECT_EQ(text.GetLength(), 0u);
  EXPECT_EQ(ReadCountedText(&in, text), zbs::kEndOfFile);  // the last line end ends the data
  EXPECT_EQ(std::string(text.GetText()), "a b\nc");

  Fill(store, "70000\nabc");
  ztfMemoryStreamReader cut(&st, &store, kTextOut);
  // The three characters that arrive are kept in the text along with the error.
  EXPECT_EQ(ReadCountedText(&cut, text), zbs::kReadFailed);
  EXPECT_EQ(std::string(text.GetText()), "abc");
}

TEST(CountedText, ShortTextsAreTwoLengthBytesAndTheCharacters) {
  ztfMemoryStream store;
  const std::string longText(1500, 'x');
  WriteWith(store, kBinaryOut, [&](zbsStream& s) {
    zbsStatus st = 0;
    EXPECT_EQ(WriteShortText(&s, zbsString(&st, "abc")), 0);
    EXPECT_EQ(WriteShortText(&s, zbsString(&st, longText.c_str())), 0);
  });
  // 1500 is 0x05DC, so its length bytes are 5 and then 0xDC.
  EXPECT_EQ(Contents(store).substr(0, 7), std::string("\0\3abc\5\xdc", 7));

  zbsStatus st = 0;
  ztfMemoryStreamReader in(&st, &store, kBinaryOut);
  zbsString text;
  EXPECT_EQ(ReadShortText(&in, text), 0);
  EXPECT_EQ(std::string(text.GetText()), "abc");
  EXPECT_EQ(ReadShortText(&in, text), 0);
  EXPECT_EQ(std::string(text.GetText()), longText);

  Fill(store, std::string("\0\5ab", 4));
  ztfMemoryStreamReader cut(&st, &store, kBinaryOut);
  // A cut short text leaves the caller's string alone, whereas ReadCountedText stores the part it
  // got.
  EXPECT_EQ(ReadShortText(&cut, text), zbs::kReadFailed);
  EXPECT_EQ(std::string(text.GetText()), longText);  // unchanged
}

}  // namespace
