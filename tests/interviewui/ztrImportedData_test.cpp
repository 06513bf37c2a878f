// The warnings before imported data is edited or itemized in the
// interview, over a return whose federal form set has Form MAIN and
// Schedule D (FSCHD), with a fake import that records what it unlinks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interviewui/navigation/ztrImportedData.h"
#include "returnmodel/model/ztfFormSet.h"
#include "shell/framework/zafMessageBox.h"
#include "tests/interviewui/navigation_fixture.h"

namespace {

using navigationtest::NavigationTest;

// The navigation tests' library with Schedule D added to the federal set.
std::string ImportLibrary() {
  // The new group goes in just before the last "end" of the base text, so it lies inside the block
  // which that word closes; appended at the very end it would fall outside. The base library is
  // copied first and stays as it was for other tests.
  std::string source = navigationtest::kLibrary;
  const std::string scheduleD = R"(  group
    form FSCHD
      set FED 1
      number 2
      title "Schedule D"
    end
    block 1900 fields
      field GAIN type 10
    end
  end
)";
  source.insert(source.rfind("end"), scheduleD);
  return source;
}

// Each pass writes its calls back into this object, so the records outlive the pass, which belongs
// to whoever asked for it and may be gone when the test looks. The fields linked and runStatus
// script the replies of the two pass methods.
struct FakeImport : ztrImportServices {
  struct Pass : ztrImportRemovalPass {
    FakeImport* owner;
    int mode;
    explicit Pass(FakeImport* o, int m) : owner(o), mode(m) {}
    bool CollectLinkedItems(ztfForm* form, std::uint16_t field, std::uint16_t row) override {
      owner->collected.push_back({form, field, row, mode});
      return owner->linked;
    }
    zbsStatus RunOnLinkedItems() override {
      ++owner->runs;
      return owner->runStatus;
    }
  };
  struct Collected {
    ztfForm* form;
    std::uint16_t field, row;
    int mode;
  };
  // The value 4 has to come back as the mode argument of CreateRemovalPass; the edit warning test
  // finds it again in the collected entry.
  int HasImportedData(ztfFormSetBase*) override { return 4; }
  std::unique_ptr<ztrImportRemovalPass> CreateRemovalPass(ztfDocument*, int mode) override {
    return std::make_unique<Pass>(this, mode);
  }
  bool linked = true;
  zbsStatus runStatus = 0;
  int runs = 0;
  std::vector<Collected> collected;
};

