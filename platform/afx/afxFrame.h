// Frames of the framework: control bars laid out by their alignment bits,
// frame windows with RecalcLayout and command routing through the active
// view, the MDI frame over its MDI client, MDI children, views and the
// document's list of views.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/afx/afxDoc.h"
#include "platform/afx/afxWnd.h"
#include "platform/winctl/wxframes.h"

// ---- Ids and messages ------------------------------------------------------------
inline constexpr UINT AFX_IDW_CONTROLBAR_FIRST = 0xE800;
inline constexpr UINT AFX_IDW_CONTROLBAR_LAST = 0xE8FF;
inline constexpr UINT AFX_IDW_TOOLBAR = 0xE800;
inline constexpr UINT AFX_IDW_STATUS_BAR = 0xE801;
inline constexpr UINT AFX_IDW_PANE_FIRST = 0xE900;
inline constexpr UINT AFX_IDM_FIRST_MDICHILD = 0xFF00;
inline constexpr UINT AFX_IDS_APP_TITLE = 0xE000;
inline constexpr UINT AFX_IDS_IDLEMESSAGE = 0xE001;
inline constexpr UINT ID_SEPARATOR = 0;
inline constexpr UINT ID_VIEW_TOOLBAR = 0xE800;
inline constexpr UINT ID_VIEW_STATUS_BAR = 0xE801;
inline constexpr UINT ID_WINDOW_NEW = 0xE130;
inline constexpr UINT ID_WINDOW_ARRANGE = 0xE131;
inline constexpr UINT ID_WINDOW_CASCADE = 0xE132;
inline constexpr UINT ID_WINDOW_TILE_HORZ = 0xE133;
inline constexpr UINT ID_WINDOW_TILE_VERT = 0xE134;
inline constexpr UINT ID_WINDOW_SPLIT = 0xE135;
inline constexpr UINT AFX_IDM_WINDOW_FIRST = 0xE130;
inline constexpr UINT AFX_IDM_WINDOW_LAST = 0xE13F;

// Sent by RepositionBars to each bar (lParam an afxSizeParentParams*).
inline constexpr UINT WM_SIZEPARENT = 0x0361;
// To a frame: show the prompt of command wParam in the status bar (0: the
// idle text; lParam, when not null, a text to show instead).
inline constexpr UINT WM_SETMESSAGESTRING = 0x0362;

// Control-bar style bits (the low word of a bar's creation style).
inline constexpr DWORD CBRS_FLOATING = 0x0001;
inline constexpr DWORD CBRS_SIZE_FIXED = 0x0002;
inline constexpr DWORD CBRS_SIZE_DYNAMIC = 0x0004;
inline constexpr DWORD CBRS_HIDE_INPLACE = 0x0008;
inline constexpr DWORD CBRS_TOOLTIPS = 0x0010;
inline constexpr DWORD CBRS_FLYBY = 0x0020;
inline constexpr DWORD CBRS_BORDER_LEFT = 0x0100;
inline constexpr DWORD CBRS_BORDER_TOP = 0x0200;
inline constexpr DWORD CBRS_BORDER_RIGHT = 0x0400;
inline constexpr DWORD CBRS_BORDER_BOTTOM = 0x0800;
inline constexpr DWORD CBRS_BORDER_ANY = 0x0F00;
inline constexpr DWORD CBRS_ALIGN_LEFT = 0x1000;
inline constexpr DWORD CBRS_ALIGN_TOP = 0x2000;
inline constexpr DWORD CBRS_ALIGN_RIGHT = 0x4000;
inline constexpr DWORD CBRS_ALIGN_BOTTOM = 0x8000;
inline constexpr DWORD CBRS_ALIGN_ANY = 0xF000;
inline constexpr DWORD CBRS_ORIENT_HORZ = CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM;
inline constexpr DWORD CBRS_ORIENT_VERT = CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT;
inline constexpr DWORD CBRS_ALL = 0xFFFF;
inline constexpr DWORD CBRS_TOP = CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM;
inline constexpr DWORD CBRS_BOTTOM = CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP;
inline constexpr DWORD CBRS_LEFT = CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT;
inline constexpr DWORD CBRS_RIGHT = CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT;
// Border bits take this many pixels each from a bar's inside.
inline constexpr int afxBarBorder = 2;

