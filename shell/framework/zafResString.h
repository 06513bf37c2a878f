// The program's string with loading by string id and a counted stream form,
// and the small text and window helpers used across the shell.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/status.h"
#include "foundation/zbsId8.h"
#include "foundation/zbsString.h"
#include "platform/wincore/wincore.h"
#include "shell/framework/status.h"

class zbsStream;
class zbsStreamReader;

// No string id: the caller's default (the application's title, the
// setting's own key, ...).
inline constexpr std::uint16_t kNoStringId = 0xFFFF;

class zafResString : public zbsString {
 public:
  zafResString() = default;
  zafResString(zbsStatus* status, std::uint16_t id);
  zafResString(zbsStatus* status, const zbsString& other);
  zafResString(zbsStatus* status, const char* text);
  zafResString(zbsStatus* status, std::uint32_t value);
  zafResString(zbsStatus* status, const zbsId8& id);

  // Loads string id from the current resource module; 0xFFFF, and an id the
  // table lacks, give the empty text. Answers the status of the assignment.
  ZBS_NODISCARD zbsStatus LoadString(std::uint16_t id);
  // Length as an unsigned long, then the characters without terminator.
  ZBS_NODISCARD zbsStatus WriteTo(zbsStream* stream) const;
  // Reads what WriteTo wrote: 0 when every character arrived (end of file
  // counts as success then), zaf::kTextCutShort when the text was cut short.
  ZBS_NODISCARD zbsStatus ReadFrom(zbsStreamReader* reader);
};

// Removes the first single "&" (a mnemonic marker); "&&" becomes one literal
// "&"; later single markers and a final "&" are kept.
std::string StripAmpersands(const std::string& text);
// A string of the resource modules searched as zafResString does, empty
// when it is missing.
std::string zafLoadText(std::uint16_t id);
// The same, or the fallback when the string is missing or empty.
std::string zafLoadTextOr(std::uint16_t id, const char* fallback);
ZBS_NODISCARD zbsStatus StripAmpersandsInString(zbsString* text);
// Doubles every "&" so that a text shows literally in menus and labels.
ZBS_NODISCARD zbsStatus DoubleAmpersands(zbsString* text);

// Plain text to and from the clipboard, the main window its owner.
// Copying answers 0, zaf::kClipboardNoMemory, or zaf::kClipboardNotOpened
// when the clipboard cannot be opened or refuses the text. Pasting answers
// zaf::kClipboardEmpty (the string unchanged) when there is no text, and
// zaf::kClipboardNotOpened when the clipboard cannot be opened.
ZBS_NODISCARD zbsStatus CopyTextToClipboard(const zbsString& text);
ZBS_NODISCARD zbsStatus PasteTextFromClipboard(zbsString* text);

// The application's main window, or null.
HWND GetThreadMainWnd();
// The directory of the running program, without a final "/", whatever its
// length; zaf::kNoProgramDir when it cannot be read (dir unchanged).
ZBS_NODISCARD zbsStatus GetProgramDir(zbsString* dir);
std::string GetProgramDir();
// WM_COMMAND to the main window with wParam = (code << 16) | id.
BOOL PostCommandToMainWnd(std::uint16_t id, LPARAM lParam = 0, std::uint16_t code = 0);
LRESULT SendCommandToMainWnd(std::uint16_t id, LPARAM lParam = 0, std::uint16_t code = 0);
