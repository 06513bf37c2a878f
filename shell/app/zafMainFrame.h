// The main window's framework levels: the MDI frame that routes commands
// through the active document, its bar chain and named targets, chooses the
// menu, hosted pane and accelerators of the active document or window,
// makes frames for window objects and keeps the tips; and the main frame
// with its window class, saved placement, cascade and calculation while a
// menu or dialog is idle. They live with the tax application because they
// reach the toolkit's tips, palette and settings walks.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/status.h"
#include "foundation/zbsString.h"
#include "platform/afx/afxFrame.h"
#include "shell/framework/zafCmdTargetChain.h"
#include "shell/framework/zafMenu.h"
#include "shell/framework/zafMessages.h"
#include "shell/framework/zafNamedTarget.h"
#include "toolkit/zwdFrame.h"

class zwdFlyover;

// The command that closes every open window.
inline constexpr UINT kZafCloseAllCommand = 8002;
// The OLE verbs: the active document does not see them.
inline constexpr UINT kZafFirstVerb = 57872;
inline constexpr UINT kZafLastVerb = 57887;
// The styles of the MDI children made for window objects.
inline constexpr DWORD kZafMDIChildFrameStyle = kZwdMDIChildFrameStyle;

// The shared flag of the form frames: while set they open maximised. The
// main frame sets it at construction; the Window commands clear it.
void zafSetFormFramesMaximized(int on);
int zafGetFormFramesMaximized();

class zafMDIFrameWnd : public afxMDIFrameWnd, public zafBarChainOwner {
  AFX_DECLARE_DYNAMIC(zafMDIFrameWnd)
  AFX_DECLARE_MESSAGE_MAP()

 public:
  zafMDIFrameWnd();
  ~zafMDIFrameWnd() override;

  zafCmdTargetChain* GetBarChain() override { return &m_chain; }
  zafCmdTargetChain& GetChain() { return m_chain; }
  zafTargetList& GetTargets() { return m_targets; }
  zwdFlyover* GetFlyover() const { return m_flyover; }

  // The frame's title: the string of the title id.
  virtual void GetTitleText(zbsString& out);
  // Keeps the title id and makes the window, hidden, with the menu of
  // menuId and GetTitleText as its text.
  virtual bool CreateFrame(int titleId, UINT menuId, DWORD style, const RECT& rect, const char* className);

  // The default accelerator table (0xFFFF: none); the tables are chosen
  // again.
  void SetDefaultAccelId(std::uint16_t id);
  std::uint16_t GetDefaultAccelId() const { return m_defaultAccel; }
  std::uint16_t GetLoadedAccelId() const { return m_loadedAccel; }
  HMENU GetDefaultMenu() const { return m_defaultMenu; }
  HMENU GetMenuSetLast() const { return m_menuSet; }
  afxWnd* GetShownPane() const { return m_paneShown; }
  int GetTitleId() const { return m_titleId; }
  // The status of the last frame request: 0, 3 (no frame object),
  // zaf::kFrameKindUnknown or zaf::kFrameNotPlaced.
  zbsStatus GetLastRequestStatus() const { return m_lastRequestStatus; }
  // The window object whose activation the frame heard of last; null when
  // it was deactivated since.
  zafWindowObject* GetCurrentWindow() const { return m_currentWindow; }

  // The current document's window object, then (but for the OLE verbs) the
  // document, the bar chain, the named targets and the framework.
  bool OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;
  // Tips first; F6 gives the focus to the first docked pane.
  bool PreTranslateMessage(MSG* msg) override;

  // Menu, hosted pane and accelerators from the window's and the
  // document's frame resources.
  void ChooseMenu();
  void ChooseHostedPane();
  void ChooseAccelerators();

 protected:
  int OnCreate(CREATESTRUCT* cs);
  void OnDestroy();
  void OnSize(UINT kind, int cx, int cy);
  void OnActivate(UINT state, HWND other, BOOL minimized);
  void OnActivateApp(BOOL active);
  void OnClose();
  void OnEnterIdle(UINT why, HWND who);
  LRESULT OnQueryNewPalette(WPARAM wParam, LPARAM lParam);
  LRESULT OnPaletteChanged(WPARAM wParam, LPARAM lParam);
  LRESULT OnSettingsChange(WPARAM wParam, LPARAM lParam);
  LRESULT OnQueryEndSession(WPARAM wParam, LPARAM lParam);
  LRESULT OnEndSession(WPARAM wParam, LPARAM lParam);
  LRESULT OnActivateWindow(WPARAM wParam, LPARAM lParam);
  LRESULT OnFrameRequest(WPARAM wParam, LPARAM lParam);
  LRESULT OnTitleChanged(WPARAM wParam, LPARAM lParam);
  LRESULT OnBarsChanged(WPARAM wParam, LPARAM lParam);
  LRESULT OnToolMessage(WPARAM wParam, LPARAM lParam);
  LRESULT OnMenuChange(WPARAM wParam, LPARAM lParam);
  void OnCloseAll();
  void OnUpdateCloseAll(afxCmdUI* ui);

