// The program's document base: the documents the application keeps in its
// list, and the list of the window objects (views and frames) that show a
// document with its current and last current window. The return document
// answers true to IsTaxDocument.
//
// The document chain's slots: the return document (ztfDocument) and the
// product document (ztpDocument) give them their bodies; this level writes
// nothing, asks nobody and shows no form.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "foundation/status.h"
#include "foundation/zbsPtrArray.h"
#include "platform/afx/afxDoc.h"
#include "shell/framework/status.h"
#include "shell/framework/zafFileLock.h"
#include "shell/framework/zafMessages.h"

class zafDocument;
class zafTargetList;
class zafWindowObject;
class zbsStream;
class ztfFormBase;

namespace zaf {
}  // namespace zaf

// What a document asks of the file commands: whether it may close (the
// save question), its saving, and its showing once opened.
class zafDocumentFiles {
 public:
  virtual ~zafDocumentFiles() = default;
  // Asks to save a modified document; false when the close is refused
  // (a status, or the user's Cancel, which leaves none).
  virtual bool CloseDocument(zbsStatus* status, zafDocument* document) = 0;
  virtual bool Save(zbsStatus* status, zafDocument* document) = 0;
  // Shows an opened document (its main form window, or the document
  // activated).
  virtual void ShowDocument(zafDocument* document, bool activate) = 0;
};

class zafDocument : public afxDocument {
 public:
  // A document kept by its creator (tests); not in the application's list.
  zafDocument();
  // A document of the program: keeps the path and joins the application's
  // list (the status of joining; the document stays usable without it).
  zafDocument(zbsStatus* status, const char* path);
  // A document of the program first tells the main window it is no longer
  // active and leaves the application's list; the window objects still
  // listed forget the document.
  ~zafDocument() override;

  // True for the documents that hold a return.
  virtual bool IsTaxDocument() const { return false; }
  // The document's own named targets; null for a document without them.
  virtual zafTargetList* GetTargets() { return nullptr; }
  // The document's named targets first, in their order; then its own map.
  bool OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;

  // ---- The document chain's slots
  // With ask, the document must allow it (CanClose; zbs::kCancelled
  // when it does not), and a modified document that has file commands must
  // be allowed to close by them: otherwise their status, or zbs::kCancelled when
  // they set none. Then the windows close, the main window hears that the
  // document is no longer active, and the framework closes it.
  ZBS_NODISCARD virtual zbsStatus CloseDocument(bool ask);
  // Whether the document may close now; one that may not has told the
  // user why. Every asked close and the file commands' close ask it first.
  virtual bool CanClose() { return true; }
  // Writes the document to the stream; this level writes nothing (0).
  ZBS_NODISCARD virtual zbsStatus SaveToStream(zbsStream*) { return 0; }
  // Whether the bytes a save wrote read back as this document: 0, or the
  // status that refuses them (the file they were to replace stays). This
  // level takes them as they are.
  ZBS_NODISCARD virtual zbsStatus CheckSavedBytes(const std::vector<std::uint8_t>&) { return 0; }
  // The application's current document becomes this one (on) or none; the
  // main window hears that the title changed. Activated, a document answers
  // the frame resources (menu, hosted pane, keys) the main window is to show
  // while it is current; this level has none (null).
  virtual zafMenu* Activate(bool on);
  virtual void SetModified(bool modified) { m_ownModified = modified; }
  // The document's own modified flag at this level.
  virtual bool IsModified() { return m_ownModified; }
  // Whether the next save keeps the file it replaces beside it (NAME.bak):
  // the document was read from a file whose data it could not all keep, and
  // its file is not overwritten silently. Cleared once a save kept it.
  bool KeepsOriginalOnSave() const { return m_keepOriginal; }
  void SetKeepOriginalOnSave(bool keep) { m_keepOriginal = keep; }
  // The lock this program holds on the document's file while it is open
  // (none: a new document, one opened read-only, or a folder where no lock
  // can be made). It goes with the document.
  zafFileLock& GetFileLock() { return m_fileLock; }
  // Opened while another program held the file: a save goes to another
  // file unless the lock can be had by then.
  bool IsOpenedReadOnly() const { return m_openedReadOnly; }
  void SetOpenedReadOnly(bool readOnly) { m_openedReadOnly = readOnly; }
  // The file as this document last read or wrote it (empty: none yet).
  const zafFileStamp& GetFileStamp() const { return m_fileStamp; }
  void SetFileStamp(zafFileStamp stamp) { m_fileStamp = std::move(stamp); }
  // The file commands the document uses; none at this level.
  virtual zafDocumentFiles* GetFileIO() { return nullptr; }
  // After the file was read: with changeDirectory the file's directory
  // becomes the current one, with addToRecent the full path joins the
  // recent-file list. The path is never changed in case. 0, else the status
  // of changing the directory.
  ZBS_NODISCARD virtual zbsStatus OnOpened(bool changeDirectory, bool addToRecent);
  // After the file was written: with addToRecent the path joins the
  // recent-file list.
  ZBS_NODISCARD virtual zbsStatus OnSaved(bool flag, bool addToRecent);
  // Opens or raises the window of a form and selects the field; this level
  // has no form windows.
  ZBS_NODISCARD virtual zbsStatus ShowForm(ztfFormBase*, std::uint16_t, std::uint16_t) { return zaf::kNotBuilt; }
  // The form shown first; none at this level.
  virtual ztfFormBase* GetMainForm() { return nullptr; }
  // The framework's close: CloseDocument without asking.
  void Close(int ask) override { (void)CloseDocument(ask != 0); }
  // Keeps the path, tells the main window (ZWM_TITLECHANGED) and every
  // window object that the title changed.
  void SetPathName(const char* path) override;
  // Tells the main window that this document is activated (on) or, with no
  // window, no longer active. Without a main window (a headless run) the
  // document activates itself instead.
  void PostActivation(bool on);

