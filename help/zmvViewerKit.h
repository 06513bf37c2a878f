// The viewer kit: the table of creators a library viewer builds a title's
// windows with. Each creator sets the caller's status (0 on entry, 3 when
// memory runs out) and deletes an object whose construction left a status,
// answering null.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/status.h"

class zmvTitle;

class zmvViewerKit {
 public:
  virtual ~zmvViewerKit() = default;

  // 0: nothing, status 0.
  virtual void* CreateNothing(zbsStatus* status);
  // 2: a title opened on the file.
  virtual std::unique_ptr<zmvTitle> CreateTitle(zbsStatus* status, const char* fileName);
};
