// A printing test: headless window system, the fixed-metrics fonts (or the
// bundled faces for PDFs read back), a print directory, a configuration
// directory for the printer profile, and a program INI for [Print].
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/wingdi/wgfont.h"
#include "platform/winsvc/winsvc.h"
#include "platform/wintest/wtFixture.h"
#include "tests/support/tempdir.h"

class PrinterTest : public wtWindowTest {
 protected:
  void SetUp() override {
    previousFonts = wgGetFontBackend();
    wgSetFontBackend(wgFixedFontBackend());
    wsSetPrintDirectory(printDir.path());
  }
  void TearDown() override {
    wtWindowTest::TearDown();
    wsResetServices();
    wgSetFontBackend(previousFonts);
  }
  static void Write(const std::string& path, const std::string& text) {
    std::string folder = path.substr(0, path.rfind('/'));
    ASSERT_EQ(std::system(("mkdir -p '" + folder + "'").c_str()), 0);
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
  // The printer profile "printers.ini".
  void Profile(const std::string& text) { Write(config.path() + "/calvarin/printers.ini", text); }
  // A program INI with a [Print] section; its path.
  std::string ProgramIni(const std::string& printSection) {
    std::string path = config.path() + "/TPRWIN98.INI";
    Write(path, "[Print]\n" + printSection);
    return path;
  }

  testsupport::TempDir printDir;
  testsupport::TempDir config;
  testsupport::ScopedEnv xdg{"XDG_CONFIG_HOME", config.path().c_str()};
  std::shared_ptr<wgFontBackend> previousFonts;
};
