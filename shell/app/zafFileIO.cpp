#include "shell/app/zafFileIO.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "formlib/zfdFormDef.h"
#include "formlib/zfdFormLibrary.h"
#include "foundation/alloc.h"
#include "foundation/clock.h"
#include "foundation/keptcopy.h"
#include "foundation/zbsFile.h"
#include "foundation/zbsFileStream.h"
#include "foundation/zbsPath.h"
#include "foundation/userdirs.h"
#include "returnmodel/io/bytewriter.h"
#include "platform/winctl/winctl.h"
#include "platform/afx/afxWinApp.h"
#include "platform/winsvc/winsvc.h"
#include "returnmodel/model/ztfEngine.h"
#include "returnmodel/model/ztfFormSetInfo.h"
#include "shell/app/status.h"
#include "shell/app/ztfApp.h"
#include "shell/framework/zafMessageBox.h"
#include "shell/framework/zafResString.h"
#include "toolkit/zwdFileDialog.h"

namespace {

struct FileStatusRow {
  zbsStatus status;
  std::uint16_t textId;
};
constexpr FileStatusRow kFileStatusTable[] = {
    {zbs::kWriteFailed, 9027},       {zbs::kFileNotFound, 9019},  {zbs::kAccessDenied, 9020},
    {zbs::kInvalidDrive, 9021},      {zbs::kWriteProtected, 9022}, {zbs::kDriveNotReady, 9023},
    {zbs::kUnknownMedia, 9024},      {zbs::kSharingViolation, 9025}, {542, 9026},
    {zta::kPasswordCorrupt, 9076},   {zta::kNoPassword, 9075},     {zta::kReturnInUse, zafFileText::kInUse}};

// The table's row of a status; null for a status it lacks.
const FileStatusRow* FindFileStatusRow(zbsStatus status) {
  for (const FileStatusRow& row : kFileStatusTable)
    if (row.status == status) return &row;
  return nullptr;
}

// The statuses of the file system: an open that fails with another status
// read something that is no return, or a damaged one.
bool IsFileSystemStatus(zbsStatus status) { return FindFileStatusRow(status) != nullptr; }

std::string WithArgument(std::string text, const std::string& argument) {
  if (const std::size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, argument);
  return text;
}

// Whether this user may make files in the folder of the file at `path`.
bool IsWritableFolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
  return access(folder.c_str(), W_OK) == 0;
}

// Whether two paths name the same file (both there).
bool SameFile(const std::string& a, const std::string& b) {
  const zafFileStamp first = zafFileStamp::Of(a);
  const zafFileStamp second = zafFileStamp::Of(b);
  return !first.IsEmpty() && !second.IsEmpty() && first.device == second.device && first.inode == second.inode;
}

// Message box styles of the file commands.
constexpr std::uint32_t kStyleOkExclamation = 0x30;
constexpr std::uint32_t kStyleYesNoCancelExclamation = 0x33;
constexpr std::uint32_t kStyleYesNoQuestionNoDefault = 0x124;
constexpr std::uint32_t kStyleYesNoQuestion = 0x24;

// A message box of the file commands titled with a file's name; the button
// pressed.
int AskUnder(const std::string& caption, const std::string& text, std::uint32_t style) {
  zafMessageBox box(text, style);
  box.SetCaption(caption);
  return box.DoModal();
}

using Clock = std::chrono::steady_clock;
std::uint64_t Since(Clock::time_point start) {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count());
}

// The wait cursor for the length of a file step.
class WaitCursor {
 public:
  explicit WaitCursor(afxCmdTarget* target) : m_target(target) { m_target->BeginWaitCursor(); }
  ~WaitCursor() { m_target->EndWaitCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  afxCmdTarget* m_target;
};

// The temporary file beside the return: "~" and the tick count in seven
// places (blank-led, or the first seven digits of a longer count), ".tmp".
std::string TemporaryName(const std::string& directory, std::uint32_t ticks) {
  char digits[32];
  std::snprintf(digits, sizeof digits, "%7lu", static_cast<unsigned long>(ticks));
  std::string name = "~" + std::string(digits).substr(0, 7) + ".tmp";
  return directory.empty() ? name : directory.back() == '/' ? directory + name : directory + "/" + name;
}

// Whether a plain file name is one TemporaryName makes.
bool IsSaveTemporary(const char* name) {
  if (std::strlen(name) != 12 || name[0] != '~' || std::strcmp(name + 8, ".tmp") != 0) return false;
  for (int i = 1; i < 8; ++i)
    if (name[i] != ' ' && (name[i] < '0' || name[i] > '9')) return false;
  return true;
}

}  // namespace

