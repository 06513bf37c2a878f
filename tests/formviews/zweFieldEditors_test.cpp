// The list, display, button and check-box field editors on a form window of
// a small form: the editor each field gets by its place and value, choices
// loaded with their selection and shown by their descriptions, prefix
// typing on the program clock, the drop-down's size at the screen's and the
// window's edges, the override question of calculated choices, displays
// refreshed in place after a calculation, and check boxes, rows of choice
// boxes and buttons used from the keyboard and the mouse.
#include <gtest/gtest.h>

#include <cstdlib>

#include <string>
#include <vector>

#include "formviews/zweDisplayEditors.h"
#include "formviews/zweFormEditor.h"
#include "formviews/zweListFieldEditor.h"
#include "formviews/zweOverride.h"
#include "formviews/zwePageView.h"
#include "formviews/zweTableScrollHost.h"
#include "formviews/zweTextFieldEditor.h"
#include "platform/winctl/winctl.h"
#include "returnmodel/model/ztfField.h"
#include "shell/framework/zafMessageBox.h"
#include "tests/support/formview_fixture.h"
#include "tests/support/golden.h"

namespace formviewtest {
namespace {

// The fields of the form, in the order of its field directory.
constexpr std::uint16_t kState = 1, kAnswer = 2, kAmount = 3, kTotal = 4, kCheck = 5, kFar = 6, kFund = 7, kColumn = 8;

std::vector<std::uint16_t> g_tips;
void RecordTip(HWND, std::uint16_t id) { g_tips.push_back(id); }

class FieldEditorTest : public FormWindowTest {
 protected:
  const char* LibraryFolder() const override { return FIELD_EDITORS_LIBRARY; }
  void SetUp() override {
    FormWindowTest::SetUp();
    g_tips.clear();
    zweSetFieldTipHook(RecordTip);
    ScriptQuestions();
  }
  void TearDown() override {
    zweSetFieldTipHook(nullptr);
    FormWindowTest::TearDown();
  }

  // Makes the field current with the focus; the editor of its kind.
  zweFieldEditor* Activate(zweFormView* view, std::uint16_t field, std::uint16_t kind) {
    zbsStatus status = 0;
    EXPECT_EQ(view->GetFormEditor()->ActivateField(&status, field, 0, false, true), 1) << status;
    Pump();
    EXPECT_EQ(view->GetFormEditor()->GetOpenKind(), kind);
    return view->GetFormEditor()->GetOpenEditor();
  }
  zweListFieldEditor* ActivateList(zweFormView* view, std::uint16_t field) {
    return static_cast<zweListFieldEditor*>(Activate(view, field, kZweListEditor));
  }
  static std::string Selected(zweFieldList* list) {
    const int index = list->GetCurSel();
    if (index < 0) return "";
    char text[128] = {};
    list->SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
    return text;
  }
  std::string Text(std::uint16_t field) {
    zbsStatus status = 0;
    EXPECT_EQ(form->Lock(), 0);
    std::string text;
    if (ztfField* entry = form->GetField(&status, field, 0, true); entry && entry->HasValue()) {
      zbsString formatted;
      EXPECT_EQ(entry->FormatText(form, formatted, 1), 0);
      text = formatted.GetText();
    }
    (void)form->Unlock();
    return text;
  }
  std::uint16_t Flags(std::uint16_t field) {
    zbsStatus status = 0;
    EXPECT_EQ(form->Lock(), 0);
    ztfField* entry = form->GetField(&status, field, 0, true);
    const std::uint16_t flags = entry ? entry->GetFlags() : 0;
    (void)form->Unlock();
    return flags;
  }
  // A value the calculation gave the field.
  void Calculated(std::uint16_t field, const char* text) {
    ASSERT_EQ(form->StoreValue(field, text), 0);
    ASSERT_EQ(form->SetEntryFlags(field, 0, ztfFieldFlag::kCalculated, 0, ztfFieldFlag::kCalculated, 0, nullptr), 0);
  }
  void Type(HWND window, const char* text) {
    for (const char* c = text; *c; ++c) ::SendMessage(window, WM_CHAR, static_cast<WPARAM>(*c), 0);
  }
  // The override question is answered with the button given (Yes is the
  // box's first button, No its second) and counted.
  void AnswerOverride(int button) { answer = button; }
  void ScriptQuestions() {
    responder.SetStrict(true);
    responder.AnswerWith(kMessageBoxTemplate, [this](HWND box) {
      questions.push_back(GetWindowTextString(GetDlgItem(box, kMessageBoxText)));
      const int id = kMessageBoxFirstButton + (answer == IDYES ? 0 : 1);
      PostMessage(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, id)));
    });
  }
  int answer = IDNO;
  std::vector<std::string> questions;
};

