// The file commands: one named target ("ztfFileIO") through which every
// return is made new, opened, saved, saved under another name and closed.
// It keeps one return open at a time (opening or making one first offers to
// save and then closes the open one), writes returns through a temporary
// file beside the old one that replaces it only when complete, and tells
// every failure through one table of messages.
//
// zafFileIOBase holds every file step; ztfFileIO adds the making and
// finding of documents through the application; the product level
// (shell/product/ztpFileIO.h) adds the File menu's commands, the name
// proposal and the product's way of showing a return.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/status.h"
#include "shell/framework/zafDocument.h"
#include "shell/framework/zafNamedTarget.h"

class zbsStream;
class zfdFormDefSet;
class zfdFormLibrary;
class ztfFormSetInfo;
class ztfFormSetInfoList;
class zwdFileDialog;

// Strings of the file commands.
namespace zafFileText {
inline constexpr std::uint16_t kExtension = 9001;       // "tax"
inline constexpr std::uint16_t kSaveCaption = 9003;     // "Save Tax Return"
inline constexpr std::uint16_t kOpenCaption = 9004;     // "Open Tax Return"
inline constexpr std::uint16_t kCloseCaption = 9005;    // "Close Tax Return"
inline constexpr std::uint16_t kOverwrite = 9017;       // "Do you want to overwrite this file? ..."
inline constexpr std::uint16_t kSaveQuestion = 9018;    // "Do you want to save this file? ..."
inline constexpr std::uint16_t kUnableToRead = 9028;    // the table's last row
inline constexpr std::uint16_t kNotAReturn = 9034;      // an open that read no return from the file
inline constexpr std::uint16_t kOpenReadOnly = 9037;    // "... open in another program (%s) ... read-only?"
inline constexpr std::uint16_t kStillInUse = 9038;      // "... still open in another program (%s) ..."
inline constexpr std::uint16_t kChangedOnDisk = 9039;   // "... changed on disk since you opened it ..."
inline constexpr std::uint16_t kInUse = 9043;           // zta::kReturnInUse
inline constexpr std::uint16_t kNoLock = 9046;          // "... no lock file %s ..."
inline constexpr std::uint16_t kFilter = 10500;
inline constexpr std::uint16_t kDefaultExtension = 10501;
inline constexpr std::uint16_t kSaveTitle = 10502;
inline constexpr std::uint16_t kOpenTitle = 10503;
inline constexpr std::uint16_t kDefaultName = 10504;
inline constexpr std::uint16_t kKeptOriginal = 9033;    // "... kept as %s."
inline constexpr std::uint16_t kNone = 0xFFFF;
}  // namespace zafFileText

// The text of the file-status table for a status (0 for 0 and for
// zbs::kCancelled, the user's own answer: nothing shown).
std::uint16_t FileStatusTextId(zbsStatus status);

// The guard of a password-protected return; no class of this program makes
// one.
class zafPasswordGuard {
 public:
  virtual ~zafPasswordGuard() = default;
  virtual bool IsIntact() = 0;
  virtual bool IsProtected(int mode) = 0;
  virtual bool WasEntered() = 0;
};

class zafFileIOBase : public zafNamedTarget, public zafDocumentFiles {
 public:
  // The five string ids (0xFFFF for the filter or extension takes the two
  // texts instead), the default name id, and whether opening or making a
  // return first closes the open one.
  zafFileIOBase(const char* name, std::uint16_t filterId, std::uint16_t extensionId, std::uint16_t saveTitleId,
                std::uint16_t openTitleId, std::uint16_t defaultNameId, bool singleDocument);

  // --- slots
  // The gate before a return closes: the document must allow it
  // (CanClose), then a modified one is offered to be saved.
  bool CloseDocument(zbsStatus* status, zafDocument* document) override;
  // An untitled return goes through SaveAs, another to its file; one opened
  // read-only whose holder still has it goes through SaveAs once the user
  // heard why (in an unattended run: zta::kReturnInUse).
  bool Save(zbsStatus* status, zafDocument* document) override;
  bool SaveAs(zbsStatus* status, zafDocument* document);
  // One message for a status (none for 0 or zbs::kCancelled) under the
  // caption's string, or under the name of the file whose open just failed
  // (whose reading failed for another reason than the file system's: the
  // file is not a return or is damaged); the status stays as it was.
  virtual void ShowFileStatus(zbsStatus status, std::uint16_t captionId);
  virtual std::string GetDefaultFileName(zafDocument* document);
  virtual zafDocument* CreateDocument(zbsStatus* status, const char* path, zbsStream* stream) = 0;
  virtual zafDocument* GetCurrentDocument(zbsStatus* status) = 0;
  void ShowDocument(zafDocument*, bool) override {}
  virtual bool ConfirmPath(const std::string&) { return true; }
  // Writes the return to a new temporary file in its directory and puts it
  // in place of the old file only when it is whole. A file that another
  // program changed since the return was read or written here is
  // overwritten only when the user agrees (else false with
  // zbs::kCancelled).
  virtual bool SaveToFile(zbsStatus* status, zafDocument* document);
  // "Do you want to save this file?": Yes true, No false, Cancel false with
  // zbs::kCancelled. Without a prompt id the answer is always Yes.
  virtual bool AskSave(zbsStatus* status, const std::string& fileName);
  virtual bool AskOverwrite(const std::string& path);
  // The return is held by another program (holder as its lock file names
  // it): true to open it read-only.
  virtual bool AskOpenReadOnly(const std::string& fileName, const std::string& holder);
  // A save of a return opened read-only whose holder still has it: the
  // user hears that it goes under another name.
  virtual void TellStillInUse(const std::string& fileName, const std::string& holder);
  // A return opened from a folder this user may write to got no lock file
  // (lockPath, where it would be): another program could open it for
  // writing too.
  virtual void TellNoLock(const std::string& fileName, const std::string& lockPath);
  // The file on disk changed since the return was read or written: true
  // to overwrite it all the same (the default is No).
  virtual bool AskOverwriteChanged(const std::string& fileName);
  // Whether nobody can answer a question (a run from the command line that
  // saves or prints); such a run never asks for another file name.
  virtual bool IsUnattended() const { return false; }
  // The Open (open) or Save dialog of the file commands: their filter,
  // extension and options, the title's string.
  virtual std::unique_ptr<zwdFileDialog> CreateFileDialog(bool open, std::uint16_t titleId);
  // Runs the dialog with the proposed path: IDOK with the chosen path,
  // IDCANCEL, or -1 when it refused the name as invalid.
  virtual int RunDialog(bool open, std::uint16_t titleId, std::string* path);
  // Where the file dialogs start for a name without a folder: the folder of
  // the most recent return, else the user's documents folder.
  std::string GetStartFolder() const;
  virtual zafPasswordGuard* GetPasswordGuard(zafDocument*) { return nullptr; }

