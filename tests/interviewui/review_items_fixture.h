// Review items for the review walker's tests, standing in for the help
// library's topic index: each item is a condition node (2605) whose tree
// holds review stops (2603 places, 2602 items) and plain nodes between
// them, described by a shape string: 'p' a 2603 stop, 'i' a 2602 stop,
// 'g' a plain group node whose children are the stops up to ')'.
// Example: "g(p)i" is a group holding a place, then an item.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "calc/zCalcReview.h"
#include "returnmodel/text/ztfObjectList.h"
#include "returnmodel/index/zinDisplayText.h"
#include "foundation/zbsString.h"
#include "formviews/ztfDocument.h"
#include "interview/zouNodeDescription.h"
#include "interviewui/navigation/ztrCmdBase.h"
#include "interviewui/view/ztrReviewWalker.h"
#include "returnmodel/text/ztfItemNode.h"

namespace reviewtest {

// A condition script that holds nothing: the items' trees are built here.
class NullScript : public ztfConditionScript {
 public:
  void Prepare(zbsStatus*, ztfConditionNode*) override {}
  ztfTreeNode* NextPending(zbsStatus*) override { return nullptr; }
  std::uint8_t RunStep(zbsStatus*) override { return 0; }
};

class Items : public ztrReviewItems {
 public:
  explicit Items(std::vector<std::string> shapes, std::function<void(std::uint16_t)> onMake = nullptr)
      : m_shapes(std::move(shapes)), m_onMake(std::move(onMake)) {}
  std::uint16_t GetCount() const override { return static_cast<std::uint16_t>(m_shapes.size()); }
  std::unique_ptr<ztfConditionNode> MakeItem(zbsStatus* status, std::uint16_t index) override {
    if (m_onMake) m_onMake(index);
    zbsString name;
    (void)name.SetText(("item" + std::to_string(index)).c_str());
    auto item = std::make_unique<ztfConditionNode>(status, nullptr, index, 0, name, name, 0, 0, 0, 0, nullptr, 0,
                                                   nullptr, nullptr);
    item->SetName(status, name);
    std::vector<ztfTreeNode*> parents{item.get()};
    int stop = 0;
    for (char c : m_shapes[index]) {
      ztfTreeNode* node = nullptr;
      if (c == 'p') {
        node = new zouNode2603(status, 0, 0, nullptr, 0, 0, 0, nullptr, nullptr, 0);
      } else if (c == 'i') {
        node = new zCalcNode2602(status, 0, 0, nullptr, 0, 0, 0, nullptr, nullptr, nullptr, {}, 0, 0);
      } else if (c == 'g') {
        node = new ztfItemNode(status, 0);
      } else if (c == ')') {
        parents.pop_back();
        continue;
      } else {
        continue;
      }
      zbsString label;
      (void)label.SetText(("item" + std::to_string(index) + "." + std::to_string(stop++)).c_str());
      node->SetName(status, label);
      parents.back()->AddChild(status, node);
      if (c == 'g') parents.push_back(node);
    }
    return item;
  }
  std::uint32_t GetItemKind(std::uint16_t index) const override { return index == tipIndex ? 2 : 0; }
  bool HasPrintChoice(std::uint16_t index) const override { return index == printChoiceIndex; }
  int tipIndex = -1;
  int printChoiceIndex = -1;

 private:
  std::vector<std::string> m_shapes;
  std::function<void(std::uint16_t)> m_onMake;
};

class Index : public ztrReviewIndex {
 public:
  std::unique_ptr<ztrReviewItems> CreateReviewItems(zbsStatus*, ztfFormSetBase*, std::uint16_t screen) override {
    asked = screen;
    return std::make_unique<Items>(shapes, onMake);
  }
  std::vector<std::string> shapes;
  // Called as each item is made (while a build runs).
  std::function<void(std::uint16_t)> onMake;
  std::uint16_t asked = 0;
};

// The index and a script factory installed for a test's scope.
class Installed {
 public:
  explicit Installed(Index* index) {
    m_index = ztrSetReviewIndex(index);
    m_factory = ztfConditionNode::SetScriptFactory(
        [](zbsStatus*, const ztfConditionItem*, zbsObject*, zbsObject*) { return std::make_unique<NullScript>(); });
  }
  ~Installed() {
    (void)ztrSetReviewIndex(m_index);
    (void)ztfConditionNode::SetScriptFactory(m_factory);
  }

 private:
  ztrReviewIndex* m_index;
  ztfConditionScriptFactory m_factory;
};

// The node's name.
inline std::string NameOf(const ztfTreeNode* node) {
  return node != nullptr && node->GetNameText().GetText() != nullptr ? node->GetNameText().GetText() : "(none)";
}

// A walker whose stops are described by a summary page naming the node
// (the stops of these items name no form).
class PageWalker : public ztrReviewWalker {
 public:
  using ztrReviewWalker::ztrReviewWalker;
  std::unique_ptr<zouNodeDescription> MakeContext(zbsStatus* status, ztfTreeNode* node) override {
    if (!ztr::IsReviewStop(node)) {
      *status = ztr::kUnavailable;
      return nullptr;
    }
    ztfDocument* document = ztrActiveTaxDocument();
    auto description = std::make_unique<zouNodeDescription>(status, document != nullptr ? document->GetFormSet() : nullptr);
    description->AddSummaryPage(status, NameOf(node), ';', nullptr);
    EXPECT_EQ(*status, 0) << "the summary page of " << NameOf(node);
    if (*status != 0 || description->GetPageCount() == 0) return nullptr;
    return description;
  }
};

}  // namespace reviewtest
