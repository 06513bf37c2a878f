// The view of one help title: a layout view (templates 25800-25807, the
// title id + 50) whose "MVWND" records become topic panes made by the
// viewer kit (1003 the main pane, 1002 the upper strip, 1000 and 1001 plain
// panes; any other id fails the view). It keeps the title's history, sets
// its panes' magnification (commands 25605-25607: 72, 100 and 128 percent)
// and goes to the title's contents. The title view of the Tax Library
// derives from it and adds the buttons, hotkeys and navigation.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/status.h"
#include "help/view/zmvDisplayPane.h"
#include "help/content/zmvLocatorList.h"
#include "toolkit/zwdLayout.h"

class zafDocument;
class zmvViewerKit;
class zmvViewerTitleRef;

namespace zmvViewId {
inline constexpr UINT kZoom72 = 25605;
inline constexpr UINT kZoom100 = 25606;
inline constexpr UINT kZoom128 = 25607;
// Layout templates: title id + 50.
inline constexpr std::uint16_t kFirstLayout = 25800;
inline constexpr std::uint16_t kIndexLayout = 25806;
// The panes' ids in a layout.
inline constexpr UINT kPlainPane = 1000;
inline constexpr UINT kSecondPlainPane = 1001;
inline constexpr UINT kUpperPane = 1002;
inline constexpr UINT kMainPane = 1003;
}  // namespace zmvViewId

class zmvViewerView : public zwdLayoutView {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  // slot (may be null) points at this view while it lives.
  zmvViewerView(zmvViewerView** slot, zafDocument* owner, zmvViewerTitleRef* title, zmvViewerKit* kit,
                std::uint16_t layoutId, std::uint32_t configA = 1, std::uint32_t configB = 40);
  ~zmvViewerView() override;

  // Makes the window with its panes: false when a pane could not be made.
  bool Create(HWND parent, const RECT& rect, UINT id);
  // mainOnly: the contents into the main and upper panes; else into panes
  // 1001 (its non-scrolling region) and 1000. A title without contents is
  // nothing to do.
  ZBS_NODISCARD virtual zbsStatus GoHome(bool mainOnly);
  // Shows a place in the main pane and, with upper, its non-scrolling
  // region in the upper pane.
  ZBS_NODISCARD virtual zbsStatus GoTo(const zmvTopicLocator& target, bool redraw, bool upper);
  // The upper, main, 1001 and 1000 panes in turn; the first failure answers.
  ZBS_NODISCARD zbsStatus SetPanesMagnifier(int percent);
  virtual void Relayout() {}
  // Relayout, then the controls' command states.
  void RelayoutAndUpdate();
  // Becoming the active view brings its controls' command states up to
  // date at once (their states may have changed while another view was
  // active).
  void OnActivateView(bool activate, afxView* activated, afxView* deactivated) override;

  zmvDisplayPane* GetPane(UINT id) const;
  zmvStyledPane* GetMainPane() const;
  zmvBufferedPane* GetUpperPane() const;
  zmvViewerTitleRef* GetTitleRef() const { return m_titleRef; }
  zmvViewerKit* GetKit() const { return m_kit; }
  zmvHistoryList& GetHistory() { return m_history; }
  zbsStatus GetBuildStatus() const { return m_buildStatus; }

 protected:
  bool OnLayoutRecord(const zwdLayoutRecord& record) override;
  // The title view makes the bitmap buttons and hotkeys; here they are left.
  void OnButtonRecord(const zwdLayoutRecord&) override {}
  ZBS_NODISCARD zbsStatus LoadLayout() override;
  BOOL OnEraseBkgnd(HDC dc);
  // The view takes the place its container gives it, smaller than its
  // layout as well: its panes follow the size.
  LRESULT OnPlaceChanging(WPARAM wParam, LPARAM lParam);
  // Leaves the panes shown out of the DC's clip: they paint themselves.
  void ExcludePanes(HDC dc);
  void OnZoom(UINT id);
  void OnUpdateZoom(afxCmdUI* ui);

  zmvViewerView** m_slot;
  zmvViewerTitleRef* m_titleRef;
  zmvViewerKit* m_kit;
  std::uint32_t m_configA;
  std::uint32_t m_configB;
  zmvHistoryList m_history;
  zmvBookmarkList m_marks;
  std::unique_ptr<zmvDisplayPane> m_main;   // 1003
  std::unique_ptr<zmvDisplayPane> m_upper;  // 1002
  std::unique_ptr<zmvDisplayPane> m_plain;  // 1000
  std::unique_ptr<zmvDisplayPane> m_plain2; // 1001
  zbsStatus m_buildStatus = 0;
};
