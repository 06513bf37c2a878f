/*
 * Supports the calculation of form fields: it finds the form a path leads to, converts, sums,
 * rounds and looks up values, and runs review checks that end in diagnostics. Most of the work
 * takes its context from the zCalcQueue instance, namely the current form, form pass, form-set
 * state, item and diagnostics sink. Path lookups go through a small cache whose entries hold
 * definition locks until they are evicted or zCalcClearReferenceCache runs. Failures travel as
 * status values, and cells handed out through an out parameter belong to the caller.
 */
#include "calc/zCalcSupport.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <new>

#include "calc/status.h"
#include "calc/valuelib.h"
#include "calc/zCalcFormPass.h"
#include "calc/zCalcFormSetState.h"
#include "calc/zCalcListener.h"
#include "calc/zCalcQueue.h"
#include "formlib/status.h"
#include "formlib/zfdCalcItemBlocks.h"
#include "formlib/zfdFormDef.h"
#include "formlib/zfdInputMask.h"
#include "formlib/zfdValueCell.h"
#include "foundation/alloc.h"
#include "foundation/zbsDecimal.h"
#include "foundation/zbsString.h"
#include "returnmodel/model/ztfField.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/text/ztfItemResolver.h"

namespace {

// A missing value, or one that does not convert, is not zero. The scale does not matter, since a
// mantissa of 0 is zero at any scale.
bool IsZero(const zfdValueCell* value) {
  zbsDecimal decimal;
  return value != nullptr && value->GetAsDecimal(decimal) == 0 && decimal.GetMantissa() == 0;
}

// A comparison that fails leaves its reason in status, so callers that chain several of these look
// at status once at the end.
bool Holds(zbsStatus* status, int code, const zfdValueCell* left, const zfdValueCell* right) {
  return CompareValues(status, code, left, right) != 0;
}

}  // namespace

namespace {

// The paths resolved for the node being calculated, most recently used
// first. A held entry keeps its form's definition locked.
struct CachedReference {
  // The form that was current when the path was resolved. It is part of the key because the same
  // relative path can lead elsewhere from another form.
  ztfFormBase* source = nullptr;
  std::uint16_t length = 0;
  zCalcPathElement path[zcalc::kCachedPathLevels] = {};
  std::uint16_t attribute = 0;
  std::uint16_t mode = 0;
  // Null marks a free entry; Evict relies on that.
  ztfForm* form = nullptr;
  // Whether LockDefinition succeeded; an entry can be in use without holding a lock.
  bool held = false;
};
CachedReference s_cache[zcalc::kCachedReferences];
std::uint32_t s_cacheHits = 0;
// Lets zCalcClearReferenceCache return at once when nothing was added since the last clearing.
bool s_cacheUsed = false;

void Evict(CachedReference& entry) {
  if (entry.form == nullptr) return;
  if (entry.held) (void)entry.form->UnlockDefinition();  // the lock taken above is held, so its release succeeds
  entry = CachedReference();
}

}  // namespace

namespace {
// The failure count at the last zCalcBeginNodeRun, the base for zCalcRunLostMemory.
std::uint32_t s_failuresAtRunStart = 0;
}  // namespace

void zCalcBeginNodeRun() { s_failuresAtRunStart = zbs::AllocationFailures(); }

// Compares counts instead of collecting statuses, so it also notices a failure whose status was
// dropped on the way. With 4 at the start of the run and 5 now, the answer is true.
bool zCalcRunLostMemory() { return zbs::AllocationFailures() != s_failuresAtRunStart; }

// Gives back the definition locks of all entries; until then a cached form's definition stays
// locked. The hit counter is not reset.
void zCalcClearReferenceCache() {
  if (!s_cacheUsed) return;
  for (CachedReference& entry : s_cache) Evict(entry);
  s_cacheUsed = false;
}

std::uint32_t zCalcReferenceCacheHits() { return s_cacheHits; }

