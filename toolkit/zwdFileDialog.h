// The file dialog of every file choice of the program: filter, default
// extension and title from the string table, the working directory kept on
// request, multiple selection with an iteration over the chosen paths, and
// in the single save dialog a check that refuses a name that cannot be used
// before the dialog closes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/winsvc/winsvc.h"

// Message texts of the dialog (program strings).
inline constexpr std::uint16_t kIdsSaveReturnCaption = 9003;
inline constexpr std::uint16_t kIdsInvalidFileName = 9029;
inline constexpr std::uint16_t kIdsShorterFileName = 9030;
inline constexpr std::uint16_t kIdsTooManyFiles = 9032;
inline constexpr std::uint16_t kNoTitle = 0xFFFF;

class zwdFileDialog {
 public:
  // Filter, default extension and title by string id (0 or 0xFFFF: none);
  // extraFlags are further OFN_ flags (OFN_ALLOWMULTISELECT ...).
  zwdFileDialog(bool open, std::uint16_t filterId, std::uint16_t defExtId, std::uint16_t titleId,
                DWORD extraFlags = 0);
  // Filter and default extension as texts: descriptions and patterns each
  // followed by a bar ("Returns (*.tax)|*.tax|").
  zwdFileDialog(bool open, const std::string& filter, const std::string& defExt, std::uint16_t titleId,
                DWORD extraFlags = 0);
  virtual ~zwdFileDialog() = default;
  zwdFileDialog(const zwdFileDialog&) = delete;
  zwdFileDialog& operator=(const zwdFileDialog&) = delete;

  // Runs the dialog; IDOK or IDCANCEL. With keepDirectory the working
  // directory is the same afterwards. An initial name with a directory makes
  // that directory the working directory for the run and offers its name.
  INT_PTR DoModal(bool keepDirectory, const char* initialName = nullptr);

  // The next path of a multiple selection: 1, or 0 (current path emptied)
  // when there is none left.
  int NextPath();
  // Multiple selection: the current path; else the path chosen.
  std::string GetChosenPath() const;
  // Multiple selection: the current path's name up to its first dot; else
  // the file name chosen.
  std::string GetChosenName() const;

  // The double-zero-ended filter list made from a bar-separated text: blanks
  // around the bars are dropped.
  static std::string MakeFilterList(const std::string& barText);

  OPENFILENAME& Ofn() { return m_ofn; }
  bool IsMultiSelect() const { return (m_ofn.Flags & OFN_ALLOWMULTISELECT) != 0; }

 protected:
  // The hook in front of the dialog's own handling; nonzero keeps the
  // dialog from handling the message.
  UINT_PTR ListHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
  UINT_PTR NameCheckHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
  // Whether the name typed in the save dialog can be used.
  bool NameUsable(HWND dialog, const std::string& typed) const;

 private:
  bool m_open;
  std::string m_filter;  // the bar text
  std::string m_filterList;
  std::string m_defExt;
  std::uint16_t m_titleId;
  std::string m_title;
  DWORD m_extraFlags;
  OPENFILENAME m_ofn;
  LPOFNHOOKPROC m_savedHook;
  std::vector<char> m_buffer;  // the file buffer of the run
  std::string m_directory;     // the first string of a multiple selection
  std::size_t m_position = 0;  // of the next name in the buffer; 0: none
  bool m_multiple = false;
  std::string m_current;
};