// The editor of a field follows what its place shows: a field drawn as a
// check box or as a row of choice boxes is edited in its boxes, with a
// choice list or without; one drawn as text is chosen from its list, typed
// into or, calculated, displayed.
TEST_F(FieldEditorTest, EachFieldOpensTheEditorOfWhatItsPlaceShows) {
  Calculated(kTotal, "100");
  zweFormView* view = Open(form);
  const struct {
    std::uint16_t field;
    std::uint16_t kind;
    std::uint16_t boxes;  // of the check-box editor
  } cases[] = {{kState, kZweListEditor, 0},  {kAnswer, kZweListEditor, 0},  {kFar, kZweListEditor, 0},
               {kAmount, kZweTextEditor, 0}, {kTotal, kZweValueDisplay, 0}, {kCheck, kZweCheckBox, 1},
               {kFund, kZweCheckBox, 2},     {kColumn, kZweCheckBox, 3}};
  for (const auto& c : cases) {
    zbsStatus status = 0;
    ASSERT_EQ(view->GetFormEditor()->ActivateField(&status, c.field, 0, false, true), 1) << c.field;
    EXPECT_EQ(view->GetFormEditor()->GetOpenKind(), c.kind) << "field " << c.field;
    if (c.kind == kZweCheckBox) {
      EXPECT_EQ(static_cast<zweCheckBoxEditor*>(view->GetFormEditor()->GetOpenEditor())->GetBoxes(), c.boxes)
          << "field " << c.field;
    }
  }
}

// A yes/no answer drawn as two boxes: a click on a box checks it (the
// first click on the field, which makes it current, as well), a click on
// the box checked empties it; Space moves the mark from box to box and on
// to none, a box's digit checks it. A column of boxes is cut from top to
// bottom.
TEST_F(FieldEditorTest, ChoiceBoxesTakeAClickOnABoxSpaceAndTheirDigits) {
  zweFormView* view = Open(form);
  auto* editor = static_cast<zweCheckBoxEditor*>(Activate(view, kFund, kZweCheckBox));
  ASSERT_NE(editor, nullptr);
  HWND window = editor->GetWindow()->GetSafeHwnd();
  RECT client;
  ::GetClientRect(window, &client);
  const int inset = static_cast<zweFieldDisplay*>(editor->GetWindow())->GetInset();
  const int width = client.right - 2 * inset, middle = client.bottom / 2;
  const POINT yes{inset + width / 4, middle}, no{inset + 3 * width / 4, middle};
  EXPECT_EQ(editor->BoxAt(yes), 1);
  EXPECT_EQ(editor->BoxAt(no), 2);

  // The first click on the field, while another one is current.
  RECT place{};
  ASSERT_EQ(editor->GetFieldRect(&place), 0);
  Activate(view, kAmount, kZweTextEditor);
  wcInjectClick(view->GetSafeHwnd(),
                POINT{place.left + 3 * (place.right - place.left) / 4, (place.top + place.bottom) / 2});
  Pump();
  EXPECT_EQ(view->GetFormEditor()->GetOpenEditor(), editor);
  EXPECT_EQ(Text(kFund), "2") << "a click on No";
  // Clicks a second apart: none is the second of a double click.
  clock.Advance(1000);
  wcInjectClick(window, yes);
  Pump();
  EXPECT_EQ(Text(kFund), "1") << "a click on Yes";
  EXPECT_EQ(editor->GetChosen(), 1);
  clock.Advance(1000);
  wcInjectClick(window, yes);
  Pump();
  EXPECT_EQ(Text(kFund), "") << "a click on the box checked";

  const struct {
    const char* typed;
    const char* value;
  } keys[] = {{" ", "1"}, {" ", "2"}, {" ", ""}, {"2", "2"}, {"1", "1"}, {"3", "1"}, {"x", "1"}};
  for (const auto& k : keys) {
    Type(window, k.typed);
    EXPECT_EQ(Text(kFund), k.value) << "after " << k.typed;
  }
  EXPECT_TRUE(g_tips.empty());

  auto* column = static_cast<zweCheckBoxEditor*>(Activate(view, kColumn, kZweCheckBox));
  ASSERT_NE(column, nullptr);
  ::GetClientRect(column->GetWindow()->GetSafeHwnd(), &client);
  clock.Advance(1000);
  wcInjectClick(column->GetWindow()->GetSafeHwnd(), POINT{client.right / 2, client.bottom - inset - 2});
  Pump();
  EXPECT_EQ(Text(kColumn), "3") << "the bottom box";
}

