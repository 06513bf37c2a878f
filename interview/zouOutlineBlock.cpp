/*
 * Keeps the outline entries of one kind for a form set, builds them from form definitions and
 * moves them to and from a stream. Form attributes are read into plain records, which Build
 * filters, sorts by order and splits into listed entries and the unlisted ones chained behind
 * them. Users' changes are moves and categories on the listed entries; each entry's anchor and
 * default category stay as built, so a changed arrangement can be told from an untouched one.
 * Merge uses that to carry an older block's arrangement into a freshly built one. A block must be
 * empty before Read.
 */
#include "interview/zouOutlineBlock.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>

#include "formlib/zfdFormDef.h"
#include "formlib/zfdFormFileName.h"
#include "foundation/alloc.h"
#include "foundation/zbsStream.h"
#include "foundation/zbsString.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"

namespace {

bool ValidCategory(std::uint32_t c) { return c >= 1 && c <= 4; }

// The name's characters up to the first blank, as stored with zero padding.
void NameToBytes(const zbsId8& name, std::uint8_t (&out)[8]) {
  // Zero filling comes first because the loop stops at the first blank: a two-character name
  // leaves six zero bytes behind it.
  std::memset(out, 0, sizeof out);
  const char* b = name.GetBytes();
  for (std::size_t i = 0; i < zbsId8::kSize && b[i] != ' '; ++i)
    out[i] = static_cast<std::uint8_t>(b[i]);
}

// The ninth byte stays zero, so a name that fills all 8 bytes still ends as a C string.
zbsId8 NameFromBytes(const std::uint8_t (&in)[8]) {
  char text[9] = {};
  std::memcpy(text, in, 8);
  return zbsId8(text);
}

// The validation applied to every entry read or written.
bool EntryValid(const zouOutlineEntry& e) {
  // Both categories must be 1 to 4, and 0xFFFF is refused as an anchor or an order. Write checks
  // this before it narrows the categories to one byte each.
  return ValidCategory(e.category) && ValidCategory(e.defaultCategory) && e.anchor != 0xFFFF &&
         e.order != 0xFFFF;
}

// Reads exactly length bytes; false when fewer arrived.
bool ReadBytes(zbsStream& stream, void* data, std::uint32_t length) {
  // The block's length goes in as the room available and is compared afterwards with what arrived,
  // so a short read fails even if the stream status is still 0.
  zbsBlock block{length, data};
  stream.GetBlock(&block);
  return stream.GetStatus() == 0 && block.length == length;
}

}  // namespace

// Each step takes the successor out before the old entry is deleted, so that entry's own
// destructor finds next empty and does not recurse.
zouOutlineEntry::~zouOutlineEntry() {
  // Unlinks the chain iteratively so a long chain cannot exhaust the stack.
  std::unique_ptr<zouOutlineEntry> rest = std::move(next);
  while (rest) rest = std::move(rest->next);
}

int zouOutlineEntry::Compare(const zouOutlineEntry& other) const {
  return order < other.order ? -1 : (order > other.order ? 1 : 0);
}

// Keeps the pointer, not a copy, so the form set must stay alive while the block uses it. With
// null, Build from ready records still works, but Write, Read and the builds from definitions
// return kOutlineNoDefinition.
zouOutlineBlock::zouOutlineBlock(const zouOutlineFormSet* formSet) : m_formSet(formSet) {}

// Deleting the listed entries also deletes the chains hanging on them; the head chain is owned
// separately. Kind, stamp, flags and entry format keep their values.
void zouOutlineBlock::Clear() {
  m_listed.clear();
  m_unlistedHead.reset();
  m_entryCount = 0;
}

// The short check covers only what the header holds, which is why Read can use it before any entry
// exists. The full check also wants a form set and at least one entry.
bool zouOutlineBlock::IsReady(bool fullCheck) const {
  if (m_kind < 1 || m_kind > 4 || m_entryFormat != kEntryFormat) return false;
  if (!fullCheck) return true;
  return m_formSet != nullptr && m_entryCount != 0;
}

