// A form with its definition, as the tables on forms and printing pass them
// around, and two comparison routines that sorted lists and searches are
// given.
#pragma once

#include "foundation/zbsObject.h"

class zbsId8;
class zbsString;
class zfdFormDef;
class zfdFormDefSet;
class ztfForm;
class ztfFormSetBase;

class ztfFormContext {
 public:
  ztfFormContext() = default;
  explicit ztfFormContext(zfdFormDef* definition) : m_definition(definition) {}
  // The form and its definition; both null for a null form.
  explicit ztfFormContext(ztfForm* form);

  zfdFormDef* GetDefinition() const { return m_definition; }
  ztfForm* GetForm() const { return m_form; }
  // The held form's form set, or null.
  ztfFormSetBase* GetFormSet() const;
  // The definition of the held form's form set, or null.
  zfdFormDefSet* GetFormSetDefinition() const;

 private:
  zfdFormDef* m_definition = nullptr;  // not owned
  ztfForm* m_form = nullptr;           // not owned
};

// Two eight-character identifiers in identifier order.
int CompareIds(const zbsId8* a, const zbsId8* b);
// An object's string (a zbsString) with a text, ignoring case.
int CompareTextNoCase(const zbsObject* object, const char* text);
