#include "calc/zbsEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/tempdir.h"
#include "calc/zCalcFormDataCache.h"
#include "calc/zCalcFormSetIndexStream.h"
#include "calc/zCalcQueue.h"
#include "formlib/zfdFormLibrary.h"
#include "foundation/zbsResourceFile.h"
#include "returnmodel/model/ztfEngine.h"
#include "returnmodel/base/ztfErrorCounter.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/model/ztfTaxReturn.h"

using testsupport::TempDir;

namespace {

namespace fs = std::filesystem;

// Uses EXPECT rather than ASSERT because a fatal assertion cannot be used in a function that
// returns a value; on a bad status the test is marked failed and the path is still returned.
zbsPath PathOf(const std::string& text) {
  zbsStatus st = 0;
  zbsPath path(&st, text.c_str());
  EXPECT_EQ(st, 0);
  return path;
}

// Copies the paths out as strings so that lists can be compared by value and in order.
std::vector<std::string> Texts(const zbsPtrArray& list) {
  std::vector<std::string> texts;
  for (std::uint16_t i = 0; i < list.GetCount(); ++i) {
    // static_cast checks nothing at run time, so every element must be a non-null zbsPath; a list
    // of another object type would be misread here.
    texts.push_back(static_cast<const zbsPath*>(static_cast<const zbsObject*>(list.GetAt(i)))->GetText());
  }
  return texts;
}

// A configuration whose check, close and lifetime the tests control.
class TestConfig : public ztpProductConfig {
 public:
  // Starts out initialised, so a later IsInitialised() of false can only come from the environment
  // having reset it. The counter is optional, and when given it must outlive the object.
  explicit TestConfig(int* deleted = nullptr) : m_deleted(deleted) { SetInitialised(true); }
  ~TestConfig() override {
    if (m_deleted) ++*m_deleted;
  }
  zbsStatus Check() override { return check; }
  zbsStatus Close() override {
    ++closes;
    return close;
  }
  zbsStatus check = 0;
  zbsStatus close = 0;
  int closes = 0;

 private:
  int* m_deleted;
};

// An entry table that reports no errors and accepts every field, so its only influence on a test
// is the current form set it remembers and the deletion it counts.
class TestEntryTable : public ztfErrorCounter {
 public:
  explicit TestEntryTable(int* deleted = nullptr) : m_deleted(deleted) {}
  ~TestEntryTable() override {
    if (m_deleted) ++*m_deleted;
  }
  std::uint16_t GetErrorCount() override { return 0; }
  zbsStatus RemoveFieldRecords(ztfFormBase*, std::uint16_t, std::uint16_t) override { return 0; }
  zbsStatus CheckField(ztfFormBase*, std::uint16_t, std::uint16_t, ztfField*, std::uint16_t) override { return 0; }
  // Swaps the form set and hands back the one before it, so null is returned on the first call and
  // passing null clears it.
  ztfFormSetBase* SetCurrentFormSet(ztfFormSetBase* formSet) override {
    ztfFormSetBase* previous = current;
    current = formSet;
    return previous;
  }
  ztfFormSetBase* current = nullptr;

 private:
  int* m_deleted;
};

class Listener : public zbsEnvironmentListener {
 public:
  void OnLibraryReady(zbsStatus status, const zbsPtrArray& folders, zfdFormLibrary* library) override {
    ++calls;
    heardStatus = status;
    // Kept as strings, so the checks made after Open do not depend on how long the list passed in
    // lives.
    heardFolders = Texts(folders);
    heardLibrary = library;
  }
  int calls = 0;
  // Starts at a non-zero value, so a heard status of 0 proves that the callback really ran.
  zbsStatus heardStatus = 1;
  std::vector<std::string> heardFolders;
  zfdFormLibrary* heardLibrary = nullptr;
};

// A program folder: the executable's place, the product module beside it and
// a copy of the form library under "forms".
void MakeProgram(const std::string& program) {
  fs::create_directories(program);
  // ENV_PRODUCT_MODULE and ENV_LIBRARY are not defined in this source; the build has to supply
  // them as paths.
  fs::copy(ENV_PRODUCT_MODULE, program + "/tprw98.dll");
  // Without the recursive option fs::copy would leave out the library's subfolders.
  fs::copy(ENV_LIBRARY, program + "/forms", fs::copy_options::recursive);
}

class EnvironmentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Environment variables last for the whole process, so a value left by an earlier test or by
    // the shell would redirect the search for the module.
    unsetenv("JVWPROD");
    MakeProgram(program);
    // Only the path matters: the fixture creates no file called calvarin, and the environment
    // takes the directory part from it.
    ASSERT_EQ(env.SetExecutablePath(PathOf(program + "/calvarin")), 0);
    env.SetUserCacheDirectory(home + "/cache");
  }
  // Runs after tests that have already closed the environment too, so Close must answer 0 when
  // there is nothing left to close.
  void TearDown() override {
    EXPECT_EQ(env.Close(), 0);
    (void)zbsResourceFile::CloseUnused();
  }
  void WriteScanDirs(const std::string& text) { dir.Write("program/SCANDIRS.TXT", text); }

  TempDir dir;
  std::string program = dir / "program";
  std::string home = dir / "home";
  // Counts deletions of the entry table; declared before the environment so
  // that it outlives a table the environment still holds when the test ends.
  int tableDeleted = 0;
  // Declared last and therefore destroyed first, while dir and the folder names are still alive.
  zbsEnvironment env;
};

