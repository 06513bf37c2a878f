/*
 * Holds the copy numbers of a form and its repeating ancestors as a short vector, and builds,
 * edits, compares and stores that vector. Build gathers the numbers from the inside out and
 * reverses them; CopyFrom, Append and DropLast change a path that exists. Whatever adds levels
 * tests the limit of 20 first, so the 16-bit count cannot be cut short. The text methods do
 * nothing when *status is already set, which lets a caller chain them.
 */
#include "returnmodel/io/ztfCopyPath.h"

#include <algorithm>
#include <cctype>
#include <new>

#include "formlib/zfdFormDef.h"
#include "foundation/alloc.h"
#include "foundation/zbsStream.h"
#include "returnmodel/base/ztfModelNode.h"

namespace {

// True when a form of this definition is one of several copies under its
// parent, so its copy number is a level of the path.
bool RepeatsAsCopies(const zfdFormDef* def) {
  if (def == nullptr) return false;
  const std::uint16_t kind = def->GetKind();
  // A child form is left out just when its maximum is exactly 1; a maximum of 0 also makes it a
  // level.
  return kind == zfdFormDef::kMultiCopy || (kind == zfdFormDef::kChild && def->GetMaxCopies() != 1);
}

// Reads the number at the start of the next line that holds anything (an
// empty line is what a CR LF line end leaves behind) and skips the rest of
// that line.
ZBS_NODISCARD zbsStatus ReadNumberLine(zbsStream* stream, std::uint16_t* value) {
  char line[32];
  for (;;) {
    // Blank lines send the loop back here, so this test is what ends it once the stream runs out.
    if (stream->GetStatus() != 0) return zbs::kReadFailed;
    const std::uint32_t n = stream->ReadLine(line, sizeof line);
    std::uint32_t i = 0;
    while (i < n && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i == n) continue;
    std::uint32_t v = 0;
    const std::uint32_t first = i;
    // Stopping once v passes 65535 keeps it below 655360, so 32 bits cannot overflow: "70000" goes
    // 7000, 70000, stop, and is then refused.
    while (i < n && std::isdigit(static_cast<unsigned char>(line[i])) && v <= UINT16_MAX) {
      v = v * 10 + static_cast<std::uint32_t>(line[i++] - '0');
    }
    if (i == first) return zbs::kNoDigits;
    if (v > UINT16_MAX) return zbs::kBadArgument;
    *value = static_cast<std::uint16_t>(v);
    return 0;
  }
}

}  // namespace

void ztfCopyPath::Clear() {
  m_copies.clear();
  m_copies.shrink_to_fit();
}

zbsStatus ztfCopyPath::Build(ztfFormNode* form) {
  Clear();
  std::vector<std::uint16_t> innerFirst;
  for (ztfFormNode* f = form; f != nullptr; f = f->GetParentNode()) {
    if (!RepeatsAsCopies(f->GetFormDefinition())) continue;
    // Tested after the filter, so ancestors that do not repeat use up no level.
    if (innerFirst.size() == kMaxLevels) return zbs::kBadArgument;
    if (const zbsStatus st = zbs::Try([&] { innerFirst.push_back(f->GetCopyNumber()); })) return st;
  }
  // Copy 3 inside copy 2 was gathered as {3, 2} and is stored as {2, 3}. A null form gives an
  // empty path and status 0.
  return zbs::Try([&] { m_copies.assign(innerFirst.rbegin(), innerFirst.rend()); });
}

zbsStatus ztfCopyPath::CopyFrom(const ztfCopyPath& other, std::uint16_t extra) {
  // Must come first: the failure branches below clear this path, which here is also the source.
  if (&other == this) {
    return extra != 0 ? Append(extra) : zbsStatus{0};
  }
  if (extra != 0 && other.GetCount() >= kMaxLevels) {
    Clear();
    return zbs::kBadArgument;
  }
  if (zbs::Try([&] {
        m_copies = other.m_copies;
        if (extra != 0) m_copies.push_back(extra);
      }) != zbs::kOk) {
    Clear();
    return zbs::kNoMemory;
  }
  return 0;
}

zbsStatus ztfCopyPath::Append(std::uint16_t copy) {
  if (m_copies.size() >= kMaxLevels) return zbs::kBadArgument;
  if (zbs::Try([&] { m_copies.push_back(copy); }) != zbs::kOk) {
    return zbs::kNoMemory;
  }
  return 0;
}

void ztfCopyPath::DropLast() {
  if (m_copies.empty()) return;
  m_copies.pop_back();
  if (m_copies.empty()) Clear();
}

std::uint16_t ztfCopyPath::GetAt(std::uint16_t level) const { return level < m_copies.size() ? m_copies[level] : 0; }

bool ztfCopyPath::Equals(const ztfCopyPath& other) const { return m_copies == other.m_copies; }

int ztfCopyPath::CompareTo(const ztfCopyPath& other) const {
  // A shorter path sorts before its extension: {2} against {2, 1} compares 0 with 1 at level 1.
  // {2} and {2, 0} tie here, although Equals tells them apart.
  const std::uint16_t levels = std::max(GetCount(), other.GetCount());
  for (std::uint16_t i = 0; i < levels; ++i) {
    const std::uint16_t a = GetAt(i);
    const std::uint16_t b = other.GetAt(i);
    if (a != b) return a > b ? 1 : -1;
  }
  return 0;
}

void ztfCopyPath::WriteText(zbsStatus* status, zbsStream* stream) const {
  if (*status != 0) return;
  stream->PutUShort(GetCount()).PutChar('\n');
  for (std::uint16_t copy : m_copies) stream->PutUShort(copy).PutChar('\n');
  if (stream->GetStatus() != 0) *status = stream->GetStatus();
}

void ztfCopyPath::ReadText(zbsStatus* status, zbsStream* stream) {
  if (*status != 0) return;
  Clear();
  std::uint16_t count = 0;
  zbsStatus st = ReadNumberLine(stream, &count);
  if (st == 0 && count > kMaxLevels) st = zbs::kBadArgument;
  std::vector<std::uint16_t> copies;
  for (std::uint16_t i = 0; st == 0 && i < count; ++i) {
    std::uint16_t copy = 0;
    st = ReadNumberLine(stream, &copy);
    if (st == 0) copies.push_back(copy);  // at most 20: no allocation failure to speak of
  }
  // The levels were gathered in a local vector, so a failure halfway leaves the path as Clear left
  // it.
  if (st != 0) {
    *status = st;
    return;
  }
  m_copies = std::move(copies);
}
