// The question dialog of one interview page. The question handler
// (ztrQAHandler) owns one ztrScreenDialog; for every page it builds the
// item controls (ztrItemControl) of the page's screen layout and the
// engine-placed buttons (Back, Next, Done, Print, delete topic data, the
// page's own button), lets the screen layout place them inside the dialog
// pane, and answers the handler's questions about the controls: which
// window takes the focus first, which control owns a window or an id; it
// passes commands, control notifications, loading and refreshing on.
//
// The screen: the dialog reads the interview item manager's own zinScreen
// (the question the manager loaded: its items, heading, help text, page
// size and the Next, Done and Print flags); the handler answers it
// (ztrQAHandler::GetQuestionScreen). The layout (zinScreenLayout) is built
// from that screen. The dialog measures through the real fonts of the
// screen: it answers zinControlMeasure from its controls' extents, and
// ztrFontTextMeasure answers zinTextMeasure from a font.
//
// Calling order for a page: PrepareLayout, Build, LayOut, LoadAll,
// GetInitialFocusWindow, ShowAll, NoteCurrentFieldForWindow. While the
// dialog is empty or being rebuilt (the cleared flag, from Clear to the end
// of a successful Build) every query and dispatch answers null or 0.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/status.h"
#include "foundation/zbsList.h"
#include "interview/zinTextMeasure.h"
#include "platform/afx/afxWnd.h"

class afxFont;
class zinItem;
class zinScreen;
class zinEngineButton;
class zinScreenLayout;
class ztrBaseComponent;
class ztrButtonItemControl;
class ztrDialogPane;
class ztrItemControl;
class ztrQAHandler;
class ztrScreenColors;
class ztrScreenFontSet;
class ztrTextPushButton;
class ztrView;

// Commands (and window ids) of the engine-placed buttons.
namespace ztrEngineCmd {
inline constexpr std::uint16_t kNext = 21070;
inline constexpr std::uint16_t kBack = 21071;
inline constexpr std::uint16_t kDeleteTopic = 21077;
inline constexpr std::uint16_t kDone = 21093;
inline constexpr std::uint16_t kPrint = 21096;
}  // namespace ztrEngineCmd

// Captions of the engine buttons in the navigation resource library.
namespace ztrEngineText {
inline constexpr std::uint16_t kNext = 1288;
inline constexpr std::uint16_t kBack = 1289;
inline constexpr std::uint16_t kDone = 1290;
inline constexpr std::uint16_t kPrint = 1291;
}  // namespace ztrEngineText

// zinTextMeasure over a font, measured in a screen device context.
class ztrFontTextMeasure : public zinTextMeasure {
 public:
  // Null: the system font.
  explicit ztrFontTextMeasure(HFONT font);
  std::uint32_t GetTextWidth(const char* text, std::size_t length) const override;
  std::uint16_t GetLineHeight() const override { return m_lineHeight; }

 private:
  HFONT m_font;
  std::uint16_t m_lineHeight = 0;
};

class ztrScreenDialog : public zbsList, public zinControlMeasure {
 public:
  // Fill percentages of the four dialog sizes.
  static constexpr std::uint16_t kFillPercent[4] = {86, 78, 81, 92};
  // Positions the layout answers lie this far inside the pane.
  static constexpr int kInset = 3;

  explicit ztrScreenDialog(ztrQAHandler* owner);
  // Clear, then the layout and the list go.
  ~ztrScreenDialog() override;
  ztrScreenDialog(const ztrScreenDialog&) = delete;
  ztrScreenDialog& operator=(const ztrScreenDialog&) = delete;

  // --- building
  // Prepares the layout for the handler's screen: width and the four page
  // sizes. Nothing when the status is set; 3 without a screen.
  void PrepareLayout(zbsStatus* status);
  // Clear, then one item control per leaf (ids from 5001) and the engine
  // buttons. A failure clears again (controls) or stops at once (buttons).
  void Build(zbsStatus* status);
  // Places the controls and the engine buttons; the layout's closing step
  // runs in every case.
  void LayOut(zbsStatus* status);
  // Deletes every control and engine button; the cleared flag is set. 0.
  int Clear();
  // The control for leaf n (1-based) with the id counter; added to the list.
  ZBS_NODISCARD zbsStatus CreateItemControl(std::uint16_t n, std::uint16_t* ids);
  // Leaf n (0-based) of the layout, groups flattened in order; null beyond.
  zinItem* GetLeafItem(std::uint16_t n) const;
  std::uint16_t CountLeaves() const;

