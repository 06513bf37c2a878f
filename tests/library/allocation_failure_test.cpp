// Walks an injected allocation failure over a recalculation of a return of
// the default form library, in both walk modes (one allocation failing, and
// every one from the Nth on): the wages of a W-2 change and the queue
// figures the lines that depend on them. A step that runs out of memory
// answers a status; once memory is there again a recalculation of the whole
// return brings every line to the figures of a run without failures; a
// recalculation started from a form that fails is made up by the next
// drain alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "foundation/zbsString.h"
#include "tests/library/default_return.h"
#include "tests/support/allocation_walk.h"

namespace {

using testsupport::WalkAllocations;
using testsupport::WalkMode;
using testsupport::WalkModeName;

const char* const kLines[] = {"F1040.L7", "F1040.L22", "F1040.L33", "F1040.L36", "F1040.L37", "F1040.L39",
                              "F1040.L40", "F1040.L49", "F1040.L56", "F1040.L57", "F1040.L64", "F1040.L65",
                              "F1040.L66A", "F1040.L68"};

class RecalculationWalk : public DefaultReturnTest {
 protected:
  using Figures = std::vector<std::optional<std::int64_t>>;
  Figures Lines() {
    Figures figures;
    for (const char* line : kLines) figures.push_back(Get(line));
    return figures;
  }
  // Steps the queue until it is empty or a step fails; the failure.
  zbsStatus Recalculate() {
    for (int n = 0; n < 100000 && queue->CountPending(nullptr) != 0; ++n) {
      ztfFormBase* done = nullptr;
      if (const zbsStatus st = queue->Calculate(&done, 0, 0); st != 0) return st;
    }
    return 0;
  }
  // The wages: a new value queues the lines that depend on them.
  void SetWages(std::int32_t wages) { ASSERT_NO_FATAL_FAILURE(Enter("W2#1.BOX1=" + std::to_string(wages))); }
  // The figures of a run without failures for wages of 30,000 and 31,000;
  // the return is left holding 31,000.
  void MakeReference(std::map<std::int32_t, Figures>* reference) {
    for (const std::int32_t wages : {30000, 31000}) {
      ASSERT_NO_FATAL_FAILURE(SetWages(wages));
      ASSERT_EQ(Recalculate(), 0);
      (*reference)[wages] = Lines();
    }
  }
};

TEST_F(RecalculationWalk, EveryFailureIsReportedAndARecalculationRestoresTheFigures) {
  ASSERT_NO_FATAL_FAILURE(Enter("F1040.FS=1 F1040.L6A=1 W2#1.EIN=123456789 W2#1.BOX2=4000"));
  std::map<std::int32_t, Figures> reference;
  ASSERT_NO_FATAL_FAILURE(MakeReference(&reference));
  ASSERT_NE(reference[30000], reference[31000]);

  for (const WalkMode mode : {WalkMode::kOneFailure, WalkMode::kFailFromNth}) {
    SCOPED_TRACE(WalkModeName(mode));
    std::int32_t wages = 31000;
    const std::uint32_t walked = WalkAllocations(
        mode,
        [&] {
          wages = wages == 30000 ? 31000 : 30000;
          SetWages(wages);
        },
        [&] { return Recalculate(); },
        [&](std::uint32_t n, zbsStatus st) {
          if (st == 0) {
            // Made up for: the figures are those of a run without failures.
            EXPECT_EQ(Lines(), reference[wages]) << "allocation " << n << " failed unreported";
            return;
          }
          EXPECT_EQ(st, zbs::kNoMemory) << "allocation " << n;
          ASSERT_EQ(queue->QueueFormSetNodes(set, 1), 0);
          ASSERT_EQ(Recalculate(), 0);
          EXPECT_EQ(Lines(), reference[wages]) << "after allocation " << n << " failed";
        },
        [&](zbsStatus st) {
          EXPECT_EQ(st, 0);
          EXPECT_EQ(Lines(), reference[wages]);
        });
    EXPECT_GT(walked, 10u);
  }
}

// The same walk over the ways a recalculation starts from a form (the
// W-2's own formulas, those that read it, the whole set queued from it),
// where nothing recalculates the whole return after a failure: the work
// the failed run left is made up by the next drain alone, which leaves the
// figures a full recalculation would.
TEST_F(RecalculationWalk, AFailedRecalculationFromAFormIsMadeUpByTheNextDrain) {
  ASSERT_NO_FATAL_FAILURE(Enter("F1040.FS=1 F1040.L6A=1 W2#1.EIN=123456789 W2#1.BOX2=4000"));
  std::map<std::int32_t, Figures> reference;
  ASSERT_NO_FATAL_FAILURE(MakeReference(&reference));
  ztfForm* w2 = Form("W2", 1);
  ASSERT_NE(w2, nullptr);
  const struct {
    const char* start;
    std::function<zbsStatus()> queueFrom;
    // A change the queue does not hear of: the wages are stored between
    // the events that bracket a transfer, whose end queues the whole set.
    bool bracketed = false;
  } starts[] = {
      {"the changed value alone", [] { return zbs::kOk; }},
      {"the form's nodes", [&] { return queue->QueueFormNodes(w2, 1); }},
      {"the form's dependents", [&] { return queue->QueueFormDependents(set, w2); }},
      {"the form set's nodes", [&] { return queue->QueueFormSetNodes(w2->GetFormSet(), 1); }},
      {"a transfer's end", [&] { return set->PostEvent35(); }, true},
  };
  std::int32_t wages = 31000;  // what the return holds, from walk to walk
  for (const auto& start : starts) {
    for (const WalkMode mode : {WalkMode::kOneFailure, WalkMode::kFailFromNth}) {
      SCOPED_TRACE(std::string(start.start) + ", " + WalkModeName(mode));
      const std::uint32_t walked = WalkAllocations(
          mode,
          [&] {
            wages = wages == 30000 ? 31000 : 30000;
            if (start.bracketed) {
              ASSERT_EQ(set->PostEvent34(), 0);
            }
            SetWages(wages);
          },
          [&] {
            const zbsStatus queued = start.queueFrom();
            return queued != 0 ? queued : Recalculate();
          },
          [&](std::uint32_t n, zbsStatus st) {
            if (st != 0) {
              EXPECT_EQ(st, zbs::kNoMemory) << "allocation " << n;
              ASSERT_EQ(Recalculate(), 0) << "allocation " << n;
            }
            EXPECT_EQ(Lines(), reference[wages]) << "after allocation " << n << " failed";
          },
          [&](zbsStatus st) {
            EXPECT_EQ(st, 0);
            EXPECT_EQ(Lines(), reference[wages]);
          });
      EXPECT_GT(walked, 10u);
    }
  }
}

}  // namespace

