/*
 * Decodes a version resource in two steps. ReadNode first turns the nested blocks into a tree of
 * Nodes, then wrParseVersionInfo picks the fixed information, string tables and translations out
 * of it by key. The result is built in a local, so a corrupt block leaves out empty. QueryString
 * later searches the copied strings and no longer needs the resource bytes.
 */
#include "platform/winres/wrversion.h"

#include <algorithm>
#include <cctype>

#include "platform/winres/wrreader.h"

namespace {

// The root is depth 0 and a string value sits at depth 3, below its block and table.
constexpr int kMaxDepth = 8;

// One node: length, value length, type, key, value, children.
struct Node {
  std::string key;
  std::uint16_t type = 0;
  // A view into the caller's bytes, valid only as long as they are.
  std::span<const std::uint8_t> value;  // raw bytes (texts: UTF-16 units)
  std::vector<Node> children;
};

// Positions count from the start of the whole resource, because Align4 does too. Children
// therefore get the same data cut at this node's end, not a subspan from their own start, and
// cannot reach past their parent.
bool ReadNode(std::span<const std::uint8_t> data, std::size_t start, int depth, Node* node, std::size_t* end) {
  if (depth > kMaxDepth) return false;
  wrReader r(data);
  std::uint16_t length, valueLength;
  if (!r.Seek(start) || !r.U16(&length) || !r.U16(&valueLength) || !r.U16(&node->type)) return false;
  // The three header words take 6 bytes. A smaller length, such as 0, could leave the child loop
  // below standing still.
  if (length < 6 || start + length > data.size()) return false;
  std::size_t limit = start + length;
  wrReader body(data.first(limit));
  body.Seek(r.Pos());
  if (!body.Sz(&node->key) || !body.Align4()) return false;
  // Text values are counted in UTF-16 units, others in bytes: a length of 5 means 10 bytes for
  // type 1.
  std::size_t valueBytes = node->type == 1 ? static_cast<std::size_t>(valueLength) * 2 : valueLength;
  if (valueBytes > body.Left()) {
    // Some compilers count text values in bytes; take what is there.
    if (node->type != 1 || valueLength > body.Left()) return false;
    valueBytes = valueLength;
  }
  node->value = body.Bytes(valueBytes);
  // Padding may be missing at the end of a node, so failure is no error here: fewer than 4 bytes
  // are then left, too few for a child.
  body.Align4();
  while (body.Pos() + 6 <= limit) {
    Node child;
    std::size_t childEnd;
    if (!ReadNode(data.first(limit), body.Pos(), depth + 1, &child, &childEnd)) return false;
    node->children.push_back(std::move(child));
    if (!body.Seek(childEnd) || !body.Align4()) break;
  }
  *end = limit;
  return true;
}

// Drops the terminating zeros: "1.0" stored with two of them is 5 units, of which 3 are converted.
// An odd last byte is ignored.
std::string Text(std::span<const std::uint8_t> value) {
  std::size_t units = value.size() / 2;
  while (units > 0 && value[2 * units - 2] == 0 && value[2 * units - 1] == 0) --units;
  return zbsUtf16ToUtf8(value.data(), units);
}

bool SameNoCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // tolower needs the cast, since bytes of UTF-8 text above 0x7F may be negative as char.
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

zbsStatus wrParseVersionInfo(std::span<const std::uint8_t> data, wrVersionInfo* out) {
  *out = wrVersionInfo{};
  Node root;
  std::size_t end;
  if (!ReadNode(data, 0, 0, &root, &end) || root.key != "VS_VERSION_INFO") return zbs::kCorrupt;
  wrVersionInfo info;
  // 52 bytes are the 13 fields of 4 bytes, listed in their stored order. A shorter or empty value
  // leaves hasFixed false, and the strings are still read.
  if (root.value.size() >= 52) {
    wrReader r(root.value);
    std::uint32_t* fields[] = {&info.fixed.dwSignature, &info.fixed.dwStrucVersion, &info.fixed.dwFileVersionMS,
                               &info.fixed.dwFileVersionLS, &info.fixed.dwProductVersionMS,
                               &info.fixed.dwProductVersionLS, &info.fixed.dwFileFlagsMask, &info.fixed.dwFileFlags,
                               &info.fixed.dwFileOS, &info.fixed.dwFileType, &info.fixed.dwFileSubtype,
                               &info.fixed.dwFileDateMS, &info.fixed.dwFileDateLS};
    for (std::uint32_t* f : fields) r.U32(f);
    if (info.fixed.dwSignature != 0xFEEF04BD) return zbs::kCorrupt;
    info.hasFixed = true;
  }
  for (const Node& block : root.children) {
    if (block.key == "StringFileInfo") {
      for (const Node& table : block.children) {
        wrVersionInfo::StringTable t;
        t.language = table.key;
        for (const Node& s : table.children) t.values.emplace_back(s.key, Text(s.value));
        info.tables.push_back(std::move(t));
      }
    } else if (block.key == "VarFileInfo") {
      for (const Node& var : block.children) {
        if (var.key != "Translation") continue;
        // The value is an array of 32-bit entries: bytes 09 04 B0 04 give 0x04B00409, language
        // 0x0409 and code page 0x04B0.
        wrReader r(var.value);
        std::uint32_t v;
        while (r.U32(&v)) info.translations.push_back(v);
      }
    }
  }
  *out = std::move(info);
  return zbs::kOk;
}

zbsStatus wrLoadVersionInfo(HINSTANCE module, wrVersionInfo* out) {
  std::span<const std::uint8_t> data;
  zbsStatus s = wrLoadResource(module, zbsResType::kVersion, 1, &data);
  return s ? s : wrParseVersionInfo(data, out);
}

bool wrVersionInfo::QueryString(const std::string& path, std::string* value) const {
  std::vector<std::string> parts;
  std::size_t pos = 0;
  while (pos <= path.size()) {
    std::size_t next = path.find('\\', pos);
    if (next == std::string::npos) next = path.size();
    // Empty parts are dropped, so a leading or doubled backslash does not matter.
    if (next > pos) parts.push_back(path.substr(pos, next - pos));
    pos = next + 1;
  }
  if (parts.size() != 3 || !SameNoCase(parts[0], "StringFileInfo")) return false;
  for (const StringTable& t : tables) {
    // A table lacking the name does not end the search; a later one of the same language is tried
    // too.
    if (!SameNoCase(t.language, parts[1])) continue;
    for (const auto& [key, text] : t.values)
      if (SameNoCase(key, parts[2])) {
        *value = text;
        return true;
      }
  }
  return false;
}
