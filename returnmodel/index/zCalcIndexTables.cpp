/*
 * Fills, sorts, stores, loads and asks two tables: one from a name to a kind and three numbers,
 * one from an eight-byte key and a name to a container number. AddBlockSet feeds both from one
 * text container, and HasEntry asks the dependency table first and then, for kinds 1 and 3, the
 * block it points at. Additions come in any order, but lookups search by halves, so both tables
 * must be sorted after the last addition and before a lookup or write. Reading checks the stored
 * order instead of sorting. Names are upper-cased when added and when looked up, so ASCII letter
 * case does not matter.
 */
#include "returnmodel/index/zCalcIndexTables.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <numeric>

#include "formlib/status.h"
#include "formlib/zfdCalcNamedBlock.h"
#include "foundation/alloc.h"
#include "foundation/zbsId8.h"
#include "foundation/zbsStream.h"
#include "foundation/zbsString.h"
#include "returnmodel/base/containerblock.h"
#include "returnmodel/io/countedtext.h"

// Works on bytes without the locale, so "a1_z" becomes "A1_Z" everywhere and the order stored in a
// file does not depend on the machine's settings.
std::string zCalcUpper(const std::string& text) {
  std::string upper = text;
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

namespace {

// Reads big-endian numbers and notes whether every one was delivered: the
// stream shows end of data with the last byte, so its status alone does not
// tell a complete read from a cut one.
struct NumberReader {
  zbsStream* stream;
  // Once false, it stays false: later reads return 0 without touching the stream, so a caller can
  // read a whole record and test once at the end.
  bool ok = true;
  std::uint8_t Byte() {
    std::uint8_t c = 0;
    if (ok) ok = stream->GetChar(&c).LastGetDelivered();
    return c;
  }
  std::uint16_t U16() {
    std::uint16_t v = 0;
    if (ok) ok = stream->GetUShort(&v).LastGetDelivered();
    return v;
  }
  std::uint32_t U32() {
    std::uint32_t v = 0;
    if (ok) ok = stream->GetULong(&v).LastGetDelivered();
    return v;
  }
  bool Block(void* data, std::uint32_t length) {
    if (!ok || length == 0) return ok;
    zbsBlock block{length, data};
    stream->GetBlock(&block);
    // GetBlock leaves the number of bytes it delivered in the block's length; fewer than asked
    // means the data was cut.
    ok = block.length == length;
    return ok;
  }
  // The status of a read that stopped early.
  zbsStatus Failure() const {
    const zbsStatus status = stream->GetStatus();
    // A cut read must never look like success, so a stream status of 0 is turned into end of file.
    return status != 0 ? status : zbs::kEndOfFile;
  }
};

}  // namespace

// --- name index -------------------------------------------------------------

zbsStatus zCalcNameIndex::Add(const std::string& name, std::uint8_t kind, std::uint16_t a, std::uint16_t b,
                              std::uint16_t c) {
  const std::string upper = zCalcUpper(name);
  // The limit counts the terminator and keeps every offset within 16 bits. With 65530 bytes used,
  // a name of four letters still fits exactly and one of five is refused.
  if (m_blob.size() + upper.size() + 1 > kMaxBlob) return ztf::kNameBlobFull;
  return zbs::Try([&] {
    // The blob starts at 1024 bytes and doubles, up to its limit.
    if (m_blob.capacity() < 1024) m_blob.reserve(1024);
    if (m_blob.size() + upper.size() + 1 > m_blob.capacity()) {
      // A name too long even for the doubled room is still taken: the insert below then grows the
      // vector by itself.
      m_blob.reserve(std::min(kMaxBlob, 2 * m_blob.capacity()));
    }
    // An offset rather than a pointer, because the blob moves when it grows.
    const auto offset = static_cast<std::uint16_t>(m_blob.size());
    m_entries.push_back(Entry{offset, kind, a, b, c});
    m_blob.insert(m_blob.end(), upper.begin(), upper.end());
    m_blob.push_back('\0');
  });
}

// Only the entries move; the blob keeps its arrival order, so the offsets stay valid. The sort is
// stable, so equal names stay in the order they were added.
void zCalcNameIndex::Sort() {
  std::stable_sort(m_entries.begin(), m_entries.end(),
                   [&](const Entry& x, const Entry& y) { return std::strcmp(NameOf(x), NameOf(y)) < 0; });
}

int zCalcNameIndex::Lookup(const std::string& name, std::uint8_t* kind, std::uint16_t* a, std::uint16_t* b,
                           std::uint16_t* c) const {
  *kind = 0;
  *a = *b = *c = 0;
  const std::string upper = zCalcUpper(name);
  // Lands on the first of several equal names, so after Sort the one added earliest answers.
  const auto it = std::lower_bound(m_entries.begin(), m_entries.end(), upper,
                                   [&](const Entry& e, const std::string& n) { return std::strcmp(NameOf(e), n.c_str()) < 0; });
  if (it == m_entries.end() || upper != NameOf(*it)) return 0;
  *kind = it->kind;
  *a = it->a;
  *b = it->b;
  *c = it->c;
  return 1;
}

zbsStatus zCalcNameIndex::Write(zbsStream* stream) const {
  stream->PutULong(static_cast<std::uint32_t>(m_blob.size()));
  if (!m_blob.empty()) stream->PutBlock(m_blob.data(), static_cast<std::uint32_t>(m_blob.size()));
  // The cast loses nothing for added names: each takes at least its terminator in a blob of at
  // most 65535 bytes, so there cannot be more entries than that.
  stream->PutUShort(static_cast<std::uint16_t>(m_entries.size()));
  for (const Entry& e : m_entries) stream->PutUShort(e.offset).PutChar(e.kind).PutUShort(e.a).PutUShort(e.b).PutUShort(e.c);
  return stream->GetStatus();
}

// Fills the index in place, so every failing path clears it: after an error the index is empty,
// never half read.
zbsStatus zCalcNameIndex::Read(zbsStream* stream) {
  Clear();
  NumberReader in{stream};
  const std::uint32_t size = in.U32();
  if (!in.ok) return in.Failure();
  // Tested before any memory is reserved, so a damaged size cannot ask for gigabytes.
  if (size > kMaxBlob) return zbs::kCorrupt;
  const zbsStatus read = zbs::TryStatus([&]() -> zbsStatus {
    m_blob.reserve(size == 0 ? 1024 : size);
    m_blob.resize(size);
    if (!in.Block(m_blob.data(), size)) {
      Clear();
      return in.Failure();
    }
    // Every name ends inside the blob.
    if (size != 0 && m_blob.back() != '\0') {
      Clear();
      return zbs::kCorrupt;
    }
    const std::uint16_t count = in.U16();
    for (std::uint16_t i = 0; i < count && in.ok; ++i) {
      Entry e{};
      e.offset = in.U16();
      e.kind = in.Byte();
      e.a = in.U16();
      e.b = in.U16();
      e.c = in.U16();
      // Together with the terminator at the blob's end, this makes every accepted offset the start
      // of a terminated string. With an empty blob even offset 0 is refused.
      if (in.ok && e.offset >= size) {
        Clear();
        return zbs::kCorrupt;
      }
      m_entries.push_back(e);
    }
    return 0;
  });
  // A failed allocation leaves the block above without passing its Clear calls, so the tables are
  // emptied here.
  if (read != 0) {
    Clear();
    return read;
  }
  // The entry loop just stops when data runs out, and its last entry may then be partly zeros;
  // this test throws all of it away.
  if (!in.ok) {
    Clear();
    return in.Failure();
  }
  // Equal neighbours pass, since Sort leaves repeated names in place. A descending pair is refused
  // because Lookup's binary search would miss names in such a table.
  for (std::size_t i = 1; i < m_entries.size(); ++i) {
    if (std::strcmp(NameOf(m_entries[i - 1]), NameOf(m_entries[i])) > 0) {
      Clear();
      return zbs::kCorrupt;
    }
  }
  return 0;
}

void zCalcNameIndex::Clear() {
  m_entries.clear();
  m_blob.clear();
  m_blob.shrink_to_fit();
}

// --- dependency index --------------------------------------------------------

zCalcDependencyIndex::Key zCalcDependencyIndex::MakeKey(const std::string& text) {
  Key key{};
  std::memcpy(key.data(), text.data(), std::min(text.size(), key.size()));
  return key;
}

// Searches one by one, since the keys are unsorted until Sort. The row number returned is a place
// in arrival order and holds only until then.
std::uint16_t zCalcDependencyIndex::FindOrAddKey(const Key& key) {
  const auto it = std::find(m_keys.begin(), m_keys.end(), key);
  if (it != m_keys.end()) return static_cast<std::uint16_t>(it - m_keys.begin());
  m_keys.push_back(key);
  // The pointer difference is the list number, 0 or 1. The new row gets one empty cell for every
  // name that list already has, so that all rows stay equally wide.
  for (auto& cells : m_cells) cells.emplace_back(m_names[&cells - m_cells].size(), kNoIndexEntry);
  m_vector.push_back(kNoIndexEntry);
  return static_cast<std::uint16_t>(m_keys.size() - 1);
}

std::uint16_t zCalcDependencyIndex::FindOrAddName(int list, const std::string& name) {
  std::vector<std::string>& names = m_names[list];
  const auto it = std::find(names.begin(), names.end(), name);
  if (it != names.end()) return static_cast<std::uint16_t>(it - names.begin());
  names.push_back(name);
  // A new name widens every row: with three keys and two names, a third name adds one empty cell
  // to each of the three rows.
  for (auto& row : m_cells[list]) row.push_back(kNoIndexEntry);
  return static_cast<std::uint16_t>(names.size() - 1);
}

// Setting the same key and name again overwrites the value, so the last one set stays. For kind 3
// the name is ignored.
zbsStatus zCalcDependencyIndex::Set(std::uint16_t kind, const std::string& name, const Key& key, std::uint16_t value) {
  if (kind != 0 && kind != 1 && kind != 3) return ztf::kIndexKindUnknown;
  // New keys and names only go to the end, so the old sizes are enough to undo an addition that
  // fails halfway.
  const std::size_t keys = m_keys.size();
  const std::size_t names[2] = {m_names[0].size(), m_names[1].size()};
  const zbsStatus status = zbs::TryStatus([&]() -> zbsStatus {
    // Keeps row numbers below 65535 and the key count within the 16 bits it is stored in.
    if (m_keys.size() >= 0xFFFF) return zbs::kNoMemory;
    const std::uint16_t row = FindOrAddKey(key);
    if (kind == 3) {
      m_vector[row] = value;
      return 0;
    }
    const int list = kind;
    if (m_names[list].size() >= 0xFFFF) return zbs::kNoMemory;
    const std::uint16_t column = FindOrAddName(list, zCalcUpper(name));
    m_cells[list][row][column] = value;
    return 0;
  });
  if (status == zbs::kNoMemory) {
    // A key or name added halfway is taken back, so that every table keeps
    // a cell for every key and name (shrinking needs no memory).
    m_keys.resize(keys);
    // The size tests here and below skip what the failure came too early to grow, so resize only
    // ever shrinks.
    if (m_vector.size() > keys) m_vector.resize(keys);
    for (int list = 0; list < 2; ++list) {
      m_names[list].resize(names[list]);
      if (m_cells[list].size() > keys) m_cells[list].resize(keys);
      for (auto& row : m_cells[list]) {
        if (row.size() > names[list]) row.resize(names[list]);
      }
    }
  }
  return status;
}

// Sorts lists of row and column numbers instead of the tables, so that keys, cells and the vector
// are all rearranged alike. Keys C, A, B give the order 1, 2, 0: new row 0 is old row 1. Ties
// cannot occur, because keys and names are added only once.
void zCalcDependencyIndex::Sort() {
  std::vector<std::size_t> keyOrder(m_keys.size());
  std::iota(keyOrder.begin(), keyOrder.end(), 0);
  std::sort(keyOrder.begin(), keyOrder.end(), [&](std::size_t x, std::size_t y) { return m_keys[x] < m_keys[y]; });
  std::vector<Key> keys;
  std::vector<std::uint16_t> vector;
  for (std::size_t k : keyOrder) {
    keys.push_back(m_keys[k]);
    vector.push_back(m_vector[k]);
  }
  for (int list = 0; list < 2; ++list) {
    std::vector<std::size_t> nameOrder(m_names[list].size());
    std::iota(nameOrder.begin(), nameOrder.end(), 0);
    std::sort(nameOrder.begin(), nameOrder.end(),
              [&](std::size_t x, std::size_t y) { return m_names[list][x] < m_names[list][y]; });
    std::vector<std::string> names;
    for (std::size_t n : nameOrder) names.push_back(m_names[list][n]);
    std::vector<std::vector<std::uint16_t>> cells;
    for (std::size_t k : keyOrder) {
      std::vector<std::uint16_t>& row = cells.emplace_back();
      // Rows and columns are both still addressed by their old numbers here; the old cells are
      // replaced only after the whole new matrix is built.
      for (std::size_t n : nameOrder) row.push_back(m_cells[list][k][n]);
    }
    m_names[list] = std::move(names);
    m_cells[list] = std::move(cells);
  }
  m_keys = std::move(keys);
  m_vector = std::move(vector);
}

int zCalcDependencyIndex::Lookup(std::uint16_t kind, const Key& key, const std::string& name,
                                 std::uint16_t* value) const {
  *value = kNoIndexEntry;
  if (kind != 0 && kind != 1 && kind != 3) return 0;
  const auto k = std::lower_bound(m_keys.begin(), m_keys.end(), key);
  if (k == m_keys.end() || *k != key) return 0;
  const auto row = static_cast<std::size_t>(k - m_keys.begin());
  if (kind == 3) {
    *value = m_vector[row];
  } else {
    const std::vector<std::string>& names = m_names[kind];
    const std::string upper = zCalcUpper(name);
    const auto n = std::lower_bound(names.begin(), names.end(), upper);
    if (n == names.end() || *n != upper) return 0;
    *value = m_cells[kind][row][static_cast<std::size_t>(n - names.begin())];
  }
  // Key and name can both be known without ever having been set together. Their cell then still
  // holds the filler from when its row or column was added, and that counts as not found.
  return *value != kNoIndexEntry ? 1 : 0;
}

zbsStatus zCalcDependencyIndex::Write(zbsStream* stream) const {
  stream->PutUShort(static_cast<std::uint16_t>(m_keys.size()));
  for (const Key& key : m_keys) stream->PutBlock(key.data(), static_cast<std::uint32_t>(key.size()));
  for (const auto& names : m_names) {
    stream->PutUShort(static_cast<std::uint16_t>(names.size()));
    for (const std::string& name : names) {
      zbsString text;
      if (text.SetText(name.c_str()) != 0) return zbs::kNoMemory;
      const zbsStatus status = WriteShortText(stream, text);
      if (status != 0) return status;
    }
  }
  for (int list = 0; list < 2; ++list) {
    // Fits 32 bits even at the limits: 65535 keys times 65535 names is 4294836225. The count
    // matches the cells written below because every row has one cell for each name.
    stream->PutULong(static_cast<std::uint32_t>(m_keys.size() * m_names[list].size()));
    for (const auto& row : m_cells[list]) {
      for (std::uint16_t cell : row) stream->PutUShort(cell);
    }
  }
  stream->PutULong(static_cast<std::uint32_t>(m_vector.size()));
  for (std::uint16_t cell : m_vector) stream->PutUShort(cell);
  return stream->GetStatus();
}

zbsStatus zCalcDependencyIndex::Read(zbsStream* stream) {
  Clear();
  NumberReader in{stream};
  // Every failing path goes through this, so an error leaves the index empty.
  auto fail = [&](zbsStatus s) {
    Clear();
    return s;
  };
  const zbsStatus read = zbs::TryStatus([&]() -> zbsStatus {
    const std::uint16_t keyCount = in.U16();
    for (std::uint16_t i = 0; i < keyCount && in.ok; ++i) {
      Key key{};
      if (in.Block(key.data(), static_cast<std::uint32_t>(key.size()))) m_keys.push_back(key);
    }
    if (!in.ok) return fail(in.Failure());
    // Lists are stored sorted, each entry once: the tables follow their order.
    for (std::size_t i = 1; i < m_keys.size(); ++i) {
      // Strictly ascending, so a repeated key is refused as well as a misplaced one.
      if (!(m_keys[i - 1] < m_keys[i])) return fail(zbs::kCorrupt);
    }
    for (auto& names : m_names) {
      const std::uint16_t count = in.U16();
      if (!in.ok) return fail(in.Failure());
      for (std::uint16_t i = 0; i < count; ++i) {
        zbsString text;
        const zbsStatus status = ReadShortText(stream, text);
        // End of file together with a delivered text means a complete text that happened to end
        // the data. If more should have followed, the next read fails.
        if (status != 0 && !(status == zbs::kEndOfFile && stream->LastGetDelivered())) return fail(status);
        names.emplace_back(text.GetText() != nullptr ? text.GetText() : "");
        if (names.size() > 1 && !(names[names.size() - 2] < names.back())) return fail(zbs::kCorrupt);
      }
    }
    for (int list = 0; list < 2; ++list) {
      const std::uint32_t cells = in.U32();
      if (!in.ok) return fail(in.Failure());
      // The stored count is only a check: the loops below run by the numbers of keys and names
      // already read, so every row gets its full width.
      if (cells != m_keys.size() * m_names[list].size()) return fail(zbs::kCorrupt);
      for (std::size_t k = 0; k < m_keys.size() && in.ok; ++k) {
        std::vector<std::uint16_t>& row = m_cells[list].emplace_back();
        for (std::size_t n = 0; n < m_names[list].size() && in.ok; ++n) row.push_back(in.U16());
      }
      if (!in.ok) return fail(in.Failure());
    }
    const std::uint32_t vectorCount = in.U32();
    if (!in.ok) return fail(in.Failure());
    if (vectorCount != m_keys.size()) return fail(zbs::kCorrupt);
    for (std::size_t k = 0; k < m_keys.size() && in.ok; ++k) m_vector.push_back(in.U16());
    return 0;
  });
  if (read != 0) return fail(read);
  // The last loop stops quietly when data runs out and the block still answers 0, so a cut key
  // vector is caught only here.
  if (!in.ok) return fail(in.Failure());
  return 0;
}

void zCalcDependencyIndex::Clear() {
  m_keys.clear();
  for (auto& names : m_names) names.clear();
  for (auto& cells : m_cells) cells.clear();
  m_vector.clear();
}

// --- filling and asking the tables from a definition's text containers ----

namespace {

template <class Block, class Use>
zbsStatus WithBlock(Block& block, Use use) {
  return WithContainerBlock(block, use);
}

// A std::string must not be built from a null pointer, so a text without characters becomes an
// empty string.
std::string Text(const zbsString& text) { return text.GetText() != nullptr ? text.GetText() : ""; }

}  // namespace

// Copies the eight bytes unchanged, so forms match byte for byte, letter case included.
zCalcDependencyIndex::Key ztfIndexReader::KeyOf(const zbsId8& id) {
  zCalcDependencyIndex::Key key{};
  std::memcpy(key.data(), id.GetBytes(), key.size());
  return key;
}

// Goes through five kinds of block in turn and stops at the first failure; what was added before
// it stays in the tables. The caller may add several containers and must call Finish after the
// last one.
zbsStatus ztfIndexReader::AddBlockSet(zfdFormDefBase* definition, std::uint16_t set) {
  if (definition == nullptr) return zbs::kNullItem;
  zfdCalcEntryListBlock entries(definition, set);
  zbsStatus status = WithBlock(entries, [&](zfdCalcEntryListBlock& block) {
    zbsStatus st = 0;
    for (std::uint16_t i = 0; st == 0 && i < block.GetCount(); ++i) {
      zbsString text;
      std::uint16_t a = 0, b = 0, c = 0;
      st = block.GetEntry(i, text, &a, &b, &c);
      if (st == 0) st = m_names.Add(Text(text), kEntryName, a, b, c);
    }
    return st;
  });
  if (status != 0) return status;
  zfdNamedTextSetBlock named(definition, set);
  status = WithBlock(named, [&](zfdNamedTextSetBlock& block) {
    zbsStatus st = 0;
    for (std::uint16_t i = 0; st == 0 && i < block.GetCount(); ++i) {
      zbsString name;
      st = block.GetName(i, name);
      // Container and position are enough to find the text again later; the third number is unused
      // for this kind.
      if (st == 0) st = m_names.Add(Text(name), kTextSetName, set, i, 0);
    }
    return st;
  });
  if (status != 0) return status;
  // The first keys of a block, under its name (none for kind 3).
  auto addKeys = [&](std::uint16_t kind, const std::string& name, const std::vector<zbsId8>& keys) {
    zbsStatus st = 0;
    for (const zbsId8& key : keys) {
      // After a failure the remaining keys are passed over and the first status is kept. When two
      // containers list the same key under the same name, the one added later replaces the
      // earlier, whereas in the name index the earlier one answers.
      if (st == 0) st = m_dependencies.Set(kind, name, KeyOf(key), set);
    }
    return st;
  };
  zfdKeyedTextIndexBlock keyed(definition, set);
  status = WithBlock(keyed, [&](zfdKeyedTextIndexBlock& block) {
    zbsString name;
    std::vector<zbsId8> keys;
    zbsStatus st = block.GetName(name);
    // Collecting the keys fills a vector, so it runs inside Try to turn a failed allocation into a
    // status.
    if (st == 0) st = zbs::Try([&] { block.CollectFirstKeys(keys); });
    return st != 0 ? st : addKeys(0, Text(name), keys);
  });
  if (status != 0) return status;
  zfdGroupedTextIndexBlock grouped(definition, set);
  status = WithBlock(grouped, [&](zfdGroupedTextIndexBlock& block) {
    zbsString name;
    std::vector<zbsId8> keys;
    zbsStatus st = block.GetName(name);
    if (st == 0) st = zbs::Try([&] { block.CollectFirstKeys(keys); });
    return st != 0 ? st : addKeys(1, Text(name), keys);
  });
  if (status != 0) return status;
  zfdKeyedTextSetBlock sets(definition, set);
  return WithBlock(sets, [&](zfdKeyedTextSetBlock& block) {
    std::vector<zbsId8> keys;
    const zbsStatus st = zbs::Try([&] { block.CollectFirstKeys(keys); });
    // Kind 3 is stored by key alone, hence the empty name.
    return st != 0 ? st : addKeys(3, std::string(), keys);
  });
}

bool ztfIndexReader::HasEntry(zfdFormDefBase* definition, std::uint16_t kind, const zbsId8& key,
                              const std::string& name) const {
  std::uint16_t container = kNoIndexEntry;
  if (m_dependencies.Lookup(kind, KeyOf(key), name, &container) != 1) return false;
  // For kind 0 the table's entry is proof enough and the definition may be null; the other kinds
  // go on to read the block and need it.
  if (kind == 0) return true;
  if (definition == nullptr) return false;
  bool listed = false;
  if (kind == 1) {
    zfdGroupedTextIndexBlock block(definition, container);
    (void)WithBlock(block, [&](zfdGroupedTextIndexBlock& b) {
      std::vector<zbsId8> keys;
      const zbsStatus st = zbs::Try([&] { b.CollectFirstKeys(keys); });
      listed = st == 0 && std::find(keys.begin(), keys.end(), key) != keys.end();
      return st;
    });  // a block that cannot be read lists nothing
  } else {
    // Only kind 3 gets here, since Lookup finds nothing for kinds other than 0, 1 and 3.
    zfdKeyedTextSetBlock block(definition, container);
    (void)WithBlock(block, [&](zfdKeyedTextSetBlock& b) {
      listed = b.Matches(key, nullptr);
      return zbsStatus{0};
    });  // a block that cannot be read lists nothing
  }
  return listed;
}
