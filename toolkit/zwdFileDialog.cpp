/*
 * Runs the common open or save dialog and hands out the chosen paths. DoModal fills the
 * OPENFILENAME from the stored texts, installs one of three hooks for the run, then puts the
 * caller's hook back and splits a multiple selection into directory and names. After a multiple
 * selection NextPath has to be called before each GetChosenPath or GetChosenName, because those
 * read the path it last built. The OPENFILENAME points into member strings and the member buffer,
 * so these must stay unchanged while it is in use.
 */
#include "toolkit/zwdFileDialog.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/winctl/winctl.h"
#include "shell/framework/zafMessageBox.h"
#include "shell/framework/zafResString.h"

namespace {

constexpr std::size_t kMultiBufferSize = 60000;
constexpr std::size_t kSingleBufferSize = 512;
constexpr int kTypedNameLimit = 1024;

// A missing id and a failed load both give an empty text, which DoModal turns into a null pointer
// in the OPENFILENAME.
std::string LoadText(std::uint16_t id) {
  if (id == 0 || id == kNoTitle) return {};
  zbsStatus status = 0;
  zafResString text(&status, id);
  return status == 0 ? std::string(text.GetText()) : std::string();
}

// LB_GETTEXTLEN does not count the closing zero, hence the extra byte, which the resize cuts off
// again. An error (negative) or an empty entry gives an empty text.
std::string ListText(HWND dialog, int index) {
  LRESULT n = SendDlgItemMessage(dialog, lst1, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  if (n <= 0) return {};
  std::string text(static_cast<std::size_t>(n) + 1, '\0');
  SendDlgItemMessage(dialog, lst1, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(std::strlen(text.c_str()));
  return text;
}

}  // namespace

zwdFileDialog::zwdFileDialog(bool open, std::uint16_t filterId, std::uint16_t defExtId, std::uint16_t titleId,
                             DWORD extraFlags)
    : zwdFileDialog(open, LoadText(filterId), LoadText(defExtId), titleId, extraFlags) {}

zwdFileDialog::zwdFileDialog(bool open, const std::string& filter, const std::string& defExt,
                             std::uint16_t titleId, DWORD extraFlags)
    : m_open(open), m_filter(filter), m_defExt(defExt), m_titleId(titleId), m_extraFlags(extraFlags) {
  m_ofn.Flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
}

std::string zwdFileDialog::MakeFilterList(const std::string& barText) {
  std::string text = barText;
  // One blank goes per pass, so runs of blanks vanish too. "Returns | *.tax|" becomes "Returns|
  // *.tax|", then "Returns|*.tax|". The last bar turns into the zero that ends the pattern, and
  // the zero added after it closes the list.
  for (std::size_t at; (at = text.find(" |")) != std::string::npos || (at = text.find("| ")) != std::string::npos;)
    text.erase(text[at] == ' ' ? at : at + 1, 1);
  for (char& c : text)
    if (c == '|') c = '\0';
  text.push_back('\0');  // the list's own end
  return text;
}

INT_PTR zwdFileDialog::DoModal(bool keepDirectory, const char* initialName) {
  std::error_code error;
  // If the working directory cannot be read, saved is empty and nothing is restored at the end.
  std::filesystem::path saved = std::filesystem::current_path(error);
  std::string initial = initialName ? initialName : "";
  // A directory in the initial name is where the dialog starts; the case of
  // the path is never changed.
  if (std::size_t slash = initial.rfind('/'); slash != std::string::npos) {
    std::string directory = initial.substr(0, slash + 1);
    initial.erase(0, slash + 1);
    std::filesystem::current_path(directory, error);  // a failed change is ignored
  }

  // OFN_ENABLEHOOK stays set after a run, but lpfnHook gets the caller's hook back, so a second
  // run finds the same hook here, or an empty one.
  m_savedHook = (m_ofn.Flags & OFN_ENABLEHOOK) ? m_ofn.lpfnHook : LPOFNHOOKPROC();
  m_ofn.Flags |= m_extraFlags | OFN_HIDEREADONLY | OFN_ENABLEHOOK;
  m_filterList = m_filter.empty() ? std::string() : MakeFilterList(m_filter);
  m_ofn.lpstrFilter = m_filterList.empty() ? nullptr : m_filterList.c_str();
  m_title = LoadText(m_titleId);
  m_ofn.lpstrTitle = m_title.empty() ? nullptr : m_title.c_str();
  m_ofn.lpstrDefExt = m_defExt.empty() ? nullptr : m_defExt.c_str();

  bool multi = IsMultiSelect();
  m_buffer.assign(multi ? kMultiBufferSize : kSingleBufferSize, '\0');
  // The buffer is zero-filled and its last byte is never written here, so a name longer than 511
  // characters in the single case is cut but still ended.
  std::memcpy(m_buffer.data(), initial.data(), std::min(initial.size(), m_buffer.size() - 1));
  m_ofn.lpstrFile = m_buffer.data();
  m_ofn.nMaxFile = static_cast<DWORD>(m_buffer.size() - 1);
  // Multiple selection is tested first, so the name check runs only for a save dialog with a
  // single choice. Each hook calls the caller's own hook.
  if (multi)
    m_ofn.lpfnHook = [this](HWND d, UINT m, WPARAM w, LPARAM l) { return ListHook(d, m, w, l); };
  else if (!m_open)
    m_ofn.lpfnHook = [this](HWND d, UINT m, WPARAM w, LPARAM l) { return NameCheckHook(d, m, w, l); };
  else
    m_ofn.lpfnHook = [this](HWND d, UINT m, WPARAM w, LPARAM l) -> UINT_PTR {
      return m_savedHook ? m_savedHook(d, m, w, l) : 0;
    };
  if (keepDirectory) m_ofn.Flags |= OFN_NOCHANGEDIR;
  // Without an owner the dialog belongs to the active window, over which
  // it is centred.
  const bool ownerGiven = m_ofn.hwndOwner != nullptr;
  if (!ownerGiven) m_ofn.hwndOwner = GetActiveWindow();

  BOOL chosen = m_open ? GetOpenFileName(&m_ofn) : GetSaveFileName(&m_ofn);
  // The borrowed owner is dropped so that the next run takes the window active at that time.
  if (!ownerGiven) m_ofn.hwndOwner = nullptr;
  INT_PTR result = chosen ? IDOK : IDCANCEL;
  // A plain cancel also returns FALSE; the extended error tells the two apart. After the message
  // the result is still IDCANCEL.
  if (!chosen && CommDlgExtendedError() == FNERR_BUFFERTOOSMALL) {
    zbsStatus status = 0;
    zafResString text(&status, multi ? kIdsTooManyFiles : kIdsShorterFileName);
    zafMessageBox box(status == 0 ? text.GetText() : "", MB_OK | MB_ICONEXCLAMATION);
    (void)box.DoModal();
  }

  // OFN_NOCHANGEDIR covers only what the dialog does; the change made above for the initial name
  // has to be undone here.
  if (keepDirectory && !saved.empty()) std::filesystem::current_path(saved, error);
  m_ofn.lpfnHook = m_savedHook;
  m_savedHook = nullptr;
  m_multiple = false;
  m_position = 0;
  m_directory.clear();
  m_current.clear();
  if (multi && chosen) {
    m_multiple = true;
    // The assignment stops at the first zero. With "/data", "a.tax" and "b.tax" in the buffer,
    // each ended by a zero, the directory is "/data" and the position 6, the start of "a.tax".
    m_directory = m_buffer.data();
    m_position = m_directory.size() + 1;
    // One file chosen: the first string is its whole path.
    if (m_position >= m_buffer.size() || m_buffer[m_position] == '\0') m_position = 0;
  }
  return result;
}

// Position 0 can mark the single file because a list position is the directory's length plus one,
// so at least 1. In a list each call steps over a name and its zero, from 6 to 12 after "a.tax",
// until it meets an empty string.
int zwdFileDialog::NextPath() {
  m_current.clear();
  if (!m_multiple) return 0;
  if (m_position == 0) {
    // A single file: its path once, then nothing.
    if (m_directory.empty()) return 0;
    m_current = std::move(m_directory);
    m_directory.clear();
    m_multiple = false;
    return 1;
  }
  if (m_position >= m_buffer.size() || m_buffer[m_position] == '\0') return 0;
  std::string name(m_buffer.data() + m_position, strnlen(m_buffer.data() + m_position, m_buffer.size() - m_position));
  m_position += name.size() + 1;
  // The root already ends in a slash, so none is added to it.
  m_current = m_directory == "/" ? "/" + name : m_directory + "/" + name;
  return 1;
}

std::string zwdFileDialog::GetChosenPath() const {
  if (IsMultiSelect()) return m_current;
  return m_ofn.lpstrFile ? std::string(m_ofn.lpstrFile) : std::string();
}

std::string zwdFileDialog::GetChosenName() const {
  if (IsMultiSelect()) {
    std::size_t slash = m_current.rfind('/');
    std::string name = slash == std::string::npos ? m_current : m_current.substr(slash + 1);
    // "/data/a.b.tax" gives "a"; a name without a dot is kept whole, since npos takes the rest.
    return name.substr(0, name.find('.'));
  }
  if (!m_ofn.lpstrFile) return {};
  // The offset is held to the path's length, so one beyond the end gives an empty name.
  return std::string(m_ofn.lpstrFile + std::min<std::size_t>(m_ofn.nFileOffset, std::strlen(m_ofn.lpstrFile)));
}

UINT_PTR zwdFileDialog::ListHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  UINT_PTR answer = m_savedHook ? m_savedHook(dialog, message, wParam, lParam) : 0;
  if (message == WM_COMMAND && LOWORD(wParam) == lst1 && HIWORD(wParam) == LBN_SELCHANGE) {
    // The selected names joined by blanks; the text is as long as the names
    // need, whatever their length.
    LRESULT count = SendDlgItemMessage(dialog, lst1, LB_GETSELCOUNT, 0, 0);
    // A negative count, the list box's error answer, becomes an empty list; the edit field is then
    // emptied.
    std::vector<int> items(static_cast<std::size_t>(std::max<LRESULT>(count, 0)));
    LRESULT got = items.empty() ? 0
                                : SendDlgItemMessage(dialog, lst1, LB_GETSELITEMS, static_cast<WPARAM>(items.size()),
                                                     reinterpret_cast<LPARAM>(items.data()));
    std::string joined;
    for (LRESULT i = 0; i < got; ++i) {
      if (!joined.empty()) joined.push_back(' ');
      joined += ListText(dialog, items[static_cast<std::size_t>(i)]);
    }
    SetDlgItemText(dialog, edt1, joined.c_str());
    return 1;
  }
  return answer;
}

// Returns true whenever the decision can be left to the dialog, as for a blank field. Otherwise it
// tries the file system, from tests that change nothing to the creation of a probe file.
bool zwdFileDialog::NameUsable(HWND dialog, const std::string& typedText) const {
  std::size_t b = typedText.find_first_not_of(" \t");
  if (b == std::string::npos) return true;
  std::string typed = typedText.substr(b, typedText.find_last_not_of(" \t") - b + 1);
  // Patterns and folders are the dialog's own business.
  if (typed.find_first_of("*?") != std::string::npos) return true;
  std::string path = typed;
  if (typed.front() != '/') {
    // A relative name is taken under the directory shown in the dialog; if that text is empty, it
    // stays relative to the working directory.
    std::string directory = GetWindowTextString(GetDlgItem(dialog, stc1));
    if (!directory.empty()) path = (directory == "/" ? "/" : directory + "/") + typed;
  }
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) return true;
  if (std::FILE* in = std::fopen(path.c_str(), "rb")) {
    std::fclose(in);
    return true;
  }
  // A probe made by exclusive creation: an existing file is never opened
  // for writing, and only the probe's own file is removed again.
  std::FILE* probe = std::fopen(path.c_str(), "wx");
  // Only errors that speak against the path itself refuse the name: "nosuch/x.tax" fails with
  // ENOENT when the folder is missing. Others, such as a denied permission, let it pass.
  if (!probe) return errno != ENOENT && errno != ENOTDIR && errno != ENAMETOOLONG && errno != EINVAL;
  std::fclose(probe);
  std::remove(path.c_str());
  return true;
}

UINT_PTR zwdFileDialog::NameCheckHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  UINT_PTR answer = m_savedHook ? m_savedHook(dialog, message, wParam, lParam) : 0;
  // IDOK with a zero notification code is the press of the OK button; the rest goes on with the
  // caller's answer.
  if (message != WM_COMMAND || LOWORD(wParam) != IDOK || HIWORD(wParam) != 0) return answer;
  std::vector<char> typed(kTypedNameLimit + 1, '\0');
  GetDlgItemText(dialog, edt1, typed.data(), kTypedNameLimit);
  if (NameUsable(dialog, typed.data())) return answer;
  zbsStatus status = 0;
  zafResString text(&status, kIdsInvalidFileName);
  zafMessageBox box(std::string(typed.data()) + (status == 0 ? text.GetText() : ""), MB_OK | MB_ICONSTOP,
                    kIdsSaveReturnCaption);
  (void)box.DoModal();
  return 1;  // the dialog stays open
}