// CalcDynamicLayout modes.
inline constexpr DWORD LM_STRETCH = 0x01;
inline constexpr DWORD LM_HORZ = 0x02;
inline constexpr DWORD LM_MRUWIDTH = 0x04;
inline constexpr DWORD LM_HORZDOCK = 0x08;
inline constexpr DWORD LM_VERTDOCK = 0x10;
inline constexpr DWORD LM_LENGTHY = 0x20;
inline constexpr DWORD LM_COMMIT = 0x40;

// RepositionBars flags.
inline constexpr UINT reposDefault = 0;
inline constexpr UINT reposQuery = 1;
inline constexpr UINT reposExtra = 2;

// The layout RepositionBars passes to the bars: the rectangle still free,
// the total size taken, and the moves made at the end (null when querying).
struct afxSizeParentParams {
  std::vector<std::pair<HWND, RECT>>* moves = nullptr;
  RECT rect{};
  SIZE sizeTotal{};
  bool bStretch = true;
};

class afxFrameWnd;
class afxMDIFrameWnd;
class afxView;

// ---- Control bars ------------------------------------------------------------------
// A bar docked at an edge of its frame by its alignment bits: RepositionBars
// asks it for its size (CalcDynamicLayout, clipped to the free space), takes
// that much from the free rectangle at its edge and moves it there. At idle
// time it updates its items (OnUpdateCmdUI) through its frame. A bar
// without alignment bits (or hidden) takes no space.
class afxControlBar : public afxWnd {
  AFX_DECLARE_DYNAMIC(afxControlBar)
  AFX_DECLARE_MESSAGE_MAP()

 public:
  DWORD m_dwStyle = 0;  // CBRS_ bits
  // Inside padding at each side (besides the border bits).
  int m_cxLeftBorder = 0;
  int m_cxRightBorder = 0;
  int m_cyTopBorder = 0;
  int m_cyBottomBorder = 0;
  // The object deletes itself after its window is gone.
  bool m_bAutoDelete = false;

  DWORD GetBarStyle() const { return m_dwStyle; }
  void SetBarStyle(DWORD style) { m_dwStyle = style & CBRS_ALL; }
  bool IsVisible() const { return (GetStyle() & WS_VISIBLE) != 0; }
  // The frame the bar lays out in (its parent frame), else null.
  afxFrameWnd* GetDockingFrame() const;

  // The size when docked along an edge: with stretch the full length
  // (32767) less the inside, else none (the base).
  virtual SIZE CalcFixedLayout(bool stretch, bool horz);
  // The size for a layout mode (LM_ bits); the base answers CalcFixedLayout
  // with LM_STRETCH and LM_HORZ.
  virtual SIZE CalcDynamicLayout(int length, DWORD mode);
  // Shrinks a rectangle by the border bits and the inside padding.
  void CalcInsideRect(RECT& rect, bool horz) const;
  // Updates the bar's items from target (the frame); the base does nothing.
  virtual void OnUpdateCmdUI(afxFrameWnd* target, bool disableIfNoHandler);

  void PostNcDestroy() override;

  // The framework's window class of custom bars.
  static constexpr char kClassName[] = "AfxControlBar42";
  // Registers kClassName (button-face background); false when it cannot be.
  static bool RegisterBarClass();

 protected:
  LRESULT OnSizeParent(WPARAM, LPARAM lParam);
  LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM);
};

// ---- Frame windows --------------------------------------------------------------
// What a frame makes inside itself on creation: a view of a class for a
// document.
struct afxCreateContext {
  const afxRuntimeClass* m_pNewViewClass = nullptr;
  afxDocument* m_pCurrentDoc = nullptr;
};

