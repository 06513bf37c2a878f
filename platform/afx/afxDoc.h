// The framework's document base, in the small form the shell needs so far.
#pragma once

#include "platform/afx/afxCmdTarget.h"

class afxDocument : public afxCmdTarget {
 public:
  // Closes the document's windows; ask nonzero lets it ask the user first.
  virtual void Close(int ask) { (void)ask; }
};
