// The version details of command 10033: the program's build stamps, the
// arguments of the argument files ("engine.arg" beside the program and
// every "formset.arg" below the folders of SCANDIRS.TXT), the module
// identifier, the form sets of the library and the versions of the
// program's files, shown in dialog 10006.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/status.h"
#include "shell/framework/zafDialog.h"

class zbsEnvironment;

class ztpArgumentList {
 public:
  // The text never reaches this length: a part that would is dropped.
  static constexpr std::size_t kLimit = 4096;
  // Only the first bytes of an argument file count.
  static constexpr std::size_t kFileBytes = 100;

  // engine.arg of the program directory, then the formset.arg files found
  // depth first below each folder of the environment's SCANDIRS.TXT (folders
  // that do not exist are skipped). zbs::kFileNotFound without that file.
  ZBS_NODISCARD zbsStatus Collect(const zbsEnvironment& environment, const std::string& programDir);
  // Collect, then the parts one by one.
  ZBS_NODISCARD zbsStatus Split(const zbsEnvironment& environment, const std::string& programDir,
                                std::vector<std::string>* parts);
  // Joins the text with "&" while the whole stays below kLimit characters.
  void Append(const std::string& text);
  // The file's first kFileBytes bytes, up to a zero byte, as one part; a
  // missing file adds nothing.
  void ReadFile(const std::string& path);
  const std::string& GetText() const { return m_text; }

 private:
  std::string m_text;
};

// The version text of a file with version information: its name and four
// numbers; false for a file without it.
bool ztpVersionText(const std::string& path, std::string* text);

// The installed update components as the details list them, one line
// each; the online services (a level above) install the lister at
// start-up. Without one the details list none.
using ztpInstalledComponentLister = std::vector<std::string> (*)();
// Installs the lister (null removes it); answers the previous one.
ztpInstalledComponentLister ztpSetInstalledComponentLister(ztpInstalledComponentLister lister);

// The title and lines the details show; the caller's status when the
// argument files cannot be collected.
ZBS_NODISCARD zbsStatus ztpCollectVersionDetails(const zbsEnvironment& environment, const std::string& programDir,
                                                 std::string* title, std::vector<std::string>* lines);

class ztpVersionDetailsDialog : public zafDialog {
 public:
  static constexpr std::uint16_t kTemplate = 10006;
  static constexpr int kTitleId = 1007;
  static constexpr int kListId = 1008;

  ztpVersionDetailsDialog(std::string title, std::vector<std::string> lines)
      : zafDialog(kTemplate), m_title(std::move(title)), m_lines(std::move(lines)) {}
  bool OnInitDialog() override;

 private:
  std::string m_title;
  std::vector<std::string> m_lines;
};
