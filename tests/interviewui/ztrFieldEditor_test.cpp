// The in-place field editor of forms edited inside the interview: the
// character filter as a table, the e-filing question before the first
// change, imported data refused and its Cut and Paste greyed, and the
// editing context's editor kinds.
#include "interviewui/resources/ztrFieldEditor.h"

#include <string>
#include <vector>

#include "formviews/zweFieldItemize.h"
#include "interviewui/resources/ztrImportLinks.h"
#include "shell/framework/zafMessageBox.h"
#include "shell/framework/zafResString.h"
#include "tests/interviewui/edit_window_fixture.h"

namespace {

using namespace edittest;

// Runs the in-place editor inside the fixture's pane. The edit pointer refers to a control
// belonging to the editor and is valid only until the editor is reset.
class FieldEditorTest : public EditWindowTest {
 protected:
  void SetUp() override {
    EditWindowTest::SetUp();
    editor = std::make_unique<ztrFieldEditor>(nullptr);
    ASSERT_EQ(editor->CreateWindows(pane.get()), 0);
    edit = dynamic_cast<ztrFieldEditControl*>(editor->GetEdit());
    ASSERT_NE(edit, nullptr);
  }
  void TearDown() override {
    // The editor's windows were created in the pane, so the editor goes before the base class
    // takes its own things down.
    editor.reset();
    EditWindowTest::TearDown();
  }
  // Binds the editor's entry to the field and loads the text given, the
  // caret at its end.
  void Open(std::uint16_t field, const char* text) {
    // Rebinding for each call gives every use a fresh text. The locator is kept in the fixture
    // because Bind receives only a bare pointer to it. A failed assertion here leaves this helper
    // only; the calling test goes on.
    zbsStatus st = 0;
    ztfFormReference reference(&st, opened.set, "EDIT");
    locator = std::make_unique<ztfFieldLocator>(&st, reference);
    zbsString loaded;
    ASSERT_EQ(editor->GetValueEntry().Bind(loaded, locator.get(), field, 0), 0);
    const int length = static_cast<int>(std::string(text).size());
    edit->SetText(text, length, length);
  }
  std::string Text() const { return edit->GetWindowString(); }
  // Asks the control for a command's state the way a menu update does, with a probe recording the
  // answer. The probe starts enabled, so a command that no handler greys counts as available.
  bool Enabled(UINT command) {
    class Probe : public afxCmdUI {
     public:
      void Enable(bool on) override { enabled = on; }
      bool enabled = true;
    } probe;
    probe.m_nID = command;
    edit->OnCmdMsg(command, CN_UPDATE_COMMAND_UI, &probe, nullptr);
    return probe.enabled;
  }

