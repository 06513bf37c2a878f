// The interview's form pane over a faked form host service: the header
// band and its Go To Forms button, titles that repaint only when they
// change, views replaced (after their field editing is cancelled) when
// another form is shown, notices, a deleted form, and command 21002.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "formviews/ztfDocument.h"
#include "formviews/zweFormView.h"
#include "interviewui/resources/status.h"
#include "interviewui/view/ztrFormPane.h"
#include "interviewui/resources/ztrScreenResources.h"
#include "interviewui_fixture.h"
#include "platform/wingdi/wgfont.h"
#include "shell/framework/zafDocument.h"

namespace {

// A view that records the messages the host sends it.
class FakeView : public zweView {
 public:
  // The log belongs to the fake services and is shared by the views they make, so it must outlive
  // every view.
  FakeView(ztfForm* form, std::vector<UINT>* log) : zweView(nullptr, form), m_log(log) {}
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Only these three messages are kept, so the tests can compare the whole log exactly; other
    // window traffic would make those comparisons fail.
    if (message == kMsgEndFieldEdit || message == kZweMsgSelectField || message == kZweMsgFormCalculated)
      m_log->push_back(message);
    // Every message, recorded or not, still gets the base handling.
    return zweView::WindowProc(message, wParam, lParam);
  }

 private:
  std::vector<UINT>* m_log;
};

// Forms are only names here: the fake gives their titles and counts views.
class FakeServices : public ztrFormPaneServices {
 public:
  // Clearing withDocument makes this answer null, which is how a test plays a host without a
  // document.
  zafDocument* GetDocument() override { return withDocument ? &document : nullptr; }
  zweView* CreateView(zbsStatus*, zafDocument*, ztfForm* form) override {
    // Counts each view made, so a test can tell a replaced view from a reused one. The status is
    // left untouched, which leaves a caller's 0 standing as success.
    ++made;
    return new FakeView(form, &log);
  }
  bool GetTitle(ztfForm* form, std::string* title) override {
    auto it = titles.find(form);
    // A form missing from the map has no title; ShowForm then answers ztr::kUnavailable.
    if (it == titles.end()) return false;
    *title = it->second;
    return true;
  }
  void Select(ztfForm* form, std::uint16_t field, std::uint16_t) override { selected.emplace_back(form, field); }
  // The forms here are only names: their fields are shown as asked.
  std::uint16_t FieldToSelect(zafFormPane*, ztfForm*, std::uint16_t field, std::uint16_t) override { return field; }

  zafDocument document;
  bool withDocument = true;
  int made = 0;
  // Old and new views write to this one list, so it shows the order of messages across a
  // replacement.
  std::vector<UINT> log;
  std::map<ztfForm*, std::string> titles;
  std::vector<std::pair<ztfForm*, std::uint16_t>> selected;
};

class MainWindow : public afxWnd {
 public:
  bool OnCommand(WPARAM wParam, LPARAM lParam) override {
    // Only the low word is the command id; the high word carries the notification code.
    commands.push_back(LOWORD(wParam));
    return afxWnd::OnCommand(wParam, lParam);
  }
  std::vector<UINT> commands;
};

class FormPaneTest : public interviewtest::ScreenTest {
 protected:
  std::shared_ptr<wgFontBackend> FontBackend() override { return wgFixedFontBackend(); }
  void SetUp() override {
    ScreenTest::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so it has to be checked
    // here before windows are made.
    if (HasFatalFailure()) return;
    ASSERT_TRUE(main.CreateEx(0, afxRegisterWndClass(0), "Calvarin", WS_POPUP | WS_VISIBLE, RECT{0, 0, 640, 480},
                              nullptr, 0));
    app.m_pMainWnd = &main;
    ztrFormPaneHost::SetServices(&services);
    // The area is 600 wide (610 - 10) and 260 high (460 - 200); the expected edges in the layout
    // test come from these sizes.
    setup.area = RECT{10, 200, 610, 460};
    setup.margin = 4;
    setup.titleFont.Set("Arial", 16, true);
  }
  void TearDown() override {
    // The pane goes first, while the services, the log its views write to and the main window
    // still exist.
    pane.reset();
    ztrFormPaneHost::SetServices(nullptr);
    app.m_pMainWnd = nullptr;
    main.DestroyWindow();
    ScreenTest::TearDown();
  }
  void Make() {
    zbsStatus status = 0;
    pane = std::make_unique<ztrFormPane>(&status, &main, setup);
    ASSERT_EQ(status, 0);
  }
  // Gives a distinct, non-null address to use as a map key. No form lies behind it, so it must not
  // be dereferenced, and n must stay within 0 to 3.
  ztfForm* Form(int n) { return reinterpret_cast<ztfForm*>(&forms[n]); }

  MainWindow main;
  FakeServices services;
  ztrFormPane::Setup setup;
  std::unique_ptr<ztrFormPane> pane;
  long forms[4] = {};
};

