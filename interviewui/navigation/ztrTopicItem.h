// A topic item: the node of a step's topic tree that stands for one screen
// of one return (form set). Its data key is the form set's name followed by
// the decimal digits of the topic-table value and, twice, of the screen id,
// so the same screen of two returns has two keys. Resetting a subtree
// leaves topic items as the step menus built them: their reset walks only
// pass the call on to their children.
#pragma once

#include <cstdint>

#include "foundation/zbsString.h"
#include "returnmodel/base/ztfTreeNode.h"

class ztrTopicItem : public ztfTreeNode {
 public:
  static constexpr std::uint16_t kTypeId = 10112;

  // Keeps the three values; with the status clear, builds the data key (3
  // in the status without memory).
  ztrTopicItem(zbsStatus* status, const zbsString& formSetName, std::uint16_t tableValue,
               std::uint16_t screenId);

  std::uint16_t GetTypeId() const override { return kTypeId; }
  bool IsKindOf(std::uint16_t classId) const override {
    return classId == kTypeId || ztfTreeNode::IsKindOf(classId);
  }
  void ClearNames(zbsStatus* status, bool recursive) override;
  void ClearMarks(zbsStatus* status, bool recursive) override;
  void ClearStates(zbsStatus* status, bool recursive) override;
  void CloseAll(zbsStatus* status, bool recursive) override;

  const zbsString& GetFormSetName() const { return m_formSetName; }
  std::uint16_t GetTableValue() const { return m_tableValue; }
  std::uint16_t GetScreenId() const { return m_screenId; }

 private:
  zbsString m_formSetName;
  std::uint16_t m_tableValue;
  std::uint16_t m_screenId;
};
