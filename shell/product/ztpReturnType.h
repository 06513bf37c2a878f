// The kind of a new return: the "Select Tax Return Type" dialog (template
// 10001) lists the library's federal form-set definitions by their message
// names; with exactly one it ends at once as if OK had been pressed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shell/framework/zafDialog.h"

class zfdFormDefSet;
class zfdFormLibrary;

class ztpReturnTypeDialog : public zafDialog {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  static constexpr std::uint16_t kTemplate = 10001;
  static constexpr int kList = 1000;

  // *result: the preselected definition on entry (may be null), the chosen
  // one after OK.
  ztpReturnTypeDialog(const zfdFormLibrary* library, zfdFormDefSet** result);
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  void OnDoubleClick();
  const zfdFormLibrary* m_library;
  zfdFormDefSet** m_result;
  std::vector<zfdFormDefSet*> m_entries;
};

// The definitions the dialog lists, in its order: flag 0x10000 and not bit
// 11, by kind (0x10000, 0x20000, 0x40000), then by message name byte-wise.
std::vector<zfdFormDefSet*> ListReturnTypes(const zfdFormLibrary* library);
// Runs the dialog (the caption's string when captionId is not 0xFFFF):
// the chosen definition, or null when it was cancelled.
zfdFormDefSet* SelectReturnType(const zfdFormLibrary* library, zfdFormDefSet* preselected,
                                std::uint16_t captionId = 0xFFFF);
