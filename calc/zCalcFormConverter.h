// Conversion of a form to an alternative definition (a shorter or longer
// variant of the same form) keeping what the user entered: the converter
// offers the definition's alternatives (block 4160) to a selection object,
// creates the new form, carries the old form's children, values, attached
// objects and flags over and deletes the old form. On any failure the new
// form goes and the old one stays as it was. The selection object is the
// form opener (ztfConversionChoice), which the form views' opener makes
// interactive.
#pragma once

#include <cstdint>
#include <vector>

#include "calc/status.h"
#include "foundation/status.h"
#include "foundation/zbsObject.h"
#include "returnmodel/navigation/ztfFormOpener.h"

class zfdFormDef;
class ztfForm;
class ztfFormSetBase;


class zCalcFormConverter : public zbsObject {
 public:
  zCalcFormConverter(ztfConversionChoice* choice, ztfForm* form) : m_form(form), m_choice(choice) {}

  // Hands the definition's alternatives to the selection object:
  // zcalc::kNoAlternatives without definition flag 64. Converting answers
  // zfd::kFormNotFound when no definition was chosen and ztf::kCopyLimit
  // when the container holds as many forms of it as it may.
  ztfConversionChoice* OfferAlternatives(zbsStatus* status);
  // The new form on success; the old form when a failure occurred (the
  // status says which).
  ztfForm* Convert(zbsStatus* status, ztfForm* container);

 private:
  // A converter of a child form, which takes the alternative that belongs
  // under its new parent.
  zCalcFormConverter(ztfConversionChoice* choice, ztfForm* form, bool parentMatch)
      : m_form(form), m_choice(choice), m_parentMatch(parentMatch ? 1 : 0) {}
  ZBS_NODISCARD zbsStatus CarryOver(ztfForm* from, ztfForm* to, std::vector<ztfForm*>* movedDetails);

  ztfForm* m_form;
  ztfConversionChoice* m_choice;
  std::uint16_t m_offered = 0;
  std::uint16_t m_parentMatch = 0;
  std::vector<zfdFormDef*> m_alternatives;
};
