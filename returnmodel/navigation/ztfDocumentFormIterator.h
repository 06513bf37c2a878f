// ztfDocumentFormIterator: the forms a return's form list shows — the
// top-level forms (and their descendants) of a form set that are marked for
// printing or hold entries, copies of one form in the order of their copy
// names, and forms marked to come last after the others of their parent.
#pragma once

#include <cstdint>

#include "returnmodel/model/ztfFormIterator.h"

class ztfForm;

class ztfDocumentFormIterator : public ztfFormIterator {
 public:
  ztfDocumentFormIterator(zbsStatus* status, ztfFormSetBase* formSet);

  // 0 for supporting details and forms left out of the list; otherwise the
  // number in text 8 of the definition's block 5000, 1 without that block.
  static std::int32_t GetSortLastMark(ztfFormBase* form);

 protected:
  // Forms with the print mark or entries, not shared with other sets, that
  // the iterator's conditions accept.
  bool Filter(ztfFormBase* form) override;
  int CompareForms(ztfFormBase* a, ztfFormBase* b) override;
};
