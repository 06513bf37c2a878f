// The help titles a form set offers: the Tax Library's books, the Video
// Library, Tax Q&A and the index. A title id is a string id whose string is
// the title file's base name; id + 70 is its menu and tab text, id + 50 its
// view's layout and id + 80 its tab in the help window. The variants
// 25758-25764 stand for the main titles 25755-25757 (an index, a Q&A or a
// video library of another edition).
//
// The help target keeps the table of its form set: the titles in the order
// the Help menu and the help window list them, and for each main title the
// id the set opens (0: not offered).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/status.h"
#include "help/content/zhpTitleIds.h"
#include "platform/wincore/wintypes.h"

class ztfFormSetBase;

class zhpTitleTable {
 public:
  // Lists the titles the form set's definition names (none for no set): in
  // the order of its list, stopping at the first name that is no title or
  // after 19; an index is mapped but not listed. The list is kept in
  // descending order of ids.
  void Fill(ztfFormSetBase* formSet);
  // The same from the list's names.
  void Fill(const std::vector<std::string>& names);
  void Clear();

  // The id the form set opens for a main id 25750-25757 (0: not offered);
  // any other id unchanged.
  std::uint16_t MapTitleId(std::uint16_t id) const;
  // The main id of a variant; any other id itself.
  static std::uint16_t MapTitleAlias(std::uint16_t id);
  // The listed titles, highest id first.
  const std::vector<std::uint16_t>& GetListed() const { return m_listed; }
  bool HasNoTitles() const { return m_listed.empty(); }

 private:
  std::vector<std::uint16_t> m_listed;
  std::uint16_t m_map[zhpTitle::kLastMain - zhpTitle::kFirst + 1] = {};
};

// The title id 25750-25764 whose base name equals the name without regard
// to case; 0 for none, and for a name that is not plain (a path).
std::uint16_t zhpFindHelpTitleByName(const char* name);

// The title's file: the [Media] key of its file name when that names a
// folder holding it, else the media path's view folder and the file name,
// each found without regard to case. Empty for an id without a base name.
std::string zhpBuildTitlePath(std::uint16_t id);

// Whether the title's file is there: 0 with its path, else
// zmv::kNoTitleFile after telling the user (with prompting) to reinstall
// the help library.
ZBS_NODISCARD zbsStatus zhpLocateTitle(std::uint16_t id, HWND parent, bool prompt, std::string* path);
