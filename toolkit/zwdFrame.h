// The frames a view lives in: a pop-up frame, a pop-up frame sized to a
// layout (centred on its owner), an MDI child frame; and the child hosts
// that embed one window in another, plain, with a raised or sunken border,
// or with a frame and a drop shadow.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/zbsString.h"
#include "platform/afx/afxFrame.h"
#include "shell/framework/zafCmdTargetChain.h"
#include "shell/framework/zafMessages.h"
#include "shell/framework/zafNamedTarget.h"

class zwdView;
class zwdFlyover;

// The frame's tips (defined with the flyover): made with the frame's
// window, deleted with the frame; tool messages and relayed input.
zwdFlyover* zwdFlyoverCreate(afxWnd* owner);
void zwdFlyoverDelete(zwdFlyover* flyover);
LRESULT zwdFlyoverMessage(zwdFlyover* flyover, UINT message, WPARAM wParam, LPARAM lParam);
void zwdFlyoverRelay(zwdFlyover* flyover, const MSG& msg);

// The messages a child host passes on to its parent unchanged.
inline constexpr UINT ZWM_CHILDNOTICE = 2029;
// The "&Close" command of MDI child frames.
inline constexpr UINT kZwdCloseCommand = 8001;
// The styles of pop-up frames made for views.
inline constexpr DWORD kZwdPopupFrameStyle = 0x92CC0000;
// The styles of MDI child frames made for views.
inline constexpr DWORD kZwdMDIChildFrameStyle = 0x52CF0000;

// What both frames keep beyond their framework base: the bars' chain, named
// targets, the view they were made for (owned while recorded) and the focus
// saved on deactivation.
class zwdFrameParts {
 public:
  explicit zwdFrameParts(zwdView* view) : m_view(view) {}
  ~zwdFrameParts();
  zwdFrameParts(const zwdFrameParts&) = delete;
  zwdFrameParts& operator=(const zwdFrameParts&) = delete;

  zafCmdTargetChain& Chain() { return m_chain; }
  zafTargetList& Targets() { return m_targets; }
  zwdView* View() const { return m_view; }
  void ForgetView() { m_view = nullptr; }

  // WM_CREATE after the framework's: the view's window as the frame's child.
  bool CreateView(afxWnd* frame);
  // WM_SIZE after the framework's: the view gets the client area less the
  // chain's bars.
  void SizeView(afxWnd* frame);
  // WM_NCACTIVATE before the framework's: ZWM_ACTIVATEWINDOW to the main
  // window; the focus is saved on deactivation.
  void NcActivate(afxWnd* frame, bool active);
  // WM_SETFOCUS: the saved focus when it still is a window, else the view.
  void RestoreFocus();
  void SaveFocus(afxWnd* frame);
  HWND SavedFocus() const { return m_savedFocus; }
  // The title of the view into out; out unchanged without a view.
  void GetTitleText(zbsString& out) const;

 private:
  zafCmdTargetChain m_chain;
  zafTargetList m_targets;
  zwdView* m_view;
  HWND m_savedFocus = nullptr;
};

class zwdFrame : public afxFrameWnd, public zafBarChainOwner {
  AFX_DECLARE_DYNAMIC(zwdFrame)
  AFX_DECLARE_MESSAGE_MAP()

 public:
  zafCmdTargetChain* GetBarChain() override { return &m_parts.Chain(); }
  explicit zwdFrame(zwdView* view);
  ~zwdFrame() override;

  virtual void GetTitleText(zbsString& out) { m_parts.GetTitleText(out); }
  // Makes the window with the style less WS_VISIBLE, no menu; a null title
  // is GetTitleText's, a null owner the application's main window.
  virtual bool CreateFrameWindow(const RECT& rect, afxWnd* owner, const char* title, DWORD style,
                                 const char* className);

