// The file steps of the file commands over documents of the test: the
// table of file-status messages, the write through a new temporary file
// that replaces the old one only when whole, and Save As with the file
// dialog's answers.
#include "shell/app/zafFileIO.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/clock.h"
#include "foundation/zbsStream.h"
#include "platform/afx/afxWinApp.h"
#include "platform/winres/winres.h"
#include "platform/wintest/wtFixture.h"
#include "shell/app/status.h"
#include "shell/framework/zafMessageBox.h"
#include "tests/support/tempdir.h"

namespace fs = std::filesystem;

namespace {

// A document that writes a fixed text, or fails after writing part of it.
class FileDoc : public zafDocument {
 public:
  zbsStatus SaveToStream(zbsStream* stream) override {
    stream->PutBlock(text.data(), static_cast<std::uint32_t>(text.size()));
    if (failWith != 0) return failWith;
    SetModified(false);
    return stream->GetStatus();
  }
  zbsStatus OnSaved(bool flag, bool addToRecent) override {
    ++saved;
    return zafDocument::OnSaved(flag, addToRecent);
  }
  zbsStatus CheckSavedBytes(const std::vector<std::uint8_t>& bytes) override {
    checked = std::string(bytes.begin(), bytes.end());
    return refuse;
  }
  std::string text = "the new return";
  std::string checked;
  zbsStatus refuse = 0;
  zbsStatus failWith = 0;
  int saved = 0;
};

// File commands whose dialog answers come from the test. With opens on,
// an open reads the file into a new document, which becomes the current one.
class Files : public zafFileIOBase {
 public:
  Files() : zafFileIOBase("ztfFileIO", 10500, 10501, 10502, 10503, 10504, true) {}
  ~Files() override { delete current; }
  zafDocument* CreateDocument(zbsStatus* status, const char* path, zbsStream* stream) override {
    if (!opens || stream == nullptr) return nullptr;
    auto* made = new FileDoc;
    char buffer[256] = {};
    zbsBlock block{sizeof buffer, buffer};
    stream->GetBlock(&block);
    made->text.assign(buffer, block.length);
    if (stream->GetStatus() != 0 && stream->GetStatus() != zbs::kEndOfFile) *status = stream->GetStatus();
    made->SetPathName(path);
    return made;
  }
  zafDocument* GetCurrentDocument(zbsStatus*) override { return current; }
  zbsStatus Open(const std::string& path) {
    zbsStatus status = 0;
    zafDocument* opened = nullptr;
    if (OpenDocument(&status, &opened, path.c_str())) current = opened;  // the one before was deleted
    return status;
  }
  FileDoc* Current() const { return static_cast<FileDoc*>(current); }
  bool opens = false;
  zafDocument* current = nullptr;
  bool IsUnattended() const override { return unattended; }
  bool unattended = false;
  int RunDialog(bool open, std::uint16_t titleId, std::string* path) override {
    proposals.push_back((open ? "open " : "save ") + LoadText(titleId) + ": " + *path);
    if (answers.empty()) return IDCANCEL;
    const std::string answer = answers.front();
    answers.pop_front();
    if (answer == "invalid") return -1;
    if (answer == "cancel") return IDCANCEL;
    *path = answer;
    return IDOK;
  }
  std::deque<std::string> answers;
  std::vector<std::string> proposals;
};

// Presses a message box's button by its answer: the first button is OK or
// Yes, the second No.
void Press(HWND box, int answer) {
  const int button = kMessageBoxFirstButton + (answer == IDNO ? 1 : 0);
  PostMessage(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, button)));
}

