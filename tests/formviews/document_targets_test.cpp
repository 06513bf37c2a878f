// The document's form commands over the default library: the form chooser,
// the tax summary window, and the final review's choices dialog and window.
#include "formviews/ztfDocumentTargets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "calc/zCalcScriptContext.h"
#include "formviews/zrvChoice.h"
#include "formviews/zweFinalReview.h"
#include "returnmodel/model/ztfFormReference.h"
#include "returnmodel/model/ztfForm.h"
#include "formviews/zweFormSelectDialog.h"
#include "formviews/zweReviewList.h"
#include "formviews/zfmMagnify.h"
#include "formviews/zweTaxSummaryDialog.h"
#include "platform/winsvc/winsvc.h"
#include "printing/device/zflPrintGuard.h"
#include "printing/device/zflPrintSession.h"
#include "shell/framework/zafMessageBox.h"
#include "toolkit/zwdFrame.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/text/ztfFieldValueItem.h"
#include "returnmodel/text/ztfObjectList.h"
#include "returnmodel/text/ztfTextLayout.h"
#include "tests/support/formview_fixture.h"
#include "tests/support/golden.h"
#include "tests/support/pdfread.h"

namespace formviewtest {
namespace {

struct SilentPrintStatus : zflPrintStatusWindow {
  void Show() override {}
  void SetPageText(const char*) override {}
};

namespace ids = zweFinalReviewIds;

std::string Text(HWND window) {
  char text[512] = {};
  ::GetWindowText(window, text, sizeof text);
  return text;
}

// Saves the picture of the window to the build tree and compares it with
// the reference in tests/fixtures/formviews/ (copy the one drawn over it
// after an intended change of the look).
void ExpectPicture(HWND window, const std::string& name) {
  HBITMAP got = wxCaptureWindow(window);
  ASSERT_NE(got, nullptr);
  const std::string drawn = CALVARIN_BUILD_DIR "/formviews_" + name + ".png";
  ASSERT_TRUE(wgSaveBitmapPng(got, drawn.c_str()));
  HBITMAP want = wgLoadBitmapPng((CALVARIN_TEST_DATA "/formviews/" + name + ".png").c_str());
  if (want == nullptr) {
    DeleteObject(got);
    FAIL() << "no reference picture; the one drawn is " << drawn;
  }
  int w = 0, h = 0, ww = 0, wh = 0;
  const std::uint32_t* a = wgBitmapPixels(got, &w, &h, nullptr);
  const std::uint32_t* b = wgBitmapPixels(want, &ww, &wh, nullptr);
  ASSERT_EQ(w, ww);
  ASSERT_EQ(h, wh);
  int different = 0;
  for (int i = 0; i < w * h; ++i) {
    for (int shift : {0, 8, 16}) {
      if (std::abs(static_cast<int>((a[i] >> shift) & 0xFF) - static_cast<int>((b[i] >> shift) & 0xFF)) > 48) {
        ++different;
        break;
      }
    }
  }
  EXPECT_LE(different, w * h / 100) << different << " pixels differ; the picture drawn is " << drawn;
  DeleteObject(got);
  DeleteObject(want);
}

class DocumentTargetsTest : public FormWindowTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(FormWindowTest::SetUp());
    zCalcInstallConditionScripts(nullptr, nullptr);
    set = static_cast<ztfFormSet*>(document->GetFormSet());
  }
  void TearDown() override {
    zCalcInstallConditionScripts(nullptr, nullptr, true);
    FormWindowTest::TearDown();
  }
  template <class Target>
  Target* Add(Target* target) {
    EXPECT_EQ(document->GetTargets()->AddTarget(target), 0);
    return target;
  }
  ztfFormSet* set = nullptr;
};