// A kind outside 1 to 4 is refused before anything is touched, so the previous entries survive it.
// A bad category instead leaves the block empty, with the new kind and stamp already set.
zbsStatus zouOutlineBlock::Build(std::uint32_t kind, std::uint32_t stamp,
                                 const std::vector<zouOutlineFormInfo>& forms) {
  if (kind < 1 || kind > 4) return zbs::kBadArgument;
  Clear();
  m_kind = kind;
  m_stamp = stamp;
  std::vector<std::unique_ptr<zouOutlineEntry>> all;
  for (const zouOutlineFormInfo& f : forms) {
    if (f.flags & 0x4) continue;  // excluded from outlines
    auto e = std::make_unique<zouOutlineEntry>();
    e->name = f.name;
    e->order = f.order;
    // Kinds count from 1 and the array from 0: kind 2 takes categories[1]. Only the category of
    // the kind being built is checked, and excluded forms are skipped before the check.
    e->category = e->defaultCategory = f.categories[kind - 1];
    if (!ValidCategory(e->category)) {
      Clear();
      return zin::kOutlineMalformed;
    }
    const bool listed = f.listed && f.kind != 8 && (f.flags & 0x4000) == 0;
    if (listed) e->flags |= zouOutlineEntry::kListed;
    if (listed && f.changeable) e->flags |= zouOutlineEntry::kChangeable;
    all.push_back(std::move(e));
  }
  // Stable, so forms with the same order keep the sequence in which the caller passed them.
  std::stable_sort(all.begin(), all.end(),
                   [](const auto& a, const auto& b) { return a->Compare(*b) < 0; });
  m_entryCount = static_cast<std::uint32_t>(all.size());
  // Unlisted entries hang on whichever entry was placed before them, so the full sequence can be
  // recovered. With orders 1 listed, 2 and 3 unlisted, 4 listed, m_listed holds 1 and 4, and the
  // chain from 1 runs to 2 and then 3. Unlisted entries ahead of the first listed one start at
  // m_unlistedHead.
  zouOutlineEntry* tail = nullptr;  // last entry placed, listed or chained
  for (auto& e : all) {
    // Taken before the move: the unique_ptr is emptied below, but the entry itself stays at the
    // same address.
    zouOutlineEntry* raw = e.get();
    if (raw->flags & zouOutlineEntry::kListed) {
      m_listed.push_back(std::move(e));
    } else if (tail == nullptr) {
      m_unlistedHead = std::move(e);
    } else {
      tail->next = std::move(e);
    }
    tail = raw;
  }
  // Each listed entry remembers the order of the listed entry before it; the first, having none,
  // takes its own order and kFirst. Orders 10, 20, 30 get anchors 10, 10, 20. GetEntryInfo
  // compares these with the present neighbours to detect moves.
  for (std::size_t i = 0; i < m_listed.size(); ++i) {
    if (i == 0) {
      m_listed[0]->anchor = m_listed[0]->order;
      m_listed[0]->flags |= zouOutlineEntry::kFirst;
    } else {
      m_listed[i]->anchor = m_listed[i - 1]->order;
    }
  }
  return 0;
}

// A name that is too long is refused before any byte goes out, but an invalid entry is found only
// during the walk, when the header and earlier entries are already in the stream. On failure the
// caller must discard the output.
zbsStatus zouOutlineBlock::Write(zbsStream& stream) const {
  if (m_formSet == nullptr) return zin::kOutlineNoDefinition;
  if (m_formSet->name.size() > kNameBytes) return zbs::kBadArgument;
  std::uint8_t name[kNameBytes] = {};
  std::memcpy(name, m_formSet->name.data(), m_formSet->name.size());
  stream.PutULong(kLeadTag).PutULong(m_version);
  stream.PutBlock(name, kNameBytes);
  stream.PutULong(m_stamp).PutUShort(m_flags).PutUShort(static_cast<std::uint16_t>(m_kind));
  // Read takes exactly this many entry records and then expects the end tag, so the count must
  // cover listed and unlisted entries alike.
  stream.PutULong(m_entryCount).PutULong(m_entryFormat);
  if (zbsStatus s = stream.GetStatus(); s != 0) return s;
  // Entries go out in sequence with no links stored. Each takes 16 bytes: name 8, category 1,
  // default category 1, anchor 2, order 2, reserved 1, flags 1. Any change here needs the same
  // change in the offsets that Read uses.
  zbsStatus s = Walk([&stream](zouOutlineEntry& e) -> zbsStatus {
    if (!EntryValid(e)) return zin::kOutlineMalformed;
    std::uint8_t bytes[8];
    NameToBytes(e.name, bytes);
    stream.PutBlock(bytes, 8);
    stream.PutChar(static_cast<std::uint8_t>(e.category));
    stream.PutChar(static_cast<std::uint8_t>(e.defaultCategory));
    stream.PutUShort(e.anchor).PutUShort(e.order).PutChar(e.reserved).PutChar(e.flags);
    return stream.GetStatus();
  });
  if (s != 0) return s;
  stream.PutULong(kEndTag);
  return stream.GetStatus();
}