TEST_F(FieldEditorTest, ChoicesLoadWithTheStoredValueSelected) {
  ASSERT_EQ(form->StoreValue(kFar, "2"), 0);
  zweFormView* view = Open(form);
  struct Case {
    std::uint16_t field;
    const char* selected;  // "" for none
    int initial;
  };
  // An empty state selects the choice with the empty key; an empty answer
  // has no such choice and selects nothing. The closed list shows the
  // description chosen, not the key stored.
  for (const Case& c : {Case{kState, "(none)", 0}, Case{kAnswer, "", -1},
                        Case{kFar, "The second of two rather long descriptions", 1}}) {
    zweListFieldEditor* editor = ActivateList(view, c.field);
    ASSERT_NE(editor, nullptr);
    zweFieldList* list = editor->GetList();
    EXPECT_EQ(Selected(list), c.selected) << c.field;
    EXPECT_EQ(list->GetShownText(list->GetCurSel()), c.selected) << c.field;
    EXPECT_EQ(list->GetInitialSelection(), c.initial) << c.field;
    EXPECT_EQ(::GetFocus(), list->GetSafeHwnd());
  }
  // A value that no choice has shows as it is stored.
  ASSERT_EQ(form->StoreValue(kAnswer, "Q"), 0);
  zweFieldList* answer = ActivateList(view, kAnswer)->GetList();
  EXPECT_EQ(answer->GetCurSel(), -1);
  EXPECT_EQ(answer->GetShownText(-1), "Q");
  EXPECT_EQ(ActivateList(view, kState)->GetList()->GetCount(), 33);

  // A recalculation that changes the value selects its choice in place.
  zweListFieldEditor* editor = ActivateList(view, kAnswer);
  Calculated(kAnswer, "NO");
  ::SendMessage(view->GetSafeHwnd(), kZweMsgFormCalculated, 0, reinterpret_cast<LPARAM>(form));
  EXPECT_EQ(view->GetFormEditor()->GetOpenEditor(), editor);
  EXPECT_EQ(Selected(editor->GetList()), "No");
  EXPECT_EQ(::GetFocus(), editor->GetList()->GetSafeHwnd());
}

TEST_F(FieldEditorTest, TypedCharactersSelectByPrefixWithinASecond) {
  zweFormView* view = Open(form);
  zweListFieldEditor* editor = ActivateList(view, kAnswer);
  HWND list = editor->GetList()->GetSafeHwnd();
  Type(list, "N");
  EXPECT_EQ(Selected(editor->GetList()), "Neither");
  clock.Advance(999);
  Type(list, "o");
  EXPECT_EQ(Selected(editor->GetList()), "No") << "N then o within a second: the prefix No";
  clock.Advance(1000);
  Type(list, "Y");
  EXPECT_EQ(Selected(editor->GetList()), "Yes") << "a pause starts a new prefix";
  EXPECT_EQ(editor->GetList()->GetPrefix(), "Y");
  clock.Advance(1000);
  Type(list, "o");
  EXPECT_EQ(Selected(editor->GetList()), "Yes") << "o alone matches nothing";

  // The field accepts entry: the typed choice is stored when it is left.
  EXPECT_EQ(Text(kAnswer), "");
  Activate(view, kAmount, kZweTextEditor);
  EXPECT_EQ(Text(kAnswer), "Y");
}