// The chooser lists the form set's forms, each once; supporting details,
// opened from the line they itemize, are not among them. The one picked is
// opened in the return.
TEST_F(DocumentTargetsTest, TheChooserOpensTheFormPicked) {
  auto* chooser = Add(new zfmSelectForm(document));
  std::vector<std::string> names;
  responder.AnswerWith(zweFormSelectDialog::kTemplate, [&](HWND dialog) {
    HWND list = GetDlgItem(dialog, zweFormSelectDialog::kList);
    for (int i = 0; i < static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0)); ++i) {
      char text[128] = {};
      SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      names.push_back(text);
      if (std::string(text).find("Schedule B") != std::string::npos) SendMessage(list, LB_SETCURSEL, i, 0);
    }
    SendMessage(dialog, WM_COMMAND, IDOK, 0);
  });
  ASSERT_EQ(set->FindFormByName(zbsId8("SCHB")), nullptr);
  chooser->OnSelectForm();
  EXPECT_GT(names.size(), 5u);
  for (const std::string& name : names) {
    EXPECT_EQ(std::count(names.begin(), names.end(), name), 1) << name;
    EXPECT_EQ(name.find("Supporting Details"), std::string::npos);
  }
  EXPECT_NE(set->FindFormByName(zbsId8("SCHB")), nullptr);
}

// The tax summary form shows in its own window, titled "Tax Summary"; a
// second request raises it; closing twice destroys it once.
TEST_F(DocumentTargetsTest, TheTaxSummaryShowsInItsOwnWindow) {
  auto* target = Add(new ztfTaxSummaryTarget(document));
  ASSERT_TRUE(target->IsTaxSummaryAvailable());
  zfdFormDef* summary = set->GetFormDefinition()->Find("TAXSUM");
  ASSERT_NE(summary, nullptr);
  EXPECT_TRUE(target->IsTaxSummaryForm(summary));
  EXPECT_FALSE(target->IsTaxSummaryForm(form->GetDefinition()));
  EXPECT_FALSE(target->HasKeyForm(2));  // no What-if worksheet in this library

  EXPECT_TRUE(ShowTaxSummary(document, summary));
  Pump();
  auto* window = dynamic_cast<zweTaxSummaryDialog*>(target->GetWindow());
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(Text(window->m_hWnd), "Tax Summary");
  ASSERT_NE(window->GetView(), nullptr);
  EXPECT_EQ(window->GetForm()->GetDefinition(), summary);
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(window->m_hWnd, zweTaxSummaryDialog::kPrint)));  // no print command
  Pump();
  ExpectPicture(window->m_hWnd, "tax_summary");
  // The window magnifies its form by its own commands.
  zweFormView* view = window->GetView();
  ASSERT_NE(view->GetTargets().FindTarget("zfmCmdMagnifyForm"), nullptr);
  const std::uint16_t zoom = view->GetZoom();
  const UINT other = zfmZoomOfCommand(kZfmCmdZoomLast) != zoom ? kZfmCmdZoomLast : kZfmCmdZoomLast - 1;
  EXPECT_TRUE(view->OnCmdMsg(other, CN_COMMAND, nullptr, nullptr));
  EXPECT_EQ(view->GetZoom(), zfmZoomOfCommand(other));
  EXPECT_NE(view->GetZoom(), zoom);
  // Print while a print job runs is refused with its message.
  std::string asked;
  responder.AnswerWith(kMessageBoxTemplate, [&](HWND box) {
    asked = GetWindowTextString(::GetDlgItem(box, kMessageBoxText));
    ::SendMessage(box, WM_COMMAND, IDOK, 0);
  });
  {
    zflPrintingGuard printing;
    ::SendMessage(window->m_hWnd, WM_COMMAND, zweTaxSummaryDialog::kPrint, 0);
  }
  EXPECT_EQ(asked.rfind("You cannot print until your current print job is complete.", 0), 0u) << asked;

  target->ShowTaxSummaryWindow(summary);
  EXPECT_EQ(target->GetWindow(), window);
  EXPECT_FALSE(ShowTaxSummary(document, form->GetDefinition()));

  HWND hwnd = window->m_hWnd;
  ::SendMessage(hwnd, WM_COMMAND, zweTaxSummaryDialog::kClose, 0);
  EXPECT_FALSE(::IsWindow(hwnd));
  EXPECT_EQ(target->GetWindow(), nullptr);

  // Escape on the form closes the window too.
  ASSERT_TRUE(ShowTaxSummary(document, summary));
  Pump();
  window = dynamic_cast<zweTaxSummaryDialog*>(target->GetWindow());
  ASSERT_NE(window, nullptr);
  hwnd = window->m_hWnd;
  ::SetFocus(window->GetView()->m_hWnd);
  wcInjectKeyStroke(VK_ESCAPE);
  Pump();
  EXPECT_FALSE(::IsWindow(hwnd));
  EXPECT_EQ(target->GetWindow(), nullptr);
}