// On a failure after the header, the entries read so far remain and m_entryCount matches them, so
// Clear must run before another Read.
zbsStatus zouOutlineBlock::Read(zbsStream& stream, bool headerOnly, std::uint32_t stamp,
                                bool validate) {
  if (m_formSet == nullptr || m_entryCount != 0 || !m_listed.empty() || m_unlistedHead)
    return zin::kOutlineNoDefinition;
  std::uint32_t tag = 0, version = 0;
  stream.GetULong(&tag).GetULong(&version);
  if (stream.GetStatus() != 0 || tag != kLeadTag || version != kBlockVersion)
    return zin::kOutlineMalformed;
  // The extra zero byte ends the string when the name fills all kNameBytes, which Write allows.
  std::uint8_t name[kNameBytes + 1] = {};
  if (!ReadBytes(stream, name, kNameBytes)) return zin::kOutlineMalformed;
  if (std::string(reinterpret_cast<const char*>(name)) != m_formSet->name)
    return zin::kOutlineMalformed;
  std::uint16_t flags = 0, kind = 0;
  std::uint32_t blockStamp = 0, count = 0, format = 0;
  stream.GetULong(&blockStamp).GetUShort(&flags).GetUShort(&kind).GetULong(&count).GetULong(&format);
  if (stream.GetStatus() != 0) return zin::kOutlineMalformed;
  m_stamp = blockStamp;
  m_flags = flags;
  m_kind = kind;
  m_entryFormat = format;
  if (!IsReady(false)) return zin::kOutlineMalformed;
  // A header-only read stops early only if the caller's stamp matches and no validation is asked
  // for; m_entryCount then stays 0 whatever count the header gave. With a different stamp the
  // entries are read even though headerOnly is set.
  if (headerOnly && stamp == m_stamp && !validate) return 0;
  // Names are compared with the form set only under a matching stamp; a block with another stamp
  // is read without that comparison.
  const bool checkNames = validate && stamp == m_stamp;
  zouOutlineEntry* tail = nullptr;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint8_t bytes[16];
    if (!ReadBytes(stream, bytes, sizeof bytes)) return zin::kOutlineMalformed;
    auto e = std::make_unique<zouOutlineEntry>();
    std::uint8_t nameBytes[8];
    std::memcpy(nameBytes, bytes, 8);
    e->name = NameFromBytes(nameBytes);
    e->category = bytes[8];
    e->defaultCategory = bytes[9];
    // Two-byte values are stored high byte first: bytes 0x01 and 0x2C give 300.
    e->anchor = static_cast<std::uint16_t>(bytes[10] << 8 | bytes[11]);
    e->order = static_cast<std::uint16_t>(bytes[12] << 8 | bytes[13]);
    e->reserved = bytes[14];
    e->flags = bytes[15];
    if (!EntryValid(*e)) return zin::kOutlineMalformed;
    if (checkNames && std::find(m_formSet->forms.begin(), m_formSet->forms.end(), e->name) ==
                          m_formSet->forms.end())
      return zin::kOutlineMalformed;
    // Same placement rule as in Build: the position in the stream and the kListed flag are enough
    // to restore the chains.
    zouOutlineEntry* raw = e.get();
    if (raw->flags & zouOutlineEntry::kListed)
      m_listed.push_back(std::move(e));
    else if (tail == nullptr)
      m_unlistedHead = std::move(e);
    else
      tail->next = std::move(e);
    tail = raw;
    m_entryCount = i + 1;
  }
  // The end tag may be the last bytes of the data: the stream then reports end
  // of data (146) after delivering it, which is no error here.
  std::uint32_t end = 0;
  stream.GetULong(&end);
  const zbsStatus st = stream.GetStatus();
  if ((st != 0 && st != zbs::kEndOfFile) || !stream.LastGetDelivered() || end != kEndTag)
    return zin::kOutlineMalformed;
  return 0;
}

// The block keeps ownership of the entry. Moving or sorting leaves the pointer valid, since only
// the owning pointers change places, but Clear, and so any rebuild that reaches it, ends its life.
// On kRange, out is left untouched.
zbsStatus zouOutlineBlock::GetListedEntry(std::uint32_t index, const zouOutlineEntry** out) const {
  if (index >= m_listed.size()) return zbs::kRange;
  *out = m_listed[index].get();
  return 0;
}

