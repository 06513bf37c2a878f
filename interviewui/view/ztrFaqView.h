// The FAQ area of the interview view: a pane beside the questions that
// shows the frequently-asked-question text of the current page or screen in
// a scrolling text pane on the interview's tiled background, with a Program
// Help button at its bottom-right corner. The text sits in a panel: a
// one-line outline at its top and left and a shadow at its right and
// bottom (pieces 5622-5626 of image table 1541 of the navigation resource
// library, cut from bitmap 1541).
//
// Its layout is template 77 of the navigation resource library; only its
// BUTTON record counts (the Program Help button: cx the bitmap cut by image
// table 156, cy the tool tip's string, 0 none). The texts come from the
// source the interview hands it: a page's own help text, or a help entry of
// the help library by its key (through ztrHelpServices; without help
// nothing shows).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "toolkit/zwdBitmap.h"
#include "toolkit/zwdBitmapButton.h"
#include "toolkit/zwdDraw.h"
#include "toolkit/zwdFont.h"
#include "toolkit/zwdFrameItems.h"
#include "toolkit/zwdLayout.h"

class zinDisplayText;
class ztfObjectList;
class ztrScrollingTextPane;
class ztrView;

// What the FAQ area shows: a page's help text (not owned), else the help
// library's entry of the key, shown under the caption.
struct ztrFaqSource {
  zinDisplayText* text = nullptr;
  std::string key;
  std::string caption;
};

class ztrFaqView : public zwdLayoutView {
  AFX_DECLARE_DYNAMIC(ztrFaqView)
  AFX_DECLARE_MESSAGE_MAP()

 public:
  static constexpr std::uint16_t kTemplate = 77;
  static constexpr std::uint16_t kButtonTable = 156;
  static constexpr UINT kCmdProgramHelp = 21089;
  static constexpr UINT kPaneId = 0xFFFF;
  // The Program Help button's distance from the right edge on screens
  // wider than 640 pixels, and the gap above it.
  static constexpr int kButtonMargin = 10;
  static constexpr int kGapAboveButton = 10;
  // The panel's shadow pieces and the colour of its outline.
  static constexpr std::uint16_t kPanelBitmap = 1541;
  static constexpr std::uint16_t kPanelTable = 1541;
  static constexpr COLORREF kOutlineColour = RGB(128, 128, 128);

  // The view it serves and the font of the FAQ text. Without a view (or
  // its colours) there is no text pane and the window is not made.
  ztrFaqView(ztrView* view, const zwdLogFont& font);
  ~ztrFaqView() override;

  // The child window of the interview view in the rectangle.
  bool CreateAsChild(afxWnd* parent, const char* title, DWORD style, const RECT& rect, UINT id,
                     const char* className) override;

  // Shows the source's text (none: an empty pane); nothing without a pane.
  void SetSource(const ztrFaqSource* source);
  // Empties the pane; nothing without one.
  void Clear();

  // Only BUTTON records make windows.
  bool OnLayoutRecord(const zwdLayoutRecord& r) override;
  void OnButtonRecord(const zwdLayoutRecord& r) override { (void)CreateButton(r); }
  // The Program Help button of the record; false when it cannot be made.
  bool CreateButton(const zwdLayoutRecord& r);

  bool OnCommand(WPARAM wParam, LPARAM lParam) override;

  ztrScrollingTextPane* GetTextPane() const { return m_pane.get(); }
  zwdBitmapPushButton* GetHelpButton() const { return m_button.get(); }
  bool HasSource() const { return m_hasSource; }
  zwdTile& GetTile() { return m_tile; }
  // The panel around the text pane; it is among the tile's items only
  // while it frames the pane.
  zwdPanel& GetPanel() { return m_panel; }
  bool IsPanelShown() const { return m_panel.GetParent() != nullptr; }

 protected:
  int OnCreate(CREATESTRUCT* cs);
  void OnSize(UINT type, int cx, int cy);
  BOOL OnEraseBkgnd(HDC dc);
  void OnPaint();
  void OnProgramHelp();

 private:
  // Frames the text pane with the panel of the key's pieces; without a key
  // (or when the pieces do not fit) the panel is taken away.
  void PlacePanel(const zafResourceKey* key);
  // The page's text list, or the help library's; null when there is none.
  static std::unique_ptr<ztfObjectList> FetchText(const ztrFaqSource& source);

  ztrView* m_view;
  zwdDraw m_root;
  zwdTile m_tile;
  zwdPanel m_panel;
  std::unique_ptr<ztrScrollingTextPane> m_pane;
  std::unique_ptr<zwdBitmapPushButton> m_button;
  bool m_hasSource = false;
};
