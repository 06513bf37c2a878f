// The product's "Form Errors" window: its header by the count of errors and
// pending calculations, the button bar across the top, the list following
// the window inside the layout's margins (never below zero), and its look.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "calc/zCalcQueue.h"
#include "interviewui/view/znvFormErrorsView.h"
#include "interviewui/view/ztrButtonBar.h"
#include "interviewui/resources/ztrScreenResources.h"
#include "platform/afx/afxFrame.h"
#include "platform/wingdi/wgfont.h"
#include "platform/winctl/winctl.h"
#include "shell/app/ztpEntryTable.h"
#include "tests/interviewui/interviewui_fixture.h"
#include "tests/support/picture_compare.h"
#include "toolkit/zwdFrame.h"
#include "toolkit/zwdListBox.h"

namespace {

constexpr const char* kNone = "There are no errors in your return.";
// The text is compared whole, so the two spaces after the first sentence and the line break before
// the second are part of what is checked.
constexpr const char* kOne =
    "There is 1 error in your return.  The error's description is listed below.\nTo view the error on your tax form, "
    "select the error description.";
constexpr const char* kWaiting = "Waiting for calculations to finish computing...";

class FormErrorsTest : public interviewtest::ScreenTest {
 protected:
  // The platform must be chosen before Qt starts, hence once for the suite and before any SetUp.
  // The last argument 1 replaces a value already in the environment.
  static void SetUpTestSuite() { setenv("QT_QPA_PLATFORM", "offscreen", 1); }
  std::shared_ptr<wgFontBackend> FontBackend() override { return wgQtFontBackend(); }
  void SetUp() override {
    ScreenTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so it has to be asked for
    // here before building on the base.
    if (HasFatalFailure()) return;
    table.SetTextMode(true);
    summary = std::make_unique<znvErrorSummary>(nullptr, &table);
  }
  // The window goes first, because the view was built with a pointer to the summary and with its
  // window slot. The summary goes next, while the table it points to is still alive as a member.
  void TearDown() override {
    if (view != nullptr && view->GetHostWindow() != nullptr) view->GetHostWindow()->DestroyWindow();
    summary.reset();
    queue.reset();
    ScreenTest::TearDown();
  }
  // Builds the view, puts it in a floating frame and shows it. SetHostWindow matters for the end
  // as well: TearDown destroys the window through the view's host.
  void Open() {
    zbsStatus status = 0;
    view = new znvFormErrorsView(&status, summary->GetWindowSlot(), nullptr, summary.get());
    ASSERT_EQ(status, 0);
    auto* frame = static_cast<zwdFrame*>(view->CreateFloatingFrame());
    ASSERT_TRUE(frame->CreateFrameWindow(afxFrameWnd::rectDefault, nullptr, nullptr, kZwdPopupFrameStyle, nullptr));
    view->SetHostWindow(frame);
    frame->ShowWindow(SW_SHOW);
    Pump();
  }
  // The buffer starts as zeros, so a header that cannot be read comes back as "". Text beyond 511
  // characters would be cut off.
  std::string Header() {
    char text[512] = {};
    ::GetDlgItemText(view->m_hWnd, zweErrorSummaryView::kHeader, text, sizeof text);
    return text;
  }
  // The list's screen rectangle is turned into the view's coordinates, its two corners mapped as
  // two points. The results therefore do not depend on where the frame stands on the screen.
  RECT ListPlace() {
    RECT r{};
    ::GetWindowRect(view->GetList()->m_hWnd, &r);
    ::MapWindowPoints(nullptr, view->m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    return r;
  }

  std::unique_ptr<zCalcQueue> queue;
  zbsEntryTable table;
  std::unique_ptr<znvErrorSummary> summary;
  znvFormErrorsView* view = nullptr;
};

// Pending calculations win over the error count: one error with one pending gives the waiting
// text, and so do seven errors with forty. Only at zero pending does the count choose between
// none, one and several.
TEST_F(FormErrorsTest, TheHeaderCountsTheErrorsOnceNoCalculationsArePending) {
  struct Case {
    int errors;
    std::uint16_t pending;
    std::string text;
  } cases[] = {
      {0, 0, kNone},
      {1, 0, kOne},
      {3, 0,
       "There are 3 errors in your return.  The error descriptions are listed below.\nTo view an error on your tax "
       "form, select the associated error description."},
      {0, 2, kWaiting},
      {1, 1, kWaiting},
      {7, 40, kWaiting},
  };
  for (const Case& c : cases) EXPECT_EQ(znvFormErrorsView::HeaderText(c.errors, c.pending), c.text) << c.errors;

  // The window's header follows each recount.
  Open();
  EXPECT_EQ(Header(), kNone);
  ASSERT_EQ(table.AddEntry(1, nullptr, 95, 0, 0, "Your first name is missing"), 0);
  ASSERT_EQ(summary->Refresh(), 0);
  EXPECT_EQ(Header(), kOne);
  zbsStatus status = 0;
  // The queue is not handed to the summary. Creating it and adding one pending entry is enough for
  // the next Refresh to show the waiting text, though the error is still in the table.
  queue = std::make_unique<zCalcQueue>(&status);
  ASSERT_EQ(queue->AddPending(nullptr, nullptr, 1), 0);
  ASSERT_EQ(summary->Refresh(), 0);
  EXPECT_EQ(Header(), kWaiting);
}

TEST_F(FormErrorsTest, TheBarRunsAcrossTheTopAndTheListKeepsItsMargins) {
  Open();
  ztrButtonBar* bar = view->GetButtonBar();
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->GetButtonCount(), 2u);
  EXPECT_EQ(bar->GetButton(0)->GetDlgCtrlID(), zweErrorSummaryView::kPrint);
  EXPECT_EQ(bar->GetButton(1)->GetDlgCtrlID(), zweErrorSummaryView::kClose);
  EXPECT_EQ(bar->GetCaptionStyle().GetText(), "Form Errors");

