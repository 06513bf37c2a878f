// Bookmarks: the bookmark record of a return (class 10070) byte for byte,
// another version, a damaged record and a return saved and read back with
// them; the user's bookmark file (its bytes, a missing, damaged or unread
// file, the limit of 19); the menu names; the pruning of a removed form's
// bookmarks; Add Bookmark at 19, the Bookmarks menu and Delete Bookmark.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "foundation/zbsFileStream.h"
#include "foundation/zbsStreamReader.h"
#include "help/content/status.h"
#include "help/view/zmvBookmarks.h"
#include "platform/afx/afxCtrl.h"
#include "platform/afx/afxWinApp.h"
#include "platform/winctl/winctl.h"
#include "platform/wingdi/wingdi.h"
#include "platform/wintest/wtFixture.h"
#include "returnmodel/base/status.h"
#include "shell/framework/zafMessageBox.h"
#include "tests/help/title_fixtures.h"
#include "tests/support/form_fixture.h"
#include "tests/support/memstream.h"
#include "tests/support/tempdir.h"
#include "toolkit/zwdListBox.h"

namespace {

using testsupport::Bytes;

// A bookmark of a named topic of the help kind.
std::unique_ptr<zmvBookmarkEntry> Named(const char* name, std::uint16_t kind, const char* topic) {
  zbsStatus st = 0;
  auto entry = std::make_unique<zmvBookmarkEntry>(std::make_unique<zmvFormHelpAction>(&st, kind, topic, nullptr, nullptr));
  EXPECT_EQ(st, 0);
  EXPECT_EQ(entry->name.SetText(name), 0);
  EXPECT_EQ(entry->bookmarkName.SetText(name), 0);
  return entry;
}

// One bookmark's bytes: no address, no topic address, scroll 0, region 0,
// topic number 0, title 0, the name "Help", no caption, a form-help action
// of kind 4 named "Scr1", the bookmark name "Help".
const Bytes kEntry = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                      0, 0,  // title id
                      0, 4, 'H', 'e', 'l', 'p', 0, 0,  // name, caption
                      0, 1, 0, 0,                       // an object, a form-help action
                      0, 4, 0, 1, 0, 4, 'S', 'c', 'r', '1',  // kind 4, named "Scr1"
                      0, 4, 'H', 'e', 'l', 'p'};

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

zbsStatus ReadRecord(const Bytes& bytes, ztxmvPersitantBookmark* record, std::uint16_t* keep) {
  testsupport::BinaryIn in(bytes);
  zbsStatus st = 0;
  zbsStreamReader reader(&st, &in);
  EXPECT_EQ(st, 0);
  return record->ReadBinary(&reader, keep);
}

TEST(BookmarkRecord, TheRecordIsItsVersionAndListByteForByte) {
  ztxmvPersitantBookmark record;
  record.GetList().Append(Named("Help", 4, "Scr1"));
  // A panel link has no stored form: the list leaves it out.
  auto panel = std::make_unique<zmvBookmarkEntry>(std::make_unique<zmvLinkHolder>(std::make_unique<zmvPanelLink>(nullptr)));
  record.GetList().Append(std::move(panel));
  testsupport::BinaryOut out;
  ASSERT_EQ(record.WriteBinary(&out), 0);
  const Bytes expected = Concat({{0, 1, 0, 1}, kEntry});
  EXPECT_EQ(out.Data(), expected);

  ztxmvPersitantBookmark back;
  std::uint16_t keep = 0;
  ASSERT_EQ(ReadRecord(expected, &back, &keep), 0);
  EXPECT_EQ(keep, 1);
  ASSERT_EQ(back.GetList().GetCount(), 1);
  EXPECT_STREQ(back.GetList().GetEntry(0)->bookmarkName.GetText(), "Help");
  const auto* help = dynamic_cast<const zmvFormHelpAction*>(back.GetList().GetEntry(0)->GetAttached());
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(help->HelpKind(), 4);
  EXPECT_STREQ(help->GetTopic().GetText(), "Scr1");
}

