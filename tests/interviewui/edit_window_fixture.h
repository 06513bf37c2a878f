// The surroundings of the interview's edit windows: a return over a small
// library whose form EDIT has a text (NAME), two amounts (AMT, TOT), an age
// with limits 18-99 (AGE) and a form SCHD of Schedule D's name; the items a
// page would make for them (bound to the fields, or keeping an answer of
// their own in a fake item group); the e-filing entity services over the
// return; and the main window with the dialog pane inside it, a
// button in the pane, a button of the main window outside the pane and a
// window of another program. The main window keeps the entry tips. The
// question page (screen dialog, handler, dialog pane, fonts) is the screen
// dialog fixture's, its pane's parent placed inside the main window.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "formlib/zfdValueCell.h"
#include "interview/zinFieldItems.h"
#include "interview/ztrEntities.h"
#include "platform/afx/afxCtrl.h"
#include "platform/afx/afxFrame.h"
#include "platform/winctl/winctl.h"
#include "returnmodel/model/ztfFieldBinding.h"
#include "returnmodel/model/ztfFieldLocator.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormReference.h"
#include "returnmodel/model/ztfValueEntry.h"
#include "shell/framework/zafResString.h"
#include "tests/interviewui/entity_fixture.h"
#include "tests/interviewui/screen_dialog_fixture.h"
#include "tests/support/compiled_library.h"
#include "tests/support/tempdir.h"
#include "toolkit/zwdFlyover.h"

namespace edittest {

enum Field : std::uint16_t { kName = 1, kAmount, kTotal, kAge };

inline const char* Library() {
  return R"(file "FED/EDIT.FL1"
  group
    formset FED
      number 1
    end
  end
  group
    form EDIT
      set FED 1
      number 1
      kind 1
      maxcopies 1
      title "Edit"
    end
    block 1900 fields
      field NAME type 7 attr 0x80
      field AMT type 11 attr 0x80
      field TOT type 11 attr 0x80
      field AGE type 10 attr 0x80
    end
    block 2160 fixed keyed
      element word 4 long 18 long 99 word 0 word 3
    end
  end
  group
    form FSCHD
      set FED 1
      number 2
      kind 1
      maxcopies 1
      title "Schedule D"
    end
    block 1900 fields
      field GAIN type 11 attr 0x80
    end
  end
end
)";
}

// The item group the items belong to: answers kept in memory.
class Owner : public zinItemOwner {
 public:
  ztfFormSetBase* GetItemFormSet() override { return set; }
  ztfCellPtr GetItemAnswer(std::uint8_t key, std::uint16_t number, std::uint16_t*) override {
    auto found = answers.find({key, number});
    zbsStatus status = 0;
    return found == answers.end() ? nullptr : zinCopyCell(&status, found->second.get());
  }
  zbsStatus SetItemAnswer(std::uint8_t key, ztfCellPtr cell, std::uint16_t number) override {
    answers[{key, number}] = std::move(cell);
    return 0;
  }
  const zinNodeLocator* GetItemAnswerLocator(std::uint8_t, std::uint16_t) override { return nullptr; }
  zbsStatus SetItemAnswerLocator(std::uint8_t, std::unique_ptr<zinNodeLocator>, std::uint16_t) override { return 0; }
  zbsStatus ItemFormCreated(const ztfFormReference&) override { return 0; }
  zbsStatus ItemButtonPressed(const zbsString&) override { return 0; }
  zinInterviewNode* GetItemCurrentNode() override { return nullptr; }

  ztfFormSetBase* set = nullptr;
  std::map<std::pair<std::uint8_t, std::uint16_t>, ztfCellPtr> answers;
};

using Document = entitytest::FederalDocument;
// No filing status: every change may go on.
using Services = entitytest::EntityServices;

// The main window: it keeps the tips of its children.
class MainWindow : public afxFrameWnd {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message >= ZWM_ADDTOOL && message <= ZWM_ACTIVATETOOL && tips) return tips->OnToolMessage(message, wParam, lParam);
    return afxFrameWnd::WindowProc(message, wParam, lParam);
  }
  std::unique_ptr<zwdFlyover> tips;
};

