// The program's file commands with the application started headless on a
// form library: a return made new, filled, saved under a name the user
// types in the Save dialog, closed and opened again from the recent-file
// list; the save question across the commands; no close while a print
// runs; the kind of a new return; the questions the return's stored filing
// state brings; and the routing order of the named targets.
#include <gtest/gtest.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "calc/zCalcQueue.h"
#include "efile/filing/zcmEFileCmd.h"
#include "efile/filing/zefEntityStatus.h"
#include "efile/online/zefProgressDialog.h"
#include "efile/online/zefUpdateDialogs.h"
#include "efile/online/zkcBrowserTarget.h"
#include "formlib/zfdFormLibrary.h"
#include "formlib/zfdValueCell.h"
#include "formviews/zfmFormCommands.h"
#include "formviews/zweErrorSummary.h"
#include "foundation/clock.h"
#include "foundation/zbsId8.h"
#include "import/zimTransfer.h"
#include "interview/ztrEntities.h"
#include "interviewui/resources/ztrFilingServices.h"
#include "interviewui/steps/zkcUpdateDialogs.h"
#include "platform/afx/afxCmdTarget.h"
#include "platform/wingdi/wingdi.h"
#include "platform/winini/profile.h"
#include "platform/winres/winres.h"
#include "platform/winsvc/winsvc.h"
#include "platform/wintest/wtFixture.h"
#include "printing/device/zflPrintGuard.h"
#include "printing/jobs/zflFormsPrintJob.h"
#include "returnmodel/model/ztfEngine.h"
#include "returnmodel/model/ztfField.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/model/ztfTaxReturn.h"
#include "shell/app/ztpEngineOptions.h"
#include "shell/framework/status.h"
#include "shell/framework/zafMessageBox.h"
#include "shell/framework/zafResString.h"
#include "shell/product/ztpDocument.h"
#include "shell/product/ztpFileIO.h"
#include "shell/product/ztpOnline.h"
#include "shell/product/ztpProductTargets.h"
#include "shell/product/ztpReturnType.h"
#include "shell/product/ztpTaxApp.h"
#include "tests/shell/product/product_environment.h"
#include "tests/support/compiled_library.h"
#include "tests/support/golden.h"
#include "tests/support/tempdir.h"

namespace fs = std::filesystem;

namespace {

// A library of the given form sets (name, flags, message), each with a
// main form MAIN<n> named by block 7000 and name fields in block 4100.
std::string Library(const std::vector<std::tuple<std::string, std::string, std::string>>& sets) {
  std::string s = "file \"FED/CMD.FL1\"\n";
  int n = 0;
  for (const auto& [name, flags, message] : sets) {
    ++n;
    const std::string main = "MAIN" + std::to_string(n);
    s += "  group\n    formset " + name + "\n      number " + std::to_string(n) + "\n      message \"" + message +
         "\"\n      flags " + flags + "\n    end\n";
    s += "    block 7000 texts\n      \"" + main + "\"\n    end\n";
    s += "    block 4100 texts\n      \"\" \"\" \"\" \"\" \"\" \"\" \"FIRST\" \"LAST\"\n    end\n  end\n";
    s += "  group\n    form " + main + "\n      set " + name + " 1\n      number 1\n      title \"Main\"\n    end\n";
    s += "    block 1900 fields\n      field FIRST type 7\n      field LAST type 7\n      field AMT type 10\n    end\n"
         "  end\n";
  }
  return s + "end\n";
}

ztfForm* MainForm(zafDocument* document) {
  auto* tax = dynamic_cast<ztpDocument*>(document);
  return tax != nullptr ? ztfForm::AsForm(dynamic_cast<ztfFormBase*>(tax->GetMainForm())) : nullptr;
}

std::uint16_t FieldNumber(ztfForm* form, const char* name) {
  zbsStatus status = 0;
  return form->FindFieldNumber(zbsId8(name), &status);
}

void Store(ztfForm* form, const char* field, const char* text) {
  ASSERT_EQ(testsupport::StoreText(form, FieldNumber(form, field), 0, text), 0) << field;
}
void Store(ztfForm* form, const char* field, std::int32_t value) {
  ASSERT_EQ(testsupport::StoreNumber(form, FieldNumber(form, field), 0, value), 0) << field;
}

std::string Text(ztfForm* form, const char* field) {
  zbsStatus status = 0;
  EXPECT_EQ(form->Lock(), 0);
  ztfField* entry = form->FindField(&status, zbsId8(field), 0, false);
  zbsString text;
  if (entry != nullptr) {
    EXPECT_EQ(entry->FormatText(form, text, 1), 0);
  }
  EXPECT_EQ(form->Unlock(), 0);
  return text.GetText();
}

class FileCommandsTest : public wtWindowTest {
 protected:
  void SetUp() override {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    m_cwd = cwd;
    fs::create_directories(root / "program");
    fs::create_directories(root / "config" / "calvarin");
    fs::create_directories(root / "returns");
    fs::copy(CALVARIN_BUILD_DIR "/resources/product.res", root / "program" / "tprw98.dll");
    m_module = LoadResourceModule(CALVARIN_BUILD_DIR "/resources/program.res");
    ASSERT_NE(m_module, nullptr);
    afxSetResourceHandle(m_module);
    ASSERT_EQ(RegisterDefaultTextHeap(), 0);
  }
  void TearDown() override {
    if (app) {
      (void)app->ExitInstance();
      app.reset();
    }
    afxSetResourceHandle(nullptr);
    FreeResourceModule(m_module);
    ASSERT_EQ(chdir(m_cwd.c_str()), 0);
    wtWindowTest::TearDown();
  }
  // Starts the application on a copy of the library folder.
  void Start(const fs::path& library) {
    producttest::CopyLibrary(root, library);
    app = std::make_unique<ztpTaxApp>();
    const zbsStatus opened = producttest::OpenEnvironment(*app, root);
    ASSERT_TRUE(opened == 0 || opened == zcalc::kConfigWarning) << opened;
    ASSERT_EQ(ztpInstallHooks(*app), 0);
    app->LoadStdProfileSettings();
    files = dynamic_cast<ztpPendingAction*>(FindFileIO());
    ASSERT_NE(files, nullptr);
  }
  void StartOnCompiled(const std::string& source) {
    ASSERT_EQ(testsupport::CompileLibrary(source, root / "compiled", "cmd"), "");
    ASSERT_NO_FATAL_FAILURE(Start(root / "compiled"));
  }
  bool Command(UINT id) { return app->OnCmdMsg(id, CN_COMMAND, nullptr, nullptr); }
  zafDocument* Current() { return app->GetActiveDocument(); }
  // The Save dialog: the name it proposes is kept, the path is typed.
  void TypeInSaveDialog(const std::string& path, std::string* proposed) {
    responder.AnswerWith(wsSaveDialogLoopId, [path, proposed](HWND dialog) {
      char text[512] = {};
      GetDlgItemText(dialog, edt1, text, sizeof text);
      if (proposed != nullptr) *proposed = text;
      SetDlgItemText(dialog, edt1, path.c_str());
      SendMessage(dialog, WM_COMMAND, IDOK, 0);
    });
  }
  void TypeInOpenDialog(const std::string& path) {
    responder.AnswerWith(wsOpenDialogLoopId, [path](HWND dialog) {
      SetDlgItemText(dialog, edt1, path.c_str());
      SendMessage(dialog, WM_COMMAND, IDOK, 0);
    });
  }
  // Answers every message box from now on with the button of that result
  // (pressed by its text), keeping the boxes' texts.
  void AnswerBoxes(int button) {
    AnswerBoxesWith({button == IDYES ? "&Yes" : button == IDNO ? "&No" : button == IDCANCEL ? "&Cancel" : "&OK"});
  }
  // Answers every message box from now on with the first of the buttons
  // (by their texts) that it has.
  void AnswerBoxesWith(std::vector<std::string> press) {
    m_press = std::move(press);
    if (m_answering) return;
    m_answering = true;
    responder.AnswerWith(kMessageBoxTemplate, [this](HWND box) {
      char text[1024] = {};
      GetDlgItemText(box, kMessageBoxText, text, sizeof text);
      boxes.push_back(text);
      for (const std::string& caption : m_press) {
        for (int id = kMessageBoxFirstButton; id < kMessageBoxFirstButton + 4; ++id) {
          char label[64] = {};
          HWND pressed = GetDlgItem(box, id);
          if (pressed != nullptr && GetWindowText(pressed, label, sizeof label) > 0 && std::string(label) == caption) {
            PostMessage(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(pressed));
            return;
          }
        }
      }
      ADD_FAILURE() << "no button " << ::testing::PrintToString(m_press) << " in " << text;
    });
  }
  // The whole round trip: New without a dialog, values, Save As with the
  // proposed name, Close, and the recent-file entry brings it back.
  void RoundTrip(const char* firstField, const char* lastField, const char* amountField) {
    ASSERT_TRUE(Command(kCmdNewReturn));
    zafDocument* made = Current();
    ASSERT_NE(made, nullptr) << "New made no return";
    EXPECT_EQ(responder.Log().size(), 0u) << "New needed no dialog";
    ztfForm* main = MainForm(made);
    ASSERT_NE(main, nullptr);
    ASSERT_NO_FATAL_FAILURE(Store(main, firstField, "John"));
    ASSERT_NO_FATAL_FAILURE(Store(main, lastField, "Smith"));
    ASSERT_NO_FATAL_FAILURE(Store(main, amountField, 52000));
    EXPECT_TRUE(made->IsModified());

    const std::string path = root / "returns" / "smith.tax";
    std::string proposed;
    TypeInSaveDialog(path, &proposed);
    ASSERT_TRUE(Command(kCmdSaveReturnAs));
    EXPECT_EQ(proposed, "1998 Smith J Tax Return.tax");
    EXPECT_EQ(made->GetPathName(), path);
    EXPECT_FALSE(made->IsModified());
    EXPECT_TRUE(fs::exists(path));
    EXPECT_EQ(GetPrivateProfileStringValue("DOCUMENT", "DataSave"), path);

    ASSERT_TRUE(Command(kCmdCloseReturn));
    EXPECT_EQ(Current(), nullptr);
    ASSERT_EQ(app->GetRecentFiles().front(), path);
    ASSERT_TRUE(Command(kCmdRecentFirst));
    zafDocument* reopened = Current();
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->GetPathName(), path);
    ztfForm* again = MainForm(reopened);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Text(again, firstField), "John");
    EXPECT_EQ(Text(again, lastField), "Smith");
    EXPECT_EQ(Text(again, amountField), Text(main == again ? main : again, amountField));
    EXPECT_NE(Text(again, amountField).find("52"), std::string::npos) << Text(again, amountField);
    EXPECT_FALSE(reopened->IsModified());
    EXPECT_TRUE(boxes.empty()) << boxes.front();
  }
  std::string GetPrivateProfileStringValue(const char* section, const char* key) {
    return app->GetProfileString(section, key, "");
  }

  testsupport::TempDir temp;
  fs::path root{temp.path()};
  testsupport::ScopedEnv config{"XDG_CONFIG_HOME", (root / "config").c_str()};
  std::unique_ptr<ztpTaxApp> app;
  ztpPendingAction* files = nullptr;
  std::vector<std::string> boxes;

 private:
  std::string m_cwd;
  HINSTANCE m_module = nullptr;
  std::vector<std::string> m_press;
  bool m_answering = false;
};

