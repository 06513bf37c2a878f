/*
 * Gives the field editors of a form window their common behaviour and implements two of them: an
 * empty window and one that paints the highlighted picture of its field. An editor first creates a
 * hidden, zero-sized child window, then an open call binds the table, cell, field and row that the
 * later calls work from. The image editor asks the form's renderer where the bound field lies,
 * moves its window there and paints by having the renderer draw that part of the page off screen.
 * It therefore needs its window before it is opened, while the empty editor can be bound without
 * one. Most base methods go through the virtual GetWindow and do nothing, or report failure, while
 * there is no window handle.
 */
#include "formviews/zweFieldEditor.h"

#include <algorithm>
#include <new>

#include "formlib/zfdFormDef.h"
#include "formviews/zfmFormCommands.h"
#include "formviews/zweFormRenderer.h"
#include "formviews/zweEditorHost.h"
#include "foundation/alloc.h"
#include "platform/afx/afxWinApp.h"
#include "returnmodel/model/ztfFieldLocator.h"
#include "returnmodel/model/ztfForm.h"
#include "toolkit/zwdMenu.h"

namespace {
constexpr int kPictureInset = 11;  // the selected look reaches this far round the field
}  // namespace

// ---- the base -------------------------------------------------------------------

zweFieldEditor::zweFieldEditor(zweFieldEditorHost* formEditor)
    : zafNamedTarget("zweFieldEditor"), m_formEditor(formEditor) {}

zweFieldEditor::~zweFieldEditor() = default;

// The base refuses both ways of opening, so an editor kind that can be opened has to override
// them.
zbsStatus zweFieldEditor::OpenOnCell(ztfTableCellLocator*, std::uint16_t, std::uint16_t) { return zbs::kNotSupported; }

zbsStatus zweFieldEditor::OpenOnField(ztfTableCellLocator*, std::uint16_t, std::uint16_t) { return zbs::kNotSupported; }

// On false the rectangle is left untouched, so a caller must test the answer before reading it.
bool zweFieldEditor::GetEditorRect(RECT* rect) {
  afxWnd* window = GetWindow();
  if (!window || !window->GetSafeHwnd() || !IsVisible()) return false;
  ::GetWindowRect(window->GetSafeHwnd(), rect);
  return true;
}

