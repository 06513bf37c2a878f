// Bookmarks of the help window: a place of a book, or a help kind of the
// help-text pane with its topic or its form and field, kept under a name.
//
// A return keeps them in its form set's bookmark record (class 10070,
// ztxmvPersitantBookmark; the name is spelled so in return files). Body,
// after the persistence framing, big-endian: a u16 version (1), then the
// bookmark list (zmvLocatorList.h: a u16 count and the entries). A record
// of another version reads as an empty list; a damaged one drops the
// bookmarks, the return opens, and its load says that something was left
// out (the form set records kBadObjectTag).
//
// Without a return's list the help window keeps its own in the user's
// bookmark file (string 25934, "bookmarks.dat" in the per-user data folder):
// the bookmark list's stream form. The file is outside input: it is read
// whole up to kMaxFileBytes, at most 19 entries are kept, a damaged file is
// renamed to "bookmarks.dat.damaged" (the user is told once) and the list
// starts empty, and a file that was not read is never written over. Writes
// go to a temporary file renamed into place.
//
// The help window's commands (zmvBookmarks, a named target of the window):
// Add Bookmark (25817), Delete Bookmark... (25818, the dialog 25825), the
// Bookmarks menu's items (25860-25879) and the pruning when the window
// opens on a return.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/status.h"
#include "help/content/zmvLocatorList.h"
#include "returnmodel/io/zccPersistentBase.h"
#include "shell/framework/zafDialog.h"
#include "shell/framework/zafNamedTarget.h"

class afxCmdUI;
class afxWnd;
class ztfDocument;
class ztfFormSetBase;
class zmvLibraryView;
class zwdNumberedListBox;

namespace zmvBookmarkId {
inline constexpr UINT kAdd = 25817;
inline constexpr UINT kDelete = 25818;
// The Bookmarks menu's placeholder and items.
inline constexpr UINT kFirstItem = 25860;
inline constexpr UINT kLastItem = 25879;
// Strings: too many bookmarks, "No Bookmarks", the bookmark file's name,
// the damaged file's message.
inline constexpr std::uint16_t kTooMany = 25900;
inline constexpr std::uint16_t kNoBookmarks = 25901;
inline constexpr std::uint16_t kFileName = 25934;
inline constexpr std::uint16_t kFileDamaged = 25935;
// The Delete Bookmark dialog, its list and its Delete button.
inline constexpr std::uint16_t kDeleteTemplate = 25825;
inline constexpr int kDeleteList = 25804;
inline constexpr int kDeleteButton = 25805;
}  // namespace zmvBookmarkId

// At most `chars` characters of the UTF-8 text, cut on a character boundary.
std::string zmvCutToChars(const std::string& text, std::size_t chars);
// A name as a menu shows it: leading blanks removed, cut to `chars`
// characters of its UTF-8 text (never inside a character).
std::string zmvMenuName(const char* name, std::size_t chars);

// The bookmark record of a form set (class 10070).
class ztxmvPersitantBookmark : public zccPersistentBase {
 public:
  static constexpr std::uint16_t kClassId = 10070;
  static constexpr std::uint16_t kSchema = 1;
  static constexpr std::uint16_t kVersion = 1;
  static zccClassRecord s_classRecord;

  ztxmvPersitantBookmark() = default;
  ztxmvPersitantBookmark(zbsStatus* status, ztfFormSetNode* formSet);

  std::uint16_t GetTypeId() const override { return kClassId; }
  const zccClassRecord* GetClassRecord() const override { return &s_classRecord; }

  // The form set's record, made (without marking the return changed) when
  // it has none; null with *status when it cannot be made.
  static ztxmvPersitantBookmark* Get(zbsStatus* status, ztfFormSetBase* formSet);

  ZBS_NODISCARD zbsStatus WriteBinary(zbsStream* stream) override;
  // A version other than 1 gives an empty list. A list that cannot be read
  // leaves the list empty, keeps the record and records kBadObjectTag on
  // the form set, so that its load reports it; that status is answered.
  ZBS_NODISCARD zbsStatus ReadBinary(zbsStreamReader* reader, std::uint16_t* keep) override;

  zmvBookmarkList& GetList() { return m_list; }

 private:
  zmvBookmarkList m_list;
};

// Makes the bookmark record known to the persistence core (start-up).
void zmvRegisterBookmarkClass();

// Keeps the first 19 entries of the list.
void zmvKeepBookmarkLimit(zmvBookmarkList* list);
// Removes (last to first) every bookmark of a form-help action of a kind
// other than Program Help without a topic name whose form no longer
// resolves in the form set.
void zmvPruneBookmarks(zmvBookmarkList* list, ztfFormSetBase* formSet);

// The user's bookmark file.
class zmvBookmarkFile {
 public:
  // Larger files are damaged: 19 entries of sane names fit many times over.
  static constexpr std::uintmax_t kMaxFileBytes = 1 << 20;

