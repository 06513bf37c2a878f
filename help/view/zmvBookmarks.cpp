/*
 * Keeps the help window's bookmarks and runs its add, open, delete and menu commands. On
 * construction zmvBookmarks settles on one list for its lifetime: the one in the form set's record
 * when Get answers a record, otherwise its own, loaded from the user's file. The commands reach
 * that list through GetList() and report changes through Changed(). A return's list is written by
 * the record's WriteBinary, the window's own by the destructor. Load has to run before Save,
 * because Save refuses a file whose reading did not end well.
 */
#include "help/view/zmvBookmarks.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "calc/zCalcReview.h"
#include "foundation/alloc.h"
#include "foundation/userdirs.h"
#include "foundation/zbsFile.h"
#include "foundation/zbsMemoryStream.h"
#include "foundation/zbsStream.h"
#include "foundation/zbsStreamReader.h"
#include "formviews/ztfDocument.h"
#include "help/content/resids.h"
#include "help/content/status.h"
#include "help/titles/schema.h"
#include "help/content/zmvDisplay.h"
#include "help/view/zmvLibraryView.h"
#include "help/content/zmvTitle.h"
#include "platform/afx/afxCmdTarget.h"
#include "platform/afx/afxCtrl.h"
#include "platform/afx/afxWinApp.h"
#include "platform/winctl/winctl.h"
#include "returnmodel/base/status.h"
#include "returnmodel/model/ztfFormSet.h"
#include "shell/framework/zafMessageBox.h"
#include "shell/framework/zafResString.h"
#include "toolkit/zwdListBox.h"

namespace {

// The damaged files the user was told of in this run.
std::vector<std::string>& ToldOfDamage() {
  // Built on the first call and kept until the program ends, so the file objects of different help
  // windows share it.
  static std::vector<std::string> told;
  return told;
}

// Reads the list from a stream: the count, then the entries.
zbsStatus ReadList(zbsStream* stream, zmvBookmarkList* list) {
  // Cleared before reading and again after a failure, so a caller gets a whole list or an empty
  // one, not the first few entries of a broken one.
  list->Clear();
  const zbsStatus status = list->Read(stream);
  if (status != zbs::kOk) list->Clear();
  return status;
}

}  // namespace

// Each pass takes one lead byte and then its continuation bytes. With the bytes 6E C3 A9 21 and
// chars 2, `at` goes to 1, then to 2 and on to 3, so three bytes come back. Text with fewer
// characters comes back whole.
std::string zmvCutToChars(const std::string& text, std::size_t chars) {
  std::size_t at = 0;
  for (std::size_t n = 0; at < text.size() && n < chars; ++n) {
    ++at;
    // A character's continuation bytes are 10xxxxxx.
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
  }
  return text.substr(0, at);
}

std::string zmvMenuName(const char* name, std::size_t chars) {
  std::string text = name ? name : "";
  const std::size_t first = text.find_first_not_of(' ');
  text.erase(0, first == std::string::npos ? text.size() : first);
  return zmvCutToChars(text, chars);
}

// ---------------------------------------------------------------------------

zccClassRecord ztxmvPersitantBookmark::s_classRecord = {
    "ztxmvPersitantBookmark", kClassId, zccTarget::kFormSet, &zccCreators<ztxmvPersitantBookmark>::NoTarget, nullptr,
    &zccCreators<ztxmvPersitantBookmark>::OnFormSet, nullptr, nullptr, nullptr};

void zmvRegisterBookmarkClass() { zccClassRecord::Register(&ztxmvPersitantBookmark::s_classRecord); }

ztxmvPersitantBookmark::ztxmvPersitantBookmark(zbsStatus* status, ztfFormSetNode* formSet)
    : zccPersistentBase(status, formSet) {}