std::uint16_t FileStatusTextId(zbsStatus status) {
  if (status == 0 || status == zbs::kCancelled) return 0;
  const FileStatusRow* row = FindFileStatusRow(status);
  return row != nullptr ? row->textId : zafFileText::kUnableToRead;
}

zafFileIOBase::zafFileIOBase(const char* name, std::uint16_t filterId, std::uint16_t extensionId,
                             std::uint16_t saveTitleId, std::uint16_t openTitleId, std::uint16_t defaultNameId,
                             bool singleDocument)
    : zafNamedTarget(name),
      m_filterId(filterId),
      m_extensionId(extensionId),
      m_saveTitleId(saveTitleId),
      m_openTitleId(openTitleId),
      m_defaultNameId(defaultNameId),
      m_singleDocument(singleDocument) {}

std::string zafFileIOBase::LoadText(std::uint16_t id) const {
  zbsStatus status = 0;
  zafResString text(&status, id);
  return status == 0 ? std::string(text.GetText()) : std::string();
}

bool zafFileIOBase::CloseDocument(zbsStatus* status, zafDocument* document) {
  if (document != nullptr && !document->CanClose()) return false;  // it told the user why
  if (document == nullptr || !document->IsModified()) return true;
  if (AskSave(status, document->GetFileName())) return Save(status, document);
  if (*status == zbs::kCancelled) {
    *status = 0;  // Cancel ends the command quietly
    return false;
  }
  return *status == 0;
}

bool zafFileIOBase::Save(zbsStatus* status, zafDocument* document) {
  if (IsUntitled(document)) return SaveAs(status, document);
  if (*status == 0 && document->IsOpenedReadOnly()) {
    // The holder may have closed it by now: then it is ours, and the check
    // of the file on disk asks before the holder's changes are overwritten.
    zafFileLock lock;
    const zafFileLock::Result taken = lock.Acquire(document->GetPathName());
    if (taken == zafFileLock::Result::kHeldElsewhere) {
      if (IsUnattended()) {
        m_holder = lock.GetHolder();
        *status = zta::kReturnInUse;
        return false;
      }
      TellStillInUse(document->GetFileName(), lock.GetHolder());
      return SaveAs(status, document);
    }
    document->GetFileLock().TakeFrom(lock);  // none taken: a folder without locks, saved as before
    document->SetOpenedReadOnly(false);
  }
  return SaveToFile(status, document);
}

bool zafFileIOBase::SaveAs(zbsStatus* status, zafDocument* document) {
  if (*status != 0 || document == nullptr) return false;
  const bool untitled = IsUntitled(document);
  const std::string previous = document->GetPathName();
  std::string path = untitled ? GetDefaultFileName(document) : previous;
  if (!RunFileDialog(status, &path, false)) {
    if (*status != zta::kInvalidFileName) return false;
    // One more try with the proposal; a second invalid name gives up quietly.
    *status = 0;
    path = GetDefaultFileName(document);
    if (!RunFileDialog(status, &path, false)) {
      if (*status == zta::kInvalidFileName) *status = 0;
      return false;
    }
  }
  if (!ConfirmPath(path)) return false;
  // Another file than the one this program holds must be free: one that
  // another program holds open is not written.
  zafFileLock lock;
  const bool sameFile = document->GetFileLock().IsHeld() && SameFile(document->GetFileLock().GetPath(), path);
  if (!sameFile && lock.Acquire(path) == zafFileLock::Result::kHeldElsewhere) {
    m_holder = lock.GetHolder();
    *status = zta::kReturnInUse;
    return false;
  }
  document->SetPathName(path.c_str());
  const bool saved = SaveToFile(status, document);
  if (*status != 0) {
    document->SetPathName(previous.c_str());
    return saved;
  }
  if (!sameFile) {
    // The new file is the document's now; the old one is free again.
    document->GetFileLock().TakeFrom(lock);
    document->SetOpenedReadOnly(false);
  }
  return saved;
}

