// zinNodeItemPosition: what an interview frame tells the item evaluator
// about its place in an interview tree (zinPositionQuery), answered from the
// tree, the current node, the open flag saved when the frame started and
// the navigation mode. A frame derives from it (with the frame base the
// evaluator binds as its caller) and supplies its variables' locators.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "interview/zinItemEvaluator.h"

class zinInterviewNode;
class zinInterviewTree;

class zinNodeItemPosition : public zinPositionQuery {
 public:
  zinNodeItemPosition() = default;
  virtual ~zinNodeItemPosition() = default;
  zinNodeItemPosition(const zinNodeItemPosition&) = default;
  zinNodeItemPosition& operator=(const zinNodeItemPosition&) = default;

  void SetTree(zinInterviewTree* tree) { m_tree = tree; }
  zinInterviewTree* GetTree() const { return m_tree; }
  void SetNode(zinInterviewNode* node) { m_node = node; }
  zinInterviewNode* GetNode() const { return m_node; }
  void SetSavedOpenFlag(bool open) { m_savedOpen = open; }
  // 1, 2 or 3.
  void SetNavigationMode(std::uint16_t mode) { m_mode = mode; }

  bool IsNodeOpen(zbsStatus* status) override;
  bool GetSavedOpenFlag() override { return m_savedOpen; }
  std::uint8_t GetTreeKind() override;
  bool HasNextSibling(zbsStatus* status, std::uint16_t selector) override;
  std::uint16_t GetChildCount(zbsStatus* status, std::uint16_t selector) override;
  std::uint16_t GetNavigationMode() override { return m_mode; }
  std::uint16_t GetCopyAt(zbsStatus* status, std::uint16_t level) override;
  bool IsActiveBelow(zbsStatus* status, const zinNodeLocator& locator) override;
  std::unique_ptr<zinNodeLocator> LocateCurrent(zbsStatus* status) override;
  std::unique_ptr<zinNodeLocator> LocateAncestor(zbsStatus* status, const std::string& item) override;
  // No variables of its own: null.
  const zinNodeLocator* GetFrameObject(std::uint8_t, std::uint16_t) override { return nullptr; }

  // A locator of the node: its item name, copy path and tree kind; 3 out of
  // memory.
  static std::unique_ptr<zinNodeLocator> MakeLocator(zbsStatus* status, const zinInterviewNode& node);

 private:
  zinInterviewTree* m_tree = nullptr;
  zinInterviewNode* m_node = nullptr;
  bool m_savedOpen = false;
  std::uint16_t m_mode = 1;
};