// Without SCANDIRS.TXT the order is the configuration's folders, then the caller's default list,
// then the executable's directory. The created flag tells who owns the result: true means the
// caller must free the list and its paths, false means it is borrowed.
TEST_F(EnvironmentTest, ReadScanDirsWithoutTheFileFallsBackInOrder) {
  bool created = true;
  zbsPtrArray* list = nullptr;

  // Nothing configured: the executable's own directory, in a new list.
  ASSERT_EQ(env.ReadScanDirs(&created, &list, nullptr), 0);
  ASSERT_TRUE(created);
  EXPECT_EQ(Texts(*list), std::vector<std::string>{program});
  list->DeleteAll();
  delete list;

  // A default list is used as it is.
  zbsPtrArray defaults(true);
  zbsPath fallback = PathOf("/defaults");
  (void)defaults.Add(&fallback);
  ASSERT_EQ(env.ReadScanDirs(&created, &list, &defaults), 0);
  EXPECT_FALSE(created);
  EXPECT_EQ(list, &defaults);
  // The list points at fallback, a local object, so the entry is taken out with RemoveAll and not
  // deleted.
  defaults.RemoveAll();

  // The configuration's folders come before the default list.
  auto* config = new TestConfig;
  ASSERT_EQ(config->AddFolder(PathOf("/configured")), 0);
  env.SetProductConfig(std::unique_ptr<TestConfig>(config));  // the environment owns it now
  ASSERT_EQ(env.ReadScanDirs(&created, &list, &defaults), 0);
  EXPECT_FALSE(created);
  // Compares addresses, not contents: the caller gets the configuration's own list, which must not
  // be deleted and lives no longer than the configuration.
  EXPECT_EQ(list, &config->GetFolders());
}

// Lines may end in CR LF or LF, and the first empty line ends the list, so the folder named after
// it is not read.
TEST_F(EnvironmentTest, ReadScanDirsReadsLinesUpToAnEmptyOne) {
  fs::create_directories(dir / "a");
  fs::create_directories(dir / "c");
  // The / operator binds tighter than +, so each dir / "x" is a finished string before the line
  // end is appended.
  WriteScanDirs(dir / "a" + "\r\n" + dir / "missing" + "\n" + dir / "c" + "\n\n" + dir / "after" + "\n");
  bool created = false;
  zbsPtrArray* list = nullptr;
  // A missing folder is reported but stays in the list in its place. The list is handed out along
  // with the non-zero status, so the caller has to free it in this case as well.
  EXPECT_EQ(env.ReadScanDirs(&created, &list, nullptr), zcalc::kFolderMissing);
  ASSERT_TRUE(created);
  EXPECT_EQ(Texts(*list), (std::vector<std::string>{dir / "a", dir / "missing", dir / "c"}));
  list->DeleteAll();
  delete list;
}

// The configuration's directory wins over the executable's. A path given to Open, the remaining
// source, is covered by the test that opens with a program path.
TEST_F(EnvironmentTest, ProgramDirectoryComesFromThePathTheConfigurationOrTheExecutable) {
  zbsPath path;
  ASSERT_EQ(env.GetProgramDirectory(&path), 0);
  EXPECT_EQ(path.GetText(), program);

  auto* config = new TestConfig;
  ASSERT_EQ(config->SetProgramDirectory(PathOf(home)), 0);
  env.SetProductConfig(std::unique_ptr<TestConfig>(config));  // the environment owns it now
  ASSERT_EQ(env.GetProgramDirectory(&path), 0);
  EXPECT_EQ(path.GetText(), home);
}