// Gives the same answer as zCalcResolvePath but remembers forms that were found. The key is the
// current form, path, attribute and mode; the form pass and form-set state that the lookup also
// reads are not in it, so entries are meant for a stretch in which those stay the same.
ztfForm* zCalcResolvePathCached(std::uint16_t mode, const zCalcPathElement* path, std::uint16_t length,
                                std::uint16_t attribute) {
  zCalcQueue* queue = zCalcQueue::GetInstance();
  ztfFormBase* source = queue != nullptr ? queue->GetCurrentForm() : nullptr;
  // Without a current form there is no key, and a longer path would not fit the entry's array, so
  // both go straight to the lookup.
  if (source == nullptr || length == 0 || length > zcalc::kCachedPathLevels) {
    return zCalcResolvePath(mode, path, length, attribute);
  }
  for (std::size_t i = 0; i < zcalc::kCachedReferences; ++i) {
    CachedReference& entry = s_cache[i];
    if (entry.source != source || entry.length != length || entry.attribute != attribute || entry.mode != mode ||
        std::memcmp(entry.path, path, sizeof(zCalcPathElement) * length) != 0) {
      continue;
    }
    ++s_cacheHits;
    // Copied out because the shift below overwrites its place. For a hit at index 2, entries 0 and
    // 1 move to 1 and 2 and the hit goes to 0. Its lock moves along with it, so nothing is locked
    // again.
    const CachedReference hit = entry;
    for (std::size_t k = i; k > 0; --k) s_cache[k] = s_cache[k - 1];
    s_cache[0] = hit;
    return hit.form;
  }
  ztfForm* form = zCalcResolvePath(mode, path, length, attribute);
  // A path that leads nowhere is not remembered and is looked up again next time.
  if (form == nullptr) return nullptr;
  // The oldest entry must give back its lock before the shift overwrites it.
  Evict(s_cache[zcalc::kCachedReferences - 1]);
  for (std::size_t k = zcalc::kCachedReferences - 1; k > 0; --k) s_cache[k] = s_cache[k - 1];
  CachedReference added;
  added.source = source;
  added.length = length;
  std::memcpy(added.path, path, sizeof(zCalcPathElement) * length);
  added.attribute = attribute;
  added.mode = mode;
  added.form = form;
  // If the lock cannot be had, the entry is cached all the same, and Evict then skips the unlock.
  added.held = form->LockDefinition() == 0;
  s_cache[0] = added;
  s_cacheUsed = true;
  return form;
}

// Joins a relative path to the current one. With current A, B, C and path B, D, an attribute other
// than 0, 1 or 2 gives A, B, D, and a path X gives A, B, C, X. With attribute 1 or 2 matching
// starts at the top, so B, D stays B, D. False with a status of 0 means there was no path; false
// with another status means no memory.
bool zCalcMergePath(zbsStatus* status, const std::vector<zCalcPathElement>& current, const zCalcPathElement* path,
                    std::uint16_t length, std::uint16_t attribute, std::vector<zCalcPathElement>* merged) {
  merged->clear();
  if (attribute == 0 || length == 0) return false;
  // The merged path holds at most the whole key and the whole path: with
  // room for both nothing below allocates.
  if ((*status = zbs::Try([&] { merged->reserve(current.size() + length); })) != 0) return false;
  std::size_t anchor = 0;
  if (attribute != 1 && attribute != 2) {
    // Past the end until a match is found, so a path whose first name is not in the current one is
    // appended to all of it.
    anchor = current.size();
    for (std::size_t i = 0; i < current.size(); ++i) {
      if (std::memcmp(current[i].name, path[0].name, 8) == 0) {
        // The first matching level from the top wins when a name occurs more than once.
        anchor = i;
        break;
      }
    }
  }
  for (std::size_t i = 0; i < anchor; ++i) merged->push_back(current[i]);
  std::size_t level = anchor;
  std::uint16_t element = 0;
  // Walks the part both paths have in common. At the first difference the rest of the current path
  // is dropped and the given path takes over.
  while (level < current.size() && element < length && std::memcmp(current[level].name, path[element].name, 8) == 0) {
    zCalcPathElement copy = current[level];
    // A copy number of 0 in the path means the copy we are in. With copy 2 current, a path element
    // with 0 gives 2 and one with 3 gives 3.
    if (path[element].copy != 0) copy.copy = path[element].copy;
    merged->push_back(copy);
    ++level;
    ++element;
  }
  for (; element < length; ++element) merged->push_back(path[element]);
  return true;
}

