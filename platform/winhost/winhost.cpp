// The Qt presentation of our top-level windows.
#include "platform/winhost/winhost.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtCore/QMimeData>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtGui/QClipboard>
#include <QtGui/QCursor>
#include <QtGui/QPixmap>
#include <QtGui/QCloseEvent>
#include <QtGui/QDropEvent>
#include <QtGui/QWheelEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPaintEvent>
#include <QtGui/QPainter>
#include <QtGui/QRasterWindow>
#include <QtGui/QScreen>
#include <QtGui/QSessionManager>
#include <QtGui/QResizeEvent>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

#include "platform/winctl/winctl.h"
#include "platform/wingdi/wgqtapp.h"
#include "platform/wingdi/wingdi.h"
#include "platform/wincore/wcwheel.h"
#include "platform/winres/wrimages.h"
#include "platform/winsvc/winsvc.h"

namespace {

// What a host window shows: the picture of our window, at its size.
class HostWindow : public QRasterWindow {
 public:
  explicit HostWindow(HWND hwnd) : m_hwnd(hwnd) {
    setFlags(Qt::Window | Qt::FramelessWindowHint);
  }
  HWND Hwnd() const { return m_hwnd; }
  const QImage& Image() const { return m_image; }
  // The cursor of ours shown over the window now.
  HCURSOR shownCursor = nullptr;
  // Shows a new picture of our window whole, or a part of it at its place
  // in the image shown; what changed is repainted.
  void SetImage(const QImage& image);
  void SetPart(const QRect& rect, const QImage& part);
  // Parts taken and repainted (tests).
  int takes = 0;
  int repaints = 0;

