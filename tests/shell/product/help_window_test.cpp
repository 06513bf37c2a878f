// The help target of a return and its help window on the default library:
// F1 on a line of Form 1040 opens its Tax Help, Program Help topics open by
// their names, Back walks the places shown and closes the window at the
// first, and the window closes when the form it shows goes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "formviews/ztfDocument.h"
#include "help/content/resids.h"
#include "help/content/status.h"
#include "help/content/zmvLinkAction.h"
#include "help/viewer/zhpLibraryMenu.h"
#include "help/viewer/zhpMenu.h"
#include "help/viewer/zhpFieldHelp.h"
#include "help/viewer/zhpReviewIndex.h"
#include "help/viewer/zhpTopicsPane.h"
#include "platform/winsvc/winsvc.h"
#include "printing/device/zflPrintSession.h"
#include "printing/jobs/zhpTopicsFoundDialog.h"
#include "help/view/zhpTitleTable.h"
#include "interviewui/resources/ztrHelpServices.h"
#include "interviewui/resources/ztrHelpTitles.h"
#include "help/content/zmvDisplay.h"
#include "help/view/zmvDisplayPane.h"
#include "help/view/zmvLibraryView.h"
#include "help/view/zmvBookmarks.h"
#include "help/viewer/zmvLibraryViewer.h"
#include "help/view/zmvMediaPathDialog.h"
#include "help/view/zmvPopup.h"
#include "help/view/zmvSearch.h"
#include "help/content/zmvTitle.h"
#include "help/content/zmvTopicLocator.h"
#include "help/view/zmvVideoWindow.h"
#include "returnmodel/text/ztfItemNode.h"
#include "platform/afx/afxCtrl.h"
#include "platform/winctl/winctl.h"
#include "returnmodel/index/ztfDataObjectStore.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/text/ztfObjectList.h"
#include "returnmodel/text/ztfTextLinkItem.h"
#include "toolkit/zwdShared.h"
#include "tests/shell/product/startup_fixture.h"
#include "platform/wingdi/wingdi.h"
#include "tests/support/golden.h"
#include "toolkit/zwdBitmapButton.h"
#include "toolkit/zwdAnimatedDialog.h"
#include "toolkit/zwdListBox.h"
#include "shell/framework/zafResString.h"
#include "toolkit/zwdFrame.h"
#include "toolkit/zwdFlyover.h"
#include "tests/support/pdfread.h"
#include "tests/support/tempdir.h"

namespace {

class ProbeUI : public afxCmdUI {
 public:
  void Enable(bool on) override { enabled = on; }
  void SetText(const char* value) override { text = value; }
  bool enabled = false;
  std::string text;
};

struct SilentPrintStatus : zflPrintStatusWindow {
  void Show() override {}
  void SetPageText(const char*) override {}
};

std::string ItemText(HWND list, LRESULT i) {
  char text[512] = {};
  ::SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
  return text;
}

std::string SelectedText(HWND list) { return ItemText(list, ::SendMessage(list, LB_GETCURSEL, 0, 0)); }

// The first window under the parent (at any depth) with the id whose
// parent has the parent id.
HWND FindDescendant(HWND parent, int id, int parentId) {
  for (HWND child = ::GetWindow(parent, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
    if (static_cast<int>(::GetDlgCtrlID(child)) == id && static_cast<int>(::GetDlgCtrlID(parent)) == parentId)
      return child;
    if (HWND found = FindDescendant(child, id, parentId)) return found;
  }
  return nullptr;
}

// A help target whose store's links the test adds to.
class LinksMenu : public zhpLibraryMenu {
 public:
  using zhpLibraryMenu::zhpLibraryMenu;
  zbsStatus AddScreenLink(const std::string& name, const char* screen) {
    return m_links->Add(std::make_unique<ztfDataValueObject>(name.c_str(), screen));
  }
};

std::vector<std::string> MenuTexts(HMENU menu) {
  std::vector<std::string> texts;
  for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
    char text[128] = {};
    ::GetMenuString(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
    texts.push_back(std::to_string(::GetMenuItemID(menu, i)) + " " + text);
  }
  return texts;
}

// A field help source whose field has no topics of its own.
class NoTopicsSource : public zafHelpTopicSource {
 public:
  explicit NoTopicsSource(ztfFormSetBase* set) : m_set(set) {}
  std::string GetName() const override { return "&Data Source"; }
  ztfFormSetBase* GetFormSet() const override { return m_set; }
  zbsStatus FillFieldTopics(std::vector<zafHelpTopic>*, ztfFormBase*, const zbsId8&) override {
    return ztf::kNothingFound;
  }

 private:
  ztfFormSetBase* m_set;
};

class HelpWindowTest : public producttest::StartupTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(producttest::StartupTest::SetUp());
    // The titles lie in the build tree's program folder.
    WriteIni("[Cache]\nBuild=Yes\n[Media]\nMediapath=" CALVARIN_PROGRAM_DIR "/MEDIA\n");
    ASSERT_TRUE(Start({})) << ::testing::PrintToString(boxes);
    document = dynamic_cast<ztfDocument*>(app->GetActiveDocument());
    ASSERT_NE(document, nullptr);
    target = dynamic_cast<zhpMenu*>(document->GetTargets()->FindTarget(zhpMenu::kName));
    ASSERT_NE(target, nullptr);
  }
  void TearDown() override {
    zhpCloseHelpWindow();
    Pump();
    producttest::StartupTest::TearDown();
  }
  // Line `key` of Form 1040 becomes the active place.
  void Activate(const char* key) {
    ztfForm* form = MainForm();
    ASSERT_NE(form, nullptr);
    zbsStatus st = 0;
    form->SetCurrentField(form->FindFieldNumber(zbsId8(key), &st), 0);
    document->GetFormSet()->SetActiveForm(form);
  }
  zmvLibraryViewer* Viewer() {
    HWND window = zhpGetHelpWindow();
    return window != nullptr ? dynamic_cast<zmvLibraryViewer*>(afxWnd::FromHandlePermanent(window)) : nullptr;
  }
  // The text the help window shows.
  std::string Shown() {
    zmvLibraryViewer* viewer = Viewer();
    if (viewer == nullptr) return "(no window)";
    ztfObjectList* list = viewer->GetPane()->GetTextWindow().GetLayout() != nullptr
                              ? viewer->GetPane()->GetTextWindow().GetLayout()->GetSource()
                              : nullptr;
    zbsString text;
    if (list == nullptr || list->ComposeText(text) != 0) return "(nothing)";
    return text.GetText();
  }
  bool Command(UINT id) { return target->OnCmdMsg(id, CN_COMMAND, nullptr, nullptr); }
  // The name of the title view's place (none: empty).
  std::string TitlePlace() {
    zmvLibraryViewer* viewer = Viewer();
    zmvLibraryView* view = viewer != nullptr ? viewer->GetTitleView() : nullptr;
    zmvTopicLocator place;
    if (view == nullptr || view->GetCurrentLocator(&place) != 0) return {};
    return place.name.GetText();
  }
  // The texts of the window's tabs without their mnemonic marks ("&&" is
  // one "&"), and the selected one's.
  std::vector<std::string> TabTexts(std::string* selected) {
    std::vector<std::string> texts;
    zmvViewerTabControl* tabs = Viewer()->GetTabs();
    const std::vector<std::string> given = tabs->GetTabTexts();
    for (std::size_t i = 0; i < given.size(); ++i) {
      std::string shown = given[i];
      for (std::size_t at = shown.find('&'); at != std::string::npos; at = shown.find('&', at + 1)) shown.erase(at, 1);
      texts.push_back(shown);
      if (selected != nullptr && tabs->GetTabIds()[i] == tabs->GetCurrentTabId()) *selected = shown;
    }
    return texts;
  }

  // The picture of window under with the picture of window over put on it
  // where it lies on the screen (the caller deletes it).
  static HBITMAP CaptureOver(HWND under, HWND over) {
    RECT below, above;
    ::GetWindowRect(under, &below);
    ::GetWindowRect(over, &above);
    HBITMAP picture = wxCaptureWindow(under);
    HBITMAP top = wxCaptureWindow(over);
    if (picture != nullptr && top != nullptr) {
      HDC to = ::CreateCompatibleDC(nullptr);
      HDC from = ::CreateCompatibleDC(nullptr);
      HGDIOBJ oldTo = ::SelectObject(to, picture);
      HGDIOBJ oldFrom = ::SelectObject(from, top);
      ::BitBlt(to, above.left - below.left, above.top - below.top, above.right - above.left, above.bottom - above.top,
               from, 0, 0, SRCCOPY);
      ::SelectObject(from, oldFrom);
      ::SelectObject(to, oldTo);
      ::DeleteDC(from);
      ::DeleteDC(to);
    }
    if (top != nullptr) ::DeleteObject(top);
    return picture;
  }

  ztfDocument* document = nullptr;
  zhpMenu* target = nullptr;
};

TEST_F(HelpWindowTest, TheTargetFindsTheSetsLinksByKeyword) {
  EXPECT_TRUE(target->IsLoaded());
  EXPECT_TRUE(target->IsBound());
  zbsStatus st = 0;
  struct Case {
    const char* keyword;
    const char* found;  // none: null
  };
  const Case cases[] = {
      {"Tax Help", "Tax Help"}, {"&Tax Help", "Tax Help"}, {"tax help", nullptr}, {"Program", "Program Help"},
      {"Source", "&Data Source"}, {"", "Tax Help"},
  };
  for (const Case& c : cases) {
    ztfDataObject* link = target->FindLinkByText(&st, c.keyword);
    EXPECT_STREQ(link != nullptr ? link->GetName().GetText() : nullptr, c.found) << c.keyword;
  }
  // Keyword strings try their keywords in order and skip the empty last one.
  ASSERT_NE(target->FindHelpLink(&st, zhpId::kKeySource), nullptr);
  EXPECT_STREQ(target->FindHelpLink(&st, zhpId::kKeySource)->GetName().GetText(), "&Data Source");
  ASSERT_NE(target->FindHelpLink(&st, zhpId::kKeyProgram), nullptr);
  EXPECT_STREQ(target->FindHelpLink(&st, zhpId::kKeyProgram)->GetName().GetText(), "Program Help");
  // Tax Help applies to a form, and to a field, with help; Program Help
  // always.
  ASSERT_NO_FATAL_FAILURE(Activate("L7"));
  EXPECT_TRUE(target->HasHelp(zhpId::kKeyTaxHelp, true));
  EXPECT_TRUE(target->HasHelp(zhpId::kKeyProgram, false));
  EXPECT_TRUE(target->HasHelp(zhpId::kKeyFaq, false));
  EXPECT_FALSE(target->HasHelp(zhpId::kKeyFaq, true)) << "no FAQ entry is about line 7 alone";
  // A target without a document opens nothing.
  zhpMenu lone(nullptr, nullptr);
  EXPECT_EQ(zhpOpenHelpTopic("Scr30100", zhpKind::kProgram, &lone), zmv::kNoHelpTarget);
  EXPECT_EQ(zhpGetHelpWindow(), nullptr);
  // The menu items name the form and the field; FAQ answers the form, not
  // line 7; Government Instructions and Data Source answer both.
  struct Item {
    UINT id;
    bool enabled;
    const char* text;
  };
  const Item items[] = {
      {zhpId::kCmdAboutField, true, "About 7 Wages, salaries, tips, etc. Attach Form(s) W-2"},
      {zhpId::kCmdAboutForm, true, "About Form 1040"},
      {zhpId::kCmdTaxHelp, true, "Tax Help"},
      {zhpId::kCmdProgramHelp, true, "Program Help"},
      {zhpId::kCmdFaq, true, "&Frequently Asked Questions"},
      {zhpId::kCmdFaqForField, false, "FAQ for 7 Wages, salaries, tips, etc. Attach Form(s) W-2"},
      {zhpId::kCmdFaqForForm, true, "FAQ for Form 1040"},
      {zhpId::kCmdInstructions, true, "Government &Instructions"},
      {zhpId::kCmdDataSource, true, "&Data Source"},
      {zhpId::kCmdHelp, true, ""},
  };
  for (const Item& item : items) {
    ProbeUI ui;
    ASSERT_TRUE(target->OnCmdMsg(item.id, CN_UPDATE_COMMAND_UI, &ui, nullptr)) << item.id;
    EXPECT_EQ(ui.enabled, item.enabled) << item.id;
    EXPECT_EQ(ui.text, item.text) << item.id;
  }
}

// F1 on line 7 of Form 1040: its Tax Help in the help window.
TEST_F(HelpWindowTest, HelpOnALineShowsItsTaxHelp) {
  ASSERT_NO_FATAL_FAILURE(Activate("L7"));
  EXPECT_TRUE(Command(zhpId::kCmdHelp));
  EXPECT_NE(zhpGetHelpWindow(), nullptr) << "before the pump";
  Pump();
  zmvLibraryViewer* viewer = Viewer();
  ASSERT_NE(viewer, nullptr);
  EXPECT_EQ(Shown().rfind("Wages, salaries, tips\n", 0), 0u) << Shown();
  EXPECT_EQ(viewer->GetCurrentKind(), zhpKind::kTaxHelp);
  ASSERT_EQ(viewer->GetHistory().GetCount(), 1);
  EXPECT_STREQ(viewer->GetHistory().GetAt(0)->name.GetText(), "Tax Help - Wages, salaries, tips");
  char caption[64] = {};
  ::GetWindowText(::GetParent(viewer->m_hWnd), caption, sizeof caption);
  EXPECT_STREQ(caption, "Tax Help");
  // A second request, with the window minimised, restores the same window.
  const HWND first = viewer->m_hWnd;
  ::ShowWindow(::GetParent(first), SW_MINIMIZE);
  EXPECT_TRUE(Command(zhpId::kCmdHelp));
  EXPECT_EQ(zhpGetHelpWindow(), first);
  EXPECT_FALSE(::IsIconic(::GetParent(first)));
  HBITMAP picture = wxCaptureWindow(::GetParent(first));
  testsupport::ExpectGolden(picture, std::string(CALVARIN_TEST_DATA) + "/help/help_window_taxhelp.pgm");
  ::DeleteObject(picture);
}

