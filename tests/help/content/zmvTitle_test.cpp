// Help titles as the viewer holds them: opening with the information lists,
// places from the contents, contexts and topic numbers, searches into topic
// lists and at most 50 locators, and the yield callback's cancel.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "help/content/status.h"
#include "help/titles/status.h"
#include "help/titles/zhpTitleWriter.h"
#include "help/content/zmvTitle.h"
#include "help/content/zmvTopicLocator.h"
#include "help/view/zmvDefaultViewerKit.h"
#include "tests/help/title_fixtures.h"
#include "tests/support/memstream.h"
#include "tests/support/tempdir.h"

namespace {

using helptest::Resources;

std::unique_ptr<zmvTitle> Open(const std::string& path, zbsStatus* status) {
  zmvDefaultViewerKit kit;
  return kit.CreateTitle(status, path.c_str());
}

TEST(Title, OpensWithItsInformationLists) {
  zbsStatus st = 1;
  std::unique_ptr<zmvTitle> title = Open(VIEWER_TITLE, &st);
  ASSERT_EQ(st, 0);
  ASSERT_NE(title, nullptr);
  EXPECT_STREQ(title->GetCaption().GetText(), "Viewer Fixture");
  // The entry with an empty caption is skipped.
  ASSERT_EQ(title->GetEntries().size(), 2u);
  EXPECT_STREQ(title->GetEntries()[0].key.GetText(), "main");
  EXPECT_STREQ(title->GetEntries()[0].caption.GetText(), "Viewer");
  EXPECT_STREQ(title->GetEntries()[1].key.GetText(), "pane");
  ASSERT_EQ(title->GetValues().size(), 2u);
  EXPECT_EQ(title->GetValues()[1].value, 9);
  EXPECT_STREQ(title->GetValues()[1].text.GetText(), "nine");
  EXPECT_TRUE(zmvRt::TitleValid(title->GetHandle()));
  std::uint32_t handle = title->GetHandle();
  title.reset();
  EXPECT_FALSE(zmvRt::TitleValid(handle));
}

// A title that cannot be read, or whose information entry lacks its "." or
// quotes, is not made at all: 10250, and the kit answers null.
TEST(Title, AMalformedOrDamagedTitleIsNotMade) {
  testsupport::TempDir dir;
  struct Case {
    const char* entry;
    zbsStatus expected;
  } cases[] = {{"main.window \"Fine\"", 0},
               {"nodot \"Caption\"", 10250},
               {"main.window no quotes", 10250},
               {"main.window \"one quote", 10250},
               {"main.window \"\"", 0}};
  for (const Case& c : cases) {
    zhpTitleWriter writer;
    ASSERT_EQ(writer.SetCaption("T"), 0);
    ASSERT_EQ(writer.AddEntry(c.entry), 0);
    ASSERT_EQ(writer.AddTopic(helptest::Topic("One", "one", "text"), nullptr), 0);
    const std::string path = dir / "entry.m13";
    ASSERT_EQ(writer.Write(path), 0);
    zbsStatus st = 1;
    std::unique_ptr<zmvTitle> title = Open(path, &st);
    EXPECT_EQ(st, c.expected) << c.entry;
    EXPECT_EQ(title != nullptr, c.expected == 0) << c.entry;
  }
  // A file that is not a title, and a missing one: the reader's status is
  // kept, the construction answers 10250.
  const std::string junk = dir.Write("junk.m13", std::string(4096, 'x'));
  zbsStatus st = 0;
  zmvTitle damaged(&st, junk.c_str());
  EXPECT_EQ(st, 10250);
  EXPECT_EQ(damaged.GetOpenStatus(), zhp::kTitleDamaged);
  EXPECT_EQ(damaged.GetHandle(), 0u);
  zmvDefaultViewerKit kit;
  zmvViewerTitleRef ref(&st, &kit, (dir / "missing.m13").c_str(), 25750);
  EXPECT_EQ(st, 10250);
  EXPECT_EQ(ref.GetTitle(), nullptr);
  zmvTopicLocator locator;
  EXPECT_EQ(ref.FromContextString(&locator, "home"), 10250);
}

TEST(Title, GivesPlacesOfTheContentsContextsAndTopicNumbers) {
  zbsStatus st = 1;
  std::unique_ptr<zmvTitle> title = Open(VIEWER_TITLE, &st);
  ASSERT_NE(title, nullptr);
  const std::uint32_t home = zmvRt::ContextAddress(title->GetHandle(), "home");
  ASSERT_NE(home, zmvRt::kNoAddress);

  zmvTopicLocator contents;
  contents.scroll = 7;
  contents.region = 1;
  ASSERT_EQ(title->GetContents(&contents), 0);
  EXPECT_EQ(contents.title, title->GetHandle());
  EXPECT_EQ(contents.address, home);
  EXPECT_EQ(contents.topicAddress, home);
  EXPECT_EQ(contents.scroll, 0);
  EXPECT_EQ(contents.region, 0);

  struct Case {
    const char* context;
    zbsStatus expected;
  } contexts[] = {{"wages", 0}, {"LINE7", 0}, {"tips", 0}, {"nowhere", 10250}, {nullptr, 10250}};
  for (const Case& c : contexts) {
    zmvTopicLocator locator;
    EXPECT_EQ(title->FromContextString(&locator, c.context), c.expected) << (c.context ? c.context : "null");
    if (c.expected == 0) {
      EXPECT_NE(locator.address, zmvTopicLocator::kNoAddress);
    }
  }
  zmvTopicLocator line7, wages;
  ASSERT_EQ(title->FromContextString(&line7, "line7"), 0);
  ASSERT_EQ(title->FromContextString(&wages, "wages"), 0);
  EXPECT_NE(line7.address, wages.address);  // each context is its own place

  zmvTopicLocator second;
  ASSERT_EQ(title->FromTopicNumber(&second, 2), 0);
  EXPECT_STREQ(second.name.GetText(), "Wages, salaries and tips");
  EXPECT_EQ(second.topicAddress, wages.address);
  EXPECT_EQ(second.topicNumber, 2);
  zmvTopicLocator unknown;
  EXPECT_EQ(title->FromTopicNumber(&unknown, 99), 10250);
  EXPECT_EQ(unknown.topicAddress, zmvTopicLocator::kNoAddress);

  // A title without a contents topic.
  testsupport::TempDir dir;
  zhpTitleWriter writer;
  ASSERT_EQ(writer.SetCaption("No contents"), 0);
  ASSERT_EQ(writer.AddTopic(helptest::Topic("One", "one", "text"), nullptr), 0);
  ASSERT_EQ(writer.Write(dir / "bare.m13"), 0);
  std::unique_ptr<zmvTitle> bare = Open(dir / "bare.m13", &st);
  ASSERT_NE(bare, nullptr);
  zmvTopicLocator none;
  EXPECT_EQ(bare->GetContents(&none), zhp::kNoContents);
}

// Searches of the 60-topic title: "single" is in topic 1, "fifty" in topics
// 1-50, "wages" in topics 1-51.
TEST(Title, SearchesIntoListsOfAtMostFiftyLocators) {
  zbsStatus st = 1;
  std::unique_ptr<zmvTitle> title = Open(GEN60_TITLE, &st);
  ASSERT_NE(title, nullptr);
  struct Case {
    const char* query;
    zbsStatus built;
    std::size_t filled;
    zbsStatus fill;
  } cases[] = {{"nothingatall", 0, 0, 0}, {"single", 0, 1, 0}, {"fifty", 0, 50, zhp::kTooManyTopics},
               {"wages", zhp::kTooManyTopics, 50, zhp::kTooManyTopics}};
  for (const Case& c : cases) {
    zbsString message;
    EXPECT_EQ(title->BuildTopicList(&message, c.query, true, false, nullptr), c.built) << c.query;
    EXPECT_STREQ(message.GetText(), "");
    zmvLocatorArray found;
    EXPECT_EQ(title->FillTopicArray(&found), c.fill) << c.query;
    ASSERT_EQ(found.size(), c.filled) << c.query;
    if (!found.empty()) {
      EXPECT_EQ(found[0]->topicNumber, 1);
      EXPECT_STREQ(found[0]->name.GetText(), "Topic 1");
      EXPECT_EQ(found.back()->topicNumber, static_cast<std::int32_t>(c.filled));
    }
    EXPECT_EQ(title->GetMainList() == nullptr, c.filled == 0) << c.query;
  }

  // Refining keeps the main list; the fill takes the refined one.
  zbsString message;
  ASSERT_EQ(title->BuildTopicList(&message, "wages", true, false, nullptr), zhp::kTooManyTopics);
  ASSERT_EQ(title->BuildTopicList(&message, "single", true, true, nullptr), 0);
  ASSERT_NE(title->GetRefinedList(), nullptr);
  EXPECT_EQ(title->GetMainList()->Length(), 51);
  zmvLocatorArray refined;
  ASSERT_EQ(title->FillTopicArray(&refined), 0);
  ASSERT_EQ(refined.size(), 1u);
  EXPECT_EQ(refined[0]->topicNumber, 1);
  // Restricted to the topic of a place.
  zmvTopicLocator topic55, topic3;
  ASSERT_EQ(title->FromTopicNumber(&topic55, 55), 0);
  ASSERT_EQ(title->FromTopicNumber(&topic3, 3), 0);
  ASSERT_EQ(title->BuildTopicList(&message, "wages", true, false, &topic3), 0);
  ASSERT_NE(title->GetMainList(), nullptr);
  EXPECT_EQ(title->GetMainList()->Topics(), std::vector<std::int32_t>{3});
  ASSERT_NE(title->GetHitList(), nullptr);
  ASSERT_EQ(title->BuildTopicList(&message, "wages", true, false, &topic55), 0);
  EXPECT_EQ(title->GetMainList(), nullptr);
  zmvTopicLocator outside;
  outside.topicNumber = 99;
  EXPECT_EQ(title->BuildTopicList(&message, "wages", true, false, &outside), 10250);
  // Refining without a main list finds nothing.
  title->DestroyTopicLists(false);
  EXPECT_EQ(title->BuildTopicList(&message, "wages", true, true, nullptr), 0);
  EXPECT_EQ(title->GetRefinedList(), nullptr);
  zmvLocatorArray none;
  EXPECT_EQ(title->FillTopicArray(&none), 0);
  EXPECT_EQ(title->FillFromList(&none, nullptr), 10250);
}

// A search the title cannot run shows its error's text.
TEST(Title, ASearchErrorIsShownAsItsString) {
  Resources resources;
  testsupport::TempDir dir;
  const std::string path = dir / "broken.m13";
  std::filesystem::copy_file(GEN60_TITLE, path);
  ASSERT_TRUE(helptest::RunSql(path, "UPDATE search_data SET block = x'0102030405060708' WHERE id > 10"));
  zbsStatus st = 1;
  std::unique_ptr<zmvTitle> title = Open(path, &st);
  ASSERT_NE(title, nullptr);
  zbsString message;
  EXPECT_EQ(title->BuildTopicList(&message, "wages", true, false, nullptr), 0);
  EXPECT_EQ(title->GetMainList(), nullptr);
  EXPECT_STREQ(message.GetText(), helptest::Text(zhp::kTitleDamaged).c_str());
  EXPECT_STRNE(message.GetText(), "");
}

// The yield callback pumps one waiting message while the cancel flag is
// clear; a cancel during the fill keeps the entries made so far.
int g_pumped = 0;
bool CancelOnThird() {
  MSG msg;
  (void)::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE);  // the test's own message; nothing to run
  if (++g_pumped == 3) SearchCancelFlag = true;
  return true;
}