class FileIOTest : public wtWindowTest {
 protected:
  void SetUp() override {
    module = LoadResourceModule(CALVARIN_BUILD_DIR "/resources/program.res");
    ASSERT_NE(module, nullptr);
    afxSetResourceHandle(module);
  }
  void TearDown() override {
    afxSetResourceHandle(nullptr);
    FreeResourceModule(module);
    wtWindowTest::TearDown();
  }
  // Message boxes answered in turn from answers (otherwise once none is
  // left), their texts kept in texts.
  void AnswerBoxes(std::vector<std::string>* texts, std::deque<int>* answers, int otherwise) {
    responder.AnswerWith(kMessageBoxTemplate, [texts, answers, otherwise](HWND box) {
      char buffer[512] = {};
      GetDlgItemText(box, kMessageBoxText, buffer, sizeof buffer);
      texts->push_back(buffer);
      const int answer = answers->empty() ? otherwise : answers->front();
      if (!answers->empty()) answers->pop_front();
      Press(box, answer);
    });
  }
  // Files whose names start with "~" (the temporary files of saves).
  std::vector<std::string> Temporaries(const fs::path& folder) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
      const std::string name = entry.path().filename().string();
      if (name[0] == '~') names.push_back(name);
    }
    return names;
  }

  HINSTANCE module = nullptr;
  testsupport::TempDir temp;
  afxWinApp app;
  Files files;
  FileDoc doc;
};

TEST_F(FileIOTest, EachFileStatusHasItsMessage) {
  const struct {
    zbsStatus status;
    std::uint16_t text;
  } table[] = {{0, 0},       {107, 9027},   {117, 9019},   {124, 9020}, {125, 9021},
               {127, 9022},  {128, 9023},   {129, 9024},   {131, 9025}, {542, 9026},
               {25017, 9076}, {25018, 9075}, {122, 9028},  {111, 9028}, {126, 9028},
               {130, 9028},  {136, 9028},   {3, 9028}};
  for (const auto& row : table) EXPECT_EQ(FileStatusTextId(row.status), row.text) << row.status;

  // One box under the caller's caption with the table's text; none for 0.
  std::string caption;
  std::string text;
  responder.AnswerWith(kMessageBoxTemplate, [&](HWND box) {
    char buffer[512] = {};
    GetWindowText(box, buffer, sizeof buffer);
    caption = buffer;
    GetDlgItemText(box, kMessageBoxText, buffer, sizeof buffer);
    text = buffer;
    SendMessage(box, WM_COMMAND, IDOK, 0);
  });
  files.ShowFileStatus(0, 9003);
  EXPECT_TRUE(responder.Log().empty());
  files.ShowFileStatus(zbs::kAccessDenied, 9003);
  EXPECT_EQ(caption, "Save Tax Return");
  EXPECT_EQ(text, "Access to file denied.  \n\nPlease use a different file or drive.  \n");
}

// The new file replaces the old one only when it is whole: a failed write,
// a read-only old file and a missing folder leave the old file byte for
// byte, no temporary file, and the return still modified.
TEST_F(FileIOTest, TheOldFileIsReplacedOnlyByAWholeNewOne) {
  const std::string path = temp / "return.tax";
  temp.Write("return.tax", "the old return");
  doc.SetPathName(path.c_str());
  doc.SetModified(true);
  zbsStatus status = 0;
  ASSERT_TRUE(files.SaveToFile(&status, &doc));
  EXPECT_EQ(status, 0);
  EXPECT_EQ(temp.Read("return.tax"), "the new return");
  EXPECT_TRUE(Temporaries(temp.path()).empty());
  EXPECT_EQ(doc.saved, 1);
  EXPECT_FALSE(doc.IsModified());
  EXPECT_EQ(app.GetRecentFiles().front(), path);

  // The test puts the old file back: it is the file the document knows.
  temp.Write("return.tax", "the old return");
  doc.SetFileStamp(zafFileStamp::Of(path));
  struct Case {
    const char* what;
    std::string path;
    zbsStatus failWith;
    bool readOnly;
    zbsStatus expected;
  };
  const Case cases[] = {{"failed write", path, zbs::kWriteFailed, false, zbs::kWriteFailed},
                        {"read-only old file", path, 0, true, zbs::kAccessDenied},
                        {"missing folder", temp.path() + "/gone/return.tax", 0, false, zbs::kPathNotFound}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    doc.SetPathName(c.path.c_str());
    doc.SetModified(true);
    doc.failWith = c.failWith;
    if (c.readOnly) {
      ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    }
    status = 0;
    EXPECT_FALSE(files.SaveToFile(&status, &doc));
    EXPECT_EQ(status, c.expected);
    EXPECT_EQ(temp.Read("return.tax"), "the old return");
    EXPECT_TRUE(Temporaries(temp.path()).empty());
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(doc.saved, 1);
    ASSERT_EQ(chmod(path.c_str(), 0644), 0);
    doc.failWith = 0;
  }
  EXPECT_EQ(FileStatusTextId(zbs::kPathNotFound), 9028);  // "Unable to read the data."
}

