// The viewer kit: the table of creators a library viewer builds a title's
// windows with, declared here so that a title and its views reach their
// makers without knowing them; zmvDefaultViewerKit is the standard table.
// Each creator sets the caller's status (0 on entry, 3 when memory runs
// out) and deletes an object whose construction left a status, answering
// null.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/status.h"

class afxWnd;
class zafDocument;
class zmvBufferedPane;
class zmvDisplayPane;
class zmvLibraryHost;
class zmvSearchProgress;
class zmvSearchView;
class zmvStyledPane;
class zmvTitle;
class zmvViewerTitleRef;
class zmvViewerView;

class zmvViewerKit {
 public:
  virtual ~zmvViewerKit() = default;

  // 0: nothing, status 0.
  virtual void* CreateNothing(zbsStatus* status) = 0;
  // 1: the view of a title with the layout (the view's window is made by
  // its Create; the window owns the view).
  virtual zmvViewerView* CreateView(zbsStatus* status, zmvViewerView** slot, zafDocument* owner,
                                    zmvViewerTitleRef* title, std::uint16_t layoutId) = 0;
  // 1, for the help window's books: the book view of the layout, the index
  // view for the Tax Library Index's layout (25806); the host answers what
  // reaches past the view.
  virtual zmvViewerView* CreateLibraryView(zbsStatus* status, zmvViewerView** slot, zafDocument* owner,
                                           zmvViewerTitleRef* title, std::uint16_t layoutId, zmvLibraryHost* host) = 0;
  // 2: a title opened on the file.
  virtual std::unique_ptr<zmvTitle> CreateTitle(zbsStatus* status, const char* fileName) = 0;
  // 3: the upper strip (no context menu, no text selection).
  virtual std::unique_ptr<zmvBufferedPane> CreateUpperPane(zbsStatus* status) = 0;
  // 4: the main pane (text selection on).
  virtual std::unique_ptr<zmvStyledPane> CreateMainPane(zbsStatus* status) = 0;
  // 5 and 6: a plain pane (text selection on).
  virtual std::unique_ptr<zmvDisplayPane> CreatePlainPane(zbsStatus* status) = 0;
  virtual std::unique_ptr<zmvDisplayPane> CreateSecondPlainPane(zbsStatus* status) = 0;
  // 7: the pane of a popup (no text selection).
  virtual std::unique_ptr<zmvStyledPane> CreatePopupPane(zbsStatus* status) = 0;
  // 8: the search window of a book view (layout 25603); slot names it while
  // it lives (its frame owns it once made).
  virtual zmvSearchView* CreateSearchView(zbsStatus* status, zmvSearchView** slot, zmvViewerView* view) = 0;
  // 9: a search's progress dialog (template 25602), not yet opened.
  virtual zmvSearchProgress* CreateSearchProgress(zbsStatus* status, afxWnd* parent) = 0;
};