// A choice's box lies inside its field at every zoom: as wide as the field
// (grown to the right it covered the labels beside it, as "Single" beside
// the filing-status boxes) and taller only by what its line needs, evenly.
TEST_F(FieldEditorTest, AChoiceBoxLiesInsideItsField) {
  zweFormView* view = Open(form);
  for (const std::uint16_t zoom : {60, 100, 200}) {
    view->SetZoom(zoom, true);
    Pump();
    for (const std::uint16_t field : {kState, kAnswer, kFar}) {
      zweListFieldEditor* editor = ActivateList(view, field);
      ASSERT_NE(editor, nullptr) << field;
      RECT box{}, place{};
      ASSERT_EQ(editor->GetFieldRect(&place), 0);
      ::GetWindowRect(editor->GetWindow()->GetSafeHwnd(), &box);
      ::MapWindowPoints(nullptr, view->m_hWnd, reinterpret_cast<POINT*>(&box), 2);
      EXPECT_EQ(box.left, place.left) << "field " << field << " at " << zoom << "%";
      EXPECT_EQ(box.right, place.right) << "field " << field << " at " << zoom << "%";
      const int above = place.top - box.top, below = box.bottom - place.bottom;
      if (above > 0 || below > 0) {
        EXPECT_LE(std::abs(above - below), 1) << "field " << field << " at " << zoom << "%: grown unevenly";
      } else {
        EXPECT_EQ(box.top, place.top) << "field " << field << " at " << zoom << "%";
        EXPECT_LE(box.bottom, place.bottom) << "field " << field << " at " << zoom << "%";
      }
    }
  }
}

TEST_F(FieldEditorTest, DropDownShortensToWholeItemsNearTheScreenBottom) {
  // The form window's top lies near the bottom of a small screen.
  const int screenWidth = ::GetSystemMetrics(SM_CXSCREEN), screenHeight = ::GetSystemMetrics(SM_CYSCREEN);
  struct ScreenBack {
    int w, h;
    ~ScreenBack() { wcSetScreenSize(w, h); }
  } back{screenWidth, screenHeight};
  wcSetScreenSize(800, 420);
  zweFormView* view = Open(form, RECT{0, 300, 640, 420});
  zweListFieldEditor* editor = ActivateList(view, kState);
  zweFieldList* list = editor->GetList();
  RECT container;
  ::GetWindowRect(editor->GetWindow()->GetSafeHwnd(), &container);
  list->SendMessage(CB_SHOWDROPDOWN, 1);
  Pump();
  RECT dropped;
  ASSERT_EQ(list->SendMessage(CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped)), CB_OKAY);
  const int height = dropped.bottom - dropped.top;
  const int itemHeight = list->GetItemHeight();
  const int full = 33 * itemHeight + 1 + (container.bottom - container.top) + 2;
  const int room = std::max(static_cast<int>(420 - container.bottom), static_cast<int>(container.bottom));
  EXPECT_LT(height, room);
  EXPECT_GE(height + itemHeight, room) << "only as many items as needed are taken away";
  EXPECT_EQ((full - height) % itemHeight, 0) << "the list keeps whole items";
  HWND popup = ::GetCapture();
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(::GetWindowLongPtr(popup, GWL_STYLE) & WS_VSCROLL) << "the shortened list scrolls";
  RECT shown;
  ::GetWindowRect(popup, &shown);
  EXPECT_GE(shown.top, 0);
  EXPECT_LE(shown.bottom, 420) << "the list opens above the field when there is no room below";
  list->SendMessage(CB_SHOWDROPDOWN, 0);
  Pump();
  RECT after;
  ::GetWindowRect(editor->GetWindow()->GetSafeHwnd(), &after);
  EXPECT_EQ(after.left, container.left);
  EXPECT_EQ(after.right, container.right);
}

