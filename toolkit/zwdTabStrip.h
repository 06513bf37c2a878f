// The light tab strip: a row of tabs labelled from the string table, each
// tied to a command that goes to a command target when the tab is chosen.
// It lays its tabs out in one scrolling row with arrow buttons, or (window
// style 0x200) in several rows that rotate so that the chosen tab's row
// lies next to the content; the tabs stand above the content, or below it
// with the flag kTabsBelow. Also the memory DC that the strip's neighbours
// paint through without flicker.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/status.h"
#include "platform/afx/afxCmdTarget.h"
#include "platform/afx/afxDC.h"
#include "platform/afx/afxGdi.h"
#include "platform/afx/afxWnd.h"
#include "toolkit/zwdShared.h"

// One tab of the strip.
struct zwdTabStripItem {
  std::string label;
  RECT rect{};          // strip client coordinates; empty when not shown
  RECT previousRect{};  // before the last multi-row layout
  std::int16_t naturalWidth = -1;  // the label's width + 20 once measured
  std::uint16_t command = 0;
};

class zwdTabStrip : public afxWnd {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  static constexpr std::uint16_t kTabsBelow = 2;
  static constexpr DWORD kMultiRow = 0x200;
  static constexpr UINT_PTR kArrowTimer = 15;
  static constexpr UINT kArrowRepeat = 500;
  // The message the parent hears when the user starts switching tabs.
  static constexpr UINT kSwitchingNotice = 2029;
  // Arrow states and hit codes.
  static constexpr int kNoArrow = -7, kLeftArrow = -5, kRightArrow = -6;
  static constexpr std::uint8_t kPressedNone = 249, kPressedRight = 250, kPressedLeft = 251;
  // Layout constants.
  static constexpr int kGapX = 2, kGapY = 2, kPadX = 10, kPadY = 3;

  zwdTabStrip() = default;
  ~zwdTabStrip() override;

  // Registers the strip's class (redrawn whole when sized, arrow cursor,
  // button-face background) and makes the window. The arrows picture is
  // bitmap 8003 of the module that holds it.
  bool Create(DWORD style, const RECT& rect, afxWnd* parent, afxCmdTarget* target, UINT id, std::uint16_t flags);
  // Appends a tab with the label string id; laid out at once when the
  // window exists.
  ZBS_NODISCARD zbsStatus AddTab(std::uint16_t labelId, std::uint16_t command);
  virtual void RemoveTab(int index);
  // Makes the tab current and offers its command to the target; false for
  // an index outside the tabs.
  bool SelectTab(int index);
  virtual void DrawTabArrows(afxDC* dc);
  // Unless the first tab is shown and the last one at full width.
  virtual bool NeedsTabArrows() const;

  int GetTabCount() const { return static_cast<int>(m_tabs.size()); }
  const zwdTabStripItem& GetTab(int i) const { return *m_tabs[i]; }
  int GetCurrentTab() const { return m_current; }
  int GetFirstVisibleTab() const { return m_first; }
  int GetStripHeight() const { return m_stripHeight; }
  const RECT& GetArrowsRect() const { return m_arrows; }
  // -5 and -6 over the arrows' halves, else a tab's index or -1.
  int HitTestTab(POINT point) const;
  // The arrows cell DrawTabArrows shows.
  int GetArrowCell() const;

 protected:
  void OnKeyDown(UINT key, UINT repeat, UINT flags);
  void OnSetFocus(HWND old);
  void OnKillFocus(HWND next);
  void OnLButtonDown(UINT flags, POINT point);
  void OnLButtonUp(UINT flags, POINT point);
  void OnLButtonDblClk(UINT flags, POINT point);
  void OnTimer(UINT_PTR id);
  void OnSize(UINT kind, int cx, int cy);
  BOOL OnEraseBkgnd(HDC dc);
  void OnPaint();
  LRESULT OnGetDlgCodeMessage(WPARAM, LPARAM);

 private:
  void Layout(int first);
  void LayoutSingleRow(int first);
  void LayoutMultiRow(int current);
  void EnsureTabVisible(int index);
  void ScrollTabs(bool right);
  void ReleaseArrow();
  void DrawTab(afxDC* dc, int index, HFONT font, bool current, int kind);
  void DrawTabFocus(afxDC* dc);
  bool IsShown(int index) const;
  bool IsFullyShown(int index) const;
  int Measure(const std::string& text, HFONT font, int* height = nullptr);
  int ArrowCellWidth() const;
  void InvalidateTab(int index);

  std::vector<std::unique_ptr<zwdTabStripItem>> m_tabs;
  int m_current = 0;
  int m_first = 0;
  int m_stripHeight = 0;
  std::unique_ptr<afxFont> m_bold;
  std::unique_ptr<afxFont> m_light;
  RECT m_arrows{};
  int m_arrowState = kNoArrow;
  bool m_arrowPressed = false;
  std::uint8_t m_pressed = kPressedNone;
  HWND m_focusBefore = nullptr;
  afxCmdTarget* m_target = nullptr;
  std::uint16_t m_flags = 0;
  bool m_sizing = false;
  // The shared brushes stay while a strip lives.
  zwdSharedResources m_shared;
};

// A compatible DC with its own bitmap of a size; the previous bitmap is
// selected back before the bitmap goes.
class zwdMemoryDC : public afxDC {
 public:
  // Creates when the status is 0 on entry; the creation's status is stored.
  zwdMemoryDC(zbsStatus* status, afxDC* reference, int width, int height);
  ~zwdMemoryDC() override;
  // 149 without a compatible DC, 3 without a bitmap, 10250 when it cannot
  // be selected.
  ZBS_NODISCARD zbsStatus Create(afxDC* reference, int width, int height);
  virtual int GetWidth() const;
  virtual int GetHeight() const;
  // SRCCOPY: BitBlt for equal sizes, else StretchBlt.
  virtual bool BlitFrom(afxDC* source, const RECT& sourceRect, const RECT& destRect);
  virtual bool BlitTo(afxDC* target, const RECT& destRect, const RECT& sourceRect);

 private:
  std::unique_ptr<afxBitmap> m_bitmap;
  HGDIOBJ m_previous = nullptr;
};
