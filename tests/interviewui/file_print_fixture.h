// The File && Print step and the filing steps in the interview view for
// the tests: a return of the library's own federal return (named as the
// product's text 228, so that the 1040ZI choice is offered) with four
// state returns loaded, a print job among the document's targets that
// records what it is asked to print, entity and filing services that
// answer from the test, and a view whose screens are the step's classes.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "efile/filing/zcmEFileSteps.h"
#include "foundation/zbsResourceModule.h"
#include "interview/ztrEntities.h"
#include "interviewui/navigation/ztrHistoryList.h"
#include "interviewui/navigation/ztrTopicRoot.h"
#include "interviewui/resources/ztrFilingServices.h"
#include "interviewui/resources/ztrScreenResources.h"
#include "interviewui/steps/ztrPrintStepCmd.h"
#include "interviewui/steps/ztrStepCmd.h"
#include "interviewui/view/ztrScreenHost.h"
#include "interviewui/view/ztrView.h"
#include "platform/afx/afxFrame.h"
#include "platform/winctl/winctl.h"
#include "platform/winsvc/winsvc.h"
#include "printing/device/zflPrintSession.h"
#include "printing/jobs/zflFormsPrintJob.h"
#include "returnmodel/text/ztfItemResolver.h"
#include "shell/framework/zafDialog.h"
#include "shell/framework/zafMessageBox.h"
#include "tests/interviewui/entity_fixture.h"
#include "tests/interviewui/navigation_fixture.h"
#include "tests/interviewui/view_fixture.h"
#include "tests/support/product_texts.h"

namespace fileprinttest {

// The federal return FED-like set is called TELEFILE (the product's text
// 228); the states ST1-ST4 are told apart by their message names; ST1
// lists itself in the federal return's state list with the code "S1"; ST2
// keeps its DCN field on a form the library does not have.
// The filing boxes are check boxes of a group that counts them.
inline const char* const kLibrary = R"(file "FED/NAV.FL1"
  group
    formset TELEFILE
      number 1
      flags 0x10001
      message "Federal 1040"
      text 6 "Form 1040 return"
    end
    block 7000 texts
      "MAIN"
    end
    block 4100 texts
      "" "" "" "" "" "" "FIRST" "LAST" "MIDDLE" "SSN"
    end
    block 4180 keys MAIN FILE1
    block 4181 keys MAIN DCN
    block 4183 keys MAIN ACKDATE
    block 4155 texts
      "Sign it" "Attach these" "Also attach" "Mail it" "" "How to pay"
    end
    block 4157 table kind 0
      record key MAIN key FIRST text "The first list's entry"
    end
    block 4156 table kind 0
      record key MAIN key LAST text "The second list's entry"
    end
    block 4250 fixed
      element key MAIN key MIDDLE
    end
    block 4251 fixed
      element key MAIN key FIRST
      element key MAIN key LAST
    end
    block 4159 fixed
      element key MAIN word 2
      element key OTHER word 1
    end
    block 4182 texts
      "MAIN" "FILE2"
    end
    block 4186 keys MAIN CHOICE
    block 4178 keys MAIN BOX
    block 4189 keys MAIN STCODE
    block 4205 data ckey MAIN ckey METHOD text "Filing method"
    block 4252 table kind 0
      record text "State one" text "S1" text "ST1" word 0
    end
  end
  group
    formset ST1
      number 2
      flags 0x20000
      message "State One"
      text 6 "State One return"
    end
    block 3200 data word 7 byte 1 text "TELEFILE" text "State" byte 0 byte 0
    block 7000 texts
      "SMAIN"
    end
    block 4180 keys SMAIN SFILE
  end
  group
    formset ST2
      number 3
      flags 0x20000
      message "State Two"
    end
    block 3200 data word 7 byte 1 text "TELEFILE" text "State" byte 0 byte 0
    block 4181 keys NOFORM DCN
  end
  group
    formset ST3
      number 4
      flags 0x20000
      message "State Three"
    end
    block 3200 data word 7 byte 1 text "TELEFILE" text "State" byte 0 byte 0
  end
  group
    formset ST4
      number 5
      flags 0x20000
      message "State Four"
    end
    block 3200 data word 7 byte 1 text "TELEFILE" text "State" byte 0 byte 0
  end
  group
    form MAIN
      set TELEFILE 1
      number 1
      title "Main form"
    end
    block 1900 fields
      field AMT type 10
      field FIRST type 7
      field LAST type 7
      field MIDDLE type 7
      field SSN type 7
      field GROUP type 2 attr 0x80
      field FILE1 type 3 attr 0x80
      field FILE2 type 3 attr 0x80
      field CHOICE type 10
      field METHOD type 10
      field BOX type 3 attr 0x80
      field STCODE type 7
      field DCN type 7
      field ACKDATE type 4
      field __POR__ type 10
    end
  end
  group
    form SMAIN
      set ST1 1
      number 1
      title "State main"
    end
    block 1900 fields
      field SGROUP type 2 attr 0x80
      field SFILE type 3 attr 0x80
    end
  end
end
)";

