// calvarin-uninstall [--yes] [FOLDER]: removes the installation of Calvarin
// whose program folder is FOLDER (by default the folder this program lies
// in), after the user agreed, by the installation's manifest. With --yes it
// asks nothing (the answer is given on the command line). Exit codes: 0
// removed, 1 the user kept it, 2 a usage error, 3 not everything could be
// removed or there is no manifest.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/winctl/winctl.h"
#include "platform/wingdi/wingdi.h"
#include "platform/winhost/winhost.h"
#include "shell/uninstall/zunUninstall.h"

namespace {

std::string OwnFolder() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string(".") : self.parent_path().string();
}

}  // namespace

int main(int argc, char** argv) {
  bool ask = true;
  std::string folder;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--yes") == 0) ask = false;
    else if (folder.empty() && argv[i][0] != '-') folder = argv[i];
    else {
      std::fprintf(stderr, "usage: calvarin-uninstall [--yes] [FOLDER]\n");
      return 2;
    }
  }
  if (folder.empty()) folder = OwnFolder();
  const bool shown = ask && whStart();
  if (shown) wgInstallWindowDCs();
  if (ask) {
    const std::string question = "Remove Calvarin from " + folder +
                                 "?\n\nThe program's files are removed; your tax returns and every other file of "
                                 "yours stay where they are.";
    if (!shown || MessageBox(nullptr, question.c_str(), "Calvarin Uninstall", MB_YESNO | MB_ICONQUESTION) != IDYES) {
      if (!shown) std::fprintf(stderr, "calvarin-uninstall: no display to ask on; run it with --yes\n");
      if (shown) whStop();
      return 1;
    }
  }
  zunOutcome outcome;
  const zbsStatus status = zunUninstall(folder, &outcome);
  std::string report = status == zbs::kOk ? "Calvarin was removed." : "Calvarin could not be removed completely.";
  report += " " + std::to_string(outcome.removed) + " files removed";
  if (outcome.refused != 0) report += ", " + std::to_string(outcome.refused) + " outside the installation left";
  std::fprintf(stderr, "calvarin-uninstall: %s (status %s)\n", report.c_str(), zbs::StatusName(status).c_str());
  if (shown) {
    MessageBox(nullptr, report.c_str(), "Calvarin Uninstall", MB_OK | (status == zbs::kOk ? MB_ICONINFORMATION : MB_ICONEXCLAMATION));
    whStop();
  }
  return status == zbs::kOk ? 0 : 3;
}
