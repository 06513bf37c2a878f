// Items owned by an item group of the question flow: without an interview
// sequence under way there is nowhere to keep an unbound answer, and the
// item says so instead of reporting it stored.
#include <gtest/gtest.h>

#include "interview/status.h"
#include "interview/zinChoiceItems.h"
#include "interview/zinFieldItems.h"
#include "interview/zinNodeLocator.h"
#include "interview/ztfItemGroup.h"
#include "tests/interview/item_fixture.h"

namespace {

using namespace itemfixture;

class GroupOwner : public ItemTest {};

TEST_F(GroupOwner, WithoutASequenceAnswersAreNotKeptAndBoundFieldsStillAre) {
  zbsStatus st = 0;
  ztfItemGroup group(&st, set, 0, 0);
  ASSERT_EQ(st, 0);
  zinItemOwner& adapter = group;
  EXPECT_EQ(adapter.GetItemFormSet(), set);
  EXPECT_EQ(adapter.GetItemCurrentNode(), nullptr);
  std::uint16_t type = 32;
  EXPECT_EQ(adapter.GetItemAnswer(3, 6, &type), nullptr);
  EXPECT_EQ(type, 32);
  EXPECT_EQ(adapter.GetItemAnswerLocator(9, 0), nullptr);
  EXPECT_EQ(adapter.SetItemAnswerLocator(9, std::make_unique<zinNodeLocator>(), 0), zin::kNoItemOwner);

  auto call = Load<zinItem1415>(kCall);
  call->SetOwner(&adapter);
  zbsString typed(&st, "Acme");
  EXPECT_EQ(call->CheckItemFieldInput(&st, typed), 0);
  EXPECT_EQ(st, zin::kNoItemOwner);

  st = 0;
  auto name = Load<zinItem1415>(kName);
  name->SetOwner(&adapter);
  EXPECT_EQ(name->CheckItemFieldInput(&st, typed), 1);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(Value(kNameField), "Acme");
  group.RemoveUntitledForms(&st);  // the form holds an answer: it stays
  ASSERT_EQ(st, 0);
  EXPECT_EQ(Value(kNameField), "Acme");
}

}  // namespace
