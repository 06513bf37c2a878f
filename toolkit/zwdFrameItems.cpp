/*
 * Lays out composite items around another item or a child window, and plays table entries as an
 * animation. A follower keeps an item or a window; Refit turns its area into parent coordinates
 * and hands it to PlaceAround, which looks up the piece sizes by resource key, adopts the member
 * pieces and sets their rectangles and anchors. The panel and the label size themselves before
 * they attach their own shadow, because the shadow's coordinates are worked out through its
 * parent. The animation stands apart: it borrows an image item and puts its state back at the end.
 */
#include "toolkit/zwdFrameItems.h"

#include "platform/wincore/wincore.h"

using namespace zwdRect;

namespace {

// The parent check lets each Refit come through here again with pieces that are already children.
void Adopt(zwdDraw* parent, zwdDraw* child) {
  if (child->GetParent() != parent) (void)parent->AddChild(child, false);  // AddChild refuses only a null item
}

// A child window's rectangle in its parent's client coordinates.
bool WindowArea(HWND window, RECT* area) {
  // On false the output is left unset, so callers must test the result before reading it. A window
  // without a parent keeps screen coordinates.
  if (!window || !IsWindow(window)) return false;
  RECT r{};
  GetWindowRect(window, &r);
  POINT a{r.left, r.top}, b{r.right, r.bottom};
  if (HWND parent = ::GetParent(window)) {
    ScreenToClient(parent, &a);
    ScreenToClient(parent, &b);
  }
  *area = RECT{a.x, a.y, b.x, b.y};
  return true;
}

}  // namespace

// ---- Followers ------------------------------------------------------------------------------------

bool zwdFollowerItem::FollowedArea(RECT* area) const {
  RECT root;
  // An item takes precedence over a window. A window's rectangle is taken as root coordinates,
  // which holds when the tree's root shares its origin with the client area of the window's
  // parent.
  if (m_item) {
    root = m_item->ToRootCoords(m_item->GetRect());
  } else if (!WindowArea(m_window, &root)) {
    return false;
  }
  *area = FromRootCoords(root);
  return true;
}

bool zwdFollowerItem::Refit() {
  RECT area;
  return FollowedArea(&area) && PlaceAround(area);
}

// ---- Drop shadow ----------------------------------------------------------------------------------

zwdDropShadow::zwdDropShadow(zwdDraw* item, const zafResourceKey& key) { (void)AttachToItem(item, key); }

// Target and key are stored before the fit is tried, so after a false result a later Refit tries
// again with them. Clearing the window leaves one source for the area.
bool zwdDropShadow::AttachToItem(zwdDraw* item, const zafResourceKey& key) {
  m_item = item;
  m_window = nullptr;
  m_key = key;
  return Refit();
}

bool zwdDropShadow::AttachToWindow(HWND window, const zafResourceKey& key) {
  m_item = nullptr;
  m_window = window;
  m_key = key;
  return Refit();
}

// The order must match the table keys counted up from kFirstPiece and the cells of PieceSizes:
// index 1 is the bottom edge, index 3 the right edge.
zwdDraw* zwdDropShadow::GetPiece(int i) {
  zwdDraw* pieces[5] = {&m_bottomLeft, &m_bottom, &m_bottomRight, &m_right, &m_topRight};
  return i >= 0 && i < 5 ? pieces[i] : nullptr;
}

bool zwdDropShadow::PieceSizes(const zafResourceKey& key, RECT (&cells)[5]) {
  for (int i = 0; i < 5; ++i)
    if (!key.FindTableEntry(static_cast<std::uint16_t>(kFirstPiece + i), &cells[i])) return false;
  return true;
}