// A document read from a file whose data it could not all keep does not
// replace that file silently: its first save keeps the file as it was as
// NAME.bak, or under the next free name NAME.1.bak, NAME.2.bak when the
// user's own copies have those (they stay), and says so once; the next
// save, and every save of a document read whole, replaces the file alone.
TEST_F(FileIOTest, SavingOverADamagedOriginalKeepsItBesideOnce) {
  std::vector<std::string> texts;
  responder.AnswerWith(kMessageBoxTemplate, [&](HWND box) {
    char buffer[512] = {};
    GetDlgItemText(box, kMessageBoxText, buffer, sizeof buffer);
    texts.push_back(buffer);
    SendMessage(box, WM_COMMAND, IDOK, 0);
  });
  const std::string path = temp / "return.tax";
  temp.Write("return.tax", "the damaged return");
  temp.Write("return.tax.bak", "an older copy");
  doc.SetPathName(path.c_str());
  doc.SetKeepOriginalOnSave(true);
  zbsStatus status = 0;
  ASSERT_TRUE(files.SaveToFile(&status, &doc));
  EXPECT_EQ(temp.Read("return.tax"), "the new return");
  EXPECT_EQ(temp.Read("return.tax.bak"), "an older copy");
  EXPECT_EQ(temp.Read("return.tax.1.bak"), "the damaged return");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_NE(texts[0].find("kept as " + path + ".1.bak."), std::string::npos) << texts[0];
  EXPECT_FALSE(doc.KeepsOriginalOnSave());

  doc.text = "saved again";
  ASSERT_TRUE(files.SaveToFile(&status, &doc));
  EXPECT_EQ(temp.Read("return.tax"), "saved again");
  EXPECT_EQ(temp.Read("return.tax.1.bak"), "the damaged return");
  EXPECT_EQ(texts.size(), 1u);

  // A free NAME.bak is taken first; a link there (to nowhere) is a name
  // taken, and nothing is written through it.
  fs::remove(temp / "return.tax.bak");
  fs::remove(temp / "return.tax.1.bak");
  doc.SetKeepOriginalOnSave(true);
  ASSERT_TRUE(files.SaveToFile(&status, &doc));
  EXPECT_EQ(temp.Read("return.tax.bak"), "saved again");
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_NE(texts[1].find("kept as " + path + ".bak."), std::string::npos) << texts[1];
  fs::create_symlink(temp / "elsewhere", temp / "return.tax.1.bak");
  doc.SetKeepOriginalOnSave(true);
  ASSERT_TRUE(files.SaveToFile(&status, &doc));
  EXPECT_EQ(temp.Read("return.tax.2.bak"), "saved again");
  EXPECT_FALSE(fs::exists(temp / "elsewhere"));
  texts.clear();

  // A save that fails keeps the flag for the next one; a new file has
  // nothing to keep and nothing to tell.
  doc.SetKeepOriginalOnSave(true);
  doc.failWith = zbs::kWriteFailed;
  EXPECT_FALSE(files.SaveToFile(&status, &doc));
  EXPECT_TRUE(doc.KeepsOriginalOnSave());
  doc.failWith = 0;
  status = 0;
  doc.SetPathName((temp / "new.tax").c_str());
  ASSERT_TRUE(files.SaveToFile(&status, &doc));
  EXPECT_FALSE(fs::exists(temp / "new.tax.bak"));
  EXPECT_TRUE(texts.empty());
}

