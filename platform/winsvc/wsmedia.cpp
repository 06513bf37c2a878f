// The media window: one clip per window, decoded by Qt Multimedia (a
// QMediaPlayer into a QVideoSink, no Qt window; in the media library the
// program loads the first time a clip opens, see wsqtmedia.h) or by a
// scripted backend of the tests, shown as the window's picture and steered
// by the MCI window messages and mciSendCommand.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <sys/stat.h>

#include "platform/winsvc/wsimpl.h"
#include "platform/winsvc/wsqtmedia.h"

namespace {

// Runs media windows that all belong to one window class, registered when the first is created.
// MCIWndCreate enters a window in the shared State; from then on MediaProc finds it there and
// passes messages to OpenClip, Play, Halt and Seek, which mciSendCommand reaches too, by device
// number. Those end in Report when they succeed: it compares the backend with what was last noted,
// posts changes to the owner, takes a new frame and sets the timer. The timer then calls Drive and
// Report until the clip no longer plays. A window can be without a backend, so code must test for
// one first.
constexpr char kClassName[] = "MCIWndClass";
constexpr UINT_PTR kDriveTimer = 1;
// How often a playing clip is driven and its position reported; until its
// first frame has come, more often, so that the picture follows Play at once.
constexpr UINT kDriveMs = 50;
constexpr UINT kFirstFrameDriveMs = 1;
constexpr char kFileNotFound[] = "The specified file cannot be found. Make sure the path and filename are correct.";

using Backend = ws::MediaBackend;

// ---- The scripted backend ------------------------------------------------

class ScriptedBackend final : public Backend {
 public:
  explicit ScriptedBackend(wsMediaBackendHook hook) : m_hook(std::move(hook)) {}
  // The hook fills m_script for this path; false from it counts as a missing file, while a filled
  // openError stands for a file that is there but cannot be played.
  MCIERROR Open(const std::string& path, std::string* error) override {
    if (!m_hook(path, &m_script)) {
      *error = kFileNotFound;
      return MCIERR_FILE_NOT_FOUND;
    }
    if (!m_script.openError.empty()) {
      *error = m_script.openError;
      return MCIERR_INVALID_FILE;
    }
    // TakeFrame stops at the first frame later than the position and Drive takes the first change
    // that is due, so both lists must be in time order. A stable sort keeps the script's order
    // among equal times.
    std::stable_sort(m_script.frames.begin(), m_script.frames.end(),
                     [](const auto& a, const auto& b) { return a.at < b.at; });
    std::stable_sort(m_script.modes.begin(), m_script.modes.end(),
                     [](const auto& a, const auto& b) { return a.at < b.at; });
    return 0;
  }
  // Continues from the current position. A clip already at its end stops again within this call,
  // because Drive finds the position at the length; seek back first to replay it.
  MCIERROR Play(std::string* error) override {
    if (!m_script.playError.empty()) {
      *error = m_script.playError;
      return MCIERR_HARDWARE;
    }
    m_mode = MCI_MODE_PLAY;
    m_started = GetTickCount();
    // While playing, the position is m_from plus the ticks since m_started. From 400, started at
    // tick 10000, tick 10250 gives 650.
    m_from = m_position;
    Drive();
    return 0;
  }
  void Pause(LPARAM mode) override {
    // Brings the position up to the clock first; once the mode is no longer play, Drive does
    // nothing and the time since the last tick would be lost.
    Drive();
    m_mode = mode;
  }
  // Seeking ends play but leaves a paused clip paused. The clamp needs a length of at least 0.
  void Seek(long position) override {
    m_position = std::clamp(position, 0L, m_script.length);
    if (m_mode == MCI_MODE_PLAY) m_mode = MCI_MODE_STOP;
  }
  void Drive() override {
    if (m_mode != MCI_MODE_PLAY) return;
    // The tick difference is unsigned, so it stays right when the tick counter wraps.
    long now = m_from + static_cast<long>(GetTickCount() - m_started);
    for (const wsMediaScript::ModeChange& change : m_script.modes) {
      // A change fires once, when time passes it: at position 250 with now 350, a change at 300
      // sets the position to 300. The next Play starts from there, and 300 is no longer greater
      // than the position. The return leaves later changes for another call.
      if (change.at > m_position && change.at <= now && change.at <= m_script.length) {
        m_position = change.at;
        m_mode = change.mode;
        return;
      }
    }
    m_position = std::min(now, m_script.length);
    if (m_position >= m_script.length) m_mode = MCI_MODE_STOP;
  }
  long Length() const override { return m_script.length; }
  long Position() const override { return m_position; }
  LPARAM Mode() const override { return m_mode; }
  SIZE Size() const override { return m_script.size; }
  bool TakeFrame(std::vector<std::uint32_t>* pixels, SIZE* size) override {
    int index = -1;
    // Finds the last frame due: with frames at 0, 100 and 200, position 150 gives index 1. Frames
    // passed over between two calls are never shown.
    for (std::size_t i = 0; i < m_script.frames.size() && m_script.frames[i].at <= m_position; ++i)
      index = static_cast<int>(i);
    // A frame is handed out once while it stays current. After a seek back the index differs, so
    // the earlier frame is handed out again.
    if (index < 0 || index == m_shown) return false;
    m_shown = index;
    COLORREF c = m_script.frames[static_cast<std::size_t>(index)].colour;
    // A COLORREF has red in its low byte, while the picture wants blue there: 0x00332211 becomes
    // 0x00112233.
    std::uint32_t rgb = static_cast<std::uint32_t>(GetRValue(c)) << 16 |
                        static_cast<std::uint32_t>(GetGValue(c)) << 8 | GetBValue(c);
    *size = m_script.size;
    pixels->assign(static_cast<std::size_t>(std::max<long>(0, static_cast<long>(m_script.size.cx) * m_script.size.cy)), rgb);
    return true;
  }