TEST_F(FileCommandsTest, AReturnIsMadeSavedClosedAndReopenedThroughTheCommands) {
  ASSERT_NO_FATAL_FAILURE(StartOnCompiled(Library({{"FED", "0x10000", "Federal"}, {"ST", "0x20000", "State"}})));
  AnswerBoxes(IDOK);
  RoundTrip("FIRST", "LAST", "AMT");
}

TEST_F(FileCommandsTest, TheDefaultLibrarysReturnGoesThroughTheCommands) {
  ASSERT_NO_FATAL_FAILURE(Start(DEFAULT_LIBRARY));
  AnswerBoxes(IDOK);
  RoundTrip("FNAME", "LNAME", "L20A");
}

// The filing state the return keeps reaches the program's questions: a
// return filed and not yet acknowledged, whose status was last read more
// than 12 hours ago, shows the filing reminder when it is closed and,
// opened again, the start-up question about its status (not at exactly 12
// hours); a filing not confirmed makes the print for filing offer Check
// Status, which prints nothing.
TEST_F(FileCommandsTest, TheStoredFilingStateReachesTheCloseReminderTheStartupQuestionAndThePrintWarning) {
  zbsClockOverride clock{zbsMakeClockReading(2026, 12, 16, 22, 5, 0)};
  testsupport::TempDir printed;
  wsSetPrintDirectory(printed.path());
  struct ResetServices {
    ~ResetServices() { wsResetServices(); }
  } resetServices;
  ASSERT_NO_FATAL_FAILURE(Start(DEFAULT_LIBRARY));
  AnswerBoxesWith({"Check Status", "&No", "&OK"});
  ASSERT_TRUE(Command(kCmdNewReturn));
  auto* made = dynamic_cast<ztfDocument*>(Current());
  ASSERT_NE(made, nullptr);
  ASSERT_EQ(SetEFileFormSetState(made->GetTaxReturn(), "FED", zcmEFile::kStateFiled), 0);
  zefEntityStatus* status = FindEFileStatus(made->GetTaxReturn());
  ASSERT_NE(status, nullptr);
  status->SetTimeStamp(zefNow() - zcmEFile::kStaleSeconds - 1);
  const std::string path = root / "returns" / "filed.tax";
  TypeInSaveDialog(path, nullptr);
  ASSERT_TRUE(Command(kCmdSaveReturnAs));
  ASSERT_TRUE(fs::exists(path));

  boxes.clear();
  ASSERT_TRUE(Command(kCmdCloseReturn));
  EXPECT_EQ(Current(), nullptr);
  ASSERT_EQ(boxes.size(), 1u) << ::testing::PrintToString(boxes);
  EXPECT_EQ(boxes[0].rfind("Don't forget -- you're not done yet!", 0), 0u) << boxes[0];

  boxes.clear();
  ASSERT_TRUE(Command(kCmdRecentFirst));
  auto* opened = dynamic_cast<ztfDocument*>(Current());
  ASSERT_NE(opened, nullptr);
  boxes.clear();  // what the opening showed is not this test's
  ASSERT_TRUE(Command(zcmEFile::kStartupStatusCheck));
  ASSERT_EQ(boxes.size(), 1u) << ::testing::PrintToString(boxes);
  EXPECT_EQ(boxes[0].rfind("Your return was filed electronically more than 12 hours ago", 0), 0u) << boxes[0];
  status = FindEFileStatus(opened->GetTaxReturn());
  ASSERT_NE(status, nullptr);
  status->SetTimeStamp(zefNow() - zcmEFile::kStaleSeconds);
  boxes.clear();
  ASSERT_TRUE(Command(zcmEFile::kStartupStatusCheck));
  EXPECT_TRUE(boxes.empty()) << boxes.front();

  ASSERT_EQ(SetEFileFormSetState(opened->GetTaxReturn(), "FED", zcmEFile::kStatePending), 0);
  auto* job = dynamic_cast<zflFormsPrintJob*>(opened->GetTargets()->FindTarget(zflFormsPrintJob::kName));
  ASSERT_NE(job, nullptr);
  boxes.clear();
  zbsStatus printStatus = 0;
  std::uint16_t done = 0;
  job->PrintReturnForFiling(&printStatus, &done);
  EXPECT_EQ(done, 0);
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back().rfind("Remember, due to unexpected Internet transmission problems", 0), 0u) << boxes.back();
  EXPECT_TRUE(fs::is_empty(printed.path()));
}

