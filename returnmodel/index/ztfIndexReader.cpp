// The lookups of a form set's index reader: the tables of section 1 point at
// blocks of the definition's text containers; these read the blocks and turn
// their rich texts into object-list items and their text-pair sets into
// display texts.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "formlib/status.h"
#include "formlib/zfdCalcNamedBlock.h"
#include "formlib/zfdTextDecoderBlock.h"
#include "formlib/zfdTextPairSet.h"
#include "foundation/alloc.h"
#include "foundation/zbsId8.h"
#include "foundation/zbsStream.h"
#include "returnmodel/base/containerblock.h"
#include "returnmodel/base/status.h"
#include "returnmodel/index/zCalcIndexTables.h"
#include "returnmodel/index/zinDisplayText.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/text/ztfObjectList.h"

namespace {

// A blank field key asks for no field.
const zbsId8* FieldOrNone(const zbsId8* key) { return key != nullptr && !key->IsBlank() ? key : nullptr; }

// Adds the line breaks already in the list, so it must run before new text is appended. A counter
// of 10 and a list with 3 breaks give 13, whatever the new text holds.
void RaiseLineCounter(std::uint16_t* lineCounter, const ztfObjectList& list) {
  if (lineCounter != nullptr) *lineCounter = static_cast<std::uint16_t>(*lineCounter + list.CountLineBreaks());
}

}  // namespace

ztfIndexReader::ztfIndexReader() = default;
ztfIndexReader::~ztfIndexReader() = default;

// Goes through SetDefinition so that the decoder is dropped together with the tables.
void ztfIndexReader::Reset() {
  SetDefinition(nullptr);
  m_names.Clear();
  m_dependencies.Clear();
}

// The decoder is made from the definition, so a new definition needs a new one. The tables are
// left alone; Reset clears those.
void ztfIndexReader::SetDefinition(zfdFormDefBase* definition) {
  m_definition = definition;
  m_decoder.reset();
  m_decoderTried = false;
}

// The stream must hold the name table first and the dependency table right after it. If either
// fails, both are emptied, so lookups never work on half a pair; the definition stays set.
zbsStatus ztfIndexReader::Read(zbsStream* stream, zfdFormDefBase* definition) {
  Reset();
  SetDefinition(definition);
  zbsStatus status = m_names.Read(stream);
  if (status == 0) status = m_dependencies.Read(stream);
  if (status != 0) {
    m_names.Clear();
    m_dependencies.Clear();
  }
  return status;
}

// Makes the decoder on first use and keeps it until the definition changes. The attempt is marked
// before it is made, so a failure is not repeated at each lookup. Without a definition nothing is
// marked, and a later call can still try.
zfdTextDecoderBlock* ztfIndexReader::Decoder() {
  if (!m_decoderTried && m_definition != nullptr) {
    m_decoderTried = true;
    zbsStatus made = 0;
    auto decoder = zbs::New<zfdTextDecoderBlock>(&made, &made, m_definition);
    // Without a (readable) decoder the texts are read as stored: a
    // definition without block 8002 stores them unpacked, and a packed text
    // read without its decoder does not hold together (120).
    if (made == 0) m_decoder = std::move(decoder);
  }
  return m_decoder.get();
}

// Shared last step of the text-set lookups: it joins the pair set with the caller's values and the
// cached decoder. On failure it returns null with the reason in the status.
std::unique_ptr<zinDisplayText> ztfIndexReader::MakeText(zbsStatus* status, const zfdTextPairSet& set,
                                                         ztfFormSetBase* formSet, const ztfTextValues& values) {
  zfdTextDecoderBlock* decoder = Decoder();
  auto text = zbs::New<zinDisplayText>(status, status, set, formSet, values.values, values.flagValues, decoder);
  if (*status != 0) return nullptr;
  text->SetOwner(formSet);
  return text;
}

