// Two small product rules that follow the interview mode: the tool bar's
// show/hide command 8003, which is greyed while the user works in the
// guided interview, and the status-bar prompt of each field kind.
#pragma once

#include <cstdint>

#include "toolkit/zwdWindows.h"

class afxToolBar;
class zafMDIFrameWnd;
class zfdFormDefBase;

class ztpToolBarCommand : public zwdToolBarCommand {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  explicit ztpToolBarCommand(afxToolBar* bar) : zwdToolBarCommand(bar) {}

 protected:
  // The check mark shows whether the bar is visible; greyed while the
  // current return offers the interview and its mode is on.
  void OnUpdateProductToggle(afxCmdUI* ui);
};

// Puts the show/hide command of the bar (none: no command) into the frame's
// command chain, in place of the one there before.
void ztpSetToolBarCommand(zafMDIFrameWnd* frame, afxToolBar* bar);

// The status-bar prompt of a field kind (10547-10567; the label ids of the
// field-kind mapper): the string id of the prompt, or the kind unchanged
// for 10568 (no kind) and any other id.
class ztpFieldPromptMap {
 public:
  // invalidEntry: the text field holds an invalid entry (prompt 20531).
  // formSet: the current form set's definition, which tells from where a
  // transferred value came (worked out again only when it changes).
  std::uint16_t GetPrompt(std::uint16_t kind, bool invalidEntry, const zfdFormDefBase* formSet);

 private:
  const zfdFormDefBase* m_transferSet = nullptr;
  std::uint16_t m_transferPrompt = 0;
};
