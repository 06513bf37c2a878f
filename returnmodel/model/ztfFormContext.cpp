/*
 * Pairs a form with the definition it had at construction, finds the form set anew on each call,
 * and supplies two comparison routines.
 */
#include "returnmodel/model/ztfFormContext.h"

#include "foundation/zbsId8.h"
#include "foundation/zbsString.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"

ztfFormContext::ztfFormContext(ztfForm* form) : m_definition(form != nullptr ? form->GetDefinition() : nullptr), m_form(form) {}

ztfFormSetBase* ztfFormContext::GetFormSet() const { return m_form != nullptr ? m_form->GetFormSet() : nullptr; }

zfdFormDefSet* ztfFormContext::GetFormSetDefinition() const {
  ztfFormSetBase* formSet = GetFormSet();
  return formSet != nullptr ? formSet->GetFormDefinition() : nullptr;
}

int CompareIds(const zbsId8* a, const zbsId8* b) { return a->Compare(*b); }

// The cast is unchecked, so the object must be a zbsString; a null text compares as an empty one.
int CompareTextNoCase(const zbsObject* object, const char* text) {
  return static_cast<const zbsString*>(object)->CompareNoCase(text != nullptr ? text : "");
}