void zweFieldEditor::Show(bool show) {
  if (afxWnd* window = GetWindow())
    if (window->GetSafeHwnd()) window->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

// Reads the window's own WS_VISIBLE style, so an editor that is shown inside a hidden parent still
// counts as visible.
bool zweFieldEditor::IsVisible() {
  afxWnd* window = GetWindow();
  return window && window->GetSafeHwnd() && (window->GetStyle() & WS_VISIBLE) != 0;
}

// With noRedraw the window is kept from painting while it takes the focus, then repainted once as
// a whole. The final invalidate is needed because drawing suppressed in between is not made up by
// itself. A window that already has the focus is left alone.
void zweFieldEditor::Focus(bool noRedraw) {
  afxWnd* window = GetFocusWindow();
  HWND hwnd = window ? window->GetSafeHwnd() : nullptr;
  if (!hwnd || ::GetFocus() == hwnd) return;
  if (!noRedraw) {
    ::SetFocus(hwnd);
    return;
  }
  ::SendMessage(hwnd, WM_SETREDRAW, 0, 0);
  ::SetFocus(hwnd);
  ::SendMessage(hwnd, WM_SETREDRAW, 1, 0);
  ::InvalidateRect(hwnd, nullptr, 1);
}

void zweFieldEditor::MoveBy(int dx, int dy) {
  afxWnd* window = GetWindow();
  zweEditorHost* view = m_formEditor ? m_formEditor->GetView() : nullptr;
  // The new place is worked out in the client area of the form window, which is right for
  // MoveWindow only when that window is the direct parent.
  if (!window || !window->GetSafeHwnd() || !view || ::GetParent(window->GetSafeHwnd()) != view->GetHostWindow()) return;
  RECT r;
  ::GetWindowRect(window->GetSafeHwnd(), &r);
  // A window at client position (40, 100) moved by (0, -20) goes to (40, 80) and keeps its size.
  POINT corner{r.left, r.top};
  ::ScreenToClient(view->GetHostWindow(), &corner);
  ::MoveWindow(window->GetSafeHwnd(), corner.x + dx, corner.y + dy, r.right - r.left, r.bottom - r.top, 1);
}

zbsStatus zweFieldEditor::Activate() {
  HWND capture = ::GetCapture();
  afxWnd* window = GetWindow();
  zweEditorHost* view = m_formEditor ? m_formEditor->GetView() : nullptr;
  // Mouse capture is given up only when the editor or its form window holds it, so that whatever
  // the drill opens can receive the mouse. A capture held by another window stays.
  if (capture && ((window && capture == window->GetSafeHwnd()) || (view && capture == view->GetHostWindow())))
    ::ReleaseCapture();
  zweFieldDrill* drill = m_formEditor && m_formEditor->GetFactory() ? m_formEditor->GetFactory()->GetDrillAction()
                                                                    : nullptr;
  if (!drill) return zbs::kNotSupported;
  (void)drill->Run();  // a field without a target stays as it is; the drill says what the user must know
  return zbs::kOk;
}

// Takes a screen position and converts it to the editor window's client area before tracking. The
// factory picks the menu for this editor, and without a main window no menu appears.
void zweFieldEditor::ShowContextMenu(int x, int y) {
  afxWnd* window = GetWindow();
  if (!window || !window->GetSafeHwnd() || !m_formEditor || !m_formEditor->GetFactory()) return;
  POINT p{x, y};
  ::ScreenToClient(window->GetSafeHwnd(), &p);
  zwdPopupMenu menu(m_formEditor->GetFactory()->GetFieldMenuId(this), 0, false);
  afxWnd* main = afxGetApp() ? afxGetApp()->m_pMainWnd : nullptr;
  if (main) menu.Track(window, p.x, p.y, TPM_RIGHTBUTTON, main);
}

bool zweFieldEditor::IsSupportingDetailsForm() {
  zbsStatus status = 0;
  ztfForm* form = m_formEditor ? m_formEditor->GetLocator().GetForm(&status) : nullptr;
  if (!form) return false;
  // Either sign is enough: the form's kind, or a flag of its definition. The definition may be
  // null and is tested before its flags are read.
  return form->GetKind() == 8 || (form->GetDefinition() && (form->GetDefinition()->GetFlags() & 0x4000) != 0);
}

// The room is measured in screen coordinates, but the result is in the parent's client area. Take
// a window from x 100 to 200, 20 high, with a border of 1, in a parent whose client area starts at
// screen 0. With the limit at 400 there is room, since 200 + 20 + 3 = 223, and the button spans
// 198 to 218. With the limit at 210 it spans 82 to 102, so it reaches border + 1 = 2 pixels into
// the field.
RECT zweFieldEditor::ComputeButtonRect(HWND window) {
  RECT none{0, 0, 0, 0};
  HWND parent = window ? ::GetParent(window) : nullptr;
  if (!parent) return none;
  RECT r;
  ::GetWindowRect(window, &r);
  RECT client;
  ::GetClientRect(window, &client);
  POINT clientRight{client.right, 0};
  ::ClientToScreen(window, &clientRight);
  const int border = r.right - clientRight.x;
  const int h = r.bottom - r.top;
  RECT parentRect;
  ::GetWindowRect(parent, &parentRect);
  int limit = parentRect.right;
  // The window rectangle of the parent includes its scroll bar, so the bar's width has to come off
  // the usable edge.
  if (::GetWindowLongPtr(parent, GWL_STYLE) & WS_VSCROLL) limit -= ::GetSystemMetrics(SM_CXVSCROLL);
  // A field in a table: the table's scroll bar, when shown, is a limit too.
  if (HWND bar = m_formEditor ? m_formEditor->GetTableScrollBar() : nullptr; bar && ::IsWindowVisible(bar)) {
    RECT placed;
    ::GetWindowRect(bar, &placed);
    limit = std::min(limit, static_cast<int>(placed.left));
  }
  const int screenRight = r.right;
  // From here on the corners are needed relative to the parent, while the limit test below still
  // uses the saved screen edge.
  POINT corner{r.left, r.top}, far{r.right, r.bottom};
  ::ScreenToClient(parent, &corner);
  ::ScreenToClient(parent, &far);
  RECT button{0, corner.y, 0, far.y};
  if (limit < screenRight + h + 3) {
    button.left = corner.x + border - h + 1;
    button.right = corner.x + border + 1;
  } else {
    button.left = far.x - border - 1;
    button.right = far.x + h - border - 1;
  }
  return button;
}

// The editor's window gets each command first; what it does not handle goes on to the base target.
bool zweFieldEditor::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
  if (afxWnd* window = GetWindow())
    if (window->OnCmdMsg(id, code, extra, handlerInfo)) return true;
  return zafNamedTarget::OnCmdMsg(id, code, extra, handlerInfo);
}