// Another version is an empty list; a damaged list is dropped and the
// record kept, answering the status a load reports.
TEST(BookmarkRecord, AnotherVersionIsEmptyAndADamagedListIsDropped) {
  struct Case {
    const char* what;
    Bytes bytes;
    zbsStatus status;
  } cases[] = {
      {"version 2", Concat({{0, 2, 0, 1}, kEntry}), 0},
      {"no entries", {0, 1, 0, 0}, 0},
      {"cut inside the entry", Concat({{0, 1, 0, 1}, Bytes(kEntry.begin(), kEntry.end() - 3)}), ztf::kBadObjectTag},
      {"two entries counted, one there", Concat({{0, 1, 0, 2}, kEntry}), ztf::kBadObjectTag},
      {"an object of kind 7", [] {
         Bytes b = Concat({{0, 1, 0, 1}, kEntry});
         b[4 + 33] = 7;
         return b;
       }(), ztf::kBadObjectTag},
  };
  for (const Case& c : cases) {
    ztxmvPersitantBookmark record;
    record.GetList().Append(Named("Old", 4, "Scr1"));
    std::uint16_t keep = 0;
    EXPECT_EQ(ReadRecord(c.bytes, &record, &keep), c.status) << c.what;
    EXPECT_EQ(keep, 1) << c.what;
    EXPECT_EQ(record.GetList().GetCount(), 0) << c.what;
  }
}

// Menus show at most 65 characters, never part of one, without leading
// blanks.
TEST(BookmarkNames, AMenuNameIsCutAt65CharactersOnACharacter) {
  const std::string eighty(80, 'n');
  EXPECT_EQ(zmvMenuName(eighty.c_str(), 65), std::string(65, 'n'));
  std::string accents;
  for (int i = 0; i < 70; ++i) accents += "\xC3\xA9";  // e acute, 2 bytes
  EXPECT_EQ(zmvMenuName(accents.c_str(), 65), accents.substr(0, 130));
  EXPECT_EQ(zmvMenuName("   Tax Help - Line 7", 65), "Tax Help - Line 7");
  EXPECT_EQ(zmvMenuName(nullptr, 65), "");
}

// The bookmark file: its bytes are the list's; a missing file is an empty
// list; more than 19 entries keep 19.
TEST(BookmarkFile, TheFileIsTheListAndKeepsNineteen) {
  testsupport::TempDir dir;
  zmvBookmarkFile file(dir / "sub/bookmarks.dat");
  zmvBookmarkList list;
  ASSERT_EQ(file.Load(&list), 0);
  EXPECT_TRUE(file.WasRead());
  EXPECT_EQ(list.GetCount(), 0);
  list.Append(Named("Help", 4, "Scr1"));
  ASSERT_EQ(file.Save(list), 0);
  std::ifstream in(dir / "sub/bookmarks.dat", std::ios::binary);
  const Bytes bytes((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(bytes, Concat({{0, 1}, kEntry}));

  Bytes many = {0, 25};
  for (int i = 0; i < 25; ++i) many.insert(many.end(), kEntry.begin(), kEntry.end());
  zmvBookmarkList read;
  ASSERT_EQ(zmvReadBookmarkBytes(many.data(), many.size(), &read), 0);
  EXPECT_EQ(read.GetCount(), 19);
  // Bytes after the list, a list cut short, nothing at all: not a list.
  const Bytes trailing = Concat({{0, 1}, kEntry, {0}});
  const Bytes cut(many.begin(), many.end() - 1);
  for (const Bytes* bad : {&trailing, &cut}) {
    EXPECT_EQ(zmvReadBookmarkBytes(bad->data(), bad->size(), &read), zbs::kCorrupt);
    EXPECT_EQ(read.GetCount(), 0);
  }
  EXPECT_EQ(zmvReadBookmarkBytes(nullptr, 0, &read), zbs::kCorrupt);
}

class BookmarkWindowTest : public wtWindowTest {
 protected:
  void SetUp() override {
    wgInstallWindowDCs();
    wxRegisterControls();
    ASSERT_TRUE(resources.Loaded());
    responder.SetStrict(true);
  }
  // Message boxes answered with OK, their texts kept.
  void KeepBoxes() {
    responder.AnswerWith(kMessageBoxTemplate, [this](HWND box) {
      char text[512] = {};
      ::GetDlgItemText(box, kMessageBoxText, text, sizeof text);
      boxes.push_back(text);
      ::SendMessage(box, WM_COMMAND, MAKEWPARAM(kMessageBoxFirstButton, BN_CLICKED), 0);
    });
  }
  afxWinApp app;
  helptest::Resources resources;
  std::vector<std::string> boxes;
};

// A damaged file is moved aside, the user told once, the list empty; the
// next save writes a fresh file.
TEST_F(BookmarkWindowTest, ADamagedFileIsMovedAsideAndTheUserToldOnce) {
  testsupport::TempDir dir;
  const std::string path = dir / "bookmarks.dat";
  const Bytes damaged = {0, 3, 0xFF};
  for (int round = 0; round < 2; ++round) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(damaged.data()), 3);
    KeepBoxes();
    zmvBookmarkFile file(path);
    zmvBookmarkList list;
    EXPECT_EQ(file.Load(&list), 0);
    EXPECT_TRUE(file.WasRead());
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_TRUE(std::filesystem::exists(path + ".damaged"));
    EXPECT_FALSE(std::filesystem::exists(path));
    list.Append(Named("Help", 4, "Scr1"));
    EXPECT_EQ(file.Save(list), 0);
  }
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find(path + ".damaged"), std::string::npos);
  EXPECT_NE(boxes[0].find("damaged"), std::string::npos);
}

