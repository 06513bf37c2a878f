// Two screens of the Start step that lead to help and online services.
//
// The on-line services screen (10109): its buttons post the online support
// commands to the main window (product updates, the latest support
// information, the product's web site); a record without text is a picture
// button cut by image table 1517 of the navigation resource library.
//
// The video-library screen (10106, 10116): its picture buttons (image table
// 1509, overlapping pictures that react only where they are drawn) open a
// title of the help library (videos and books) in the help side panel,
// through the document's help panel target (ztrHelpTitles); without it the
// pictures are greyed and nothing opens.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "interviewui/view/ztrNavItem.h"

class afxCmdUI;
class ztrHelpTitles;
class zwdBitmap;
class zwdBitmapPushButton;

// What the two screens share: picture buttons made from records without a
// text, and bitmap items, all removed with the screen.
class ztrPictureScreenCmd : public ztrScreenCmd {
 public:
  using ztrScreenCmd::ztrScreenCmd;
  ~ztrPictureScreenCmd() override;

  std::size_t GetPictureButtonCount() const { return m_buttons.size(); }
  zwdBitmapPushButton* GetPictureButton(std::size_t i) const { return m_buttons[i].get(); }

 protected:
  // Makes the button's window in the dialog pane at the place (its size the
  // image's) and keeps it; a non-zero tip is its tool tip after 500 ms.
  // False (and the button deleted) when it cannot be made.
  bool AddPictureButton(std::unique_ptr<zwdBitmapPushButton> button, const zwdLayoutRecord& r, POINT at);
  // A record whose style names a check box or a radio button makes no
  // picture button.
  static bool IsChoiceStyle(std::uint32_t style) { return (style & 0x6) != 0; }

  std::vector<std::unique_ptr<zwdBitmapPushButton>> m_buttons;
  std::vector<std::unique_ptr<zwdBitmap>> m_bitmaps;
};

class ztrOnlineScreenCmd : public ztrPictureScreenCmd {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  static constexpr std::uint16_t kScreen = 10109;
  static constexpr std::uint16_t kButtonTable = 1517;
  // The screen's buttons and the online commands they post.
  static constexpr UINT kCmdUpdates = 21369;
  static constexpr UINT kCmdSupport = 21370;
  static constexpr UINT kCmdWebSite = 21371;
  static constexpr UINT kPostUpdates = 11402;
  static constexpr UINT kPostSupport = 11403;
  static constexpr UINT kPostWebSite = 11401;

  ztrOnlineScreenCmd(ztrScreenHost* owner, std::uint16_t screen = kScreen);

  bool AddButton(const zwdLayoutRecord& record) override;
  // The record moved by the screen area's corner, in the dialog pane.
  POINT OffsetToScreenArea(POINT at);

 protected:
  void OnUpdates();
  void OnSupport();
  void OnWebSite();
};

class ztrVideoLibraryScreenCmd : public ztrPictureScreenCmd {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  static constexpr std::uint16_t kButtonTable = 1509;
  // The bitmap items' table (empty: each bitmap is shown whole).
  static constexpr std::uint16_t kBitmapTable = 5650;

  // The titles are those of the active tax document's help panel target.
  ztrVideoLibraryScreenCmd(ztrScreenHost* owner, std::uint16_t screen);
  ztrVideoLibraryScreenCmd(ztrScreenHost* owner, std::uint16_t screen, ztrHelpTitles* titles);

  bool AddButton(const zwdLayoutRecord& record) override;
  // DIBBMP records: a picture of the library (its id in cy) at (x, y).
  bool OnLayoutRecord(const zwdLayoutRecord& record) override;
  zwdBitmap* AddBitmap(const zwdLayoutRecord& record);

  // The help title a command opens; 0 for another command.
  static std::uint16_t TitleOfCommand(UINT command);
  // Opens the title in the help side panel: zaf::kNotBuilt when the
  // document has no help panel target, ztr::kUnavailable when the title
  // or its topic did not open.
  ZBS_NODISCARD zbsStatus OpenTitle(std::uint16_t title);
  // The document's help panel target when the screen was made; null
  // without one.
  ztrHelpTitles* GetHelpTitles() const { return m_titles; }

  // Commands 1065-1082: the title of the command; false for the ids that
  // name none.
  bool OnVideoCommand(UINT id);
  // Enabled for the ids that name a title the form set offers (its title
  // table maps it) while the help panel target is there.
  void OnUpdateVideoCommand(afxCmdUI* ui);
  // Whether the command names a title the help panel target offers.
  bool IsTitleOffered(UINT command);

 private:
  ztrHelpTitles* m_titles;
};
