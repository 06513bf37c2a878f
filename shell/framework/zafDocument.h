// The program's document base: the documents the application keeps in its
// list. The return document answers true to IsTaxDocument.
#pragma once

#include "platform/afx/afxDoc.h"

class zafDocument : public afxDocument {
 public:
  // True for the documents that hold a return.
  virtual bool IsTaxDocument() const { return false; }
};