// The choices dialog offers the set's reviews, each checked as the choice
// picks it, framed by a sunken pane in the place of the template's frame;
// Review picks exactly the boxes checked.
TEST_F(DocumentTargetsTest, TheChoicesDialogPicksTheReviewsChecked) {
  zbsStatus status = 0;
  zrvChoice* choice = GetOrCreateChoice(&status, set);
  ASSERT_EQ(status, 0);
  choice->ClearSelection();
  choice->Select(0);
  zweFinalReviewWalker walker(&status, nullptr, set);
  ASSERT_EQ(status, 0);
  std::vector<std::string> shown;
  bool reviewEnabled = false;
  responder.AnswerWith(ids::kChoicesTemplate, [&](HWND dialog) {
    HWND frame = GetDlgItem(dialog, ids::kChoiceFrame);
    EXPECT_NE(dynamic_cast<zwdHostedPane*>(afxWnd::FromHandlePermanent(frame)), nullptr);
    EXPECT_TRUE(::IsWindowVisible(frame));
    RECT units{40, 20, 128, 84}, place;  // x, y, width, height of the template's frame
    MapDialogRect(dialog, &units);
    const RECT expected{units.left, units.top, units.left + units.right, units.top + units.bottom};
    ::GetWindowRect(frame, &place);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&place), 2);
    EXPECT_TRUE(EqualRect(&place, &expected));
    ShowWindow(dialog, SW_SHOW);
    HBITMAP picture = wxCaptureWindow(dialog);
    testsupport::ExpectGolden(picture, std::string(CALVARIN_TEST_DATA) + "/formviews/review_choices.pgm");
    DeleteObject(picture);
    for (int id = ids::kFirstChoice; id <= ids::kFirstChoice + 5; ++id) {
      HWND box = GetDlgItem(dialog, id);
      if (!::IsWindowVisible(box)) continue;
      shown.push_back(Text(box) + (SendMessage(box, BM_GETCHECK, 0, 0) == BST_CHECKED ? "+" : "-"));
    }
    // Unchecking the only pick greys Review; checking Tips brings it back.
    SendMessage(GetDlgItem(dialog, ids::kFirstChoice), BM_SETCHECK, BST_UNCHECKED, 0);
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(ids::kFirstChoice, BN_CLICKED), 0);
    reviewEnabled = ::IsWindowEnabled(GetDlgItem(dialog, IDOK));
    SendMessage(GetDlgItem(dialog, ids::kFirstChoice + 1), BM_SETCHECK, BST_CHECKED, 0);
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(ids::kFirstChoice + 1, BN_CLICKED), 0);
    EXPECT_TRUE(::IsWindowEnabled(GetDlgItem(dialog, IDOK)));
    SendMessage(dialog, WM_COMMAND, IDOK, 0);
  });
  zweReviewChoicesDialog dialog(&walker);
  EXPECT_EQ(dialog.RunModal(), IDOK);
  EXPECT_EQ(shown, (std::vector<std::string>{"ERRORS+", "TIPS-"}));
  EXPECT_FALSE(reviewEnabled);
  EXPECT_EQ(choice->GetMask(), 0x2U);
}