void zafFileIOBase::ShowFileStatus(zbsStatus status, std::uint16_t captionId) {
  std::string failedFile;
  failedFile.swap(m_failedFile);
  std::string holder;
  holder.swap(m_holder);
  const std::uint16_t textId =
      !failedFile.empty() && !IsFileSystemStatus(status) ? zafFileText::kNotAReturn : FileStatusTextId(status);
  if (textId == 0) return;
  zafMessageBox box(WithArgument(LoadText(textId), holder), kStyleOkExclamation, captionId);
  if (!failedFile.empty()) box.SetCaption(failedFile);
  (void)box.DoModal();
}

std::string zafFileIOBase::GetDefaultFileName(zafDocument*) {
  if (m_defaultName.empty()) m_defaultName = LoadText(m_defaultNameId);
  return m_defaultName;
}

bool zafFileIOBase::SaveToFile(zbsStatus* status, zafDocument* document) {
  if (*status != 0 || document == nullptr) return false;
  WaitCursor wait(this);
  m_lastWriteNs = 0;
  m_lastSyncNs = 0;
  m_lastReplaceNs = 0;
  m_lastTemporary.clear();
  const std::string path = document->GetPathName();
  const std::size_t slash = path.rfind('/');
  if (path.empty() || slash + 1 == path.size()) {
    *status = zbs::kEmptyPath;
    return false;
  }
  // A file that changed on disk since this return read or wrote it was
  // written by someone else: it is not overwritten unasked.
  if (const zafFileStamp& stamp = document->GetFileStamp(); !stamp.IsEmpty() && stamp.path == path) {
    const zafFileStamp now = zafFileStamp::Of(path);
    if (!now.IsEmpty() && !now.SameAs(stamp) && (IsUnattended() || !AskOverwriteChanged(document->GetFileName()))) {
      *status = IsUnattended() ? zta::kReturnInUse : zbs::kCancelled;
      return false;
    }
  }
  // The temporary file goes beside the file the save replaces: through a
  // symbolic link that is the linked file's folder, which may be on another
  // file system (a rename cannot cross one).
  const std::string target = zbsSavedFilePath(path.c_str());
  const std::size_t targetSlash = target.rfind('/');
  const std::string directory =
      targetSlash == std::string::npos ? std::string() : target.substr(0, targetSlash == 0 ? 1 : targetSlash);
  // Temporary files that killed saves left there go first; a save under way
  // holds its file locked and keeps it.
  zbsRemoveStaleTemporaries(directory.c_str(), IsSaveTemporary);

  // A new temporary file, never one that is already there: a name taken
  // moves on to the next count.
  const Clock::time_point start = Clock::now();
  std::uint32_t ticks = zbsGetTickCount();
  zbsFile file;
  zbsStatus opened = zbs::kFileExists;
  for (int attempt = 0; attempt < 1000 && opened == zbs::kFileExists; ++attempt, ++ticks) {
    const std::string temporary = TemporaryName(directory, ticks);
    zbsStatus named = 0;
    zbsPath temporaryPath(&named, temporary.c_str());
    if (named == 0) named = file.SetPath(temporaryPath);
    opened = named != 0 ? named : file.Open(zbsFile::kCreateNew, true);
    if (opened == 0) m_lastTemporary = temporary;
  }
  // Marked as being written until it is closed (a file system without
  // locks leaves it unmarked, as before).
  if (opened == 0) (void)zbsLockWhileWriting(file);
  if (opened != 0) {
    *status = opened;
    return false;
  }

  // The return is assembled in memory and goes to the file in one write.
  const bool wasModified = document->IsModified();
  zbsStatus written = 0;
  ztfByteWriter bytes(&written);
  if (written == 0) written = document->SaveToStream(&bytes);
  if (written == 0) written = bytes.GetStatus() == zbs::kEndOfFile ? 0 : bytes.GetStatus();
  // What was written must open again before it replaces anything.
  if (written == 0) written = document->CheckSavedBytes(bytes.Bytes());
  if (written == 0) {
    const std::vector<std::uint8_t>& data = bytes.Bytes();
    for (std::size_t done = 0; written == 0 && done < data.size();) {
      const std::size_t piece = std::min<std::size_t>(data.size() - done, 0x40000000);
      written = file.Write(data.data() + done, static_cast<std::uint32_t>(piece));
      done += piece;
    }
  }
  if (written == 0) written = file.Flush();
  m_lastWriteNs = Since(start);
  if (written == 0) {
    const Clock::time_point sync = Clock::now();
    written = file.SyncToDisk();
    m_lastSyncNs = Since(sync);
  }
  const zbsStatus closed = file.Close();
  if (written == 0) written = closed;
  // A return read from a damaged file does not replace that file silently:
  // the file as it was stays beside it, under a name no file has (a copy
  // the user keeps as NAME.bak stays too), and the user hears it once.
  const bool keepOriginal = document->KeepsOriginalOnSave();
  std::string keptPath;
  if (written == 0 && keepOriginal) written = zbsKeepCopyUnderFreeName(path.c_str(), ".bak", &keptPath);
  if (written == 0) {
    const Clock::time_point replace = Clock::now();
    written = zbsReplaceWithFile(m_lastTemporary.c_str(), path.c_str());
    m_lastReplaceNs = Since(replace);
  }
  if (written != 0) {
    // The old file is untouched; the return keeps reading from it and stays
    // modified.
    (void)RemoveFile(m_lastTemporary.c_str());
    document->SetModified(wasModified);
    *status = written;
    return false;
  }
  document->SetFileStamp(zafFileStamp::Of(path));
  if (keepOriginal) {
    document->SetKeepOriginalOnSave(false);
    if (!keptPath.empty()) {
      zafMessageBox box(WithArgument(LoadText(zafFileText::kKeptOriginal), keptPath), kStyleOkExclamation,
                        zafFileText::kSaveCaption);
      (void)box.DoModal();  // a notice: the save is done whatever the answer
    }
  }
  *status = document->OnSaved(true, true);
  return true;
}