  // --- queries and dispatch (null / 0 while cleared)
  ztrItemControl* GetControl(std::uint16_t i) const;
  ztrItemControl* FindById(std::uint16_t id) const;
  ztrItemControl* FindByWindow(afxWnd* window) const;
  ZBS_NODISCARD zbsStatus NoteCurrentFieldForWindow(afxWnd* window);
  ZBS_NODISCARD zbsStatus LoadAll();
  ZBS_NODISCARD zbsStatus RefreshAll();
  void ShowAll();
  // WM_COMMAND from a child of the pane: OnNotify of the control of the id.
  std::uint16_t OnControlCommand(zbsStatus* status, WPARAM wParam, LPARAM lParam);
  afxWnd* GetInitialFocusWindow() const;
  // Offers the command to the focused window when a control owns it, then
  // to its parent when a control owns that; what it answered, else 0.
  virtual int RouteCommand(UINT id, int code, void* extra, void* handlerInfo);
  afxWnd* GetNextButton() const;
  afxWnd* GetBackButton() const;
  afxWnd* GetDoneButton() const;
  afxWnd* GetPrintButton() const;
  afxWnd* GetDeleteTopicButton() const;
  // With exactly two engine buttons one of which is Back: Next, else the
  // own-text button; null otherwise.
  afxWnd* GetForwardButton() const;
  std::uint16_t GetEngineButtonCount() const { return m_buttonCount; }
  bool IsCleared() const { return m_cleared != 0; }

  // --- services for the controls
  ztrQAHandler* GetOwner() const { return m_owner; }
  ztrBaseComponent* GetComponent() const;
  ztrView* GetView() const;
  // The parent of every control window.
  ztrDialogPane* GetPane() const;
  // The dialog area in dialog-pane coordinates.
  RECT GetDialogArea() const;
  const ztrScreenFontSet* GetFontSet() const;
  const ztrScreenColors* GetColors() const;
  // The screen's base font (null when it cannot be had).
  HFONT GetBaseFont() const;
  // The base font's text height (tmHeight); 0 without a font.
  int GetTextHeight() const;
  // Passes the code (ztrNotify) to the form beside when there is one.
  void Notify(int code);
  void KeepPressedText(const char* text);
  // The text item's reference kept for the review components.
  void SetTextReference(std::uint32_t value) { m_textReference = value; }
  std::uint32_t GetTextReference() const { return m_textReference; }
  zinScreenLayout* GetLayout() const { return m_layout.get(); }
  // The screen the layout was prepared for (null before PrepareLayout).
  zinScreen* GetScreen() const { return m_screen; }

  // --- zinControlMeasure: the extent of the leaf's control
  void MeasureControl(zbsStatus* status, zinItem* item, std::uint16_t maxWidth, std::uint16_t* width,
                      std::uint16_t* height) override;

  // --- layout helpers
  void PlaceControls(zbsStatus* status, zinItem* item);
  void PlaceEngineButtons(zbsStatus* status, zinItem* item);
  void MoveControls(zbsStatus* status);
  void MoveEngineButtons(zbsStatus* status);
  void DropBlankLines(zbsStatus* status);
  // Puts the page's windows in tab order: the controls' in page order,
  // each control's by id, then the engine buttons.
  void OrderTabStops();

 private:
  // One engine button of the layout, by the layout's button order: a text
  // push button (owned) or, for the page's own button, its control.
  struct EngineButton {
    std::int32_t kind = 0;
    const zinEngineButton* engine = nullptr;  // the layout's
    ztrTextPushButton* button = nullptr;
    ztrButtonItemControl* control = nullptr;
  };
  ztrTextPushButton* CreateEngineButton(zbsStatus* status, std::uint16_t command, const char* caption);
  void DeleteEngineButtons();
  // Lets the pane scroll the page when it is taller than the room above
  // the engine buttons.
  void ArrangeScrolling();
  afxWnd* EngineWindow(std::uint16_t command) const;
  int ButtonIndexOf(const EngineButton& entry) const;
  // The layout's leaf of a control (-1 for the page's own button).
  int LeafOf(const ztrItemControl* control) const;
  // Each control's extent becomes its leaf's size.
  void MeasureLeaves(zbsStatus* status);

  std::uint32_t m_textReference = 0;
  std::unique_ptr<zinScreenLayout> m_layout;
  zinScreen* m_screen = nullptr;  // not owned
  std::vector<EngineButton> m_buttons;
  afxWnd* m_ownText = nullptr;  // its control owns it
  std::uint16_t m_buttonCount = 0;
  bool m_laidOut = false;  // the page's controls and engine buttons have their places
  ztrQAHandler* m_owner;
  std::uint16_t m_cleared = 1;
  std::uint16_t m_flagA = 0;
  std::uint16_t m_flagB = 0;
};