class afxFrameWnd : public afxWnd {
  AFX_DECLARE_DYNCREATE(afxFrameWnd)
  AFX_DECLARE_MESSAGE_MAP()

 public:
  afxFrameWnd() = default;
  // A rectangle that asks for the default place and size.
  static const RECT rectDefault;

  // Makes the frame: title, menu (loaded from menuId of the resource module,
  // none for 0) and the creation context's view.
  virtual bool Create(const char* className, const char* title, DWORD style = WS_OVERLAPPEDWINDOW,
                      const RECT& rect = rectDefault, afxWnd* parent = nullptr, UINT menuId = 0, DWORD exStyle = 0,
                      afxCreateContext* context = nullptr);
  // Makes the frame from resource id: the title is the string's part before
  // the first '\n', the menu and accelerators of that id when they exist.
  virtual bool LoadFrame(UINT resourceId, DWORD style = WS_OVERLAPPEDWINDOW, afxWnd* parent = nullptr,
                         afxCreateContext* context = nullptr);
  // Lays the bars out and gives the rest (less m_rectBorder) to the pane
  // with id AFX_IDW_PANE_FIRST. Nested calls do nothing.
  virtual void RecalcLayout(bool notify = true);
  // Shows the frame (-1: normal when hidden, restored when minimised) and
  // brings it to the top.
  virtual void ActivateFrame(int cmdShow = -1);
  // The frame holding the active view: itself (an MDI frame: its active child).
  virtual afxFrameWnd* GetActiveFrame() { return this; }
  afxView* GetActiveView() const { return m_pViewActive; }
  // Makes the view the frame's active one (OnActivateView to both) and,
  // with notify, gives it the focus.
  void SetActiveView(afxView* view, bool notify = true);
  afxView* CreateView(afxCreateContext* context, UINT id = AFX_IDW_PANE_FIRST);
  // The bar with that child id (a framework bar), else null.
  afxControlBar* GetControlBar(UINT id) const;
  // Shows or hides the bar and lays the frame out again.
  void ShowControlBar(afxControlBar* bar, bool show, bool delay = false);
  // The status-bar prompt for command id (the string's part before '\n').
  virtual std::string GetMessageString(UINT id) const;
  void SetMessageText(const char* text);
  bool LoadAccelTable(UINT id);

  bool OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;
  // Accelerators on key messages.
  bool PreTranslateMessage(MSG* msg) override;
  // Frames delete themselves after their window is gone; the main window
  // going posts WM_QUIT and leaves the application without one.
  void PostNcDestroy() override;

  HACCEL m_hAccelTable = nullptr;
  HMENU m_hMenuDefault = nullptr;
  // Space kept free around the pane (RecalcLayout's extra rectangle).
  RECT m_rectBorder{};
  bool m_bAutoDelete = true;

 protected:
  virtual bool OnCreateClient(CREATESTRUCT* cs, afxCreateContext* context);
  int OnCreate(CREATESTRUCT* cs);
  void OnSize(UINT kind, int cx, int cy);
  void OnSetFocus(HWND old);
  void OnDestroy();
  LRESULT OnSetMessageString(WPARAM wParam, LPARAM lParam);
  LRESULT OnMenuSelect(WPARAM wParam, LPARAM lParam);
  LRESULT OnExitMenuLoop(WPARAM, LPARAM);
  LRESULT OnInitMenuPopup(WPARAM wParam, LPARAM lParam);
  LRESULT OnIdleUpdate(WPARAM, LPARAM);
  bool OnBarCheck(UINT id);
  void OnUpdateControlBarMenu(afxCmdUI* ui);

  afxView* m_pViewActive = nullptr;
  afxCreateContext* m_pContext = nullptr;
  bool m_bInRecalcLayout = false;
  UINT m_nIDTracking = 0;
};

// ---- MDI ----------------------------------------------------------------------------
class afxMDIFrameWnd : public afxFrameWnd {
  AFX_DECLARE_DYNCREATE(afxMDIFrameWnd)
  AFX_DECLARE_MESSAGE_MAP()

 public:
  HWND m_hWndMDIClient = nullptr;

