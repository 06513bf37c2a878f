/*
 * Carries one open tax return from loading or creation through form-set switches and saves to
 * teardown. Both constructors build the return, settle m_formSet and run the form-set target hook.
 * The loading one lets go of its stream at the end; OnOpened then attaches a source the document
 * owns, from which GetOrLoadFormSet reads further sets. ActivateFormSet moves engine, environment,
 * windows and help to a set or away from it, and SetFormSet runs it off, then on. Saving ends
 * field edits and waits for calculation first, and OnSaved swaps the source for the new file.
 */
#include "formviews/ztfDocument.h"

#include <algorithm>

#include "formlib/zfdFormDef.h"
#include "formlib/zfdFormLibrary.h"
#include "formlib/zfdTableBlock.h"
#include "formviews/status.h"
#include "formviews/ztfActiveFormSet.h"
#include "formviews/ztfDocumentWatcher.h"
#include "formviews/zfePersistentErrorList.h"
#include "formlib/status.h"
#include "returnmodel/base/status.h"
#include "foundation/alloc.h"
#include "foundation/zbsId8.h"
#include "platform/afx/afxFrame.h"
#include "printing/device/zflPrintGuard.h"
#include "returnmodel/model/ztfEngine.h"
#include "returnmodel/base/ztfEventHub.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/model/ztfTaxReturn.h"
#include "shell/app/zafFileIO.h"
#include "shell/app/ztfApp.h"
#include "shell/app/ztfIdleCalc.h"
#include "shell/framework/zafIniSetting.h"
#include "shell/framework/zafMessageBox.h"
#include "shell/framework/zafResString.h"

namespace {

// Idle calculation stays off for the length of a load or its message.
class IdleBlock {
 public:
  // The application pointer is kept, so the destructor resumes the same object that was suspended,
  // on whichever return path the scope ends.
  IdleBlock() : m_app(GetTaxApp()) {
    if (m_app != nullptr) m_app->SuspendIdle();
  }
  ~IdleBlock() {
    if (m_app != nullptr) m_app->ResumeIdle();
  }
  IdleBlock(const IdleBlock&) = delete;
  IdleBlock& operator=(const IdleBlock&) = delete;