// A new return the user has not touched is not a change: its first
// calculation in idle time fills the calculated lines, and closing it asks
// nothing. The first value the user enters makes it one to save.
TEST_F(FileCommandsTest, ANewReturnLeftUntouchedClosesWithoutTheSaveQuestion) {
  ASSERT_NO_FATAL_FAILURE(Start(DEFAULT_LIBRARY));
  AnswerBoxes(IDNO);
  for (const bool typed : {false, true}) {
    SCOPED_TRACE(typed ? "a value entered" : "untouched");
    ASSERT_TRUE(Command(kCmdNewReturn));
    zafDocument* made = Current();
    ASSERT_NE(made, nullptr);
    if (typed) {
      ASSERT_NO_FATAL_FAILURE(Store(MainForm(made), "L11", 41000));
    }
    app->EnableIdleAfterStartup();
    for (int n = 0; app->OnIdle(n) && n < 100000; ++n) {
    }
    ASSERT_EQ(app->GetCalcQueue()->CountPending(nullptr), 0u);
    if (typed) {
      EXPECT_NE(Text(MainForm(made), "L22").find("41"), std::string::npos) << Text(MainForm(made), "L22");
    }
    EXPECT_EQ(made->IsModified(), typed);
    boxes.clear();
    ASSERT_TRUE(Command(kCmdCloseReturn));
    EXPECT_EQ(Current(), nullptr);
    EXPECT_EQ(boxes.size(), typed ? 1u : 0u) << ::testing::PrintToString(boxes);
  }
}

// A saved return opened again is recalculated in idle time, and that is no
// change of the user's: Close and Open ask nothing, whether the file was
// written fully calculated or with calculations still pending (which the
// file keeps until a save, so that every opening works them out again).
TEST_F(FileCommandsTest, AReturnOpenedAndRecalculatedIsNotModified) {
  ASSERT_NO_FATAL_FAILURE(Start(DEFAULT_LIBRARY));
  AnswerBoxes(IDNO);
  const std::string calculated = root / "returns" / "calculated.tax";
  const std::string pending = root / "returns" / "pending.tax";
  {
    ASSERT_TRUE(Command(kCmdNewReturn));
    zafDocument* made = Current();
    Store(MainForm(made), "FNAME", "Ann");
    Store(MainForm(made), "L11", 41000);
    zbsStatus status = 0;
    made->SetPathName(calculated.c_str());
    ASSERT_TRUE(files->Save(&status, made));
    ASSERT_EQ(status, 0);
    // The same return written straight away, its calculations not done.
    Store(MainForm(made), "L11", 42000);
    auto* tax = dynamic_cast<ztpDocument*>(made);
    ASSERT_NE(tax, nullptr);
    ASSERT_NE(app->GetCalcQueue()->CountPending(nullptr), 0u);
    ASSERT_EQ(tax->GetTaxReturn()->SaveToFile(pending.c_str(), nullptr, 0, 0), 0);
    made->SetModified(false);
    ASSERT_TRUE(Command(kCmdCloseReturn));
    ASSERT_EQ(Current(), nullptr);
  }
  app->EnableIdleAfterStartup();
  // The Open dialog's answers, one a command, in order.
  TypeInOpenDialog(calculated);
  TypeInOpenDialog(pending);
  for (const auto& [path, line22] : {std::pair{calculated, "41,000"}, std::pair{pending, "42,000"}}) {
    SCOPED_TRACE(path);
    boxes.clear();
    ASSERT_TRUE(Command(kCmdOpenReturn));
    zafDocument* opened = Current();
    ASSERT_NE(opened, nullptr);
    ASSERT_EQ(opened->GetPathName(), path);
    EXPECT_FALSE(opened->IsModified()) << "just opened";
    for (int n = 0; app->OnIdle(n) && n < 100000; ++n) {
    }
    ASSERT_EQ(app->GetCalcQueue()->CountPending(nullptr), 0u);
    EXPECT_EQ(Text(MainForm(opened), "L22"), line22) << "the figures are worked out";
    EXPECT_FALSE(opened->IsModified()) << "recalculated";
    ASSERT_TRUE(Command(kCmdCloseReturn));
    EXPECT_EQ(Current(), nullptr);
    EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
  }
}

