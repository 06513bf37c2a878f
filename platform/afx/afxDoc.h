// The framework's document base: a title, a path, the modified flag and
// the list of its views. The notion of a tax document belongs to the shell
// (zafDocument::IsTaxDocument).
#pragma once

#include <string>
#include <vector>

#include "platform/afx/afxCmdTarget.h"

class afxView;

class afxDocument : public afxCmdTarget {
 public:
  ~afxDocument() override;
  // Closes the document's windows: the frame of each view (an MDI child
  // leaves through its MDI client), or the view itself when it has no frame
  // of its own; the application's main window stays. With ask nonzero each
  // frame is sent WM_CLOSE instead, so that a frame that asks the user first
  // may stay.
  virtual void Close(int ask);

  const std::string& GetTitle() const { return m_strTitle; }
  virtual void SetTitle(const char* title) { m_strTitle = title ? title : ""; }
  const std::string& GetPathName() const { return m_strPathName; }
  // Keeps the path; the title becomes its file name.
  virtual void SetPathName(const char* path);
  bool IsModified() const { return m_bModified; }
  void SetModifiedFlag(bool modified = true) { m_bModified = modified; }

  // Views join when they are given the document and leave when they go.
  void AddView(afxView* view);
  void RemoveView(afxView* view);
  const std::vector<afxView*>& GetViews() const { return m_views; }
  // OnUpdate to every view but the sender.
  void UpdateAllViews(afxView* sender, LPARAM hint = 0, afxObject* hintObject = nullptr);

 protected:
  std::string m_strTitle;
  std::string m_strPathName;
  bool m_bModified = false;
  std::vector<afxView*> m_views;
};
