// The MCI side of a video window: one media window (made on the first
// open, kept until the player goes) and its device, steered by the MCI
// window messages and commands of the platform layer.
#pragma once

#include <string>

#include "platform/winsvc/winsvc.h"

class zmvMciPlayer {
 public:
  // The style of the media window a video window plays in: a visible child
  // without its own bar, menu or sizing, that reports its mode and position.
  static constexpr DWORD kWindowStyle = WS_CHILD | WS_VISIBLE | MCIWNDF_NOAUTOSIZEWINDOW | MCIWNDF_NOPLAYBAR |
                                        MCIWNDF_NOAUTOSIZEMOVIE | MCIWNDF_NOMENU | MCIWNDF_NOTIFYMODE |
                                        MCIWNDF_NOTIFYPOS;
  // How close to its end a stopped clip counts as played through (ms).
  static constexpr long kNearEnd = 100;

  explicit zmvMciPlayer(HWND owner) : m_owner(owner) {}
  ~zmvMciPlayer();
  zmvMciPlayer(const zmvMciPlayer&) = delete;
  zmvMciPlayer& operator=(const zmvMciPlayer&) = delete;

  // Opens the file: the first time in a new media window of the owner
  // (closed again when the file cannot be opened), then in the same window.
  bool Open(const std::string& file, DWORD style);
  // destroy: the media window goes; else only its device closes.
  void Close(bool destroy);
  bool Play(bool seekFirst);
  // Through the window, or as a command to the device.
  bool Stop(bool throughWindow);
  bool Pause();
  bool Seek(long position);
  long GetLength() const;
  bool Cue();
  bool SeekToStart();
  // No palette counts as success.
  bool SetPalette(HPALETTE palette);
  bool IsPlaying() const;
  bool IsNearEnd() const;
  bool GetSourceSize(SIZE* size) const;
  // The media window's last error, as plain text (without a window: the
  // error of the open that closed it).
  std::string GetErrorText() const;

  HWND GetWindow() const { return m_window; }
  MCIDEVICEID GetDevice() const { return m_device; }

 private:
  bool Status(DWORD item, DWORD_PTR* value) const;

  HWND m_window = nullptr;
  MCIDEVICEID m_device = 0;
  HWND m_owner = nullptr;
  std::string m_error;
};
