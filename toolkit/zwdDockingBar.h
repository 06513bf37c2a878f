// Bars of a fixed preferred size, and the docking bar that hosts one
// layout view at an edge of the main frame with a sizing edge the user can
// drag.
#pragma once

#include <cstdint>

#include "platform/afx/afxFrame.h"
#include "shell/framework/zafCmdTargetChain.h"
#include "toolkit/zwdDraw.h"

class zwdView;

// Cursors over a docking bar's sizing edge: left/right and top/bottom.
inline constexpr std::uint16_t kZwdCursorSizeWE = 30980;
inline constexpr std::uint16_t kZwdCursorSizeNS = 30981;

// A framework control bar that asks for a stored size; once docked along
// the top or bottom it stretches across (width 0x7FFF), along a side it
// stretches down (height 0x7FFF). It deletes itself when its window goes.
class zwdFixedSizeBar : public afxControlBar {
 public:
  static constexpr int kStretch = 0x7FFF;
  zwdFixedSizeBar() { m_bAutoDelete = true; }

  // Creates the bar window (class "AfxControlBar42", style = bar style |
  // window style, empty rectangle); with applySize, SetBarSize. False when
  // the class or the window cannot be made.
  virtual bool Create(SIZE size, afxWnd* parent, DWORD barStyle, DWORD windowStyle, UINT id, bool applySize);
  // Stores the size; the parent frame lays out again and gets
  // ZWM_BARSCHANGED. False without a parent frame (the size is kept).
  bool SetBarSize(int width, int height);
  SIZE GetBarSize() const { return SIZE{m_cx, m_cy}; }

  SIZE CalcDynamicLayout(int length, DWORD mode) override;
  void OnUpdateCmdUI(afxFrameWnd*, bool) override {}

 protected:
  int m_cx = kStretch;
  int m_cy = kStretch;
};

// A dockable bar whose face is a draw tree; a subclass makes its items.
class zwdControlBar : public zwdFixedSizeBar {
  AFX_DECLARE_DYNAMIC(zwdControlBar)
  AFX_DECLARE_MESSAGE_MAP()

 public:
  // Makes the bar's items when its window is made; -1 ends the creation.
  virtual int CreateDrawItems() = 0;
  zwdDraw& Root() { return m_root; }

 protected:
  int OnCreate(CREATESTRUCT* cs);
  void OnSize(UINT, int, int);
  void OnMove(int, int);
  BOOL OnEraseBkgnd(HDC) { return 1; }
  void OnPaint() { m_root.Paint(m_hWnd); }
  void OnShowWindow(BOOL show, UINT status);
  zwdDraw m_root;
};

class zwdDockingBar : public zwdFixedSizeBar {
  AFX_DECLARE_DYNAMIC(zwdDockingBar)
  AFX_DECLARE_MESSAGE_MAP()

 public:
  zwdDockingBar(zwdView* view, bool resizable);
  ~zwdDockingBar() override;

  // Creates the bar docked at the alignment in the main window with a
  // preferred size of width x height (0, 0: the view's layout size) plus
  // the edge. False without a view or main window.
  virtual bool CreateDocked(int width, int height, DWORD alignment, UINT id);
  // The main window's bar chain, or none.
  virtual zafCmdTargetChain* GetFrameBarChain();

  zafCmdTargetChain& GetChain() { return m_chain; }
  zwdView* GetHostedView() const { return m_view; }
  // The view is no longer the bar's (it moves elsewhere).
  void ReleaseView() { m_view = nullptr; }
  // The view takes the client area less the bars of this bar's chain.
  void PlaceView();
  int GetEdge() const { return m_edge; }
  int GetEdgeWidth() const { return m_resizable ? 6 : 1; }
  const RECT& GetSizingBand() const { return m_band; }
  bool IsDragging() const { return m_dragging; }
  void SetCursorOff(bool off) { m_cursorOff = off; }
  // The drag line a pointer position (client coordinates) gives.
  RECT SizingLineFor(POINT p) const;

  bool OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;
  bool PreTranslateMessage(MSG* msg) override;

 protected:
  int OnCreate(CREATESTRUCT* cs);
  void OnDestroy();
  void OnSize(UINT kind, int cx, int cy);
  void OnSetFocus(HWND old);
  BOOL OnEraseBkgnd(HDC) { return 1; }
  LRESULT OnNcCalcSize(WPARAM wParam, LPARAM lParam);
  LRESULT OnNcPaint(WPARAM wParam, LPARAM lParam);
  LRESULT OnNcHitTest(WPARAM wParam, LPARAM lParam);
  LRESULT OnNcMouseMove(WPARAM wParam, LPARAM lParam);
  LRESULT OnNcLButtonDown(WPARAM wParam, LPARAM lParam);
  void OnMouseMove(UINT flags, POINT p);
  void OnLButtonUp(UINT flags, POINT p);
  void ComputeBand();
  void DrawSizingLine();
  // Redrawing of the parent frame off (while it is visible) and on again.
  void FrameRedraw(bool on);

  zafCmdTargetChain m_chain;
  zwdView* m_view;
  bool m_resizable;
  bool m_cursorOff = false;
  RECT m_band{};
  POINT m_dragPoint{-1, -1};
  RECT m_line{};
  int m_edge = -2;
  bool m_dragging = false;
  bool m_redrawOff = false;
};

// The docking bar of layout views: resizable, its client area the view's
// layout size, never smaller.
class zwdLayoutDockingBar : public zwdDockingBar {
  AFX_DECLARE_DYNAMIC(zwdLayoutDockingBar)
  AFX_DECLARE_MESSAGE_MAP()

 public:
  explicit zwdLayoutDockingBar(zwdView* view) : zwdDockingBar(view, true) {}

 protected:
  int OnCreate(CREATESTRUCT* cs);
  LRESULT OnGetMinMaxInfo(WPARAM wParam, LPARAM lParam);
  SIZE LayoutWindowSize() const;
};