// Looks for the record first and makes one only when there is none. A null form set answers null
// and leaves *status alone, which lets zmvBookmarks fall back to the file.
ztxmvPersitantBookmark* ztxmvPersitantBookmark::Get(zbsStatus* status, ztfFormSetBase* formSet) {
  if (formSet == nullptr) return nullptr;
  if (auto* found = dynamic_cast<ztxmvPersitantBookmark*>(formSet->FindPersistentObject(kClassId))) return found;
  zbsStatus made = zbs::kOk;
  std::unique_ptr<ztxmvPersitantBookmark> record = zbs::New<ztxmvPersitantBookmark>(&made, &made, formSet);
  // When construction fails, the unique_ptr still owns the record and deletes it on return.
  if (record == nullptr || made != zbs::kOk) {
    // An earlier failure in *status is kept. A null record that came without a status of its own
    // is reported as kNoMemory.
    if (*status == zbs::kOk) *status = made != zbs::kOk ? made : zbsStatus{zbs::kNoMemory};
    return nullptr;
  }
  return record.release();  // the form set's list holds it now
}

// The order is base part, version, list; ReadBinary reads in the same order, so the two must
// change together.
zbsStatus ztxmvPersitantBookmark::WriteBinary(zbsStream* stream) {
  if (zbsStatus s = zccPersistentBase::WriteBinary(stream); s != zbs::kOk) return s;
  stream->PutUShort(kVersion);
  // The list leaves out what it cannot keep: a bookmark never stops a save.
  return m_list.Write(stream);
}

zbsStatus ztxmvPersitantBookmark::ReadBinary(zbsStreamReader* reader, std::uint16_t* keep) {
  zbsStatus status = zccPersistentBase::ReadBinary(reader, keep);
  // Set before any status is looked at, so the record is kept even when its base part or its list
  // fails to read.
  if (keep) *keep = 1;
  m_list.Clear();
  std::uint16_t version = 0;
  if (status == zbs::kOk) status = reader->ReadUShort(&version);
  // Leaves before the list is touched: the layout after another version number is unknown here.
  // The list was cleared above, so it stays empty.
  if (status == zbs::kOk && version != kVersion) return zbs::kOk;
  if (status == zbs::kOk) status = ReadList(reader->GetStream(), &m_list);
  if (status == zbs::kOk) {
    zmvKeepBookmarkLimit(&m_list);
    return zbs::kOk;
  }
  // The bookmarks are lost; the return opens and its load says so.
  m_list.Clear();
  // A form set of another type has nowhere to record the failure; then only the returned status
  // tells of it.
  if (auto* set = dynamic_cast<ztfAbstractFormSet*>(GetFormSet())) set->RecordFirstFailure(ztf::kBadObjectTag, zbsId8());
  return ztf::kBadObjectTag;
}

// Removes from the end, so the oldest entries survive: with a limit of 19, a list of 22 loses
// indices 21, 20 and 19.
void zmvKeepBookmarkLimit(zmvBookmarkList* list) {
  while (list->GetCount() > zmvBookmarkList::kMaxBookmarks) (void)list->RemoveAt(static_cast<std::uint16_t>(list->GetCount() - 1));
}

// Counting down keeps the indices still to be visited valid, since a removal only shifts entries
// already checked. Three entries are visited as 2, 1, 0, and an empty list not at all.
void zmvPruneBookmarks(zmvBookmarkList* list, ztfFormSetBase* formSet) {
  for (std::uint16_t i = list->GetCount(); i-- > 0;) {
    const auto* help = dynamic_cast<const zmvFormHelpAction*>(list->GetEntry(i)->GetAttached());
    // The cast gives null for a book's place, which has no attached object, and for an action of
    // another type; both are kept.
    if (!help || help->HelpKind() == zhpKind::kProgram || help->GetTopic().GetLength() != 0) continue;
    zbsStatus status = zbs::kOk;
    if (help->ResolveForm(&status, formSet) == nullptr) (void)list->RemoveAt(i);
  }
}

// ---------------------------------------------------------------------------

