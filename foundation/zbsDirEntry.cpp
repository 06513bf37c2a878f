/*
 * Splits a file name into parts for a listing entry, joins them again on request and orders
 * entries by comparing directory flag, name and extension in turn.
 */
#include "foundation/zbsDirEntry.h"

#include <cstring>

#include "foundation/zbsPath.h"
#include "foundation/zbsString.h"

zbsDirEntry::zbsDirEntry(const std::string& fileName, bool isDirectory, std::int64_t modified,
                         std::uint32_t size)
    : m_isDirectory(isDirectory ? 1 : 0), m_time(modified), m_size(size) {
  SplitFileName(fileName, &m_name, &m_extension);
}

zbsStatus zbsDirEntry::GetFileName(char* buffer, std::uint32_t size) const {
  if (buffer == nullptr || size == 0) return zbs::kTruncated;
  std::string text = GetFileNameText();
  // One byte is kept for the terminator: a 10-character name in a 10-byte buffer is cut to 9 and
  // reported as truncated.
  std::size_t n = text.size() < size ? text.size() : size - 1;
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return n < text.size() ? zbs::kTruncated : 0;
}

zbsStatus zbsDirEntry::GetFileName(zbsString& out) const { return out.SetText(GetFileNameText().c_str()); }

int zbsDirEntry::Compare(const zbsObject* other) const {
  const auto* e = dynamic_cast<const zbsDirEntry*>(other);
  // Null or an object of another type ranks before this entry.
  if (e == nullptr) return 1;
  if (m_isDirectory != e->m_isDirectory) return m_isDirectory ? -1 : 1;
  zbsStatus st = 0;
  zbsString name(&st, m_name.c_str());
  int c = name.CompareNoCase(e->m_name.c_str());
  if (c != 0) return c;
  zbsString ext(&st, m_extension.c_str());
  return ext.CompareNoCase(e->m_extension.c_str());
}
