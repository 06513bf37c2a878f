// The caption strip with bitmap push buttons along the edge of the windows
// that show a form or a list outside the interview (the Back To Interview
// frame and the Form Errors view): a control bar whose face is one caption
// (the navigation library's caption band with a text) and whose buttons
// stay together at its bottom-right corner. The buttons send their ids to
// the owner as ordinary commands; a right click over the bar reaches the
// owner too.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "toolkit/zafResourceCache.h"
#include "toolkit/zwdBitmap.h"
#include "toolkit/zwdBitmapButton.h"
#include "toolkit/zwdDockingBar.h"
#include "toolkit/zwdText.h"
#include "toolkit/zwdTextStyle.h"

class ztrButtonBar : public zwdControlBar {
  AFX_DECLARE_DYNAMIC(ztrButtonBar)
  AFX_DECLARE_MESSAGE_MAP()

 public:
  // The id both owners give the bar, and its height.
  static constexpr UINT kBarId = 10240;
  static constexpr int kHeight = 33;
  static constexpr int kGap = 4;           // between neighbouring buttons
  static constexpr int kRightMargin = 12;  // client right to the last button
  static constexpr int kBottomMargin = 7;  // client bottom to the buttons' bottoms
  // The caption's colour string of the navigation library ("r, g, b").
  static constexpr std::uint16_t kCaptionColorString = 160;
  // The caption band's image in its table.
  static constexpr std::uint16_t kCaptionImage = 5627;

  struct Button {
    std::uint16_t id = 0;
    zafResourceKey images;
    std::uint32_t tip = 0;  // a string of the navigation library
  };

  ztrButtonBar();
  ~ztrButtonBar() override;

  // The bar window as a child of the parent, 32767 x 33; false on failure.
  bool Create(afxWnd* parent, UINT id);
  // A new button at the bottom-right corner, the earlier ones moved left by
  // its width and the gap; false without a normal image or a window.
  bool AddButton(const Button& entry);
  // The caption without its ampersands; with redraw the bar is repainted.
  bool SetCaption(const char* text, bool redraw);
  // The caption's look: the band over the client area, the text in bold
  // Arial 15 in the library's caption colour.
  int CreateDrawItems() override;

  std::size_t GetButtonCount() const { return m_buttons.size(); }
  zwdBitmapPushButton* GetButton(std::size_t i) const { return m_buttons[i].get(); }
  zwdText* GetCaptionText() const { return m_text; }
  zwdTextStyle& GetCaptionStyle() { return m_style; }

 protected:
  // A button's command goes on to the window that holds the bar.
  bool OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnSize(UINT type, int cx, int cy);
  void OnRButtonDown(UINT flags, POINT point);

 private:
  zwdBitmap* m_caption = nullptr;  // owned by the root item
  zwdText* m_text = nullptr;       // owned by the caption
  zwdTextStyle m_style;
  std::vector<std::unique_ptr<zwdBitmapPushButton>> m_buttons;
};