// A bookmark on a form's help keeps the window tied to that form: the form
// going closes it, as for the form shown.
TEST_F(HelpWindowTest, RemovingABookmarkedFormClosesTheWindow) {
  auto* formSet = dynamic_cast<ztfFormSet*>(document->GetFormSet());
  ASSERT_NE(formSet, nullptr);
  zbsStatus st = 0;
  ztfForm* schedule = ztfForm::AsForm(formSet->CreateNamedForm(&st, zbsId8("SCHB"), 0, 0));
  ASSERT_NE(schedule, nullptr);
  schedule->SetCurrentField(schedule->FindFieldNumber(zbsId8("L2"), &st), 0);
  formSet->SetActiveForm(schedule);
  ASSERT_EQ(target->OpenHelp(zhpKind::kTaxHelp, nullptr, nullptr), 0);
  ASSERT_NE(Viewer(), nullptr);
  ASSERT_EQ(Shown().rfind("Total interest\nCalvarin adds the amounts of line 1.", 0), 0u) << Shown();
  EXPECT_TRUE(Viewer()->OnCmdMsg(zmvBookmarkId::kAdd, CN_COMMAND, nullptr, nullptr));
  zhpCloseHelpWindow();
  Pump();
  // Open again on Form 1040: the schedule is only in the bookmark.
  ASSERT_NO_FATAL_FAILURE(Activate("L7"));
  ASSERT_EQ(target->OpenHelp(zhpKind::kTaxHelp, nullptr, nullptr), 0);
  ASSERT_NE(Viewer(), nullptr);
  ASSERT_EQ(Viewer()->GetHistory().GetCount(), 1);
  ::SendMessage(zhpGetHelpWindow(), zhpId::kMsgFormRemoved, 0, reinterpret_cast<LPARAM>(schedule));
  Pump();
  EXPECT_EQ(zhpGetHelpWindow(), nullptr);
}

// Add Bookmark keeps the place shown in the return's bookmarks, under the
// name the history gives it, and its item shows the place again.
TEST_F(HelpWindowTest, ABookmarkKeepsThePlaceShownInTheReturn) {
  ASSERT_NO_FATAL_FAILURE(Activate("L7"));
  ASSERT_EQ(target->OpenHelp(zhpKind::kTaxHelp, nullptr, nullptr), 0);
  zmvLibraryViewer* viewer = Viewer();
  ASSERT_NE(viewer, nullptr);
  auto* marks = dynamic_cast<zmvBookmarks*>(viewer->GetTargets().FindTarget(zmvBookmarks::kName));
  ASSERT_NE(marks, nullptr);
  EXPECT_TRUE(marks->UsesReturnList());
  document->SetModified(false);
  ASSERT_FALSE(document->IsModified());
  EXPECT_TRUE(viewer->OnCmdMsg(zmvBookmarkId::kAdd, CN_COMMAND, nullptr, nullptr));
  EXPECT_TRUE(document->IsModified()) << "a bookmark is saved with the return";
  zbsStatus st = 0;
  ztxmvPersitantBookmark* record = ztxmvPersitantBookmark::Get(&st, document->GetFormSet());
  ASSERT_NE(record, nullptr);
  ASSERT_EQ(record->GetList().GetCount(), 1);
  EXPECT_STREQ(record->GetList().GetEntry(0)->bookmarkName.GetText(), "Tax Help - Wages, salaries, tips");
  EXPECT_EQ(app->ShowHelpTopic("Scr10201"), 1);
  Pump();
  EXPECT_EQ(Shown().rfind("Import\nThis screen belongs to the Import step", 0), 0u) << Shown();
  EXPECT_TRUE(viewer->OnCmdMsg(zmvBookmarkId::kFirstItem, CN_COMMAND, nullptr, nullptr));
  EXPECT_EQ(Shown().rfind("Wages, salaries, tips\n", 0), 0u) << Shown();
  EXPECT_EQ(viewer->GetCurrentKind(), zhpKind::kTaxHelp);
}

// Program Help by name, the contents, Back over the places, and the window
// closing at the first place.
TEST_F(HelpWindowTest, BackWalksThePlacesShown) {
  EXPECT_EQ(app->ShowHelpTopic("Scr10201"), 1);
  Pump();
  EXPECT_EQ(Shown().rfind("Import\nThis screen belongs to the Import step", 0), 0u) << Shown();
  ASSERT_NO_FATAL_FAILURE(Activate("L8A"));
  ASSERT_EQ(target->OpenHelp(zhpKind::kTaxHelp, nullptr, nullptr), 0);
  EXPECT_EQ(Shown().rfind("Taxable interest\n", 0), 0u) << Shown();
  zmvLibraryViewer* viewer = Viewer();
  ASSERT_NE(viewer, nullptr);
  ::SendMessage(viewer->m_hWnd, WM_COMMAND, zmvId::kContents, 0);
  EXPECT_EQ(Shown().rfind("Program Help\n", 0), 0u) << Shown();
  ASSERT_EQ(viewer->GetHistory().GetCount(), 3);
  viewer->GoBack();
  EXPECT_EQ(Shown().rfind("Taxable interest\n", 0), 0u) << Shown();
  viewer->GoBack();
  EXPECT_EQ(Shown().rfind("Import\nThis screen belongs to the Import step", 0), 0u) << Shown();
  EXPECT_EQ(viewer->GetHistory().GetCount(), 1);
  viewer->GoBack();
  Pump();
  EXPECT_EQ(zhpGetHelpWindow(), nullptr);
}

// Going to the Tax Help tab after an FAQ entry comes back to the Tax Help
// place, scrolled as it was.
TEST_F(HelpWindowTest, ATabComesBackToItsPlaceScrolledAsItWas) {
  ASSERT_NO_FATAL_FAILURE(Activate("STDDED"));
  ASSERT_EQ(target->OpenHelp(zhpKind::kTaxHelp, nullptr, nullptr), 0);
  zmvLibraryViewer* viewer = Viewer();
  ASSERT_NE(viewer, nullptr);
  ::MoveWindow(::GetParent(viewer->m_hWnd), 0, 0, 400, 200, TRUE);
  Pump();
  viewer->GetPane()->GetTextWindow().ScrollTo(30);
  const int scrolled = viewer->GetPane()->GetTextWindow().GetScrollPosition();
  EXPECT_GT(scrolled, 0);
  ASSERT_EQ(zhpOpenHelpTopic("faq_standard_deduction", zhpKind::kFaq, nullptr), 0);
  EXPECT_EQ(Shown().rfind("What is the standard deduction for 1998?\n", 0), 0u) << Shown();
  EXPECT_EQ(viewer->GetPane()->GetTextWindow().GetScrollPosition(), 0);
  viewer->ReturnToKind(zhpKind::kTaxHelp);
  EXPECT_EQ(Shown().rfind("Standard deduction\n", 0), 0u) << Shown();
  EXPECT_EQ(viewer->GetPane()->GetTextWindow().GetScrollPosition(), scrolled);
  // A kind not shown yet: Program Help opens on its contents.
  viewer->ReturnToKind(zhpKind::kProgram);
  EXPECT_EQ(Shown().rfind("Program Help\n", 0), 0u) << Shown();
}

// Page Down, Up, Down, End and Home scroll the help text; a page is the
// lines the window shows less one.
TEST_F(HelpWindowTest, TheKeysScrollTheHelpText) {
  ASSERT_NO_FATAL_FAILURE(Activate("L7"));
  ASSERT_EQ(zhpOpenHelpTopic("faq_all", zhpKind::kFaq, nullptr), 0);
  zmvLibraryViewer* viewer = Viewer();
  ASSERT_NE(viewer, nullptr);
  ::MoveWindow(::GetParent(viewer->m_hWnd), 0, 0, 400, 300, TRUE);
  Pump();
  zhpScreenView& text = viewer->GetPane()->GetTextWindow();
  RECT client{};
  ::GetClientRect(text.m_hWnd, &client);
  const int line = text.GetLineHeight();
  ASSERT_GT(line, 0);
  const int last = text.GetTextHeight() - client.bottom;
  ASSERT_GT(last, client.bottom) << "the text is more than two pages long";
  const struct {
    UINT key;
    int position;
  } keys[] = {{VK_NEXT, (client.bottom / line - 1) * line},
              {VK_DOWN, (client.bottom / line) * line},
              {VK_UP, (client.bottom / line - 1) * line},
              {VK_PRIOR, 0},
              {VK_END, last},
              {VK_HOME, 0}};
  for (const auto& k : keys) {
    ::SendMessage(text.m_hWnd, WM_KEYDOWN, k.key, 0);
    EXPECT_EQ(text.GetScrollPosition(), k.position) << k.key;
  }
  // Its title names the topic shown and its lines.
  EXPECT_EQ(text.LineCount(), text.GetTextHeight() / line);
  EXPECT_EQ(text.GetTitle(), "Screen_#faq_all; Lines: " + std::to_string(text.LineCount()));
  // A view that never showed text has no lines.
  zhpScreenView fresh;
  EXPECT_EQ(fresh.LineCount(), -1);
  EXPECT_EQ(fresh.GetTitle(), "Screen_#Scr-2; Lines: -1");
}

// The FAQ and Government Instructions tabs show the texts kept for the form
// and line shown; a form without FAQ of its own shows every question.
TEST_F(HelpWindowTest, TheFaqAndInstructionsTabsShowTheirTexts) {
  ASSERT_NO_FATAL_FAILURE(Activate("L7"));
  ASSERT_EQ(target->OpenHelp(zhpKind::kTaxHelp, nullptr, nullptr), 0);
  zmvLibraryViewer* viewer = Viewer();
  ASSERT_NE(viewer, nullptr);
  std::string selected;
  const std::vector<std::string> tabs = TabTexts(&selected);
  EXPECT_NE(std::find(tabs.begin(), tabs.end(), "Instructions"), tabs.end());
  ::SendMessage(viewer->m_hWnd, WM_COMMAND, zmvId::kFirstKindTab + zhpKind::kInstructions, 0);
  EXPECT_EQ(Shown().rfind("Wages instructions\n", 0), 0u) << Shown();
  EXPECT_EQ(viewer->GetCurrentKind(), zhpKind::kInstructions);
  ::SendMessage(viewer->m_hWnd, WM_COMMAND, zmvId::kFirstKindTab + zhpKind::kFaq, 0);
  EXPECT_NE(Shown().find("What is the standard deduction for 1998?"), std::string::npos) << Shown();
  EXPECT_EQ(viewer->GetCurrentKind(), zhpKind::kFaq);
}

// The form the help shows goes: the window closes.
TEST_F(HelpWindowTest, RemovingTheShownFormClosesTheWindow) {
  ASSERT_NO_FATAL_FAILURE(Activate("L7"));
  ASSERT_EQ(target->OpenHelp(zhpKind::kTaxHelp, nullptr, nullptr), 0);
  ASSERT_NE(Viewer(), nullptr);
  ::SendMessage(zhpGetHelpWindow(), zhpId::kMsgFormRemoved, 0, reinterpret_cast<LPARAM>(&*MainForm()) + 0);
  Pump();
  EXPECT_EQ(zhpGetHelpWindow(), nullptr);
  // Another form going leaves it open.
  ASSERT_EQ(target->OpenHelp(zhpKind::kTaxHelp, nullptr, nullptr), 0);
  ::SendMessage(zhpGetHelpWindow(), zhpId::kMsgFormRemoved, 0, 0);
  Pump();
  EXPECT_NE(zhpGetHelpWindow(), nullptr);
  // So does a change of the active form set.
  ASSERT_EQ(target->BindFormSet(nullptr), 0);
  Pump();
  EXPECT_EQ(zhpGetHelpWindow(), nullptr);
  EXPECT_FALSE(target->IsBound());
}

// A line without help of its own shows the help's topics instead.
TEST_F(HelpWindowTest, AChoiceWithoutHelpShowsTheTopics) {
  ASSERT_EQ(zhpOpenHelpTopic("NoSuchTopic", zhpKind::kProgram, nullptr), 0);
  zmvLibraryViewer* viewer = Viewer();
  ASSERT_NE(viewer, nullptr);
  EXPECT_TRUE(viewer->GetPane()->FoundNoHelp());
  const std::string shown = Shown();
  EXPECT_EQ(shown.rfind("There is no help for this choice.", 0), 0u) << shown;
  EXPECT_NE(shown.find("Program Help"), std::string::npos) << shown;
  EXPECT_NE(shown.find("About Form 1040"), std::string::npos) << shown;
}

