/*
 * Reads print entries from a table on a form of the return's first form set and turns them into a
 * list of states and, for one state, a list of forms. CollectStateReturns fills m_entries and
 * derives the states from it; CollectFormsToPrint sorts one state's entries into include and
 * exclude rules and tests the ordered forms against them. With m_entries still empty, no form is
 * chosen.
 */
#include "printing/jobs/zrnStatePrintList.h"

#include <cctype>

#include "formlib/status.h"
#include "formlib/zfdFormDef.h"
#include "formlib/zfdTableBlock.h"
#include "interview/zouPrintOutlineAccess.h"
#include "printing/jobs/status.h"
#include "returnmodel/model/ztfField.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormRows.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/model/ztfTaxReturn.h"

namespace {

constexpr std::uint16_t kStateTableBlock = 4110;
constexpr std::uint16_t kStateFormText = 21;
constexpr std::uint16_t kStateTableText = 22;
constexpr const char* kAll = "ALL";
// A child form of this name belongs to its parent's rule.
constexpr const char* kItemizedChild = "ITEMD";

std::string SecondPart(const std::string& entry) {
  std::string first, second, third;
  return zrnStatePrintList::SplitEntry(entry, &first, &second, &third) == 0 ? second : std::string();
}

std::string FirstPart(const std::string& entry) { return entry.substr(0, entry.find('.')); }

// The definition's name of a form; empty without one.
std::string FormName(ztfFormBase* form) {
  const zfdFormDef* definition = form != nullptr ? form->GetDefinition() : nullptr;
  return definition != nullptr ? definition->GetName() : std::string();
}

}  // namespace

zrnStatePrintList::zrnStatePrintList(std::uint32_t ownerValue, ztfTaxReturnBase* taxReturn)
    : m_ownerValue(ownerValue), m_return(taxReturn) {}

// Only the first point and the first colon after it are let through, so a second one of either
// fails the letter-or-digit test. In AB.F1:C2 the point is at 2 and the colon at 5; "AB." and
// "AB.F1:" are refused for their empty last part.
bool zrnStatePrintList::IsValidEntry(const std::string& text) {
  const std::string::size_type point = text.find('.');
  if (point == std::string::npos || point == 0 || point + 1 >= text.size()) return false;
  const std::string::size_type colon = text.find(':', point + 1);
  if (colon != std::string::npos && (colon == point + 1 || colon + 1 >= text.size())) return false;
  for (std::string::size_type i = 0; i < text.size(); ++i) {
    if (i == point || i == colon) continue;
    if (!std::isalnum(static_cast<unsigned char>(text[i]))) return false;
  }
  return true;
}

// Looser than IsValidEntry: characters are not tested, and nothing after the colon just gives an
// empty third part. AB.F1:C2 gives AB, then 5 - 2 - 1 = 2 characters, F1, then C2. On failure the
// outputs are left untouched.
zbsStatus zrnStatePrintList::SplitEntry(const std::string& text, std::string* first, std::string* second,
                                        std::string* third) {
  const std::string::size_type point = text.find('.');
  if (point == std::string::npos || point == 0 || point + 1 >= text.size()) return zfl::jobs::kBadStateEntry;
  *first = text.substr(0, point);
  const std::string::size_type colon = text.find(':', point + 1);
  *second = text.substr(point + 1, colon == std::string::npos ? std::string::npos : colon - point - 1);
  *third = colon == std::string::npos ? std::string() : text.substr(colon + 1);
  return 0;
}

zbsStatus zrnStatePrintList::CollectStateReturns(std::vector<std::string>* states) {
  states->clear();
  Clear();
  ztfFormSetBase* federal =
      m_return != nullptr && m_return->GetFormSetCount() != 0 ? m_return->GetFormSetAt(0) : nullptr;
  zfdFormDefSet* definition = federal != nullptr ? federal->GetFormDefinition() : nullptr;
  if (definition == nullptr) return zfl::jobs::kBadStateEntry;
  zbsString formName, tableKey;
  {
    zfdTextBlock texts(definition, kStateTableBlock);
    if (texts.Open() != 0) return 0;
    // A text that cannot be read counts as empty, which ends below as nothing to collect, not as
    // an error.
    if (texts.GetText(kStateFormText, formName) != 0) formName.Empty();
    if (texts.GetText(kStateTableText, tableKey) != 0) tableKey.Empty();
    (void)texts.Close();  // giving back a block only read cannot fail
  }
  if (formName.GetLength() == 0 || tableKey.GetLength() == 0) return 0;
  ztfForm* form = ztfForm::AsForm(static_cast<ztfFormSet*>(federal)->FindForm(zbsId8(formName.GetText()), 0));
  if (form == nullptr) return 0;

  // The definition stays locked while the table is looked up and its rows are counted. The status
  // is checked only after the unlock, so a failed lookup gives the lock back too.
  zbsStatus status = form->LockDefinition();
  if (status != 0) return status;
  std::uint16_t table = 0;
  ztfTableShape shape;
  status = form->FindTableByKey(zbsId8(tableKey.GetText()), &table);
  if (status == 0 && !form->GetTableShape(table, &shape)) status = zfd::kFieldNotFound;
  std::uint16_t rows = 0;
  if (status == 0) rows = form->GetRowCount(&status, table, 0);
  (void)form->UnlockDefinition();  // giving back held locks cannot fail
  if (status != 0) return status;

  bool invalid = false;
  if ((status = form->Lock()) != 0) return status;
  // Rows count from 1. Errors leave by break, not return, so that the form is still unlocked.
  for (std::uint16_t row = 1; row <= rows && status == 0; ++row) {
    ztfField* cell = form->GetField(&status, shape.first, row, false);
    if (status != 0) break;
    if (cell == nullptr) continue;
    zbsString text;
    if ((status = cell->FormatText(form, text, 3)) != 0) break;
    std::string entry = text.GetText();
    for (char& c : entry) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (entry.empty()) continue;
    // Reading goes on after a malformed entry, which is not stored; the states then stay empty
    // although the status is 0.
    if (IsValidEntry(entry))
      m_entries.push_back(entry);
    else
      invalid = true;
  }
  (void)form->Unlock();  // as above
  if (status == 0 && !m_entries.empty() && !invalid) status = CollectStateNames(states);
  return status;
}

