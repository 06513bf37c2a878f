// The product's form window: a form view whose frame comes from the product
// factory when it makes one, with the named targets of a form window in
// their routing order; and the supporting-details (itemize) commands of the
// current field with the product's guards for data imported by the
// finance-product link.
#pragma once

#include <cstdint>
#include <vector>

#include "formviews/zweFormView.h"
#include "shell/framework/zafNamedTarget.h"

class ztfDocument;
class ztfForm;
class ztfFormSetBase;

// Command 10011 "Add Supporting Details...".
inline constexpr UINT kCmdAddSupportingDetails = 10011;
// Field attribute bits read by the itemize commands.
inline constexpr std::uint16_t kFieldCalculated = 0x2;
inline constexpr std::uint16_t kFieldLinkedImport = 0x80;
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
};

// The form window's named targets in routing order; a kind not built yet
// leaves its slot empty. Answers the first status of adding them.
ZBS_NODISCARD zbsStatus ztpRegisterFormWindowTargets(ztfDocument* document, ztpFormView* view);

// Supporting details of the current field of a form window.
class ztfFieldItemizeBase : public zafNamedTarget {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  explicit ztfFieldItemizeBase(const char* name) : zafNamedTarget(name) {}

  // The document, the form and its current field and row.
  virtual void GetFieldContext(ztfDocument** document, ztfForm** form, std::uint16_t* field, std::uint16_t* row) = 0;
  virtual bool CanItemize();
  virtual void OpenSupportingDetails(ztfDocument* document, ztfForm* details);
  // 1 to go on with the itemization.
  virtual int ConfirmItemize(std::uint16_t flags, ztfDocument* document, ztfForm* form, std::uint16_t field,
                             std::uint16_t row);

  // Command 10011.
  void AddSupportingDetails();

 protected:
  void OnUpdateAddSupportingDetails(afxCmdUI* ui);
};

// Over one form view: its document, its form and the form's current field.
class ztfFieldItemizeViewTarget : public ztfFieldItemizeBase {
 public:
  ztfFieldItemizeViewTarget(const char* name, zweFormView* view) : ztfFieldItemizeBase(name), m_view(view) {}
  void GetFieldContext(ztfDocument** document, ztfForm** form, std::uint16_t* field, std::uint16_t* row) override;

 protected:
  zweFormView* m_view;
};

// The product's itemize target: a linked imported value is itemized only
// after the user agrees to unlink it.
class ztfFieldItemizeTarget : public ztfFieldItemizeViewTarget {
 public:
  explicit ztfFieldItemizeTarget(zweFormView* view) : ztfFieldItemizeViewTarget("ztfFieldItemizeTarget", view) {}
  int ConfirmItemize(std::uint16_t flags, ztfDocument* document, ztfForm* form, std::uint16_t field,
                     std::uint16_t row) override;
};

// Whether a value of the form carries the linked-import attribute.
bool HasLinkedImportData(ztfForm* form);
// Unlinks the imported data of a form, or of one field (field 0: the whole
// form); zaf::kNotBuilt until the finance-product import exists.
ZBS_NODISCARD zbsStatus UnlinkImportData(ztfForm* form, std::uint16_t field = 0, std::uint16_t row = 0);
// Before an itemization form is removed: a form holding linked imported
// data is removed only after the user agrees and the data is unlinked.
// 1 to go on with the removal.
int ConfirmRemoveItemization(ztfForm* form);

// The forms of the document's current form set holding a value whose field
// attributes carry the bits (0x1 always added).
ZBS_NODISCARD zbsStatus FormsWithCellKind(ztfDocument* document, std::uint16_t bits, std::vector<ztfForm*>* forms);
bool HasFormWithCellKind(zbsStatus* status, ztfFormSetBase* formSet, std::uint16_t bits);
