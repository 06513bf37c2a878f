// My Tax Data for a return worked through the interview (template 23902):
// the entered-data list with an "Interview" button that goes to the
// question that asks for the selected line, and the document's "znvEntry"
// target that shows it for such a return.
#pragma once

#include <cstdint>

#include "interviewui/navigation/znvEntry.h"

class ztfFormBase;

// What the dialog leaves for its caller: flag 1 to go to the interview
// question of the form's field and row.
struct ztrMyTaxDataResult {
  std::uint32_t flag = 0;
  ztfFormBase* form = nullptr;
  std::uint16_t field = 0;
  std::uint16_t row = 0;
};

class ztrMyTaxDataDialog : public zafEnteredDataDialog {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  static constexpr std::uint16_t kTemplate = 23902;
  static constexpr int kInterview = 23901;
  // "The line you selected does not have a specific Interview question..."
  static constexpr std::uint16_t kIdsNoInterviewItem = 23950;

  ztrMyTaxDataDialog(znvEntry* owner, ztfDocument* document, ztrMyTaxDataResult* result, afxWnd* parent = nullptr);

  bool OnInitDialog() override;
  // The selected line's question: the result and OK when the interview
  // asks for its field, else message 23950 and the dialog stays.
  void OnInterview();

 protected:
  // Whether an interview question asks for the line's field.
  virtual bool HasInterviewItem(ztfFormBase* form, std::uint16_t field);
  virtual void ShowNoInterviewItem();

 private:
  void OnLineChange();

  ztrMyTaxDataResult* m_result;
};

// "znvEntry" of a document whose return can be worked through the
// interview: such a return shows the dialog above; a chosen question is
// shown through the interview command base.
class ztrEntry : public znvEntry {
 public:
  using znvEntry::znvEntry;
  void ShowEnteredData() override;

 protected:
  // Runs the interview's dialog; IDOK or IDCANCEL. Tests replace it.
  virtual INT_PTR RunInterviewDialog(ztrMyTaxDataDialog& dialog) { return dialog.DoModal(); }
};
