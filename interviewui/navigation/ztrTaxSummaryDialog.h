// The product's tax summary window: the form views' summary window whose
// form shows in a summary form view with the form commands for magnifying
// and drilling to a field's source. The summary stays open when the
// interview opens (its view answers the document's offer before the
// interview opens with 1).
#pragma once

#include <cstdint>

#include "formviews/zweFormView.h"
#include "formviews/zweTaxSummaryDialog.h"

class ztrSummaryFormView : public zweFormView {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  // The view of the summary form: no horizontal scroll bar, the form
  // context menu 10004, the form view's other settings as they come.
  ztrSummaryFormView(zafDocument* owner, ztfForm* form);

 protected:
  LRESULT OnInterviewOpening(WPARAM, LPARAM) { return 1; }
};

class ztrTaxSummaryDialog : public zweTaxSummaryDialog {
 public:
  // The dialog template of the window.
  static constexpr std::uint16_t kTemplate = 10002;

  ztrTaxSummaryDialog(ztfDocument* owner, ztfForm* form, std::uint16_t templateId = kTemplate)
      : zweTaxSummaryDialog(owner, form, templateId) {}

  // A summary form view as a child of the dialog in the rectangle (id
  // 0xFFFF) with its "zfmCmdMagnifyForm" and "ztfFieldDelvixTarget"
  // targets; the window is titled "Tax Summary". Null when the view cannot
  // be made.
  zweFormView* CreateFormView(const RECT& rect) override;
};