// Null covers every way of not finding a form, including too little memory for the merged path, so
// the caller cannot tell these apart here.
ztfForm* zCalcResolvePath(std::uint16_t mode, const zCalcPathElement* path, std::uint16_t length,
                          std::uint16_t attribute) {
  zCalcQueue* queue = zCalcQueue::GetInstance();
  if (queue == nullptr || queue->GetCurrentFormPass() == nullptr || queue->GetCurrentFormSetState() == nullptr) {
    return nullptr;
  }
  std::vector<zCalcPathElement> merged;
  zbsStatus status = 0;
  if (!zCalcMergePath(&status, queue->GetCurrentFormPass()->GetPathKey(), path, length, attribute, &merged)) {
    return nullptr;  // no path, or no memory for it: nothing resolves
  }
  const zCalcFormPass* pass = queue->GetCurrentFormSetState()->FindByKey(merged, mode);
  return pass != nullptr ? ztfForm::AsForm(pass->GetForm()) : nullptr;
}

ZBS_NODISCARD zbsStatus zCalcConvertValue(const zfdValueCell* source, std::uint8_t type, zfdValueCell** out) {
  *out = nullptr;
  // No value converts to no value: status 0 with a null result, which callers must expect.
  if (source == nullptr) return 0;
  if (HasTextValue(source) && (type == zfd::kTypeText || type == zfd::kTypeSsn || type == zfd::kTypeEin)) {
    // A text kept as text: the whole cell with its flags, under the new type.
    zfdValueCell* copy = CopyValue(source);
    if (copy == nullptr) return zbs::kNoMemory;
    // Changes the type and nothing else, so the text is not parsed or checked against the new
    // type.
    copy->SetType(type);
    *out = copy;
    return 0;
  }
  zbsStatus status = 0;
  zfdValueCell* cell = NewEmptyValue(&status);
  if (cell == nullptr) return status != 0 ? status : zbs::kNoMemory;
  cell->Init(type, 0, 0);
  zbsString text;
  if (HasTextValue(source)) {
    // Another type from a text goes through the text as shown.
    status = source->Format(text, 3);
    if (status == 0) status = cell->ParseText(type, text, zfd::kDefaultHeap);
  } else {
    // Other sources go through a decimal. A whole number 1234 is then parsed as the text "1234" in
    // the target type, while a source with another number type is set from the decimal itself.
    zbsDecimal number;
    status = source->GetAsDecimal(number);
    if (status == 0 && source->GetType() == zfd::kTypeInteger) {
      // A whole number is read in the target type as its digits.
      const zbsString digits(&status, number.GetMantissa());
      if (status == 0) status = cell->ParseText(type, digits, zfd::kDefaultHeap);
    } else if (status == 0) {
      status = cell->SetFromDecimal(type, number, zfd::kDefaultHeap);
      if (status == zfd::kValueTooLarge) {
        // Beyond the type's range: the largest payload of the value's sign.
        const bool negative = number.GetMantissa() < 0;
        cell->Init(type,
                   static_cast<std::uint32_t>(negative ? zbsDecimal::kNegativeOverflow : zbsDecimal::kPositiveOverflow),
                   0);
        // The cap replaces the failure, so the caller gets a cell and status 0;
        // zCalcReportOverflow recognises extreme payloads later.
        status = 0;
      }
    }
  }
  if (status != 0) {
    FreeValue(cell);
    return status;
  }
  // Of the source's flags the estimate mark alone survives a real conversion; the text copy above
  // keeps them all.
  if ((source->GetFlags() & zfd::kFlagEstimate) != 0) cell->AddFlags(zfd::kFlagEstimate);
  *out = cell;
  return 0;
}

