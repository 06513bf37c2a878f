/*
 * Holds one set of load settings in a file-level variable, so code deep inside a load can query
 * them without having them passed down. The header is borrowed, not owned, and must stay alive
 * until it is replaced or cleared.
 */
#include "returnmodel/loadcontext.h"

namespace {

struct LoadContext {
  const ztfLoadHeader* header;
  std::uint16_t keepCalculated;
  std::uint16_t libraryChanged;
};

// Zero before any code runs.
LoadContext g_context = {nullptr, 0, 0};

}  // namespace

void SetLoadContext(const ztfLoadHeader* header, std::uint16_t libraryChanged,
                    std::uint16_t keepCalculated) {
  g_context.header = header;
  g_context.libraryChanged = libraryChanged;
  g_context.keepCalculated = keepCalculated;
}

// Drops only the pointer; both flags keep their values.
void ClearLoadContextHeader() { g_context.header = nullptr; }

void ClearLoadContext() { g_context = {nullptr, 0, 0}; }

bool IsLoadContextSet() { return g_context.header != nullptr; }

std::uint8_t GetLoadDataVersion() {
  return g_context.header ? g_context.header->GetDataVersion() : kReturnDataVersion;
}

std::uint16_t IsLibraryChanged() { return g_context.libraryChanged; }

std::uint16_t IsKeepCalculated() { return g_context.keepCalculated; }
