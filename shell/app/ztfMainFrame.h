// The return level of the main frame: files dropped on it open as returns,
// and its title names the current return's file.
#pragma once

#include "shell/app/zafMainFrame.h"

class ztfMainFrame : public zafMainFrame {
  AFX_DECLARE_DYNAMIC(ztfMainFrame)
  AFX_DECLARE_MESSAGE_MAP()

 public:
  explicit ztfMainFrame(int formsMaximized) : zafMainFrame(formsMaximized) {}
  // The title pattern (string 10512) comes from the product module.
  void GetTitleText(zbsString& out) override;

 protected:
  int OnCreate(CREATESTRUCT* cs);
  void OnDestroy();
  LRESULT OnDropFiles(WPARAM wParam, LPARAM lParam);
};
