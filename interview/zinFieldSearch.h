// zinFieldSearch: the fields of the compiled form library that carry a name,
// in one named form-set definition or in all of them, from the definitions'
// field-search entries (block 3200). The search keeps its matches as
// zinFieldSearchEntry records; zinFieldMatch is the copy of one match a
// caller takes out. A search over all forms makes many matches at once and
// frees them together: they live side by side in one vector.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "interview/status.h"
#include "foundation/zbsObject.h"

class zfdFormDefBase;
class zfdFormLibrary;

namespace zin {
// Kind filter that admits every kind.
inline constexpr std::int32_t kAnyKind = 2;
}  // namespace zin

class zinFieldSearchEntry : public zbsObject {
 public:
  zinFieldSearchEntry() = default;
  zinFieldSearchEntry(const zinFieldSearchEntry&) = default;
  zinFieldSearchEntry& operator=(const zinFieldSearchEntry&) = default;

  std::uint16_t GetIndex() const { return m_index; }
  const std::string& GetFieldName() const { return m_name; }
  zfdFormDefBase* GetDefinition() const { return m_definition; }
  const std::string& GetText() const { return m_text; }
  std::uint32_t GetFirstNumber() const { return m_first; }
  std::int32_t GetKind() const { return m_kind; }
  std::uint16_t GetSecondNumber() const { return m_second; }

 private:
  friend class zinFieldSearch;
  std::string m_name;
  zfdFormDefBase* m_definition = nullptr;
  std::string m_text;
  std::uint32_t m_first = 0;
  std::int32_t m_kind = 0;
  std::uint16_t m_index = 0;
  std::uint16_t m_second = 0;
};

// The copy of one match that a caller takes out of a search.
class zinFieldMatch : public zinFieldSearchEntry {
 public:
  zinFieldMatch() = default;
  zinFieldMatch& operator=(const zinFieldSearchEntry& match) {
    zinFieldSearchEntry::operator=(match);
    return *this;
  }
};

class zinFieldSearch : public zbsObject {
 public:
  // Searches the library of the running forms engine (103 without one).
  zinFieldSearch(zbsStatus* status, const char* fieldName, const char* formName, std::int32_t kind,
                 bool includeFormName);
  // Searches the given library.
  zinFieldSearch(zbsStatus* status, zfdFormLibrary* library, const char* fieldName, const char* formName,
                 std::int32_t kind, bool includeFormName);

  std::size_t GetCount() const { return m_matches.size(); }
  // 5 when the index is not below the count (the output is left alone).
  ZBS_NODISCARD zbsStatus GetMatch(std::size_t index, zinFieldMatch* match) const;

 private:
  void Run(zbsStatus* status, zfdFormLibrary* library, const char* fieldName, const char* formName,
           std::int32_t kind, bool includeFormName);
  void SearchDefinition(zbsStatus* status, zfdFormDefBase* definition, const std::string& fieldName,
                        std::int32_t kind, bool includeFormName);

  std::vector<zinFieldSearchEntry> m_matches;
};
