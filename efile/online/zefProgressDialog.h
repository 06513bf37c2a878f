// The small modeless window shown while the program talks to a server:
// an animation, one status line and Cancel. It keeps the main window
// disabled while it is up (unless the main window was disabled already)
// and gives the focus back when it goes. Cancel raises the online client's
// cancel flag, which the client reads between its steps.
#pragma once

#include <cstdint>
#include <string>

#include "toolkit/zwdAnimatedDialog.h"

// The online client's cancel flag.
void zefSetConnectionCancelled(bool cancelled);
bool zefIsConnectionCancelled();

class zefProgressDialog : public zwdAnimatedDialog {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  static constexpr std::uint16_t kTemplate = 11403;
  static constexpr std::uint16_t kAnimation = 8002;
  static constexpr int kFrames = 5;
  static constexpr int kStatus = 1038;
  static constexpr std::uint16_t kIdsConnecting = 11527;

  zefProgressDialog();
  explicit zefProgressDialog(const std::string& status);
  zefProgressDialog(std::uint16_t templateId, const std::string& status);
  ~zefProgressDialog() override;

  bool OnInitDialog() override;
  // Stores the text, writes it into 1038 and updates the window at once.
  void SetStatusText(const std::string& text);
  const std::string& GetStatusText() const { return m_status; }
  bool DisabledMainWindow() const { return m_disabledMain; }

 protected:
  void OnCancel() override;
  void CancelConnection();

 private:
  HFONT m_font = nullptr;
  std::string m_status;
  bool m_disabledMain = false;
  HWND m_focus = nullptr;
  HWND m_main = nullptr;
};

// The progress window of one request: made modeless with the status text,
// shown and drawn at once (the request may wait for its server before any
// message pass) and destroyed on every way out. The cancel flag starts
// clear; the window's Cancel raises it, and the request reads it between
// its steps.
class zefRequestProgress {
 public:
  explicit zefRequestProgress(const std::string& status);
  ~zefRequestProgress();
  zefRequestProgress(const zefRequestProgress&) = delete;
  zefRequestProgress& operator=(const zefRequestProgress&) = delete;

 private:
  zefProgressDialog m_dialog;
};
