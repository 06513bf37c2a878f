/*
 * Tells which form sets a form set leads to, reading the answers from an INI file that is rebuilt
 * from the form library when its checksum or version differs. The constructor settles the path and
 * then validates or rebuilds; later lookups read the file again and turn names into definitions
 * through the library. Path and validity are shared by all instances, so a later instance relies
 * on the first one's result until Reset is called. While the cache is not valid, counts are 0 and
 * nothing is collected.
 */
#include "interviewui/navigation/ztrStateReturnList.h"

#include <algorithm>
#include <cstdlib>

#include "formlib/zfdFormDef.h"
#include "formlib/zfdFormLibrary.h"
#include "foundation/alloc.h"
#include "foundation/userdirs.h"
#include "interview/zinFieldSearch.h"
#include "platform/winini/profile.h"

namespace {

constexpr const char* kSection = "Return Navigation";
constexpr const char* kCheckSum = "CheckSum";
constexpr const char* kVersionKey = "Version";
constexpr const char* kCount = "NumConv";
constexpr const char* kConversion = "Conv";
constexpr const char* kDisplayName = "ConvName";
// The search of a definition's leads: search entries of kind 1 naming it
// in other definitions.
constexpr std::int32_t kLeadKind = 1;

struct CacheState {
  std::string path;
  bool valid = false;
};
// The state is allocated once and never freed, so it stays usable while other static objects are
// destroyed.
CacheState& State() {
  static auto* state = new CacheState();
  return *state;
}

// A missing key and an empty value both come back as "". Values longer than 255 characters are cut
// to the buffer.
std::string ReadValue(const char* section, const std::string& key) {
  char buffer[256] = {};
  GetPrivateProfileString(section, key.c_str(), "", buffer, sizeof buffer, State().path.c_str());
  return buffer;
}

// An empty value keeps the key with nothing after it; the profile call deletes a key only for a
// null pointer, which c_str() never gives.
bool Write(const char* section, const std::string& key, const std::string& value) {
  return WritePrivateProfileString(section, key.c_str(), value.c_str(), State().path.c_str()) == 1;
}

// A decimal number of at most ten digits and nothing else; false otherwise.
bool ParseUnsigned(const std::string& text, std::uint64_t* value) {
  // Ten digits are enough for 4294967295, the largest 32-bit number, and cannot overflow 64 bits.
  // The digit test also refuses the signs and leading blanks that strtoull would accept.
  if (text.empty() || text.size() > 10 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  *value = std::strtoull(text.c_str(), nullptr, 10);
  return true;
}

}  // namespace

ztrStateReturnList::ztrStateReturnList(zbsStatus* status, zfdFormLibrary* library, const std::string& directory)
    : m_library(library) {
  if (*status) return;
  // The path comes first because Refresh reads and writes the file through it. If it fails, the
  // set status makes Refresh return at once.
  SetCachePath(status, directory);
  Refresh(status);
}

const std::string& ztrStateReturnList::GetCachePath() { return State().path; }
bool ztrStateReturnList::IsValid() { return State().valid; }
void ztrStateReturnList::Reset() {
  State().path.clear();
  State().valid = false;
}

void ztrStateReturnList::SetCachePath(zbsStatus* status, const std::string& directory) {
  // The first directory wins; later ones are ignored until Reset clears the path.
  if (*status || !State().path.empty()) return;
  std::string folder = directory.empty() ? zbsUserCacheDirectory() : directory;
  if (folder.empty()) {
    *status = zbs::kFileNotFound;
    return;
  }
  // The path is stored only after the folder exists, so a failure here leaves it empty and the
  // next instance tries again.
  if ((*status = zbsCreatePrivateDirectory(folder))) return;
  if ((*status = zbs::Try([&] { State().path = folder + "/" + kFileName; }))) return;
}

void ztrStateReturnList::Refresh(zbsStatus* status) {
  if (*status || State().valid) return;
  if (!m_library) {
    *status = zbs::kNotFound;
    return;
  }
  std::uint64_t sum = 0;
  if (ParseUnsigned(ReadValue(kSection, kCheckSum), &sum) && sum == m_library->GetFormFileSum() &&
      ReadValue(kSection, kVersionKey) == std::to_string(kVersion)) {
    State().valid = true;
    return;
  }
  // Both marks are blanked before any section changes. An interrupted rebuild then leaves an empty
  // CheckSum, which ParseUnsigned refuses, so the half-written file is not taken for a good one.
  if (!Write(kSection, kCheckSum, "") || !Write(kSection, kVersionKey, "")) return;
  if (!Rebuild(status) || *status) return;
  // The marks go in last and both must be present: with only the checksum written, the blank
  // version still forces a rebuild.
  if (Write(kSection, kCheckSum, std::to_string(m_library->GetFormFileSum())) &&
      Write(kSection, kVersionKey, std::to_string(kVersion)))
    State().valid = true;
}

bool ztrStateReturnList::Rebuild(zbsStatus* status) {
  for (std::uint16_t i = 0; i < m_library->GetFormSetCount(); ++i) {
    const zfdFormDefBase* definition = m_library->GetFormSet(i);
    if (!definition || !definition->GetName()) continue;
    const char* name = definition->GetName();
    zinFieldSearch search(status, m_library, name, "", kLeadKind, false);
    if (*status) return false;
    // Old entries are not deleted, but the new count hides them: if NumConv drops from 3 to 2,
    // Conv2 stays in the file unread.
    if (!Write(name, kCount, std::to_string(search.GetCount()))) return false;
    for (std::size_t m = 0; m < search.GetCount(); ++m) {
      zinFieldMatch match;
      if ((*status = search.GetMatch(m, &match))) return false;
      const char* target = match.GetDefinition() && match.GetDefinition()->GetName() ? match.GetDefinition()->GetName() : "";
      if (!Write(name, kConversion + std::to_string(m), target) || !Write(target, kDisplayName, match.GetText()))
        return false;
    }
  }
  return true;
}

std::uint16_t ztrStateReturnList::GetConversionCount(const std::string& formSetName) const {
  if (!State().valid) return 0;
  std::uint64_t count = 0;
  if (!ParseUnsigned(ReadValue(formSetName.c_str(), kCount), &count)) return 0;
  // The limit is applied before the cast, as 70000 would otherwise wrap to 4464 instead of
  // becoming 65535.
  return static_cast<std::uint16_t>(std::min<std::uint64_t>(count, 0xFFFF));
}

zfdFormDefBase* ztrStateReturnList::FindDefinition(const std::string& name) const {
  if (!m_library || name.empty()) return nullptr;
  return m_library->FindForm(name.c_str());
}

zbsStatus ztrStateReturnList::CollectConversions(const std::string& formSetName, std::vector<zfdFormDefBase*>* list,
                                                 bool follow) const {
  std::vector<std::string> path;
  // The starting form set is on the path from the outset. With A leading to B and B back to A, the
  // list becomes B, A and the walk ends there.
  if (zbsStatus status = zbs::Try([&] { path.push_back(formSetName); })) return status;
  return Collect(formSetName, list, follow, &path);
}

zbsStatus ztrStateReturnList::CollectConversionsOf(const zfdFormDefBase* definition,
                                                   std::vector<zfdFormDefBase*>* list, bool follow) const {
  if (!definition || !definition->GetName()) return 0;
  return CollectConversions(definition->GetName(), list, follow);
}

// Repeats are checked against the current path, not the list, so a form set reached by two routes
// is listed twice: if A leads to B and C, and both lead to D, the result is B, D, C, D.
zbsStatus ztrStateReturnList::Collect(const std::string& formSetName, std::vector<zfdFormDefBase*>* list, bool follow,
                                      std::vector<std::string>* path) const {
  std::uint16_t count = GetConversionCount(formSetName);
  for (std::uint16_t i = 0; i < count; ++i) {
    std::string name = ReadValue(formSetName.c_str(), kConversion + std::to_string(i));
    if (name.empty()) break;  // the count promised more than the section holds
    zfdFormDefBase* definition = FindDefinition(name);
    if (!definition) continue;  // a name the library does not know
    if (zbsStatus status = zbs::Try([&] { list->push_back(definition); })) return status;
    // The path counts the starting form set. Once it holds 16 names, a lead is still listed but
    // its own leads are not.
    if (!follow || path->size() >= static_cast<std::size_t>(kMaxDepth) ||
        std::find(path->begin(), path->end(), name) != path->end())
      continue;  // a lead back onto the path, or too deep: not followed
    if (zbsStatus status = zbs::Try([&] { path->push_back(name); })) return status;
    zbsStatus status = Collect(name, list, follow, path);
    // The name comes off before the status is looked at, so the path is restored on failure too.
    path->pop_back();
    if (status) return status;
  }
  return 0;
}