// Sets follows to 1 while the entry still stands behind the neighbour it was built with. If orders
// 10, 20, 30 with anchors 10, 10, 20 are rearranged to 10, 30, 20, the last two both report 0: 30
// has anchor 20 but follows 10, and 20 has anchor 10 but follows 30.
zbsStatus zouOutlineBlock::GetEntryInfo(zouBlockMergeScratch& info, std::uint32_t index) const {
  if (index >= m_listed.size()) return zbs::kRange;
  const zouOutlineEntry& e = *m_listed[index];
  info.name = e.name;
  info.category = e.category;
  info.defaultCategory = e.defaultCategory;
  info.changeable = (e.flags & zouOutlineEntry::kChangeable) ? 1 : 0;
  if (index == 0)
    info.follows = (e.flags & zouOutlineEntry::kFirst) ? 1 : 0;
  else
    info.follows = e.anchor == m_listed[index - 1]->order ? 1 : 0;
  info.word = 0;
  return 0;
}

zbsStatus zouOutlineBlock::SetCategory(std::uint32_t category, std::uint32_t index) {
  if (index >= m_listed.size()) return zbs::kRange;
  m_flags |= kChangedFlag;
  if (!ValidCategory(category)) return zbs::kBadArgument;
  zouOutlineEntry& e = *m_listed[index];
  // An entry without kChangeable keeps its category and the call still returns 0, so success does
  // not prove that the category was set.
  if (e.flags & zouOutlineEntry::kChangeable) e.category = category;
  return 0;
}

// Moves count listed entries from first by distance places; the entries they pass close up on the
// other side. Unlisted entries travel with the listed entry whose chain holds them. Anchors are
// left alone, which is how the move stays visible to GetEntryInfo and Merge.
zbsStatus zouOutlineBlock::MoveEntries(std::uint32_t first, std::uint32_t count,
                                       std::uint32_t distance, bool backwards) {
  if (distance > 0x7FFFFFFDu) return zbs::kBadArgument;
  const std::size_t size = m_listed.size();
  // Written as a subtraction after first is checked, so a large count cannot wrap around and pass.
  if (first > size || count > size - first) return zbs::kRange;
  std::size_t to = 0;
  if (backwards) {
    if (distance > first) return zbs::kRange;
    to = first - distance;
  } else {
    if (distance > size - first - count) return zbs::kRange;
    to = first + distance;
  }
  m_flags |= kChangedFlag;
  auto begin = m_listed.begin();
  // Both directions are one rotation of the span touched. For A B C D E, moving two entries from
  // index 1 forward by 1 rotates B C D into D B C, giving A D B C E. Moving two from index 2 back
  // by 1 rotates B C D into C D B, giving A C D B E.
  if (to < first)
    std::rotate(begin + static_cast<std::ptrdiff_t>(to), begin + static_cast<std::ptrdiff_t>(first),
                begin + static_cast<std::ptrdiff_t>(first + count));
  else if (to > first)
    std::rotate(begin + static_cast<std::ptrdiff_t>(first),
                begin + static_cast<std::ptrdiff_t>(first + count),
                begin + static_cast<std::ptrdiff_t>(to + count));
  return 0;
}

void zouOutlineBlock::ResetCategories() {
  (void)Walk([](zouOutlineEntry& e) -> zbsStatus {  // the visit never fails
    e.category = e.defaultCategory;
    return 0;
  });
}

// Undoes moves by returning the listed entries to the order Build gave them; categories are not
// affected. Entries of equal order stay in their present relative sequence.
void zouOutlineBlock::SortByOrder() {
  std::stable_sort(m_listed.begin(), m_listed.end(),
                   [](const auto& a, const auto& b) { return a->Compare(*b) < 0; });
}

// Removes the kNewMark that Merge puts on entries the older block lacked. Flags are written to the
// stream as they stand, so marks not cleared before Write are saved too.
void zouOutlineBlock::ClearMarks() {
  (void)Walk([](zouOutlineEntry& e) -> zbsStatus {  // the visit never fails
    e.flags = static_cast<std::uint8_t>(e.flags & ~zouOutlineEntry::kNewMark);
    return 0;
  });
}

