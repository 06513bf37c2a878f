// The field edit control over the real value entries of the EDIT form of
// the field_edit fixture: typed, pasted and deleted texts in SSN, EIN,
// date, amount, phone and text fields; entry errors shown as tips; the
// keyboard's clipboard commands and F8 with the menu texts that follow it.
#include "formviews/zweEditControl.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "formlib/zfdFormLibrary.h"
#include "platform/afx/afxFrame.h"
#include "platform/afx/afxWinApp.h"
#include "platform/winctl/winctl.h"
#include "platform/winres/winres.h"
#include "platform/winsvc/winsvc.h"
#include "platform/wintest/wtFixture.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormReference.h"
#include "returnmodel/model/ztfFieldLocator.h"
#include "returnmodel/model/ztfValueEntry.h"
#include "shell/app/ztfApp.h"
#include "shell/framework/zafResString.h"
#include "shell/product/ztpFieldKindMapper.h"
#include "tests/support/compiled_library.h"
#include "tests/support/tempdir.h"
#include "toolkit/zwdFlyover.h"

namespace {

// Fields of the EDIT form.
enum : std::uint16_t { kSsn = 1, kEin, kBorn, kAmt, kPhone, kName, kAge };
// The text field marked as a ZIP code box.
constexpr std::uint16_t kZip = 17;

// The program's field-kind prompts say what a refused character's field
// takes (a text field: that the character cannot go in).
class EditApp : public ztpApp {
 public:
  zafDocument* CreateNewDocument(zbsStatus* status, const char*, void*) override {
    *status = zaf::kNotBuilt;
    return nullptr;
  }
  zafDocument* OpenDocument(zbsStatus* status, const char*, void*) override {
    *status = zaf::kNotBuilt;
    return nullptr;
  }
  std::unique_ptr<ztfFieldKindMapper> CreateFieldKindMapper() override {
    return std::make_unique<ztpFieldKindMapper>();
  }
};

class TestEdit : public zweEditControl {
 public:
  ztfValueEntry* GetValueEntry() override { return &entry; }
  ztfValueEntry entry;
};

// The main window: it owns the tips of its children and routes commands to
// the edit control.
class Host : public afxFrameWnd {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message >= ZWM_ADDTOOL && message <= ZWM_ACTIVATETOOL && tips) return tips->OnToolMessage(message, wParam, lParam);
    return afxFrameWnd::WindowProc(message, wParam, lParam);
  }
  bool OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override {
    if (edit && edit->OnCmdMsg(id, code, extra, handlerInfo)) return true;
    return afxFrameWnd::OnCmdMsg(id, code, extra, handlerInfo);
  }
  std::unique_ptr<zwdFlyover> tips;
  zweEntryEdit* edit = nullptr;
};

// What an update handler set.
class ProbeUI : public afxCmdUI {
 public:
  void Enable(bool on) override { enabled = on; }
  void SetText(const char* value) override { text = value; }
  bool enabled = false;
  std::string text;
};

zbsString Str(const char* text) {
  zbsStatus st = 0;
  zbsString made(&st, text);
  EXPECT_EQ(st, 0);
  return made;
}

std::string Load(UINT id) {
  zbsStatus st = 0;
  zafResString text(&st, static_cast<std::uint16_t>(id));
  return text.GetText();
}

