// What the help library's title and viewer tests share: the program's
// resources while a test runs, and the small titles of the title fixture.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "help/view/zmvLibraryView.h"
#include "help/content/zmvTitle.h"
#include "help/content/zmvViewerKit.h"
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

// A window for a book's view that asks nothing of it.
class NoHost : public zmvLibraryHost {
 public:
  zbsStatus AddTitleHistory(std::unique_ptr<zmvTopicLocator>, bool) override { return 0; }
  zbsStatus ShowTitleTopic(std::uint16_t, const char*) override { return 0; }
  void PlayClip(const std::string&, const RECT&) override {}
};

// Opens the title (as `titleId`) and makes its book view of `layout` in
// `parent`, over `place`, asking `host`.
inline ::testing::AssertionResult MakeBookView(zmvViewerKit& kit, const char* path, std::uint16_t titleId,
                                               std::uint16_t layout, HWND parent, const RECT& place,
                                               zmvLibraryHost* host, std::unique_ptr<zmvViewerTitleRef>* ref,
                                               zmvLibraryView** view) {
  zbsStatus st = 1;
  *ref = std::make_unique<zmvViewerTitleRef>(&st, &kit, path, titleId);
  if (st != 0) return ::testing::AssertionFailure() << "the title did not open: " << st;
  *view = static_cast<zmvLibraryView*>(kit.CreateLibraryView(&st, nullptr, nullptr, ref->get(), layout, host));
  if (st != 0 || *view == nullptr) return ::testing::AssertionFailure() << "no view: " << st;
  if (!(*view)->Create(parent, place, 1)) return ::testing::AssertionFailure() << "the view's window was not made";
  return ::testing::AssertionSuccess();
}

// The book view's window and its title go.
inline void DestroyBookView(std::unique_ptr<zmvViewerTitleRef>* ref, zmvLibraryView* view) {
  if (view != nullptr && view->GetSafeHwnd() != nullptr) view->DestroyWindow();
  ref->reset();
}

}  // namespace helptest
