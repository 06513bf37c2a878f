/*
 * Turns a clip descriptor into its options and names, and turns such names into paths under the
 * media path. Parse walks the options from left to right with one index, fills a local object and
 * replaces *this after the last check. The path functions check their names again, so they do not
 * depend on a descriptor having been parsed. zmvClipPath cuts the folder out of the name and
 * leaves the rest to zmvMediaFilePath, while zmvStillPath starts from a finished clip path.
 */
#include "help/content/zmvClipSpec.h"

#include <strings.h>

#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "help/content/status.h"

namespace {

// The explicit ASCII ranges do not depend on the locale, and they shut out slashes, backslashes,
// colons and spaces.
bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
         c == '.';
}

// A decimal number of at most 5 digits, the whole text.
bool ParseSize(std::string_view text, int* value) {
  // Five digits keep v at 99999 or below, so the sum cannot overflow an int.
  if (text.empty() || text.size() > 5) return false;
  int v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  *value = v;
  return true;
}

// Empty parts are kept: "a,,b" gives three parts and an empty text gives one. Parse relies on this
// when it counts the parts of a menu.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

// The entry of the directory named like name without regard to case (the
// exact name first); name itself when there is none.
std::string MatchInDirectory(const std::filesystem::path& directory, const std::string& name) {
  std::error_code error;
  if (std::filesystem::exists(directory / name, error)) return name;
  std::string found = name;
  // A folder that cannot be read sets error, which ends the loop and leaves the name as given.
  for (std::filesystem::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
    std::string entry = it->path().filename().string();
    if (strcasecmp(entry.c_str(), name.c_str()) == 0) {
      found = entry;
      break;
    }
  }
  return found;
}

}  // namespace

bool zmvIsPlainClipName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name)
    if (!IsNameChar(c)) return false;
  // This also refuses two dots inside a name, such as "a..b".
  return name.find("..") == std::string_view::npos;
}

zbsStatus zmvClipSpec::Parse(const char* text) {
  if (!text || std::strlen(text) <= 4) return zmv::kShortDescriptor;
  if (m_parsed) return zmv::kNoPlace;
  zmvClipSpec spec;
  spec.m_text = text;
  // s looks into spec.m_text, so that string must stay unchanged until parsing is over.
  std::string_view s = spec.m_text;
  if (s[0] != '-') {
    spec.m_clip = std::string(s);
  } else {
    std::size_t i = 0;
    while (i < s.size() && s[i] == '-') {
      if (i + 1 >= s.size()) return zmv::kNoPlace;
      const char letter = static_cast<char>(s[i + 1] | 0x20);
      // Held within the text because substr throws for a start past the end; a final "-S" gets an
      // empty value and is refused below.
      const std::size_t valueAt = std::min(i + 3, s.size());
      // The separator may itself be a space: a value's end is searched from
      // the value on (F has none).
      std::size_t space = s.find(' ', letter == 'f' ? i + 2 : valueAt);
      std::size_t next = space;
      if (letter == 's') {
        std::string_view value = s.substr(valueAt, space == std::string_view::npos ? space : space - valueAt);
        std::size_t comma = value.find(',');
        if (comma == std::string_view::npos || !ParseSize(value.substr(0, comma), &spec.m_width) ||
            !ParseSize(value.substr(comma + 1), &spec.m_height))
          return zmv::kNoPlace;
      } else if (letter == 'm') {
        // Labels may hold spaces, so the semicolon ends this value, not the next space.
        std::size_t semicolon = s.find(';', valueAt);
        if (semicolon == std::string_view::npos) return zmv::kNoPlace;
        std::vector<std::string_view> parts = Split(s.substr(valueAt, semicolon - valueAt), ',');
        // A menu name plus pairs makes an odd count: 3 parts give one choice, 7 give three, and 4
        // leave a label without its clip.
        if (parts.size() < 3 || parts.size() % 2 == 0) return zmv::kNoPlace;
        spec.m_menu = std::string(parts[0]);
        spec.m_choices = 0;
        for (std::size_t p = 1; p + 1 < parts.size() && spec.m_choices < kMaxChoices; p += 2) {
          spec.m_labels[spec.m_choices] = std::string(parts[p]);
          spec.m_choiceClips[spec.m_choices] = std::string(parts[p + 1]);
          if (!zmvIsPlainClipName(parts[p + 1])) return zmv::kNoPlace;
          ++spec.m_choices;
        }
        next = s.find(' ', semicolon);
      } else if (letter == 'x') {
        if (space == std::string_view::npos) return zmv::kNoPlace;
        std::string_view value = s.substr(valueAt, space - valueAt);
        std::size_t colon = value.find(':');
        // Without a colon, substr(0, npos) takes the whole value as the title.
        spec.m_seeAlsoTitle = std::string(value.substr(0, colon));
        if (colon != std::string_view::npos) spec.m_seeAlsoTopic = std::string(value.substr(colon + 1));
        if (spec.m_seeAlsoTitle.empty()) return zmv::kNoPlace;
      } else if (letter == 'f') {
        spec.m_fit = true;
      }
      if (next == std::string_view::npos) {
        i = s.size();
        break;
      }
      i = next;
      while (i < s.size() && s[i] == ' ') ++i;
    }
    if (!spec.HasMenu()) {
      // For "-F a.avi" the space at 2 ends the option, i becomes 3 and the rest is "a.avi". With
      // no word left, the clip stays empty and the name check below refuses it.
      std::string_view rest = s.substr(i);
      while (!rest.empty() && rest.back() == ' ') rest.remove_suffix(1);
      std::size_t lastSpace = rest.rfind(' ');
      spec.m_clip = std::string(lastSpace == std::string_view::npos ? rest : rest.substr(lastSpace + 1));
    }
  }
  if (spec.HasMenu() ? !zmvIsPlainClipName(spec.m_menu) : !zmvIsPlainClipName(spec.m_clip)) return zmv::kNoPlace;
  if (!spec.HasMenu() && spec.HasSeeAlso() && spec.m_seeAlsoTopic.empty()) spec.m_seeAlsoTopic = spec.m_clip;
  spec.m_parsed = true;
  *this = std::move(spec);
  return 0;
}

