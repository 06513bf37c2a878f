// The return and product levels of the application object: documents, the
// idle block, labels, media and install paths, help topics and the exit.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/winini/profile.h"
#include "shell/app/ztfApp.h"
#include "shell/framework/zafResString.h"
#include "tests/shell/app/app_fixture.h"

namespace fs = std::filesystem;

namespace {

// Event log shared by the test doubles: Doc adds a line when it is closed and when it is
// destroyed, and the exit test's Target adds one when it is destroyed. Tests compare the whole
// vector, so a missing, extra or reordered event fails them. It lives outside the fixture because
// the application, not the test, deletes the objects that write to it.
std::vector<std::string> g_events;

// Made with new and handed to the application; no test deletes one itself. The name tells
// instances apart in the log, and the tax flag decides whether GetActiveTaxDocument may answer
// with it.
class Doc : public zafDocument {
 public:
  Doc(std::string name, bool tax) : m_name(std::move(name)), m_tax(tax) {}
  ~Doc() override { g_events.push_back("~" + m_name); }
  // Only records the call and its argument. The deletion shows up as a separate "~" event, so the
  // log tells closing and deleting apart.
  void Close(int ask) override { g_events.push_back("close " + m_name + " " + std::to_string(ask)); }
  bool IsTaxDocument() const override { return m_tax; }
  zafTargetList* GetTargets() override { return &targets; }
  zafTargetList targets;

