// The media path dialog: asked when a help title or a clip is missing from
// the media folder the program was told of (a disc, a network folder). It
// shows the media folder, lets the user type where the media are, and on
// OK checks the folder (it must hold the file that was missing) and keeps
// it as the media folder through the application, which writes it to the
// program INI. A path refused says so and the dialog stays open. Cancel,
// Escape, or turning to another window before a path was taken ends it
// with IDCANCEL; Browse... fills the edit box with a folder the user picks; the private message kMediaArrived (a watcher's news that a
// disc came in) checks the folder shown, as OK does.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/status.h"
#include "shell/framework/zafDialog.h"

class zmvMediaPathDialog : public zafDialog {
 public:
  static constexpr std::uint16_t kTemplate = 25703;
  static constexpr UINT kPathEdit = 1011;
  static constexpr UINT kBrowse = 1012;
  // The command that runs OK from the message queue.
  static constexpr UINT kCheckCommand = 25600;
  // "Invalid media path, please check the path and try again."
  static constexpr std::uint16_t kInvalidPath = 25714;
  // The folder dialog's caption.
  static constexpr std::uint16_t kBrowseCaption = 25717;
  // A disc came in: the dialog checks the folder it shows.
  static constexpr UINT kMediaArrived = 0x8000 + 0x7C3;

  // required: the file, relative to the media folder, that a new folder
  // must hold (empty: any existing folder does).
  zmvMediaPathDialog(std::uint16_t templateId, afxWnd* parent, std::string required = {});

  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  // Checks the edit box's folder and keeps it: 0; 3 without the edit box;
  // else the application's status after the invalid-path message.
  ZBS_NODISCARD zbsStatus ValidatePath();
  bool IsAccepted() const { return m_accepted != 0; }
  // The folder dialog, starting at the edit box's folder; a folder picked
  // replaces the box's text.
  void Browse();

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  std::string m_required;
  std::uint16_t m_cancelling = 0;
  std::uint16_t m_accepted = 0;
  // While the invalid-path message or the folder dialog is up, its
  // activation does not cancel.
  bool m_telling = false;
};

// The media path the application keeps, and a new one checked and kept
// (0, else the application's status); a test's override of the media path
// follows the new one.
std::string zmvCurrentMediaPath();
ZBS_NODISCARD zbsStatus zmvKeepMediaPath(const std::string& path);

// A file under the media folder is missing: with the program's own media
// folder (the installed one) the user is told to reinstall the Tax Library
// and the answer is false; with another folder the media path dialog asks
// for the folder that holds it: true when a new one was given.
bool zmvAskForMedia(HWND parent, const std::string& required);
