// The interview's warnings before imported data is changed: the edit
// windows' question and the itemization target (the links themselves, the
// import services and the unlinking are in ztrImportLinks.h).
#pragma once

#include <cstdint>

#include "foundation/status.h"
#include "formviews/zweFieldItemize.h"
#include "interviewui/resources/ztrImportLinks.h"

class ztfDocument;
class ztfForm;

// The warning before a linked field is edited: on Schedule D 20501 (OK),
// nothing changes; elsewhere 20500 (Yes/No) and, on Yes, the field is
// unlinked. Answers 1 when the field was unlinked (the caller shows its
// value afresh), 0 when nothing changed. The key that caused it is never
// applied.
int ztrWarnImportedData(ztfDocument* document, ztfForm* form, std::uint16_t field, std::uint16_t row);

// The field an interview itemization target belongs to (the interview's
// field edit window).
class ztrItemizeSource {
 public:
  virtual ~ztrItemizeSource() = default;
  // The form of the field edited and its number and row; false when the
  // window edits no field of a form.
  virtual bool GetItemizeField(ztfForm** form, std::uint16_t* field, std::uint16_t* row) = 0;
};

// The itemization target ("ztrItemizeTarget") every interview field edit
// window carries: command 10011 through the form windows' base, for the
// window's field in the active tax document; a linked imported field is
// itemized only after the user agrees and the field is unlinked.
class ztrItemizeTarget : public ztfFieldItemizeBase {
 public:
  static constexpr const char* kName = "ztrItemizeTarget";
  explicit ztrItemizeTarget(ztrItemizeSource* source) : ztfFieldItemizeBase(kName), m_source(source) {}

  // The active tax document, the field's form, number and row.
  void GetFieldContext(ztfDocument** document, ztfForm** form, std::uint16_t* field, std::uint16_t* row) override;
  // The base's question about a calculated field first; then, for imported
  // data (0x80), 20503 and the unlinking: 1 to go on.
  int ConfirmItemize(std::uint16_t flags, ztfDocument* document, ztfForm* form, std::uint16_t field,
                     std::uint16_t row) override;
  ztrItemizeSource* GetSource() const { return m_source; }

 private:
  ztrItemizeSource* m_source;  // not owned
};