// What a save wrote is read back before it replaces the file: bytes the
// document would refuse to open leave the file (and its .bak) as they were,
// no temporary behind, and the document modified.
TEST_F(FileIOTest, ASaveThatDoesNotReadBackReplacesNothing) {
  const std::string path = temp / "return.tax";
  temp.Write("return.tax", "the return as it was");
  doc.SetPathName(path.c_str());
  doc.SetKeepOriginalOnSave(true);
  doc.SetModified(true);
  doc.refuse = zbs::kCorrupt;
  zbsStatus status = 0;
  EXPECT_FALSE(files.SaveToFile(&status, &doc));
  EXPECT_EQ(status, zbs::kCorrupt);
  EXPECT_EQ(doc.checked, "the new return");
  EXPECT_EQ(temp.Read("return.tax"), "the return as it was");
  EXPECT_FALSE(fs::exists(temp / "return.tax.bak"));
  EXPECT_EQ(std::distance(fs::directory_iterator(temp.path()), fs::directory_iterator()), 1);
  EXPECT_TRUE(doc.IsModified());
  EXPECT_TRUE(doc.KeepsOriginalOnSave());
  doc.refuse = 0;
  status = 0;
  ASSERT_TRUE(files.SaveToFile(&status, &doc));
  EXPECT_EQ(temp.Read("return.tax"), "the new return");
}

// The temporary file is made new: a file of the same name (another save's,
// under way: it holds the file locked) is left alone and the next name is
// taken.
TEST_F(FileIOTest, ATemporaryNameThatIsTakenMovesOnToTheNext) {
  const std::uint32_t ticks = zbsGetTickCount();
  char taken[32];
  std::snprintf(taken, sizeof taken, "~%7lu", static_cast<unsigned long>(ticks));
  const std::string takenName = std::string(taken).substr(0, 8) + ".tmp";
  temp.Write(takenName, "someone else's");
  const int other = open((temp / takenName).c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(other, 0);
  ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
  doc.SetPathName((temp / "return.tax").c_str());
  zbsStatus status = 0;
  ASSERT_TRUE(files.SaveToFile(&status, &doc));
  EXPECT_EQ(temp.Read(takenName), "someone else's");
  EXPECT_EQ(temp.Read("return.tax"), "the new return");
  EXPECT_NE(fs::path(files.GetLastTemporary()).filename().string(), takenName);
  EXPECT_EQ(Temporaries(temp.path()), std::vector<std::string>{takenName});
  close(other);
  fs::remove(temp / takenName);
}

// The temporary files that killed saves left (no one holds them locked) go
// with the next save in their folder; files that only look alike, and
// another user's, stay.
TEST_F(FileIOTest, ASaveRemovesTheTemporariesOfKilledSaves) {
  for (const char* name : {"~1234567.tmp", "~  12345.tmp"}) temp.Write(name, "a killed save's");
  for (const char* name : {"~123456.tmp", "~12345678.tmp", "~abcdefg.tmp", "~1234567.tmpx", "1234567.tmp"})
    temp.Write(name, "not a save's");
  doc.SetPathName((temp / "return.tax").c_str());
  zbsStatus status = 0;
  ASSERT_TRUE(files.SaveToFile(&status, &doc));
  EXPECT_FALSE(fs::exists(temp / "~1234567.tmp"));
  EXPECT_FALSE(fs::exists(temp / "~  12345.tmp"));
  for (const char* name : {"~123456.tmp", "~12345678.tmp", "~abcdefg.tmp", "~1234567.tmpx", "1234567.tmp"})
    EXPECT_TRUE(fs::exists(temp / name)) << name;
}

// Saving through a symbolic link replaces the file it names and keeps the
// link, also when that file lies on another file system (the temporary
// file is made beside it: a rename cannot cross file systems).
TEST_F(FileIOTest, ASaveThroughALinkReplacesTheLinkedFile) {
  std::vector<fs::path> elsewhere = {temp / "elsewhere"};
  struct stat here{}, shm{};
  if (stat(temp.path().c_str(), &here) == 0 && stat("/dev/shm", &shm) == 0 && shm.st_dev != here.st_dev &&
      access("/dev/shm", W_OK) == 0)
    elsewhere.push_back(fs::path("/dev/shm") / ("calvarin-link-" + std::to_string(getpid())));
  for (const fs::path& folder : elsewhere) {
    SCOPED_TRACE(folder.string());
    fs::create_directories(folder);
    { std::ofstream(folder / "real.tax") << "the old return"; }
    fs::remove(temp / "link.tax");
    fs::create_symlink(folder / "real.tax", temp / "link.tax");
    doc.SetPathName((temp / "link.tax").c_str());
    doc.SetFileStamp({});  // a file of its own each time, not the one saved before
    zbsStatus status = 0;
    EXPECT_TRUE(files.SaveToFile(&status, &doc));
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(fs::is_symlink(temp / "link.tax"));
    std::ifstream in(folder / "real.tax");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the new return");
    EXPECT_TRUE(Temporaries(folder).empty());
    EXPECT_TRUE(Temporaries(temp.path()).empty());
    fs::remove_all(folder);
  }
}

// A saved return keeps its owner and group where the system lets the saver
// give them (the superuser may).
TEST_F(FileIOTest, ASaveKeepsTheFilesOwner) {
  if (geteuid() != 0) GTEST_SKIP() << "only the superuser may give a file away";
  const std::string path = temp / "return.tax";
  temp.Write("return.tax", "the old return");
  ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  doc.SetPathName(path.c_str());
  zbsStatus status = 0;
  ASSERT_TRUE(files.SaveToFile(&status, &doc));
  struct stat info{};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 65534u);
  EXPECT_EQ(info.st_gid, 65534u);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(temp.Read("return.tax"), "the new return");
}

