// The field help dialog over a fake help library: the statuses that keep it
// from showing, the form's title and the field's label with the field's
// topics in the library's view inside its pane, the default topics for a
// field without any, and a chosen topic closing the dialog.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/afx/afxWinApp.h"
#include "platform/winctl/winctl.h"
#include "platform/wingdi/wingdi.h"
#include "platform/winres/winres.h"
#include "platform/wintest/wtFixture.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"
#include "shell/app/zafFieldHelpDialog.h"
#include "shell/framework/status.h"
#include "shell/framework/zafApp.h"
#include "shell/framework/zafDocument.h"
#include "tests/support/compiled_library.h"
#include "tests/support/tempdir.h"

namespace {

namespace fs = std::filesystem;

// The fixture makes one of these the application's current document, since field help answers
// kNoHelpReturn when there is none.
class ReturnDocument : public zafDocument {
 public:
  bool IsTaxDocument() const override { return true; }
};

// A separate flag is needed because an empty topics list alone cannot tell a view that was never
// filled from one asked for its default topics.
struct Shown {
  std::vector<zafHelpTopic> topics;
  bool defaults = false;
};

// The help library's view: a plain child window that notes what it shows.
class FakeView : public zafHelpView {
 public:
  explicit FakeView(Shown* shown) : m_shown(shown) {}
  zbsStatus EnsureTopic() override { return 0; }
  afxWnd* CreateViewWindow(afxWnd* parent, UINT id) override {
    // The caller's id goes onto the window unchanged, so a test can read it back with
    // GetDlgCtrlID. The 10 by 10 size is arbitrary: the placement checks measure the parent pane,
    // not this window.
    if (!window.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, RECT{0, 0, 10, 10}, parent->GetSafeHwnd(), id))
      return nullptr;
    return &window;
  }
  void ShowTopicList(const std::vector<zafHelpTopic>& topics) override { m_shown->topics = topics; }
  void ShowDefaultTopics() override { m_shown->defaults = true; }
  // The user opens a topic of the list.
  void Choose() const { TopicOpened(); }
  afxWnd window;

 private:
  Shown* m_shown;
};

// Made views live with their dialog; what they showed stays here.
class FakeLibrary : public zafHelpLibrary {
 public:
  // Ownership passes to the caller and only a raw pointer stays in view. It dangles once the
  // dialog destroys the view, so use it only inside a responder callback.
  std::unique_ptr<zafHelpView> CreateView(zbsStatus*, afxWnd*, zafDocument*, zafHelpTopicSource*) override {
    auto made = std::make_unique<FakeView>(&shown);
    view = made.get();
    return made;
  }
  FakeView* view = nullptr;  // while its dialog is open
  Shown shown;
};

class FakeSource : public zafHelpTopicSource {
 public:
  // The ampersand is deliberate: the dialog's caption is expected to come out as "Tax Help",
  // without it.
  std::string GetName() const override { return "&Tax Help"; }
  ztfFormSetBase* GetFormSet() const override { return set; }
  // Notes which field was asked for, then hands over the test's topics. An empty list also returns
  // a nonzero status, which the dialog must take as a cue for the default topics and not as a
  // failure.
  zbsStatus FillFieldTopics(std::vector<zafHelpTopic>* list, ztfFormBase*, const zbsId8& key) override {
    char text[9] = {};
    asked = key.GetText(text);
    *list = topics;
    return topics.empty() ? zbsStatus{213} : zbsStatus{0};
  }
  ztfFormSetBase* set = nullptr;
  std::vector<zafHelpTopic> topics;
  std::string asked;
};

class FieldHelpTest : public wtWindowTest {
 protected:
  void SetUp() override {
    wgInstallWindowDCs();
    wxRegisterControls();
    module = LoadResourceModule(CALVARIN_BUILD_DIR "/resources/program.res");
    ASSERT_NE(module, nullptr);
    afxSetResourceHandle(module);
    const fs::path folder = fs::path(temp.path()) / "library";
    // The return is opened on a private copy, so anything written there stays out of the library
    // other tests share.
    fs::copy(DEFAULT_LIBRARY, folder, fs::copy_options::recursive);
    ASSERT_EQ(testsupport::OpenLibraryReturn(folder, &opened), 0);
    source.set = opened.set;
    zbsStatus status = 0;
    form = ztfForm::AsForm(opened.set->CreateFormCopy(&status, zbsId8("F1040"), 0, 0));
    ASSERT_EQ(status, 0);
    ASSERT_NE(form, nullptr);
    const std::uint16_t field = form->FindFieldNumber(zbsId8("L7"), &status);
    ASSERT_NE(field, 0);
    // The current field and the active form together decide what the help is about; no test passes
    // either one to zafRunFieldHelp.
    form->SetCurrentField(field, 0);
    opened.set->SetActiveForm(form);
    app.SetCurrentDocument(&document);
  }
  // The library and the document are members of this fixture, so both are unhooked before they are
  // destroyed. The resource handle is cleared before its module is freed, so it never names a
  // freed module.
  void TearDown() override {
    zafHelpLibrary::Install(nullptr);
    app.SetCurrentDocument(nullptr);
    opened.engine.reset();
    wtWindowTest::TearDown();
    afxSetResourceHandle(nullptr);
    FreeResourceModule(module);
  }
  static std::string Text(HWND dialog, int id) {
    char text[128] = {};
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
  }