// The save question before New, Open and Close: Yes saves and goes on, No
// goes on without saving, Cancel leaves everything as it was and shows no
// message.
TEST_F(FileCommandsTest, TheSaveQuestionGatesNewOpenAndClose) {
  ASSERT_NO_FATAL_FAILURE(StartOnCompiled(Library({{"FED", "0x10000", "Federal"}})));
  const std::string path = root / "returns" / "a.tax";
  const std::string other = root / "returns" / "b.tax";
  {
    ASSERT_TRUE(Command(kCmdNewReturn));
    Store(MainForm(Current()), "AMT", 1);
    zbsStatus status = 0;
    Current()->SetPathName(other.c_str());
    ASSERT_TRUE(files->Save(&status, Current()));
    ASSERT_TRUE(Command(kCmdCloseReturn));
  }
  const struct {
    UINT command;
    int answer;
    bool saved;
    bool goesOn;
  } table[] = {
      {kCmdNewReturn, IDYES, true, true},    {kCmdNewReturn, IDNO, false, true},    {kCmdNewReturn, IDCANCEL, false, false},
      {kCmdOpenReturn, IDYES, true, true},   {kCmdOpenReturn, IDNO, false, true},   {kCmdOpenReturn, IDCANCEL, false, false},
      {kCmdCloseReturn, IDYES, true, true},  {kCmdCloseReturn, IDNO, false, true},  {kCmdCloseReturn, IDCANCEL, false, false},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(std::to_string(row.command) + " answered " + std::to_string(row.answer));
    // A saved return, then changed.
    if (Current() == nullptr) {
      ASSERT_TRUE(Command(kCmdNewReturn));
    }
    zafDocument* before = Current();
    Store(MainForm(before), "AMT", 100);
    zbsStatus status = 0;
    before->SetPathName(path.c_str());
    ASSERT_TRUE(files->Save(&status, before));
    Store(MainForm(before), "AMT", 200);
    ASSERT_TRUE(before->IsModified());

    boxes.clear();
    AnswerBoxes(row.answer);
    if (row.command == kCmdOpenReturn) TypeInOpenDialog(other);
    ASSERT_TRUE(Command(row.command));
    ASSERT_EQ(boxes.size(), 1u) << "one question, no other message: " << ::testing::PrintToString(boxes);
    EXPECT_NE(boxes[0].find("Do you want to save this file?"), std::string::npos);
    if (row.goesOn) {
      EXPECT_NE(Current(), before);
    } else {
      ASSERT_EQ(Current(), before) << ::testing::PrintToString(responder.Log());
      EXPECT_TRUE(before->IsModified());
    }
    // What the file holds: 200 when saved, else still 100.
    ztfEngine* engine = app->GetReturnModel();
    zbsStatus st = 0;
    zbsInFileStream in(&st, path.c_str(), zbsStream::kBinary | zbsStream::kInput);
    ztpTaxDocument check(&st, path.c_str(), &in);
    ASSERT_EQ(st, 0);
    EXPECT_EQ(Text(MainForm(&check), "AMT").find(row.saved ? "200" : "100"), 0u)
        << Text(MainForm(&check), "AMT") << ::testing::PrintToString(responder.Log());
    (void)engine;
  }
}

// While a print runs the return stays open: Close, New and an asked close
// of the document are refused with one message each, and nothing is asked
// about saving.
TEST_F(FileCommandsTest, AReturnStaysOpenWhileAPrintRuns) {
  ASSERT_NO_FATAL_FAILURE(StartOnCompiled(Library({{"FED", "0x10000", "Federal"}})));
  ASSERT_TRUE(Command(kCmdNewReturn));
  zafDocument* document = Current();
  ASSERT_NE(document, nullptr);
  Store(MainForm(document), "AMT", 5);
  AnswerBoxes(IDOK);
  {
    zflPrintingGuard printing;
    for (UINT command : {kCmdCloseReturn, kCmdNewReturn}) {
      SCOPED_TRACE(command);
      boxes.clear();
      ASSERT_TRUE(Command(command));
      EXPECT_EQ(Current(), document);
      ASSERT_EQ(boxes.size(), 1u) << ::testing::PrintToString(boxes);
      EXPECT_NE(boxes[0].find("You cannot close your return until your current print job is complete."),
                std::string::npos)
          << boxes[0];
    }
    boxes.clear();
    EXPECT_EQ(document->CloseDocument(true), zbs::kCancelled);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(document->IsModified());
  }
  boxes.clear();
  AnswerBoxes(IDNO);
  ASSERT_TRUE(Command(kCmdCloseReturn));
  EXPECT_EQ(Current(), nullptr) << "the print over, the return closes";
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("Do you want to save this file?"), std::string::npos);
}

// Save and reopen: the return is saved and opened again by its full path,
// whatever the current directory has become meanwhile.
TEST_F(FileCommandsTest, SaveAndReopenOpensTheFullPath) {
  ASSERT_NO_FATAL_FAILURE(StartOnCompiled(Library({{"FED", "0x10000", "Federal"}})));
  ASSERT_TRUE(Command(kCmdNewReturn));
  const std::string path = root / "returns" / "c.tax";
  Current()->SetPathName(path.c_str());
  Store(MainForm(Current()), "AMT", 300);
  zafDocument* before = Current();
  ASSERT_EQ(chdir((root / "config").c_str()), 0);
  AnswerBoxes(IDOK);
  ASSERT_TRUE(Command(kCmdSaveAndReopen));
  EXPECT_TRUE(boxes.empty()) << boxes.front();
  ASSERT_NE(Current(), nullptr);
  EXPECT_NE(Current(), before);
  EXPECT_EQ(Current()->GetPathName(), path);
  EXPECT_EQ(Text(MainForm(Current()), "AMT").find("300"), 0u);
}

// The kind of a new return: one federal definition is taken without a
// dialog, two are listed by message name for the user, and a definition
// with flag bit 11 is never listed; Cancel makes nothing.
TEST_F(FileCommandsTest, TheKindOfANewReturnIsAskedOnlyWhenThereIsAChoice) {
  wgInstallWindowDCs();
  wxRegisterControls();
  ASSERT_NO_FATAL_FAILURE(StartOnCompiled(Library({{"FED", "0x10000", "Federal"},
                                                  {"BUS", "0x10000", "Business"},
                                                  {"HIDDEN", "0x10800", "Aaa hidden"},
                                                  {"ST", "0x20000", "State"}})));
  const zfdFormLibrary* library = app->GetReturnModel()->GetFormLibrary();
  const std::vector<zfdFormDefSet*> listed = ListReturnTypes(library);
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_STREQ(listed[0]->GetName(), "BUS");  // "Business" before "Federal"
  EXPECT_STREQ(listed[1]->GetName(), "FED");

  std::vector<std::string> lines;
  bool cancel = false;
  responder.AnswerWith(ztpReturnTypeDialog::kTemplate, [&](HWND dialog) {
    if (cancel) {
      SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
      return;
    }
    HWND list = GetDlgItem(dialog, ztpReturnTypeDialog::kList);
    const int count = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      char text[128] = {};
      SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      lines.push_back(text);
    }
    SendMessage(list, LB_SETCURSEL, 1, 0);
    ShowWindow(dialog, SW_SHOW);
    HBITMAP picture = wxCaptureWindow(dialog);
    testsupport::ExpectGolden(picture, std::string(CALVARIN_TEST_DATA) + "/shell/return_type_dialog.pgm");
    DeleteObject(picture);
    SendMessage(dialog, WM_COMMAND, IDOK, 0);
  });
  ASSERT_TRUE(Command(kCmdNewReturn));
  EXPECT_EQ(lines, (std::vector<std::string>{"Business", "Federal"}));
  ASSERT_NE(Current(), nullptr);
  EXPECT_STREQ(dynamic_cast<ztpDocument*>(Current())->GetFormSet()->GetName(), "FED");

  zafDocument* before = Current();
  cancel = true;
  AnswerBoxes(IDNO);
  ASSERT_TRUE(Command(kCmdNewReturn));
  EXPECT_TRUE(boxes.empty()) << "no question for an unchanged new return, no message for Cancel: "
                             << ::testing::PrintToString(boxes);
  EXPECT_EQ(Current(), before);
}

