// The help window's places: topic locators and their stream form, the
// history, bookmark entries and lists, and the link actions they carry.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "help/content/status.h"
#include "help/content/zmvLinkAction.h"
#include "help/content/zmvLocatorList.h"
#include "help/content/zmvTopicLocator.h"
#include "tests/support/memstream.h"

namespace {

using Bytes = testsupport::Bytes;

Bytes Written(const zmvTopicLocator& locator, zbsStatus expected = 0) {
  testsupport::BinaryOut out;
  EXPECT_EQ(locator.Write(&out), expected);
  return out.Data();
}

template <class List>
Bytes WrittenList(const List& list) {
  testsupport::BinaryOut out;
  EXPECT_EQ(list.Write(&out), 0);
  return out.Data();
}

std::unique_ptr<zmvTopicLocator> Place(std::uint32_t topicAddress, std::int32_t scroll, std::uint16_t titleId = 25750) {
  auto locator = std::make_unique<zmvTopicLocator>();
  locator->topicAddress = topicAddress;
  locator->address = topicAddress + 4;
  locator->scroll = scroll;
  locator->titleId = titleId;
  return locator;
}

std::unique_ptr<zmvNamedTopicLink> Named(const char* name) {
  auto link = std::make_unique<zmvNamedTopicLink>();
  EXPECT_EQ(link->SetName(name), 0);
  return link;
}

// A locator's stream form, worked by hand.
TEST(zmvTopicLocator, WritesAndReadsItsStreamForm) {
  zmvTopicLocator locator;
  locator.title = 77;  // not written
  locator.address = 0x01020304;
  locator.topicAddress = 0x01020300;
  locator.scroll = -2;
  locator.region = 1;
  ASSERT_EQ(locator.name.SetText("Wages"), 0);
  locator.topicNumber = 7;
  locator.titleId = 25750;
  const Bytes expected = {0x01, 0x02, 0x03, 0x04, 0x01, 0x02, 0x03, 0x00, 0xFF, 0xFF, 0xFF, 0xFE,
                          0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x07, 0x64, 0x96, 0x00, 0x05,
                          'W',  'a',  'g',  'e',  's',  0x00, 0x00};
  EXPECT_EQ(Written(locator), expected);

  testsupport::BinaryIn in(expected);
  zmvTopicLocator read;
  ASSERT_EQ(read.Read(&in), 0);
  EXPECT_EQ(read.title, 0u);
  EXPECT_STREQ(read.name.GetText(), "Wages");
  EXPECT_EQ(read.titleId, 25750);
  // Equal only once the owner binds it to the open title again.
  EXPECT_FALSE(read.Equals(locator));
  read.title = 77;
  EXPECT_TRUE(read.Equals(locator));

  // Cut anywhere, the read answers a status.
  for (std::size_t size = 0; size < expected.size(); ++size) {
    testsupport::BinaryIn cut(Bytes(expected.begin(), expected.begin() + static_cast<long>(size)));
    zmvTopicLocator damaged;
    EXPECT_NE(damaged.Read(&cut), 0) << size;
  }
}

// A bookmark entry: the locator, the attached object, the bookmark's name.
TEST(zmvBookmarkEntry, WritesEachAttachedObject) {
  const Bytes place = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0,
                       0,    0,    0,    0,    0,    0,    0,    0,    0, 0};
  struct Case {
    const char* what;
    std::unique_ptr<zmvAttachedObject> attached;
    Bytes tail;  // after the place
  };
  zbsStatus st = 0;
  std::vector<Case> cases;
  cases.push_back({"none", nullptr, {0, 0}});
  cases.push_back({"a topic of Program Help",
                   std::make_unique<zmvFormHelpAction>(&st, 4, "Scr30100", nullptr, nullptr),
                   {0, 1, 0, 0, 0, 4, 0, 1, 0, 8, 'S', 'c', 'r', '3', '0', '1', '0', '0'}});
  cases.push_back({"Tax Help of a field without its form",
                   std::make_unique<zmvFormHelpAction>(&st, 1, nullptr, nullptr, "L7"),
                   {0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 'L', '7', ' ', ' ', ' ', ' ', ' ', ' '}});
  cases.push_back({"an FAQ entry", std::make_unique<zmvLinkHolder>(Named("faq_tips")),
                   {0, 1, 0, 1, 0, 1, 0, 8, 'f', 'a', 'q', '_', 't', 'i', 'p', 's'}});
  ASSERT_EQ(st, 0);
  for (Case& c : cases) {
    zmvBookmarkEntry entry(std::move(c.attached));
    ASSERT_EQ(entry.bookmarkName.SetText("Mine"), 0);
    Bytes expected = place;
    expected.insert(expected.end(), c.tail.begin(), c.tail.end());
    expected.insert(expected.end(), {0, 4, 'M', 'i', 'n', 'e'});
    EXPECT_EQ(Written(entry), expected) << c.what;

    testsupport::BinaryIn in(expected);
    zmvBookmarkEntry read;
    ASSERT_EQ(read.Read(&in), 0) << c.what;
    EXPECT_STREQ(read.bookmarkName.GetText(), "Mine") << c.what;
    EXPECT_EQ(Written(read), expected) << c.what;
  }
}

