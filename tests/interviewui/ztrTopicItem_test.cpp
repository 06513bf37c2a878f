/*
 * Checks the data key a topic item builds from its form set, table value and screen id, and how
 * the tree's reset walks treat such an item. The status passed in decides whether a key is built
 * at all. The walks are tried on a small tree, a root with an item and a plain node below it,
 * first without and then with recursion.
 */
#include "interviewui/navigation/ztrTopicItem.h"

#include <gtest/gtest.h>

#include <string>

#include "returnmodel/base/ztfDataKey.h"

namespace {

// The key starts with binary bytes, so it is copied by length and not as a C string.
std::string Key(const ztfTreeNode& node) {
  const ztfDataKey* key = node.GetData();
  if (!key) return "(none)";
  return std::string(reinterpret_cast<const char*>(key->GetData()), key->GetLength());
}

zbsString Text(const char* text) {
  zbsString s;
  EXPECT_EQ(s.SetText(text), 0);
  return s;
}

// The two id bytes stand in a literal of their own because a hex escape takes in the hex digits
// that follow it, and F, E and D are such digits.
TEST(TopicItemTest, KeysNameTheFormSetTheTableValueAndTheScreenTwice) {
  zbsStatus status = 0;
  ztrTopicItem federal(&status, Text("FED"), 8, 10300);
  ztrTopicItem state(&status, Text("S1998CA540"), 8, 10300);
  ASSERT_EQ(status, 0);
  // The node's class id (10112, low byte first) leads the key.
  EXPECT_EQ(Key(federal), std::string("\x80\x27") + "FED81030010300");
  EXPECT_EQ(Key(state), std::string("\x80\x27") + "S1998CA540" + "81030010300");
  EXPECT_NE(Key(federal), Key(state));
  EXPECT_EQ(federal.GetScreenId(), 10300);
  EXPECT_TRUE(federal.IsKindOf(ztrTopicItem::kTypeId));
  EXPECT_TRUE(federal.IsKindOf(ztfTreeNode::kTypeId));

  // A status already set keeps the values but builds no key.
  status = zbs::kNoMemory;
  ztrTopicItem late(&status, Text("FED"), 8, 10101);
  EXPECT_EQ(late.GetScreenId(), 10101);
  EXPECT_EQ(late.GetData(), nullptr);
}

TEST(TopicItemTest, ResetWalksPassTheItemAndResetOnlyTheNodesBelow) {
  zbsStatus status = 0;
  auto* item = new ztrTopicItem(&status, Text("FED"), 8, 10300);
  ztfTreeNode root;
  root.AddChild(&status, item);
  auto* below = new ztfTreeNode;
  item->AddChild(&status, below);
  // The cast gives both pointers one type, without which the braced list has no type to deduce.
  for (ztfTreeNode* node : {static_cast<ztfTreeNode*>(item), below}) {
    node->SetName(&status, Text("Topic"));
    node->SetMark(&status, 1);
    node->SetOpen(&status, true);
    node->SetState(&status, 5);
  }
  ASSERT_EQ(status, 0);
  // Not recursive: nothing changes.
  item->ClearNames(&status, false);
  item->ClearMarks(&status, false);
  item->CloseAll(&status, false);
  item->ClearStates(&status, false);
  EXPECT_EQ(std::string(below->GetNameText().GetText()), "Topic");
  EXPECT_EQ(below->GetMark(), 1);

  // The item's own values are checked only after these calls, so those checks cover both the plain
  // and the recursive round.
  item->ClearNames(&status, true);
  item->ClearMarks(&status, true);
  item->CloseAll(&status, true);
  item->ClearStates(&status, true);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(std::string(item->GetNameText().GetText()), "Topic");
  EXPECT_EQ(item->GetMark(), 1);
  EXPECT_TRUE(item->GetOpenFlag());
  EXPECT_EQ(item->GetState(), 5);
  EXPECT_EQ(below->GetNameText().GetLength(), 0u);
  EXPECT_EQ(below->GetMark(), 0);
  EXPECT_FALSE(below->GetOpenFlag());
  EXPECT_EQ(below->GetState(), 0);
}

}  // namespace