void zouOutlineBlock::SortListedBySequence() {
  std::stable_sort(m_listed.begin(), m_listed.end(),
                   [](const auto& a, const auto& b) { return a->sequence < b->sequence; });
}

// Meant for a freshly built block: this block supplies the set of entries, the older one the
// arrangement and the changed categories. Entries only the older block has are dropped. The older
// block is only read, and must live until the call returns because the name index points into it.
zbsStatus zouOutlineBlock::Merge(const zouOutlineBlock& older) {
  bool changed = false;
  // One displaced listed entry or one changed category is enough to go on. If the older block is
  // as built, this block already has the right arrangement and stays as it is.
  for (std::uint32_t i = 0; i < older.GetListedCount() && !changed; ++i) {
    zouBlockMergeScratch info;
    if (older.GetEntryInfo(info, i) != 0) break;
    changed = info.follows == 0 || info.category != info.defaultCategory;
  }
  if (!changed) return 0;
  // Numbers the older entries in file order and indexes them by name.
  std::map<zbsId8, std::pair<std::uint16_t, const zouOutlineEntry*>> byName;
  std::uint16_t number = 0;
  (void)older.Walk([&](zouOutlineEntry& e) -> zbsStatus {  // the visit never fails
    // Numbers start at 1, leaving 0 free for entries without a match. For a repeated name the
    // first entry wins, though the number still advances.
    byName.emplace(e.name, std::make_pair(++number, &e));
    return 0;
  });
  // Fresh numbers: 0 marks an entry the older block did not have.
  (void)Walk([](zouOutlineEntry& e) -> zbsStatus {  // the visit never fails
    e.sequence = 0;
    return 0;
  });
  (void)Walk([&](zouOutlineEntry& e) -> zbsStatus {  // the visit never fails
    auto it = byName.find(e.name);
    if (it == byName.end()) return 0;
    const zouOutlineEntry& old = *it->second.second;
    e.sequence = it->second.first;
    // A category is carried over only if it was really changed in the older block and may still be
    // changed here; otherwise the new definition's category stands.
    if ((e.flags & zouOutlineEntry::kChangeable) && old.category != old.defaultCategory &&
        ValidCategory(old.category))
      e.category = old.category;
    e.flags |= zouOutlineEntry::kMatchedMark;
    return 0;
  });
  // Gives each new entry the number after its predecessor's, moving up every
  // entry already numbered at least as high.
  std::vector<zouOutlineEntry*> fileOrder;
  (void)Walk([&](zouOutlineEntry& e) -> zbsStatus {  // the visit never fails
    fileOrder.push_back(&e);
    return 0;
  });
  std::uint16_t previous = 0;
  // If the older sequence was A, C, B (1, 2, 3) and this block has A, X, B, C, then X follows A
  // and takes 2, which pushes C to 3 and B to 4; the listed result is A, X, C, B. New entries not
  // yet reached hold 0 and are never pushed, because mine is at least 1. Gaps left by dropped
  // entries do no harm, as only comparisons matter.
  for (zouOutlineEntry* e : fileOrder) {
    if (e->flags & zouOutlineEntry::kMatchedMark) {
      // The mark serves only this call and is removed here so that it does not stay in the flags
      // that Write stores.
      e->flags = static_cast<std::uint8_t>(e->flags & ~zouOutlineEntry::kMatchedMark);
    } else {
      e->flags |= zouOutlineEntry::kNewMark;
      const std::uint16_t mine = static_cast<std::uint16_t>(previous + 1);
      for (zouOutlineEntry* other : fileOrder)
        if (other != e && other->sequence >= mine) ++other->sequence;
      e->sequence = mine;
    }
    previous = e->sequence;
  }
  // Anchors still describe the built order, so the carried-over moves show up as follows 0 and a
  // later Merge from this block finds them again.
  SortListedBySequence();
  return 0;
}

// --- building from the library ------------------------------------------------

zbsStatus zouMakeOutlineFormSet(zfdFormDefSet* definition, zouOutlineFormSet* out) {
  if (definition == nullptr) return zbs::kNullItem;
  return zbs::Try([&] {
    out->definition = definition;
    out->name = definition->GetName();
    out->forms.clear();
    // Empty slots are passed over here, whereas BuildFromDefinitions fails on them with
    // kOutlineMissingForm.
    for (std::uint16_t i = 0; i < definition->GetFormCount(); ++i)
      if (zfdFormDef* form = definition->GetForm(i)) out->forms.push_back(form->GetNameText());
  });
}

