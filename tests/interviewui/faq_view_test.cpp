// The interview view's FAQ area: made by the view's FAQAREA record through
// the factory, its Program Help button at the bottom-right corner (flush on
// 640-pixel screens), the text pane above it, the texts the help library
// hands it for a screen's FAQ key, and Program Help without help.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "interviewui/view/ztrBaseComponent.h"
#include "interviewui/view/ztrFaqView.h"
#include "interviewui/resources/ztrHelpServices.h"
#include "interviewui/view/ztrTextPane.h"
#include "interviewui/view/ztrView.h"
#include "platform/winctl/winctl.h"
#include "returnmodel/index/zinDisplayText.h"
#include "returnmodel/text/ztfObjectItem.h"
#include "returnmodel/text/ztfObjectList.h"
#include "shell/framework/zafMessageBox.h"
#include "tests/interviewui/interviewui_fixture.h"
#include "tests/support/golden.h"
#include "tests/interviewui/view_fixture.h"

namespace {

// A component of a fixed dialog size that says whether the FAQ area shows.
struct Sized : ztrBaseComponent {
  explicit Sized(ztrView* view) : ztrBaseComponent(view, kInterview) {}
  int GetDialogSize() override { return size; }
  bool GetFaqShow() override { return faqShown; }
  static inline int size = 1;
  static inline bool faqShown = true;
};

// Screen components of a fixed size and the view's FAQ area.
class Factory : public viewtest::ScreenHostFactory {
 public:
  ztrBaseComponent* CreateScreenComponent(ztrView* view) override { return new Sized(view); }
  ztrFaqView* CreateHelpView(ztrView* view, const zwdLogFont& font) override { return new ztrFaqView(view, font); }
};

// The help library's FAQ entries: one paragraph per known key.
struct FaqHelp : viewtest::NoHelp {
  std::unique_ptr<ztfObjectList> LoadFaqText(const char* key, const char* caption) override {
    asked.push_back(std::string(key) + "|" + caption);
    if (std::string(key) != "Scr8607") return nullptr;
    auto list = std::make_unique<ztfObjectList>();
    zbsStatus status = 0;
    auto text = std::make_unique<ztfTextItem>();
    EXPECT_EQ(text->SetText(zbsString(&status, "Who must file? Anyone whose income is over the filing limit.")), 0);
    list->Add(&status, std::move(text));
    return list;
  }
  std::vector<std::string> asked;
};

using viewtest::LayoutRecord;
using viewtest::PlaceIn;

class FaqViewTest : public viewtest::ViewTest<Factory, viewtest::ViewSite> {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    site.withRoots = false;
  }
  void TearDown() override {
    ztrHelpServices::Install(nullptr);
    ViewTest::TearDown();
  }
  ztrFaqView* MakeFaq() {
    MakeView();
    EXPECT_TRUE(view->OnLayoutRecord(LayoutRecord("FAQAREA", 430, 84, 200, 243, 21062)));
    return view->GetFaqView();
  }
};

TEST_F(FaqViewTest, TheProgramHelpButtonSitsInTheCornerWithTheTextAboveIt) {
  struct Case {
    int screenWidth;
    int margin;
  } cases[] = {{640, 0}, {800, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screenWidth);
    wcSetScreenSize(c.screenWidth, 600);
    ztrFaqView* faq = MakeFaq();
    ASSERT_NE(faq, nullptr);
    const RECT area = PlaceIn(faq->m_hWnd, view->m_hWnd);
    EXPECT_EQ(area.left, 430);
    EXPECT_EQ(area.top, 84);
    EXPECT_EQ(area.right - area.left, 200);
    ASSERT_NE(faq->GetHelpButton(), nullptr);
    const RECT button = PlaceIn(faq->GetHelpButton()->m_hWnd, faq->m_hWnd);
    EXPECT_EQ(button.right - button.left, 24) << "the size of its normal image";
    EXPECT_EQ(button.right, 200 - c.margin);
    EXPECT_EQ(button.bottom, 243);
    ASSERT_NE(faq->GetTextPane(), nullptr);
    // The text's panel fills the area above the button: the pane inside
    // its one-line outline (top, left) and its 4-pixel shadow (right,
    // bottom).
    ASSERT_TRUE(faq->IsPanelShown());
    const RECT panel = faq->GetPanel().GetRect();
    EXPECT_EQ(panel.left, 0);
    EXPECT_EQ(panel.top, 0);
    EXPECT_EQ(panel.right, 200);
    EXPECT_EQ(panel.bottom, button.top - 10);
    const RECT text = PlaceIn(faq->GetTextPane()->m_hWnd, faq->m_hWnd);
    EXPECT_EQ(text.left, 1);
    EXPECT_EQ(text.top, 1);
    EXPECT_EQ(text.right, 200 - 4);
    EXPECT_EQ(text.bottom, button.top - 10 - 4);
    view->DestroyWindow();
    view = nullptr;
  }
}

