#include "help/view/zhpTitleTable.h"

#include "help/view/zmvMediaPathDialog.h"

#include <algorithm>
#include <filesystem>
#include <strings.h>

#include "foundation/alloc.h"
#include "foundation/zbsList.h"
#include "foundation/zbsString.h"
#include "formlib/zfdTableBlock.h"
#include "help/content/status.h"
#include "help/titles/schema.h"
#include "help/content/zmvClipSpec.h"
#include "help/view/zmvVideoWindow.h"
#include "returnmodel/model/ztfFormSet.h"
#include "shell/app/ztfApp.h"
#include "shell/framework/zafMessageBox.h"
#include "shell/framework/zafResString.h"

void zhpTitleTable::Clear() {
  m_listed.clear();
  std::fill(std::begin(m_map), std::end(m_map), std::uint16_t{0});
}

void zhpTitleTable::Fill(ztfFormSetBase* formSet) {
  std::vector<std::string> names;
  if (formSet != nullptr && formSet->GetFormDefinition() != nullptr) {
    zfdHelpTopics groups(formSet->GetFormDefinition());
    zbsList list;
    // A list that cannot be read offers no titles.
    if (groups.ListGroupNames(list) == 0 &&
        zbs::Try([&] {
          for (int i = 0; i < list.GetCount(); ++i) {
            const auto* name = static_cast<const zbsString*>(list.GetAt(i));
            names.emplace_back(name != nullptr && name->GetText() != nullptr ? name->GetText() : "");
          }
        }) != 0)
      names.clear();
    list.DeleteAll();
  }
  Fill(names);
}

void zhpTitleTable::Fill(const std::vector<std::string>& names) {
  Clear();
  for (const std::string& name : names) {
    if (m_listed.size() >= zhpTitle::kMaxListed) break;
    const std::uint16_t id = zhpFindHelpTitleByName(name.c_str());
    if (id == 0) break;  // the list ends at the first name that is no title
    const std::uint16_t main = MapTitleAlias(id);
    if (main <= zhpTitle::kLastMain) m_map[main - zhpTitle::kFirst] = id;
    if (main == zhpTitle::kIndex) continue;
    // Each title once (a second variant of a main title takes its place).
    if (zbs::Try([&] {
          m_listed.erase(std::remove_if(m_listed.begin(), m_listed.end(),
                                        [&](std::uint16_t listed) { return MapTitleAlias(listed) == main; }),
                         m_listed.end());
          m_listed.insert(std::upper_bound(m_listed.begin(), m_listed.end(), id, std::greater<>()), id);
        }) != 0)
      break;
  }
}

std::uint16_t zhpTitleTable::MapTitleId(std::uint16_t id) const {
  if (id < zhpTitle::kFirst || id > zhpTitle::kLastMain) return id;
  return m_map[id - zhpTitle::kFirst];
}

std::uint16_t zhpTitleTable::MapTitleAlias(std::uint16_t id) {
  switch (id) {
    case 25758:
    case 25760: return zhpTitle::kIndex;
    case 25759:
    case 25761: return zhpTitle::kQna;
    case 25762:
    case 25763:
    case 25764: return zhpTitle::kVideo;
    default: return id;
  }
}

std::uint16_t zhpFindHelpTitleByName(const char* name) {
  if (name == nullptr || !zhp::zhpIsPlainName(name)) return 0;
  for (std::uint16_t id = zhpTitle::kFirst; id <= zhpTitle::kLast; ++id) {
    const std::string base = zafLoadText(id);
    if (!base.empty() && strcasecmp(base.c_str(), name) == 0) return id;
  }
  return 0;
}

namespace {

// The help library's media path; a name given becomes its [Media] key's
// file (empty: none).
std::string MediaPath(std::string* name) {
  auto* app = dynamic_cast<ztpApp*>(GetTaxApp());
  if (app != nullptr) {
    (void)app->GetMediaPath(name);  // the media path itself comes below, with a test's override
  } else if (name != nullptr) {
    name->clear();
  }
  return zmvVideoWindow::GetMediaPath();
}

// The view folder's name: the string without its slashes.
std::string ViewFolder() {
  std::string folder = zafLoadText(zhpTitle::kViewFolder);
  folder.erase(std::remove_if(folder.begin(), folder.end(), [](char c) { return c == '/' || c == '\\'; }),
               folder.end());
  return folder;
}

}  // namespace

std::string zhpBuildTitlePath(std::uint16_t id) {
  const std::string base = zafLoadText(id);
  if (base.empty() || !zhp::zhpIsPlainName(base)) return {};
  std::string fileName = base + zafLoadText(zhpTitle::kExtension);
  std::string keyed = fileName;
  const std::string media = MediaPath(&keyed);
  if (!keyed.empty()) return keyed;
  std::string path;
  // A media path that cannot hold the file gives the plain join, which is
  // then found missing.
  if (zmvMediaFilePath(media, ViewFolder(), fileName, &path) != 0)
    path = (std::filesystem::path(media) / ViewFolder() / fileName).string();
  return path;
}

zbsStatus zhpLocateTitle(std::uint16_t id, HWND parent, bool prompt, std::string* path) {
  std::string found = zhpBuildTitlePath(id);
  std::error_code error;
  // A title under the media folder that is not there: the user may say
  // where the media are (the installed folder asks to reinstall instead),
  // and the title is looked for there, until it is found or the user gives
  // up. A title the INI places elsewhere is only looked for.
  for (;;) {
    if (!found.empty() && std::filesystem::is_regular_file(found, error)) {
      *path = found;
      return 0;
    }
    const std::string media = zmvCurrentMediaPath();
    const bool underMedia = !found.empty() && !media.empty() && found.compare(0, media.size(), media) == 0;
    if (!prompt || !underMedia) return zmv::kNoTitleFile;
    std::string relative = found.substr(media.size());
    while (!relative.empty() && relative.front() == '/') relative.erase(0, 1);
    if (!zmvAskForMedia(parent, relative)) return zmv::kNoTitleFile;
    found = zhpBuildTitlePath(id);
  }
}
