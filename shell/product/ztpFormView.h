// The product's form window: a form view whose frame comes from the product
// factory when it makes one and whose fields are edited in the interview's
// editing context, with the named targets of a form window in their
// routing order; and the product's guards before data imported by the
// finance-product link is itemized or its itemization removed.
#pragma once

#include <cstdint>

#include "formviews/zfmFormCommands.h"
#include "formviews/zweFieldItemize.h"
#include "formviews/zweFormView.h"
#include "shell/framework/zafNamedTarget.h"

class ztfDocument;
class ztfForm;

// Texts of the finance-product guards.
inline constexpr std::uint16_t kIdsRemoveLinkedDetails = 20502;
inline constexpr std::uint16_t kIdsItemizeLinkedData = 20503;

class ztpFormView : public zweFormView {
  AFX_DECLARE_DYNAMIC(ztpFormView)

 public:
  using zweFormView::zweFormView;
  // Kind 0: the product factory's frame with the Back To Interview command
  // when it makes one, else the form frame.
  afxFrameWnd* CreateFrame(int kind) override;
  // Every product form view, a form window as well as the form beside the
  // interview's questions, edits its fields in the interview's editing
  // context: its text editor filters typed characters, asks before data
  // imported by the finance-product link is changed (and unlinks it on
  // Yes) and before a change to a return already filed electronically;
  // its fields have the interview's context menu.
  std::unique_ptr<zweFieldEditorFactory> CreateEditorFactory() override;
};

// The form window's named targets in routing order; a kind not built yet
// leaves its slot empty. Answers the first status of adding them.
ZBS_NODISCARD zbsStatus ztpRegisterFormWindowTargets(ztfDocument* document, ztpFormView* view);
// The same for a view in the interview's form pane: without the magnifying
// commands, which a pane's view at its fixed zoom does not take.
ZBS_NODISCARD zbsStatus ztpRegisterFormPaneTargets(ztfDocument* document, ztpFormView* view);

// The product's itemize target: a linked imported value is itemized only
// after the user agrees to unlink it.
class ztfFieldItemizeTarget : public ztfFieldItemizeViewTarget {
 public:
  explicit ztfFieldItemizeTarget(zweFormView* view) : ztfFieldItemizeViewTarget("ztfFieldItemizeTarget", view) {}
  int ConfirmItemize(std::uint16_t flags, ztfDocument* document, ztfForm* form, std::uint16_t field,
                     std::uint16_t row) override;
  // The list opens in the product's supporting-details dialog.
  void OpenSupportingDetails(ztfDocument* document, ztfForm* details) override;
};

// The product's edit-itemization target: removing supporting details that
// hold linked imported data asks first (ConfirmRemoveItemization).
class ztpEditItemization : public zfmEditItemization {
 public:
  using zfmEditItemization::zfmEditItemization;
  void RemoveDetails(ztfFormBase* details) override;
};

// Unlinks the imported data of one field of the document's form (field 0:
// the whole form) through the import's removal pass: 0 when linked items
// were found and unlinked, ztr::kUnlinkFailed when none were; zaf::kNotBuilt
// while no import services are installed (the finance-product link is not
// part of this program yet).
ZBS_NODISCARD zbsStatus UnlinkImportData(ztfDocument* document, ztfForm* form, std::uint16_t field = 0,
                                         std::uint16_t row = 0);
// Before an itemization form is removed: a form holding linked imported
// data is removed only after the user agrees and the data is unlinked.
// 1 to go on with the removal.
int ConfirmRemoveItemization(ztfDocument* document, ztfForm* form);
