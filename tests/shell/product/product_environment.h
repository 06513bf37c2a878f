// The program folder a test application starts from and its environment,
// opened the way start-up opens it.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>

#include "calc/status.h"
#include "calc/zbsEnvironment.h"
#include "foundation/zbsPath.h"
#include "shell/app/ztpEngineOptions.h"
#include "shell/product/ztpTaxApp.h"

namespace producttest {

// A copy of the form library under root/program, named by SCANDIRS.TXT.
inline void CopyLibrary(const std::filesystem::path& root, const std::filesystem::path& library) {
  std::filesystem::copy(library, root / "program" / "library", std::filesystem::copy_options::recursive);
  std::ofstream(root / "program" / "SCANDIRS.TXT") << (root / "program" / "library").string() << "\n";
}

// Opens the application's environment as if the program ran from
// root/program, with its cache under root/cache; the environment's status
// (a configuration warning is one a start-up goes on after).
inline zbsStatus OpenEnvironment(ztpTaxApp& app, const std::filesystem::path& root) {
  zbsEnvironment& env = app.GetEnvironment();
  zbsStatus st = 0;
  zbsPath exe(&st, (root / "program" / "calvarin").c_str());
  if (st == 0) st = env.SetExecutablePath(exe);
  if (st != 0) return st;
  env.SetUserCacheDirectory((root / "cache").string());
  env.SetProductConfig(std::make_unique<ztpEngineOptions>());
  return env.Open(nullptr, 1, nullptr, nullptr);
}

}  // namespace producttest
