// The filing transactions' fixture: the project's filing server in this
// process (trusted through the program INI, which also points the filing
// settings at it), the Internet-client library of the build, the
// program's and the product's texts, a small library's return saved to a
// file and attached, a document over it, $TMPDIR of the test's own, and
// the message boxes the code shows, answered by the buttons the test
// queues (the first button otherwise).
#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "efile/filing/status.h"
#include "efile/filing/zefEntityStatus.h"
#include "efile/filing/zefTransmissionManager.h"
#include "foundation/zbsFileStream.h"
#include "platform/winsvc/winsvc.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/model/ztfTaxReturn.h"
#include "shell/framework/zafMessageBox.h"
#include "tests/support/compiled_library.h"
#include "tests/support/filing_document.h"
#include "tests/support/product_texts.h"
#include "tests/support/program_window_test.h"
#include "tests/support/tempdir.h"
#include "tools/efileserver/efsServer.h"

namespace filingtest {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// FED: identity list (SSN, first and last name) and one item; NY, a
// separate state return. Each names its filing box (block 4180), so that
// both pass their definitions' checks.
inline std::string Library() {
  return "file \"EF.FL1\"\n"
         "  group\n    formset FED\n      number 1\n      flags 0x10000\n    end\n"
         "    block 4161 fixed\n"
         "      element key IDENT key SSN\n      element key IDENT key FNAME\n      element key IDENT key LNAME\n"
         "    end\n"
         "    block 4162 fixed\n      element key IDENT key AMT\n    end\n"
         "    block 4180 keys IDENT EFILE\n  end\n"
         "  group\n    formset NY\n      number 3\n      flags 0x20000\n    end\n"
         "    block 4162 fixed\n      element key NYFORM key AMT\n    end\n"
         "    block 4180 keys NYFORM EFILE\n  end\n"
         "  group\n    form IDENT\n      set FED 1\n      number 1\n    end\n"
         "    block 1900 fields\n      field SSN type 8\n      field FNAME type 7\n      field LNAME type 7\n"
         "      field AMT type 10\n      field EFILE type 10\n    end\n  end\n"
         "  group\n    form NYFORM\n      set NY 1\n      number 1\n    end\n"
         "    block 1900 fields\n      field AMT type 10\n      field EFILE type 10\n    end\n  end\n"
         "end\n";
}

// Titles the status lists look up: NY only.
class Document : public testsupport::FilingDocument {
 public:
  Document() { titles["NY"] = "New York"; }
};

class FilingTest : public ProgramWindowTest {
 protected:
  void SetUp() override {
    ProgramWindowTest::SetUp();
    m_libraries = wsGetLibraryDirectory();
    wsSetLibraryDirectory(CALVARIN_BUILD_DIR "/program");
    efsOptions options;
    options.stateDir = home / "state";
    ASSERT_EQ(server.Start(options), 0);
    fs::create_directories(home / "config/calvarin");
    fs::create_directories(tmp());
    home.Write("config/calvarin/TPRWIN98.INI", "[OnLine]\nTrustedRoot=" + (home / "state/ca.der") +
                                                   "\nEFURL=" + server.GetBaseUrl() + "/prod98/cgi/" +
                                                   "\nVOLUME CHECK=" + server.GetBaseUrl() + "/etx.ctl\n");
    home.Write("config/calvarin/hvtic.ini", "[Transfer]\nStallSeconds=2\n");
    responder.AnswerWith(kMessageBoxTemplate, [this](HWND box) {
      char text[2048] = {};
      GetDlgItemText(box, kMessageBoxText, text, sizeof text);
      boxes.push_back(text);
      if (onBox) onBox();
      int button = 0;
      if (!buttons.empty()) {
        button = buttons.front();
        buttons.pop_front();
      }
      SendMessage(box, WM_COMMAND, MAKEWPARAM(kMessageBoxFirstButton + button, BN_CLICKED), 0);
    });
    OpenReturn();
    zefGetFilingState() = zefFilingState{};
    zefGetFilingState().document = &document;
  }
  void TearDown() override {
    zefGetFilingState() = zefFilingState{};
    CloseReturn();
    server.Stop();
    wsSetLibraryDirectory(m_libraries);
    ProgramWindowTest::TearDown();
  }

