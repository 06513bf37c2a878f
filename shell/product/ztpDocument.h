// The product document: opening form windows (with a request parked while
// the interview shows), the business-return test, and the program's
// return-document type ztpTaxDocument with its menu and its named targets
// in their routing order.
#pragma once

#include <cstdint>
#include <memory>

#include "formviews/ztfDocument.h"
#include "formviews/ztfDocumentTargets.h"
#include "formviews/zweCopyChooser.h"
#include "shell/framework/zafMenu.h"
#include "platform/wincore/wincore.h"

class ztfFormOpener;

// Private message to the main window: leave the interview for the forms.
inline constexpr UINT kCmdLeaveInterview = 21002;
// Strings of the business form-set names (product module).
inline constexpr std::uint16_t kIdsBusiness1120S = 20690;
inline constexpr std::uint16_t kIdsBusiness1065 = 20691;

// Commands the review sends to the main window while the interview shows:
// the interview's final review (federal), the interview's next screen
// (state, after its review screen is recorded).
inline constexpr UINT kCmdInterviewFinalReview = 21011;
inline constexpr UINT kCmdInterviewNextScreen = 21004;
inline constexpr std::uint16_t kInterviewReviewScreen = 94;

// The product's copy chooser: a choice among several kinds of activity is
// asked on the activity-type page.
class ztpCopyChooser : public zweCopyChooser {
 public:
  zwdPropertyPage* CreateTypePage(zweCopySheet* sheet, ztfCopySelector* item, std::uint16_t templateId) override;
};

// The product's final review command: the user picks the reviews first,
// then the calculations are completed and the final review window opens.
// While the interview shows the return, the interview's review is gone to
// instead.
class ztpReviewCmd : public zrvCmd {
 public:
  explicit ztpReviewCmd(ztfDocument* document) : zrvCmd(document) {}
  // Always while the interview shows; else the base test.
  bool CanReview() override;
  ZBS_NODISCARD zbsStatus OpenReview() override;
};

class ztpDocument : public ztfDocument {
 public:
  ztpDocument(zbsStatus* status, const char* path, zbsStream* stream) : ztfDocument(status, path, stream) {}
  ztpDocument(zbsStatus* status, const char* path, zfdFormDefSet* definition)
      : ztfDocument(status, path, definition) {}

  // Opens or raises the window of a form and selects the field (a request
  // parked while the interview showed takes the place of the arguments):
  // 0 when shown (or parked), zwe::kNoMainForm for a form standing for a
  // main form that is missing, 3 when no form window can be made.
  ZBS_NODISCARD zbsStatus ShowForm(ztfFormBase* form, std::uint16_t field, std::uint16_t row) override;
  // Every interview item group of the document keeps its place in the
  // return first, so that the saved return resumes where it stood; then
  // the return is written.
  ZBS_NODISCARD zbsStatus SaveToStream(zbsStream* stream) override;
  // The product's form window (both scroll bars, the zoom kept in the INI)
  // with its named targets.
  afxView* CreateFormView(ztfFormBase* form) override;
  // The copy chooser, which asks the user when a copy must be chosen.
  std::unique_ptr<ztfFormOpener> CreateFormOpener() override;
  // The current form set is one of the two business form sets.
  bool IsBusinessReturn() const;
  // The main return's definition lists planner forms (block 4190).
  bool HasPlannerForm() const;

  // Cleared the first time the file commands show the document.
  bool IsFirstShow() const { return m_firstShow; }
  void ClearFirstShow() { m_firstShow = false; }
  // The parked request, if any (form null: none).
  ztfFormBase* GetParkedForm() const { return m_parkedForm; }

 private:
  bool m_firstShow = true;
  ztfFormBase* m_parkedForm = nullptr;
  std::uint16_t m_parkedField = 0;
  std::uint16_t m_parkedRow = 0;
};

class ztpTaxDocument : public ztpDocument {
 public:
  static constexpr std::uint16_t kMenu = 30001;

  // Open and new: the product level, the menu, the targets (their status
  // becomes the status), then a return pass of the start-up messages.
  ztpTaxDocument(zbsStatus* status, const char* path, zbsStream* stream);
  ztpTaxDocument(zbsStatus* status, const char* path, zfdFormDefSet* definition);
  ~ztpTaxDocument() override;

  // The document's targets in their routing order; a target whose kind is
  // not built yet leaves its slot empty.
  ZBS_NODISCARD virtual zbsStatus RegisterTargets();
  // The document's frame resources (menu 30001), which the main frame
  // takes when the document is activated.
  zafMenu& GetMenu() { return m_menu; }
  zafMenu* Activate(bool on) override;

 private:
  void Finish(zbsStatus* status);
  zafMenu m_menu{kMenu};
};
