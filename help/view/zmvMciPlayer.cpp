/*
 * Plays a clip by steering one MCI window and the device behind it. Open makes the window or loads
 * the next file into the one it has, then keeps the device id. Some methods send messages to the
 * window, others send commands straight to that device, so a successful Open has to come first.
 * MCI answers 0 for success, which the methods turn into true.
 */
#include "help/view/zmvMciPlayer.h"

zmvMciPlayer::~zmvMciPlayer() {
  // The window may already have gone with its parent, so the handle is checked first.
  if (m_window && ::IsWindow(m_window)) ::DestroyWindow(m_window);
}

bool zmvMciPlayer::Open(const std::string& file, DWORD style) {
  // A handle whose window was destroyed elsewhere is dropped, so that a new window is made below.
  if (m_window && !::IsWindow(m_window)) m_window = nullptr;
  if (!m_window) {
    m_window = MCIWndCreate(m_owner, nullptr, style, file.c_str());
    if (!m_window) return false;
    // MCIWndCreate can return a window although the file did not open; only the error code tells.
    if (::SendMessage(m_window, MCIWNDM_GETERRORA, 0, 0) != 0) {
      // The text has to be fetched before the window closes; GetErrorText answers from this copy
      // once m_window is null.
      m_error = GetErrorText();
      ::SendMessage(m_window, WM_CLOSE, 0, 0);
      m_window = nullptr;
      return false;
    }
  } else if (::SendMessage(m_window, MCIWNDM_OPENA, 0, reinterpret_cast<LPARAM>(file.c_str())) != 0) {
    return false;
  }
  m_device = static_cast<MCIDEVICEID>(::SendMessage(m_window, MCIWNDM_GETDEVICEID, 0, 0));
  return true;
}

void zmvMciPlayer::Close(bool destroy) {
  if (m_window && ::IsWindow(m_window)) {
    if (destroy) {
      ::SendMessage(m_window, WM_CLOSE, 0, 0);
      m_window = nullptr;
    } else {
      ::SendMessage(m_window, MCI_CLOSE, 0, 0);
    }
  }
  m_device = 0;
}

bool zmvMciPlayer::Play(bool seekFirst) {
  // A failed rewind stops here, so the clip does not start from some other position.
  if (seekFirst && !SeekToStart()) return false;
  return m_window && ::SendMessage(m_window, MCI_PLAY, 0, 0) == 0;
}

bool zmvMciPlayer::Stop(bool throughWindow) {
  if (throughWindow) return m_window && ::SendMessage(m_window, MCI_STOP, 0, 0) == 0;
  MCI_GENERIC_PARMS params;
  // MCI_WAIT holds the call until the device has carried out the command.
  return mciSendCommand(m_device, MCI_STOP, MCI_WAIT, reinterpret_cast<DWORD_PTR>(&params)) == 0;
}

bool zmvMciPlayer::Pause() { return m_window && ::SendMessage(m_window, MCI_PAUSE, 0, 0) == 0; }

bool zmvMciPlayer::Seek(long position) { return m_window && ::SendMessage(m_window, MCI_SEEK, 0, position) == 0; }

long zmvMciPlayer::GetLength() const {
  return m_window ? static_cast<long>(::SendMessage(m_window, MCIWNDM_GETLENGTH, 0, 0)) : 0;
}

bool zmvMciPlayer::Cue() {
  MCI_GENERIC_PARMS params;
  return mciSendCommand(m_device, MCI_CUE, MCI_WAIT | MCI_DGV_CUE_OUTPUT, reinterpret_cast<DWORD_PTR>(&params)) == 0;
}

bool zmvMciPlayer::SeekToStart() {
  MCI_SEEK_PARMS params;
  return mciSendCommand(m_device, MCI_SEEK, MCI_WAIT | MCI_SEEK_TO_START, reinterpret_cast<DWORD_PTR>(&params)) == 0;
}

bool zmvMciPlayer::SetPalette(HPALETTE palette) {
  if (!palette) return true;
  return m_window && ::SendMessage(m_window, MCIWNDM_SETPALETTE, reinterpret_cast<WPARAM>(palette), 0) == 0;
}

bool zmvMciPlayer::Status(DWORD item, DWORD_PTR* value) const {
  MCI_STATUS_PARMS params;
  params.dwItem = item;
  if (mciSendCommand(m_device, MCI_STATUS, MCI_WAIT | MCI_STATUS_ITEM, reinterpret_cast<DWORD_PTR>(&params)) != 0)
    return false;
  *value = params.dwReturn;
  return true;
}

bool zmvMciPlayer::IsPlaying() const {
  DWORD_PTR mode = 0;
  return Status(MCI_STATUS_MODE, &mode) && mode == static_cast<DWORD_PTR>(MCI_MODE_PLAY);
}

bool zmvMciPlayer::IsNearEnd() const {
  DWORD_PTR length = 0, position = 0;
  if (!Status(MCI_STATUS_LENGTH, &length) || !Status(MCI_STATUS_POSITION, &position)) return false;
  // Signed arithmetic keeps a position past the end negative, hence near the end. With a length of
  // 5000, position 4950 leaves 50 and counts; 4900 leaves 100 and does not.
  return static_cast<long long>(length) - static_cast<long long>(position) < kNearEnd;
}

bool zmvMciPlayer::GetSourceSize(SIZE* size) const {
  RECT source{};
  if (!m_window || ::SendMessage(m_window, MCIWNDM_GETSOURCE, 0, reinterpret_cast<LPARAM>(&source)) != 0) return false;
  *size = SIZE{source.right - source.left, source.bottom - source.top};
  return true;
}

std::string zmvMciPlayer::GetErrorText() const {
  if (!m_window) return m_error;
  char text[256] = "";
  if (m_window) ::SendMessage(m_window, MCIWNDM_GETERRORA, sizeof text, reinterpret_cast<LPARAM>(text));
  return text;
}
