// Flyover tips: the small windows with a text that appear when the pointer
// rests on a registered control. Each dialog, the main frame and each pop-up
// frame owns one flyover; controls register tool records with that owner
// through private messages, which it hands to its flyover.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/status.h"
#include "platform/afx/afxWnd.h"
#include "shell/framework/zafMessages.h"
#include "toolkit/zwdFont.h"

// Sent to a tool's window (wParam its control id) just before its tip shows.
inline constexpr UINT ZWM_MONITORUPDATE = 2037;

// Record flags.
inline constexpr std::uint16_t kZwdTipWrap = 1;       // word wrap at 150 pixels
inline constexpr std::uint16_t kZwdTipFixedFont = 2;  // the fixed-pitch stock font
inline constexpr std::uint16_t kZwdTipOneShot = 4;    // removed when its tip hides
inline constexpr std::uint16_t kZwdTipNoPrefix = 8;   // DT_NOPREFIX
inline constexpr std::uint16_t kZwdAnyTool = 0xFFFF;

// One registered tool: a window (and a hot area of it) and its tip text.
struct zwdFlyoverTool {
  HWND window = nullptr;
  std::uint16_t controlId = kZwdAnyTool;
  RECT rect{};                  // client coordinates; empty: the whole client area
  POINT fixed{-1, -1};          // screen position of the tip; (-1, -1): below the pointer
  std::uint16_t textId = 0xFFFF;
  HINSTANCE module = nullptr;   // where textId is loaded from (null: the application's)
  bool hasText = false;
  std::string text;
  std::uint16_t flags = kZwdTipWrap;
  std::uint16_t delay = 500;    // hover time in milliseconds
  zwdLogFont font;              // empty face: a stock font
  zwdFlyoverTool() { font.lfFaceName[0] = 0; }
};

class zwdFlyover : public afxWnd {
  AFX_DECLARE_DYNAMIC(zwdFlyover)
  AFX_DECLARE_MESSAGE_MAP()

 public:
  // Widest tip before its text wraps, and the distance from the anchor the
  // pointer may move in the shown tool without hiding the tip.
  static constexpr int kWrapWidth = 150;
  static constexpr int kStayDistance = 50;
  // How long a tip shown by ActivateTool stays at least.
  static constexpr DWORD kActivatedTime = 1500;

  // The owner (null: the main window) and the hidden pop-up window.
  explicit zwdFlyover(afxWnd* owner);
  ~zwdFlyover() override;
  bool Create();

  // Takes the record (replacing the text and settings of one for the same
  // window and id); records of windows gone are purged first.
  void AddTool(std::unique_ptr<zwdFlyoverTool> tool);
  // Removes the window's records of that id (kZwdAnyTool: all of them).
  void RemoveTool(HWND window, std::uint16_t id);
  // Shows the tool's tip at once below the middle of the window's bottom
  // edge; it stays at least kActivatedTime.
  void ActivateTool(HWND window, std::uint16_t id);
  // The record whose hot area holds the point of a mouse message of its
  // window, only when that window is the active window or a child of it.
  zwdFlyoverTool* ToolAtPoint(const MSG& msg) const;
  // The relay: pointer moves start the hover timing, buttons and keys hide.
  void OnMouseMessage(const MSG& msg);
  // Shows the record's tip at the point (null: below the pointer, when it
  // lies in the tool's hot area).
  void ShowTip(zwdFlyoverTool* tool, const POINT* point);
  // Hides the tip; unless forced, not within the time an activated tip
  // stays.
  void HideTip(bool force);

  // 2034-2036 as an owner forwards them.
  LRESULT OnToolMessage(UINT message, WPARAM wParam, LPARAM lParam);

  const std::vector<std::unique_ptr<zwdFlyoverTool>>& GetTools() const { return m_tools; }
  zwdFlyoverTool* GetShownTool() const { return m_shown; }
  zwdFlyoverTool* GetCandidate() const { return m_candidate; }
  const std::string& GetShownText() const { return m_text; }
  POINT GetAnchor() const { return m_anchor; }
  // The tip's place and size from a measured text size and reference point.
  RECT FitToWorkArea(const zwdFlyoverTool& tool, SIZE size, POINT reference) const;

 protected:
  void OnPaint();
  void OnTimer(UINT_PTR id);
  bool Exists(const zwdFlyoverTool* tool) const;
  void Remove(zwdFlyoverTool* tool);
  // The tip's font: the record's own (made for the time of use) or a stock
  // font.
  HFONT TipFont(const zwdFlyoverTool& tool, std::unique_ptr<afxFont>* own) const;
  UINT TextFormat() const;

  afxWnd* m_owner;
  std::vector<std::unique_ptr<zwdFlyoverTool>> m_tools;
  std::string m_text;
  zwdFlyoverTool* m_shown = nullptr;
  zwdFlyoverTool* m_candidate = nullptr;
  std::uint16_t m_shownFlags = 0;
  POINT m_anchor{};
  DWORD m_hideAfter = 0;  // earliest hide tick, 0: none
  SIZE m_size{};
};

// Registers a tip for a control with its flyover owner (any earlier record
// of that window and id goes first). A null text uses textId; the module
// loads textId (null: the application's). fixed and font may be null.
// Answers the owner's answer, 0 without an owner.
LRESULT AddFlyoverTool(HWND window, std::uint16_t textId, HINSTANCE module, std::uint16_t controlId,
                       std::uint16_t flags, const char* text, std::uint16_t delay, const POINT* fixed,
                       const zwdLogFont* font);
LRESULT RemoveFlyoverTool(HWND window, std::uint16_t controlId);
// Hands a made record to a flyover owner (ZWM_ADDTOOL); the record is
// deleted when the owner does not keep it (answer 0) or there is no owner.
LRESULT SendFlyoverTool(HWND owner, std::unique_ptr<zwdFlyoverTool> tool);
LRESULT ActivateFlyoverTool(HWND window, std::uint16_t controlId);
// Hides the tip an owner (a dialog or frame) shows, at once; 0 without one.
LRESULT HideFlyoverTip(HWND owner);
// The owner of a window's tips: its parent when that is a dialog, else its
// parent frame, going up past MDI child frames (never past the MDI frame).
HWND GetFlyoverOwner(HWND window);

// Installs the dialogs' tip relay (each dialog gets a flyover of its own).
void zwdInstallDialogTips();
