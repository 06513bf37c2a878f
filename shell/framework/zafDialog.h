// The base of every dialog of the program: a modal run that disables the
// main window and gives the focus back afterwards, a modeless mode named by
// a holder pointer (a second request only brings the open dialog up), a
// caption from the string table and centring on the main window. Also the
// centring helper and two list-box helpers that dialogs use.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/afx/afxDialog.h"
#include "shell/framework/zafApp.h"
#include "shell/framework/zafMessages.h"
#include "shell/framework/zafWindowObject.h"
#include "shell/framework/zafResString.h"

// The private message that asks a dialog to refresh itself at idle time.
inline constexpr UINT ZWM_IDLEREFRESH = 2033;

class zafDialog : public afxDialog {
  AFX_DECLARE_DYNAMIC(zafDialog)
  AFX_DECLARE_MESSAGE_MAP()

 public:
  explicit zafDialog(std::uint16_t templateId, afxWnd* parent = nullptr);
  ~zafDialog() override;

  // Clears the open-window word, then destroys the window.
  bool DestroyWindow() override;
  virtual void DisableWindow() { ::EnableWindow(m_hWnd, 0); }
  virtual void EnableWindow() { ::EnableWindow(m_hWnd, 1); }
  // The dialog's result. A dialog open modeless answers IDCANCEL at once.
  // With a main window that is enabled, the focused window is remembered,
  // the main window disabled for the run and enabled again, and the focus
  // goes back to the remembered window when it still exists.
  virtual INT_PTR RunModal();
  // When the holder names an open dialog, brings it to the top and answers
  // true; else the holder names this dialog and the window is made from the
  // template (on failure the holder is cleared and the caller keeps the
  // object). An open modeless dialog deletes itself when its window goes.
  bool CreateModeless(zafDialog** holder, afxWnd* parent = nullptr);
  // Registers the dialog with the application (for its tips), sets the
  // caption when one was given, centres the dialog on the main window.
  bool OnInitDialog() override;
  // Modeless: destroys the window; modal: ends with IDCANCEL.
  void OnCancel() override;
  // Called for ZWM_IDLEREFRESH; nothing by default.
  virtual void OnIdleRefresh() {}
  // The window object (a form shown in the dialog) that is active while
  // the dialog is: the previous one is told it is no longer active and
  // forgotten, the new one that it is; when that answers 0 it becomes the
  // dialog's (the dialog is its owner, and another dialog that held it lets
  // it go) and the main window hears of it (ZWM_ACTIVATEWINDOW). Answers
  // the new object's status.
  zbsStatus SetActiveObject(zafWindowObject* object);
  zafWindowObject* GetActiveObject() const { return m_activeObject; }
  // The object is going: the dialog no longer holds it, and tells nobody.
  void ForgetActiveObject(zafWindowObject* object);

  // The caption that replaces the template's (empty: the template's stays).
  zafResString& Caption() { return m_caption; }
  bool IsModeless() const { return m_holder != nullptr; }
  bool IsOpen() const { return m_open; }

 protected:
  void PostNcDestroy() override;
  LRESULT OnVKeyToItem(WPARAM wParam, LPARAM lParam);
  LRESULT OnSysCommand(WPARAM wParam, LPARAM lParam);
  LRESULT OnIdleRefreshMessage(WPARAM wParam, LPARAM lParam);
  // The application realises its palette for the dialog (the installed
  // palette handlers; nothing without them). A palette changed by another
  // window is realised here with redraw; changed by the dialog itself, the
  // main window is redrawn with its children at once.
  LRESULT OnQueryNewPalette(WPARAM wParam, LPARAM lParam);
  LRESULT OnPaletteChanged(WPARAM wParam, LPARAM lParam);
  // With an active object, the main window hears of the dialog's
  // activation (ZWM_ACTIVATEWINDOW), then the default handling.
  void OnActivate(UINT state, HWND other, BOOL minimized);
  // The dialog's tips take the tool messages of its controls.
  LRESULT OnToolMessage(WPARAM wParam, LPARAM lParam);

  std::uint16_t m_templateId;
  zafDialog** m_holder = nullptr;
  bool m_open = false;
  zafResString m_caption;
  HWND m_window = nullptr;  // the window while it lives (m_hWnd goes first)
  std::unique_ptr<zafMessageRelay> m_relay;
  zafWindowObject* m_activeObject = nullptr;
};

// Moves the window relative to the main window's rectangle (onScreen 0, a
// main window that is there and not minimised), else relative to the
// screen: kind 0 centres, 1 aligns the top-left corners, 2 the top-right,
// 3 the bottom-right, 4 the bottom-left; other kinds leave it.
void CenterWindowOnParent(HWND window, int kind, int onScreen);

// The current selection of a list box of the dialog; -1 when the item is
// not there.
int GetDlgListCurSel(HWND dialog, int itemId);
int SetDlgListCurSel(HWND dialog, int itemId, int index);

// The program's bitmap: loaded from a given module, its size cached.
class zafBitmap {
 public:
  zafBitmap() = default;
  // Loads the bitmap from the module (made the current resource module for
  // the load); *status zaf::kBitmapNotLoaded when it cannot be loaded.
  zafBitmap(zbsStatus* status, std::uint16_t id, HINSTANCE module);
  // Takes over a bitmap that is already there.
  explicit zafBitmap(HBITMAP bitmap) : m_bitmap(bitmap) {}
  virtual ~zafBitmap();
  zafBitmap(const zafBitmap&) = delete;
  zafBitmap& operator=(const zafBitmap&) = delete;

  HBITMAP GetHandle() const { return m_bitmap; }
  // 2, 16 or 256 for 1, 4 or 8 bits per pixel; 0 for other depths.
  int GetColorCount() const;
  // The depth of the bitmap resource loaded (the picture itself is held in
  // full colour), else of the bitmap attached.
  int GetBitsPerPixel() const;
  int GetWidthBytes() const;
  int GetWidth() const;
  int GetHeight() const;
  // (0, 0, width, height); empty without a bitmap.
  RECT GetRect() const;
  // The palette made from the bitmap's colours, owned (null until set).
  void SetPalette(HPALETTE palette);
  HPALETTE GetPalette() const { return m_palette; }

 protected:
  bool Describe(BITMAP* info) const;
  void CacheSize() const;
  HBITMAP m_bitmap = nullptr;
  HPALETTE m_palette = nullptr;
  int m_bitsPerPixel = 0;  // of the resource loaded, else asked of the bitmap
  mutable int m_width = -1;
  mutable int m_height = -1;
};