// The print job: what it was asked to print, and whether that printed.
class RecordingJob : public zflTaxDocumentPrintTarget {
 public:
  class NoFactory : public zflPrintFactory {
   public:
    std::unique_ptr<zafDialog> CreatePrintDialog(zbsStatus*, std::uint16_t, zflFormsPrintJob*) override {
      return nullptr;
    }
    std::unique_ptr<zflPrintStatusWindow> CreateStatusDialog(zbsStatus*) override { return nullptr; }
  };
  explicit RecordingJob(ztfDocument* document)
      : zflTaxDocumentPrintTarget(std::make_unique<NoFactory>(), document) {}
  void PrintReturnForFiling(zbsStatus*, std::uint16_t* done) override {
    printed.push_back("filing");
    *done = printing;
  }
  void PrintReturnForRecords(zbsStatus*, std::uint16_t* done) override {
    printed.push_back("records");
    *done = printing;
  }
  void PrintFormList(zbsStatus*, std::uint16_t* done, const std::vector<ztfFormBase*>& forms, std::uint32_t) override {
    printed.push_back("forms " + std::to_string(forms.size()));
    *done = printing;
  }
  std::vector<std::string> printed;
  std::uint16_t printing = 1;
};

using entitytest::EntityServices;

class FilingServices : public ztrFilingServices {
 public:
  zbsStatus CheckFiledReturn(ztfDocument*, const std::string& main, ztrFiledReturnResult* out) override {
    checkedName = main;
    *out = result;
    return checkStatus;
  }
  // The filing screens' own objects when the test asks for them.
  ztrNavItem* CreateStepCommand(zbsStatus* status, ztrFilingStepHost* host, std::uint16_t screen) override {
    return steps ? zcmCreateEFileStep(status, host, screen) : nullptr;
  }
  bool IsBusinessReturn(ztfDocument*) override { return business; }
  bool steps = false;
  ztrFiledReturnResult result;
  zbsStatus checkStatus = 0;
  std::string checkedName;
  bool business = false;
};

// What the state-print screens and their print runs asked and printed,
// kept by the test: a screen may be replaced while its print runs.
struct PrintLog {
  std::vector<std::pair<std::string, std::uint32_t>> printed;
  std::vector<std::string> asked;
  // The answer to a question with three buttons (others answer OK).
  int answer = IDCUSTOM1;
  // What a question's or a print's modal loop runs meanwhile (it may
  // replace the screen); the print's is given the return's name.
  std::function<void()> whileAsking;
  std::function<void(const std::string&)> whilePrinting;

  int Ask(const std::string& text, std::uint16_t button3) {
    asked.push_back(text);
    const int reply = button3 != 0xFFFF ? answer : IDOK;
    if (const std::function<void()> meanwhile = whileAsking) meanwhile();
    return reply;
  }
};

// The print of the chosen returns with its questions and prints recorded.
class RecordingRun : public ztrStatePrintRun {
 public:
  RecordingRun(ztfDocument* document, zflFormsPrintJob* job, bool filing, PrintLog* log)
      : ztrStatePrintRun(document, job, filing), m_log(log) {}

 protected:
  int Ask(const std::string& text, std::uint32_t, std::uint16_t, std::uint16_t, std::uint16_t button3) override {
    return m_log->Ask(text, button3);
  }
  zbsStatus PrintFormSet(ztfFormSetBase* formSet, std::uint32_t kind) override {
    const std::string name = formSet->GetName();
    m_log->printed.emplace_back(name, kind);
    if (const std::function<void(const std::string&)> meanwhile = m_log->whilePrinting) meanwhile(name);
    return 0;
  }

 private:
  PrintLog* m_log;
};

// The state-print screen with its questions and its print recorded.
class StatePrintScreen : public ztrStatePrintScreenCmd {
 public:
  StatePrintScreen(ztrScreenHost* owner, std::uint16_t id, PrintLog* log)
      : ztrStatePrintScreenCmd(owner, id), m_log(log) {}
  int Ask(const std::string& text, std::uint32_t, std::uint16_t, std::uint16_t, std::uint16_t button3) override {
    return m_log->Ask(text, button3);
  }

