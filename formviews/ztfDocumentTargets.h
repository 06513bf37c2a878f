// Named command targets of a return document: the form chooser (12209),
// the forms-in-use list (12211), the change of a form's parent activity
// (11307), the key forms with the tax summary window (10018, 10021-10023)
// and the final review command (10019) with the factories of its walker,
// dialog, window and text pane.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/status.h"
#include "shell/framework/zafDialog.h"
#include "shell/framework/zafNamedTarget.h"

class afxCmdUI;
class afxWnd;
class zfdFormDef;
class zfdFormDefBase;
class ztfDocument;
class ztfFormBase;
class zweFinalReviewWalker;
class zrvCmd;

namespace ztfDocCmd {
inline constexpr UINT kSelectForm = 12209;
inline constexpr UINT kFormsInUse = 12211;
inline constexpr UINT kChangeParent = 11307;
inline constexpr UINT kSmartWorksheets = 12214;
inline constexpr UINT kTaxSummary = 10018;
inline constexpr UINT kFinalReview = 10019;
inline constexpr UINT kWhatIf = 10021;
inline constexpr UINT kHistory = 10022;
inline constexpr UINT kKeyForm = 10023;
// The forms-in-use dialog and its list; the incomplete mark of its lines.
inline constexpr std::uint16_t kFormsInUseTemplate = 12211;
inline constexpr int kFormsInUseList = 1004;
inline constexpr std::uint16_t kIncompleteText = 12305;
// The tax summary window's template.
inline constexpr std::uint16_t kTaxSummaryTemplate = 10002;
// The form-definition flag of forms whose parent activity can change.
inline constexpr std::int32_t kChangeableParent = 64;
// The form-set flag of a return that can be reviewed.
inline constexpr std::int32_t kReviewable = 32;
}  // namespace ztfDocCmd

// "zfmSelectForm": the chooser of any form of the current form set.
class zfmSelectForm : public zafNamedTarget {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  explicit zfmSelectForm(ztfDocument* document) : zafNamedTarget("zfmSelectForm"), m_document(document) {}
  // The chooser (template 12205) over the form set's definitions; the
  // chosen definition goes to *definition.
  virtual std::unique_ptr<zafDialog> CreateChooser(zfdFormDef** definition, ztfFormBase** form, void** reference);
  void OnSelectForm();

 protected:
  ztfDocument* m_document;
};

// "zfmFormsInUse": the forms of the document in use, each shown on OK.
class zfmFormsInUse : public zafNamedTarget {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  zfmFormsInUse(ztfDocument* document, std::uint16_t templateId)
      : zafNamedTarget("zfmFormsInUse"), m_document(document), m_template(templateId) {}
  void OnFormsInUse();

 private:
  ztfDocument* m_document;
  std::uint16_t m_template;
};

// The parent-change object: offers the choice of the parent activity a form
// stands under through the document's form opener (the copy sheet with its
// activity-type page where the parent level offers several kinds), and
// moves the form with its own children under the parent chosen.
class znvParentChange {
 public:
  znvParentChange(ztfDocument* document, ztfFormBase* form) : m_document(document), m_form(form) {}
  // The parent chosen, an existing form or a new copy: the form's parent
  // level is prepared as the copy commands do with the current parent
  // preselected. Null with the opener's status when the choice failed or
  // was cancelled (25001), or with 101 for a form without a parent.
  ztfFormBase* ChooseParent(zbsStatus* status);
  // Moves the form under the parent as its next copy and marks the return
  // changed.
  ZBS_NODISCARD zbsStatus MoveTo(ztfFormBase* parent);

 private:
  ztfDocument* m_document;
  ztfFormBase* m_form;
};

// "znvChangeAssociatedFormParent": 11307 moves the active form under
// another parent activity: after the choice the windows of the form and its
// child forms close, the form moves, and it shows again in its new place.
class znvChangeAssociatedFormParent : public zafNamedTarget {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  explicit znvChangeAssociatedFormParent(ztfDocument* document)
      : zafNamedTarget("znvChangeAssociatedFormParent"), m_document(document) {}
  // Whether the active form's definition allows the change (flag 64) and
  // the form stands under a parent.
  bool ActiveFormAllowsChange() const;
  // The command; the status of the choice or the move (0 also when the
  // parent stayed the same). A refused move shows the form where it was.
  ZBS_NODISCARD zbsStatus ChangeParent();

 private:
  void OnChange() { (void)ChangeParent(); }  // a refused move leaves the form where it was
  void OnUpdateChange(afxCmdUI* ui);
  ztfDocument* m_document;
};

// "zfmSmartWorksheets": 12214 turns the display of smart worksheets in the
// current return's form windows on or off.
class zfmSmartWorksheets : public zafNamedTarget {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  static constexpr const char* kName = "zfmSmartWorksheets";
  explicit zfmSmartWorksheets(ztfDocument* document) : zafNamedTarget(kName), m_document(document) {}
  // Stores the opposite of the current form set's setting and has every
  // form window of the document apply it (ApplyWorksheetDisplay), the
  // current one last.
  void ToggleSmartWorksheets();
  ztfDocument* GetDocument() const { return m_document; }

