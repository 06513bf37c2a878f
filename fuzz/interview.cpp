// Interview records from arbitrary bytes: routines walked with the item
// manager's records (item definitions down through their nested entries),
// item and named-entry records, the index records and the directories of
// item sets. Nothing may read outside the input.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "formlib/evalrecords.h"
#include "formlib/zfdEvalRecord.h"
#include "formlib/zfdInterviewItemRecord.h"
#include "formlib/zfdInterviewItemSetBlock.h"
#include "formlib/zfdItemBlockRecord.h"
#include "formlib/zfdItemDefinitionRecord.h"

namespace {

// Binds interview record classes over one input and has the code and texts they expose parsed.
// Touch is the visitor the records call back with address ranges; it builds a term or text on each
// range and adds its size to sum, so the range is really read. Walk steps through the records, and
// for an item definition Entries and Entry call each other down the nested entries. The entry
// point does that walk first, then binds the remaining classes directly to the first byte.
class Touch : public zfdTermVisitor {
 public:
  void VisitTerm(const std::uint8_t* address, const std::uint8_t* end) override {
    zfdCodeTerm term(address, end);
    // No IsBound test comes first, so the size is also asked of a term that did not bind.
    sum += term.GetSize();
  }
  void VisitText(const std::uint8_t* address, const std::uint8_t* end) override {
    zbsString text;
    (void)zfdCountedText(address, end).AssignTo(text);
    sum += text.GetLength();
  }
  std::uint32_t sum = 0;
};

void Entries(const zfdBlockItem& owner, std::uint16_t count, int depth, Touch& touch);

void Entry(zfdItemEntryHead& entry, int depth, Touch& touch) {
  entry.VisitText(touch);
  entry.VisitCode(touch);
  // Only type 1 entries nest. The depth passed on was already raised by Entries, so it is not
  // raised again here.
  if (auto* group = dynamic_cast<zfdItemEntryType1*>(&entry)) Entries(*group, group->GetNestedCount(), depth, touch);
  if (auto* two = dynamic_cast<zfdItemEntryType2*>(&entry)) two->VisitBody(touch);
  if (auto* texts = dynamic_cast<zfdItemEntryType5*>(&entry)) texts->VisitFirstText(touch);
  if (auto* flagged = dynamic_cast<zfdItemEntryType11*>(&entry)) flagged->VisitSecondCode(touch);
  if (auto* valued = dynamic_cast<zfdItemEntryType14*>(&entry)) {
    const zfdItemTypedValue& value = valued->GetValue();
    zfdRecordTable table;
    value.BindFirstList(table);
    value.BindSecondList(table);
    value.VisitBody(touch);
    (void)value.GetNumber(2);
  }
}

// The owner must be an item definition or a type 1 entry, as the two callers pass: when the first
// cast fails, group is used without a null check.
void Entries(const zfdBlockItem& owner, std::uint16_t count, int depth, Touch& touch) {
  // Walk starts at depth 0 and each nesting adds 1, so levels 0 to 8 are read and a call at depth
  // 9 returns.
  if (depth > 8) return;
  // The count is 16 bits wide and can reach 65535 at each level. The cap of 64 limits the fan-out,
  // though two full levels still make 64 * 64 = 4096 entries.
  for (std::uint16_t i = 0; i < count && i < 64; ++i) {
    std::uint8_t type = 0;
    auto* record = dynamic_cast<const zfdItemDefinitionRecord*>(&owner);
    auto* group = dynamic_cast<const zfdItemEntryType1*>(&owner);
    type = record ? record->GetEntryType(i) : group->GetNestedType(i);
    auto entry = zfdCreateItemEntry(type);
    if (!entry) continue;
    const bool bound = record ? record->BindEntry(*entry, i) : group->BindNested(*entry, i);
    if (bound) Entry(*entry, depth + 1, touch);
  }
}

void Walk(zfdRecordWalker& walker, Touch& touch) {
  std::uint8_t kind = 0;
  while (walker.ReadKind(&kind)) {
    auto record = zfdCreateItemManagerRecord(kind);
    // An unknown kind ends the whole walk, while an unknown entry type above skips just that
    // entry: entries are bound by index, but this loop moves on only through Next, which needs a
    // record object.
    if (!record) return;
    if (!walker.Next(*record)) return;
    if (auto* definition = dynamic_cast<zfdItemDefinitionRecord*>(record.get())) {
      definition->VisitPath(touch);
      definition->VisitCode(touch);
      definition->VisitTailCode(touch);
      definition->VisitTailItem(touch);
      zfdTextPairSet pairs;
      definition->BindTextPairSet(pairs);
      zfdPlainWordItem word;
      definition->BindData(word);
      Entries(*definition, definition->GetEntryCount(), 0, touch);
    } else if (auto* block = dynamic_cast<zfdItemBlockRecord*>(record.get())) {
      zfdPlainWordItem word;
      block->BindData(word);
      (void)block->GetDataFirstByte();
    } else if (auto* one = dynamic_cast<zfdEvalRecordKind1*>(record.get())) {
      zfdTermKind4Body body;
      zfdCodeTerm term;
      one->BindParts(body, term);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::uint8_t* end = data + size;
  Touch touch;
  zfdRecordWalker walker;
  walker.Bind(data, end);
  Walk(walker, touch);

  zfdInterviewItemRecord item;
  item.Bind(data, end);
  zbsString text;
  zbsId8 key;
  (void)item.GetFirstListText(0, text);
  (void)item.GetListText(1, text);
  item.GetThirdListKey(0, &key);
  item.VisitCode(touch);
  zfdPromptPartItem part;
  for (std::uint16_t n = 0; n < item.GetPartCount(); ++n) {
    // BindPart answers with a status, where 0 is success; BindTable below answers true instead.
    if (item.BindPart(n, part) == 0) (void)part.GetText(text);
  }
  zfdBigEndianTable numbers;
  if (item.BindTable(numbers)) {
    zfdKeyedNumberList list;
    for (std::uint16_t n = 0; n < numbers.GetCount(); ++n) {
      numbers.BindRecord(n, list);
      (void)list.Find(7);
    }
  }

  zfdNamedEntryRecord named;
  named.Bind(data, end);
  zfdNameIndexEntry entry;
  entry.Bind(data, end);
  zfdKeyedRecordMap map;
  map.Bind(data, end);
  std::uint16_t block = 0, record = 0;
  // Pair 0 is asked for without checking a count, so input too short to hold a pair reaches
  // GetPair too.
  map.GetPair(0, &block, &record);
  zfdItemListEntry list;
  list.Bind(data, end);
  list.GetPair(0, &block, &record);

  // Both directories are built on a null pointer and get their bytes from Bind, so each lookup has
  // to follow it.
  zfdNameIndexDirectory names(nullptr, 1, 0, 0);
  names.Bind(data, end);
  names.FindBlockFor("M", &block);
  zfdKeyIndexDirectory keys(nullptr, 1, 0, 0);
  keys.Bind(data, end);
  keys.FindBlockFor(zbsId8("M"), &block);
  return 0;
}
