// Return documents over small compiled libraries: a federal form set (FED,
// flag 0x10000, main form MAIN named by block 7000, name fields in block
// 4100) with a second form EXTRA, and a state form set (ST, flag 0x20000).
// The second library is the same without EXTRA, as after a library update
// that dropped a form; two more rename MAIN's amount field or move it. The program's texts are the resources.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "formlib/zfdFormLibrary.h"
#include "formviews/ztfDocument.h"
#include "foundation/zbsFileStream.h"
#include "platform/afx/afxWinApp.h"
#include "platform/winres/winres.h"
#include "platform/wintest/wtFixture.h"
#include "returnmodel/model/ztfEngine.h"
#include "returnmodel/navigation/ztfFormOpener.h"
#include "tests/support/compiled_library.h"
#include "tests/support/tempdir.h"

// `amount` names MAIN's third field and `inserted` puts a field before it:
// either changes the library the way an update does.
inline std::string DocumentLibrary(bool withExtra, const char* amount = "AMT", bool inserted = false) {
  std::string s = "file \"FED/DOC.FL1\"\n";
  s += "  group\n    formset FED\n      number 1\n      message \"Federal return\"\n      flags 0x10000\n    end\n"
       "    block 7000 texts\n      \"MAIN\" \"\" \"\" \"\" \"Federal\"\n    end\n"
       "    block 4100 texts\n      \"\" \"\" \"\" \"\" \"\" \"\" \"FIRST\" \"LAST\"\n    end\n  end\n";
  s += "  group\n    formset ST\n      number 2\n      message \"State return\"\n      flags 0x20000\n    end\n"
       "    block 7000 texts\n      \"SMAIN\"\n    end\n  end\n";
  s += "  group\n    form MAIN\n      set FED 1\n      number 1\n      title \"Main form\"\n    end\n"
       "    block 1900 fields\n      field FIRST type 7\n      field LAST type 7\n";
  if (inserted) s += "      field NEW type 10\n";
  s += std::string("      field ") + amount + " type 10\n    end\n  end\n";
  if (withExtra) {
    s += "  group\n    form EXTRA\n      set FED 1\n      number 2\n      title \"Extra form\"\n    end\n"
         "    block 1900 fields\n      field X type 10\n    end\n  end\n";
  }
  s += "  group\n    form SMAIN\n      set ST 1\n      number 1\n      title \"State main\"\n    end\n"
       "    block 1900 fields\n      field Y type 10\n    end\n  end\n";
  return s + "end\n";
}

// The document type of the tests: the return document with the plain
// form opener.
class TestDocument : public ztfDocument {
 public:
  using ztfDocument::ztfDocument;
  std::unique_ptr<ztfFormOpener> CreateFormOpener() override { return std::make_unique<ztfFormOpener>(); }
};

class DocumentTest : public wtWindowTest {
 protected:
  void SetUp() override {
    m_module = LoadResourceModule(CALVARIN_BUILD_DIR "/resources/program.res");
    ASSERT_NE(m_module, nullptr);
    afxSetResourceHandle(m_module);
    ASSERT_EQ(RegisterDefaultTextHeap(), 0);
    ASSERT_EQ(testsupport::CompileLibrary(DocumentLibrary(true), root / "full", "doc"), "");
    ASSERT_EQ(testsupport::CompileLibrary(DocumentLibrary(false), root / "lost", "doc"), "");
    ASSERT_EQ(testsupport::CompileLibrary(DocumentLibrary(true, "AMOUNT"), root / "renamed", "doc"), "");
    ASSERT_EQ(testsupport::CompileLibrary(DocumentLibrary(true, "AMT", true), root / "moved", "doc"), "");
    ASSERT_NO_FATAL_FAILURE(OpenEngine("full"));
  }
  void TearDown() override {
    engine.reset();
    afxSetResourceHandle(nullptr);
    FreeResourceModule(m_module);
    wtWindowTest::TearDown();
  }
  void OpenEngine(const char* library) {
    engine.reset();
    ztfEngineConfig config;
    config.folders = {(root / library).string()};
    config.buildFlag = 1;
    zbsStatus status = 0;
    engine = std::make_unique<ztfEngine>(&status, config);
    ASSERT_EQ(status, 0);
  }
  zfdFormDefSet* Definition(const char* name) { return engine->GetFormLibrary()->FindForm(name); }
  std::unique_ptr<TestDocument> NewDocument(const char* set = "FED") {
    zbsStatus status = 0;
    auto document = std::make_unique<TestDocument>(&status, "", Definition(set));
    EXPECT_EQ(status, 0);
    return document;
  }
  // Writes the document's return to the file, as the file commands do.
  zbsStatus Save(ztfDocument* document, const std::string& path) {
    zbsStatus status = 0;
    zbsOutFileStream out(&status, path.c_str(), zbsStream::kBinary | zbsStream::kOutput, zbsFile::kCreate);
    if (status == 0) status = document->SaveToStream(&out);
    if (status == 0) status = out.Flush();
    return status;
  }
  std::unique_ptr<TestDocument> Open(const std::string& path, zbsStatus* status) {
    zbsInFileStream in(status, path.c_str(), zbsStream::kBinary | zbsStream::kInput);
    if (*status != 0) return nullptr;
    return std::make_unique<TestDocument>(status, path.c_str(), &in);
  }

  testsupport::TempDir temp;
  std::filesystem::path root{temp.path()};
  std::unique_ptr<ztfEngine> engine;

 private:
  HINSTANCE m_module = nullptr;
};