zbsStatus zmvReadBookmarkBytes(const std::uint8_t* data, std::size_t size, zmvBookmarkList* list) {
  list->Clear();
  zbsStatus status = zbs::kOk;
  zbsMemoryStream stream(&status, zbsStream::kBinary | zbsStream::kInput, data, size);
  if (status == zbs::kOk) status = ReadList(&stream, list);
  // The list must be the whole file.
  if (status == zbs::kOk && static_cast<std::size_t>(stream.Tell()) != size) status = zbs::kCorrupt;
  // Every failure but kNoMemory becomes kCorrupt. Load depends on this split: it moves a corrupt
  // file aside, but must leave the file where it is when only memory ran out.
  if (status != zbs::kOk) {
    list->Clear();
    return status == zbs::kNoMemory ? status : zbsStatus{zbs::kCorrupt};
  }
  // Comes after the whole-file check, so a well-formed file with too many entries is shortened
  // here, not treated as damaged.
  zmvKeepBookmarkLimit(list);
  return zbs::kOk;
}

// An empty result is a usable answer: a zmvBookmarkFile with an empty path refuses both Load and
// Save, so the bookmarks then last only as long as the window.
std::string zmvBookmarkFile::DefaultPath() {
  const std::string name = zafLoadText(zmvBookmarkId::kFileName);
  const std::string folder = zbsUserDataDirectory();
  if (name.empty() || folder.empty() || !zhp::zhpIsPlainName(name)) return {};
  return folder + "/" + name;
}

// m_read turns true in three cases: no file exists, the file was read, or a damaged file was moved
// aside. In the other cases it stays false and Save will not overwrite what is on disk.
zbsStatus zmvBookmarkFile::Load(zmvBookmarkList* list) {
  list->Clear();
  m_read = false;
  if (m_path.empty()) return zmv::kUnreadFile;
  std::error_code error;
  const auto kind = std::filesystem::status(m_path, error).type();
  // Tested before `error`, because status() may set the error code for a missing file too, and a
  // missing file is the normal first run.
  if (kind == std::filesystem::file_type::not_found) {
    m_read = true;
    return zbs::kOk;
  }
  // A folder or device under this name is left alone, not treated as a damaged file.
  if (error || kind != std::filesystem::file_type::regular) return zmv::kUnreadFile;
  const std::uintmax_t size = std::filesystem::file_size(m_path, error);
  if (error) return zmv::kUnreadFile;
  // Starts as corrupt so that a file above 1,048,576 bytes skips the reading and falls through to
  // the damaged case without being loaded into memory.
  zbsStatus status = zbs::kCorrupt;
  if (size <= kMaxFileBytes) {
    std::vector<std::uint8_t> bytes;
    // A failed allocation comes back as a status, with m_read still false.
    if (zbsStatus s = zbs::Try([&] { bytes.resize(static_cast<std::size_t>(size)); }); s != zbs::kOk) return s;
    std::ifstream in(m_path, std::ios::binary);
    if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
      return zmv::kUnreadFile;
    status = zmvReadBookmarkBytes(bytes.data(), bytes.size(), list);
    if (status == zbs::kOk) {
      m_read = true;
      return zbs::kOk;
    }
    // Only kNoMemory gets here; the file may be sound, so it is not renamed.
    if (status != zbs::kCorrupt) return status;
  }
  // Damaged: moved aside so that nothing is lost, and the list starts empty.
  const std::string aside = m_path + ".damaged";
  // If the rename fails, m_read stays false, so a later Save cannot replace the damaged original.
  if (RenameFile(m_path.c_str(), aside.c_str()) != zbs::kOk) return zmv::kUnreadFile;
  m_read = true;
  auto& told = ToldOfDamage();
  // Compared by path, so a second damaged file under another path is still reported.
  if (std::find(told.begin(), told.end(), m_path) == told.end()) {
    told.push_back(m_path);
    zafMessageBox box(zcalc::FormatText(zafLoadText(zmvBookmarkId::kFileDamaged), {aside}),
                      MB_OK | MB_ICONEXCLAMATION);
    (void)box.DoModal();  // an information box: its answer changes nothing
  }
  return zbs::kOk;
}

