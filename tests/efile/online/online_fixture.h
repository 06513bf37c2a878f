// The online tests' fixture: the program's texts, a library folder holding
// a stand-in client library (or none), a configuration folder of the
// test's own, and the message boxes the code shows, by text.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "efile/online/zefInternetClient.h"
#include "efile/online/zefOnlineSession.h"
#include "platform/winctl/winctl.h"
#include "platform/winsvc/winsvc.h"
#include "shell/framework/zafMessageBox.h"
#include "tests/support/program_window_test.h"
#include "tests/support/tempdir.h"

class OnlineTest : public ProgramWindowTest {
 protected:
  void SetUp() override {
    ProgramWindowTest::SetUp();
    m_previousLibraries = wsGetLibraryDirectory();
    UseLibrary("online-fake");
    responder.AnswerWith(kMessageBoxTemplate, [this](HWND box) {
      boxes.push_back(Text(box, kMessageBoxText));
      SendMessage(box, WM_COMMAND, MAKEWPARAM(kMessageBoxFirstButton, BN_CLICKED), 0);
    });
    responder.AnswerWith(wxMessageBoxLoopId, [this](HWND box) {
      boxes.push_back("system: " + Text(box, wxMessageBoxTextId));
      SendMessage(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
  }
  void TearDown() override {
    m_library.reset();
    wsSetLibraryDirectory(m_previousLibraries);
    ProgramWindowTest::TearDown();
  }

  // A fixture folder of the build ("online-fake", "online-fake-missing"),
  // or an empty folder for none; the stand-in starts afresh and stays
  // loaded for the test.
  void UseLibrary(const std::string& variant) {
    m_library.reset();
    wsSetLibraryDirectory(variant.empty() ? config.path() : std::string(CALVARIN_BUILD_DIR "/fixtures/") + variant);
    m_library = std::make_unique<zafDllModule>("fzr32.dll", 0);
    if (auto reset = m_library->GetProcAs<void (*)()>("FakeReset")) reset();
  }
  // Sets a behaviour of the stand-in.
  void Set(const char* name, long value) {
    auto set = m_library->GetProcAs<void (*)(const char*, long)>("FakeSet");
    ASSERT_NE(set, nullptr);
    set(name, value);
  }
  // The stand-in's calls since it started afresh, one a line.
  std::vector<std::string> Calls() {
    auto log = m_library->GetProcAs<const char* (*)()>("FakeLog");
    std::vector<std::string> lines;
    if (log == nullptr) return lines;
    std::string text = log();
    for (std::size_t at = 0; at < text.size();) {
      std::size_t end = text.find('\n', at);
      lines.push_back(text.substr(at, end - at));
      at = end + 1;
    }
    return lines;
  }
  static std::string Text(HWND dialog, int id) {
    char text[1024] = {};
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
  }

  testsupport::TempDir config;
  testsupport::ScopedEnv configHome{"XDG_CONFIG_HOME", config.path().c_str()};
  std::vector<std::string> boxes;

 private:
  std::string m_previousLibraries;
  std::unique_ptr<zafDllModule> m_library;
};
