// The document of one open tax return: it owns the return, makes it new
// from a form-set definition or reads it from its file, keeps the file open
// afterwards as the source from which stored form sets are read on demand,
// writes the return for the file commands, reports form-library changes
// found while loading, and switches the current form set (federal, state)
// for all its windows.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/status.h"
#include "foundation/zbsFileStream.h"
#include "foundation/zbsPtrArray.h"
#include "formviews/zweFormWindowList.h"
#include "interview/ztrEntities.h"
#include "returnmodel/model/ztfFormSetInfo.h"
#include "shell/framework/zafDocument.h"
#include "shell/framework/zafNamedTarget.h"

class afxView;
class zfdFormDefSet;
class ztfFormBase;
class ztfFormOpener;
class ztfFormSet;
class ztfFormSetBase;
class ztfTaxReturn;
class ztfDocumentWatcher;

// Private messages of the return document: the current form set changed
// (wParam on, lParam the form set), end any field edit. (A form that goes
// is told by the document's watcher, ztfDocumentWatcher.h.)
inline constexpr UINT kMsgFormSetSwitched = 2137;
inline constexpr UINT kMsgEndFieldEdit = 2143;
// Command: wait for the calculations, save, close the program.
inline constexpr UINT kCmdSaveAndExit = 10031;
// Texts of the document.
inline constexpr std::uint16_t kIdsSavedWithError = 10509;
inline constexpr std::uint16_t kIdsExitButton = 10510;
inline constexpr std::uint16_t kIdsFormMissing = 10542;
inline constexpr std::uint16_t kIdsFieldMissing = 10543;
inline constexpr std::uint16_t kIdsClassMissing = 10544;
inline constexpr std::uint16_t kIdsTextCut = 9031;  // "... damaged ... shortened ..."
inline constexpr std::uint16_t kIdsCloseWhilePrinting = 9042;
inline constexpr std::uint16_t kIdsCorruptProgramFile = 10641;  // "A Calvarin file is corrupted; ..."
inline constexpr std::uint16_t kIdsDocumentSection = 10594;  // "DOCUMENT"
inline constexpr std::uint16_t kIdsDataSaveKey = 10595;      // "DataSave"
// Block of a form-set definition whose first text names the main form.
inline constexpr std::uint16_t kMainFormBlock = 7000;

// A form set as listed by the document: its name, the loaded form set and
// its definition's kind flags.
struct ztfDocumentFormSet {
  std::string name;
  ztfFormSetBase* formSet = nullptr;
  bool federal = false;
  bool state = false;
  bool local = false;
};

class ztfDocument;
class ztfForm;

// The maker of a document's form windows. The document lists its windows
// and decides when one is made or raised; the windows themselves (form
// views in form frames of the main window) are made by the form views,
// installed at start-up, so that the document needs none of their classes.
// Without a maker the document opens no form window.
class ztfFormWindowMaker {
 public:
  virtual ~ztfFormWindowMaker() = default;
  // A form view of the form with the vertical scroll bar (and the
  // horizontal one when asked), framed and shown; none when it cannot be
  // made.
  virtual afxView* MakeFormWindow(ztfDocument* document, ztfForm* form, bool horizontalScroll) = 0;
  // Puts a form view made elsewhere (not yet a window) in a form frame of
  // the main window, lists it with the document's windows and shows it;
  // the view is deleted when that fails (or it is no form view).
  virtual afxView* FrameFormWindow(ztfDocument* document, afxView* view) = 0;
  // The window when it is a form view showing the form: raised, with the
  // field current (field 0: the one it had); else none.
  virtual afxView* RaiseFormWindow(afxView* window, ztfForm* form, std::uint16_t field, std::uint16_t row) = 0;
};

// Installs the maker (null removes it); answers the one before.
ztfFormWindowMaker* ztfSetFormWindowMaker(ztfFormWindowMaker* maker);
ztfFormWindowMaker* ztfGetFormWindowMaker();

// The named targets a document's current form set brings (the allocation
// target of a form set whose forms carry allocation records,
// ztfAllocationCmdTarget.h): called whenever the document's current form
// set is set, to register the targets that set wants and remove those it
// does not; its status fails the step that set it. Installed at start-up,
// so that the document needs none of their classes; without it the
// document registers none.
using ztfFormSetTargetHook = zbsStatus (*)(ztfDocument* document);
// Installs the hook (null removes it); answers the one before.
ztfFormSetTargetHook ztfSetFormSetTargetHook(ztfFormSetTargetHook hook);
ztfFormSetTargetHook ztfGetFormSetTargetHook();

class ztfDocument : public zafDocument, public ztrEntityDocument, public zweFormWindowList {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  // Reads a saved return from the stream (the file at the path).
  ztfDocument(zbsStatus* status, const char* path, zbsStream* stream);
  // Makes a new return of the definition.
  ztfDocument(zbsStatus* status, const char* path, zfdFormDefSet* definition);
  ~ztfDocument() override;

  bool IsTaxDocument() const override { return true; }
  zafTargetList* GetTargets() override { return &m_targets; }

