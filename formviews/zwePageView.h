// The windows that show a form facsimile. zweView is a view that belongs
// to one form, titles itself from it and lays its page out at its first
// real size; zwePageView shows one page of its form through a screen form
// renderer at a zoom, with page margins, scroll bars, keyboard scrolling and
// optional off-screen drawing, and repaints the values when its form has
// been recalculated; zweFormChildFrame is the MDI child frame of form
// windows, which limits their number and cascades new ones.
#pragma once

#include <cstdint>
#include <memory>

#include "formviews/ztfDocumentWatcher.h"
#include "formviews/zweFormRenderer.h"
#include "foundation/status.h"
#include "toolkit/zwdFrame.h"
#include "toolkit/zwdView.h"

class zfdFormDefSet;
class ztfDocument;
class ztfForm;
class ztfFormBase;

// A form was recalculated (lParam the form, 0 when nothing is pending).
inline constexpr UINT kZweMsgFormCalculated = 0x84D;
// A form is going (lParam the form as a ztfFormBase*): its views close.
inline constexpr UINT kZweMsgFormRemoved = kMsgFormRemoving;
// Zoom percentages of the window width, and "Fit" (the whole page).
inline constexpr std::uint16_t kZweFitHeight = 100;
// The most form frames open at once; creating one more closes one.
inline constexpr int kZweMaxFormFrames = 25;
// Flag of NotifyTitleChanged: only the scroll bars are brought up to date.
inline constexpr int kZweScrollBarsOnly = 2;

class zweView : public zwdView {
  AFX_DECLARE_DYNAMIC(zweView)
  AFX_DECLARE_MESSAGE_MAP()

 public:
  zweView(zafDocument* owner, ztfForm* form);

  // Kind 0: a form frame; 1: a pop-up frame.
  afxFrameWnd* CreateFrame(int kind) override;
  // The form's title with its parents' first and, unless the definition's
  // type code is 2 or 4, its description; without a form the base title.
  zbsString& GetTitle(zbsString& out) override;
  // The command hook first.
  bool OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;

  virtual int Refresh(int flags) { return NotifyTitleChanged(flags); }
  virtual afxCmdTarget* GetCommandHook() { return nullptr; }
  virtual void SetForm(ztfForm* form) { m_form = form; }
  virtual void OnFirstSize(UINT type, int cx, int cy);

  ztfForm* GetForm() const { return m_form; }
  bool IsFirstSizePending() const { return m_firstSizePending != 0; }

 protected:
  void OnSize(UINT type, int cx, int cy);
  LRESULT OnFormRemoved(WPARAM wParam, LPARAM lParam);

  ztfForm* m_form = nullptr;
  std::uint32_t m_firstSizePending = 1;
};

// Construction settings of a page view.
struct zwePageViewSettings {
  bool horizontalScroll = true;
  bool verticalScroll = true;
  std::uint16_t zoom = 100;
  bool fitOnResize = true;
  bool marginsOn = true;
  RECT margins{5, 5, 5, 5};
  bool offScreen = false;
};

class zwePageView : public zweView {
  AFX_DECLARE_DYNAMIC(zwePageView)
  AFX_DECLARE_MESSAGE_MAP()

 public:
  // With suppressSetup the renderer is neither made nor the view
  // registered (a derived class does it).
  zwePageView(bool suppressSetup, zafDocument* owner, ztfForm* form, const zwePageViewSettings& settings);
  ~zwePageView() override;

  zbsStatus SetActiveSelf(int active) override;
  // Flag 2: the scroll bars only.
  int NotifyTitleChanged(int flags) override;
  // With the scroll bars the view was made with.
  bool CreateAsChild(afxWnd* parent, const char* title, DWORD style, const RECT& rect, UINT id,
                     const char* className) override;
  // A values repaint of the whole client area.
  int Refresh(int flags) override;
  void OnFirstSize(UINT type, int cx, int cy) override;

  virtual void SetMarginsOn(bool on, bool redraw);
  virtual void SetMarginRect(const RECT& rect, bool redraw);
  virtual void SetFitOnResize(bool on, bool redraw);
  virtual void SetZoom(std::uint16_t percent, bool redraw);
  virtual void SetFitZoom(bool redraw);
  ZBS_NODISCARD virtual zbsStatus Repaint(HDC dc);
  ZBS_NODISCARD virtual zbsStatus RedrawField(std::uint16_t field, std::uint16_t row, HDC dc);
  // Client coordinates.
  ZBS_NODISCARD virtual zbsStatus GetFieldRect(RECT* rect, std::uint16_t field, std::uint16_t row);
  virtual SIZE GetPageSize() const { return SIZE{m_pageWidth, m_pageHeight}; }
  ZBS_NODISCARD virtual zbsStatus HitTest(std::uint16_t* field, std::uint16_t* row, int x, int y);
  virtual POINT GetScrollOffset();
  // which: 0 horizontal, 1 vertical, 3 both.
  ZBS_NODISCARD virtual zbsStatus ScrollTo(int x, int y, int which);
  virtual void SetScrollBars(int which, bool on);
  virtual bool IsFieldInRect(std::uint16_t field, std::uint16_t row, const RECT& rect);
  virtual bool IsFieldVisible(std::uint16_t field, std::uint16_t row);
  // band: {left, top, right, bottom} percentages of the client area kept
  // clear; centre: centre the field vertically.
  ZBS_NODISCARD virtual zbsStatus ScrollFieldIntoView(std::uint16_t field, std::uint16_t row, const RECT& band,
                                                      bool centre);
  ZBS_NODISCARD virtual zbsStatus CreateRenderer();
  virtual SIZE GetPageArea();
  virtual void MeasurePage(HDC dc);
  // Page Up/Down, arrows, Home and End (with Ctrl both axes); 1 when handled.
  virtual int OnKey(UINT key);
  ZBS_NODISCARD virtual zbsStatus Draw(const RECT& rect, HDC dc, bool valuesOnly);