  zafCmdTargetChain& GetChain() { return m_parts.Chain(); }
  zafTargetList& GetTargets() { return m_parts.Targets(); }
  zwdView* GetHostedView() const { return m_parts.View(); }
  // The view is no longer the frame's (the caller keeps it).
  void ReleaseView() { m_parts.ForgetView(); }
  HWND GetSavedFocus() const { return m_parts.SavedFocus(); }
  zwdFlyover* GetFlyover() const { return m_flyover; }
  // The status of the last frame request (ZWM_FRAMEREQUEST answers 1 for
  // 0): 3 no frame object, zaf::kFrameNotPlaced, zaf::kFrameKindUnknown.
  zbsStatus GetLastRequestStatus() const { return m_lastRequestStatus; }

  // With a menu of its own and an active document: the document's active
  // window, then (not for the OLE verbs) the document; then the chain, the
  // named targets and the framework.
  bool OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;
  // Mouse and key messages are shown to the tips first.
  bool PreTranslateMessage(MSG* msg) override;
  bool DestroyWindow() override;

 protected:
  int OnCreate(CREATESTRUCT* cs);
  void OnSize(UINT kind, int cx, int cy);
  void OnSetFocus(HWND old);
  void OnDestroy();
  void OnActivate(UINT state, HWND other, BOOL minimized);
  LRESULT OnNcActivate(WPARAM wParam, LPARAM lParam);
  LRESULT OnFrameRequest(WPARAM wParam, LPARAM lParam);
  LRESULT OnToolMessage(WPARAM wParam, LPARAM lParam);
  // WM_QUERYNEWPALETTE and WM_PALETTECHANGED: the application's palette
  // handlers (zafOnPaletteMessage).
  LRESULT OnPaletteMessage(WPARAM wParam, LPARAM lParam);

  zwdFrameParts m_parts;
  zwdFlyover* m_flyover = nullptr;  // owned
  zbsStatus m_lastRequestStatus = 0;
};

// A pop-up frame whose client area is its view's layout size, never made
// smaller, centred on its owner when asked.
class zwdCenteredFrame : public zwdFrame {
  AFX_DECLARE_DYNAMIC(zwdCenteredFrame)
  AFX_DECLARE_MESSAGE_MAP()

 public:
  zwdCenteredFrame(zwdView* view, bool centre) : zwdFrame(view), m_centre(centre) {}

 protected:
  int OnCreate(CREATESTRUCT* cs);
  LRESULT OnGetMinMaxInfo(WPARAM wParam, LPARAM lParam);
  // The window size whose client area is the view's layout size.
  SIZE LayoutWindowSize() const;

  bool m_centre;
};

class zwdMDIChildFrame : public afxMDIChildWnd, public zafBarChainOwner {
  AFX_DECLARE_DYNAMIC(zwdMDIChildFrame)
  AFX_DECLARE_MESSAGE_MAP()

 public:
  zafCmdTargetChain* GetBarChain() override { return &m_parts.Chain(); }
  explicit zwdMDIChildFrame(zwdView* view);
  ~zwdMDIChildFrame() override;

  // Makes the child through the MDI frame with the style less WS_VISIBLE;
  // a null title is GetTitleText's.
  virtual bool CreateFrameWindow(afxMDIFrameWnd* frame, const char* title, DWORD style, const RECT& rect,
                                 const char* className);
  virtual void GetTitleText(zbsString& out) { m_parts.GetTitleText(out); }

  zafCmdTargetChain& GetChain() { return m_parts.Chain(); }
  zafTargetList& GetTargets() { return m_parts.Targets(); }
  zwdView* GetHostedView() const { return m_parts.View(); }
  void ReleaseView() { m_parts.ForgetView(); }

  // The chain, the named targets, then only the frame's own map.
  bool OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;
  bool DestroyWindow() override;

