// A walk over an item tree that visits only the interview items of one
// class (10113, the items a topic's navigation marks): the tree iterator's
// depth-first order with every other node stepped over.
#pragma once

#include <cstdint>

#include "returnmodel/base/ztfTreeNode.h"

class zmvItemClassVisitor : public ztfTreeIterator {
 public:
  static constexpr std::uint16_t kItemClass = 10113;

  explicit zmvItemClassVisitor(ztfTreeNode* root) : ztfTreeIterator(root) {}
  // The class the walk keeps.
  virtual std::uint16_t GetClassFilter() const { return kItemClass; }
  // Each step passes nodes of other classes; when none is found the walk
  // stays where it was and answers null.
  ztfTreeNode* First() override { return Walk(kFirst); }
  ztfTreeNode* Last() override { return Walk(kLast); }
  ztfTreeNode* Next() override { return Walk(kNext); }
  ztfTreeNode* Previous() override { return Walk(kPrevious); }

 private:
  enum Step { kFirst, kLast, kNext, kPrevious };
  ztfTreeNode* Walk(Step step);
};
