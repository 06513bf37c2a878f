// Layout views: views whose size, caption and child windows come from a
// dialog template read as a layout description. The reader turns the
// template into a header and one record per control item; the view turns
// dialog units into pixels with a font and hands each record, by its window
// class, to an operation that derived views override.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "foundation/status.h"
#include "platform/afx/afxGdi.h"
#include "toolkit/zwdView.h"

// The standard control classes as template atoms.
inline constexpr std::uint16_t kZwdAtomButton = 128;
inline constexpr std::uint16_t kZwdAtomEdit = 129;
inline constexpr std::uint16_t kZwdAtomStatic = 130;
inline constexpr std::uint16_t kZwdAtomListBox = 131;
inline constexpr std::uint16_t kZwdAtomScrollBar = 132;
inline constexpr std::uint16_t kZwdAtomComboBox = 133;

// Docking alignments (bar alignment and border bits) of layout views.
inline constexpr std::uint16_t kZwdDockLeft = 5120;
inline constexpr std::uint16_t kZwdDockRight = 16640;
inline constexpr std::uint16_t kZwdDockTop = 10240;
inline constexpr std::uint16_t kZwdDockBottom = 33280;
// The framework's first pane id: the free area left by a frame's bars.
inline constexpr UINT kZwdPaneFirst = 0xE900;
// No context menu.
inline constexpr std::uint16_t kZwdNoMenu = 65535;

// One control item of a template.
struct zwdLayoutRecord {
  std::uint16_t x = 0, y = 0, cx = 0, cy = 0;  // pixels once converted
  std::uint16_t id = 65535;
  std::uint32_t style = 0;
  std::uint32_t exStyle = 0;
  std::uint16_t atom = 0;  // 128-133, 0 for a named class
  std::string className;
  std::string text;
  RECT Rect() const { return RECT{x, y, x + cx, y + cy}; }
};

// The atom of a standard class name (case-blind: "BUTTON" .. "COMBOBOX"),
// 0 for any other name.
std::uint16_t zwdClassAtom(const std::string& name);
// The name of a standard atom, empty for any other.
const char* zwdAtomClassName(std::uint16_t atom);

class zwdLayoutReader {
 public:
  // Reads the template at once unless deferred; no status is kept.
  zwdLayoutReader(bool defer, std::uint16_t id, bool convert, HINSTANCE module);
  // The template of the id from the module: 10250 (zwd::kBadImage) when it
  // is missing, cut short or malformed; every read stays inside the
  // resource's bytes.
  ZBS_NODISCARD zbsStatus ReadTemplate(std::uint16_t id, bool convert, HINSTANCE module);
  // The same over template bytes.
  ZBS_NODISCARD zbsStatus ReadBytes(std::span<const std::uint8_t> data, bool convert);
  // Dialog units to pixels with the font (null: the template's own font).
  ZBS_NODISCARD zbsStatus ConvertUnits(HFONT font);
  ZBS_NODISCARD zbsStatus GetCaption(zbsString* out) const;
  // The template's font for the device: height LOGPIXELSY x points / 72;
  // 149 when it cannot be made.
  ZBS_NODISCARD zbsStatus CreateTemplateFont(HDC dc, std::unique_ptr<afxFont>* out) const;

  std::uint32_t style = 0, exStyle = 0;
  std::uint16_t itemCount = 0;
  std::uint16_t x = 0, y = 0, cx = 0, cy = 0;
  std::uint16_t menuId = 0;
  std::string menuName, className, caption;
  std::uint16_t pointSize = 0;
  std::string faceName;
  std::vector<zwdLayoutRecord> records;

 private:
  bool m_loaded = false;
};

// A child window's place in its parent, with its margins to the layout's
// right and bottom edges.
struct zwdWindowPlacement {
  HWND window = nullptr;
  int left = 0, top = 0, rightMargin = 0, bottomMargin = 0;
};

class zwdDockingBar;

class zwdLayoutView : public zwdView {
  AFX_DECLARE_DYNAMIC(zwdLayoutView)
  AFX_DECLARE_MESSAGE_MAP()

 public:
  zwdLayoutView(zafDocument* owner, std::uint16_t templateId, std::uint16_t contextMenuId = kZwdNoMenu,
                HFONT font = nullptr, bool pixels = false, bool dockable = false);
  ~zwdLayoutView() override;

  SIZE GetLayoutSize() override { return m_layoutSize; }