// The help text follows its links: the list shown for a choice without
// help links each topic it names, a form help link shows the Tax Help of
// its form and line, and the pointer over a link is the hand; the view
// measures cells in its text's font.
TEST_F(HelpWindowTest, TheLinksOfAHelpTextOpenWhatTheyName) {
  ASSERT_EQ(zhpOpenHelpTopic("NoSuchTopic", zhpKind::kProgram, nullptr), 0);
  zmvLibraryViewer* viewer = Viewer();
  ASSERT_NE(viewer, nullptr);
  zhpScreenView& text = viewer->GetPane()->GetTextWindow();
  EXPECT_EQ(text.CellExtent(10, 2).cy, 2 * text.GetLineHeight());
  EXPECT_GT(text.CellExtent(10, 2).cx, 10);
  EXPECT_EQ(zhpScreenView().CellExtent(10, 2).cx, 0) << "no text, no font";
  // The link of "About Form 1040" in the topic list.
  ztfTextLayout* layout = text.GetLayout();
  ASSERT_NE(layout, nullptr);
  ztfTextRun* run = nullptr;
  for (std::uint16_t i = 0; run == nullptr && i < layout->GetRunCount(); ++i) {
    ztfTextRun* candidate = layout->GetRun(i);
    if (candidate->GetLink() != nullptr &&
        std::string(candidate->GetChars(), candidate->GetLength()).find("About Form 1040") == 0)
      run = candidate;
  }
  ASSERT_NE(run, nullptr) << Shown();
  ASSERT_EQ(run->GetLink()->GetTypeId(), ztfTextTargetLink::kClassId);
  text.ScrollTo(run->GetY());
  POINT on{run->GetX() + 2 + zhpScreenView::kMargin, run->GetY() - text.GetScrollPosition() + run->GetHeight() / 2};
  POINT off{text.GetLayoutWidth() + 40, 2};
  // The hand over the link, the arrow beside it.
  const struct {
    POINT point;
    bool hand;
  } pointers[] = {{on, true}, {off, false}};
  for (const auto& p : pointers) {
    POINT screen = p.point;
    ::ClientToScreen(text.m_hWnd, &screen);
    ::SetCursorPos(screen.x, screen.y);
    ::SendMessage(text.m_hWnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(text.m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(::GetCursor() == GetSharedCursor(), p.hand) << p.point.x;
  }
  const POINT click = {run->GetX() + 2 + zhpScreenView::kMargin,
                       run->GetY() - text.GetScrollPosition() + run->GetHeight() / 2};
  ::SendMessage(text.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(click.x, click.y));
  Pump();
  EXPECT_EQ(Shown().rfind("About Form 1040", 0), 0u) << Shown();
  EXPECT_FALSE(viewer->GetPane()->FoundNoHelp());
  // A form help link: the Tax Help of line 7.
  zbsStatus st = 0;
  auto list = std::make_unique<ztfObjectList>();
  auto named = std::make_unique<ztfFormLinkItem>();
  ASSERT_EQ(named->SetText(zbsString(&st, "Line 7")), 0);
  const zbsId8 key("L7");
  ASSERT_EQ(named->SetForms(zbsId8("F1040"), &key), 0);
  list->Add(&st, std::move(named));
  ASSERT_EQ(text.SetContent(std::move(list)), 0);
  ::SendMessage(text.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(9, 4));
  Pump();
  EXPECT_EQ(Shown().rfind("Wages, salaries, tips", 0), 0u) << Shown();
  EXPECT_EQ(viewer->GetCurrentKind(), zhpKind::kTaxHelp);
}

// A parent that counts the clicks its help text tells it of (2330).
class ClickCountingParent : public afxWnd {
 public:
  int clicks = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == zhpScreenView::kClickMessage) ++clicks;
    return afxWnd::WindowProc(message, wParam, lParam);
  }
};

// A help text whose topic links are only noted.
class TopicNotingView : public zhpScreenView {
 public:
  void OpenTopicLink(const std::string& name) override { opened.push_back(name); }
  std::vector<std::string> opened;
};

// The help text stands 7 pixels off the left and right edges: it is laid
// out in the width between them and drawn from the left one, the margins
// showing only the background. A click counts only inside the text: on a
// link it opens the link, elsewhere the parent hears of it; in the margins,
// right of the text or below its end nothing happens.
TEST_F(HelpWindowTest, TheHelpTextStandsInItsMarginsAndOnlyClicksInsideItCount) {
  ClickCountingParent parent;
  ASSERT_TRUE(
      parent.CreateEx(0, afxRegisterWndClass(0), "P", WS_POPUP | WS_VISIBLE, RECT{0, 0, 300, 200}, nullptr, 0));
  TopicNotingView view;
  ASSERT_TRUE(view.CreateEx(0, afxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE, RECT{0, 0, 240, 120},
                            parent.m_hWnd, 1));
  zbsStatus st = 0;
  auto list = std::make_unique<ztfObjectList>();
  auto link = std::make_unique<ztfTextLinkItem>();
  ASSERT_EQ(link->SetText(zbsString(&st, "Wages")), 0);
  ASSERT_EQ(link->SetLinkText(zbsString(&st, "F1040.L7")), 0);
  link->SetLineBreak(true);
  list->Add(&st, std::move(link));
  auto plain = std::make_unique<ztfTextItem>();
  ASSERT_EQ(plain->SetText(zbsString(&st, "MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM")), 0);
  list->Add(&st, std::move(plain));
  ASSERT_EQ(st, 0);
  ASSERT_EQ(view.SetContent(std::move(list)), 0);
  const int margin = zhpScreenView::kMargin;
  EXPECT_EQ(view.GetLayoutWidth(), 240 - 2 * margin);
  const int line = view.GetLineHeight();
  ASSERT_GT(line, 0);
  ASSERT_LT(view.GetTextHeight(), 120 - line) << "room below the text";

  // Drawn: nothing in either margin, the text's ink from the left margin on.
  ::UpdateWindow(view.m_hWnd);
  HBITMAP picture = wxCaptureWindow(view.m_hWnd);
  ASSERT_NE(picture, nullptr);
  int w = 0, h = 0;
  bool mono = false;
  const std::uint32_t* pixels = wgBitmapPixels(picture, &w, &h, &mono);
  ASSERT_NE(pixels, nullptr);
  auto inkInColumns = [&](int from, int to) {
    int ink = 0;
    for (int y = 0; y < std::min(h, view.GetTextHeight()); ++y)
      for (int x = std::max(0, from); x < std::min(w, to); ++x)
        if ((pixels[y * w + x] & 0xFFFFFF) != 0xFFFFFF) ++ink;
    return ink;
  };
  EXPECT_EQ(inkInColumns(0, margin), 0) << "the left margin";
  EXPECT_EQ(inkInColumns(w - margin, w), 0) << "the right margin, also beside a line too long for the width";
  EXPECT_GT(inkInColumns(margin, margin + 12), 0) << "the text starts at the margin";
  ::DeleteObject(picture);

  const struct {
    POINT point;
    std::size_t opened;
    int clicks;
  } cases[] = {
      {{3, line / 2}, 0, 0},                     // the left margin beside the link
      {{margin + 2, line / 2}, 1, 0},            // the link
      {{240 - 3, line + line / 2}, 1, 0},        // the right margin
      {{margin + 2, view.GetTextHeight() + 4}, 1, 0},  // below the text
      {{margin + 2, line + line / 2}, 1, 1},     // text that is no link
  };
  for (const auto& c : cases) {
    ::SendMessage(view.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.point.x, c.point.y));
    EXPECT_EQ(view.opened.size(), c.opened) << c.point.x << "," << c.point.y;
    EXPECT_EQ(parent.clicks, c.clicks) << c.point.x << "," << c.point.y;
  }
  EXPECT_EQ(view.opened, std::vector<std::string>{"F1040.L7"});
  view.DestroyWindow();
  parent.DestroyWindow();
}

// A change of the help window's width lays the text out again and keeps
// the same relative place in it at the top (not the same pixel offset,
// which would show other lines); a change of height alone keeps the place.
TEST_F(HelpWindowTest, AWidthChangeKeepsTheRelativePlaceInTheHelpText) {
  ASSERT_NO_FATAL_FAILURE(Activate("L7"));
  ASSERT_EQ(zhpOpenHelpTopic("faq_all", zhpKind::kFaq, nullptr), 0);
  zmvLibraryViewer* viewer = Viewer();
  ASSERT_NE(viewer, nullptr);
  HWND frame = ::GetParent(viewer->m_hWnd);
  ::MoveWindow(frame, 0, 0, 640, 400, TRUE);
  Pump();
  zhpScreenView& text = viewer->GetPane()->GetTextWindow();
  RECT client{};
  ::GetClientRect(text.m_hWnd, &client);
  ASSERT_GT(text.GetTextHeight(), 3 * client.bottom) << "a long text";
  text.ScrollTo(text.GetTextHeight() / 2);
  const int wideHeight = text.GetTextHeight();
  const double place = static_cast<double>(text.GetScrollPosition()) / wideHeight;
  const int wideWidth = text.GetLayoutWidth();

  ::MoveWindow(frame, 0, 0, 560, 400, TRUE);
  Pump();
  ::GetClientRect(text.m_hWnd, &client);
  EXPECT_EQ(text.GetLayoutWidth(), client.right - 2 * zhpScreenView::kMargin);
  ASSERT_LT(text.GetLayoutWidth(), wideWidth);
  ASSERT_GT(text.GetTextHeight(), wideHeight) << "narrower: more lines";
  EXPECT_NEAR(static_cast<double>(text.GetScrollPosition()) / text.GetTextHeight(), place, 0.01);

  // Only the height changes: the text and its offset stay.
  const int position = text.GetScrollPosition();
  ::MoveWindow(frame, 0, 0, 560, 380, TRUE);
  Pump();
  EXPECT_EQ(text.GetScrollPosition(), position);

  // Wide again: back at the same place.
  ::MoveWindow(frame, 0, 0, 640, 400, TRUE);
  Pump();
  EXPECT_EQ(text.GetTextHeight(), wideHeight);
  EXPECT_NEAR(static_cast<double>(text.GetScrollPosition()) / wideHeight, place, 0.01);

  // The edges: an offset past the new text shows its end; a text that fits
  // the window does not scroll.
  const struct {
    int position, before, after, client, kept;
  } edges[] = {{900, 1000, 800, 300, 500}, {500, 1000, 2000, 300, 1000}, {500, 1000, 200, 300, 0}};
  for (const auto& e : edges)
    EXPECT_EQ(zhpScreenView::KeepRelativePlace(e.position, e.before, e.after, e.client), e.kept) << e.position;
}

// A value link writes its number into the selection its owner set, and the
// link action the selection answers shows as a FAQ entry; without a
// selection the link does nothing.
class ValueSelection : public zhpSelection {
 public:
  explicit ValueSelection(std::vector<int>* values) : m_values(values) {}
  void SetValue(std::uint16_t value) override { m_values->push_back(value); }
  std::unique_ptr<zmvLinkAction> GetLinkAction() override {
    auto action = std::make_unique<zmvNamedTopicLink>();
    if (action->SetName("faq_all") != 0) return nullptr;
    return action;
  }

 private:
  std::vector<int>* m_values;
};

TEST_F(HelpWindowTest, AValueLinkFillsTheSelectionAndShowsItsFaqEntry) {
  ASSERT_NO_FATAL_FAILURE(Activate("L7"));
  ASSERT_EQ(zhpOpenHelpTopic("faq_all", zhpKind::kFaq, nullptr), 0);
  const std::string faq = Shown();
  ASSERT_EQ(zhpOpenHelpTopic("NoSuchTopic", zhpKind::kProgram, nullptr), 0);
  zmvLibraryViewer* viewer = Viewer();
  ASSERT_NE(viewer, nullptr);
  zhpScreenView& text = viewer->GetPane()->GetTextWindow();
  auto valueLink = [&] {
    zbsStatus st = 0;
    auto list = std::make_unique<ztfObjectList>();
    auto number = std::make_unique<ztfNumberLinkItem>();
    EXPECT_EQ(number->SetText(zbsString(&st, "Standard deduction")), 0);
    number->SetLinkNumber(42);
    list->Add(&st, std::move(number));
    return list;
  };
  ASSERT_EQ(text.SetContent(valueLink()), 0);
  const ztfObjectList* shown = text.GetLayout()->GetSource();
  const POINT on{zhpScreenView::kMargin + 2, 4};
  ::SendMessage(text.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(on.x, on.y));
  Pump();
  EXPECT_EQ(text.GetLayout()->GetSource(), shown) << "no selection: nothing";
  EXPECT_EQ(viewer->GetCurrentKind(), zhpKind::kProgram);
  std::vector<int> values;
  text.SetSelectionObject(std::make_unique<ValueSelection>(&values));
  ::SendMessage(text.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(on.x, on.y));
  Pump();
  EXPECT_EQ(values, std::vector<int>{42});
  EXPECT_EQ(Shown(), faq);
  EXPECT_EQ(viewer->GetCurrentKind(), zhpKind::kFaq);
}