TEST_F(FieldEditorTest, DropDownGrowsLeftwardsAtTheWindowsRightEdge) {
  zweFormView* view = Open(form, RECT{0, 0, 470, 300});
  zweListFieldEditor* editor = ActivateList(view, kFar);
  HWND container = editor->GetWindow()->GetSafeHwnd();
  RECT before;
  ::GetWindowRect(container, &before);
  editor->GetList()->SendMessage(CB_SHOWDROPDOWN, 1);
  Pump();
  RECT wide;
  ::GetWindowRect(container, &wide);
  EXPECT_EQ(wide.right, before.right) << "the right edge stays";
  EXPECT_LT(wide.left, before.left);
  HWND popup = ::GetCapture();
  ASSERT_NE(popup, nullptr);
  RECT shown;
  ::GetWindowRect(popup, &shown);
  EXPECT_EQ(shown.right - shown.left, wide.right - wide.left) << "the list is as wide as its widest choice";

  // The open drop-down over the form, as the screen shows it.
  HWND child = ::GetParent(view->GetSafeHwnd());
  HBITMAP picture = wxCaptureWindow(child);
  HBITMAP list = wxCaptureWindow(popup);
  RECT frame;
  ::GetWindowRect(child, &frame);
  HDC into = ::CreateCompatibleDC(nullptr);
  HDC from = ::CreateCompatibleDC(nullptr);
  HGDIOBJ oldInto = ::SelectObject(into, picture);
  HGDIOBJ oldFrom = ::SelectObject(from, list);
  ::BitBlt(into, shown.left - frame.left, shown.top - frame.top, shown.right - shown.left, shown.bottom - shown.top,
           from, 0, 0, SRCCOPY);
  ::SelectObject(into, oldInto);
  ::SelectObject(from, oldFrom);
  ::DeleteDC(into);
  ::DeleteDC(from);
  EXPECT_TRUE(wgSaveBitmapPng(picture, CALVARIN_BUILD_DIR "/formviews_dropped_list.png"));
  testsupport::ExpectGolden(picture, std::string(CALVARIN_TEST_DATA) + "/formviews/dropped_list.pgm");
  ::DeleteObject(picture);
  ::DeleteObject(list);

  editor->GetList()->SendMessage(CB_SHOWDROPDOWN, 0);
  Pump();
  RECT closed;
  ::GetWindowRect(container, &closed);
  EXPECT_EQ(closed.left, before.left);
  EXPECT_EQ(closed.right, before.right);
}

TEST_F(FieldEditorTest, CalculatedChoiceAsksBeforeAnOverrideOnlyWhenConfirmedOrDeleted) {
  Calculated(kAnswer, "Y");
  zweFormView* view = Open(form);
  zweListFieldEditor* editor = ActivateList(view, kAnswer);
  HWND list = editor->GetList()->GetSafeHwnd();
  ASSERT_EQ(Selected(editor->GetList()), "Yes");

  // Typed and left: nothing asked, nothing stored (an unexpected box fails
  // the test).
  Type(list, "N");
  EXPECT_EQ(Selected(editor->GetList()), "Neither");
  Activate(view, kAmount, kZweTextEditor);
  EXPECT_EQ(Text(kAnswer), "Y");
  EXPECT_TRUE(questions.empty());

  // Confirmed in the list and refused: the value and the selection stay.
  editor = ActivateList(view, kAnswer);
  AnswerOverride(IDNO);
  wcInjectKeyStroke(VK_F4);
  wcInjectKeyStroke(VK_UP);
  wcInjectKeyStroke(VK_RETURN);
  Pump();
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0], "This field is currently\ncalculated.  Override it?");
  EXPECT_EQ(Text(kAnswer), "Y");
  editor = ActivateList(view, kAnswer);
  EXPECT_EQ(Selected(editor->GetList()), "Yes");

  // Confirmed and accepted: stored as an override.
  AnswerOverride(IDYES);
  wcInjectKeyStroke(VK_F4);
  wcInjectKeyStroke(VK_UP);
  wcInjectKeyStroke(VK_RETURN);
  Pump();
  EXPECT_EQ(questions.size(), 2u);
  EXPECT_EQ(Text(kAnswer), "NO");
  EXPECT_TRUE(Flags(kAnswer) & ztfFieldFlag::kOverridden);
}

