// The clipboard: text only, over the control layer's clipboard store (which
// the on-screen host points at the system clipboard).
#include "platform/winctl/winctl.h"
#include "platform/winsvc/wsimpl.h"

namespace {
bool g_open = false;
HWND g_owner = nullptr;

bool IsText(UINT format) { return format == CF_TEXT || format == CF_OEMTEXT || format == CF_UNICODETEXT; }
}  // namespace

BOOL OpenClipboard(HWND owner) {
  if (g_open) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  g_open = true;
  g_owner = owner;
  return TRUE;
}

BOOL CloseClipboard() {
  if (!g_open) return FALSE;
  g_open = false;
  g_owner = nullptr;
  return TRUE;
}

BOOL EmptyClipboard() {
  if (!g_open) return FALSE;
  return wxSetClipboardText(std::string()) ? TRUE : FALSE;
}

BOOL IsClipboardFormatAvailable(UINT format) {
  if (!IsText(format)) return FALSE;
  std::string text;
  return wxGetClipboardText(&text) && !text.empty() ? TRUE : FALSE;
}

BOOL wsSetClipboardText(const std::string& text) {
  if (!g_open) return FALSE;
  return wxSetClipboardText(text) ? TRUE : FALSE;
}

BOOL wsGetClipboardText(std::string* text) {
  if (!g_open || !text) return FALSE;
  std::string value;
  if (!wxGetClipboardText(&value) || value.empty()) return FALSE;
  *text = std::move(value);
  return TRUE;
}

void ws::ResetClipboard() {
  g_open = false;
  g_owner = nullptr;
  (void)wxSetClipboardText(std::string());  // an empty store; a hook in place keeps its own
}
