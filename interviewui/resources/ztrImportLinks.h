// Fields that hold data imported from the finance products stay linked to
// their source; typing into such a field, or itemizing it, in the interview
// breaks that link. The interview's edit windows, its in-place field editor
// and its itemization target therefore warn first and, when the user
// agrees, unlink the field's data before the change. Imported fields of
// Schedule D ("FSCHD") cannot be unlinked here at all.
//
// The import itself lives in the data-import library, which sits above the
// interview: it installs its implementation of ztrImportServices at
// start-up. Without one no return holds linked data the interview can find,
// and unlinking answers ztr::kUnlinkFailed.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/status.h"
#include "interviewui/resources/status.h"

class ztfDocument;
class ztfForm;
class ztfFormSetBase;

namespace ztr {
// Texts of the warnings.
inline constexpr std::uint16_t kIdsEditLinkedData = 20500;
inline constexpr std::uint16_t kIdsScheduleDLinked = 20501;
inline constexpr std::uint16_t kIdsItemizeLinkedData = 20503;
// Their styles: Yes/No with No the default; OK; Yes/No, exclamation, No the
// default.
inline constexpr std::uint32_t kStyleEditLinked = 0x104;
inline constexpr std::uint32_t kStyleScheduleD = 0x0;
inline constexpr std::uint32_t kStyleItemizeLinked = 0x134;
// The form whose imported data cannot be unlinked in the program: Schedule
// D, "FSCHD" in the finance products' naming and "SCHD" in the default
// form library.
inline constexpr const char* kScheduleDName = "FSCHD";
inline constexpr const char* kScheduleDLibraryName = "SCHD";
}  // namespace ztr

// One removal pass of a document's imported data.
class ztrImportRemovalPass {
 public:
  virtual ~ztrImportRemovalPass() = default;
  // Collects the import items linked to the field (form, field number,
  // row); true when any were found.
  virtual bool CollectLinkedItems(ztfForm* form, std::uint16_t field, std::uint16_t row) = 0;
  // Unlinks the items collected; 0 when done.
  ZBS_NODISCARD virtual zbsStatus RunOnLinkedItems() = 0;
};

class ztrImportServices {
 public:
  virtual ~ztrImportServices() = default;
  // The kind of data the return of the form set imported (2 or 4; 0 none),
  // the mode of its removal pass.
  virtual int HasImportedData(ztfFormSetBase* formSet) = 0;
  // The document's removal pass in the mode; null when none can be made.
  virtual std::unique_ptr<ztrImportRemovalPass> CreateRemovalPass(ztfDocument* document, int mode) = 0;

  // Installed once at start-up (null: none); not owned.
  static void Install(ztrImportServices* services);
  static ztrImportServices* Get();
};

// Whether the form is Schedule D (its name, trimmed, is "FSCHD" or "SCHD").
bool ztrIsScheduleD(ztfForm* form);
// Shows one of the warnings (text id and style as in ztr); answers the
// button pressed.
int ztrShowImportMessage(std::uint16_t textId, std::uint32_t style);
// The document's removal pass in the mode of its return's imported data,
// holding the items linked to the field; null when there are none (or no
// import to ask).
std::unique_ptr<ztrImportRemovalPass> ztrCollectLinkedItems(ztfDocument* document, ztfForm* form,
                                                            std::uint16_t field, std::uint16_t row);
// Unlinks the field's imported data through the document's removal pass:
// 0 when linked items were found and unlinked, else ztr::kUnlinkFailed.
ZBS_NODISCARD zbsStatus ztrUnlinkImportedField(ztfDocument* document, ztfForm* form, std::uint16_t field,
                                               std::uint16_t row);
// Tells the application's windows that the form changed (0x84D with the
// form), so every window showing it repaints.
void ztrBroadcastFormChanged(ztfForm* form);