bool zafFileIOBase::AskSave(zbsStatus* status, const std::string& fileName) {
  if (m_savePromptId == 0) return true;
  zafMessageBox box(LoadText(m_savePromptId), kStyleYesNoCancelExclamation);
  if (!fileName.empty()) box.SetCaption(fileName);
  switch (box.DoModal()) {
    case IDYES: return true;
    case IDNO: return false;
    default:
      *status = zbs::kCancelled;
      return false;
  }
}

bool zafFileIOBase::AskOpenReadOnly(const std::string& fileName, const std::string& holder) {
  return AskUnder(fileName, WithArgument(LoadText(zafFileText::kOpenReadOnly), holder), kStyleYesNoQuestion) == IDYES;
}

void zafFileIOBase::TellNoLock(const std::string& fileName, const std::string& lockPath) {
  // A notice: the return opens all the same.
  (void)AskUnder(fileName, WithArgument(LoadText(zafFileText::kNoLock), lockPath), kStyleOkExclamation);
}

void zafFileIOBase::TellStillInUse(const std::string& fileName, const std::string& holder) {
  // A notice: Save As follows.
  (void)AskUnder(fileName, WithArgument(LoadText(zafFileText::kStillInUse), holder), kStyleOkExclamation);
}

bool zafFileIOBase::AskOverwriteChanged(const std::string& fileName) {
  return AskUnder(fileName, LoadText(zafFileText::kChangedOnDisk), kStyleYesNoQuestionNoDefault) == IDYES;
}

bool zafFileIOBase::AskOverwrite(const std::string& path) {
  return AskUnder(path, LoadText(zafFileText::kOverwrite), kStyleYesNoQuestionNoDefault) == IDYES;
}

std::unique_ptr<zwdFileDialog> zafFileIOBase::CreateFileDialog(bool open, std::uint16_t titleId) {
  const DWORD options = m_dialogOptions | (open ? OFN_FILEMUSTEXIST : 0);
  if (m_filterId == zafFileText::kNone || m_extensionId == zafFileText::kNone)
    return std::make_unique<zwdFileDialog>(open, m_filterText, m_extensionText, titleId, options);
  return std::make_unique<zwdFileDialog>(open, m_filterId, m_extensionId, titleId, options);
}