  // The zoom rule: sets the magnification from the zoom and height-fit
  // percentages and the page area; *changed when it did.
  ZBS_NODISCARD zbsStatus ApplyZoom(bool* changed, HDC dc = nullptr);
  // Kind 0: the stored margins, on; 1: none, off; 2: new margins while on.
  ZBS_NODISCARD zbsStatus ApplyMargins(int kind, const RECT* rect, HDC dc);
  void UpdateScrollBars(HDC dc = nullptr);

  zweFormRenderer* GetRenderer() const { return m_renderer.get(); }
  std::uint16_t GetZoom() const { return m_zoom; }
  std::uint16_t GetHeightFit() const { return m_heightFit; }
  std::uint16_t GetMagnification() const;
  SIZE GetLineStep() const { return SIZE{m_lineX, m_lineY}; }
  SIZE GetPageStep() const { return SIZE{m_pageStepX, m_pageStepY}; }
  bool IsHostedInDialog() const { return m_hostedInDialog != 0; }
  void SetHostedInDialog(bool on) { m_hostedInDialog = on ? 1 : 0; }
  void SetOffScreen(bool on) { m_offScreen = on ? 1 : 0; }

 protected:
  void OnSize(UINT type, int cx, int cy);
  void OnPaint();
  BOOL OnEraseBkgnd(HDC dc);
  void OnVScroll(UINT code, UINT pos, HWND bar);
  void OnHScroll(UINT code, UINT pos, HWND bar);
  void OnKeyDown(UINT key, UINT repeat, UINT flags);
  void OnRButtonUp(UINT flags, POINT point);
  LRESULT OnFormCalculated(WPARAM wParam, LPARAM lParam);
  void OnScroll(int bar, UINT code, UINT pos);
  // Whether the form is the view's and belongs to a form set of the view's
  // form-set definition.
  bool IsOwnForm(LPARAM form) const;

  std::unique_ptr<zweFormRenderer> m_renderer;
  zfdFormDefSet* m_setDefinition = nullptr;
  std::uint32_t m_hScroll = 0;
  std::uint32_t m_vScroll = 0;
  std::uint16_t m_zoom = 100;
  std::uint16_t m_heightFit = 0;
  RECT m_margins{0, 0, 0, 0};
  std::uint32_t m_marginsOn = 0;
  std::uint32_t m_fitOnResize = 1;
  std::uint32_t m_offScreen = 0;
  std::int32_t m_pageWidth = 0;
  std::int32_t m_pageHeight = 0;
  std::int32_t m_pageStepX = 0;
  std::int32_t m_pageStepY = 0;
  std::int32_t m_lineX = 0;
  std::int32_t m_lineY = 0;
  std::uint32_t m_scrollGuard = 0;
  std::uint32_t m_hostedInDialog = 0;
  bool m_registered = false;
};

class zweFormChildFrame : public zwdMDIChildFrame {
  AFX_DECLARE_DYNAMIC(zweFormChildFrame)
  AFX_DECLARE_MESSAGE_MAP()

 public:
  explicit zweFormChildFrame(zwdView* view);
  ~zweFormChildFrame() override;

  // Closes a form window first when the limit is reached, then makes the
  // frame invisible at its cascade place.
  bool CreateFrameWindow(afxMDIFrameWnd* frame, const char* title, DWORD style, const RECT& rect,
                         const char* className) override;
  // Shows maximised while the shared flag is set.
  void ActivateFrame(int show = -1) override;

  static int GetCount() { return s_count; }
  static std::uint16_t IsMaximizedShared() { return s_maximized; }
  static void SetMaximizedShared(std::uint16_t on) { s_maximized = on; }
  // The rectangle of the next frame in a client of that size.
  static RECT CascadeRect(const RECT& client, int frames);
  // Makes room for one more frame of the document: closes the frame (or
  // host) of its first form window that has a parent; never a dialog or
  // host of an embedded pane.
  static bool MakeRoom(ztfDocument* document);

 protected:
  LRESULT OnSysCommandMessage(WPARAM wParam, LPARAM lParam);

 private:
  static int s_count;
  static std::uint16_t s_maximized;
};