// Lists a state at the start of each run of its entries: AB.ALL, AB.F1, CD.F2 gives AB, CD. A
// second ALL in a run begun by ALL empties the whole list, other states included, still with
// status 0.
zbsStatus zrnStatePrintList::CollectStateNames(std::vector<std::string>* states) const {
  std::string previous;
  bool groupAll = false;
  bool duplicate = false;
  for (const std::string& entry : m_entries) {
    const std::string first = FirstPart(entry);
    const bool all = SecondPart(entry) == kAll;
    if (first != previous) {
      groupAll = all;
      previous = first;
      states->push_back(first);
    } else if (groupAll && all) {
      duplicate = true;
    }
  }
  if (duplicate) states->clear();
  return 0;
}

// The state's first entry sets the mode. AB.ALL, AB.F1 makes ALL the one include rule and F1 an
// exclude rule; AB.F1, AB.F2 makes two include rules. ALL is refused anywhere but first.
zbsStatus zrnStatePrintList::BuildRules(const std::string& state, std::vector<Rule>* include,
                                        std::vector<Rule>* exclude) const {
  bool first = true;
  bool excluding = false;
  for (const std::string& entry : m_entries) {
    if (FirstPart(entry) != state) continue;
    const bool all = SecondPart(entry) == kAll;
    if (first) {
      excluding = all;
      include->push_back(Rule{all, entry});
      first = false;
      continue;
    }
    if (all) return zfl::jobs::kBadStateEntry;
    (excluding ? exclude : include)->push_back(Rule{false, entry});
  }
  return 0;
}

// For a child form, name is its parent's name and parent is its own, in the order an entry gives
// them: AB.F1:C2 matches name F1 with parent C2.
bool zrnStatePrintList::MatchRules(zbsStatus* status, std::vector<Rule>* rules, const std::string& name,
                                   const std::string& parent) {
  for (Rule& rule : *rules) {
    if (*status != 0) return false;
    std::string first, second, third;
    if ((*status = SplitEntry(rule.entry, &first, &second, &third)) != 0) return false;
    if (second == name && third == parent) {
      rule.matched = true;
      return true;
    }
    // An ITEMD child needs no entry of its own: under F1 it goes with AB.F1, and under F1's child
    // C2, where name is C2, with AB.F1:C2.
    if (parent == kItemizedChild && ((second == name && third.empty()) || third == name)) return true;
  }
  return false;
}

zbsStatus zrnStatePrintList::CollectOrderedForms(ztfFormSetBase* formSet, std::uint32_t kind,
                                                 std::vector<ztfFormBase*>* forms) {
  zbsStatus status = 0;
  zouPrintOutlineAccess order;
  return order.RunPass(&status, formSet, forms, kind, true);
}

zbsStatus zrnStatePrintList::CollectFormsToPrint(const std::string& state, ztfFormSetBase* formSet, std::uint32_t kind,
                                                 std::vector<ztfFormBase*>* forms) {
  forms->clear();
  std::vector<Rule> include, exclude;
  zbsStatus status = BuildRules(state, &include, &exclude);
  if (status != 0 || include.empty()) return status;
  const bool all = SecondPart(include.front().entry) == kAll;
  std::vector<ztfFormBase*> ordered;
  if ((status = CollectOrderedForms(formSet, kind, &ordered)) != 0) return status;
  for (ztfFormBase* form : ordered) {
    // A child form is named by its parent's name and its own.
    std::string name = FormName(form), parent;
    if (form->GetParent() != nullptr) {
      parent = name;
      name = FormName(form->GetParent());
    }
    // After ALL a form prints unless a rule names it. Excluding AB.F1 drops F1 and its ITEMD
    // children, but its child C2 still prints unless AB.F1:C2 is listed too.
    bool print;
    if (all)
      print = exclude.empty() || !MatchRules(&status, &exclude, name, parent);
    else
      print = MatchRules(&status, &include, name, parent);
    // A failed MatchRules returns false, which the ALL case turns into print, so the status must
    // be checked before the form is added.
    if (status != 0) break;
    if (print) forms->push_back(form);
  }
  return status;
}