class EditControlTest : public wtWindowTest {
 protected:
  static void SetUpTestSuite() { setenv("QT_QPA_PLATFORM", "offscreen", 1); }
  void SetUp() override {
    module = LoadResourceModule(CALVARIN_BUILD_DIR "/resources/program.res");
    ASSERT_NE(module, nullptr);
    afxSetResourceHandle(module);
    wxRegisterControls();
    ASSERT_EQ(RegisterDefaultTextHeap(), 0);
    app.EnableIdleAfterStartup();
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(temp.path()) / "lib";
    fs::copy(FIELD_EDIT_LIBRARY, folder, fs::copy_options::recursive);
    ASSERT_EQ(testsupport::OpenLibraryReturn(folder, &opened), 0);
    zbsStatus st = 0;
    ASSERT_NE(opened.set->CreateFormCopy(&st, zbsId8("EDIT"), 0, 0), nullptr);
    // The form that the library's keyed block names lets entry restrictions
    // apply.
    ASSERT_NE(opened.set->CreateFormCopy(&st, zbsId8("KEYS"), 0, 0), nullptr);
    ztfFormReference reference(&st, opened.set, "EDIT");
    locator = std::make_unique<ztfFieldLocator>(&st, reference);
    ASSERT_EQ(st, 0);
    host = new Host;
    ASSERT_TRUE(host->Create(nullptr, "Calvarin", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 400, 200}));
    host->tips = std::make_unique<zwdFlyover>(host);
    ASSERT_TRUE(host->tips->Create());
    app.m_pMainWnd = host;
    ASSERT_TRUE(edit.CreateEx(0, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL,
                              RECT{10, 10, 300, 34}, host->m_hWnd, 1104));
    host->edit = &edit;
    ::SetFocus(edit.m_hWnd);
  }
  void TearDown() override {
    if (edit.GetSafeHwnd()) edit.DestroyWindow();
    if (host && host->GetSafeHwnd()) host->DestroyWindow();
    app.m_pMainWnd = nullptr;
    locator.reset();
    opened.engine.reset();
    afxSetResourceHandle(nullptr);
    FreeResourceModule(module);
    wtWindowTest::TearDown();
  }
  // Opens the control on a field: the field's text loaded, all selected.
  void Open(std::uint16_t field) {
    zbsString text;
    ASSERT_EQ(edit.entry.Bind(text, locator.get(), field, 0), 0);
    edit.SetText(text.GetText(), 0, -1);
  }
  void Load(const char* text, int start, int end) { edit.SetText(text, start, end); }
  void Type(const std::string& keys) {
    for (char c : keys) edit.SendMessage(WM_CHAR, static_cast<unsigned char>(c));
  }
  std::string Text() const { return edit.GetWindowString(); }
  std::pair<int, int> Selection() const {
    int s = 0, e = 0;
    edit.GetSel(&s, &e);
    return {s, e};
  }
  std::string Tip() const {
    return host->tips->GetShownTool() ? host->tips->GetShownText() : std::string();
  }
  std::size_t Beeps() const { return wcGetBeeps().size(); }
  std::string Stored(std::uint16_t field) {
    ztfValueEntry entry;
    zbsString text;
    EXPECT_EQ(entry.Bind(text, locator.get(), field, 0), 0);
    return text.GetText();
  }

  EditApp app;
  HINSTANCE module = nullptr;
  testsupport::TempDir temp;
  testsupport::LibraryReturn opened;
  std::unique_ptr<ztfFieldLocator> locator;
  Host* host = nullptr;
  TestEdit edit;
};

struct KeyCase {
  const char* name;
  std::uint16_t field;
  const char* before;  // the control's text, the caret at its end
  char op;             // 't' type, 'p' paste, 'b' Backspace, 'd' Delete at the start
  const char* keys;
  const char* text;    // afterwards
  int caret;           // afterwards (-1: the end)
  int beeps;
  UINT tip;            // the field-kind prompt shown as a tip (0: none)
};

class EditKeyCases : public EditControlTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(EditKeyCases, GoThroughTheFieldsEntry) {
  const KeyCase& c = GetParam();
  Open(c.field);
  const int length = static_cast<int>(std::string(c.before).size());
  Load(c.before, length, length);
  const std::size_t beeps = Beeps();
  switch (c.op) {
    case 't': Type(c.keys); break;
    case 'p':
      ASSERT_EQ(CopyTextToClipboard(Str(c.keys)), 0);
      edit.OnCmdMsg(kZweCmdPaste, CN_COMMAND, nullptr, nullptr);
      break;
    case 'b': edit.SendMessage(WM_CHAR, VK_BACK); break;
    case 'd':
      edit.SetSel(0, 0);
      edit.SendMessage(WM_KEYDOWN, VK_DELETE);
      break;
  }
  EXPECT_EQ(Text(), c.text);
  const int caret = c.caret < 0 ? static_cast<int>(Text().size()) : c.caret;
  EXPECT_EQ(Selection(), std::make_pair(caret, caret));
  EXPECT_EQ(Beeps() - beeps, static_cast<std::size_t>(c.beeps));
  EXPECT_EQ(Tip(), c.tip ? ::Load(c.tip) : std::string());
  // Keystrokes never reach the return.
  EXPECT_EQ(Stored(c.field), "");
}

