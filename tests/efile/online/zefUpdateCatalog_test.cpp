#include "efile/online/zefUpdateCatalog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "efile/online/status.h"
#include "tests/support/tempdir.h"

namespace {

namespace fs = std::filesystem;

void WriteFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

zefUpdateComponent Component(const std::string& customer, const std::string& update) {
  zefUpdateComponent component;
  component.ini = "PROD";
  component.customerVersion = customer;
  component.updateVersion = update;
  return component;
}

TEST(UpdateVersions, CompareAsTheCatalogDoes) {
  struct Case {
    const char* customer;
    const char* update;
    bool current;
  };
  const Case cases[] = {
      {"tax:1-3", "tax:1-5", false}, {"tax:1-5", "tax:2-1", true}, {"tax:1-3", "", true},
      {"tax:1-5", "tax:1-5", true},  {"tax:1-6", "tax:1-5", true}, {"tax", "tax:0-1", false},
  };
  for (const Case& c : cases) EXPECT_EQ(Component(c.customer, c.update).IsCurrent(), c.current) << c.customer << c.update;

  // Newer: own series offered, revision above the other's offer.
  EXPECT_TRUE(Component("tax:1-3", "tax:1-6").IsNewerThan(Component("tax:1-3", "tax:1-5")));
  EXPECT_FALSE(Component("tax:1-3", "tax:1-5").IsNewerThan(Component("tax:1-3", "tax:1-5")));
  EXPECT_FALSE(Component("tax:1-3", "tax:2-9").IsNewerThan(Component("tax:1-3", "tax:1-5")));

  zefInstalledComponent entry;
  entry.name = "Tax";
  entry.version = "2-4";
  EXPECT_TRUE(entry.IsAtLeast("tax:2-4"));   // equal revisions
  EXPECT_TRUE(entry.IsAtLeast("TAX:1-9"));   // higher series
  EXPECT_FALSE(entry.IsAtLeast("tax:2-5"));  // lower revision
  EXPECT_FALSE(entry.IsAtLeast("fed:1-0"));  // another component

  EXPECT_EQ(zefUpdate::ParseVersion("a:1-12", true).revision, 12);
  EXPECT_TRUE(zefUpdate::IsStorableVersion("tax:1-12"));
  for (const char* bad : {"tax:1-2\tx", "tax:1-2\n[9]", "tax:1", "../x:1-2", "tax:a-2", ":1-2", "tax:1-"})
    EXPECT_FALSE(zefUpdate::IsStorableVersion(bad)) << bad;
}

TEST(UpdateDetails, SplitAtBreaksAndReadBackWhole) {
  struct Case {
    std::string text;
    std::vector<std::string> values;
  };
  const std::string long250(250, 'a');
  const Case cases[] = {
      {"first\r\nsecond", {"\"first\"", "|", "\"second\""}},
      {std::string(450, 'x'), {"\"" + std::string(450, 'x') + "\""}},
      {long250 + "\r\nend", {"\"" + long250.substr(0, 200) + "\"", "\"" + long250.substr(200) + "\"", "|", "\"end\""}},
      {"\r\nafter", {"\"\"", "|", "\"after\""}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(zefUpdate::SplitDetails(c.text), c.values);
    EXPECT_EQ(zefUpdate::JoinDetails(c.values), c.text);
  }
  // A value without quotes is taken as it stands; an empty one ends the text.
  EXPECT_EQ(zefUpdate::JoinDetails({"plain", "|", "", "\"lost\""}), "plain\r\n");
}

TEST(InstallLists, LinesParseIntoEntries) {
  testsupport::TempDir dir;
  const std::string a = dir.path() + "/Prog";
  zefInstalledComponent entry;
  ASSERT_EQ(zefParseInstallLine("Tax:1-2\t" + a + "; " + dir.path() + "/PROG;;" + dir.path() + "\tTax forms\t1\tUpdaterFile:tax.upd", &entry), 0);
  EXPECT_EQ(entry.name, "Tax");
  EXPECT_EQ(entry.version, "1-2");
  EXPECT_EQ(entry.directories, (std::vector<std::string>{a, dir.path()}));
  EXPECT_EQ(entry.displayName, "Tax forms");
  EXPECT_TRUE(entry.updatable);
  EXPECT_EQ(entry.GetUpdaterFile(), "tax.upd");
  ASSERT_EQ(zefParseInstallLine("fed:3-1\t/x\tFed\t0\tUPDATERfile option:Fed.bin", &entry), 0);
  EXPECT_FALSE(entry.updatable);
  // The key is found in any case; the options are kept as written, so that
  // the updater lands on the file the installation has, and the list saves
  // as it was.
  EXPECT_EQ(entry.GetUpdaterFile(), "Fed.bin");
  EXPECT_EQ(entry.FormatLine(), "fed:3-1\t/x\tFed\t0\tUPDATERfile option:Fed.bin");
  for (const char* bad : {"fed 3-1\t/x\tFed\t0\t", "fed:3-1\t/x\tFed\t0", "fed:3-1/x Fed 0 x"})
    EXPECT_EQ(zefParseInstallLine(bad, &entry), zon::kUpdateFailed) << bad;
}

TEST(InstallLists, LoadStopsAtAnEmptyLineAndRefusesLongLines) {
  testsupport::TempDir dir;
  dir.Write("group.ver", "a:1-1\t/x\tA\t1\t\r\n  b:2-1\t/y\tB\t0\tx  \n\nc:1-1\t/z\tC\t1\t\n");
  zbsStatus status = 0;
  zefInstalledComponentList list(&status, dir / "group.ver");
  ASSERT_EQ(status, 0);
  ASSERT_EQ(list.GetEntries().size(), 2u);
  EXPECT_EQ(list.GetEntries()[1].options, "x");

  dir.Write("long.ver", "a:1-1\t/x\tA\t1\t" + std::string(1100, 'o') + "\n");
  zefInstalledComponentList longList(&status, dir / "long.ver");
  EXPECT_EQ(status, zon::kUpdateFailed);

  status = 0;
  dir.Write("broken.ver", "a:1-1\t/x\tA\t1\t\nb:1-1 /y\n");
  zefInstalledComponentList broken(&status, dir / "broken.ver");
  EXPECT_EQ(status, zon::kUpdateFailed);

  status = 0;
  zefInstalledComponentList missing(&status, dir / "none.ver");
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(missing.GetEntries().empty());
}

TEST(InstallLists, StoreVersionOnlyOfTheStoredFormAndSaveReadOnly) {
  testsupport::TempDir dir;
  dir.Write("group.ver", "tax:1-2\t/x\tTax\t1\t\n");
  zbsStatus status = 0;
  zefInstalledComponentList list(&status, dir / "group.ver");
  ASSERT_EQ(status, 0);
  EXPECT_FALSE(list.StoreVersion("tax:1-3\tevil"));
  EXPECT_FALSE(list.StoreVersion("tax:1-3\n"));
  EXPECT_FALSE(list.StoreVersion("tax:1-2"));  // not newer
  EXPECT_FALSE(list.StoreVersion("fed:1-9"));  // not listed
  EXPECT_TRUE(list.StoreVersion("TAX:01-3"));
  ASSERT_EQ(list.Save(), 0);
  EXPECT_EQ(dir.Read("group.ver"), "tax:1-3\t/x\tTax\t1\t\n");
  struct stat info {};
  ASSERT_EQ(stat((dir / "group.ver").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0222, 0u);
  // Saved again over its read-only self.
  EXPECT_TRUE(list.StoreVersion("tax:1-4"));
  ASSERT_EQ(list.Save(), 0);
  EXPECT_EQ(dir.Read("group.ver"), "tax:1-4\t/x\tTax\t1\t\n");
}

// A product installed in a folder of its own, its INI in the configuration
// folder, and an update folder beside it.
class CatalogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(inst());
    fs::create_directories(upd());
    fs::create_directories(config / "calvarin");
    config.Write("calvarin/PROD.INI", "[UninstallInfo]\nInstDir=" + inst() + "\n");
    List("tax:1-2\t" + inst() + "\tTax forms\t1\tUpdaterFile:tax.bin\nfed:3-1\t" + inst() + "\tFederal\t1\t\n");
    zefUpdate::SetRunningProgram(inst() + "/calvarin");
  }
  void TearDown() override { zefUpdate::SetRunningProgram(""); }
  std::string inst() const { return root / "inst"; }
  std::string upd() const { return root / "upd"; }
  std::string Catalog() const { return upd() + "/Updates.dat"; }
  void List(const std::string& text) { WriteFile(inst() + "/group.ver", text); }
  // An offer waiting in the update folder; digest of the payload unless given.
  void Offer(const std::string& name, const std::string& version, const std::string& payload,
             const char* digest = nullptr) {
    const std::string rtp = upd() + "/" + name + ".rtp";
    WriteFile(rtp, payload);
    std::string hex;
    ASSERT_TRUE(zefUpdate::FileDigest(rtp, &hex));
    WriteFile(upd() + "/" + name + ".ver",
                                    "[General]\nVersion=" + version + "\nDescription=The " + name +
                                        " update\nDetails0=\"line one\"\nDetails1=|\nDetails2=\"line two\"\nSHA256=" +
                                        (digest != nullptr ? std::string(digest) : hex) + "\n");
  }

  testsupport::TempDir root;
  testsupport::TempDir config;
  testsupport::ScopedEnv configHome{"XDG_CONFIG_HOME", config.path().c_str()};
};

TEST_F(CatalogTest, WaitingOffersAreMergedAndTheirVersionFilesGo) {
  Offer("tax", "tax:1-5", "payload");
  Offer("fed", "fed:4-0", "other series");  // not newer in its series: dropped, kept
  WriteFile(upd() + "/lone.ver", "[General]\nVersion=lone:1-1\n");
  zbsStatus status = 0;
  zefUpdateCatalog catalog(&status, Catalog(), "PROD");
  ASSERT_EQ(status, 0);
  ASSERT_EQ(catalog.GetUpdates().size(), 1u);
  const zefUpdateComponent& tax = catalog.GetUpdates()[0];
  EXPECT_EQ(tax.customerVersion, "tax:1-2");
  EXPECT_EQ(tax.updateVersion, "tax:1-5");
  EXPECT_EQ(tax.details, "line one\r\nline two");
  EXPECT_EQ(tax.updaterFile, "tax.bin");
  EXPECT_EQ(tax.directories, inst() + ";");
  EXPECT_TRUE(tax.update && tax.downloaded);
  EXPECT_FALSE(fs::exists(upd() + "/tax.ver"));
  EXPECT_TRUE(fs::exists(upd() + "/fed.ver"));
  EXPECT_TRUE(fs::exists(upd() + "/lone.ver"));  // no payload beside it: left alone

  // The saved catalog keeps it, read-only; loaded again it survives only
  // while its payload is there and the list names it in the same series.
  struct stat info {};
  ASSERT_EQ(stat(Catalog().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0222, 0u);
  zefUpdateCatalog again(&status, Catalog(), "PROD");
  ASSERT_EQ(again.GetUpdates().size(), 1u);
  EXPECT_EQ(again.GetUpdates()[0].details, "line one\r\nline two");
  EXPECT_EQ(again.GetUpdates()[0].digest, tax.digest);

}

// A catalog written by hand: only the update whose payload is in the update
// folder, whose component the list names, in its own series, is kept.
TEST_F(CatalogTest, LoadingKeepsOnlyUpdatesThatStillWait) {
  WriteFile(upd() + "/tax.rtp", "payload");
  WriteFile(upd() + "/fed.rtp", "payload");
  WriteFile(upd() + "/gone.rtp", "payload");
  WriteFile(root / "outside.rtp", "payload");
  auto section = [&](int n, const char* customer, const char* update, const std::string& file) {
    return "[" + std::to_string(n) + "]\nINI=PROD\nCustomerVersion=" + customer + "\nUpdateVersion=" + update +
           "\nComponentGroupDescription=\"d\"\nDetails0=\"x\"\nUpdateDirectory=\"" + inst() +
           ";\"\nUpdateEXE=\"" + file + "\"\nUpdate=1\nUpdated=0\n";
  };
  WriteFile(Catalog(), "[General]\nApplication=\"/opt/calvarin\"\n" +
                           section(1, "tax:1-2", "tax:1-5", upd() + "/tax.rtp") +
                           section(2, "fed:3-1", "fed:4-0", upd() + "/fed.rtp") +        // another series
                           section(3, "gone:1-1", "gone:1-2", upd() + "/gone.rtp") +     // not installed
                           section(4, "tax:1-2", "tax:1-6", upd() + "/missing.rtp") +    // no payload
                           section(5, "fed:3-1", "fed:3-2", root / "outside.rtp") +      // not in the folder
                           "[6]\nINI=\n" + section(7, "fed:3-1", "fed:3-3", upd() + "/fed.rtp"));
  zbsStatus status = 0;
  zefUpdateCatalog catalog(&status, Catalog(), "PROD");
  ASSERT_EQ(status, 0);
  EXPECT_EQ(catalog.GetApplication(), "/opt/calvarin");
  ASSERT_EQ(catalog.GetUpdates().size(), 1u);
  EXPECT_EQ(catalog.GetUpdates()[0].updateVersion, "tax:1-5");
  EXPECT_TRUE(catalog.GetUpdates()[0].update && catalog.GetUpdates()[0].downloaded);
}

TEST_F(CatalogTest, InstalledComponentsMergeAndUnneededOnesDrop) {
  zbsStatus status = 0;
  zefUpdateCatalog catalog(&status, Catalog(), "PROD");
  ASSERT_EQ(catalog.LoadInstalled("PROD"), 0);
  ASSERT_EQ(catalog.GetInstalled().size(), 2u);
  catalog.GetInstalled()[0].updateVersion = "tax:1-4";
  catalog.GetInstalled()[0].update = true;
  zefUpdateComponent waiting = Component("tax:1-2", "tax:1-3");
  ASSERT_EQ(catalog.AddUpdate(waiting), 0);
  ASSERT_EQ(catalog.MergeInstalled(), 0);
  EXPECT_TRUE(catalog.GetInstalled().empty());
  ASSERT_EQ(catalog.GetUpdates().size(), 2u);
  EXPECT_EQ(catalog.GetUpdates()[0].updateVersion, "tax:1-4");  // the newer offer replaced the waiting one
  std::size_t index = 9;
  EXPECT_EQ(catalog.FindUpdateByName("FED", &index), 0);
  EXPECT_EQ(index, 1u);
  catalog.DropUnneeded();
  ASSERT_EQ(catalog.GetUpdates().size(), 1u);
  EXPECT_EQ(catalog.FindUpdateByName("fed", &index), zon::kNoSuchUpdate);

  // At most 14 products; a missing folder leaves the component out.
  std::string fourteen = "PROD";
  for (int i = 1; i < 14; ++i) fourteen += ";PROD";
  EXPECT_EQ(catalog.LoadInstalled(fourteen), 0);
  EXPECT_EQ(catalog.GetInstalled().size(), 28u);
  EXPECT_EQ(catalog.LoadInstalled(fourteen + ";PROD"), zon::kUpdateFailed);
  EXPECT_EQ(catalog.LoadInstalled(""), zon::kUpdateFailed);
  catalog.GetInstalled().clear();
  List("tax:1-2\t/no/such/folder\tTax\t1\t\n");
  EXPECT_EQ(catalog.LoadInstalled("PROD"), 0);
  EXPECT_TRUE(catalog.GetInstalled().empty());
}

TEST_F(CatalogTest, UpdatesWithTheirOwnUpdaterInstallAfterTheirDigestIsChecked) {
  Offer("tax", "tax:1-5", "new tax code");
  zbsStatus status = 0;
  zefUpdateCatalog catalog(&status, Catalog(), "PROD");
  ASSERT_EQ(catalog.GetUpdates().size(), 1u);
  ASSERT_EQ(catalog.AddUpdate(Component("fed:3-1", "fed:3-2")), 0);  // no updater: stays for the update program
  zefInstalledComponentList list(&status, inst() + "/group.ver");
  ASSERT_EQ(catalog.ApplyUpdates(&list), 0);
  EXPECT_EQ(testsupport::TempDir::ReadFile(inst() + "/tax.bin"), "new tax code");
  EXPECT_FALSE(fs::exists(upd() + "/tax.rtp"));
  EXPECT_EQ(testsupport::TempDir::ReadFile(inst() + "/group.ver"),
            "tax:1-5\t" + inst() + "\tTax forms\t1\tUpdaterFile:tax.bin\nfed:3-1\t" + inst() + "\tFederal\t1\t\n");
  ASSERT_EQ(catalog.GetUpdates().size(), 1u);
  EXPECT_EQ(catalog.GetUpdates()[0].GetName(), "fed");
}

// The catalog names the folder and file an update goes to, but only the
// install list decides: a catalog section that names another folder or
// another file installs into the list's folder under the list's name.
TEST_F(CatalogTest, AnUpdateInstallsOnlyWhereTheInstallListSays) {
  Offer("tax", "tax:1-5", "new tax code");
  fs::create_directories(root / "elsewhere");
  {
    zbsStatus status = 0;
    zefUpdateCatalog first(&status, Catalog(), "PROD");
    ASSERT_EQ(first.GetUpdates().size(), 1u);
  }
  // The saved catalog edited: another folder, another file name.
  std::string text = testsupport::TempDir::ReadFile(Catalog());
  fs::permissions(Catalog(), fs::perms::owner_read | fs::perms::owner_write);
  const std::string stated = "UpdateDirectory=\"" + inst() + ";\"";
  ASSERT_NE(text.find(stated), std::string::npos) << text;
  text.replace(text.find(stated), stated.size(), "UpdateDirectory=\"" + (root / "elsewhere") + ";\"");
  text.replace(text.find("UpdaterFilename=tax.bin"), 23, "UpdaterFilename=calvarin");
  WriteFile(Catalog(), text);
  zbsStatus status = 0;
  zefUpdateCatalog catalog(&status, Catalog(), "PROD");
  ASSERT_EQ(catalog.GetUpdates().size(), 1u);
  EXPECT_EQ(catalog.GetUpdates()[0].directories, inst() + ";");
  EXPECT_EQ(catalog.GetUpdates()[0].updaterFile, "tax.bin");
  // Even a component changed after loading goes where the list says.
  catalog.GetUpdates()[0].directories = root / "elsewhere";
  zefInstalledComponentList list(&status, inst() + "/group.ver");
  ASSERT_EQ(catalog.ApplyUpdates(&list), 0);
  EXPECT_EQ(testsupport::TempDir::ReadFile(inst() + "/tax.bin"), "new tax code");
  EXPECT_TRUE(fs::is_empty(root / "elsewhere"));
  EXPECT_FALSE(fs::exists(inst() + "/calvarin"));
}

// What a run cut off during an install leaves is mended by the next: the
// copy under way (NAME.part) goes, and an updater put in place before the
// list was saved is installed again and listed, its payload kept until then.
TEST_F(CatalogTest, ARunCutOffDuringAnInstallIsMendedByTheNext) {
  Offer("tax", "tax:1-5", "new tax code");
  WriteFile(inst() + "/tax.bin.part", "half a co");
  WriteFile(inst() + "/tax.bin", "new tax code");  // in place; the list still says 1-2
  zbsStatus status = 0;
  zefUpdateCatalog catalog(&status, Catalog(), "PROD");
  ASSERT_EQ(catalog.GetUpdates().size(), 1u);
  zefInstalledComponentList list(&status, inst() + "/group.ver");
  ASSERT_EQ(list.FindByName("tax")->version, "1-2");
  ASSERT_EQ(catalog.ApplyUpdates(&list), 0);
  EXPECT_FALSE(fs::exists(inst() + "/tax.bin.part"));
  EXPECT_EQ(testsupport::TempDir::ReadFile(inst() + "/tax.bin"), "new tax code");
  zefInstalledComponentList again(&status, inst() + "/group.ver");
  EXPECT_EQ(again.FindByName("tax")->version, "1-5");
  EXPECT_FALSE(fs::exists(upd() + "/tax.rtp"));
  EXPECT_TRUE(catalog.GetUpdates().empty());
}

// An installation copied elsewhere updates itself, never the installation
// it was copied from: its own list (found above the running program) is
// read and saved with its spelling, and the folders it names are taken in
// the copy. A folder outside the installation is no place to install into.
TEST_F(CatalogTest, ACopiedInstallationUpdatesItself) {
  const std::string copy = root / "copy";
  fs::create_directories(copy + "/bin");
  WriteFile(copy + "/group.ver", "tax:1-2\t" + inst() + "\tTax forms\t1\tUpdaterFile:Tax.BIN\nfed:3-1\t" +
                                     root / "outside" + "\tFederal\t1\tUpdaterFile:fed.bin\n");
  fs::create_directories(root / "outside");
  zefUpdate::SetRunningProgram(copy + "/bin/calvarin");
  std::string listPath;
  ASSERT_TRUE(zefUpdate::GetInstallListPath("PROD", &listPath));
  EXPECT_EQ(listPath, copy + "/group.ver");
  EXPECT_EQ(zefUpdate::PlaceDirectory("PROD", inst() + "/sub"), copy + "/sub");
  EXPECT_EQ(zefUpdate::PlaceDirectory("PROD", root / "outside"), "");

  Offer("tax", "tax:1-5", "new tax code");
  Offer("fed", "fed:3-2", "new federal code");
  zbsStatus status = 0;
  zefUpdateCatalog catalog(&status, Catalog(), "PROD");
  ASSERT_EQ(catalog.GetUpdates().size(), 1u);  // fed's folder lies outside: not offered
  EXPECT_EQ(catalog.GetUpdates()[0].directories, copy + ";");
  zefInstalledComponentList list(&status, listPath);
  ASSERT_EQ(catalog.ApplyUpdates(&list), 0);
  EXPECT_EQ(testsupport::TempDir::ReadFile(copy + "/Tax.BIN"), "new tax code");
  EXPECT_FALSE(fs::exists(inst() + "/tax.bin"));
  EXPECT_FALSE(fs::exists(inst() + "/Tax.BIN"));
  EXPECT_TRUE(fs::is_empty(root / "outside"));
  EXPECT_EQ(testsupport::TempDir::ReadFile(copy + "/group.ver"),
            "tax:1-5\t" + inst() + "\tTax forms\t1\tUpdaterFile:Tax.BIN\nfed:3-1\t" + root / "outside" +
                "\tFederal\t1\tUpdaterFile:fed.bin\n");
  EXPECT_EQ(testsupport::TempDir::ReadFile(inst() + "/group.ver"),
            "tax:1-2\t" + inst() + "\tTax forms\t1\tUpdaterFile:tax.bin\nfed:3-1\t" + inst() + "\tFederal\t1\t\n");
}

// A copy whose INI names the copy itself while its list, copied as it was,
// still names the installation it came from: the update goes into the
// copy that runs, never into the other installation.
TEST_F(CatalogTest, ACopyWhoseListNamesTheOriginalUpdatesItself) {
  const std::string copy = root / "copy";
  fs::create_directories(copy);
  fs::copy_file(inst() + "/group.ver", copy + "/group.ver");
  config.Write("calvarin/PROD.INI", "[UninstallInfo]\nInstDir=" + copy + "\n");
  zefUpdate::SetRunningProgram(copy + "/calvarin");
  zefUpdate::InstallPlace place;
  ASSERT_TRUE(zefUpdate::GetInstallPlace("PROD", &place));
  EXPECT_EQ(place.running, copy);
  EXPECT_EQ(place.written, inst());
  EXPECT_EQ(zefUpdate::PlaceDirectory("PROD", inst()), copy);
  EXPECT_EQ(zefUpdate::PlaceDirectory("PROD", root / "elsewhere"), "");

  Offer("tax", "tax:1-5", "new tax code");
  zbsStatus status = 0;
  zefUpdateCatalog catalog(&status, Catalog(), "PROD");
  ASSERT_EQ(catalog.GetUpdates().size(), 1u);
  EXPECT_EQ(catalog.GetUpdates()[0].directories, copy + ";");
  zefInstalledComponentList list(&status, place.list);
  ASSERT_EQ(catalog.ApplyUpdates(&list), 0);
  EXPECT_EQ(testsupport::TempDir::ReadFile(copy + "/tax.bin"), "new tax code");
  EXPECT_FALSE(fs::exists(inst() + "/tax.bin"));
  EXPECT_EQ(zefInstalledComponentList(&status, inst() + "/group.ver").FindByName("tax")->version, "1-2");
  EXPECT_EQ(zefInstalledComponentList(&status, copy + "/group.ver").FindByName("tax")->version, "1-5");
}

// An installation this user may not change: the update stops before
// anything is written and names the folder, the payload kept for a run that
// may.
TEST_F(CatalogTest, AnInstallationThatCannotBeWrittenIsNamed) {
  if (geteuid() == 0) GTEST_SKIP() << "the superuser writes into any folder";
  Offer("tax", "tax:1-5", "new tax code");
  zbsStatus status = 0;
  zefUpdateCatalog catalog(&status, Catalog(), "PROD");
  ASSERT_EQ(catalog.GetUpdates().size(), 1u);
  zefInstalledComponentList list(&status, inst() + "/group.ver");
  ASSERT_EQ(chmod(inst().c_str(), 0555), 0);
  EXPECT_EQ(catalog.ApplyUpdates(&list), zbs::kAccessDenied);
  EXPECT_EQ(catalog.GetUnwritableFolder(), inst());
  ASSERT_EQ(chmod(inst().c_str(), 0755), 0);
  EXPECT_FALSE(fs::exists(inst() + "/tax.bin"));
  EXPECT_TRUE(fs::exists(upd() + "/tax.rtp"));
  EXPECT_EQ(list.FindByName("tax")->version, "1-2");
}

// A file the update replaces that this user may not write, in a folder he
// may: the update stops before anything is written and names the file.
TEST_F(CatalogTest, AFileThatCannotBeReplacedIsNamed) {
  if (geteuid() == 0) GTEST_SKIP() << "the superuser writes any file";
  for (const char* name : {"tax.bin", "group.ver"}) {
    SCOPED_TRACE(name);
    const std::string file = inst() + "/" + name;
    if (!fs::exists(file)) WriteFile(file, "old updater");
    const std::string before = testsupport::TempDir::ReadFile(file);
    Offer("tax", "tax:1-5", "new tax code");
    zbsStatus status = 0;
    zefUpdateCatalog catalog(&status, Catalog(), "PROD");
    ASSERT_EQ(catalog.GetUpdates().size(), 1u);
    zefInstalledComponentList list(&status, inst() + "/group.ver");
    ASSERT_EQ(chmod(file.c_str(), 0444), 0);
    EXPECT_EQ(catalog.ApplyUpdates(&list), zbs::kAccessDenied);
    EXPECT_EQ(catalog.GetUnwritableFile(), file);
    EXPECT_EQ(catalog.GetUnwritableFolder(), "");
    ASSERT_EQ(chmod(file.c_str(), 0644), 0);
    EXPECT_EQ(testsupport::TempDir::ReadFile(file), before);
    EXPECT_TRUE(fs::exists(upd() + "/tax.rtp"));
    EXPECT_EQ(zefInstalledComponentList(&status, inst() + "/group.ver").FindByName("tax")->version, "1-2");
  }
}

TEST_F(CatalogTest, APayloadThatFailsItsDigestIsDeletedAndNotInstalled) {
  struct Case {
    const char* name;
    const char* digest;
  };
  const Case cases[] = {{"mismatch", "00000000000000000000000000000000000000000000000000000000000000ff"},
                        {"none", ""}};
  for (const Case& c : cases) {
    Offer("tax", "tax:1-5", "tampered", c.digest);
    zbsStatus status = 0;
    zefUpdateCatalog catalog(&status, Catalog(), "PROD");
    ASSERT_EQ(catalog.GetUpdates().size(), 1u) << c.name;
    zefInstalledComponentList list(&status, inst() + "/group.ver");
    EXPECT_EQ(catalog.ApplyUpdates(&list), zon::kUpdateFailed) << c.name;
    EXPECT_FALSE(fs::exists(upd() + "/tax.rtp")) << c.name;
    EXPECT_FALSE(fs::exists(inst() + "/tax.bin")) << c.name;
    EXPECT_EQ(list.GetEntries()[0].version, "1-2") << c.name;
    fs::remove(Catalog());
  }
}

TEST_F(CatalogTest, ASaveThatFailsHalfWayLeavesTheOldCatalog) {
  Offer("tax", "tax:1-5", "payload");
  zbsStatus status = 0;
  zefUpdateCatalog catalog(&status, Catalog(), "PROD");
  const std::string before = testsupport::TempDir::ReadFile(Catalog());
  ASSERT_FALSE(before.empty());
  ASSERT_EQ(catalog.AddUpdate(Component("fed:3-1", "fed:3-2")), 0);
  ASSERT_EQ(catalog.AddUpdate(Component("../x:3-1", "x:3-2")), 0);  // cannot be stored
  EXPECT_EQ(catalog.Save(), zon::kUpdateFailed);
  EXPECT_EQ(testsupport::TempDir::ReadFile(Catalog()), before);
  struct stat info {};
  ASSERT_EQ(stat(Catalog().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0222, 0u);
}

TEST_F(CatalogTest, TheUpdateFolderDefaultsToAPrivateDataFolder) {
  testsupport::TempDir data;
  testsupport::ScopedEnv dataHome{"XDG_DATA_HOME", data.path().c_str()};
  std::string path;
  ASSERT_TRUE(zefUpdate::GetUpdateCatalogPath(&path));
  EXPECT_EQ(path, data.path() + "/calvarin/updates/Updates.dat");
  struct stat info {};
  ASSERT_EQ(stat((data.path() + "/calvarin/updates").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  config.Write("calvarin/TPRWIN98.INI", "[UninstallInfo]\nUpdateDir=" + upd() + "/\n");
  ASSERT_TRUE(zefUpdate::GetUpdateCatalogPath(&path));
  EXPECT_EQ(path, upd() + "/Updates.dat");
  config.Write("calvarin/TPRWIN98.INI", "[UninstallInfo]\nUpdateDir=relative/dir\n");
  EXPECT_FALSE(zefUpdate::GetUpdateCatalogPath(&path));
}

}  // namespace
