// Conversion of a form to an alternative definition (a shorter or longer
// variant of the same form) keeping what the user entered: the converter
// offers the definition's alternatives (block 4160) to a selection object,
// creates the new form, carries the old form's children, values, attached
// objects and flags over and deletes the old form. On any failure the new
// form goes and the old one stays as it was.
#pragma once

#include <cstdint>
#include <vector>

#include "calc/status.h"
#include "foundation/status.h"
#include "foundation/zbsObject.h"

class zfdFormDef;
class ztfForm;
class ztfFormSetBase;


// Where the user picks the alternative and the place of the new form (the
// form views' opener implements it; tests use a fake).
class zCalcConversionChoice {
 public:
  virtual ~zCalcConversionChoice() = default;
  // The alternatives of the form's definition, in block order.
  virtual void SetAlternatives(ztfFormSetBase* formSet, const std::vector<zfdFormDef*>& alternatives) = 0;
  // The form under which the new form goes, or null for the form set's top
  // level; a status (for instance a cancel) ends the conversion.
  virtual ztfForm* ChooseContainer(zbsStatus* status) = 0;
  // The alternative chosen; null when none.
  virtual zfdFormDef* GetChosenDefinition() = 0;
};

class zCalcFormConverter : public zbsObject {
 public:
  zCalcFormConverter(zCalcConversionChoice* choice, ztfForm* form) : m_form(form), m_choice(choice) {}

  // Hands the definition's alternatives to the selection object:
  // zcalc::kNoAlternatives without definition flag 64. Converting answers
  // zfd::kFormNotFound when no definition was chosen and ztf::kCopyLimit
  // when the container holds as many forms of it as it may.
  zCalcConversionChoice* OfferAlternatives(zbsStatus* status);
  // The new form on success; the old form when a failure occurred (the
  // status says which).
  ztfForm* Convert(zbsStatus* status, ztfForm* container);

 private:
  // A converter of a child form, which takes the alternative that belongs
  // under its new parent.
  zCalcFormConverter(zCalcConversionChoice* choice, ztfForm* form, bool parentMatch)
      : m_form(form), m_choice(choice), m_parentMatch(parentMatch ? 1 : 0) {}
  ZBS_NODISCARD zbsStatus CarryOver(ztfForm* from, ztfForm* to, std::vector<ztfForm*>* movedDetails);

  ztfForm* m_form;
  zCalcConversionChoice* m_choice;
  std::uint16_t m_offered = 0;
  std::uint16_t m_parentMatch = 0;
  std::vector<zfdFormDef*> m_alternatives;
};