bool zwdDropShadow::PlaceAround(const RECT& area) {
  RECT cells[5];
  // Checked before any piece is touched, so a missing table entry leaves the old layout whole.
  if (!PieceSizes(m_key, cells)) return false;
  int w[5], h[5];
  for (int i = 0; i < 5; ++i) {
    w[i] = Width(cells[i]);
    h[i] = Height(cells[i]);
    auto* piece = static_cast<zwdBitmap*>(GetPiece(i));
    Adopt(this, piece);
    piece->SetBitmap(m_key);
    piece->SetSubImage(kFirstPiece + i);
  }
  LONG W = Width(area), H = Height(area);
  // With 4 by 4 pieces, an area of 100 by 40 at (10, 20) gives {10, 20, 114, 64}. Inside it the
  // bottom edge is {4, 40, 100, 44} and the right edge {100, 4, 104, 40}, with the corner pieces
  // filling the gaps.
  SetRect(RECT{area.left, area.top, area.right + w[3], area.bottom + h[1]});
  m_bottomLeft.SetRect(RECT{0, H, w[0], H + h[0]});
  m_bottom.SetRect(RECT{w[0], H, W, H + h[1]});
  m_bottomRight.SetRect(RECT{W, H, W + w[2], H + h[2]});
  m_right.SetRect(RECT{W, h[4], W + w[3], H});
  m_topRight.SetRect(RECT{W, 0, W + w[4], h[4]});
  for (zwdDraw* bottom : {static_cast<zwdDraw*>(&m_bottomLeft), static_cast<zwdDraw*>(&m_bottom),
                          static_cast<zwdDraw*>(&m_bottomRight)})
    bottom->SetVertAnchor(0, 2);
  m_bottom.SetHorzAnchor(w[2], 1);
  m_right.SetVertAnchor(h[2], 1);
  for (zwdDraw* right : {static_cast<zwdDraw*>(&m_bottomRight), static_cast<zwdDraw*>(&m_right),
                         static_cast<zwdDraw*>(&m_topRight)})
    right->SetHorzAnchor(0, 2);
  return true;
}

// ---- Focus frame ----------------------------------------------------------------------------------

zwdFocusFrame::zwdFocusFrame(zwdDraw* item, const zafResourceKey& key) : m_key(key) {
  // The target is a base class member, so it is set here rather than in the initializer list, and
  // must be set before Refit reads it.
  m_item = item;
  (void)Refit();
}

zwdDraw* zwdFocusFrame::GetPiece(int i) {
  zwdDraw* pieces[4] = {&m_top, &m_left, &m_bottom, &m_right};
  return i >= 0 && i < 4 ? pieces[i] : nullptr;
}

bool zwdFocusFrame::PlaceAround(const RECT& area) {
  RECT horizontal, vertical;
  if (!m_key.FindTableEntry(kHorizontalTile, &horizontal) || !m_key.FindTableEntry(kVerticalTile, &vertical))
    return false;
  LONG v = Width(vertical), h = Height(horizontal);
  LONG W = Width(area), H = Height(area);
  const std::uint16_t codes[4] = {kHorizontalTile, kVerticalTile, kHorizontalTile, kVerticalTile};
  for (int i = 0; i < 4; ++i) {
    auto* piece = static_cast<zwdTile*>(GetPiece(i));
    Adopt(this, piece);
    piece->SetBitmap(m_key);
    piece->SetSubImage(codes[i]);
  }
  // The top and left strips lie over the area's own edge, the bottom and right ones start just
  // past it. With tiles 2 thick, 100 by 40 becomes 102 by 42 and the right strip is {100, 0, 102,
  // 42}.
  SetRect(RECT{area.left, area.top, area.left + W + v, area.top + H + h});
  m_top.SetRect(RECT{v, 0, v + W, h});
  m_bottom.SetRect(RECT{v, H, v + W, H + h});
  m_left.SetRect(RECT{0, 0, v, H + h});
  m_right.SetRect(RECT{W, 0, W + v, H + h});
  m_top.SetHorzAnchor(0, 1);
  m_bottom.SetVertAnchor(0, 2);
  m_bottom.SetHorzAnchor(0, 1);
  m_left.SetVertAnchor(0, 1);
  m_right.SetVertAnchor(0, 1);
  m_right.SetHorzAnchor(0, 2);
  return true;
}

// A clip wholly inside the frame meets no strip and answers false. Strips not yet adopted, as
// after a failed fit, are passed over.
bool zwdFocusFrame::IntersectsClip(zwdDrawContext& context, const RECT& clip) {
  for (int i = 0; i < 4; ++i) {
    zwdDraw* piece = GetPiece(i);
    if (piece->GetParent() == this && piece->IntersectsClip(context, clip)) return true;
  }
  return false;
}

// ---- Panel ----------------------------------------------------------------------------------------

bool zwdPanel::Setup(HWND window, const zafResourceKey& key) {
  RECT cells[5];
  RECT area;
  if (!zwdDropShadow::PieceSizes(key, cells) || !WindowArea(window, &area)) return false;
  area = FromRootCoords(area);
  LONG rightWidth = Width(cells[3]), bottomHeight = Height(cells[1]);
  LONG top = m_horizontal.GetThickness(), left = m_vertical.GetThickness();
  SetRect(RECT{area.left - left, area.top - top, area.right + rightWidth, area.bottom + bottomHeight});
  Adopt(this, &m_horizontal);
  Adopt(this, &m_vertical);
  Adopt(this, &m_shadow);
  if (!m_shadow.AttachToWindow(window, key)) return false;
  LONG w = Width(m_rect), h = Height(m_rect);
  m_horizontal.Set(POINT{0, 0}, false, w - rightWidth);
  m_vertical.Set(POINT{0, 0}, true, h - bottomHeight);
  m_horizontal.SetHorzAnchor(rightWidth, 1);
  m_vertical.SetVertAnchor(bottomHeight, 1);
  m_shadow.SetHorzAnchor(0, 1);
  m_shadow.SetVertAnchor(0, 1);
  return true;
}