INSTANTIATE_TEST_SUITE_P(
    Fields, EditKeyCases,
    ::testing::Values(
        KeyCase{"SsnTyped", kSsn, "", 't', "123456789", "123-45-6789", -1, 0, 0},
        KeyCase{"SsnTenthDigitRefused", kSsn, "", 't', "1234567890", "123-45-6789", -1, 1, 20514},
        KeyCase{"SsnBackspace", kSsn, "123-45-6789", 'b', "", "123-45-678", -1, 0, 0},
        KeyCase{"SsnPasteFormatted", kSsn, "", 'p', "123456789", "123-45-6789", -1, 0, 0},
        KeyCase{"EinTyped", kEin, "", 't', "123456789", "12-3456789", -1, 0, 0},
        KeyCase{"DatePadded", kBorn, "", 't', "4/5/1998", "04/05/1998", -1, 0, 0},
        KeyCase{"DateLetterRefused", kBorn, "", 't', "v", "", 0, 1, 20512},
        KeyCase{"AmountSecondPointRefused", kAmt, "", 't', "1.5.", "1.5", -1, 1, 20516},
        // A paste only beeps: no tip.
        KeyCase{"AmountPasteFiltered", kAmt, "", 'p', "1,234.5x6", "1234.56", -1, 1, 0},
        KeyCase{"AmountDeleteForward", kAmt, "12", 'd', "", "2", 0, 0, 0},
        KeyCase{"PhonePasteFormatted", kPhone, "", 'p', "555.123.4567", "(555) 123-4567", -1, 1, 0},
        KeyCase{"NameDigitRefused", kName, "", 't', "Al2", "Al", -1, 1, 20531},
        // A letter beyond ASCII is refused aloud, typed or pasted (UTF-8).
        KeyCase{"NameAccentRefused", kName, "", 't', "Jos\xE9", "Jos", -1, 1, 20532},
        KeyCase{"NameAccentPasteRefused", kName, "", 'p', "M\xC3\xBCller", "Mller", -1, 1, 0},
        // A ZIP code box refuses what cannot be in a ZIP code and asks for
        // one, as a ZIP code field does.
        KeyCase{"ZipLetterRefused", kZip, "", 't', "94a110", "94110", -1, 1, 20517},
        KeyCase{"ZipPasteFiltered", kZip, "", 'p', "CA 94110-1234", "94110-1234", -1, 1, 0}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

// A paste the field refuses changes nothing; the clipboard's text never
// goes in unfiltered, whichever way the paste arrives.
TEST_F(EditControlTest, ARefusedPasteChangesNothing) {
  Open(kAmt);
  Load("12", 1, 1);
  ASSERT_EQ(CopyTextToClipboard(Str("abc")), 0);
  edit.OnCmdMsg(kZweCmdPaste, CN_COMMAND, nullptr, nullptr);
  EXPECT_EQ(Text(), "12");
  EXPECT_EQ(Selection(), std::make_pair(1, 1));
  edit.SendMessage(WM_PASTE);
  EXPECT_EQ(Text(), "12");
  EXPECT_FALSE(edit.GetModify());
}

struct ErrorCase {
  const char* name;
  std::uint16_t field;
  const char* typed;
  int code;
  const char* message;
};

class EditErrorCases : public EditControlTest, public ::testing::WithParamInterface<ErrorCase> {};

// A refused commit keeps the text, selects it, shows the message as a tip
// and beeps; the field keeps its value.
TEST_P(EditErrorCases, ShowTheirMessageAsATip) {
  const ErrorCase& c = GetParam();
  Open(c.field);
  Load(c.typed, 0, 0);
  edit.SetModify(true);
  zbsStatus status = -1;
  const int code = edit.Commit(&status);
  EXPECT_EQ(status, 0);
  ASSERT_EQ(code, c.code);
  const std::size_t beeps = Beeps();
  edit.ShowEntryError(code);
  EXPECT_EQ(Tip(), c.message);
  EXPECT_EQ(Text(), c.typed);
  EXPECT_EQ(Selection(), std::make_pair(0, static_cast<int>(std::string(c.typed).size())));
  EXPECT_EQ(Beeps() - beeps, 1u);
  EXPECT_EQ(Stored(c.field), "");
}

INSTANTIATE_TEST_SUITE_P(
    Codes, EditErrorCases,
    ::testing::Values(
        ErrorCase{"TooLarge", kAmt, "123456789012", 1,
                  "The value is too large for this field.\nPlease enter a smaller number."},
        ErrorCase{"BelowMinimum", kAge, "17", 3, "The value entered must be\nequal to or greater than 18."},
        ErrorCase{"AboveMaximum", kAge, "100", 4, "The value entered must be\nless than or equal to 99."},
        ErrorCase{"NotADate", kBorn, "13/45/1998", 6,
                  "Dates must be entered as mm/dd/yyyy.\nFor example, April 15, 1998 would\nbe entered as "
                  "04/15/1998."},
        ErrorCase{"BadSsn", kSsn, "800-12-3456", 7, "The Social Security Number\nentered is not valid."},
        ErrorCase{"ShortEin", kEin, "12-345", 8, "The Employer Identification\nNumber entered is not valid."}),
    [](const ::testing::TestParamInfo<ErrorCase>& info) { return info.param.name; });

// Codes that do not depend on a field: incomplete values by type, and the
// catch-all.
TEST(EntryErrorMessages, DependOnTheValueType) {
  EXPECT_EQ(zweEntryErrorMessage(0, 11), 0u);
  EXPECT_EQ(zweEntryErrorMessage(5, 5), 10538u);
  EXPECT_EQ(zweEntryErrorMessage(5, 6), 10539u);
  EXPECT_EQ(zweEntryErrorMessage(5, 8), 10584u);
  EXPECT_EQ(zweEntryErrorMessage(5, 11), 10583u);
  EXPECT_EQ(zweEntryErrorMessage(6, 11), 0u);
  EXPECT_EQ(zweEntryErrorMessage(9, 7), 10585u);
}

// An incomplete value (code 5) is stored and counts as committed.
TEST_F(EditControlTest, CommitStoresTheNormalisedTextAndTakesAnIncompleteValue) {
  Open(kAmt);
  Type("1234.5");
  zbsStatus status = -1;
  EXPECT_EQ(edit.Commit(&status), 0);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Stored(kAmt), "1,234.50");
  EXPECT_FALSE(edit.IsModified());
  // Nothing typed: nothing stored.
  EXPECT_EQ(edit.Commit(&status), 0);

  Open(kPhone);
  Type("555");
  EXPECT_EQ(edit.Commit(&status), 0);
  EXPECT_EQ(Stored(kPhone), "(000) 000-0555");
}

// A ZIP code box that does not hold five digits or ZIP+4 stores the text
// all the same and answers its code once, with its message; committing
// again without a change answers nothing, so that the user can go on.
TEST_F(EditControlTest, ZipCodeBoxStoresWhatIsTypedAndTellsOnce) {
  Open(kZip);
  Type("1234");
  zbsStatus status = -1;
  int code = edit.Commit(&status);
  EXPECT_EQ(status, 0);
  ASSERT_EQ(code, ztf::kInputNotZipCode);
  EXPECT_EQ(Stored(kZip), "1234");
  edit.ShowEntryError(code);
  EXPECT_EQ(Tip(), "The ZIP Code entered is not valid.\nEnter 5 digits, or ZIP+4\nas 12345-6789.");
  EXPECT_EQ(Text(), "1234");
  EXPECT_FALSE(edit.IsModified());
  EXPECT_EQ(edit.Commit(&status), 0);

  edit.SetSel(4, 4);
  Type("5");
  EXPECT_EQ(edit.Commit(&status), 0);
  EXPECT_EQ(Stored(kZip), "12345");
}

// F8 marks the value estimated and F8 again takes the mark away; the menu
// text follows. The command goes through the main window.
TEST_F(EditControlTest, F8TwiceMarksAndUnmarksTheEstimate) {
  Open(kAmt);
  Type("5");
  ProbeUI ui;
  ASSERT_TRUE(edit.OnCmdMsg(kZweCmdMarkEstimated, CN_UPDATE_COMMAND_UI, &ui, nullptr));
  EXPECT_TRUE(ui.enabled);
  EXPECT_EQ(ui.text, "Mark As &Estimated\tF8");

  edit.SendMessage(WM_KEYDOWN, VK_F8);
  Pump();
  ztfValueEntry stored;
  zbsString text;
  ASSERT_EQ(stored.Bind(text, locator.get(), kAmt, 0), 0);
  EXPECT_STREQ(text.GetText(), "5.00");
  EXPECT_TRUE(stored.GetFormat().IsEstimated());
  ASSERT_TRUE(edit.OnCmdMsg(kZweCmdMarkEstimated, CN_UPDATE_COMMAND_UI, &ui, nullptr));
  EXPECT_EQ(ui.text, "Unmark &Estimated\tF8");

  edit.SendMessage(WM_KEYDOWN, VK_F8);
  Pump();
  ASSERT_EQ(stored.Bind(text, locator.get(), kAmt, 0), 0);
  EXPECT_FALSE(stored.GetFormat().IsEstimated());
  ASSERT_TRUE(edit.OnCmdMsg(kZweCmdMarkEstimated, CN_UPDATE_COMMAND_UI, &ui, nullptr));
  EXPECT_EQ(ui.text, "Mark As &Estimated\tF8");
}

// Letters typed after an amount never set the estimate mark.
TEST_F(EditControlTest, TypedLettersNeverMarkAnEstimate) {
  Open(kAmt);
  Type("5e");
  EXPECT_EQ(Text(), "5");
  zbsStatus status = 0;
  EXPECT_EQ(edit.Commit(&status), 0);
  ztfValueEntry stored;
  zbsString text;
  ASSERT_EQ(stored.Bind(text, locator.get(), kAmt, 0), 0);
  EXPECT_FALSE(stored.GetFormat().IsEstimated());
}

// Ctrl+Insert copies, Shift+Insert pastes (through the entry), Shift+Delete
// cuts; the keys become commands of the main window.
TEST_F(EditControlTest, ClipboardKeysBecomeCommands) {
  Open(kSsn);
  Load("123-45-6789", 0, 3);
  wcInjectKeyStroke(VK_INSERT, false, true);
  Pump();
  zbsString clip;
  ASSERT_EQ(PasteTextFromClipboard(&clip), 0);
  EXPECT_STREQ(clip.GetText(), "123");
  EXPECT_EQ(Text(), "123-45-6789");

  wcInjectKeyStroke(VK_DELETE, true, false);
  Pump();
  ASSERT_EQ(PasteTextFromClipboard(&clip), 0);
  EXPECT_STREQ(clip.GetText(), "123");
  EXPECT_EQ(Text(), "-45-6789");

  Open(kPhone);
  ASSERT_EQ(CopyTextToClipboard(Str("5551234567")), 0);
  wcInjectKeyStroke(VK_INSERT, true, false);
  Pump();
  EXPECT_EQ(Text(), "(555) 123-4567");
}

// Commands are enabled as the text and the clipboard allow; Undo carries
// its menu text.
TEST_F(EditControlTest, CommandUpdatesFollowTheTextAndClipboard) {
  Open(kAmt);
  ProbeUI ui;
  struct Expect {
    UINT id;
    bool enabled;
  };
  for (const Expect& e : {Expect{kZweCmdCopy, false}, Expect{kZweCmdCut, false}, Expect{kZweCmdClear, false},
                          Expect{kZweCmdSelectAll, false}, Expect{kZweCmdUndo, false}}) {
    ui.enabled = !e.enabled;
    ASSERT_TRUE(edit.OnCmdMsg(e.id, CN_UPDATE_COMMAND_UI, &ui, nullptr)) << e.id;
    EXPECT_EQ(ui.enabled, e.enabled) << e.id;
  }
  Type("12");
  edit.OnCmdMsg(kZweCmdSelectAll, CN_COMMAND, nullptr, nullptr);
  EXPECT_EQ(Selection(), std::make_pair(0, 2));
  for (UINT id : {kZweCmdCopy, kZweCmdCut, kZweCmdClear, kZweCmdSelectAll, kZweCmdUndo}) {
    ASSERT_TRUE(edit.OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui, nullptr));
    EXPECT_TRUE(ui.enabled) << id;
  }
  EXPECT_EQ(ui.text, "&Undo\tCtrl+Z");
  ASSERT_EQ(CopyTextToClipboard(Str("1")), 0);
  ASSERT_TRUE(edit.OnCmdMsg(kZweCmdPaste, CN_UPDATE_COMMAND_UI, &ui, nullptr));
  EXPECT_TRUE(ui.enabled);
}