  explicit zmvBookmarkFile(std::string path) : m_path(std::move(path)) {}
  // The file in the per-user data folder (string 25934); empty without a
  // plain name or a data folder.
  static std::string DefaultPath();

  // Reads the file into the list: 0 for a file read or none there (an
  // empty list); for a damaged file the list is empty, the file is renamed
  // to ".damaged" and the user told (once), and 0 is answered when it was
  // moved aside. Any other status means the file was not read.
  ZBS_NODISCARD zbsStatus Load(zmvBookmarkList* list);
  // Writes the list through a temporary file; 25426 (nothing written) when
  // the file was not read, and without a path.
  ZBS_NODISCARD zbsStatus Save(const zmvBookmarkList& list);
  bool WasRead() const { return m_read; }
  const std::string& GetPath() const { return m_path; }

 private:
  std::string m_path;
  bool m_read = false;
};

// The list of a bookmark file's bytes: 0 and the list (at most 19
// entries); zbs::kCorrupt when the bytes are not a whole list.
ZBS_NODISCARD zbsStatus zmvReadBookmarkBytes(const std::uint8_t* data, std::size_t size, zmvBookmarkList* list);

// What the bookmarks need of the help window's title face.
class zmvBookmarkTitles {
 public:
  virtual ~zmvBookmarkTitles() = default;
  // The book view shown, or null while the help-text pane is shown.
  virtual zmvLibraryView* GetShownTitleView() = 0;
  // Shows a book's place (a bookmark without an attached object).
  ZBS_NODISCARD virtual zbsStatus ShowTitlePlace(const zmvTopicLocator& place) = 0;
};

// What the bookmarks need of the help window itself.
class zmvBookmarkWindow {
 public:
  virtual ~zmvBookmarkWindow() = default;
  // Whether the help-text pane is up with a text whose place can be kept.
  virtual bool CanBookmarkText() = 0;
  // The newest place of the window's history (null: none).
  virtual const zmvTopicLocator* GetNewestPlace() = 0;
  // Shows a bookmark that carries its object in the help-text pane.
  virtual void ShowEntry(zmvTopicLocator* entry) = 0;
  virtual void BeginWaitCursor() = 0;
  virtual void EndWaitCursor() = 0;
  // The frame that owns the Delete Bookmark dialog.
  virtual afxWnd* GetOwnerFrame() = 0;
};

// The bookmark commands of a help window.
class zmvBookmarks : public zafNamedTarget {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  static constexpr const char* kName = "zmvBookmarks";

  // With a document whose form set keeps a bookmark record, its list is
  // used and pruned; otherwise the window's own list, read from the file.
  // Adding and deleting bookmarks changes the return.
  zmvBookmarks(zmvBookmarkWindow* window, ztfDocument* document, std::string filePath);
  // The window's own list goes back to its file when it changed.
  ~zmvBookmarks() override;

  bool OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;

  // The list in use.
  zmvBookmarkList& GetList() { return m_returnList ? *m_returnList : m_ownList; }
  bool UsesReturnList() const { return m_returnList != nullptr; }
  zmvBookmarkFile* GetFile() { return m_file.get(); }
  void SetTitles(zmvBookmarkTitles* titles) { m_titles = titles; }

  // A bookmark of the place shown: at 19 the message 25900 and that
  // status; 10250 with no place to keep.
  ZBS_NODISCARD zbsStatus Add();
  bool CanAdd();
  // Shows bookmark k; 10250 without it; a book's place without the title
  // face answers 25425.
  ZBS_NODISCARD zbsStatus Open(std::uint16_t index);
  // Runs the Delete Bookmark dialog over the list in use.
  void RunDelete();

 private:
  void OnAdd();
  void OnUpdateAdd(afxCmdUI* ui);
  void OnDelete();
  void OnUpdateDelete(afxCmdUI* ui);
  void OnUpdateMenu(afxCmdUI* ui);

  // A change of the list: the return's is saved with it (its form set is
  // marked changed), the window's own goes back to its file.
  void Changed();

  zmvBookmarkWindow* m_window;
  ztxmvPersitantBookmark* m_record = nullptr;
  zmvBookmarkList* m_returnList = nullptr;
  zmvBookmarkList m_ownList;
  std::unique_ptr<zmvBookmarkFile> m_file;
  zmvBookmarkTitles* m_titles = nullptr;
  bool m_changed = false;
};

// The Delete Bookmark dialog (template 25825): the list's names, Delete
// removes the selected one, Close ends.
class zmvDeleteBookmarkDialog : public zafDialog {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  zmvDeleteBookmarkDialog(zmvBookmarkList* list, afxWnd* parent);
  ~zmvDeleteBookmarkDialog() override;
  bool OnInitDialog() override;
  // Keeps the selection (or the first row) and lists the names again.
  void Refill();
  void DeleteSelected();

 private:
  void OnSelect();
  void OnDeleteButton();
  void UpdateDelete();

  zmvBookmarkList* m_list;
  std::unique_ptr<zwdNumberedListBox> m_box;
};