 protected:
  void OnToggle() { ToggleSmartWorksheets(); }
  void OnUpdateToggle(afxCmdUI* ui);

  ztfDocument* m_document;
};

// The form of the definition in the document's current form set, found or
// made through the document's form opener; null when it cannot be.
ztfFormBase* ztfOpenDefinedForm(ztfDocument* document, zfdFormDef* definition);

// "ztfTaxSummaryTarget": the tax summary window and the key forms.
class ztfTaxSummaryTarget : public zafNamedTarget {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  static constexpr const char* kName = "ztfTaxSummaryTarget";
  explicit ztfTaxSummaryTarget(ztfDocument* document) : zafNamedTarget(kName), m_document(document) {}
  ~ztfTaxSummaryTarget() override;

  virtual bool IsTaxSummaryForm(const zfdFormDefBase* definition);
  // Raises the open window, else opens the form and its window.
  virtual void ShowTaxSummaryWindow(zfdFormDef* definition);
  virtual zafDialog* CreateTaxSummaryWindow(ztfFormBase* form);
  virtual bool IsTaxSummaryAvailable();
  zafDialog* GetWindow() const { return m_window; }
  ztfDocument* GetDocument() const { return m_document; }

  // Opens key form n of the form-set definition's key-form block and shows
  // it; false when the definition does not define it.
  bool OpenKeyForm(std::uint16_t entry);
  bool HasKeyForm(std::uint16_t entry) const;
  // The definition of key form n in the current form set, or null.
  zfdFormDef* FindKeyDefinition(std::uint16_t entry) const;

 private:
  void OnTaxSummary();
  void OnUpdateTaxSummary(afxCmdUI* ui);
  void OnKeyForm(UINT id);
  void OnUpdateKeyForm(afxCmdUI* ui);

  ztfDocument* m_document;
  zafDialog* m_window = nullptr;
};

// The tax summary shown for a definition when it is the tax summary form:
// true when the document's target showed it.
bool ShowTaxSummary(ztfDocument* document, zfdFormDefBase* definition);

// What the final review command knows of the window it opened: the window
// forgets the command that goes first, and the command brings the window's
// frame to the top when asked again. The final review window implements it.
class zrvReviewWindow {
 public:
  // The command that opened the window is going.
  virtual void ForgetCommand() = 0;
  // Closes the window (docked or floating): the return it reviews is going.
  virtual void CloseForReturn() = 0;
  // The frame that carries the window, or none.
  virtual afxWnd* GetReviewFrame() const = 0;

 protected:
  zrvReviewWindow() = default;
  zrvReviewWindow(const zrvReviewWindow&) = default;
  zrvReviewWindow& operator=(const zrvReviewWindow&) = default;
  ~zrvReviewWindow() = default;
};

// "zrvCmd": the final review. Its table makes, in order, the walker, the
// choices dialog around it, the final review window and the window's
// text pane.
struct zrvFactories {
  std::unique_ptr<zweFinalReviewWalker> (*makeWalker)(zbsStatus* status, ztfDocument* document);
  std::unique_ptr<zafDialog> (*makeChoices)(zweFinalReviewWalker* walker);
  zrvReviewWindow* (*makeWindow)(zbsStatus* status, zrvCmd* command, ztfDocument* document);
  afxWnd* (*makeTextPane)(afxWnd* parent, const RECT& rect, afxWnd** host);
};
const zrvFactories& zrvDefaultFactories();

class zrvCmd : public zafNamedTarget {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  static constexpr const char* kName = "zrvCmd";
  explicit zrvCmd(ztfDocument* document, const zrvFactories& factories = zrvDefaultFactories())
      : zafNamedTarget(kName), m_document(document), m_factories(factories) {}
  ~zrvCmd() override;

  // The base opens the final review window at once.
  ZBS_NODISCARD virtual zbsStatus OpenReview();
  // Makes the final review window and starts it; the status of making it.
  ZBS_NODISCARD virtual zbsStatus RunReview();
  // The current form set's definition has flag 32.
  virtual bool CanReview();

  const zrvFactories& GetFactories() const { return m_factories; }
  ztfDocument* GetDocument() const { return m_document; }
  zrvReviewWindow* GetWindow() const { return m_window; }
  // The window tells the command it is going.
  void ForgetWindow(const zrvReviewWindow* window) {
    if (m_window == window) m_window = nullptr;
  }

 protected:
  void OnReview();
  void OnUpdateReview(afxCmdUI* ui);

  ztfDocument* m_document;
  const zrvFactories& m_factories;
  zrvReviewWindow* m_window = nullptr;
  const void* m_testedDefinition = nullptr;
  bool m_canReview = false;
};