TEST_F(EnvironmentTest, OpenBuildsTheBackEndAndCloseTakesItDown) {
  WriteScanDirs(program + "/forms\n");
  int configDeleted = 0;
  auto* config = new TestConfig(&configDeleted);
  // Open treats this status as a warning: it goes on and returns it at the end, whereas 7001 in
  // the failure cases stops the opening.
  config->check = zcalc::kProgramIniMissing;
  env.SetProductConfig(std::unique_ptr<TestConfig>(config));  // the environment owns it now
  auto* table = new TestEntryTable(&tableDeleted);
  env.SetEntryTable(std::unique_ptr<TestEntryTable>(table));  // the environment owns it now
  Listener listener;

  // A warning of the configuration is the answer of a successful opening.
  ASSERT_EQ(env.Open(nullptr, 1, nullptr, &listener), zcalc::kProgramIniMissing);
  ztfEngine* engine = env.GetReturnModel();
  ASSERT_NE(engine, nullptr);
  EXPECT_EQ(engine->GetErrorCounter(), table);
  ASSERT_NE(engine->GetFormLibrary()->FindForm("US1040"), nullptr);
  // The product's shared-data file, beside the executable.
  ASSERT_NE(engine->GetSharedDataPath(), nullptr);
  EXPECT_EQ(engine->GetSharedDataPath()->GetText(), program + "/data/shared.dat");
  ASSERT_NE(env.GetCalcQueue(), nullptr);
  EXPECT_EQ(zCalcQueue::GetInstance(), env.GetCalcQueue());
  EXPECT_EQ(env.GetFormDataCache()->GetPath(), program + "/calc.cch");
  EXPECT_EQ(listener.calls, 1);
  // The listener hears the status of the library, not the configuration's warning that Open itself
  // returns.
  EXPECT_EQ(listener.heardStatus, 0);
  EXPECT_EQ(listener.heardFolders, std::vector<std::string>{program + "/forms"});
  EXPECT_EQ(listener.heardLibrary, engine->GetFormLibrary());

  zbsStatus st = 0;
  // This test has started no calculation, so a null result with status 0 means there was nothing
  // to do, not that something failed.
  EXPECT_EQ(env.Calculate(&st, 0, 0), nullptr);
  EXPECT_EQ(st, 0);

  // A form set's windows open and close.
  ztfTaxReturn* ret = new ztfTaxReturn(&st, engine);
  auto* set = new ztfFormSet(&st, ret, "US1040");
  ASSERT_EQ(st, 0);
  int errorLists = 0;
  // The maker runs inside FormSetOpened, which is why the counter can be checked straight after
  // the call. The lambda captures locals by reference, so it must not be called once this test has
  // returned.
  env.SetErrorListMaker([&](ztfFormSetBase* s) {
    EXPECT_EQ(s, set);
    ++errorLists;
    return zbsStatus{0};
  });
  ASSERT_EQ(env.FormSetOpened(set), 0);
  EXPECT_EQ(errorLists, 1);
  EXPECT_EQ(table->current, set);
  // Opening takes one use of the form definition in the data cache and closing gives it back; the
  // two calls must stay paired for the count to return to 0.
  EXPECT_EQ(env.GetFormDataCache()->GetUseCount(set->GetFormDefinition()), 1);
  env.FormSetClosed(set);
  EXPECT_EQ(table->current, nullptr);
  EXPECT_EQ(env.GetFormDataCache()->GetUseCount(set->GetFormDefinition()), 0);

  EXPECT_EQ(env.Close(), 0);
  EXPECT_EQ(env.GetReturnModel(), nullptr);
  EXPECT_EQ(zCalcQueue::GetInstance(), nullptr);
  EXPECT_EQ(env.GetProductConfig(), nullptr);
  // Exactly 1 shows both that the object was released and that it was not deleted twice.
  EXPECT_EQ(configDeleted, 1);
  EXPECT_EQ(tableDeleted, 1);
  EXPECT_EQ(env.GetEntryTable(), nullptr);
}