// Save As: an untitled return is proposed the default name; an invalid
// name brings the dialog back once with the proposal, a second gives up
// quietly; a save that fails puts the old path back.
TEST_F(FileIOTest, SaveAsProposesRetriesOnceAndKeepsThePathOnFailure) {
  zbsStatus status = 0;
  files.answers = {"invalid", "invalid"};
  EXPECT_FALSE(files.Save(&status, &doc));
  EXPECT_EQ(status, 0);
  EXPECT_EQ(files.proposals, (std::vector<std::string>{"save Save Tax Return: untitled.tax",
                                                       "save Save Tax Return: untitled.tax"}));

  files.proposals.clear();
  files.answers = {"invalid", temp / "Smith.tax"};
  EXPECT_TRUE(files.Save(&status, &doc));
  EXPECT_EQ(status, 0);
  EXPECT_EQ(doc.GetPathName(), temp / "Smith.tax");
  EXPECT_EQ(temp.Read("Smith.tax"), "the new return");

  // Saved under another name into a folder that is not there: the path
  // stays the one it had.
  files.answers = {temp.path() + "/gone/Jones.tax"};
  EXPECT_FALSE(files.SaveAs(&status, &doc));
  EXPECT_EQ(status, zbs::kPathNotFound);
  EXPECT_EQ(doc.GetPathName(), temp / "Smith.tax");
  status = 0;
  files.answers = {"cancel"};
  EXPECT_FALSE(files.SaveAs(&status, &doc));
  EXPECT_EQ(status, 0);
}