// ---- the blank editor -------------------------------------------------------------

namespace {
// An empty window that paints nothing and says its background is erased.
class zweEmptyWindow : public afxWnd {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_ERASEBKGND) return 1;
    if (message == WM_PAINT) {
      // BeginPaint and EndPaint mark the area as painted. Without the pair Windows would keep
      // sending WM_PAINT.
      PAINTSTRUCT ps;
      ::BeginPaint(m_hWnd, &ps);
      ::EndPaint(m_hWnd, &ps);
      return 0;
    }
    return afxWnd::WindowProc(message, wParam, lParam);
  }
};
}  // namespace

// The window is destroyed here, while its C++ object still exists to receive the closing messages;
// the member releases that object afterwards.
zweBlankEditor::~zweBlankEditor() {
  if (m_window && m_window->GetSafeHwnd()) m_window->DestroyWindow();
}

// The window lacks WS_VISIBLE, so it stays hidden until it is shown. When creating it fails,
// m_window is set but has no handle, which is why other methods test the handle as well as the
// pointer.
zbsStatus zweBlankEditor::CreateEditorWindow(afxWnd* parent) {
  m_window = zbs::New<zweEmptyWindow>(nullptr);
  if (!m_window) return zbs::kNoMemory;
  RECT r{0, 0, 0, 0};
  return m_window->CreateEx(0, nullptr, "", WS_CHILD, r, parent ? parent->GetSafeHwnd() : nullptr, kZweBlankEditorId)
             ? zbs::kOk
             : zbs::kNoMemory;
}

// Only the cell changes here and the table bound earlier is kept, whereas OpenOnField replaces the
// table and clears the cell.
zbsStatus zweBlankEditor::OpenOnCell(ztfTableCellLocator* cell, std::uint16_t field, std::uint16_t row) {
  Bind(m_table, cell, field, row);
  return zbs::kOk;
}

zbsStatus zweBlankEditor::OpenOnField(ztfTableCellLocator* table, std::uint16_t field, std::uint16_t row) {
  Bind(table, nullptr, field, row);
  return zbs::kOk;
}

zbsStatus zweBlankEditor::GetFieldRect(RECT* rect) {
  *rect = RECT{0, 0, 0, 0};
  return zbs::kOk;
}

// Puts the window back to zero size, so that it can hold the focus without covering any of the
// form.
zbsStatus zweBlankEditor::Relayout(bool isOpen) {
  if (!isOpen || !m_window || !m_window->GetSafeHwnd()) return zbs::kOk;
  RECT r{0, 0, 0, 0};
  m_window->MoveWindow(r, false);
  return zbs::kOk;
}

// ---- the field-image editor -------------------------------------------------------

class zweImageEditor::Window : public afxWnd {
 public:
  // The editor owns this window and destroys it in its own destructor, so the plain back pointer
  // stays valid for the window's life.
  explicit Window(zweImageEditor* editor) : m_editor(editor) {}
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      // The picture covers the whole client area, so erasing first would only cause flicker.
      case WM_ERASEBKGND: return 1;
      case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = ::BeginPaint(m_hWnd, &ps);
        (void)m_editor->PaintPicture(dc);  // a failed picture leaves the window as it was
        ::EndPaint(m_hWnd, &ps);
        return 0;
      }
      case WM_LBUTTONDOWN:
      case WM_LBUTTONUP:
      case WM_LBUTTONDBLCLK:
      case WM_RBUTTONDOWN: {
        // Only a plain left press may switch the editing mode. The other clicks are just passed on
        // to the form window.
        if (message == WM_LBUTTONDOWN) m_editor->OnImageClick();
        // The form window below handles clicks on its current field.
        HWND parent = ::GetParent(m_hWnd);
        // The click above hands control to the form window, so parent and window are checked again
        // before the point is converted.
        if (!parent || !::IsWindow(m_hWnd)) return 0;
        // The position is relative to this window and the parent expects its own: a click at (5,
        // 3) in a window placed at (40, 100) arrives as (45, 103).
        POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ::MapWindowPoints(m_hWnd, parent, &at, 1);
        ::SendMessage(parent, message, wParam, MAKELPARAM(at.x, at.y));
        return 0;
      }
      // A nonzero answer from the parent means the key is used up; on zero it gets the default
      // handling here.
      case WM_KEYDOWN:
        // Keys go to the form window first, as for every field window.
        if (HWND parent = ::GetParent(m_hWnd))
          if (::SendMessage(parent, kZweMsgFieldKey, wParam, lParam)) return 0;
        break;
      default: break;
    }
    return afxWnd::WindowProc(message, wParam, lParam);
  }

 private:
  zweImageEditor* m_editor;
};