// Answers in two steps: the dependency table gives the container for kind, form and name, then the
// block in that container is asked whether it really lists the form and field. Which block class
// is opened depends on the kind.
bool ztfIndexReader::HasEntry(std::uint16_t kind, const std::string& name, const zbsId8& formKey,
                              const zbsId8* fieldKey) const {
  fieldKey = FieldOrNone(fieldKey);
  if (kind != 0 && kind != 1 && kind != 3) return false;
  std::uint16_t container = kNoIndexEntry;
  if (m_dependencies.Lookup(kind, KeyOf(formKey), name, &container) != 1 || m_definition == nullptr) return false;
  bool listed = false;
  zbsStatus st = 0;
  if (kind == 0) {
    zfdKeyedTextIndexBlock block(m_definition, container);
    st = WithContainerBlock(block, [&](zfdKeyedTextIndexBlock& b) {
      listed = b.HasText(formKey, fieldKey);
      return zbsStatus{0};
    });
  } else if (kind == 1) {
    zfdGroupedTextIndexBlock block(m_definition, container);
    st = WithContainerBlock(block, [&](zfdGroupedTextIndexBlock& b) {
      // With a field the block can be asked directly. Without one, the form counts as listed when
      // its key is among the first keys of the groups.
      if (fieldKey != nullptr) {
        listed = b.HasText(formKey, fieldKey);
        return zbsStatus{0};
      }
      std::vector<zbsId8> keys;
      const zbsStatus collected = zbs::Try([&] { b.CollectFirstKeys(keys); });
      // A failed collection may leave a partial list of keys, so its status is tested before the
      // search.
      listed = collected == 0 && std::find(keys.begin(), keys.end(), formKey) != keys.end();
      return collected;
    });
  } else {
    zfdKeyedTextSetBlock block(m_definition, container);
    st = WithContainerBlock(block, [&](zfdKeyedTextSetBlock& b) {
      // The form must match by itself first; a field key, when given, has to match as well.
      listed = b.Matches(formKey, nullptr) && (fieldKey == nullptr || b.Matches(formKey, fieldKey));
      return zbsStatus{0};
    });
  }
  return st == 0 && listed;  // a block that cannot be read lists nothing
}

// Appends what the name stands for to the list. The name table decides the route: a text set is
// composed into a list of its own and appended, while an entry leads to a text record that is
// loaded and added as a command. The counter is raised only once the text has been obtained, so a
// failed search leaves it as it was.
void ztfIndexReader::LookupByName(zbsStatus* status, const char* name, ztfObjectList* list,
                                  std::uint16_t* lineCounter, std::uint16_t mode, const ztfTextValues& values) {
  if (*status != 0) return;
  if (name == nullptr || *name == '\0') {
    *status = zbs::kBadArgument;
    return;
  }
  if (list == nullptr) {
    *status = zbs::kNullItem;
    return;
  }
  std::uint8_t kind = 0;
  // What these three numbers mean depends on the kind: for an entry they are block, record and
  // container, for a text set container and position.
  std::uint16_t a = 0, b = 0, c = 0;
  if (m_names.Lookup(name, &kind, &a, &b, &c) != 1 || (kind != kEntryName && kind != kTextSetName)) {
    *status = ztf::kNothingFound;
    return;
  }
  if (kind == kTextSetName) {
    // Looks the name up a second time, since FindNamedText is also usable by itself and takes only
    // the name.
    std::unique_ptr<zinDisplayText> text = FindNamedText(status, name, list->GetFormSet(), values);
    if (text == nullptr) return;
    // Compose hands over a list that must be deleted here, hence the unique_ptr. It is null when
    // no list could be made.
    std::unique_ptr<ztfObjectList> composed(text->Compose(zinDisplayText::kEntries));
    if (composed == nullptr) {
      *status = zbs::kNoMemory;
      return;
    }
    RaiseLineCounter(lineCounter, *list);
    list->AppendList(status, *composed, 0);
    return;
  }
  // An entry names a text record: block a (a text record block) of container c, record b.
  if (m_definition == nullptr) {
    *status = zbs::kNullItem;
    return;
  }
  // The number was read from the index, so it is checked before use: an id below the first text
  // record block cannot name one.
  if (a < zfdTextRecordBlock::kFirstBlockId) {
    *status = zbs::kCorrupt;
    return;
  }
  std::unique_ptr<zfdTermKind9Body> body = zfdLoadContainerText(status, m_definition, c, a, b, Decoder());
  if (body == nullptr) return;
  RaiseLineCounter(lineCounter, *list);
  // The count of parts is not asked for here.
  (void)list->AddFromCommand(status, *body, values.values, values.flagValues, mode);
}

// Finds the text set in two steps inside the container: the position from the table gives the
// stored name, and the stored name gives the set. The display text is made while the block is
// still open.
std::unique_ptr<zinDisplayText> ztfIndexReader::FindNamedText(zbsStatus* status, const char* name,
                                                              ztfFormSetBase* formSet, const ztfTextValues& values) {
  if (*status != 0) return nullptr;
  if (name == nullptr || *name == '\0') {
    *status = zbs::kBadArgument;
    return nullptr;
  }
  std::uint8_t kind = 0;
  std::uint16_t container = 0, position = 0, unused = 0;
  if (m_names.Lookup(name, &kind, &container, &position, &unused) != 1 || kind != kTextSetName) {
    *status = ztf::kNothingFound;
    return nullptr;
  }
  if (m_definition == nullptr) {
    *status = zbs::kNullItem;
    return nullptr;
  }
  std::unique_ptr<zinDisplayText> text;
  zfdNamedTextSetBlock block(m_definition, container);
  zbsStatus st = block.Open();
  if (st == 0) {
    zbsString stored;
    st = block.GetName(position, stored);
    std::unique_ptr<zfdTextPairSet> set = st == 0 ? block.FindSet(stored) : nullptr;
    if (st == 0 && set == nullptr) st = ztf::kNothingFound;
    if (st == 0) text = MakeText(&st, *set, formSet, values);
    // The block is closed after a failed search too. The first error is kept; an error from
    // closing counts only when all went well before it.
    const zbsStatus closed = block.Close();
    if (st == 0) st = closed;
  }
  *status = st;
  // A text that was made is still thrown away when closing the block failed, so a non-null result
  // goes with status 0.
  return st == 0 ? std::move(text) : nullptr;
}

