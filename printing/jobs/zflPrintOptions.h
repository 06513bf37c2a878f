// The options of a forms print that the printing dialogs edit in place:
// what is printed (the kind), with which extras, on which printer, in which
// order and how many copies; and the current form that "this form" prints.
#pragma once

#include <cstdint>

#include "platform/winsvc/winsvc.h"

class ztfFormBase;
class ztfFormSetBase;

namespace zflPrintKind {
inline constexpr std::uint32_t kFiling = 0;        // the return for filing, standard paper format
inline constexpr std::uint32_t kGivenForms = 1;    // a list of forms given by the caller
inline constexpr std::uint32_t kFiling1040ZI = 2;  // the return for filing in the 1040ZI format
inline constexpr std::uint32_t kRecords = 4;       // the return for the user's records
inline constexpr std::uint32_t kReserved = 5;
inline constexpr std::uint32_t kSelected = 6;     // the forms chosen in the list
inline constexpr std::uint32_t kCurrentForm = 7;  // the form the user works in
inline constexpr std::uint32_t kAllForms = 8;     // every form (the plain printing dialog)
}  // namespace zflPrintKind

// The form flag that marks a form chosen in the forms-to-print list; it
// lives only until the end of the print.
inline constexpr std::uint16_t kPrintSelectionMark = 0x0004;

struct zflPrintOptions {
  std::uint16_t supportingDetails = 1;  // forms print with their supporting details
  std::uint16_t extras = 0;             // statement-area pages and table statements
  std::uint32_t kind = zflPrintKind::kCurrentForm;
  ztfFormSetBase* formSet = nullptr;
  HGLOBAL devMode = nullptr;  // the chosen printer's settings (owned by the job)
  HGLOBAL devNames = nullptr;
  std::uint16_t printForms = 1;
  std::uint16_t frontToBack = 1;  // print order: 1 front to back, 0 back to front
  std::uint16_t skipEmptyPages = 0;
  std::uint16_t skipEmptyAreas = 1;
  std::uint16_t blankForms = 0;
  std::uint16_t copies = 1;
  ztfFormBase* currentForm = nullptr;
  std::int16_t currentFormIndex = -1;  // -1: none
  std::uint16_t recommended = 0;       // "Recommended forms, worksheets"

  // A current form exists when one is set or its index is 0 or more.
  bool HasCurrentForm() const { return currentForm != nullptr || currentFormIndex >= 0; }
};