zweImageEditor::~zweImageEditor() {
  if (m_window && m_window->GetSafeHwnd()) m_window->DestroyWindow();
}

afxWnd* zweImageEditor::GetWindow() { return m_window.get(); }

zbsStatus zweImageEditor::CreateEditorWindow(afxWnd* parent) {
  m_window = zbs::New<Window>(nullptr, this);
  if (!m_window) return zbs::kNoMemory;
  RECT r{0, 0, 0, 0};
  return m_window->CreateEx(0, nullptr, "", WS_CHILD, r, parent ? parent->GetSafeHwnd() : nullptr, kZweImageEditorId)
             ? zbs::kOk
             : zbs::kNoMemory;
}

// The parent is found through the editor's own window, so this fails until CreateEditorWindow has
// succeeded. MoveOntoField relies on that check before it uses m_window.
zbsStatus zweImageEditor::GetFieldRect(RECT* rect) {
  if (!m_window || !m_window->GetSafeHwnd()) return zbs::kNotSupported;
  return GetRendererFieldRect(::GetParent(m_window->GetSafeHwnd()), rect);
}

// The renderer answers with a corner and a size: (10, 20) with 100 by 15 becomes the rectangle 10,
// 20, 110, 35. On failure the caller's rectangle is not written. The DC is released before the
// status is looked at, so no path keeps it.
zbsStatus zweFieldEditor::GetRendererFieldRect(HWND parent, RECT* rect) {
  zweFormRenderer* renderer = m_formEditor ? m_formEditor->GetRenderer() : nullptr;
  if (!renderer || !parent) return zbs::kNotSupported;
  HDC dc = ::GetDC(parent);
  std::int32_t x = 0, y = 0, w = 0, h = 0;
  const zbsStatus status = renderer->GetFieldRectAt(m_field, m_row, dc, &x, &y, &w, &h);
  ::ReleaseDC(parent, dc);
  if (status == 0) *rect = RECT{x, y, x + w, y + h};
  return status;
}

zbsStatus zweImageEditor::MoveOntoField() {
  RECT r;
  const zbsStatus status = GetFieldRect(&r);
  if (status != 0) return status;
  // The move alone need not repaint when the new rectangle equals the old one, yet another field
  // may now be bound, hence the invalidate after it.
  m_window->MoveWindow(r, true);
  ::InvalidateRect(m_window->GetSafeHwnd(), nullptr, 0);
  return zbs::kOk;
}

zbsStatus zweImageEditor::OpenOnCell(ztfTableCellLocator* cell, std::uint16_t field, std::uint16_t row) {
  Bind(m_table, cell, field, row);
  return MoveOntoField();
}

zbsStatus zweImageEditor::OpenOnField(ztfTableCellLocator* table, std::uint16_t field, std::uint16_t row) {
  Bind(table, nullptr, field, row);
  return MoveOntoField();
}

zbsStatus zweImageEditor::Relayout(bool isOpen) {
  // Field 0 means nothing has been bound yet, so there is no place to move to.
  if (!isOpen || m_field == 0) return zbs::kOk;
  return MoveOntoField();
}

// A calculation may have changed the value shown, so the picture is painted anew; a reload is not
// asked for.
zbsStatus zweImageEditor::CheckAfterCalculation(bool* reload) {
  *reload = false;
  if (m_window && m_window->GetSafeHwnd()) ::InvalidateRect(m_window->GetSafeHwnd(), nullptr, 0);
  return zbs::kOk;
}

zbsStatus zweImageEditor::PaintPicture(HDC dc) {
  if (!m_window) return zbs::kNotSupported;
  return DrawFieldPicture(dc, 0, 0, kZweSelectedColour, true);
}

