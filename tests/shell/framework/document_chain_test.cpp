// The document chain's framework level: program documents join and leave
// the application's list, a close may be refused by the file commands'
// save question, and an opened file's directory and recent-file entry keep
// the path exactly as given.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "shell/framework/zafApp.h"
#include "shell/framework/zafDocument.h"
#include "tests/support/tempdir.h"

namespace {

class Gate : public zafDocumentFiles {
 public:
  bool CloseDocument(zbsStatus* status, zafDocument*) override {
    ++asked;
    if (answer == 1) *status = zbs::kAccessDenied;
    return answer == 0;
  }
  bool Save(zbsStatus*, zafDocument*) override { return true; }
  void ShowDocument(zafDocument*, bool) override {}
  int asked = 0;
  int answer = 0;  // 0 allow, 1 refuse with a status, 2 refuse quietly
};

class GatedDoc : public zafDocument {
 public:
  GatedDoc(zbsStatus* status, const char* path, Gate* gate) : zafDocument(status, path), m_gate(gate) {}
  zafDocumentFiles* GetFileIO() override { return m_gate; }

 private:
  Gate* m_gate;
};

TEST(DocumentChain, ProgramDocumentsJoinTheApplicationAndCloseOnlyWhenAllowed) {
  testsupport::TempDir config;
  testsupport::ScopedEnv env("XDG_CONFIG_HOME", config.path().c_str());
  zafApp app;
  Gate gate;
  zbsStatus status = 0;
  auto* doc = new GatedDoc(&status, "/returns/a.tax", &gate);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(app.GetDocumentList().size(), 1u);
  doc->Activate(true);
  EXPECT_EQ(app.GetActiveDocument(), doc);

  // Unmodified, or closed without asking: the gate is never asked.
  EXPECT_EQ(doc->CloseDocument(true), 0);
  doc->SetModified(true);
  EXPECT_EQ(doc->CloseDocument(false), 0);
  EXPECT_EQ(gate.asked, 0);
  gate.answer = 1;
  EXPECT_EQ(doc->CloseDocument(true), zbs::kAccessDenied);
  gate.answer = 2;
  EXPECT_EQ(doc->CloseDocument(true), zbs::kCancelled);
  EXPECT_EQ(gate.asked, 2);
  gate.answer = 0;
  doc->Activate(true);
  EXPECT_EQ(doc->CloseDocument(true), 0);
  EXPECT_EQ(app.GetActiveDocument(), nullptr) << "a closed document is no longer active";
  delete doc;
  EXPECT_TRUE(app.GetDocumentList().empty());
}

TEST(DocumentChain, AnOpenedFilesPathKeepsItsCase) {
  testsupport::TempDir temp;
  testsupport::ScopedEnv env("XDG_CONFIG_HOME", temp.path().c_str());
  const std::filesystem::path folder = std::filesystem::path(temp.path()) / "Mixed Case";
  std::filesystem::create_directories(folder);
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  {
    zafApp app;
    app.LoadStdProfileSettings();
    zbsStatus status = 0;
    zafDocument doc(&status, (folder / "Return.TAX").c_str());
    EXPECT_EQ(doc.GetFileName(), "Return.TAX");
    ASSERT_EQ(doc.OnOpened(true, true), 0);
    char now[4096];
    ASSERT_NE(getcwd(now, sizeof now), nullptr);
    EXPECT_EQ(std::string(now), folder.string());
    ASSERT_FALSE(app.GetRecentFiles().empty());
    EXPECT_EQ(app.GetRecentFiles().front(), (folder / "Return.TAX").string());
    // A bare name changes nothing.
    zafDocument bare(&status, "untitled.tax");
    EXPECT_EQ(bare.OnOpened(true, true), 0);
    EXPECT_EQ(app.GetRecentFiles().size(), 1u);
  }
  ASSERT_EQ(chdir(cwd), 0);
}

}  // namespace
