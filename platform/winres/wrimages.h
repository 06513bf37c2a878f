// Pictures from resources: bitmaps (DIBs with their header in front), icons
// and cursors through their group directories. Headers, colour tables, bits
// and masks are checked against the resource's size.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/wingdi/wingdi.h"
#include "platform/winres/winres.h"

// A checked view of a header-prefixed DIB (the bytes of an RT_BITMAP
// resource, or a .bmp file without its 14-byte file header).
struct wrPackedDib {
  BITMAPINFOHEADER header;          // read field by field
  std::vector<RGBQUAD> colours;     // the colour table (DibColourCount entries)
  std::span<const std::uint8_t> bits;  // exactly DibImageSize(header) bytes
};

// 120 for a short or inconsistent DIB; 4 for the 12-byte core header or a
// compressed or unusual bit count.
ZBS_NODISCARD zbsStatus wrReadPackedDib(std::span<const std::uint8_t> data, wrPackedDib* out);

// A 32-bit colour bitmap made from RT_BITMAP name (module null: the current
// one); null when it is missing or malformed (status, when given, says why:
// 149 missing, else as wrReadPackedDib).
HBITMAP LoadBitmap(HINSTANCE module, const zbsResName& name, zbsStatus* status = nullptr);

// An entry of an icon or cursor group directory.
struct wrIconDirEntry {
  int width = 0;
  int height = 0;
  int bitCount = 0;
  std::uint32_t bytes = 0;
  std::uint16_t id = 0;
};

// The group's entries (RT_GROUP_ICON or RT_GROUP_CURSOR layout, by cursor).
ZBS_NODISCARD zbsStatus wrParseIconDirectory(std::span<const std::uint8_t> data, bool cursor,
                               std::vector<wrIconDirEntry>* out);
// The id of the entry that suits a width and height best: an exact size
// first, then the nearest size; among equals the deepest colour. 0 for none.
std::uint16_t LookupIconIdFromDirectory(const std::vector<wrIconDirEntry>& entries, int width, int height);

// Decodes an icon image (a DIB of twice the height: the picture, then its
// 1-bit AND mask); cursor images start with their hot spot.
ZBS_NODISCARD zbsStatus wrCreateIconFromResource(std::span<const std::uint8_t> data, bool cursor, HICON* out);  // a cursor when asked (wgCursorOfIcon)

// Icons and cursors by their group's name, in the 32x32 size. A null
// module gives the standard images by id: the icons IDI_HAND,
// IDI_QUESTION, IDI_EXCLAMATION and IDI_ASTERISK and the cursors IDC_ARROW,
// IDC_WAIT (the hourglass), IDC_IBEAM (the text cursor), the sizing cursors and IDC_NO. They are shared: made once, and made again
// should one be destroyed. Each cursor keeps the id it was loaded by
// (wgGetImageId), so that the host can show it.
inline constexpr std::uint16_t IDC_ARROW = 32512;
inline constexpr std::uint16_t IDC_IBEAM = 32513;
inline constexpr std::uint16_t IDC_WAIT = 32514;
inline constexpr std::uint16_t IDC_SIZENWSE = 32642;
inline constexpr std::uint16_t IDC_SIZENESW = 32643;
inline constexpr std::uint16_t IDC_SIZEWE = 32644;
inline constexpr std::uint16_t IDC_SIZENS = 32645;
inline constexpr std::uint16_t IDC_SIZEALL = 32646;
inline constexpr std::uint16_t IDC_NO = 32648;
inline constexpr std::uint16_t IDI_HAND = 32513;
inline constexpr std::uint16_t IDI_QUESTION = 32514;
inline constexpr std::uint16_t IDI_EXCLAMATION = 32515;
inline constexpr std::uint16_t IDI_ASTERISK = 32516;
HICON LoadIcon(HINSTANCE module, const zbsResName& name, zbsStatus* status = nullptr);
HCURSOR LoadCursor(HINSTANCE module, const zbsResName& name, zbsStatus* status = nullptr);
