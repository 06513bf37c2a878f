// The form selection dialog (template 12205 "Please Select Form"): the
// user picks one of a list of named items, each with a description shown
// under "Selection:"; and the document's form list over its current form
// set.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/status.h"
#include "returnmodel/navigation/ztfDocumentFormIterator.h"
#include "shell/framework/zafDialog.h"

class ztfDocument;

// One line of the dialog.
class zweSelectItem {
 public:
  virtual ~zweSelectItem() = default;
  virtual std::string GetName() const = 0;
  virtual std::string GetDescription() const = 0;
};

class zweFormSelectDialog : public zafDialog {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  static constexpr std::uint16_t kTemplate = 12205;
  static constexpr int kList = 1000;
  static constexpr int kSelection = 1002;

  // The items in order; the chosen one goes to *result (untouched unless an
  // item is chosen). value is the caller's own.
  zweFormSelectDialog(const std::vector<zweSelectItem*>& items, zweSelectItem** result, std::uint32_t value = 0);

  bool OnInitDialog() override;
  // The selected line's item of the last list box with a selection; OK
  // without one ends the dialog as cancelled.
  void OnOK() override;
  std::uint32_t GetValue() const { return m_value; }

 private:
  void OnSelectionChange(UINT id);
  void OnDoubleClick(UINT id);

  const std::vector<zweSelectItem*>& m_items;
  zweSelectItem** m_result;
  std::uint32_t m_value;
};

// The forms of the document's current form set, in the document's order.
class zweDocumentFormList : public ztfDocumentFormIterator {
 public:
  zweDocumentFormList(zbsStatus* status, ztfDocument* document);
  ztfDocument* GetDocument() const { return m_document; }

 private:
  ztfDocument* m_document;
};