// Two programs on one return: the second finds it held and opens it only
// read-only (or not at all); its save goes to another file once the user
// heard why, and nothing of either is lost. A run from the command line
// reads it without asking and never overwrites it.
TEST_F(FileIOTest, AReturnHeldByAnotherProgramOpensReadOnly) {
  const std::string path = temp.Write("return.tax", "the return");
  std::vector<std::string> texts;
  std::deque<int> answers;
  AnswerBoxes(&texts, &answers, IDOK);
  Files first;
  Files second;
  first.opens = second.opens = true;
  ASSERT_EQ(first.Open(path), 0);
  ASSERT_NE(first.Current(), nullptr);
  EXPECT_TRUE(first.Current()->GetFileLock().IsHeld());
  EXPECT_TRUE(texts.empty());

  // No: nothing opens, and nothing is said after it.
  answers = {IDNO};
  EXPECT_EQ(second.Open(path), 0);
  EXPECT_EQ(second.Current(), nullptr);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_NE(texts[0].find("open in another program (process " + std::to_string(getpid())), std::string::npos)
      << texts[0];
  EXPECT_NE(texts[0].find("read-only"), std::string::npos) << texts[0];

  // Yes: read-only. Its save says why and asks for another name; the held
  // file stays as the first program has it.
  answers = {IDYES};
  ASSERT_EQ(second.Open(path), 0);
  ASSERT_NE(second.Current(), nullptr);
  EXPECT_TRUE(second.Current()->IsOpenedReadOnly());
  EXPECT_FALSE(second.Current()->GetFileLock().IsHeld());
  second.Current()->text = "the second's changes";
  second.answers = {"cancel"};
  texts.clear();
  zbsStatus status = 0;
  EXPECT_FALSE(second.Save(&status, second.Current()));
  EXPECT_EQ(status, 0);
  ASSERT_EQ(texts.size(), 1u) << ::testing::PrintToString(texts);
  EXPECT_NE(texts[0].find("still open in another program"), std::string::npos) << texts[0];
  EXPECT_EQ(second.proposals.back(), "save Save Tax Return: " + path);
  // Another name that the first program holds is refused as well.
  second.answers = {path};
  EXPECT_FALSE(second.SaveAs(&status, second.Current()));
  EXPECT_EQ(status, zta::kReturnInUse);
  EXPECT_EQ(FileStatusTextId(status), zafFileText::kInUse);
  status = 0;
  second.answers = {temp / "second.tax"};
  ASSERT_TRUE(second.Save(&status, second.Current()));
  EXPECT_EQ(temp.Read("second.tax"), "the second's changes");
  EXPECT_EQ(temp.Read("return.tax"), "the return");
  EXPECT_FALSE(second.Current()->IsOpenedReadOnly());
  EXPECT_TRUE(second.Current()->GetFileLock().IsHeld());

  // Unattended (/PR, /S): read without a question, never written.
  Files run;
  run.opens = run.unattended = true;
  texts.clear();
  ASSERT_EQ(run.Open(path), 0);
  EXPECT_TRUE(texts.empty());
  ASSERT_NE(run.Current(), nullptr);
  run.Current()->text = "the run's";
  EXPECT_FALSE(run.Save(&status, run.Current()));
  EXPECT_EQ(status, zta::kReturnInUse);
  EXPECT_EQ(temp.Read("return.tax"), "the return");
  status = 0;

  // The first program's save is its own; closed, it leaves no lock file,
  // and a read-only return's save then takes the file.
  first.Current()->text = "the first's changes";
  ASSERT_TRUE(first.Save(&status, first.Current()));
  EXPECT_EQ(temp.Read("return.tax"), "the first's changes");
  EXPECT_TRUE(texts.empty());
  ASSERT_TRUE(first.ReplaceDocument(&status, first.current, nullptr));
  first.current = nullptr;
  EXPECT_FALSE(fs::exists(temp / ".~lock.return.tax#"));
  answers = {IDNO};
  EXPECT_FALSE(run.Save(&status, run.Current()));
  EXPECT_EQ(status, zta::kReturnInUse) << "the file changed since the run read it";
  EXPECT_EQ(temp.Read("return.tax"), "the first's changes");
}

// A return opened from a folder this user may write to that gets no lock
// (its lock name taken by a second name of another return) opens, and the
// user hears that another program is not kept out; the other return stays
// as it was. A folder nobody may write to opens the return without a word.
TEST_F(FileIOTest, AReturnThatGetsNoLockInAWritableFolderSaysSo) {
  const std::string path = temp.Write("return.tax", "the return");
  const std::string other = temp.Write("other.tax", "another return");
  fs::create_hard_link(other, temp / ".~lock.return.tax#");
  std::vector<std::string> texts;
  std::deque<int> answers;
  AnswerBoxes(&texts, &answers, IDOK);
  Files run;
  run.opens = true;
  ASSERT_EQ(run.Open(path), 0);
  ASSERT_NE(run.Current(), nullptr);
  EXPECT_FALSE(run.Current()->GetFileLock().IsHeld());
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_NE(texts[0].find("No lock file could be made for this return (" + temp / ".~lock.return.tax#" + ")"),
            std::string::npos)
      << texts[0];
  EXPECT_EQ(temp.Read("other.tax"), "another return");

  if (geteuid() == 0) return;  // the superuser writes into any folder
  fs::remove(temp / ".~lock.return.tax#");
  texts.clear();
  ASSERT_EQ(chmod(temp.path().c_str(), 0555), 0);
  Files reader;
  reader.opens = true;
  EXPECT_EQ(reader.Open(path), 0);
  ASSERT_EQ(chmod(temp.path().c_str(), 0755), 0);
  EXPECT_NE(reader.Current(), nullptr);
  EXPECT_TRUE(texts.empty()) << texts[0];
}

