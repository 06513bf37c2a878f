// The Open and Save dialogs in their hooked, non-Explorer form: a file list,
// a folder list, a file-type box and the file-name field, run by the dialog
// manager as a modal dialog, with the hook seeing every message first; and
// the folder dialog, a folder list under the folder's path.
#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/winctl/winctl.h"
#include "platform/winctl/wxstatic.h"
#include "platform/winsvc/wsimpl.h"

namespace {

// Runs the file and folder dialogs from templates built in memory and writes the choice into
// buffers the caller owns. A call checks the caller's structure, finds a start folder and runs a
// modal loop over a state object on its own stack. The lists are read from disk again when the
// folder or the pattern changes. OK either leaves the dialog open or ends it with the result
// written; a result too long for the buffer ends it as a cancel with an error. The error is one
// shared value, cleared at the start of a call and read afterwards through CommDlgExtendedError.
DWORD g_extendedError = 0;

struct Filter {
  std::string description;
  std::vector<std::string> patterns;
};

// Lives in RunFileDialog while the modal loop runs. The directory is kept as an absolute, resolved
// path, and filter is a zero-based index into filters, which holds at least one entry by then.
struct DialogState {
  OPENFILENAME* ofn = nullptr;
  bool save = false;
  bool multi = false;
  std::string directory;
  std::vector<Filter> filters;
  int filter = 0;
  // While this is not empty it takes the place of the chosen file type's patterns; choosing a file
  // type clears it.
  std::string extraPattern;  // a pattern typed into the name field
};

// stat follows links, so a link to a folder counts as a folder.
bool IsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// An absolute name replaces the folder altogether. The root is handled apart so that "/" and "a"
// give "/a" and not "//a".
std::string Join(const std::string& dir, const std::string& name) {
  if (!name.empty() && name.front() == '/') return name;
  return dir == "/" ? "/" + name : dir + "/" + name;
}

// Resolves links and ".." and returns an empty string on failure, so callers test for empty to
// learn that a path does not exist or cannot be reached.
std::string Canonical(const std::string& path) {
  char buffer[PATH_MAX];
  return realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

std::vector<std::string> SplitPatterns(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find_first_of(";, ", start);
    if (end == std::string::npos) end = text.size();
    // Neighbouring separators give no empty entry: "*.c; *.h" yields just "*.c" and "*.h".
    if (end > start) out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

// The double-zero-ended list of description and pattern pairs.
std::vector<Filter> ParseFilters(const char* list) {
  std::vector<Filter> filters;
  while (list && *list) {
    Filter f;
    f.description = list;
    // Steps over the text and its closing zero. With "Text\0*.txt\0\0" the description takes 5
    // bytes and the pattern 6, which leaves the pointer on the final zero that ends the loop.
    list += f.description.size() + 1;
    // A description without a pattern behind it ends the list and is dropped.
    if (!*list) break;
    std::string patterns = list;
    list += patterns.size() + 1;
    f.patterns = SplitPatterns(patterns);
    filters.push_back(std::move(f));
  }
  // At least one filter must exist, because the filter index is clamped to the size of this list.
  if (filters.empty()) filters.push_back(Filter{"All files", {"*"}});
  return filters;
}

// Names are matched without regard to case, like every fixed name.
bool Matches(const std::vector<std::string>& patterns, const std::string& name) {
  for (const std::string& p : patterns) {
    // "*.*" stands for every file, as on Windows; fnmatch alone would demand a dot in the name.
    if (p == "*.*" || fnmatch(p.c_str(), name.c_str(), FNM_CASEFOLD) == 0) return true;
  }
  return false;
}

// The reference leads either into the state or to a static list that the next call with a typed
// pattern overwrites, so callers use it at once and do not keep it.
const std::vector<std::string>& Patterns(const DialogState& s) {
  static const std::vector<std::string> none;
  if (!s.extraPattern.empty()) {
    static std::vector<std::string> typed;
    typed = SplitPatterns(s.extraPattern);
    return typed;
  }
  return s.filters.empty() ? none : s.filters[static_cast<std::size_t>(s.filter)].patterns;
}

// Rebuilds both lists and the path label from the state. The lists are cleared and ".." is added
// before the folder is opened, so a folder that cannot be read still offers the way out.
void Fill(HWND dialog, DialogState& s) {
  SendDlgItemMessage(dialog, lst1, LB_RESETCONTENT, 0, 0);
  SendDlgItemMessage(dialog, lst2, LB_RESETCONTENT, 0, 0);
  SetDlgItemText(dialog, stc1, s.directory.c_str());
  if (s.directory != "/") SendDlgItemMessage(dialog, lst2, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(".."));
  DIR* dir = opendir(s.directory.c_str());
  if (!dir) return;
  std::vector<std::string> files, folders;
  while (dirent* e = readdir(dir)) {
    std::string name = e->d_name;
    // Skips hidden names and also the "." and ".." entries that readdir reports; the ".." shown
    // was added above.
    if (name.empty() || name.front() == '.') continue;
    // Folders are sorted out before the pattern is applied, so a filter such as "*.txt" does not
    // hide them.
    if (IsDirectory(Join(s.directory, name)))
      folders.push_back(name);
    else if (Matches(Patterns(s), name))
      files.push_back(name);
  }
  closedir(dir);
  // The slash marks the entry as a folder on screen, and the double-click handler takes it off
  // again before it joins the path.
  for (const std::string& f : folders)
    SendDlgItemMessage(dialog, lst2, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>((f + "/").c_str()));
  for (const std::string& f : files)
    SendDlgItemMessage(dialog, lst1, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.c_str()));
}

std::string ListText(HWND dialog, int id, int index) {
  LRESULT n = SendDlgItemMessage(dialog, id, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  if (n < 0) return {};
  // LB_GETTEXTLEN does not count the closing zero but LB_GETTEXT writes it, so the buffer gets one
  // character more and is cut back afterwards.
  std::string text(static_cast<std::size_t>(n) + 1, '\0');
  SendDlgItemMessage(dialog, id, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(n));
  return text;
}

// Asks for the count first to size the index array, then fetches the text of each index. No
// selection or an error answer gives an empty list.
std::vector<std::string> SelectedFiles(HWND dialog) {
  std::vector<std::string> names;
  LRESULT count = SendDlgItemMessage(dialog, lst1, LB_GETSELCOUNT, 0, 0);
  if (count <= 0) return names;
  std::vector<int> items(static_cast<std::size_t>(count));
  LRESULT got = SendDlgItemMessage(dialog, lst1, LB_GETSELITEMS, static_cast<WPARAM>(count),
                                   reinterpret_cast<LPARAM>(items.data()));
  for (LRESULT i = 0; i < got; ++i) names.push_back(ListText(dialog, lst1, items[static_cast<std::size_t>(i)]));
  return names;
}

std::string FieldText(HWND dialog) {
  std::string text = GetWindowTextString(GetDlgItem(dialog, edt1));
  std::size_t b = text.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  std::size_t e = text.find_last_not_of(" \t");
  // Both ends are inclusive, hence the added 1: in "  a b " the first kept character is at 2 and
  // the last at 4, so 3 characters are taken.
  return text.substr(b, e - b + 1);
}

// The patterns are joined with ";", one of the separators SplitPatterns knows, so pressing OK on
// the unchanged field reads the same patterns back.
void SetFieldToPattern(HWND dialog, const DialogState& s) {
  std::string joined;
  for (const std::string& p : Patterns(s)) joined += (joined.empty() ? "" : ";") + p;
  SetDlgItemText(dialog, edt1, joined.c_str());
}

// A path that does not resolve to a folder leaves the state and the lists as they were. Storing
// the resolved form keeps ".." from piling up: from "/a/b", ".." gives "/a".
void ChangeDirectory(HWND dialog, DialogState& s, const std::string& path) {
  std::string canonical = Canonical(path);
  if (canonical.empty() || !IsDirectory(canonical)) return;
  s.directory = canonical;
  Fill(dialog, s);
}

// Writes the result into the caller's buffers; false (and the extended
// error) when it does not fit.
bool Deliver(DialogState& s, const std::string& dir, const std::vector<std::string>& names) {
  OPENFILENAME* ofn = s.ofn;
  std::string result;
  std::size_t fileOffset;
  // A single name is delivered as one full path. Join lets an absolute name stand alone, so the
  // offset is taken from the last slash of the result: "/d/a.txt" gives 3.
  if (names.size() == 1) {
    result = Join(dir, names[0]);
    fileOffset = result.rfind('/') + 1;
    result.push_back('\0');
  } else {
    // Several names are delivered as the folder, then the bare names, with an extra zero at the
    // end: "/d\0a\0b\0\0", where the first name starts at offset 3.
    result = dir;
    result.push_back('\0');
    fileOffset = result.size();
    for (const std::string& n : names) {
      result += n;
      result.push_back('\0');
    }
    result.push_back('\0');
  }
  // The size already includes the closing zeros, so a result that fills the buffer exactly still
  // fits.
  if (!ofn->lpstrFile || result.size() > ofn->nMaxFile) {
    g_extendedError = FNERR_BUFFERTOOSMALL;
    if (ofn->lpstrFile && ofn->nMaxFile >= 2) {
      // The size needed goes into the first two bytes, low byte first, capped at 65535, so the
      // caller can try again with a larger buffer. A need of 300 is stored as 44 and 1.
      std::size_t needed = std::min<std::size_t>(result.size(), 0xFFFF);
      ofn->lpstrFile[0] = static_cast<char>(needed & 0xFF);
      ofn->lpstrFile[1] = static_cast<char>(needed >> 8);
    }
    return false;
  }
  std::memcpy(ofn->lpstrFile, result.data(), result.size());
  ofn->nFileOffset = static_cast<WORD>(std::min<std::size_t>(fileOffset, 0xFFFF));
  ofn->nFileExtension = 0;
  // The list must not be empty here: OnOk passes either a selection of more than one file or a
  // single name.
  const std::string& first = names[0];
  std::size_t dot = first.rfind('.');
  // The extension offset points behind the dot: for "/d/a.txt" it is 3 + 1 + 1 = 5. It stays 0 for
  // several files, for a name without a dot and for one that ends in a dot.
  if (names.size() == 1 && dot != std::string::npos && dot + 1 < first.size())
    ofn->nFileExtension = static_cast<WORD>(std::min<std::size_t>(fileOffset + dot + 1, 0xFFFF));
  if (ofn->lpstrFileTitle && ofn->nMaxFileTitle > 0) {
    // A title that is too long is cut to leave room for the zero; unlike the path, it does not
    // make the dialog fail.
    std::size_t n = std::min<std::size_t>(first.size(), ofn->nMaxFileTitle - 1);
    std::memcpy(ofn->lpstrFileTitle, first.data(), n);
    ofn->lpstrFileTitle[n] = '\0';
  }
  // The caller's index counts from 1, the one in the state from 0.
  ofn->nFilterIndex = static_cast<DWORD>(s.filter + 1);
  if (!(ofn->Flags & OFN_NOCHANGEDIR)) (void)chdir(dir.c_str());  // a directory that went away keeps the old one
  return true;
}

// Yes and OK both count as agreement, so the same helper serves questions and plain notices; the
// notices ignore the answer.
bool Ask(HWND dialog, const std::string& text, UINT type) {
  std::string caption = GetWindowTextString(dialog);
  int answer = MessageBox(dialog, text.c_str(), caption.c_str(), type);
  return answer == IDYES || answer == IDOK;
}

// OK: a multiple selection of the file list, else the name field: a pattern
// lists those files, a folder is entered, a file is checked and chosen.
void OnOk(HWND dialog, DialogState& s) {
  OPENFILENAME* ofn = s.ofn;
  if (s.multi) {
    std::vector<std::string> chosen = SelectedFiles(dialog);
    // One selected file is not enough to bypass the name field, so text typed after a click still
    // decides.
    if (chosen.size() > 1) {
      EndDialog(dialog, Deliver(s, s.directory, chosen) ? IDOK : IDCANCEL);
      return;
    }
  }
  std::string text = FieldText(dialog);
  if (text.empty()) return;
  if (text.find_first_of("*?") != std::string::npos) {
    // The typed pattern stays in force across folder changes until a file type is chosen.
    s.extraPattern = text;
    Fill(dialog, s);
    return;
  }
  std::string path = Join(s.directory, text);
  if (IsDirectory(path)) {
    ChangeDirectory(dialog, s, path);
    SetFieldToPattern(dialog, s);
    return;
  }
  // The path holds at least one slash, since Join puts a relative name behind an absolute folder.
  // A slash at 0 means the root, where substr would give an empty folder: "/x" becomes "/" and
  // "x".
  std::size_t slash = path.rfind('/');
  std::string dir = slash == 0 ? "/" : path.substr(0, slash);
  std::string name = path.substr(slash + 1);
  // A path that ends in a slash but names no existing folder leaves no file name, and the dialog
  // stays open.
  if (name.empty()) return;
  // The default extension is added just when the name has no dot and no such file exists in any
  // case, so an existing "readme" is not turned into "readme.txt". This comes before the search
  // below so that the extended name is looked up as well.
  if (ofn->lpstrDefExt && *ofn->lpstrDefExt && name.find('.') == std::string::npos && !Exists(path) &&
      ws::FindInDirectory(dir, name).empty()) {
    name += std::string(".") + ofn->lpstrDefExt;
    path = Join(dir, name);
  }
  // A name typed (or written by a hook) in another case finds the file, as
  // file names of the program's own are matched without regard to case.
  if (!Exists(path)) {
    std::string found = ws::FindInDirectory(dir, name);
    if (!found.empty()) {
      name = found;
      path = Join(dir, name);
    }
  }
  if (!(ofn->Flags & OFN_NOVALIDATE) && !IsDirectory(dir)) {
    (void)Ask(dialog, path + "\nPath does not exist.\nCheck the path and try again.", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // Tested afresh, because the steps above may have changed the path.
  bool exists = Exists(path);
  // For Open, a missing file is refused under OFN_FILEMUSTEXIST or asked about under
  // OFN_CREATEPROMPT; with neither flag its name is delivered as it is.
  if (!s.save && !exists) {
    if (ofn->Flags & OFN_FILEMUSTEXIST) {
      (void)Ask(dialog, name + "\nFile not found.\nPlease verify the correct file name was given.",
                MB_OK | MB_ICONEXCLAMATION);
      return;
    }
    if ((ofn->Flags & OFN_CREATEPROMPT) &&
        !Ask(dialog, name + "\nThis file does not exist.\nDo you want to create it?", MB_YESNO | MB_ICONQUESTION))
      return;
  }
  // Answering No returns to the dialog with the name still in the field, so another can be
  // entered.
  if (s.save && exists && (ofn->Flags & OFN_OVERWRITEPROMPT) &&
      !Ask(dialog, path + " already exists.\nDo you want to replace it?", MB_YESNO | MB_ICONEXCLAMATION))
    return;
  // With OFN_NOVALIDATE the folder may not exist and then cannot be resolved; in that case it is
  // delivered as it was spelled.
  std::string canonicalDir = Canonical(dir);
  EndDialog(dialog, Deliver(s, canonicalDir.empty() ? dir : canonicalDir, {name}) ? IDOK : IDCANCEL);
}

// The dialog's own handling of a message the hook left alone.
INT_PTR Handle(HWND dialog, UINT message, WPARAM wParam, LPARAM /*lParam*/, DialogState& s) {
  if (message != WM_COMMAND) return FALSE;
  // WM_COMMAND carries the control's id in the low word and the notification code in the high
  // word.
  int id = LOWORD(wParam);
  int code = HIWORD(wParam);
  switch (id) {
    case IDOK: OnOk(dialog, s); return TRUE;
    case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
    case lst1:
      if (code == LBN_SELCHANGE) {
        std::vector<std::string> names;
        if (s.multi) {
          names = SelectedFiles(dialog);
        } else {
          LRESULT cur = SendDlgItemMessage(dialog, lst1, LB_GETCURSEL, 0, 0);
          if (cur >= 0) names.push_back(ListText(dialog, lst1, static_cast<int>(cur)));
        }
        std::string joined;
        // Several names joined by blanks are there to be seen; OnOk takes a multiple selection
        // from the list itself, so a blank inside a name does not split it.
        for (const std::string& n : names) joined += (joined.empty() ? "" : " ") + n;
        if (!names.empty()) SetDlgItemText(dialog, edt1, joined.c_str());
      } else if (code == LBN_DBLCLK) {
        OnOk(dialog, s);
      }
      return TRUE;
    case lst2:
      if (code == LBN_DBLCLK) {
        LRESULT cur = SendDlgItemMessage(dialog, lst2, LB_GETCURSEL, 0, 0);
        if (cur >= 0) {
          std::string entry = ListText(dialog, lst2, static_cast<int>(cur));
          // Removes the slash that Fill added; ".." was added without one and passes unchanged.
          if (!entry.empty() && entry.back() == '/') entry.pop_back();
          ChangeDirectory(dialog, s, Join(s.directory, entry));
        }
      }
      return TRUE;
    case cmb1:
      if (code == CBN_SELCHANGE) {
        LRESULT cur = SendDlgItemMessage(dialog, cmb1, CB_GETCURSEL, 0, 0);
        // CB_GETCURSEL answers with a negative value when nothing is chosen. The range test keeps
        // the state's filter a valid index.
        if (cur >= 0 && cur < static_cast<LRESULT>(s.filters.size())) {
          s.filter = static_cast<int>(cur);
          // Without this a typed pattern would go on overriding the newly chosen file type.
          s.extraPattern.clear();
          Fill(dialog, s);
          SetFieldToPattern(dialog, s);
        }
      }
      return TRUE;
    default: return FALSE;
  }
}


wrDialogTemplate MakeTemplate(const OPENFILENAME& ofn, bool save) {
  // These are the predefined class numbers that Windows dialog templates use in place of class
  // names.
  constexpr std::uint16_t kButton = 0x80, kEdit = 0x81, kStatic = 0x82, kList = 0x83, kCombo = 0x85;
  wrDialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
  t.cx = 264;
  t.cy = 134;
  t.caption = ofn.lpstrTitle && *ofn.lpstrTitle ? ofn.lpstrTitle : (save ? "Save As" : "Open");
  DWORD listStyle = LBS_SORT | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER | WS_TABSTOP;
  // Multiple selection is for Open alone, the same condition that sets the state's multi flag; the
  // two must agree, because the flag decides how the list is queried.
  if (!save && (ofn.Flags & OFN_ALLOWMULTISELECT)) listStyle |= LBS_EXTENDEDSEL;
  // In a Windows dialog the order of the items is the tab order, and a label's underlined letter
  // leads to a control after it, so a label stands before the control it names.
  t.items.push_back(ws::DialogItem(stc3, kStatic, SS_LEFT, 6, 6, 90, 9, "File &name:"));
  t.items.push_back(ws::DialogItem(edt1, kEdit, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 6, 16, 90, 12));
  t.items.push_back(ws::DialogItem(lst1, kList, listStyle, 6, 32, 90, 68));
  t.items.push_back(ws::DialogItem(stc4, kStatic, SS_LEFT, 104, 6, 92, 9, "&Folders:"));
  t.items.push_back(ws::DialogItem(stc1, kStatic, SS_LEFT | SS_NOPREFIX | SS_PATHELLIPSIS, 104, 18, 92, 9));
  // The folder list drops the multiple-selection style because its handler asks for one current
  // item.
  t.items.push_back(ws::DialogItem(lst2, kList, listStyle & ~static_cast<DWORD>(LBS_EXTENDEDSEL), 104, 32, 92, 68));
  t.items.push_back(ws::DialogItem(stc2, kStatic, SS_LEFT, 6, 104, 90, 9, "List files of &type:"));
  t.items.push_back(ws::DialogItem(cmb1, kCombo, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 6, 114, 90, 60));
  t.items.push_back(ws::DialogItem(IDOK, kButton, BS_DEFPUSHBUTTON | WS_TABSTOP, 206, 6, 50, 14, save ? "&Save" : "&Open"));
  t.items.push_back(ws::DialogItem(IDCANCEL, kButton, WS_TABSTOP, 206, 24, 50, 14, "Cancel"));
  return t;
}

// Returns TRUE when a result was written. FALSE with an extended error of 0 means that the user
// cancelled; each early return below sets its own error code first.
BOOL RunFileDialog(OPENFILENAME* ofn, bool save) {
  g_extendedError = 0;
  if (!ofn) {
    g_extendedError = CDERR_INITIALIZATION;
    return FALSE;
  }
  // A size that differs means the caller's structure has another layout, so no further field is
  // read.
  if (ofn->lStructSize != sizeof(OPENFILENAME)) {
    g_extendedError = CDERR_STRUCTSIZE;
    return FALSE;
  }
  if ((ofn->Flags & OFN_ENABLEHOOK) && !ofn->lpfnHook) {
    g_extendedError = CDERR_NOHOOK;
    return FALSE;
  }
  if (!ofn->lpstrFile || ofn->nMaxFile == 0) {
    g_extendedError = FNERR_BUFFERTOOSMALL;
    return FALSE;
  }
  DialogState s;
  s.ofn = ofn;
  s.save = save;
  s.multi = !save && (ofn->Flags & OFN_ALLOWMULTISELECT);
  s.filters = ParseFilters(ofn->lpstrFilter);
  // The index from the caller counts from 1 and is forced into range: with three filters, 0 and 1
  // select the first and 9 selects the last.
  s.filter = std::clamp(static_cast<int>(ofn->nFilterIndex) - 1, 0, static_cast<int>(s.filters.size()) - 1);
  // The initial name: its folder (when it has one) is where the dialog starts.
  std::string initial(ofn->lpstrFile, strnlen(ofn->lpstrFile, ofn->nMaxFile));
  std::string startDir;
  if (ofn->lpstrInitialDir && *ofn->lpstrInitialDir) startDir = ofn->lpstrInitialDir;
  std::size_t slash = initial.rfind('/');
  if (slash != std::string::npos) {
    // A folder in the initial name takes precedence over lpstrInitialDir. For "/d/a.txt" the
    // dialog starts in "/d" with "a.txt" in the field.
    startDir = slash == 0 ? "/" : initial.substr(0, slash);
    initial = initial.substr(slash + 1);
  }
  // A start folder that is missing or not given falls back to the working folder.
  if (startDir.empty() || !IsDirectory(startDir)) startDir = ".";
  s.directory = Canonical(startDir);
  if (s.directory.empty()) {
    g_extendedError = FNERR_INVALIDFILENAME;
    return FALSE;
  }
  // An initial name such as "*.txt" acts like a typed pattern. Clearing the name makes the
  // start-up code below show the pattern in the field.
  if (initial.find_first_of("*?") != std::string::npos) {
    s.extraPattern = initial;
    initial.clear();
  }
  LPOFNHOOKPROC hook = (ofn->Flags & OFN_ENABLEHOOK) ? ofn->lpfnHook : nullptr;
  // The state is captured by reference, which holds because the modal call below returns before
  // the state goes out of scope.
  DLGPROC proc = [&s, hook, initial](HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) -> INT_PTR {
    if (message == WM_INITDIALOG) {
      // The entries are added in filter order, so an index in the box is also an index into the
      // filters.
      for (const Filter& f : s.filters)
        SendDlgItemMessage(dialog, cmb1, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.description.c_str()));
      SendDlgItemMessage(dialog, cmb1, CB_SETCURSEL, static_cast<WPARAM>(s.filter), 0);
      Fill(dialog, s);
      if (initial.empty())
        SetFieldToPattern(dialog, s);
      else
        SetDlgItemText(dialog, edt1, initial.c_str());
      // The hook sees the start-up message after the controls are filled, so it can change what
      // they show. It gets the caller's structure as lParam, as Windows hooks expect.
      if (hook) return static_cast<INT_PTR>(hook(dialog, message, wParam, reinterpret_cast<LPARAM>(s.ofn)));
      return TRUE;
    }
    if (hook && hook(dialog, message, wParam, lParam)) return TRUE;
    // The hook may have closed the dialog even though it answered zero; the handler must not work
    // on a window that is gone.
    if (!IsWindow(dialog)) return TRUE;
    return Handle(dialog, message, wParam, lParam, s);
  };
  INT_PTR result = DialogBoxIndirectParam(nullptr, MakeTemplate(*ofn, save), ofn->hwndOwner, proc,
                                          reinterpret_cast<LPARAM>(ofn), save ? wsSaveDialogLoopId : wsOpenDialogLoopId);
  // -1 means the dialog could not be run. An error set more exactly in the meantime is kept.
  if (result == -1 && g_extendedError == 0) g_extendedError = CDERR_DIALOGFAILURE;
  return result == IDOK ? TRUE : FALSE;
}

// ---- The folder dialog ----------------------------------------------------

struct FolderState {
  BROWSEFOLDER* bf = nullptr;
  std::string directory;
};

// The folder's path goes into the edit field here, so entering a folder replaces whatever was
// typed. As in the file dialog, ".." is offered even when the folder cannot be read.
void FillFolders(HWND dialog, FolderState& s) {
  SendDlgItemMessage(dialog, lst2, LB_RESETCONTENT, 0, 0);
  SetDlgItemText(dialog, edt1, s.directory.c_str());
  if (s.directory != "/") SendDlgItemMessage(dialog, lst2, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(".."));
  DIR* dir = opendir(s.directory.c_str());
  if (!dir) return;
  std::vector<std::string> folders;
  while (dirent* e = readdir(dir)) {
    std::string name = e->d_name;
    if (name.empty() || name.front() == '.') continue;
    if (IsDirectory(Join(s.directory, name))) folders.push_back(name);
  }
  closedir(dir);
  for (const std::string& f : folders)
    SendDlgItemMessage(dialog, lst2, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>((f + "/").c_str()));
}

// OK: the folder the path field names (relative to the folder shown).
void OnFolderOk(HWND dialog, FolderState& s) {
  std::string text = FieldText(dialog);
  // Join lets an absolute text replace the folder shown. The path handed out is the resolved one,
  // without links or "..".
  std::string chosen = text.empty() ? std::string() : Canonical(Join(s.directory, text));
  if (chosen.empty() || !IsDirectory(chosen)) {
    (void)Ask(dialog, (text.empty() ? s.directory : text) + "\nPath does not exist.\nCheck the path and try again.",
              MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  BROWSEFOLDER* bf = s.bf;
  // One more byte is needed for the closing zero: "/a" needs a buffer of 3. A path that does not
  // fit ends the dialog as a cancel, with the error telling why.
  if (chosen.size() + 1 > bf->nMaxPath) {
    g_extendedError = FNERR_BUFFERTOOSMALL;
    EndDialog(dialog, IDCANCEL);
    return;
  }
  std::memcpy(bf->pszPath, chosen.c_str(), chosen.size() + 1);
  EndDialog(dialog, IDOK);
}

INT_PTR HandleFolder(HWND dialog, UINT message, WPARAM wParam, FolderState& s) {
  if (message == WM_INITDIALOG) {
    FillFolders(dialog, s);
    return TRUE;
  }
  if (message != WM_COMMAND) return FALSE;
  switch (LOWORD(wParam)) {
    case IDOK: OnFolderOk(dialog, s); return TRUE;
    case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
    case lst2:
      if (HIWORD(wParam) == LBN_SELCHANGE || HIWORD(wParam) == LBN_DBLCLK) {
        LRESULT cur = SendDlgItemMessage(dialog, lst2, LB_GETCURSEL, 0, 0);
        // A negative answer means no entry is selected; the message still counts as handled.
        if (cur < 0) return TRUE;
        std::string entry = ListText(dialog, lst2, static_cast<int>(cur));
        if (!entry.empty() && entry.back() == '/') entry.pop_back();
        std::string path = Canonical(Join(s.directory, entry));
        if (path.empty() || !IsDirectory(path)) return TRUE;
        // A double click enters the folder and lists its subfolders. A single click leaves the
        // list alone and fills the field that OK reads.
        if (HIWORD(wParam) == LBN_DBLCLK) {
          s.directory = path;
          FillFolders(dialog, s);
        } else {
          SetDlgItemText(dialog, edt1, path.c_str());  // a single click names the folder
        }
      }
      return TRUE;
    default: return FALSE;
  }
}

wrDialogTemplate MakeFolderTemplate(const BROWSEFOLDER& bf) {
  constexpr std::uint16_t kButton = 0x80, kEdit = 0x81, kStatic = 0x82, kList = 0x83;
  wrDialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
  t.cx = 240;
  t.cy = 134;
  t.caption = bf.lpszTitle && *bf.lpszTitle ? bf.lpszTitle : "Browse for Folder";
  const DWORD listStyle = LBS_SORT | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER | WS_TABSTOP;
  t.items.push_back(ws::DialogItem(stc3, kStatic, SS_LEFT, 6, 6, 170, 9, "&Folder:"));
  t.items.push_back(ws::DialogItem(edt1, kEdit, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 6, 16, 170, 12));
  t.items.push_back(ws::DialogItem(lst2, kList, listStyle, 6, 32, 170, 96));
  t.items.push_back(ws::DialogItem(IDOK, kButton, BS_DEFPUSHBUTTON | WS_TABSTOP, 184, 6, 50, 14, "OK"));
  t.items.push_back(ws::DialogItem(IDCANCEL, kButton, WS_TABSTOP, 184, 24, 50, 14, "Cancel"));
  return t;
}

}  // namespace

// The path buffer serves both ways: on entry it may hold the folder to start in, and after OK it
// holds the folder chosen. On cancel it is left as it was.
BOOL GetFolderName(BROWSEFOLDER* bf) {
  g_extendedError = 0;
  if (!bf) {
    g_extendedError = CDERR_INITIALIZATION;
    return FALSE;
  }
  if (bf->lStructSize != sizeof(BROWSEFOLDER)) {
    g_extendedError = CDERR_STRUCTSIZE;
    return FALSE;
  }
  if (!bf->pszPath || bf->nMaxPath == 0) {
    g_extendedError = FNERR_BUFFERTOOSMALL;
    return FALSE;
  }
  FolderState s;
  s.bf = bf;
  // The length is bounded by the buffer's size, so a buffer without a closing zero is not read
  // past its end.
  std::string start(bf->pszPath, strnlen(bf->pszPath, bf->nMaxPath));
  if (start.empty() || !IsDirectory(start)) start = ".";
  s.directory = Canonical(start);
  if (s.directory.empty()) {
    g_extendedError = FNERR_INVALIDFILENAME;
    return FALSE;
  }
  // The state is captured by reference and outlives the modal call that uses it.
  DLGPROC proc = [&s](HWND dialog, UINT message, WPARAM wParam, LPARAM) -> INT_PTR {
    return HandleFolder(dialog, message, wParam, s);
  };
  INT_PTR result = DialogBoxIndirectParam(nullptr, MakeFolderTemplate(*bf), bf->hwndOwner, proc,
                                          reinterpret_cast<LPARAM>(bf), wsFolderDialogLoopId);
  if (result == -1 && g_extendedError == 0) g_extendedError = CDERR_DIALOGFAILURE;
  return result == IDOK ? TRUE : FALSE;
}

BOOL GetOpenFileName(OPENFILENAME* ofn) { return RunFileDialog(ofn, false); }
BOOL GetSaveFileName(OPENFILENAME* ofn) { return RunFileDialog(ofn, true); }
// After a dialog returned FALSE, 0 here means a plain cancel. The value stays until the next
// dialog call, reset or SetDialogError.
DWORD CommDlgExtendedError() { return g_extendedError; }
void ws::SetDialogError(DWORD error) { g_extendedError = error; }

// WS_CHILD and WS_VISIBLE are added here, so callers pass the control's own styles. Position and
// size are narrowed to 16 bits and must fit that range.
wrDialogItem ws::DialogItem(int id, std::uint16_t cls, std::uint32_t style, int x, int y, int cx, int cy,
                           const char* title) {
  wrDialogItem item;
  item.id = static_cast<std::uint32_t>(id);
  item.windowClass = zbsResName(cls);
  item.style = WS_CHILD | WS_VISIBLE | style;
  item.x = static_cast<std::int16_t>(x);
  item.y = static_cast<std::int16_t>(y);
  item.cx = static_cast<std::int16_t>(cx);
  item.cy = static_cast<std::int16_t>(cy);
  item.title = zbsResName(title);
  return item;
}

void ws::ResetDialogs() { g_extendedError = 0; }
