// The zoom commands of form windows: "zfmCmdMagnifyForm" zooms the one page
// view it is bound to (its context menu), "zfmCmdMagnifyAllForm" zooms
// every form window of a document but the fixed ones and keeps the choice in
// [Preferences] MagnifyScaleX/Y, from which new form windows start.
#pragma once

#include <cstdint>

#include "platform/wincore/wincore.h"
#include "shell/framework/zafNamedTarget.h"

class afxCmdUI;
class ztfDocument;
class zwePageView;

inline constexpr UINT kZfmCmdFit = 12200;
inline constexpr UINT kZfmCmdZoomLast = 12208;
inline constexpr UINT kZfmCmdFitAll = 12234;
inline constexpr UINT kZfmCmdZoomAllLast = 12242;
// Form windows with this context menu (the tax summary and other fixed
// windows) keep their zoom when all forms are zoomed.
inline constexpr UINT kZfmFixedFormMenu = 10004;
// [Preferences] keys and defaults.
inline constexpr std::uint16_t kIdsPreferences = 10592;
inline constexpr std::uint16_t kIdsMagnifyScaleX = 12420;
inline constexpr std::uint16_t kIdsMagnifyScaleY = 12421;
inline constexpr std::uint16_t kIdsMagnifyScaleXDefault = 12422;
inline constexpr std::uint16_t kIdsMagnifyScaleYDefault = 12423;

// The percentage of a command of either target (0 for Fit).
std::uint16_t zfmZoomOfCommand(UINT id);

class zfmCmdMagnifyForm : public zafNamedTarget {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  explicit zfmCmdMagnifyForm(zwePageView* view);
  // Whether the command's zoom is the view's.
  bool IsCurrentZoom(UINT id) const;

 private:
  void OnZoom(UINT id);
  void OnUpdateZoom(afxCmdUI* ui);
  zwePageView* m_view;
};

class zfmCmdMagnifyAllForm : public zafNamedTarget {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  explicit zfmCmdMagnifyAllForm(ztfDocument* document);
  // Zooms the document's form windows (Fit: all of them; a percentage:
  // all but the fixed ones), stopping at the first failure, and stores the
  // choice; the walk's status.
  ZBS_NODISCARD zbsStatus ZoomAll(UINT id);

 private:
  void OnZoom(UINT id);
  void OnUpdateZoom(afxCmdUI* ui);
  ztfDocument* m_document;
};

// The zoom kept in the INI for a new form window.
void zfmApplySavedMagnification(zwePageView* view);