// Maps a status to the number of its message. The result 0 means that the status has none, and the
// review kinds 24 to 27 take it as a pass.
std::uint16_t zCalcDiagnosticCode(zbsStatus status) {
  switch (status) {
    case zbs::kBadDate: return 30;
    case zfd::kValueTooLarge: return 1;
    case ztf::kLongerThanField: return 29;
    case zfd::kBadNumberText: return 16;  // "is not a valid entry"
    case ztf::kBelowMinimum:
    case ztf::kAboveMaximum: return 31;
    case ztf::kEstimateOverride: return 32;
    case ztf::kEstimate: return 33;
    case zcalc::kValueRefused: return 28;
    case zcalc::kValueOverflow: return 34;
    default: return 0;
  }
}

ZBS_NODISCARD zbsStatus zCalcAddDiagnostic(std::uint16_t field, std::uint16_t row, std::uint16_t code,
                                           const std::string& text) {
  zCalcQueue* queue = zCalcQueue::GetInstance();
  // Without a queue there is nowhere to report to, which is not treated as an error. The same
  // holds below for a missing sink, though by then the entry has been marked.
  if (queue == nullptr) return 0;
  ztfForm* form = ztfForm::AsForm(queue->GetCurrentForm());
  if (form != nullptr) {
    zbsStatus st = 0;
    if (form->GetField(&st, field, row, true) != nullptr) {
      // the error mark is advisory; the diagnostic itself is recorded.
      (void)form->SetEntryFlags(field, row, 0, zfd::kFlagError, 0, zfd::kFlagError, queue->GetListener());
    }
  }
  zCalcDiagnosticsSink* sink = queue->GetDiagnostics();
  if (sink == nullptr) return 0;
  zCalcDiagnostic diagnostic;
  diagnostic.item = queue->GetCurrentItem();
  diagnostic.form = queue->GetCurrentForm();
  diagnostic.field = field;
  diagnostic.row = row;
  diagnostic.code = code;
  // Copying the text can run out of memory; Try turns that into a status.
  if (zbs::Try([&] { diagnostic.text = text; }) != zbs::kOk) {
    return zbs::kNoMemory;
  }
  const zbsStatus status = sink->Add(diagnostic);
  // The sink dealt with the message itself, so this becomes success, with the queue's no-stop
  // setting switched on.
  if (status == ztf::kAlertTookIt) {
    zCalcQueue::SetNodeNoStop(1);
    return 0;
  }
  return status;
}

namespace {

// Product texts that review checks 14 and 15 accept in place of a number or
// a date.
constexpr std::uint16_t kNumberWords[] = {1903, 1904};
constexpr std::uint16_t kDateWords[] = {1905, 1906};

// Whether the value's text, trimmed, equals one of the installed product
// module's texts (ignoring case); a text the module lacks matches nothing.
template <std::size_t N>
bool IsProductWord(const zfdValueCell* value, const std::uint16_t (&ids)[N]) {
  zbsString text;
  if (value == nullptr || value->Format(text, 3) != 0) return false;
  // Blank text matches no word, so an entry of spaces is not accepted as one.
  if (text.TrimLeft() != 0 || text.TrimRight() != 0 || text.GetLength() == 0) return false;
  for (const std::uint16_t id : ids) {
    zbsString word;
    // The first word that cannot be loaded ends the search; later ids are not tried.
    if (ztfLoadProductString(id, word) != 0) return false;
    if (word.TrimLeft() != 0 || word.TrimRight() != 0) return false;
    if (word.GetLength() != 0 && text.CompareNoCase(word) == 0) return true;
  }
  return false;
}

}  // namespace