TEST_F(FormPaneTest, TheHeaderBandHoldsTheButtonAndTheHostLiesBelowIt) {
  Make();
  RECT window;
  ::GetWindowRect(pane->m_hWnd, &window);
  EXPECT_EQ(window.right - window.left, 600);
  zwdBitmapPushButton* button = pane->GetGoToFormsButton();
  ASSERT_NE(button, nullptr);
  // GetWindowRect answers in screen coordinates; mapping both corners into the pane makes the
  // expected numbers independent of where the area lies.
  RECT place;
  ::GetWindowRect(button->m_hWnd, &place);
  ::MapWindowPoints(nullptr, pane->m_hWnd, reinterpret_cast<POINT*>(&place), 2);
  EXPECT_EQ(place.right, 600 - 2);
  EXPECT_EQ(place.top, 2);
  EXPECT_EQ(place.bottom - place.top, 20) << "the Go To Forms images are 24 x 20";
  // The margin of 4 shifts both ends of the band, giving 5 to 603, so its right end passes the
  // pane's width of 600.
  EXPECT_EQ(pane->GetBand().left, 4 + 1);
  EXPECT_EQ(pane->GetBand().right, 4 + 600 - 1);
  EXPECT_EQ(pane->GetBand().bottom, 20 + 3);
  RECT host;
  ::GetWindowRect(pane->GetHost()->m_hWnd, &host);
  ::MapWindowPoints(nullptr, pane->m_hWnd, reinterpret_cast<POINT*>(&host), 2);
  EXPECT_EQ(host.left, 1);
  // The button's top of 2 plus its height of 20 gives 22, where the host begins. The other three
  // sides keep one pixel free: 1, 600 - 1 and 260 - 1.
  EXPECT_EQ(host.top, 22);
  EXPECT_EQ(host.right, 599);
  EXPECT_EQ(host.bottom, 259);
}

TEST_F(FormPaneTest, ASameTitleDoesNotRepaintAndALongerOneWidensTheRepaintedBand) {
  // The first two titles differ only by the ampersand, and Form(3) is left out on purpose to have
  // no title.
  services.titles = {{Form(0), "Form &1040"}, {Form(1), "Form 1040"}, {Form(2), "Schedule A - Itemized Deductions"}};
  Make();
  ASSERT_EQ(pane->ShowForm(Form(0), 12, 0), 0);
  EXPECT_EQ(pane->GetTitle(), "Form 1040");
  EXPECT_EQ(pane->GetHeaderRepaints(), 1);
  EXPECT_TRUE(pane->GetHost()->IsReady());
  EXPECT_EQ(services.selected.back(), std::make_pair(Form(0), std::uint16_t{12}));
  // Kept now because the third title's repaint replaces the recorded band.
  int first = pane->GetLastRepaintedBand().right;
  ASSERT_EQ(pane->ShowForm(Form(1)), 0);
  EXPECT_EQ(pane->GetHeaderRepaints(), 1) << "the same title after its ampersand is gone";
  ASSERT_EQ(pane->ShowForm(Form(2)), 0);
  EXPECT_EQ(pane->GetHeaderRepaints(), 2);
  EXPECT_GT(pane->GetLastRepaintedBand().right, first);
  EXPECT_EQ(pane->ShowForm(Form(3)), ztr::kUnavailable) << "no title";
}

TEST_F(FormPaneTest, AnotherFormCancelsTheOldViewsEditingBeforeReplacingIt) {
  services.titles = {{Form(0), "A"}, {Form(1), "B"}};
  Make();
  ASSERT_EQ(pane->ShowForm(Form(0), 3, 1), 0);
  EXPECT_EQ(services.made, 1);
  // There was no earlier view, so no end of editing is logged, only the selection of field 3.
  EXPECT_EQ(services.log, (std::vector<UINT>{kZweMsgSelectField}));
  services.log.clear();
  ASSERT_EQ(pane->ShowForm(Form(1), 0, 0), 0);
  EXPECT_EQ(services.made, 2);
  // The exact match also shows that the new view received none of the recorded messages.
  EXPECT_EQ(services.log, (std::vector<UINT>{kMsgEndFieldEdit})) << "no field: nothing selected";
  services.log.clear();
  pane->Notify(3);
  // A single entry means that only the view on show was told, not the one it replaced.
  EXPECT_EQ(services.log, (std::vector<UINT>{kZweMsgFormCalculated}));
  // A notice that the form is gone drops the view and the record.
  SendMessage(pane->GetHost()->m_hWnd, kZweMsgFormRemoved, 0, reinterpret_cast<LPARAM>(Form(1)));
  EXPECT_EQ(pane->GetHost()->GetView(), nullptr);
  EXPECT_EQ(pane->GetHost()->GetRecord().form, nullptr);
  // Without a document no view is made.
  services.withDocument = false;
  // Form(0) still has its title, so a missing title cannot be what makes this call fail.
  EXPECT_EQ(pane->ShowForm(Form(0)), 4);
}

TEST_F(FormPaneTest, GoToFormsPostsTheSwitchToTheMainWindow) {
  Make();
  SendMessage(pane->m_hWnd, WM_COMMAND, ztrFormPane::kCmdGoToForms, 0);
  // The switch is posted, not sent, so it reaches the main window only once the queue is pumped.
  Pump();
  // The whole list is compared: one command arrives, and the button's own command is not passed up
  // with it.
  EXPECT_EQ(main.commands, (std::vector<UINT>{ztrFormPane::kCmdSwitchToForms}));
}

}  // namespace