TEST(Title, ACancelDuringTheFillKeepsTheEntriesMade) {
  zbsStatus st = 1;
  std::unique_ptr<zmvTitle> title = Open(GEN60_TITLE, &st);
  ASSERT_NE(title, nullptr);
  zbsString message;
  ASSERT_EQ(title->BuildTopicList(&message, "fifty", true, false, nullptr), 0);
  EXPECT_FALSE(SearchCancelFlag);
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(::PostThreadMessage(WM_NULL, 0, 0));
  g_pumped = 0;
  zmvSetYieldPump(CancelOnThird);
  zmvLocatorArray found;
  EXPECT_EQ(title->FillTopicArray(&found), 0);
  zmvSetYieldPump(nullptr);
  EXPECT_EQ(found.size(), 3u);
  EXPECT_EQ(MVYieldCallback(0, 0), 1);  // the flag stays set until the next search
  // A new search clears it; with no message waiting nothing is pumped.
  MSG msg;
  while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
  ASSERT_EQ(title->BuildTopicList(&message, "single", true, false, nullptr), 0);
  EXPECT_EQ(MVYieldCallback(0, 0), 0);
  EXPECT_EQ(g_pumped, 3);
}

// A query the yield callback asks to stop ends without a list or an error.
TEST(Title, TheYieldCallbackStopsAQuery) {
  zbsStatus st = 0;
  std::uint32_t handle = zmvRt::OpenTitle(GEN60_TITLE, [](std::int32_t, std::int32_t) { return 1; }, &st);
  ASSERT_NE(handle, 0u);
  std::shared_ptr<const zmvHitList> hits;
  std::uint16_t error = 1;
  EXPECT_EQ(zmvRt::ListFromQuery(handle, 0, "wages", nullptr, &hits, &error), nullptr);
  EXPECT_EQ(error, 0);
  zmvRt::CloseTitle(handle);
}

TEST(Title, ALocatorReadBackEqualsTheWrittenOneOnceBound) {
  zbsStatus st = 1;
  std::unique_ptr<zmvTitle> title = Open(VIEWER_TITLE, &st);
  ASSERT_NE(title, nullptr);
  zmvTopicLocator written;
  ASSERT_EQ(title->FromTopicNumber(&written, 2), 0);
  written.scroll = 120;
  testsupport::BinaryOut out;
  ASSERT_EQ(written.Write(&out), 0);
  testsupport::BinaryIn in(out.Data());
  zmvTopicLocator read;
  ASSERT_EQ(read.Read(&in), 0);
  EXPECT_FALSE(read.Equals(written));
  read.title = title->GetHandle();
  EXPECT_TRUE(read.Equals(written));
  EXPECT_STREQ(read.name.GetText(), "Wages, salaries and tips");
}

}  // namespace
