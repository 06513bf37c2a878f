// The review choice record and the final review's walk over the picked
// reviews of a form set.
#include "formviews/zweReviewList.h"

#include <gtest/gtest.h>

#include <vector>

#include "formviews/status.h"
#include "shell/framework/status.h"
#include "foundation/zbsStreamReader.h"
#include "tests/formviews/review_fixture.h"
#include "tests/support/memstream.h"

namespace {

// Hand-worked bytes after the class framing: the mask and the current
// review index, big-endian.
TEST(ReviewChoice, KeepsItsMaskAndIndexInItsBytes) {
  zrvChoice choice;
  EXPECT_EQ(choice.GetMask(), 0xFFFFFFFFU);  // a new record picks every review
  choice.ClearSelection();
  choice.Select(1);
  choice.Select(3);
  choice.SetCurrent(3);
  memstream::Out out;
  ASSERT_EQ(choice.WriteBinary(&out), 0);
  EXPECT_EQ(out.Data(), (memstream::Bytes{0x00, 0x00, 0x00, 0x0A, 0x00, 0x03}));

  memstream::In in(memstream::Bytes{0x80, 0x00, 0x00, 0x21, 0x00, 0x05});
  zbsStatus status = 0;
  zbsStreamReader reader(&status, &in);
  zrvChoice read;
  std::uint16_t keep = 0;
  ASSERT_EQ(read.ReadBinary(&reader, &keep), 0);
  EXPECT_EQ(keep, 1);
  EXPECT_EQ(read.GetCurrent(), 5);
  EXPECT_TRUE(read.IsSelected(0));
  EXPECT_TRUE(read.IsSelected(5));
  EXPECT_TRUE(read.IsSelected(31));
  EXPECT_FALSE(read.IsSelected(1));

  // A record cut short is refused and keeps what it had.
  memstream::In cut(memstream::Bytes{0x00, 0x00, 0x00, 0x01, 0x00});
  zbsStreamReader cutReader(&status, &cut);
  EXPECT_NE(read.ReadBinary(&cutReader, &keep), 0);
  EXPECT_EQ(read.GetCurrent(), 5);
}

// The choice is 32 bits wide: a review from 32 on is never picked, and
// picking it changes nothing (no shift past the mask's width).
TEST(ReviewChoice, ReviewsBeyondTheMaskAreNotPicked) {
  zrvChoice choice;
  for (std::uint16_t n : {32, 33, 63, 64, 100, 0xFFFF}) EXPECT_FALSE(choice.IsSelected(n)) << n;
  choice.ClearSelection();
  for (std::uint16_t n : {32, 64, 0xFFFF}) choice.Select(n);
  EXPECT_EQ(choice.GetMask(), 0U);
  choice.Select(31);
  EXPECT_EQ(choice.GetMask(), 0x80000000U);
}

// The record lives with the form set: one is made on demand (picking
// every review) and found again, marking nothing until it changes.
TEST_F(ReviewTest, AFormSetWithoutAChoiceGetsOneThatPicksAll) {
  zbsStatus status = 0;
  zrvChoice* choice = GetOrCreateChoice(&status, lib.set);
  ASSERT_EQ(status, 0);
  ASSERT_NE(choice, nullptr);
  EXPECT_EQ(choice->GetMask(), 0xFFFFFFFFU);
  EXPECT_EQ(GetOrCreateChoice(&status, lib.set), choice);
  EXPECT_EQ(lib.set->FindPersistentObject(zrvChoice::kClassId), choice);
  zweFinalReviewWalker walker(&status, nullptr, lib.set);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(walker.GetChoice(), choice);
  EXPECT_EQ(walker.GetReviewCount(), 6);
  EXPECT_STREQ(walker.GetReviewName(3).GetText(), "R3");
}

// Reviews 1 and 3 of 6 picked: forwards through all items of review 1,
// then review 3, never an item of review 2; backwards the same way.
TEST_F(ReviewTest, TheWalkCrossesOnlyPickedReviews) {
  zrvChoice* choice = Pick({1, 3});
  zbsStatus status = 0;
  zweFinalReviewWalker walker(&status, choice, lib.set);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(walker.Start(), 0);
  std::vector<std::string> forward;
  std::vector<std::uint32_t> kinds;
  while (ztfTreeNode* node = walker.NextNode(&status)) {
    forward.push_back(Text(node));
    kinds.push_back(walker.GetCurrentKind());
  }
  ASSERT_EQ(status, 0);
  EXPECT_EQ(forward, (std::vector<std::string>{"R1 a", "R1 b", "R3 a", "R3 b"}));
  EXPECT_EQ(kinds, (std::vector<std::uint32_t>{1, 2, 0, 2}));
  EXPECT_TRUE(walker.IsAtEnd());
  EXPECT_EQ(walker.NextNode(&status), nullptr);

  // From the end the walk goes back over every item to the first.
  walker.ClearAtEnd();
  std::vector<std::string> backward;
  while (ztfTreeNode* node = walker.PreviousNode(&status)) backward.push_back(Text(node));
  ASSERT_EQ(status, 0);
  EXPECT_EQ(backward, (std::vector<std::string>{"R3 b", "R3 a", "R1 b", "R1 a"}));
}

// Previous at the first item of review 3 gives the last item of review 1;
// the current item tells its place.
TEST_F(ReviewTest, PreviousFromAReviewsFirstItemReachesTheLastPickedBefore) {
  zbsStatus status = 0;
  zweFinalReviewWalker walker(&status, Pick({1, 3}), lib.set);
  ASSERT_EQ(walker.Start(), 0);
  for (int i = 0; i < 3; ++i) ASSERT_NE(walker.NextNode(&status), nullptr);
  EXPECT_EQ(Text(walker.GetCurrentNode()), "R3 a");
  EXPECT_EQ(walker.GetChoice()->GetCurrent(), 3);
  EXPECT_FALSE(walker.CanGoBack());
  std::unique_ptr<ztfObjectList> text = walker.PreviousItemText(&status);
  ASSERT_NE(text, nullptr);
  zbsString composed;
  ASSERT_EQ(text->ComposeText(composed), 0);
  EXPECT_STREQ(composed.GetText(), "R1 b");
  EXPECT_EQ(walker.GetChoice()->GetCurrent(), 1);
  EXPECT_TRUE(walker.CanGoBack());

  ztfFormBase* form = nullptr;
  std::uint16_t field = 0;
  std::uint16_t row = 0;
  ASSERT_EQ(walker.GetCurrentLocation(&form, &field, &row), 0);
  EXPECT_EQ(form, main);
  EXPECT_EQ(field, 2);  // B
}

TEST_F(ReviewTest, WithNoReviewPickedNothingIsWalked) {
  zbsStatus status = 0;
  zweFinalReviewWalker walker(&status, Pick({}), lib.set);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(walker.Start(), zwe::kNoReview);
  EXPECT_EQ(walker.NextItemText(&status), nullptr);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(walker.IsAtEnd());
  ztfFormBase* form = nullptr;
  std::uint16_t field = 0;
  std::uint16_t row = 0;
  EXPECT_NE(walker.GetCurrentLocation(&form, &field, &row), 0);
}

// Picks saved with the return come back with it.
TEST_F(ReviewTest, TheChoiceTravelsWithTheReturn) {
  Pick({2, 4})->SetCurrent(4);
  memstream::Out out;
  ASSERT_EQ(lib.ret->Save(&out, nullptr, 1, 0), 0);
  zbsStatus status = 0;
  memstream::In in(out.Data());
  auto* ret = new ztfTaxReturn(&status, lib.engine.get());
  ASSERT_EQ(ret->AttachFile(&in), 0);
  ASSERT_EQ(ret->LoadFromFile(), 0);
  ztfFormSetInfoList infos;
  ASSERT_EQ(ret->ReadFormSetInfos(&infos), 0);
  zbsId8 missing;
  ztfFormSetBase* set = ret->CreateFormSetFromFile(&status, infos.FindByName("FED"), &missing, 0);
  ASSERT_EQ(status, 0);
  if (set == nullptr) set = ret->FindFormSet("FED");
  ASSERT_NE(set, nullptr);
  auto* choice = dynamic_cast<zrvChoice*>(set->FindPersistentObject(zrvChoice::kClassId));
  ASSERT_NE(choice, nullptr);
  EXPECT_EQ(choice->GetMask(), 0x14U);
  EXPECT_EQ(choice->GetCurrent(), 4);
  EXPECT_NE(set, lib.set);
  zbsStatus detached = 0;
  (void)ret->DetachFile(&detached);
}

// The report printer the program installs: it sees the evaluated review.
class FakeReportPrinter : public zweReviewReportPrinter {
 public:
  zbsStatus PrintReviewTree(ztfTreeNode* root, ztfFormSetBase* formSet, void* printTarget, HWND) override {
    ++calls;
    set = formSet;
    target = printTarget;
    name = root != nullptr ? root->GetNameText().GetText() : "";
    items = Count(root);
    return answer;
  }
  static int Count(const ztfTreeNode* node) {
    int n = node != nullptr && zweReviewList::IsItemToShow(node) ? 1 : 0;
    for (std::uint16_t i = 0; node != nullptr && i < node->GetChildCount(); ++i) n += Count(node->GetChild(i));
    return n;
  }
  int calls = 0;
  int items = 0;
  ztfFormSetBase* set = nullptr;
  void* target = nullptr;
  std::string name;
  zbsStatus answer = 0;
};

// A report printer whose "Print Review" dialog answers from a script.
class ScriptedReviewPrinter : public FakeReportPrinter {
 public:
  INT_PTR RunPrintReviewDialog(zbsStatus* status, std::uint16_t templateId, void* printTarget, HWND,
                               std::uint16_t* choice) override {
    templates.push_back(templateId);
    dialogTarget = printTarget;
    *status = dialogStatus;
    *choice = chosen;
    return dialogAnswer;
  }
  std::vector<std::uint16_t> templates;
  void* dialogTarget = nullptr;
  zbsStatus dialogStatus = 0;
  INT_PTR dialogAnswer = IDOK;
  std::uint16_t chosen = 0;
};

// The report prints the current review, evaluated afresh, through the
// installed printer, and leaves the walk on screen where it was; without
// a printer it answers "not built".
TEST_F(ReviewTest, TheReviewReportPrintsTheCurrentReviewThroughTheInstalledPrinter) {
  zbsStatus status = 0;
  zweFinalReviewWalker walker(&status, Pick({1, 3}), lib.set);
  ASSERT_EQ(walker.Start(), 0);
  for (int i = 0; i < 3; ++i) ASSERT_NE(walker.NextNode(&status), nullptr);
  ASSERT_EQ(Text(walker.GetCurrentNode()), "R3 a");
  int target = 0;
  EXPECT_EQ(walker.PrintReviewReport(&target), zaf::kNotBuilt);

  FakeReportPrinter printer;
  zweReviewReportPrinter* previous = zweSetReviewReportPrinter(&printer);
  EXPECT_EQ(walker.PrintReviewReport(&target), 0);
  printer.answer = 10250;
  EXPECT_EQ(walker.PrintReviewReport(&target), 10250);
  EXPECT_EQ(zweSetReviewReportPrinter(previous), &printer);
  EXPECT_EQ(printer.calls, 2);
  EXPECT_EQ(printer.name, "R3");
  EXPECT_EQ(printer.items, 2);
  EXPECT_EQ(printer.set, lib.set);
  EXPECT_EQ(printer.target, &target);
  // The walk goes on from its item.
  EXPECT_EQ(walker.GetChoice()->GetCurrent(), 3);
  EXPECT_EQ(Text(walker.GetCurrentNode()), "R3 a");
  ASSERT_NE(walker.NextNode(&status), nullptr);
  EXPECT_EQ(Text(walker.GetCurrentNode()), "R3 b");
}

// The print command of a review item: the "Print Review" dialog of a tip
// (11102) or of anything else (11103), then the item on screen or the
// report of its review; Cancel prints nothing; the dialog's failure and a
// missing printer are answered as statuses.
TEST_F(ReviewTest, PrintReviewAsksThenPrintsTheItemOrTheReport) {
  zbsStatus status = 0;
  zweFinalReviewWalker walker(&status, Pick({1, 3}), lib.set);
  ASSERT_EQ(walker.Start(), 0);
  ASSERT_NE(walker.NextNode(&status), nullptr);
  int items = 0;
  const auto printItem = [&] {
    ++items;
    return zbsStatus{0};
  };
  int target = 0;
  EXPECT_EQ(walker.RunPrintReview(2, &target, nullptr, printItem), zaf::kNotBuilt);

  ScriptedReviewPrinter printer;
  zweReviewReportPrinter* previous = zweSetReviewReportPrinter(&printer);
  struct Case {
    std::uint32_t kind;
    INT_PTR answer;
    std::uint16_t choice;
    zbsStatus dialogStatus;
    zbsStatus status;
    int items, reports;  // printed so far
  };
  const Case cases[] = {
      {2, IDOK, 0, 0, 0, 1, 0},                          // a tip on screen
      {0, IDOK, 1, 0, 0, 1, 1},                          // the report
      {1, IDCANCEL, 1, 0, 0, 1, 1},                      // cancelled
      {2, IDCANCEL, 0, zbs::kNoMemory, zbs::kNoMemory, 1, 1},  // no dialog
  };
  for (const Case& c : cases) {
    printer.dialogAnswer = c.answer;
    printer.chosen = c.choice;
    printer.dialogStatus = c.dialogStatus;
    EXPECT_EQ(walker.RunPrintReview(c.kind, &target, nullptr, printItem), c.status);
    EXPECT_EQ(items, c.items);
    EXPECT_EQ(printer.calls, c.reports);
  }
  EXPECT_EQ(printer.templates, (std::vector<std::uint16_t>{11102, 11103, 11103, 11102}));
  EXPECT_EQ(printer.dialogTarget, &target);
  EXPECT_EQ(printer.target, &target);
  // The item chosen without a way to print it is not built.
  printer.dialogAnswer = IDOK;
  printer.chosen = 0;
  printer.dialogStatus = 0;
  EXPECT_EQ(walker.RunPrintReview(0, &target, nullptr, nullptr), zaf::kNotBuilt);
  EXPECT_EQ(zweSetReviewReportPrinter(previous), &printer);

  // A printer without the dialog.
  FakeReportPrinter plain;
  previous = zweSetReviewReportPrinter(&plain);
  EXPECT_EQ(walker.RunPrintReview(2, &target, nullptr, printItem), zaf::kNotBuilt);
  EXPECT_EQ(plain.calls, 0);
  EXPECT_EQ(zweSetReviewReportPrinter(previous), &plain);
}

}  // namespace