zbsStatus zmvClipPath(const std::string& mediaPath, const std::string& name, std::size_t folderChars,
                      std::string* path) {
  if (!zmvIsPlainClipName(name)) return zmv::kNoPlace;
  // "intro01.avi" with 6 characters gives the folder "intro0"; a name shorter than folderChars is
  // its own folder name.
  return zmvMediaFilePath(mediaPath, name.substr(0, folderChars), name, path);
}

zbsStatus zmvMediaFilePath(const std::string& mediaPath, const std::string& folderName, const std::string& name,
                           std::string* path) {
  if (!zmvIsPlainClipName(name) || !zmvIsPlainClipName(folderName) || mediaPath.empty()) return zmv::kNoPlace;
  const std::filesystem::path media(mediaPath);
  const std::filesystem::path folder = media / MatchInDirectory(media, folderName);
  const std::filesystem::path file = folder / MatchInDirectory(folder, name);
  // A link inside the media path may still lead out of it.
  std::error_code error;
  const std::filesystem::path root = std::filesystem::weakly_canonical(media, error);
  if (error) return zmv::kNoPlace;
  const std::filesystem::path real = std::filesystem::weakly_canonical(file, error);
  if (error) return zmv::kNoPlace;
  // The comparison goes by path component, so "/media2/a" does not count as inside "/media". The
  // second test refuses the media path itself.
  auto [rootEnd, realAt] = std::mismatch(root.begin(), root.end(), real.begin(), real.end());
  if (rootEnd != root.end() || realAt == real.end()) return zmv::kNoPlace;
  *path = file.string();
  return 0;
}

std::string zmvStillPath(const std::string& clipPath) {
  if (clipPath.size() < 3) return {};
  // "x/intro.avi" becomes "x/intro.BMP", which then also finds "intro.bmp". The result is a path
  // even when there is no such picture.
  std::filesystem::path still(clipPath.substr(0, clipPath.size() - 3) + "BMP");
  return (still.parent_path() / MatchInDirectory(still.parent_path(), still.filename().string())).string();
}