  // The text after the last backslash (or slash) of the path, else the
  // whole path.
  std::string GetFileName() const;

  // ---- The window list (not owning), in the order the objects joined.
  // A null object or one already listed is ignored (0); kNoMemory when the
  // list cannot grow.
  ZBS_NODISCARD zbsStatus AddWindowObject(zafWindowObject* window);
  // Takes the object out of the list and forgets it as the current and the
  // last window.
  void RemoveWindowObject(zafWindowObject* window);
  bool HasWindowObject(const zafWindowObject* window) const;
  int GetWindowCount() const { return m_windows.GetCount(); }
  zafWindowObject* GetWindowAt(int index) const { return static_cast<zafWindowObject*>(m_windows.GetAt(index)); }
  const zbsPtrArray& GetWindowList() const { return m_windows; }
  zafWindowObject* GetCurrentWindow() const { return m_current; }
  zafWindowObject* GetLastWindow() const { return m_last; }
  // The current window; the last window too when it is not none.
  void SetCurrentWindow(zafWindowObject* window);
  // Forgets the object as the current and the last window (a window that
  // closes); it stays in the list.
  void ForgetWindow(const zafWindowObject* window);

  // Asks the parent (default: the main window) with ZWM_FRAMEREQUEST for a
  // frame of the kind for the object; the object joins the list when the
  // frame was made, else zaf::kFrameNotPlaced.
  ZBS_NODISCARD zbsStatus OpenFrameWindow(zafWindowObject* object, int kind, const RECT& rect,
                                          HWND parent = nullptr);
  // From the last object to the first: an object without a window is
  // removed and deleted, a window that answers the message with 0 is
  // removed and destroyed, and after a removal the walk starts again from
  // the end.
  void SendToWindows(UINT message, WPARAM wParam, LPARAM lParam);
  // Sends the message to every window of the list in order, whatever each
  // answers; 0, or kNoMemory when the walk's copy of the list cannot be
  // made.
  ZBS_NODISCARD zbsStatus BroadcastToWindows(UINT message, WPARAM wParam, LPARAM lParam);
  // Destroys the windows of the list (those outside the main frame first),
  // deletes the objects without a window.
  void CloseWindows();
  // ZWM_ACTIVATEWINDOW to the main window: {this, the current window, 1,
  // none, 0} with wParam on.
  void PostActivate(int on);

 protected:
  zbsPtrArray m_windows;
  bool m_ownModified = false;
  bool m_keepOriginal = false;
  bool m_registered = false;
  bool m_openedReadOnly = false;
  zafFileLock m_fileLock;
  zafFileStamp m_fileStamp;
  zafWindowObject* m_current = nullptr;
  zafWindowObject* m_last = nullptr;
};
