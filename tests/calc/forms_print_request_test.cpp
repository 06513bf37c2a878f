// The forms print request: the settings it hands the form-list printer and
// the status it answers, over a fake printer.
#include <gtest/gtest.h>

#include "calc/zflFormsPrintRequest.h"
#include "foundation/zbsPtrArray.h"

namespace {

// What the fake printer and its maker observed. It lives outside the printer so that the
// destruction can still be counted once the printer is gone.
struct Seen {
  zbsObArray* forms = nullptr;
  zflPrintTarget* target = nullptr;
  zflPrintValues values;
  zflStatementSettings settings;
  int made = 0;
  int destroyed = 0;
};

class FakePrinter : public zflFormListPrinterBase {
 public:
  explicit FakePrinter(Seen* seen) : m_seen(seen) {}
  ~FakePrinter() override { ++m_seen->destroyed; }

 private:
  Seen* m_seen;
};

// Follows one request from its settings, through the installed maker, to the status it answers,
// and then repeats it with no maker installed.
TEST(FormsPrintRequest, RunHandsOverItsValuesAndAnswersThePrintersStatus) {
  Seen seen;
  zflPrintResult initial;
  EXPECT_EQ(initial.done, 0);
  EXPECT_EQ(initial.GetStatus(), 10262);
  zflStatementSettings defaults;
  const std::uint16_t expected[9] = {0, 1, 1, 0, 1, 0, 0, 1, 0};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(defaults.members[i], expected[i]) << i;

  // The maker is a global setting and this one captures a local by reference, so it must be taken
  // out before the test ends. The former maker is kept for putting back.
  zflFormListPrinterMaker previous = zflSetFormListPrinterMaker(
      [&seen](zflPrintResult* result, zbsObArray* forms, zflPrintTarget* target, const zflPrintValues& values,
              const zflStatementSettings& settings) -> std::unique_ptr<zflFormListPrinterBase> {
        ++seen.made;
        seen.forms = forms;
        seen.target = target;
        seen.values = values;
        seen.settings = settings;
        // The status is set while the printer is being made, and Run must answer that value in
        // place of the initial 10262.
        result->status = 10254;
        result->done = 1;
        return std::make_unique<FakePrinter>(&seen);
      });
  zbsObArray forms;
  zflFormsPrintRequest request(&forms);
  request.SetRequestValue(9);
  zflPrintValues values;
  values.earlySteps = 1;
  values.lateSteps = 1;
  values.copyCount = 2;
  values.title = "Return";
  auto* target = reinterpret_cast<zflPrintTarget*>(&seen);  // passed through, never used
  EXPECT_EQ(request.Run(target, values, 0), 10254);
  EXPECT_EQ(seen.made, 1);
  // Run has already destroyed the printer when it returns; the caller has nothing to release.
  EXPECT_EQ(seen.destroyed, 1);
  EXPECT_EQ(seen.forms, &forms);
  EXPECT_EQ(seen.target, target);
  EXPECT_EQ(seen.values.copyCount, 2);
  EXPECT_EQ(seen.values.title, "Return");
  // The switch is the 0 given as the last argument of Run, while the 9 below was set on the
  // request beforehand.
  EXPECT_EQ(seen.settings.GetStatementsSwitch(), 0);
  EXPECT_EQ(seen.settings.GetRequestValue(), 9);
  EXPECT_EQ(forms.GetCount(), 0);  // the list is the job's, untouched

  // Without a printer nothing is printed and the request says so.
  zflSetFormListPrinterMaker(nullptr);
  EXPECT_EQ(request.Run(target, values, 1), zcalc::kNotPrinted);
  zflSetFormListPrinterMaker(previous);
}

}  // namespace
