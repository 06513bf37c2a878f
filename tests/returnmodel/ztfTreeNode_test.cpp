#include "returnmodel/base/ztfTreeNode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "returnmodel/base/ztfChangeNote.h"
#include "returnmodel/base/ztfDataKey.h"
#include "returnmodel/base/ztfSearchHit.h"
#include "textstream.h"

namespace {

zbsString Text(const char* text) {
  zbsStatus status = 0;
  return zbsString(&status, text);
}

ztfTreeNode* Node(const char* name, const char* key = nullptr) {
  auto* node = new ztfTreeNode;
  zbsStatus status = 0;
  node->SetName(&status, Text(name));
  if (key != nullptr) node->SetData(&status, key, static_cast<std::uint32_t>(std::strlen(key)));
  EXPECT_EQ(status, 0);
  return node;
}

ztfTreeNode* Add(ztfTreeNode* parent, ztfTreeNode* child) {
  zbsStatus status = 0;
  parent->AddChild(&status, child);
  EXPECT_EQ(status, 0);
  return child;
}

std::string Name(const ztfTreeNode* node) { return node == nullptr ? "-" : node->GetNameText().GetText(); }

// A change as the outline received it.
struct Change {
  std::uint32_t code;
  std::string subject;
  std::string argument;
  std::uint16_t index;
};

class RecordingNote : public ztfChangeNote {
 public:
  void Send(zbsStatus* status) override {
    if (*status != 0) return;
    changes.push_back({GetFlags(), Name(static_cast<ztfTreeNode*>(GetPointer())),
                       Name(static_cast<ztfTreeNode*>(GetArgument())), GetValue(0)});
  }
  std::vector<Change> changes;
};

// An outline: a hidden root of depth -1, opened and bound at once.
class FakeOutline : public ztfTreeOutline {
 public:
  FakeOutline() {
    root.SetLevel(-1);
    zbsStatus status = 0;
    root.SetOpen(&status, true);
    root.Bind(this, true);
  }
  ztfTreeNode* GetHiddenRoot() const override { return const_cast<ztfTreeNode*>(&root); }
  ztfTreeNode* GetCurrentNode() const override { return current; }
  void SetCurrentNode(zbsStatus* status, ztfTreeNode* node) override {
    if (*status == 0) current = node;
  }
  bool NotificationsEnabled() const override { return enabled; }
  ztfChangeNote* GetChangeNote() override { return &note; }

