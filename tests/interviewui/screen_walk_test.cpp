// A walk over every screen id of the interview's seven steps in the built
// navigation resource library: each screen's descriptor and layout load,
// its forward and back targets lead to a screen that exists (or to no
// screen, 10100), the controls its screen class works with are in its
// layout, and its tabs' captions are in the library.
#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

#include "interviewui/resources/ztrScreenDescriptor.h"
#include "platform/winres/winres.h"
#include "toolkit/zwdLayout.h"

namespace {

struct StepRange {
  std::uint16_t first;
  std::uint16_t last;
};

// Start, Import, Interview, Review, File && Print, State, Finish.
constexpr StepRange kSteps[] = {{10101, 10119}, {10201, 10211}, {10300, 10301}, {10401, 10406},
                                {10501, 10546}, {10601, 10613}, {10701, 10703}};

// The controls a screen class looks for in its layout.
struct Expected {
  std::uint16_t screen;
  std::vector<std::uint16_t> controls;
};
const std::vector<Expected>& ExpectedControls() {
  static const std::vector<Expected> table = {
      {10401, {21152}},        {10402, {21100, 21070}}, {10403, {21100, 21070}}, {10405, {21360}}, {10406, {21360}},
      {10601, {21361, 21072}}, {10602, {21361, 21072}}, {10603, {21361, 21072}}, {10604, {21151}}, {10605, {21151}},
      {10606, {21363, 21070}}, {10608, {21362}},        {10613, {21152}},
      // The filing screens' commands, lists, entries, tabs and filled texts.
      {10520, {21373, 21393, 21365}}, {10521, {21373, 21393, 21365}}, {10522, {21373, 21393, 21365}},
      {10523, {21414, 21392}},
      {10525, {21399, 21409, 21410, 21411, 21413, 21412, 21394, 21395, 21417}},
      {10527, {21396, 21416, 21407, 21406, 21408, 21418, 21419}},
      {10528, {21396, 21416, 21407, 21406, 21408, 21418, 21419}},
      {10529, {21397, 21398}}, {10530, {21397, 21398}}, {10531, {21397, 21398}},
      {10532, {21420, 21421}}, {10533, {21420, 21421}},
      {10534, {21401, 21402, 21403}}, {10535, {21401, 21402, 21403}}, {10536, {21401, 21402, 21403}},
      {10537, {21422}}, {10539, {21415}}, {10540, {21427}}, {10542, {21434, 21435}}, {10546, {21401, 21440}},
  };
  return table;
}

// The screens the steps' ids lead to beside their own: the interview (98),
// the state interview (93), the review components (94, 99), the planner
// (95) and the end of the program (97).
bool IsKnownTarget(std::uint16_t id) {
  if (id == ztrScreenDescriptor::kNoScreen || (id >= 93 && id <= 99)) return true;
  return std::any_of(std::begin(kSteps), std::end(kSteps),
                     [id](const StepRange& step) { return id >= step.first && id <= step.last; });
}

class ScreenWalkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    library = LoadResourceModule(CALVARIN_PROGRAM_DIR "/ERTPR98.DLL");
    ASSERT_NE(library, nullptr);
  }
  void TearDown() override { FreeResourceModule(library); }
  HINSTANCE library = nullptr;
};

TEST_F(ScreenWalkTest, EveryScreenLoadsLeadsToAKnownScreenAndHasTheControlsOfItsClass) {
  std::set<std::uint16_t> walked;
  for (const StepRange& step : kSteps) {
    for (std::uint16_t id = step.first; id <= step.last; ++id) {
      ztrScreenDescriptor descriptor;
      ASSERT_EQ(descriptor.Load(id, library), 0) << id;
      walked.insert(id);
      zwdLayoutReader layout(true, id, false, nullptr);
      ASSERT_EQ(layout.ReadTemplate(id, false, library), 0) << id;
      EXPECT_TRUE(IsKnownTarget(descriptor.forwardTarget)) << id << " forward " << descriptor.forwardTarget;
      EXPECT_TRUE(IsKnownTarget(descriptor.backTarget)) << id << " back " << descriptor.backTarget;
      // A tab's caption is the string its record names.
      for (const zwdLayoutRecord& r : layout.records) {
        std::string caption;
        if (r.className == "TABLOC") {
          EXPECT_TRUE(LoadResourceText(library, r.cx, &caption) && !caption.empty()) << id;
        }
      }
      for (const Expected& expected : ExpectedControls()) {
        if (expected.screen != id) continue;
        for (std::uint16_t control : expected.controls) {
          const bool present = std::any_of(layout.records.begin(), layout.records.end(),
                                           [control](const zwdLayoutRecord& r) { return r.id == control; });
          EXPECT_TRUE(present) << id << " lacks control " << control;
        }
      }
    }
  }
  for (const Expected& expected : ExpectedControls()) EXPECT_EQ(walked.count(expected.screen), 1u) << expected.screen;
}

}  // namespace
