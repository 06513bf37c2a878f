/*
 * Lays out interview data as bytes: single item definition records, and item sets spread over
 * several blocks that refer to each other. Small helpers write counted tables, with or without an
 * offset index, and the two public builders assemble their output from these. An item set is built
 * in two passes: items and named records first get a place, a block and record number, and then
 * the name, key and list tables are written in terms of those places. Faults travel up as false
 * plus a message, and the first one ends the build.
 */
#include "tools/formlib/interview.h"

#include <algorithm>
#include <map>
#include <utility>

namespace formlibtool {

namespace {

constexpr std::uint16_t kNone = 0xFFFF;       // an index entry without an A or B record
constexpr std::uint32_t kItemSetVersion = 0x1000A;

// Gives the fixed eight-character form in which keys are compared and stored. Shorter keys gain
// trailing blanks and longer ones are cut, so two keys that first differ in the ninth character
// count as the same key.
std::string Padded(const std::string& key) {
  std::string k = key;
  k.resize(8, ' ');
  return k;
}

// A record table with a 16-bit offset index in the given byte order.
bool IndexedTable(const std::vector<Bytes>& records, ByteOrder order, Bytes* out, std::string* error) {
  if (records.size() > 0xFFFF) {
    *error = "a table holds at most 65535 records";
    return false;
  }
  ByteWriter w(*out);
  w.Put16(static_cast<std::uint32_t>(records.size()), order);
  // Offsets count from the table's own first byte, not from the start of `out`, which may already
  // hold the head of a record. Two records of 3 and 5 bytes get the offsets 2 + 2 * 2 = 6 and 6 +
  // 3 = 9.
  std::uint64_t offset = 2 + 2 * records.size();
  for (const Bytes& r : records) {
    // Only the start of a record has to fit in 16 bits; the last record may run past 65535.
    if (offset > 0xFFFF) {
      *error = "a record lies beyond the reach of a 16-bit offset; use fewer records per block";
      return false;
    }
    w.Put16(static_cast<std::uint32_t>(offset), order);
    offset += r.size();
  }
  for (const Bytes& r : records) w.PutBytes(r);
  return true;
}

// A plain little-endian table of records.
void PlainTable(const std::vector<Bytes>& records, Bytes* out) {
  ByteWriter w(*out);
  w.Put16(static_cast<std::uint32_t>(records.size()), ByteOrder::kLittle);
  for (const Bytes& r : records) w.PutBytes(r);
}

Bytes CountedTexts(const std::vector<std::string>& texts) {
  std::vector<Bytes> records;
  for (const std::string& t : texts) {
    Bytes r;
    ByteWriter(r).PutCountedText(t);
    records.push_back(std::move(r));
  }
  Bytes out;
  PlainTable(records, &out);
  return out;
}

// Declared ahead because an entry can hold a group, which is itself a table of entries: the two
// functions call each other down to the innermost group.
bool BuildEntry(const ItemEntrySource& entry, Bytes* out, std::string* error);

bool BuildEntryTable(const std::vector<ItemEntrySource>& entries, Bytes* out, std::string* error) {
  std::vector<Bytes> records;
  for (const ItemEntrySource& e : entries) {
    Bytes r;
    if (!BuildEntry(e, &r, error)) return false;
    records.push_back(std::move(r));
  }
  return IndexedTable(records, ByteOrder::kLittle, out, error);
}

// Writes nine fixed bytes, then the variable parts. Flag bytes announce the text and the code, but
// none announces the group, and `hasGroup` is not compared with the type here, so the caller has
// to set the two consistently.
bool BuildEntry(const ItemEntrySource& entry, Bytes* out, std::string* error) {
  ByteWriter w(*out);
  w.Put8(entry.type);
  for (std::uint8_t n : entry.numbers) w.Put8(n);
  w.Put16(entry.number4, ByteOrder::kLittle);
  w.Put8(entry.number5);
  w.Put8(entry.hasText ? 1 : 0);
  w.Put8(entry.code.empty() ? 0 : 1);
  if (entry.hasText) w.PutCountedText(entry.text);
  w.PutBytes(entry.code);
  if (entry.hasGroup) {
    // Built apart because its length goes first. A group without entries still gets the length 2
    // and a table that is just a zero count.
    Bytes group;
    if (!BuildEntryTable(entry.group, &group, error)) return false;
    w.Put32(static_cast<std::uint32_t>(group.size()), ByteOrder::kLittle);
    w.PutBytes(group);
  }
  w.PutBytes(entry.own);
  return true;
}

// Guards texts that are stored with a closing zero byte: an embedded zero would end the text early
// and shift everything read after it.
bool CheckText(const std::string& text, const std::string& what, std::string* error) {
  if (text.find('\0') == std::string::npos) return true;
  *error = what + " cannot hold a zero byte";
  return false;
}

// The bytes of one interview item record; its head word is its A block.
bool BuildItemRecord(const InterviewItemSource& item, std::uint16_t block, Bytes* out, std::string* error) {
  if (!CheckText(item.name, "an item's name", error)) return false;
  ByteWriter w(*out);
  // A block number counted from 0 within part A, not a block id; it must equal the place
  // BuildItemSet keeps for this item.
  w.Put16(block, ByteOrder::kLittle);
  w.PutChars(item.name);
  w.Put8(0);
  for (std::uint8_t v : item.values) w.Put8(v);
  // All flags precede the parts they announce, so the conditions further down must match them one
  // for one, or the rest of the record shifts.
  for (bool t : item.hasText) w.Put8(t ? 1 : 0);
  w.Put8(item.hasCode ? 1 : 0);
  w.Put8(item.numberLists.empty() ? 0 : 1);
  for (int t = 0; t < 3; ++t) {
    if (!item.hasText[t]) continue;
    if (!CheckText(item.texts[t], "an item's text", error)) return false;
    w.PutChars(item.texts[t]);
    w.Put8(0);
  }
  if (item.hasCode) w.PutBytes(item.code);
  if (!item.numberLists.empty()) {
    std::vector<InterviewItemSource::Numbers> lists = item.numberLists;
    // Sorting on the padded form puts equal keys next to each other, which is why comparing
    // neighbours is enough to find duplicates.
    std::sort(lists.begin(), lists.end(), [](const auto& a, const auto& b) { return Padded(a.key) < Padded(b.key); });
    std::vector<Bytes> records;
    for (std::size_t k = 0; k < lists.size(); ++k) {
      if (k > 0 && Padded(lists[k].key) == Padded(lists[k - 1].key)) {
        *error = "the key " + lists[k].key + " has two number lists";
        return false;
      }
      std::vector<std::uint16_t> numbers = lists[k].numbers;
      std::sort(numbers.begin(), numbers.end());
      if (std::adjacent_find(numbers.begin(), numbers.end()) != numbers.end()) {
        *error = "the number list of " + lists[k].key + " repeats a number";
        return false;
      }
      Bytes r;
      ByteWriter rw(r);
      rw.PutChars(Padded(lists[k].key));
      rw.Put16(static_cast<std::uint32_t>(numbers.size()), ByteOrder::kLittle);
      for (std::uint16_t n : numbers) rw.Put16(n, ByteOrder::kLittle);
      records.push_back(std::move(r));
    }
    // Appends to the same buffer as `w`, so these calls must stay in layout order. Tables sorted
    // by a key or name get a big-endian index and those in source order a little-endian one;
    // counts inside the records are little-endian either way.
    if (!IndexedTable(records, ByteOrder::kBig, out, error)) return false;
  }
  std::vector<Bytes> parts;
  for (const auto& part : item.prompt) {
    Bytes r;
    ByteWriter pw(r);
    if (part.literal) {
      if (!CheckText(part.text, "a prompt text", error)) return false;
      // This head word tells a literal text from a reference, which is written as its bare number.
      pw.Put16(0xFFFF, ByteOrder::kLittle);
      pw.PutChars(part.text);
      pw.Put8(0);
    } else {
      pw.Put16(part.reference, ByteOrder::kLittle);
    }
    parts.push_back(std::move(r));
  }
  PlainTable(parts, out);
  // The three lists have no flags: an empty one is written as a zero count so that the next keeps
  // its position.
  for (const auto& list : item.lists) w.PutBytes(CountedTexts(list));
  return true;
}

// Splits sorted records into blocks of at most perBlock; the separators are
// the sort keys of each block's last record.
template <typename Record>
std::vector<std::vector<Record>> Chunks(const std::vector<Record>& records, std::size_t perBlock) {
  std::vector<std::vector<Record>> chunks;
  // With 70 records and 32 per block this gives chunks of 32, 32 and 6. A `perBlock` of 0 would
  // never advance, so BuildItemSet refuses it beforehand.
  for (std::size_t i = 0; i < records.size(); i += perBlock)
    chunks.emplace_back(records.begin() + static_cast<std::ptrdiff_t>(i),
                        records.begin() + static_cast<std::ptrdiff_t>(std::min(records.size(), i + perBlock)));
  return chunks;
}

bool AddBlock(std::uint16_t first, std::size_t i, Bytes bytes, std::vector<BuiltBlock>* out, std::string* error) {
  // The sum is wider than 16 bits, so it cannot wrap before the test: from 65530, part 5 still
  // gets id 65535 and part 6 is refused.
  if (first + i > 0xFFFF) {
    *error = "a part's blocks run past block id 65535";
    return false;
  }
  out->push_back({static_cast<std::uint16_t>(first + i), std::move(bytes)});
  return true;
}

}  // namespace

bool BuildItemDefinition(const ItemDefinitionSource& record, Bytes* out, std::string* error) {
  if (record.code.empty()) {
    *error = "an item definition needs its `code`";
    return false;
  }
  // The table comes last in the record but its length is the second field, so it is built first.
  // That also means both faults are found before anything is written to `out`.
  Bytes table;
  if (!BuildEntryTable(record.entries, &table, error)) return false;
  ByteWriter w(*out);
  w.Put8(52);
  w.Put32(static_cast<std::uint32_t>(table.size()), ByteOrder::kLittle);
  for (std::uint8_t n : record.numbers) w.Put8(n);
  w.Put8(record.hasPath ? 1 : 0);
  w.Put8(record.hasPairs ? 1 : 0);
  w.Put8(record.hasTail ? 1 : 0);
  w.Put32(static_cast<std::uint32_t>(record.data.size()), ByteOrder::kLittle);
  if (record.hasPath) w.PutBytes(record.path);
  w.PutBytes(record.code);
  if (record.hasPairs) w.PutBytes(record.pairs);
  if (record.hasTail) {
    w.PutBytes(record.tailCode);
    w.PutBytes(record.tailItem);
  }
  w.PutBytes(record.data);
  w.PutBytes(table);
  return true;
}

bool BuildItemSet(const ItemSetSource& set, std::vector<BuiltBlock>* out, int* line, std::string* error) {
  *line = 0;
  if (set.perBlock == 0) {
    *error = "`perblock` must be at least 1";
    return false;
  }
  // Items go to A blocks and named records to B blocks in source order.
  struct Place {
    // Both numbers count from 0. A place left at its default is written as two 0xFFFF words and
    // means that the name has no record in that part.
    std::uint16_t block = kNone;
    std::uint16_t record = kNone;
  };
  std::map<std::string, Place> items, named;
  std::vector<std::vector<Bytes>> aBlocks, bBlocks;
  for (std::size_t i = 0; i < set.items.size(); ++i) {
    const InterviewItemSource& item = set.items[i];
    *line = item.line;
    // With 32 records per block, item 70 goes to block 2, record 6.
    const Place place{static_cast<std::uint16_t>(i / set.perBlock), static_cast<std::uint16_t>(i % set.perBlock)};
    if (!items.emplace(item.name, place).second) {
      *error = "the item `" + item.name + "` is defined twice";
      return false;
    }
    // Record 0 opens a new block, which keeps the index of the last element in `aBlocks` equal to
    // `place.block`.
    if (place.record == 0) aBlocks.emplace_back();
    Bytes r;
    if (!BuildItemRecord(item, place.block, &r, error)) return false;
    aBlocks.back().push_back(std::move(r));
  }
  for (std::size_t i = 0; i < set.named.size(); ++i) {
    const NamedRecordSource& record = set.named[i];
    *line = record.line;
    const Place place{static_cast<std::uint16_t>(i / set.perBlock), static_cast<std::uint16_t>(i % set.perBlock)};
    // The B record itself does not repeat this name, but part C stores it with a closing zero
    // byte.
    if (!CheckText(record.name, "a record's name", error)) return false;
    if (!named.emplace(record.name, place).second) {
      *error = "the named record `" + record.name + "` is defined twice";
      return false;
    }
    if (place.record == 0) bBlocks.emplace_back();
    Bytes r;
    ByteWriter(r).Put16(place.block, ByteOrder::kLittle);
    r.insert(r.end(), record.entry.begin(), record.entry.end());
    bBlocks.back().push_back(std::move(r));
  }
  // Looks only among the items of part A, so a named record cannot serve as a default, key or list
  // target. `*line` changes only on failure.
  auto findItem = [&](const std::string& name, int where, Place* place) {
    auto it = items.find(name);
    if (it == items.end()) {
      *line = where;
      *error = "no item `" + name + "` in this set";
      return false;
    }
    *place = it->second;
    return true;
  };

  // Part C: every name of A or B, sorted byte by byte.
  struct NameEntry {
    std::string name;
    Place item, named;
  };
  std::map<std::string, NameEntry> byName;
  // A name used by both an item and a named record ends up as one entry with both places;
  // otherwise the other place stays at kNone.
  for (auto& [name, place] : items) byName[name].item = place;
  for (auto& [name, place] : named) byName[name].named = place;
  std::vector<NameEntry> names;
  for (auto& [name, entry] : byName) {
    names.push_back(entry);
    names.back().name = name;
  }
  const auto cBlocks = Chunks(names, set.perBlock);

  // Part D: the numbers of each key, with the records they lead to.
  std::map<std::string, std::map<std::uint16_t, Place>> byKey;
  for (const KeyIndexSource& k : set.keys) {
    Place place;
    if (!findItem(k.item, k.line, &place)) return false;
    // The same number under one padded key is refused even if both lines name the same item. The
    // inner map also sorts the numbers.
    if (!byKey[Padded(k.key)].emplace(k.number, place).second) {
      *line = k.line;
      *error = "the key " + k.key + " lists the number " + std::to_string(k.number) + " twice";
      return false;
    }
  }
  // Here `perBlock` limits the keys in a block, not the numbers under them.
  std::vector<std::pair<std::string, std::map<std::uint16_t, Place>>> keys(byKey.begin(), byKey.end());
  const auto dBlocks = Chunks(keys, set.perBlock);

  *line = 0;
  // Blocks collect here and reach `out` only at the very end, so a failed build leaves the
  // caller's list as it was.
  std::vector<BuiltBlock> blocks;
  // The set block.
  Bytes header;
  ByteWriter w(header);
  w.Put32(kItemSetVersion, ByteOrder::kLittle);
  // All six ids are written, that of part F too, even when the set has no item lists and no such
  // block follows.
  for (std::uint16_t id : set.ids) w.Put16(id, ByteOrder::kLittle);
  w.Put8(set.hasDefault ? 1 : 0);
  if (set.hasDefault) {
    Place place;
    if (!findItem(set.defaultItem, set.defaultLine, &place)) return false;
    w.Put16(place.block, ByteOrder::kLittle);
    w.Put16(place.record, ByteOrder::kLittle);
  }
  w.Put16(static_cast<std::uint32_t>(aBlocks.size()), ByteOrder::kLittle);
  w.Put16(static_cast<std::uint32_t>(bBlocks.size()), ByteOrder::kLittle);
  w.Put16(static_cast<std::uint32_t>(cBlocks.size()), ByteOrder::kLittle);
  std::vector<std::string> separators;
  // Each separator is the last name of its block, so a name can only be in the first block whose
  // separator is not below it.
  for (const auto& chunk : cBlocks) separators.push_back(chunk.back().name);
  w.PutBytes(CountedTexts(separators));
  w.Put16(static_cast<std::uint32_t>(dBlocks.size()), ByteOrder::kLittle);
  // The count appears twice for part C as well, where CountedTexts puts its own in front of the
  // separators. Here it is written by hand because the eight-character keys follow without
  // lengths.
  w.Put16(static_cast<std::uint32_t>(dBlocks.size()), ByteOrder::kLittle);
  for (const auto& chunk : dBlocks) w.PutChars(chunk.back().first);
  w.PutZeros(2);
  blocks.push_back({set.setId, std::move(header)});

  for (std::size_t i = 0; i < aBlocks.size(); ++i) {
    Bytes b;
    // Block i gets the id `ids[0]` + i, so a place in block 2 of a part that starts at id 5000
    // leads to block 5002.
    if (!IndexedTable(aBlocks[i], ByteOrder::kLittle, &b, error) || !AddBlock(set.ids[0], i, std::move(b), &blocks, error))
      return false;
  }
  for (std::size_t i = 0; i < bBlocks.size(); ++i) {
    Bytes b;
    if (!IndexedTable(bBlocks[i], ByteOrder::kLittle, &b, error) || !AddBlock(set.ids[1], i, std::move(b), &blocks, error))
      return false;
  }
  for (std::size_t i = 0; i < cBlocks.size(); ++i) {
    std::vector<Bytes> records;
    for (const NameEntry& e : cBlocks[i]) {
      Bytes r;
      ByteWriter rw(r);
      rw.PutChars(e.name);
      rw.Put8(0);
      rw.Put16(e.item.block, ByteOrder::kLittle);
      rw.Put16(e.item.record, ByteOrder::kLittle);
      // For a name without a named record these two words are 0xFFFF.
      rw.Put16(e.named.block, ByteOrder::kLittle);
      rw.Put16(e.named.record, ByteOrder::kLittle);
      records.push_back(std::move(r));
    }
    Bytes b;
    if (!IndexedTable(records, ByteOrder::kBig, &b, error) || !AddBlock(set.ids[2], i, std::move(b), &blocks, error))
      return false;
  }
  for (std::size_t i = 0; i < dBlocks.size(); ++i) {
    std::vector<Bytes> records;
    for (const auto& [key, numbers] : dBlocks[i]) {
      Bytes r;
      ByteWriter rw(r);
      rw.PutChars(key);
      rw.Put16(static_cast<std::uint32_t>(numbers.size()), ByteOrder::kLittle);
      // All numbers come first, then all places. Both loops walk the same map, so the nth place
      // belongs to the nth number. A key with two numbers takes 8 + 2 + 4 + 8 = 22 bytes.
      for (const auto& n : numbers) rw.Put16(n.first, ByteOrder::kLittle);
      for (const auto& n : numbers) {
        rw.Put16(n.second.block, ByteOrder::kLittle);
        rw.Put16(n.second.record, ByteOrder::kLittle);
      }
      records.push_back(std::move(r));
    }
    Bytes b;
    if (!IndexedTable(records, ByteOrder::kBig, &b, error) || !AddBlock(set.ids[3], i, std::move(b), &blocks, error))
      return false;
  }

  // Part E: named entry items sorted by their names.
  std::vector<std::pair<std::string, const Bytes*>> entries;
  for (const Bytes& e : set.entries) {
    // The name starts at byte 13 and byte 12 must be nonzero to announce it. The size test has to
    // come first, as it keeps both reads inside the entry.
    if (e.size() < 14 || e[12] == 0) {
      *error = "an entry of the named-entry table needs a name";
      return false;
    }
    const auto zero = std::find(e.begin() + 13, e.end(), 0);
    // Keeps a pointer into `set.entries`, which does not change during the build, so sorting moves
    // no entry bytes.
    entries.emplace_back(std::string(e.begin() + 13, zero), &e);
  }
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Bytes> eRecords;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i > 0 && entries[i].first == entries[i - 1].first) {
      *error = "the named-entry table lists `" + entries[i].first + "` twice";
      return false;
    }
    eRecords.push_back(*entries[i].second);
  }
  Bytes e;
  // Part E is a single block whatever `perBlock` says, so all its records must start within 16-bit
  // reach. It is written even without entries, as a zero count.
  if (!IndexedTable(eRecords, ByteOrder::kBig, &e, error)) return false;
  blocks.push_back({set.ids[4], std::move(e)});

  // Part F, sorted by first key, then second key.
  if (!set.itemLists.empty()) {
    std::vector<const ItemListSource*> lists;
    for (const ItemListSource& l : set.itemLists) lists.push_back(&l);
    auto sortKey = [](const ItemListSource* l) {
      // A missing second key sorts as eight blanks, so a list without one and a list whose second
      // key is blank count as duplicates.
      return std::make_pair(Padded(l->first), Padded(l->hasSecond ? l->second : ""));
    };
    std::sort(lists.begin(), lists.end(), [&](auto* a, auto* b) { return sortKey(a) < sortKey(b); });
    std::vector<Bytes> records;
    for (std::size_t i = 0; i < lists.size(); ++i) {
      const ItemListSource& l = *lists[i];
      *line = l.line;
      if (i > 0 && sortKey(lists[i]) == sortKey(lists[i - 1])) {
        *error = "the item list of these keys is given twice";
        return false;
      }
      Bytes r;
      ByteWriter rw(r);
      rw.PutChars(Padded(l.first));
      if (l.hasSecond) {
        rw.PutChars(Padded(l.second));
      } else {
        // A missing second key takes one zero byte in place of eight characters, so the records
        // differ in length.
        rw.Put8(0);
      }
      rw.Put16(static_cast<std::uint32_t>(l.items.size()), ByteOrder::kLittle);
      // Items keep their source order, and one may appear more than once.
      for (const std::string& name : l.items) {
        Place place;
        if (!findItem(name, l.line, &place)) return false;
        rw.Put16(place.block, ByteOrder::kLittle);
        rw.Put16(place.record, ByteOrder::kLittle);
      }
      records.push_back(std::move(r));
    }
    *line = 0;
    Bytes f;
    if (!IndexedTable(records, ByteOrder::kBig, &f, error)) return false;
    blocks.push_back({set.ids[5], std::move(f)});
  }
  // Every check has passed by now; the set block goes out first, then the parts in order from A to
  // F.
  for (BuiltBlock& b : blocks) out->push_back(std::move(b));
  return true;
}

}  // namespace formlibtool
