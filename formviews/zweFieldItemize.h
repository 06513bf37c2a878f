// The supporting-details (itemize) command of the current field of a form
// window: command 10011 attaches an itemization form to the field (after
// asking about a calculated value) and opens it in the supporting details
// dialog. Also the form-list helpers over field attributes.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/status.h"
#include "shell/framework/zafNamedTarget.h"

class ztfDocument;
class ztfForm;
class ztfFormBase;
class ztfFormSetBase;
class zweFormView;

// Command 10011 "Add Supporting Details...".
inline constexpr UINT kCmdAddSupportingDetails = 10011;
// Field attribute bits read by the itemize commands.
inline constexpr std::uint16_t kFieldCalculated = 0x2;
inline constexpr std::uint16_t kFieldLinkedImport = 0x80;
// The value was written by the transfer of last year's return.
inline constexpr std::uint16_t kFieldTransferred = 0x4;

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

// Whether a value of the form carries the linked-import attribute.
bool HasLinkedImportData(ztfForm* form);
// The forms of the document's current form set holding a value whose field
// attributes carry the bits (0x1 always added).
ZBS_NODISCARD zbsStatus FormsWithCellKind(ztfDocument* document, std::uint16_t bits, std::vector<ztfForm*>* forms);
bool HasFormWithCellKind(zbsStatus* status, ztfFormSetBase* formSet, std::uint16_t bits);

// A list of forms kept by a screen (its owner), out of which forms can be
// removed from the return.
class ztfFormListOwner {
 public:
  virtual ~ztfFormListOwner() = default;
  // The document of the listed forms.
  virtual ztfDocument* GetListDocument() = 0;
  virtual std::vector<ztfFormBase*>& GetFormList() = 0;
};
// When the form is in the owner's list and the document's "zfmRemoveForm"
// target confirms (asking the user as the form requires) and removes it,
// the form leaves the list and the answer is 1; else 0.
int RemoveFormFromList(ztfFormListOwner* owner, ztfFormBase* form);
