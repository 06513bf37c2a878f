// Small pieces that tie framework windows to the program: the main tool
// bar with a tip per button and its show/hide command, showing a window
// only when its visibility changes, and walks over the windows of a
// document or of every document that send one message to all of them.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/status.h"
#include "foundation/zbsPtrArray.h"
#include "platform/afx/afxBars.h"
#include "shell/framework/zafDocument.h"

// "&Tool Bar": shows or hides the tool bar.
inline constexpr UINT kZwdToolBarCommand = 8003;

// Creates the tool bar in the frame with the bitmap and buttons, then
// registers a tip per button. Answers SetButtons' result; 0 when the bar or
// its bitmap cannot be made (no tips then).
bool CreateToolBar(afxToolBar* bar, afxFrameWnd* frame, UINT bitmapId, const UINT* ids, int count, DWORD style,
                   UINT id);
// Drops the bar's tips, then gives the bar's frame a tip (text = the
// command's string) for every button that is not a separator and has a
// rectangle.
void RegisterToolBarTips(afxToolBar* bar, const UINT* ids, int count);
// The bar's tips leave the main window's tips, then the window goes.
bool zwdToolBarDestroyWindow(afxToolBar* bar);

bool IsVisibleStyle(HWND window);
// Shows or hides the window when that changes its visibility, and lays
// its parent frame out again; answers the visibility before.
bool ShowWindowIfChanged(afxWnd* window, bool show);

// The tool bar's command 8003 and its check mark.
class zwdToolBarCommand : public afxCmdTarget {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  explicit zwdToolBarCommand(afxToolBar* bar) : m_bar(bar) {}

 protected:
  void OnToggle();
  void OnUpdateToggle(afxCmdUI* ui);
  afxToolBar* m_bar;
};

// A walk over window objects (zafWindowObject*): a document's window list,
// a given list, or a copy of a document's list owned by the walk.
class zwdOwningIterator : public zbsPtrArrayIter {
 public:
  explicit zwdOwningIterator(const zafDocument* document);
  explicit zwdOwningIterator(const zbsPtrArray* list);
  // A copy of the document's list, kept while the walk lasts (kNoMemory in
  // status when it cannot be made).
  zwdOwningIterator(zbsStatus* status, const zafDocument* document);

 private:
  std::unique_ptr<zbsPtrArray> m_owned;
};

// A walk over the application's documents (zafDocument*).
class zwdWindowListIterator : public zbsPtrArrayIter {
 public:
  explicit zwdWindowListIterator(zbsStatus* status);

 private:
  zbsPtrArray m_documents;
};

// SendMessage to every window of the walk in order, whatever each answers;
// answers 1.
int SendMessageToAll(zbsIterator& windows, UINT message, WPARAM wParam, LPARAM lParam);
// The settings change walk: the shared colours and metrics are read again,
// then every window of every document gets the message.
void zwdSettingsChanged(UINT message, WPARAM wParam, LPARAM lParam);
