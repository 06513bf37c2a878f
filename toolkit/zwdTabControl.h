// A strip of tabs drawn entirely from bitmap pieces: the frame image set
// gives the two ends, the body of each tab and the separators between
// them, each in a current and a not-current look; text and image
// decorations add a caption and an icon per tab. The strip runs
// horizontally or vertically, hit-tests on the opaque pixels of its pieces,
// tracks the pointer for hot images and reports the selected tab to its
// parent as a command with the tab's id.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/status.h"
#include "toolkit/zafResourceCache.h"
#include "toolkit/zwdBitmap.h"
#include "toolkit/zwdControl.h"
#include "toolkit/zwdTextStyle.h"

// Keys of the frame image set and of image decorations.
namespace zwdTabKind {
inline constexpr std::uint16_t kCaptionInset = 5609;
inline constexpr std::uint16_t kBodyCurrent = 5628;
inline constexpr std::uint16_t kBody = 5629;
inline constexpr std::uint16_t kFirstEndCurrent = 5630;
inline constexpr std::uint16_t kFirstEnd = 5631;
inline constexpr std::uint16_t kLastEndCurrent = 5632;
inline constexpr std::uint16_t kLastEnd = 5633;
inline constexpr std::uint16_t kSeparatorBeforeCurrent = 5634;  // the tab before it is current
inline constexpr std::uint16_t kSeparatorAfterCurrent = 5635;   // the tab after it is current
inline constexpr std::uint16_t kSeparator = 5636;
inline constexpr std::uint16_t kImageHot = 5637;
inline constexpr std::uint16_t kPlaceCurrent = 5638;
inline constexpr std::uint16_t kPlace = 5639;
inline constexpr std::uint16_t kPlaceHot = 5640;
}  // namespace zwdTabKind

struct zwdTabItem {
  virtual ~zwdTabItem() = default;
  std::uint32_t id = 0;
  std::string text;
  std::uint32_t tipText = 0;
  std::uint32_t tipOption = 0;
  std::uint32_t imageNumber = 0;  // 0: the tab's position + 1
  std::uint32_t enabled = 1;
  bool hot = false;
};

class zwdTabControl : public zwdControl {
 public:
  zwdTabControl() = default;
  ~zwdTabControl() override;

  // Lays the strip out and registers a flyover tip for every tab with a
  // tip text (its id, text, option and rectangle) with the flyover owner.
  int CreateDrawItems() override;
  // A copy of the tab goes to the end; the first tab added is current.
  ZBS_NODISCARD virtual zbsStatus AddTab(const zwdTabItem& tab);
  ZBS_NODISCARD virtual zbsStatus AddTextDecoration(const zwdTextStyle& style);
  ZBS_NODISCARD virtual zbsStatus AddImageDecoration(const zafResourceKey& images);
  virtual void Layout();
  virtual void BuildFrame();
  // The image kind of the tab's body piece: current or not.
  virtual std::uint16_t GetBodyKind(int index) const;
  virtual void RedrawTab(int index);
  virtual bool HasHotDecorations();
  // The n-th image of the set for a tab (current, hot or other).
  virtual bool GetDecorationImage(RECT* rect, const zafResourceKey& images, int n, bool current, bool hot);
  virtual void GetPreferredSize(int* width, int* height);

  void SetFrameImages(const zafResourceKey& images) { m_frame = images; }
  void SetOrientation(int orientation) { m_orientation = orientation; }
  void SelectTab(std::uint32_t id);
  // No tab is current: every tab shows as not chosen until one is selected.
  void SelectNoTab();
  std::uint32_t GetCurrentTabId() const;
  // zwd::kBadImage when no tab has the id.
  ZBS_NODISCARD zbsStatus RemoveTab(std::uint32_t id);
  // Moves the tab to the place (past the end: the last); the current,
  // pressed and hot tabs stay the same tabs. zwd::kBadImage when no tab has
  // the id.
  ZBS_NODISCARD zbsStatus MoveTab(std::uint32_t id, std::size_t place);
  // The id of the tab at the place; 0xFFFF past the end.
  std::uint32_t GetTabId(std::size_t place) const { return place < m_tabs.size() ? m_tabs[place]->id : 0xFFFF; }
  void SizeToTabs();

  // The tab under a client point, -1 for none.
  int HitTest(POINT point);
  RECT GetTabRect(int index) const;
  std::size_t GetPieceCount() const { return m_pieces.size(); }
  zwdBitmap* GetPiece(std::size_t i) const { return m_pieces[i]; }
  int GetHotTab() const { return m_hot; }
  std::size_t GetTabCount() const { return m_tabs.size(); }
  zwdDraw* GetDecorationItem(std::size_t part, std::size_t tab) const;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  struct Decoration {
    int kind = 0;  // 0 text, 1 image
    std::vector<zwdDraw*> items;
    std::vector<std::unique_ptr<zwdTextStyle>> styles;  // one per text item
    zwdTextStyle style;
    zafResourceKey images;
  };
  void LayoutTextDecoration(Decoration& part);
  void LayoutImageDecoration(Decoration& part);
  bool AddDecorationItem(Decoration& part);
  void RegisterTips();
  int IndexOf(std::uint32_t id) const;
  bool IsCurrent(int index) const { return index >= 0 && m_current == index; }
  void ForgetHot(bool redraw);
  void OnMouseMove(POINT point);
  void OnLButtonDown(POINT point);
  void OnLButtonUp(POINT point);

  HWND m_parentWnd = nullptr;
  zafResourceKey m_frame;
  std::vector<zwdBitmap*> m_pieces;
  std::vector<std::unique_ptr<zwdTabItem>> m_tabs;
  std::vector<std::unique_ptr<Decoration>> m_decorations;
  int m_current = -1;
  int m_hotDecorations = -1;
  int m_pressed = -1;
  int m_hot = -1;
  HWND m_savedFocus = nullptr;
  int m_orientation = 0;
};
