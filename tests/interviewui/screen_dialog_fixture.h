// A question page's surroundings for the screen dialog and its item
// controls: the navigation resource library with the screen fonts and
// colours, a dialog pane of the four heights in a parent window, the
// product texts the screen layout keeps, fixed font measures, and a
// question handler that answers a screen made in the test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/zbsResourceModule.h"
#include "interview/zinScreen.h"
#include "interview/zinTextItems.h"
#include "interviewui/view/ztrDialogPane.h"
#include "interviewui/questions/ztrQAHandler.h"
#include "interviewui/resources/ztrScreenColors.h"
#include "interviewui/questions/ztrScreenDialog.h"
#include "interviewui/resources/ztrScreenFontSet.h"
#include "interviewui/resources/ztrScreenResources.h"
#include "interviewui_fixture.h"
#include "platform/wingdi/wgfont.h"
#include "platform/winctl/winctl.h"
#include "returnmodel/text/ztfItemResolver.h"
#include "tests/support/product_texts.h"

namespace interviewtest {

// The handler of the tests: the screen, pane, fonts and colours of the
// fixture; the dialog area a rectangle of the pane; it records what the
// controls tell it.
class TestHandler : public ztrQAHandler {
 public:
  TestHandler() : ztrQAHandler(nullptr) {}
  zinScreen* GetQuestionScreen() const override { return screen; }
  ztrDialogPane* GetDialogPane() const override { return pane; }
  const ztrScreenFontSet* GetFontSet() const override { return fonts; }
  const ztrScreenColors* GetColors() const override { return colours; }
  RECT GetDialogRect() const override { return area; }
  void SetCurrentField(zbsStatus*, const ztfFieldReference* field, std::uint16_t row, std::uint16_t column) override {
    currentField = field;
    currentRow = row;
    currentColumn = column;
  }

  zinScreen* screen = nullptr;
  ztrDialogPane* pane = nullptr;
  const ztrScreenFontSet* fonts = nullptr;
  const ztrScreenColors* colours = nullptr;
  RECT area{0, 0, 300, 200};
  const ztfFieldReference* currentField = nullptr;
  std::uint16_t currentRow = 0;
  std::uint16_t currentColumn = 0;
};

// The pane's owner: records the commands the pane offers it.
class CommandRecorder : public afxWnd {
 public:
  bool OnCommand(WPARAM wParam, LPARAM) override {
    commands.push_back(LOWORD(wParam));
    return true;
  }
  std::vector<std::uint16_t> commands;
};

class ScreenDialogTest : public ScreenTest {
 protected:
  // Pane heights of the four dialog sizes.
  static constexpr std::uint16_t kHeights[4] = {150, 250, 350, 450};

  std::shared_ptr<wgFontBackend> FontBackend() override { return wgFixedFontBackend(); }  // exact measures
  void SetUp() override {
    ScreenTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(fonts.Load(resources->GetModule()), 0);
    productTexts.emplace(CALVARIN_PRODUCT_RES);
    ASSERT_TRUE(parent.CreateEx(0, afxRegisterWndClass(0), "Screen", WS_POPUP | WS_VISIBLE, RECT{0, 0, 640, 480},
                                nullptr, 0));
    pane = std::make_unique<ztrDialogPane>(&parent);
    ASSERT_TRUE(pane->CreateEx(0, afxRegisterWndClass(0), "DialogView", WS_CHILD | WS_VISIBLE, RECT{0, 0, 600, 450},
                               parent.m_hWnd, 1));
    for (std::uint16_t k = 1; k <= 4; ++k) pane->SetDialogHeight(k, kHeights[k - 1]);
    screen.SetPageSizeSetting(0);
    handler.screen = &screen;
    handler.pane = pane.get();
    handler.fonts = &fonts;
    handler.colours = &colours;
  }
  void TearDown() override {
    if (ztrScreenDialog* dialog = handler.GetScreenDialog()) dialog->Clear();
    screen.Reset();
    pane->DestroyWindow();
    pane.reset();
    parent.DestroyWindow();
    productTexts.reset();
    ScreenTest::TearDown();
  }

  // Items of the screen, added in layout order.
  zinItem1421* AddButton(const char* caption, std::int32_t placement = 7, std::uint16_t engine = 0) {
    zbsStatus status = 0;
    zinItemLayout layout;
    layout.placement = placement;
    auto item = std::make_unique<zinItem1421>(&status, layout, caption, engine);
    EXPECT_EQ(status, 0);
    zinItem1421* made = item.get();
    EXPECT_EQ(screen.AddItem(std::move(item)), 0);
    return made;
  }
  zinItem1428* AddBlankLine(std::uint16_t width = 0) {
    zinItemLayout layout;
    layout.placement = 7;
    layout.width = width;
    auto item = std::make_unique<zinItem1428>(layout);
    zinItem1428* made = item.get();
    EXPECT_EQ(screen.AddItem(std::move(item)), 0);
    return made;
  }
  zinItem1427* AddPicture(std::uint16_t icon) {
    zinItemLayout layout;
    layout.placement = 7;
    auto item = std::make_unique<zinItem1427>(layout, icon);
    zinItem1427* made = item.get();
    EXPECT_EQ(screen.AddItem(std::move(item)), 0);
    return made;
  }
  ztrScreenDialog& Dialog() { return *handler.GetScreenDialog(); }
  zbsStatus Build() {
    zbsStatus status = 0;
    Dialog().Build(&status);
    return status;
  }

  ztrScreenFontSet fonts;
  ztrScreenColors colours;
  std::optional<testsupport::ProductTexts> productTexts;
  CommandRecorder parent;
  std::unique_ptr<ztrDialogPane> pane;
  zinScreen screen;
  TestHandler handler;
};

}  // namespace interviewtest