namespace {

// A review check marks an entered text as an error while memory is short:
// a mark that cannot be made leaves the text as it was typed (one too long
// to be kept inside a string, so that copying it allocates).
TEST_F(RecalculationWalk, AnErrorMarkThatFailsLeavesTheEnteredText) {
  ASSERT_NO_FATAL_FAILURE(Enter("F1040.DEPNAME[1]=Annabelle-Smithson"));
  ASSERT_EQ(Drain(), 0);
  ztfForm* form = Form("F1040", 0);
  const std::uint16_t field = Field(form, "DEPNAME");
  auto text = [&] {
    zbsStatus st = 0;
    const ztfField* entry = form->GetField(&st, field, 1, false);
    zbsString value;
    if (entry == nullptr || !entry->HasValue() || entry->GetValue().FormatText(value, 3, 0) != 0) return std::string();
    return std::string(value.GetText() != nullptr ? value.GetText() : "");
  };
  for (const WalkMode mode : {WalkMode::kOneFailure, WalkMode::kFailFromNth}) {
    SCOPED_TRACE(WalkModeName(mode));
    const std::uint32_t walked = WalkAllocations(
        mode, [&] { ASSERT_EQ(form->SetEntryFlags(field, 1, 0, 0, 0, zfd::kFlagError, nullptr), 0); },
        [&] { return form->SetEntryFlags(field, 1, 0, zfd::kFlagError, 0, zfd::kFlagError, nullptr); },
        [&](std::uint32_t n, zbsStatus st) {
          EXPECT_EQ(text(), "Annabelle-Smithson") << "allocation " << n << ", status " << st;
        },
        [&](zbsStatus st) {
          EXPECT_EQ(st, 0);
          EXPECT_EQ(text(), "Annabelle-Smithson");
        });
    EXPECT_GT(walked, 0u);
  }
}

}  // namespace
