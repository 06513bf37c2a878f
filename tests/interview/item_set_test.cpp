// Item sets of the item group: prepared pages with their actions and
// stream form, the skip rule of their buttons, answers kept per set and the
// group's walk over many pages.
#include <gtest/gtest.h>

#include <string>

#include "foundation/zbsStream.h"
#include "interview/status.h"
#include "interview/zinChoiceItems.h"
#include "interview/zinFieldItems.h"
#include "interview/zinTextItems.h"
#include "interview/zinItemSet.h"
#include "interview/ztfItemGroup.h"
#include "returnmodel/index/zinDisplayText.h"
#include "returnmodel/model/ztfFormReference.h"
#include "returnmodel/io/ztfMemoryStream.h"
#include "returnmodel/text/ztfObjectList.h"
#include "tests/interview/program_fixture.h"

namespace {

using programfixture::ProductTexts;
using programfixture::ProgramTest;

// Callers hand the returned pointer straight to AddAction2 or AddAction5, which take the list
// over. The EXPECT checks report a failure but still return the list.
std::unique_ptr<ztfObjectList> List(const char* text) {
  auto list = std::make_unique<ztfObjectList>();
  zbsStatus st = 0;
  zbsString s;
  EXPECT_EQ(s.SetText(text), 0);
  list->AppendText(&st, s, false, false, false);
  EXPECT_EQ(st, 0);
  return list;
}

class ItemSets : public ProgramTest {
 protected:
  // The screen of the page built by every test below: its heading, mode,
  // subject, flags and one item per action, of the action's kind.
  void ExpectPageScreen(zinActionItemSet& page) {
    // A failed ASSERT leaves only this helper, so the calling test goes on to its next step. The
    // expected values below are the arguments the page test passes to its setters and AddAction
    // calls.
    zinScreen& screen = page.GetPageScreen();
    zbsString heading;
    ASSERT_EQ(screen.GetHeading(heading), 0);
    EXPECT_STREQ(heading.GetText(), "Confirm");
    EXPECT_EQ(screen.GetMode(), 4);
    ASSERT_NE(screen.GetSubject(), nullptr);
    EXPECT_EQ(screen.GetSubject()->GetFieldKey(), zbsId8("NAME"));
    EXPECT_EQ(screen.GetNextFlag(), 1);
    EXPECT_EQ(screen.GetDoneFlag(), 0);
    EXPECT_EQ(screen.GetPrintFlag(), 1);
    // The order is that of the AddAction calls, so entry i belongs to action kind i + 2: entry 0
    // is the text of AddAction2, entry 4 the layout item of AddAction6 and entry 7 the number of
    // AddAction9.
    const std::uint16_t types[] = {zin::kItemRichText,  zin::kItemButton,   zin::kItemFieldEntry,
                                   zin::kItemCheckBox,  zin::kItemLayoutOnly, zin::kItemChoice,
                                   zin::kItemChoiceNumbered2, zin::kItemNumber};
    ASSERT_EQ(screen.GetItemCount(), 8);
    for (std::uint16_t i = 0; i < 8; ++i) EXPECT_EQ(screen.GetItem(i)->GetItemType(), types[i]) << "item " << i;
    // The casts from here on are unchecked and rely on the item types compared in the loop above;
    // keep the indexes in step with the types table.
    auto* text = static_cast<zinItem1413*>(screen.GetItem(0));
    // AddAction2 was given 1, 7, 6, which come back as placement 1, number 7 and style 6.
    EXPECT_EQ(text->GetNumber(), 7);
    EXPECT_EQ(text->GetStyle(), 6);
    EXPECT_EQ(text->GetPlacement(), 1);
    ASSERT_NE(text->GetText(), nullptr);
    zbsString composed;
    ASSERT_EQ(text->GetText()->ComposeText(composed), 0);
    EXPECT_STREQ(composed.GetText(), "a line");
    auto* button = static_cast<zinItem1421*>(screen.GetItem(1));
    EXPECT_STREQ(button->GetCaption().GetText(), "Yes");
    EXPECT_EQ(button->GetEngineFlag(), 1);
    // Only the caption and the style 2 were passed to AddAction3; placement 3 and the engine flag
    // come from the button itself.
    EXPECT_EQ(button->GetPlacement(), 3);
    EXPECT_EQ(button->GetStyle(), 2);
    auto* entry = static_cast<zinItem1415*>(screen.GetItem(2));
    EXPECT_TRUE(entry->IsBound());
    ASSERT_NE(entry->GetBoundField(), nullptr);
    EXPECT_EQ(entry->GetBoundField()->GetFieldKey(), zbsId8("NAME"));
    EXPECT_EQ(entry->GetStyle(), 6);
    auto* box = static_cast<zinItem1416*>(screen.GetItem(3));
    ASSERT_NE(box->GetCaption(), nullptr);
    ASSERT_EQ(box->GetCaption()->ComposeText(composed), 0);
    EXPECT_STREQ(composed.GetText(), "check");
    EXPECT_EQ(static_cast<zinItem1418*>(screen.GetItem(5))->GetChoiceKind(), zin::kChoiceFieldList);
    auto* choice = static_cast<zinItem1420*>(screen.GetItem(6));
    EXPECT_EQ(choice->GetChoiceKind(), zin::kChoiceTexts);
    // The empty first text counts as a choice, so the list "", "one", "two" has three entries and
    // "two" stands at index 2.
    ASSERT_EQ(choice->GetChoiceTexts().size(), 3u);
    EXPECT_STREQ(choice->GetChoiceTexts()[2].GetText(), "two");
    // The field-bound items are bound with no field number.
    for (std::uint16_t i : {2, 3, 5, 6}) {
      // Items 2, 3, 5 and 6 come from actions 4, 5, 7 and 8, the ones that were given the field
      // reference.
      auto* bound = static_cast<zinItem1414*>(screen.GetItem(i));
      EXPECT_TRUE(bound->IsBound()) << "item " << i;
      EXPECT_EQ(bound->GetAnswerNumber(), 0xFFFF) << "item " << i;
    }
    auto* number = static_cast<zinItem1427*>(screen.GetItem(7));
    EXPECT_EQ(number->GetNumber(), 12);
    EXPECT_EQ(number->GetPlacement(), 1);
  }
};

// One page takes the whole route: built by hand, written as text, read into a second page and
// rebuilt inside a group. The same screen check runs after each stage, so a value lost in any of
// them shows up there.
TEST_F(ItemSets, APageWithEveryActionKindReadsBackTheSame) {
  main = Make("MAIN", 0);
  zbsStatus st = 0;
  ztfFieldReference name(&st, set, "MAIN.NAME");
  ASSERT_EQ(st, 0) << zin::StatusName(st);
  zinActionItemSet page;
  page.SetPageText("Confirm");
  page.SetScreenMode(4);
  page.SetFieldReference(&st, &name);
  // Flags 1 and 3 are set and flag 2 is left alone, so a mix-up in their order is visible:
  // GetFlag(0) to GetFlag(2) give 1, 0, 1, as do the screen's next, done and print flags.
  page.SetFlag1();
  page.SetFlag3();
  // The eight calls share one status that is checked once after the last, and they add one action
  // of each kind from 2 to 9.
  page.AddAction2(&st, List("a line"), 1, 7, 6);
  page.AddAction3(&st, "Yes", 2);
  page.AddAction4(&st, &name, 3, 6);
  page.AddAction5(&st, &name, List("check"), 3, 6);
  page.AddAction6(&st, 3, 3);
  page.AddAction7(&st, &name, 3, 6);
  auto texts = std::make_unique<std::vector<std::string>>(std::vector<std::string>{"", "one", "two"});
  page.AddAction8(&st, &name, std::move(texts), 3, 6);
  page.AddAction9(&st, 12, 1);
  ASSERT_EQ(st, 0);
  ASSERT_EQ(page.GetActionCount(), 8);
  EXPECT_EQ(page.GetActionAt(1)->GetPlacement(), 3);  // a button is placed by the engine
  // BuildScreen has not been called on this page, so the screen has to be complete from the
  // setters and AddAction calls alone.
  ExpectPageScreen(page);

  ztfMemoryStream memory;
  {
    // The inner block destroys the writer before the length of the memory is taken.
    ztfMemoryStreamWriter writer(&st, &memory, zbsStream::kText);
    page.Write(&st, &writer);
  }
  ASSERT_EQ(st, 0) << zin::StatusName(st);
  // Only the head of this text is compared: rfind with position 0 matches at the very start or not
  // at all. The head ends with the action count 8 and the first kind 2; the actions after it are
  // covered by reading them back.
  std::string text(memory.GetLength(), '\0');
  memory.Rewind();
  memory.Read(&st, text.data(), memory.GetLength());
  // The kind, the empty answer, the page text, the mode as a character, the
  // field reference (path, key, row).
  EXPECT_EQ(text.rfind("0\n0\n7\nConfirm\x04\n1\n4\nMAINNAME    0\n1\n0\n1\n0\n8\n2\n", 0), 0u) << text.substr(0, 60);

  zinActionItemSet read;
  // The raw Read above has consumed the stream and no Rewind follows, so the test relies on a new
  // reader starting at the beginning.
  ztfMemoryStreamReader reader(&st, &memory, zbsStream::kText);
  ASSERT_EQ(read.Read(&st, set, &reader), 1);
  ASSERT_EQ(st, 0) << zin::StatusName(st);
  EXPECT_EQ(read.GetPageText(), "Confirm");
  EXPECT_EQ(read.GetScreenMode(), 4);
  EXPECT_EQ(read.GetFlag(0), 1);
  EXPECT_EQ(read.GetFlag(1), 0);
  EXPECT_EQ(read.GetFlag(2), 1);
  ASSERT_NE(read.GetFieldReference(), nullptr);
  EXPECT_EQ(read.GetFieldReference()->GetFieldKey(), zbsId8("NAME"));
  ASSERT_EQ(read.GetActionCount(), 8);
  for (std::uint16_t i = 0; i < 8; ++i)
    EXPECT_TRUE(read.GetActionAt(i)->IsEqual(*page.GetActionAt(i))) << "action " << i;
  ExpectPageScreen(read);

  // Rebuilt for showing, the page's screen is the same again; in a group,
  // the group owns its items.
  ztfItemGroup group(&st, set, 0, 1);
  // The owner has to be set before BuildScreen, because the items made there are expected to carry
  // the group as their owner.
  read.SetOwner(&group);
  EXPECT_EQ(read.BuildScreen(&st, false), 1);
  ASSERT_EQ(st, 0) << zin::StatusName(st);
  ExpectPageScreen(read);
  for (std::uint16_t i = 0; i < read.GetPageScreen().GetItemCount(); ++i)
    EXPECT_EQ(read.GetPageScreen().GetItem(i)->GetOwner(), static_cast<zinItemOwner*>(&group)) << i;
  // The group is declared after the page and therefore destroyed first; clearing the owner keeps
  // the page, which is read into once more below, from pointing at a dead group.
  read.SetOwner(nullptr);

  // An action kind outside 2-9 is refused.
  ztfMemoryStream bad;
  // Laid out like the good text: kind 0, empty answer, page text of length 0, mode 1 as a
  // character, no field reference, the three flags, one more 0, then one action of kind 10, just
  // past the last known kind.
  const std::string badText = "0\n0\n0\n\x01\n0\n0\n0\n0\n0\n1\n10\n";
  bad.Write(&st, badText.data(), static_cast<std::uint32_t>(badText.size()));
  ztfMemoryStreamReader badReader(&st, &bad, zbsStream::kText);
  EXPECT_EQ(read.Read(&st, set, &badReader), 0);
  // A refused kind is reported through the return value 0 together with kNoMemory, so callers must
  // not read that status as a real shortage of memory.
  EXPECT_EQ(st, zbs::kNoMemory);
}

// The rule the table spells out: "Yes" and "Done" never skip, an empty answer skips only if the
// page has a button, and the other answers tried skip with or without one.
TEST_F(ItemSets, APageSkipsTheNextSetUnlessItsAnswerSaysOtherwise) {
  ProductTexts texts;
  struct Case {
    const char* answer;
    bool withButton;
    int skip;
  } const cases[] = {
      {"Yes", true, 0}, {"Done", true, 0}, {"No", true, 1}, {"", false, 0}, {"", true, 1}, {"other", false, 1},
  };
  for (const Case& c : cases) {
    zinActionItemSet page;
    zbsStatus st = 0;
    if (c.withButton) page.AddAction3(&st, "No", 0);
    std::uint8_t kind = 0;
    // The first Advance only puts the question up; the second one delivers the answer and finishes
    // the page, and only then is the skip result asked for. Each case uses a new page, so no
    // answer carries over.
    EXPECT_EQ(page.Advance(&st, "", &kind), zcalc::kRunItemReady);
    EXPECT_EQ(kind, zin::kRecordQuestion);
    EXPECT_EQ(page.Advance(&st, c.answer, &kind), zcalc::kRunFinished);
    EXPECT_EQ(page.IsSkipNext(), c.skip) << '"' << c.answer << '"' << c.withButton;
  }
}

TEST_F(ItemSets, ReansweringAnEarlierQuestionKeepsItsTextInTheNewAnswer) {
  zinActionItemSet page;
  zbsStatus st = 0;
  page.AdvanceAndAdd(&st);
  // SetCurrentAnswerText returns 0 when the answer had no text before and 1 when it replaced one,
  // which is how the test later sees that "first" was carried over.
  EXPECT_EQ(page.SetCurrentAnswerText("first"), 0);  // had no text yet
  page.StepAndAdd(&st);
  EXPECT_EQ(page.SetCurrentAnswerText("second"), 0);
  // Moving back to index 0 makes the next AddAnswer replace that answer instead of appending: the
  // count stays 2 and answer 1 keeps "second".
  page.SetIndex(0);
  page.AddAnswer(&st);  // replaces answer 0
  ASSERT_EQ(st, 0);
  EXPECT_EQ(page.GetCount(), 2);
  EXPECT_EQ(page.GetCurrentAnswerText(), "first");
  EXPECT_EQ(page.SetCurrentAnswerText("changed"), 1);
  EXPECT_EQ(page.GetLastAnswerText(), "second");
  // Everything behind the current index 0 goes, so "second" is dropped and one answer is left.
  page.TrimAfterCurrent();
  EXPECT_EQ(page.GetCount(), 1);
}

TEST_F(ItemSets, AGroupKeepsAtMostFiftyAnswersOverItsPages) {
  zbsStatus st = 0;
  ztfItemGroup pages(&st, set, 0, 0);
  auto list = std::make_unique<ztfItemGroup::SetList>();
  // The pages have no buttons and get empty answers, so by the skip rule none of them skips its
  // neighbour and all 53 are shown.
  for (int i = 0; i < 53; ++i) list->push_back(std::make_unique<zinActionItemSet>());
  pages.Start(&st, std::move(list));
  ASSERT_EQ(st, 0);
  std::uint32_t state = 0;
  bool finished = false;
  int shown = 0;
  for (;;) {
    // Each call shows one page; the 54th finds none left and sets finished, so it is not counted
    // in shown.
    pages.Next(&st, &state, &finished);
    ASSERT_EQ(st, 0) << zin::StatusName(st);
    if (finished) break;
    ++shown;
    EXPECT_EQ(state, zin::kGroupQuestion);
  }
  EXPECT_EQ(shown, 53);
  EXPECT_EQ(state, zin::kGroupFinished);
  std::size_t answers = 0;
  for (std::uint16_t i = 0; i < pages.GetSetCount(); ++i) answers += pages.GetSetAt(i)->GetCount();
  EXPECT_EQ(answers, 50u);
  // The oldest answers go first: of 53, those of pages 0, 1 and 2 are dropped and pages 3 to 52
  // keep one each, 50 in all.
  EXPECT_EQ(pages.GetSetAt(0)->GetCount(), 0);
  EXPECT_EQ(pages.GetSetAt(3)->GetCount(), 1);
}

TEST_F(ItemSets, APageAnsweredWithAButtonSkipsTheSetAfterIt) {
  ProductTexts texts;
  zbsStatus st = 0;
  ztfItemGroup pages(&st, set, 0, 0);
  auto list = std::make_unique<ztfItemGroup::SetList>();
  for (int i = 0; i < 3; ++i) {
    auto page = std::make_unique<zinActionItemSet>();
    page->SetPageText("page " + std::to_string(i));
    page->AddAction3(&st, "Yes", 0);
    page->AddAction3(&st, "No", 0);
    list->push_back(std::move(page));
  }
  pages.Start(&st, std::move(list));
  std::uint32_t state = 0;
  bool finished = false;
  pages.Next(&st, &state, &finished);
  EXPECT_EQ(pages.GetPosition(), 0);
  // The prompt text is the answer the following Next delivers to the page that is showing, here
  // page 0.
  pages.SetPromptText("No");
  pages.Next(&st, &state, &finished);
  EXPECT_EQ(pages.GetPosition(), 2);  // "No" skips page 1
  EXPECT_EQ(state, zin::kGroupQuestion);
  EXPECT_TRUE(pages.HasPrevious());
  // Going back follows the answers given, not the list order: page 1 was never shown, so the step
  // from page 2 lands on page 0, which still has its "No".
  pages.Previous(&st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(pages.GetPosition(), 0);
  EXPECT_EQ(pages.GetCurrentSet()->GetCurrentAnswerText(), "No");
}

TEST_F(ItemSets, ARebuiltTopicTakesTheSequencesStartAndFramesOver) {
  Fill();
  StartAt("NAMEQ");
  EXPECT_EQ(Step(), zin::kGroupQuestion);
  EXPECT_EQ(Current(), "Name");
  zbsStatus st = 0;
  zinNodeLocator name;
  name.SetName("NAMEQ");
  zinNodeLocator last;
  last.SetName("LAST");
  zinInterviewNode* node = tree->FindNodeByNameAndPath(&st, name);
  zinInterviewNode* other = tree->FindNodeByNameAndPath(&st, last);
  ASSERT_NE(node, nullptr);
  ASSERT_NE(other, nullptr);

  // A node no sequence stands on or starts at changes nothing.
  group->RebindNode(&st, other, node);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(group->GetState(), zin::kGroupQuestion);

  // The first node is the one being replaced and the second its successor. The sequence both
  // stands on and starts at NAMEQ, so its current topic and its start locator both move to LAST,
  // and the group's state changes from question to restarted.
  group->RebindNode(&st, node, other);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(Current(), "Last");
  EXPECT_EQ(group->GetCurrentAnswerSet()->GetStartLocator()->GetName(), "LAST");
  EXPECT_EQ(group->GetKind(), 0);
  EXPECT_EQ(group->GetState(), zin::kGroupRestarted);
}

// The current sequence deletes the data of the topic it starts at; a
// sequence with no start in a tree has no topic to delete.
TEST_F(ItemSets, ASequenceDeletesTheDataOfItsTopic) {
  Fill();
  // The field is filled directly, not through an answer, so there is something for DeleteData to
  // clear.
  SetText(main, 1, "Pat");
  StartAt("NAMEQ");
  EXPECT_EQ(Step(), zin::kGroupQuestion);
  zinAnswerItemSet* sequence = group->GetCurrentAnswerSet();
  ASSERT_NE(sequence, nullptr);
  zbsStatus st = 0;
  sequence->DeleteData(&st);
  EXPECT_EQ(st, 0) << zin::StatusName(st);
  EXPECT_EQ(Text(main, 1), "");

  // Without a start the call reports kNoScreenTree instead of succeeding silently.
  zinAnswerItemSet unstarted;
  unstarted.DeleteData(&st);
  EXPECT_EQ(st, zin::kNoScreenTree);
}

}  // namespace