// The window walks the picked reviews with a banner for each item's kind,
// ends on the end text with the tip banner and Go to Error grey, and goes
// back to the last item from there.
TEST_F(DocumentTargetsTest, TheFinalReviewWindowWalksToTheEndAndBack) {
  auto* command = Add(new zrvCmd(document));
  ASSERT_TRUE(command->CanReview());
  ASSERT_EQ(command->RunReview(), 0);
  Pump();
  auto* window = dynamic_cast<zweFinalReviewView*>(command->GetWindow());
  ASSERT_NE(window, nullptr);
  ASSERT_NE(window->GetPane(), nullptr);
  // A new return lacks its names: the first item is a missing entry.
  EXPECT_FALSE(window->IsShowingEnd());
  EXPECT_EQ(window->GetBannerId(), ids::kMissingBanner);
  EXPECT_NE(window->GetPane()->GetText().find("first name"), std::string::npos) << window->GetPane()->GetText();
  EXPECT_EQ(Text(window->GetParentFrame()->m_hWnd), "ERRORS - Final Review");
  EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(window->m_hWnd, ids::kGoToError)));
  EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(window->m_hWnd, ids::kPrint)));
  ExpectPicture(window->GetParentFrame()->m_hWnd, "final_review");

  std::string last;
  int steps = 0;
  while (!window->IsShowingEnd() && steps++ < 100) {
    last = window->GetPane()->GetText();
    ASSERT_EQ(window->NextItem(), 0);
  }
  ASSERT_TRUE(window->IsShowingEnd());
  EXPECT_EQ(window->GetPane()->GetText().rfind("This is the end of the Final Review", 0), 0u);
  EXPECT_EQ(window->GetBannerId(), ids::kTipBanner);
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(window->m_hWnd, ids::kGoToError)));
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(window->m_hWnd, ids::kNext)));
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(window->m_hWnd, ids::kPrint)));
  EXPECT_EQ(window->PrintItem(), 0);  // the end text is not an item: nothing printed

  ASSERT_EQ(window->PreviousItem(), 0);
  EXPECT_FALSE(window->IsShowingEnd());
  EXPECT_EQ(window->GetPane()->GetText(), last);

  // Recheck starts over at the first item.
  window->ShowFirstItem();
  EXPECT_EQ(window->GetBannerId(), ids::kMissingBanner);
  EXPECT_NE(window->GetPane()->GetText().find("first name"), std::string::npos) << window->GetPane()->GetText();

  // Deactivating the return closes the window.
  ::SendMessage(window->m_hWnd, ids::kMsgReturnActivation, 0, 0);
  Pump();
  EXPECT_EQ(command->GetWindow(), nullptr);
}

// The review window goes with the return's review command (the return is
// closing): it must not outlive the return it points to.
TEST_F(DocumentTargetsTest, TheFinalReviewWindowGoesWithItsReturn) {
  auto* command = Add(new zrvCmd(document));
  ASSERT_EQ(command->RunReview(), 0);
  Pump();
  auto* window = dynamic_cast<zweFinalReviewView*>(command->GetWindow());
  ASSERT_NE(window, nullptr);
  HWND frame = window->GetParentFrame()->m_hWnd;
  ASSERT_TRUE(::IsWindow(frame));
  const std::string name = command->GetName();
  (void)document->GetTargets()->RemoveTarget(name.c_str());  // deletes the command
  Pump();
  EXPECT_FALSE(::IsWindow(frame));
}

// The item's text is laid out with its links; a line of a form that it
// names (by reference) shows that form at the line, and a reference to no
// form of the return shows nothing.
TEST_F(DocumentTargetsTest, TheFinalReviewTextGoesToTheLineItNames) {
  auto* command = Add(new zrvCmd(document));
  ASSERT_EQ(command->RunReview(), 0);
  Pump();
  auto* window = dynamic_cast<zweFinalReviewView*>(command->GetWindow());
  ASSERT_NE(window, nullptr);
  zweReviewTextPane* pane = window->GetPane();
  ASSERT_NE(pane, nullptr);
  ASSERT_NE(pane->GetLayout(), nullptr) << "the text is laid out";
  EXPECT_GT(pane->GetTextHeight(), 0);
  ztfFormBase* form = nullptr;
  std::uint16_t field = 0;
  std::uint16_t row = 0;
  ASSERT_EQ(window->GetWalker()->GetCurrentLocation(&form, &field, &row), 0);
  ASSERT_NE(form, nullptr);
  zbsStatus st = 0;
  ztfFormReference path(&st, form);
  ASSERT_EQ(st, 0);
  zbsId8 key;
  static_cast<ztfForm*>(form)->GetFieldKey(field, &key);
  char keyText[zbsId8::kSize + 1] = {};
  key.GetText(keyText);
  std::string name = keyText;
  name.erase(name.find_last_not_of(' ') + 1);
  const struct {
    std::string reference;
    std::size_t shown;
  } cases[] = {{std::string(path.GetText()) + "." + name, 1}, {"NOSUCH.L7", 0}, {"", 0}};
  for (const auto& c : cases) {
    document->shownForms.clear();
    pane->GoToFieldReference(c.reference);
    EXPECT_EQ(document->shownForms.size(), c.shown) << c.reference;
    if (c.shown != 0) {
      EXPECT_EQ(document->shownForms.front(), form) << c.reference;
    }
  }
}

