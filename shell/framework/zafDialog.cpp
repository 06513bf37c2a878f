/*
 * Runs dialogs in two modes and keeps the application, the main window and the dialog's tips in
 * step with them. RunModal brackets the modal loop; CreateModeless records a holder pointer, whose
 * presence later sends closing through DestroyWindow and lets PostNcDestroy delete the object.
 * OnInitDialog makes the relay and lends it to the application object, which has to lose it again
 * before the relay dies. One window object at a time can be active, and it and the dialog point at
 * each other. The rest places windows, reads list boxes and wraps a bitmap that is measured on
 * first request.
 */
#include "shell/framework/zafDialog.h"

#include <span>

#include "platform/afx/afxWinApp.h"
#include "platform/wingdi/wingdi.h"
#include "platform/winres/winres.h"
#include "platform/winres/wrimages.h"
#include "shell/framework/status.h"
#include "shell/framework/zafApp.h"
#include "shell/framework/zafPalette.h"

AFX_IMPLEMENT_DYNAMIC(zafDialog, afxDialog)

AFX_BEGIN_MESSAGE_MAP(zafDialog, afxDialog)
AFX_ON_MESSAGE(WM_VKEYTOITEM, OnVKeyToItem)
AFX_ON_MESSAGE(WM_SYSCOMMAND, OnSysCommand)
AFX_ON_MESSAGE(ZWM_IDLEREFRESH, OnIdleRefreshMessage)
AFX_ON_MESSAGE(WM_QUERYNEWPALETTE, OnQueryNewPalette)
AFX_ON_MESSAGE(WM_PALETTECHANGED, OnPaletteChanged)
AFX_ON_WM_ACTIVATE()
AFX_ON_MESSAGE(ZWM_ADDTOOL, OnToolMessage)
AFX_ON_MESSAGE(ZWM_REMOVETOOL, OnToolMessage)
AFX_ON_MESSAGE(ZWM_ACTIVATETOOL, OnToolMessage)
AFX_ON_MESSAGE(ZWM_HIDETOOL, OnToolMessage)
AFX_END_MESSAGE_MAP()

namespace {
void TellMainWindow(bool active, zafWindowObject* object) {
  HWND main = afxGetApp() ? afxGetApp()->GetMainWnd() : nullptr;
  if (!main || !object) return;
  // The record sits on the stack, which suffices because SendMessage returns after the main window
  // has handled it. A deactivation carries no document.
  zafActivation record{active ? object->GetOwnerDocument() : nullptr, object, 0, nullptr, 0};
  ::SendMessage(main, ZWM_ACTIVATEWINDOW, active ? 1 : 0, reinterpret_cast<LPARAM>(&record));
}
}  // namespace

void zafDialog::OnActivate(UINT state, HWND, BOOL) {
  if (m_activeObject) TellMainWindow(state != WA_INACTIVE, m_activeObject);
  Default();
}

zbsStatus zafDialog::SetActiveObject(zafWindowObject* object) {
  if (zafWindowObject* previous = m_activeObject) {
    // Forgotten before it is told, so m_activeObject is already null while the old object reacts.
    // If the new object then refuses, the dialog is left with no active object.
    ForgetActiveObject(previous);
    // the object it leaves answers its own deactivation; the new one is taken all the same
    (void)previous->SetActiveSelf(0);
  }
  if (!object) return 0;
  zbsStatus status = object->SetActiveSelf(1);
  if (status == 0) {
    // Without this the former dialog would still hold the object and report its own activation for
    // it.
    if (zafDialog* holder = object->GetOwnerDialog(); holder && holder != this) holder->ForgetActiveObject(object);
    m_activeObject = object;
    object->SetOwnerDialog(this);
    TellMainWindow(true, object);
  }
  return status;
}

void zafDialog::ForgetActiveObject(zafWindowObject* object) {
  if (!object || object != m_activeObject) return;
  m_activeObject = nullptr;
  if (object->GetOwnerDialog() == this) object->SetOwnerDialog(nullptr);
}

LRESULT zafDialog::OnToolMessage(WPARAM wParam, LPARAM lParam) {
  return m_relay ? m_relay->OnToolMessage(afxGetCurrentMessage().message, wParam, lParam) : 0;
}

zafDialog::zafDialog(std::uint16_t templateId, afxWnd* parent) : afxDialog(templateId, parent), m_templateId(templateId) {}

zafDialog::~zafDialog() {
  // Clears the object's owner link, which would otherwise point at a destroyed dialog.
  ForgetActiveObject(m_activeObject);
  zafApp* app = GetAppObject();
  if (app && m_window && app->GetRelayDialog() == m_window) app->SetRelayDialog(nullptr, nullptr);
}