zbsStatus zmvBookmarkFile::Save(const zmvBookmarkList& list) {
  if (!m_read || m_path.empty()) return zmv::kUnreadFile;
  zbsStatus status = zbs::kOk;
  // The list is serialized in memory first; if writing it fails, the file on disk has not been
  // touched.
  zbsMemoryStream stream(&status, zbsStream::kBinary | zbsStream::kOutput);
  if (status == zbs::kOk) status = list.Write(&stream);
  if (status != zbs::kOk) return status;
  // A path without a folder part gives an empty parent, and then there is no folder to create.
  const std::string folder = std::filesystem::path(m_path).parent_path().string();
  if (!folder.empty()) (void)CreateDirectoryPath(folder.c_str());  // a folder already there is not an error here
  const zbsMemoryStream::Bytes& bytes = stream.Data();
  return zbsReplaceFile(m_path.c_str(), bytes.data(), bytes.size());
}

// ---------------------------------------------------------------------------

AFX_BEGIN_MESSAGE_MAP(zmvBookmarks, zafNamedTarget)
AFX_ON_COMMAND(zmvBookmarkId::kAdd, OnAdd)
AFX_ON_UPDATE_COMMAND_UI(zmvBookmarkId::kAdd, OnUpdateAdd)
AFX_ON_COMMAND(zmvBookmarkId::kDelete, OnDelete)
AFX_ON_UPDATE_COMMAND_UI(zmvBookmarkId::kDelete, OnUpdateDelete)
AFX_ON_UPDATE_COMMAND_UI_RANGE(zmvBookmarkId::kFirstItem, zmvBookmarkId::kLastItem, OnUpdateMenu)
AFX_END_MESSAGE_MAP()

zmvBookmarks::zmvBookmarks(zmvBookmarkWindow* window, ztfDocument* document, std::string filePath)
    : zafNamedTarget(kName), m_window(window) {
  // Without a document the form set is null, Get answers null and the file is used. A record that
  // could not be made leads to the file as well.
  ztfFormSetBase* formSet = document ? document->GetFormSet() : nullptr;
  zbsStatus status = zbs::kOk;
  if (ztxmvPersitantBookmark* record = ztxmvPersitantBookmark::Get(&status, formSet)) {
    // Both pointers lead into the record, which the form set owns, so the form set must outlive
    // this object.
    m_record = record;
    m_returnList = &record->GetList();
    // Pruning does not go through Changed(), so opening the window does not mark the return
    // modified on that account.
    zmvPruneBookmarks(m_returnList, formSet);
    return;
  }
  m_file = std::make_unique<zmvBookmarkFile>(std::move(filePath));
  // A file that cannot be read leaves the list empty, and the file as it is.
  (void)m_file->Load(&m_ownList);
}

// With a return's list m_file is null and nothing is written here; those bookmarks go out with the
// return's own save.
zmvBookmarks::~zmvBookmarks() {
  // A file that was not read stays as it is; a failed write loses only this session's changes.
  if (m_file && m_file->WasRead() && m_changed) (void)m_file->Save(m_ownList);
}

// Bookmark items are recognised by their id range, not by message map entries. Their update
// requests carry another code and still go through the map to OnUpdateMenu.
bool zmvBookmarks::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
  const bool item = id >= zmvBookmarkId::kFirstItem && id <= zmvBookmarkId::kLastItem && code == CN_COMMAND &&
                    extra == nullptr;
  if (!item) return zafNamedTarget::OnCmdMsg(id, code, extra, handlerInfo);
  const std::uint16_t index = static_cast<std::uint16_t>(id - zmvBookmarkId::kFirstItem);
  // Id 25863 means index 3; with three bookmarks there is no such entry, and false lets the
  // command be offered elsewhere.
  if (index >= GetList().GetCount()) return false;
  // With handlerInfo the caller only asks who would handle the command, so the target is named and
  // nothing is opened.
  if (handlerInfo != nullptr) {
    static_cast<afxCmdHandlerInfo*>(handlerInfo)->target = this;
    return true;
  }
  (void)Open(index);  // a place that cannot be shown leaves the window as it is
  return true;
}

