// Running a reader over one block of a text container: a block the container
// lacks (202, or 203 without data) is skipped as empty.
#pragma once

#include "formlib/status.h"
#include "foundation/status.h"

template <class Block, class Use>
ZBS_NODISCARD zbsStatus WithContainerBlock(Block& block, Use use) {
  zbsStatus status = block.Open();
  if (status == zfd::kNoBlock || status == zfd::kNoData) return 0;
  if (status != 0) return status;
  status = use(block);
  const zbsStatus closed = block.Close();
  return status != 0 ? status : closed;
}
