// The base of the program's formatted-text windows: a window that shows an
// object list laid out by a text context (the layout, made on first use by
// a hook the derived window may replace), with horizontal and vertical
// scroll offsets in pixels, a margin left and right of the text (0 unless
// the derived window sets one: the text is laid out in the client width
// less both margins and drawn that far from the left edge), a hit test of
// the laid-out links, the link under the pointer (the hot link), and hooks
// for opening a clicked link and for a click elsewhere. The help library's
// text view and the interview's text panes build on it.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/status.h"
#include "platform/afx/afxWnd.h"
#include "returnmodel/text/ztfObjectList.h"
#include "toolkit/zwdTextContext.h"

class zwdTextView : public afxWnd {
  AFX_DECLARE_DYNAMIC(zwdTextView)
  AFX_DECLARE_MESSAGE_MAP()

 public:
  // The string of the layout's face name ("Arial").
  static constexpr std::uint16_t kFaceString = 11250;

  // The colours of the background and of the links.
  explicit zwdTextView(COLORREF background = 0xFFFFFF, COLORREF linkColour = 0x02FF0000);
  ~zwdTextView() override;

  // The layout, made by CreateLayout when there is none; its status.
  ZBS_NODISCARD zbsStatus EnsureLayout();
  // Takes the list over as the text and lays it out in the layout's width,
  // else the client width less both margins. Null clears the text.
  ZBS_NODISCARD zbsStatus SetText(std::unique_ptr<ztfObjectList> list);
  void ClearText();
  // Lays the text out again when the width differs from the layout's.
  ZBS_NODISCARD zbsStatus SetLayoutWidth(int width);

  zwdTextContext* GetLayout() const { return m_layout.get(); }
  // 0 without a layout.
  virtual int GetLineHeight() const;
  int GetTextHeight() const;
  int GetLayoutWidth() const;
  // The link at a client point (the scroll offsets added, the margin taken
  // off), or null; none left of the text, right of its width or below it.
  ztfTextLink* HitTestLink(POINT client) const;
  // Whether a point of the text (client point plus the scroll offsets) is
  // inside the text: right of the margin, left of the margin plus the
  // layout's width, above the text's end.
  bool IsInTextArea(int x, int y) const;
  // The margin left and right of the text (pixels).
  int GetMargin() const { return m_margin; }
  void SetMargin(int margin) { m_margin = margin > 0 ? margin : 0; }
  ztfTextLink* GetHotLink() const { return m_hotLink; }
  void SetHotLink(ztfTextLink* link) { m_hotLink = link; }
  int GetScrollX() const { return m_scrollX; }
  int GetScrollY() const { return m_scrollY; }
  void SetScrollOffsets(int x, int y) { m_scrollX = x, m_scrollY = y; }

  // The layout a new text is laid out by; the base makes a screen context
  // in the face of kFaceString.
  virtual std::unique_ptr<zwdTextContext> CreateLayout(zbsStatus* status);
  // A click on a link; the base does nothing.
  virtual void OpenLink(ztfTextLink*) {}
  // A click outside the links; the base does nothing.
  virtual void RaiseHelp() {}
  // Draws the background and the runs of the clip (client coordinates).
  virtual void PaintText(HDC dc, const RECT& clip);
  // The background colour over the clip.
  virtual void PaintBackground(HDC dc, const RECT& clip);

 protected:
  // Deletes the layout (a derived window whose layout uses its members
  // calls it from its destructor).
  void DropLayout();
  BOOL OnEraseBkgnd(HDC dc);
  void OnPaint();
  void OnLButtonDown(UINT flags, POINT point);

  COLORREF m_background;
  COLORREF m_linkColour;

 private:
  std::unique_ptr<zwdTextContext> m_layout;
  ztfTextLink* m_hotLink = nullptr;
  int m_scrollX = 0;
  int m_scrollY = 0;
  int m_margin = 0;
};
