// The interview's navigation map over the document's step tree: the item
// group of a form set walks the interview trees the step tree hangs under
// the topics of the topic list (kind 1 under the Interview topic 10300 or
// a state's 10612, kind 2 under the planning topic 10701), so the
// questions and the topic list show the same nodes. The whole interview
// (item 0) has no tree of its own.
#pragma once

#include "interviewui/navigation/ztrCmdBase.h"

class ztrStepTreeMap : public ztrNavigationMap {
 public:
  // The command base is asked for its step tree when a tree is wanted (it
  // is still being made when the map is).
  explicit ztrStepTreeMap(ztrCmdBase* base) : m_base(base) {}

  ZBS_NODISCARD zbsStatus Prime() override { return 0; }
  zinInterviewTree* FindItemTree(ztfFormSetBase* formSet, std::uint16_t screen, std::uint16_t item) override;

 private:
  ztrCmdBase* m_base;
};
