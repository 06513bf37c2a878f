// Override: the rule over a field's flags and the value entry's two locks,
// the Override menu entry it gives (text and state) through the form
// editor's command update, and the four cases of a recalculation that
// changed a value being edited, the question answered Yes and No.
#include "formviews/zweOverride.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formviews/zweFieldEditor.h"
#include "formviews/zweFormEditor.h"
#include "shell/framework/zafMessageBox.h"
#include "tests/support/formview_fixture.h"

namespace {

using namespace zweFieldFlag;

// An open editor over a field with these flags and locks.
class StubEditor : public zweFieldEditor {
 public:
  StubEditor(std::uint16_t flags, bool firstLock, bool secondLock)
      : zweFieldEditor(nullptr), m_flags(flags), m_first(firstLock), m_second(secondLock) {}
  zbsStatus Relayout(bool) override { return 0; }
  zbsStatus GetFieldRect(RECT*) override { return 0; }
  int Commit(zbsStatus* status) override {
    *status = 0;
    return 1;
  }
  // Passes the stub's flags and locks to the real rule, so the menu cases test that rule and not a
  // copy of it.
  bool IsOverridable() override { return zweIsOverridable(m_flags, m_first, m_second); }
  bool IsOverridden() override { return (m_flags & kOverridden) != 0; }

 private:
  std::uint16_t m_flags;
  bool m_first, m_second;
};

class Probe : public afxCmdUI {
 public:
  std::string text;
  bool enabled = false;
  void Enable(bool on) override {
    enabled = on;
    // This replaces the base class's Enable, so the note that a handler has set the state must be
    // made here too.
    m_bEnableChanged = true;
  }
  void SetText(const char* t) override { text = t; }
};

class OverrideTest : public formviewtest::FormWindowTest {};

TEST_F(OverrideTest, MenuEntryByFlagsAndLocks) {
  const std::string override = "&Override\tCtrl+D";
  const std::string cancel = "Cancel &Override\tCtrl+D";
  struct Case {
    const char* what;
    std::uint16_t flags;
    bool firstLock, secondLock;
    // Refers to one of the two strings above, which therefore have to outlive the table.
    const std::string& text;
    bool enabled;
  };
  // Each row changes little from its neighbour, so a failure points at one condition. With
  // kCalculated alone the entry is enabled; adding the second lock disables it, while adding
  // kOverridden turns it into the cancel text and keeps it enabled even with both locks set.
  const Case cases[] = {
      {"calculated", kCalculated, false, false, override, true},
      {"calculated, first lock", kCalculated, true, false, override, true},  // the first lock counts only when typed
      {"calculated, second lock", kCalculated, false, true, override, false},
      {"typed", 0, false, false, override, true},
      {"typed, first lock", 0, true, false, override, false},
      {"overridden", kCalculated | kOverridden, false, false, cancel, true},
      {"overridden, both locks", kCalculated | kOverridden, true, true, cancel, true},
      {"supporting details", kCalculated | kSupportingDetails, false, false, override, false},
      {"converted", kCalculated | kConverted, false, false, override, false},
      {"open to entry", kCalculated | kOpenToEntry, false, false, override, false},
  };
  for (const Case& c : cases) {
    StubEditor open(c.flags, c.firstLock, c.secondLock);
    Probe ui;
    zweUpdateOverrideUI(&open, &ui);
    EXPECT_EQ(ui.text, c.text) << c.what;
    EXPECT_EQ(ui.enabled, c.enabled) << c.what;
  }
  // Without an open editor the entry is Override, disabled; the form
  // editor's command update says the same.
  zweFormView* view = Open(form);
  Probe ui;
  // The command update is routed by this ID, so it must be set before DoUpdate.
  ui.m_nID = kZweCmdOverride;
  EXPECT_TRUE(ui.DoUpdate(view->GetFormEditor(), false));
  EXPECT_EQ(ui.text, override);
  EXPECT_FALSE(ui.enabled);
}

TEST_F(OverrideTest, FourCasesOfARecalculationDuringEditing) {
  std::vector<std::string> texts;
  int button = 0;
  // One answer serves all the rows: it notes the question and then clicks the button whose ID is
  // the first button's plus the current row's number, 0 for Yes and 1 for No.
  responder.AnswerWith(kMessageBoxTemplate, [&texts, &button](HWND box) {
    char text[1024] = {};
    GetDlgItemText(box, kMessageBoxText, text, sizeof text);
    texts.push_back(text);
    SendMessage(box, WM_COMMAND, MAKEWPARAM(kMessageBoxFirstButton + button, BN_CLICKED), 0);
  });
  auto ask = [](const std::string& question) { return zweAskCalcQuestion(question); };
  struct Case {
    const char* what;
    bool acceptsEntry, modified, overridable;
    const char* box;
    int button;  // 0 Yes, 1 No; -1 no question
    zweAfterCalc result;
  };
  // The calculated value is 25 in every row, so a box of "10" means the recalculation changed it
  // and "25" means it did not. Typing over an entry field keeps the typed 10 without asking; the
  // same typing over a calculated field asks, but only if the field can be overridden, and
  // otherwise reloads.
  const Case cases[] = {
      {"entry field, untouched, changed", true, false, true, "10", -1, zweAfterCalc::kReload},
      {"entry field, typed over", true, true, true, "10", -1, zweAfterCalc::kKeep},
      {"entry field, unchanged", true, false, true, "25", -1, zweAfterCalc::kKeep},
      {"calculated, untouched", false, false, true, "10", -1, zweAfterCalc::kReload},
      {"calculated, typed over, Yes", false, true, true, "10", 0, zweAfterCalc::kOverride},
      {"calculated, typed over, No", false, true, true, "10", 1, zweAfterCalc::kReload},
      {"calculated, typed over, not overridable", false, true, false, "10", -1, zweAfterCalc::kReload},
  };
  for (const Case& c : cases) {
    texts.clear();
    // A row expecting no question carries -1, which would give the ID before the first button.
    // Using 0 lets a question that appears anyway be closed, so the row fails on the recorded
    // text.
    button = c.button < 0 ? 0 : c.button;
    EXPECT_EQ(zweDecideAfterCalculation(c.acceptsEntry, c.modified, c.overridable, c.box, "25", ask), c.result)
        << c.what;
    if (c.button < 0) {
      EXPECT_TRUE(texts.empty()) << c.what;
    } else {
      // Stops here on a wrong count, since the next line reads the first element.
      ASSERT_EQ(texts.size(), 1u) << c.what;
      EXPECT_EQ(texts[0], "Calculation has changed the value from 10 to 25.  Do you want to override this value?");
    }
  }
}

}  // namespace
