/*
 * Loads the calculation blocks of one form definition into plain vectors and answers lookups on
 * them. Load starts with block 2600, because its item count sizes the vector that blocks 2700,
 * 2800 and 2900 then fill by item number; the pairs, form names and exclusions follow as separate
 * lists. Names in 2600 are reached through a table of keys and offsets and read with a
 * bounds-checked cursor, so a length or offset that runs past the block ends the load with an
 * error. The binary searches in ReadsField, HasPair and RefersTo depend on the sorting done in
 * Load.
 */
#include "calc/zCalcItemData.h"

#include <algorithm>
#include <new>

#include "formlib/status.h"
#include "formlib/zfdCalcItemBlocks.h"
#include "formlib/zfdDataBlock.h"
#include "formlib/zfdFormDef.h"
#include "formlib/zfdKeyedOffsetReader.h"
#include "formlib/zfdNameListBlock3100.h"
#include "foundation/alloc.h"

namespace {

// Builds the word from single bytes, low byte first, so neither the host's byte order nor the
// alignment of p matters: 34 12 (hex) gives 0x1234.
std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// A bounds-checked cursor over one record.
struct Cursor {
  const std::uint8_t* at;
  const std::uint8_t* end;
  // Once false it stays false, so a caller can do several reads and test it once at the end.
  bool ok = true;
  std::uint16_t Word() {
    if (end - at < 2) {
      ok = false;
      return 0;
    }
    const std::uint16_t w = Le16(at);
    at += 2;
    return w;
  }
  zbsId8 Name() {
    zbsId8 name;
    if (end - at < 8) {
      ok = false;
      return name;
    }
    name.SetBytes(at);
    at += 8;
    return name;
  }
  // The length is one byte, or the byte 255 followed by a 16-bit word for longer texts: 03
  // introduces 3 characters, while FF 2C 01 (hex) introduces 300.
  std::string Counted() {
    if (end - at < 1) {
      ok = false;
      return {};
    }
    std::uint32_t length = *at++;
    if (length == 255) {
      if (end - at < 2) {
        ok = false;
        return {};
      }
      length = Le16(at);
      at += 2;
    }
    // Checked before the string is built, since the length comes from the data and could point
    // past the end.
    if (static_cast<std::uint32_t>(end - at) < length) {
      ok = false;
      return {};
    }
    std::string text(reinterpret_cast<const char*>(at), length);
    at += length;
    return text;
  }
};

// Calls read(item, cursor) for each entry of a keyed-offset block held in
// [data, end); false when the entries or a record do not fit.
template <typename Read>
bool WalkKeyedOffsets(const std::uint8_t* data, const std::uint8_t* end, Read read) {
  // An empty range counts as a block with no entries and succeeds; a single byte cannot hold the
  // count and fails.
  if (data == nullptr || end - data < 2) return data == end;
  const std::uint16_t count = Le16(data);
  // The count word plus four bytes per entry must fit: 3 entries need 14 bytes. This makes the
  // entry reads in the loop safe to do unchecked.
  if (static_cast<std::uint32_t>(end - data) < 2u + 4u * count) return false;
  for (std::uint16_t i = 0; i < count; ++i) {
    const std::uint8_t* entry = data + 2 + 4 * std::uint32_t{i};
    const std::uint16_t key = Le16(entry);
    const std::uint16_t offset = Le16(entry + 2);
    // Offsets count from the start of the block, including the count word.
    if (offset >= end - data) return false;
    // The cursor is bounded by the end of the block, not by the next record, as entries need not
    // be in offset order.
    Cursor cursor{data + offset, end};
    if (!read(key, cursor) || !cursor.ok) return false;
  }
  return true;
}

}  // namespace

bool zCalcItem::ReadsField(std::uint16_t field) const {
  return std::binary_search(inputs.begin(), inputs.end(), field);
}

// A linear search, because targets keep their record order and are not sorted.
bool zCalcItem::Computes(std::uint16_t field) const {
  return std::find(targets.begin(), targets.end(), field) != targets.end();
}

// Groups naming the same form are not merged, so the first one is returned. The pointer refers
// into cross and is valid only while that vector is unchanged.
const zCalcCrossInput* zCalcItem::CrossInputsOf(const zbsId8& form) const {
  for (const zCalcCrossInput& input : cross) {
    if (input.form == form) return &input;
  }
  return nullptr;
}

// Item numbers are the index plus 1, which leaves 0 free for "not found". With duplicate names the
// lowest number wins.
std::uint16_t zCalcDefinitionData::FindItem(const std::string& name) const {
  for (std::size_t i = 0; i < m_items.size(); ++i) {
    if (m_items[i].name == name) return static_cast<std::uint16_t>(i + 1);
  }
  return 0;
}

bool zCalcDefinitionData::HasPair(std::uint16_t dependent, std::uint16_t prerequisite) const {
  return std::binary_search(m_pairs.begin(), m_pairs.end(), std::make_pair(dependent, prerequisite));
}

bool zCalcDefinitionData::RefersTo(const zbsId8& name) const {
  return std::binary_search(m_formNames.begin(), m_formNames.end(), name);
}

