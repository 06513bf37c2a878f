// What the help library's title and viewer tests share: the program's
// resources while a test runs, and the small titles of the title fixture.
#pragma once

#include <string>

#include "platform/afx/afxWinApp.h"
#include "platform/winres/winres.h"
#include "shell/framework/zafResString.h"
#include "tests/support/title_fixture.h"

namespace helptest {

using helptitles_test::RunSql;
using helptitles_test::Topic;

// The program's resource module as the framework's resources.
class Resources {
 public:
  Resources() : m_module(LoadResourceModule(CALVARIN_PROGRAM_RES)) { afxSetResourceHandle(m_module); }
  ~Resources() {
    afxSetResourceHandle(nullptr);
    FreeResourceModule(m_module);
  }
  Resources(const Resources&) = delete;
  Resources& operator=(const Resources&) = delete;
  bool Loaded() const { return m_module != nullptr; }

 private:
  HINSTANCE m_module;
};

inline std::string Text(unsigned id) { return zafLoadText(static_cast<std::uint16_t>(id)); }

}  // namespace helptest