 protected:
  void paintEvent(QPaintEvent* e) override {
    QPainter p(this);
    if (!m_image.isNull()) p.drawImage(e->rect(), m_image, e->rect());
  }
  void resizeEvent(QResizeEvent* e) override;
  void closeEvent(QCloseEvent* e) override {
    // Our window decides: it gets the close command and may refuse it.
    e->ignore();
    if (IsWindow(m_hwnd) && wcCanClose(m_hwnd)) PostMessage(m_hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
  }
  bool event(QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override { Key(e, true); }
  void keyReleaseEvent(QKeyEvent* e) override { Key(e, false); }
  void mousePressEvent(QMouseEvent* e) override { Mouse(e, true); }
  void mouseReleaseEvent(QMouseEvent* e) override { Mouse(e, false); }
  void mouseDoubleClickEvent(QMouseEvent* e) override { Mouse(e, true); }
  void mouseMoveEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;

 private:
  void Key(QKeyEvent* e, bool down);
  void Mouse(QMouseEvent* e, bool down);
  POINT Screen(const QPointF& local) const;

  HWND m_hwnd;
  QImage m_image;
};

struct Host {
  bool running = false;
  bool syncing = false;
  bool ownsWait = false;
  QMetaObject::Connection screenWatch;
  QMetaObject::Connection sessionWatch;
  wcWaitHook previousWait;
  wcPollHook previousPoll;
  std::map<HWND, std::unique_ptr<HostWindow>> windows;
  // The timer that ends the program's activation once no window of ours
  // took it back (0: none runs).
  UINT_PTR leaving = 0;
  // A window of ours that had the keyboard went: the active window of ours
  // is to take it, once it is shown.
  bool refocus = false;
  // Our top-level windows as the desktop stacks their Qt windows, bottom
  // first.
  std::vector<HWND> stack;
};

Host& State() {
  static auto* host = new Host();
  return *host;
}

// A window of ours losing activation does not yet mean the user left the
// program: the desktop deactivates a closing dialog before it activates the
// dialog's owner, and without a window manager none of our windows is
// active in between. The program becomes inactive only when no window of
// ours was activated within this time.
constexpr UINT kLeaveSettleMs = 250;

void CancelLeaving() {
  Host& host = State();
  if (host.leaving == 0) return;
  KillTimer(nullptr, host.leaving);
  host.leaving = 0;
}

void LeftProgram(HWND, UINT, UINT_PTR, DWORD) {
  CancelLeaving();
  wcSetAppActive(false);
}

void StartLeaving() {
  CancelLeaving();
  State().leaving = SetTimer(nullptr, 0, kLeaveSettleMs, LeftProgram);
  // Without a timer the program leaves at once, as it did before.
  if (State().leaving == 0) wcSetAppActive(false);
}

void HostWindow::SetImage(const QImage& image) {
  ++takes;
  if (image == m_image) return;
  m_image = image;
  ++repaints;
  update();
}

void HostWindow::SetPart(const QRect& rect, const QImage& part) {
  ++takes;
  QRect place = rect.intersected(m_image.rect()).intersected(QRect(rect.topLeft(), part.size()));
  if (part.isNull() || place.isEmpty()) return;
  bool same = true;
  const auto bytes = static_cast<std::size_t>(place.width()) * 4;
  for (int y = 0; y < place.height() && same; ++y)
    same = std::memcmp(m_image.constScanLine(place.top() + y) + static_cast<std::size_t>(place.left()) * 4,
                       part.constScanLine(place.top() - rect.top() + y) +
                           static_cast<std::size_t>(place.left() - rect.left()) * 4,
                       bytes) == 0;
  if (same) return;
  for (int y = 0; y < place.height(); ++y)
    std::memcpy(m_image.scanLine(place.top() + y) + static_cast<std::size_t>(place.left()) * 4,
                part.constScanLine(place.top() - rect.top() + y) + static_cast<std::size_t>(place.left() - rect.left()) * 4,
                bytes);
  ++repaints;
  update(place);
}

HostWindow* Find(HWND hwnd) {
  auto it = State().windows.find(hwnd);
  return it == State().windows.end() ? nullptr : it->second.get();
}

POINT HostWindow::Screen(const QPointF& local) const {
  RECT rc;
  GetWindowRect(m_hwnd, &rc);
  return POINT{rc.left + static_cast<int>(local.x()), rc.top + static_cast<int>(local.y())};
}

void HostWindow::resizeEvent(QResizeEvent* e) {
  if (!IsWindow(m_hwnd)) return;
  RECT rc;
  GetWindowRect(m_hwnd, &rc);
  int w = e->size().width(), h = e->size().height();
  if (w > 0 && h > 0 && (w != rc.right - rc.left || h != rc.bottom - rc.top))
    SetWindowPos(m_hwnd, nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool HostWindow::event(QEvent* e) {
  switch (e->type()) {
    case QEvent::WindowActivate:
      CancelLeaving();
      State().refocus = false;
      if (IsWindow(m_hwnd)) {
        wcSetAppActive(true);
        if (GetActiveWindow() != m_hwnd && IsWindowEnabled(m_hwnd)) SetActiveWindow(m_hwnd);
      }
      return true;
    case QEvent::WindowDeactivate: {
      // The program loses activation only when none of its windows has it,
      // and none takes it back at once.
      bool ours = false;
      for (auto& [hwnd, window] : State().windows) ours = ours || (window.get() != this && window->isActive());
      if (!ours) StartLeaving();
      return true;
    }
    case QEvent::WindowStateChange:
      // Restored from the desktop's minimised state: our window follows.
      if (IsWindow(m_hwnd) && IsIconic(m_hwnd) && !(windowStates() & Qt::WindowMinimized))
        PostMessage(m_hwnd, WM_SYSCOMMAND, SC_RESTORE, 0);
      return QRasterWindow::event(e);
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      auto* d = static_cast<QDropEvent*>(e);
      if (d->mimeData() && d->mimeData()->hasUrls()) d->acceptProposedAction();
      return true;
    }
    case QEvent::Drop: {
      auto* d = static_cast<QDropEvent*>(e);
      std::vector<std::string> paths;
      if (d->mimeData())
        for (const QUrl& url : d->mimeData()->urls())
          if (url.isLocalFile()) paths.push_back(url.toLocalFile().toStdString());
      if (!paths.empty() && wsDropFiles(paths, Screen(d->position()))) d->acceptProposedAction();
      return true;
    }
    default: return QRasterWindow::event(e);
  }
}

void HostWindow::Key(QKeyEvent* e, bool down) {
  UINT vk = whVirtualKeyFromQt(e->key(), (e->modifiers() & Qt::KeypadModifier) != 0);
  if (vk) {
    wcInjectKey(vk, down);
    return;
  }
  // A character without a key of its own (composed, other scripts): its
  // text goes to the focus window as characters.
  if (!down || e->text().isEmpty()) return;
  HWND focus = GetFocus() ? GetFocus() : GetActiveWindow();
  if (!focus) return;
  for (char32_t ch : e->text().toUcs4()) PostMessage(focus, WM_CHAR, static_cast<WPARAM>(ch), 1);
}

UINT MouseMessage(Qt::MouseButton button, bool down) {
  switch (button) {
    case Qt::LeftButton: return down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    case Qt::RightButton: return down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    case Qt::MiddleButton: return down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
    default: return 0;
  }
}

void HostWindow::Mouse(QMouseEvent* e, bool down) {
  UINT message = MouseMessage(e->button(), down);
  if (!message) return;
  const POINT at = Screen(e->position());
  // A press goes to the window the user sees under the pointer, which is
  // this one: while our stacking has another window of ours above it there
  // (the desktop not yet restacked), this one comes up first, so that the
  // press activates it and reaches the control under it rather than the
  // window hidden behind.
  if (down && IsWindow(m_hwnd) && IsWindowVisible(m_hwnd) && IsWindowEnabled(m_hwnd)) {
    HWND under = WindowFromPoint(at);
    if (under != nullptr && GetAncestor(under, GA_ROOT) != m_hwnd)
      SetWindowPos(m_hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  wcInjectMouse(message, at);
}

void HostWindow::mouseMoveEvent(QMouseEvent* e) { wcInjectMouse(WM_MOUSEMOVE, Screen(e->position())); }

void HostWindow::wheelEvent(QWheelEvent* e) {
  // Qt's eighths of a degree are the wheel's own units: a notch is 120.
  if (const int delta = e->angleDelta().y(); delta != 0) wcInjectWheel(delta, Screen(e->position()));
  e->accept();
}

// The picture of a part of a window as an image, which takes over the
// pixels of the bitmap it was drawn on (the bitmap is deleted).
QImage Picture(HWND hwnd, const RECT& part) {
  HBITMAP bitmap = wxCaptureWindowPart(hwnd, &part);
  if (!bitmap) return {};
  int w = 0, h = 0;
  auto pixels = std::make_unique<wgPixels>();
  QImage image;
  if (wgTakeBitmapPixels(bitmap, pixels.get(), &w, &h) && w > 0 && h > 0 &&
      pixels->size() >= static_cast<std::size_t>(w) * static_cast<std::size_t>(h)) {
    wgPixels* owned = pixels.release();
    image = QImage(
        reinterpret_cast<uchar*>(owned->data()), w, h, static_cast<qsizetype>(w) * 4, QImage::Format_RGB32,
        [](void* held) { delete static_cast<wgPixels*>(held); }, owned);
  }
  DeleteObject(bitmap);
  return image;
}

std::vector<HWND> VisibleTopLevels() {
  std::vector<HWND> out;
  for (HWND h = GetWindow(GetDesktopWindow(), GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
    if (IsWindowVisible(h)) out.push_back(h);
  return out;
}

bool WaitForQt() {
  whSync();
  if (State().windows.empty() && wcTimeToNextTimer(true) < 0) return false;  // nothing can ever come
  // Qt's events (input, exposures) wake the wait, and so does our next timer
  // when it comes due.
  QTimer wake;
  wake.setSingleShot(true);
  wake.setTimerType(Qt::PreciseTimer);
  wake.start(whWaitTimeout());
  QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
  return true;
}

}  // namespace

bool whStart(bool installWaitHook) {
  Host& host = State();
  if (host.running) return true;
  if (!wgEnsureQtApplication()) return false;
  // A key held while the program starts (Ctrl asks for a rebuilt form cache)
  // is down before any of its key messages could come.
  wcSeedKeyState(VK_CONTROL, (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier) != 0);
  wxClipboardHook clip;
  clip.get = [](std::string* text) {
    *text = QGuiApplication::clipboard()->text().toStdString();
    return true;
  };
  clip.set = [](const std::string& text) {
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
    return true;
  };
  wxSetClipboardHook(std::move(clip));
  if (installWaitHook) {
    host.previousWait = wcSetWaitHook(WaitForQt);
    host.ownsWait = true;
  }
  // The work area is the screen's available geometry, less the desktop's
  // panels, while the program is shown.
  wcSetWorkAreaHook([](RECT* rc) {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return false;
    QRect area = screen->availableGeometry();
    if (area.isEmpty()) return false;
    *rc = RECT{area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
    return true;
  });
  // On a real display the screen metrics follow the screen's size; the
  // offscreen platform keeps the headless 1024 x 768.
  if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
      wcSetScreenSize(screen->geometry().width(), screen->geometry().height());
      host.screenWatch = QObject::connect(screen, &QScreen::geometryChanged,
                                          [](const QRect& r) { wcSetScreenSize(r.width(), r.height()); });
    }
  }
#ifndef QT_NO_SESSIONMANAGER
  host.sessionWatch = QObject::connect(qGuiApp, &QGuiApplication::commitDataRequest, [](QSessionManager& manager) {
    if (!whEndSession() && manager.allowsInteraction()) manager.cancel();
  });
#endif
  // While the program works without waiting, pictures still reach the
  // screen and Qt's input still reaches our queues.
  host.previousPoll = wcSetPollHook([] {
    whSync();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  });
  wsSetShown(true);
  host.running = true;
  return true;
}

void whStop() {
  Host& host = State();
  if (!host.running) return;
  host.windows.clear();
  host.stack.clear();
  host.refocus = false;
  wcSetPollHook(std::move(host.previousPoll));
  host.previousPoll = nullptr;
  if (host.ownsWait) wcSetWaitHook(std::move(host.previousWait));
  host.ownsWait = false;
  host.previousWait = nullptr;
  wxSetClipboardHook(wxClipboardHook());
  wcSetWorkAreaHook(nullptr);
  QObject::disconnect(host.screenWatch);
  QObject::disconnect(host.sessionWatch);
  wcSetScreenSize(1024, 768);
  wsSetShown(false);
  host.running = false;
}

bool whEndSession() {
  std::vector<HWND> asked;
  bool agreed = true;
  for (HWND h : VisibleTopLevels()) {
    if (!IsWindow(h)) continue;
    asked.push_back(h);
    if (SendMessage(h, WM_QUERYENDSESSION, 0, 0) == 0) {
      agreed = false;
      break;
    }
  }
  for (HWND h : asked)
    if (IsWindow(h)) SendMessage(h, WM_ENDSESSION, agreed ? TRUE : FALSE, 0);
  return agreed;
}

bool whIsNativeMinimized(HWND hwnd) {
  HostWindow* window = Find(hwnd);
  return window && (window->windowStates() & Qt::WindowMinimized) != 0;
}

bool whRunning() { return State().running; }

int whWaitTimeout() {
  long ms = wcTimeToNextTimer(true);
  return ms < 0 ? kWaitLongestMs : static_cast<int>(std::min<long>(ms, kWaitLongestMs));
}

int whCursorShape(HCURSOR cursor) {
  std::uint16_t id = 0;
  bool standard = false;
  if (!cursor || !wgGetImageId(wgIconOfCursor(cursor), &id, &standard)) return Qt::ArrowCursor;
  if (standard) {
    switch (id) {
      case IDC_ARROW: return Qt::ArrowCursor;
      case IDC_IBEAM: return Qt::IBeamCursor;
      case IDC_SIZEWE: return Qt::SizeHorCursor;
      case IDC_SIZENS: return Qt::SizeVerCursor;
      case IDC_SIZENWSE: return Qt::SizeFDiagCursor;
      case IDC_SIZENESW: return Qt::SizeBDiagCursor;
      case IDC_SIZEALL: return Qt::SizeAllCursor;
      case IDC_NO: return Qt::ForbiddenCursor;
      default: break;
    }
  }
  return Qt::BitmapCursor;
}

namespace {
// The Qt cursor of one of ours: a shape of Qt's for the system's cursors,
// else the cursor's own picture with its hot spot.
QCursor QtCursor(HCURSOR cursor) {
  int shape = whCursorShape(cursor);
  if (shape != Qt::BitmapCursor) return QCursor(static_cast<Qt::CursorShape>(shape));
  HICON icon = wgIconOfCursor(cursor);
  SIZE size{};
  POINT hot{};
  std::vector<std::uint32_t> image;
  std::vector<std::uint8_t> mask;
  if (!wgGetIconInfo(icon, &size, &hot, nullptr) || !wgGetIconImage(icon, &image, &mask) || size.cx <= 0 ||
      size.cy <= 0)
    return QCursor(Qt::ArrowCursor);
  QImage picture(size.cx, size.cy, QImage::Format_ARGB32);
  for (int y = 0; y < size.cy; ++y)
    for (int x = 0; x < size.cx; ++x) {
      auto i = static_cast<std::size_t>(y * size.cx + x);
      std::uint32_t px = i < image.size() ? image[i] : 0;
      bool through = i < mask.size() && mask[i] != 0;
      // A see-through pixel over a non-black image inverts the screen: shown
      // as black, which reads on the light windows of the program.
      picture.setPixel(x, y, through ? (px ? 0xFF000000u : 0u) : (0xFF000000u | px));
    }
  return QCursor(QPixmap::fromImage(picture), hot.x, hot.y);
}
}  // namespace

int whCursorShapeShown(HWND hwnd) {
  auto& windows = State().windows;
  auto it = windows.find(hwnd);
  if (it == windows.end() || !it->second) return -1;
  return it->second->cursor().shape();
}

void whSync() {
  Host& host = State();
  // Painting what is due runs the poll hook, which syncs: once is enough.
  if (!host.running || host.syncing) return;
  host.syncing = true;
  std::vector<HWND> visible = VisibleTopLevels();
  for (auto it = host.windows.begin(); it != host.windows.end();) {
    bool keep = std::find(visible.begin(), visible.end(), it->first) != visible.end();
    // Without a window manager the keyboard falls back to the root window
    // when the window that had it goes, and keys then reach whatever lies
    // under the pointer, often nothing of ours.
    if (!keep && it->second && it->second->isActive()) host.refocus = true;
    it = keep ? std::next(it) : host.windows.erase(it);
  }
  // Bottom of our z-order first, so that the topmost is raised last.
  std::vector<HWND> stack;
  bool restack = false;
  for (auto it = visible.rbegin(); it != visible.rend(); ++it) {
    HWND hwnd = *it;
    if (!IsWindow(hwnd)) continue;
    RECT rc;
    GetWindowRect(hwnd, &rc);
    int w = rc.right - rc.left, h = rc.bottom - rc.top;
    if (w <= 0 || h <= 0) continue;
    auto& window = host.windows[hwnd];
    bool fresh = !window;
    if (fresh) window = std::make_unique<HostWindow>(hwnd);
    const QString title = QString::fromStdString(GetWindowTextString(hwnd));
    if (window->title() != title) window->setTitle(title);
    // A minimised window of ours shows minimised on the desktop; its
    // place and size stay those of its normal state there.
    const bool iconic = IsIconic(hwnd) != FALSE;
    const bool shownMinimized = (window->windowStates() & Qt::WindowMinimized) != 0;
    if (iconic) {
      if (fresh) window->show();
      if (!shownMinimized) window->showMinimized();
      continue;
    }
    if (shownMinimized) window->showNormal();
    QRect geometry(rc.left, rc.top, w, h);
    if (window->geometry() != geometry) window->setGeometry(geometry);
    // What is due is painted first, so that it is part of the change; then
    // only a picture that changed is taken again, and only its changed part.
    RedrawWindow(hwnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    if (!IsWindow(hwnd)) continue;
    const bool whole = window->Image().size() != QSize(w, h);
    RECT part{0, 0, w, h};
    if (whole || wcGetPictureChange(hwnd, &part)) {
      QImage picture = Picture(hwnd, part);
      // What composing drew (frames asked to paint themselves) is in it.
      wcClearPictureChange(hwnd);
      if (whole)
        window->SetImage(picture);
      else
        window->SetPart(QRect(part.left, part.top, part.right - part.left, part.bottom - part.top), picture);
    }
    HCURSOR cursor = GetCursor();
    if (fresh || window->shownCursor != cursor) {
      window->setCursor(QtCursor(cursor));
      window->shownCursor = cursor;
    }
    if (fresh) window->show();
    restack = restack || fresh;
    stack.push_back(hwnd);
  }
  // Without a window manager the desktop stacks the Qt windows in the order
  // they were shown and never raises one by itself: they follow our
  // stacking whenever it changed (a window activated, a window shown anew),
  // so that what shows on top is what takes the mouse.
  if (restack || stack != host.stack) {
    for (HWND hwnd : stack)
      if (HostWindow* window = Find(hwnd); window && !(window->windowStates() & Qt::WindowMinimized)) window->raise();
    host.stack = std::move(stack);
  }
  // The keyboard goes back to the program's active window (asked of the
  // desktop once Qt shows that window, when it is new).
  if (host.refocus) {
    HostWindow* active = Find(GetActiveWindow());
    if (active && !active->isActive()) active->requestActivate();
    if (active) host.refocus = false;
  }
  host.syncing = false;
}

bool whGetPictureCounts(HWND hwnd, int* takes, int* repaints) {
  HostWindow* window = Find(hwnd);
  if (!window) return false;
  if (takes) *takes = window->takes;
  if (repaints) *repaints = window->repaints;
  return true;
}

void whProcessEvents() {
  if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

UINT whVirtualKeyFromQt(int key, bool keypad) {
  if (keypad) {
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return VK_NUMPAD0 + static_cast<UINT>(key - Qt::Key_0);
    switch (key) {
      case Qt::Key_Asterisk: return VK_MULTIPLY;
      case Qt::Key_Plus: return VK_ADD;
      case Qt::Key_Minus: return VK_SUBTRACT;
      case Qt::Key_Period: return VK_DECIMAL;
      case Qt::Key_Slash: return VK_DIVIDE;
      default: break;
    }
  }
  if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) return static_cast<UINT>(key);
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return VK_F1 + static_cast<UINT>(key - Qt::Key_F1);
  switch (key) {
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Pause: return VK_PAUSE;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_CapsLock: return VK_CAPITAL;
    case Qt::Key_NumLock: return VK_NUMLOCK;
    case Qt::Key_Space: return VK_SPACE;
    // Shifted characters come from the key that makes them.
    case Qt::Key_Exclam: return '1';
    case Qt::Key_At: return '2';
    case Qt::Key_NumberSign: return '3';
    case Qt::Key_Dollar: return '4';
    case Qt::Key_Percent: return '5';
    case Qt::Key_AsciiCircum: return '6';
    case Qt::Key_Ampersand: return '7';
    case Qt::Key_Asterisk: return '8';
    case Qt::Key_ParenLeft: return '9';
    case Qt::Key_ParenRight: return '0';
    case Qt::Key_Semicolon:
    case Qt::Key_Colon: return VK_OEM_1;
    case Qt::Key_Equal:
    case Qt::Key_Plus: return VK_OEM_PLUS;
    case Qt::Key_Comma:
    case Qt::Key_Less: return VK_OEM_COMMA;
    case Qt::Key_Minus:
    case Qt::Key_Underscore: return VK_OEM_MINUS;
    case Qt::Key_Period:
    case Qt::Key_Greater: return VK_OEM_PERIOD;
    case Qt::Key_Slash:
    case Qt::Key_Question: return VK_OEM_2;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde: return VK_OEM_3;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft: return VK_OEM_4;
    case Qt::Key_Backslash:
    case Qt::Key_Bar: return VK_OEM_5;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight: return VK_OEM_6;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl: return VK_OEM_7;
    default: return 0;
  }
}

bool whHasNativeWindow(HWND hwnd) { return Find(hwnd) != nullptr; }

bool whSendQtKey(HWND hwnd, int qtKey, unsigned qtModifiers, bool press, const std::string& text) {
  HostWindow* w = Find(hwnd);
  if (!w) return false;
  QKeyEvent e(press ? QEvent::KeyPress : QEvent::KeyRelease, qtKey, Qt::KeyboardModifiers(qtModifiers),
              QString::fromStdString(text));
  QCoreApplication::sendEvent(w, &e);
  return true;
}

bool whSendQtMouse(HWND hwnd, whMouse kind, int x, int y, int qtButton, unsigned qtModifiers) {
  HostWindow* w = Find(hwnd);
  if (!w) return false;
  QEvent::Type type = kind == whMouse::kPress     ? QEvent::MouseButtonPress
                      : kind == whMouse::kRelease ? QEvent::MouseButtonRelease
                      : kind == whMouse::kMove    ? QEvent::MouseMove
                                                  : QEvent::MouseButtonDblClick;
  auto button = static_cast<Qt::MouseButton>(qtButton);
  Qt::MouseButtons buttons = kind == whMouse::kRelease || kind == whMouse::kMove ? Qt::NoButton : Qt::MouseButtons(button);
  QPointF local(x, y);
  QMouseEvent e(type, local, w->mapToGlobal(local), kind == whMouse::kMove ? Qt::NoButton : button, buttons,
                Qt::KeyboardModifiers(qtModifiers));
  QCoreApplication::sendEvent(w, &e);
  return true;
}

bool whResizeNative(HWND hwnd, int width, int height) {
  HostWindow* w = Find(hwnd);
  if (!w) return false;
  QResizeEvent e(QSize(width, height), w->size());
  w->resize(width, height);
  QCoreApplication::sendEvent(w, &e);
  return true;
}

bool whCloseNative(HWND hwnd) {
  HostWindow* w = Find(hwnd);
  if (!w) return false;
  QCloseEvent e;
  QCoreApplication::sendEvent(w, &e);
  return true;
}

bool whActivateNative(HWND hwnd, bool active) {
  HostWindow* w = Find(hwnd);
  if (!w) return false;
  QEvent e(active ? QEvent::WindowActivate : QEvent::WindowDeactivate);
  QCoreApplication::sendEvent(w, &e);
  return true;
}

bool whDropOnNative(HWND hwnd, const std::vector<std::string>& paths, int x, int y) {
  HostWindow* w = Find(hwnd);
  if (!w) return false;
  QMimeData data;
  QList<QUrl> urls;
  for (const std::string& p : paths) urls << QUrl::fromLocalFile(QString::fromStdString(p));
  data.setUrls(urls);
  QDropEvent e(QPointF(x, y), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &e);
  return e.isAccepted();
}

bool whScreenshot(HWND hwnd, const char* path) {
  whSync();
  HostWindow* w = Find(hwnd);
  if (!w || !path || w->Image().isNull()) return false;
  return w->Image().save(QString::fromUtf8(path), "PNG");
}

bool whReadPng(const char* path, std::vector<std::uint32_t>* pixels, int* width, int* height) {
  if (!path || !pixels) return false;
  QImage image(QString::fromUtf8(path), "PNG");
  if (image.isNull()) return false;
  image = image.convertToFormat(QImage::Format_RGB32);
  *width = image.width();
  *height = image.height();
  pixels->resize(static_cast<std::size_t>(image.width()) * static_cast<std::size_t>(image.height()));
  for (int y = 0; y < image.height(); ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x)
      (*pixels)[static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width()) + static_cast<std::size_t>(x)] =
          row[x] & 0x00FFFFFFu;
  }
  return true;
}
