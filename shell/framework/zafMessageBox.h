// The program's message box: the usual button sets and icons of the MB_
// style bits, a Yes / Yes All / No / Cancel set, sets of one to four
// buttons with texts by string id, a "Don't show this dialog again." check
// box bound to a caller's flag, placement at a corner of the main window or
// the screen, and a size that follows its text. The box is a description;
// its window is made on the empty template 8000 when it runs.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/wincore/wincore.h"
#include "shell/framework/zafDialog.h"

// Box modes (style bits 12-15) beside the MB_ button types.
inline constexpr std::uint32_t ZMB_YESALLNOCANCEL = 0x4000;
inline constexpr std::uint32_t ZMB_CUSTOM = 0x8000;
inline constexpr std::uint32_t ZMB_MODEMASK = 0xF000;
// Custom button types: the first one, two or three button text ids.
inline constexpr std::uint32_t ZMB_CUSTOM1 = 6;
inline constexpr std::uint32_t ZMB_CUSTOM2 = 7;
inline constexpr std::uint32_t ZMB_CUSTOM3 = 8;
// Results beside the usual IDOK .. IDNO: yes to all, and the custom buttons.
inline constexpr int IDYESALL = 8;
inline constexpr int IDCUSTOM1 = 1002;
// The box's template and its controls.
inline constexpr std::uint16_t kMessageBoxTemplate = 8000;
inline constexpr int kMessageBoxText = 1000;
inline constexpr int kMessageBoxFirstButton = 1002;
inline constexpr int kMessageBoxCheck = 1006;
// Strings: the check box and the buttons.
inline constexpr std::uint16_t kIdsDontShowAgain = 9006;

class zafMessageBox {
 public:
  // captionId 0xFFFF: the application's title. flag: the caller's word whose
  // bit 0 the check box sets (no check box when null). iconId 0xFFFF: the
  // standard icon of the style. positionKind 0-4 and onScreen as for
  // CenterWindowOnParent. buttonIds: texts of the custom buttons.
  zafMessageBox(const std::string& text, std::uint32_t style, std::uint16_t captionId = kNoStringId,
                std::uint16_t* flag = nullptr, std::uint16_t iconId = kNoStringId, int positionKind = 0,
                int onScreen = 0, std::uint16_t button1 = kNoStringId, std::uint16_t button2 = kNoStringId,
                std::uint16_t button3 = kNoStringId, std::uint16_t button4 = kNoStringId);
  ~zafMessageBox();
  zafMessageBox(const zafMessageBox&) = delete;
  zafMessageBox& operator=(const zafMessageBox&) = delete;

  // Runs the box modally (the main window disabled meanwhile) and answers
  // the result of the button pressed; -1 when its window cannot be made.
  int DoModal(afxWnd* parent = nullptr);
  void SetCaption(const std::string& caption) { m_caption = caption; }
  // Replaces the text of button index 0-3 by string id; zbs::kBadArgument
  // for other indexes.
  ZBS_NODISCARD zbsStatus SetButtonText(int index, std::uint16_t id);

  int GetButtonCount() const { return m_count; }
  const std::string& GetButtonText(int index) const { return m_buttons[static_cast<std::size_t>(index)]; }
  int GetResult(int index) const { return m_results[static_cast<std::size_t>(index)]; }
  // The 1-based number of the button Escape stands for; -1 for none.
  int GetCancelButton() const { return m_cancel; }
  int GetDefaultButton() const { return m_default; }
  HICON GetIcon() const { return m_icon; }
  const std::string& GetCaption() const { return m_caption; }

 private:
  friend class zafMessageBoxWnd;
  std::string m_text;
  std::string m_caption;
  std::string m_checkText;
  std::array<std::string, 4> m_buttons;
  std::array<int, 4> m_results{};
  int m_count = 0;
  int m_default = 0;
  int m_cancel = -1;
  HICON m_icon = nullptr;
  bool m_ownsIcon = false;
  std::uint16_t* m_flag;
  int m_positionKind;
  int m_onScreen;
  std::uint32_t m_style;
};