// Runs one numbered check on the entry at field and row, with a and b as operands. The result is 1
// for passed and 0 for failed, and a failure with a code is also reported as a diagnostic. It is
// set to 1 at the start, so a check that is skipped or ends in an error status leaves 1.
ZBS_NODISCARD zbsStatus zCalcReviewCheck(std::uint16_t field, std::uint16_t row, std::uint16_t kind,
                                         const zfdValueCell* a, const zfdValueCell* b, std::uint16_t* result) {
  *result = 1;
  zCalcQueue* queue = zCalcQueue::GetInstance();
  ztfForm* form = queue != nullptr ? ztfForm::AsForm(queue->GetCurrentForm()) : nullptr;
  if (form == nullptr) return zcalc::kNoCurrentForm;
  zbsStatus status = 0;
  zfdValueCell* s = nullptr;
  if (ztfField* entry = form->GetField(&status, field, row, false)) s = CopyValue(&entry->GetValue());
  // A missing entry is an ordinary case, shown by a null s, so the status of the lookup is
  // dropped.
  status = 0;
  // These kinds run without an entry: 1 and 2 test for its presence, 23 looks at another field,
  // and 24 to 27 work on a and b.
  const bool alwaysRun = kind == 1 || kind == 2 || (kind >= 23 && kind <= 27);
  const bool usesA = kind >= 3 && kind != 10 && kind != 14 && kind != 15 && kind != 18 && kind != 23;
  const bool usesB =
      kind == 9 || kind == 11 || kind == 12 || kind == 16 || kind == 17 || kind == 22 || (kind >= 24 && kind <= 27);
  bool passes = true;
  std::uint16_t code = 0;
  // A check that lacks something to compare counts as passed. Kinds from 24 on go ahead with
  // missing operands and pass them to CombineValues as they are.
  if ((!alwaysRun && s == nullptr) || (usesA && a == nullptr && kind < 24) || (usesB && b == nullptr && kind < 24)) {
    FreeValue(s);
    return 0;
  }
  switch (kind) {
    case 1:
      passes = s != nullptr;
      code = 27;
      break;
    case 2:
      passes = s == nullptr;
      code = 2;
      break;
    case 3:
      passes = Holds(&status, zcalc::kGreater, s, a);
      // The message depends on the bound: comparing with zero has its own code, here 6 instead of
      // 8. Kinds 4 to 6 choose in the same way.
      code = IsZero(a) ? 6 : 8;
      break;
    case 4:
      passes = Holds(&status, zcalc::kLess, s, a);
      code = IsZero(a) ? 5 : 9;
      break;
    case 5:
      passes = Holds(&status, zcalc::kGreaterEqual, s, a);
      code = IsZero(a) ? 4 : 8;
      break;
    case 6:
      passes = Holds(&status, zcalc::kLessEqual, s, a);
      code = IsZero(a) ? 7 : 9;
      break;
    case 7:
      passes = Holds(&status, zcalc::kEqual, s, a);
      code = 10;
      break;
    case 8:
      passes = Holds(&status, zcalc::kNotEqual, s, a);
      code = 10;
      break;
    case 9:
    case 16:
    case 17: {
      // The bounds may come in either order. With a = 10 and b = 5, low is 5 and high is 10, and
      // both ends are allowed.
      const bool aLower = Holds(&status, zcalc::kLessEqual, a, b);
      const zfdValueCell* low = aLower ? a : b;
      const zfdValueCell* high = aLower ? b : a;
      passes = Holds(&status, zcalc::kGreaterEqual, s, low) && Holds(&status, zcalc::kLessEqual, s, high);
      code = kind == 9 ? 13 : (kind == 16 ? 20 : 21);
      break;
    }
    case 10:
      passes = Holds(&status, zcalc::kValidDate, s, nullptr);
      code = 12;
      break;
    case 11:
    case 12: {
      // When a is greater than b, both kinds fail with code 14 before any span is worked out.
      if (Holds(&status, zcalc::kGreater, a, b)) {
        passes = false;
        code = 14;
        break;
      }
      // The span is counted from a plus 1 to b. A result of 0 passes kind 11 and fails kind 12; a
      // result of 1 does the reverse. Failures in between collect in status, which is checked
      // after the switch.
      zfdValueCell* one = NewValue(&status, 1, zfd::kTypeInteger);
      zfdValueCell* next = CombineValues(&status, zcalc::kAdd, a, one);
      zfdValueCell* years = ApplyDateFunction(&status, zcalc::kYearsBetween, next, b);
      zfdValueCell* zero = NewValue(&status, 0, zfd::kTypeInteger);
      const bool positive = Holds(&status, zcalc::kGreater, years, zero);
      passes = kind == 11 ? !positive : positive;
      code = kind == 11 ? 15 : 16;
      FreeValue(one);
      FreeValue(next);
      FreeValue(years);
      FreeValue(zero);
      break;
    }
    case 13:
      // The same comparison as kind 6, but with one code whatever the bound is.
      passes = Holds(&status, zcalc::kLessEqual, s, a);
      code = 17;
      break;
    case 14: {
      zbsString text;
      status = s->Format(text, 3);
      const char* chars = text.GetText();
      bool digits = true;
      bool digitsButSeparators = true;
      for (std::size_t i = 0; chars[i] != 0; ++i) {
        const bool digit = std::isdigit(static_cast<unsigned char>(chars[i])) != 0;
        digits = digits && digit;
        // Indexes 3 and 6 may hold any character, so "123-45-67" passes and "12-345" does not,
        // because its dash is at index 2.
        digitsButSeparators = digitsButSeparators && (digit || i == 3 || i == 6);
      }
      passes = digits || digitsButSeparators;
      // An identifying number laid out in one of the two number masks.
      for (int mask = 0; mask <= 1 && !passes && status == 0; ++mask) {
        // Tried when the plain digit tests have failed; the first mask that matches ends the loop.
        const zfdInputMask layout(&status, mask);
        passes = layout.Match(&status, chars, true) != 0;
      }
      // The product's words for a number applied for or not needed.
      passes = passes || IsProductWord(s, kNumberWords);
      code = 18;
      break;
    }
    case 15:
      // A valid date, or the product's words for a date not known.
      passes = Holds(&status, zcalc::kValidDate, s, nullptr) || IsProductWord(s, kDateWords);
      code = 19;
      break;
    case 18: {
      zfdValueCell* zero = NewValue(&status, 0, zfd::kTypeInteger);
      zfdValueCell* hundred = NewValue(&status, 100, zfd::kTypeInteger);
      // Both ends count, so 0 and 100 pass.
      passes = Holds(&status, zcalc::kGreaterEqual, s, zero) && Holds(&status, zcalc::kLessEqual, s, hundred);
      FreeValue(zero);
      FreeValue(hundred);
      code = 22;
      break;
    }
    case 19:
    case 20:
    case 21:
      passes = Holds(&status, zcalc::kNotEqual, s, a);
      // Three kinds share one test and differ in their message: 19 gives 23, 20 gives 24 and 21
      // gives 25.
      code = static_cast<std::uint16_t>(23 + (kind - 19));
      break;
    case 22: {
      // Passes while s exceeds a by at most b. With a = 10 and b = 3, an s of 12 passes with a
      // difference of 2, and 14 fails with 4.
      zfdValueCell* difference = CombineValues(&status, zcalc::kSubtract, s, a);
      passes = Holds(&status, zcalc::kGreaterEqual, b, difference);
      FreeValue(difference);
      code = 26;
      break;
    }
    case 23: {
      // Kept apart from status, so a form without this field passes instead of ending the check
      // with an error.
      zbsStatus st = 0;
      const std::uint16_t por = form->FindFieldNumber(zbsId8("__POR__"), &st);
      // Looks at row 0 whatever row the check was called for.
      passes = por == 0 || form->GetField(&st, por, 0, false) == nullptr;
      code = 35;
      break;
    }
    case 24:
    case 25:
    case 26:
    case 27: {
      zbsStatus combined = 0;
      // Kind minus 23 picks the operation, 1 to 4. The combined value is thrown away, since what
      // counts is whether working it out ended in a status that has a diagnostic code. The
      // separate status turns that into a failed check instead of an error returned to the caller.
      zfdValueCell* value = CombineValues(&combined, kind - 23, a, b);
      FreeValue(value);
      code = zCalcDiagnosticCode(combined);
      passes = code == 0;
      break;
    }
    default: break;
  }
  FreeValue(s);
  // An error in the check itself is returned without a diagnostic and with the result still 1.
  if (status != 0) return status;
  *result = passes ? 1 : 0;
  // The result is already 0 here, so it stands even if recording the diagnostic fails.
  if (!passes && code != 0) status = zCalcAddDiagnostic(field, row, code, std::string());
  return status;
}

