// The standard viewer kit: the creators of zmvViewerKit as a book view, a
// title's panes, its search window and the search's progress are made
// unless a viewer's own kit makes some differently.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/status.h"
#include "help/content/zmvViewerKit.h"

class zmvDefaultViewerKit : public zmvViewerKit {
 public:
  void* CreateNothing(zbsStatus* status) override;
  zmvViewerView* CreateView(zbsStatus* status, zmvViewerView** slot, zafDocument* owner, zmvViewerTitleRef* title,
                            std::uint16_t layoutId) override;
  zmvViewerView* CreateLibraryView(zbsStatus* status, zmvViewerView** slot, zafDocument* owner,
                                   zmvViewerTitleRef* title, std::uint16_t layoutId, zmvLibraryHost* host) override;
  std::unique_ptr<zmvTitle> CreateTitle(zbsStatus* status, const char* fileName) override;
  std::unique_ptr<zmvBufferedPane> CreateUpperPane(zbsStatus* status) override;
  std::unique_ptr<zmvStyledPane> CreateMainPane(zbsStatus* status) override;
  std::unique_ptr<zmvDisplayPane> CreatePlainPane(zbsStatus* status) override;
  std::unique_ptr<zmvDisplayPane> CreateSecondPlainPane(zbsStatus* status) override;
  std::unique_ptr<zmvStyledPane> CreatePopupPane(zbsStatus* status) override;
  zmvSearchView* CreateSearchView(zbsStatus* status, zmvSearchView** slot, zmvViewerView* view) override;
  zmvSearchProgress* CreateSearchProgress(zbsStatus* status, afxWnd* parent) override;
};