class ImportedDataTest : public NavigationTest {
 protected:
  // The base SetUp runs first, then the library is opened, since both forms are made in the form
  // set of the opened document.
  void SetUp() override {
    NavigationTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(Open(ImportLibrary()));
    ztrImportServices::Install(&import);
    zbsStatus status = 0;
    auto* set = dynamic_cast<ztfFormSet*>(document->GetFormSet());
    ASSERT_NE(set, nullptr);
    main = ztfForm::AsForm(set->CreateFormCopy(&status, zbsId8("MAIN"), 0, 0));
    schd = ztfForm::AsForm(set->CreateFormCopy(&status, zbsId8("FSCHD"), 0, 0));
    ASSERT_EQ(status, 0);
    ASSERT_NE(main, nullptr);
    ASSERT_NE(schd, nullptr);
    // The lambda reads answer when a box opens, not when it is registered, so a test can change it
    // between calls. IDYES and IDOK both press the first button; only IDNO adds 1 to the id.
    responder.AnswerWith(kMessageBoxTemplate, [this](HWND box) {
      shown.push_back(ItemText(box));
      // Yes (or OK) is the first button, No the second.
      const int button = kMessageBoxFirstButton + (answer == IDNO ? 1 : 0);
      SendMessage(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
    });
  }
  void TearDown() override {
    // The installed pointer refers to a member of this fixture, so it is withdrawn here, before
    // the fixture is destroyed.
    ztrImportServices::Install(nullptr);
    NavigationTest::TearDown();
  }
  static std::string ItemText(HWND box) {
    char text[512] = {};
    GetDlgItemText(box, kMessageBoxText, text, sizeof text);
    return text;
  }

  FakeImport import;
  ztfForm* main = nullptr;
  ztfForm* schd = nullptr;
  int answer = IDNO;
  std::vector<std::string> shown;
};

// The result is 1 only where the pass also ran. The Schedule D row keeps linked true, so its 0
// comes from the form and not from a lack of links.
TEST_F(ImportedDataTest, EditWarningUnlinksOnlyOnYesAndNeverOnScheduleD) {
  const std::string edit = zafLoadText(ztr::kIdsEditLinkedData);
  const std::string schedule = zafLoadText(ztr::kIdsScheduleDLinked);
  ASSERT_FALSE(edit.empty());
  ASSERT_FALSE(schedule.empty());
  struct Case {
    const char* name;
    bool scheduleD;
    int answer;
    bool linked;
    int unlinked;
    int runs;
  } cases[] = {
      {"Schedule D: OK only, nothing unlinked", true, IDOK, true, 0, 0},
      {"No leaves the link", false, IDNO, true, 0, 0},
      {"Yes unlinks", false, IDYES, true, 1, 1},
      {"Yes with nothing linked found", false, IDYES, false, 0, 0},
  };
  for (const Case& c : cases) {
    // The records grow with each call, so without this reset the exact sizes checked below would
    // include earlier rows.
    shown.clear();
    import.collected.clear();
    import.runs = 0;
    import.linked = c.linked;
    answer = c.answer;
    ztfForm* form = c.scheduleD ? schd : main;
    // Field 1 and row 2 are different numbers, so exchanged arguments would show in the collected
    // entry.
    EXPECT_EQ(ztrWarnImportedData(document.get(), form, 1, 2), c.unlinked) << c.name;
    ASSERT_EQ(shown.size(), 1u) << c.name;
    EXPECT_EQ(shown[0], c.scheduleD ? schedule : edit) << c.name;
    EXPECT_EQ(import.runs, c.runs) << c.name;
    // A Yes reaches the collect call even when linked is false: that row ends with one collected
    // entry and zero runs, because the run depends on the collect call returning true.
    if (c.answer == IDYES) {
      ASSERT_EQ(import.collected.size(), 1u) << c.name;
      EXPECT_EQ(import.collected[0].form, form);
      EXPECT_EQ(import.collected[0].field, 1);
      EXPECT_EQ(import.collected[0].row, 2);
      EXPECT_EQ(import.collected[0].mode, 4) << "the pass runs in the return's import mode";
    } else {
      EXPECT_TRUE(import.collected.empty()) << c.name;
    }
  }
}

// Here 0 is success. The run's status 7 is not passed on but becomes kUnlinkFailed, the same
// result as for nothing linked or no services installed.
TEST_F(ImportedDataTest, UnlinkFailsWithoutLinkedItemsOrOnAFailedRun) {
  EXPECT_EQ(ztrUnlinkImportedField(document.get(), main, 1, 0), 0);
  import.runStatus = 7;
  EXPECT_EQ(ztrUnlinkImportedField(document.get(), main, 1, 0), ztr::kUnlinkFailed);
  import.runStatus = 0;
  import.linked = false;
  EXPECT_EQ(ztrUnlinkImportedField(document.get(), main, 1, 0), ztr::kUnlinkFailed);
  ztrImportServices::Install(nullptr);
  EXPECT_EQ(ztrUnlinkImportedField(document.get(), main, 1, 0), ztr::kUnlinkFailed);
  // Unlinking directly asks no question, in success or failure; the warnings belong to the
  // callers.
  EXPECT_TRUE(shown.empty());
}

TEST_F(ImportedDataTest, ItemizingAsksAboutCalculatedFirstThenImported) {
  struct Source : ztrItemizeSource {
    ztfForm* form;
    bool GetItemizeField(ztfForm** f, std::uint16_t* field, std::uint16_t* row) override {
      *f = form;
      *field = 1;
      *row = 0;
      return true;
    }
  } source;
  source.form = main;
  ztrItemizeTarget target(&source);
  ztfDocument* contextDocument = nullptr;
  ztfForm* form = nullptr;
  // The starting values 0 and 9 differ from what the source supplies, so the 1 and 0 expected
  // below prove that both were written.
  std::uint16_t field = 0, row = 9;
  target.GetFieldContext(&contextDocument, &form, &field, &row);
  EXPECT_EQ(contextDocument, document.get());
  EXPECT_EQ(form, main);
  EXPECT_EQ(field, 1);
  EXPECT_EQ(row, 0);

  // The calculated-field question is a plain message box.
  std::vector<std::string> plain;
  int plainAnswer = IDCANCEL;
  // This box takes the button id itself as its command, so plainAnswer is sent unchanged. It is
  // captured by reference, which lets the loop below set it for each row.
  responder.AnswerWith(wxMessageBoxLoopId, [&](HWND box) {
    char text[256] = {};
    GetWindowText(box, text, sizeof text);
    plain.push_back(text);
    SendMessage(box, WM_COMMAND, static_cast<WPARAM>(plainAnswer), 0);
  });
  const std::string itemize = zafLoadText(ztr::kIdsItemizeLinkedData);
  // A result of 1 lets itemizing go on. The cancelled row carries both flags yet expects one plain
  // box and no imported one: the cancel returns 0 before the second question.
  struct Case {
    const char* name;
    std::uint16_t flags;
    int plainAnswer;
    int answer;
    bool linked;
    zbsStatus run;
    int result;
    std::size_t plainShown, shown;
  } cases[] = {
      {"plain field", 0, IDOK, IDYES, true, 0, 1, 0, 0},
      {"calculated, cancelled", kFieldCalculated | kFieldLinkedImport, IDCANCEL, IDYES, true, 0, 0, 1, 0},
      {"imported, No", kFieldLinkedImport, IDOK, IDNO, true, 0, 0, 0, 1},
      {"imported, Yes, unlinked", kFieldLinkedImport, IDOK, IDYES, true, 0, 1, 0, 1},
      {"imported, Yes, run fails", kFieldLinkedImport, IDOK, IDYES, true, 5, 0, 0, 1},
      {"imported, Yes, nothing linked", kFieldLinkedImport, IDOK, IDYES, false, 0, 1, 0, 1},
      {"calculated and imported, both agreed", kFieldCalculated | kFieldLinkedImport, IDOK, IDYES, true, 0, 1, 1, 1},
  };
  // The last failures differ: a run status of 5 gives 0, while nothing linked gives 1, although
  // ztrUnlinkImportedField reports kUnlinkFailed for both.
  for (const Case& c : cases) {
    plain.clear();
    shown.clear();
    plainAnswer = c.plainAnswer;
    answer = c.answer;
    import.linked = c.linked;
    import.runStatus = c.run;
    EXPECT_EQ(target.ConfirmItemize(c.flags, document.get(), main, 1, 0), c.result) << c.name;
    EXPECT_EQ(plain.size(), c.plainShown) << c.name;
    // This check must stop the test on a mismatch, because shown[0] is read next.
    ASSERT_EQ(shown.size(), c.shown) << c.name;
    if (c.shown) {
      EXPECT_EQ(shown[0], itemize) << c.name;
    }
  }
}

}  // namespace
