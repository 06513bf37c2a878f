// Font files added for the run time, and the enumeration of families.
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QFontDatabase>
#include <cstring>
#include <map>

#include "platform/wingdi/wgfont.h"
#include "platform/wingdi/wgqtapp.h"
#include "platform/winsvc/wsimpl.h"

namespace {

// Loads font files into Qt's font database while the program runs and reports font families to a
// callback in the form of Windows structures. Repeated additions of one file are counted, and the
// removal that brings the count to zero undoes the first addition with the Qt id and family names
// kept in the file's record. Records are keyed by the path as given, so a file must be removed
// under the spelling it was added with. Adding and enumerating first make sure that a Qt
// application exists.
struct Added {
  int id = -1;
  int count = 0;
  std::vector<std::string> families;
};

std::map<std::string, Added>& AddedFiles() {
  static auto* files = new std::map<std::string, Added>();
  return *files;
}

// Cuts the text to size - 1 bytes and closes it with a zero. The size must be at least 1, or the
// subtraction would wrap round.
void CopyName(char* out, std::size_t size, const std::string& text) {
  std::size_t n = std::min(text.size(), size - 1);
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

}  // namespace

int AddFontResource(const char* path) {
  if (!path || !*path || !wgEnsureQtApplication()) return 0;
  auto& files = AddedFiles();
  auto it = files.find(path);
  if (it != files.end()) {
    // A file already loaded is just counted once more, and the caller gets the same number of
    // families as the first time.
    ++it->second.count;
    return static_cast<int>(it->second.families.size());
  }
  int id = QFontDatabase::addApplicationFont(QString::fromUtf8(path));
  if (id < 0) return 0;
  Added added;
  added.id = id;
  added.count = 1;
  for (const QString& family : QFontDatabase::applicationFontFamilies(id)) {
    added.families.push_back(family.toStdString());
    wgRegisterFace(family.toStdString());
  }
  // Taken before the record is moved into the map, which would leave the local list without its
  // contents.
  int faces = static_cast<int>(added.families.size());
  files.emplace(path, std::move(added));
  return faces;
}

BOOL RemoveFontResource(const char* path) {
  if (!path) return FALSE;
  auto& files = AddedFiles();
  auto it = files.find(path);
  if (it == files.end()) return FALSE;
  // A file added twice survives the first removal: the count goes from 2 to 1, and the call still
  // reports success.
  if (--it->second.count > 0) return TRUE;
  // The names and the id are read from the record, so it must be erased last.
  for (const std::string& family : it->second.families) wgUnregisterFace(family);
  QFontDatabase::removeApplicationFont(it->second.id);
  files.erase(it);
  return TRUE;
}

// Returns 0 when the callback stopped the enumeration, else 1, also when there was nothing to
// report.
int EnumFontFamilies(HDC /*dc*/, const char* family, const FONTENUMPROC& proc, LPARAM lParam) {
  if (!proc || !wgEnsureQtApplication()) return 1;
  wgAddBundledFaces();
  QStringList families;
  if (family && *family) {
    // A Windows name the program knows stands for its bundled face; other
    // names are asked for as they are.
    std::string substitute;
    QString wanted = QString::fromUtf8(wgKnownFace(family, &substitute) ? substitute.c_str() : family);
    bool known = false;
    for (const QString& f : QFontDatabase::families()) known = known || f.compare(wanted, Qt::CaseInsensitive) == 0;
    // An unknown family leads to no callback at all, which is how a caller can tell that a font is
    // missing.
    if (!known) return 1;
    families << wanted;
  } else {
    families = QFontDatabase::families();
  }
  for (const QString& f : families) {
    for (const QString& style : QFontDatabase::styles(f)) {
      ENUMLOGFONT elf;
      CopyName(elf.elfLogFont.lfFaceName, LF_FACESIZE, f.toStdString());
      // Weights are reduced to two steps: 600 and above count as bold, anything lighter as normal.
      elf.elfLogFont.lfWeight = QFontDatabase::weight(f, style) >= 600 ? FW_BOLD : FW_NORMAL;
      elf.elfLogFont.lfItalic = QFontDatabase::italic(f, style) ? 1 : 0;
      elf.elfLogFont.lfPitchAndFamily = QFontDatabase::isFixedPitch(f, style) ? FIXED_PITCH : VARIABLE_PITCH;
      std::string full = f.toStdString();
      // A plain style is left out of the full name: "Serif" with "Bold" gives "Serif Bold", while
      // "Serif" with "Regular" stays "Serif".
      if (style.compare("Regular", Qt::CaseInsensitive) != 0 && style.compare("Normal", Qt::CaseInsensitive) != 0)
        full += " " + style.toStdString();
      CopyName(elf.elfFullName, LF_FULLFACESIZE, full);
      CopyName(elf.elfStyle, LF_FACESIZE, style.toStdString());
      TEXTMETRIC tm;
      tm.tmWeight = elf.elfLogFont.lfWeight;
      tm.tmItalic = elf.elfLogFont.lfItalic;
      tm.tmPitchAndFamily = elf.elfLogFont.lfPitchAndFamily;
      DWORD type = QFontDatabase::isSmoothlyScalable(f, style) ? TRUETYPE_FONTTYPE : RASTER_FONTTYPE;
      int answer = proc(&elf, &tm, type, lParam);
      // A zero answer ends both loops, so no further style or family is reported.
      if (answer == 0) return 0;
    }
  }
  return 1;
}
