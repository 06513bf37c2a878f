// Bad input to the compiler and to the formlib program: every case ends
// with a message and a failure, never with a crash or a silent success.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/tools/formlib_helpers.h"

namespace formlibtool::testing {
namespace {

namespace fs = std::filesystem;

const char* const kOneForm = R"(file "ONE.FL1"
  group
    form ONE
      set S 1
      number 1
    end
  end
end
)";

TEST(BadInput, DeeplyNestedTablesAreRefusedNotOverflowed) {
  std::string source = "file \"DEEP.FL1\"\n  group\n    form DEEP\n      set S 1\n      number 1\n    end\n    block 100 data\n";
  const int depth = 5000;
  // Each level opens both a table and a record, so each needs two `end` lines below. The source is
  // otherwise well formed, which leaves the depth as its only fault: 5000 levels against a limit
  // of 64, answered with one error and not one per level.
  for (int n = 0; n < depth; ++n) source += "table kind 0\nrecord\n";
  for (int n = 0; n < depth; ++n) source += "end\nend\n";
  source += "    end\n  end\nend\n";
  const BuildResult result = BuildLibrary({{"deep", source}});
  ASSERT_EQ(result.errors.size(), 1u);
  EXPECT_NE(result.errors[0].message.find("tables nest more than 64 deep"), std::string::npos)
      << result.errors[0].Format();
  EXPECT_TRUE(result.files.empty());

  // Nested entry groups of an item definition, likewise.
  std::string groups =
      "file \"DEEP.FL1\"\n  group\n    form DEEP\n      set S 1\n      number 1\n    end\n"
      "    block 7101 routine\n      itemdef 1 2 3 4\n        code int 5\n";
  for (int n = 0; n < depth; ++n) groups += "entry 1 group\n";
  for (int n = 0; n < depth; ++n) groups += "end\n";
  groups += "      end\n    end\n  end\nend\n";
  const BuildResult nested = BuildLibrary({{"deep", groups}});
  ASSERT_EQ(nested.errors.size(), 1u);
  EXPECT_NE(nested.errors[0].message.find("entry groups nest more than 64 deep"), std::string::npos)
      << nested.errors[0].Format();
}

TEST(BadInput, NamesWithAZeroByteAreRefused) {
  // The doubled backslash puts the two characters \0 into the source text; the zero byte only
  // comes about when the compiler reads the quoted name.
  const std::string names[] = {
      "form \"ON\\0E\"",  // a form name
  };
  for (const std::string& form : names) {
    std::string source = kOneForm;
    source.replace(source.find("form ONE"), 8, form);
    const BuildResult result = BuildLibrary({{"nul", source}});
    ASSERT_EQ(result.errors.size(), 1u) << form;
    EXPECT_EQ(result.errors[0].line, 3);
    EXPECT_NE(result.errors[0].message.find("zero byte"), std::string::npos) << result.errors[0].Format();
  }
  std::string set = kOneForm;
  set.replace(set.find("set S 1"), 7, "set \"S\\0T\" 1");
  EXPECT_FALSE(BuildLibrary({{"nul", set}}).Ok());
  std::string key = kOneForm;
  // The block goes in just before the group's `end`, after the form, so the field key is the only
  // thing wrong.
  key.insert(key.find("  end\nend"), "    block 1900 fields\n      field \"A\\0B\" type 10\n    end\n");
  const BuildResult keyed = BuildLibrary({{"nul", key}});
  ASSERT_FALSE(keyed.Ok());
  EXPECT_NE(keyed.errors[0].message.find("zero byte"), std::string::npos) << keyed.errors[0].Format();
}

// A fault while compiling one file leaves out every file, not just that one.
TEST(BadInput, ABuildWithAFaultReturnsNoFiles) {
  const std::string good = kOneForm;
  std::string bad = kOneForm;
  // The file is renamed so that the two sources do not clash over one file name; the sole fault
  // left is block 5 defined twice in the same group.
  bad.replace(bad.find("ONE.FL1"), 7, "TWO.FL1");
  bad.insert(bad.find("  end\nend"), "    block 5 hex 01\n    block 5 hex 02\n");
  const BuildResult result = BuildLibrary({{"good", good}, {"bad", bad}});
  ASSERT_EQ(result.errors.size(), 1u);
  EXPECT_NE(result.errors[0].message.find("already defined"), std::string::npos);
  EXPECT_TRUE(result.files.empty());
}

// The formlib program itself.
class Program : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(folder); }

  // Runs `formlib ARGS`, its output in `output`; answers its exit status.
  int Run(const std::string& args, std::string* output) {
    const fs::path log = folder / "output.txt";
    // Both output streams go to one log, so a message is found whichever stream it was written to.
    // The log lies in the test's folder, which SetUp must have created before the shell opens it.
    const std::string command = std::string(CALVARIN_BUILD_DIR) + "/tools/formlib/formlib " + args + " > " +
                                log.string() + " 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream in(log);
    output->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Removing the log leaves the folder with only the test's own files; the dump test counts its
    // entries after a run.
    fs::remove(log);
    // std::system answers a wait status, not an exit code, so it has to be unpacked. -1 stands for
    // an abnormal end and equals neither 0 nor 1, the statuses the tests expect.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  ScopedFolder folder{"formlib_program"};
};

