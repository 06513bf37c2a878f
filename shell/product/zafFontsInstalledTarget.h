// "zafFontsInstalledTarget": the application's target that installs the
// forms fonts for the program's run time and checks at start-up (command
// 10026) that every forms font is there. The font files lie beside the
// program; a font that cannot be added is not reported when installing:
// the check at start-up finds it missing and asks whether to quit.
#pragma once

#include <cstdint>
#include <string>

#include "shell/framework/zafNamedTarget.h"

class zafFontsInstalledTarget : public zafNamedTarget {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  static constexpr const char* kName = "zafFontsInstalledTarget";
  static constexpr std::uint16_t kCmdCheckFonts = 10026;
  static constexpr std::uint16_t kMissingTextId = 10590;
  static constexpr std::uint16_t kMissingMoreTextId = 10591;  // the product module's, may be missing
  static constexpr std::uint32_t kMissingStyle = 0x2014;      // Yes and No, stop icon, task-modal

  // The font files in their order: the font resource file (carried, not
  // used) and its TrueType file.
  struct FontFile {
    const char* resource;
    const char* trueType;
  };
  static const FontFile kFontFiles[9];

  // install: each TrueType file of folder (empty: the program's own
  // directory) is added for the run time and WM_FONTCHANGE goes to every
  // top-level window.
  zafFontsInstalledTarget(std::int16_t value, bool install, const std::string& folder = std::string());
  ~zafFontsInstalledTarget() override;
  zafFontsInstalledTarget(const zafFontsInstalledTarget&) = delete;
  zafFontsInstalledTarget& operator=(const zafFontsInstalledTarget&) = delete;

  bool IsInstalled() const { return m_installed; }
  std::int16_t GetValue() const { return m_value; }
  // How many of the checked forms-font styles find a TrueType face of their
  // full styled name (a face of another kind counts as found), and how many
  // there are.
  int CountPresentFonts(int* checked = nullptr) const;

 protected:
  // 10026: when a forms font is missing, asks whether to quit; Yes closes
  // the main window.
  void OnCheckFonts();

 private:
  void Broadcast();

  std::int16_t m_value;
  bool m_installed = false;
  std::string m_folder;
};