// Links to forms the return lacks: a form help link adds the form and shows
// its Tax Help; a line's reference (with form links on) opens the form
// through the document's form opener and shows it at the line.
TEST_F(HelpWindowTest, LinksToAFormTheReturnLacksMakeTheForm) {
  ASSERT_EQ(zhpOpenHelpTopic("NoSuchTopic", zhpKind::kProgram, nullptr), 0);
  zmvLibraryViewer* viewer = Viewer();
  ASSERT_NE(viewer, nullptr);
  zhpScreenView& text = viewer->GetPane()->GetTextWindow();
  ztfFormSetBase* formSet = document->GetFormSet();
  ASSERT_EQ(ztfFormSet::FindNamedForm(formSet, zbsId8("SCHB")), nullptr);
  ASSERT_EQ(ztfFormSet::FindNamedForm(formSet, zbsId8("SCHA")), nullptr);
  zbsStatus st = 0;
  auto list = std::make_unique<ztfObjectList>();
  auto named = std::make_unique<ztfFormLinkItem>();
  ASSERT_EQ(named->SetText(zbsString(&st, "Schedule B line 2")), 0);
  const zbsId8 key("L2");
  ASSERT_EQ(named->SetForms(zbsId8("SCHB"), &key), 0);
  list->Add(&st, std::move(named));
  ASSERT_EQ(text.SetContent(std::move(list)), 0);
  ::SendMessage(text.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(9, 4));
  Pump();
  EXPECT_NE(ztfFormSet::FindNamedForm(formSet, zbsId8("SCHB")), nullptr);
  EXPECT_EQ(Shown().rfind("Total interest\nCalvarin adds the amounts of line 1.", 0), 0u) << Shown();
  EXPECT_EQ(viewer->GetCurrentKind(), zhpKind::kTaxHelp);

  // Form links off: a line's reference goes nowhere.
  text.SetFormLinks(false);
  text.GoToFieldReference("SCHA.L1");
  EXPECT_EQ(ztfFormSet::FindNamedForm(formSet, zbsId8("SCHA")), nullptr);
  text.SetFormLinks(true);
  text.GoToFieldReference("SCHA.L1");
  Pump();
  ztfForm* made = ztfFormSet::FindNamedForm(formSet, zbsId8("SCHA"));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(formSet->GetActiveForm(), made);
  std::uint16_t field = 0, row = 0;
  made->GetCurrentPosition(&field, &row);
  EXPECT_EQ(field, made->FindFieldNumber(zbsId8("L1"), &st));
  // A form the library does not know makes nothing.
  text.GoToFieldReference("NOSUCH.L1");
  EXPECT_EQ(ztfFormSet::FindNamedForm(formSet, zbsId8("NOSUCH")), nullptr);
}

// New content can start at a line of its own: that line is at the top; a
// line near the end shows the end at the window's bottom; 0 or a line the
// text lacks shows it from its top.
TEST_F(HelpWindowTest, ContentShownFromALineHasThatLineAtTheTop) {
  ASSERT_EQ(zhpOpenHelpTopic("NoSuchTopic", zhpKind::kProgram, nullptr), 0);
  zmvLibraryViewer* viewer = Viewer();
  ASSERT_NE(viewer, nullptr);
  zhpScreenView& text = viewer->GetPane()->GetTextWindow();
  std::string lines;
  for (int i = 0; i < 60; ++i) lines += "Line " + std::to_string(i) + "\n";
  auto make = [&] {
    zbsStatus st = 0;
    auto list = std::make_unique<ztfObjectList>();
    auto item = std::make_unique<ztfTextItem>();
    EXPECT_EQ(item->SetText(lines.c_str(), static_cast<std::uint32_t>(lines.size())), 0);
    list->Add(&st, std::move(item));
    return list;
  };
  ASSERT_EQ(text.SetContent(make(), 10), 0);
  const int line = text.GetLineHeight();
  ASSERT_GT(line, 0);
  EXPECT_EQ(text.GetScrollPosition(), text.GetLayout()->GetLinePosition(10).y);
  EXPECT_GE(text.GetScrollPosition(), 9 * line);
  RECT client{};
  ::GetClientRect(text.m_hWnd, &client);
  const int last = text.GetTextHeight() - client.bottom;
  ASSERT_GT(last, 0) << "the text is taller than the window";
  ASSERT_EQ(text.SetContent(make(), 59), 0);
  EXPECT_EQ(text.GetScrollPosition(), last);
  for (std::int32_t top : {0, 500}) {
    ASSERT_EQ(text.SetContent(make(), top), 0);
    EXPECT_EQ(text.GetScrollPosition(), 0) << top;
  }
}

// A palette change, the main window's own or another window's, draws the
// open help window again too.
TEST_F(HelpWindowTest, APaletteChangeDrawsTheHelpWindowAgain) {
  ASSERT_NO_FATAL_FAILURE(Activate("L7"));
  ASSERT_EQ(target->OpenHelp(zhpKind::kTaxHelp, nullptr, nullptr), 0);
  zmvLibraryViewer* viewer = Viewer();
  ASSERT_NE(viewer, nullptr);
  HWND text = viewer->GetPane()->GetTextWindow().m_hWnd;
  HWND main = app->GetMainWnd();
  for (HWND changer : {main, text}) {
    Pump();
    ASSERT_FALSE(::GetUpdateRect(text, nullptr, FALSE));
    ::SendMessage(main, WM_PALETTECHANGED, reinterpret_cast<WPARAM>(changer), 0);
    EXPECT_TRUE(::GetUpdateRect(text, nullptr, FALSE)) << (changer == main ? "own" : "other");
  }
}

// The Review step's topics are the set's reviews, in the choice screen's
// order, each its condition node.
TEST_F(HelpWindowTest, TheReviewTopicsAreTheSetsReviews) {
  ztrReviewIndex* index = ztrGetReviewIndex();
  ASSERT_NE(index, nullptr);
  zbsStatus st = 0;
  std::unique_ptr<ztrReviewItems> items = index->CreateReviewItems(&st, document->GetFormSet(), ztr::kScreenReview);
  ASSERT_EQ(st, 0);
  ASSERT_NE(items, nullptr);
  ASSERT_EQ(items->GetCount(), 2);
  const char* names[] = {"ERRORS", "TIPS"};
  for (std::uint16_t i = 0; i < 2; ++i) {
    std::unique_ptr<ztfConditionNode> node = items->MakeItem(&st, i);
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->GetNameText().GetText(), names[i]);
  }
  EXPECT_EQ(items->MakeItem(&st, 2), nullptr);
  EXPECT_NE(st, 0);
}

// The help window's Print puts the text shown on the PDF printer under the
// window's title; its Search opens the Help Topics pane.
TEST_F(HelpWindowTest, TheWindowPrintsItsTextAndSearchesTheTopics) {
  ASSERT_NO_FATAL_FAILURE(Activate("L7"));
  ASSERT_EQ(target->OpenHelp(zhpKind::kTaxHelp, nullptr, nullptr), 0);
  zmvLibraryViewer* viewer = Viewer();
  ASSERT_NE(viewer, nullptr);
  for (UINT id : {zmvId::kPrint, zmvId::kSearch}) {
    ProbeUI ui;
    ASSERT_TRUE(viewer->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui, nullptr)) << id;
    EXPECT_TRUE(ui.enabled) << id;
  }
  testsupport::TempDir printDir;
  const std::string previousDir = wsGetPrintDirectory();
  wsSetPrintDirectory(printDir.path());
  std::vector<std::uint32_t> templates;
  zflPrintStatusMaker previousMaker =
      zflSetPrintStatusMaker([&](HWND, std::uint32_t dialogTemplate, std::uint32_t, std::uint32_t) {
        templates.push_back(dialogTemplate);
        return std::make_unique<SilentPrintStatus>();
      });
  const zbsStatus printed = viewer->PrintPane();
  (void)zflSetPrintStatusMaker(previousMaker);
  wsSetPrintDirectory(previousDir);
  EXPECT_EQ(printed, 0);
  EXPECT_EQ(templates, std::vector<std::uint32_t>{zmvLibraryViewer::kPrintDialog});
  // Named after the topic shown, not the window's caption.
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(printDir.path())) files.push_back(entry.path());
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(std::filesystem::path(files[0]).filename().string().rfind("Wages", 0), 0u) << files[0];
  std::vector<PdfPage> pages;
  ASSERT_TRUE(ReadPdf(files[0], &pages));
  ASSERT_FALSE(pages.empty());
  std::string words;
  for (const PdfWord& word : pages[0].words) words += word.text + " ";
  EXPECT_NE(words.find("Tax Help"), std::string::npos) << words;
  EXPECT_NE(words.find("Wages, salaries, tips"), std::string::npos) << words;
  ::SendMessage(viewer->m_hWnd, WM_COMMAND, zmvId::kSearch, 0);
  EXPECT_NE(target->GetTopicsPane(), nullptr);
  target->CloseTopicsPane();
  Pump();
  EXPECT_EQ(target->GetTopicsPane(), nullptr);
}

