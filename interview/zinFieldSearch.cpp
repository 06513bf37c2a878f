/*
 * Collects the library fields that match a name, form and kind filter. Both constructors do the
 * whole search through Run, which picks the definitions and hands each to SearchDefinition;
 * callers then take copies out with GetMatch. A status that is already set makes the search do
 * nothing. Matches found before a failure stay in the list, so the status has to be checked before
 * the count is relied on.
 */
#include "interview/zinFieldSearch.h"

#include <new>

#include "formlib/zfdFormDef.h"
#include "formlib/zfdFormLibrary.h"
#include "formlib/zfdSearchEntryBlock.h"
#include "foundation/alloc.h"
#include "returnmodel/model/ztfEngine.h"

zinFieldSearch::zinFieldSearch(zbsStatus* status, const char* fieldName, const char* formName, std::int32_t kind,
                               bool includeFormName) {
  ztfEngine* engine = ztfEngine::GetEngine();
  Run(status, engine != nullptr ? engine->GetFormLibrary() : nullptr, fieldName, formName, kind, includeFormName);
}

zinFieldSearch::zinFieldSearch(zbsStatus* status, zfdFormLibrary* library, const char* fieldName,
                               const char* formName, std::int32_t kind, bool includeFormName) {
  Run(status, library, fieldName, formName, kind, includeFormName);
}

zbsStatus zinFieldSearch::GetMatch(std::size_t index, zinFieldMatch* match) const {
  // With three matches, index 2 is served and index 3 is refused. A null output turns the call
  // into a plain range check.
  if (index >= m_matches.size()) return zbs::kRange;
  if (match != nullptr) *match = m_matches[index];
  return 0;
}

void zinFieldSearch::Run(zbsStatus* status, zfdFormLibrary* library, const char* fieldName, const char* formName,
                         std::int32_t kind, bool includeFormName) {
  if (*status != 0) return;
  if (library == nullptr) {
    *status = zbs::kNotFound;
    return;
  }
  // A null field name becomes an empty one, which SearchDefinition takes as admitting every name.
  const std::string wanted = fieldName != nullptr ? fieldName : "";
  if (formName == nullptr || *formName == '\0') {
    // Only the first form set is tested here; a later null one is passed over by SearchDefinition.
    if (library->GetFormSetCount() == 0 || library->GetFormSet(0) == nullptr) {
      *status = zin::kNoFormsInLibrary;
      return;
    }
    for (std::uint16_t i = 0; i < library->GetFormSetCount() && *status == 0; ++i)
      SearchDefinition(status, library->GetFormSet(i), wanted, kind, includeFormName);
  } else {
    zfdFormDefSet* definition = library->FindForm(formName);
    if (definition == nullptr) {
      *status = zbs::kNotFound;
      return;
    }
    SearchDefinition(status, definition, wanted, kind, includeFormName);
  }
}

void zinFieldSearch::SearchDefinition(zbsStatus* status, zfdFormDefBase* definition, const std::string& fieldName,
                                      std::int32_t kind, bool includeFormName) {
  if (definition == nullptr) return;
  zfdSearchEntryBlock entry(definition);
  const std::uint16_t count = entry.GetEntryCount();
  const std::string formName = definition->GetName() != nullptr ? definition->GetName() : "";
  for (std::uint16_t n = 0; n < count && *status == 0; ++n) {
    *status = entry.Load(n);
    if (*status != 0) return;
    zbsString first;
    zbsString second;
    *status = entry.GetFirstText(first);
    if (*status == 0) *status = entry.GetSecondText(second);
    const std::string name = first.GetText() != nullptr ? first.GetText() : "";
    // All three filters must pass. Without includeFormName, an entry whose first text equals the
    // definition's own name is dropped even when that name was asked for. Kind 2 (kAnyKind) admits
    // everything, while kind 1 admits just entries of kind 1.
    const bool admitted = (fieldName.empty() || name == fieldName) && (includeFormName || name != formName) &&
                          (kind == zin::kAnyKind || entry.GetEntryKind() == kind);
    if (*status == 0 && admitted) {
      const zbsStatus grown = zbs::Try([&] {
        zinFieldSearchEntry match;
        match.m_name = name;
        match.m_definition = definition;
        match.m_text = second.GetText() != nullptr ? second.GetText() : "";
        match.m_index = n;
        match.m_kind = entry.GetEntryKind();
        match.m_first = entry.GetNumberA();
        match.m_second = entry.GetNumberB();
        m_matches.push_back(match);
      });
      // A match that cannot be kept ends the search as finding nothing.
      if (grown != zbs::kOk) *status = zbs::kNotFound;
    }
    // The one entry object is loaded anew for each index, so it is closed at the end of each pass,
    // also when reading its texts failed. That earlier failure is kept over the one from closing.
    const zbsStatus closed = entry.Close();
    if (*status == 0) *status = closed;
  }
}