namespace {

// The rich text that a keyed (kind 0) or grouped (kind 1) text index of the
// container lists for the form and field; null (status unchanged) when none.
std::unique_ptr<zfdTermKind9Body> KeyedText(zbsStatus* status, zfdFormDefBase* definition, std::uint16_t kind,
                                            std::uint16_t container, const zbsId8& formKey, const zbsId8* fieldKey,
                                            zfdTextUnpacker* decoder) {
  std::unique_ptr<zfdTermKind9Body> body;
  zbsStatus st = 0;
  if (kind == 0) {
    zfdKeyedTextIndexBlock block(definition, container);
    st = WithContainerBlock(block, [&](zfdKeyedTextIndexBlock& b) {
      zbsStatus got = 0;
      body = b.GetText(&got, decoder, formKey, fieldKey, nullptr);
      return got;
    });
  } else if (fieldKey != nullptr) {
    zfdGroupedTextIndexBlock block(definition, container);
    st = WithContainerBlock(block, [&](zfdGroupedTextIndexBlock& b) {
      zbsStatus got = 0;
      body = b.GetText(&got, decoder, formKey, *fieldKey);
      return got;
    });
  }
  *status = st;
  // The text may have been read before a later step failed, so it is dropped to keep the result
  // null on errors.
  if (st != 0) body.reset();
  return body;
}

}  // namespace

// Adds the text listed for a definition and field to the list. The dependency table gives the
// container and KeyedText reads the text from it; only kinds 0 and 1 hold rich texts, so others
// are refused. A null name is looked up as the empty name.
void ztfIndexReader::LookupForDefinition(zbsStatus* status, std::uint16_t kind, const char* name,
                                         const zbsId8& definitionName, const zbsId8* fieldKey, ztfObjectList* list,
                                         std::uint16_t* lineCounter, std::uint16_t mode,
                                         const ztfTextValues& values) {
  if (*status != 0) return;
  if (kind != 0 && kind != 1) {
    *status = ztf::kIndexKindUnknown;
    return;
  }
  if (list == nullptr) {
    *status = zbs::kNullItem;
    return;
  }
  std::uint16_t container = kNoIndexEntry;
  if (m_dependencies.Lookup(kind, KeyOf(definitionName), name != nullptr ? name : "", &container) != 1) {
    *status = ztf::kNothingFound;
    return;
  }
  if (m_definition == nullptr) {
    *status = zbs::kNullItem;
    return;
  }
  std::unique_ptr<zfdTermKind9Body> body =
      KeyedText(status, m_definition, kind, container, definitionName, FieldOrNone(fieldKey), Decoder());
  if (*status != 0) return;
  // No text with status 0 means that the container was read but lists nothing for this form and
  // field.
  if (body == nullptr) {
    *status = ztf::kNothingFound;
    return;
  }
  // Comes after the last check for a missing text, so a search without a result does not move the
  // counter.
  RaiseLineCounter(lineCounter, *list);
  // The count of parts is not asked for here.
  (void)list->AddFromCommand(status, *body, values.values, values.flagValues, mode);
}

// Runs LookupForDefinition with the form's own name key on a temporary list and moves the result
// over at the end. On a failed lookup the caller's list and counter stay untouched.
void ztfIndexReader::LookupForForm(zbsStatus* status, std::uint16_t kind, const char* name, ztfForm* form,
                                   const zbsId8* fieldKey, ztfObjectList* list, std::uint16_t* lineCounter,
                                   std::uint16_t mode, const ztfTextValues& values) {
  if (*status != 0) return;
  if (form == nullptr) {
    *status = zbs::kNullItem;
    return;
  }
  // The text is read into a list of its own first, so that the caller's list
  // is bound to the form only when there is a text for it.
  ztfObjectList found;
  // The temporary list gets the same form set and form as the caller's list, so the text is added
  // in the form's context.
  found.SetFormSet(form->GetFormSet());
  found.SetForm(form);
  // No counter is passed: the temporary list starts empty, and the caller's list is counted below
  // instead.
  LookupForDefinition(status, kind, name, form->GetNameKey(), fieldKey, &found, nullptr, mode, values);
  // The missing list is noticed only after the search, so when nothing is found the caller gets
  // that status and not the one for a null list.
  if (*status != 0 || list == nullptr) {
    if (*status == 0) *status = zbs::kNullItem;
    return;
  }
  RaiseLineCounter(lineCounter, *list);
  list->SetFormSet(form->GetFormSet());
  list->SetForm(form);
  list->AppendList(status, found, 0);
}

