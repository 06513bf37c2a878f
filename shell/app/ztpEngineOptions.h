// The engine options: one section of the program INI ("[EngineOptions]" by
// the product module's string 1202) whose keys are product strings
// 1210-1226. Read when the engine environment opens (Check), written back
// in place when it closes (Close), through a temporary file that then
// replaces the old one.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "calc/ztpProductConfig.h"
#include "foundation/status.h"

class ztpEngineOptions : public ztpProductConfig {
 public:
  // Product strings: the file's extension and name, the section name.
  static constexpr std::uint16_t kFileExtension = 1200;
  static constexpr std::uint16_t kFileName = 1201;
  static constexpr std::uint16_t kSection = 1202;
  // The keys: the program directory, the numbered form folders ("#" stands
  // for any run of digits), the options and paths up to kLastKey.
  static constexpr std::uint16_t kProgramDirKey = 1210;
  static constexpr std::uint16_t kFolderKey = 1211;
  static constexpr std::uint16_t kPath1220 = 1220;
  static constexpr std::uint16_t kPath1221 = 1221;
  static constexpr std::uint16_t kLibraryDirKey = 1226;
  static constexpr std::uint16_t kLastKey = 1226;
  // The temporary file the section is rewritten through.
  static constexpr const char* kTempName = "JVINITMP";

  // fileName: the INI's file name (with its extension; a bare name lives in
  // the configuration directory); empty: product strings 1201 and 1200.
  explicit ztpEngineOptions(std::string fileName = std::string());

  // The defaults: options 1212, 1216, 1224, 1225 are 1, the others 0, the
  // paths empty.
  void Reset();
  // Reads the section; 1004 or 1008 (warnings) when the file is missing.
  ZBS_NODISCARD zbsStatus Load();
  // Applies one "key=value" of the section (both trimmed); unknown keys are
  // ignored.
  ZBS_NODISCARD zbsStatus ApplyEntry(const std::string& key, const std::string& value);
  // The section's body, one "key=value" line each.
  ZBS_NODISCARD zbsStatus WriteEntries(std::string* out) const;
  // Rewrites the section in place (appended when the file has none).
  ZBS_NODISCARD zbsStatus Save();
  // The INI's full path; zcalc::kProductStringMissing without its name.
  ZBS_NODISCARD zbsStatus GetInitFilePath(std::string* path) const;

  ZBS_NODISCARD zbsStatus Check() override {
    const zbsStatus status = Load();
    SetInitialised(status == 0 || status == zcalc::kProgramIniMissing || status == zcalc::kConfigWarning);
    return status;
  }
  ZBS_NODISCARD zbsStatus Close() override { return Save(); }

  std::uint32_t GetOption(std::uint16_t key) const;
  const std::string& GetPath(std::uint16_t key) const;
  const std::vector<std::string>& GetFolderTexts() const { return m_folderTexts; }
  bool HasProgramDirOverride() const { return m_hasProgramDir; }
  // The full path of the INI the last Load read; empty when it found none.
  const std::string& GetFoundPath() const { return m_foundPath; }

 private:
  struct Key {
    std::uint16_t id;
    std::string text;
  };
  ZBS_NODISCARD zbsStatus BuildKeys();
  const Key* FindKey(const std::string& key) const;
  ZBS_NODISCARD zbsStatus Section(std::string* name) const;
  // The INI to read: the configuration directory's, else the program
  // directory's; empty when neither exists.
  std::string FindFile(zbsStatus* status);

  std::string m_fileName;
  std::map<std::uint16_t, std::uint32_t> m_options;
  std::map<std::uint16_t, std::string> m_paths;
  std::vector<std::string> m_folderTexts;
  std::vector<Key> m_keys;
  std::string m_foundDirectory;
  std::string m_foundPath;
  bool m_hasProgramDir = false;
};