TEST_F(Program, AFolderGivenAsAFileFailsWithAMessage) {
  std::string output;
  EXPECT_EQ(Run("list " + folder.string(), &output), 1);
  EXPECT_NE(output.find("is a folder, not a library file"), std::string::npos) << output;
  const fs::path out = folder / "out";
  EXPECT_EQ(Run("build " + folder.string() + " -o " + out.string(), &output), 1);
  EXPECT_NE(output.find("is a folder, not a source file"), std::string::npos) << output;
  // A refused build must not even create its output folder.
  EXPECT_FALSE(fs::exists(out));
}

TEST_F(Program, ListingADamagedFileFails) {
  const BuildResult result = BuildOk({{"one", kOneForm}});
  ASSERT_EQ(WriteLibrary(result, folder.string()), "");
  const fs::path file = folder / "ONE.FL1";
  std::string output;
  // The untouched file lists with status 0 first, so the failure after the cut can only come from
  // the three missing bytes.
  EXPECT_EQ(Run("list " + file.string(), &output), 0) << output;
  fs::resize_file(file, fs::file_size(file) - 3);  // the last record runs past the end
  EXPECT_EQ(Run("list " + file.string(), &output), 1) << output;
  EXPECT_NE(output.find("is damaged"), std::string::npos) << output;
}

TEST_F(Program, DumpLeavesTheFolderAsItWas) {
  const BuildResult result = BuildOk({{"one", kOneForm}});
  ASSERT_EQ(WriteLibrary(result, folder.string()), "");
  std::string output;
  ASSERT_EQ(Run("dump " + folder.string(), &output), 0) << output;
  EXPECT_NE(output.find("form ONE number 1"), std::string::npos) << output;
  int entries = 0;
  // Any other entry adds 100, so a sum of 1 means exactly one ONE.FL1 and nothing else; a file
  // left behind beside it would give 101.
  for (const auto& entry : fs::directory_iterator(folder)) entries += entry.path().filename() == "ONE.FL1" ? 1 : 100;
  EXPECT_EQ(entries, 1);
}

TEST_F(Program, ASourceWithoutFilesWritesNothingAndFails) {
  const fs::path source = folder / "empty.formlib";
  // The temporary stream is closed at the end of this statement, so the text is on disk before the
  // program runs.
  std::ofstream(source) << "# nothing\n";
  std::string output;
  EXPECT_EQ(Run("build " + source.string() + " -o " + (folder / "out").string(), &output), 1);
  EXPECT_NE(output.find("define no library file"), std::string::npos) << output;
}

}  // namespace
}  // namespace formlibtool::testing