  // The first default push button, else the first tab stop whose window
  // meets the rectangle (empty: anywhere), gets the focus.
  virtual bool FocusFirstControl(RECT rect);
  virtual int AfterLayout() { return 1; }
  // Floats a docked view in a frame of its own, or docks a floating one at
  // the alignment (the drag's when one is under way): 25005 when the free
  // area is too small, 3 when no container can be made.
  ZBS_NODISCARD virtual zbsStatus FloatOrDock(std::uint16_t alignment);
  virtual zwdDockingBar* CreateDockingBar();
  virtual afxFrameWnd* CreateFloatingFrame();
  ZBS_NODISCARD virtual zbsStatus LoadLayout();
  ZBS_NODISCARD virtual zbsStatus ApplyTemplateHeader(zwdLayoutReader& reader);
  virtual void OnButtonRecord(const zwdLayoutRecord& r) { OnLayoutRecord(r); }
  virtual void OnStaticRecord(const zwdLayoutRecord& r) { OnLayoutRecord(r); }
  virtual void OnListBoxRecord(const zwdLayoutRecord& r) { OnLayoutRecord(r); }
  virtual void OnEditRecord(const zwdLayoutRecord& r) { OnLayoutRecord(r); }
  virtual void OnComboBoxRecord(const zwdLayoutRecord& r) { OnLayoutRecord(r); }
  virtual void OnScrollBarRecord(const zwdLayoutRecord& r) { OnLayoutRecord(r); }
  // The base makes the record's child window with the view's font.
  virtual bool OnLayoutRecord(const zwdLayoutRecord& r);
  virtual bool RecordChildPlacements();
  virtual bool OnLayoutLoaded() {
    AfterLayout();
    return true;
  }
  virtual void OnDefaultButton() {}
  virtual void OnCancelButton() {}

  void SetChildFont(HFONT font);
  HFONT GetChildFont() const { return m_font; }
  const std::string& GetCaption() const { return m_caption; }
  std::uint16_t GetAlignment() const { return m_alignment; }
  const RECT& GetDragRect() const { return m_drag; }
  const std::vector<zwdWindowPlacement>& GetPlacements() const { return m_placements; }
  bool IsDockable() const { return m_dockable; }
  // The main frame's area left free by its bars, in screen coordinates;
  // false without a main window.
  static bool GetFreeArea(RECT* screen);

  bool OnCommand(WPARAM wParam, LPARAM lParam) override;
  // Keys go to the frames above (the main window's accelerators), then to
  // the dialog navigation; a view that keeps its edit keys first gives its
  // edit boxes Ctrl+A (all the text selected) and Ctrl+C, X, V and Z.
  bool PreTranslateMessage(MSG* msg) override;

 protected:
  // A view whose edit boxes are its own (a search box of the help window)
  // keeps the editing keys from the main window's accelerators.
  virtual bool KeepsEditKeys() const { return false; }
  int OnCreate(CREATESTRUCT* cs);
  BOOL OnEraseBkgnd(HDC dc);
  void OnSetFocus(HWND old);
  void OnMouseMove(UINT flags, POINT p);
  void OnLButtonDown(UINT flags, POINT p);
  void OnLButtonUp(UINT flags, POINT p);
  void OnRButtonDown(UINT flags, POINT p);
  LRESULT OnWindowPosChanging(WPARAM wParam, LPARAM lParam);
  LRESULT OnCtlColor(WPARAM wParam, LPARAM lParam);
  void OnIdOk() { OnDefaultButton(); }
  void OnIdCancel() { OnCancelButton(); }
  // Shows or erases (drawing twice) the drag outline.
  void DrawDragOutline();
  // The rectangle a pointer position asks for during a drag.
  RECT DragRectFor(POINT screen);
  RECT ClientOnScreen() const;
  // Runs work while this view is its document's active window.
  template <class Work>
  void WithActiveSwitch(Work work);

  std::uint16_t m_templateId;
  HFONT m_font;
  std::unique_ptr<afxFont> m_ownFont;
  bool m_pixels;
  bool m_dockable;
  RECT m_drag{};
  std::uint16_t m_alignment = kZwdDockBottom;
  SIZE m_layoutSize{0, 0};
  std::string m_caption;
  std::uint16_t m_contextMenu;
  std::vector<zwdWindowPlacement> m_placements;
};

// True when the window's parent frame is the application's main window
// (a layout view so placed is docked).
bool IsTopLevelChildFrame(afxWnd* window);
