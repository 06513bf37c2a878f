/*
 * Keeps one static record of what is being loaded, which setters fill and readers query. A load
 * sets the header and flags, may then override the data version for a single record, and finally
 * clears the header or everything. The scope class saves the whole record in its constructor and
 * puts it back in its destructor, so scopes can be nested.
 */
#include "returnmodel/io/loadcontext.h"

namespace {

struct LoadContext {
  const ztfLoadHeader* header;
  std::uint16_t keepCalculated;
  std::uint16_t libraryChanged;
  // The data version of the form-set record being read; 0 while the
  // header's holds.
  std::uint16_t recordVersion;
};

// Zero before any code runs.
LoadContext g_context = {nullptr, 0, 0, 0};

}  // namespace

void SetLoadContext(const ztfLoadHeader* header, std::uint16_t libraryChanged,
                    std::uint16_t keepCalculated) {
  g_context.header = header;
  g_context.libraryChanged = libraryChanged;
  g_context.keepCalculated = keepCalculated;
  g_context.recordVersion = 0;
}

void SetLoadRecordDataVersion(std::uint16_t version) { g_context.recordVersion = version; }

// The two flags keep their values, so they can still be asked for after the header is gone.
void ClearLoadContextHeader() {
  g_context.header = nullptr;
  g_context.recordVersion = 0;
}

void ClearLoadContext() { g_context = {nullptr, 0, 0, 0}; }

bool IsLoadContextSet() { return g_context.header != nullptr; }

std::uint8_t GetLoadDataVersion() {
  if (g_context.header != nullptr && g_context.recordVersion != 0) {
    // The record's version wins only while a header is set. It is capped before the cast: 300
    // gives 255, where the bare cast would give 44.
    return static_cast<std::uint8_t>(g_context.recordVersion > 255 ? 255 : g_context.recordVersion);
  }
  return g_context.header ? g_context.header->GetDataVersion() : kReturnDataVersion;
}

std::uint16_t IsLibraryChanged() { return g_context.libraryChanged; }

std::uint16_t IsKeepCalculated() { return g_context.keepCalculated; }

ztfLoadContextScope::ztfLoadContextScope(const ztfLoadHeader* header, std::uint16_t libraryChanged,
                                         std::uint16_t keepCalculated)
    : m_header(g_context.header),
      m_libraryChanged(g_context.libraryChanged),
      m_keepCalculated(g_context.keepCalculated),
      m_recordVersion(g_context.recordVersion) {
  // This also resets the record version to 0, so the scope starts with the version of its own
  // header.
  SetLoadContext(header, libraryChanged, keepCalculated);
}

ztfLoadContextScope::~ztfLoadContextScope() {
  // The braces follow the field order of LoadContext, with keepCalculated before libraryChanged,
  // the reverse of SetLoadContext's parameters. Both have the same type, so a swap would compile
  // unnoticed.
  g_context = {m_header, m_keepCalculated, m_libraryChanged, m_recordVersion};
}