TEST_F(FieldEditorTest, DeleteOnACalculatedChoiceAsksFirst) {
  Calculated(kAnswer, "Y");
  zweFormView* view = Open(form);
  zweListFieldEditor* editor = ActivateList(view, kAnswer);
  HWND list = editor->GetList()->GetSafeHwnd();
  AnswerOverride(IDNO);
  ::SendMessage(list, WM_KEYDOWN, VK_DELETE, 0);
  EXPECT_EQ(questions.size(), 1u);
  EXPECT_EQ(Text(kAnswer), "Y");
  AnswerOverride(IDYES);
  ::SendMessage(list, WM_KEYDOWN, VK_DELETE, 0);
  EXPECT_EQ(questions.size(), 2u);
  EXPECT_EQ(Text(kAnswer), "");
  EXPECT_EQ(editor->GetList()->GetCurSel(), -1);
}

TEST_F(FieldEditorTest, DisplayRefreshesInPlaceAfterACalculation) {
  Calculated(kTotal, "100");
  zweFormView* view = Open(form);
  zweFieldEditor* editor = Activate(view, kTotal, kZweValueDisplay);
  ASSERT_NE(editor, nullptr);
  HWND display = editor->GetWindow()->GetSafeHwnd();
  EXPECT_EQ(GetWindowTextString(display), "100");
  EXPECT_EQ(::GetFocus(), display);
  Calculated(kTotal, "250");
  ::SendMessage(view->GetSafeHwnd(), kZweMsgFormCalculated, 0, reinterpret_cast<LPARAM>(form));
  Pump();
  EXPECT_EQ(view->GetFormEditor()->GetOpenEditor(), editor);
  EXPECT_EQ(GetWindowTextString(display), "250");
  EXPECT_EQ(::GetFocus(), display) << "the focus stays on the display";

  // Typing on a calculated value shows the override tip and changes nothing.
  Type(display, "7");
  EXPECT_EQ(g_tips, (std::vector<std::uint16_t>{kZweIdsOverrideTip}));
  EXPECT_EQ(Text(kTotal), "250");
  EXPECT_EQ(static_cast<zweDisplayEditorBase*>(editor)->GetShownButton(), zweSideButtonKind::kNone);

  // A total of supporting details: typing opens the details, and the
  // display shows the "I" button beside it.
  ASSERT_EQ(form->SetEntryFlags(kTotal, 0, ztfFieldFlag::kSupportingDetails, 0, ztfFieldFlag::kSupportingDetails, 0,
                                nullptr),
            0);
  ::SendMessage(view->GetSafeHwnd(), kZweMsgFormCalculated, 0, reinterpret_cast<LPARAM>(form));
  Type(display, "7");
  MSG posted{};
  ASSERT_TRUE(::PeekMessage(&posted, mdi->GetSafeHwnd(), WM_COMMAND, WM_COMMAND, PM_REMOVE));
  EXPECT_EQ(posted.wParam, kZweCmdSupportingDetails);
  EXPECT_EQ(g_tips.size(), 1u);
  zbsStatus status = 0;
  ASSERT_EQ(view->GetFormEditor()->ActivateField(&status, kTotal, 0, true, true), 1);
  EXPECT_EQ(static_cast<zweDisplayEditorBase*>(editor)->GetShownButton(), zweSideButtonKind::kDetails);
}

// Boxes open on a field follow a calculation that changes its value in
// place: the box the new value stands for shows checked, the editor and the
// focus stay.
TEST_F(FieldEditorTest, ChoiceBoxesFollowACalculationInPlace) {
  zweFormView* view = Open(form);
  auto* editor = static_cast<zweCheckBoxEditor*>(Activate(view, kFund, kZweCheckBox));
  ASSERT_NE(editor, nullptr);
  HWND window = editor->GetWindow()->GetSafeHwnd();
  EXPECT_EQ(editor->GetChosen(), 0);
  for (const char* value : {"2", "1"}) {
    Calculated(kFund, value);
    ::SendMessage(view->GetSafeHwnd(), kZweMsgFormCalculated, 0, reinterpret_cast<LPARAM>(form));
    Pump();
    EXPECT_EQ(view->GetFormEditor()->GetOpenEditor(), editor) << value;
    EXPECT_EQ(editor->GetChosen(), value[0] - '0') << value;
    EXPECT_EQ(GetWindowTextString(window), value);
    EXPECT_EQ(::GetFocus(), window) << value;
  }
}

