// The interview's text panes: small child windows that show a formatted
// text (question texts, check-box labels, the FAQ text, the filing
// dialogs' texts) on the program's text view. ztrTextPane sizes itself to
// its text and draws it through a text item fed by the pane's style set;
// ztrScrollingTextPane adds a vertical scroll bar (pixel offsets), the
// interview's tiled background, and links that react to the pointer.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/zbsString.h"
#include "interviewui/resources/ztrPaneText.h"
#include "toolkit/zwdBitmap.h"
#include "toolkit/zwdDraw.h"
#include "toolkit/zwdFill.h"
#include "toolkit/zwdText.h"
#include "toolkit/zwdTextView.h"

class ztrTextPane : public zwdTextView {
  AFX_DECLARE_DYNAMIC(ztrTextPane)

 public:
  // Space kept below a pane that MoveAndFit placed.
  static constexpr int kSpaceBelow = 16;
  // The print run's settings: status dialog template, animation, frames.
  static constexpr std::uint32_t kPrintDialog = 8005;
  static constexpr std::uint32_t kPrintAnimation = 8000;
  static constexpr std::uint32_t kPrintFrames = 6;

  // The owner (the interview view), the screen colours and the base font of
  // the text, and the alternate-colour value of the style set.
  ztrTextPane(afxWnd* owner, const ztrScreenColors* colours, const LOGFONT& font, std::uint32_t alternate);
  ~ztrTextPane() override;

  std::unique_ptr<zwdTextContext> CreateLayout(zbsStatus* status) override;
  // A link's topic goes to the application's help.
  void OpenLink(ztfTextLink* link) override;

  // A clone of the list becomes the text (nothing without a list; 3 when
  // the clone cannot be made).
  ZBS_NODISCARD zbsStatus ShowTextList(const ztfObjectList* list);
  // Gives the pane the rectangle's left, top and width and the text's
  // height - with limit, cut at the rectangle's bottom; the rectangle's top
  // moves below the pane. Whether the text fitted.
  bool MoveAndFit(RECT* rect, bool limit);
  bool MeasureText(SIZE* size);
  zwdTextStyle& GetTextStyle();
  // Lays the text out again for a new width; the text item takes the
  // client area.
  void SetWidth(int width);
  // Text height / line height; 0 without lines.
  int GetLineCount() const;
  // Prints a copy of the text with the title through a forms print session.
  ZBS_NODISCARD zbsStatus PrintText(const char* title);

  // The dialog's way of drawing: the pane's items draw through an
  // off-screen image when the dialog's root does, and then the text is
  // drawn at double size and scaled down (when off-screen DIB drawing is
  // on). The second form also gives the style set its alternate value.
  void SetDrawResources(const zwdDraw& dialogRoot);
  void SetDrawResourcesAndStyle(const zwdDraw& dialogRoot, std::uint32_t alternate);

  ztrPaneTextStyles& GetStyles() { return m_styles; }
  zwdDraw& GetRootItem() { return m_root; }
  zwdText* GetTextItem() const;
  afxWnd* GetOwnerView() const { return m_owner; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void FitTextItem();

  afxWnd* m_owner;
  // Whether the pane's picture is its draw items (the scrolling pane paints
  // the text view's own way and keeps its items hidden).
  bool m_paintsItems = true;
  zwdDraw m_root;
  std::uint32_t m_textKey = 0;
  ztrPaneTextStyles m_styles;
};

class ztrScrollingTextPane : public ztrTextPane {
  AFX_DECLARE_DYNAMIC(ztrScrollingTextPane)

 public:
  // The command the interview view sends the capturing window before a key.
  static constexpr WORD kCmdCancelHover = 2040;
  // The background tile continues the view's pattern, which starts this
  // far down.
  static constexpr int kPatternTop = 23;

  ztrScrollingTextPane(afxWnd* owner, const ztrScreenColors* colours, const LOGFONT& font, std::uint32_t alternate);
  ~ztrScrollingTextPane() override;

  std::unique_ptr<zwdTextContext> CreateLayout(zbsStatus* status) override;
  void OpenLink(ztfTextLink* link) override;
  void RaiseHelp() override;
  void PaintBackground(HDC dc, const RECT& clip) override;

  // A link under the pointer: the hot link, the hand and the capture; none:
  // the arrow and the capture released. Redraws on a change.
  void SetHover(ztfTextLink* link);
  int GetHover() const { return m_hover; }
  // No range, offset 0, redrawn at once.
  void ResetScroll();
  void OnSizeText(int cx, int cy);
  void OnVScroll(UINT code, int position);

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void OnMouseMove(POINT point);
  int m_hover = -1;
};