// Tests the two sources in the order Add uses them: a shown book view first, then the help-text
// pane.
bool zmvBookmarks::CanAdd() {
  if (m_titles && m_titles->GetShownTitleView()) return true;
  return m_window && m_window->CanBookmarkText();
}

// The entry is completed while the unique_ptr holds it and appended last, so any early return
// leaves the list as it was.
zbsStatus zmvBookmarks::Add() {
  zmvBookmarkList& list = GetList();
  if (list.GetCount() >= zmvBookmarkList::kMaxBookmarks) {
    zafMessageBox box(zafLoadText(zmvBookmarkId::kTooMany), MB_OK | MB_ICONEXCLAMATION);
    (void)box.DoModal();  // an information box: its answer changes nothing
    return zmv::kTooManyBookmarks;
  }
  zbsStatus status = zbs::kOk;
  auto entry = zbs::New<zmvBookmarkEntry>(&status);
  if (!entry) return status;
  if (zmvLibraryView* view = m_titles ? m_titles->GetShownTitleView() : nullptr) {
    if ((status = view->GetCurrentLocator(entry.get())) != zbs::kOk) return status;
    if (view->GetTitleRef()) entry->titleId = view->GetTitleRef()->GetTitleId();
  } else {
    // Null when there is no window, no newest place, or a place of another locator type; each ends
    // as kNoPlace.
    const auto* newest = m_window ? dynamic_cast<const zmvPersistentLocator*>(m_window->GetNewestPlace()) : nullptr;
    if (!newest || !newest->GetAttached()) return zmv::kNoPlace;
    // The place in the history keeps its object, so the bookmark takes a clone that it owns
    // itself.
    std::unique_ptr<zmvAttachedObject> attached = newest->GetAttached()->Clone(&status);
    if (status != zbs::kOk) return status;
    if (!attached) return zbs::kNoMemory;
    entry->SetAttached(std::move(attached));
    entry->scroll = newest->scroll;
    // A place with topicNumber 4 gives a bookmark with 5, while scroll and name are taken over
    // unchanged.
    entry->topicNumber = newest->topicNumber + 1;
    if ((status = entry->name.SetText(newest->name.GetText() ? newest->name.GetText() : "")) != zbs::kOk) return status;
  }
  // The uncut text stays in entry->name; the shortened one goes to bookmarkName, which the delete
  // dialog lists.
  const std::string name = zmvMenuName(entry->name.GetText(), zmvBookmarkList::kMenuChars);
  if ((status = entry->bookmarkName.SetText(name.c_str())) != zbs::kOk) return status;
  // Append may throw when memory runs out; Try turns that into a status, and Changed() runs only
  // after a successful append.
  status = zbs::Try([&] { list.Append(std::move(entry)); });
  if (status == zbs::kOk) Changed();
  return status;
}

zbsStatus zmvBookmarks::Open(std::uint16_t index) {
  zmvBookmarkEntry* entry = GetList().GetEntry(index);
  if (!entry || !m_window) return zmv::kNoPlace;
  // Must be matched by EndWaitCursor below, so a return added between the two would leave the wait
  // cursor on.
  m_window->BeginWaitCursor();
  zbsStatus status = zbs::kOk;
  if (entry->GetAttached()) {
    m_window->ShowEntry(entry);
  } else {
    status = m_titles ? m_titles->ShowTitlePlace(*entry) : zmv::kNotBuilt;
  }
  m_window->EndWaitCursor();
  return status;
}

