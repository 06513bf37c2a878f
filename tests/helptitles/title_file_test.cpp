// The title reader on a hand-made title, titles our writer made, and damaged
// files; the writer's refusals.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "help/titles/schema.h"
#include "help/titles/status.h"
#include "help/titles/zhpTitleFile.h"
#include "help/titles/zhpTitleWriter.h"
#include "tests/support/title_fixture.h"
#include "tests/support/tempdir.h"

namespace {

using helptitles_test::HandmadeTitle;
using helptitles_test::RunSql;
using helptitles_test::Topic;
using testsupport::TempDir;

// Checks the title reader and writer through real files: a title made by HandmadeTitle without the
// writer under test, titles made by zhpTitleWriter, and copies of a good title that are then
// damaged. A writer is filled by its Set and Add calls and makes the file only at Write, after
// which a zhpTitleFile opens it and answers by topic number, context name or address. Addresses
// are hashes of context names and tie the two sides together. Each test uses a temporary folder of
// its own, but the path test also changes the working folder of the whole process and has to put
// it back.
TEST(HelpTitleFile, ReadsTheHandMadeTitle) {
  TempDir dir;
  std::string path = HandmadeTitle(dir);
  ASSERT_FALSE(path.empty());
  zhpTitleFile title;
  ASSERT_EQ(title.Open(path), zbs::kOk);
  EXPECT_EQ(title.Caption(), "Hand Made Title");
  EXPECT_EQ(title.Entries(), (std::vector<std::string>{"first.entry \"First\"", "second.entry \"Second\""}));
  ASSERT_EQ(title.Values().size(), 1u);
  EXPECT_EQ(title.Values()[0].value, 7);
  EXPECT_EQ(title.Values()[0].text, "seven");

  std::uint32_t address = 0;
  ASSERT_EQ(title.ContentsAddress(&address), zbs::kOk);
  // The address is written out as a number and not worked out with zhpContextHash, so a change to
  // the hash fails here. Addresses are stored in titles, and a changed hash would no longer match
  // them.
  EXPECT_EQ(address, 2370703267u);
  // Context names ignore case; both of a topic's contexts lead to it, and its
  // own address is its first context's.
  std::int32_t number = 0;
  ASSERT_EQ(title.ContextAddress("LINE7", &address), zbs::kOk);
  EXPECT_EQ(address, 2648947504u);
  EXPECT_EQ(zhp::zhpContextHash("Line7"), 2648947504u);
  ASSERT_EQ(title.TopicOfAddress(address, &number), zbs::kOk);
  EXPECT_EQ(number, 2);
  zhpTopic topic;
  ASSERT_EQ(title.ReadTopic(2, &topic), zbs::kOk);
  EXPECT_EQ(topic.address, 2496426958u);
  EXPECT_EQ(topic.name, "Wages, salaries, tips");
  EXPECT_EQ(topic.data, "fields=1040.7");
  EXPECT_EQ(topic.upper, "<p><b>Line 7</b></p>");
  EXPECT_EQ(topic.body, "<p>Enter the total of box 1 of every Form W-2.</p>");

  // The topics' index at once: number, own address and name.
  std::vector<zhpTopicEntry> index;
  ASSERT_EQ(title.ReadTopicIndex(&index), zbs::kOk);
  // The list counts from 0 and topics from 1, so index[1] is topic 2.
  ASSERT_EQ(index.size(), 3u);
  EXPECT_EQ(index[1].number, 2);
  EXPECT_EQ(index[1].address, 2496426958u);
  EXPECT_EQ(index[1].name, "Wages, salaries, tips");
  EXPECT_EQ(index[0].address, 2370703267u);

  std::string bytes;
  ASSERT_EQ(title.ReadMedia("dot.bmp", &bytes), zbs::kOk);
  EXPECT_EQ(bytes, std::string("BM\0", 3));
  std::int32_t first = 0;
  std::int32_t last = 0;
  // Both ends belong to the range: with three topics it is 1 to 3, and topic 4 below is the first
  // one that does not exist.
  ASSERT_EQ(title.TopicRange(&first, &last), zbs::kOk);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(last, 3);

  // Each kind of failed lookup has a status of its own, so a caller can tell an unknown context
  // from an unknown topic or picture.
  EXPECT_EQ(title.ContextAddress("salary", &address), zhp::kNoContext);
  EXPECT_EQ(title.TopicOfAddress(12345, &number), zhp::kNoTopic);
  EXPECT_EQ(title.ReadTopic(4, &topic), zhp::kNoTopic);
  EXPECT_EQ(title.ReadMedia("none.bmp", &bytes), zhp::kNoMedia);
  EXPECT_EQ(title.Open(path), zhp::kAlreadyOpen);
  title.Close();
  EXPECT_EQ(title.ReadTopic(2, &topic), zhp::kNotOpen);
  EXPECT_EQ(title.ReadTopicIndex(&index), zhp::kNotOpen);
  // The list held three entries from the earlier call. A failed read must empty it, so that old
  // entries are not taken for an answer.
  EXPECT_TRUE(index.empty());
}

TEST(HelpTitleWriter, WritesWhatTheReaderReadsWithTheHeaderBytes) {
  TempDir dir;
  zhpTitleWriter writer;
  ASSERT_EQ(writer.SetCaption("Writer Title"), zbs::kOk);
  // The contents context may be named before any topic has it. It is looked up only at Write,
  // which gives kNoContext if no topic has taken the name by then.
  ASSERT_EQ(writer.SetContents("top"), zbs::kOk);
  ASSERT_EQ(writer.AddEntry("main.window \"Main\""), zbs::kOk);
  ASSERT_EQ(writer.AddValue(-3, "minus three"), zbs::kOk);
  zhpTopicSource top = Topic("Top", "top", "the top");
  top.upper = "<p>Top</p>";
  top.data = "fields=W2.1";
  // The second context is another way to the topic and does not change its address, which stays
  // the hash of "top". It is looked up below as "top_again", since case is ignored.
  top.contexts.push_back("Top_Again");
  std::int32_t number = 0;
  ASSERT_EQ(writer.AddTopic(top, &number), zbs::kOk);
  EXPECT_EQ(number, 1);
  ASSERT_EQ(writer.AddTopic(Topic("Next", "next", "the next"), &number), zbs::kOk);
  EXPECT_EQ(number, 2);
  // The picture starts with a zero byte, so this also shows that media is kept by length and not
  // as text that ends at the first zero.
  ASSERT_EQ(writer.AddMedia("pic.bmp", std::string("\0\1\2", 3)), zbs::kOk);
  std::string path = dir / "w.m13";
  ASSERT_EQ(writer.Write(path), zbs::kOk) << writer.Problem();
  EXPECT_FALSE(std::filesystem::exists(path + ".part"));

  // The database header: its magic, the version at offset 60 and the
  // application id at offset 68, both big-endian.
  std::string bytes = TempDir::ReadFile(path);
  // The header of a SQLite file takes 100 bytes, so the pieces taken at 60 and 68 are known to lie
  // inside the string.
  ASSERT_GE(bytes.size(), 100u);
  EXPECT_EQ(bytes.substr(0, 16), std::string("SQLite format 3\0", 16));
  EXPECT_EQ(bytes.substr(60, 4), std::string("\0\0\0\1", 4));
  EXPECT_EQ(bytes.substr(68, 4), "CvHT");

  zhpTitleFile title;
  ASSERT_EQ(title.Open(path), zbs::kOk);
  EXPECT_EQ(title.Caption(), "Writer Title");
  EXPECT_EQ(title.Entries(), std::vector<std::string>{"main.window \"Main\""});
  ASSERT_EQ(title.Values().size(), 1u);
  EXPECT_EQ(title.Values()[0].value, -3);
  zhpTopic read;
  ASSERT_EQ(title.ReadTopic(1, &read), zbs::kOk);
  EXPECT_EQ(read.upper, "<p>Top</p>");
  EXPECT_EQ(read.data, "fields=W2.1");
  EXPECT_EQ(read.address, zhp::zhpContextHash("top"));
  std::uint32_t address = 0;
  ASSERT_EQ(title.ContextAddress("top_again", &address), zbs::kOk);
  std::int32_t found = 0;
  ASSERT_EQ(title.TopicOfAddress(address, &found), zbs::kOk);
  EXPECT_EQ(found, 1);
  ASSERT_EQ(title.ReadMedia("pic.bmp", &bytes), zbs::kOk);
  EXPECT_EQ(bytes, std::string("\0\1\2", 3));
}

// A title opens from a media folder of any length the system allows: the
// paths below pass SQLite's own limit of 512 bytes, one through a symbolic
// link and one given relative to the working folder.
TEST(HelpTitleFile, OpensAtAnyPathTheSystemAllows) {
  TempDir dir;
  zhpTitleWriter writer;
  ASSERT_EQ(writer.SetCaption("Far Title"), zbs::kOk);
  ASSERT_EQ(writer.SetContents("top"), zbs::kOk);
  std::int32_t number = 0;
  ASSERT_EQ(writer.AddTopic(Topic("Top", "top", "the top"), &number), zbs::kOk);
  const std::string made = dir / "t.m13";
  ASSERT_EQ(writer.Write(made), zbs::kOk) << writer.Problem();
  namespace fs = std::filesystem;
  struct Case {
    const char* what;
    // Each folder adds 201 characters with its separator, so 3 folders add 603, 4 add 804 and 8
    // add 1,608.
    std::size_t folders;  // of 200 characters each
    bool throughLink;
    bool relative;
  };
  const Case cases[] = {
      {"a short folder", 0, false, false},
      {"490 characters and more", 3, false, false},
      {"over 1,500 characters", 8, false, false},
      {"a link to a long folder", 4, true, false},
      {"relative to a long working folder", 4, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::path folder = fs::path(dir.path()) / c.what;
    // 199 letters and one digit make 200 characters, which stays under the usual limit of 255
    // bytes for a single name. The length must come from many folders and not from one long name.
    for (std::size_t i = 0; i < c.folders; ++i) folder /= std::string(199, 'm') + std::to_string(i % 10);
    fs::create_directories(folder);
    fs::copy_file(made, folder / "t.m13", fs::copy_options::overwrite_existing);
    std::string path = (folder / "t.m13").string();
    const fs::path before = fs::current_path();
    if (c.throughLink) {
      const fs::path link = fs::path(dir.path()) / "link";
      // Making a link fails if the name is taken, so any earlier one goes first. Removing a name
      // that does not exist is no error.
      fs::remove(link);
      fs::create_directory_symlink(folder, link);
      path = (link / "t.m13").string();
    } else if (c.relative) {
      // The path given to Open is now only "t.m13", but the folder it is relative to is over 800
      // characters long.
      fs::current_path(folder);
      path = "t.m13";
    }
    zhpTitleFile title;
    // These checks go on after a failure, because leaving the test here would skip the line that
    // restores the working folder and leave the process inside the temporary folder.
    EXPECT_EQ(title.Open(path), zbs::kOk) << folder.string().size();
    EXPECT_EQ(title.Caption(), "Far Title");
    zhpTopic read;
    EXPECT_EQ(title.ReadTopic(1, &read), zbs::kOk);
    fs::current_path(before);
  }
}

// A place kept by address finds its topic again after the title is rebuilt
// with a topic added in front of it.
TEST(HelpTitleWriter, AnAddressOutlivesARebuild) {
  TempDir dir;
  std::uint32_t kept = 0;
  {
    // The block closes the first title before the same path is written again, and only the address
    // is carried out of it.
    zhpTitleWriter writer;
    ASSERT_EQ(writer.AddTopic(Topic("Wages", "wages", "wages"), nullptr), zbs::kOk);
    ASSERT_EQ(writer.Write(dir / "t.m13"), zbs::kOk);
    zhpTitleFile title;
    ASSERT_EQ(title.Open(dir / "t.m13"), zbs::kOk);
    ASSERT_EQ(title.TopicAddress(1, &kept), zbs::kOk);
  }
  zhpTitleWriter writer;
  ASSERT_EQ(writer.AddTopic(Topic("Filing status", "status", "status"), nullptr), zbs::kOk);
  ASSERT_EQ(writer.AddTopic(Topic("Wages", "wages", "wages"), nullptr), zbs::kOk);
  // Written over the old file: the rename replaces it whole.
  ASSERT_EQ(writer.Write(dir / "t.m13"), zbs::kOk);
  zhpTitleFile title;
  ASSERT_EQ(title.Open(dir / "t.m13"), zbs::kOk);
  std::int32_t number = 0;
  ASSERT_EQ(title.TopicOfAddress(kept, &number), zbs::kOk);
  // Wages was topic 1 in the first title and is topic 2 now, while its address, the hash of
  // "wages", is unchanged. A stored topic number would lead to "Filing status" instead.
  EXPECT_EQ(number, 2);
}

TEST(HelpTitleWriter, RefusesWhatWouldMakeABadTitle) {
  // Two names worked out to share an FNV-1a address, and one whose address
  // is that of no topic.
  ASSERT_EQ(zhp::zhpContextHash("cps5v_tf"), zhp::zhpContextHash("ccbdh6c5"));
  ASSERT_EQ(zhp::zhpContextHash("xmwnca1_"), zhp::kNoAddress);
  struct Case {
    const char* what;
    std::vector<std::string> contexts;
    std::string body;
    zbsStatus status;
  };
  // The contexts and the body of each case replace those of a good topic. The last body is one
  // byte over the cap.
  const std::vector<Case> cases = {
      {"a context already taken, in other case", {"WAGES"}, "", zhp::kDuplicateContext},
      {"a context named twice in one topic", {"one", "ONE"}, "", zhp::kDuplicateContext},
      {"a context with a space", {"two words"}, "", zhp::kBadName},
      {"a context with a slash", {"../up"}, "", zhp::kBadName},
      {"no context", {}, "", zhp::kBadName},
      {"a colliding address", {"ccbdh6c5"}, "", zhp::kHashCollision},
      {"the address of no topic", {"xmwnca1_"}, "", zhp::kHashCollision},
      {"a body over the cap", {"big"}, std::string(zhp::kMaxTopicBytes + 1, 'x'), zhp::kTextTooLong},
  };
  for (const Case& c : cases) {
    zhpTitleWriter writer;
    // The two topics added first are what the cases run into: "wages" is the name already taken,
    // and "cps5v_tf" is the one that shares its address with "ccbdh6c5".
    ASSERT_EQ(writer.AddTopic(Topic("Wages", "wages", "w"), nullptr), zbs::kOk);
    ASSERT_EQ(writer.AddTopic(Topic("Collider", "cps5v_tf", "c"), nullptr), zbs::kOk);
    zhpTopicSource topic = Topic("New", "x", "x");
    topic.contexts = c.contexts;
    topic.body = c.body;
    EXPECT_EQ(writer.AddTopic(topic, nullptr), c.status) << c.what;
    EXPECT_FALSE(writer.Problem().empty()) << c.what;
    // A refused topic must leave the writer as it was, with the two good topics and nothing of the
    // third.
    EXPECT_EQ(writer.TopicCount(), 2) << c.what;
  }
  zhpTitleWriter writer;
  // A caption may have 255 bytes, so 256 is the shortest one that is refused.
  EXPECT_EQ(writer.SetCaption(std::string(256, 'c')), zhp::kTextTooLong);
  EXPECT_EQ(writer.AddMedia("a/b.bmp", "x"), zhp::kBadName);
  EXPECT_EQ(writer.AddValue(0, "zero"), zbs::kBadArgument);
  // A contents context that no topic has.
  ASSERT_EQ(writer.SetContents("nowhere"), zbs::kOk);
  TempDir dir;
  EXPECT_EQ(writer.Write(dir / "t.m13"), zhp::kNoContext);
  EXPECT_FALSE(std::filesystem::exists(dir / "t.m13"));
}

// Every damaged or foreign file gives its status and leaves the title closed;
// damage that shows only when a topic is read gives a status there.
TEST(HelpTitleFile, DamagedFilesGiveAStatus) {
  TempDir dir;
  const std::string good = HandmadeTitle(dir, "good.m13");
  ASSERT_FALSE(good.empty());
  const std::string image = TempDir::ReadFile(good);
  // The cases below cut and overwrite the file in steps of 4096 bytes, which only fall on page
  // borders if the page size divides the file this way.
  ASSERT_EQ(image.size() % 4096, 0u);
  struct Case {
    const char* what;
    std::string bytes;  // the file, or empty for SQL on a copy of the good title
    std::string sql;
    zbsStatus open;  // kOk: the damage shows when the topics are read
    zbsStatus read;
  };
  std::string overwritten = image;
  // Bytes 4096 to 8191 are the second page. The first page, with the header, stays whole, so the
  // damage is not visible from the header alone.
  for (std::size_t i = 4096; i < 8192; ++i) overwritten[i] = static_cast<char>(0xA5);
  // The statuses keep a foreign file apart from a damaged one: another application id is
  // kNotATitle, while a good header with its pages cut off is kTitleDamaged. The last two cases
  // open without trouble, since their fault lies in one topic and shows only when that topic is
  // read.
  const std::vector<Case> cases = {
      {"an empty file", "", "", zhp::kNotATitle, zbs::kOk},
      {"not a database", "<html>not a title</html>\n", "", zhp::kTitleDamaged, zbs::kOk},
      {"a database header alone", image.substr(0, 100), "", zhp::kTitleDamaged, zbs::kOk},
      {"truncated to its first page", image.substr(0, 4096), "", zhp::kTitleDamaged, zbs::kOk},
      {"its second page overwritten", overwritten, "", zhp::kTitleDamaged, zbs::kOk},
      {"another application id", "", "PRAGMA application_id = 7", zhp::kNotATitle, zbs::kOk},
      {"a newer version", "", "PRAGMA user_version = 2", zhp::kTitleTooNew, zbs::kOk},
      {"a missing table", "", "DROP TABLE media", zhp::kBadSchema, zbs::kOk},
      {"a table of another shape", "", "DROP TABLE media; CREATE TABLE media(name TEXT, data BLOB)", zhp::kBadSchema,
       zbs::kOk},
      {"an extra view", "", "CREATE VIEW v AS SELECT 1", zhp::kBadSchema, zbs::kOk},
      {"an extra trigger", "", "CREATE TRIGGER t AFTER INSERT ON topic BEGIN SELECT 1; END", zhp::kBadSchema,
       zbs::kOk},
      {"two title rows", "", "INSERT INTO title VALUES('x', 'y')", zhp::kTitleDamaged, zbs::kOk},
      {"no title row", "", "DELETE FROM title", zhp::kTitleDamaged, zbs::kOk},
      {"an info list of another number", "", "INSERT INTO info VALUES(15, 0, 1, 'x')", zhp::kTitleDamaged, zbs::kOk},
      {"a caption over 255 bytes", "", "UPDATE title SET caption = printf('%.300c', 'c')", zhp::kTextTooLong,
       zbs::kOk},
      {"a topic over the cap", "", "UPDATE topic SET body = printf('%.300000c', 'b') WHERE number = 2", zbs::kOk,
       zhp::kTextTooLong},
      {"a topic without a context", "", "DELETE FROM context WHERE topic = 3", zbs::kOk, zhp::kTitleDamaged},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::string path = dir / ("case" + std::to_string(n++) + ".m13");
    // The empty file has neither bytes nor SQL and belongs in this branch, which is why the choice
    // is made on the SQL and not on the bytes.
    if (c.sql.empty()) {
      dir.Write(path.substr(dir.path().size() + 1), c.bytes);
    } else {
      dir.Write(path.substr(dir.path().size() + 1), image);
      ASSERT_TRUE(RunSql(path, c.sql)) << c.what;
    }
    zhpTitleFile title;
    zbsStatus open = title.Open(path);
    EXPECT_EQ(open, c.open) << c.what << ": " << zhp::StatusName(open);
    EXPECT_EQ(title.IsOpen(), open == zbs::kOk) << c.what;
    if (open != zbs::kOk) {
      // A failed Open must not leave behind a caption or entries that it had read before it came
      // to the fault.
      EXPECT_TRUE(title.Caption().empty() && title.Entries().empty()) << c.what;
      continue;
    }
    zbsStatus read = zbs::kOk;
    // Reading stops at the first failure, so the status kept is that of the faulty topic: topic 2
    // for the body over the cap, topic 3 for the missing context.
    for (std::int32_t t = 1; t <= 3 && read == zbs::kOk; ++t) {
      zhpTopic topic;
      read = title.ReadTopic(t, &topic);
    }
    EXPECT_EQ(read, c.read) << c.what << ": " << zhp::StatusName(read);
  }
  zhpTitleFile title;
  EXPECT_EQ(title.Open(dir / "missing.m13"), zhp::kTitleNotFound);
  // A folder gives the same status as a missing file. The same object is used for both calls,
  // which works because a failed Open leaves it closed; otherwise this would give kAlreadyOpen.
  EXPECT_EQ(title.Open(dir.path()), zhp::kTitleNotFound);
}

}  // namespace