  std::unique_ptr<ztrFieldEditor> editor;
  ztrFieldEditControl* edit = nullptr;
  std::unique_ptr<ztfFieldLocator> locator;
};

struct CharCase {
  std::uint16_t field;
  const char* before;
  unsigned ch;
  const char* after;
};

TEST_F(FieldEditorTest, TheCharacterFilter) {
  // The filter looks at single characters, not at the finished value: '.' passes even in the age
  // field, giving "4.". Names refuse control characters, 0x7F and 0xE9, and amounts refuse letters
  // too. Backspace has to pass, since it arrives as a character and does the erasing.
  const CharCase cases[] = {
      {kName, "AB", 'C', "ABC"},   {kName, "AB", ' ', "AB "},   {kName, "AB", '~', "AB~"},
      {kName, "AB", '\t', "AB"},   {kName, "AB", VK_BACK, "A"}, {kName, "AB", 0x7F, "AB"},
      {kName, "AB", 0x01, "AB"},   {kName, "AB", 0xE9, "AB"},   {kName, "AB", '\r', "AB"},
      {kAmount, "12", '3', "123"}, {kAmount, "12", 'x', "12"},  {kAmount, "12", '.', "12."},
      {kAmount, "12", '\t', "12"}, {kAge, "4", '2', "42"},      {kAge, "4", '.', "4."},
  };
  for (const CharCase& c : cases) {
    Open(c.field, c.before);
    ::SendMessage(edit->m_hWnd, WM_CHAR, c.ch, 0);
    EXPECT_EQ(Text(), c.after) << "field " << c.field << " char " << c.ch;
  }
  EXPECT_FALSE(ztrFieldEditControl::IsTypable('\t'));
  EXPECT_TRUE(ztrFieldEditControl::IsTypable(VK_BACK));
  EXPECT_TRUE(ztrFieldEditControl::IsTypable('~'));
  EXPECT_FALSE(ztrFieldEditControl::IsTypable(0x7F));
}

// A return whose filing was sent but not acknowledged asks before the first
// change; declining drops the key.
class FiledServices : public Services {
 public:
  // Every return looks sent but unacknowledged, the state that leads to the question. Counting the
  // questions lets the test tell a remembered answer from a repeated one.
  std::int32_t FindEFileReply(zbsStatus*, ztfTaxReturnBase*, const std::string&) override {
    return ztr::kFiledNotAcknowledged;
  }
  ztrAnswer AskYesNo(const std::string&) override {
    ++asked;
    return answer;
  }
  ztrAnswer answer = ztrAnswer::kNo;
  int asked = 0;
};

TEST_F(FieldEditorTest, AFiledReturnAsksBeforeTheFirstChange) {
  FiledServices filed;
  filed.active = document.get();
  ztrSetEntityServices(&filed);
  ASSERT_NE(SetEFileChangeWarning(1, document.get()), nullptr);
  Open(kAmount, "12");
  Type(edit->m_hWnd, "3");
  EXPECT_EQ(filed.asked, 1);
  EXPECT_EQ(Text(), "12") << "declined: the key is dropped";
  ::SendMessage(edit->m_hWnd, WM_KEYDOWN, VK_DELETE, 0);
  // Declining is not remembered: the Delete key asks again, making two questions for two refused
  // keys.
  EXPECT_EQ(filed.asked, 2);

  filed.answer = ztrAnswer::kYes;
  Type(edit->m_hWnd, "3");
  Type(edit->m_hWnd, "4");
  // Accepting is remembered. Two keys follow the Yes but only the first asks, so the count goes
  // from 2 to 3 and both digits arrive.
  EXPECT_EQ(filed.asked, 3) << "asked once more, then the change is allowed";
  EXPECT_EQ(Text(), "1234");
  // The services in use are global and the filed ones are a local of this test, so the fixture's
  // are put back before it ends.
  ztrSetEntityServices(&services);
}

// With no services set, even a plain letter in an ordinary name field is dropped.
TEST_F(FieldEditorTest, WithoutEntityServicesNothingIsTyped) {
  ztrSetEntityServices(nullptr);
  Open(kName, "AB");
  Type(edit->m_hWnd, "C");
  EXPECT_EQ(Text(), "AB");
  ztrSetEntityServices(&services);
}

TEST_F(FieldEditorTest, ImportedDataIsNotChangedAndItsCutAndPasteAreGreyed) {
  Open(kAmount, "12");
  edit->SetSel(0, -1);
  EXPECT_TRUE(Enabled(kZweCmdCut));
  SetFlags(kAmount, kFieldLinkedImport);
  Open(kAmount, "12");
  EXPECT_TRUE(edit->HoldsImportedData());
  // Each refused key asks whether to edit the imported data here; No keeps
  // the field linked and unchanged, and Yes without a form to unlink in
  // keeps it too (with a beep).
  std::vector<std::string> asked;
  // The responder below captures this by reference, so setting it to IDYES later changes the
  // button pressed in the next box without installing another responder.
  int answer = IDNO;
  responder.AnswerWith(kMessageBoxTemplate, [&](HWND box) {
    char text[512] = {};
    ::GetDlgItemText(box, kMessageBoxText, text, sizeof text);
    asked.push_back(text);
    // The first button is Yes and the one after it No, hence the offset of 1 for IDNO.
    const int button = kMessageBoxFirstButton + (answer == IDNO ? 1 : 0);
    ::SendMessage(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
  });
  Type(edit->m_hWnd, "5");
  ::SendMessage(edit->m_hWnd, WM_KEYDOWN, VK_DELETE, 0);
  edit->SetSel(0, 1);
  ::SendMessage(edit->m_hWnd, WM_KEYDOWN, VK_DELETE, 0);
  EXPECT_EQ(Text(), "12");
  // The three are the typed digit, Delete at the caret and Delete over a selection.
  ASSERT_EQ(asked.size(), 3u) << "each refused key warns";
  EXPECT_EQ(asked[0], zafLoadText(ztr::kIdsEditLinkedData));
  // The box's own sound on No, then on Yes with one beep more.
  std::size_t beeps = wcGetBeeps().size();
  Type(edit->m_hWnd, "5");
  // The box makes sounds of its own, so a refusal answered No is measured first. If that gave one
  // sound, the Yes that follows must give two.
  const std::size_t boxSounds = wcGetBeeps().size() - beeps;
  answer = IDYES;
  beeps = wcGetBeeps().size();
  Type(edit->m_hWnd, "5");
  EXPECT_EQ(Text(), "12") << "the key that asked is never typed";
  EXPECT_EQ(wcGetBeeps().size(), beeps + boxSounds + 1) << "nothing could be unlinked";
  EXPECT_TRUE(edit->HoldsImportedData());
  EXPECT_FALSE(Enabled(kZweCmdCut));
  EXPECT_FALSE(Enabled(kZweCmdPaste));
}

// The casts check the concrete classes: the context has to make the interview's own text editor,
// edit control and table handler, while the blank editor is the form views' class.
TEST_F(FieldEditorTest, TheEditingContextMakesTheInterviewsEditorAndTableHandler) {
  ztrFieldEditContext context(nullptr);
  ASSERT_EQ(context.CreateEditor(kZweTextEditor, nullptr, pane.get()), 0);
  auto* made = dynamic_cast<ztrFieldEditor*>(context.GetEditor(kZweTextEditor));
  ASSERT_NE(made, nullptr);
  EXPECT_NE(dynamic_cast<ztrFieldEditControl*>(made->GetEdit()), nullptr);
  ASSERT_EQ(context.CreateEditor(kZweBlankEditor, nullptr, pane.get()), 0);
  EXPECT_NE(dynamic_cast<zweBlankEditor*>(context.GetEditor(kZweBlankEditor)), nullptr);
  ASSERT_EQ(context.CreateTableHandler(nullptr, pane.get()), 0);
  EXPECT_NE(dynamic_cast<ztrDLTHandler*>(context.GetTableHandler()), nullptr);
}

}  // namespace