void zmvBookmarks::RunDelete() {
  afxWnd* parent = m_window ? m_window->GetOwnerFrame() : nullptr;
  // The dialog edits the list directly and only removes entries, so comparing counts is enough: 5
  // before and 3 after means one call of Changed().
  const std::uint16_t before = GetList().GetCount();
  zmvDeleteBookmarkDialog dialog(&GetList(), parent);
  (void)dialog.RunModal();  // Close is its only answer
  if (GetList().GetCount() != before) Changed();
}

// m_changed matters only for the window's own list, where the destructor reads it; m_record is
// null then.
void zmvBookmarks::Changed() {
  m_changed = true;
  if (m_record) m_record->SetTargetModified();
}

void zmvBookmarks::OnAdd() { (void)Add(); }  // no place to keep: nothing is added
void zmvBookmarks::OnUpdateAdd(afxCmdUI* ui) { ui->Enable(CanAdd()); }
void zmvBookmarks::OnDelete() { RunDelete(); }
void zmvBookmarks::OnUpdateDelete(afxCmdUI* ui) { ui->Enable(GetList().GetCount() != 0); }

// The whole menu is rebuilt when its first item is updated; that item always stays as the anchor.
// Later items only get enabled or disabled by their index.
void zmvBookmarks::OnUpdateMenu(afxCmdUI* ui) {
  auto* items = dynamic_cast<afxMenuItems*>(ui->m_pMenu);
  zmvBookmarkList& list = GetList();
  if (!items || ui->m_nID != zmvBookmarkId::kFirstItem) {
    ui->Enable(ui->m_nID - zmvBookmarkId::kFirstItem < list.GetCount());
    return;
  }
  HMENU menu = items->GetMenuHandle();
  // Takes out the items of the previous rebuild. The first id is spared because it marks where the
  // new ones go.
  for (UINT id = zmvBookmarkId::kFirstItem + 1; id <= zmvBookmarkId::kLastItem; ++id)
    (void)::DeleteMenu(menu, id, MF_BYCOMMAND);  // an id not in the menu is nothing to take out
  if (list.GetCount() == 0) {
    ui->SetText(zafLoadText(zmvBookmarkId::kNoBookmarks).c_str());
    ui->Enable(false);
    return;
  }
  ui->SetText(zmvMenuName(list.GetEntry(0)->name.GetText(), zmvBookmarkList::kMenuChars).c_str());
  ui->Enable(true);
  // With the anchor at position 3 and three bookmarks, entries 1 and 2 go to positions 4 and 5 as
  // ids 25861 and 25862. Items below the bookmarks move down.
  UINT position = ui->m_nIndex + 1;
  for (std::uint16_t i = 1; i < list.GetCount(); ++i, ++position) {
    const std::string text = zmvMenuName(list.GetEntry(i)->name.GetText(), zmvBookmarkList::kMenuChars);
    // Stops at the first failure, so the ids present stay consecutive and match list indices.
    if (!::InsertMenu(menu, position, MF_BYPOSITION | MF_STRING, zmvBookmarkId::kFirstItem + i, text.c_str())) break;
  }
  // The item count has changed, so the loop updating this menu needs the new end to reach the
  // inserted items.
  ui->m_nIndexMax = items->GetItemCount();
}

// ---------------------------------------------------------------------------

AFX_BEGIN_MESSAGE_MAP(zmvDeleteBookmarkDialog, zafDialog)
AFX_ON_CONTROL(LBN_SELCHANGE, zmvBookmarkId::kDeleteList, OnSelect)
AFX_ON_COMMAND(zmvBookmarkId::kDeleteButton, OnDeleteButton)
AFX_END_MESSAGE_MAP()

zmvDeleteBookmarkDialog::zmvDeleteBookmarkDialog(zmvBookmarkList* list, afxWnd* parent)
    : zafDialog(zmvBookmarkId::kDeleteTemplate, parent), m_list(list) {}