  // Whether the open document may close (the file commands' save question;
  // a status is shown under caption 9003). True without a document.
  bool MayCloseDocument();
  // WM_CLOSE to the active child until none is active, a close is refused,
  // or stop (when given) is the active child.
  void CloseChildren(HWND stop);
  void ForgetFocusIfGone();
  // The active MDI child's window becomes the current one again.
  void ReturnToActiveChild();
  void RemoveHostedPane();

  zafCmdTargetChain m_chain;
  zafTargetList m_targets;
  zafMenu* m_docResources = nullptr;
  zafDocument* m_docResourcesOwner = nullptr;  // the document that gave them, when one did
  zafMenu* m_winResources = nullptr;
  afxWnd* m_docPane = nullptr;
  afxWnd* m_winPane = nullptr;
  zwdFlyover* m_flyover = nullptr;  // owned
  std::uint16_t m_winAccel = kZafNoAccelerators;
  std::uint16_t m_docAccel = kZafNoAccelerators;
  std::uint16_t m_defaultAccel = kZafNoAccelerators;
  std::uint16_t m_loadedAccel = kZafNoAccelerators;
  int m_titleId = -1;
  HMENU m_defaultMenu = nullptr;
  HMENU m_menuSet = nullptr;
  afxWnd* m_defaultPane = nullptr;
  afxWnd* m_paneShown = nullptr;
  HWND m_focusOnDeactivate = nullptr;
  zafWindowObject* m_currentWindow = nullptr;
  zbsStatus m_lastRequestStatus = 0;
};

// The saved placement of the main frame ([Preferences] FrameX, FrameY,
// FrameW, FrameH, FrameM) and what it becomes on a work area.
struct zafPlacement {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  int maximized = 0;
};
struct zafPlacementResult {
  RECT rect{};
  bool maximize = false;
  // The saved placement was used.
  bool saved = false;
};
// A saved placement inside the work area is used as it is; otherwise the
// default size (800 x 600 plus the sizing frames cx, cy) is centred on the
// work area inset by 5, and a work area of 800 x 600 or less maximises.
zafPlacementResult zafComputePlacement(const zafPlacement& saved, const RECT& workArea, int cx, int cy);

class zafMainFrame : public zafMDIFrameWnd {
  AFX_DECLARE_DYNAMIC(zafMainFrame)
  AFX_DECLARE_MESSAGE_MAP()

 public:
  // Sets the form frames' shared maximized flag.
  explicit zafMainFrame(int formsMaximized);
  ~zafMainFrame() override;

  // Registers the class "CLVRFRM98" when none is given, restores the
  // placement, passes the scroll bars on to the MDI client.
  bool CreateFrame(int titleId, UINT menuId, DWORD style, const RECT& rect, const char* className) override;
  // The title; with the current return's file name "%1 - %2".
  void GetTitleText(zbsString& out) override;
  // From the program INI; adjusts the rectangle, the style and the show
  // command of the application.
  virtual void RestorePlacement(RECT* rect, DWORD* style);
  void SavePlacement();
  // The last normal rectangle of the frame.
  const RECT& GetKeptRect() const { return m_kept; }
  // Cascades the MDI children from the bottom of the order to the top.
  void Cascade();

  // The Window commands: Cascade here; tiling first clears the form
  // frames' flag.
  bool OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;

 protected:
  void OnMove(int x, int y);
  void OnSize(UINT kind, int cx, int cy);
  void OnDestroy();
  void OnEnterIdle(UINT why, HWND who);
  void PostNcDestroy() override;
  // The frame's title with the file name of the current return.
  void FormatTitle(zbsString& out, const char* pattern);

  bool m_registered = false;
  HICON m_icon = nullptr;
  RECT m_kept{};
};
