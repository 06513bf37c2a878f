// A memory block whose memory may be discarded while it is not locked. The
// form library keeps its large blocks in these and reloads a block that has
// been discarded. Here memory is discarded only when a test asks for it
// (zbsMemBlock::SimulateDiscard).
#pragma once

#include "foundation/zbsMemBlock.h"

class zfdDiscardableBlock : public zbsMemBlock {
 public:
  // True when there is no memory, or it has been discarded.
  bool IsDiscarded() const { return !HasMemory() || IsMemoryDiscarded(); }

 protected:
  void MarkMemory() override { SetDiscardable(true); }
};
