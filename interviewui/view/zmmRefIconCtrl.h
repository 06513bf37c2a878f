// The reference-icon control: a strip that points the user of a question
// screen to a reference in the help library, a topic of a help title (a
// book, the tax question-and-answer title, the index) or a clip of the
// video library. It shows the title's icon, a title line and the title's
// name as an underlined link; the strip lights up while the pointer is
// over it, and a click opens the topic in the help side panel or plays
// the clip.
//
// Its pictures and its layout are the program's resources: template 25704
// (480 x 54 pixels: the icon's corner, the title line's and the link's
// rectangles), background 25715, the icons (mapped title id - 30) with
// table 25720 and the hand cursor 25600. The titles come from the help
// library through ztrHelpServices; without it (no help menu) the strip
// shows its background and frame only.
#pragma once

#include <cstdint>
#include <string>

#include "toolkit/zwdControl.h"

class zwdBitmap;
class zwdBorder;
class zwdText;
class zwdTile;

class zmmRefIconCtrl : public zwdControl {
  AFX_DECLARE_DYNAMIC(zmmRefIconCtrl)
  AFX_DECLARE_MESSAGE_MAP()

 public:
  static constexpr std::uint16_t kTemplate = 25704;
  static constexpr std::uint16_t kBackground = 25715;
  static constexpr std::uint16_t kIconTable = 25720;
  static constexpr std::uint16_t kHandCursor = 25600;
  static constexpr std::uint16_t kVideoLibrary = 25755;
  // The icon of a title is bitmap (title - 30); its display name string
  // (icon + 50).
  static constexpr int kIconOffset = 30;
  static constexpr int kNameOffset = 50;
  static constexpr COLORREF kHoverColour = RGB(255, 231, 74);
  // The title line's and the link's colours, plain and lit.
  static constexpr COLORREF kTitleColour = RGB(57, 57, 57);
  static constexpr COLORREF kTitleHotColour = RGB(0, 0, 0);
  static constexpr COLORREF kLinkColour = RGB(57, 74, 231);
  static constexpr COLORREF kLinkHotColour = RGB(0, 0, 255);
  // Where the video window opens, in its owner's client coordinates.
  static constexpr POINT kVideoPosition{80, 100};
  static constexpr SIZE kVideoSize{200, 200};

  // The three texts; the help title is looked up from the topic name when
  // the help library offers the document's help menu.
  zmmRefIconCtrl(const std::string& topicName, const std::string& target, const std::string& titleLine,
                 afxWnd* owner);
  ~zmmRefIconCtrl() override;

  // Background and frame; the layout; the icon and the texts when the
  // title's icon can be loaded.
  int CreateDrawItems() override;
  void Highlight(bool on);

  std::uint16_t GetTitleId() const { return m_titleId; }
  // The title id after its alias is mapped (0 without help).
  std::uint16_t GetMappedTitleId() const;
  const std::string& GetTargetText() const { return m_target; }
  bool IsHighlighted() const { return m_lit; }
  afxWnd* GetOwnerWindow() const { return m_owner; }
  zwdText* GetTitleItem() const { return m_title; }
  zwdText* GetLinkItem() const { return m_link; }
  zwdBitmap* GetIconItem() const { return m_icon; }
  zwdBorder* GetFrameItem() const { return m_frame; }
  zwdTile* GetBackgroundItem() const { return m_background; }

 protected:
  void OnMouseMove(UINT flags, POINT point);
  void OnLButtonDown(UINT flags, POINT point);
  void OnRButtonDown(UINT flags, POINT point);
  void OnLButtonDblClk(UINT flags, POINT point);
  void OnLButtonUp(UINT flags, POINT point);

 private:
  // Places the icon, the title line and the link from template 25704 and
  // takes its size.
  void LoadLayout();
  void SetupTexts();
  // Opens the reference: plays the clip or opens the topic.
  void OpenReference();

  std::string m_topic;
  std::string m_target;
  std::string m_titleLine;
  std::uint16_t m_titleId = 0;
  bool m_hasHelp = false;
  bool m_lit = false;
  afxWnd* m_owner;
  HCURSOR m_hand = nullptr;
  RECT m_titleRect{};
  RECT m_linkRect{};
  POINT m_iconCorner{0, 0};
  // Items of the root (owned by it).
  zwdTile* m_background = nullptr;
  zwdBorder* m_frame = nullptr;
  zwdText* m_title = nullptr;
  zwdText* m_link = nullptr;
  zwdBitmap* m_icon = nullptr;
};