bool zafDialog::DestroyWindow() {
  m_open = false;
  return afxDialog::DestroyWindow();
}

INT_PTR zafDialog::RunModal() {
  if (m_holder && m_hWnd) return IDCANCEL;
  HWND main = GetThreadMainWnd();
  // A main window that is already disabled may be held so by an outer modal run, and enabling it
  // afterwards would end that block early.
  if (!main || !::IsWindowEnabled(main)) return DoModal();
  HWND focus = ::GetFocus();
  ::EnableWindow(main, 0);
  INT_PTR result = DoModal();
  ::EnableWindow(main, 1);
  // Comes after the enabling, as a child of a disabled window cannot take the focus. The
  // remembered window may also have gone during the run.
  if (focus && ::IsWindow(focus)) ::SetFocus(focus);
  return result;
}

bool zafDialog::CreateModeless(zafDialog** holder, afxWnd* parent) {
  if (!holder) return false;
  // When the open dialog is brought up instead, this object stays unused and remains the caller's.
  if (*holder && (*holder)->m_hWnd) {
    BringWindowToTop((*holder)->m_hWnd);
    return true;
  }
  // Set before Create, so that messages handled during creation already see a modeless dialog.
  m_holder = holder;
  *holder = this;
  if (!Create(m_templateId, parent)) {
    if (*holder == this) *holder = nullptr;
    m_holder = nullptr;
    return false;
  }
  return true;
}

bool zafDialog::OnInitDialog() {
  m_open = true;
  m_window = m_hWnd;
  m_relay = zafMakeRelay(m_hWnd);
  if (zafApp* app = GetAppObject()) app->SetRelayDialog(m_hWnd, m_relay.get());
  if (m_caption.GetLength()) ::SetWindowText(m_hWnd, m_caption.GetText());
  CenterWindowOnParent(m_hWnd, 0, 0);
  return true;
}

void zafDialog::OnCancel() {
  if (m_holder)
    DestroyWindow();
  else
    EndDialog(IDCANCEL);
}

void zafDialog::PostNcDestroy() {
  m_open = false;
  zafApp* app = GetAppObject();
  // Withdrawn before the relay is reset, since the application holds a bare pointer to it. The
  // comparison uses m_window because m_hWnd is already cleared by now.
  if (app && m_window && app->GetRelayDialog() == m_window) app->SetRelayDialog(nullptr, nullptr);
  m_relay.reset();
  m_window = nullptr;
  // A modal dialog has no holder, so its object stays with whoever made it. Nothing may touch the
  // members after the delete.
  if (m_holder && *m_holder) {
    *m_holder = nullptr;
    delete this;  // an open modeless dialog owns itself
  }
}

LRESULT zafDialog::OnVKeyToItem(WPARAM wParam, LPARAM lParam) {
  // Reflected to the list box that asks, so that its own object decides.
  HWND list = reinterpret_cast<HWND>(lParam);
  if (afxWnd* control = afxWnd::FromHandlePermanent(list)) {
    LRESULT result = -1;
    if (control->OnChildNotify(WM_VKEYTOITEM, wParam, lParam, &result)) return result;
  }
  return -1;  // the list box's default action
}

LRESULT zafDialog::OnSysCommand(WPARAM wParam, LPARAM) {
  // The system uses the low four bits of the command itself, so 0xF063 still counts as SC_CLOSE
  // (0xF060).
  if ((wParam & 0xFFF0) == SC_CLOSE && m_holder) {
    DestroyWindow();
    return 0;
  }
  return Default();
}

LRESULT zafDialog::OnIdleRefreshMessage(WPARAM, LPARAM) {
  OnIdleRefresh();
  return 0;
}

LRESULT zafDialog::OnQueryNewPalette(WPARAM, LPARAM) {
  zafPaletteHandlers* handlers = zafGetPaletteHandlers();
  return handlers != nullptr && handlers->OnQueryNewPalette(m_hWnd) ? TRUE : FALSE;
}

LRESULT zafDialog::OnPaletteChanged(WPARAM wParam, LPARAM) {
  zafPaletteHandlers* handlers = zafGetPaletteHandlers();
  if (handlers == nullptr) return 0;
  const HWND changer = reinterpret_cast<HWND>(wParam);
  // The dialog's own change is not realised again, as that could set off another round of this
  // message.
  if (changer == m_hWnd) {
    handlers->OnPaletteChanged(m_hWnd, changer);  // the shared redraw of the main window
  } else {
    (void)handlers->SelectAndRealizePalette(m_hWnd, true);  // nothing to realise is no failure
  }
  return 0;
}