// The FAQ text in its panel on the interview's tiles, with the Program
// Help button below.
TEST_F(FaqViewTest, TheTextStandsInItsPanel) {
  FaqHelp help;
  ztrHelpServices::Install(&help);
  ztrFaqView* faq = MakeFaq();
  ASSERT_NE(faq, nullptr);
  view->SetFaqSource("Scr8607", "Filing Status");
  Pump();
  HBITMAP picture = wxCaptureWindow(faq->m_hWnd);
  testsupport::ExpectGolden(picture, std::string(CALVARIN_TEST_DATA) + "/interviewui/faq_panel.pgm");
  ::DeleteObject(picture);
}

TEST_F(FaqViewTest, AScreensKeyShowsTheHelpLibrarysEntryUntilTheAreaIsCleared) {
  FaqHelp help;
  ztrFaqView* faq = MakeFaq();
  ASSERT_NE(faq, nullptr);
  ztrScrollingTextPane* pane = faq->GetTextPane();
  ASSERT_NE(pane, nullptr);
  // Without the help library there is nothing to show.
  view->SetFaqSource("Scr8607", "Filing Status");
  EXPECT_EQ(pane->GetTextHeight(), 0);
  ztrHelpServices::Install(&help);
  view->SetFaqSource("Scr8607", "Filing Status");
  EXPECT_EQ(help.asked, std::vector<std::string>{"Scr8607|Filing Status"});
  EXPECT_GT(pane->GetTextHeight(), 0);
  EXPECT_TRUE(faq->HasSource());
  view->ClearFaq();
  EXPECT_EQ(pane->GetTextHeight(), 0);
  EXPECT_FALSE(faq->HasSource());
  // A key the library does not know, and a page without help text, leave
  // the area empty.
  view->SetFaqSource("Scr0000", "Other");
  EXPECT_EQ(pane->GetTextHeight(), 0);
  view->SetFaqText(nullptr, "Page");
  EXPECT_EQ(pane->GetTextHeight(), 0);
  EXPECT_FALSE(faq->HasSource());

  // A question page's own help text shows without the help library.
  zinDisplayText text;
  auto piece = std::make_unique<zinTextPiece>();
  auto body = std::make_unique<zinPieceBody>();
  auto list = std::make_unique<ztfObjectList>();
  zbsStatus status = 0;
  list->AppendText(&status, zbsString(&status, "Enter the wages shown in box 1 of each Form W-2."), false, false, false);
  ASSERT_EQ(status, 0);
  body->SetList(std::move(list));
  piece->SetBody(std::move(body));
  ASSERT_EQ(text.AddPiece(std::move(piece)), 0);
  help.asked.clear();
  view->SetFaqText(&text, "Wages");
  EXPECT_GT(pane->GetTextHeight(), 0);
  EXPECT_TRUE(help.asked.empty());
}

TEST_F(FaqViewTest, TheAreaFollowsTheDialogSizeAndShowsAsTheComponentSays) {
  ztrFaqView* faq = MakeFaq();
  ASSERT_NE(faq, nullptr);
  for (const char* area : {"SMALLDIALOGAREA", "EXTRASMALLDIALOGAREA", "MEDIUMDIALOGAREA", "LARGEDIALOGAREA"})
    ASSERT_TRUE(view->OnLayoutRecord(LayoutRecord(area, 20, 84, 400, 260, 21060)));
  ASSERT_EQ(view->SelectScreenComponent(98), 0);
  struct Case {
    int size;
    bool shown;
    int height;
  } cases[] = {{1, true, 179}, {3, false, 307}, {4, true, 351}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    Sized::size = c.size;
    Sized::faqShown = c.shown;
    view->ApplyScreenAreas();
    const RECT area = PlaceIn(faq->m_hWnd, view->m_hWnd);
    EXPECT_EQ(area.top, 84);
    EXPECT_EQ(area.bottom - area.top, c.height);
    EXPECT_EQ(area.right - area.left, 200);
    EXPECT_EQ(::IsWindowVisible(faq->m_hWnd) != 0, c.shown);
  }
  Sized::size = 1;
  Sized::faqShown = true;
}

TEST_F(FaqViewTest, ProgramHelpWithoutHelpSaysSo) {
  std::vector<std::string> messages;
  responder.AnswerWith(kMessageBoxTemplate, [&](HWND box) {
    char text[256] = {};
    GetDlgItemText(box, kMessageBoxText, text, sizeof text);
    messages.push_back(text);
    SendMessage(box, WM_COMMAND, IDOK, 0);
  });
  ztrFaqView* faq = MakeFaq();
  ASSERT_NE(faq, nullptr);
  faq->SendMessage(WM_COMMAND, MAKEWPARAM(ztrFaqView::kCmdProgramHelp, BN_CLICKED),
                   reinterpret_cast<LPARAM>(faq->GetHelpButton()->m_hWnd));
  Pump();
  EXPECT_EQ(messages, std::vector<std::string>{"Help was not loaded and is unavailable."});
}

TEST_F(FaqViewTest, WithoutAViewThereIsNoPaneAndNoArea) {
  zwdLogFont font;
  font.Set("Arial", 15, false);
  auto* faq = new ztrFaqView(nullptr, font);  // deletes itself with its failed window
  EXPECT_EQ(faq->GetTextPane(), nullptr);
  faq->SetSource(nullptr);
  faq->Clear();
  EXPECT_FALSE(faq->CreateAsChild(frame, "FAQArea", WS_CHILD, RECT{0, 0, 200, 200}, 21062, nullptr));
}

}  // namespace