// A file that could not be read is never written over; without a path
// nothing is written.
TEST(BookmarkFile, AFileNotReadIsNeverWritten) {
  testsupport::TempDir dir;
  const std::string path = dir / "bookmarks.dat";
  std::filesystem::create_directory(path);  // not a file that can be read
  zmvBookmarkFile file(path);
  zmvBookmarkList list;
  EXPECT_EQ(file.Load(&list), zmv::kUnreadFile);
  EXPECT_FALSE(file.WasRead());
  list.Append(Named("Help", 4, "Scr1"));
  EXPECT_EQ(file.Save(list), zmv::kUnreadFile);
  EXPECT_TRUE(std::filesystem::is_directory(path));
  zmvBookmarkFile none("");
  EXPECT_EQ(none.Load(&list), zmv::kUnreadFile);
  EXPECT_EQ(none.Save(list), zmv::kUnreadFile);
}

// The Bookmarks menu: "No Bookmarks" greyed, else the names (cut at 65)
// from the placeholder on; Delete Bookmark removes the one chosen.
TEST_F(BookmarkWindowTest, TheMenuListsTheBookmarksAndDeleteRemovesOne) {
  testsupport::TempDir dir;
  zmvBookmarks marks(nullptr, nullptr, dir / "bookmarks.dat");
  ASSERT_FALSE(marks.UsesReturnList());
  HMENU menu = ::CreatePopupMenu();
  ::AppendMenu(menu, MF_STRING, zmvBookmarkId::kAdd, "&Add Bookmark");
  ::AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
  ::AppendMenu(menu, MF_STRING, zmvBookmarkId::kFirstItem, "...");
  auto texts = [&] {
    std::vector<std::string> shown;
    for (int i = 2; i < ::GetMenuItemCount(menu); ++i) {
      char text[128] = {};
      ::GetMenuString(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
      const bool greyed = (::GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_GRAYED) != 0;
      shown.push_back(std::string(text) + (greyed ? " (greyed)" : ""));
    }
    return shown;
  };
  afxUpdateMenuPopup(&marks, menu, false);
  EXPECT_EQ(texts(), (std::vector<std::string>{"No Bookmarks (greyed)"}));

  const std::string eighty = std::string(75, 'x') + "tail.";
  marks.GetList().Append(Named("Program Help - Start", 4, "Scr1"));
  marks.GetList().Append(Named(eighty.c_str(), 4, "Scr2"));
  afxUpdateMenuPopup(&marks, menu, false);
  EXPECT_EQ(texts(), (std::vector<std::string>{"Program Help - Start", std::string(65, 'x')}));
  afxUpdateMenuPopup(&marks, menu, false);  // a second opening lists them once
  EXPECT_EQ(texts().size(), 2u);

  responder.AnswerWith(zmvBookmarkId::kDeleteTemplate, [](HWND dialog) {
    HWND list = ::GetDlgItem(dialog, zmvBookmarkId::kDeleteList);
    EXPECT_EQ(::SendMessage(list, LB_GETCOUNT, 0, 0), 2);
    ::SendMessage(list, LB_SETCURSEL, 1, 0);
    ::SendMessage(dialog, WM_COMMAND, zmvBookmarkId::kDeleteButton, 0);
    EXPECT_EQ(::SendMessage(list, LB_GETCOUNT, 0, 0), 1);
    EXPECT_EQ(::SendMessage(list, LB_GETCURSEL, 0, 0), 0);
    ::SendMessage(dialog, WM_COMMAND, zmvBookmarkId::kDeleteButton, 0);
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dialog, zmvBookmarkId::kDeleteButton)));
    ::SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  marks.RunDelete();
  EXPECT_EQ(marks.GetList().GetCount(), 0);
  afxUpdateMenuPopup(&marks, menu, false);
  EXPECT_EQ(texts(), (std::vector<std::string>{"No Bookmarks (greyed)"}));
  ::DestroyMenu(menu);
}