// Draws the field with a margin into a large bitmap, cuts the field's part out into a small one
// and copies that to the DC in one step, so the half-drawn page is not seen. It borrows the form
// window's renderer, whose origin and fixed colour must be put back before returning.
zbsStatus zweFieldEditor::DrawFieldPicture(HDC dc, int x, int y, COLORREF back, bool fixedWhite) {
  zweFormRenderer* renderer = m_formEditor ? m_formEditor->GetRenderer() : nullptr;
  afxWnd* window = GetWindow();
  if (!renderer || !window || m_field == 0) return zbs::kNotSupported;
  RECT field;
  zbsStatus status = GetRendererFieldRect(::GetParent(window->GetSafeHwnd()), &field);
  if (status != 0) return status;
  const int w = field.right - field.left, h = field.bottom - field.top;
  // A field without area has nothing to draw, which counts as success.
  if (w <= 0 || h <= 0) return zbs::kOk;
  HDC large = ::CreateCompatibleDC(dc);
  HDC small = ::CreateCompatibleDC(dc);
  // The margin is added on both sides: a field of 100 by 20 gets a bitmap of 122 by 42.
  HBITMAP largeBitmap = ::CreateCompatibleBitmap(dc, w + 2 * kPictureInset, h + 2 * kPictureInset);
  HBITMAP smallBitmap = ::CreateCompatibleBitmap(dc, w, h);
  if (!large || !small || !largeBitmap || !smallBitmap) {
    status = zbs::kNoMemory;
  } else {
    HGDIOBJ oldLarge = ::SelectObject(large, largeBitmap);
    HGDIOBJ oldSmall = ::SelectObject(small, smallBitmap);
    RECT all{0, 0, w + 2 * kPictureInset, h + 2 * kPictureInset};
    ::FillRect(large, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    HBRUSH selected = ::CreateSolidBrush(back);
    RECT inner{kPictureInset, kPictureInset, kPictureInset + w, kPictureInset + h};
    // Without the brush the field simply keeps the white ground filled in above.
    if (selected) {
      ::FillRect(large, &inner, selected);
      ::DeleteObject(selected);
    }
    // The page is drawn so that the field's corner lands at (11, 11).
    std::int32_t ox = 0, oy = 0;
    // The old origin is kept for restoring. With an origin of 50 and a field at 300, the new
    // origin is 50 + 300 - 11 = 339, so the field moves from 300 to 11.
    renderer->GetOrigin(large, &ox, &oy);
    // the renderer has its device: the shift is set
    (void)renderer->SetOrigin(ox + field.left - kPictureInset, oy + field.top - kPictureInset, large);
    zweScreenDevice* device = renderer->GetDevice();
    // The device belongs to the renderer, so its present setting is remembered and restored after
    // the drawing.
    const bool fixed = device->IsFixedColour();
    if (fixedWhite) device->SetFixedColour(true, RGB(255, 255, 255));
    status = renderer->DrawFieldsOn(inner.left, inner.top, inner.right, inner.bottom, large);
    device->SetFixedColour(fixed);
    (void)renderer->SetOrigin(ox, oy, large);  // as above
    ::BitBlt(small, 0, 0, w, h, large, kPictureInset, kPictureInset, SRCCOPY);
    ::BitBlt(dc, x, y, w, h, small, 0, 0, SRCCOPY);
    ::SelectObject(large, oldLarge);
    ::SelectObject(small, oldSmall);
  }
  // Both outcomes arrive here, so each handle is tested by itself. After drawing, the bitmaps have
  // already been swapped out of their DCs, as GDI objects must not be deleted while selected.
  if (largeBitmap) ::DeleteObject(largeBitmap);
  if (smallBitmap) ::DeleteObject(smallBitmap);
  if (large) ::DeleteDC(large);
  if (small) ::DeleteDC(small);
  return status;
}

// Acts only in editing mode 1, and only when the form window is set to go back to editing on a
// click. The mode must change first, because the click is meant for the editor that is open
// afterwards. The form editor is asked for again from the view and may be null.
void zweImageEditor::OnImageClick() {
  zweEditorHost* view = m_formEditor ? m_formEditor->GetView() : nullptr;
  if (!view || view->GetEditingMode() != 1 || !view->IsBackToEditOnClick()) return;
  (void)view->SetEditingMode(2);  // the editor of the new mode takes the click
  if (zweFieldEditorHost* editor = view->GetFormEditor()) editor->ClickOpenEditor();
}