// A save compares the file on disk with the one the return was read from
// (or last written to): one that another program changed meanwhile is
// overwritten only when the user says so; No leaves it and the return
// modified, and nothing more is said.
TEST_F(FileIOTest, ASaveAsksBeforeOverwritingChangesMadeOnDisk) {
  const std::string path = temp.Write("return.tax", "the return");
  std::vector<std::string> texts;
  std::deque<int> answers;
  AnswerBoxes(&texts, &answers, IDNO);
  files.opens = true;
  ASSERT_EQ(files.Open(path), 0);
  FileDoc* open = files.Current();
  ASSERT_NE(open, nullptr);
  open->text = "mine";
  zbsStatus status = 0;
  ASSERT_TRUE(files.Save(&status, open));  // unchanged on disk: no question
  EXPECT_TRUE(texts.empty());

  temp.Write("return.tax", "another program's address");
  open->text = "my city";
  open->SetModified(true);
  answers = {IDNO};
  EXPECT_FALSE(files.Save(&status, open));
  EXPECT_EQ(status, zbs::kCancelled);
  ASSERT_EQ(texts.size(), 1u) << ::testing::PrintToString(texts);
  EXPECT_NE(texts[0].find("changed on disk since you opened it"), std::string::npos) << texts[0];
  EXPECT_EQ(temp.Read("return.tax"), "another program's address");
  EXPECT_TRUE(open->IsModified());
  files.ShowFileStatus(status, zafFileText::kSaveCaption);
  EXPECT_EQ(texts.size(), 1u) << "a save the user refused says nothing more";

  status = 0;
  answers = {IDYES};
  ASSERT_TRUE(files.Save(&status, open));
  EXPECT_EQ(temp.Read("return.tax"), "my city");
  ASSERT_TRUE(files.Save(&status, open));  // written here since: no question
  EXPECT_EQ(texts.size(), 2u);
}

// An open that reads no return from the file says that it is not a return
// or is damaged, under the file's name, and asks nobody to leave the
// program; the file system's own failures keep their messages.
TEST_F(FileIOTest, AFileThatIsNotAReturnSaysSo) {
  std::vector<std::string> texts;
  std::vector<std::string> captions;
  responder.AnswerWith(kMessageBoxTemplate, [&](HWND box) {
    char buffer[512] = {};
    GetWindowText(box, buffer, sizeof buffer);
    captions.push_back(buffer);
    GetDlgItemText(box, kMessageBoxText, buffer, sizeof buffer);
    texts.push_back(buffer);
    SendMessage(box, WM_COMMAND, IDOK, 0);
  });
  const std::string path = temp.Write("notes.txt", "plain words");
  zbsStatus status = 0;
  EXPECT_FALSE(files.OpenDocument(&status, nullptr, path.c_str()));  // this test's files read no document
  status = zbs::kCorrupt;
  files.ShowFileStatus(status, zafFileText::kOpenCaption);
  status = 0;
  EXPECT_FALSE(files.OpenDocument(&status, nullptr, (temp / "gone.tax").c_str()));
  EXPECT_EQ(status, zbs::kFileNotFound);
  files.ShowFileStatus(status, zafFileText::kOpenCaption);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(captions[0], "notes.txt");
  EXPECT_EQ(texts[0], "This file is not a Calvarin tax return, or it is damaged.  \n\nPlease select another file.  \n");
  EXPECT_EQ(texts[1].rfind("The file was not found.", 0), 0u) << texts[1];
}

}  // namespace
