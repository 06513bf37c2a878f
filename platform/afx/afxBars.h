// The framework's tool bar and status bar: control bars over the tool-bar
// and status-bar controls, updated at idle time through the command UI of
// their frame.
#pragma once

#include <string>
#include <vector>

#include "platform/afx/afxFrame.h"

class afxToolBar : public afxControlBar {
  AFX_DECLARE_DYNAMIC(afxToolBar)
  AFX_DECLARE_MESSAGE_MAP()

 public:
  afxToolBar();
  // The CBRS_ bits of style become the bar style, the rest the window's.
  virtual bool Create(afxWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_TOP, UINT id = AFX_IDW_TOOLBAR);
  // Images from bitmap id of the resource module, one per image width.
  bool LoadBitmap(UINT id);
  // Images from a bitmap (copied; the caller keeps its own).
  bool SetBitmap(HBITMAP bitmap);
  // One button per id, its image the next one; 0 makes a separator (8
  // pixels). Null ids make count empty buttons to fill with SetButtonInfo.
  bool SetButtons(const UINT* ids, int count);
  // Button and image sizes; a button is at least 7 x 6 pixels larger.
  void SetSizes(SIZE button, SIZE image);
  SIZE GetButtonSize() const { return m_sizeButton; }
  SIZE GetImageSize() const { return m_sizeImage; }
  int GetCount() const;
  UINT GetItemID(int index) const;
  int CommandToIndex(UINT id) const;
  // The button's rectangle in the bar's client coordinates.
  void GetItemRect(int index, RECT* rect) const;
  void GetButtonInfo(int index, UINT* id, UINT* style, int* image) const;
  void SetButtonInfo(int index, UINT id, UINT style, int image);
  UINT GetButtonStyle(int index) const;
  void SetButtonStyle(int index, UINT style);

  SIZE CalcFixedLayout(bool stretch, bool horz) override;
  // Each button's update handler runs with the frame as target; without
  // one a button is disabled when disableIfNoHandler is set.
  void OnUpdateCmdUI(afxFrameWnd* target, bool disableIfNoHandler) override;

 protected:
  SIZE m_sizeButton{23, 22};
  SIZE m_sizeImage{16, 15};
};

// Pane styles of the status bar.
inline constexpr UINT SBPS_NORMAL = 0x0000;
inline constexpr UINT SBPS_NOBORDERS = 0x0100;
inline constexpr UINT SBPS_POPOUT = 0x0200;
inline constexpr UINT SBPS_OWNERDRAW = 0x1000;
inline constexpr UINT SBPS_DISABLED = 0x04000000;
inline constexpr UINT SBPS_STRETCH = 0x08000000;

class afxStatusBar : public afxControlBar {
  AFX_DECLARE_DYNAMIC(afxStatusBar)
  AFX_DECLARE_MESSAGE_MAP()

 public:
  afxStatusBar();
  virtual bool Create(afxWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM,
                      UINT id = AFX_IDW_STATUS_BAR);
  // One pane per id; a pane's width is its id string's width (false when a
  // nonzero id has no string); id 0 panes get a quarter of the screen, and
  // the first of them stretches without borders. Null ids: count panes of id 0.
  bool SetIndicators(const UINT* ids, int count);
  int GetCount() const { return static_cast<int>(m_panes.size()); }
  int CommandToIndex(UINT id) const;
  UINT GetItemID(int index) const;
  void GetItemRect(int index, RECT* rect) const;
  void SetPaneInfo(int index, UINT id, UINT style, int width);
  void GetPaneInfo(int index, UINT* id, UINT* style, int* width) const;
  UINT GetPaneStyle(int index) const;
  void SetPaneStyle(int index, UINT style);
  bool SetPaneText(int index, const char* text, bool update = true);
  std::string GetPaneText(int index) const;
  // Spreads the panes over the bar's width (the stretching pane takes the rest).
  void UpdateAllPanes();

  SIZE CalcFixedLayout(bool stretch, bool horz) override;
  // Each pane's update handler runs (the bar's own map first, then the
  // frame's routing); panes are never disabled for lack of a handler.
  void OnUpdateCmdUI(afxFrameWnd* target, bool disableIfNoHandler) override;

 protected:
  struct Pane {
    UINT id = 0;
    UINT style = 0;
    int width = 0;
    std::string text;
  };
  std::vector<Pane> m_panes;
  void ShowPane(int index);
  void OnSize(UINT kind, int cx, int cy);
  LRESULT OnSetText(WPARAM, LPARAM lParam);
  LRESULT OnGetText(WPARAM wParam, LPARAM lParam);
  LRESULT OnGetTextLength(WPARAM, LPARAM);
};
