/*
 * Makes the objects a library viewer shows a title with: the title itself, its views and panes,
 * the search windows and the viewer. Each creator sets the caller's status to zbs::kOk before it
 * constructs anything, and only the title's constructor is given that status to change. Titles and
 * panes come back in a unique_ptr, the rest as raw pointers. The views and the search view also
 * receive this kit.
 */
#include "help/zmvViewerKit.h"

#include "help/zmvDisplayPane.h"
#include "help/zmvLibraryView.h"
#include "help/zmvLibraryViewer.h"
#include "help/zmvSearch.h"
#include "help/zmvTitle.h"
#include "help/zmvViewerView.h"
#include "platform/afx/afxWinApp.h"

namespace {

// Looked up at each call rather than kept; null while there is no application object.
HWND MainWindow() { return afxGetApp() ? afxGetApp()->GetMainWnd() : nullptr; }

}  // namespace

void* zmvViewerKit::CreateNothing(zbsStatus* status) {
  *status = zbs::kOk;
  return nullptr;
}

zmvViewerView* zmvViewerKit::CreateView(zbsStatus* status, zmvViewerView** slot, zafDocument* owner,
                                        zmvViewerTitleRef* title, std::uint16_t layoutId) {
  *status = zbs::kOk;
  return new zmvViewerView(slot, owner, title, this, layoutId, 1, 40);
}

zmvViewerView* zmvViewerKit::CreateLibraryView(zbsStatus* status, zmvViewerView** slot, zafDocument* owner,
                                               zmvViewerTitleRef* title, std::uint16_t layoutId,
                                               zmvLibraryHost* host) {
  *status = zbs::kOk;
  // The index layout alone gets the index view; any other layout id falls through to the library
  // view.
  if (layoutId == zmvViewId::kIndexLayout) return new zmvIndexView(slot, owner, title, this, layoutId, host);
  return new zmvLibraryView(slot, owner, title, this, layoutId, host);
}

std::unique_ptr<zmvTitle> zmvViewerKit::CreateTitle(zbsStatus* status, const char* fileName) {
  *status = zbs::kOk;
  // The constructor reports through status, so the kOk above must be stored first or it would
  // erase a failure.
  auto title = std::make_unique<zmvTitle>(status, fileName);
  // A title that could not open is deleted here: nothing half made remains.
  if (*status != zbs::kOk) title.reset();
  return title;
}

std::unique_ptr<zmvBufferedPane> zmvViewerKit::CreateUpperPane(zbsStatus* status) {
  *status = zbs::kOk;
  // Unlike the other panes made here, this one is given the main window, which may be null.
  return std::make_unique<zmvBufferedPane>(zmvPaneId::kNoMenu, MainWindow(), zmvPaneId::kHotspotCursor, false);
}

std::unique_ptr<zmvStyledPane> zmvViewerKit::CreateMainPane(zbsStatus* status) {
  *status = zbs::kOk;
  return std::make_unique<zmvStyledPane>(zmvPaneId::kNoMenu, nullptr, zmvPaneId::kHotspotCursor, true);
}

std::unique_ptr<zmvDisplayPane> zmvViewerKit::CreatePlainPane(zbsStatus* status) {
  *status = zbs::kOk;
  return std::make_unique<zmvDisplayPane>(zmvPaneId::kNoMenu, nullptr, zmvPaneId::kHotspotCursor, true);
}

// A new pane at each call, never the first one shared; changing CreatePlainPane changes both.
std::unique_ptr<zmvDisplayPane> zmvViewerKit::CreateSecondPlainPane(zbsStatus* status) { return CreatePlainPane(status); }

// Differs from the main pane only in the last argument, false here.
std::unique_ptr<zmvStyledPane> zmvViewerKit::CreatePopupPane(zbsStatus* status) {
  *status = zbs::kOk;
  return std::make_unique<zmvStyledPane>(zmvPaneId::kNoMenu, nullptr, zmvPaneId::kHotspotCursor, false);
}

zmvSearchView* zmvViewerKit::CreateSearchView(zbsStatus* status, zmvSearchView** slot, zmvViewerView* view) {
  *status = zbs::kOk;
  return new zmvSearchView(slot, this, view);
}

zmvSearchProgress* zmvViewerKit::CreateSearchProgress(zbsStatus* status, afxWnd* parent) {
  *status = zbs::kOk;
  return new zmvSearchProgress(parent);
}

zmvLibraryViewer* zmvViewerKit::CreateViewer(zbsStatus* status, ztfDocument* document) {
  *status = zbs::kOk;
  return new zmvLibraryViewer(document);
}