  // A fresh return and the server's switches as at the start (what it
  // recorded stays).
  void Reset() {
    zefGetFilingState() = zefFilingState{};
    CloseReturn();
    document = Document{};
    OpenReturn();
    zefGetFilingState().document = &document;
    server.ClearFaults();
    server.SetOutcome(efsOutcome::kAccept);
    server.SetClosed(false);
    server.ClearRequests();
    boxes.clear();
    buttons.clear();
    onBox = nullptr;
  }
  void CloseReturn() {
    if (ret != nullptr) (void)ret->DetachFile(&detached);  // the return goes with its engine
    in.reset();
    engine.reset();
    ret = nullptr;
  }

  // The library the next opened return is made from.
  std::string libraryText = Library();
  std::string tmp() const { return home / "tmp"; }
  // No file in $TMPDIR (the window system may keep a folder there).
  bool TmpIsEmpty() const { return Listing().empty(); }
  std::string Listing() const {
    std::string names;
    for (const auto& entry : fs::directory_iterator(tmp()))
      if (!entry.is_directory()) names += entry.path().filename().string() + " ";
    return names;
  }

  void OpenReturn() {
    ASSERT_EQ(RegisterDefaultTextHeap(), 0);
    const fs::path folder = fs::path(home.path()) / ("lib" + std::to_string(++m_opened));
    ASSERT_EQ(testsupport::CompileLibrary(libraryText, folder), "");
    testsupport::LibraryReturn opened;
    ASSERT_EQ(testsupport::OpenLibraryReturn(folder, &opened), 0);
    engine = std::move(opened.engine);
    ret = opened.ret;
    fed = opened.set;
    zbsStatus status = 0;
    ny = new ztfFormSet(&status, ret, "NY");
    ASSERT_EQ(status, 0);
    Store(fed, "IDENT", "SSN", zfd::kTypeSsn, "123-45-6789");
    Store(fed, "IDENT", "FNAME", zfd::kTypeText, "ANN");
    Store(fed, "IDENT", "LNAME", zfd::kTypeText, "LEE");
    Store(fed, "IDENT", "AMT", zfd::kTypeInteger, "12");
    Store(ny, "NYFORM", "AMT", zfd::kTypeInteger, "7");
    document.ret = ret;
    document.path = home / ("return" + std::to_string(m_opened) + ".tax");
    ASSERT_EQ(ret->SaveToFile(document.path.c_str(), nullptr, 0, 1), 0);
    in = std::make_unique<zbsInFileStream>(&status, document.path.c_str(), zbsStream::kBinary | zbsStream::kInput);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(ret->AttachFile(in.get()), 0);
    SetChoice(zefFiling::kFederalOnly, "");
  }
  void Store(ztfFormSet* set, const char* formName, const char* field, std::uint8_t type, const char* text) {
    ASSERT_EQ(testsupport::StoreOnForm(set, formName, field, type, text), 0) << formName << "." << field;
  }
  void SetChoice(std::int32_t choice, const std::string& stateName) {
    zbsStatus status = 0;
    ztrEntityEFPersistentObj* entity = GetEFPersistentObj(&status, &document);
    ASSERT_NE(entity, nullptr);
    entity->state = choice;
    entity->SetStatusText(stateName);
  }
  ztrEntityEFPersistentObj* Entity() {
    zbsStatus status = 0;
    return GetEFPersistentObj(&status, &document);
  }
  std::uint32_t State(const std::string& name) {
    zbsStatus status = 0;
    return FindEFileReply(&status, ret, name);
  }
  void SetState(const std::string& name, std::uint32_t state) { ASSERT_EQ(SetEFileFormSetState(ret, name, state), 0); }
  std::vector<efsRecordedRequest> Requests() { return server.GetRequests(); }

  testsupport::TempDir home;
  testsupport::ScopedEnv config{"XDG_CONFIG_HOME", (home / "config").c_str()};
  testsupport::ScopedEnv data{"XDG_DATA_HOME", (home / "data").c_str()};
  testsupport::ScopedEnv tmpdir{"TMPDIR", (home / "tmp").c_str()};
  testsupport::ProductTexts texts{CALVARIN_BUILD_DIR "/resources/product.res"};
  efsServer server;
  Document document;
  Lines boxes;
  std::deque<int> buttons;
  std::function<void()> onBox;
  std::unique_ptr<ztfEngine> engine;
  ztfTaxReturn* ret = nullptr;
  ztfFormSet* fed = nullptr;
  ztfFormSet* ny = nullptr;
  std::unique_ptr<zbsInFileStream> in;
  zbsStatus detached = 0;

 private:
  std::string m_libraries;
  int m_opened = 0;
};

}  // namespace filingtest
