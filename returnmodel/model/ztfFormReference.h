// Qualified names of forms and fields, relative to a form set.
//
// A form path is one or more components joined by ":"; a component is a form
// name of 1 to 8 characters, optionally followed by "[" + up to 5 digits + "]"
// giving the copy number (none, or empty brackets, mean copy 0). The first
// component names a form of the form set, each further one a child of the
// form before it. A field reference adds "." + the field key (1 to 8
// characters) and optionally "[" + row digits + "]":
//   MAIN:KID[2].AMOUNT[3]
// Code all over the program holds references rather than pointers, because
// forms come and go; resolving a reference finds the form again.
#pragma once

#include <cstdint>

#include "foundation/status.h"
#include "foundation/zbsId8.h"
#include "foundation/zbsObject.h"
#include "foundation/zbsString.h"
#include "returnmodel/base/status.h"

class zbsStream;
class zfdFormDef;
class ztfCopyPath;
class ztfField;
class ztfForm;
class ztfFormBase;
class ztfFormSetBase;
class zfdValueCell;

class ztfFormReference : public zbsObject {
 public:
  // No path, no form set: components are then not checked against
  // definitions and nothing resolves.
  ztfFormReference();
  ztfFormReference(zbsStatus* status, ztfFormSetBase* formSet);
  // Stores and validates the text.
  ztfFormReference(zbsStatus* status, ztfFormSetBase* formSet, const char* text);
  // The path of the form (its parents' components first), validated.
  ztfFormReference(zbsStatus* status, ztfFormBase* form);
  ztfFormReference(const ztfFormReference& other);
  ztfFormReference& operator=(const ztfFormReference&) = delete;

  // Empty path, no components, nothing parsed.
  virtual void Reset();

  // Replaces the path; validates unless told not to.
  ZBS_NODISCARD zbsStatus SetPath(const char* text, bool noValidate = false);
  ZBS_NODISCARD zbsStatus CopyPathFrom(const ztfFormReference& other, bool noValidate = false);
  // Appends ":" (when there are components), the name without trailing
  // blanks and "[copy]" for a copy other than 0; then validates.
  ZBS_NODISCARD zbsStatus AppendForm(const zbsId8& key, std::uint16_t copy);
  // AppendForm for a form named by its text.
  ZBS_NODISCARD zbsStatus AppendFormOf(const char* name, std::uint16_t copy) { return AppendForm(zbsId8(name), copy); }
  // Counts the components again, each checked against the form set's
  // definitions when there is a form set: 531 malformed, 532 refused.
  ZBS_NODISCARD zbsStatus Validate();

  // The form the path names, or null.
  ztfForm* Resolve(zbsStatus* status);
  bool Exists(zbsStatus* status) { return Resolve(status) != nullptr; }
  // Resolve; when that fails, creates every missing form along the path.
  // Null with the creator's status when one cannot be made.
  ztfForm* ResolveOrCreate(zbsStatus* status);

  ZBS_NODISCARD zbsStatus GetLastComponent(zbsId8* key, std::uint16_t* copy);
  // 6 when the index is not below the component count.
  ZBS_NODISCARD zbsStatus GetComponent(std::uint16_t index, zbsId8* key, std::uint16_t* copy);
  // The copy number of the first component with that name; 0 when none.
  std::uint16_t GetCopyNumberOf(const zbsId8& key);
  // The definition the last component names.
  zfdFormDef* FindFormDefinition(zbsStatus* status);
  // Every number in square brackets, in order: 6 beyond 20, 3 out of memory.
  ZBS_NODISCARD zbsStatus ExtractCopyPath(ztfCopyPath* path) const;

  // The length as a decimal line, then the characters.
  virtual void WriteText(zbsStatus* status, zbsStream* stream);
  void ReadText(zbsStatus* status, zbsStream* stream);

  const zbsString& GetPath() const { return m_path; }
  const char* GetText() const { return m_path.GetText() != nullptr ? m_path.GetText() : ""; }
  ztfFormSetBase* GetFormSet() const { return m_formSet; }
  std::uint16_t GetComponentCount() const { return m_count; }

 protected:
  // Starts the walk over the components at the first.
  void Rewind();
  // The next component; an empty key when the path is exhausted. 531 for a
  // malformed component (the outputs are then empty and 0).
  ZBS_NODISCARD zbsStatus NextComponent(zbsId8* key, std::uint16_t* copy);
  // Whether the form set's definitions allow the component.
  bool IsAllowed(const zbsId8& key, std::uint16_t copy) const;

 private:
  zbsString m_path;
  ztfFormSetBase* m_formSet = nullptr;
  std::uint16_t m_position = 0;
  std::uint16_t m_lookahead = '~';
  std::uint16_t m_count = 0;
};

class ztfFieldReference : public ztfFormReference {
 public:
  ztfFieldReference(zbsStatus* status, ztfFormSetBase* formSet);
  // The form reference's path, a blank key and row 0.
  ztfFieldReference(zbsStatus* status, const ztfFormReference& form);
  ztfFieldReference(const ztfFieldReference& other);
  // Path "." key ["[" row "]"]: 531 malformed, 532 a field or row the
  // definition does not allow.
  ztfFieldReference(zbsStatus* status, ztfFormSetBase* formSet, const char* text, bool noValidate = false);

  void Reset() override;

  // 532 when the definition has no such field or the row does not fit it.
  ZBS_NODISCARD zbsStatus SetField(const zbsId8& key, std::uint16_t row);
  // 805 beyond the definition's fields; the key is taken from the field.
  ZBS_NODISCARD zbsStatus SetFieldByNumber(std::uint16_t field, std::uint16_t row);
  zbsId8 GetFieldKey() const { return m_key; }
  std::uint16_t GetRow() const { return m_row; }
  // The field's number in the definition.
  std::uint16_t GetFieldNumber(zbsStatus* status);
  // The cell of the field's entry in the resolved form (null when the entry
  // holds no value and `any` is not set); 501 when the form cannot be found.
  // The cell stays the form's.
  zfdValueCell* GetValueCell(zbsStatus* status, bool any);

  // The path, the eight key characters, then the row as a decimal line.
  void WriteText(zbsStatus* status, zbsStream* stream) override;

 private:
  // 0 when the row fits the field; 532 when not; another status when the
  // definition cannot be asked.
  ZBS_NODISCARD zbsStatus CheckRow(zfdFormDef* definition, std::uint16_t field, std::uint16_t row);

  zbsId8 m_key;
  std::uint16_t m_row = 0;
};