  // --- the document chain
  // Ends any field edit, waits for pending calculations and writes the
  // return: its text export to a text stream, else the binary return.
  ZBS_NODISCARD zbsStatus SaveToStream(zbsStream* stream) override;
  // The saved return read back into a return of its own: a save never puts
  // in place a file the program would refuse to open.
  ZBS_NODISCARD zbsStatus CheckSavedBytes(const std::vector<std::uint8_t>& bytes) override;
  zafMenu* Activate(bool on) override;
  // The return's modified flag or the document's own.
  bool IsModified() override;
  // Marking the document unmodified clears the return's flag as well.
  void SetModified(bool modified) override;
  // Not while a print runs: the print reads the return, and the messages
  // its abort procedure pumps may bring the close. The user is told.
  bool CanClose() override;
  zafDocumentFiles* GetFileIO() override;
  // The base's work, then the file at the path becomes the return's source
  // when none is held.
  ZBS_NODISCARD zbsStatus OnOpened(bool changeDirectory, bool addToRecent) override;
  // The path goes to [DOCUMENT] DataSave and the new file becomes the
  // source; when that fails the user is told the data was saved and the
  // program closes.
  ZBS_NODISCARD zbsStatus OnSaved(bool flag, bool addToRecent) override;
  // Makes the form window of the form (a form view with the vertical
  // scroll bar, in a form frame of the main window), shown; none when it
  // cannot be made.
  virtual afxView* CreateFormView(ztfFormBase* form);
  // The form window that shows the form, raised, with the field current
  // (field 0: the one it had); none when no window shows the form.
  afxView* RaiseFormWindow(ztfFormBase* form, std::uint16_t field, std::uint16_t row);
  // The form opener of the document's forms.
  virtual std::unique_ptr<ztfFormOpener> CreateFormOpener() = 0;
  // On: the form set (its owner for a bound one) becomes current for the
  // engine, the environment, the record of the active form set and every
  // window; zwe::kFormSetNotInReturn for one that is not the return's.
  // Off: the reverse.
  ZBS_NODISCARD virtual zbsStatus ActivateFormSet(ztfFormSetBase* formSet, bool on);
  // The current form set's main form (block 7000), found or made.
  ztfFormBase* GetMainForm() override;

  // --- ztrEntityDocument
  ztfTaxReturnBase* GetReturn() override;
  bool IsFederalReturn() override;
  std::string GetMainFormSetName() override;
  std::string GetCurrentFormSetName() override;

  ztfTaxReturn* GetTaxReturn() const { return m_return.get(); }
  ztfFormSetBase* GetFormSet() const { return m_formSet; }
  ztfFormBase* GetActiveForm() const { return m_activeForm; }
  void SetActiveForm(ztfFormBase* form) { m_activeForm = form; }
  // The form set itself for a form set of class 316, its owner for one of
  // class 317, else none; null stands for the current one.
  ztfFormSetBase* FindFormSet(ztfFormSetBase* formSet = nullptr) const;
  // Switches the current form set for every window, then shows the document.
  ZBS_NODISCARD zbsStatus SetFormSet(ztfFormSetBase* formSet);
  // The form set of the name: loaded, read from the file, or made new.
  ztfFormSetBase* GetOrLoadFormSet(zbsStatus* status, const char* name);
  // Deletes the loaded form set and leaves its stored one out of the next
  // save; the document is modified.
  void RemoveFormSet(const char* name);
  // Whether the return has the form set loaded or its file holds it.
  bool HasFormSet(zbsStatus* status, const char* name);
  // One entry per loaded form set not yet in the list.
  ZBS_NODISCARD zbsStatus ListFormSets(std::vector<ztfDocumentFormSet>* list) const;
  // The definitions of the loaded form sets whose flags match the kinds
  // (1 federal, 2 state, 4 local), without duplicates.
  bool CollectFormSetDefinitions(std::vector<zfdFormDefSet*>* definitions, std::uint16_t kinds) const;
  bool HasFormSetFlag20000() const;
  bool HasFormSetFlag2() const;
  zfdFormDefSet* GetFederalDefinition() const;
  // Tells the user of a form-library change found while loading (a field
  // or form gone, an unknown object, another version) and clears it;
  // other statuses are answered unchanged. A told change makes the next
  // save keep the file as it was (KeepsOriginalOnSave).
  zbsStatus ReportLoadStatus(zbsStatus status, const std::string& name, bool show);

  // The document's form windows, in the order made.
  void AddFormWindow(afxView* view) override;
  void RemoveFormWindow(afxView* view) override;
  const std::vector<afxView*>& GetFormWindows() const { return m_formWindows; }

  // Command 10031.
  void OnSaveAndExit();

 protected:
  // Makes and shows a form window with both scroll bars or only the
  // vertical one.
  afxView* OpenFormWindow(ztfFormBase* form, bool horizontalScroll);
  // Puts a form window's view (made, not yet a window) in a form frame of
  // the main window and shows it; the view is deleted when that fails.
  afxView* ShowInFormFrame(afxView* view);
  // The walk over the document's windows that tells them of a new form set.
  ZBS_NODISCARD virtual zbsStatus TellWindows(UINT message, WPARAM wParam, LPARAM lParam);
  // The help target ("zhpMenu") follows the active form set (none: the set
  // went inactive).
  void BindHelp(ztfFormSetBase* formSet);

 private:
  void MakeReturn(zbsStatus* status);
  // The installed form-set targets for the current form set (none without
  // the hook).
  ZBS_NODISCARD zbsStatus RegisterFormSetTargets();
  ztfFormSetBase* LoadStoredFormSet(zbsStatus* status, const ztfFormSetInfo* info);

  zafTargetList m_targets;
  std::unique_ptr<ztfTaxReturn> m_return;
  std::unique_ptr<zbsInFileStream> m_source;
  // The form windows on the return (those in frames of their own are also
  // the document's window objects, closed with it).
  std::vector<afxView*> m_formWindows;
  ztfFormSetBase* m_formSet = nullptr;
  ztfFormBase* m_activeForm = nullptr;
  std::unique_ptr<ztfDocumentWatcher> m_watcher;
};

// The formatting of a load message: the text with each "%s" replaced by the
// name, whatever its length.
std::string FormatLoadMessage(const std::string& text, const std::string& name);