// An opener whose user cancels the choice of a form.
class CancelledOpener : public ztfFormOpener {
 public:
  ztfForm* GetSelectedForm(zbsStatus* status) override {
    *status = zbs::kCancelled;
    return nullptr;
  }
};

// A line of a form the return lacks, clicked in the item's text: the
// document's form opener makes the form, which shows at that line; when
// the opening is cancelled nothing is made or shown.
TEST_F(DocumentTargetsTest, ClickingALineOfAFormTheReturnLacksMakesTheForm) {
  auto* command = Add(new zrvCmd(document));
  ASSERT_EQ(command->RunReview(), 0);
  Pump();
  auto* window = dynamic_cast<zweFinalReviewView*>(command->GetWindow());
  ASSERT_NE(window, nullptr);
  zweReviewTextPane* pane = window->GetPane();
  ASSERT_NE(pane, nullptr);
  ASSERT_EQ(ztfFormSet::FindNamedForm(set, zbsId8("SCHA")), nullptr);
  zbsStatus st = 0;
  ztfObjectList text;
  text.SetFormSet(set);
  auto line = std::make_unique<ztfLineTableItem>();
  auto* components = new zbsPtrArray(true, 4, 4);
  ztfPathComponent schedule;
  schedule.kind = ztfComponentKind::kNoCopy;
  schedule.name.Set("SCHA");
  (void)components->Add(static_cast<zbsObject*>(new ztfPathComponent(schedule)));
  ztfPathComponent key;
  key.kind = 1;  // a field outside any table: no row
  key.name.Set("L1");
  line->SetPath(components, key);
  text.Add(&st, std::move(line));
  ASSERT_EQ(st, 0);

  // The link's middle, where the pane draws it (the text stands its margin
  // off the pane's edges).
  const auto clickLink = [&] {
    ztfTextLayout* layout = pane->GetLayout();
    ASSERT_NE(layout, nullptr);
    ztfTextRun* run = nullptr;
    for (std::uint16_t i = 0; run == nullptr && i < layout->GetRunCount(); ++i)
      if (layout->GetRun(i)->GetLink() != nullptr) run = layout->GetRun(i);
    ASSERT_NE(run, nullptr) << pane->GetText();
    ASSERT_EQ(run->GetLink()->GetTypeId(), ztfLineLink::kClassId);
    const int x = run->GetX() + 2 + zweReviewTextPane::kMargin;
    const int y = run->GetY() + run->GetHeight() / 2 + zweReviewTextPane::kMargin;
    ::SendMessage(pane->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    Pump();
  };

  document->makeOpener = [] { return std::make_unique<CancelledOpener>(); };
  document->shownForms.clear();
  document->shownFields.clear();
  pane->SetText(text);
  ASSERT_NO_FATAL_FAILURE(clickLink());
  EXPECT_EQ(ztfFormSet::FindNamedForm(set, zbsId8("SCHA")), nullptr);
  EXPECT_TRUE(document->shownForms.empty());

  document->makeOpener = nullptr;
  pane->SetText(text);
  ASSERT_NO_FATAL_FAILURE(clickLink());
  ztfForm* made = ztfFormSet::FindNamedForm(set, zbsId8("SCHA"));
  ASSERT_NE(made, nullptr) << "the link's form is made";
  ASSERT_EQ(document->shownForms.size(), 1u);
  EXPECT_EQ(document->shownForms.front(), made);
  const std::pair<std::uint16_t, std::uint16_t> lineOne{made->FindFieldNumber(zbsId8("L1"), &st), 0};
  EXPECT_EQ(document->shownFields.front(), lineOne) << "shown at the line";
}

// Print puts the item on screen on paper under the window's title, with
// the print status dialog 8005.
TEST_F(DocumentTargetsTest, TheFinalReviewPrintsTheItemOnScreen) {
  testsupport::TempDir printDir;
  const std::string previousDir = wsGetPrintDirectory();
  wsSetPrintDirectory(printDir.path());
  std::vector<std::uint32_t> templates;
  zflPrintStatusMaker previousMaker =
      zflSetPrintStatusMaker([&](HWND, std::uint32_t dialogTemplate, std::uint32_t, std::uint32_t) {
        templates.push_back(dialogTemplate);
        return std::make_unique<SilentPrintStatus>();
      });
  auto* command = Add(new zrvCmd(document));
  ASSERT_EQ(command->RunReview(), 0);
  Pump();
  auto* window = dynamic_cast<zweFinalReviewView*>(command->GetWindow());
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(window->m_hWnd, ids::kPrint)));
  EXPECT_EQ(window->PrintItem(), 0);
  (void)zflSetPrintStatusMaker(previousMaker);
  wsSetPrintDirectory(previousDir);
  std::vector<PdfPage> pages;
  ASSERT_TRUE(ReadPdf(printDir.path() + "/ERRORS - Final Review.pdf", &pages));
  ASSERT_EQ(pages.size(), 1u);
  std::string words;
  for (const PdfWord& word : pages[0].words) words += word.text + " ";
  EXPECT_NE(words.find("ERRORS - Final Review"), std::string::npos) << words;
  EXPECT_NE(words.find("first name"), std::string::npos) << words;
  EXPECT_EQ(templates, std::vector<std::uint32_t>{ids::kPrintDialog});
}

