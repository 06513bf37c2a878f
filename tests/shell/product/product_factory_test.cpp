// The product factory's screen-id mappings, the classes its step creators
// make and the kinds of its navigation and return targets.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <typeinfo>

#include "interviewui/steps/ztrHelpScreens.h"
#include "interviewui/questions/ztrInterviewComponent.h"
#include "interviewui/steps/ztrPrintStepCmd.h"
#include "interviewui/steps/ztrReviewScreens.h"
#include "interviewui/steps/ztrStateScreens.h"
#include "shell/product/ztpProductFactory.h"

namespace {

// Drives the product factory from tables of ids and checks the mapped id, the class or the kind it
// answers with. Mapping, classification and target kinds are static calls on plain values. The
// creators run on a factory object with null for the other argument, so no document is opened, and
// each test takes ownership of what they return. For the mapping, this struct holds the inputs as
// plain members, the small builders below vary one or two of them, and Make turns them into the
// factory's own type just before the call.
struct Facts {
  bool special = false;
  bool entered = false;
  bool transferred = false;
  bool priorYear = false;
  bool schedule = false;
  bool taxSchedule = false;
  bool flag2 = false;
  bool efile = false;
  bool planner = false;
  // One state is the default, so a row for a return without states has to say States(0): in step
  // 5, 10601 maps to 10603 with the default but to 10605 with 0.
  std::uint16_t states = 1;
  std::uint16_t asking = 0;
  // Copies member by member, so a member added above reaches the factory only once it is also
  // assigned here.
  ztpScreenFacts Make() const {
    ztpScreenFacts f;
    f.specialReturn = special;
    f.hasEnteredData = entered;
    f.hasTransferredData = transferred;
    f.priorYearFound = priorYear;
    f.businessScheduleFound = schedule;
    f.taxScheduleFound = taxSchedule;
    f.formSetFlag2 = flag2;
    f.efileAvailable = efile;
    f.hasPlannerForm = planner;
    f.stateCount = states;
    f.askingScreen = asking;
    return f;
  }
};

// Rows are filled by position. Step and id have the same type, so swapping them still compiles and
// only shows as a failed mapping.
struct MapCase {
  std::uint16_t step;
  std::uint16_t id;
  Facts facts;
  std::uint16_t expected;
};

Facts Special() {
  Facts f;
  f.special = true;
  return f;
}
// The asking screen can change the answer: with entered and transferred data 10113 maps to 10114,
// but to 10106 when 10114 is itself the screen that asks.
Facts Entered(bool transferred, std::uint16_t asking = 0) {
  Facts f;
  f.entered = true;
  f.transferred = transferred;
  f.asking = asking;
  return f;
}
// Entered and transferred stay false, which leaves the prior year to vary: 10112 without one maps
// to 10113, 10114 with one to 10115.
Facts NoData(bool priorYear) {
  Facts f;
  f.priorYear = priorYear;
  return f;
}
Facts States(std::uint16_t n, bool special = false) {
  Facts f;
  f.states = n;
  f.special = special;
  return f;
}

TEST(ProductFactory, MapsEachStepsScreenIdToTheScreenThatFitsTheReturn) {
  Facts plain;
  Facts flag2;
  flag2.flag2 = true;
  Facts efile;
  efile.efile = true;
  // Copied after the efile flag is set, so it carries both flags. In step 6, 10501 then maps to
  // 10502, while a special return without efile gets 10503.
  Facts efileSpecial = efile;
  efileSpecial.special = true;
  Facts schedule;
  schedule.schedule = true;
  // Both finance programs (the bridge library stands for both): the choice
  // of the program, whose Continue goes on to the interview.
  Facts both = schedule;
  both.taxSchedule = true;
  // Only the tax schedule is found here, and 10201 maps to 10203 just as with both. The business
  // schedule alone gives 10205 and neither gives 10210, so the tax schedule decides when it is
  // present.
  Facts personal;
  personal.taxSchedule = true;
  Facts planner;
  planner.planner = true;
  // Rows whose expected id equals their own pin ids that must pass through unchanged. The last two
  // use steps 0 and 8, outside 1 to 7: 10601 without states stays 10601 there, though step 5 would
  // make it 10605.
  const MapCase cases[] = {
      // Start
      {1, 10101, plain, 10102}, {1, 10104, plain, 10102}, {1, 10119, plain, 10102},
      {1, 10116, plain, 10106}, {1, 10112, NoData(false), 10113}, {1, 10114, NoData(true), 10115},
      {1, 10113, Entered(true), 10114}, {1, 10113, Entered(true, 10114), 10106},
      {1, 10115, Entered(false), 10115}, {1, 10109, plain, 10109},
      // Import
      {2, 10201, Special(), 10202}, {2, 10201, schedule, 10205}, {2, 10201, plain, 10210},
      {2, 10201, both, 10203}, {2, 10201, personal, 10203},
      {2, 10202, plain, 10203}, {2, 10204, plain, 10205}, {2, 10208, plain, 10208},
      // Interview: unchanged
      {3, 10300, Special(), 10300},
      // Review
      {4, 10401, plain, 10402}, {4, 10401, flag2, 10401}, {4, 10402, Special(), 10403},
      {4, 10403, plain, 10402}, {4, 10405, plain, 10405},
      // State, with states chosen and without
      {5, 10601, plain, 10603}, {5, 10603, Special(), 10602}, {5, 10605, plain, 10601},
      {5, 10608, States(1), 10607}, {5, 10607, States(2), 10608}, {5, 10612, plain, 93},
      {5, 10606, plain, 10606}, {5, 10601, States(0), 10605}, {5, 10613, States(0, true), 10604},
      // File and Print
      {6, 10501, efileSpecial, 10502}, {6, 10502, efile, 10501}, {6, 10503, efile, 10501},
      {6, 10501, Special(), 10503}, {6, 10502, plain, 10503},
      {6, 10520, plain, 10520},
      // Finish
      {7, 10701, plain, 10703}, {7, 10702, planner, 10702}, {7, 10701, Special(), 10701},
      // No step
      {0, 10601, States(0), 10601}, {8, 10609, plain, 10609},
  };
  // A failed row does not stop the loop. The message names step and id but not the facts, and
  // several rows share both, so the expected value helps to find the row.
  for (const MapCase& c : cases)
    EXPECT_EQ(ztpProductFactory::MapScreenId(c.step, c.id, c.facts.Make()), c.expected)
        << "step " << c.step << " id " << c.id;
}

TEST(ProductFactory, ClassifiesTheScreenCommandOfEachStepsIds) {
  struct Case {
    std::uint16_t step;
    std::uint16_t id;
    bool special;
    const char* letter;
    std::uint16_t made;
  };
  // The id made can differ from the id asked for: 10300 gives 10301, 10405 gives 10406 for an
  // ordinary return, and 10406 gives 10405 for a special one. Some lettered rows, such as 10112,
  // expect 0 instead of a screen id.
  const Case cases[] = {
      {1, 10117, false, "A", 10117}, {1, 10112, false, "D", 0},       {2, 10206, false, "I", 10206},
      {3, 10300, false, "J", 10301}, {4, 10405, false, "N", 10406},   {4, 10406, true, "N", 10405},
      {5, 10607, false, "R", 0},     {6, 10520, false, "W", 10520},   {6, 10545, false, "AA", 10545},
      {7, 10703, false, "AD", 0},    {1, 10103, false, "", 10103},    {5, 10609, false, "", 10609},
  };
  for (const Case& c : cases) {
    const ztpScreenClass made = ztpProductFactory::ClassifyScreen(c.step, c.id, c.special);
    // Compares the characters; comparing the two pointers would test addresses instead.
    EXPECT_STREQ(made.letter, c.letter) << c.id;
    EXPECT_EQ(made.id, c.made) << c.id;
  }
}

TEST(ProductFactory, TellsTheKindsOfNavigationAndReturnTargets) {
  for (std::uint16_t id : {10520, 10523, 10525, 10527, 10540, 10542, 10546})
    EXPECT_EQ(ztpProductFactory::NavigationTargetKind(id), 1) << id;
  // These ids lie between and around those of kind 1, so a range check in place of the single ids
  // would fail here.
  for (std::uint16_t id : {10519, 10524, 10526, 10541, 10543, 10101})
    EXPECT_EQ(ztpProductFactory::NavigationTargetKind(id), 2) << id;
  for (std::uint16_t id : {10701, 10703, 95}) EXPECT_EQ(ztpProductFactory::ReturnTargetKind(id), 4) << id;
  for (std::uint16_t id : {10601, 10613, 93, 94}) EXPECT_EQ(ztpProductFactory::ReturnTargetKind(id), 5) << id;
  // 10614 and 96 come directly after ids of kinds 5 and 4, which pins the upper ends of those
  // groups.
  for (std::uint16_t id : {10401, 10614, 96}) EXPECT_EQ(ztpProductFactory::ReturnTargetKind(id), 2) << id;
}

TEST(ProductFactory, MakesTheQuestionComponentsOfTheirScreens) {
  ztpProductFactory factory;
  std::unique_ptr<ztrBaseComponent> interview(factory.CreateScreenComponent(nullptr));
  std::unique_ptr<ztrBaseComponent> state(factory.CreateScreenComponentB(nullptr));
  std::unique_ptr<ztrBaseComponent> planning(factory.CreateScreenComponentC(nullptr));
  // The cast yields null for a null pointer as well as for a wrong class, so this one assertion
  // also guards the GetKind call after it.
  ASSERT_NE(dynamic_cast<ztrInterviewComponent*>(interview.get()), nullptr);
  EXPECT_EQ(interview->GetKind(), ztrBaseComponent::kInterview);
  ASSERT_NE(dynamic_cast<ztrStateInterviewComponent*>(state.get()), nullptr);
  EXPECT_EQ(state->GetKind(), ztrBaseComponent::kStateInterview);
  ASSERT_NE(dynamic_cast<ztrPlanningComponent*>(planning.get()), nullptr);
  EXPECT_EQ(planning->GetKind(), ztrBaseComponent::kPlanning);
}

TEST(ProductFactory, WithoutADocumentNoStepIsKnownAndNothingIsMade) {
  ztpProductFactory factory;
  // In step 1 this id would map to 10102; with no document to give the step it comes back as it
  // was.
  EXPECT_EQ(factory.MapStepScreenId(10101, nullptr), 10101);
  zbsStatus status = 0;
  EXPECT_EQ(factory.CreateStepScreens(&status, 10101, nullptr), nullptr);
  EXPECT_EQ(factory.CreateReturnTarget(nullptr, 10401), nullptr);
  EXPECT_EQ(factory.CreateNavigationTarget(nullptr, 10520), nullptr);
}

TEST(ProductFactory, TheStartStepsHelpScreensHaveTheirOwnClasses) {
  ztpProductFactory factory;
  for (std::uint16_t id : {10106, 10116}) {
    std::unique_ptr<ztrScreenCmd> made(factory.CreateStartScreens(id, nullptr));
    EXPECT_NE(dynamic_cast<ztrVideoLibraryScreenCmd*>(made.get()), nullptr) << id;
  }
  std::unique_ptr<ztrScreenCmd> online(factory.CreateStartScreens(10109, nullptr));
  EXPECT_NE(dynamic_cast<ztrOnlineScreenCmd*>(online.get()), nullptr);
  std::unique_ptr<ztrScreenCmd> plain(factory.CreateStartScreens(10102, nullptr));
  // Must come before the cast below, which is also null for a null pointer and would then pass
  // without any screen made.
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(dynamic_cast<ztrPictureScreenCmd*>(plain.get()), nullptr);
}

// The Interview, Review and State creators make each screen's own class,
// with the id the class table gives it.
TEST(ProductFactory, TheInterviewReviewAndStateCreatorsMakeTheirScreensClasses) {
  ztpProductFactory factory;
  struct Case {
    std::uint16_t id;
    std::uint16_t madeAs;
    // A plain function pointer is enough because the lambdas capture nothing. The casts accept
    // derived classes too, unlike the exact comparison in the File and Print test.
    bool (*is)(ztrScreenCmd*);
  };
  // The 10609 row turns the test round: it passes when the command is not a ztrStepScreenCmd.
  const Case cases[] = {
      {10300, 10301, [](ztrScreenCmd* c) { return dynamic_cast<ztrInterviewEntryScreenCmd*>(c) != nullptr; }},
      {10401, 10401, [](ztrScreenCmd* c) { return dynamic_cast<ztrReviewStartScreenCmd*>(c) != nullptr; }},
      {10403, 10403, [](ztrScreenCmd* c) { return dynamic_cast<ztrReviewChoiceScreenCmd*>(c) != nullptr; }},
      {10404, 10404, [](ztrScreenCmd* c) { return dynamic_cast<ztrReviewNoteScreenCmd*>(c) != nullptr; }},
      {10405, 10406, [](ztrScreenCmd* c) { return dynamic_cast<ztrReviewOffersScreenCmd*>(c) != nullptr; }},
      {10602, 10602, [](ztrScreenCmd* c) { return dynamic_cast<ztrStateStartScreenCmd*>(c) != nullptr; }},
      {10605, 10605, [](ztrScreenCmd* c) { return dynamic_cast<ztrStateOrderScreenCmd*>(c) != nullptr; }},
      {10606, 10606, [](ztrScreenCmd* c) { return dynamic_cast<ztrStateListScreenCmd*>(c) != nullptr; }},
      {10607, 10607, [](ztrScreenCmd* c) { return dynamic_cast<ztrStateDoneScreenCmd*>(c) != nullptr; }},
      {10608, 10608, [](ztrScreenCmd* c) { return dynamic_cast<ztrStateNextScreenCmd*>(c) != nullptr; }},
      {10611, 10611, [](ztrScreenCmd* c) { return dynamic_cast<ztrStateFormsScreenCmd*>(c) != nullptr; }},
      {10613, 10613, [](ztrScreenCmd* c) { return dynamic_cast<ztrStateUpdateScreenCmd*>(c) != nullptr; }},
      {10609, 10609, [](ztrScreenCmd* c) { return dynamic_cast<ztrStepScreenCmd*>(c) == nullptr; }},
  };
  for (const Case& c : cases) {
    std::unique_ptr<ztrScreenCmd> made;
    // The id alone picks the creator, which works for the ids listed: 103xx interview, 104xx
    // review, 106xx state. A 105xx row would wrongly go to the review creator.
    if (c.id < 10400) made.reset(factory.CreateInterviewScreens(c.id, nullptr));
    else if (c.id < 10600) made.reset(factory.CreateReviewScreens(c.id, nullptr));
    else made.reset(factory.CreateStateScreens(c.id, nullptr));
    ASSERT_NE(made, nullptr) << c.id;
    EXPECT_TRUE(c.is(made.get())) << c.id;
    EXPECT_EQ(made->GetScreenId(), c.madeAs) << c.id;
  }
}

// The File && Print creator makes the step's classes; other ids of the
// step get the general screen command.
TEST(ProductFactory, TheFilePrintCreatorMakesTheStepsClasses) {
  ztpProductFactory factory;
  struct Case {
    std::uint16_t id;
    // A type_info cannot be copied, but the object typeid names lasts until the program ends, so
    // keeping a reference is enough.
    const std::type_info& type;
  };
  const Case cases[] = {
      {10501, typeid(ztrPrintStartScreenCmd)},   {10503, typeid(ztrPrintStartScreenCmd)},
      {10504, typeid(ztrPrintStepCmd)},          {10512, typeid(ztrPrintStepCmd)},
      {10520, typeid(ztrPrintStepCmd)},          {10511, typeid(ztrPrintResumeScreenCmd)},
      {10525, typeid(ztrFilingChoiceScreenCmd)}, {10544, typeid(ztrStatePrintScreenCmd)},
      {10545, typeid(ztrStateFormsPrintScreenCmd)}, {10530, typeid(ztrScreenCmd)},
  };
  for (const Case& c : cases) {
    std::unique_ptr<ztrScreenCmd> item(factory.CreateFilePrintScreens(c.id, nullptr));
    ASSERT_NE(item, nullptr) << c.id;
    // Applied to a reference to a polymorphic class, typeid gives the class of the object itself.
    // The match is exact, so the 10530 row demands ztrScreenCmd and no class derived from it.
    const ztrScreenCmd& made = *item;
    EXPECT_EQ(typeid(made), c.type) << c.id;
    // The id asked for must come back unchanged here, whereas the interview and review creators
    // renumber 10300 and 10405.
    EXPECT_EQ(item->GetScreenId(), c.id);
  }
}

}  // namespace
