/*
 * Loads program strings by id, stores them in streams as a length followed by characters, and
 * offers helpers for ampersands, the clipboard, the program's directory and commands to the main
 * window. Most text is built in a std::string first and then assigned to the zbsString in one
 * step, whose status is returned. The clipboard and command helpers reach the main window through
 * GetThreadMainWnd.
 */
#include "shell/framework/zafResString.h"

#include <unistd.h>

#include <climits>
#include <string>

#include "foundation/alloc.h"
#include "foundation/userdirs.h"
#include "foundation/zbsPath.h"
#include "foundation/zbsStream.h"
#include "foundation/zbsStreamReader.h"
#include "platform/afx/afxWinApp.h"
#include "platform/winres/winres.h"
#include "platform/winsvc/winsvc.h"
#include "shell/framework/status.h"

namespace {
void Report(zbsStatus* status, zbsStatus result) {
  // Keeps the first failure; with a null status pointer the result is dropped.
  if (status && *status == 0) *status = result;
}
}  // namespace

zafResString::zafResString(zbsStatus* status, std::uint16_t id) {
  // An earlier failure leaves the string empty, so a row of constructions can share one status and
  // be checked once at the end.
  if (status && *status) return;
  Report(status, LoadString(id));
}

zafResString::zafResString(zbsStatus* status, const zbsString& other) {
  if (status && *status) return;
  Report(status, AssignCopy(other));
}

zafResString::zafResString(zbsStatus* status, const char* text) {
  if (status && *status) return;
  Report(status, SetText(text ? text : ""));
}

zafResString::zafResString(zbsStatus* status, std::uint32_t value) {
  if (status && *status) return;
  Report(status, SetText(std::to_string(value).c_str()));
}

zafResString::zafResString(zbsStatus* status, const zbsId8& id) : zbsString(status, id) {}

zbsStatus zafResString::LoadString(std::uint16_t id) {
  std::string text;
  if (id != 0xFFFF) LoadResourceText(afxGetResourceHandle(), id, &text);
  return SetText(text.c_str(), static_cast<std::uint32_t>(text.size()));
}

zbsStatus zafResString::WriteTo(zbsStream* stream) const {
  stream->PutULong(GetLength());
  if (GetLength()) stream->PutBlock(GetText(), GetLength());
  return stream->GetStatus();
}

zbsStatus zafResString::ReadFrom(zbsStreamReader* reader) {
  Empty();
  std::uint32_t length = 0;
  (void)reader->GetULong(&length);  // the reader keeps its status, asked next
  zbsStatus first = reader->GetStatus();
  // End of file is let through here because an empty text may be the last thing in the stream; a
  // missing character is caught by the count below.
  if (first != 0 && first != zbs::kEndOfFile) return first;
  std::uint32_t got = 0;
  char chunk[255];
  while (got < length) {
    zbsBlock block;
    // A length of 600 is read as 255, 255 and 90, so a wrong length in the stream cannot cause one
    // huge allocation up front.
    block.length = std::min<std::uint32_t>(length - got, sizeof chunk);
    block.data = chunk;
    reader->GetBlock(&block);
    if (block.length == 0) break;
    if (zbsStatus s = AppendText(chunk, block.length)) return s;
    // Counted before the status is checked, so a last chunk that arrives together with end of file
    // still completes the text.
    got += block.length;
    zbsStatus s = reader->GetStatus();
    if (s != 0) break;
  }
  // The characters that did arrive stay in the string.
  if (got < length) return zaf::kTextCutShort;
  zbsStatus s = reader->GetStatus();
  return s == zbs::kEndOfFile ? 0 : s;
}

std::string zafLoadText(std::uint16_t id) {
  zbsStatus status = 0;
  zafResString text(&status, id);
  return status == 0 && text.GetText() ? std::string(text.GetText(), text.GetLength()) : std::string();
}

