// The base of the toolkit's custom child controls. A control paints nothing
// itself: its whole picture is a tree of draw items under a root item it
// embeds. A derived control builds its items once in CreateDrawItems when
// its window is made; painting, sizing, moving, showing and hiding go
// through the root item. The root either draws into the control's window or
// hangs, unowned, in a buffered parent's tree (ForwardToDraw), in which case
// it is taken out again when the control goes.
#pragma once

#include <cstdint>

#include "platform/afx/afxWnd.h"
#include "toolkit/zwdDraw.h"
#include "toolkit/zwdText.h"
#include "toolkit/zwdTextStyle.h"

class zwdControl : public afxWnd {
  AFX_DECLARE_DYNAMIC(zwdControl)
  AFX_DECLARE_MESSAGE_MAP()

 public:
  zwdControl() = default;
  ~zwdControl() override;

  // Builds the control's items under the root item: 0, or -1 to fail the
  // window's creation. The root's rectangle is the client rectangle (or
  // the control's place in its parent item) when it runs.
  virtual int CreateDrawItems() = 0;

  // Hangs the root item under a buffered target item; false when the root
  // already has a parent or the target is not buffered.
  bool ForwardToDraw(zwdDraw* target);
  // Takes the root's rectangle from the window again.
  void RefitDrawItems();
  zwdDraw& GetRootItem() { return m_root; }

 protected:
  int OnCreate(CREATESTRUCT* create);
  void OnDestroy();
  void OnSize(UINT kind, int cx, int cy);
  void OnMove(int x, int y);
  BOOL OnEraseBkgnd(HDC dc);
  void OnPaint();
  void OnShowWindow(BOOL show, UINT status);

 private:
  void Detach();
  zwdDraw m_root;
};

// A control whose picture is one text item that follows the window's text
// and font.
class zwdTextControl : public zwdControl {
  AFX_DECLARE_DYNAMIC(zwdTextControl)
  AFX_DECLARE_MESSAGE_MAP()

 public:
  int CreateDrawItems() override;
  // A text item over the style that does not own it; null when none can be
  // made.
  virtual zwdText* NewTextItem(const RECT& rect, zwdTextStyle* style);

  zwdTextStyle& GetStyle() { return m_style; }
  zwdText* GetTextItem() const;

 protected:
  LRESULT OnSetText(WPARAM wParam, LPARAM lParam);
  LRESULT OnSetFont(WPARAM wParam, LPARAM lParam);

 private:
  // The font's description becomes the style's; false without a font.
  bool TakeFont(HFONT font);
  void RedrawText();

  std::uint32_t m_textKey = 0;
  zwdTextStyle m_style;
};
