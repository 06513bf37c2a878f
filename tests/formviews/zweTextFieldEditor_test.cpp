// The text field editor on Form 1040 of the default library: the edit box
// over its field at the window's zoom, typing with Tab into the return with
// the idle calculation after it, a refused commit that stays on its field,
// the desk calculator's value, and the choice of the side button.
#include "formviews/zweTextFieldEditor.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "calc/zCalcQueue.h"
#include "formviews/zweFormEditor.h"
#include "formviews/zweFormWindows.h"
#include "formviews/zwePageView.h"
#include "interview/ztrEntities.h"
#include "returnmodel/model/ztfFormSet.h"
#include "shell/app/zafCalculator.h"
#include "shell/product/ztpDocument.h"
#include "tests/support/formview_fixture.h"
#include "tests/support/picture_compare.h"

namespace formviewtest {
namespace {

// What the return's entities reach of the program: the product document
// made last, a return never filed.
class ReturnServices : public ztrEntityServices {
 public:
  ztrEntityDocument* GetActiveTaxDocument() override { return active; }
  std::int32_t FindEFileReply(zbsStatus* status, ztfTaxReturnBase*, const std::string&) override {
    *status = ztr::kNoFilingStatus;
    return 0;
  }
  ztrAnswer AskYesNo(const std::string&) override { return ztrAnswer::kNo; }
  ztrAnswer AskContinueCheckCancel(const std::string&, const std::string (&)[3]) override {
    return ztrAnswer::kCancel;
  }
  void PostCommandToMainWnd(std::uint16_t) override {}
  ztrEntityDocument* active = nullptr;
};

class TextEditorTest : public FormWindowTest {
 protected:
  void SetUp() override {
    FormWindowTest::SetUp();
    if (HasFatalFailure()) return;
    // The product's form windows edit in the interview's editing context,
    // which asks the return's filing state before a change.
    previousServices = ztrSetEntityServices(&services);
    zbsStatus st = 0;
    queue = std::make_unique<zCalcQueue>(&st, engine.get());
    ASSERT_EQ(st, 0);
    ASSERT_EQ(queue->Listen(engine.get()), 0);
    // The documents open their form windows as in the program.
    previousMaker = ztfSetFormWindowMaker(&zweGetFormWindowMaker());
  }
  void TearDown() override {
    queue.reset();
    (void)ztfSetFormWindowMaker(previousMaker);
    (void)ztrSetEntityServices(previousServices);
    FormWindowTest::TearDown();
  }
  ztfFormWindowMaker* previousMaker = nullptr;
  ReturnServices services;
  ztrEntityServices* previousServices = nullptr;
  std::uint16_t Field(ztfForm* f, const char* name) {
    zbsStatus st = 0;
    const std::uint16_t field = f->FindFieldNumber(zbsId8(name), &st);
    EXPECT_EQ(st, 0) << name;
    return field;
  }
  static zweTextFieldEditor* TextEditor(zweFormView* view) {
    zweFormEditor* editor = view->GetFormEditor();
    return editor ? dynamic_cast<zweTextFieldEditor*>(editor->GetOpenEditor()) : nullptr;
  }
  void Select(zweFormView* view, std::uint16_t field) {
    ASSERT_NE(::SendMessage(view->m_hWnd, kZweMsgSelectField, field, 0), 0);
    Pump();
  }
  static void Type(zweTextFieldEditor* editor, const std::string& keys) {
    for (char c : keys) editor->GetEdit()->SendMessage(WM_CHAR, static_cast<unsigned char>(c));
  }
  // Runs the calculation as idle time does and tells the windows of each
  // form calculated.
  void Calculate() {
    for (int n = 0; queue->CountPending(nullptr) != 0 && n < 100000; ++n) {
      ztfFormBase* done = nullptr;
      ASSERT_EQ(queue->Calculate(&done, 0, 0), 0);
      if (done) app.BroadcastMessage(kZweMsgFormCalculated, 0, reinterpret_cast<LPARAM>(done), 0);
    }
    Pump();
  }
  std::string Value(ztfForm* f, const char* name) {
    ztfValueEntry entry;
    zbsString text;
    ztfFieldLocator locator;
    locator.Attach(f, nullptr);
    EXPECT_EQ(entry.Bind(text, &locator, Field(f, name), 0), 0);
    return text.GetText();
  }
  // A return document of the product, made after the queue listens, so
  // that the calculation knows its forms.
  ztpDocument* NewProductDocument() {
    zbsStatus st = 0;
    auto* product = new ztpDocument(&st, "", engine->GetFormLibrary()->FindForm("FED"));
    EXPECT_EQ(st, 0);
    EXPECT_EQ(app.AddDocument(product), 0);
    app.SetCurrentDocument(product);
    services.active = product;
    // A new return of the default library starts in the guided interview;
    // these tests work on it in the forms, as after Go To Forms.
    EXPECT_EQ(SetInterviewModeValue(0, product), 0);
    return st == 0 ? product : nullptr;
  }
  static zweFormView* LastView(ztpDocument* product) {
    return product->GetFormWindows().empty() ? nullptr : dynamic_cast<zweFormView*>(product->GetFormWindows().back());
  }
  std::unique_ptr<zCalcQueue> queue;
};

TEST_F(TextEditorTest, AnAmountTypedOnLine11ReachesLine22AfterTab) {
  ztpDocument* product = NewProductDocument();
  ASSERT_NE(product, nullptr);
  ztfForm* main = ztfForm::AsForm(product->GetMainForm());
  ASSERT_EQ(product->ShowForm(main, Field(main, "L11"), 0), 0);
  Pump();
  zweFormView* view = LastView(product);
  ASSERT_NE(view, nullptr);
  zweTextFieldEditor* editor = TextEditor(view);
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(editor->IsVisible());
  EXPECT_EQ(::GetFocus(), editor->GetEdit()->m_hWnd);
  EXPECT_EQ(editor->GetShownButton(), zweSideButtonKind::kDetails);  // an entry line may take supporting details
  // The field's span comes from its place in the form's layout.
  EXPECT_GE(editor->GetSideButtonFacts().entrySpan, 4);

  Type(editor, "1234");
  EXPECT_EQ(editor->GetEdit()->GetWindowString(), "1234");
  wcInjectKeyStroke(VK_TAB);
  Pump();
  std::uint16_t field = 0, row = 0;
  view->GetCurrentField(&field, &row);
  EXPECT_EQ(field, Field(main, "L12"));
  EXPECT_EQ(TextEditor(view), editor);  // open on the next line
  EXPECT_EQ(Value(main, "L11"), "1,234");

  Calculate();
  EXPECT_EQ(Value(main, "L22"), "1,234");
}

TEST_F(TextEditorTest, W2Box1ShownByTheDocumentReachesLine7) {
  ztpDocument* product = NewProductDocument();
  ASSERT_NE(product, nullptr);
  ztfForm* main = ztfForm::AsForm(product->GetMainForm());
  zbsStatus st = 0;
  ztfForm* w2 = ztfForm::AsForm(static_cast<ztfFormSet*>(product->GetFormSet())->CreateFormCopy(&st, zbsId8("W2"), 0, 0));
  ASSERT_NE(w2, nullptr);
  ASSERT_EQ(product->ShowForm(w2, Field(w2, "BOX1"), 0), 0);
  Pump();
  zweFormView* view = LastView(product);
  ASSERT_NE(view, nullptr);
  zweTextFieldEditor* editor = TextEditor(view);
  ASSERT_NE(editor, nullptr);
  std::uint16_t field = 0, row = 0;
  editor->GetPosition(&field, &row);
  EXPECT_EQ(field, Field(w2, "BOX1"));

  Type(editor, "30000");
  wcInjectKeyStroke(VK_TAB);
  Pump();
  Calculate();
  EXPECT_EQ(Value(w2, "BOX1"), "30,000");
  EXPECT_EQ(Value(main, "L7"), "30,000");
}

// A commit the field refuses keeps the typed text on its field, selected,
// with the message as a tip.
TEST_F(TextEditorTest, ARefusedCommitStaysOnTheField) {
  zweFormView* view = Open(form);
  const std::uint16_t ssn = Field(form, "SSN");
  Select(view, ssn);
  zweTextFieldEditor* editor = TextEditor(view);
  ASSERT_NE(editor, nullptr);
  Type(editor, "800123456");
  const std::string typed = editor->GetEdit()->GetWindowString();
  const std::size_t beeps = wcGetBeeps().size();
  wcInjectKeyStroke(VK_TAB);
  Pump();
  std::uint16_t field = 0, row = 0;
  view->GetCurrentField(&field, &row);
  EXPECT_EQ(field, ssn);
  EXPECT_EQ(editor->GetEdit()->GetWindowString(), typed);
  int start = 0, end = 0;
  editor->GetEdit()->GetSel(&start, &end);
  EXPECT_EQ(std::make_pair(start, end), std::make_pair(0, static_cast<int>(typed.size())));
  EXPECT_GT(wcGetBeeps().size(), beeps);
  EXPECT_EQ(Value(form, "SSN"), "");
}

// The edit box lies over its field in the field's font; at 200 per cent the
// font and the box grow with the page.
TEST_F(TextEditorTest, TheEditBoxCoversItsFieldAtEachZoom) {
  zweFormView* view = Open(form);
  const std::uint16_t l7 = Field(form, "L7");
  int heights[2] = {};
  int fonts[2] = {};
  int i = 0;
  for (std::uint16_t zoom : {100, 200}) {
    view->SetZoom(zoom, true);
    Pump();
    Select(view, l7);
    zweTextFieldEditor* editor = TextEditor(view);
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(editor->GetEdit()->GetFieldFont(), nullptr);
    RECT field{}, box{};
    ASSERT_EQ(editor->GetFieldRect(&field), 0);
    ::GetWindowRect(editor->GetEdit()->m_hWnd, &box);
    POINT corner{box.left, box.top}, far{box.right, box.bottom};
    ::ScreenToClient(view->m_hWnd, &corner);
    ::ScreenToClient(view->m_hWnd, &far);
    // The box and the side button beside it lie inside the field: across
    // always, up and down unless the font is taller than the field, and
    // then grown as much above it as below.
    EXPECT_GE(corner.x, field.left) << zoom;
    EXPECT_LE(far.x, field.right) << zoom;
    const TEXTMETRIC& metrics = editor->GetEdit()->GetMetrics();
    const int excess = metrics.tmHeight + metrics.tmInternalLeading - (field.bottom - field.top);
    if (excess <= 0) {
      EXPECT_EQ(corner.y, field.top) << zoom;
      EXPECT_EQ(far.y, field.bottom) << zoom;
    } else {
      EXPECT_LE(std::abs((field.top - corner.y) - (far.y - field.bottom)), 1) << zoom;
    }
    zweFieldSideButton* button = editor->GetSideButton(editor->GetShownButton());
    ASSERT_NE(button, nullptr) << "line 7 shows its Q button";
    RECT side{};
    ::GetWindowRect(button->m_hWnd, &side);
    ::MapWindowPoints(nullptr, view->m_hWnd, reinterpret_cast<POINT*>(&side), 2);
    // Beside the box, on its right, or on its left near the window's edge.
    EXPECT_GE(side.left, field.left - 1) << zoom;
    EXPECT_LE(side.right, field.right + 1) << zoom;
    EXPECT_GT(far.x - corner.x, 0) << zoom;
    heights[i] = far.y - corner.y;
    fonts[i] = editor->GetEdit()->GetMetrics().tmHeight;
    ++i;
  }
  EXPECT_GT(heights[1], heights[0]);
  EXPECT_GT(fonts[1], fonts[0]);
  // The edit box takes every key the dialog manager would keep.
  zweTextFieldEditor* editor = TextEditor(view);
  EXPECT_NE(editor->GetEdit()->SendMessage(WM_GETDLGCODE) & DLGC_WANTALLKEYS, 0);
}

// The picture of an amount typed on line 7 at 100 per cent: the edit box in
// the field's font with its grey strips. The picture drawn is written to the
// build tree ("formviews_text_editor.png"); after an intended change of the
// look, copy it over the reference in tests/fixtures/formviews/.
TEST_F(TextEditorTest, PictureOfAnAmountBeingTyped) {
  zweFormView* view = Open(form, RECT{0, 0, 640, 480});
  view->SetZoom(100, true);
  Pump();
  Select(view, Field(form, "L7"));
  zweTextFieldEditor* editor = TextEditor(view);
  ASSERT_NE(editor, nullptr);
  // Line 7 takes its amount from the W-2s: the "Q" button shows beside it.
  EXPECT_EQ(editor->GetShownButton(), zweSideButtonKind::kDelvix);
  zweFieldSideButton* q = editor->GetSideButton(zweSideButtonKind::kDelvix);
  ASSERT_NE(q, nullptr);
  EXPECT_NE(q->GetStyle() & WS_VISIBLE, 0u);
  // Each side button draws its picture of the program's module.
  for (zweSideButtonKind kind : {zweSideButtonKind::kDetails, zweSideButtonKind::kDelvix, zweSideButtonKind::kAllocation})
    EXPECT_NE(editor->GetSideButton(kind)->GetImage(), nullptr) << static_cast<int>(kind);
  Type(editor, "98765.4");
  // Line 7 in view.
  RECT field{};
  ASSERT_EQ(editor->GetFieldRect(&field), 0);
  ASSERT_LT(field.bottom, Client(view).bottom);
  Pump();
  HBITMAP got = wxCaptureWindow(::GetParent(view->m_hWnd));
  ASSERT_NE(got, nullptr);
  ExpectLikeReference(got, CALVARIN_BUILD_DIR "/formviews_text_editor.png", CALVARIN_TEST_DATA "/formviews/text_editor.png");
  DeleteObject(got);
}

// The desk calculator's result goes only into numeric fields that accept
// entry, selected and counted as typed.
TEST_F(TextEditorTest, TheCalculatorsValueGoesIntoNumericFieldsOnly) {
  zweFormView* view = Open(form);
  Select(view, Field(form, "FNAME"));
  zweTextFieldEditor* editor = TextEditor(view);
  ASSERT_NE(editor, nullptr);
  EXPECT_FALSE(editor->CanAccept(1));
  Select(view, Field(form, "L7"));
  editor = TextEditor(view);
  EXPECT_TRUE(editor->CanAccept(1));
  EXPECT_FALSE(editor->CanAccept(2));
  ASSERT_EQ(editor->Accept(1, "42.5"), 0);
  EXPECT_EQ(editor->GetEdit()->GetWindowString(), "42.5");
  EXPECT_TRUE(editor->IsModified());
}

// The form window in use is its document's current window, also in a frame
// of its own: the desk calculator's Paste finds its field. A closed window
// is forgotten.
TEST_F(TextEditorTest, TheActiveFormWindowIsItsDocumentsCurrentWindow) {
  zweFormView* first = Open(form, RECT{0, 0, 400, 300});
  zweFormView* second = Open(form, RECT{40, 40, 440, 340});
  HWND firstFrame = ::GetParent(first->m_hWnd);
  HWND secondFrame = ::GetParent(second->m_hWnd);
  for (auto [frame, view] : {std::pair{firstFrame, first}, std::pair{secondFrame, second}}) {
    mdi->MDIActivate(frame);
    Pump();
    EXPECT_EQ(document->GetCurrentWindow(), view);
    EXPECT_EQ(document->GetLastWindow(), view);
    EXPECT_EQ(zafCurrentFieldView(), view);
  }
  // A window made inactive after the next one took its place leaves that
  // one current.
  EXPECT_EQ(first->SetActiveSelf(0), 0);
  EXPECT_EQ(document->GetCurrentWindow(), second);
  ::DestroyWindow(secondFrame);
  Pump();
  EXPECT_NE(document->GetCurrentWindow(), second);
  EXPECT_NE(document->GetLastWindow(), second);
  EXPECT_EQ(zafCurrentFieldView(), first) << "the window left activated";
  ::DestroyWindow(firstFrame);
  Pump();
  EXPECT_EQ(document->GetCurrentWindow(), nullptr);
  EXPECT_EQ(document->GetLastWindow(), nullptr);
  EXPECT_EQ(zafCurrentFieldView(), nullptr);
}

struct ButtonCase {
  const char* name;
  bool iconButtons, delvix, details, allocatable, allocationOn;
  zweSideButtonKind shown;
};

class SideButtonCases : public ::testing::TestWithParam<ButtonCase> {};

TEST_P(SideButtonCases, FollowIconButtonsSourcesDetailsAndAllocation) {
  const ButtonCase& c = GetParam();
  zweSideButtonFacts facts;
  facts.iconButtons = c.iconButtons;
  facts.delvixSource = c.delvix;
  facts.mayTakeDetails = c.details;
  facts.entrySpan = 4;
  facts.allocatable = c.allocatable;
  facts.allocationOn = c.allocationOn;
  EXPECT_EQ(zweChooseSideButton(facts), c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SideButtonCases,
    ::testing::Values(ButtonCase{"Plain", true, false, false, false, false, zweSideButtonKind::kNone},
                      ButtonCase{"Details", true, false, true, false, false, zweSideButtonKind::kDetails},
                      ButtonCase{"SourceBeforeDetails", true, true, true, false, false, zweSideButtonKind::kDelvix},
                      ButtonCase{"NoIconButtons", false, true, true, false, false, zweSideButtonKind::kNone},
                      ButtonCase{"AllocatableWithAllocation", true, true, true, true, true,
                                 zweSideButtonKind::kAllocation},
                      ButtonCase{"AllocationEvenWithoutIconButtons", false, false, false, true, true,
                                 zweSideButtonKind::kAllocation},
                      ButtonCase{"AllocatableWithAllocationOff", true, true, true, true, false,
                                 zweSideButtonKind::kNone}),
    [](const ::testing::TestParamInfo<ButtonCase>& info) { return info.param.name; });

// The value display's button: with IconButtons a total of supporting
// details shows "I", a field without a source "I" when it may take
// details, a sourced field "Q" or, with a split statement, the split "T";
// whatever IconButtons says, a field left without a button shows the split
// "T" when it has a split statement, or may take details on a return with
// allocation on and is allocatable.
TEST(SideButtonRules, TheValueDisplayChoosesItsButton) {
  struct Case {
    const char* name;
    bool icon, total, source, details, supporting, split, on, allocatable;
    zweSideButtonKind shown;
  };
  using K = zweSideButtonKind;
  const Case cases[] = {
      {"total", true, true, true, false, false, false, false, false, K::kDetails},
      {"details", true, false, false, true, false, false, false, false, K::kDetails},
      {"details on a supporting form", true, false, false, true, true, false, false, false, K::kNone},
      {"source", true, false, true, true, false, false, false, false, K::kDelvix},
      {"source with a split statement", true, false, true, false, false, true, false, false, K::kSplit},
      {"no icon buttons", false, true, true, true, false, false, false, false, K::kNone},
      {"split statement without icon buttons", false, false, false, false, false, true, false, false, K::kSplit},
      {"allocatable, allocation on", false, false, false, true, false, false, true, true, K::kSplit},
      {"allocatable, allocation off", false, false, false, true, false, false, false, true, K::kNone},
      {"allocation on, not allocatable", false, false, false, true, false, false, true, false, K::kNone},
      {"allocatable without details", true, false, true, false, false, false, true, true, K::kDelvix},
  };
  for (const Case& c : cases) {
    zweDisplayButtonFacts facts;
    facts.iconButtons = c.icon;
    facts.detailsTotal = c.total;
    facts.delvixSource = c.source;
    facts.mayTakeDetails = c.details;
    facts.supportingForm = c.supporting;
    facts.splitStatement = c.split;
    facts.allocationOn = c.on;
    facts.allocatable = c.allocatable;
    EXPECT_EQ(zweChooseDisplaySideButton(facts), c.shown) << c.name;
  }
}

TEST(SideButtonRules, DetailsNeedASpanOfFourAndNoSupportingForm) {
  zweSideButtonFacts facts;
  facts.mayTakeDetails = true;
  facts.entrySpan = 3;
  EXPECT_EQ(zweChooseSideButton(facts), zweSideButtonKind::kNone);
  facts.entrySpan = 4;
  facts.supportingForm = true;
  EXPECT_EQ(zweChooseSideButton(facts), zweSideButtonKind::kNone);
  // A source the field's allocation rules take over shows no "Q"; a table
  // that suppresses the buttons leaves the details button.
  facts = zweSideButtonFacts();
  facts.delvixSource = true;
  facts.allocationAllowed = true;
  EXPECT_EQ(zweChooseSideButton(facts), zweSideButtonKind::kNone);
  facts.allocationAllowed = false;
  facts.suppressDetails = true;
  facts.mayTakeDetails = true;
  facts.entrySpan = 4;
  EXPECT_EQ(zweChooseSideButton(facts), zweSideButtonKind::kDetails);
}

}  // namespace
}  // namespace formviewtest