void CenterWindowOnParent(HWND window, int kind, int onScreen) {
  if (!IsWindow(window) || kind < 0 || kind > 4) return;
  RECT around{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  HWND main = GetThreadMainWnd();
  if (!onScreen && main && IsWindow(main) && !IsIconic(main)) {
    RECT r;
    if (GetWindowRect(main, &r) && r.right > r.left && r.bottom > r.top) around = r;
  }
  RECT w;
  GetWindowRect(window, &w);
  int width = w.right - w.left, height = w.bottom - w.top;
  // With a reference from 100 to 900 and a width of 300, x is 100 + (800 - 300) / 2 = 350. A
  // window wider than the reference sticks out equally on both sides.
  int x = around.left + ((around.right - around.left) - width) / 2;
  int y = around.top + ((around.bottom - around.top) - height) / 2;
  switch (kind) {
    case 1: x = around.left, y = around.top; break;
    case 2: x = around.right - width, y = around.top; break;
    case 3: x = around.right - width, y = around.bottom - height; break;
    case 4: x = around.left, y = around.bottom - height; break;
    default: break;
  }
  // A child window is placed in its parent's client coordinates.
  if (GetWindowLongPtr(window, GWL_STYLE) & WS_CHILD) {
    POINT p{x, y};
    ScreenToClient(GetParent(window), &p);
    x = p.x, y = p.y;
  }
  SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int GetDlgListCurSel(HWND dialog, int itemId) {
  HWND list = GetDlgItem(dialog, itemId);
  // A list without a selection gives -1 too, the value of LB_ERR.
  return list ? static_cast<int>(SendMessage(list, LB_GETCURSEL, 0, 0)) : -1;
}

int SetDlgListCurSel(HWND dialog, int itemId, int index) {
  HWND list = GetDlgItem(dialog, itemId);
  return list ? static_cast<int>(SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(index), 0)) : -1;
}

// ---- zafBitmap -------------------------------------------------------------

zafBitmap::zafBitmap(zbsStatus* status, std::uint16_t id, HINSTANCE module) {
  HINSTANCE previous = afxGetResourceHandle();
  afxSetResourceHandle(module);
  m_bitmap = LoadBitmap(afxGetResourceHandle(), id);
  // The depth is the resource's: the loaded picture is kept in full colour.
  std::span<const std::uint8_t> data;
  // Bytes 14 and 15 of a bitmap info header hold the depth, low byte first: 8, 0 gives 8. Shorter
  // data leaves 0, and GetBitsPerPixel then asks the bitmap.
  if (m_bitmap && wrLoadResource(afxGetResourceHandle(), zbsResType::kBitmap, id, &data) == 0 && data.size() >= 16)
    m_bitsPerPixel = data[14] | (data[15] << 8);
  afxSetResourceHandle(previous);
  // An error already in *status is kept.
  if (!m_bitmap && status && *status == 0) *status = zaf::kBitmapNotLoaded;
}

zafBitmap::~zafBitmap() {
  if (m_palette) DeleteObject(m_palette);
  if (m_bitmap) DeleteObject(m_bitmap);
}

void zafBitmap::SetPalette(HPALETTE palette) {
  // Setting the same palette again must not delete it.
  if (m_palette && m_palette != palette) DeleteObject(m_palette);
  m_palette = palette;
}

bool zafBitmap::Describe(BITMAP* info) const {
  return m_bitmap && GetObject(m_bitmap, sizeof *info, info) != 0;
}

int zafBitmap::GetColorCount() const {
  switch (GetBitsPerPixel()) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
  }
}

int zafBitmap::GetBitsPerPixel() const {
  if (m_bitsPerPixel) return m_bitsPerPixel;
  BITMAP info;
  return Describe(&info) ? info.bmBitsPixel * info.bmPlanes : 0;
}

// Width 5 at 8 bits per pixel is 40 bits: (40 + 15) / 16 = 3 words, so 6 bytes.
int zafBitmap::GetWidthBytes() const {
  // Rows of whole 16-bit words, as the bitmap's description gives them.
  return (GetWidth() * GetBitsPerPixel() + 15) / 16 * 2;
}

void zafBitmap::CacheSize() const {
  if (m_width >= 0) return;
  BITMAP info;
  if (!Describe(&info)) return;  // asked again once there is a bitmap
  m_width = static_cast<int>(info.bmWidth);
  m_height = static_cast<int>(info.bmHeight);
}

int zafBitmap::GetWidth() const {
  CacheSize();
  return m_width < 0 ? 0 : m_width;
}

int zafBitmap::GetHeight() const {
  CacheSize();
  return m_height < 0 ? 0 : m_height;
}

RECT zafBitmap::GetRect() const { return RECT{0, 0, GetWidth(), GetHeight()}; }