 private:
  std::string m_name;
  bool m_tax;
};

class AppTest : public ::testing::Test {
 protected:
  void SetUp() override { g_events.clear(); }
  void TearDown() override { ResetWindowSystem(); }
  // Built before the test body makes its TestApp, so the configuration directory is already the
  // temporary one when the application looks for its INI. It must stay declared above dir, which
  // refers to its member.
  ConfigDir config;
  const fs::path& dir = config.dir;
};

TEST_F(AppTest, DocumentsIdleBlockAndLabels) {
  TestApp app;
  auto* help = new Doc("help", false);
  auto* ret = new Doc("return", true);
  (void)app.AddDocument(ret);
  (void)app.AddDocument(help);
  app.SetCurrentDocument(help);
  EXPECT_EQ(app.GetActiveDocument(), help);
  // The return is open too, but only the current document counts; there is no fallback to another
  // one.
  EXPECT_EQ(app.GetActiveTaxDocument(), nullptr);
  app.SetCurrentDocument(ret);
  EXPECT_EQ(app.GetActiveTaxDocument(), ret);

  // Idle work starts out blocked and stays so until the end of startup is announced.
  EXPECT_FALSE(app.IsIdleEnabled());
  app.EnableIdleAfterStartup();
  EXPECT_TRUE(app.IsIdleEnabled());
  app.SuspendIdle();
  EXPECT_FALSE(app.IsIdleEnabled());
  app.ResumeIdle();
  EXPECT_TRUE(app.IsIdleEnabled());
  // Relies on EnableIdleAfterStartup above: before that call there is no label mapper and the
  // answer would be kNoFieldLabel.
  EXPECT_EQ(app.GetFieldKindLabel(1, 0, 0, 0, true, false, false), 10568);
  EXPECT_TRUE(app.IsPlainF6Key(117, false, false));
  EXPECT_FALSE(app.IsPlainF6Key(117, true, false));

  app.CloseAllDocuments();
  EXPECT_EQ(app.GetActiveDocument(), nullptr);
  // The help document was added last and goes first, although the return is the current one. Each
  // is deleted right after its own Close, before the next is closed.
  EXPECT_EQ(g_events, (std::vector<std::string>{"close help 0", "~help", "close return 0", "~return"}));
}

TEST_F(AppTest, MediaPathAndInstalledFiles) {
  TestApp app;
  EXPECT_EQ(app.GetIniPath(), (dir / "calvarin" / "TPRWIN98.INI").string());
  // Nothing is stored yet, so the default under the program directory answers.
  EXPECT_EQ(app.GetMediaPath(), GetProgramDir() + "/MEDIA");
  fs::create_directories(dir / "media");
  std::ofstream(dir / "media" / "intro.avi") << "x";
  EXPECT_EQ(app.SetMediaPath((dir / "nowhere").c_str()), zaf::kNoMediaPath);
  EXPECT_EQ(app.SetMediaPath((dir / "media").c_str()), 0);
  // A second application object gives the same path, so the setting is not held in the first
  // object alone.
  EXPECT_EQ(TestApp().GetMediaPath(), (dir / "media").string());

  WritePrivateProfileString("Media", "intro.avi", (dir / "media").c_str(), "TPRWIN98.INI");
  std::string name = "intro.avi";
  // The overload rewrites its argument in place: a bare file name goes in and a full path comes
  // out. For "absent.avi", which has neither an entry nor a file, the name comes back empty.
  app.GetMediaPath(&name);
  EXPECT_EQ(name, (dir / "media" / "intro.avi").string());
  name = "absent.avi";
  app.GetMediaPath(&name);
  EXPECT_EQ(name, "");

  WritePrivateProfileString("UninstallInfo", "InstDir", (dir / "media").c_str(), "TPRWIN98.INI");
  EXPECT_EQ(app.GetInstallDirectory(), (dir / "media").string());
  std::string path;
  EXPECT_TRUE(app.FindInstalledFile(&path, "intro.avi"));
  EXPECT_EQ(path, (dir / "media" / "intro.avi").string());
  EXPECT_FALSE(app.FindInstalledFile(&path, "none.dat"));
}

TEST_F(AppTest, FieldLabelsComeFromTheMapperMadeAtTheEndOfStartup) {
  struct Mapper : ztfFieldKindMapper {
    std::uint16_t GetLabel(std::uint16_t type, std::uint16_t, std::uint32_t, std::uint32_t, bool, bool,
                           bool) const override {
      // The label depends on the type alone, so type 2 gives 10547 + 2 = 10549, which the last
      // check of this test expects.
      return static_cast<std::uint16_t>(10547 + type);
    }
  };
  struct MappedApp : TestApp {
    std::unique_ptr<ztfFieldKindMapper> CreateFieldKindMapper() override { return std::make_unique<Mapper>(); }
  };
  MappedApp app;
  // The mapper factory has not run yet, so the same call that succeeds after startup finds no
  // label here.
  EXPECT_EQ(app.GetFieldKindLabel(2, 0, 0, 0, true, false, false), ztfApp::kNoFieldLabel);
  app.EnableIdleAfterStartup();
  EXPECT_EQ(app.GetFieldKindLabel(2, 0, 0, 0, true, false, false), 10549);
}

TEST_F(AppTest, HelpTopicsGoToTheReturnsHelpWindow) {
  // Two bases: the named target lets it sit in a document's target list, and ztfHelpTopics is the
  // interface that receives the topic.
  struct Help : zafNamedTarget, ztfHelpTopics {
    Help() : zafNamedTarget("zhpMenu") {}
    int ShowTopic(const char* name) override {
      shown = name;
      return 1;
    }
    zbsStatus BindFormSet(ztfFormSetBase*) override { return 0; }
    std::string shown;
  };
  TestApp app;
  EXPECT_EQ(app.ShowHelpTopic("Income"), 0);
  auto* other = new Doc("help", false);
  auto* ret = new Doc("return", true);
  auto* help = new Help;
  ASSERT_EQ(ret->targets.AddTarget(help), 0);
  ASSERT_EQ(app.AddDocument(other), 0);
  ASSERT_EQ(app.AddDocument(ret), 0);
  app.SetCurrentDocument(other);
  // The return with the help window is open but not current, so the topic is not shown. Once the
  // return is current, the 1 comes from ShowTopic itself.
  EXPECT_EQ(app.ShowHelpTopic("Income"), 0);
  app.SetCurrentDocument(ret);
  EXPECT_EQ(app.ShowHelpTopic("Income"), 1);
  EXPECT_EQ(help->shown, "Income");
}

TEST_F(AppTest, ExitDeletesDocumentsAndTargetsAndUnpublishes) {
  class Target : public zafNamedTarget {
   public:
    Target() : zafNamedTarget("zT") {}
    ~Target() override { g_events.push_back("~target"); }
  };
  TestApp app;
  EXPECT_EQ(GetTaxApp(), &app);
  ASSERT_EQ(app.AddDocument(new Doc("return", true)), 0);
  ASSERT_EQ(app.GetTargetList()->AddTarget(new Target), 0);
  EXPECT_EQ(app.ExitInstance(), 0);
  // Documents go before the application's targets. There is no "close" event, so the exit deletes
  // a document without calling its Close.
  EXPECT_EQ(g_events, (std::vector<std::string>{"~return", "~target"}));
  // The object itself still exists here; it is only no longer published as the application.
  EXPECT_EQ(GetAppObject(), nullptr);
  EXPECT_EQ(app.GetCalcQueue(), nullptr);
  // Services of levels not built answer so.
  zbsStatus st = 0;
  EXPECT_EQ(app.CreateNewDocument(&st, "x", nullptr), nullptr);
  EXPECT_EQ(st, zaf::kNotBuilt);
}

TEST_F(AppTest, PreferencesAreReadAtStart) {
  {
    TestApp app;  // the framework's settings go to the program INI
    app.LoadStdProfileSettings(4);
    app.AddToRecentFileList("/r/a.tax");
    EXPECT_TRUE(fs::is_regular_file(dir / "calvarin" / "TPRWIN98.INI"));
  }
  WritePrivateProfileString("Preferences", "IconButtons", "0", "TPRWIN98.INI");
  WritePrivateProfileString("Preferences", "LowMemoryMode", "1", "TPRWIN98.INI");
  TestApp app;
  // The two preferences are written before this call because it is what reads them.
  EXPECT_TRUE(app.InitApplication());
  EXPECT_EQ(ztpIconButtons(), 0);
  EXPECT_TRUE(app.IsLowMemoryMode());
  fs::remove(dir / "calvarin" / "TPRWIN98.INI");
  // Runs again on the same object with the INI gone. The icon setting must return to its default
  // of 1 and not keep the 0 read before.
  EXPECT_TRUE(app.InitApplication());
  EXPECT_EQ(ztpIconButtons(), 1);
}

}  // namespace