 private:
  wsMediaBackendHook m_hook;
  wsMediaScript m_script;
  LPARAM m_mode = MCI_MODE_STOP;
  long m_position = 0;
  long m_from = 0;
  DWORD m_started = 0;
  int m_shown = -1;
};

// ---- The windows ---------------------------------------------------------

struct MediaWindow {
  HWND owner = nullptr;
  DWORD style = 0;
  std::unique_ptr<Backend> backend;
  // 0 means no device, so it is never given out as a number.
  MCIDEVICEID device = 0;
  MCIERROR error = 0;
  std::string errorText;
  // Last mode Report saw, noted even when the owner did not ask for notifications.
  LPARAM notifiedMode = 0;
  // -1 lets position 0 count as new.
  long notifiedPosition = -1;
  UINT timer = 0;  // the drive timer's interval, 0 when it does not run
  std::vector<std::uint32_t> frame;
  SIZE frameSize{};
  // Frames taken since the last OpenClip; while it is 0 the timer runs at its fast rate.
  std::size_t frames = 0;
  // The frame as the window's picture: a 32-bit bitmap selected into a
  // memory DC of its own, so that a paint is one blit.
  HBITMAP picture = nullptr;
  HDC pictureDC = nullptr;
  // What the DC held before the picture; DropPicture selects it back.
  HGDIOBJ pictureOld = nullptr;
  SIZE pictureSize{};
};

// Both maps must agree: a number in devices leads to the window whose device field holds it. Being
// a std::map, windows keeps a MediaWindow in place while others come and go, so pointers from Find
// last until WM_NCDESTROY erases that entry.
struct State {
  std::map<HWND, MediaWindow> windows;
  std::map<MCIDEVICEID, HWND> devices;
  MCIDEVICEID nextDevice = 1;
  wsMediaBackendHook script;
};

// The state is never destroyed, so it is still usable during program exit.
State& Media() {
  static auto* state = new State();
  return *state;
}

MediaWindow* Find(HWND hwnd) {
  auto it = Media().windows.find(hwnd);
  return it == Media().windows.end() ? nullptr : &it->second;
}

// Stores the result for MCIWNDM_GETERRORA and returns it. OpenClip also calls it with 0, which is
// how an earlier error is cleared.
MCIERROR Fail(MediaWindow* w, MCIERROR error, std::string text) {
  w->error = error;
  w->errorText = std::move(text);
  return error;
}

void DropPicture(MediaWindow* w) {
  if (w->pictureDC) {
    // GDI does not delete a bitmap that is selected into a DC, so the old object goes back and the
    // DC goes away before the picture is deleted.
    SelectObject(w->pictureDC, w->pictureOld);
    DeleteDC(w->pictureDC);
  }
  if (w->picture) DeleteObject(w->picture);
  w->picture = nullptr;
  w->pictureDC = nullptr;
  w->pictureOld = nullptr;
  w->pictureSize = SIZE{};
}

// The frame taken becomes the picture's pixels (rows of 0x00RRGGBB, the
// bitmap's own layout at 32 bits).
void TakePicture(MediaWindow* w) {
  const SIZE size = w->frameSize;
  // A frame with no area, or with fewer pixels than its size says, leaves the last picture
  // standing.
  if (size.cx <= 0 || size.cy <= 0 || w->frame.size() < static_cast<std::size_t>(size.cx) * size.cy) return;
  // The bitmap and its DC are kept from frame to frame and made anew only when the size changes.
  if (!w->picture || w->pictureSize.cx != size.cx || w->pictureSize.cy != size.cy) {
    DropPicture(w);
    w->picture = CreateBitmap(size.cx, size.cy, 1, 32, nullptr);
    w->pictureDC = CreateCompatibleDC(nullptr);
    if (!w->picture || !w->pictureDC) {
      DropPicture(w);
      return;
    }
    w->pictureOld = SelectObject(w->pictureDC, w->picture);
    w->pictureSize = size;
  }
  // Four bytes a pixel with no row padding: 320 by 240 is 307200 bytes.
  SetBitmapBits(w->picture, static_cast<DWORD>(static_cast<std::size_t>(size.cx) * size.cy * 4), w->frame.data());
}

// Posts what changed to the owner, keeps the drive timer running while the
// clip plays and shows a new frame.
void Report(HWND hwnd, MediaWindow* w) {
  if (!w->backend) return;
  LPARAM mode = w->backend->Mode();
  if (mode != w->notifiedMode) {
    w->notifiedMode = mode;
    if ((w->style & MCIWNDF_NOTIFYMODE) && w->owner) PostMessage(w->owner, MCIWNDM_NOTIFYMODE, reinterpret_cast<WPARAM>(hwnd), mode);
  }
  long position = w->backend->Position();
  // Positions are posted only during play. When a clip reaches its end the mode is already stop,
  // so the owner gets the mode change and no last position.
  if (mode == MCI_MODE_PLAY && position != w->notifiedPosition) {
    w->notifiedPosition = position;
    if ((w->style & MCIWNDF_NOTIFYPOS) && w->owner) PostMessage(w->owner, MCIWNDM_NOTIFYPOS, reinterpret_cast<WPARAM>(hwnd), position);
  }
  if (w->backend->TakeFrame(&w->frame, &w->frameSize)) {
    ++w->frames;
    TakePicture(w);
    InvalidateRect(hwnd, nullptr, FALSE);
  }
  // Decided after the frame was taken, so the first frame slows the timer from 1 to 50 ms in the
  // same call.
  const UINT interval = mode != MCI_MODE_PLAY ? 0 : w->frames == 0 ? kFirstFrameDriveMs : kDriveMs;
  if (interval != w->timer) {
    // Setting a timer with the same id replaces its interval. If that fails, 0 is kept and the
    // next Report tries again.
    if (interval) w->timer = SetTimer(hwnd, kDriveTimer, interval, nullptr) != 0 ? interval : 0;
    else KillTimer(hwnd, kDriveTimer);
    if (!interval) w->timer = 0;
  }
}

// Safe to call without a device. The picture stays, so a closed clip's last frame is still
// painted; OpenClip and WM_NCDESTROY drop it themselves.
void CloseDevice(HWND hwnd, MediaWindow* w) {
  if (w->device) Media().devices.erase(w->device);
  w->device = 0;
  w->backend.reset();
  w->notifiedMode = 0;
  w->notifiedPosition = -1;
  if (w->timer) KillTimer(hwnd, kDriveTimer);
  w->timer = 0;
}

MCIERROR OpenClip(HWND hwnd, MediaWindow* w, const char* file) {
  // The old clip goes before the new one is tried, so a failed open leaves a black window without
  // a device.
  CloseDevice(hwnd, w);
  w->frame.clear();
  w->frameSize = SIZE{};
  w->frames = 0;
  DropPicture(w);
  InvalidateRect(hwnd, nullptr, FALSE);
  std::string path = file ? file : "";
  std::unique_ptr<Backend> backend;
  // A script takes the place of the player for whatever path is given; the file check below does
  // not apply to it.
  if (Media().script) {
    backend = std::make_unique<ScriptedBackend>(Media().script);
  } else {
    struct stat info;
    if (path.empty() || stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
      return Fail(w, MCIERR_FILE_NOT_FOUND, kFileNotFound);
    ws::MediaLibrary* library = ws::LoadMediaLibrary();
    if (!library) return Fail(w, MCIERR_CANNOT_LOAD_DRIVER, "No media player is available.");
    backend = library->NewPlayer(wsIsShown());
  }
  std::string text;
  // The backend is still local here, so on failure it is destroyed and the window stays without
  // one.
  if (MCIERROR error = backend->Open(path, &text)) return Fail(w, error, text);
  w->backend = std::move(backend);
  w->device = Media().nextDevice++;
  // Skips 0 when the counter wraps.
  if (Media().nextDevice == 0) Media().nextDevice = 1;
  Media().devices[w->device] = hwnd;
  // Taking the starting mode as already known keeps the open itself from posting a mode change.
  w->notifiedMode = w->backend->Mode();
  Fail(w, 0, "");
  // Shows a frame that is ready before play, such as a scripted one at time 0.
  Report(hwnd, w);
  return 0;
}

MCIERROR Play(HWND hwnd, MediaWindow* w) {
  if (!w->backend) return Fail(w, MCIERR_DEVICE_NOT_READY, "The device is not ready.");
  std::string text;
  if (MCIERROR error = w->backend->Play(&text)) return Fail(w, error, text);
  Report(hwnd, w);
  return 0;
}

MCIERROR Halt(HWND hwnd, MediaWindow* w, LPARAM mode) {
  if (!w->backend) return Fail(w, MCIERR_DEVICE_NOT_READY, "The device is not ready.");
  w->backend->Pause(mode);
  Report(hwnd, w);
  return 0;
}

MCIERROR Seek(HWND hwnd, MediaWindow* w, LPARAM to) {
  if (!w->backend) return Fail(w, MCIERR_DEVICE_NOT_READY, "The device is not ready.");
  long length = w->backend->Length();
  // The start and end values are markers, not positions, and must be tested before the number is
  // used as one.
  w->backend->Seek(to == MCIWND_START ? 0 : to == MCIWND_END ? length : static_cast<long>(to));
  Report(hwnd, w);
  return 0;
}

void Paint(HWND hwnd, MediaWindow* w) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (dc) {
    RECT client;
    GetClientRect(hwnd, &client);
    const SIZE size = w->pictureSize;
    // A client rectangle starts at 0,0, so right and bottom are its width and height. Any other
    // size is stretched to fill the window, whatever its proportions.
    if (w->pictureDC && client.right == size.cx && client.bottom == size.cy) {
      BitBlt(dc, 0, 0, size.cx, size.cy, w->pictureDC, 0, 0, SRCCOPY);
    } else if (w->pictureDC) {
      StretchBlt(dc, 0, 0, client.right, client.bottom, w->pictureDC, 0, 0, size.cx, size.cy, SRCCOPY);
    } else {
      FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    }
  }
  // Called even without a DC, to close what BeginPaint began.
  EndPaint(hwnd, &ps);
}

LRESULT MediaProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  MediaWindow* w = Find(hwnd);
  if (!w) return DefWindowProc(hwnd, message, wParam, lParam);
  switch (message) {
    case MCIWNDM_OPENA:
      return static_cast<LRESULT>(OpenClip(hwnd, w, reinterpret_cast<const char*>(lParam)));
    case MCIWNDM_GETERRORA: {
      auto* buffer = reinterpret_cast<char*>(lParam);
      if (buffer && wParam > 0) {
        // wParam counts the terminator: a buffer of 8 takes at most 7 characters. Without a buffer
        // the error code is still returned.
        std::size_t n = std::min(w->errorText.size(), static_cast<std::size_t>(wParam) - 1);
        std::memcpy(buffer, w->errorText.data(), n);
        buffer[n] = '\0';
      }
      return static_cast<LRESULT>(w->error);
    }
    case MCIWNDM_GETDEVICEID:
      return static_cast<LRESULT>(w->device);
    case MCIWNDM_GETLENGTH:
      return w->backend ? w->backend->Length() : 0;
    case MCIWNDM_SETPALETTE:
      return 0;
    case MCIWNDM_GETSOURCE: {
      auto* rect = reinterpret_cast<RECT*>(lParam);
      if (!rect) return MCIERR_UNSUPPORTED_FUNCTION;
      // Without a clip the rectangle is empty, and the call still succeeds.
      SIZE size = w->backend ? w->backend->Size() : SIZE{};
      *rect = RECT{0, 0, size.cx, size.cy};
      return 0;
    }
    case MCI_CLOSE:
      CloseDevice(hwnd, w);
      return 0;
    case MCI_PLAY:
      return static_cast<LRESULT>(Play(hwnd, w));
    case MCI_STOP:
      return static_cast<LRESULT>(Halt(hwnd, w, MCI_MODE_STOP));
    case MCI_PAUSE:
      return static_cast<LRESULT>(Halt(hwnd, w, MCI_MODE_PAUSE));
    case MCI_SEEK:
      return static_cast<LRESULT>(Seek(hwnd, w, lParam));
    case WM_TIMER:
      if (wParam == kDriveTimer && w->backend) {
        w->backend->Drive();
        Report(hwnd, w);
        return 0;
      }
      break;
    case WM_ERASEBKGND:
      // Claims the background is erased; Paint covers the whole client area, so erasing first
      // would only flicker.
      return 1;
    case WM_PAINT:
      Paint(hwnd, w);
      return 0;
    case WM_NCDESTROY:
      CloseDevice(hwnd, w);
      DropPicture(w);
      // Erasing the entry frees w, so nothing after this may use it. Later messages take the
      // default handling.
      Media().windows.erase(hwnd);
      return DefWindowProc(hwnd, message, wParam, lParam);
    default:
      break;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace

HWND MCIWndCreate(HWND owner, HINSTANCE /*instance*/, DWORD style, const char* file) {
  WNDCLASS existing;
  if (!GetClassInfo(kClassName, &existing)) {
    WNDCLASS wc;
    wc.lpfnWndProc = MediaProc;
    wc.lpszClassName = kClassName;
    if (!RegisterClass(&wc)) return nullptr;
  }
  // Creation messages find no entry yet and take the default handling.
  HWND hwnd = CreateWindowEx(0, kClassName, "", style, 0, 0, 0, 0, owner, nullptr, nullptr);
  if (!hwnd) return nullptr;
  // From here MediaProc knows the window. The reference stays good through OpenClip because map
  // entries do not move.
  MediaWindow& w = Media().windows[hwnd];
  w.owner = owner;
  w.style = style;
  if (file && *file) {
    // A clip that cannot be opened leaves the window without a device; its
    // error stays for MCIWNDM_GETERRORA, which callers ask next.
    (void)OpenClip(hwnd, &w, file);
  }
  return hwnd;
}

MCIERROR mciSendCommand(MCIDEVICEID device, UINT message, DWORD_PTR flags, DWORD_PTR params) {
  auto it = Media().devices.find(device);
  if (it == Media().devices.end()) return MCIERR_INVALID_DEVICE_ID;
  HWND hwnd = it->second;
  MediaWindow* w = Find(hwnd);
  if (!w || !w->backend) return MCIERR_INVALID_DEVICE_ID;
  switch (message) {
    case MCI_STATUS: {
      auto* status = reinterpret_cast<MCI_STATUS_PARMS*>(params);
      if (!status || !(flags & MCI_STATUS_ITEM)) return MCIERR_UNSUPPORTED_FUNCTION;
      // Brings the clip up to date, so the answer is not as old as the last timer tick.
      // Notifications and frames wait for the next Report.
      w->backend->Drive();
      if (status->dwItem == MCI_STATUS_MODE) status->dwReturn = static_cast<DWORD_PTR>(w->backend->Mode());
      else if (status->dwItem == MCI_STATUS_LENGTH) status->dwReturn = static_cast<DWORD_PTR>(w->backend->Length());
      else if (status->dwItem == MCI_STATUS_POSITION) status->dwReturn = static_cast<DWORD_PTR>(w->backend->Position());
      else return MCIERR_UNSUPPORTED_FUNCTION;
      return 0;
    }
    case MCI_SEEK: {
      // The start flag wins over the end flag, and with either one params is not read.
      if (flags & MCI_SEEK_TO_START) return Seek(hwnd, w, MCIWND_START);
      if (flags & MCI_SEEK_TO_END) return Seek(hwnd, w, MCIWND_END);
      auto* seek = reinterpret_cast<MCI_SEEK_PARMS*>(params);
      if (!(flags & MCI_TO) || !seek) return MCIERR_UNSUPPORTED_FUNCTION;
      return Seek(hwnd, w, static_cast<LPARAM>(seek->dwTo));
    }
    case MCI_STOP:
      return Halt(hwnd, w, MCI_MODE_STOP);
    case MCI_PAUSE:
      return Halt(hwnd, w, MCI_MODE_PAUSE);
    case MCI_PLAY:
      return Play(hwnd, w);
    case MCI_CUE:
      return 0;
    case MCI_CLOSE:
      // Only the device ends; the window stays and can open another clip. The number is invalid
      // from now on.
      CloseDevice(hwnd, w);
      return 0;
    default:
      return MCIERR_UNRECOGNIZED_COMMAND;
  }
}

// Returns the previous hook so that a caller can put it back. Clips already open keep their own
// copy; an empty hook brings back the real player for later opens.
wsMediaBackendHook wsSetMediaBackend(wsMediaBackendHook hook) {
  wsMediaBackendHook previous = std::move(Media().script);
  Media().script = std::move(hook);
  return previous;
}

std::size_t wsOpenMediaDevices() { return Media().devices.size(); }

// Still answers after the clip is closed, since only OpenClip resets the count; 0 for a window not
// known here.
std::size_t wsMediaFrames(HWND media) {
  MediaWindow* w = Find(media);
  return w ? w->frames : 0;
}

double wsPlainPlayerFirstFrameMs(const std::string& path) {
  ws::MediaLibrary* library = ws::LoadMediaLibrary();
  // -1 tells that no media library could be loaded.
  return library ? library->PlainPlayerFirstFrameMs(path) : -1;
}