// What cannot be kept: a panel link, a named link without a name, kinds the
// program does not know.
TEST(zmvBookmarkEntry, RefusesWhatItCannotKeep) {
  zmvBookmarkEntry panel(std::make_unique<zmvLinkHolder>(std::make_unique<zmvPanelLink>(nullptr)));
  (void)Written(panel, zmv::kNoPlace);
  EXPECT_FALSE(panel.CanWrite());
  zmvBookmarkEntry unnamed(std::make_unique<zmvLinkHolder>(Named("")));
  (void)Written(unnamed, zmv::kNoPlace);
  EXPECT_FALSE(unnamed.CanWrite());

  const Bytes place(26, 0);
  struct Case {
    const char* what;
    Bytes tail;
    zbsStatus status;
  };
  const Case cases[] = {
      {"an attached object of kind 2", {0, 1, 0, 2}, zmv::kNoPlace},
      {"a link action of kind 7", {0, 1, 0, 1, 0, 7}, zbs::kNoMemory},
      {"a named link of no name", {0, 1, 0, 1, 0, 1, 0, 0}, zmv::kNoPlace},
      {"a panel link", {0, 1, 0, 1, 0, 0}, zmv::kNoPlace},
      {"a name cut short", {0, 1, 0, 1, 0, 1, 0, 9, 'a'}, zbs::kReadFailed},
  };
  for (const Case& c : cases) {
    Bytes bytes = place;
    bytes.insert(bytes.end(), c.tail.begin(), c.tail.end());
    testsupport::BinaryIn in(bytes);
    zmvBookmarkEntry read;
    EXPECT_EQ(read.Read(&in), c.status) << c.what;
  }
}

// A list leaves out the bookmarks it cannot keep and counts only the rest,
// so keeping the list never fails.
TEST(zmvBookmarkList, WritesOnlyWhatItCanKeep) {
  zmvBookmarkList list;
  list.Append(std::make_unique<zmvBookmarkEntry>(std::make_unique<zmvLinkHolder>(std::make_unique<zmvPanelLink>(nullptr))));
  list.Append(std::make_unique<zmvBookmarkEntry>(std::make_unique<zmvLinkHolder>(Named("faq_a"))));
  list.Append(std::make_unique<zmvBookmarkEntry>(std::make_unique<zmvLinkHolder>(Named(""))));
  const Bytes bytes = WrittenList(list);
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(bytes[0], 0);
  EXPECT_EQ(bytes[1], 1);

  testsupport::BinaryIn in(bytes);
  zmvBookmarkList read;
  ASSERT_EQ(read.Read(&in), 0);
  ASSERT_EQ(read.GetCount(), 1);
  auto* holder = static_cast<zmvLinkHolder*>(read.GetEntry(0)->GetAttached());
  EXPECT_STREQ(holder->GetAction()->GetName().GetText(), "faq_a");
}

TEST(zmvHistoryList, KeepsTheNewestPlacesFirst) {
  // The same place twice keeps one entry at the later scroll offset.
  zmvHistoryList history;
  ASSERT_EQ(history.Add(Place(100, 0), false), 0);
  ASSERT_EQ(history.Add(Place(100, 35), false), 0);
  ASSERT_EQ(history.GetCount(), 1);
  EXPECT_EQ(history.GetAt(0)->scroll, 35);
  // An update-only add for a new place changes nothing; one for the newest
  // place keeps its scroll offset.
  ASSERT_EQ(history.Add(Place(200, 0), true), 0);
  EXPECT_EQ(history.GetCount(), 1);
  ASSERT_EQ(history.Add(Place(100, 50), true), 0);
  EXPECT_EQ(history.GetAt(0)->scroll, 50);
  // The same topic address in another title is another place.
  ASSERT_EQ(history.Add(Place(100, 0, 25751), false), 0);
  EXPECT_EQ(history.GetCount(), 2);
  EXPECT_EQ(history.Add(nullptr, false), zmv::kNoPlace);

  // The 41st place drops the oldest.
  zmvHistoryList full;
  for (std::uint32_t i = 1; i <= 41; ++i) ASSERT_EQ(full.Add(Place(i * 16, 0), false), 0);
  ASSERT_EQ(full.GetCount(), 40);
  EXPECT_EQ(full.GetAt(0)->topicAddress, 41u * 16);
  EXPECT_EQ(full.GetAt(39)->topicAddress, 2u * 16);
  // A history of no capacity keeps nothing.
  zmvHistoryList none(0);
  EXPECT_EQ(none.Add(Place(16, 0), false), 0);
  EXPECT_EQ(none.GetCount(), 0);
  // RemoveNewest hands the newest entry over.
  std::unique_ptr<zmvTopicLocator> newest = full.RemoveNewest();
  ASSERT_NE(newest, nullptr);
  EXPECT_EQ(newest->topicAddress, 41u * 16);
  EXPECT_EQ(full.GetCount(), 39);
}