// Replaces an amount beyond its limit by a capped one in the caller's own cell, marks it as an
// error and reports code 34. Values of other types and amounts within the limit are left alone.
ZBS_NODISCARD zbsStatus zCalcReportOverflow(std::uint16_t field, std::uint16_t row, zfdValueCell* value) {
  if (value == nullptr) return 0;
  const std::uint8_t type = value->GetType();
  if (type < zfd::kTypeInteger || type > zfd::kTypeDecimal8) return 0;
  const auto payload = static_cast<std::int32_t>(value->GetPayload());
  std::int32_t limit = 0;
  const std::uint16_t scale = ScaleOfValueType(type);
  // The two markers are 2147483647 and -2147483647, the same distance from zero on either side.
  // They are tested first, so CheckValueLimit is not asked about them.
  const bool overflow = payload == 0x7FFFFFFF || payload == static_cast<std::int32_t>(0x80000001u);
  if (!overflow && CheckValueLimit(type, payload, scale, &limit) == 0) return 0;
  // A marker carries its own sign; otherwise the sign comes from the limit that was exceeded.
  const bool negative = overflow ? payload < 0 : limit < 0;
  zbsDecimal capped(negative ? -999999999 : 999999999, 0);
  (void)value->SetDecimal(type, capped, value->GetFlags());  // a capped amount always fits its number type
  value->AddFlags(zfd::kFlagError);
  const zbsStatus status = zCalcAddDiagnostic(field, row, 34, std::string());
  zCalcQueue* queue = zCalcQueue::GetInstance();
  // With no item being calculated, the sink is also told that entries changed.
  if (queue != nullptr && queue->GetCurrentItem() == 0 && queue->GetDiagnostics() != nullptr) {
    queue->GetDiagnostics()->EntriesChanged();
  }
  return status;
}