class EditWindowTest : public interviewtest::ScreenDialogTest {
 protected:
  static void SetUpTestSuite() { setenv("QT_QPA_PLATFORM", "offscreen", 1); }
  void SetUp() override {
    ScreenDialogTest::SetUp();
    ASSERT_EQ(RegisterDefaultTextHeap(), 0);  // answers of text
    ASSERT_EQ(testsupport::CompileLibrary(Library(), temp.path() + "/lib"), "");
    ASSERT_EQ(testsupport::OpenLibraryReturn(temp.path() + "/lib", &opened), 0);
    zbsStatus st = 0;
    form = dynamic_cast<ztfForm*>(opened.set->CreateFormCopy(&st, zbsId8("EDIT"), 0, 0));
    ASSERT_NE(form, nullptr);
    schedule = dynamic_cast<ztfForm*>(opened.set->CreateFormCopy(&st, zbsId8("FSCHD"), 0, 0));
    ASSERT_NE(schedule, nullptr);
    owner.set = opened.set;
    document = std::make_unique<Document>(opened.ret);
    services.active = document.get();
    previous = ztrSetEntityServices(&services);

    main = new MainWindow;
    ASSERT_TRUE(main->Create(nullptr, "Calvarin", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 600, 400}));
    main->tips = std::make_unique<zwdFlyover>(main);
    ASSERT_TRUE(main->tips->Create());
    app.m_pMainWnd = main;
    ::SetWindowLongPtr(parent.m_hWnd, GWL_STYLE, WS_CHILD | WS_VISIBLE);
    ASSERT_NE(::SetParent(parent.m_hWnd, main->m_hWnd), nullptr);
    ::ShowWindow(parent.m_hWnd, SW_SHOW);
    ASSERT_TRUE(sibling.CreateEx(0, "BUTTON", "Next", WS_CHILD | WS_VISIBLE | WS_TABSTOP, RECT{10, 400, 90, 424},
                                 pane->m_hWnd, 21070));
    ASSERT_TRUE(outside.CreateEx(0, "BUTTON", "Forms", WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                                 RECT{510, 10, 590, 34}, main->m_hWnd, 21001));
    ASSERT_TRUE(other.CreateEx(0, "BUTTON", "Another program", WS_POPUP | WS_VISIBLE, RECT{700, 0, 800, 40},
                               nullptr, 1));
  }
  void TearDown() override {
    if (other.GetSafeHwnd()) other.DestroyWindow();
    if (ztrScreenDialog* dialog = handler.GetScreenDialog()) dialog->Clear();
    ::SetParent(parent.m_hWnd, nullptr);
    if (main && main->GetSafeHwnd()) main->DestroyWindow();
    app.m_pMainWnd = nullptr;
    ztrSetEntityServices(previous);
    opened.engine.reset();
    ScreenDialogTest::TearDown();
  }

  // A field entry placed on a line of its own, 12 characters wide.
  static zinItemLayout PageLayout() {
    zinItemLayout layout;
    layout.placement = 7;
    layout.width = 12;
    return layout;
  }
  // An item bound to the field of EDIT (or of the form named).
  std::unique_ptr<zinItem1415> BoundItem(const char* field, const char* formName = "EDIT") {
    zbsStatus st = 0;
    const std::string text = std::string(formName) + "." + field;
    ztfFieldReference reference(&st, opened.set, text.c_str());
    EXPECT_EQ(st, 0) << text;
    auto item = std::make_unique<zinItem1415>(&st, true, &reference, PageLayout(), &owner);
    EXPECT_EQ(st, 0) << text;
    return item;
  }
  // An item keeping its own (text) answer.
  std::unique_ptr<zinItem1415> AnswerItem() {
    zbsStatus st = 0;
    auto item = std::make_unique<zinItem1415>(&st, false, nullptr, PageLayout(), &owner);
    EXPECT_EQ(st, 0);
    return item;
  }

  // The field's value as its entry shows it.
  std::string Value(std::uint16_t field, const char* formName = "EDIT") {
    zbsStatus st = 0;
    ztfFormReference reference(&st, opened.set, formName);
    ztfFieldLocator locator(&st, reference);
    ztfValueEntry entry;
    zbsString text;
    EXPECT_EQ(entry.Bind(text, &locator, field, 0), 0);
    return text.GetText();
  }
  void Store(std::uint16_t field, const char* text) { ASSERT_EQ(form->StoreValue(field, text), 0); }
  void SetFlags(std::uint16_t field, std::uint16_t flags, ztfForm* of = nullptr) {
    ztfForm* in = of ? of : form;
    ASSERT_EQ(in->SetEntryFlags(field, 0, flags, 0, flags, 0, nullptr), 0);
  }
  static void Type(HWND window, const std::string& keys) {
    for (char c : keys) ::SendMessage(window, WM_CHAR, static_cast<unsigned char>(c), 0);
  }
  static std::string TextOf(HWND window) {
    char text[256] = {};
    ::GetWindowText(window, text, sizeof text);
    return text;
  }
  std::string Tip() const { return main->tips->GetShownTool() ? main->tips->GetShownText() : std::string(); }
  static std::string Load(UINT id) { return zafLoadText(id); }
  // The commands posted to the main window, taken off its queue.
  std::vector<UINT> PostedCommands() {
    std::vector<UINT> commands;
    MSG message{};
    while (::PeekMessage(&message, main->m_hWnd, WM_COMMAND, WM_COMMAND, PM_REMOVE))
      commands.push_back(LOWORD(message.wParam));
    return commands;
  }

  testsupport::TempDir temp;
  testsupport::LibraryReturn opened;
  ztfForm* form = nullptr;
  ztfForm* schedule = nullptr;
  Owner owner;
  std::unique_ptr<Document> document;
  Services services;
  ztrEntityServices* previous = nullptr;
  MainWindow* main = nullptr;
  afxWnd sibling;
  afxWnd outside;
  afxWnd other;
};

}  // namespace edittest