  // --- steps
  bool NewDocument(zbsStatus* status, zafDocument** made);
  bool NewDocumentFrom(zbsStatus* status, zfdFormDefSet* definition);
  // Without a path the Open dialog asks for one. The status alone tells the
  // outcome. The return's lock is taken for the document; a return another
  // program holds opens read-only when the user agrees (else nothing
  // opens, status 0).
  bool OpenDocument(zbsStatus* status, zafDocument** opened, const char* path);
  bool ReplaceDocument(zbsStatus* status, zafDocument* old, zafDocument* made);
  bool RunFileDialog(zbsStatus* status, std::string* path, bool open);
  static bool IsUntitled(zafDocument* document);

  // The prompt id of the save question (0: never ask, always save).
  void SetSavePromptId(std::uint16_t id) { m_savePromptId = id; }
  void SetDialogOptions(std::uint32_t options) { m_dialogOptions = options; }
  // Times of the last SaveToFile (nanoseconds): writing the temporary file,
  // forcing it to the disk, and putting it in place (the rename and the
  // directory forced to the disk).
  std::uint64_t GetLastWriteNs() const { return m_lastWriteNs; }
  std::uint64_t GetLastSyncNs() const { return m_lastSyncNs; }
  std::uint64_t GetLastReplaceNs() const { return m_lastReplaceNs; }
  // The temporary file of the last SaveToFile (for tests of a failed one).
  const std::string& GetLastTemporary() const { return m_lastTemporary; }

 protected:
  std::string LoadText(std::uint16_t id) const;
  zfdFormDefSet* m_seed = nullptr;

 private:
  std::uint16_t m_filterId;
  std::uint16_t m_extensionId;
  std::string m_filterText;
  std::string m_extensionText;
  std::uint16_t m_saveTitleId;
  std::uint16_t m_openTitleId;
  std::uint32_t m_dialogOptions = 0;
  std::uint16_t m_defaultNameId;
  std::string m_defaultName;
  bool m_singleDocument;
  std::uint16_t m_savePromptId = zafFileText::kSaveQuestion;
  // The file name of the last open that failed: the next status message
  // is titled with it.
  std::string m_failedFile;
  // The holder of the return a save found held by another program.
  std::string m_holder;
  std::uint64_t m_lastWriteNs = 0;
  std::uint64_t m_lastSyncNs = 0;
  std::uint64_t m_lastReplaceNs = 0;
  std::string m_lastTemporary;
};

class ztfFileIO : public zafFileIOBase {
 public:
  // The application's runs from the command line (/S, /PR).
  bool IsUnattended() const override;
  static constexpr const char* kName = "ztfFileIO";
  ztfFileIO(std::uint16_t filterId, std::uint16_t extensionId, std::uint16_t saveTitleId, std::uint16_t openTitleId,
            std::uint16_t defaultNameId, bool singleDocument)
      : zafFileIOBase(kName, filterId, extensionId, saveTitleId, openTitleId, defaultNameId, singleDocument) {}

  // With a seed definition a new return of it, else the application opens
  // the stream (no stream: it asks for the kind of return).
  zafDocument* CreateDocument(zbsStatus* status, const char* path, zbsStream* stream) override;
  // The application's active document; none when the status is set.
  zafDocument* GetCurrentDocument(zbsStatus* status) override;
  // The return's main form window, else the document activated.
  void ShowDocument(zafDocument* document, bool activate) override;
  // Of the stored form sets, the first whose definition the library has
  // and, when a name was recorded, has that name; else the first.
  static ztfFormSetInfo* PickListEntry(const ztfFormSetInfoList& list, const std::string& recordedName,
                                       const zfdFormLibrary* library);
};

// The application's file commands ("ztfFileIO"); null when not registered.
zafFileIOBase* FindFileIO();
// The form-set definitions of the library that a new return may be made
// of: the federal ones (flag 0x10000) without flag bit 11.
inline constexpr std::int32_t kFederalReturnFlag = 0x10000;
inline constexpr std::int32_t kStateReturnFlag = 0x20000;
inline constexpr std::int32_t kLocalReturnFlag = 0x40000;
inline constexpr std::int32_t kHiddenReturnFlag = 0x800;
