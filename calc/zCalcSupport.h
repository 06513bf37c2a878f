// What the built-in operations of the formula machine use outside the
// formula: form paths resolved against the path keys of the current form
// set, field values and sums, value conversion into a field's type, review
// checks with their diagnostics, the overflow report, and lookup tables.
// Every operation works on the form the queue is calculating.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "calc/status.h"
#include "calc/zCalcFormulaMachine.h"
#include "foundation/status.h"

class zfdFormDef;
class zfdValueCell;
class ztfForm;
class ztfFormBase;

namespace zcalc {
inline constexpr std::uint16_t kFirstTable = 14000;
inline constexpr std::size_t kCachedReferences = 3;
inline constexpr std::uint16_t kCachedPathLevels = 10;
}  // namespace zcalc

// A node's run stores nothing once memory ran out in it: a built-in that
// took "no memory" for "no value" would otherwise store a wrong figure.
// BeginNodeRun marks the start of a run; RunLostMemory tells whether an
// allocation has failed since.
void zCalcBeginNodeRun();
bool zCalcRunLostMemory();

// Forgets the resolved paths kept for the current node (unlocking their
// forms' definitions).
void zCalcClearReferenceCache();
// As zCalcResolvePath, through the cache of the last three paths resolved
// from the current form.
ztfForm* zCalcResolvePathCached(std::uint16_t mode, const zCalcPathElement* path, std::uint16_t length,
                                std::uint16_t attribute);
// How many lookups the cache has answered (for tests).
std::uint32_t zCalcReferenceCacheHits();

// The form the path names from the current form (mode 0 exact, 1 any copy
// of the last form); null for an unresolvable path.
ztfForm* zCalcResolvePath(std::uint16_t mode, const zCalcPathElement* path, std::uint16_t length,
                          std::uint16_t attribute);
// The path merged with the current form's path key; false for no path, and
// false with *status kNoMemory when memory runs out.
bool zCalcMergePath(zbsStatus* status, const std::vector<zCalcPathElement>& current, const zCalcPathElement* path,
                    std::uint16_t length, std::uint16_t attribute, std::vector<zCalcPathElement>* merged);

// A new value of `type` made from the source (value conversion of stores
// and arguments); null for a missing source.
ZBS_NODISCARD zbsStatus zCalcConvertValue(const zfdValueCell* source, std::uint8_t type, zfdValueCell** out);

// Records a diagnostic of the current item and form (flag 128 on the
// field's entry); 1011 from the list is dropped and forbids stopping.
ZBS_NODISCARD zbsStatus zCalcAddDiagnostic(std::uint16_t field, std::uint16_t row, std::uint16_t code,
                                           const std::string& text);
// Runs review check `kind` on the field; *result is the check's truth.
ZBS_NODISCARD zbsStatus zCalcReviewCheck(std::uint16_t field, std::uint16_t row, std::uint16_t kind,
                                         const zfdValueCell* a, const zfdValueCell* b, std::uint16_t* result);
// A number beyond its type's largest magnitude becomes that magnitude with
// the error mark, and diagnostic 34 is recorded.
ZBS_NODISCARD zbsStatus zCalcReportOverflow(std::uint16_t field, std::uint16_t row, zfdValueCell* value);
// The diagnostic code of a value-library status; 0 for none.
std::uint16_t zCalcDiagnosticCode(zbsStatus status);

// The sum of the field over rows first..last of the form; null when no row
// holds a value.
ZBS_NODISCARD zbsStatus zCalcSumFieldRows(ztfFormBase* form, std::uint16_t field, std::int32_t first, std::int32_t last,
                                          zfdValueCell** result);

// The value read as a decimal and rounded to a whole number, halves away
// from zero; nothing is done when the status is already set.
std::int32_t zCalcRoundToWhole(zbsStatus* status, const zfdValueCell* value);

// A numeric lookup table: block 14000 + n of a definition.
class zCalcLookupTable {
 public:
  ZBS_NODISCARD zbsStatus Open(zfdFormDef* definition, std::uint16_t table);
  std::uint8_t GetKeyType() const { return m_keyType; }
  std::uint8_t GetResultType() const { return m_resultType; }
  // Linear interpolation between the rows around the key, rounded half up;
  // false when the key lies outside the table.
  bool Lookup(std::int32_t key, std::int32_t* result) const;

 private:
  std::vector<std::pair<std::int32_t, std::int32_t>> m_rows;
  std::uint8_t m_keyType = 0;
  std::uint8_t m_resultType = 0;
};