// With no review picked the walk ends at once.
TEST_F(DocumentTargetsTest, WithNoReviewPickedTheWindowShowsTheEnd) {
  zbsStatus status = 0;
  GetOrCreateChoice(&status, set)->ClearSelection();
  auto* command = Add(new zrvCmd(document));
  ASSERT_EQ(command->RunReview(), 0);
  auto* window = dynamic_cast<zweFinalReviewView*>(command->GetWindow());
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->IsShowingEnd());
  EXPECT_EQ(window->GetBannerId(), ids::kTipBanner);
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(window->m_hWnd, ids::kGoToError)));
  window->GetParentFrame()->DestroyWindow();
}

}  // namespace
}  // namespace formviewtest

namespace formviewtest {
namespace {

// The enabled and check states an update handler gives a command.
class CheckUI : public afxCmdUI {
 public:
  void Enable(bool on) override {
    enabled = on;
    m_bEnableChanged = true;
  }
  void SetCheck(int check) override { checked = check; }
  bool enabled = false;
  int checked = -1;
};

// Smart worksheets: the check mark follows the form set's setting, each
// command turns it over and lays the open form windows out again (Form
// 1040's worksheet makes its page longer while shown); without a return
// there is nothing to switch.
TEST_F(DocumentTargetsTest, SmartWorksheetsTurnOverTheFormSetsSetting) {
  auto* target = Add(new zfmSmartWorksheets(document));
  set->SetCollapsibleWorksheets(0);
  zweFormView* view = Open(form);
  document->AddFormWindow(view);
  auto scrollMaximum = [&] {
    int low = 0, high = 0;
    ::GetScrollRange(view->GetSafeHwnd(), SB_VERT, &low, &high);
    return high;
  };
  int maximum[2] = {scrollMaximum(), 0};
  const std::uint16_t expected[] = {1, 0, 1};
  for (std::uint16_t want : expected) {
    ASSERT_TRUE(target->OnCmdMsg(ztfDocCmd::kSmartWorksheets, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(set->GetCollapsibleWorksheets(), want);
    if (want == 1) maximum[1] = scrollMaximum();
    else EXPECT_EQ(scrollMaximum(), maximum[0]);
    CheckUI ui;
    ui.m_nID = ztfDocCmd::kSmartWorksheets;
    ui.DoUpdate(target, true);
    EXPECT_TRUE(ui.enabled);
    EXPECT_EQ(ui.checked, want);
  }
  EXPECT_NE(set->IsModified(), 0) << "the setting is saved with the return";
  EXPECT_GT(maximum[1], maximum[0]) << "the page is longer with its worksheet shown";

  zfmSmartWorksheets alone(nullptr);
  CheckUI ui;
  ui.m_nID = ztfDocCmd::kSmartWorksheets;
  ui.DoUpdate(&alone, true);
  EXPECT_FALSE(ui.enabled);
  EXPECT_EQ(ui.checked, 0);
  alone.ToggleSmartWorksheets();  // nothing to switch, nothing happens
}

}  // namespace
}  // namespace formviewtest