 private:
  ztfApp* m_app;
};

// Both hooks are file-wide and not owned: one maker and one target hook serve every document, and
// null means none is installed.
ztfFormWindowMaker* g_formWindowMaker = nullptr;
ztfFormSetTargetHook g_formSetTargets = nullptr;

// The application's own model wins; the global engine is the fallback when there is no application
// or it holds no model. The result can still be null, so callers test it.
ztfEngine* ReturnModel() {
  if (ztfApp* app = GetTaxApp(); app != nullptr && app->GetReturnModel() != nullptr) return app->GetReturnModel();
  return ztfEngine::GetEngine();
}

void BroadcastToApplication(UINT message, WPARAM wParam, LPARAM lParam) {
  if (zafApp* app = GetAppObject()) app->BroadcastMessage(message, wParam, lParam, 0);
}

// SendMessage returns only after the window has handled WM_CLOSE, so callers do this last and
// afterwards use nothing but local values.
void CloseMainWindow() {
  if (afxWnd* main = afxGetMainWnd(); main != nullptr && main->GetSafeHwnd() != nullptr)
    SendMessage(main->GetSafeHwnd(), WM_CLOSE, 0, 0);
}

// The identifier's text without its padding.
std::string IdText(const zbsId8& id) {
  // The buffer is zeroed first, and only trailing blanks are cut: "AB C    " becomes "AB C", and
  // an all-blank identifier becomes an empty string.
  char buffer[16] = {};
  id.GetText(buffer);
  std::string text = buffer;
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The kinds are bits, and one match is enough: 5 asks for federal or local, not for both. A null
// definition has no kind.
bool HasKind(const zfdFormDefSet* definition, std::uint16_t kinds) {
  if (definition == nullptr) return false;
  const std::int32_t flags = definition->GetFlags();
  return ((kinds & 1) != 0 && (flags & kFederalReturnFlag) != 0) ||
         ((kinds & 2) != 0 && (flags & kStateReturnFlag) != 0) || ((kinds & 4) != 0 && (flags & kLocalReturnFlag) != 0);
}

}  // namespace

std::string FormatLoadMessage(const std::string& text, const std::string& name) {
  std::string out;
  // Only the input is scanned, not what was inserted, so a name that itself contains "%s" is
  // copied as it is. With the name "A%s", the text "%s gone" gives "A%s gone". A lone "%" or one
  // before another letter is copied too.
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == 's') {
      out += name;
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

ztfFormWindowMaker* ztfSetFormWindowMaker(ztfFormWindowMaker* maker) {
  ztfFormWindowMaker* previous = g_formWindowMaker;
  g_formWindowMaker = maker;
  return previous;
}

ztfFormWindowMaker* ztfGetFormWindowMaker() { return g_formWindowMaker; }

ztfFormSetTargetHook ztfSetFormSetTargetHook(ztfFormSetTargetHook hook) {
  ztfFormSetTargetHook previous = g_formSetTargets;
  g_formSetTargets = hook;
  return previous;
}

ztfFormSetTargetHook ztfGetFormSetTargetHook() { return g_formSetTargets; }

// Having no hook counts as success; an installed hook's failure goes back to the constructor or to
// ActivateFormSet, which pass it on.
zbsStatus ztfDocument::RegisterFormSetTargets() { return g_formSetTargets ? g_formSetTargets(this) : zbs::kOk; }

AFX_BEGIN_MESSAGE_MAP(ztfDocument, zafDocument)
AFX_ON_COMMAND(kCmdSaveAndExit, OnSaveAndExit)
AFX_END_MESSAGE_MAP()

void ztfDocument::MakeReturn(zbsStatus* status) {
  // The status is both input and output: a failure already reported by the base constructor is
  // kept, and no return is made.
  if (*status != 0) return;
  ztfEngine* engine = ReturnModel();
  if (engine == nullptr) {
    *status = zbs::kNoMemory;
    return;
  }
  zbsStatus made = 0;
  m_return = zbs::New<ztfTaxReturn>(&made, &made, engine);
  if (m_return == nullptr || made != 0) {
    // A return whose constructor reported a failure is dropped at once, so m_return is either null
    // or fully made. The destructor and the methods that test m_return rely on that.
    m_return.reset();
    *status = zbs::kNoMemory;
    return;
  }
  // The watcher tells the windows of each form that goes. One that could
  // not register leaves them untold; the document still works.
  zbsStatus listening = 0;
  m_watcher = zbs::New<ztfDocumentWatcher>(&listening, m_return.get());
}

ztfDocument::ztfDocument(zbsStatus* status, const char* path, zbsStream* stream) : zafDocument(status, path) {
  MakeReturn(status);
  if (*status != 0) return;
  // Declared before the file is attached, so idle calculation cannot run on a half-read return,
  // nor while a load message is open.
  IdleBlock idle;
  *status = m_return->AttachFile(stream);
  // Each step runs only while the status is still 0, so the first failure is the one reported, and
  // the steps after it are skipped down to the detach at the end.
  if (*status == 0) *status = m_return->LoadFromFile();
  ztfFormSetInfoList infos;
  if (*status == 0) *status = m_return->ReadFormSetInfos(&infos);
  // A file that lists no form set cannot give the document a current one, so it is treated as
  // corrupt.
  if (*status == 0 && infos.GetCount() == 0) *status = zbs::kCorrupt;
  if (*status == 0) {
    const ztfFormSetInfo* chosen =
        ztfFileIO::PickListEntry(infos, GetActiveFormSetName(m_return.get()), m_return->GetFormLibrary());
    zbsId8 missing;
    ztfFormSetBase* loaded = m_return->CreateFormSetFromFile(status, chosen, &missing, 0);
    // Must be read before ReportLoadStatus, which turns the library-change statuses into 0. After
    // kTextCut, for example, the status becomes 0 but changed stays true, so the modified flag is
    // not cleared below.
    const bool changed = *status != 0;
    *status = ReportLoadStatus(*status, IdText(missing), true);
    // A reported library change may come back without a pointer although the set is in the return,
    // so it is looked up by name before the load is given up as corrupt.
    if (*status == 0 && loaded == nullptr) loaded = m_return->FindFormSet(chosen->name.GetText());
    if (*status == 0 && loaded == nullptr) *status = zbs::kCorrupt;
    if (*status == 0) m_formSet = loaded;
    if (*status == 0) *status = RegisterFormSetTargets();
    // A return read whole is as its file: unchanged. One that lost what the
    // library no longer has differs from its file and stays modified.
    if (*status == 0 && !changed) m_return->ClearModified();
  }
  // The document keeps its own source, opened once the file commands have
  // the document.
  zbsStatus detached = 0;
  (void)m_return->DetachFile(&detached);
}

// A new return has no file to read, so this path neither attaches a stream nor clears the modified
// flag.
ztfDocument::ztfDocument(zbsStatus* status, const char* path, zfdFormDefSet* definition)
    : zafDocument(status, path) {
  MakeReturn(status);
  if (*status != 0) return;
  if (definition == nullptr) {
    *status = zbs::kBadArgument;
    return;
  }
  zbsStatus made = 0;
  // The form set joins the return, which owns it.
  ztfFormSet* formSet = zbs::New<ztfFormSet>(&made, &made, m_return.get(), definition).release();
  if (formSet == nullptr) {
    *status = made != 0 ? made : zbsStatus{zbs::kNoMemory};
    return;
  }
  // The form set was released from its smart pointer above, so a failed one has to be deleted by
  // hand here, before m_formSet could point to it.
  if (made != 0) {
    delete formSet;
    *status = made;
    return;
  }
  m_formSet = formSet;
  *status = RegisterFormSetTargets();
}

// The order matters. Windows close while the return they show still exists; the engine and the
// environment then drop their pointers to it, and the targets go. The return is detached before
// m_source is destroyed, because it holds a plain pointer to that stream, and the watcher goes
// before the return it was built on.
ztfDocument::~ztfDocument() {
  CloseWindows();
  if (m_return != nullptr && ReturnModel() != nullptr && ReturnModel()->GetCurrentReturn() == m_return.get())
    ReturnModel()->SetCurrentReturn(nullptr);
  if (m_formSet != nullptr) {
    if (ztfApp* app = GetTaxApp()) app->RegisterWithEnvironment(m_formSet, 0);
  }
  (void)m_targets.RemoveTarget(nullptr);
  if (m_return != nullptr) {
    zbsStatus detached = 0;
    (void)m_return->DetachFile(&detached);
  }
  m_source.reset();
  m_watcher.reset();
  m_return.reset();
}

zbsStatus ztfDocument::SaveToStream(zbsStream* stream) {
  if (stream == nullptr || m_return == nullptr) return zbs::kBadArgument;
  // Edits end before the wait, so that a value still being typed reaches the return and is part of
  // the calculation that gets written.
  BroadcastToApplication(kMsgEndFieldEdit, 0, 0);
  zbsStatus status = 0;
  CalcBusyWait(&status);
  if (status != 0) return status;
  // Each loaded form set carries its error records with it.
  for (std::uint16_t i = 0; i < m_return->GetFormSetCount(); ++i) {
    if (zfeAttachErrorList(m_return->GetFormSetAt(i)) == nullptr) return zbs::kNoMemory;
  }
  status = stream->IsText() ? m_return->WriteTextAll(stream, 1, 0) : m_return->Save(stream, nullptr, 1, 0);
  // The qualified call clears only the document's own flag; the override would also call
  // ClearModified on the return.
  if (status == 0) zafDocument::SetModified(false);
  return status;
}

zbsStatus ztfDocument::CheckSavedBytes(const std::vector<std::uint8_t>& bytes) {
  if (m_return == nullptr) return zbs::kBadArgument;
  // The bytes are read with this return's engine, and the open return itself is not passed to the
  // check.
  return ztfReadBackSavedReturn(m_return->GetEngine(), bytes);
}

zafMenu* ztfDocument::Activate(bool on) {
  // a form set that cannot be switched stays as it was; activation has no one to tell
  (void)ActivateFormSet(m_formSet, on);
  return zafDocument::Activate(on);
}

// Asking has a side effect: open field edits are ended first, so that a value not yet entered can
// count as a change. Either flag alone makes the document modified.
bool ztfDocument::IsModified() {
  BroadcastToApplication(kMsgEndFieldEdit, 0, 0);
  return (m_return != nullptr && m_return->IsModified() != 0) || zafDocument::IsModified();
}

void ztfDocument::SetModified(bool modified) {
  // Only clearing reaches the return. Setting the flag marks the document alone, and IsModified
  // combines the two.
  if (!modified && m_return != nullptr) m_return->ClearModified();
  zafDocument::SetModified(modified);
}

zafDocumentFiles* ztfDocument::GetFileIO() { return FindFileIO(); }

zbsStatus ztfDocument::OnOpened(bool changeDirectory, bool addToRecent) {
  zbsStatus status = zafDocument::OnOpened(changeDirectory, addToRecent);
  if (status == 0 && addToRecent && !GetPathName().empty()) {
    // Start-up opens the return worked on last, the first of the recent
    // files: one opened (from that list too) as much as one saved. Naming
    // only the one saved last reopened it at the next start and put it back
    // at the top of the list, over the one opened after it.
    zafIniSetting last("", "DOCUMENT", "DataSave");
    // A setting that cannot be written only makes start-up open the file
    // it named before.
    if (last.SetText(GetPathName().c_str()) == 0) (void)last.Write();
  }
  // An existing source is kept, so calling this again does not reopen the file. To move to another
  // file the caller must reset m_source first, as OnSaved does.
  if (status != 0 || m_source != nullptr || GetPathName().empty() || m_return == nullptr) return status;
  zbsStatus opened = 0;
  std::unique_ptr<zbsInFileStream> source =
      zbs::New<zbsInFileStream>(&opened, &opened, GetPathName().c_str(), zbsStream::kBinary | zbsStream::kInput);
  if (source == nullptr) return zbs::kNoMemory;
  if (opened != 0) return opened;
  // The member takes the stream before it is attached, because the return gets only a plain
  // pointer and the stream must live as long as it is attached.
  m_source = std::move(source);
  return m_return->AttachFile(m_source.get());
}

bool ztfDocument::CanClose() {
  // The base is asked only when nothing prints; during a print the answer is no, whatever the base
  // would say.
  if (!zflPrintingGuard::IsPrinting()) return zafDocument::CanClose();
  zafMessageBox box(zafLoadText(kIdsCloseWhilePrinting), MB_OK | MB_ICONEXCLAMATION);
  (void)box.DoModal();
  return false;
}

zbsStatus ztfDocument::OnSaved(bool flag, bool addToRecent) {
  zbsStatus status = zafDocument::OnSaved(flag, addToRecent);
  // Start-up opens this file next time.
  zafIniSetting saved("", "DOCUMENT", "DataSave");
  // The return is saved whatever becomes of the setting: a setting that
  // cannot be written only makes start-up open the file it named before.
  if (saved.SetText(GetPathName().c_str()) == 0) (void)saved.Write();
  // The old source goes: the new file holds everything now.
  if (m_return != nullptr) {
    zbsStatus detached = 0;
    (void)m_return->DetachFile(&detached);
  }
  // Reset after the detach, so the return is not left pointing at a destroyed stream, and before
  // OnOpened, which opens the saved file only when m_source is null.
  m_source.reset();
  if (status == 0) status = OnOpened(flag, addToRecent);
  if (status != 0) {
    zafMessageBox box(zafLoadText(kIdsSavedWithError), 0);
    (void)box.SetButtonText(0, kIdsExitButton);  // no memory for the button's text: the box keeps its own
    (void)box.DoModal();
    CloseMainWindow();
  }
  return status;
}

// A bound form set is replaced by its owner, so engine, environment and windows deal only with
// top. Switching off leaves m_formSet in place, which lets Activate(true) later bring the same set
// back.
zbsStatus ztfDocument::ActivateFormSet(ztfFormSetBase* formSet, bool on) {
  if (m_return == nullptr) return zbs::kBadArgument;
  ztfFormSetBase* top = FindFormSet(formSet);
  // A null set, or one that is neither a form set nor bound to one, is answered with success and
  // changes nothing. Activate relies on this when the document has no current set.
  if (formSet == nullptr || top == nullptr) return 0;
  ztfApp* app = GetTaxApp();
  ztfEngine* engine = ReturnModel();
  if (on) {
    bool member = false;
    // Membership is checked by pointer before anything is changed, so a set of another return is
    // refused with the old state intact.
    for (std::uint16_t i = 0; i < m_return->GetListedFormSetCount(); ++i) member |= m_return->GetListedFormSet(i) == top;
    if (!member) return zwe::kFormSetNotInReturn;
    if (engine != nullptr) engine->SetCurrentReturn(m_return.get());
    m_return->SetActiveFormSet(top);
    if (app != nullptr) app->RegisterWithEnvironment(top, 1);
    // Set before the hook runs: the hook receives only the document and must find the new current
    // set there.
    m_formSet = top;
    if (zbsStatus s = RegisterFormSetTargets(); s != 0) return s;
    (void)RecordActiveFormSet(m_return.get(), top);  // a set not recorded: the return opens on its first set next time
    (void)TellWindows(kMsgFormSetSwitched, 1, reinterpret_cast<LPARAM>(top));  // answers do not count
    BindHelp(top);
    return 0;
  }
  // The walk that tells the windows must be possible before anything goes.
  if (zbsStatus s = TellWindows(kMsgFormSetSwitched, 0, reinterpret_cast<LPARAM>(top)); s != 0) return s;
  BindHelp(nullptr);
  if (app != nullptr) app->RegisterWithEnvironment(top, 0);
  // Cleared only if this set is still the active one, so switching off an older set does not undo
  // a newer choice.
  if (m_return->GetActiveFormSet() == top) m_return->SetActiveFormSet(nullptr);
  // Another document may have made its return current in the meantime; the engine is cleared only
  // when it still points to this one.
  if (engine != nullptr && engine->GetCurrentReturn() == m_return.get()) engine->SetCurrentReturn(nullptr);
  return 0;
}

void ztfDocument::BindHelp(ztfFormSetBase* formSet) {
  // The target is found by name and then checked by type. Without a target list, without the
  // target, or with one of another class, help is left alone.
  auto* help = GetTargets() != nullptr ? dynamic_cast<ztfHelpTopics*>(GetTargets()->FindTarget("zhpMenu")) : nullptr;
  // Help that cannot follow the set offers none for it; the set is active all the same.
  if (help != nullptr) (void)help->BindFormSet(formSet);
}

zbsStatus ztfDocument::TellWindows(UINT message, WPARAM wParam, LPARAM lParam) {
  return BroadcastToWindows(message, wParam, lParam);
}

// The form's name is the first identifier of block 7000. An existing form of that name is
// returned; otherwise a copy is created in the form set, so this getter can change the return.
// Null comes back when there is no definition, block or name, or when creation fails.
ztfFormBase* ztfDocument::GetMainForm() {
  ztfFormSet* formSet = dynamic_cast<ztfFormSet*>(FindFormSet());
  zfdFormDefSet* definition = formSet != nullptr ? formSet->GetFormDefinition() : nullptr;
  if (definition == nullptr) return nullptr;
  zfdTextBlock block(definition, kMainFormBlock);
  if (block.Open() != 0) return nullptr;
  const zbsId8 name = block.GetId(0);
  (void)block.Close();  // the name is read
  if (name.IsBlank()) return nullptr;
  if (ztfFormSetMember* found = formSet->FindFormByName(name)) return dynamic_cast<ztfFormBase*>(found);
  zbsStatus status = 0;
  ztfFormSetMember* made = formSet->CreateFormCopy(&status, name, 0, 0);
  return status == 0 ? dynamic_cast<ztfFormBase*>(made) : nullptr;
}

ztfTaxReturnBase* ztfDocument::GetReturn() { return m_return.get(); }

bool ztfDocument::IsFederalReturn() {
  return m_formSet != nullptr && HasKind(m_formSet->GetFormDefinition(), 1);
}

// With a state set current and a federal one loaded, this gives the federal name; the current
// set's name is used only when no federal definition is found.
std::string ztfDocument::GetMainFormSetName() {
  zfdFormDefSet* federal = GetFederalDefinition();
  return federal != nullptr ? federal->GetName() : GetCurrentFormSetName();
}

std::string ztfDocument::GetCurrentFormSetName() { return m_formSet != nullptr ? m_formSet->GetName() : ""; }

ztfFormSetBase* ztfDocument::FindFormSet(ztfFormSetBase* formSet) const {
  // Null stands for the current set, which is then resolved like any other: class 316 answers
  // itself, class 317 its owner, and another class gives null.
  if (formSet == nullptr) formSet = m_formSet;
  if (formSet == nullptr) return nullptr;
  if (formSet->GetTypeId() == ztfFormSet::kClassId) return formSet;
  if (formSet->GetTypeId() == 317) return formSet->GetOwnerFormSet();
  return nullptr;
}

zbsStatus ztfDocument::SetFormSet(ztfFormSetBase* formSet) {
  // The old set goes off while m_formSet still names it. If its windows cannot be told,
  // ActivateFormSet returns before changing anything and the new set is not tried.
  if (zbsStatus s = ActivateFormSet(m_formSet, false); s != 0) return s;
  if (zbsStatus s = ActivateFormSet(formSet, true); s != 0) return s;
  if (zafDocumentFiles* files = GetFileIO()) files->ShowDocument(this, true);
  return 0;
}

// Does for a later set what the loading constructor does for the first: library changes are shown
// and cleared, then a missing pointer is looked up by name. It does not make the set current.
ztfFormSetBase* ztfDocument::LoadStoredFormSet(zbsStatus* status, const ztfFormSetInfo* info) {
  zbsId8 missing;
  ztfFormSetBase* loaded = m_return->CreateFormSetFromFile(status, info, &missing, 0);
  *status = ReportLoadStatus(*status, IdText(missing), true);
  if (*status == 0 && loaded == nullptr) loaded = m_return->FindFormSet(info->name.GetText());
  return loaded;
}

// Three sources are tried in order: sets already loaded, then the attached file, then a new set
// made from the name. A set stored in the file therefore is read rather than replaced by an empty
// one. A nonzero status on entry gives null.
ztfFormSetBase* ztfDocument::GetOrLoadFormSet(zbsStatus* status, const char* name) {
  if (*status != 0 || m_return == nullptr || name == nullptr) return nullptr;
  IdleBlock idle;
  if (ztfFormSetBase* loaded = m_return->FindFormSet(name)) return loaded;
  if (m_source != nullptr && m_return->GetAttachedFile() != nullptr) {
    ztfFormSetInfoList infos;
    *status = m_return->ReadFormSetInfos(&infos);
    if (*status != 0) return nullptr;
    if (const ztfFormSetInfo* info = infos.FindByName(name)) return LoadStoredFormSet(status, info);
  }
  zbsStatus made = 0;
  ztfFormSet* formSet = zbs::New<ztfFormSet>(&made, &made, m_return.get(), name).release();
  if (formSet == nullptr || made != 0) {
    delete formSet;
    *status = zbs::kNoMemory;
    return nullptr;
  }
  return formSet;
}

void ztfDocument::RemoveFormSet(const char* name) {
  if (m_return == nullptr || name == nullptr) return;
  if (ztfFormSetBase* loaded = m_return->FindFormSet(name)) {
    if (loaded == m_formSet) {
      (void)ActivateFormSet(loaded, false);  // the set is removed all the same
      m_formSet = nullptr;
    }
    delete loaded;
  }
  // A set can exist in memory, in the file or in both. Deleting the loaded one does not touch the
  // stored one, which is marked separately.
  if (m_return->GetAttachedFile() != nullptr) {
    ztfFormSetInfoList infos;
    if (m_return->ReadFormSetInfos(&infos) == 0) {
      // a set not marked is saved again with the return
      if (const ztfFormSetInfo* info = infos.FindByName(name)) (void)m_return->MarkFormSetRemoved(info);
    }
  }
  zafDocument::SetModified(true);
}

// The file is only searched by its list of names, so asking does not load the set. A list that
// cannot be read gives false with the reason in status.
bool ztfDocument::HasFormSet(zbsStatus* status, const char* name) {
  if (*status != 0 || m_return == nullptr || name == nullptr) return false;
  if (m_return->FindFormSet(name) != nullptr) return true;
  if (m_return->GetAttachedFile() == nullptr) return false;
  ztfFormSetInfoList infos;
  *status = m_return->ReadFormSetInfos(&infos);
  return *status == 0 && infos.FindByName(name) != nullptr;
}

zbsStatus ztfDocument::ListFormSets(std::vector<ztfDocumentFormSet>* list) const {
  if (list == nullptr || m_return == nullptr) return zbs::kBadArgument;
  for (std::uint16_t i = 0; i < m_return->GetListedFormSetCount(); ++i) {
    ztfFormSetBase* formSet = m_return->GetListedFormSet(i);
    // Compared by pointer with everything in the caller's list, including entries it brought
    // along, so repeated calls on one list add only new sets.
    const bool listed = std::any_of(list->begin(), list->end(),
                                    [&](const ztfDocumentFormSet& entry) { return entry.formSet == formSet; });
    if (listed) continue;
    const zfdFormDefSet* definition = formSet->GetFormDefinition();
    ztfDocumentFormSet entry;
    if (zbsStatus s = zbs::Try([&] { entry.name = formSet->GetName(); }); s != 0) return s;
    entry.formSet = formSet;
    entry.federal = HasKind(definition, 1);
    entry.state = HasKind(definition, 2);
    entry.local = HasKind(definition, 4);
    // Running out of memory comes back as a status instead of an exception; entries added before
    // that stay in the list.
    if (zbsStatus s = zbs::Try([&] { list->push_back(std::move(entry)); }); s != 0) return s;
  }
  return 0;
}

bool ztfDocument::CollectFormSetDefinitions(std::vector<zfdFormDefSet*>* definitions, std::uint16_t kinds) const {
  std::vector<ztfDocumentFormSet> list;
  if (definitions == nullptr || ListFormSets(&list) != 0) return false;
  for (const ztfDocumentFormSet& entry : list) {
    zfdFormDefSet* definition = entry.formSet->GetFormDefinition();
    if (!HasKind(definition, kinds)) continue;
    // Several form sets may share one definition, so duplicates are dropped by pointer, including
    // those the caller already had.
    if (std::find(definitions->begin(), definitions->end(), definition) != definitions->end()) continue;
    if (zbs::Try([&] { definitions->push_back(definition); }) != 0) return false;
  }
  return true;
}

bool ztfDocument::HasFormSetFlag20000() const {
  // This is the same state-kind test that fills the state field in ListFormSets.
  return m_formSet != nullptr && HasKind(m_formSet->GetFormDefinition(), 2);
}

bool ztfDocument::HasFormSetFlag2() const {
  const zfdFormDefSet* definition = m_formSet != nullptr ? m_formSet->GetFormDefinition() : nullptr;
  return definition != nullptr && (definition->GetFlags() & 0x2) != 0;
}

zfdFormDefSet* ztfDocument::GetFederalDefinition() const {
  zfdFormDefSet* current = m_formSet != nullptr ? m_formSet->GetFormDefinition() : nullptr;
  // The current set's definition is preferred when it is federal; otherwise the first federal one
  // in the return's list is taken, and null when there is none.
  if (HasKind(current, 1)) return current;
  std::vector<zfdFormDefSet*> federal;
  return CollectFormSetDefinitions(&federal, 1) && !federal.empty() ? federal.front() : nullptr;
}

// A listed status is told and becomes 0, so loading goes on: kFormNotFound with the name "AB"
// shows text 10542 with "AB" for "%s". A status not listed, such as kCorrupt or 0, goes back
// unchanged without a message.
zbsStatus ztfDocument::ReportLoadStatus(zbsStatus status, const std::string& name, bool show) {
  std::uint16_t textId = 0;
  bool named = true;
  switch (status) {
    case zfd::kFieldNotFound: textId = kIdsFieldMissing; break;
    case zfd::kFormNotFound:
    case ztf::kWrongKind: textId = kIdsFormMissing; break;
    case ztf::kBadObjectTag:
    case ztf::kCopiesMadeBlank:
    case ztf::kValueDropped:
      textId = kIdsClassMissing;
      // These texts are shown as they are, without inserting the missing name.
      named = false;
      break;
    case ztf::kTextCut:
      textId = kIdsTextCut;
      named = false;
      break;
    default: return status;
  }
  // The file holds more than the return now does: the next save keeps it.
  SetKeepOriginalOnSave(true);
  if (show) {
    // The message box runs its own message loop, during which idle calculation could otherwise
    // start on a return still being loaded.
    IdleBlock idle;
    const std::string text = zafLoadText(textId);
    zafMessageBox box(named ? FormatLoadMessage(text, name) : text, 0);
    (void)box.DoModal();
  }
  return 0;
}

void ztfDocument::AddFormWindow(afxView* view) {
  // Null and repeated views are ignored. The list holds plain pointers, so a view must be taken
  // out with RemoveFormWindow before it is destroyed.
  if (view != nullptr && std::find(m_formWindows.begin(), m_formWindows.end(), view) == m_formWindows.end())
    m_formWindows.push_back(view);
}

afxView* ztfDocument::CreateFormView(ztfFormBase* form) { return OpenFormWindow(form, false); }

afxView* ztfDocument::OpenFormWindow(ztfFormBase* form, bool horizontalScroll) {
  ztfForm* shown = ztfForm::AsForm(form);
  if (!shown || !g_formWindowMaker) return nullptr;
  return g_formWindowMaker->MakeFormWindow(this, shown, horizontalScroll);
}

afxView* ztfDocument::ShowInFormFrame(afxView* view) {
  // The view belongs to this call. Without a maker nobody could take it over, so it is deleted and
  // the caller must not use it again.
  if (!g_formWindowMaker) {
    delete view;
    return nullptr;
  }
  return g_formWindowMaker->FrameFormWindow(this, view);
}

afxView* ztfDocument::RaiseFormWindow(ztfFormBase* form, std::uint16_t field, std::uint16_t row) {
  ztfForm* shown = ztfForm::AsForm(form);
  if (!shown || !g_formWindowMaker) return nullptr;
  // The first window that reports it shows the form ends the search. The maker must not add or
  // remove windows of this document during the loop, since that could invalidate its iterators.
  for (afxView* window : m_formWindows) {
    if (afxView* raised = g_formWindowMaker->RaiseFormWindow(window, shown, field, row)) return raised;
  }
  return nullptr;
}

void ztfDocument::RemoveFormWindow(afxView* view) {
  m_formWindows.erase(std::remove(m_formWindows.begin(), m_formWindows.end(), view), m_formWindows.end());
}

void ztfDocument::OnSaveAndExit() {
  zbsStatus status = 0;
  CalcBusyWait(&status);
  // Kept apart because Save writes to the same status, and the report below needs to know whether
  // the calculation itself failed.
  const zbsStatus calculated = status;
  zafDocumentFiles* files = GetFileIO();
  // Saved means both: Save answered true and the status is 0. A missing file interface counts as
  // not saved.
  const bool saved = files != nullptr && files->Save(&status, this) && status == 0;
  // A run that was to save tells its caller when it could not, and says
  // why: a calculation that failed (a form library file that cannot be
  // read, say) leaves the file as it was.
  if (!saved) {
    if (calculated != 0) {
      // These three statuses are reported as a damaged program file; other calculation failures go
      // to ShowFileStatus with their own status.
      const bool damagedFile =
          calculated == zfd::kNoBlock || calculated == zbs::kCorrupt || calculated == zbs::kEndOfFile;
      if (damagedFile) {
        zafMessageBox box(zafLoadText(kIdsCorruptProgramFile), MB_OK | MB_ICONEXCLAMATION, zafFileText::kSaveCaption);
        (void)box.DoModal();
      } else if (auto* io = dynamic_cast<zafFileIOBase*>(files)) {
        io->ShowFileStatus(calculated, zafFileText::kSaveCaption);
      }
    }
    // The exit code is noted before the main window closes, and also when the calculation
    // succeeded but the save did not. The program closes in either case.
    if (ztfApp* app = GetTaxApp()) app->NoteExitCode(ztfExit::kNotSaved);
  }
  CloseMainWindow();
}
