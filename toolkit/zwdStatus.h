// The small windows of long work: a progress bar of blocks, the modeless
// status window with a text, an optional icon and an optional progress bar,
// the status bar whose panes are named command targets, and the pane target.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/afx/afxBars.h"
#include "platform/afx/afxDC.h"
#include "platform/afx/afxGdi.h"
#include "platform/afx/afxWnd.h"
#include "shell/framework/zafDialog.h"
#include "shell/framework/zafNamedTarget.h"
#include "toolkit/zwdFrame.h"

// The text-mode status window's template and its control id.
inline constexpr std::uint16_t kStatusTextTemplate = 8000;
inline constexpr int kStatusTextControl = 1006;
inline constexpr int kStatusTextId = 1000;

// Flags of a status window.
inline constexpr std::uint16_t ZSW_TEXT = 1;
inline constexpr std::uint16_t ZSW_TEMPLATE = 2;
inline constexpr std::uint16_t ZSW_PROGRESS = 4;
inline constexpr std::uint16_t ZSW_ICON = 8;

// A bar of blocks filled up to position / range, drawn in a sunken hosted
// pane that hosts nothing. The owner deletes the object; destroying its
// window does not.
class zwdProgressWindow : public zwdHostedPane {
 public:
  zwdProgressWindow();
  ~zwdProgressWindow() override;
  // A visible child of the parent at the rectangle, with the id and font.
  bool Create(HWND parent, const RECT& rect, UINT id, HFONT font);
  void PostNcDestroy() override {}
  // A position below the current one redraws the bar from empty; the
  // position is at most the range.
  void SetPos(int position);
  void SetRange(int range, COLORREF back, COLORREF bar);
  int GetPos() const { return m_position; }
  int GetRange() const { return m_range; }
  // The x the blocks drawn so far reach.
  int GetDrawnExtent() const { return m_drawn; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void Paint();

  int m_range = 100;
  COLORREF m_back;
  COLORREF m_bar;
  int m_position = 0;
  std::unique_ptr<afxDC> m_memory;
  std::unique_ptr<afxBitmap> m_memoryBitmap;
  SIZE m_memorySize{0, 0};
  int m_drawn = 0;
  bool m_incremental = false;
};

class zwdStatusWindow;

// The status window's dialog: in text mode it lays itself out from the
// font's metrics around its text, icon and bar.
class zwdStatusDialog : public zafDialog {
 public:
  zwdStatusDialog(zwdStatusWindow* owner, std::uint16_t templateId, int minWidth, int minHeight);
  bool OnInitDialog() override;
  // Shows the icon in the icon control; the previous icon is destroyed.
  void ShowIcon(HICON icon);
  HWND GetTextControl() const { return m_text; }
  HWND GetIconControl() const { return m_iconControl; }
  // The width the caption needs: the title's, twice the frame and twice an icon.
  int GetCaptionWidth() const { return m_captionWidth; }

 protected:
  void PostNcDestroy() override;
  void LayOutText();

  zwdStatusWindow* m_owner;
  int m_minWidth;
  int m_minHeight;
  int m_lineHeight = 0;
  int m_maxTextWidth = 591;
  int m_captionWidth = 0;
  HWND m_text = nullptr;
  HWND m_iconControl = nullptr;
  HICON m_icon = nullptr;
};

class zwdStatusWindow {
 public:
  // Text mode (ZSW_TEXT): id is the text's string id, the template 8000 and
  // the control id 1006; own template (ZSW_TEMPLATE): id is the template.
  // The dialog shows at once.
  zwdStatusWindow(std::uint16_t id, std::uint16_t flags, std::uint16_t captionId = 0, int controlId = 0,
                  int minWidth = 0, int minHeight = 0);
  // Destroys the dialog.
  ~zwdStatusWindow();
  zwdStatusWindow(const zwdStatusWindow&) = delete;
  zwdStatusWindow& operator=(const zwdStatusWindow&) = delete;

  void SetProgressRange(int range, COLORREF back, COLORREF bar);
  void SetProgress(int position);
  // Loads the icon from the resource modules and shows it.
  void SetIcon(std::uint16_t iconId);

  zwdStatusDialog* GetDialog() const { return m_dialog.get(); }
  zwdProgressWindow& GetProgress() { return m_progress; }
  const std::string& GetText() const { return m_text; }
  std::uint16_t GetFlags() const { return m_flags; }
  int GetControlId() const { return m_controlId; }

 private:
  std::unique_ptr<zwdStatusDialog> m_dialog;
  int m_controlId;
  std::uint16_t m_flags;
  std::string m_text;
  std::string m_caption;
  std::uint16_t m_templateId = 0xFFFF;
  zwdProgressWindow m_progress;
};

// The program's status bar: a command goes to its named targets first.
class zwdStatusBar : public afxStatusBar {
 public:
  zwdStatusBar() = default;
  // The bar with count panes, each without id.
  bool Create(afxWnd* parent, int paneCount, DWORD style, UINT id);
  zafTargetList& Targets() { return m_targets; }
  bool OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  zafTargetList m_targets;
};

// A pane's command target, named by the pane's id in decimal; sizes its pane
// from a sizing string when one is given.
class zwdStatusPaneTarget : public zafNamedTarget {
 public:
  zwdStatusPaneTarget(afxStatusBar* bar, int index, UINT paneId, std::uint16_t sizingId, int width, UINT style);
  afxStatusBar* GetBar() const { return m_bar; }
  int GetIndex() const { return m_index; }

 protected:
  afxStatusBar* m_bar;
  int m_index;
};
