// The current field of a form window over Form 1040: activation through
// the form editor with a field editor that can refuse, the editing modes,
// the key table and the mouse.
#include "formviews/zweFormView.h"

#include <gtest/gtest.h>

#include "formviews/zweFieldEditor.h"
#include "formviews/zweFormEditor.h"
#include "tests/support/formview_fixture.h"

namespace formviewtest {
namespace {

// A field-image editor whose commit can be refused and whose drill action
// is counted.
class ScriptedEditor : public zweImageEditor {
 public:
  using zweImageEditor::zweImageEditor;
  int Commit(zbsStatus* status) override {
    *status = 0;
    ++commits;
    return refuse ? 0 : 1;
  }
  bool IsModified() override { return modified; }
  zbsStatus Activate() override {
    ++activations;
    return zbs::kOk;
  }
  bool refuse = false;
  bool modified = false;
  int commits = 0;
  int activations = 0;
};

// The blank editor, and one scripted editor for every other kind.
class ScriptedFactory : public zweFieldEditorFactory {
 public:
  zbsStatus CreateEditor(std::uint16_t kind, zweFieldEditorHost* formEditor, afxWnd* parent) override {
    if (kind == kZweBlankEditor) {
      blank = std::make_unique<zweBlankEditor>(formEditor);
      return blank->CreateEditorWindow(parent);
    }
    if (scripted) return zbs::kOk;
    scripted = std::make_unique<ScriptedEditor>(formEditor);
    return scripted->CreateEditorWindow(parent);
  }
  zbsStatus CreateTableHandler(zweFieldEditorHost*, afxWnd*) override { return zbs::kOk; }
  zbsStatus CreateDrillAction() override { return zbs::kOk; }
  zweFieldEditor* GetEditor(std::uint16_t kind) override {
    if (kind == kZweBlankEditor) return blank.get();
    return kind >= 2 && kind <= kZweEditorKinds ? scripted.get() : nullptr;
  }
  afxCmdTarget* GetTableHandler() override { return nullptr; }
  zweFieldDrill* GetDrillAction() override { return nullptr; }
  UINT GetFieldMenuId(zweFieldEditor*) override { return kZweFieldMenu; }
  std::unique_ptr<zweBlankEditor> blank;
  std::unique_ptr<ScriptedEditor> scripted;
};

class ScriptedView : public zweFormView {
 public:
  using zweFormView::zweFormView;
  std::unique_ptr<zweFieldEditorFactory> CreateEditorFactory() override {
    auto made = std::make_unique<ScriptedFactory>();
    factory = made.get();
    return made;
  }
  ScriptedEditor* Editor() const { return factory ? factory->scripted.get() : nullptr; }
  ScriptedFactory* factory = nullptr;
};

// Field numbers of Form 1040 on the first line of its page: the first
// name, the last name and the social security number, in that order.
constexpr std::uint16_t kFirstName = 95, kLastName = 96, kSsn = 3;

class FormViewTest : public FormWindowTest {
 protected:
  ScriptedView* OpenScripted(const RECT& place = RECT{0, 0, 700, 500}) {
    auto* view = new ScriptedView(document, form, zwePageViewSettings());
    auto* frame = new zweFormChildFrame(view);
    EXPECT_TRUE(frame->CreateFrameWindow(mdi, "form", WS_CHILD | WS_OVERLAPPEDWINDOW, place, nullptr));
    view->SetHostWindow(frame);
    frame->MoveWindow(place, true);
    frame->ActivateFrame(SW_SHOW);
    Pump();
    return view;
  }
  static std::pair<std::uint16_t, std::uint16_t> Current(zweFormView* view) {
    std::uint16_t f = 0, r = 0;
    view->GetCurrentField(&f, &r);
    return {f, r};
  }
  static std::pair<std::uint16_t, std::uint16_t> Recorded(ztfForm* f) {
    std::uint16_t field = 0, row = 0;
    if (f->GetCurrentField(&field, &row) != 0) return {0xFFFF, 0xFFFF};
    return {field, row};
  }
  // The middle of a field in client coordinates.
  static POINT Middle(zweFormView* view, std::uint16_t field) {
    RECT r{};
    EXPECT_EQ(view->GetFieldRect(&r, field, 0), 0);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  void Click(zweFormView* view, POINT at) {
    POINT screen = at;
    ::ClientToScreen(view->m_hWnd, &screen);
    wcInjectMouse(WM_LBUTTONDOWN, screen);
    wcInjectMouse(WM_LBUTTONUP, screen);
  }
};

TEST_F(FormViewTest, TheFirstSizeOpensTheFirstFieldAndRecordsIt) {
  ScriptedView* view = OpenScripted();
  ASSERT_NE(view->GetFormEditor(), nullptr);
  EXPECT_EQ(Current(view), std::make_pair(kFirstName, std::uint16_t{0}));
  EXPECT_EQ(Recorded(form), std::make_pair(kFirstName, std::uint16_t{0}));
  EXPECT_TRUE(view->Editor()->IsVisible());
  EXPECT_EQ(::GetFocus(), view->Editor()->GetWindow()->m_hWnd);
}

TEST_F(FormViewTest, ActivationReopensRefusesAndRecordsByMode) {
  ScriptedView* view = OpenScripted();
  zweFormEditor* editor = view->GetFormEditor();
  ScriptedEditor* scripted = view->Editor();
  zbsStatus status = 0;

  // The open position again: no commit, no re-binding.
  EXPECT_EQ(editor->ActivateField(&status, kFirstName, 0, false, true), 1);
  EXPECT_EQ(scripted->commits, 0);
  // Reopening discards without committing.
  EXPECT_EQ(editor->ActivateField(&status, kFirstName, 0, true, true), 1);
  EXPECT_EQ(scripted->commits, 0);
  // A refused commit keeps the old field open.
  scripted->refuse = true;
  EXPECT_EQ(editor->ActivateField(&status, kLastName, 0, false, true), 0);
  EXPECT_EQ(status, 0);
  std::uint16_t f = 0, r = 0;
  editor->GetCurrentPosition(&f, &r);
  EXPECT_EQ(f, kFirstName);
  EXPECT_TRUE(scripted->IsVisible());
  scripted->refuse = false;

  struct Case {
    int mode;
    std::uint16_t kind;
    std::pair<std::uint16_t, std::uint16_t> recorded;
  } cases[] = {{0, kZweBlankEditor, {0, 0}}, {1, kZweImageEditor, {kSsn, 0}}, {2, 0, {kSsn, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    ASSERT_EQ(view->SetEditingMode(c.mode), 0);
    EXPECT_EQ(editor->ActivateField(&status, kSsn, 0, false, true), 1);
    EXPECT_EQ(status, 0);
    if (c.kind) {
      EXPECT_EQ(editor->GetOpenKind(), c.kind);
    } else {
      EXPECT_GE(editor->GetOpenKind(), kZweTextEditor) << "editing picks the field's own kind";
    }
    EXPECT_EQ(Recorded(form), c.recorded);
    EXPECT_EQ(editor->ActivateField(&status, kLastName, 0, false, true), 1);
  }
  // Field 0 closes the editor and records no field.
  EXPECT_EQ(editor->ActivateField(&status, 0, 0, false, true), 1);
  EXPECT_EQ(editor->GetOpenEditor(), nullptr);
  EXPECT_EQ(Recorded(form), std::make_pair(std::uint16_t{0}, std::uint16_t{0}));
}

TEST_F(FormViewTest, KeysMoveTheCurrentFieldInEntryOrderAndByPlace) {
  ScriptedView* view = OpenScripted();
  auto press = [&](UINT key, bool shift = false, bool ctrl = false) {
    if (shift) wcInjectKey(VK_SHIFT, true);
    if (ctrl) wcInjectKey(VK_CONTROL, true);
    Pump();
    const int handled = view->OnFieldKey(key);
    if (ctrl) wcInjectKey(VK_CONTROL, false);
    if (shift) wcInjectKey(VK_SHIFT, false);
    Pump();
    return handled;
  };
  EXPECT_EQ(press(VK_TAB), 1);
  EXPECT_EQ(Current(view).first, kLastName);
  EXPECT_EQ(press(VK_RETURN), 1);
  EXPECT_EQ(Current(view).first, kSsn);
  EXPECT_EQ(press(VK_TAB, true), 1);
  EXPECT_EQ(Current(view).first, kLastName);
  EXPECT_EQ(press(VK_TAB, false, true), 0) << "Ctrl+Tab is not the view's";
  EXPECT_EQ(Current(view).first, kLastName);

  // Ctrl+End and Ctrl+Home: the last and first elements; Shift+Tab from the
  // first wraps to the last.
  EXPECT_EQ(press(VK_END, false, true), 1);
  const auto last = Current(view);
  EXPECT_NE(last.first, kLastName);
  EXPECT_EQ(press(VK_HOME, false, true), 1);
  EXPECT_EQ(Current(view).first, kFirstName);
  EXPECT_EQ(press(VK_TAB, true), 1);
  EXPECT_EQ(Current(view), last);
  EXPECT_EQ(press(VK_HOME), 0) << "Home without Ctrl belongs to the field";

  // Down and Up move to a field below and back above.
  ASSERT_EQ(view->SelectFieldAt(kLastName, 0, true, false), 0);
  RECT from{}, to{};
  ASSERT_EQ(view->GetFieldRect(&from, kLastName, 0), 0);
  EXPECT_EQ(press(VK_DOWN), 1);
  const auto below = Current(view);
  ASSERT_NE(below.first, kLastName);
  ASSERT_EQ(view->GetFieldRect(&to, below.first, below.second), 0);
  EXPECT_GE(to.top, from.bottom);
  EXPECT_EQ(press(VK_RIGHT), 1);
  const auto right = Current(view);
  RECT beside{};
  ASSERT_EQ(view->GetFieldRect(&beside, right.first, right.second), 0);
  if (right != below) {
    EXPECT_GE(beside.left, to.right);
  }
  // While the open editor holds typed text, Left and Right are the field's.
  view->Editor()->modified = true;
  EXPECT_EQ(press(VK_LEFT), 0);
  EXPECT_EQ(Current(view), right);
  // A refused commit keeps the field and leaves the key unhandled.
  view->Editor()->refuse = true;
  EXPECT_EQ(press(VK_TAB), 0);
  EXPECT_EQ(Current(view), right);
}

TEST_F(FormViewTest, ShiftTabOnTheFirstFieldOfAPaneHandsTheFocusBackToItsDialog) {
  // The host answers that it takes the focus when Tab runs off the form.
  struct Host : afxWnd {
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
      if (message == kZweMsgLeaveForm) {
        backwards = static_cast<int>(wParam);
        return taking;
      }
      return afxWnd::WindowProc(message, wParam, lParam);
    }
    LRESULT taking = 1;
    int backwards = -1;
  };
  auto* host = new Host;
  ASSERT_TRUE(host->CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, RECT{0, 0, 700, 500}, nullptr, 0));
  auto* pane = new ScriptedView(document, form, zwePageViewSettings());
  pane->SetHostedInDialog(true);
  ASSERT_TRUE(pane->CreateAsChild(host, nullptr, 0, RECT{0, 0, 680, 480}, 1, nullptr));
  Pump();
  ASSERT_NE(pane->GetFormEditor(), nullptr);
  EXPECT_EQ(Current(pane).first, 0) << "a pane in a dialog starts without a current field";
  ASSERT_EQ(pane->SelectFieldAt(kFirstName, 0, true, false), 0);
  wcInjectKey(VK_SHIFT, true);
  Pump();
  EXPECT_EQ(pane->OnFieldKey(VK_TAB), 0) << "the dialog moves the focus on";
  EXPECT_EQ(host->backwards, 1);
  EXPECT_EQ(Current(pane).first, 0);
  // A host that does not take it: the search wraps to the last field.
  ASSERT_EQ(pane->SelectFieldAt(kFirstName, 0, true, false), 0);
  host->taking = 0;
  EXPECT_EQ(pane->OnFieldKey(VK_TAB), 1);
  EXPECT_NE(Current(pane).first, 0);
  EXPECT_NE(Current(pane).first, kFirstName);
  wcInjectKey(VK_SHIFT, false);
  Pump();
  host->DestroyWindow();
  delete host;
}

TEST_F(FormViewTest, ClicksKeepTheFieldOnAMissAndASecondClickIsADoubleClick) {
  ScriptedView* view = OpenScripted();
  const POINT name = Middle(view, kLastName), ssn = Middle(view, kSsn);

  // Press on one field and release on another: the current field stays.
  POINT screenName = name, screenSsn = ssn;
  ::ClientToScreen(view->m_hWnd, &screenName);
  ::ClientToScreen(view->m_hWnd, &screenSsn);
  wcInjectMouse(WM_LBUTTONDOWN, screenName);
  wcInjectMouse(WM_MOUSEMOVE, screenSsn);
  wcInjectMouse(WM_LBUTTONUP, screenSsn);
  Pump();
  EXPECT_EQ(Current(view).first, kFirstName);
  EXPECT_EQ(::GetCapture(), nullptr);

  // A click makes the field current; a second click on its open editor
  // within the double-click time is a double click.
  clock.Advance(1000);
  Click(view, name);
  Pump();
  EXPECT_EQ(Current(view).first, kLastName);
  clock.Advance(100);
  Click(view, name);
  Pump();
  EXPECT_EQ(view->Editor()->activations, 1);

  // A click on another window between the two is not lost.
  struct Counter : afxWnd {
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
      if (message == WM_LBUTTONDOWN) ++downs;
      return afxWnd::WindowProc(message, wParam, lParam);
    }
    int downs = 0;
  };
  auto* other = new Counter;
  ASSERT_TRUE(other->CreateEx(0, nullptr, "other", WS_POPUP | WS_VISIBLE, RECT{820, 20, 880, 80}, nullptr, 0));
  clock.Advance(1000);
  POINT screen = name;
  ::ClientToScreen(view->m_hWnd, &screen);
  wcInjectMouse(WM_LBUTTONDOWN, screen);
  wcInjectMouse(WM_LBUTTONUP, screen);
  wcInjectMouse(WM_LBUTTONDOWN, POINT{830, 30});
  wcInjectMouse(WM_LBUTTONUP, POINT{830, 30});
  Pump();
  EXPECT_EQ(other->downs, 1);
  EXPECT_EQ(view->Editor()->activations, 1) << "a click elsewhere ends the wait for a second click";
  other->DestroyWindow();
  delete other;
}

}  // namespace
}  // namespace formviewtest