// An edit box opened on a field before the calculation reached it becomes
// the value display once the field is calculated, and the display draws
// the value (a box typed into keeps its text); the display's picture
// has the value's ink inside its frame.
TEST_F(FieldEditorTest, AnEditBoxOpenedBeforeTheCalculationBecomesTheDisplayOfTheValue) {
  zweFormView* view = Open(form);
  zweFieldEditor* typed = Activate(view, kAmount, kZweTextEditor);
  ASSERT_NE(typed, nullptr);
  Type(typed->GetWindow()->GetSafeHwnd(), "12");
  ::SendMessage(view->GetSafeHwnd(), kZweMsgFormCalculated, 0, reinterpret_cast<LPARAM>(form));
  Pump();
  EXPECT_EQ(view->GetFormEditor()->GetOpenKind(), kZweTextEditor);
  EXPECT_EQ(GetWindowTextString(typed->GetWindow()->GetSafeHwnd()), "12") << "the typing stays";

  (void)Activate(view, kTotal, kZweTextEditor);
  Calculated(kTotal, "250");
  ::SendMessage(view->GetSafeHwnd(), kZweMsgFormCalculated, 0, reinterpret_cast<LPARAM>(form));
  Pump();
  ASSERT_EQ(view->GetFormEditor()->GetOpenKind(), kZweValueDisplay);
  HWND display = view->GetFormEditor()->GetOpenEditor()->GetWindow()->GetSafeHwnd();
  EXPECT_EQ(GetWindowTextString(display), "250");
  HBITMAP shot = wxCaptureWindow(display);
  ASSERT_NE(shot, nullptr);
  int w = 0, h = 0;
  bool mono = false;
  const std::uint32_t* px = wgBitmapPixels(shot, &w, &h, &mono);
  const int inset = 3 * ::GetSystemMetrics(SM_CXBORDER);
  int ink = 0;
  for (int y = inset; y < h - inset; ++y)
    for (int x = inset; x < w - inset; ++x) ink += (px[static_cast<std::size_t>(y) * w + x] & 0xFFFFFF) != 0xFFFFFF;
  ::DeleteObject(shot);
  EXPECT_GT(ink, 10) << "the display shows its value";
}

TEST_F(FieldEditorTest, OverrideReopensACalculatedDisplayAsAnEditBox) {
  Calculated(kTotal, "100");
  zweFormView* view = Open(form);
  zweFieldEditor* editor = Activate(view, kTotal, kZweValueDisplay);
  ASSERT_TRUE(editor->IsOverridable());
  EXPECT_TRUE(view->GetFormEditor()->OnCmdMsg(kZweCmdOverride, CN_COMMAND, nullptr, nullptr));
  Pump();
  EXPECT_EQ(view->GetFormEditor()->GetOpenKind(), kZweTextEditor);
  EXPECT_TRUE(Flags(kTotal) & ztfFieldFlag::kOverridden);
  EXPECT_EQ(Text(kTotal), "100");
}

// The value display asks its own value entry's locks: the second lock
// keeps a calculated value from being overridden, the first counts only
// for a value that is not calculated; binding the field again clears them.
TEST_F(FieldEditorTest, TheValueDisplayAsksItsEntrysOverrideLocks) {
  Calculated(kTotal, "100");
  zweFormView* view = Open(form);
  auto* display = static_cast<zweValueDisplayEditor*>(Activate(view, kTotal, kZweValueDisplay));
  ASSERT_TRUE(display->IsOverridable());
  display->GetEntry().SetOverrideLocks(1, 0);
  EXPECT_TRUE(display->IsOverridable());
  display->GetEntry().SetOverrideLocks(0, 1);
  EXPECT_FALSE(display->IsOverridable());
  ASSERT_EQ(display->OpenOnField(nullptr, kTotal, 0), 0);
  EXPECT_EQ(display->GetEntry().GetSecondOverrideLock(), 0u);
  EXPECT_TRUE(display->IsOverridable());
}