std::string zafLoadTextOr(std::uint16_t id, const char* fallback) {
  std::string text = zafLoadText(id);
  return text.empty() ? std::string(fallback) : text;
}

std::string StripAmpersands(const std::string& text) {
  std::string out;
  bool removed = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // "&Save && E&xit" becomes "Save & E&xit": the first marker goes, the pair becomes one
    // character without counting as the removed marker, and the later marker stays.
    if (text[i] == '&' && i + 1 < text.size()) {
      if (text[i + 1] == '&') {
        out += '&';
        ++i;
        continue;
      }
      if (!removed) {
        removed = true;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

zbsStatus StripAmpersandsInString(zbsString* text) {
  std::string out = StripAmpersands(text->GetText());
  return text->SetText(out.c_str(), static_cast<std::uint32_t>(out.size()));
}

zbsStatus DoubleAmpersands(zbsString* text) {
  std::string out;
  for (const char* p = text->GetText(); *p; ++p) {
    out += *p;
    if (*p == '&') out += '&';
  }
  return text->SetText(out.c_str(), static_cast<std::uint32_t>(out.size()));
}

HWND GetThreadMainWnd() {
  afxWinApp* app = afxGetApp();
  return app ? app->GetMainWnd() : nullptr;
}

std::string GetProgramDir() {
  zbsPath path;
  if (GetModulePath(&path) != zbs::kOk) return {};
  std::string full = path.GetText();
  // "/opt/app/bin" gives "/opt/app".
  std::size_t slash = full.rfind('/');
  return slash == std::string::npos ? std::string() : full.substr(0, slash);
}

zbsStatus GetProgramDir(zbsString* dir) {
  std::string path = GetProgramDir();
  if (path.empty()) return zaf::kNoProgramDir;
  return dir->SetText(path.c_str(), static_cast<std::uint32_t>(path.size()));
}

zbsStatus CopyTextToClipboard(const zbsString& text) {
  std::string copy;
  // The copy is made before the clipboard is opened, so running out of memory here cannot leave it
  // open and blocked for other programs.
  zbsStatus status = zbs::Try([&] { copy.assign(text.GetText(), text.GetLength()); });
  if (status) return zaf::kClipboardNoMemory;
  if (!OpenClipboard(GetThreadMainWnd())) return zaf::kClipboardNotOpened;
  // EmptyClipboard comes first because it makes the opening window the owner and drops the old
  // contents.
  bool taken = EmptyClipboard() && wsSetClipboardText(copy);
  CloseClipboard();
  return taken ? zbs::kOk : zaf::kClipboardNotOpened;
}

zbsStatus PasteTextFromClipboard(zbsString* text) {
  if (!IsClipboardFormatAvailable(CF_TEXT)) return zaf::kClipboardEmpty;
  if (!OpenClipboard(GetThreadMainWnd())) return zaf::kClipboardNotOpened;
  std::string pasted;
  bool read = wsGetClipboardText(&pasted);
  // Closed before the result is looked at, so a failed read releases the clipboard too.
  CloseClipboard();
  if (!read) return zaf::kClipboardEmpty;
  return text->SetText(pasted.c_str(), static_cast<std::uint32_t>(pasted.size()));
}

BOOL PostCommandToMainWnd(std::uint16_t id, LPARAM lParam, std::uint16_t code) {
  // Without a main window the command would become a thread message.
  if (!GetThreadMainWnd()) return 0;
  // Returns before the command is handled, so whatever lParam points to must live until then. Id
  // 100 with code 1 packs to 0x10064.
  return PostMessage(GetThreadMainWnd(), WM_COMMAND, MAKEWPARAM(id, code), lParam);
}

LRESULT SendCommandToMainWnd(std::uint16_t id, LPARAM lParam, std::uint16_t code) {
  // Unlike the posted form, this waits for the main window and returns its answer.
  return SendMessage(GetThreadMainWnd(), WM_COMMAND, MAKEWPARAM(id, code), lParam);
}
