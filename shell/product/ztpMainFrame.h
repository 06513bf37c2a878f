// The product's main frame: the interview and forms layouts with the
// textured border bars around the forms, tiling and close-all that leave
// the interview window in place, and the status bar with its draw list and
// its panes (the field being edited, "Computing", the screens' pane).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "shell/app/ztfMainFrame.h"
#include "toolkit/zafResourceCache.h"
#include "toolkit/zwdBitmap.h"
#include "toolkit/zwdDockingBar.h"
#include "toolkit/zwdFill.h"
#include "toolkit/zwdStatus.h"
#include "toolkit/zwdText.h"
#include "toolkit/zwdTextStyle.h"

// Private messages of the layouts.
inline constexpr UINT ZWM_INTERVIEWLAYOUT = 2326;
inline constexpr UINT ZWM_FORMSLAYOUT = 2327;

// Resource ids of the main frame.
inline constexpr UINT kZtpMainMenuId = 30000;
inline constexpr UINT kZtpToolBarListId = 30000;
inline constexpr UINT kZtpToolBarBitmapId = 30001;
inline constexpr std::uint16_t kZtpMainAcceleratorsId = 30001;
inline constexpr DWORD kZtpMainFrameStyle = 0x00CF0100;
// The sub-image of the screens' first image that tiles the bars.
inline constexpr std::uint32_t kZtpBarTileImage = 5627;
inline constexpr UINT kZtpStatusBarId = 59393;

// What the main frame shows of the interview screens' resource set: the
// key of its first image, whose sub-image 5627 tiles the border bars and
// the status bar, and the width of the normal-state image (kind 5611) of
// its image table, which sizes the third status pane (0: there is none).
// Start-up sets it once the set exists; until then the bars show the
// button face and the third pane has no target.
struct ztpScreenLook {
  zafResourceKey firstImage;
  int normalImageWidth = 0;
};
void ztpSetScreenLook(const ztpScreenLook& look);
const ztpScreenLook& ztpGetScreenLook();

// A tile of the screens' bar texture anchored at the main window's corner,
// over the button face when there is no texture.
class ztpBarTile {
 public:
  // Adds the fill and the tile under the root.
  void Make(zwdDraw& root);
  // The tile takes the rectangle; its origin follows the main window's
  // corner seen from the window.
  void Place(HWND window, const RECT& rect);
  zwdTile* GetTile() const { return m_tile; }

 private:
  zwdFill* m_fill = nullptr;
  zwdTile* m_tile = nullptr;
};

// A textured band along one edge of the forms layout.
class ztpBorderBar : public zwdControlBar {
 public:
  int CreateDrawItems() override;
  ztpBarTile& GetTile() { return m_tile; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  ztpBarTile m_tile;
};

// The main window's status bar: panes 0 and 1 are drawn as two bold texts
// over the bar texture.
class ztpStatusBar : public zwdStatusBar {
 public:
  ztpStatusBar();
  ~ztpStatusBar() override;
  // Lays the draw list out over the client area.
  void LayOut();
  zwdText* GetPaneItem(int pane) const { return pane == 0 ? m_text0 : m_text1; }
  zwdTile* GetTile() const { return m_tile.GetTile(); }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void MakeItems();

  zwdDraw m_root;
  ztpBarTile m_tile;
  zwdTextStyle m_style0;
  zwdTextStyle m_style1;
  zwdText* m_text0 = nullptr;
  zwdText* m_text1 = nullptr;
};

// The pane of the field being edited: its text names the field's kind, and
// it is empty without a current field.
class ztfFieldStatusPane : public zwdStatusPaneTarget {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  static constexpr UINT kPaneId = 10503;
  static constexpr UINT kRefreshCommand = 10027;
  ztfFieldStatusPane(afxStatusBar* bar, int index, std::uint16_t sizingId, int width, UINT style)
      : zwdStatusPaneTarget(bar, index, kPaneId, sizingId, width, style) {}

  // The string id of the current field's kind; 10568 without one.
  std::uint16_t GetLabelId() const;
  bool IsEmpty() const { return m_empty; }

 protected:
  void OnPane() {}
  void OnRefresh() { m_refresh = true; }
  void OnUpdatePane(afxCmdUI* ui);

  bool m_empty = true;
  const void* m_formSet = nullptr;
  const void* m_form = nullptr;
  std::uint16_t m_field = 0;
  std::uint16_t m_row = 0;
  bool m_refresh = false;
};

// The "Computing" pane: the busy text while calculations are pending, else
// the refund monitor's text of the active return ("Refund $1,234").
class ztpComputingPane : public zwdStatusPaneTarget {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  static constexpr UINT kPaneId = 10501;
  static constexpr std::uint16_t kBusyTextId = 10573;
  ztpComputingPane(afxStatusBar* bar, int index, std::uint16_t sizingId, int width, UINT style);
  const std::string& GetShown() const { return m_shown; }

 protected:
  void OnPane() {}
  void OnUpdatePane(afxCmdUI* ui);

  std::string m_busy;
  std::string m_shown;
};

class ztpMainFrame : public ztfMainFrame {
  AFX_DECLARE_DYNAMIC(ztpMainFrame)
  AFX_DECLARE_MESSAGE_MAP()

 public:
  ztpMainFrame();
  ~ztpMainFrame() override;

  // 0 interview layout, 1 forms layout, 2 neither yet.
  int GetLayoutMode() const { return m_layout; }
  void SetInterviewChild(HWND child) { m_interviewChild = child; }
  HWND GetInterviewChild() const { return m_interviewChild; }
  const std::vector<ztpBorderBar*>& GetBorderBars() const { return m_bars; }
  std::uint16_t GetToolBarMemory() const { return m_toolBarMemory; }
  std::uint16_t GetStatusBarMemory() const { return m_statusBarMemory; }
  ztpStatusBar& GetStatusBar() { return m_statusBar; }

  // Makes the status bar with its three panes and joins it to the chain.
  ZBS_NODISCARD zbsStatus CreateStatusBar();
  // The third pane, sized by the screens' normal-state image; nothing
  // without one.
  void AddScreenPane(int imageWidth);

 protected:
  LRESULT OnInterviewLayout(WPARAM wParam, LPARAM lParam);
  LRESULT OnFormsLayout(WPARAM wParam, LPARAM lParam);
  LRESULT OnPaletteChanged(WPARAM wParam, LPARAM lParam);
  void OnDestroy();
  bool OnTile(UINT id);
  void OnArrange();
  void OnUpdateWindowCmd(afxCmdUI* ui);
  void OnCloseAllProduct();
  void OnUpdateCloseAllProduct(afxCmdUI* ui);
  void OnUpdateStatusBarToggle(afxCmdUI* ui);

  void DestroyBorderBars();
  void TileAroundInterview();
  int CountChildren() const;

  int m_layout = 2;
  HWND m_interviewChild = nullptr;
  std::vector<ztpBorderBar*> m_bars;
  std::uint16_t m_toolBarMemory = 0;
  std::uint16_t m_statusBarMemory = 0;
  ztpStatusBar m_statusBar;
};