TEST_F(FieldEditorTest, CheckBoxTogglesBySpaceXAndClick) {
  zweFormView* view = Open(form);
  zweFieldEditor* editor = view->GetFormEditor()->GetFactory()->GetEditor(kZweCheckBox);
  ASSERT_EQ(editor->OpenOnField(nullptr, kCheck, 0), 0);
  editor->Show(true);
  editor->Focus(false);
  HWND box = editor->GetWindow()->GetSafeHwnd();
  Type(box, " ");
  EXPECT_EQ(Text(kCheck), "1");
  EXPECT_EQ(GetWindowTextString(box), "X");
  Type(box, "X");
  EXPECT_EQ(Text(kCheck), "");
  Type(box, "x");
  EXPECT_EQ(Text(kCheck), "1");
  RECT client;
  ::GetClientRect(box, &client);
  wcInjectClick(box, POINT{client.right / 2, client.bottom / 2});
  Pump();
  EXPECT_EQ(Text(kCheck), "");
  EXPECT_EQ(GetWindowTextString(box), " ");
  EXPECT_TRUE(g_tips.empty());

  // A calculated check box shows the override tip instead.
  Calculated(kCheck, "1");
  ASSERT_EQ(editor->OpenOnField(nullptr, kCheck, 0), 0);
  Type(box, " ");
  EXPECT_EQ(Text(kCheck), "1");
  EXPECT_EQ(g_tips, (std::vector<std::uint16_t>{kZweIdsOverrideTip}));
}

TEST_F(FieldEditorTest, ButtonFieldPressesWithSpaceAndActsOnRelease) {
  zweFormView* view = Open(form);
  auto* editor =
      static_cast<zweButtonFieldEditor*>(view->GetFormEditor()->GetFactory()->GetEditor(kZweButtonField));
  ASSERT_EQ(editor->OpenOnField(nullptr, kAmount, 0), 0);
  editor->Show(true);
  editor->Focus(false);
  auto* button = static_cast<zweFieldButton*>(editor->GetWindow());
  wcInjectKey(VK_SPACE, true);
  Pump();
  EXPECT_EQ(button->GetState(), zweFieldButton::kPressed);
  EXPECT_EQ(editor->GetActivations(), 0);
  wcInjectKey(VK_SPACE, false);
  Pump();
  EXPECT_EQ(button->GetState(), zweFieldButton::kReleased);
  EXPECT_EQ(editor->GetActivations(), 1);
}

// The table's scroll bar sits inside black borders of the handler's sizes
// and hands its scrolling to the handler.
class ScrollTarget : public zweTableScrollTarget {
 public:
  int GetVerticalBorder() override { return 2; }
  int GetHorizontalBorder() override { return 3; }
  void ScrollByBar(int code, int position, HWND bar) override {
    codes.push_back(code);
    positions.push_back(position);
    bars.push_back(bar);
  }
  std::vector<int> codes, positions;
  std::vector<HWND> bars;
};

TEST_F(FieldEditorTest, TableScrollHostLaysOutItsBarAndPassesScrolling) {
  zweFormView* view = Open(form);
  ScrollTarget target;
  zweTableScrollHost host(&target);
  ASSERT_EQ(host.CreateHost(view->GetSafeHwnd(), RECT{10, 10, 40, 110}), 0);
  HWND bar = host.GetScrollBar();
  RECT r;
  ::GetWindowRect(bar, &r);
  ::MapWindowPoints(nullptr, host.GetSafeHwnd(), reinterpret_cast<POINT*>(&r), 2);
  EXPECT_EQ(r.left, 3);
  EXPECT_EQ(r.top, 2);
  EXPECT_EQ(r.right - r.left, 30 - 2 * 3 - 1);
  EXPECT_EQ(r.bottom - r.top, 100 - 2 * 2);
  ::SendMessage(host.GetSafeHwnd(), WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 7), reinterpret_cast<LPARAM>(bar));
  EXPECT_EQ(target.codes, (std::vector<int>{SB_THUMBPOSITION}));
  EXPECT_EQ(target.positions, (std::vector<int>{7}));
  EXPECT_EQ(target.bars, (std::vector<HWND>{bar}));
}

}  // namespace
}  // namespace formviewtest
