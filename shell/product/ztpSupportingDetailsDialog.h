// The product's supporting-details dialog (template 10003): the list shows
// in the product's details table; Remove asks first, and asks again when
// the field the list itemizes holds data imported from the finance
// product, whose link the removal would undo.
#pragma once

#include <cstdint>

#include "formviews/zweSupportingDetailsDialog.h"

class ztfDocument;
class ztfForm;
class ztfFormBase;

// The field a supporting-details list itemizes: its parent form and, on a
// parent form that allocates (definition flag 0x4 while the document has
// its allocation target), the parent's current field, else the list's own
// field and row. False without a parent or a field.
bool GetDetailsParentField(ztfForm* details, ztfDocument* document, ztfForm** parent, std::uint16_t* field,
                           std::uint16_t* row);
// The flags of that field's entry (0 when there is none).
std::uint16_t GetDetailsParentFieldFlags(ztfForm* details, ztfDocument* document);
// The field holds imported data (flag 0x80).
bool IsDetailsFieldImported(ztfForm* details, ztfDocument* document);
// Undoes the imported-data link of that field; whether it was undone.
bool UnlinkDetailsParentField(ztfForm* details, ztfDocument* document);

// The control id of the product's details table inside the dialog.
inline constexpr UINT kZtpDetailsTableId = 10004;

class ztpSupportingDetailsDialog : public zweSupportingDetailsDialog {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  using zweSupportingDetailsDialog::zweSupportingDetailsDialog;

  // The details table: the product's form view over the list, with both
  // scroll bars, fitted to the dialog's width, under control id 10004.
  zweFormView* CreateView(RECT* area) override { return CreateTable(area); }
  zweFormView* CreateTable(RECT* area);

  // Shows the text with the message-box style; only Yes to text 20502
  // unlinks the imported data, and the answer is whether that worked.
  virtual bool ConfirmImportedRemoval(ztfForm* form, std::uint16_t textId, std::uint32_t style);

 protected:
  void OnProductRemove();
};
