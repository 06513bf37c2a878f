// A command target that holds an ordered list of further targets: a command
// is offered to each in list order until one handles it. Frames keep their
// docked bars in such a chain, and the chain tells how much of a client
// rectangle the bars take.
#pragma once

#include "foundation/status.h"
#include "foundation/zbsPtrArray.h"
#include "platform/afx/afxCmdTarget.h"
#include "platform/wincore/wincore.h"

class zafCmdTargetChain : public afxCmdTarget {
 public:
  zafCmdTargetChain();
  ~zafCmdTargetChain() override;

  // Appends the target (not owned); a null target or one already held is
  // ignored (0). kNoMemory when the list cannot grow.
  ZBS_NODISCARD zbsStatus AddTarget(afxCmdTarget* target);
  // Takes the target out of the list; false when it was not there.
  bool RemoveTarget(afxCmdTarget* target);
  bool Contains(const afxCmdTarget* target) const;
  int GetCount() const { return m_targets.GetCount(); }
  afxCmdTarget* GetAt(int index) const { return static_cast<afxCmdTarget*>(m_targets.GetAt(index)); }
  const zbsPtrArray& GetTargets() const { return m_targets; }

  // Offers the command to each target in list order; true at the first that
  // handles it.
  bool OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;

  // Takes the space of the chain's bar windows that have WS_VISIBLE from the rectangle,
  // by each bar's alignment style, tested in this order: bottom (any of
  // 0x8200) raises the bottom edge by the bar's height, top (0x2800) lowers
  // the top edge, left (0x1400) moves the left edge right, right (0x4100)
  // moves the right edge left. Targets that are not windows take nothing.
  void SubtractBarSpace(RECT* rect) const;
  // The alignment style the subtraction reads for a window: a framework
  // control bar's bar style, else the low word of the window's style.
  static DWORD GetBarAlignStyle(const afxCmdTarget* target);

 private:
  zbsPtrArray m_targets;
};

// A frame that keeps its docked bars in a chain (the main frame, the
// toolkit's frames): docking bars join and leave the main window's chain
// through it.
class zafBarChainOwner {
 public:
  virtual ~zafBarChainOwner() = default;
  virtual zafCmdTargetChain* GetBarChain() = 0;
};