zbsStatus zouReadOutlineFormInfo(zfdFormDef* definition, zouOutlineFormInfo* out) {
  if (definition == nullptr) return zin::kOutlineMissingForm;
  out->name = definition->GetNameText();
  out->order = static_cast<std::uint16_t>(definition->GetNumber9());
  out->kind = definition->GetKind();
  out->flags = static_cast<std::uint32_t>(definition->GetFlags());
  zbsString text;
  definition->GetFormFileText(text);
  zfdFormFileName attributes;
  zbsStatus status = 0;
  ParseFormFileName(&status, text.GetText(), &attributes);
  // A record without order attributes takes the defaults the parse left.
  const bool present = text.GetText() != nullptr && std::strncmp(text.GetText(), "CWFP", 4) == 0;
  if (status != 0 && present) return zin::kOutlineMalformed;
  out->listed = attributes.GetLFlag() != 0;
  out->changeable = attributes.GetCFlag() != 0;
  for (int k = 0; k < 4; ++k) {
    const std::int32_t level = attributes.GetLevel(k + 1);
    // A level that does not fit a byte becomes 0 rather than being cut: 300 would otherwise turn
    // into 44. Build then rejects 0, and also 5 to 255, if that kind is the one built.
    out->categories[k] = static_cast<std::uint8_t>(level >= 0 && level <= 255 ? level : 0);
  }
  return 0;
}

// Takes every form of the definition set, whether or not a return uses it. A form that cannot be
// read empties the block, so no partial outline remains.
zbsStatus zouOutlineBlock::BuildFromDefinitions(std::uint32_t kind, std::uint32_t stamp) {
  if (m_formSet == nullptr || m_formSet->definition == nullptr) return zin::kOutlineNoDefinition;
  zfdFormDefSet* set = m_formSet->definition;
  std::vector<zouOutlineFormInfo> forms;
  zbsStatus status = zbs::Try([&] { forms.resize(set->GetFormCount()); });
  for (std::uint16_t i = 0; status == 0 && i < set->GetFormCount(); ++i)
    status = zouReadOutlineFormInfo(set->GetForm(i), &forms[i]);
  if (status != 0) {
    Clear();
    return status;
  }
  return Build(kind, stamp, forms);
}

// Covers only the definitions that the form set's forms use, and the form set must rest on the
// same definition set as this block. The result carries stamp 0. A form set without forms succeeds
// with no entries, and IsReady(true) is then false.
zbsStatus zouOutlineBlock::BuildFromFormSet(ztfFormSetBase* formSet, std::uint32_t kind) {
  if (formSet == nullptr) return zbs::kBadArgument;
  if (m_formSet == nullptr || m_formSet->definition == nullptr ||
      formSet->GetFormDefinition() != m_formSet->definition)
    return zin::kOutlineNoDefinition;
  std::vector<zfdFormDef*> definitions;
  zbsStatus status = 0;
  for (std::uint16_t i = 0; status == 0 && i < formSet->GetFormCount(); ++i) {
    auto* form = dynamic_cast<ztfFormBase*>(formSet->GetFormAt(i));
    if (form == nullptr || form->GetDefinition() == nullptr) {
      status = zin::kOutlineMissingForm;
      break;
    }
    status = zbs::Try([&] { definitions.push_back(form->GetDefinition()); });
  }
  std::vector<zouOutlineFormInfo> forms;
  if (status == 0) {
    // Several forms can share one definition, and unique removes only adjacent repeats. Sorting by
    // name alone could leave two definitions of the same name interleaved, so the pointer breaks
    // the tie; std::less gives pointers a total order. The name sort also settles the sequence of
    // forms with equal order in Build's stable sort.
    std::sort(definitions.begin(), definitions.end(), [](zfdFormDef* a, zfdFormDef* b) {
      if (a->GetNameText() == b->GetNameText()) return std::less<zfdFormDef*>()(a, b);
      return a->GetNameText() < b->GetNameText();
    });
    definitions.erase(std::unique(definitions.begin(), definitions.end()), definitions.end());
    status = zbs::Try([&] { forms.resize(definitions.size()); });
  }
  for (std::size_t i = 0; status == 0 && i < definitions.size(); ++i)
    status = zouReadOutlineFormInfo(definitions[i], &forms[i]);
  if (status != 0) {
    Clear();
    return status;
  }
  return Build(kind, 0, forms);
}
