// The block codec: packs one buffer of at most 65000 bytes into a bit stream
// and unpacks it again, plus the CRC-16 stored beside every packed block.
//
// The packed layout is a file format (saved returns store their blocks in
// it), so both directions are bit-exact:
//   - bits fill each byte from its least significant bit; an n-bit field is
//     stored least significant bit first;
//   - the first 3 bits are 4 + method (method 0-3); a value of 0-3 marks the
//     older layout, which is read but never written;
//   - items are literals, back-references (length 2-256, distance up to
//     65535) and an end mark, coded per method with gamma codes, adaptive
//     frequency-ranked codes that turn static after a fixed number of symbols,
//     or plain byte fields.
//
// The codec keeps no state between calls and allocates nothing: every table
// lives in the caller's work area.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zbs {
inline constexpr std::size_t kCodecMaxLength = 65000;  // largest source to pack
inline constexpr std::size_t kCodecWorkSize = 0x9000;  // work area the program passes
inline constexpr std::size_t kPackMinWork = 0x4800;    // PackBuffer's work-size range
inline constexpr std::size_t kPackMaxWork = 0xFFDC;
inline constexpr std::size_t kUnpackMinWork = 7168;    // UnpackBuffer's smallest work area

// Results of PackBuffer and UnpackBuffer other than a length.
inline constexpr std::int32_t kCodecCorrupt = -1;      // UnpackBuffer: the stream is corrupt
inline constexpr std::int32_t kCodecBadLevel = -2;     // PackBuffer: level outside 1-5
inline constexpr std::int32_t kCodecTooLong = -3;      // a length exceeds 65000
inline constexpr std::int32_t kCodecBadWork = -4;      // work area too small (or too large)
}  // namespace zbs

// Packs `srcLength` bytes of `src` at `level` (1-5) into `dest`.
// Returns the packed length, or `srcLength` when packing would not make the
// data smaller or would not fit in `destCapacity` bytes (the caller then
// stores the bytes as they are; `dest` holds nothing useful). Argument
// errors: kCodecBadWork when `workSize` (bytes) is outside
// kPackMinWork..kPackMaxWork (tested first), kCodecBadLevel, and
// kCodecTooLong when `srcLength` or `destCapacity` exceeds 65000.
// Bytes of `dest` up to `destCapacity` are cleared; nothing beyond
// `destCapacity` is ever written.
std::int32_t PackBuffer(int level, std::uint8_t* dest, std::size_t destCapacity,
                        const std::uint8_t* src, std::size_t srcLength,
                        std::uint16_t* work, std::size_t workSize);

// Unpacks a stream of either layout into `dest`, producing at most
// `destLength` bytes. Returns the number of bytes produced (decoding stops at
// the end mark or when `destLength` bytes are out), kCodecCorrupt for a
// corrupt stream (a back-reference before the start of the output, a length
// code out of range, a source that ends without an end mark),
// kCodecBadWork when `workSize` (bytes) is below kUnpackMinWork, and
// kCodecTooLong when a current-layout source is longer than 65000 bytes.
// Never reads outside `src` or writes outside `dest`, whatever the input;
// bytes of `dest` past the count returned may have been written over.
std::int32_t UnpackBuffer(std::uint8_t* dest, std::size_t destLength,
                          const std::uint8_t* src, std::size_t srcLength,
                          std::uint16_t* work, std::size_t workSize);

// CRC-16 over the 0x1021 polynomial, most significant bit first, starting at
// 0, with each byte added after the table step. Crc16("abc") == 0x1EE4.
std::uint16_t Crc16(const std::uint8_t* data, std::uint16_t length);
