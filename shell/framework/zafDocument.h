// The program's document base: the documents the application keeps in its
// list. The return document answers true to IsTaxDocument.
#pragma once

#include "platform/afx/afxDoc.h"

class zafTargetList;

class zafDocument : public afxDocument {
 public:
  // True for the documents that hold a return.
  virtual bool IsTaxDocument() const { return false; }
  // The document's own named targets; null for a document without them.
  virtual zafTargetList* GetTargets() { return nullptr; }
};