// At 19 bookmarks Add Bookmark says so and adds nothing.
TEST_F(BookmarkWindowTest, AtNineteenAddBookmarkSaysSo) {
  testsupport::TempDir dir;
  zmvBookmarks marks(nullptr, nullptr, dir / "bookmarks.dat");
  for (int i = 0; i < 19; ++i) marks.GetList().Append(Named("Help", 4, "Scr1"));
  KeepBoxes();
  EXPECT_EQ(marks.Add(), zmv::kTooManyBookmarks);
  EXPECT_EQ(boxes, (std::vector<std::string>{"Too many bookmarks.  Delete an existing bookmark and try again."}));
  EXPECT_EQ(marks.GetList().GetCount(), 19);
}

// The window's own list goes to its file when the bookmarks go (only when
// it changed), and comes back with the next window.
TEST_F(BookmarkWindowTest, TheOwnListIsKeptInTheFile) {
  testsupport::TempDir dir;
  const std::string path = dir / "bookmarks.dat";
  {
    zmvBookmarks untouched(nullptr, nullptr, path);
  }
  EXPECT_FALSE(std::filesystem::exists(path)) << "a list that did not change is not written";
  {
    // Two bookmarks, the first deleted: the list changed.
    zmvBookmarks marks(nullptr, nullptr, path);
    marks.GetList().Append(Named("Help", 4, "Scr1"));
    responder.AnswerWith(zmvBookmarkId::kDeleteTemplate, [](HWND dialog) {
      ::SendMessage(dialog, WM_COMMAND, zmvBookmarkId::kDeleteButton, 0);
      ::SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    marks.GetList().Append(Named("Gone", 4, "Scr2"));
    marks.RunDelete();  // the first row goes
  }
  zmvBookmarks again(nullptr, nullptr, path);
  ASSERT_EQ(again.GetList().GetCount(), 1);
  EXPECT_STREQ(again.GetList().GetEntry(0)->bookmarkName.GetText(), "Gone");
}

// ---------------------------------------------------------------------------
// With a return.

class BookmarkReturnTest : public formtest::FormTest {
 protected:
  void SetUp() override {
    formtest::FormTest::SetUp();
    zmvRegisterBookmarkClass();
  }
  std::unique_ptr<zmvBookmarkEntry> OnForm(const char* name, std::uint16_t kind, ztfForm* form) {
    zbsStatus st = 0;
    auto entry = std::make_unique<zmvBookmarkEntry>(std::make_unique<zmvFormHelpAction>(&st, kind, nullptr, form, "AMT"));
    EXPECT_EQ(st, 0);
    EXPECT_EQ(entry->bookmarkName.SetText(name), 0);
    return entry;
  }
  std::vector<std::string> Names(zmvBookmarkList& list) {
    std::vector<std::string> names;
    for (std::uint16_t i = 0; i < list.GetCount(); ++i) names.push_back(list.GetEntry(i)->bookmarkName.GetText());
    return names;
  }
  // Loads the file's first form set into a new return; its load status.
  zbsStatus Load(const std::string& path, ztfTaxReturn** loaded) {
    zbsStatus st = 0;
    *loaded = new ztfTaxReturn(&st, engine.get());
    zbsInFileStream in(&st, path.c_str(), zbsStream::kBinary | zbsStream::kInput);
    if (st != 0) return st;
    EXPECT_EQ((*loaded)->AttachFile(&in), 0);
    ztfFormSetInfoList infos;
    zbsId8 failed;
    st = (*loaded)->ReadFormSetInfos(&infos);
    if (st == 0) st = (*loaded)->LoadFormSet(infos.GetAt(0), &failed, 0);
    zbsStatus detach = 0;
    (*loaded)->DetachFile(&detach);
    return st;
  }
  static ztfFormSetBase* FirstSet(ztfTaxReturn* loaded) {
    return loaded->GetFormSetCount() > 0 ? loaded->GetFormSetAt(0) : nullptr;
  }
};

// A form that left the return takes its bookmarks along when the window
// opens; Program Help's and a named topic's stay.
TEST_F(BookmarkReturnTest, ARemovedFormsBookmarksArePruned) {
  ztfForm* main = Make("MAIN", 0);
  ztfForm* copy = Make("COPY", 2);
  ASSERT_NE(copy, nullptr);
  zmvBookmarkList list;
  list.Append(OnForm("main", 1, main));
  list.Append(OnForm("copy", 1, copy));
  list.Append(OnForm("copy program help", 4, copy));
  list.Append(Named("named", 1, "Scr1"));
  zmvPruneBookmarks(&list, set);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"main", "copy", "copy program help", "named"}));
  copy->Remove();
  zmvPruneBookmarks(&list, set);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"main", "copy program help", "named"}));
}