// ---- Shadowed label -------------------------------------------------------------------------------

// AddChild refuses only a null item
zwdLabelBox::zwdLabelBox() : m_text(RECT{0, 0, 0, 0}, &m_style) { (void)AddChild(&m_text, false); }

// False can also mean that just the shadow failed; the box and its text are laid out all the same.
bool zwdShadowLabel::Setup(zwdDraw* labelled, const zafResourceKey& key, const std::string& text,
                           const zwdTextStyle& style, COLORREF fill, int centring) {
  if (!labelled) return false;
  RECT area = FromRootCoords(labelled->ToRootCoords(labelled->GetRect()));
  LONG W = Width(area), H = Height(area);
  SetRect(area);
  Adopt(this, &m_box);
  Adopt(this, &m_shadow);
  m_box.SetRect(RECT{0, 0, W, H});
  m_box.SetColor(fill);
  bool shadowed = m_shadow.AttachToItem(&m_box, key);
  if (shadowed) SetRect(RECT{area.left, area.top, area.right + m_shadow.GetRightWidth(), area.bottom + m_shadow.GetBottomHeight()});

  zwdTextStyle& textStyle = m_box.GetStyle();
  textStyle.CopyFrom(style);
  textStyle.SetText(text);
  textStyle.Enable(true);
  textStyle.MarkChanged();
  SIZE size{W, H};
  // A failed measurement may have altered the size, so the full box is put back and the text
  // starts at its corner.
  if (!textStyle.Measure(&size)) size = SIZE{W, H};
  LONG x = 0, y = 0;
  // A box 20 high with text 14 high gives y = 3. Text that is larger than the box, or at most one
  // pixel smaller, stays at 0.
  if ((centring == kVertical || centring == kBoth) && H - size.cy > 1) y = (H - size.cy) / 2;
  if ((centring == kHorizontal || centring == kBoth) && W - size.cx > 1) x = (W - size.cx) / 2;
  m_box.GetText().SetRect(RECT{x, y, x + size.cx, y + size.cy});
  return shadowed;
}

// ---- Frame animation ------------------------------------------------------------------------------

zwdFrameAnimation::zwdFrameAnimation(HWND owner, const RECT& area, zwdBitmap* item, std::uint16_t kind)
    : m_owner(owner), m_area(area), m_item(item), m_key(item ? item->GetBitmapKey() : zafResourceKey()),
      m_kind(kind), m_count(item ? m_key.CountTableEntries(kind) : 0) {}

void zwdFrameAnimation::Show() {
  // Through the tree when it has painted into a window, else the owner
  // paints the area at once.
  if (m_item->GetRoot()->GetHost())
    m_item->RedrawRect(m_area);
  else if (m_owner && IsWindow(m_owner))
    RedrawWindow(m_owner, &m_area, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

// Does not return until the last frame has had its time, so 8 frames hold the caller for about 400
// ms.
int zwdFrameAnimation::Run(bool backwards) {
  if (m_count <= 0 || !m_item) return 0;
  std::uint32_t savedKind = m_item->GetSubImage();
  RECT savedRect = m_item->GetSourceRectField();
  m_item->SetSubImage(0);
  int shown = 0;
  // Entries count from 1: three frames run 1, 2, 3, or 3, 2, 1 backwards. A failed lookup ends the
  // run early but still reaches the restore below.
  for (int n = backwards ? m_count : 1; n >= 1 && n <= m_count; n += backwards ? -1 : 1) {
    DWORD start = GetTickCount();
    RECT frame;
    if (!m_key.FindTableEntry(m_kind, &frame, n)) break;
    m_item->SetSourceRect(frame);
    Show();
    ++shown;
    // Waits out the frame's time without spinning; the program clock moves.
    DWORD spent = GetTickCount() - start;
    // A frame that took 18 ms to paint waits 32 more; one that took 50 or longer goes straight on.
    // The test also keeps the unsigned subtraction from wrapping.
    if (spent < kFrameTime) wcSleep(kFrameTime - spent);
  }
  m_item->SetSourceRect(savedRect);
  m_item->SetSubImage(savedKind);
  Show();
  return shown;
}
