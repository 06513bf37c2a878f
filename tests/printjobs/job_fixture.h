// The forms print job over a return document: the PDF printer of the
// printing tests, the program's texts, a print factory whose printing
// dialog runs a script over the job's options instead of a window, and a
// status window that only counts.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "formviews/ztfDocument.h"
#include "platform/afx/afxWinApp.h"
#include "platform/winres/winres.h"
#include "printing/device/zflFormsPrintRun.h"
#include "printing/device/zflPrintSession.h"
#include "printing/jobs/zflFormsPrintJob.h"
#include "returnmodel/navigation/ztfFormOpener.h"
#include "shell/framework/zafDialog.h"
#include "shell/framework/zafMessageBox.h"
#include "tests/support/printer_fixture.h"

namespace jobtest {

// What the fake factory saw.
struct FactoryLog {
  std::vector<std::uint16_t> dialogs;  // templates of the printing dialogs made
  int statusDialogs = 0;
  int shown = 0;
  bool failStatusDialog = false;
  // The printing dialog: edits the job's options and answers 1 (Print) or
  // another result; without a script the dialog answers 1.
  std::function<INT_PTR(zflFormsPrintJob*)> script;
};

class ScriptedDialog : public zafDialog {
 public:
  ScriptedDialog(zflFormsPrintJob* job, FactoryLog* log) : zafDialog(12003), m_job(job), m_log(log) {}
  INT_PTR RunModal() override { return m_log->script ? m_log->script(m_job) : 1; }

 private:
  zflFormsPrintJob* m_job;
  FactoryLog* m_log;
};

class CountingStatusWindow : public zflPrintStatusWindow {
 public:
  explicit CountingStatusWindow(FactoryLog* log) : m_log(log) {}
  void Show() override { ++m_log->shown; }
  void SetPageText(const char*) override {}

 private:
  FactoryLog* m_log;
};

class FakeFactory : public zflPrintFactory {
 public:
  explicit FakeFactory(FactoryLog* log) : m_log(log) {}
  std::unique_ptr<zafDialog> CreatePrintDialog(zbsStatus* status, std::uint16_t templateId,
                                               zflFormsPrintJob* job) override {
    *status = 0;
    m_log->dialogs.push_back(templateId);
    return std::make_unique<ScriptedDialog>(job, m_log);
  }
  std::unique_ptr<zflPrintStatusWindow> CreateStatusDialog(zbsStatus* status) override {
    ++m_log->statusDialogs;
    if (m_log->failStatusDialog) {
      *status = 0;
      return nullptr;
    }
    *status = 0;
    return std::make_unique<CountingStatusWindow>(m_log);
  }

 private:
  FactoryLog* m_log;
};

class TestDocument : public ztfDocument {
 public:
  using ztfDocument::ztfDocument;
  std::unique_ptr<ztfFormOpener> CreateFormOpener() override { return std::make_unique<ztfFormOpener>(); }
};

class TestJob : public zflTaxDocumentPrintTarget {
 public:
  TestJob(FactoryLog* log, ztfDocument* document)
      : zflTaxDocumentPrintTarget(std::make_unique<FakeFactory>(log), document) {}
};

class JobTest : public PrinterTest {
 protected:
  void SetUp() override {
    PrinterTest::SetUp();
    m_module = LoadResourceModule(CALVARIN_BUILD_DIR "/resources/program.res");
    ASSERT_NE(m_module, nullptr);
    afxSetResourceHandle(m_module);
    zflInstallFormsPrintRun();
  }
  void TearDown() override {
    (void)zflSetFormListPrinterMaker(nullptr);
    afxSetResourceHandle(nullptr);
    FreeResourceModule(m_module);
    PrinterTest::TearDown();
  }
  // Every message box's text and caption, answered with the buttons of
  // `answers` in turn (the index of the button, 0 first), then OK.
  void KeepMessages() {
    responder.AnswerWith(kMessageBoxTemplate, [this](HWND box) {
      char text[2048] = {};
      GetDlgItemText(box, kMessageBoxText, text, sizeof text);
      messages.push_back(text);
      char caption[256] = {};
      GetWindowText(box, caption, sizeof caption);
      captions.push_back(caption);
      std::vector<std::string> buttons;
      for (int i = 0; i < 4; ++i) {
        HWND button = GetDlgItem(box, kMessageBoxFirstButton + i);
        if (button != nullptr) buttons.push_back(GetWindowTextString(button));
      }
      this->buttons.push_back(buttons);
      const int index = answers.empty() ? -1 : answers.front();
      if (!answers.empty()) answers.erase(answers.begin());
      SendMessage(box, WM_COMMAND, index < 0 ? IDOK : kMessageBoxFirstButton + index, 0);
    });
  }
  // The PDF files the printer wrote.
  std::vector<std::string> PrintedFiles() const {
    std::vector<std::string> out;
    for (const auto& entry : std::filesystem::directory_iterator(printDir.path()))
      if (entry.path().extension() == ".pdf") out.push_back(entry.path().string());
    return out;
  }

  FactoryLog log;
  std::vector<std::string> messages;
  std::vector<std::string> captions;
  std::vector<std::vector<std::string>> buttons;
  std::vector<int> answers;

 private:
  HINSTANCE m_module = nullptr;
};

}  // namespace jobtest