TEST_F(FileCommandsTest, OneFederalDefinitionIsChosenWithoutADialog) {
  ASSERT_NO_FATAL_FAILURE(StartOnCompiled(Library({{"FED", "0x10000", "Federal"}, {"ST", "0x20000", "State"}})));
  zfdFormDefSet* chosen = SelectReturnType(app->GetReturnModel()->GetFormLibrary(), nullptr);
  ASSERT_NE(chosen, nullptr);
  EXPECT_STREQ(chosen->GetName(), "FED");
  EXPECT_TRUE(responder.Log().empty());
}

// The application offers a command to "ztfFileIO" before any target
// registered after it; a return document offers it to its first target
// before the later ones and before its own commands.
// Whether a target's update handler leaves the command enabled (-1: no
// handler ran).
int Enabled(afxCmdTarget* target, UINT id) {
  struct Probe : afxCmdUI {
    void Enable(bool on) override { enabled = on ? 1 : 0; }
    void SetText(const char*) override {}
    int enabled = -1;
  } probe;
  probe.m_nID = id;
  (void)probe.DoUpdate(target, false);
  return probe.enabled;
}

TEST_F(FileCommandsTest, WhileTheInterviewShowsTheFormCommandsStepAside) {
  ASSERT_NO_FATAL_FAILURE(StartOnCompiled(Library({{"FED", "0x10021", "Federal"}})));
  AnswerBoxes(IDOK);
  ASSERT_TRUE(Command(kCmdNewReturn));
  auto* document = dynamic_cast<ztfDocument*>(Current());
  ASSERT_NE(document, nullptr);
  zafTargetList* targets = document->GetTargets();
  auto* review = dynamic_cast<ztpReviewCmd*>(targets->FindTarget("zrvCmd"));
  ASSERT_NE(review, nullptr);
  struct Want {
    const char* target;
    UINT id;
    int forms;      // enabled with the forms method (-2: as the form windows have it)
    int interview;  // and while the interview shows
  };
  const Want wants[] = {
      {"zfmRemoveForm", kZfmCmdRemoveForm, -2, 0},
      {"znvErrorSummary", kZweCmdErrorSummary, 1, 0},
      {"zrvCmd", ztfDocCmd::kFinalReview, 1, 1},
      {"zfmSmartWorksheets", ztfDocCmd::kSmartWorksheets, 1, 0},
  };
  ASSERT_EQ(SetInterviewModeValue(0, document), 0);
  EXPECT_FALSE(ztpIsInterviewShowing(document));
  for (const Want& w : wants) {
    if (w.forms != -2) {
      EXPECT_EQ(Enabled(targets->FindTarget(w.target), w.id), w.forms) << w.target;
    }
  }
  ASSERT_EQ(SetInterviewModeValue(1, document), 0);
  EXPECT_TRUE(ztpIsInterviewShowing(document));
  for (const Want& w : wants) EXPECT_EQ(Enabled(targets->FindTarget(w.target), w.id), w.interview) << w.target;
  EXPECT_TRUE(review->CanReview());
  EXPECT_FALSE(dynamic_cast<ztpRemoveForm*>(targets->FindTarget("zfmRemoveForm"))->MayRemove());
}

// The online client of the offers request: the connection is up, the
// download writes the page it is asked for and the browser opens anything.
class FakeOnline : public ztpOnlineClient {
 public:
  class Connection : public ztpOnlineConnection {
   public:
    explicit Connection(FakeOnline* owner) : m_owner(owner) {}
    bool IsConnected() override { return true; }
    zbsStatus Connect() override { return 0; }
    bool IsCancelled() override { return false; }
    zbsStatus Download(const std::string& address, const std::string& folder, std::string* path) override {
      m_owner->addresses.push_back(address);
      // The progress window is up while the page comes; a cancel there
      // shows in its line.
      m_owner->progress = GetActiveWindow();
      char text[128] = {};
      GetDlgItemText(m_owner->progress, zefProgressDialog::kStatus, text, sizeof text);
      m_owner->progressText = text;
      if (m_owner->cancelInDownload) SendMessage(m_owner->progress, WM_COMMAND, IDCANCEL, 0);
      *path = folder + "/download.tmp";
      std::ofstream(*path) << "<html>offers</html>";
      return 0;
    }
    int OpenInBrowser(const std::string& address) override {
      m_owner->opened.push_back(address);
      return 42;
    }

   private:
    FakeOnline* m_owner;
  };
  bool IsInstalled() override { return true; }
  zbsStatus OpenConnection(std::unique_ptr<ztpOnlineConnection>* connection) override {
    *connection = std::make_unique<Connection>(this);
    return 0;
  }
  bool FindUpdate(const std::string&, const std::string&) override { return false; }
  int RunUpdateDialog() override { return IDCANCEL; }
  void StartInstaller(const std::string&, const std::function<void()>&) override {}
  std::unique_ptr<zafDialog> CreateSupportDialog(const std::string& address, int number,
                                                 std::uint16_t messageId) override {
    supportValues = address + "|" + std::to_string(number) + "|" + std::to_string(messageId);
    return std::make_unique<zafDialog>(24209);
  }
  std::string supportValues;
  std::vector<std::string> addresses;
  std::vector<std::string> opened;
  HWND progress = nullptr;
  std::string progressText;
  bool cancelInDownload = false;
};