  // Makes the MDI client (id AFX_IDW_PANE_FIRST, first child id
  // AFX_IDM_FIRST_MDICHILD) listing its children in windowMenu; the frame's
  // scroll-bar styles go to the client.
  virtual bool CreateClient(CREATESTRUCT* cs, HMENU windowMenu);
  // The popup of a menu bar that holds the Window commands (or the list of
  // children), searched from the last; null when none does.
  static HMENU GetWindowMenuPopup(HMENU menuBar);

  HWND MDIGetActive(bool* maximized = nullptr) const;
  afxFrameWnd* GetActiveFrame() override;
  void MDIActivate(HWND child) const;
  void MDINext() const;
  void MDIMaximize(HWND child) const;
  void MDIRestore(HWND child) const;
  void MDITile(WPARAM flags = MDITILE_VERTICAL) const;
  void MDICascade(WPARAM flags = 0) const;
  void MDIIconArrange() const;
  // WM_MDISETMENU; answers the menu bar before.
  HMENU MDISetMenu(HMENU frameMenu, HMENU windowMenu) const;
  // Sets the frame's menu to alt (null: the default menu) with its Window popup.
  void OnUpdateFrameMenu(HMENU alt);

  bool OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;
  // Ctrl+F6 and Ctrl+F4 for the children, then the active child's
  // accelerators, then the frame's.
  bool PreTranslateMessage(MSG* msg) override;
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void RecalcLayout(bool notify = true) override;

 protected:
  bool OnCreateClient(CREATESTRUCT* cs, afxCreateContext* context) override;
  void OnSize(UINT kind, int cx, int cy);
  bool OnMDIWindowCmd(UINT id);
  void OnUpdateMDIWindowCmd(afxCmdUI* ui);
};

class afxMDIChildWnd : public afxFrameWnd {
  AFX_DECLARE_DYNCREATE(afxMDIChildWnd)
  AFX_DECLARE_MESSAGE_MAP()

 public:
  // Makes the child through the frame's MDI client (WM_MDICREATE); a
  // default rectangle takes the client's next cascade place.
  virtual bool Create(const char* className, const char* title,
                      DWORD style = WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, const RECT& rect = rectDefault,
                      afxMDIFrameWnd* parent = nullptr, afxCreateContext* context = nullptr);
  bool LoadFrame(UINT resourceId, DWORD style = WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, afxWnd* parent = nullptr,
                 afxCreateContext* context = nullptr) override;
  afxMDIFrameWnd* GetMDIFrame() const;
  void MDIActivate() const;
  void MDIDestroy() const;
  void MDIMaximize() const;
  void MDIRestore() const;
  void ActivateFrame(int cmdShow = -1) override;
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // The menu bar the frame shows while this child is active (null: the
  // frame's default menu), with its Window popup.
  HMENU m_hMenuShared = nullptr;

 protected:
  LRESULT OnMDIActivateMsg(WPARAM wParam, LPARAM lParam);
  void OnSize(UINT kind, int cx, int cy);
};

// ---- Views and documents ----------------------------------------------------------
class afxView : public afxWnd {
  AFX_DECLARE_DYNAMIC(afxView)
  AFX_DECLARE_MESSAGE_MAP()

 public:
  afxDocument* m_pDocument = nullptr;
  afxDocument* GetDocument() const { return m_pDocument; }

  virtual void OnDraw(HDC dc) { (void)dc; }
  virtual void OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }
  virtual void OnUpdate(afxView* sender, LPARAM hint, afxObject* hintObject);
  virtual void OnActivateView(bool activate, afxView* activated, afxView* deactivated);

  // The view, then its document.
  bool OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;
  bool PreCreateWindow(CREATESTRUCT& cs) override;
  // Views delete themselves after their window is gone.
  void PostNcDestroy() override;
  ~afxView() override;

 protected:
  void OnPaint();
  void OnDestroy();
  void OnSetFocus(HWND old);
  LRESULT OnMouseActivate(WPARAM, LPARAM);
};