// Saved with the return and read back; a damaged record loses the
// bookmarks only, and the load says that something was left out.
TEST_F(BookmarkReturnTest, BookmarksAreSavedWithTheReturnAndADamagedRecordIsDropped) {
  ztfForm* main = Make("MAIN", 0);
  ASSERT_EQ(main->StoreValue(formtest::mainf::kName, "Pat Example"), 0);
  zbsStatus st = 0;
  ztxmvPersitantBookmark* record = ztxmvPersitantBookmark::Get(&st, set);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(ztxmvPersitantBookmark::Get(&st, set), record);
  record->GetList().Append(OnForm("BKMK", 1, main));
  record->GetList().Append(Named("Help", 4, "Scr1"));
  ret->SetModified();
  const std::string path = (folder / "return.tax").string();
  ASSERT_EQ(ret->SaveToFile(path.c_str(), nullptr, 1, 1), 0);

  ztfTaxReturn* loaded = nullptr;
  ASSERT_EQ(Load(path, &loaded), 0);
  std::unique_ptr<ztfTaxReturn> owned(loaded);
  auto* back = ztxmvPersitantBookmark::Get(&st, FirstSet(loaded));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(Names(back->GetList()), (std::vector<std::string>{"BKMK", "Help"}));
  owned.reset();

  // The first bookmark's object kind becomes 0x0707, whatever the file's
  // byte order: back from its bookmark name over the field key, the form
  // reference, its length, the has-name word and the help kind.
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  in.close();
  const std::string marker = "BKMK";
  const auto found = std::search(bytes.begin(), bytes.end(), marker.begin(), marker.end());
  ASSERT_NE(found, bytes.end());
  const auto* help = dynamic_cast<const zmvFormHelpAction*>(record->GetList().GetEntry(0)->GetAttached());
  ASSERT_NE(help, nullptr);
  const long kind = (found - bytes.begin()) - 2 - 8 - static_cast<long>(help->GetFormReference().GetLength()) - 2 - 2 - 2 - 2;
  ASSERT_GE(kind, 0);
  ASSERT_EQ(bytes[static_cast<std::size_t>(kind)] | bytes[static_cast<std::size_t>(kind) + 1], 0) << "kind 0";
  bytes[static_cast<std::size_t>(kind)] = bytes[static_cast<std::size_t>(kind) + 1] = 7;
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_EQ(Load(path, &loaded), ztf::kBadObjectTag);
  owned.reset(loaded);
  auto* reread = dynamic_cast<ztfFormSet*>(FirstSet(loaded));
  ASSERT_NE(reread, nullptr);
  EXPECT_NE(reread->FindFormByName(zbsId8("MAIN")), nullptr) << "the return opens";
  auto* dropped = dynamic_cast<ztxmvPersitantBookmark*>(reread->FindPersistentObject(ztxmvPersitantBookmark::kClassId));
  ASSERT_NE(dropped, nullptr);
  EXPECT_EQ(dropped->GetList().GetCount(), 0);
}

}  // namespace