// The configuration's 107 comes out of Close as zbs::kWriteFailed. The configuration is dropped
// all the same, so the second Close in TearDown succeeds, but the entry table is kept, unlike
// after a Close without error.
TEST_F(EnvironmentTest, EntryTableStaysWhenTheConfigurationFailsToClose) {
  WriteScanDirs(program + "/forms\n");
  auto* config = new TestConfig;
  config->close = 107;
  env.SetProductConfig(std::unique_ptr<TestConfig>(config));  // the environment owns it now
  env.SetEntryTable(std::make_unique<TestEntryTable>(&tableDeleted));
  ASSERT_EQ(env.Open(nullptr, 1, nullptr, nullptr), 0);
  EXPECT_EQ(env.Close(), zbs::kWriteFailed);
  EXPECT_EQ(env.GetProductConfig(), nullptr);
  EXPECT_EQ(tableDeleted, 0);
  EXPECT_NE(env.GetEntryTable(), nullptr);
}

TEST_F(EnvironmentTest, ProgramPathHoldsTheModuleAndNamesTheProgramDirectory) {
  // The module only in another folder, which the caller names.
  const std::string other = dir / "other";
  fs::create_directories(other);
  // The name is in upper case here and in lower case in the test of the variable; Open has to find
  // the module under both spellings, even where file names are case-sensitive.
  fs::rename(program + "/tprw98.dll", other + "/TPRW98.DLL");
  WriteScanDirs(program + "/forms\n");
  env.SetProductConfig(std::make_unique<TestConfig>());
  const zbsPath programPath = PathOf(other);
  ASSERT_EQ(env.Open(nullptr, 1, &programPath, nullptr), 0);
  zbsPath path;
  ASSERT_EQ(env.GetProgramDirectory(&path), 0);
  EXPECT_EQ(path.GetText(), other);
}

TEST_F(EnvironmentTest, ModuleIsLookedForInTheDirectoryTheVariableNames) {
  const std::string other = dir / "other";
  fs::create_directories(other);
  fs::rename(program + "/tprw98.dll", other + "/tprw98.dll");
  WriteScanDirs(program + "/forms\n");
  env.SetProductConfig(std::make_unique<TestConfig>());
  setenv("JVWPROD", other.c_str(), 1);
  // EXPECT and not ASSERT, because a fatal failure would leave the test before the variable is
  // removed again.
  EXPECT_EQ(env.Open(nullptr, 1, nullptr, nullptr), 0);
  unsetenv("JVWPROD");
}

// Works without the fixture because each case needs its own folder and environment. A case spoils
// one thing in an otherwise working setup, so the expected status can be traced to that one
// change.
TEST(EnvironmentOpen, FailedOpeningsLeaveNothingOpen) {
  struct Case {
    const char* what;
    // A plain function pointer, so the lambdas in the table cannot capture anything and get all
    // they need through the two parameters.
    void (*prepare)(const std::string& root, TestConfig* config);
    zbsStatus expected;
  };
  const Case cases[] = {
      {"no product module", [](const std::string& root, TestConfig*) { fs::remove(root + "/program/tprw98.dll"); },
       zcalc::kProductModuleNotFound},
      {"configuration error", [](const std::string&, TestConfig* c) { c->check = 7001; }, 7001},
      {"module without the file pattern",
       [](const std::string& root, TestConfig*) {
         // MakeProgram has already put a module there, and fs::copy reports an error for an
         // existing target unless told to overwrite it.
         fs::copy(ENV_PRODUCT_NO_PATTERN, root + "/program/tprw98.dll", fs::copy_options::overwrite_existing);
       },
       zcalc::kProductStringMissing},
      {"listed folder missing",
       [](const std::string& root, TestConfig*) {
         // Opening the stream truncates the valid list written before prepare runs, so the missing
         // folder is the only entry.
         std::ofstream(root + "/program/SCANDIRS.TXT") << root << "/nowhere\n";
       },
       zcalc::kFolderMissing},
  };
  unsetenv("JVWPROD");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir root;
    const std::string program = root / "program";
    MakeProgram(program);
    root.Write("program/SCANDIRS.TXT", program + "/forms\n");
    zbsEnvironment env;
    env.SetUserCacheDirectory(root / "cache");
    ASSERT_EQ(env.SetExecutablePath(PathOf(program + "/calvarin")), 0);
    auto* config = new TestConfig;
    env.SetProductConfig(std::unique_ptr<TestConfig>(config));  // the environment owns it now
    // Must come after MakeProgram and the writing of SCANDIRS.TXT, since the cases remove or
    // replace those files. The raw pointer is still good because the environment keeps the
    // configuration alive.
    c.prepare(root.path(), config);
    EXPECT_EQ(env.Open(nullptr, 1, nullptr, nullptr), c.expected);
    EXPECT_EQ(env.GetReturnModel(), nullptr);
    EXPECT_EQ(env.GetCalcQueue(), nullptr);
    // A failed opening keeps the configuration but takes away its initialised state, which
    // TestConfig had set in its constructor.
    ASSERT_NE(env.GetProductConfig(), nullptr);
    EXPECT_FALSE(env.GetProductConfig()->IsInitialised());
    (void)zbsResourceFile::CloseUnused();
  }
}