// Places of the help window's own texts have no topic address: two Tax Help
// places of different fields are two entries, the same one is one.
TEST(zmvHistoryList, TellsHelpTextPlacesByWhatTheyShow) {
  zbsStatus st = 0;
  auto help = [&](std::uint16_t kind, const char* key) {
    return std::make_unique<zmvPersistentLocator>(std::make_unique<zmvFormHelpAction>(&st, kind, nullptr, nullptr, key));
  };
  zmvHistoryList history;
  ASSERT_EQ(history.Add(help(1, "L7"), false), 0);
  ASSERT_EQ(history.Add(help(1, "L7"), false), 0);
  ASSERT_EQ(history.Add(help(1, "L8A"), false), 0);
  ASSERT_EQ(history.Add(help(5, "L8A"), false), 0);
  ASSERT_EQ(history.Add(std::make_unique<zmvPersistentLocator>(std::make_unique<zmvLinkHolder>(Named("faq_a"))), false), 0);
  ASSERT_EQ(history.Add(std::make_unique<zmvPersistentLocator>(std::make_unique<zmvLinkHolder>(Named("faq_a"))), false), 0);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(history.GetCount(), 4);
  // The history keeps plain places: every entry writes, without its object.
  const Bytes bytes = WrittenList(history);
  EXPECT_EQ(bytes.size(), 2u + 4 * 26);
}

class RecordingShower : public zmvTopicShower {
 public:
  std::uint16_t ShowNamedTopic(zbsStatus*, const char* name, std::uint8_t mode, std::uint16_t position,
                               std::intptr_t argument) override {
    shown.push_back(std::string(name) + " " + std::to_string(mode) + " " + std::to_string(position) + " " +
                    std::to_string(argument));
    return 1;
  }
  std::vector<std::string> shown;
};

class RecordingPanel : public zmvPanelObject {
 public:
  explicit RecordingPanel(std::vector<std::string>* acts) : m_acts(acts) {}
  std::unique_ptr<zmvPanelObject> Clone(zbsStatus*) const override { return std::make_unique<RecordingPanel>(m_acts); }
  std::uint16_t Act(zbsStatus*, std::uint8_t mode, std::uint16_t position, std::intptr_t argument) override {
    m_acts->push_back(std::to_string(mode) + " " + std::to_string(position) + " " + std::to_string(argument));
    return 2;
  }

 private:
  std::vector<std::string>* m_acts;
};

TEST(zmvLinkAction, RunsAndCopies) {
  // A named link shows its topic through the installed shower.
  auto named = Named("faq_tips");
  named->SetPosition(3);
  zbsStatus st = 0;
  EXPECT_EQ(named->Run(&st, 9), 0);
  EXPECT_EQ(st, zmv::kNoHelp);  // nothing shows named topics yet
  RecordingShower shower;
  zmvTopicShower* previous = zmvSetTopicShower(&shower);
  st = 0;
  std::unique_ptr<zmvLinkAction> copy = zmvCloneAction(&st, named.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Run(&st, 9), 1);
  EXPECT_EQ(shower.shown, std::vector<std::string>{"faq_tips 3 3 9"});
  st = 0;
  EXPECT_EQ(Named("")->Run(&st, 0), 0);
  EXPECT_EQ(st, zmv::kNoHelp);
  st = 42;  // a status already set: nothing runs
  EXPECT_EQ(named->Run(&st, 0), 0);
  EXPECT_EQ(shower.shown.size(), 1u);
  zmvSetTopicShower(previous);

  // A panel link acts on its panel object, and its copy on a copy.
  std::vector<std::string> acts;
  zmvPanelLink panel(std::make_unique<RecordingPanel>(&acts));
  panel.SetPosition(5);
  st = 0;
  std::unique_ptr<zmvLinkAction> panelCopy = zmvCloneAction(&st, &panel);
  ASSERT_NE(panelCopy, nullptr);
  EXPECT_EQ(panelCopy->Run(&st, 4), 2);
  EXPECT_EQ(acts, std::vector<std::string>{"1 5 4"});
  zmvPanelLink empty(nullptr);
  EXPECT_EQ(empty.Run(&st, 0), 0);
  EXPECT_EQ(st, zmv::kNoPlace);
}

}  // namespace