std::string zafFileIOBase::GetStartFolder() const {
  std::error_code error;
  if (afxWinApp* app = afxGetApp(); app != nullptr && !app->GetRecentFiles().empty()) {
    const std::filesystem::path folder = std::filesystem::path(app->GetRecentFiles().front()).parent_path();
    if (folder.is_absolute() && std::filesystem::is_directory(folder, error)) return folder.string();
  }
  return zbsUserDocumentsDirectory();
}

int zafFileIOBase::RunDialog(bool open, std::uint16_t titleId, std::string* path) {
  // A name without a folder is offered in the start folder, never in the
  // program's own.
  if (path->find('/') == std::string::npos)
    if (const std::string folder = GetStartFolder(); !folder.empty()) *path = folder + "/" + *path;
  std::unique_ptr<zwdFileDialog> dialog = CreateFileDialog(open, titleId);
  const INT_PTR answer = dialog->DoModal((m_dialogOptions & OFN_NOCHANGEDIR) != 0, path->c_str());
  if (afxWnd* main = afxGetMainWnd(); main != nullptr && main->GetSafeHwnd() != nullptr)
    UpdateWindow(main->GetSafeHwnd());
  if (answer == IDOK) {
    *path = dialog->GetChosenPath();
    return IDOK;
  }
  return CommDlgExtendedError() == FNERR_INVALIDFILENAME ? -1 : IDCANCEL;
}

bool zafFileIOBase::RunFileDialog(zbsStatus* status, std::string* path, bool open) {
  if (*status != 0) return false;
  const int answer = RunDialog(open, open ? m_openTitleId : m_saveTitleId, path);
  if (answer == IDOK) return true;
  if (answer == -1) *status = zta::kInvalidFileName;
  return false;
}

bool zafFileIOBase::IsUntitled(zafDocument* document) {
  return document == nullptr || document->GetFileName().empty();
}

bool zafFileIOBase::ReplaceDocument(zbsStatus* status, zafDocument* old, zafDocument* made) {
  (void)made;
  if (*status != 0) return false;
  if (old != nullptr) {
    (void)old->CloseDocument(false);  // without asking: nothing refuses it
    delete old;
  }
  return true;
}

bool zafFileIOBase::NewDocument(zbsStatus* status, zafDocument** made) {
  if (made != nullptr) *made = nullptr;
  if (*status != 0) return false;
  m_failedFile.clear();
  zafDocument* old = m_singleDocument ? GetCurrentDocument(status) : nullptr;
  if (old != nullptr && !CloseDocument(status, old)) return false;
  zafDocument* document = CreateDocument(status, "", nullptr);
  if (*status != 0 || document == nullptr) {
    delete document;
    return false;
  }
  if (old != nullptr) (void)ReplaceDocument(status, old, document);
  ShowDocument(document, false);
  if (made != nullptr) *made = document;
  return true;
}

bool zafFileIOBase::NewDocumentFrom(zbsStatus* status, zfdFormDefSet* definition) {
  m_seed = definition;
  const bool made = NewDocument(status, nullptr);
  m_seed = nullptr;
  return made;
}

