// Which state returns are printed, and which of their forms: a table on a
// form of the federal return lists entries STATE.FORM, STATE.FORM:CHILD or
// STATE.ALL (with further STATE.FORM entries naming forms left out). Block
// 4110 of the federal form set's definition names the form (text 21) and
// the table's key (text 22). Entries are upper-cased before they are
// checked; one malformed entry leaves no state to print.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/status.h"

class ztfFormBase;
class ztfFormSetBase;
class ztfTaxReturnBase;

class zrnStatePrintList {
 public:
  zrnStatePrintList(std::uint32_t ownerValue, ztfTaxReturnBase* taxReturn);
  virtual ~zrnStatePrintList() = default;

  // The state form-set names in table order (a state whose entries are
  // broken by another state's is listed again where they resume). 4
  // without a definition of the federal form set; 0 with nothing collected
  // when the library names no table or the form is absent.
  ZBS_NODISCARD zbsStatus CollectStateReturns(std::vector<std::string>* states);
  // That state's forms to print in print order for the order kind; a state
  // without entries prints nothing. 4 when a state's entries hold a second
  // ALL. Call after CollectStateReturns.
  ZBS_NODISCARD zbsStatus CollectFormsToPrint(const std::string& state, ztfFormSetBase* formSet, std::uint32_t kind,
                                              std::vector<ztfFormBase*>* forms);

  std::uint32_t GetOwnerValue() const { return m_ownerValue; }
  const std::vector<std::string>& GetEntries() const { return m_entries; }

  // STATE.FORM or STATE.FORM:CHILD of letters and digits.
  static bool IsValidEntry(const std::string& text);
  // The three parts; 4 when no point follows the first character or
  // nothing follows the point.
  ZBS_NODISCARD static zbsStatus SplitEntry(const std::string& text, std::string* first, std::string* second,
                                            std::string* third);

 protected:
  // The state form set's forms (children too) in print order.
  ZBS_NODISCARD virtual zbsStatus CollectOrderedForms(ztfFormSetBase* formSet, std::uint32_t kind,
                                                      std::vector<ztfFormBase*>* forms);

 private:
  struct Rule {
    bool matched;
    std::string entry;
  };
  void Clear() { m_entries.clear(); }
  ZBS_NODISCARD zbsStatus CollectStateNames(std::vector<std::string>* states) const;
  ZBS_NODISCARD zbsStatus BuildRules(const std::string& state, std::vector<Rule>* include,
                                     std::vector<Rule>* exclude) const;
  static bool MatchRules(zbsStatus* status, std::vector<Rule>* rules, const std::string& name,
                         const std::string& parent);

  std::uint32_t m_ownerValue;
  ztfTaxReturnBase* m_return;
  std::vector<std::string> m_entries;
};
