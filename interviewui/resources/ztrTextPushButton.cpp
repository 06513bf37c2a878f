/*
 * Draws and measures a button made of a state bitmap with its caption to the right, and picks the
 * faces of marked tabs. The bitmap, the caption and the focus frame are children of m_root; the
 * caption and the frame are found again by key, where 0 means there is none. Measuring and placing
 * share m_style, so a wrap decided by ComputeSize also governs LayoutCaption. All sizes start from
 * the normal image, and without one the size queries return 0.
 */
#include "interviewui/resources/ztrTextPushButton.h"

#include <algorithm>
#include <string>

#include "foundation/alloc.h"
#include "toolkit/zwdFrameItems.h"

ztrTextPushButton::ztrTextPushButton(const zafResourceKey& images) : zwdBitmapPushButton(images) {
  m_style.Enable(true);  // the caption shows in its own colour
  m_style.ClearChanged();
}

// Other states are laid out by the normal image's size too, which keeps the caption from shifting
// when the picture changes.
bool ztrTextPushButton::NormalSize(SIZE* size) const {
  RECT normal;
  if (!m_images.FindTableEntry(zwdImageKind::kNormal, &normal)) return false;
  size->cx = normal.right - normal.left;
  size->cy = normal.bottom - normal.top;
  return true;
}

std::uint32_t ztrTextPushButton::GetImageKind(const DRAWITEMSTRUCT* item) {
  std::uint32_t kind = zwdBitmapPushButton::GetImageKind(item);
  // Asking for the image kind also adds or removes the focus frame; a null item counts as
  // unfocused.
  ShowFocusFrame(item && (item->itemState & ODS_FOCUS));
  return kind;
}

int ztrTextPushButton::LoadImages() {
  zwdDrawChildList all;
  // The children are gathered first because removing them while counting through the list would
  // shift the indices.
  for (std::size_t i = 0; i < m_root.GetChildCount(); ++i) all.push_back(m_root.GetChild(i));
  m_root.RemoveChildren(all);
  // Both keys named children that are now gone; left set, the focus key would keep ShowFocusFrame
  // from adding a new frame.
  m_captionKey = m_focusFrameKey = 0;
  if (zwdBitmapButton::LoadImages() != 0) return -1;
  ShowImage(zwdImageKind::kNormal);
  if (m_textFlag && !MakeCaption()) return -1;
  LayoutCaption(zwdImageKind::kNormal);
  return 0;
}

bool ztrTextPushButton::HitTest(POINT point) { return zwdButton::HitTest(point); }

bool ztrTextPushButton::TracksHover() { return m_hotCursor || zwdBitmapPushButton::TracksHover(); }

void ztrTextPushButton::SetHotCursor(bool on) {
  if (!m_hotCursor) return;
  // The underline changes and the caption is redrawn when the hot state flips, while the base is
  // called each time to set the cursor.
  if (m_hot != on) {
    m_hot = on;
    zwdLogFont font = m_style.GetFont();
    font.lfUnderline = on ? 1 : 0;
    m_style.SetFont(font);
    if (zwdDraw* caption = GetCaptionItem()) {
      caption->MarkDirty(true);
      m_root.RedrawRect(caption->GetRect());
    }
  }
  zwdBitmapPushButton::SetHotCursor(on);
}

void ztrTextPushButton::LayoutCaption(std::uint32_t kind) {
  SIZE image;
  zwdBitmap* item = GetBitmapItem();
  if (!item || !NormalSize(&image)) return;
  item->SetRect(RECT{0, 0, image.cx, image.cy});
  zwdDraw* caption = GetCaptionItem();
  if (!caption) return;
  RECT box{};
  ::GetClientRect(m_hWnd, &box);
  box.left = image.cx + kGap;
  int textHeight = 0;
  // ComputeSize sets this flag when the caption is too wide, so it has to run before the layout
  // for the wrap to be seen here.
  if (m_style.GetFormat() & DT_WORDBREAK) {
    int width = std::max<int>(1, box.right - box.left);
    textHeight = m_style.MeasureWrapped(&width);
  } else {
    SIZE size{};
    if (m_style.Measure(&size)) textHeight = size.cy;
  }
  // Only the top edge moves: an image 20 high beside text 14 high puts the caption 3 down.
  if (image.cy > textHeight + 1) box.top += (image.cy - textHeight) / 2;
  if (kind == zwdImageKind::kPressed) OffsetRect(&box, 1, 1);
  caption->SetRect(box);
}

