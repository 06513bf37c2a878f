// The checks run before a return is printed or filed. zflPrintCheckJob is
// their base: the error check of one form set against the application's
// entry table, and the return's text export written to a temporary file
// for a print library. zflHardCopyChecker prepares a return for paper
// printing: it clears the fields that record how the return is filed and,
// when it keeps them, saves them first and restores them when it goes.
// zflFilingCheckJob checks the filing conditions; EFileStatusCheck answers
// whether the form set may be filed.
//
// The temporary text export holds the whole return's personal data: it is
// made readable by its owner only, and removed with the job on every path.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "foundation/status.h"
#include "foundation/zbsId8.h"
#include "foundation/zbsString.h"
#include "platform/afx/afxCmdTarget.h"

class zfdValueCell;
class ztfDocument;
class ztfFormBase;
class ztfFormSetBase;

// Blocks of a form-set definition that name filing-selection fields.
inline constexpr std::uint16_t kZflFilingFieldBlock = 4182;  // form, field
inline constexpr std::uint16_t kZflFilingKeyBlock = 4110;    // record 20: the main form's field
inline constexpr std::uint16_t kZflFilingKeyRecord = 20;
// The definition flag that brings the second filing-selection field.
inline constexpr std::int32_t kZflSecondFilingField = 0x10000;

class zflPrintCheckJob : public afxCmdTarget {
 public:
  zflPrintCheckJob(ztfFormSetBase* formSet, std::int32_t value);
  // Removes the temporary file when one is stored.
  ~zflPrintCheckJob() override;

  virtual bool CheckEligibility() = 0;
  virtual zbsStatus GetStatus() const { return m_status; }
  // Waits for the calculations silently, then writes the document's return
  // as its text export into a new temporary file (mode 0600) whose path the
  // receiver gets; the file of an earlier run is removed.
  ZBS_NODISCARD virtual zbsStatus WriteReturnToTempFile(ztfDocument* document, std::string* receiver);
  // True when the form set has no entries in the application's entry
  // table (the status then stays 0, else it becomes 25154). The entry
  // table's current form set is restored.
  bool RunErrorCheck();

  ztfFormSetBase* GetFormSet() const { return m_formSet; }
  const std::string& GetTempFileName() const { return m_tempFile; }
  std::int32_t GetValue() const { return m_value; }

 protected:
  void SetStatus(zbsStatus status) { m_status = status; }
  // Removes the stored temporary file, if any.
  void RemoveTempFile();

 private:
  ztfFormSetBase* m_formSet;
  zbsStatus m_status = 0;
  std::int32_t m_value;
  std::string m_tempFile;
};

// One filing-selection field: the form's name and the field's key.
struct zflFilingField {
  zbsId8 form;
  zbsId8 field;
  bool present = false;
};

class zflHardCopyChecker : public zflPrintCheckJob {
 public:
  // With keep, the filing fields are saved now and restored when the
  // checker goes.
  zflHardCopyChecker(ztfFormSetBase* formSet, bool keep);
  ~zflHardCopyChecker() override;

  // Clears the fields; when that worked, runs the error check and answers
  // true whether or not the form set has errors (the status says so).
  bool CheckEligibility() override;
  void SaveFilingFields(zbsStatus* status);
  // Writes back only the fields that were saved, and only once they were
  // cleared (a checker that left them alone writes nothing); a field that
  // held no entry is left without one again.
  void RestoreFilingFields(zbsStatus* status);
  void ClearFilingFields(zbsStatus* status);
  // Whether the form set was already filed electronically: its
  // declaration control number field (block 4181) holds an entry, or the
  // filing state kept with the return says filed (1 to 3).
  bool IsFiledElectronically() const;
  // The copy for the records: the filing fields are cleared, unless the
  // return was already filed electronically (its copy then shows the
  // filing box as the screen does).
  void PrepareForRecords(zbsStatus* status);

  // The three fields: the lookup's (block 4180), the definition's (flag
  // 0x10000 only) and the main form's. A lookup that fails other than for
  // a missing block sets the status.
  zflFilingField GetFilingField(int index, zbsStatus* status = nullptr) const;
  bool IsSaved(int index) const { return m_saved[index]; }
  std::int32_t GetSavedValue(int index) const { return m_values[index]; }

 private:
  bool m_keep;
  std::int32_t m_values[3] = {0, 0, 0};
  bool m_saved[3] = {false, false, false};
  // The form was there and the field held no entry when saved.
  bool m_absent[3] = {false, false, false};
  bool m_cleared = false;
};

class zflFilingCheckJob : public zflPrintCheckJob {
 public:
  explicit zflFilingCheckJob(ztfFormSetBase* formSet);
  bool CheckEligibility() override { return RunErrorCheck(); }
  // True when the return may be filed: no errors, and no filing condition
  // of the form set's condition set flagged once evaluated (the entry
  // table's current form set is restored). The progress callback hears
  // (0, n) first, then (i + 1, n) after each condition.
  bool VerifyFilingConditions(const std::function<void(std::uint32_t, std::uint32_t)>& progress);
};

class EFileStatusCheck : public afxCmdTarget {
 public:
  explicit EFileStatusCheck(ztfFormSetBase* formSet) : m_formSet(formSet) {}
  // Whether the form set's filing check passes: true only with the status
  // 0; else 25161 (the check cannot run), 25165 (it refuses) or 3.
  bool CanFile(zbsStatus* status);

 private:
  ztfFormSetBase* m_formSet;
};

// Writes "1" (flag set) or "0" into the field of the form of that name of
// the form set, as a value of the field's own kind (a check box's or a
// number's). A form the set lacks is made (copy 0) for a set flag when its
// definition has the form and the field, and left missing for a cleared
// one. Nothing when the status is set or the definition lacks the form or
// field; the status when the form cannot be made or the value stored.
void WriteFilingField(zbsStatus* status, ztfFormSetBase* formSet, const zbsId8& form, const zbsId8& field,
                      bool flag);
// Takes the entry out of the field of the form of that name (copy 0, row
// 0): the field then holds none. Nothing when the status is set or the
// form, the field or its entry is missing.
void ClearFilingEntry(zbsStatus* status, ztfFormSetBase* formSet, const zbsId8& form, const zbsId8& field);
// Stores the cell into the form's field only when it differs from the
// stored one (the cell is released either way).
ZBS_NODISCARD zbsStatus SetFieldValueIfChanged(ztfFormBase* form, const zbsId8& field, zfdValueCell* cell);
// Equal when both are present and equal by value, or both are absent.
bool CompareValueCells(const zfdValueCell* a, const zfdValueCell* b);