  zafApp app;
  ReturnDocument document;
  HINSTANCE module = nullptr;
  testsupport::TempDir temp;
  testsupport::LibraryReturn opened;
  ztfForm* form = nullptr;
  FakeSource source;
  FakeLibrary library;
};

// Each check lacks one thing. The first must run before Install, and relies on TearDown having
// removed the library of any earlier test. The empty log proves that no dialog came up.
TEST_F(FieldHelpTest, WithoutASourceAReturnOrTheHelpLibraryNothingShows) {
  EXPECT_EQ(zafRunFieldHelp(&source), zaf::kNotBuilt);  // no help library installed
  zafHelpLibrary::Install(&library);
  EXPECT_EQ(zafRunFieldHelp(nullptr), zta::kNoHelpReturn);
  app.SetCurrentDocument(nullptr);
  EXPECT_EQ(zafRunFieldHelp(&source), zta::kNoHelpReturn);
  EXPECT_TRUE(responder.Log().empty());
}

TEST_F(FieldHelpTest, TheFieldsTopicsShowAndAChosenTopicClosesTheDialog) {
  zafHelpLibrary::Install(&library);
  source.topics = {{"Tx1040L7", "Wages"}, {"TxW2", "Form W-2"}};
  std::string caption, title, label;
  RECT pane{}, client{};
  int viewId = 0;
  // Runs while the dialog is open. Window texts and rectangles are copied out here because the
  // windows are gone when zafRunFieldHelp returns.
  responder.AnswerWith(zafFieldHelpDialog::kTemplate, [&](HWND dialog) {
    char text[64] = {};
    GetWindowText(dialog, text, sizeof text);
    caption = text;
    title = Text(dialog, zafFieldHelpDialog::kFormTitle);
    label = Text(dialog, zafFieldHelpDialog::kFieldLabel);
    HWND view = library.view->window.GetSafeHwnd();
    viewId = GetDlgCtrlID(view);
    HWND host = GetParent(view);
    EXPECT_EQ(GetParent(host), dialog);
    GetWindowRect(host, &pane);
    // Turns the pane's screen rectangle, taken as two points, into the dialog's client
    // coordinates. In a client area 300 wide, the pane should then run from 7 to 293.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&pane), 2);
    GetClientRect(dialog, &client);
    // Comes last, since opening a topic ends the dialog without any button.
    library.view->Choose();
  });
  EXPECT_EQ(zafRunFieldHelp(&source), 0);
  EXPECT_EQ(caption, "Tax Help");
  EXPECT_EQ(title, "U.S. Individual Income Tax Return");
  EXPECT_EQ(label, "7 Wages, salaries, tips, etc. Attach Form(s) W-2");
  EXPECT_EQ(source.asked, "L7");
  EXPECT_EQ(library.shown.topics.size(), 2u);
  EXPECT_FALSE(library.shown.defaults);
  EXPECT_EQ(viewId, static_cast<int>(zafFieldHelpDialog::kViewId));
  // The view sits in its pane, 7 pixels in from the sides and 35 from the
  // top and bottom.
  EXPECT_EQ(pane.left, client.left + 7);
  EXPECT_EQ(pane.right, client.right - 7);
  EXPECT_EQ(pane.top, client.top + 35);
  EXPECT_EQ(pane.bottom, client.bottom - 35);
  EXPECT_EQ(responder.Log(), (std::vector<std::string>{"dialog 11205: action"}));
}

// With source.topics left empty the source reports 213, yet the run still returns 0.
TEST_F(FieldHelpTest, AFieldWithoutTopicsShowsTheDefaultList) {
  zafHelpLibrary::Install(&library);
  responder.AnswerWith(zafFieldHelpDialog::kTemplate, [](HWND dialog) { SendMessage(dialog, WM_COMMAND, IDOK, 0); });
  EXPECT_EQ(zafRunFieldHelp(&source), 0);
  EXPECT_TRUE(library.shown.defaults);
  EXPECT_TRUE(library.shown.topics.empty());
}

}  // namespace
