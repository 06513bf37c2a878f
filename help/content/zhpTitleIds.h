// The string ids of the help titles and of the texts that locate them: a
// title id's string is the title file's base name; id + 70 is its menu and
// tab text, id + 50 its view's layout and id + 80 its tab in the help
// window. The variants 25758-25764 stand for the main titles 25755-25757.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zhpTitle {
inline constexpr std::uint16_t kIrsPubs = 25750;
inline constexpr std::uint16_t kVideo = 25755;
inline constexpr std::uint16_t kIndex = 25756;
inline constexpr std::uint16_t kQna = 25757;
inline constexpr std::uint16_t kFirst = 25750;
inline constexpr std::uint16_t kLastMain = 25757;
inline constexpr std::uint16_t kLast = 25764;
// Offsets from a main id: the menu and tab text, the layout, the tab.
inline constexpr std::uint16_t kTextOffset = 70;
inline constexpr std::uint16_t kLayoutOffset = 50;
inline constexpr std::uint16_t kTabOffset = 80;
// Strings: the title folder under the media path, the file extension, the
// message of a missing title on fixed media, a damaged title's message.
inline constexpr std::uint16_t kViewFolder = 25792;
inline constexpr std::uint16_t kExtension = 25793;
inline constexpr std::uint16_t kReinstall = 25713;
inline constexpr std::uint16_t kDamaged = 25716;
// A title file that could not be opened or read (not damage).
inline constexpr std::uint16_t kNotOpened = 25718;
// At most this many titles are listed.
inline constexpr std::size_t kMaxListed = 19;
}  // namespace zhpTitle
