// The walk over an item tree that keeps the items of class 10113.
#include "help/content/zmvItemClassVisitor.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A node of the item class, or a plain one.
class Node : public ztfTreeNode {
 public:
  // The name is set only if the text could be stored; otherwise the node stays unnamed and the
  // walks below would spell something else.
  Node(const char* name, bool item) : m_item(item) {
    zbsStatus status = 0;
    zbsString text;
    if (text.SetText(name) == 0) SetName(&status, text);
  }
  // Only nodes made with item set answer to the item class. Other class ids go to the base class,
  // so a plain node still counts as a tree node.
  bool IsKindOf(std::uint16_t classId) const override {
    return (m_item && classId == zmvItemClassVisitor::kItemClass) || ztfTreeNode::IsKindOf(classId);
  }

 private:
  bool m_item;
};

// A null node gives "-", so a missing current node fails the comparison instead of crashing the
// test.
std::string Name(ztfTreeNode* node) { return node ? node->GetNameText().GetText() : "-"; }

TEST(ItemClassVisitor, VisitsOnlyItemsOfItsClassInTreeOrderBothWays) {
  // root(plain) > a(item) > [b(plain) > c(item)], d(plain), e(item)
  auto* root = new Node("root", false);
  auto* a = new Node("a", true);
  auto* b = new Node("b", false);
  auto* c = new Node("c", true);
  auto* d = new Node("d", false);
  auto* e = new Node("e", true);
  zbsStatus status = 0;
  root->AddChild(&status, a);
  a->AddChild(&status, b);
  b->AddChild(&status, c);
  root->AddChild(&status, d);
  root->AddChild(&status, e);
  ASSERT_EQ(status, 0);

  zmvItemClassVisitor visitor(root);
  EXPECT_EQ(visitor.GetClassFilter(), 10113);
  std::string forward;
  // The filter hides a node but not what lies under it: b is skipped, yet its child c is still
  // reached, and d is passed over before e.
  for (ztfTreeNode* n = visitor.First(); n != nullptr; n = visitor.Next()) forward += Name(n);
  EXPECT_EQ(forward, "ace");
  EXPECT_EQ(Name(visitor.GetCurrent()), "e") << "a walk past the end stays on the last item";
  std::string backward;
  for (ztfTreeNode* n = visitor.Last(); n != nullptr; n = visitor.Previous()) backward += Name(n);
  EXPECT_EQ(backward, "eca");

  // The walk starts at d, which is plain and has no children, so there is nothing to find.
  zmvItemClassVisitor plain(d);
  EXPECT_EQ(plain.First(), nullptr);
  delete root;
}

}  // namespace