TEST_F(FileCommandsTest, SpecialOffersSendTheKeyFormsValuesEncodedAndNoIdentifyingNumber) {
  const std::string source =
      "file \"FED/CMD.FL1\"\n"
      "  group\n    formset FED\n      number 1\n      message \"Federal\"\n      flags 0x10000\n    end\n"
      "    block 7000 texts\n      \"MAIN1\"\n    end\n"
      "    block 4100 texts\n      \"\" \"\" \"\" \"\" \"\" \"\" \"FIRST\" \"LAST\"\n    end\n"
      "    block 4150 texts\n      \"\" \"MAIN1\"\n    end\n  end\n"
      "  group\n    form MAIN1\n      set FED 1\n      number 1\n      title \"Main\"\n    end\n"
      "    block 1900 fields\n      field FIRST type 7\n      field LAST type 7\n      field SSN type 8\n"
      "      field AMT type 10\n    end\n  end\nend\n";
  ASSERT_NO_FATAL_FAILURE(StartOnCompiled(source));
  AnswerBoxes(IDOK);
  ASSERT_TRUE(Command(kCmdNewReturn));
  auto* document = dynamic_cast<ztfDocument*>(Current());
  ASSERT_NE(document, nullptr);
  ztfForm* main = MainForm(document);
  ASSERT_NE(main, nullptr);
  ASSERT_NO_FATAL_FAILURE(Store(main, "FIRST", "Smith & Co #1"));
  {
    // An identifying number is a value of its own type.
    zfdValueCell* cell = AllocValueCell();
    ASSERT_NE(cell, nullptr);
    cell->Zero();
    ASSERT_EQ(cell->SetText(zfd::kTypeSsn, "123456789", 0, zfd::kDefaultHeap), 0);
    ASSERT_EQ(main->StoreValue(FieldNumber(main, "SSN"), 0, cell, 0, nullptr, 0, 0xFFFF, 0xFF), 0);
  }
  ASSERT_NO_FATAL_FAILURE(Store(main, "AMT", 52000));
  fs::create_directories(root / "data");
  wsSetDataDirectory((root / "data").string());

  zbsStatus status = 0;
  EXPECT_EQ(GetSpecialOffers(document, ztpOffers::kEditionCode, &status), 0);  // no online client
  EXPECT_EQ(status, zaf::kNotBuilt);
  zafNamedTarget* browser = document->GetTargets()->FindTarget(ztpBrowserTarget::kName);
  ASSERT_NE(browser, nullptr);
  EXPECT_EQ(Enabled(browser, ztpBrowserTarget::kCmdSpecialOffers), 0);

  auto* support = dynamic_cast<ztpBrowserTarget*>(browser);
  ASSERT_NE(support, nullptr);
  EXPECT_EQ(support->CreateOnlineDialog(), nullptr);  // the online services' own dialog

  FakeOnline online;
  ztpOnlineClient* previous = ztpSetOnlineClient(&online);
  EXPECT_EQ(Enabled(browser, ztpBrowserTarget::kCmdSpecialOffers), 1);
  // The dialog factory hands the client the values of the registration:
  // the home page (no [OnLine] Calvarin in the INI), 14 and 11457.
  EXPECT_NE(support->CreateOnlineDialog(), nullptr);
  EXPECT_EQ(online.supportValues, "https://www.calvarin.example/|14|11457");
  status = 0;
  EXPECT_EQ(GetSpecialOffers(document, ztpOffers::kEditionCode, &status), 42);
  EXPECT_EQ(status, 0);
  ASSERT_EQ(online.addresses.size(), 1u);
  const std::string& address = online.addresses[0];
  EXPECT_EQ(address.rfind("https://", 0), 0u) << address;
  EXPECT_NE(address.find("/adsv/CVAdSrv.asp?profile=AC%3DCLVRSOVREL%26FS%3DFED%26FIRST%3DSmith%2520%2526%2520Co%2520%25231"),
            std::string::npos)
      << address;
  EXPECT_NE(address.find("%26AMT%3D52000"), std::string::npos) << address;
  EXPECT_EQ(address.find("SSN"), std::string::npos) << address;
  EXPECT_EQ(address.find("6789"), std::string::npos) << address;
  const std::string page = (root / "data" / "Opportun.htm").string();
  EXPECT_EQ(online.opened, std::vector<std::string>{"file://" + page});
  EXPECT_TRUE(fs::exists(page));
  EXPECT_FALSE(fs::exists(root / "data" / "download.tmp"));
  EXPECT_EQ(online.progressText, "Getting Special Offers...");
  EXPECT_FALSE(IsWindow(online.progress));  // gone before the browser opens

  // Cancel in the progress window: the page is not opened.
  online.cancelInDownload = true;
  EXPECT_EQ(GetSpecialOffers(document, ztpOffers::kEditionCode, &status), 0);
  EXPECT_EQ(online.opened.size(), 1u);
  EXPECT_FALSE(IsWindow(online.progress));
  (void)ztpSetOnlineClient(previous);
  wsSetDataDirectory("");
}