// Returns the first matching text set of kind 3 as a display text. Null with status 0 means there
// is none, so callers must test the pointer as well as the status.
std::unique_ptr<zinDisplayText> ztfIndexReader::MakeKind3Text(zbsStatus* status, const zbsId8& formKey,
                                                              const zbsId8* fieldKey, ztfFormSetBase* formSet,
                                                              const ztfTextValues& values) {
  if (*status != 0) return nullptr;
  std::uint16_t container = kNoIndexEntry;
  // Kind 3 entries are looked up under the empty name; form and field alone choose the text.
  if (m_dependencies.Lookup(3, KeyOf(formKey), std::string(), &container) != 1 || m_definition == nullptr)
    return nullptr;
  std::unique_ptr<zinDisplayText> text;
  zfdKeyedTextSetBlock block(m_definition, container);
  zbsStatus st = WithContainerBlock(block, [&](zfdKeyedTextSetBlock& b) {
    zbsStatus got = 0;
    std::unique_ptr<zfdTextPairSet> set = b.FindSet(&got, formKey, FieldOrNone(fieldKey));
    if (got == 0 && set != nullptr) text = MakeText(&got, *set, formSet, values);
    return got;
  });
  // Having no set is a normal answer here, not an error.
  if (st == ztf::kNothingFound) st = 0;
  *status = st;
  return st == 0 ? std::move(text) : nullptr;
}

// Like MakeKind3Text, but joins all sets found for the form and field into one display text, in
// the order in which FindSets gives them.
std::unique_ptr<zinDisplayText> ztfIndexReader::MakeKind3List(zbsStatus* status, const zbsId8& formKey,
                                                              const zbsId8* fieldKey, ztfFormSetBase* formSet,
                                                              const ztfTextValues& values) {
  if (*status != 0) return nullptr;
  std::uint16_t container = kNoIndexEntry;
  if (m_dependencies.Lookup(3, KeyOf(formKey), std::string(), &container) != 1 || m_definition == nullptr)
    return nullptr;
  std::unique_ptr<zinDisplayText> result;
  zfdKeyedTextSetBlock block(m_definition, container);
  zbsStatus st = WithContainerBlock(block, [&](zfdKeyedTextSetBlock& b) {
    zbsStatus got = 0;
    std::vector<std::unique_ptr<zfdTextPairSet>> sets;
    std::vector<std::vector<zbsId8>> keyLists;
    std::uint32_t pairs = 0;
    b.FindSets(&got, formKey, FieldOrNone(fieldKey), false, sets, keyLists, &pairs);
    for (const auto& set : sets) {
      if (got != 0) break;
      std::unique_ptr<zinDisplayText> text = MakeText(&got, *set, formSet, values);
      if (got != 0) break;
      // With three sets, the first text becomes the result and the second and third are merged
      // into it.
      if (result == nullptr)
        result = std::move(text);
      else
        got = result->Merge(*text, "", false);
    }
    return got;
  });
  if (st == ztf::kNothingFound) st = 0;
  *status = st;
  // If one set fails, the texts merged so far are dropped too: the caller gets the whole or
  // nothing.
  return st == 0 ? std::move(result) : nullptr;
}

std::unique_ptr<zinDisplayText> ztfIndexReader::MakeFieldText(zbsStatus* status, const zbsId8& formKey,
                                                              const zbsId8* fieldKey, ztfFormSetBase* formSet,
                                                              std::uint16_t* pieces, std::uint16_t all,
                                                              const ztfTextValues& values) {
  // Cleared first, so the count is also right when no text is found or an error comes back.
  if (pieces != nullptr) *pieces = 0;
  // A non-zero value of all asks for the merged text of all sets, zero for a single one.
  std::unique_ptr<zinDisplayText> text = all != 0 ? MakeKind3List(status, formKey, fieldKey, formSet, values)
                                                  : MakeKind3Text(status, formKey, fieldKey, formSet, values);
  if (pieces != nullptr && text != nullptr) *pieces = text->GetPieceCount();
  return text;
}
