// zinGroupItemOwner: the owner of a screen's items over an item group of the
// question flow. Answers of unbound items are values of the current frame of
// the innermost group's current interview sequence (the item manager's
// frame variables: the answer key is the variable, the number its slot);
// topics chosen from a list are the frame's object variables; forms the
// items create are the group's, removed again while they stay untitled; a
// pressed button's caption is the answer the group's next step takes.
#pragma once

#include "interview/zinItem.h"

class ztfItemGroup;

class zinGroupItemOwner : public zinItemOwner {
 public:
  explicit zinGroupItemOwner(ztfItemGroup* group) : m_group(group) {}
  virtual ~zinGroupItemOwner() = default;

  ztfFormSetBase* GetItemFormSet() override;
  ztfCellPtr GetItemAnswer(std::uint8_t key, std::uint16_t number, std::uint16_t* type) override;
  // kNoItemOwner when no interview sequence is current to keep the answer.
  ZBS_NODISCARD zbsStatus SetItemAnswer(std::uint8_t key, ztfCellPtr cell, std::uint16_t number) override;
  const zinNodeLocator* GetItemAnswerLocator(std::uint8_t key, std::uint16_t number) override;
  ZBS_NODISCARD zbsStatus SetItemAnswerLocator(std::uint8_t key, std::unique_ptr<zinNodeLocator> locator,
                                               std::uint16_t number) override;
  ZBS_NODISCARD zbsStatus ItemFormCreated(const ztfFormReference& reference) override;
  ZBS_NODISCARD zbsStatus ItemButtonPressed(const zbsString& caption) override;
  zinInterviewNode* GetItemCurrentNode() override;

  ztfItemGroup* GetGroup() const { return m_group; }

 private:
  ztfItemGroup* m_group;
};
