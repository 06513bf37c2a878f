/*
 * Creates the views, titles, panes and search windows of a book viewer with fixed standard
 * settings, and keeps no state of its own. Titles and panes are handed over as unique_ptr; views
 * and the search windows are plain pointers from new. The creators set *status to kOk themselves,
 * and only opening a title can change it afterwards.
 */
#include "help/view/zmvDefaultViewerKit.h"

#include "help/view/zmvDisplayPane.h"
#include "help/view/zmvLibraryView.h"
#include "help/view/zmvSearch.h"
#include "help/content/zmvTitle.h"
#include "help/view/zmvViewerView.h"
#include "platform/afx/afxWinApp.h"

namespace {

// Looked up at each call; null while there is no application object.
HWND MainWindow() { return afxGetApp() ? afxGetApp()->GetMainWnd() : nullptr; }

}  // namespace

// Null together with kOk is the intended answer, so a caller must not take the null for a failure.
void* zmvDefaultViewerKit::CreateNothing(zbsStatus* status) {
  *status = zbs::kOk;
  return nullptr;
}

zmvViewerView* zmvDefaultViewerKit::CreateView(zbsStatus* status, zmvViewerView** slot, zafDocument* owner,
                                        zmvViewerTitleRef* title, std::uint16_t layoutId) {
  *status = zbs::kOk;
  return new zmvViewerView(slot, owner, title, this, layoutId, 1, 40);
}

zmvViewerView* zmvDefaultViewerKit::CreateLibraryView(zbsStatus* status, zmvViewerView** slot, zafDocument* owner,
                                               zmvViewerTitleRef* title, std::uint16_t layoutId,
                                               zmvLibraryHost* host) {
  *status = zbs::kOk;
  // Only the index layout gets the index view; any other layoutId gives a plain library view.
  if (layoutId == zmvViewId::kIndexLayout) return new zmvIndexView(slot, owner, title, this, layoutId, host);
  return new zmvLibraryView(slot, owner, title, this, layoutId, host);
}

std::unique_ptr<zmvTitle> zmvDefaultViewerKit::CreateTitle(zbsStatus* status, const char* fileName) {
  *status = zbs::kOk;
  // The constructor reports through the same status, so kOk has to be set before this line, not
  // after it.
  auto title = std::make_unique<zmvTitle>(status, fileName);
  // A title that could not open is deleted here: nothing half made remains.
  if (*status != zbs::kOk) title.reset();
  return title;
}

std::unique_ptr<zmvBufferedPane> zmvDefaultViewerKit::CreateUpperPane(zbsStatus* status) {
  *status = zbs::kOk;
  // Unlike the other panes, this one is given the main window instead of null.
  return std::make_unique<zmvBufferedPane>(zmvPaneId::kNoMenu, MainWindow(), zmvPaneId::kHotspotCursor, false);
}

std::unique_ptr<zmvStyledPane> zmvDefaultViewerKit::CreateMainPane(zbsStatus* status) {
  *status = zbs::kOk;
  return std::make_unique<zmvStyledPane>(zmvPaneId::kNoMenu, nullptr, zmvPaneId::kHotspotCursor, true);
}

std::unique_ptr<zmvDisplayPane> zmvDefaultViewerKit::CreatePlainPane(zbsStatus* status) {
  *status = zbs::kOk;
  return std::make_unique<zmvDisplayPane>(zmvPaneId::kNoMenu, nullptr, zmvPaneId::kHotspotCursor, true);
}

// Goes through CreatePlainPane, so a change of settings there reaches both plain panes.
std::unique_ptr<zmvDisplayPane> zmvDefaultViewerKit::CreateSecondPlainPane(zbsStatus* status) { return CreatePlainPane(status); }

std::unique_ptr<zmvStyledPane> zmvDefaultViewerKit::CreatePopupPane(zbsStatus* status) {
  *status = zbs::kOk;
  // Differs from the main pane only in the last argument, false here.
  return std::make_unique<zmvStyledPane>(zmvPaneId::kNoMenu, nullptr, zmvPaneId::kHotspotCursor, false);
}

zmvSearchView* zmvDefaultViewerKit::CreateSearchView(zbsStatus* status, zmvSearchView** slot, zmvViewerView* view) {
  *status = zbs::kOk;
  return new zmvSearchView(slot, this, view);
}

zmvSearchProgress* zmvDefaultViewerKit::CreateSearchProgress(zbsStatus* status, afxWnd* parent) {
  *status = zbs::kOk;
  return new zmvSearchProgress(parent);
}
