// The link file (".ALC") of a form set whose forms are linked from the forms
// of another set: for every form of the set, the fields of the linked set's
// forms that feed it. Computing it means walking the link block of every form
// of the linked set, so it is computed once and kept as a file; later runs
// read only the entries they look up.
//
// Layout (little-endian): signature DC FE; the library's 32-bit form-file sum
// at the time of writing; a 16-bit entry count n; n index records {form key
// 8, 32-bit offset, 32-bit size} sorted by key; the entries. An entry holds a
// 16-bit item count m and m items {form key 8, 16-bit forms-table index, flag
// byte}; the target form's 16-bit field count c and a first-link map of c
// 16-bit link numbers; a 16-bit link count k and k links {field 16, item 16,
// source field 16, flag byte, table word 16}.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "formlib/status.h"
#include "foundation/status.h"
#include "foundation/zbsFile.h"
#include "foundation/zbsId8.h"
#include "foundation/zbsObject.h"

namespace zfd {
}

inline constexpr std::uint16_t kLinkFileSignature = 0xFEDC;

// A form of the linked set that feeds an entry's form.
struct zfdLinkItem {
  zbsId8 key;                  // the source form
  std::uint16_t formIndex = 0; // the record of the target form in the source's forms table
  std::uint8_t flag = 0;       // that record's flag byte
};

// One field of an entry's form fed by one field of a source form.
struct zfdLink {
  std::uint16_t field = 0;        // on the entry's form
  std::uint16_t item = 0;         // index of the source's item
  std::uint16_t sourceField = 0;  // on the source form
  std::uint8_t flag = 0;
  std::uint16_t tableWord = 0;    // word 12 of the source field's table
};

// Orders links as the file keeps them: by field, those with flag bit 0
// first, then by item and by source field.
bool zfdLinkBefore(const zfdLink& a, const zfdLink& b);

// One entry as stored, read on first use.
class zfdLinkEntry : public zbsObject {
 public:
  explicit zfdLinkEntry(std::vector<std::uint8_t> bytes) : m_bytes(std::move(bytes)) {}

  // Checks the entry's counts against its bytes: 118 when there are no
  // bytes, 120 when the counts do not fit them or the map is out of order.
  ZBS_NODISCARD zbsStatus Lock();
  void Unlock() {
    if (m_locks) --m_locks;
  }
  bool IsLocked() const { return m_locks != 0; }

  // Everything below answers 0 (or false) while the entry is not locked.
  std::uint16_t GetItemCount() const;
  bool GetItem(std::uint16_t index, zfdLinkItem* item) const;
  std::uint16_t GetFieldCount() const;
  // The number of the first link of field f (1 to the field count); the
  // link count for any other f.
  std::uint16_t GetFirstLink(std::uint16_t field) const;
  std::uint16_t GetLinkCountOfField(std::uint16_t field) const;
  std::uint16_t GetLinkCount() const;
  // Link `index` and, when asked, its item.
  bool GetLink(std::uint16_t index, zfdLink* link, zfdLinkItem* item) const;

 private:
  std::vector<std::uint8_t> m_bytes;
  std::uint16_t m_locks = 0;
  bool m_checked = false;
  std::size_t m_mapAt = 0;
  std::size_t m_linksAt = 0;
};

// One entry while the file is being made.
class zfdLinkEntryBuilder {
 public:
  explicit zfdLinkEntryBuilder(std::uint16_t fieldCount = 0) : m_fieldCount(fieldCount) {}
  void SetFieldCount(std::uint16_t count) { m_fieldCount = count; }
  // The index of the item (source key, record index); an equal item already
  // present is reused. 2 when the entry holds 65535 items.
  ZBS_NODISCARD zbsStatus AddItem(const zfdLinkItem& item, std::uint16_t* index);
  // Inserts the link in link order; 2 when the entry is full.
  ZBS_NODISCARD zbsStatus AddLink(const zfdLink& link);
  // The entry's bytes; 2 when they exceed what the index can address.
  ZBS_NODISCARD zbsStatus Encode(std::vector<std::uint8_t>* bytes) const;

 private:
  std::uint16_t m_fieldCount;
  std::vector<zfdLinkItem> m_items;
  std::vector<zfdLink> m_links;
};

// The bytes of a link file of these entries, keyed by the eight bytes of the
// form key (zbsId8::GetBytes).
ZBS_NODISCARD zbsStatus zfdEncodeLinkFile(std::uint32_t librarySum, const std::map<std::string, zfdLinkEntryBuilder>& entries,
                            std::vector<std::uint8_t>* bytes);

class zfdLinkFile : public zbsObject {
 public:
  zfdLinkFile() = default;
  ~zfdLinkFile() override;
  zfdLinkFile(const zfdLinkFile&) = delete;
  zfdLinkFile& operator=(const zfdLinkFile&) = delete;

  // Opens the file and reads its header and index: file statuses, kCorrupt for a
  // bad signature or an index that does not fit the file.
  ZBS_NODISCARD zbsStatus Open(const std::string& path);
  bool IsOpen() const { return m_file.IsOpen(); }
  std::uint32_t GetLibrarySum() const { return m_librarySum; }
  std::uint16_t GetEntryCount() const { return static_cast<std::uint16_t>(m_index.size()); }

  // The entry of that form, read from the file on first use and kept; null
  // when the file has none (status untouched) or when it cannot be read (the
  // status is set).
  zfdLinkEntry* Lookup(zbsStatus* status, const zbsId8& key);
  // Closes the file and deletes the index and the entries.
  ZBS_NODISCARD zbsStatus Close();

  // Whether the file at the path can be used as it stands: its signature is
  // intact and it was made for a library of that form-file sum.
  static bool IsCurrent(const std::string& path, std::uint32_t librarySum);

 private:
  struct IndexRecord {
    zbsId8 key;
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
    std::unique_ptr<zfdLinkEntry> entry;
  };
  zbsFile m_file;
  std::uint32_t m_librarySum = 0;
  std::vector<IndexRecord> m_index;
};
