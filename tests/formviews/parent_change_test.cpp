// Changing the parent activity of a form (11307): the command's state, a
// cancelled choice, and a move under another business with the windows of
// the form and its child form closed and the form shown again.
#include <gtest/gtest.h>

#include <memory>

#include "formviews/ztfDocumentTargets.h"
#include "platform/afx/afxCmdTarget.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/navigation/ztfFormOpener.h"
#include "returnmodel/model/ztfFormSet.h"
#include "tests/support/formview_fixture.h"

namespace formviewtest {
namespace {

// The user's choice in the copy sheet: the form given, or a cancel.
class ChoosingOpener : public ztfFormOpener {
 public:
  ChoosingOpener(ztfFormBase* choice, zbsStatus answer) : m_choice(choice), m_answer(answer) {}
  ztfForm* GetSelectedForm(zbsStatus* status) override {
    *status = m_answer;
    return m_answer == 0 ? ztfForm::AsForm(m_choice) : nullptr;
  }

 private:
  ztfFormBase* m_choice;
  zbsStatus m_answer;
};

class ParentChangeTest : public FormWindowTest {
 protected:
  const char* LibraryFolder() const override { return PARENT_CHANGE_LIBRARY; }
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(FormWindowTest::SetUp());
    set = static_cast<ztfFormSet*>(document->GetFormSet());
    ASSERT_NE(set, nullptr);
  }
  ztfForm* Business() {
    zbsStatus status = 0;
    ztfForm* made = ztfForm::AsForm(set->CreateFormCopy(&status, zbsId8("BUS"), 0, 0));
    EXPECT_EQ(status, 0);
    return made;
  }
  static ztfForm* ChildOf(ztfForm* parent, const char* name) {
    zbsStatus status = 0;
    ztfForm* made = parent->CreateChildForm(&status, zbsId8(name), 0, 0, 0);
    EXPECT_EQ(status, 0) << name;
    return made;
  }
  void Choose(ztfFormBase* choice, zbsStatus answer) {
    document->makeOpener = [choice, answer] { return std::make_unique<ChoosingOpener>(choice, answer); };
  }
  bool Enabled(zafNamedTarget& target) {
    struct State : afxCmdUI {
      void Enable(bool on) override {
        afxCmdUI::Enable(on);
        enabled = on;
      }
      bool enabled = false;
    } ui;
    ui.m_nID = ztfDocCmd::kChangeParent;
    (void)ui.DoUpdate(&target, true);
    return ui.enabled;
  }
  ztfFormSet* set = nullptr;
};

TEST_F(ParentChangeTest, TheActiveFormMovesUnderTheChosenBusinessAndShowsThere) {
  ztfForm* first = Business();
  ztfForm* second = Business();
  ztfForm* moved = ChildOf(first, "DEPR");
  ztfForm* stays = ChildOf(first, "DEPR");
  ztfForm* note = ChildOf(moved, "NOTE");
  ASSERT_TRUE(first && second && moved && stays && note);
  znvChangeAssociatedFormParent target(document);

  // Only a form whose definition allows it (flag 64) and that has a parent.
  document->SetActiveForm(first);
  EXPECT_FALSE(Enabled(target));
  document->SetActiveForm(note);
  EXPECT_FALSE(Enabled(target));
  document->SetActiveForm(moved);
  EXPECT_TRUE(Enabled(target));

  zweFormView* own = Open(moved);
  zweFormView* child = Open(note);
  document->AddFormWindow(own);
  document->AddFormWindow(child);
  HWND ownWindow = own->GetSafeHwnd();
  HWND childWindow = child->GetSafeHwnd();

  // Cancelled: nothing closes, nothing moves.
  Choose(nullptr, zbsStatus{25001});
  EXPECT_EQ(target.ChangeParent(), zbsStatus{25001});
  EXPECT_EQ(moved->GetParent(), first);
  EXPECT_TRUE(IsWindow(ownWindow));
  EXPECT_TRUE(document->shownForms.empty());

  // The same parent chosen: nothing to do.
  Choose(first, 0);
  EXPECT_EQ(target.ChangeParent(), 0);
  EXPECT_TRUE(IsWindow(ownWindow));

  // The second business: the windows close, the form (with its note) moves
  // as that business's first copy, the one left behind closes the gap.
  Choose(second, 0);
  EXPECT_EQ(target.ChangeParent(), 0);
  Pump();
  EXPECT_FALSE(IsWindow(ownWindow));
  EXPECT_FALSE(IsWindow(childWindow));
  EXPECT_EQ(moved->GetParent(), second);
  EXPECT_EQ(moved->GetCopyNumber(), 1);
  EXPECT_EQ(note->GetParent(), moved);
  EXPECT_EQ(stays->GetCopyNumber(), 1);
  EXPECT_EQ(first->FindChildForm(zbsId8("DEPR"), 1), stays);
  EXPECT_NE(set->IsModified(), 0);
  EXPECT_EQ(document->shownForms, (std::vector<ztfFormBase*>{moved}));
}

}  // namespace
}  // namespace formviewtest