 protected:
  int OnCreate(CREATESTRUCT* cs);
  void OnSize(UINT kind, int cx, int cy);
  void OnSetFocus(HWND old);
  void OnDestroy();
  LRESULT OnNcActivate(WPARAM wParam, LPARAM lParam);
  LRESULT OnMDIActivate(WPARAM wParam, LPARAM lParam);
  LRESULT OnTitleChanged(WPARAM wParam, LPARAM lParam);
  // The Close command (kZwdCloseCommand, 8001) and its menu state.
  void OnCloseCommand();
  void OnUpdateCloseCommand(afxCmdUI* ui);

  zwdFrameParts m_parts;
};

// Takes the view out of a toolkit frame object that is deleted without
// having shown it, so that the frame's deletion leaves the view alone.
void zwdReleaseHostedView(afxFrameWnd* frame);

// Answers a frame request made to `owner`: makes the object's frame, places
// it (a pop-up frame owned by `owner`; an MDI child frame only where
// `mdiFrame` is given) and shows it; a frame that could not be placed is
// deleted. The status says why nothing was made.
zbsStatus zwdPlaceRequestedFrame(const zafFrameRequest* request, afxWnd* owner, afxMDIFrameWnd* mdiFrame);

// The frames' command routing ahead of their own chain and targets: the
// active document's current window, then the document (never for the
// object verbs).
bool zwdRouteToActiveDocument(UINT id, int code, void* extra, void* handlerInfo);

// A window that embeds one other window, sized to its client area; it
// deletes itself after its window is gone.
class zwdChildHost : public afxWnd {
  AFX_DECLARE_DYNAMIC(zwdChildHost)
  AFX_DECLARE_MESSAGE_MAP()

 public:
  explicit zwdChildHost(afxWnd* hosted) : m_hosted(hosted) {}
  virtual afxWnd* GetHostedWindow() { return m_hosted; }
  virtual bool CreateHost(afxWnd* parent, DWORD style, const RECT& rect, UINT id);
  // Shrinks the proposed client rectangle for the border.
  virtual void AdjustClientArea(RECT* rect) = 0;
  void PostNcDestroy() override { delete this; }

 protected:
  int OnCreate(CREATESTRUCT* cs);
  void OnSize(UINT kind, int cx, int cy);
  BOOL OnEraseBkgnd(HDC dc);
  void OnPaint();
  void OnSetFocus(HWND old);
  LRESULT OnPassOn(WPARAM wParam, LPARAM lParam);
  LRESULT OnNcCalcSize(WPARAM wParam, LPARAM lParam);
  bool OnCommand(WPARAM wParam, LPARAM lParam) override;

  afxWnd* m_hosted;
};

// A host with a two-pixel raised or sunken border.
class zwdHostedPane : public zwdChildHost {
  AFX_DECLARE_DYNAMIC(zwdHostedPane)
  AFX_DECLARE_MESSAGE_MAP()

 public:
  zwdHostedPane(afxWnd* hosted, bool raised) : zwdChildHost(hosted), m_raised(raised) {}
  void AdjustClientArea(RECT* rect) override;

 protected:
  LRESULT OnNcPaint(WPARAM wParam, LPARAM lParam);
  bool m_raised;
};

// Puts a hosted pane in the place of a dialog's placeholder control: the
// control hides and gives up its id, the pane takes its rectangle and id.
// Null when there is no such control or the pane's window failed.
zwdHostedPane* zwdPaneInPlaceOf(afxWnd* dialog, int id, bool raised);

// A host with an optional one-pixel frame and a drop shadow at the right
// and bottom.
class zwdBorderedHost : public zwdChildHost {
  AFX_DECLARE_DYNAMIC(zwdBorderedHost)
  AFX_DECLARE_MESSAGE_MAP()

 public:
  zwdBorderedHost(afxWnd* hosted, int shadowWidth, COLORREF shadowColour, bool frame)
      : zwdChildHost(hosted), m_frame(frame), m_shadow(shadowWidth), m_shadowColour(shadowColour) {}
  void AdjustClientArea(RECT* rect) override;

 protected:
  LRESULT OnNcPaint(WPARAM wParam, LPARAM lParam);
  bool m_frame;
  int m_shadow;
  COLORREF m_shadowColour;
};
