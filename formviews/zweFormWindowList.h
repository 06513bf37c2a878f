// The form windows a document keeps: a form window adds itself when it is
// made and takes itself out when it goes. The return's document keeps the
// list; a form window knows it only through this, not the document itself.
#pragma once

class afxView;

class zweFormWindowList {
 public:
  virtual void AddFormWindow(afxView* view) = 0;
  virtual void RemoveFormWindow(afxView* view) = 0;

 protected:
  ~zweFormWindowList() = default;
};