  ztfTreeNode root;
  ztfTreeNode* current = nullptr;
  bool enabled = true;
  RecordingNote note;
};

// R { A { A1, A2 { A2a } }, B, C { C1 } }
struct SampleTree {
  SampleTree() {
    a = Add(&root, Node("A", "a"));
    a1 = Add(a, Node("A1", "a1"));
    a2 = Add(a, Node("A2", "a2"));
    a2a = Add(a2, Node("A2a", "a2a"));
    b = Add(&root, Node("B", "b"));
    c = Add(&root, Node("C", "c"));
    c1 = Add(c, Node("C1", "c1"));
  }
  ztfTreeNode root;
  ztfTreeNode *a, *a1, *a2, *a2a, *b, *c, *c1;
};

std::string Walk(ztfTreeIterator& it, bool backwards) {
  std::string out;
  for (ztfTreeNode* n = backwards ? it.Last() : it.First(); n != nullptr; n = backwards ? it.Previous() : it.Next())
    out += Name(n) + " ";
  return out;
}

TEST(ztfTreeIterator, WalksSubtreesInPreOrderBothWays) {
  SampleTree t;
  ztfTreeIterator whole(&t.root);
  EXPECT_EQ(Walk(whole, false), " A A1 A2 A2a B C C1 ");
  EXPECT_EQ(Walk(whole, true), "C1 C B A2a A2 A1 A  ");

  // A walk under A never leaves A, though A has later siblings.
  ztfTreeIterator underA(t.a);
  EXPECT_EQ(Walk(underA, false), "A A1 A2 A2a ");
  EXPECT_EQ(Walk(underA, true), "A2a A2 A1 A ");

  // A leaf: itself, then nothing either way.
  ztfTreeIterator leaf(t.b);
  EXPECT_EQ(leaf.First(), t.b);
  EXPECT_EQ(leaf.Next(), nullptr);
  EXPECT_EQ(leaf.Previous(), nullptr);
  EXPECT_EQ(leaf.GetCurrent(), t.b);
}

TEST(ztfTreeIterator, WalksAWholeOutlineBelowItsHiddenRoot) {
  FakeOutline outline;
  ztfTreeNode* x = Add(&outline.root, Node("X"));
  ztfTreeNode* x1 = Add(x, Node("X1"));
  ztfTreeNode* y = Add(&outline.root, Node("Y"));

  ztfTreeIterator it(&outline, nullptr);
  EXPECT_EQ(Walk(it, false), "X X1 Y ");
  EXPECT_EQ(Walk(it, true), "Y X1 X ");
  EXPECT_EQ(it.GetOutline(), &outline);

  // Top-level nodes answer no parent, yet still see their siblings.
  EXPECT_EQ(x->GetParent(), nullptr);
  EXPECT_EQ(x->GetParentNode(), &outline.root);
  EXPECT_EQ(x->GetNextSibling(), y);
  EXPECT_EQ(x1->GetParent(), x);
  EXPECT_EQ(x->GetLevel(), 0);
  EXPECT_EQ(x1->GetLevel(), 1);

  FakeOutline none;
  ztfTreeIterator overNone(&none, nullptr);
  EXPECT_EQ(overNone.First(), nullptr);
}

// Nodes that answer the class tests of the item and locator nodes.
class KindNode : public ztfTreeNode {
 public:
  explicit KindNode(std::uint16_t id) : m_id(id) {}
  bool IsKindOf(std::uint16_t id) const override {
    if (id == m_id) return true;
    if (m_id == 2601 && id == 2600) return true;
    return ztfTreeNode::IsKindOf(id);
  }