  // WM_SIZE goes straight to the view with its client size, so the expected numbers do not depend
  // on the frame's borders.
  view->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(500, 300));
  RECT place{};
  ::GetWindowRect(bar->m_hWnd, &place);
  ::MapWindowPoints(nullptr, view->m_hWnd, reinterpret_cast<POINT*>(&place), 2);
  EXPECT_EQ(place.left, 0);
  EXPECT_EQ(place.top, 0);
  EXPECT_EQ(place.right, 500);
  EXPECT_EQ(place.bottom, ztrButtonBar::kHeight);
  const RECT wide = ListPlace();
  const SIZE layout = view->GetLayoutSize();
  const RECT laid = wide;
  view->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(layout.cx + 40, layout.cy + 30));
  const RECT grown = ListPlace();
  EXPECT_EQ(grown.left, laid.left);
  EXPECT_EQ(grown.top, laid.top);
  // The list must change by just as much as the view. If the layout were 480 wide, the view would
  // go from 500 to 520 and the list would have to become 20 wider.
  EXPECT_EQ((grown.right - grown.left) - (wide.right - wide.left), layout.cx + 40 - 500);
  EXPECT_EQ((grown.bottom - grown.top) - (wide.bottom - wide.top), layout.cy + 30 - 300);

  // Below the margins the list is empty, never turned inside out.
  view->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(8, 12));
  const RECT small = ListPlace();
  EXPECT_EQ(small.left, laid.left);
  EXPECT_EQ(small.right - small.left, 0);
  EXPECT_EQ(small.bottom - small.top, 0);
}

TEST_F(FormErrorsTest, LooksLikeItsReferencePicture) {
  // Both entries are added before Open, so the window already lists them when it first appears and
  // no Refresh is needed.
  ASSERT_EQ(table.AddEntry(1, nullptr, 95, 0, 0, "Form 1040: Your first name is missing"), 0);
  ASSERT_EQ(table.AddEntry(2, nullptr, 3, 0, 0, "Form 1040: Your social security number is missing"), 0);
  Open();
  const SIZE layout = view->GetLayoutSize();
  // The view is brought to its own layout size, so the capture does not depend on the frame's
  // default size.
  view->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(layout.cx, layout.cy));
  ::RedrawWindow(view->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  Pump();
  HBITMAP got = wxCaptureWindow(view->m_hWnd);
  ASSERT_NE(got, nullptr);
  ExpectLikeReference(got, CALVARIN_BUILD_DIR "/interviewui_form_errors.png",
                      CALVARIN_TEST_DATA "/interviewui/form_errors.png");
  // The captured bitmap belongs to the test and is released once the comparison is done.
  DeleteObject(got);
}

}  // namespace