// Defined here because the header only forward-declares zwdNumberedListBox, and the unique_ptr
// needs the complete type to delete it.
zmvDeleteBookmarkDialog::~zmvDeleteBookmarkDialog() = default;

// Replaces the template's list box with a zwdNumberedListBox of the same position, font and
// control id. Keeping the id lets the LBN_SELCHANGE map entry apply to the new box.
bool zmvDeleteBookmarkDialog::OnInitDialog() {
  const bool result = zafDialog::OnInitDialog();
  HWND placeholder = ::GetDlgItem(m_hWnd, zmvBookmarkId::kDeleteList);
  if (placeholder) {
    RECT r;
    ::GetWindowRect(placeholder, &r);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    // The font and the rectangle must be read before the placeholder is destroyed.
    HFONT font = reinterpret_cast<HFONT>(::SendMessage(placeholder, WM_GETFONT, 0, 0));
    ::DestroyWindow(placeholder);
    m_box = std::make_unique<zwdNumberedListBox>(kZwdNoContextMenu, false, this, true);
    // LBS_NOTIFY is what makes the box send LBN_SELCHANGE, and so what gets OnSelect called.
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_WANTKEYBOARDINPUT |
                        LBS_NOINTEGRALHEIGHT | LBS_HASSTRINGS | LBS_OWNERDRAWVARIABLE | LBS_NOTIFY;
    if (m_box->CreateEx(0, "LISTBOX", "", style, r, m_hWnd, zmvBookmarkId::kDeleteList))
      ::SendMessage(m_box->m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
    else
      m_box.reset();
  }
  Refill();
  return result;
}

// Rows are added in list order without sorting, so a row number is also a list index;
// DeleteSelected relies on that.
void zmvDeleteBookmarkDialog::Refill() {
  if (!m_box || !m_box->GetSafeHwnd() || !m_list) return;
  // Read before the reset below, which drops the selection.
  int kept = m_box->GetCurSel();
  ::SendMessage(m_box->m_hWnd, LB_RESETCONTENT, 0, 0);
  for (std::uint16_t i = 0; i < m_list->GetCount(); ++i) {
    const char* name = m_list->GetEntry(i)->bookmarkName.GetText();
    // A missing name still gets an empty row, and a failed add ends the loop, so no later row
    // slips to a wrong index.
    if (m_box->AddItem(name ? name : "", 0) < 0) break;
  }
  const int count = m_box->GetCount();
  // After deleting row 2 of 5 the selection stays on 2, now the next bookmark. After deleting row
  // 4 of 5 only four rows remain, so it goes to 0.
  if (kept < 0 || kept >= count) kept = 0;
  if (count > 0) m_box->SetCurSel(kept);
  UpdateDelete();
}

void zmvDeleteBookmarkDialog::DeleteSelected() {
  // -1 covers both a missing box and a box without a selection.
  const int row = m_box ? m_box->GetCurSel() : -1;
  if (row < 0 || !m_list) return;
  (void)m_list->RemoveAt(static_cast<std::uint16_t>(row));
  Refill();
}

void zmvDeleteBookmarkDialog::OnSelect() { UpdateDelete(); }
void zmvDeleteBookmarkDialog::OnDeleteButton() { DeleteSelected(); }

// The focus moves to the IDCANCEL button before the Delete button is disabled, because a disabled
// window takes no keyboard input.
void zmvDeleteBookmarkDialog::UpdateDelete() {
  HWND button = ::GetDlgItem(m_hWnd, zmvBookmarkId::kDeleteButton);
  if (!button) return;
  const bool enable = m_box && m_box->GetCount() > 0 && m_box->GetCurSel() >= 0;
  // The focus does not stay on a button that lost its use.
  if (!enable && ::GetFocus() == button)
    if (HWND close = ::GetDlgItem(m_hWnd, IDCANCEL)) ::SetFocus(close);
  ::EnableWindow(button, enable);
}