int ztrTextPushButton::ComputeSize(RECT* rect, int maxWidth) {
  if (!rect) return 0;
  rect->right = rect->left;
  rect->bottom = rect->top;
  SIZE image, text{};
  if (!NormalSize(&image) || !m_style.Measure(&text)) return 0;
  int edge = image.cx + kGap;
  int width = text.cx, height = text.cy;
  // With an image 20 wide and maxWidth 120, edge is 23 and 97 remain for text. A caption 150 wide
  // is wrapped to 97, and the total width is 120. A caption of exactly 97 wraps as well. The flag
  // stays set in the style for later layouts.
  if (maxWidth > 0 && text.cx >= maxWidth - edge) {
    m_style.SetFormat(m_style.GetFormat() | DT_WORDBREAK);
    // When bitmap and gap already fill maxWidth, the text still gets a width of 1, so the result
    // can exceed maxWidth.
    width = edge >= maxWidth ? 1 : maxWidth - edge;
    int measured = width;
    height = m_style.MeasureWrapped(&measured);
  }
  rect->right = rect->left + edge + width;
  rect->bottom = rect->top + std::max<int>(image.cy, height);
  return 1;
}

int ztrTextPushButton::GetTextWidth() {
  SIZE image, text{};
  if (!NormalSize(&image) || !m_style.MeasureText(&text, m_style.GetText())) return 0;
  return image.cx + text.cx + kGap;
}

int ztrTextPushButton::GetMinimumWidth() {
  SIZE image;
  if (!NormalSize(&image)) return 0;
  const std::string& caption = m_style.GetText();
  std::string longest;
  std::size_t at = caption.find_first_not_of(' ');
  while (at != std::string::npos) {
    std::size_t end = caption.find(' ', at);
    std::string word = caption.substr(at, end == std::string::npos ? std::string::npos : end - at);
    // Words are compared by character count and the first of equal length is kept; runs of spaces
    // are skipped, so "Save  and continue" yields "continue".
    if (word.size() > longest.size()) longest = word;
    at = end == std::string::npos ? end : caption.find_first_not_of(' ', end);
  }
  SIZE text{};
  if (!m_style.MeasureText(&text, longest)) return 0;
  return image.cx + text.cx + kGap;
}

void ztrTextPushButton::ShowFocusFrame(bool on) {
  // Testing the key makes a repeated call with the same value do nothing, so there is at most one
  // frame.
  if (on && !m_focusFrameKey) {
    zwdBitmap* item = GetBitmapItem();
    if (!item) return;
    auto* frame = zbs::New<zwdFocusFrame>(nullptr, item, m_images).release();
    if (!frame) return;
    RECT area = item->GetRect();
    // The frame reaches beyond the bitmap: one of 20 by 20 at (0, 0) gets a frame from (-3, -2) to
    // (23, 22).
    InflateRect(&area, 3, 2);
    frame->SetRect(area);
    if (m_root.AddChild(frame, true) != 0) return;
    m_focusFrameKey = frame->GetKey();
    m_root.RedrawRect(area);
  } else if (!on && m_focusFrameKey) {
    zwdDraw* frame = m_root.FindChild(m_focusFrameKey);
    // The rectangle is taken before the removal, since the vacated area must still be redrawn
    // afterwards.
    RECT area = frame ? frame->GetRect() : RECT{};
    m_root.RemoveChild(m_focusFrameKey);
    m_focusFrameKey = 0;
    m_root.RedrawRect(area);
  }
}

// ---- The tab bar -------------------------------------------------------------------------

ztrTabBar::~ztrTabBar() = default;

zbsStatus ztrTabBar::AddTab(const zwdTabItem& tab) {
  std::unique_ptr<zwdTabItem> copy;
  // Copying by the dynamic type keeps the marker; a plain zwdTabItem copy would cut it off.
  if (const auto* entry = dynamic_cast<const ztrTabEntry*>(&tab))
    copy = zbs::New<ztrTabEntry>(nullptr, *entry);
  else
    copy = zbs::New<zwdTabItem>(nullptr, tab);
  if (!copy) return zbs::kNoMemory;
  m_tabs.push_back(std::move(copy));
  // The first tab added to a bar without a current tab becomes the current one.
  if (m_current < 0) m_current = 0;
  return 0;
}

std::uint16_t ztrTabBar::GetBodyKind(int index) const {
  const auto* entry = index >= 0 && static_cast<std::size_t>(index) < m_tabs.size()
                          ? dynamic_cast<const ztrTabEntry*>(m_tabs[static_cast<std::size_t>(index)].get())
                          : nullptr;
  // An index out of range, a plain item and a marker of 0 all fall back to the base's face.
  if (!entry || entry->marker == 0) return zwdTabControl::GetBodyKind(index);
  return IsCurrent(index) ? ztrTabKind::kMarkedCurrent : ztrTabKind::kMarked;
}