// Adds up the rows from first to last, both included. If none of them has an entry, the result is
// null with status 0. Otherwise the caller owns the sum.
ZBS_NODISCARD zbsStatus zCalcSumFieldRows(ztfFormBase* form, std::uint16_t field, std::int32_t first, std::int32_t last,
                                          zfdValueCell** result) {
  *result = nullptr;
  if (form == nullptr) return zcalc::kNoCurrentForm;
  zbsStatus status = form->Lock();
  if (status != 0) return status;
  zfdValueCell* sum = nullptr;
  // The counter is wider than a row number, so the loop can step past 65535 and stop. A negative
  // first starts at 0, and a larger last is cut off at 65535.
  for (std::int32_t row = first < 0 ? 0 : first; row <= last && row <= 0xFFFF; ++row) {
    ztfField* entry = form->GetField(&status, field, static_cast<std::uint16_t>(row), false);
    // A row without an entry is skipped, so its lookup status must not end the sum.
    status = 0;
    if (entry == nullptr) continue;
    zfdValueCell* next = CombineValues(&status, zcalc::kAdd, sum, &entry->GetValue());
    // CombineValues gives a new cell each time, so the previous partial sum is freed in every
    // round.
    FreeValue(sum);
    sum = next;
    if (status == 0 && sum == nullptr) status = zbs::kNoMemory;
    if (status != 0) break;
  }
  (void)form->Unlock();  // giving back the lock taken above cannot fail
  // Checked after the unlock, so a failed sum does not leave the form locked.
  if (status != 0) {
    FreeValue(sum);
    return status;
  }
  *result = sum;
  return 0;
}