TEST_F(EnvironmentTest, CalculationDataGoesToTheUserCacheWhenTheProgramFolderIsReadOnly) {
  auto* config = new TestConfig;
  // The configuration names a program directory that does not exist, so
  // nothing can be written there.
  ASSERT_EQ(config->SetProgramDirectory(PathOf(dir / "readonly")), 0);
  // No SCANDIRS.TXT is written in this test, so the library's folder has to come from the
  // configuration.
  ASSERT_EQ(config->AddFolder(PathOf(program + "/forms")), 0);
  env.SetProductConfig(std::unique_ptr<TestConfig>(config));  // the environment owns it now
  ASSERT_EQ(env.Open(nullptr, 1, nullptr, nullptr), 0);
  EXPECT_EQ(env.GetFormDataCache()->GetPath(), home + "/cache/calc.cch");
  // Nothing in the test creates this directory, so it must have been made on the way to placing
  // the cache there.
  EXPECT_TRUE(fs::is_directory(home + "/cache"));
}

}  // namespace

namespace {

// The caches and index files an opening leaves in a folder, with their
// modification times.
std::map<std::string, fs::file_time_type> CacheFiles(const std::string& folder) {
  // Keyed by full path, so comparing two of these maps shows a file that was added, removed or
  // rewritten.
  std::map<std::string, fs::file_time_type> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string ext = entry.path().extension().string();
    if (entry.is_regular_file() && (ext == ".hhc" || ext == ".idx" || ext == ".cch")) {
      files[entry.path().string()] = entry.last_write_time();
    }
  }
  return files;
}

}  // namespace

TEST_F(EnvironmentTest, SecondOpeningWithTheSameLibraryRewritesNoCacheOrIndexFile) {
  WriteScanDirs(program + "/forms\n");
  env.SetEntryTable(std::make_unique<TestEntryTable>());
  // Close drops the configuration, so every opening needs a new one.
  auto open = [&] {
    env.SetProductConfig(std::make_unique<TestConfig>());
    return env.Open(nullptr, 1, nullptr, nullptr);
  };
  ASSERT_EQ(open(), 0);
  const std::string indexStream = program + "/formsets.idx";
  EXPECT_EQ(env.GetIndexStreamPath(), indexStream);
  zfdFormLibrary* library = env.GetReturnModel()->GetFormLibrary();
  std::uint32_t stamp = 0;
  ASSERT_TRUE(zCalcFormSetIndexStream(indexStream).ReadStamp(&stamp));
  // The stamp ties the index stream to the library's files; the library pointer is valid only
  // until Close.
  EXPECT_EQ(stamp, library->GetFormFileSum());
  ASSERT_EQ(env.Close(), 0);

  auto files = CacheFiles(program);
  ASSERT_GE(files.size(), 3u);  // the index stream, the outline cache and an index file per form set
  EXPECT_EQ(files.count(program + "/calc.cch"), 1u);
  // Moves the files a day into the past, so a rewrite during the second opening shows even if it
  // happens within the clock's resolution.
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24);
  for (auto& [path, time] : files) {
    fs::last_write_time(path, old);
    // The map must carry the same time as the file, otherwise the comparison after the second
    // opening would fail for every entry.
    time = old;
  }
  ASSERT_EQ(open(), 0);
  EXPECT_EQ(CacheFiles(program), files);
  ASSERT_EQ(env.Close(), 0);

  // A damaged index stream is written again.
  fs::resize_file(indexStream, fs::file_size(indexStream) - 1);
  ASSERT_EQ(open(), 0);
  EXPECT_NE(fs::last_write_time(indexStream), old);
  EXPECT_TRUE(zCalcFormSetIndexStream(indexStream).ReadStamp(&stamp));
}