// Dod-arudu Ridovud (11402) on a changed return asks to save it first:
// Cancel ends the command there; No goes on to the update check with the
// return still changed; Yes saves it (through the Save dialog of an
// untitled return) and then checks.
TEST_F(FileCommandsTest, DodAruduRidovudAsksToSaveAChangedReturnFirst) {
  ASSERT_NO_FATAL_FAILURE(Start(DEFAULT_LIBRARY));
  fs::create_directories(root / "upd");
  ASSERT_TRUE(WritePrivateProfileString("UninstallInfo", "UpdateDir", (root / "upd").c_str(), app->GetIniPath().c_str()));
  AnswerBoxes(IDOK);
  ASSERT_TRUE(Command(kCmdNewReturn));
  auto* document = dynamic_cast<ztfDocument*>(Current());
  ASSERT_NE(document, nullptr);
  ztfForm* main = MainForm(document);
  ASSERT_NE(main, nullptr);
  ASSERT_NO_FATAL_FAILURE(Store(main, "LNAME", "Smith"));
  int checks = 0;
  responder.AnswerWith(zefUpdateUi::kCheckTemplate, [&](HWND dialog) {
    ++checks;
    SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  const std::string saved = (root / "returns" / "smith.tax").string();
  TypeInSaveDialog(saved, nullptr);
  const struct {
    const char* press;
    int checks;
    bool modified;
  } cases[] = {{"&Cancel", 0, true}, {"&No", 1, true}, {"&Yes", 2, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.press);
    AnswerBoxesWith({c.press});
    boxes.clear();
    ASSERT_TRUE(document->OnCmdMsg(zkcBrowserTarget::kCmdOneClickUpdates, CN_COMMAND, nullptr, nullptr));
    ASSERT_EQ(boxes.size(), 1u);  // the save question alone
    EXPECT_EQ(checks, c.checks);
    EXPECT_EQ(document->IsModified(), c.modified);
  }
  EXPECT_TRUE(fs::exists(saved));
}

// The update that waits in the update folder, offered at start-up (24611)
// in the update dialog (24601): Skip leaves everything as it was; Update
// asks the save question of the changed return first (Cancel installs
// nothing and keeps the return changed) and hands the catalog to the
// installer, whose last step before the exit leaves the return unchanged,
// so that nothing asks again.
class WaitingUpdate : public FakeOnline {
 public:
  bool FindUpdate(const std::string& catalog, const std::string&) override {
    found = catalog;
    return true;
  }
  int RunUpdateDialog() override { return ztpOnlineClient::RunUpdateDialog(); }
  void StartInstaller(const std::string& catalog, const std::function<void()>& beforeExit) override {
    installed.push_back(catalog);
    if (beforeExit) beforeExit();
  }
  std::string found;
  std::vector<std::string> installed;
};

TEST_F(FileCommandsTest, AWaitingUpdateIsOfferedAndInstalledAfterTheSaveQuestion) {
  ASSERT_NO_FATAL_FAILURE(Start(DEFAULT_LIBRARY));
  fs::create_directories(root / "upd");
  ASSERT_TRUE(WritePrivateProfileString("UninstallInfo", "UpdateDir", (root / "upd").c_str(), app->GetIniPath().c_str()));
  AnswerBoxes(IDOK);
  ASSERT_TRUE(Command(kCmdNewReturn));
  auto* document = dynamic_cast<ztfDocument*>(Current());
  ASSERT_NE(document, nullptr);
  ztfForm* main = MainForm(document);
  ASSERT_NE(main, nullptr);
  ASSERT_NO_FATAL_FAILURE(Store(main, "LNAME", "Smith"));
  WaitingUpdate online;
  ztpOnlineClient* previous = ztpSetOnlineClient(&online);
  int offered = 0;
  UINT answer = IDCANCEL;
  responder.AnswerWith(zkcUpdateAvailableDialog::kTemplate, [&](HWND dialog) {
    ++offered;
    SendMessage(dialog, WM_COMMAND, answer, 0);
  });
  auto offer = [&] {
    boxes.clear();
    return document->OnCmdMsg(ztpBrowserTarget::kCmdUpdateAvailable, CN_COMMAND, nullptr, nullptr);
  };
  // Skip: no question, nothing installed.
  ASSERT_TRUE(offer());
  EXPECT_EQ(offered, 1);
  EXPECT_EQ(online.found, (root / "upd" / "Updates.dat").string());
  EXPECT_TRUE(boxes.empty());
  EXPECT_TRUE(online.installed.empty());
  // Update, then Cancel at the save question: the return stays, changed.
  answer = IDOK;
  AnswerBoxesWith({"&Cancel"});
  ASSERT_TRUE(offer());
  EXPECT_EQ(offered, 2);
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(online.installed.empty());
  EXPECT_EQ(Current(), document);
  EXPECT_TRUE(document->IsModified());
  // Update, then No: nothing is saved, the installer runs, and the return
  // is no longer marked changed before the exit.
  AnswerBoxesWith({"&No"});
  ASSERT_TRUE(offer());
  EXPECT_EQ(offered, 3);
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_EQ(online.installed, std::vector<std::string>{online.found});
  EXPECT_FALSE(document->IsModified());
  (void)ztpSetOnlineClient(previous);
}

TEST_F(FileCommandsTest, TargetsAreOfferedCommandsInRegistrationOrder) {
  ASSERT_NO_FATAL_FAILURE(StartOnCompiled(Library({{"FED", "0x10000", "Federal"}})));
  std::vector<std::string> heard;
  class Hearing : public zafNamedTarget {
   public:
    Hearing(const char* name, std::vector<std::string>* heard) : zafNamedTarget(name), m_heard(heard) {}
    bool OnCmdMsg(UINT id, int code, void*, void* info) override {
      if (code != CN_COMMAND || info != nullptr || (id != kCmdNewReturn && id != kCmdSaveAndExit)) return false;
      m_heard->push_back(GetName());
      return true;
    }

   private:
    std::vector<std::string>* m_heard;
  };
  auto* names = app->GetTargetList();
  EXPECT_EQ(static_cast<zafNamedTarget*>(names->GetAt(0))->GetName(), "ztfFileIO");
  EXPECT_NE(names->FindTarget("ztpInitMsgMgr"), nullptr);
  ASSERT_EQ(names->AddTarget(new Hearing("late", &heard)), 0);
  ASSERT_TRUE(Command(kCmdNewReturn));
  EXPECT_TRUE(heard.empty());
  ASSERT_NE(Current(), nullptr);

  zafTargetList* targets = Current()->GetTargets();
  // The document's own targets come first, in their routing order (the
  // interview command base comes from the product factory, which this
  // application does not make).
  std::vector<std::string> own;
  for (int i = 0; i < targets->GetCount(); ++i)
    own.push_back(static_cast<zafNamedTarget*>(targets->GetAt(i))->GetName());
  const std::vector<std::string> ordered = {
      "zrnTaxReturnNavigation", "zfmSelectForm", "zfmFormsInUse",  "zfmRemoveForm", "zimImport", "zimTransfer",
      "znvErrorSummary",        "znvErrorAlert", "ztrSearch",      "znvEntry",
      "zfmSmartWorksheets",     "ztfTaxSummaryTarget",    "zrvCmd",        "zofPerOpenForm", "znvChangeAssociatedFormParent",
      "ztfRefundMonitor"};
  auto at = own.begin();
  for (const std::string& name : ordered) {
    at = std::find(at, own.end(), name);
    EXPECT_NE(at, own.end()) << name;
  }
  ASSERT_EQ(targets->AddTarget(new Hearing("first", &heard)), 0);
  ASSERT_EQ(targets->AddTarget(new Hearing("second", &heard)), 0);
  EXPECT_TRUE(Current()->OnCmdMsg(kCmdSaveAndExit, CN_COMMAND, nullptr, nullptr));
  EXPECT_EQ(heard, std::vector<std::string>{"first"});
}

// The filing seams the start-up installs: the filed-return check of the
// default library's return (no state definition names its federal return:
// case 10) and of a library whose state names it (the federal and the
// state return together: case 6); the filing commands follow the filing
// check of the current form set once the interview is active.
TEST_F(FileCommandsTest, TheFiledReturnCheckAndTheFilingCommandsAreInstalled) {
  ASSERT_NO_FATAL_FAILURE(Start(DEFAULT_LIBRARY));
  AnswerBoxes(IDOK);
  ASSERT_TRUE(Command(kCmdNewReturn));
  auto* document = dynamic_cast<ztfDocument*>(Current());
  ASSERT_NE(document, nullptr);
  ztrFilingServices* filing = ztrGetFilingServices();
  ASSERT_NE(filing, nullptr);
  ztrFiledReturnResult result;
  ASSERT_EQ(filing->CheckFiledReturn(document, document->GetMainFormSetName(), &result), 0);
  EXPECT_EQ(result.kind, 0);
  EXPECT_EQ(result.result, 10);
  EXPECT_EQ(result.text, "");
  ASSERT_TRUE(Command(kCmdCloseReturn));
  (void)app->ExitInstance();  // the next start makes its own application
  app.reset();

  std::string source = Library({{"FED", "0x10001", "Federal"}, {"ST", "0x20000", "State"}});
  source.insert(source.find("    block 4100"), "    block 4180 keys MAIN1 AMT\n");
  source.insert(source.find("    block 4100", source.find("formset ST")),
                "    block 3200 data word 7 byte 1 text \"FED\" text \"State\" byte 0 byte 0\n"
                "    block 4180 keys MAIN2 AMT\n");
  ASSERT_NO_FATAL_FAILURE(StartOnCompiled(source));
  ASSERT_TRUE(Command(kCmdNewReturn));
  document = dynamic_cast<ztfDocument*>(Current());
  ASSERT_NE(document, nullptr);
  ASSERT_EQ(filing->CheckFiledReturn(document, "FED", &result), 0);
  EXPECT_EQ(result.kind, 0);
  EXPECT_EQ(result.result, 3);
  zafNamedTarget* efile = app->GetTargetList()->FindTarget("zcmEFileCmd");
  ASSERT_NE(efile, nullptr);
  EXPECT_EQ(Enabled(efile, zcmEFile::kFileElectronically), 1);
  EXPECT_EQ(Enabled(efile, zcmEFile::kCheckStatus), 1);
}

// A return is a business return when its form set is one of the two the
// product names (1120S, 1065), whatever its case; the planner offers its
// forms only when row 1 of the federal definition's planner lists names
// one.
TEST_F(FileCommandsTest, TheReturnKnowsABusinessFormSetAndAPlannerListOfItsDefinition) {
  std::string source = Library({{"FED", "0x10000", "Federal"},
                                {"s1998us1120s", "0x10000", "S corporation"},
                                {"S1998US1065", "0x10000", "Partnership"},
                                {"S1998US1041", "0x10000", "Estate"}});
  // Planner lists: FED's row 1 (its second list) names its main form; the
  // estate's has only row 0; the business sets have none.
  const auto addLists = [&source](const std::string& main, const std::string& records) {
    const std::string at = "    block 7000 texts\n      \"" + main + "\"\n    end\n";
    ASSERT_NE(source.find(at), std::string::npos);
    source.insert(source.find(at) + at.size(), "    block 4190 table kind 0\n" + records + "    end\n");
  };
  const std::string naming = "      record\n        texts\n          \"MAIN1\"\n        end\n      end\n";
  ASSERT_NO_FATAL_FAILURE(addLists("MAIN1", naming + naming));
  ASSERT_NO_FATAL_FAILURE(addLists("MAIN4", naming));
  ASSERT_NO_FATAL_FAILURE(StartOnCompiled(source));
  const zfdFormLibrary* library = app->GetReturnModel()->GetFormLibrary();
  const struct {
    const char* name;
    bool business, planner;
  } cases[] = {{"FED", false, true}, {"s1998us1120s", true, false}, {"S1998US1065", true, false},
               {"S1998US1041", false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    zfdFormDefSet* definition = nullptr;
    for (std::uint16_t i = 0; i < library->GetFormSetCount(); ++i)
      if (strcasecmp(library->GetFormSet(i)->GetName(), c.name) == 0) definition = library->GetFormSet(i);
    ASSERT_NE(definition, nullptr);
    zbsStatus status = 0;
    ztpTaxDocument document(&status, "", definition);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(document.IsBusinessReturn(), c.business);
    EXPECT_EQ(document.HasPlannerForm(), c.planner);
  }
}

// File > Transfer from Last Year's Return with the sample 1997 return: the
// item is on for a return of the default library; the heading, the
// dependents, each W-2's employer and the capital loss carryover arrive,
// and a value the user typed stays.
TEST_F(FileCommandsTest, LastYearsReturnArrivesThroughTheFileMenu) {
  ASSERT_NO_FATAL_FAILURE(Start(DEFAULT_LIBRARY));
  AnswerBoxes(IDYES);  // replacing what the return holds
  ASSERT_TRUE(Command(kCmdNewReturn));
  auto* document = dynamic_cast<ztfDocument*>(Current());
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(Enabled(document->GetTargets()->FindTarget("zimTransfer"), zimTransfer::kCmdTransfer), 1);
  ztfForm* main = MainForm(document);
  ASSERT_NE(main, nullptr);
  ASSERT_NO_FATAL_FAILURE(Store(main, "LNAME", "Smith-Jones"));

  TypeInOpenDialog(SAMPLE_1997);
  ASSERT_TRUE(document->OnCmdMsg(zimTransfer::kCmdTransfer, CN_COMMAND, nullptr, nullptr));
  EXPECT_EQ(Text(main, "FNAME"), "John Q.");
  EXPECT_EQ(Text(main, "LNAME"), "Smith-Jones");
  EXPECT_EQ(Text(main, "DEPNAME"), "");  // the table's rows, not the field alone
  auto* set = dynamic_cast<ztfFormSet*>(zimMainFormSet(document));
  ASSERT_NE(set, nullptr);
  ztfForm* second = ztfForm::AsForm(set->FindForm(zbsId8("W2"), 2));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(Text(second, "EMPLOYER"), "Springfield Public Schools");
  ztfForm* schd = ztfForm::AsForm(set->FindForm(zbsId8("SCHD"), 0));
  ASSERT_NE(schd, nullptr);
  EXPECT_NE(Text(schd, "L6"), "");
  EXPECT_TRUE(document->IsModified());
  EXPECT_EQ(boxes.size(), 1u);  // the replace question alone
}

// Files that are no 1997 return, through the same item: each shows its
// message, and the return keeps its values and its unmodified state.
TEST_F(FileCommandsTest, FilesThatAreNoLastYearsReturnAreRefusedWithTheReturnAsItWas) {
  ASSERT_NO_FATAL_FAILURE(Start(DEFAULT_LIBRARY));
  AnswerBoxes(IDOK);
  ASSERT_TRUE(Command(kCmdNewReturn));
  auto* document = dynamic_cast<ztfDocument*>(Current());
  ASSERT_NE(document, nullptr);
  ASSERT_FALSE(document->IsModified());
  auto write = [&](const char* name, const std::vector<char>& bytes) {
    const fs::path path = root / "returns" / name;
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path.string();
  };
  std::ifstream in(SAMPLE_1997, std::ios::binary);
  std::vector<char> sample((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<char> cut(sample.begin(), sample.begin() + static_cast<std::ptrdiff_t>(sample.size() * 2 / 3));
  std::vector<char> noise(3000);
  std::uint32_t seed = 12345;
  for (char& c : noise) c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 24);
  const std::string txf = "V042\nAcme\nD01/15/1999\n^\nTD\nN256\nC1\nL1\n$42000.00\n^\n";
  const std::string thisYear = (root / "returns" / "1998.tax").string();
  ASSERT_EQ(dynamic_cast<ztfTaxReturnBase*>(document->GetReturn())->SaveToFile(thisYear.c_str(), nullptr, 0, 0), 0);
  struct Case {
    const char* what;
    std::string path;
    std::uint16_t message;
  };
  const Case cases[] = {
      {"cut inside a form", write("cut.tax", cut), 12612},
      {"random bytes", write("noise.tax", noise), 12623},
      {"an empty file", write("empty.tax", {}), 12623},
      {"a TXF file named .tax", write("txf.tax", std::vector<char>(txf.begin(), txf.end())), 12623},
      {"this year's return", thisYear, 12614},
  };
  // The file dialog's answers in order (the responder keeps the last).
  for (const Case& c : cases) TypeInOpenDialog(c.path);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    boxes.clear();
    ASSERT_TRUE(document->OnCmdMsg(zimTransfer::kCmdTransfer, CN_COMMAND, nullptr, nullptr));
    ASSERT_EQ(boxes.size(), 1u);
    auto* transfer = dynamic_cast<zimTransfer*>(document->GetTargets()->FindTarget("zimTransfer"));
    ASSERT_NE(transfer, nullptr);
    EXPECT_EQ(boxes[0], zafLoadText(c.message)) << "status " << transfer->GetLastStatus();
    ztfForm* main = MainForm(document);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(Text(main, "FNAME"), "");
    EXPECT_FALSE(document->IsModified());
  }
}

}  // namespace