// Undo takes back the whole edit since the field's text was loaded or
// committed, however many keys made it, and Undo again brings it back;
// Escape (RevertEdit) goes back to the text loaded or committed last.
TEST_F(EditControlTest, UndoAndEscapeBringBackTheTextBeforeTheEdit) {
  const auto undo = [this] { edit.OnCmdMsg(kZweCmdUndo, CN_COMMAND, nullptr, nullptr); };
  Open(kAmt);
  struct Case {
    const char* what;
    std::function<void()> edit;
    const char* edited;
  };
  const std::vector<Case> cases = {
      {"typed over", [this] { Type("50000"); }, "50000"},
      {"typed, deleted and typed again", [this] { Type("12"); edit.SendMessage(WM_CHAR, VK_BACK); Type("7"); }, "17"},
      {"cut, then typed", [this] { edit.OnCmdMsg(kZweCmdCut, CN_COMMAND, nullptr, nullptr); Type("9"); }, "9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Load("123,456,789", 0, -1);
    c.edit();
    ASSERT_EQ(Text(), c.edited);
    undo();
    EXPECT_EQ(Text(), "123,456,789");
    undo();
    EXPECT_EQ(Text(), c.edited);
    // Typing after an Undo starts a new edit, which Undo takes back alone.
    undo();
    edit.SetSel(0, -1);
    Type("8");
    undo();
    EXPECT_EQ(Text(), "123,456,789");
  }

  Load("1,234", 0, -1);
  EXPECT_FALSE(edit.RevertEdit()) << "nothing typed: Escape goes on to the form window";
  Type("99");
  EXPECT_TRUE(edit.RevertEdit());
  EXPECT_EQ(Text(), "1,234");
  EXPECT_EQ(Selection(), std::make_pair(0, 5));
  EXPECT_FALSE(edit.IsModified());
  EXPECT_FALSE(edit.RevertEdit());
  // After a commit Escape goes back to what was stored.
  Type("56");
  zbsStatus status = -1;
  ASSERT_EQ(edit.Commit(&status), 0);
  ASSERT_EQ(status, 0);
  edit.SetSel(0, -1);
  Type("7");
  EXPECT_TRUE(edit.RevertEdit());
  EXPECT_EQ(Text(), "56");
  EXPECT_EQ(Stored(kAmt), "56.00");
}

// F2 puts the caret after the text and counts as a change; so do a click,
// Home and End. Loading a text clears it.
TEST_F(EditControlTest, F2HomeEndAndClicksCountAsModified) {
  Open(kAmt);
  Load("12", 0, -1);
  EXPECT_FALSE(edit.IsModified());
  edit.SendMessage(WM_KEYDOWN, VK_F2);
  EXPECT_EQ(Selection(), std::make_pair(2, 2));
  EXPECT_TRUE(edit.IsModified());
  Load("12", 0, -1);
  edit.SendMessage(WM_KEYDOWN, VK_HOME);
  EXPECT_TRUE(edit.IsModified());
  Load("12", 0, -1);
  edit.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  edit.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  EXPECT_TRUE(edit.IsModified());
  // '.' is a character, never the Delete key.
  Load("12", 2, 2);
  Type(".");
  EXPECT_EQ(Text(), "12.");
}

}  // namespace
