/*
 * Narrows and orders a form set's iteration for a form list. The constructor passes the base
 * iterator fixed conditions, then sets its mode and sort field. Filter adds its own tests ahead of
 * the base's, and CompareForms adjusts the base order between forms of one parent, using
 * GetSortLastMark to put marked forms last.
 */
#include "returnmodel/navigation/ztfDocumentFormIterator.h"

#include <cstring>

#include "formlib/zfdFormDef.h"
#include "formlib/zfdTableBlock.h"
#include "returnmodel/base/status.h"
#include "returnmodel/model/ztfForm.h"

namespace {
constexpr std::uint16_t kListKinds = 3;            // kinds 1 and 2
constexpr std::uint32_t kLeftOutOfList = 4;        // definition flag
constexpr std::uint16_t kSortField = 5000, kSortRow = 4;
constexpr std::uint16_t kListBlock = 5000;
constexpr std::uint16_t kSortLastText = 8;

ztfFormIterator::Conditions ListConditions() {
  ztfFormIterator::Conditions conditions;
  conditions.kindMask = kListKinds;
  conditions.definitionFlags = kLeftOutOfList;
  conditions.exclude = 1;
  return conditions;
}
}  // namespace

ztfDocumentFormIterator::ztfDocumentFormIterator(zbsStatus* status, ztfFormSetBase* formSet)
    : ztfFormIterator(status, formSet, 1, 0, 0, 0, ListConditions()) {
  SetMode(1);
  SetSort(kSortField, kSortRow);
}

// The two queries share one status, which is tested again after the base filter, so a form that
// got through on a failing query is still left out. Entries are looked for only when the print
// mark is not set.
bool ztfDocumentFormIterator::Filter(ztfFormBase* base) {
  ztfForm* form = ztfForm::AsForm(base);
  if (form == nullptr) return false;
  zbsStatus status = 0;
  if (!form->IsPorSet(&status) && !form->HasEnteredDataBesides(&status, 1)) return false;
  if (form->GetSharingClass() != 0) return false;
  return ztfFormIterator::Filter(form) && status == 0;
}

std::int32_t ztfDocumentFormIterator::GetSortLastMark(ztfFormBase* base) {
  ztfForm* form = ztfForm::AsForm(base);
  zfdFormDef* definition = form != nullptr ? form->GetDefinition() : nullptr;
  if (definition == nullptr) return 0;
  if (definition->GetKind() == zfdFormDef::kSupportingDetails || definition->HasFlag(kLeftOutOfList)) return 0;
  zfdTextBlock block(definition, kListBlock);
  const zbsStatus opened = block.Open();
  if (opened == zfd::kNoBlock) return 1;
  if (opened != 0) return 0;
  zbsString text;
  const zbsStatus read = block.GetText(kSortLastText, text);
  (void)block.Close();  // closing after a read loses nothing
  return read == 0 ? text.ToLong() : 0;
}

// Between different parents the base order stands. Equal name keys mean copies of one form, so
// strcoll compares their names by the current locale, cut down to -1, 0 or 1. The sort-last mark
// counts only when the keys differ.
int ztfDocumentFormIterator::CompareForms(ztfFormBase* a, ztfFormBase* b) {
  const int order = ztfFormIterator::CompareForms(a, b);
  if (a->GetParent() != b->GetParent()) return order;
  ztfForm* fa = ztfForm::AsForm(a);
  ztfForm* fb = ztfForm::AsForm(b);
  if (fa == nullptr || fb == nullptr) return order;
  zbsId8 keyA, keyB;
  fa->CopyNameKey(&keyA);
  fb->CopyNameKey(&keyB);
  if (keyA == keyB) {
    zbsString nameA, nameB;
    fa->GetCopyName(nameA);
    fb->GetCopyName(nameB);
    const int byName = std::strcoll(nameA.GetText(), nameB.GetText());
    return byName < 0 ? -1 : byName > 0 ? 1 : 0;
  }
  if (GetSortLastMark(a) != 0) return 1;
  if (GetSortLastMark(b) != 0) return -1;
  return order;
}