bool zafFileIOBase::OpenDocument(zbsStatus* status, zafDocument** opened, const char* path) {
  if (opened != nullptr) *opened = nullptr;
  if (*status != 0) return false;
  m_failedFile.clear();
  zafDocument* old = m_singleDocument ? GetCurrentDocument(status) : nullptr;
  if (old != nullptr && !CloseDocument(status, old)) return false;
  std::string chosen = path != nullptr ? path : "";
  if (path == nullptr && !RunFileDialog(status, &chosen, true)) return false;

  WaitCursor wait(this);
  zafDocument* document = nullptr;
  // The return this program has open keeps its lock for its reopening;
  // another file's lock is taken here, and one another program holds opens
  // the return read-only when the user agrees.
  zafFileLock lock;
  zafFileLock* kept = old != nullptr && old->GetFileLock().IsHeld() && SameFile(old->GetFileLock().GetPath(), chosen)
                          ? &old->GetFileLock()
                          : nullptr;
  bool readOnly = false;
  bool noLock = false;
  zafFileStamp stamp;
  {
    zbsInFileStream stream(status, chosen.c_str(), zbsStream::kBinary | zbsStream::kInput);
    const zafFileLock::Result taken =
        *status == 0 && kept == nullptr ? lock.Acquire(chosen) : zafFileLock::Result::kHeld;
    if (taken == zafFileLock::Result::kHeldElsewhere) {
      // A run from the command line reads it as it is (printing needs no
      // lock); a user is asked.
      if (!IsUnattended() && !AskOpenReadOnly(chosen.substr(chosen.find_last_of("\\/") + 1), lock.GetHolder()))
        return false;
      readOnly = true;
    }
    // A folder that could hold a lock and got none: the user hears that
    // another program is not kept out (a folder nobody may write to keeps
    // the return from every program's saves alike).
    noLock = taken == zafFileLock::Result::kUnavailable && !IsUnattended() && IsWritableFolderOf(chosen);
    if (*status == 0) stamp = zafFileStamp::Of(chosen);
    if (*status == 0) document = CreateDocument(status, chosen.c_str(), &stream);
  }
  if (*status == 0 && document != nullptr) {
    if (zafPasswordGuard* guard = GetPasswordGuard(document)) {
      if (!guard->IsIntact()) *status = zta::kPasswordCorrupt;
      else if (guard->IsProtected(0) && !guard->WasEntered()) *status = zta::kNoPassword;
    }
  }
  if (*status == 0 && document != nullptr) *status = document->OnOpened(true, true);
  if (*status != 0 || document == nullptr) {
    // The open return stays as it was.
    m_failedFile = chosen.substr(chosen.find_last_of("\\/") + 1);
    delete document;
    return false;
  }
  document->GetFileLock().TakeFrom(kept != nullptr ? *kept : lock);
  document->SetOpenedReadOnly(readOnly);
  document->SetFileStamp(std::move(stamp));
  if (old != nullptr) (void)ReplaceDocument(status, old, document);
  ShowDocument(document, true);
  if (noLock) TellNoLock(chosen.substr(chosen.find_last_of("\\/") + 1), zafFileLock::LockPathOf(chosen));
  if (opened != nullptr) *opened = document;
  return true;
}

// --- ztfFileIO ---------------------------------------------------------------

bool ztfFileIO::IsUnattended() const {
  ztfApp* app = GetTaxApp();
  return app != nullptr && app->IsUnattended();
}

zafDocument* ztfFileIO::CreateDocument(zbsStatus* status, const char* path, zbsStream* stream) {
  ztfApp* app = GetTaxApp();
  if (app == nullptr) {
    *status = zaf::kNotBuilt;
    return nullptr;
  }
  if (m_seed != nullptr) return app->CreateNewDocument(status, path, m_seed);
  return app->OpenDocument(status, path, stream);
}

zafDocument* ztfFileIO::GetCurrentDocument(zbsStatus* status) {
  if (*status != 0) return nullptr;
  zafApp* app = GetAppObject();
  return app != nullptr ? app->GetActiveDocument() : nullptr;
}

void ztfFileIO::ShowDocument(zafDocument* document, bool activate) {
  if (document == nullptr) return;
  if (ztfFormBase* main = document->GetMainForm(); main != nullptr && document->ShowForm(main, 0, 0) == 0) return;
  // No main form, or no form window yet: the document is activated.
  (void)activate;
  document->PostActivation(true);
}

ztfFormSetInfo* ztfFileIO::PickListEntry(const ztfFormSetInfoList& list, const std::string& recordedName,
                                         const zfdFormLibrary* library) {
  for (std::uint16_t i = 0; i < list.GetCount(); ++i) {
    ztfFormSetInfo* info = list.GetAt(i);
    const char* name = info->name.GetText();
    if (library == nullptr || library->FindForm(name) == nullptr) continue;
    if (recordedName.empty() || recordedName == name) return info;
  }
  return list.GetAt(0);
}

zafFileIOBase* FindFileIO() {
  zafApp* app = GetAppObject();
  if (app == nullptr) return nullptr;
  return dynamic_cast<zafFileIOBase*>(app->GetTargetList()->FindTarget(ztfFileIO::kName));
}