// Search for Help: the Help Topics pane lists the set's help topics, finds
// them by their first letters and displays or prints the one picked.
TEST_F(HelpWindowTest, SearchForHelpFindsDisplaysAndPrintsATopic) {
  ProbeUI ui;
  ASSERT_TRUE(target->OnCmdMsg(zhpId::kCmdSearch, CN_UPDATE_COMMAND_UI, &ui, nullptr));
  EXPECT_TRUE(ui.enabled);
  EXPECT_TRUE(Command(zhpId::kCmdSearch));
  Pump();
  zhpTopicsPane* pane = target->GetTopicsPane();
  ASSERT_NE(pane, nullptr);
  HWND list = pane->GetList();
  ASSERT_NE(list, nullptr);
  // The list is the pane's own list box; its context menu's commands go to
  // the main window.
  ASSERT_NE(pane->GetListBox(), nullptr);
  EXPECT_EQ(pane->GetListBox()->m_hWnd, list);
  EXPECT_EQ(pane->GetListBox()->GetTarget(), afxGetMainWnd());
  const LRESULT count = ::SendMessage(list, LB_GETCOUNT, 0, 0);
  std::vector<std::string> titles;
  for (LRESULT i = 0; i < count; ++i) titles.push_back(ItemText(list, i));
  for (const char* title : {"About Form 1040", "Program Help", "Frequently Asked Questions"})
    EXPECT_NE(std::find(titles.begin(), titles.end(), title), titles.end()) << title;
  EXPECT_EQ(::SendMessage(list, LB_GETCURSEL, 0, 0), 0);
  char caption[64] = {};
  ::GetWindowText(::GetParent(pane->m_hWnd), caption, sizeof caption);
  EXPECT_STREQ(caption, "Help Topics: Calvarin");
  HBITMAP picture = wxCaptureWindow(::GetParent(pane->m_hWnd));
  testsupport::ExpectGolden(picture, std::string(CALVARIN_TEST_DATA) + "/help/help_topics_pane.pgm");
  ::DeleteObject(picture);
  // A second Search for Help raises the same pane.
  EXPECT_TRUE(Command(zhpId::kCmdSearch));
  EXPECT_EQ(target->GetTopicsPane(), pane);

  // Type-ahead: "pro" finds Program Help; a shorter text searches from the
  // top again. The index holds the words a user types: common words, lines
  // by number.
  HWND edit = ::GetDlgItem(pane->m_hWnd, zhpTopicsPane::kEdit);
  for (const auto& [typed, found] : std::vector<std::pair<const char*, const char*>>{
           {"pro", "Program Help"}, {"fre", "Frequently Asked Questions"}, {"standard d", "standard deduction"},
           {"line 7 (form 1040", "Line 7 (Form 1040)"}, {"abo", "About Form 1040"}}) {
    ::SetWindowText(edit, typed);
    pane->SearchTyped();
    EXPECT_EQ(SelectedText(list), found) << typed;
  }

  // An entry with topics under it asks which: Cancel shows nothing and
  // keeps the pane.
  std::string pick;
  std::string dialogCaption;
  responder.AnswerWith(zhpTopicsFoundDialog::kTemplate, [&](HWND dialog) {
    char text[128] = {};
    ::GetWindowText(dialog, text, sizeof text);
    dialogCaption = text;
    HWND found = ::GetDlgItem(dialog, zhpTopicsFoundDialog::kList);
    const LRESULT at = ::SendMessage(found, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                     reinterpret_cast<LPARAM>(pick.c_str()));
    if (pick.empty() || at < 0) {
      ::SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
      return;
    }
    ::SendMessage(found, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
    ::SendMessage(dialog, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(pane->Display(), zbs::kCancelled);
  EXPECT_EQ(dialogCaption, "Topics Found: About Form 1040");
  EXPECT_EQ(zhpGetHelpWindow(), nullptr);
  EXPECT_EQ(target->GetTopicsPane(), pane);

  // A line's topic opens its Tax Help; Keep This Open keeps the pane.
  ::SendDlgItemMessage(pane->m_hWnd, zhpTopicsPane::kKeepOpen, BM_SETCHECK, BST_CHECKED, 0);
  pick = "Wages, salaries, tips";
  EXPECT_EQ(pane->Display(), 0);
  Pump();
  ASSERT_NE(Viewer(), nullptr);
  EXPECT_NE(Shown().find("Wages, salaries, tips"), std::string::npos) << Shown();
  EXPECT_EQ(Viewer()->GetCurrentKind(), zhpKind::kTaxHelp);
  ASSERT_EQ(target->GetTopicsPane(), pane);

  // Print Topic: the picked Program Help topic on the PDF printer, under
  // its entry's title.
  testsupport::TempDir printDir;
  const std::string previousDir = wsGetPrintDirectory();
  wsSetPrintDirectory(printDir.path());
  zflPrintStatusMaker previousMaker = zflSetPrintStatusMaker(
      [&](HWND, std::uint32_t, std::uint32_t, std::uint32_t) { return std::make_unique<SilentPrintStatus>(); });
  ::SetWindowText(edit, "pro");
  pane->SearchTyped();
  pick = "The Import step";
  const zbsStatus printed = pane->PrintTopic();
  (void)zflSetPrintStatusMaker(previousMaker);
  wsSetPrintDirectory(previousDir);
  EXPECT_EQ(printed, 0);
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(printDir.path())) files.push_back(entry.path());
  ASSERT_EQ(files.size(), 1u);
  std::vector<PdfPage> pages;
  ASSERT_TRUE(ReadPdf(files[0], &pages));
  ASSERT_FALSE(pages.empty());
  std::string words;
  for (const PdfWord& word : pages[0].words) words += word.text + " ";
  EXPECT_NE(words.find("Program Help"), std::string::npos) << words;
  EXPECT_NE(words.find("Import step"), std::string::npos) << words;

  // Without Keep This Open, Display closes the pane; so does a change of
  // form set.
  ::SendDlgItemMessage(pane->m_hWnd, zhpTopicsPane::kKeepOpen, BM_SETCHECK, BST_UNCHECKED, 0);
  EXPECT_EQ(pane->Display(), 0);
  Pump();
  EXPECT_EQ(target->GetTopicsPane(), nullptr);
  ASSERT_EQ(target->OpenTopicsPane(), 0);
  ASSERT_NE(target->GetTopicsPane(), nullptr);
  ASSERT_EQ(target->BindFormSet(nullptr), 0);
  Pump();
  EXPECT_EQ(target->GetTopicsPane(), nullptr);
  EXPECT_EQ(target->OpenTopicsPane(), zmv::kNoHelpWindow);
  EXPECT_EQ(target->GetTopicsPane(), nullptr);
}

// The pane docks at the bottom of the main window and floats again in a
// frame of its own (11227): docked, Keep This Open is hidden; floating, it
// shows and the frame is captioned again. The list keeps its topics.
TEST_F(HelpWindowTest, TheTopicsPaneDocksAndFloatsAgain) {
  ASSERT_EQ(target->OpenTopicsPane(), 0);
  Pump();
  zhpTopicsPane* pane = target->GetTopicsPane();
  ASSERT_NE(pane, nullptr);
  HWND keep = ::GetDlgItem(pane->m_hWnd, zhpTopicsPane::kKeepOpen);
  ASSERT_NE(keep, nullptr);
  const LRESULT count = ::SendMessage(pane->GetList(), LB_GETCOUNT, 0, 0);
  EXPECT_GT(count, 0);
  EXPECT_TRUE(::IsWindowVisible(keep));
  ::SendMessage(pane->m_hWnd, WM_COMMAND, zhpTopicsPane::kDock, 0);
  Pump();
  ASSERT_EQ(target->GetTopicsPane(), pane);
  EXPECT_FALSE(::GetWindowLongPtr(keep, GWL_STYLE) & WS_VISIBLE) << "docked";
  EXPECT_EQ(::SendMessage(pane->GetList(), LB_GETCOUNT, 0, 0), count);
  ::SendMessage(pane->m_hWnd, WM_COMMAND, zhpTopicsPane::kDock, 0);
  Pump();
  ASSERT_EQ(target->GetTopicsPane(), pane);
  EXPECT_TRUE(::GetWindowLongPtr(keep, GWL_STYLE) & WS_VISIBLE) << "floating";
  char caption[64] = {};
  ::GetWindowText(::GetParent(pane->m_hWnd), caption, sizeof caption);
  EXPECT_STREQ(caption, "Help Topics: Calvarin");
  pane->ClosePane();
  Pump();
  EXPECT_EQ(target->GetTopicsPane(), nullptr);
}

// Data Source needs the set's Source link and a note for the line: line 7
// has one, the name none; the field help dialog's view lists the help's
// topics for a field without any (kept as a picture), and a double-click
// opens one in the help window.
TEST_F(HelpWindowTest, TheFieldHelpDialogListsTopicsAndOpensTheOneChosen) {
  ASSERT_NO_FATAL_FAILURE(Activate("NAME"));
  ProbeUI ui;
  ASSERT_TRUE(target->OnCmdMsg(zhpId::kCmdDataSource, CN_UPDATE_COMMAND_UI, &ui, nullptr));
  EXPECT_FALSE(ui.enabled);
  EXPECT_EQ(ui.text, "&Data Source");
  EXPECT_EQ(target->ShowDataSource(), ztf::kNothingFound);
  ASSERT_NO_FATAL_FAILURE(Activate("L7"));
  ProbeUI lineSeven;
  ASSERT_TRUE(target->OnCmdMsg(zhpId::kCmdDataSource, CN_UPDATE_COMMAND_UI, &lineSeven, nullptr));
  EXPECT_TRUE(lineSeven.enabled);
  ASSERT_NE(zafHelpLibrary::Get(), nullptr);
  // Data Source's topics of a line: the topic each help title names for it.
  zhpSourceTopics seeAlso(target, nullptr);
  std::vector<zafHelpTopic> topics;
  ASSERT_EQ(seeAlso.FillFieldTopics(&topics, MainForm(), zbsId8("L7")), 0);
  std::vector<std::string> names;
  for (const zafHelpTopic& topic : topics) names.push_back(topic.name);
  EXPECT_EQ(names, (std::vector<std::string>{"pub_wages@irspubs", "qa_two_w2@qnap"}));
  // Listed by their headings in the titles, and a double-click opens the
  // topic in its title.
  ASSERT_EQ(topics.size(), 2u);
  EXPECT_EQ(topics[0].title, "Wages, salaries and tips");
  EXPECT_EQ(topics[1].title, "I have two W-2 forms. What do I do?");
  {
    zhpTopicListView view(target);
    view.ShowTopicList(topics);
    ASSERT_EQ(view.OpenTopic(1), 0);
    Pump();
    ASSERT_NE(Viewer(), nullptr);
    EXPECT_EQ(Viewer()->GetTitleId(), zhpTitle::kQna);
    EXPECT_EQ(TitlePlace(), "I have two W-2 forms. What do I do?");
    zhpCloseHelpWindow();
    Pump();
  }
  topics.clear();
  EXPECT_EQ(seeAlso.FillFieldTopics(&topics, MainForm(), zbsId8("NAME")), ztf::kNothingFound);

  std::vector<std::string> listed;
  responder.AnswerWith(zafFieldHelpDialog::kTemplate, [&](HWND dialog) {
    HWND list = FindDescendant(dialog, zhpTopicListView::kList, static_cast<int>(zafFieldHelpDialog::kViewId));
    ASSERT_NE(list, nullptr);
    for (LRESULT i = 0; i < ::SendMessage(list, LB_GETCOUNT, 0, 0); ++i) listed.push_back(ItemText(list, i));
    // The dialog as it opens, kept as a picture.
    Pump();
    HBITMAP picture = wxCaptureWindow(dialog);
    ASSERT_NE(picture, nullptr);
    testsupport::ExpectGolden(picture, std::string(CALVARIN_TEST_DATA) + "/help/field_help_dialog.pgm");
    EXPECT_TRUE(wgSaveBitmapPng(picture, CALVARIN_BUILD_DIR "/help_field_help_dialog.png"));
    ::DeleteObject(picture);
    const LRESULT wages = ::SendMessage(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                        reinterpret_cast<LPARAM>("Wages, salaries, tips"));
    ASSERT_GE(wages, 0);
    ::SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(wages), 0);
    ::SendMessage(::GetParent(list), WM_COMMAND, MAKEWPARAM(zhpTopicListView::kList, LBN_DBLCLK),
                  reinterpret_cast<LPARAM>(list));
  });
  NoTopicsSource source(document->GetFormSet());
  EXPECT_EQ(zafRunFieldHelp(&source), 0);
  for (const char* title : {"About Form 1040", "Wages, salaries, tips"})
    EXPECT_NE(std::find(listed.begin(), listed.end(), title), listed.end()) << title;
  Pump();
  ASSERT_NE(Viewer(), nullptr);
  EXPECT_NE(Shown().find("Wages, salaries, tips"), std::string::npos) << Shown();
}

// The Help menu lists the set's other screen links after Program Help, at
// most six, never twice; the default set has its tax-law link. Choosing
// one opens its screen's Program Help.
TEST_F(HelpWindowTest, TheProgramLinksFillTheHelpMenu) {
  LinksMenu menu(document);
  ASSERT_EQ(menu.BindFormSet(document->GetFormSet()), 0);
  HMENU popup = ::CreatePopupMenu();
  ::AppendMenu(popup, MF_STRING, zhpId::kCmdProgramHelp, "&Program Help");
  ::AppendMenu(popup, MF_STRING, zhpId::kCmdFirstProgramLink, "New tax laws for 1998");
  ::AppendMenu(popup, MF_STRING, zhpId::kCmdSearch, "&Search for Help...");
  // The default set's own link: the 1998 tax-law changes.
  afxUpdateMenuPopup(&menu, popup, false);
  EXPECT_EQ(MenuTexts(popup).size(), 3u);
  EXPECT_EQ(::GetMenuState(popup, zhpId::kCmdFirstProgramLink, MF_BYCOMMAND) & MF_GRAYED, 0u);
  for (int n = 0; n < 7; ++n)
    ASSERT_EQ(menu.AddScreenLink("Link " + std::to_string(n), n == 1 ? "Scr10201" : "Scr30100"), 0);
  const std::vector<std::string> filled{"11203 Program Help", "11210 New tax laws for 1998", "11211 Link 0",
                                        "11212 Link 1",       "11213 Link 2",                "11214 Link 3",
                                        "11215 Link 4",       "11220 Search for Help..."};
  for (int pass = 0; pass < 2; ++pass) {
    afxUpdateMenuPopup(&menu, popup, false);
    std::vector<std::string> texts = MenuTexts(popup);
    for (std::string& text : texts) text.erase(std::remove(text.begin(), text.end(), '&'), text.end());
    EXPECT_EQ(texts, filled) << pass;
    EXPECT_EQ(::GetMenuState(popup, zhpId::kCmdFirstProgramLink + 1, MF_BYCOMMAND) & MF_GRAYED, 0u);
  }
  EXPECT_TRUE(menu.OnCmdMsg(zhpId::kCmdFirstProgramLink + 2, CN_COMMAND, nullptr, nullptr));
  Pump();
  EXPECT_EQ(Shown().rfind("Import\nThis screen belongs to the Import step", 0), 0u) << Shown();
  ::DestroyMenu(popup);
}

TEST(zmvViewerFrame, TakesItsPlaceByTheScreensWidth) {
  const SIZE view{640, 480};
  struct Case {
    int width;
    RECT place;
  } cases[] = {{699, {50, 10, 690, 490}}, {700, {100, 58, 740, 538}}};
  for (const Case& c : cases) {
    const RECT r = zmvViewerFrame::DefaultPlace(c.width, view);
    EXPECT_EQ(r.left, c.place.left) << c.width;
    EXPECT_EQ(r.top, c.place.top) << c.width;
    EXPECT_EQ(r.right, c.place.right) << c.width;
    EXPECT_EQ(r.bottom, c.place.bottom) << c.width;
  }
}

// A frame closed at a place gives that place to the next; one closed
// maximised gives none.
TEST_F(HelpWindowTest, TheNextFrameTakesTheLastPlaceUnlessMaximised) {
  ASSERT_EQ(app->ShowHelpTopic("Scr30100"), 1);
  HWND frame = ::GetParent(zhpGetHelpWindow());
  ::MoveWindow(frame, 20, 30, 500, 400, TRUE);
  zhpCloseHelpWindow();
  Pump();
  RECT kept = zmvViewerFrame::GetRememberedRect();
  EXPECT_EQ(kept.left, 20);
  EXPECT_EQ(kept.top, 30);
  ASSERT_EQ(app->ShowHelpTopic("Scr30100"), 1);
  RECT now{};
  ::GetWindowRect(::GetParent(zhpGetHelpWindow()), &now);
  EXPECT_EQ(now.left, 20);
  ::ShowWindow(::GetParent(zhpGetHelpWindow()), SW_MAXIMIZE);
  zhpCloseHelpWindow();
  Pump();
  kept = zmvViewerFrame::GetRememberedRect();
  EXPECT_EQ(kept.right - kept.left, 0);
}

// The default library offers IRS Publications, the Video Library and Tax
// Q&A (and the index): each has its tab in the help window and its item in
// the Help menu, in ascending order of ids; a target without titles takes
// the placeholder and its separator out.
TEST_F(HelpWindowTest, TheSetsTitlesHaveTabsAndHelpMenuItems) {
  EXPECT_EQ(target->GetTitles().GetListed(), (std::vector<std::uint16_t>{25757, 25755, 25750}));
  EXPECT_EQ(target->GetTitles().MapTitleId(zhpTitle::kIndex), zhpTitle::kIndex);
  EXPECT_EQ(target->GetTitles().MapTitleId(25751), 0) << "no book ships";
  auto helpMenu = [] {
    HMENU popup = ::CreatePopupMenu();
    ::AppendMenu(popup, MF_STRING, zhpId::kCmdSearch, "&Search for Help...");
    ::AppendMenu(popup, MF_SEPARATOR, 0, nullptr);
    ::AppendMenu(popup, MF_STRING, zhpId::kCmdFirstTitle, "IRS Publications");
    ::AppendMenu(popup, MF_SEPARATOR, 0, nullptr);
    ::AppendMenu(popup, MF_STRING, 11403, "&Online Support Solutions");
    return popup;
  };
  HMENU popup = helpMenu();
  const std::vector<std::string> filled{"11220 Search for Help...", "0 ",           "25892 IRS Publications",
                                        "25891 Video Library",      "25890 Tax Q&A", "0 ",
                                        "11403 Online Support Solutions"};
  for (int pass = 0; pass < 2; ++pass) {
    afxUpdateMenuPopup(target, popup, false);
    std::vector<std::string> texts = MenuTexts(popup);
    for (std::string& text : texts)
      for (std::size_t at = text.find('&'); at != std::string::npos; at = text.find('&', at + 1)) text.erase(at, 1);
    EXPECT_EQ(texts, filled) << pass;
    for (UINT id = zhpId::kCmdFirstTitle; id < zhpId::kCmdFirstTitle + 3; ++id)
      EXPECT_EQ(::GetMenuState(popup, id, MF_BYCOMMAND) & MF_GRAYED, 0u) << id;
  }
  ::DestroyMenu(popup);
  zhpMenu none(nullptr, nullptr);
  popup = helpMenu();
  afxUpdateMenuPopup(&none, popup, false);
  EXPECT_EQ(MenuTexts(popup), (std::vector<std::string>{"11220 &Search for Help...", "0 ", "11403 &Online Support Solutions"}));
  ::DestroyMenu(popup);

  // The IRS Publications item opens the title at line 7's topic, under its tab.
  ASSERT_NO_FATAL_FAILURE(Activate("L7"));
  EXPECT_TRUE(Command(zhpId::kCmdFirstTitle + 2));
  Pump();
  zmvLibraryViewer* viewer = Viewer();
  ASSERT_NE(viewer, nullptr);
  EXPECT_TRUE(viewer->IsTitleShown());
  EXPECT_EQ(viewer->GetTitleId(), zhpTitle::kIrsPubs);
  EXPECT_EQ(TitlePlace(), "Wages, salaries and tips");
  std::string selected;
  EXPECT_EQ(TabTexts(&selected), (std::vector<std::string>{"Program Help", "FAQ", "Tax Help", "Instructions",
                                                           "IRS Publications", "Video Library", "Tax Q&A"}));
  EXPECT_EQ(selected, "IRS Publications");
  EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
  HBITMAP picture = wxCaptureWindow(::GetParent(viewer->m_hWnd));
  testsupport::ExpectGolden(picture, std::string(CALVARIN_TEST_DATA) + "/help/library_viewer_title.pgm");
  ::DeleteObject(picture);

  // The index has no tab: while it shows, no tab is chosen; a title's tab
  // is chosen again with its title.
  ASSERT_EQ(viewer->ShowTitle(zhpTitle::kIndex), 0);
  EXPECT_EQ(viewer->GetTitleId(), zhpTitle::kIndex);
  selected.clear();
  (void)TabTexts(&selected);
  EXPECT_EQ(selected, "");
  EXPECT_EQ(viewer->GetTabs()->GetCurrentTabId(), 0xFFFFu);
  ASSERT_EQ(viewer->ShowTitle(zhpTitle::kQna), 0);
  (void)TabTexts(&selected);
  EXPECT_EQ(selected, "Tax Q&A");
}

// IRS Publications searched for "standard deduction": the search window
// lists the topics found over the title shown (golden title_search.pgm).
TEST_F(HelpWindowTest, TheTitlesSearchWindowListsWhatItFound) {
  ASSERT_NO_FATAL_FAILURE(Activate("L7"));
  EXPECT_TRUE(Command(zhpId::kCmdFirstTitle + 2));
  Pump();
  zmvLibraryViewer* viewer = Viewer();
  ASSERT_NE(viewer, nullptr);
  ASSERT_EQ(viewer->OpenTitleSearch(), 0);
  auto* found = dynamic_cast<zmvSearch*>(viewer->GetTitleView()->GetTargets().FindTarget(zmvSearch::kName));
  ASSERT_NE(found, nullptr);
  zmvSearchView* search = found->GetSearchView();
  ASSERT_NE(search, nullptr);
  ::SetWindowText(::GetDlgItem(search->m_hWnd, zmvSearchId::kQuery), "standard deduction");
  ASSERT_EQ(search->Search(), 0);
  EXPECT_GT(search->GetList()->GetCount(), 0);
  Pump();
  HBITMAP picture = CaptureOver(::GetParent(viewer->m_hWnd), ::GetParent(search->m_hWnd));
  ASSERT_NE(picture, nullptr);
  testsupport::ExpectGolden(picture, std::string(CALVARIN_TEST_DATA) + "/help/title_search.pgm");
  ::DeleteObject(picture);
}

// A popup of IRS Publications opens over the title shown, next to its
// hotspot (golden topic_popup.pgm), and a click outside closes it.
TEST_F(HelpWindowTest, ATopicPopupShowsOverTheTitle) {
  ASSERT_NO_FATAL_FAILURE(Activate("L7"));
  EXPECT_TRUE(Command(zhpId::kCmdFirstTitle + 2));
  Pump();
  zmvLibraryViewer* viewer = Viewer();
  ASSERT_NE(viewer, nullptr);
  zmvLibraryView* view = viewer->GetTitleView();
  ASSERT_NE(view, nullptr);
  zmvTopicLocator place;
  ASSERT_EQ(view->GetTitleRef()->FromContextString(&place, "pub_interest"), 0);
  RECT main;
  ::GetWindowRect(view->GetMainPane()->m_hWnd, &main);
  const RECT hotspot{main.left + 120, main.top + 30, main.left + 180, main.top + 42};
  std::string topic;
  responder.AnswerWith(zmvPopupId::kTemplate, [&](HWND popup) {
    HBITMAP picture = CaptureOver(::GetParent(viewer->m_hWnd), popup);
    ASSERT_NE(picture, nullptr);
    testsupport::ExpectGolden(picture, std::string(CALVARIN_TEST_DATA) + "/help/topic_popup.pgm");
    ::DeleteObject(picture);
    topic = "shown";
    ::SendMessage(popup, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(-5, -5));  // outside the box
  });
  zmvTopicPopup popup(view, place, hotspot);
  EXPECT_EQ(popup.RunModal(), IDCANCEL);
  EXPECT_EQ(topic, "shown");
  EXPECT_EQ(TitlePlace(), "Wages, salaries and tips");
}

// The close button sits in the window's top right corner, keeps its
// distance from the right edge when the window is sized, and closes the
// window.
// Each button along the top and the close button has its tip.
TEST_F(HelpWindowTest, TheButtonsHaveTheirTips) {
  ASSERT_NO_FATAL_FAILURE(Activate("L7"));
  ASSERT_EQ(target->OpenHelp(zhpKind::kTaxHelp, nullptr, nullptr), 0);
  zmvLibraryViewer* viewer = Viewer();
  ASSERT_NE(viewer, nullptr);
  auto* frame = dynamic_cast<zwdFrame*>(afxWnd::FromHandlePermanent(::GetParent(viewer->m_hWnd)));
  ASSERT_NE(frame, nullptr);
  ASSERT_NE(frame->GetFlyover(), nullptr);
  const struct {
    UINT button;
    const char* tip;
  } tips[] = {{zmvId::kBack, "Go back to the place you saw before"},
              {zmvId::kSearch, "Search for a word or a topic"},
              {zmvId::kContents, "Show the contents"},
              {zmvId::kPrint, "Print the topic shown"},
              {zmvId::kCloseButton, "Click this to close the help window."}};
  for (const auto& t : tips) {
    HWND button = ::GetDlgItem(viewer->m_hWnd, static_cast<int>(t.button));
    ASSERT_NE(button, nullptr) << t.button;
    std::string text;
    for (const auto& tool : frame->GetFlyover()->GetTools())
      if (tool->window == button) text = tool->hasText ? tool->text : zafLoadText(tool->textId);
    EXPECT_EQ(text, t.tip) << t.button;
  }
}

// The buttons along the top are pictures of their own, each at its place
// and of its picture's size; Back waits for a second place.
TEST_F(HelpWindowTest, TheButtonsAlongTheTopArePictures) {
  ASSERT_NO_FATAL_FAILURE(Activate("L7"));
  ASSERT_EQ(target->OpenHelp(zhpKind::kTaxHelp, nullptr, nullptr), 0);
  zmvLibraryViewer* viewer = Viewer();
  ASSERT_NE(viewer, nullptr);
  const struct {
    UINT id;
    std::uint32_t bitmap;
    LONG left;
    bool enabled;
  } buttons[] = {{zmvId::kBack, 25856, 6, false},
                 {zmvId::kSearch, 25851, 76, true},
                 {zmvId::kContents, 25850, 148, true},
                 {zmvId::kPrint, 25853, 220, true}};
  for (const auto& b : buttons) {
    HWND window = ::GetDlgItem(viewer->m_hWnd, static_cast<int>(b.id));
    ASSERT_NE(window, nullptr) << b.id;
    auto* button = dynamic_cast<zwdBitmapPushButton*>(afxWnd::FromHandlePermanent(window));
    ASSERT_NE(button, nullptr) << b.id;
    EXPECT_EQ(button->GetImages().bitmapId, b.bitmap) << b.id;
    EXPECT_EQ(::GetWindowLongPtr(window, GWL_STYLE) & 0xF, BS_OWNERDRAW) << b.id;
    RECT r;
    ::GetWindowRect(window, &r);
    ::MapWindowPoints(nullptr, viewer->m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, b.left) << b.id;
    EXPECT_EQ(r.top, 4) << b.id;
    EXPECT_EQ(r.right - r.left, 68) << b.id;
    EXPECT_EQ(r.bottom - r.top, 24) << b.id;
    EXPECT_EQ(::IsWindowEnabled(window) != FALSE, b.enabled) << b.id;
  }
  // A second place enables Back; a click on it goes back to the first.
  ASSERT_EQ(viewer->ShowHelpKind(zhpKind::kFaq, nullptr, nullptr), 0);
  HWND back = ::GetDlgItem(viewer->m_hWnd, static_cast<int>(zmvId::kBack));
  EXPECT_TRUE(::IsWindowEnabled(back));
  ::SendMessage(back, BM_CLICK, 0, 0);
  Pump();
  EXPECT_EQ(viewer->GetCurrentKind(), zhpKind::kTaxHelp);
  EXPECT_FALSE(::IsWindowEnabled(back));
}

TEST_F(HelpWindowTest, TheCloseButtonClosesTheWindow) {
  ASSERT_NO_FATAL_FAILURE(Activate("L7"));
  ASSERT_EQ(target->OpenHelp(zhpKind::kTaxHelp, nullptr, nullptr), 0);
  zmvLibraryViewer* viewer = Viewer();
  ASSERT_NE(viewer, nullptr);
  HWND close = ::GetDlgItem(viewer->m_hWnd, zmvId::kCloseButton);
  ASSERT_NE(close, nullptr);
  auto distance = [&] {
    RECT client, button;
    ::GetClientRect(viewer->m_hWnd, &client);
    ::GetWindowRect(close, &button);
    ::MapWindowPoints(nullptr, viewer->m_hWnd, reinterpret_cast<POINT*>(&button), 2);
    return std::pair<LONG, LONG>{client.right - button.right, button.top};
  };
  const auto before = distance();
  // The layout's place, (500, 4)-(530, 24) in a window 580 pixels wide.
  EXPECT_EQ(before, (std::pair<LONG, LONG>{50, 4}));
  HWND frame = ::GetParent(viewer->m_hWnd);
  RECT r;
  ::GetWindowRect(frame, &r);
  ::SetWindowPos(frame, nullptr, 0, 0, r.right - r.left + 90, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(distance(), before);
  // A narrow window keeps it clear of Print, the last button along the top.
  ::SetWindowPos(frame, nullptr, 0, 0, 360, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER);
  RECT print, button;
  ::GetWindowRect(::GetDlgItem(viewer->m_hWnd, static_cast<int>(zmvId::kPrint)), &print);
  ::GetWindowRect(close, &button);
  EXPECT_GT(button.left, print.right);
  EXPECT_EQ(button.top, print.top);
  ::SendMessage(close, BM_CLICK, 0, 0);
  Pump();
  EXPECT_EQ(Viewer(), nullptr);
}

// The window takes its size and its content area from its layout: the help
// text inside the layout's margins, the tab strip down the right of it; a
// larger window widens and lengthens the content and moves the strip along.
TEST_F(HelpWindowTest, TheContentAreaFollowsTheLayoutsMargins) {
  zmvViewerFrame::ForgetRect();  // the frame takes the layout's size
  ASSERT_NO_FATAL_FAILURE(Activate("L7"));
  ASSERT_EQ(target->OpenHelp(zhpKind::kTaxHelp, nullptr, nullptr), 0);
  zmvLibraryViewer* viewer = Viewer();
  ASSERT_NE(viewer, nullptr);
  EXPECT_EQ(viewer->GetLayoutSize().cx, 580);
  EXPECT_EQ(viewer->GetLayoutSize().cy, 405);
  const RECT margins = viewer->GetContentMargins();
  EXPECT_EQ((std::vector<LONG>{margins.left, margins.top, margins.right, margins.bottom}),
            (std::vector<LONG>{6, 30, 112, 0}));
  auto placeIn = [&](HWND child) {
    RECT r;
    ::GetWindowRect(child, &r);
    ::MapWindowPoints(nullptr, viewer->m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    return r;
  };
  HWND frame = ::GetParent(viewer->m_hWnd);
  for (const SIZE grow : {SIZE{0, 0}, SIZE{90, 40}}) {
    if (grow.cx != 0) {
      RECT f;
      ::GetWindowRect(frame, &f);
      ::SetWindowPos(frame, nullptr, 0, 0, f.right - f.left + grow.cx, f.bottom - f.top + grow.cy,
                     SWP_NOMOVE | SWP_NOZORDER);
    }
    RECT client;
    ::GetClientRect(viewer->m_hWnd, &client);
    if (grow.cx == 0) {
      EXPECT_EQ(client.right, 580);
      EXPECT_EQ(client.bottom, 405);
    }
    const RECT pane = placeIn(viewer->GetPane()->m_hWnd);
    EXPECT_EQ((std::vector<LONG>{pane.left, pane.top, pane.right, pane.bottom}),
              (std::vector<LONG>{7, 31, client.right - 112, client.bottom - 8}))
        << grow.cx;
    const RECT tabs = placeIn(viewer->GetTabs()->m_hWnd);
    EXPECT_EQ(tabs.left, pane.right) << grow.cx;
    EXPECT_EQ(tabs.top, pane.top) << grow.cx;
  }
}

// While a title opens the window shows the "One moment..." notice with its
// animation (the mouse is not taken); nested waits share it and the last
// one takes it away.
TEST_F(HelpWindowTest, AWaitShowsTheOneMomentNotice) {
  ASSERT_NO_FATAL_FAILURE(Activate("L7"));
  ASSERT_EQ(target->OpenHelp(zhpKind::kTaxHelp, nullptr, nullptr), 0);
  zmvLibraryViewer* viewer = Viewer();
  ASSERT_NE(viewer, nullptr);
  viewer->BeginWait();
  auto* notice = dynamic_cast<zwdAnimatedDialog*>(viewer->GetWaitNotice());
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->GetTemplateId(), zmvId::kWaitTemplate);
  ASSERT_NE(notice->GetStrip(), nullptr);
  EXPECT_TRUE(::IsWindowVisible(notice->m_hWnd));
  EXPECT_EQ(::GetCapture(), nullptr);
  viewer->BeginWait();
  viewer->EndWait();
  EXPECT_EQ(viewer->GetWaitNotice(), notice);
  viewer->EndWait();
  EXPECT_EQ(viewer->GetWaitNotice(), nullptr);
  EXPECT_EQ(::GetCapture(), nullptr);
  // A title opened goes through the wait and leaves no notice behind.
  ASSERT_EQ(viewer->ShowTitle(zhpTitle::kIrsPubs), 0);
  EXPECT_EQ(viewer->GetWaitNotice(), nullptr);
  EXPECT_EQ(::GetCapture(), nullptr);
}

// Titles and help texts share the window: 2140 with a title id shows the
// field's topic of the title, another title shows its own, a title shown
// before comes back at its place, and Back walks across all of them.
TEST_F(HelpWindowTest, BackWalksAcrossTitlesAndHelpTexts) {
  ASSERT_NO_FATAL_FAILURE(Activate("L7"));
  ASSERT_EQ(target->OpenHelp(zhpKind::kTaxHelp, nullptr, nullptr), 0);
  zmvLibraryViewer* viewer = Viewer();
  ASSERT_NE(viewer, nullptr);
  EXPECT_EQ(::SendMessage(viewer->m_hWnd, zhpId::kMsgShowKind, zhpTitle::kIrsPubs, 0), 0);
  EXPECT_EQ(TitlePlace(), "Wages, salaries and tips");
  // A right click on the topic offers the window's context menu.
  EXPECT_EQ(viewer->GetTitleView()->GetMainPane()->GetContextMenu(), zmvId::kContextMenu);
  EXPECT_EQ(viewer->GetTitleView()->GetMainPane()->GetCommandOwner(), ::GetParent(viewer->m_hWnd));
  char caption[64] = {};
  ::GetWindowText(::GetParent(viewer->m_hWnd), caption, sizeof caption);
  EXPECT_STREQ(caption, "Wages, salaries and tips");
  // Search is the title's own search window; Contents goes to its contents.
  ProbeUI search;
  search.enabled = false;
  ASSERT_TRUE(viewer->OnCmdMsg(zmvId::kSearch, CN_UPDATE_COMMAND_UI, &search, nullptr));
  EXPECT_TRUE(search.enabled);
  EXPECT_EQ(viewer->OpenTitleSearch(), 0);
  ASSERT_EQ(viewer->ShowTitle(zhpTitle::kQna), 0);
  EXPECT_EQ(viewer->GetTitleId(), zhpTitle::kQna);
  EXPECT_EQ(TitlePlace(), "I have two W-2 forms. What do I do?");
  // The same title again stays where it is; IRS Publications comes back at
  // its place.
  ASSERT_EQ(viewer->ShowTitle(zhpTitle::kQna), 0);
  EXPECT_EQ(TitlePlace(), "I have two W-2 forms. What do I do?");
  ASSERT_EQ(viewer->ShowTitleTopic(zhpTitle::kIrsPubs, "pub_interest", true), 0);
  EXPECT_EQ(TitlePlace(), "Interest income");
  ASSERT_EQ(viewer->ShowTitle(zhpTitle::kQna), 0);
  ASSERT_EQ(viewer->ShowTitle(zhpTitle::kIrsPubs), 0);
  EXPECT_EQ(TitlePlace(), "Interest income");
  std::string selected;
  (void)TabTexts(&selected);
  EXPECT_EQ(selected, "IRS Publications");
  // Contents, then Back over every place.
  ::SendMessage(viewer->m_hWnd, WM_COMMAND, zmvId::kContents, 0);
  EXPECT_EQ(TitlePlace(), "IRS Publications");
  std::vector<std::string> walked;
  while (Viewer() != nullptr && viewer->GetHistory().GetCount() > 1) {
    viewer->GoBack();
    walked.push_back(viewer->IsTitleShown() ? std::to_string(viewer->GetTitleId()) + " " + TitlePlace()
                                            : Shown().substr(0, Shown().find('\n')));
  }
  EXPECT_EQ(walked, (std::vector<std::string>{"25750 Interest income", "25757 I have two W-2 forms. What do I do?",
                                              "25750 Interest income", "25757 I have two W-2 forms. What do I do?",
                                              "25750 Wages, salaries and tips", "Wages, salaries, tips"}));
  (void)TabTexts(&selected);
  EXPECT_EQ(selected, "Tax Help");
  // A title's topic by name (message 2141), as a link or a reference icon asks.
  EXPECT_EQ(::SendMessage(viewer->m_hWnd, zhpId::kMsgShowNamed, zhpTitle::kIrsPubs,
                          reinterpret_cast<LPARAM>("pub_credits")),
            0);
  EXPECT_EQ(TitlePlace(), "Credits");
  // Back from a help text to the place the title view still shows keeps
  // that place in the history.
  viewer->ReturnToKind(zhpKind::kTaxHelp);
  const std::uint16_t before = viewer->GetHistory().GetCount();
  viewer->GoBack();
  EXPECT_TRUE(viewer->IsTitleShown());
  EXPECT_EQ(TitlePlace(), "Credits");
  EXPECT_EQ(viewer->GetHistory().GetCount(), before - 1);
}

// A missing title tells the user to reinstall the Tax Library; a damaged
// one says so once, naming it; either way the place and tab shown stay.
TEST_F(HelpWindowTest, AMissingOrDamagedTitleKeepsWhatIsShown) {
  testsupport::TempDir media;
  std::filesystem::create_directories(std::filesystem::path(media.path()) / "view");
  std::ofstream(std::filesystem::path(media.path()) / "view" / "irspubs.m13") << "not a help title";
  zmvVideoWindow::SetMediaPath(media.path());
  ASSERT_NO_FATAL_FAILURE(Activate("L7"));
  ASSERT_EQ(target->OpenHelp(zhpKind::kTaxHelp, nullptr, nullptr), 0);
  zmvLibraryViewer* viewer = Viewer();
  ASSERT_NE(viewer, nullptr);
  boxes.clear();
  // The missing title's folder is asked for; the user cancels.
  std::vector<std::string> asked;
  // The question shows the disc icon at its top left (8, 8 in dialog units).
  HICON icon = nullptr;
  RECT iconPlace{};
  RECT units{8, 8, 0, 0};
  responder.AnswerWith(zmvMediaPathDialog::kTemplate, [&](HWND dialog) {
    char text[512] = {};
    ::GetDlgItemText(dialog, zmvMediaPathDialog::kPathEdit, text, sizeof text);
    asked.push_back(text);
    for (HWND c = ::GetWindow(dialog, GW_CHILD); c != nullptr && icon == nullptr; c = ::GetWindow(c, GW_HWNDNEXT)) {
      icon = reinterpret_cast<HICON>(::SendMessage(c, STM_GETICON, 0, 0));
      if (icon == nullptr) continue;
      ::GetWindowRect(c, &iconPlace);
      ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&iconPlace), 2);
    }
    ::MapDialogRect(dialog, &units);
    ::SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_NE(viewer->ShowTitle(zhpTitle::kIrsPubs), 0);
  EXPECT_EQ(viewer->ShowTitle(zhpTitle::kQna), zmv::kNoTitleFile);
  EXPECT_EQ(asked, std::vector<std::string>{media.path()});
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(iconPlace.left, units.left);
  EXPECT_EQ(iconPlace.top, units.top);
  EXPECT_EQ(zmvCurrentMediaPath(), media.path()) << "a cancelled question keeps the media path";
  zmvVideoWindow::SetMediaPath("");
  ASSERT_EQ(boxes.size(), 1u) << ::testing::PrintToString(boxes);
  EXPECT_NE(boxes[0].find("IRS Publications"), std::string::npos) << boxes[0];
  EXPECT_NE(boxes[0].find("Reinstall"), std::string::npos) << boxes[0];
  EXPECT_FALSE(viewer->IsTitleShown());
  EXPECT_EQ(Shown().rfind("Wages, salaries, tips\n", 0), 0u) << Shown();
  std::string selected;
  (void)TabTexts(&selected);
  EXPECT_EQ(selected, "Tax Help");
  EXPECT_EQ(viewer->GetHistory().GetCount(), 1);
}

// A media folder `levels` folders of 200 characters below `root`, holding
// the Questions and Answers title.
std::filesystem::path DeepMediaFolder(const std::string& root, int levels) {
  std::filesystem::path folder(root);
  for (int i = 0; i < levels; ++i) folder /= std::string(199, 'm') + std::to_string(i);
  std::filesystem::create_directories(folder / "view");
  std::filesystem::copy_file(std::filesystem::path(CALVARIN_PROGRAM_DIR) / "MEDIA" / "view" / "qnap.m13",
                             folder / "view" / "qnap.m13");
  return folder;
}

// A media folder longer than SQLite's own path limit (512 bytes) serves its
// titles as any other: the title opens, and nothing is called damaged.
TEST_F(HelpWindowTest, ATitleOpensFromAMediaFolderOfAnyLength) {
  testsupport::TempDir disc;
  const std::filesystem::path folder = DeepMediaFolder(disc.path(), 3);
  ASSERT_GT(folder.string().size(), 600u);
  zmvVideoWindow::SetMediaPath(folder.string());
  ASSERT_NO_FATAL_FAILURE(Activate("L7"));
  ASSERT_EQ(target->OpenHelp(zhpKind::kTaxHelp, nullptr, nullptr), 0);
  zmvLibraryViewer* viewer = Viewer();
  ASSERT_NE(viewer, nullptr);
  boxes.clear();
  EXPECT_EQ(viewer->ShowTitle(zhpTitle::kQna), 0);
  EXPECT_TRUE(viewer->IsTitleShown());
  EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
  zmvVideoWindow::SetMediaPath("");
}

// A title missing from the media folder asks where the media are: a folder
// that does not hold the title is refused with a message and the question
// stays; the folder that holds it is kept (in the program INI too) and the
// title opens from there. The installed folder asks to reinstall instead.
TEST_F(HelpWindowTest, TheMediaPathDialogTakesTheFolderThatHoldsTheTitle) {
  testsupport::TempDir empty;
  testsupport::TempDir disc;
  std::filesystem::create_directories(std::filesystem::path(disc.path()) / "view");
  std::filesystem::copy_file(std::filesystem::path(CALVARIN_PROGRAM_DIR) / "MEDIA" / "view" / "qnap.m13",
                             std::filesystem::path(disc.path()) / "view" / "qnap.m13");
  zmvVideoWindow::SetMediaPath(empty.path());
  ASSERT_NO_FATAL_FAILURE(Activate("L7"));
  ASSERT_EQ(target->OpenHelp(zhpKind::kTaxHelp, nullptr, nullptr), 0);
  zmvLibraryViewer* viewer = Viewer();
  ASSERT_NE(viewer, nullptr);
  boxes.clear();
  int runs = 0;
  bool stayedOpen = false;
  responder.AnswerWith(zmvMediaPathDialog::kTemplate, [&](HWND dialog) {
    ++runs;
    HWND edit = ::GetDlgItem(dialog, zmvMediaPathDialog::kPathEdit);
    for (const std::string& typed : {std::string(empty.path()) + "/nothing", std::string(empty.path())}) {
      ::SetWindowText(edit, typed.c_str());
      ::SendMessage(dialog, WM_COMMAND, IDOK, 0);
    }
    stayedOpen = ::IsWindow(dialog) != 0;
    ::SetWindowText(edit, disc.path().c_str());
    ::SendMessage(dialog, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(viewer->ShowTitle(zhpTitle::kQna), 0);
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(boxes, std::vector<std::string>(2, "Invalid media path, please check the path and try again."));
  EXPECT_TRUE(viewer->IsTitleShown());
  EXPECT_EQ(zmvCurrentMediaPath(), disc.path());
  char kept[512] = {};
  ::GetPrivateProfileString("Media", "Mediapath", "", kept, sizeof kept, app->GetIniName().c_str());
  EXPECT_EQ(std::string(kept), disc.path());
  zmvVideoWindow::SetMediaPath("");
}

// The folder typed is read whole, however long: one of more than 1,024
// characters that holds the title is taken.
TEST_F(HelpWindowTest, TheMediaPathDialogTakesAFolderOfAnyLength) {
  testsupport::TempDir empty;
  testsupport::TempDir disc;
  const std::filesystem::path folder = DeepMediaFolder(disc.path(), 6);
  ASSERT_GT(folder.string().size(), 1100u);
  zmvVideoWindow::SetMediaPath(empty.path());
  ASSERT_NO_FATAL_FAILURE(Activate("L7"));
  ASSERT_EQ(target->OpenHelp(zhpKind::kTaxHelp, nullptr, nullptr), 0);
  zmvLibraryViewer* viewer = Viewer();
  ASSERT_NE(viewer, nullptr);
  boxes.clear();
  responder.AnswerWith(zmvMediaPathDialog::kTemplate, [&](HWND dialog) {
    ::SetWindowText(::GetDlgItem(dialog, zmvMediaPathDialog::kPathEdit), folder.c_str());
    ::SendMessage(dialog, WM_COMMAND, IDOK, 0);
    if (!boxes.empty()) ::SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);  // refused: the question ends
  });
  EXPECT_EQ(viewer->ShowTitle(zhpTitle::kQna), 0);
  EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
  EXPECT_TRUE(viewer->IsTitleShown());
  EXPECT_EQ(zmvCurrentMediaPath(), folder.string());
  zmvVideoWindow::SetMediaPath("");
}

// The dialog ends by itself when the user turns to another window before
// a folder was taken; a second cancel meanwhile does nothing.
TEST_F(HelpWindowTest, TheMediaPathDialogGivesUpWhenTheUserTurnsAway) {
  int answered = 0;
  responder.AnswerWith(zmvMediaPathDialog::kTemplate, [&](HWND dialog) {
    ++answered;
    ::SendMessage(dialog, WM_ACTIVATE, WA_INACTIVE, 0);
  });
  zmvMediaPathDialog dialog(zmvMediaPathDialog::kTemplate, nullptr, "view/qnap.m13");
  EXPECT_EQ(dialog.RunModal(), IDCANCEL);
  EXPECT_EQ(answered, 1);
  EXPECT_FALSE(dialog.IsAccepted());
}

// A clip missing from the media folder asks where the media are, as a
// title does. Browse picks the folder with the folder dialog (which does
// not end the question); OK keeps it and the clip plays from there.
TEST_F(HelpWindowTest, AMissingClipAsksForTheMediaFolderWhichBrowsePicks) {
  testsupport::TempDir partial;
  testsupport::TempDir disc;
  const std::filesystem::path still = std::filesystem::path(CALVARIN_PROGRAM_DIR) / "MEDIA" / "tourin" / "tourin01.BMP";
  for (const std::string& root : {partial.path(), disc.path()}) {
    std::filesystem::create_directories(std::filesystem::path(root) / "tourin");
    std::filesystem::copy_file(still, std::filesystem::path(root) / "tourin" / "tourin01.BMP");
  }
  std::ofstream(std::filesystem::path(disc.path()) / "tourin" / "tourin01.avi") << "clip";
  zmvVideoWindow::SetMediaPath(partial.path());
  std::vector<std::string> opened;
  wsMediaBackendHook previous = wsSetMediaBackend([&](const std::string& path, wsMediaScript* out) {
    opened.push_back(path);
    out->length = 5000;
    return true;
  });
  HWND main = app->GetMainWnd();
  auto window = std::make_unique<zmvVideoWindow>(main);
  ASSERT_EQ(window->Create(main, 6, 6, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0xFFFF), 0);
  ASSERT_EQ(window->LoadClip("-S 320,240 tourin01.avi"), 0);
  Pump();
  std::vector<std::string> shown;
  bool stillAsking = false;
  responder.AnswerWith(zmvMediaPathDialog::kTemplate, [&](HWND dialog) {
    HWND edit = ::GetDlgItem(dialog, zmvMediaPathDialog::kPathEdit);
    shown.push_back(GetWindowTextString(edit));
    ::SendMessage(dialog, WM_COMMAND, MAKEWPARAM(zmvMediaPathDialog::kBrowse, BN_CLICKED),
                  reinterpret_cast<LPARAM>(::GetDlgItem(dialog, zmvMediaPathDialog::kBrowse)));
    shown.push_back(GetWindowTextString(edit));
    stillAsking = ::IsWindow(dialog) != 0;
    ::SendMessage(dialog, WM_COMMAND, IDOK, 0);
  });
  responder.AnswerWith(wsFolderDialogLoopId, [&](HWND dialog) {
    shown.push_back(GetWindowTextString(dialog) + ": " + GetWindowTextString(::GetDlgItem(dialog, edt1)));
    ::SetDlgItemText(dialog, edt1, disc.path().c_str());
    ::SendMessage(dialog, WM_COMMAND, IDOK, 0);
  });
  ::SendMessage(window->m_hWnd, WM_COMMAND, MAKEWPARAM(zmvVideoWindow::kPlay, BN_CLICKED), 0);
  Pump();
  EXPECT_EQ(shown, (std::vector<std::string>{partial.path(), "Where are the Calvarin media?: " + partial.path(),
                                             disc.path()}));
  EXPECT_TRUE(stillAsking);
  EXPECT_EQ(zmvCurrentMediaPath(), disc.path());
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(std::filesystem::path(opened[0]), std::filesystem::path(disc.path()) / "tourin" / "tourin01.avi");
  EXPECT_TRUE(window->IsPlayingStarted());
  window->DestroyWindow();
  window.reset();
  wsSetMediaBackend(std::move(previous));
  zmvVideoWindow::SetMediaPath("");
}

// Print while a title is shown prints its topic: the words of its region
// and of its body read back from the PDF printer's page.
TEST_F(HelpWindowTest, PrintWritesTheTitlesTopicToPdf) {
  ASSERT_NO_FATAL_FAILURE(Activate("L7"));
  ASSERT_EQ(target->OpenHelp(zhpTitle::kIrsPubs, nullptr, nullptr), 0);
  zmvLibraryViewer* viewer = Viewer();
  ASSERT_NE(viewer, nullptr);
  ASSERT_TRUE(viewer->IsTitleShown());
  ProbeUI ui;
  ASSERT_TRUE(viewer->OnCmdMsg(zmvId::kPrint, CN_UPDATE_COMMAND_UI, &ui, nullptr));
  EXPECT_TRUE(ui.enabled);
  testsupport::TempDir printDir;
  const std::string previousDir = wsGetPrintDirectory();
  wsSetPrintDirectory(printDir.path());
  std::vector<std::uint32_t> templates;
  zflPrintStatusMaker previousMaker =
      zflSetPrintStatusMaker([&](HWND, std::uint32_t dialogTemplate, std::uint32_t, std::uint32_t) {
        templates.push_back(dialogTemplate);
        return std::make_unique<SilentPrintStatus>();
      });
  ::SendMessage(viewer->m_hWnd, WM_COMMAND, zmvId::kPrint, 0);
  (void)zflSetPrintStatusMaker(previousMaker);
  wsSetPrintDirectory(previousDir);
  EXPECT_EQ(templates, std::vector<std::uint32_t>{25606});
  // The file is named after the topic, and a message says where it went.
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(printDir.path())) files.push_back(entry.path());
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(std::filesystem::path(files[0]).filename().string().rfind("Wages", 0), 0u) << files[0];
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.front().rfind("The topic was printed to the PDF file\n" + files[0], 0), 0u) << boxes.front();
  std::vector<PdfPage> pages;
  ASSERT_TRUE(ReadPdf(files[0], &pages));
  ASSERT_EQ(pages.size(), 1u);
  std::string words;
  for (const PdfWord& word : pages[0].words) words += word.text + " ";
  EXPECT_NE(words.find("line 7 of Form 1040"), std::string::npos) << "the region: " << words;
  EXPECT_NE(words.find("Report on line 7 the total"), std::string::npos) << "the body: " << words;
  EXPECT_LT(words.find("line 7 of Form 1040"), words.find("Report on line 7")) << words;
}

// The interview opens titles through the help target (the Start step's
// Video Library screen) and the help services (reference icons): only the
// titles the set offers, at a named topic or at the title's contents.
TEST_F(HelpWindowTest, TheInterviewOpensTheSetsTitles) {
  ztrHelpTitles* titles = ztrFindHelpTitles(document);
  ASSERT_EQ(titles, static_cast<ztrHelpTitles*>(target));
  EXPECT_EQ(titles->MapTitleId(25751), 0) << "a book the set does not ship is greyed";
  EXPECT_EQ(titles->MapTitleId(zhpTitle::kVideo), zhpTitle::kVideo);
  EXPECT_EQ(titles->OpenTitle(zhpTitle::kVideo, nullptr, 1), 1);
  EXPECT_EQ(titles->OpenHelpTopic("", 25751, 0), 0);
  EXPECT_EQ(zhpGetHelpWindow(), nullptr);
  ASSERT_EQ(titles->OpenHelpTopic("", zhpTitle::kVideo, 0), 1);
  zmvLibraryViewer* viewer = Viewer();
  ASSERT_NE(viewer, nullptr);
  EXPECT_EQ(viewer->GetTitleId(), zhpTitle::kVideo);
  EXPECT_EQ(TitlePlace(), "Video Library");
  ztrHelpServices* services = ztrHelpServices::Get();
  ASSERT_NE(services, nullptr);
  EXPECT_EQ(services->FindHelpTitleByName("QNAP"), zhpTitle::kQna);
  EXPECT_EQ(services->FindHelpTitleByName("../qnap"), 0);
  EXPECT_EQ(services->MapTitleAlias(25761), zhpTitle::kQna);
  ASSERT_EQ(services->OpenHelpTopic("qa_two_w2", zhpTitle::kQna, 0), 1);
  EXPECT_EQ(TitlePlace(), "I have two W-2 forms. What do I do?");
}

// The help window's own menu: its File menu shows the set's titles as the
// Help menu does, its Go menu the newest places shown (the newest checked),
// and choosing a place shows it again.
TEST_F(HelpWindowTest, TheWindowsMenuListsTitlesAndPlaces) {
  ASSERT_NO_FATAL_FAILURE(Activate("L7"));
  ASSERT_EQ(target->OpenHelp(zhpKind::kTaxHelp, nullptr, nullptr), 0);
  zmvLibraryViewer* viewer = Viewer();
  ASSERT_NE(viewer, nullptr);
  ASSERT_EQ(viewer->ShowTitle(zhpTitle::kQna), 0);
  ASSERT_EQ(viewer->ShowTitleTopic(zhpTitle::kIrsPubs, "pub_interest", true), 0);
  auto* frame = dynamic_cast<zmvViewerFrame*>(afxWnd::FromHandlePermanent(::GetParent(viewer->m_hWnd)));
  ASSERT_NE(frame, nullptr);
  HMENU bar = ::GetMenu(frame->m_hWnd);
  ASSERT_NE(bar, nullptr);
  auto texts = [](HMENU popup) {
    std::vector<std::string> shown = MenuTexts(popup);
    for (std::string& text : shown)
      for (std::size_t at = text.find('&'); at != std::string::npos; at = text.find('&', at + 1)) text.erase(at, 1);
    return shown;
  };
  HMENU file = ::GetSubMenu(bar, 0);
  afxUpdateMenuPopup(frame, file, false);
  const std::vector<std::string> fileTexts = texts(file);
  const std::vector<std::string> titles(fileTexts.begin() + 6, fileTexts.begin() + 9);
  EXPECT_EQ(titles, (std::vector<std::string>{"25892 IRS Publications", "25891 Video Library", "25890 Tax Q&A"}));
  EXPECT_EQ(::GetMenuState(file, zmvId::kPrint, MF_BYCOMMAND) & MF_GRAYED, 0u);
  EXPECT_EQ(::GetMenuState(file, zmvId::kFirstKindTab + zhpKind::kInstructions, MF_BYCOMMAND) & MF_GRAYED, 0u)
      << "the library's government instructions";
  HMENU go = ::GetSubMenu(bar, 3);
  afxUpdateMenuPopup(frame, go, false);
  const std::vector<std::string> goTexts = texts(go);
  const std::vector<std::string> places(goTexts.begin() + 6, goTexts.end());
  EXPECT_EQ(places, (std::vector<std::string>{"25880 Interest income", "25881 I have two W-2 forms. What do I do?",
                                              "25882 Tax Help - Wages, salaries, tips"}));
  EXPECT_NE(::GetMenuState(go, zmvId::kFirstHistory, MF_BYCOMMAND) & MF_CHECKED, 0u);
  // A title's place shown can be kept as a bookmark.
  afxUpdateMenuPopup(frame, ::GetSubMenu(bar, 4), false);
  EXPECT_EQ(::GetMenuState(::GetSubMenu(bar, 4), 25817, MF_BYCOMMAND) & MF_GRAYED, 0u);
  EXPECT_TRUE(frame->OnCmdMsg(25817, CN_COMMAND, nullptr, nullptr));
  // The oldest place again: the Tax Help text, now the newest place.
  EXPECT_TRUE(frame->OnCmdMsg(zmvId::kFirstHistory + 2, CN_COMMAND, nullptr, nullptr));
  EXPECT_FALSE(viewer->IsTitleShown());
  EXPECT_EQ(Shown().rfind("Wages, salaries, tips\n", 0), 0u) << Shown();
  EXPECT_EQ(viewer->GetHistory().GetCount(), 3);
  // The bookmark brings the title's place back.
  EXPECT_TRUE(frame->OnCmdMsg(25860, CN_COMMAND, nullptr, nullptr));
  EXPECT_TRUE(viewer->IsTitleShown());
  EXPECT_EQ(TitlePlace(), "Interest income");
  // The zoom commands reach the title view through the window.
  ASSERT_EQ(viewer->ShowTitle(zhpTitle::kIrsPubs), 0);
  EXPECT_TRUE(frame->OnCmdMsg(25607, CN_COMMAND, nullptr, nullptr));
  EXPECT_EQ(viewer->GetTitleView()->GetMainPane()->GetDisplay()->GetMagnifier(), 128);
}

}  // namespace