 private:
  std::uint16_t m_id;
};

TEST(ztfTreeIteratorEx, KeepsOnlyItemOrLocatorNodes) {
  ztfTreeNode root;
  zbsStatus status = 0;
  auto named = [&](ztfTreeNode* n, const char* name) {
    n->SetName(&status, Text(name));
    return n;
  };
  ztfTreeNode* item = Add(&root, named(new KindNode(2600), "item"));
  Add(item, named(new ztfTreeNode, "plain"));
  ztfTreeNode* loc1 = Add(item, named(new KindNode(2601), "loc1"));
  ztfTreeNode* loc2 = Add(&root, named(new KindNode(2601), "loc2"));
  Add(&root, named(new ztfTreeNode, "tail"));

  ztfTreeIteratorEx items(&root, false);
  EXPECT_EQ(Walk(items, false), "item loc1 loc2 ");
  EXPECT_EQ(Walk(items, true), "loc2 loc1 item ");

  ztfTreeIteratorEx locators(&root, true);
  EXPECT_EQ(Walk(locators, false), "loc1 loc2 ");
  EXPECT_EQ(locators.First(), loc1);
  EXPECT_FALSE(locators.HasLocatorBefore());
  EXPECT_EQ(locators.Next(), loc2);
  EXPECT_TRUE(locators.HasLocatorBefore());
  EXPECT_EQ(locators.GetCurrent(), loc2);
  // Past the last locator the walk ends and the position stays.
  EXPECT_EQ(locators.Next(), nullptr);
  EXPECT_EQ(locators.GetCurrent(), loc2);
}

TEST(ztfTreeNode, StructureDepthsAndRemoval) {
  SampleTree t;
  EXPECT_EQ(t.a2a->GetLevel(), 3);
  EXPECT_EQ(t.root.IsAncestorOf(t.a2a, false), nullptr);
  EXPECT_EQ(t.root.IsAncestorOf(t.a2a, true), t.a2a);
  EXPECT_EQ(t.root.IsAncestorOf(nullptr, true), nullptr);
  EXPECT_EQ(t.c->GetPrevSibling(), t.b);
  EXPECT_EQ(t.a->GetPrevSibling(), nullptr);
  EXPECT_EQ(t.root.GetChild(3), nullptr);

  zbsStatus status = 0;
  auto* key = t.a2a->GetData();
  EXPECT_EQ(t.root.FindChildByKey(key, false), nullptr);
  EXPECT_EQ(t.root.FindChildByKey(key, true), t.a2a);

  // A node inserted at a position, then renumbered.
  ztfTreeNode* first = Node("first");
  t.root.AddChild(&status, first, 0);
  t.root.Renumber();
  EXPECT_EQ(t.root.GetChild(0), first);
  EXPECT_EQ(t.a->GetIndex(), 1);

  // The removed subtree is the caller's, with depths counted from 0.
  t.root.RemoveChild(&status, t.a);
  std::unique_ptr<ztfTreeNode> removed(t.a);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(t.a->GetParentNode(), nullptr);
  EXPECT_EQ(t.a->GetLevel(), 0);
  EXPECT_EQ(t.a2a->GetLevel(), 2);
  EXPECT_EQ(t.root.GetChildCount(), 3);
}

TEST(ztfTreeNode, DataKeysCarryTheClassIdFirst) {
  zbsStatus status = 0;
  ztfTreeNode node;
  node.SetData(&status, "ab", 2);
  ASSERT_NE(node.GetData(), nullptr);
  const std::uint8_t expected[] = {0x61, 0x09, 'a', 'b'};  // 2401 low byte first
  ASSERT_EQ(node.GetData()->GetLength(), 4u);
  EXPECT_EQ(std::memcmp(node.GetData()->GetData(), expected, 4), 0);

  // A different class with the same bytes makes a different key.
  struct Item2600 : ztfTreeNode {
    std::uint16_t GetTypeId() const override { return 2600; }
  } other;
  other.SetData(&status, "ab", 2);
  EXPECT_EQ(node.GetData()->Compare(other.GetData()), -1);
  node.SetData(&status, nullptr, 5);  // ignored
  EXPECT_EQ(node.GetData()->GetLength(), 4u);
}

TEST(ztfTreeNode, OpenStateFollowsBindingDescendantsAndCurrentNode) {
  // Unbound: only the node's own flag counts.
  SampleTree t;
  zbsStatus status = 0;
  t.a2->SetOpen(&status, true);
  EXPECT_FALSE(t.a->IsOpen(false));
  EXPECT_TRUE(t.a2->IsOpen(false));
  EXPECT_EQ(t.root.GetChildCount(ztfTree::kOpenChildren), 0);

  FakeOutline outline;
  ztfTreeNode* x = Add(&outline.root, Node("X"));
  ztfTreeNode* x1 = Add(x, Node("X1"));
  ztfTreeNode* x1a = Add(x1, Node("X1a"));
  outline.note.changes.clear();

  // Closing the hidden root does nothing.
  outline.root.SetOpen(&status, false);
  EXPECT_TRUE(outline.root.GetOpenFlag());

  // Opening a deep node reports the highest node it made visible.
  x1->SetOpen(&status, true);
  ASSERT_EQ(outline.note.changes.size(), 1u);
  EXPECT_EQ(outline.note.changes[0].code, 3u);
  EXPECT_EQ(outline.note.changes[0].subject, "X1");
  EXPECT_EQ(outline.note.changes[0].argument, "X");
  EXPECT_TRUE(x->IsOpen(false));
  EXPECT_EQ(outline.root.GetChildCount(ztfTree::kOpenChildren), 1);

  // Closing X while X1 keeps it open stores the flag, but tells nobody.
  x->SetOpen(&status, true);
  outline.note.changes.clear();
  x->SetOpen(&status, false);
  EXPECT_FALSE(x->GetOpenFlag());
  EXPECT_TRUE(x->IsOpen(false));
  EXPECT_TRUE(outline.note.changes.empty());

  // The current node keeps its ancestors open unless excluded.
  x1->SetOpen(&status, false);
  outline.current = x1a;
  EXPECT_TRUE(x->IsOpen(false));
  EXPECT_FALSE(x->IsOpen(true));
  EXPECT_EQ(status, 0);
}

TEST(ztfTreeNode, AttributeChangesNotifyOnlyWhenTheyChange) {
  FakeOutline outline;
  ztfTreeNode* x = Add(&outline.root, Node("Deduction"));
  ASSERT_EQ(outline.note.changes.size(), 1u);
  EXPECT_EQ(outline.note.changes[0].code, 1u);
  EXPECT_EQ(outline.note.changes[0].subject, "Deduction");
  outline.note.changes.clear();

  zbsStatus status = 0;
  x->SetName(&status, Text("Deduction"));
  x->SetMark(&status, 0);
  x->SetState(&status, 0);
  x->SetIndicator(&status, 0);
  EXPECT_TRUE(outline.note.changes.empty());
  x->SetMark(&status, 1);
  x->SetState(&status, 2);
  x->SetIndicator(&status, 1);
  EXPECT_EQ(outline.note.changes.size(), 3u);

  outline.enabled = false;
  x->SetMark(&status, 2);
  EXPECT_EQ(outline.note.changes.size(), 3u);
  EXPECT_EQ(x->GetMark(), 2);

  // The name is one of the keywords; an empty name leaves none of it.
  EXPECT_EQ(x->GetKeywords(), std::vector<std::string>{"deduction"});
  x->SetName(&status, Text(""));
  EXPECT_TRUE(x->GetKeywords().empty());

  // The clears reach every node of the subtree.
  outline.enabled = true;
  ztfTreeNode* y = Add(x, Node("Y"));
  y->SetMark(&status, 4);
  outline.root.ClearMarks(&status, true);
  outline.root.ClearNames(&status, true);
  EXPECT_EQ(y->GetMark(), 0);
  EXPECT_EQ(Name(y), "");
  EXPECT_EQ(status, 0);
}

// ClearStates and CloseAll reach the whole subtree when recursive, else only
// the node itself.
TEST(ztfTreeNode, ClearStatesAndCloseAllReachTheSubtreeWhenRecursive) {
  SampleTree tree;
  zbsStatus status = 0;
  for (ztfTreeNode* node : {tree.a, tree.a2, tree.a2a, tree.c}) {
    node->SetState(&status, 3);
    node->SetOpen(&status, true);
  }
  tree.a->ClearStates(&status, false);
  tree.a->CloseAll(&status, false);
  EXPECT_EQ(tree.a->GetState(), 0);
  EXPECT_FALSE(tree.a->IsOpen(false));
  EXPECT_EQ(tree.a2->GetState(), 3);
  EXPECT_TRUE(tree.a2->IsOpen(false));

  tree.root.ClearStates(&status, true);
  tree.root.CloseAll(&status, true);
  for (ztfTreeNode* node : {tree.a2, tree.a2a, tree.c}) {
    EXPECT_EQ(node->GetState(), 0) << Name(node);
    EXPECT_FALSE(node->IsOpen(false)) << Name(node);
  }
  EXPECT_EQ(status, 0);
}

TEST(ztfTreeNode, RemovingAChildMovesTheCurrentNodeAndReportsTheIndex) {
  FakeOutline outline;
  ztfTreeNode* x = Add(&outline.root, Node("X"));
  ztfTreeNode* y = Add(x, Node("Y"));
  ztfTreeNode* y1 = Add(y, Node("Y1"));
  outline.current = y1;
  outline.note.changes.clear();

  zbsStatus status = 0;
  x->RemoveChild(&status, y);
  std::unique_ptr<ztfTreeNode> owned(y);
  EXPECT_EQ(outline.current, x);
  EXPECT_EQ(y1->GetOutline(), nullptr);
  ASSERT_EQ(outline.note.changes.size(), 1u);
  EXPECT_EQ(outline.note.changes[0].code, 2u);
  EXPECT_EQ(outline.note.changes[0].subject, "X");
  EXPECT_EQ(outline.note.changes[0].index, 0);

  // A node that is not a child: index 0xFFFF; the hidden root names no subject.
  ztfTreeNode stray;
  stray.SetLevel(3);
  outline.note.changes.clear();
  outline.current = x;
  outline.root.RemoveChild(&status, &stray);
  ASSERT_EQ(outline.note.changes.size(), 1u);
  EXPECT_EQ(outline.note.changes[0].subject, "-");
  EXPECT_EQ(outline.note.changes[0].index, 0xFFFF);
  EXPECT_EQ(stray.GetLevel(), 0);

  outline.root.RemoveChild(&status, x);
  std::unique_ptr<ztfTreeNode> ownedX(x);
  EXPECT_EQ(outline.current, nullptr);  // the hidden root never becomes current
}

TEST(ztfTreeNode, SearchMatchesEveryWordInSomeKeyword) {
  SampleTree t;
  zbsStatus status = 0;
  t.a->AddKeyword(&status, "Deduction");
  t.a1->AddKeyword(&status, "itemized");
  t.a1->AddKeyword(&status, "deductions");
  struct Case {
    std::vector<std::string> words;
    bool recursive;
    std::string hits;
  } cases[] = {
      {{}, true, ""},
      {{"ded"}, true, "A A1 "},
      {{"ded"}, false, ""},  // the root alone does not match
      {{"ded", "item"}, true, "A1 "},
      {{"a2"}, true, "A2 A2a "},
      {{"Ded"}, true, ""},  // callers pass lower case
  };
  for (const Case& c : cases) {
    zbsPtrArray hits(true);
    t.root.Search(&status, c.words, &hits, c.recursive);
    std::string names;
    for (std::uint16_t i = 0; i < hits.GetCount(); ++i) {
      auto* hit = static_cast<ztfSearchHit*>(static_cast<zbsObject*>(hits.GetAt(i)));
      EXPECT_EQ(hit->GetNode(), hit->GetContextNode());
      names += std::string(hit->GetName().GetText()) + " ";
    }
    hits.DeleteAll();
    EXPECT_EQ(names, c.hits) << (c.words.empty() ? "" : c.words[0]);
  }
  EXPECT_EQ(status, 0);
}

int ByName(const void* item, const void* key, void*) {
  auto* a = static_cast<const ztfTreeNode*>(static_cast<const zbsObject*>(item));
  auto* b = static_cast<const ztfTreeNode*>(static_cast<const zbsObject*>(key));
  return std::strcmp(a->GetNameText().GetText(), b->GetNameText().GetText());
}

std::string Children(const ztfTreeNode* node) {
  std::string out;
  for (std::uint16_t i = 0; i < node->GetChildCount(); ++i) out += Name(node->GetChild(i)) + " ";
  return out;
}

TEST(ztfTreeNode, SortingReportsTheLowestChangedNode) {
  FakeOutline outline;
  ztfTreeNode* p = Add(&outline.root, Node("P"));
  ztfTreeNode* q = Add(p, Node("q2"));
  Add(p, Node("q1"));
  Add(q, Node("z"));
  Add(q, Node("y"));

  // Without a comparator nothing is sorted, not even below.
  q->SetComparator(ByName);
  EXPECT_EQ(p->SortChildren(true), nullptr);
  EXPECT_EQ(Children(q), "z y ");

  p->SetComparator(ByName);
  ztfTreeNode* q1 = p->GetChild(1);
  q1->SetComparator(ByName);
  EXPECT_EQ(p->SortChildren(true), p);  // p's and q's children moved: p covers both
  EXPECT_EQ(Children(p), "q1 q2 ");
  EXPECT_EQ(Children(q), "y z ");
  EXPECT_TRUE(q1->IsSorted());  // sorted even without children
  EXPECT_EQ(p->SortChildren(true), nullptr);

  // A sorted node inserts new children in order.
  Add(q, Node("x"));
  EXPECT_EQ(Children(q), "x y z ");

  // Resort tells the outline, clearing and restoring the current node.
  ztfTreeNode* x = q->GetChild(0);
  zbsStatus status = 0;
  x->SetName(&status, Text("zz"));
  outline.current = x;
  outline.note.changes.clear();
  p->Resort(&status, true);  // only q's children move
  EXPECT_EQ(Children(q), "y z zz ");
  ASSERT_EQ(outline.note.changes.size(), 1u);
  EXPECT_EQ(outline.note.changes[0].code, 4u);
  EXPECT_EQ(outline.note.changes[0].subject, "q2");
  EXPECT_EQ(outline.current, x);

  // Unsorted, additions go at the end again.
  p->Unsort(true);
  EXPECT_FALSE(q->IsSorted());
  Add(q, Node("a"));
  EXPECT_EQ(Children(q), "y z zz a ");
  EXPECT_EQ(status, 0);
}

// ---------------------------------------------------------------------------
// Subtree state

TEST(ztfTreeNode, WritesTheSubtreeStateByHand) {
  ztfTreeNode root;
  ztfTreeNode* tax = Add(&root, Node("Tax", "a"));
  Add(&root, Node("nokey"));
  zbsStatus status = 0;
  tax->SetOpen(&status, true);
  tax->SetMark(&status, 2);
  tax->SetState(&status, 1);
  textstream::Out out;
  root.WriteSubtreeState(&status, &out);
  EXPECT_EQ(status, 0);
  const std::string expected =
      "2\n"                      // the root's children
      "1\n" "3\n" "\x61\x09" "a"  // has a key: 2401 low byte first, then "a"
      "1\n2\n1\n0\n" "3\nTax"    // open, mark, state, indicator, name
      "0\n"                      // Tax has no children
      "0\n"                      // the second child has no key and no state
      "0\n";
  EXPECT_EQ(out.Text(), expected);

  // Read back into a fresh tree of the same shape.
  ztfTreeNode copy;
  ztfTreeNode* tax2 = Add(&copy, Node("old", "a"));
  textstream::In in(expected);
  copy.ReadSubtreeState(&status, &in);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Name(tax2), "Tax");
  EXPECT_TRUE(tax2->GetOpenFlag());
  EXPECT_EQ(tax2->GetMark(), 2);
  EXPECT_EQ(tax2->GetState(), 1);
  EXPECT_EQ(tax2->GetKeywords(), std::vector<std::string>{"tax"});
}