 protected:
  std::unique_ptr<ztrStatePrintRun> CreatePrintRun(ztfDocument* document, bool filing) override {
    return std::make_unique<RecordingRun>(document, GetPrintJob(), filing, m_log);
  }

 private:
  PrintLog* m_log;
};

class Factory : public ztrViewFactory {
 public:
  std::uint16_t MapStepScreenId(std::uint16_t id, ztrView*) override { return id; }
  ztrBaseComponent* CreateNavigationTarget(ztrView* view, std::uint16_t id) override {
    if (ztrView::ComponentKindOf(id) == ztrBaseComponent::kFilingStepHost) return new ztrFilingStepHost(view);
    return new ztrScreenHost(view);
  }
  ztrBaseComponent* CreateScreenComponent(ztrView*) override { return nullptr; }
  ztrBaseComponent* CreateScreenComponentB(ztrView*) override { return nullptr; }
  ztrBaseComponent* CreateScreenComponentC(ztrView*) override { return nullptr; }
  ztrBaseComponent* CreateReturnTarget(ztrView*, std::uint16_t) override { return nullptr; }
  ztrNavItem* CreateStepScreens(zbsStatus*, std::uint16_t id, ztrScreenHost* owner) override {
    if (id >= 10501 && id <= 10503) return new ztrPrintStartScreenCmd(owner, id);
    if (id == 10544) return new StatePrintScreen(owner, id, log);
    if (id == 10545) return new ztrStateFormsPrintScreenCmd(owner, id);
    if (id == 10511) return new ztrPrintResumeScreenCmd(owner, id);
    return new ztrPrintStepCmd(owner, id);
  }
  ztrStepTabControl* CreateTabControl(ztrView*) override { return nullptr; }
  PrintLog* log = nullptr;
};

// The filing return's form set.
class Site : public viewtest::ViewSite {
 public:
  Site() { formSetName = "TELEFILE"; }
};

class FilePrintTest : public navigationtest::NavigationTest, protected viewtest::ViewWindows {
 protected:
  static void SetUpTestSuite() { setenv("QT_QPA_PLATFORM", "offscreen", 1); }
  void SetUp() override {
    NavigationTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(Open(kLibrary));
    ASSERT_NO_FATAL_FAILURE(OpenScreenResources());
    productTexts.emplace(CALVARIN_PRODUCT_RES);
    zbsStatus status = 0;
    for (const char* name : {"ST1", "ST2", "ST3", "ST4"}) {
      ASSERT_NE(document->GetOrLoadFormSet(&status, name), nullptr) << name;
      ASSERT_EQ(status, 0);
    }
    factory.log = &printLog;
    job = new RecordingJob(document.get());
    ASSERT_EQ(document->GetTargets()->AddTarget(job), 0);
    entities.active = document.get();
    previousEntities = ztrSetEntityServices(&entities);
    previousFiling = ztrSetFilingServices(&filing);
  }
  void TearDown() override {
    CloseView(app);
    (void)ztrSetFilingServices(previousFiling);
    (void)ztrSetEntityServices(previousEntities);
    CloseScreenResources();
    productTexts.reset();
    NavigationTest::TearDown();
  }
  // The item of the screen shown in the view.
  template <class T>
  T* Show(std::uint16_t id) {
    if (view == nullptr) OpenView(app, nullptr, &factory, &site);
    EXPECT_EQ(view->ShowScreen(id), 0) << id;
    auto* host = dynamic_cast<ztrScreenHost*>(view->GetComponent());
    return host != nullptr ? dynamic_cast<T*>(host->GetItem()) : nullptr;
  }
  void Command(UINT id) { ::SendMessage(view->GetPaneWindow(), WM_COMMAND, id, 0); }
  bool Checked(ztrNavItem* item, UINT id) {
    return ::SendMessage(item->FindControl(id), BM_GETCHECK, 0, 0) == BST_CHECKED;
  }

  std::optional<testsupport::ProductTexts> productTexts;
  RecordingJob* job = nullptr;
  EntityServices entities;
  FilingServices filing;
  ztrEntityServices* previousEntities = nullptr;
  ztrFilingServices* previousFiling = nullptr;
  PrintLog printLog;
  Factory factory;
  Site site;
};

}  // namespace fileprinttest
