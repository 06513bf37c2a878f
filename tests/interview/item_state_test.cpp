// Saved interview state: positions, frames and their locators, answers, the
// item manager's whole state and the item group's two streams, against
// hand-worked texts and across a save and a reopen of the interview.
#include <gtest/gtest.h>

#include <string>

#include "foundation/zbsFileStream.h"
#include "foundation/zbsStream.h"
#include "returnmodel/model/ztfFormSetInfo.h"
#include "returnmodel/model/ztfTaxReturn.h"
#include "interview/status.h"
#include "interview/zinAnswer.h"
#include "interview/zinEntry1408.h"
#include "returnmodel/base/status.h"
#include "returnmodel/io/ztfMemoryStream.h"
#include "tests/interview/program_fixture.h"

namespace {

using programfixture::ProgramTest;

// The text a writer leaves in a memory stream.
template <class Write>
std::string Written(Write write) {
  // The writer lives in an inner block and is gone before the length is taken. The rewind is
  // needed because the writing leaves the memory positioned behind the text.
  ztfMemoryStream memory;
  zbsStatus st = 0;
  {
    ztfMemoryStreamWriter writer(&st, &memory, zbsStream::kText);
    write(&st, &writer);
    EXPECT_EQ(st, 0) << zin::StatusName(st);
  }
  std::string text(memory.GetLength(), '\0');
  memory.Rewind();
  memory.Read(&st, text.data(), memory.GetLength());
  return text;
}

// A reader over a text.
struct TextReader {
  explicit TextReader(const std::string& text) {
    zbsStatus st = 0;
    memory.Write(&st, text.data(), static_cast<std::uint32_t>(text.size()));
    reader = std::make_unique<ztfMemoryStreamReader>(&st, &memory, zbsStream::kText);
  }
  // Declared before the reader, which is given its address, so that it is constructed first and
  // destroyed last.
  ztfMemoryStream memory;
  std::unique_ptr<ztfMemoryStreamReader> reader;
};

TEST(InterviewState, PositionsAndIdleManagersAsHandWorkedText) {
  zinItemPosition position;
  position.SetBlockName("ASK");
  position.SetNavigationMode(-2);
  position.SetRecordOffset(118);
  // The name is written as its length and its characters with no line break after them, so the
  // open flag 0 follows directly and the text shows "ASK0".
  const std::string text = Written([&](zbsStatus* st, zbsStream* s) { position.Write(st, s); });
  // No node, 1 and the name, open flag, mode, offset.
  EXPECT_EQ(text, "0\n1\n3\nASK0\n-2\n118\n");
  TextReader in(text);
  zinItemPosition read;
  zbsStatus st = 0;
  read.Read(&st, in.reader.get());
  ASSERT_EQ(st, 0);
  EXPECT_TRUE(read.IsEqual(position));

  // An idle manager: no tree, the evaluator flag, no frames, then result,
  // kind and offset.
  zinInterviewItemManager idle;
  // The six zeros stand for the six values in the order named above; an idle manager still writes
  // all of them.
  EXPECT_EQ(Written([&](zbsStatus* s, zbsStream* out) { idle.WriteState(s, out); }), "0\n0\n0\n0\n0\n0\n");
  // The same six values with the evaluator flag set to 1, so that GetItemFlag proves the flag was
  // really read. No form set is needed, since the state names no tree.
  TextReader back("0\n1\n0\n0\n0\n0\n");
  EXPECT_EQ(idle.ReadState(&st, nullptr, back.reader.get()), 1);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(idle.GetFrameCount(), 0);
  EXPECT_EQ(idle.GetItemEvaluator().GetItemFlag(), 1);
  // A cut state is an error, not an idle manager.
  TextReader cut("0\n1\n");
  // Only two of the six values are there. The return value must be 0 and the status set, but which
  // status is left open.
  EXPECT_EQ(idle.ReadState(&st, nullptr, cut.reader.get()), 0);
  EXPECT_NE(st, 0);
}

TEST(InterviewState, FrameVariablesHoldIndexesIntoTheLocatorList) {
  zinEntry1408 frame(nullptr);
  // Variables 2 and 3 have to be added before locators can be set on them; until then their frame
  // object is null.
  ASSERT_EQ(frame.AddEntry(2, 1, 0, nullptr), 0);
  ASSERT_EQ(frame.AddEntry(3, 1, 0, nullptr), 0);
  EXPECT_EQ(frame.GetFrameObject(2, 0), nullptr);
  auto locator = [](const char* name) {
    auto made = std::make_unique<zinNodeLocator>();
    made->SetName(name);
    return made;
  };
  // Worked through: A takes place 1 in the locator list and B place 2. Setting C on variable 2
  // reuses place 1, so the count stays 2 and B's index does not shift.
  zbsStatus st = 0;
  frame.SetFrameObject(&st, 2, locator("A"), 0);
  frame.SetFrameObject(&st, 3, locator("B"), 0);
  frame.SetFrameObject(&st, 2, locator("C"), 0);  // replaces A in place
  ASSERT_EQ(st, 0);
  EXPECT_EQ(frame.GetLocatorCount(), 2);
  EXPECT_EQ(frame.GetFrameObject(2, 0)->GetName(), "C");
  EXPECT_EQ(frame.GetFrameObject(3, 0)->GetName(), "B");
  zCalcScriptValue value;
  ASSERT_EQ(frame.AssignEntry(3, value, nullptr, 0), 0);
  // The value of variable 3 holds the place of its locator, counted from 1: B is the second
  // locator, hence 2.
  EXPECT_EQ(value.GetSlotNumber(1), 2);

  // The frame's text form brings the locators and the values back.
  const std::string text = Written([&](zbsStatus* s, zbsStream* out) { frame.Write(s, out); });
  TextReader in(text);
  // No entries are added to this frame; variables, values and locators all have to come out of the
  // text.
  zinEntry1408 read(nullptr);
  read.Read(&st, nullptr, in.reader.get());
  ASSERT_EQ(st, 0) << zin::StatusName(st);
  EXPECT_EQ(read.GetFrameObject(2, 0)->GetName(), "C");
  EXPECT_EQ(read.GetFrameObject(3, 0)->GetName(), "B");
}

// GetText gives an empty string both for no answer and for an empty one, so IsInitialized is the
// only way to tell them apart. Setting the kAnswerNotInitialized text puts the answer back to
// none, while setting "" counts as a real answer.
TEST(InterviewState, AnswersKeepTheirTextOrReportNone) {
  zinAnswer1404 answer;
  EXPECT_FALSE(answer.IsInitialized());
  EXPECT_EQ(answer.GetText(), "");
  answer.SetText("yes");
  EXPECT_EQ(answer.GetText(), "yes");
  answer.SetText(zin::kAnswerNotInitialized);
  EXPECT_FALSE(answer.IsInitialized());
  answer.SetText("");
  EXPECT_TRUE(answer.IsInitialized());
  const std::string text = Written([&](zbsStatus* s, zbsStream* out) { answer.Write(s, out); });
  // An empty answer is written as the length 0 with no characters after it.
  EXPECT_EQ(text, "0\n");
}

class ManagerState : public ProgramTest {
 protected:
  // The group's two streams.
  void Save(ztfMemoryStream* first, ztfMemoryStream* second) {
    // State and answers go to separate streams, each through a writer that is closed before the
    // status is checked. Reopen has to be given the two in the same order.
    zbsStatus st = 0;
    {
      ztfMemoryStreamWriter writer(&st, first, zbsStream::kText);
      group->WriteState(&st, &writer);
    }
    {
      ztfMemoryStreamWriter writer(&st, second, zbsStream::kText);
      group->WriteAnswers(&st, &writer);
    }
    ASSERT_EQ(st, 0) << zin::StatusName(st);
  }
  // A new tree, outline and group read from the streams.
  int Reopen(ztfMemoryStream* first, ztfMemoryStream* second) {
    // The group goes first because it was given the trees without owning them (AddTree with
    // false); the trees go before the outline.
    group.reset();
    tree.reset();
    planning.reset();
    outline.reset();
    EXPECT_EQ(Open(), 0);
    zbsStatus st = 0;
    planning = std::make_unique<zinInterviewTree>(&st, set, 1, nullptr, nullptr, -1);
    group = std::make_unique<ztfItemGroup>(&st, set, 0, 1);
    // Both trees are added before the state is read, so that the saved positions have topics to be
    // found in.
    group->AddTree(tree.get(), false);
    group->AddTree(planning.get(), false);
    ztfMemoryStreamReader stateReader(&st, first, zbsStream::kText);
    int restored = group->ReadState(&st, &stateReader);
    ztfMemoryStreamReader answerReader(&st, second, zbsStream::kText);
    // The answers are read only after the state was restored, since they belong to the sets the
    // state brings back.
    if (restored != 0) restored = group->ReadAnswers(&st, &answerReader);
    EXPECT_EQ(st, 0) << zin::StatusName(st);
    // The screen is not part of the streams, so the new manager is given the fixture's screen
    // again, provided an answer set is current.
    if (group->GetCurrentAnswerSet() != nullptr) Manager().SetScreen(&screen);
    return restored;
  }
};

TEST_F(ManagerState, AReopenedInterviewStandsAtTheSameQuestion) {
  Fill();
  StartAt("NAMEQ");
  EXPECT_EQ(Step(), zin::kGroupQuestion);
  EXPECT_EQ(Answer("Pat"), zin::kGroupQuestion);
  EXPECT_EQ(Answer("42"), zin::kGroupQuestion);
  EXPECT_EQ(Answer("100"), zin::kGroupQuestion);
  ASSERT_EQ(Current(), "W-2 from W-2 (Bolt)");
  // Taken before saving, to compare with the offset of the top frame that the reopened group
  // builds for itself.
  const std::uint16_t offset = Manager().GetTopFrame()->GetQuestionOffset();
  ztfMemoryStream first;
  ztfMemoryStream second;
  Save(&first, &second);

  ASSERT_EQ(Reopen(&first, &second), 1);
  EXPECT_EQ(group->GetState(), zin::kGroupQuestion);
  EXPECT_EQ(Current(), "W-2 from W-2 (Bolt)");
  EXPECT_EQ(Manager().GetTopFrame()->GetQuestionOffset(), offset);
  // Three answered questions, name, age and Acme, plus the open one for Bolt.
  EXPECT_EQ(group->GetCurrentSet()->GetCount(), 4);
  // The interview goes on, and back, from there.
  EXPECT_EQ(Answer("200"), zin::kGroupQuestion);
  EXPECT_EQ(Text(w2b, 2), "200");
  EXPECT_EQ(Current(), "Goals");
  EXPECT_EQ(Back(), zin::kGroupQuestion);
  EXPECT_EQ(Current(), "W-2 from W-2 (Bolt)");
  EXPECT_EQ(Back(), zin::kGroupQuestion);
  EXPECT_EQ(Current(), "W-2 from W-2 (Acme)");
  EXPECT_EQ(group->GetCurrentSet()->GetCurrentAnswerText(), "100");
}

// Five answers are saved, for name, age, Acme, Bolt and Goals. With Bolt's form removed before
// reading, its answer has no topic and is left out, and the index of the current one moves from 4
// to 3.
TEST_F(ManagerState, AnswersWhoseTopicWentAreDroppedOnReading) {
  Fill();
  StartAt("NAMEQ");
  EXPECT_EQ(Step(), zin::kGroupQuestion);
  EXPECT_EQ(Answer("Pat"), zin::kGroupQuestion);
  EXPECT_EQ(Answer("42"), zin::kGroupQuestion);
  EXPECT_EQ(Answer("100"), zin::kGroupQuestion);
  EXPECT_EQ(Answer("200"), zin::kGroupQuestion);
  ASSERT_EQ(Current(), "Goals");
  ztfMemoryStream first;
  ztfMemoryStream second;
  Save(&first, &second);
  // The group is dropped before the form is removed, so the answers that still refer to Bolt exist
  // only in the saved streams.
  group.reset();
  w2b->Remove();  // the Bolt topic goes with its form
  ASSERT_EQ(Reopen(&first, &second), 1);
  EXPECT_EQ(Current(), "Goals");
  // Name, age, Acme and Goals remain; Bolt's answer was dropped.
  EXPECT_EQ(group->GetCurrentSet()->GetCount(), 4);
  EXPECT_EQ(group->GetCurrentSet()->GetIndex(), 3);
  EXPECT_EQ(Back(), zin::kGroupQuestion);
  // Stepping back from Goals passes straight to Acme, leaving no gap where Bolt's answer was.
  EXPECT_EQ(Current(), "W-2 from W-2 (Acme)");
  EXPECT_EQ(Back(), zin::kGroupQuestion);
  EXPECT_TRUE(Manager().IsTopNamed());
}

TEST_F(ManagerState, SteppingBackSkipsAnswersWhoseStateIsGone) {
  Fill();
  StartAt("NAMEQ");
  EXPECT_EQ(Step(), zin::kGroupQuestion);
  EXPECT_EQ(Answer("Pat"), zin::kGroupQuestion);
  EXPECT_EQ(Answer("42"), zin::kGroupQuestion);
  zinItemSet* sequence = group->GetCurrentSet();
  ASSERT_EQ(sequence->GetIndex(), 2);
  // This drops the saved positions behind the answers but not their texts. The current answer, at
  // index 2, was empty anyway; answer 0 still has "Pat".
  sequence->ForgetAllStates();
  EXPECT_EQ(sequence->GetCurrentAnswerText(), "");
  EXPECT_EQ(sequence->GetAnswerAt(0)->GetText(), "Pat");  // texts stay
  zbsStatus st = 0;
  // Answers 1 and 0 have no state to return to, so both are passed over and the index ends at -1.
  // Finding nothing to step back to is not an error.
  sequence->StepBack(&st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(sequence->GetIndex(), -1);
}

TEST_F(ManagerState, AGroupStateWithAnUnknownSetClassIsRefused) {
  Fill();
  StartAt("NAMEQ");
  // The sixth number is the set's class; a group with an answer sequence writes 1402 there, as the
  // nested group test shows, and 1400 is not accepted.
  TextReader in("0\n0\n0\n1\n1\n1400\n");
  zbsStatus st = 0;
  EXPECT_EQ(group->ReadState(&st, in.reader.get()), 0);
  EXPECT_EQ(st, ztf::kBadObjectTag);
}

TEST_F(ManagerState, ANestedGroupIsFoldedAwayWhileTheStateIsWritten) {
  Fill();
  StartAt("NAMEQ");
  EXPECT_EQ(Step(), zin::kGroupQuestion);
  EXPECT_EQ(Answer("Pat"), zin::kGroupQuestion);
  zbsStatus st = 0;
  auto nested = std::make_unique<ztfItemGroup>(&st, set, 0, 1);
  nested->AddTree(planning.get(), false);
  EXPECT_EQ(group->FindTree(1), nullptr);  // handed over
  // The outer group takes ownership of the nested one, and from here its lookups, such as FindTree
  // and GetCurrentSet, go through to the nested group.
  group->BeginNested(std::move(nested), "prompt", zin::kGroupStop6, 0);
  EXPECT_EQ(group->FindTree(1), planning.get());  // found in the nested group
  EXPECT_TRUE(group->IsNestedActive());
  const std::string text = Written([&](zbsStatus* s, zbsStream* out) { group->WriteState(s, out); });
  EXPECT_EQ(text.rfind("0\n52\n1\n1\n1\n1402\n", 0), 0u) << text.substr(0, 40);
  // Writing describes the outer group's own sequence, yet afterwards the nested group must be
  // active again and hold the planning tree as before.
  EXPECT_TRUE(group->IsNestedActive());
  EXPECT_EQ(group->GetNested()->FindTree(1), planning.get());
  EXPECT_EQ(group->GetCurrentSet(), nullptr);  // the nested group has no sets
  group->EndNested(&st, false);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(group->FindTree(1), planning.get());  // taken back
  // The outer group stands on the topic it had before the nesting.
  EXPECT_EQ(Current(), "Name");
}

TEST_F(ManagerState, ASavedReturnReopensAtTheSameQuestion) {
  Fill();
  StartAt("NAMEQ");
  zbsStatus st = 0;
  // The item number ties the saved entry to its group: the group made after loading is constructed
  // with the same 3 so that RestoreState finds this state.
  group->SetItemNumber(&st, 3);
  group->GetStateEntry(&st);
  ASSERT_EQ(st, 0);
  ASSERT_NE(group->GetEntry(), nullptr);
  EXPECT_EQ(Step(), zin::kGroupQuestion);
  EXPECT_EQ(Answer("Pat"), zin::kGroupQuestion);
  EXPECT_EQ(Answer("42"), zin::kGroupQuestion);
  EXPECT_EQ(Answer("100"), zin::kGroupQuestion);
  ASSERT_EQ(Current(), "W-2 from W-2 (Bolt)");
  // The entry captures the group's streams while the return is written.
  const std::string path = (folder / "flow.cv").string();
  ASSERT_EQ(ret->SaveToFile(path.c_str(), nullptr, 0, 1), 0);
  group.reset();
  planning.reset();
  tree.reset();
  outline.reset();

  auto* loaded = new ztfTaxReturn(&st, engine.get());
  ASSERT_EQ(st, 0);
  {
    // The block keeps the file stream alive while the return is attached to it; DetachFile has to
    // come before the stream is destroyed.
    zbsInFileStream in(&st, path.c_str(), zbsStream::kBinary | zbsStream::kInput);
    ASSERT_EQ(st, 0);
    ASSERT_EQ(loaded->AttachFile(&in), 0);
    ASSERT_EQ(loaded->LoadFromFile(), 0);
    ztfFormSetInfoList infos;
    ASSERT_EQ(loaded->ReadFormSetInfos(&infos), 0);
    ASSERT_EQ(loaded->LoadFormSet(infos.GetAt(0), nullptr, 0), 0);
    (void)loaded->DetachFile(&st);
  }
  ztfFormSetBase* reopened = loaded->GetFormSetAt(0);
  {
    // The view, trees and group all work on the loaded return, so this block ends them before the
    // return is deleted.
    interviewfixture::RecordingOutline view(&st, loaded, true);
    zinInterviewTree topics(&st, reopened, 0, &view, nullptr, -1);
    zinInterviewTree plans(&st, reopened, 1, nullptr, nullptr, -1);
    ASSERT_EQ(st, 0);
    ztfItemGroup flow(&st, reopened, 3, 1);
    ASSERT_EQ(st, 0);
    flow.AddTree(&topics, false);
    flow.AddTree(&plans, false);
    flow.RestoreState(&st);
    ASSERT_EQ(st, 0) << zin::StatusName(st);
    EXPECT_EQ(flow.GetState(), zin::kGroupQuestion);
    ASSERT_NE(flow.GetCurrentNode(), nullptr);
    EXPECT_STREQ(flow.GetCurrentNode()->GetNameText().GetText(), "W-2 from W-2 (Bolt)");
    // Bolt's question was showing but unanswered when the return was saved, so its answer text is
    // empty.
    EXPECT_EQ(flow.GetCurrentSet()->GetCurrentAnswerText(), "");
    flow.SetPromptText("200");
    std::uint32_t state = 0;
    bool finished = false;
    flow.Next(&st, &state, &finished);
    ASSERT_EQ(st, 0) << zin::StatusName(st);
    EXPECT_EQ(state, zin::kGroupQuestion);
    // The fixture's form pointers belong to the first return, so Bolt is looked up again here, as
    // W2 number 2 of the reopened form set.
    ztfForm* bolt = ztfForm::AsForm(reopened->FindForm(zbsId8("W2"), 2));
    ASSERT_NE(bolt, nullptr);
    EXPECT_EQ(Text(bolt, 2), "200");
    // Back over the answers read with the return.
    flow.Previous(&st);
    // The first step returns to Bolt, just answered with "200"; this second one reaches Acme,
    // whose "100" can only come from the file.
    flow.Previous(&st);
    ASSERT_EQ(st, 0);
    EXPECT_STREQ(flow.GetCurrentNode()->GetNameText().GetText(), "W-2 from W-2 (Acme)");
    EXPECT_EQ(flow.GetCurrentSet()->GetCurrentAnswerText(), "100");
  }
  delete loaded;
}

}  // namespace
