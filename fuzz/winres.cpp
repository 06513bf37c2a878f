// Resource readers from arbitrary bytes: dialog templates, menus,
// accelerators, packed DIBs, icon directories and images, version blocks.
// The first byte picks the reader; each must give a status, never read past
// the input.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/winres/wrimages.h"
#include "platform/winres/wrtemplates.h"
#include "platform/winres/wrversion.h"

static volatile std::size_t g_sink;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::span<const std::uint8_t> bytes(data + 1, size - 1);
  std::size_t sum = 0;
  switch (data[0] % 8) {
    case 0: {
      wrDialogTemplate t;
      if (wrParseDialogTemplate(bytes, &t) == 0) sum += t.items.size() + t.caption.size();
      break;
    }
    case 1: {
      wrMenu m;
      if (wrParseMenu(bytes, &m) == 0) sum += m.items.size();
      break;
    }
    case 2: {
      std::vector<ACCEL> table;
      if (wrParseAccelerators(bytes, &table) == 0) sum += table.size();
      break;
    }
    case 3: {
      wrPackedDib dib;
      if (wrReadPackedDib(bytes, &dib) == 0 && !dib.bits.empty()) sum += dib.bits.back();
      break;
    }
    case 4:
    case 5: {
      std::vector<wrIconDirEntry> entries;
      if (wrParseIconDirectory(bytes, data[0] % 8 == 5, &entries) == 0)
        sum += LookupIconIdFromDirectory(entries, 32, 32);
      break;
    }
    case 6: {
      HICON icon = nullptr;
      if (wrCreateIconFromResource(bytes, (data[0] & 0x80) != 0, &icon) == 0) DestroyIcon(icon);
      break;
    }
    default: {
      wrVersionInfo v;
      if (wrParseVersionInfo(bytes, &v) == 0) sum += v.tables.size() + v.translations.size();
      break;
    }
  }
  g_sink = sum;
  return 0;
}
