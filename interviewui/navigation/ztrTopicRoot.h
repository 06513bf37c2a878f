// The topic root of one interview step: the navigation outline whose nodes
// are the step's topic items (and the interview nodes hung under them),
// with the step's number and the topic list box bound to it. Every change
// of the outline's rows reaches the bound list box: rows inserted, rows
// deleted, rows changed, the current node moved.
#pragma once

#include <cstdint>

#include "interview/zouOutline.h"

class ztrTopicItem;
class ztrTopicListBox;
class ztfTaxReturn;

class ztrTopicRoot : public zouNavigationOutline {
 public:
  // Built with notifications off; Unlock turns them on.
  ztrTopicRoot(zbsStatus* status, ztfTaxReturn* ret, std::uint16_t step);
  ~ztrTopicRoot() override;

  std::uint16_t GetStep() const { return m_step; }
  void SetStep(std::uint16_t step) { m_step = step; }

  // The row changes of the outline, passed to the bound list box.
  void OnRowsChanged(zbsStatus* status, std::uint16_t kind, std::uint16_t firstRow, std::uint16_t count,
                     std::uint16_t selected) override;

  // Binds a list box (null: none); the list box clears it when it goes.
  void SetListBox(ztrTopicListBox* listBox) { m_listBox = listBox; }
  ztrTopicListBox* GetListBox() const { return m_listBox; }

  // The first topic item of the screen (of the form set's name when one is
  // given), depth first; null when there is none.
  ztrTopicItem* FindScreenItem(std::uint16_t screenId, const char* formSetName = nullptr) const;
  // Appends the node as the parent's last child (the root's top level for
  // no parent); the node is owned by the tree from then on, or deleted when
  // it cannot be added.
  ZBS_NODISCARD zbsStatus AddChildNode(ztfTreeNode* node, ztfTreeNode* parent);

  // Locking holds the notifications while the tree is built.
  void Lock() { DisableNotifications(); }
  void Unlock() { EnableNotifications(); }

 private:
  std::uint16_t m_step;
  ztrTopicListBox* m_listBox = nullptr;
};
