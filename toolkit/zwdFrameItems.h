// Composite items built from the pieces of an image set's table: a drop
// shadow along an item's right and bottom edges, a tiled focus frame, a
// panel (an outline at the top and left and a shadow at the right and
// bottom), a shadowed label; and the frame animation that plays a run of
// table entries on an image item. The pieces are anchored so that a
// composite follows the size of what it frames.
#pragma once

#include <cstdint>

#include "toolkit/zafResourceCache.h"
#include "toolkit/zwdBitmap.h"
#include "toolkit/zwdFill.h"
#include "toolkit/zwdLine.h"
#include "toolkit/zwdRect.h"
#include "toolkit/zwdText.h"

// Frames another item or a child window; transparent.
class zwdFollowerItem : public zwdDraw {
 public:
  zwdFollowerItem() = default;
  zwdDraw* GetFollowedItem() const { return m_item; }
  HWND GetFollowedWindow() const { return m_window; }
  // Places the item around what it follows again; false when it cannot.
  bool Refit();

 protected:
  // Places the item around R (the followed area in the parent's
  // coordinates); false leaves it where it was.
  virtual bool PlaceAround(const RECT& area) = 0;
  // The followed area in the parent's coordinates; false without one.
  bool FollowedArea(RECT* area) const;
  zwdDraw* m_item = nullptr;
  HWND m_window = nullptr;
};

class zwdDropShadow : public zwdFollowerItem {
 public:
  // Table keys of the pieces: bottom-left, bottom edge, bottom-right,
  // right edge, top-right.
  static constexpr std::uint16_t kFirstPiece = 5622;

  zwdDropShadow() = default;
  zwdDropShadow(zwdDraw* item, const zafResourceKey& key);
  // Each answers false, placing nothing, when a piece is missing.
  bool AttachToItem(zwdDraw* item, const zafResourceKey& key);
  bool AttachToWindow(HWND window, const zafResourceKey& key);
  // The pieces' sizes from the set's table; false when one is missing.
  static bool PieceSizes(const zafResourceKey& key, RECT (&cells)[5]);
  // The right edge's width and the bottom edge's height.
  int GetRightWidth() const { return zwdRect::Width(m_right.GetRect()); }
  int GetBottomHeight() const { return zwdRect::Height(m_bottom.GetRect()); }
  zwdDraw* GetPiece(int i);

 protected:
  bool PlaceAround(const RECT& area) override;

 private:
  zafResourceKey m_key;
  zwdBitmap m_bottomLeft;
  zwdTile m_bottom;
  zwdBitmap m_bottomRight;
  zwdTile m_right;
  zwdBitmap m_topRight;
};

class zwdFocusFrame : public zwdFollowerItem {
 public:
  static constexpr std::uint16_t kHorizontalTile = 5650;
  static constexpr std::uint16_t kVerticalTile = 5651;

  zwdFocusFrame(zwdDraw* item, const zafResourceKey& key);
  // Only where one of the tiles meets the clip.
  bool IntersectsClip(zwdDrawContext& context, const RECT& clip) override;
  zwdDraw* GetPiece(int i);

 protected:
  bool PlaceAround(const RECT& area) override;

 private:
  zafResourceKey m_key;
  zwdTile m_top, m_left, m_bottom, m_right;
};

// The followed window's area with a one-line outline at its top and left
// and a drop shadow at its right and bottom.
class zwdPanel : public zwdDraw {
 public:
  zwdPanel() = default;
  bool Setup(HWND window, const zafResourceKey& key);
  zwdLine& GetHorizontalLine() { return m_horizontal; }
  zwdLine& GetVerticalLine() { return m_vertical; }
  zwdDropShadow& GetShadow() { return m_shadow; }

 private:
  zwdLine m_horizontal;
  zwdLine m_vertical;
  zwdDropShadow m_shadow;
};

// A fill with one text item.
class zwdLabelBox : public zwdFill {
 public:
  zwdLabelBox();
  zwdText& GetText() { return m_text; }
  zwdTextStyle& GetStyle() { return m_style; }

 private:
  zwdTextStyle m_style;
  zwdText m_text;
};

class zwdShadowLabel : public zwdDraw {
 public:
  // How the text is centred in the box.
  enum Centring { kVertical = 0, kHorizontal = 1, kBoth = 2 };

  zwdShadowLabel() = default;
  // The box over the labelled item with the shadow around it; the text
  // takes the style's values (enabled, changed) and is centred by the mode.
  bool Setup(zwdDraw* labelled, const zafResourceKey& key, const std::string& text, const zwdTextStyle& style,
             COLORREF fill, int centring);
  zwdLabelBox& GetBox() { return m_box; }
  zwdDropShadow& GetShadow() { return m_shadow; }

 private:
  zwdLabelBox m_box;
  zwdDropShadow m_shadow;
};

// Plays the table entries of one kind on an image item, 50 ms a frame,
// then shows the item's previous image again.
class zwdFrameAnimation {
 public:
  static constexpr DWORD kFrameTime = 50;

  zwdFrameAnimation(HWND owner, const RECT& area, zwdBitmap* item, std::uint16_t kind);
  // Answers the number of frames shown (0 when the kind has none).
  int Run(bool backwards);
  int GetFrameCount() const { return m_count; }

 private:
  HWND m_owner;
  RECT m_area;
  zwdBitmap* m_item;
  zafResourceKey m_key;
  std::uint16_t m_kind;
  int m_count;
};