// Old contents are dropped first, so it can be called again; a null definition leaves the data
// empty with status 0. After an error the lists read so far stay filled.
zbsStatus zCalcDefinitionData::Load(zfdFormDef* definition) {
  m_definition = definition;
  m_items.clear();
  m_pairs.clear();
  m_formNames.clear();
  m_exclusions.clear();
  if (definition == nullptr) return 0;
  return zbs::TryStatus([&]() -> zbsStatus {
    // 2600: the items and their names.
    zfdKeyedOffsetReader items(definition, false);
    zbsStatus status = items.Open2600();
    // Returns before the other blocks are opened, since their records would have no items to
    // belong to.
    if (status == zfd::kNoBlock) return 0;  // a form without calculations
    if (status != 0) return status;
    m_items.resize(items.GetCount());
    const bool ok = WalkKeyedOffsets(items.GetData(), items.GetDataEnd(), [&](std::uint16_t key, Cursor& c) {
      // Keys are 1-based item numbers; one outside 1..count makes the walk fail, and the load ends
      // with kCorrupt.
      if (key < 1 || key > m_items.size()) return false;
      m_items[key - 1u].name = c.Counted();
      return true;
    });
    (void)items.Close();  // closing after a read loses nothing
    if (!ok) return zbs::kCorrupt;

    // 2700 and 2800: per item, the fields it reads and computes.
    for (const std::uint16_t id : {zfdItemFieldsBlock::kInputs, zfdItemFieldsBlock::kTargets}) {
      zfdItemFieldsBlock block(definition, id);
      status = block.Open();
      if (status == zfd::kNoBlock || status == zfd::kNoData) continue;
      if (status != 0) return status;
      for (std::uint16_t n = 1; n <= m_items.size(); ++n) {
        zfdItemFieldsRecord record;
        // An item whose record cannot be positioned on is passed over and keeps an empty list.
        if (block.Position(n, record) != 0) continue;
        std::vector<std::uint16_t>& list =
            id == zfdItemFieldsBlock::kInputs ? m_items[n - 1u].inputs : m_items[n - 1u].targets;
        for (std::uint16_t i = 0; i < record.GetCount(); ++i) list.push_back(record.GetField(i));
        // ReadsField needs this order for its binary search.
        if (id == zfdItemFieldsBlock::kInputs) std::sort(list.begin(), list.end());
      }
      (void)block.Close();  // closing after a read loses nothing
    }
    // 2900: per item, the fields of other forms it reads.
    {
      zfdCrossInputBlock block(definition);
      status = block.Open();
      if (status != 0 && status != zfd::kNoBlock && status != zfd::kNoData) return status;
      if (status == 0) {
        for (std::uint16_t n = 1; n <= m_items.size(); ++n) {
          zfdCrossInputRecord record;
          if (block.Position(n, record) != 0) continue;
          for (std::uint16_t g = 0; g < record.GetGroupCount(); ++g) {
            zCalcCrossInput input;
            input.form = record.GetForm(g);
            for (std::uint16_t i = 0; i < record.GetFieldCount(g); ++i) input.fields.push_back(record.GetField(g, i));
            // A group is kept even when it lists no fields, so CrossInputsOf can return an input
            // with an empty field list.
            m_items[n - 1u].cross.push_back(std::move(input));
          }
        }
        (void)block.Close();  // closing after a read loses nothing
      }
    }

    // 3000: (dependent, prerequisite) pairs.
    zfdKeyedOffsetReader pairs(definition, false);
    status = pairs.Open3000();
    if (status == 0) {
      std::uint16_t key = 0;
      std::uint16_t value = 0;
      while (pairs.NextPair(&key, &value)) m_pairs.emplace_back(key, value);
      (void)pairs.Close();  // closing after a read loses nothing
      // Orders by dependent first, then prerequisite, as HasPair's search expects: (2,5) comes
      // before (3,1). Duplicates remain.
      std::sort(m_pairs.begin(), m_pairs.end());
    } else if (status != zfd::kNoBlock && status != zfd::kNoData) {
      return status;
    }

    // 3100: the names of the forms referred to.
    zfdNameListBlock3100 names(definition, false);
    status = names.Open();
    if (status == 0) {
      // The list is read until GetName returns null, with no count asked for beforehand.
      for (std::uint16_t i = 0;; ++i) {
        const char* name = names.GetName(i);
        if (name == nullptr) break;
        zbsId8 id;
        id.SetBytes(name);
        m_formNames.push_back(id);
      }
      (void)names.Close();  // closing after a read loses nothing
      std::sort(m_formNames.begin(), m_formNames.end());
    } else if (status != zfd::kNoBlock && status != zfd::kNoData) {
      return status;
    }

    // 3105: exclusions {item, form name, item name}.
    zfdKeyedNameTextBlock3105 exclusions(definition, false);
    status = exclusions.Open();
    if (status == 0) {
      for (std::uint16_t i = 0; i < exclusions.GetRecordCount(); ++i) {
        zfdKeyedNameText record = exclusions.MakeItem();
        exclusions.GetRecord(i, record);
        if (!record.IsBound()) continue;
        zCalcExclusion exclusion;
        exclusion.item = record.GetKey();
        zfdCountedText text;
        record.GetNameAndText(&exclusion.form, text);
        zbsString name;
        // When the text cannot be read the exclusion is still added, with an empty item name.
        if (record.GetText(name) == 0) exclusion.itemName = name.GetText();
        m_exclusions.push_back(std::move(exclusion));
      }
      (void)exclusions.Close();  // closing after a read loses nothing
    } else if (status != zfd::kNoBlock && status != zfd::kNoData) {
      return status;
    }
    return 0;
  });
}
