// The field texts electronic filing checks before it submits a form set:
// zinFormSetTexts joins the current values of the fields that the form set's
// key-pair blocks 4250 and 4251 name (a form name and a field key per
// record); zinFieldTextRecord carries one (form, field, text) entry of a
// library table.
#pragma once

#include <string>

#include "foundation/status.h"
#include "foundation/zbsId8.h"
#include "foundation/zbsObject.h"
#include "foundation/zbsString.h"

class zfdKeyPairTableBlock;
class ztfFormSetBase;

class zinFormSetTexts;
// The name the filing and help layers give the composer of these texts.
using zinBlockTextComposer = zinFormSetTexts;

class zinFormSetTexts : public zbsObject {
 public:
  explicit zinFormSetTexts(ztfFormSetBase* formSet) : m_formSet(formSet) {}

  // The values of the fields block 4250 (4251) names, separated by line ends
  // with the newline flag, else by blanks. The first failing status of
  // opening, joining and closing is answered.
  ZBS_NODISCARD zbsStatus AppendTexts4250(zbsString& text, bool newline);
  ZBS_NODISCARD zbsStatus AppendTexts4251(zbsString& text, bool newline);
  // The same into an emptied text.
  ZBS_NODISCARD zbsStatus ComposeText4250(zbsString& text, bool newline) {
    text.Empty();
    return AppendTexts4250(text, newline);
  }
  ZBS_NODISCARD zbsStatus ComposeText4251(zbsString& text, bool newline) {
    text.Empty();
    return AppendTexts4251(text, newline);
  }
  // Empties the text, then appends the value of every named field that has
  // one. A record with a blank key is skipped; a form the form set lacks
  // stops with 501, a field the form lacks with 213; the text keeps what was
  // appended so far.
  ZBS_NODISCARD zbsStatus AppendPairTexts(const zfdKeyPairTableBlock& block, zbsString& text, bool newline);

 private:
  ZBS_NODISCARD zbsStatus AppendBlock(zfdKeyPairTableBlock& block, zbsString& text, bool newline);
  ztfFormSetBase* m_formSet;
};

class zinFieldTextRecord : public zbsObject {
 public:
  zinFieldTextRecord() = default;
  ZBS_NODISCARD zbsStatus Set(const zbsId8& form, const zbsId8& field, const char* text) {
    m_form = form;
    m_field = field;
    return m_text.SetText(text != nullptr ? text : "");
  }
  ZBS_NODISCARD zbsStatus Get(zbsId8* form, zbsId8* field, zbsString& text) const {
    *form = m_form;
    *field = m_field;
    return text.SetText(m_text.GetText() != nullptr ? m_text.GetText() : "");
  }

 private:
  zbsId8 m_form;
  zbsId8 m_field;
  zbsString m_text;
};
