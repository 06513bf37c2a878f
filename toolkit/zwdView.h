// The root of the program's views: a framework view that belongs to its own
// owner document (not the framework's document/view bookkeeping), keeps its
// own named command targets, tells its frame about its title and its end,
// and makes the frame it lives in.
#pragma once

#include <cstdint>

#include "foundation/status.h"
#include "foundation/zbsString.h"
#include "platform/afx/afxFrame.h"
#include "shell/framework/zafDocument.h"
#include "shell/framework/zafMessages.h"
#include "shell/framework/zafNamedTarget.h"
#include "shell/framework/zafWindowObject.h"

// The framework's OLE verb commands: routed with the owner document as the
// view's framework document.
inline constexpr UINT kZwdFirstVerb = 57872;
inline constexpr UINT kZwdLastVerb = 57887;
// The control id views get as a frame's child.
inline constexpr UINT kZwdViewId = 65535;
// The string of an unsaved document's title.
inline constexpr std::uint16_t kZwdUntitledString = 9002;

class zwdView : public afxView, public zafWindowObject {
  AFX_DECLARE_DYNAMIC(zwdView)
  AFX_DECLARE_MESSAGE_MAP()

 public:
  explicit zwdView(zafDocument* owner);
  // Leaves the owner document's list, deletes its named targets.
  ~zwdView() override;

  afxWnd* GetWnd() override { return this; }
  zafTargetList& GetTargets() { return m_targets; }
  // The frame or docking bar made to carry this view (destroyed with it).
  afxWnd* GetHostWindow() const { return m_host; }
  void SetHostWindow(afxWnd* host) { m_host = host; }

  // Flag 4: the title (GetTitle) goes to the parent in ZWM_TITLECHANGED;
  // flag 1: the client area is repainted. Answers the last step's result.
  int NotifyTitleChanged(int flags) override;
  // Kind 0: a new MDI child frame, 1: a new pop-up frame; else none. Only
  // the object is made.
  afxFrameWnd* CreateFrame(int kind) override;
  // The owner document's file name, else string 9002 ("untitled.tax").
  zbsString& GetTitle(zbsString& out) override;
  // The size the view's content asks for, in pixels; none for the base.
  virtual SIZE GetLayoutSize() { return SIZE{0, 0}; }
  // Whether the view takes a value of the kind (the calculator's result is
  // kind 1), and taking it; the base takes none.
  virtual bool CanAcceptValue(int kind) {
    (void)kind;
    return false;
  }
  ZBS_NODISCARD virtual zbsStatus AcceptValue(int kind, const char* text) {
    (void)kind;
    (void)text;
    return 0;
  }
  // The same under the names the pasting callers use.
  bool CanPasteValue(int kind) { return CanAcceptValue(kind); }
  ZBS_NODISCARD zbsStatus PasteValue(int kind, const char* text) { return AcceptValue(kind, text); }
  // Makes the view's window as a child of parent with style | WS_CHILD |
  // WS_VISIBLE; a null title is GetTitle's.
  virtual bool CreateAsChild(afxWnd* parent, const char* title, DWORD style, const RECT& rect, UINT id,
                             const char* className);

  // The view's named targets first (also for the OLE verbs); the verbs then
  // go through the framework's routing with the owner document as the
  // view's document.
  bool OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;
  // Destroys the host window when there is one (the view goes with it).
  bool DestroyWindow() override;

 protected:
  void OnDestroy();

  zafTargetList m_targets;
  afxWnd* m_host = nullptr;
};