// Rounds halves away from zero: mantissa 25 with scale 1 gives 3, 24 gives 2 and -25 gives -3. A
// status already set, a missing value or a failed conversion gives 0.
std::int32_t zCalcRoundToWhole(zbsStatus* status, const zfdValueCell* value) {
  if (*status != 0 || value == nullptr) return 0;
  zbsDecimal decimal;
  if ((*status = value->GetAsDecimal(decimal)) != 0) return 0;
  std::int64_t mantissa = decimal.GetMantissa();
  std::int64_t divisor = 1;
  // Stops at 10 to the 18th, the largest power of ten that a signed 64-bit number holds.
  for (std::uint16_t i = 0; i < decimal.GetScale() && i < 18; ++i) divisor *= 10;
  const std::int64_t whole = mantissa / divisor;
  const std::int64_t rest = mantissa % divisor;
  const bool up = 2 * (rest < 0 ? -rest : rest) >= divisor;
  // The sign comes from the mantissa because whole can be 0: for -0.5 it is 0 with a rest of -5,
  // and the result must be -1.
  return static_cast<std::int32_t>(up ? whole + (mantissa < 0 ? -1 : 1) : whole);
}

// Reads all rows into memory, so Lookup does not need the definition block. Earlier contents are
// dropped first, also when opening fails. After kNoMemory the table may hold some of its rows and
// should not be used.
zbsStatus zCalcLookupTable::Open(zfdFormDef* definition, std::uint16_t table) {
  m_rows.clear();
  m_keyType = m_resultType = 0;
  zfdLookupTableBlock block(definition, table);
  zbsStatus status = block.Open();
  if (status != 0) return status;
  m_keyType = block.GetKeyType();
  m_resultType = block.GetResultType();
  if (zbs::Try([&] {
        for (std::uint16_t i = 0; i < block.GetRowCount(); ++i) {
          std::int32_t key = 0;
          std::int32_t result = 0;
          // A row that cannot be read is left out, so the table can be shorter than the block's
          // row count.
          if (block.GetRow(i, &key, &result)) m_rows.emplace_back(key, result);
        }
      }) != zbs::kOk) {
    status = zbs::kNoMemory;
  }
  (void)block.Close();  // closing after a read loses nothing
  return status;
}

// Finds the result for a key and interpolates between two neighbouring rows. The rows must be in
// ascending key order, because the scan stops at the first key that is not below the one sought.
// Keys outside the table give false and leave the result alone.
bool zCalcLookupTable::Lookup(std::int32_t key, std::int32_t* result) const {
  if (m_rows.empty()) return false;
  // Held in 64 bits so that the differences between two 32-bit keys or results cannot overflow.
  std::int64_t k0 = m_rows.front().first;
  std::int64_t r0 = 0;
  std::size_t i = 0;
  while (i < m_rows.size() && m_rows[i].first < key) {
    k0 = m_rows[i].first;
    r0 = m_rows[i].second;
    ++i;
  }
  if (i == m_rows.size()) return false;
  const std::int64_t k1 = m_rows[i].first;
  const std::int64_t r1 = m_rows[i].second;
  // Turns away a key below the first row: there the scan did not move, and k0 is still the first
  // row's key.
  if (!(k0 <= key && key <= k1)) return false;
  if (key == k1) {
    *result = static_cast<std::int32_t>(r1);
    return true;
  }
  // Reached with k0 < key < k1, so the divisor is not zero and r0 comes from a real row. Rows (10,
  // 100) and (20, 200) give 150 for key 15. Adding a half rounds the result: rows (0, 0) and (4,
  // 10) give 2.5 for key 1, which becomes 3.
  const long double value = static_cast<long double>(r0) + static_cast<long double>(r1 - r0) *
                                                               static_cast<long double>(key - k0) /
                                                               static_cast<long double>(k1 - k0);
  *result = static_cast<std::int32_t>(std::trunc(value + 0.5L));
  return true;
}