TEST(ztfTreeNode, ReadingStateSkipsRecordsOfVanishedNodes) {
  SampleTree saved;
  zbsStatus status = 0;
  saved.a->SetMark(&status, 1);
  saved.a2->SetMark(&status, 7);  // a2 and its child vanish below
  saved.a2a->SetMark(&status, 8);
  saved.c1->SetOpen(&status, true);
  saved.c1->SetName(&status, Text("C1 renamed"));
  saved.b->SetIndicator(&status, 1);
  textstream::Out out;
  saved.root.WriteSubtreeState(&status, &out);
  ASSERT_EQ(status, 0);

  SampleTree loaded;
  loaded.a->RemoveChild(&status, loaded.a2);
  delete loaded.a2;
  ztfTreeNode* fresh = Add(loaded.b, Node("new", "n"));
  textstream::In in(out.Text());
  loaded.root.ReadSubtreeState(&status, &in);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(loaded.a->GetMark(), 1);
  EXPECT_EQ(loaded.b->GetIndicator(), 1);
  EXPECT_TRUE(loaded.c1->GetOpenFlag());
  EXPECT_EQ(Name(loaded.c1), "C1 renamed");
  EXPECT_EQ(fresh->GetMark(), 0);
  EXPECT_EQ(Name(fresh), "new");

  // Data that stops inside the walk is a short read.
  const std::string& text = out.Text();
  for (std::size_t cut : {std::size_t{1}, text.size() / 2, text.size() - 2}) {
    SampleTree target;
    textstream::In shortIn(text.substr(0, cut));
    zbsStatus s = 0;
    target.root.ReadSubtreeState(&s, &shortIn);
    EXPECT_NE(s, 0) << cut;
  }
}

}  // namespace
