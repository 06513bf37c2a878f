/*
 * Keeps the forms of one form set in memory and moves them to and from the stored records of a
 * return: the set's own record, the linked one and the shared one. The abstract class does the
 * reading and writing through a seek table of form positions and holds back, as raw records, forms
 * that fail to read. The base class keeps two lists of the same forms, one in display order and
 * one by serial, and every insertion, removal or change of serial has to keep both sorted. The
 * last class creates forms, adds the object section after the own record, handles the marker field
 * and renumbers copies after a removal. The own record must be read before the linked and shared
 * ones, because their counters are compared with those it brought.
 */
#include "returnmodel/model/ztfFormSet.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "formlib/zfdFormDef.h"
#include "formlib/zfdFormLibrary.h"
#include "formlib/zfdKeyedTextBlock.h"
#include "foundation/alloc.h"
#include "foundation/zbsStream.h"
#include "foundation/zbsStreamReader.h"
#include "returnmodel/io/loadcontext.h"
#include "returnmodel/io/objectsection.h"
#include "returnmodel/base/status.h"
#include "returnmodel/model/storedrecord.h"
#include "returnmodel/io/zccPersistentBase.h"
#include "returnmodel/io/ztfCopyPath.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormReference.h"
#include "returnmodel/io/ztfReturnFileHeader.h"
#include "returnmodel/io/ztfSeekTable.h"
#include "returnmodel/model/ztfTaxReturn.h"

namespace {

// WriteBinary asks this twice, once to size the seek table and once to write the forms, so the
// answer must not change between the two passes.
bool IsWrittenForm(ztfFormSetMember* form, std::uint16_t type) {
  const std::uint16_t kind = form->GetKind();
  return form->GetSharingClass() == type && kind != zfdFormDef::kChild &&
         kind != zfdFormDef::kSupportingDetails;
}

// Shared by all form sets of the program. While it is null, CreateForm makes a plain ztfForm.
ztfFormMaker s_formMaker = nullptr;

}  // namespace

// ---------------------------------------------------------------------------
// ztfAbstractFormSet

int ztfAbstractFormSet::Compare(const zbsObject* other) const {
  // The cast is unchecked, so the other object must be a form set too, and both need a name
  // because strcmp takes no null. The result is brought down to -1, 0 or 1.
  const int c = std::strcmp(GetName(), static_cast<const ztfAbstractFormSet*>(other)->GetName());
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// A type that is neither linked nor shared gets the counter of the own record.
std::uint32_t ztfAbstractFormSet::GetCounter(std::uint16_t type) const {
  if (type == ztfRecordType::kLinked) return m_linkedCounter;
  if (type == ztfRecordType::kShared) return m_sharedCounter;
  return m_changeCounter;
}

// The own counter has no changed mark beside it, since IsPartChanged answers 1 for that part
// whatever happened.
void ztfAbstractFormSet::BumpCounter(std::uint16_t type) {
  if (type == ztfRecordType::kLinked) {
    ++m_linkedCounter;
    m_linkedChanged = 1;
  } else if (type == ztfRecordType::kShared) {
    ++m_sharedCounter;
    m_sharedChanged = 1;
  } else {
    ++m_changeCounter;
  }
}

// The marks come from BumpCounter and from the counter comparison in ReadBinary. The own part
// counts as changed at all times.
std::uint16_t ztfAbstractFormSet::IsPartChanged(std::uint16_t type) const {
  if (type == ztfRecordType::kLinked) return m_linkedChanged;
  if (type == ztfRecordType::kShared) return m_sharedChanged;
  return 1;
}

// Setting the value that is already there does not mark the form set modified.
void ztfAbstractFormSet::SetCollapsibleWorksheets(std::uint16_t flag) {
  if (flag != m_collapsible) MarkModified();
  m_collapsible = flag;
}

// The first failure, unless a later one refuses the form set where the first
// let it load (a value left out, then a child form that cannot be read):
// the load answers for the worst of what it met, whatever the order of the
// forms, as the same damage alone would.
void ztfAbstractFormSet::RecordFirstFailure(zbsStatus status, const zbsId8& nameKey) {
  // Once the kept status is one that refuses the form set, no later call replaces it. While it is
  // one that lets the set load, only a refusing status takes its place, and the key changes
  // together with the status.
  if (m_failureStatus != 0 && !(ztf::IsFormSetLoaded(m_failureStatus) && !ztf::IsFormSetLoaded(status))) return;
  m_failureStatus = status;
  m_failureKey = nameKey;
}

// Either pointer may be null. The readers pass null for the key when they only compare the status
// before and after a step.
void ztfAbstractFormSet::GetFirstFailure(zbsStatus* status, zbsId8* nameKey) const {
  if (status != nullptr) *status = m_failureStatus;
  if (nameKey != nullptr) *nameKey = m_failureKey;
}

// Needs a version of three parts: the first must be 6 or more and the third must begin with a
// number other than 0, while the middle one is not looked at. "6.0.1" gives 1, "6.1.0" gives 0,
// and "7.2" gives 0 for want of a second dot.
std::uint16_t ztfAbstractFormSet::IsVersionAtLeast6() const {
  const std::size_t first = m_version.find('.');
  if (first == std::string::npos) return 0;
  const std::size_t second = m_version.find('.', first + 1);
  if (second == std::string::npos) return 0;
  if (std::atol(m_version.substr(0, first).c_str()) < 6) return 0;
  return std::atol(m_version.c_str() + second + 1) != 0 ? 1 : 0;
}

// The first mark is 1 when the sum is that of the loaded library, a is not 0, b equals c and the
// version passes. The second is 0 only if the first is 1 and b is 1. With a good sum and version,
// a=1 b=1 c=1 gives 1 and 0, a=1 b=2 c=2 gives 1 and 1, and a=0 gives 0 and 1.
void ztfAbstractFormSet::SetCompatibility(const std::uint32_t* sum, std::uint16_t a,
                                          std::uint16_t b, std::uint16_t c) {
  const ztfTaxReturnBase* ret = GetReturn();
  const zfdFormLibrary* library = ret != nullptr ? ret->GetFormLibrary() : nullptr;
  // A missing sum, a missing library and a sum that differs all end as null here, so the test
  // below has one case to handle.
  const std::uint32_t* passed =
      sum != nullptr && library != nullptr && *sum == library->GetFormFileSum() ? sum : nullptr;
  m_compatibility = passed != nullptr && a != 0 && b == c && IsVersionAtLeast6() ? 1 : 0;
  m_secondCompatibility = m_compatibility == 1 && b == 1 ? 0 : 1;
}

const std::vector<ztfAbstractFormSet::StoredRecord>& ztfAbstractFormSet::GetKeptRecords(std::uint16_t type) const {
  return m_kept[type < 3 ? type : 0];
}

// Byte order and data version are held once per type, not per record: the order mark stays set
// once given and the last version wins. That fits because ReadBinary empties the list first and
// then fills it from a single record. Types of 3 and above are ignored.
void ztfAbstractFormSet::KeepRecord(std::uint16_t type, StoredRecord record, bool otherOrder,
                                    std::uint8_t dataVersion) {
  if (type >= 3) return;
  m_kept[type].push_back(std::move(record));
  if (otherOrder) m_keptOtherOrder[type] = true;
  m_keptVersion[type] = dataVersion;
}

// The marks go back together with the list, so that an empty list does not send WriteBinary into
// the conversion.
void ztfAbstractFormSet::DropKeptRecords(std::uint16_t type) {
  if (type >= 3) return;
  m_kept[type].clear();
  m_keptOtherOrder[type] = false;
  m_keptVersion[type] = kReturnDataVersion;
}

// Writes the record head, a seek table whose positions are not known yet, the forms, the kept
// records and the end position, then goes back to fill in the table. The first status other than 0
// stops further output.
zbsStatus ztfAbstractFormSet::WriteBinary(zbsStream* stream, std::uint16_t /*writtenBy*/,
                                          std::uint32_t formFileSum, std::uint16_t clearModified,
                                          std::uint16_t /*writtenByFlag*/, std::uint16_t type) {
  ztfFormSetRecordHead head;
  // The shared record carries a common name instead of this set's, which is why ReadBinary renames
  // the set from the own record alone.
  head.name = type == ztfRecordType::kShared ? kSharedForAllName : GetName();
  head.collapsible = static_cast<std::uint8_t>(m_collapsible);
  // The own record stores all three counters, so that a later load can tell whether the shared and
  // linked records still belong to it. The other two store just their own counter, in the first
  // place.
  if (type == ztfRecordType::kOwn) {
    head.counters[0] = m_changeCounter;
    head.counters[1] = m_sharedCounter;
    head.counters[2] = m_linkedCounter;
  } else {
    head.counters[0] = GetCounter(type);
  }
  head.flags = GetKindFlags();
  head.formFileSum = formFileSum;
  zbsStatus st = WriteFormSetRecordHead(stream, head);
  if (st != 0) return st;

  // The seek table takes its size when it is made, so the forms are counted before any is written.
  std::uint16_t written = 0;
  for (std::uint16_t i = 0; i < GetFormCount(); ++i) {
    if (IsWrittenForm(GetFormAt(i), type)) ++written;
  }
  // Kept records go into a record of this program's byte order and data
  // version. A file must not mix the two byte orders: records of the other
  // order are turned into this one first, all of them or none, so that a
  // record that cannot be turned fails the save and stays kept as it was.
  // Records of this order but an older data version are turned as well; one
  // that cannot be turned goes back as it was stored.
  if (type < 3 && (m_keptOtherOrder[type] || m_keptVersion[type] != kReturnDataVersion)) {
    const bool reversed = m_keptOtherOrder[type];
    std::vector<StoredRecord> converted;
    bool all = true;
    for (const StoredRecord& record : m_kept[type]) {
      StoredRecord turned;
      // The turned records gather in a separate list, so a return from inside this loop leaves
      // m_kept and its marks untouched.
      st = ztfConvertStoredRecord(record, reversed, m_keptVersion[type], type, &turned);
      // One refusal in this byte order leaves the whole list unconverted, because the list has a
      // single version mark. If the second of three records refuses, the first one already turned
      // is thrown away and all three are written as stored.
      if (st == ztf::kOtherOrderKept && !reversed) {
        all = false;
        break;
      }
      if (st != 0) return st;
      if ((st = zbs::Try([&] { converted.push_back(std::move(turned)); })) != 0) return st;
    }
    // After a refusal st still holds kOtherOrderKept, which would otherwise fail the save.
    st = 0;
    if (all) {
      m_kept[type] = std::move(converted);
      m_keptOtherOrder[type] = false;
      m_keptVersion[type] = kReturnDataVersion;
    }
  }
  const std::vector<StoredRecord>& kept = GetKeptRecords(type);
  // The extra entry marks the end of the section: 3 forms and 2 kept records need 6 entries. The
  // sum is tested before it is narrowed to 16 bits.
  if (written + kept.size() + 1 > 0xFFFF) return zbs::kCapacity;
  // The table is written now to take up its place ahead of the forms. Its positions are filled in
  // by the Rewrite at the end.
  ztfSeekTable table(&st, ztfSection::kForms, static_cast<std::uint16_t>(written + kept.size() + 1));
  if (st != 0 || (st = table.Write(stream)) != 0) return st;
  for (std::uint16_t i = 0; i < GetFormCount() && st == 0; ++i) {
    ztfFormSetMember* form = GetFormAt(i);
    if (!IsWrittenForm(form, type)) continue;
    // The position has to be taken before the form writes its first byte, as ReadBinary seeks to
    // it.
    table.RecordCurrent(&st, stream);
    if (st == 0) st = form->WriteForm(stream);
  }
  // Records that could not be read go back as they came.
  for (const StoredRecord& record : kept) {
    if (st != 0) break;
    table.RecordCurrent(&st, stream);
    if (st == 0 && !record.empty()) {
      stream->PutBlock(record.data(), static_cast<std::uint32_t>(record.size()));
      st = stream->GetStatus();
    }
  }
  // ReadBinary takes the end of a form from the entry after it, so the last form needs this
  // closing position.
  table.RecordCurrent(&st, stream);
  if (st == 0) st = table.Rewrite(stream);
  // A failed save leaves the set modified, and so does a save whose caller did not ask for the
  // mark to be cleared.
  if (st == 0 && clearModified != 0) m_modified = 0;
  m_libraryChanged = 0;
  return st;
}

namespace {

// Statuses of a form that end the reading of a forms section: the stream
// cannot be trusted beyond them.
bool StopsFormsSection(zbsStatus st) {
  return st == zbs::kNoPackBuffers || st == zbs::kUnpackFailed || st == zbs::kBadBlockTag ||
         st == zbs::kBadBlockCrc || st == ztf::kBadDataVersion;
}

}  // namespace

// A damaged form does not end the reading: its status is remembered, its bytes are kept and the
// next form is read. Errors of the head, the table or the stream return at once. The result is 0
// or the failure that weighs most, and failedForm receives the key of the first form of the
// section that failed.
zbsStatus ztfAbstractFormSet::ReadBinary(zbsStreamReader* reader, std::uint16_t type,
                                         zbsId8* failedForm) {
  ztfFormSetRecordHead head;
  zbsStatus st = ReadFormSetRecordHead(reader, &head);
  if (st != 0) return st;
  // The form set's own record names it.
  const char* current = GetName();
  // A set made without a name gets it here, and Rename also finds the definition and adds the set
  // to the return. A name the library does not know ends the load.
  if (type == ztfRecordType::kOwn && (current == nullptr || head.name != current) &&
      (st = Rename(head.name.c_str())) != 0) {
    return st;
  }
  if (type == ztfRecordType::kOwn) {
    m_changeCounter = head.counters[0];
    // Records with another tag give no shared and linked counters, so those two keep the values
    // they had.
    if (head.tag == ztfRecordTag::kCurrent) {
      m_sharedCounter = head.counters[1];
      m_linkedCounter = head.counters[2];
    }
    m_collapsible = head.collapsible;
    SetKindFlags(head.flags);
  } else if (type == ztfRecordType::kLinked) {
    // A counter equal to the one from the own record means that this part belongs to the same
    // state. If the own record brought 4, a linked record with 4 counts as unchanged, while one
    // with 5 sets the counter to 5 and marks the part changed. Zero does not count as a match.
    if (head.counters[0] == m_linkedCounter && head.counters[0] != 0) {
      m_linkedChanged = 0;
    } else {
      m_linkedCounter = head.counters[0];
      m_linkedChanged = 1;
    }
  } else if (type == ztfRecordType::kShared) {
    // The same comparison for the shared part, again with 0 as no match.
    if (head.counters[0] == m_sharedCounter && head.counters[0] != 0) {
      m_sharedChanged = 0;
    } else {
      m_sharedCounter = head.counters[0];
      m_sharedChanged = 1;
    }
  }
  // The readers of the forms see the data version of this record.
  if (IsLoadContextSet()) SetLoadRecordDataVersion(head.dataVersion);
  const ztfTaxReturnBase* ret = GetReturn();
  const zfdFormLibrary* library = ret != nullptr ? ret->GetFormLibrary() : nullptr;
  // A record that stores no sum is treated like one written with a different library.
  if (library != nullptr && (!head.hasFormFileSum || head.formFileSum != library->GetFormFileSum())) {
    m_libraryChanged = 1;
  }
  // This has to follow the counter comparisons above: a change of library marks both parts changed
  // even where their counters matched. The global function and the member of this set are separate
  // signs, and either is enough.
  if (::IsLibraryChanged() != 0 || m_libraryChanged != 0) {
    ++m_changeCounter;
    m_sharedChanged = 1;
    m_linkedChanged = 1;
  }

  // The forms section: one entry per form, then the end of the section.
  // Forms that cannot be read are recorded and kept as stored; the others
  // load.
  zbsStream* stream = reader->GetStream();
  // Records kept by an earlier reading of the same type must go, or the next save would write them
  // along with the new ones.
  DropKeptRecords(type);
  // Holds the reading state for the rest of the method. Its destructor runs on each of the many
  // returns below, so m_readingType goes back to 0 and EndReadingForms is called even when the
  // load fails.
  struct ReadingType {
    ztfAbstractFormSet* set;
    std::uint16_t& word;
    ReadingType(ztfAbstractFormSet* s, std::uint16_t& w, std::uint16_t type) : set(s), word(w) {
      word = type;
      set->BeginReadingForms();
    }
    ~ReadingType() {
      word = 0;
      set->EndReadingForms();
    }
    // A copy would end the reading a second time when it went out of scope.
    ReadingType(const ReadingType&) = delete;
    ReadingType& operator=(const ReadingType&) = delete;
  } reading(this, m_readingType, type);
  ztfSeekTable table(ztfSection::kForms);
  st = table.Read(reader);
  // A table that ends with the file is accepted, and the entries it did deliver decide how many
  // forms are read.
  if (st != 0 && st != zbs::kEndOfFile) return st;
  // The last entry is the end of the section and no form: 5 entries mean 4 forms. An empty table
  // means none and must not be counted down below 0.
  const std::uint16_t forms = table.GetUsed() > 0 ? static_cast<std::uint16_t>(table.GetUsed() - 1) : 0;
  m_readingCount = forms;
  // Here the answer of the listeners counts: a status other than 0 ends the load before a form is
  // made.
  if (type == ztfRecordType::kOwn && (st = PostFormCountEvent(forms)) != 0) return st;
  const bool reversed = reader->GetOrder() == 1;
  zbsStatus firstFailure = 0;
  // The set may already hold a failure from an earlier record. The value is compared after the
  // loop to see whether this reading added one.
  zbsStatus failedBefore = 0;
  GetFirstFailure(&failedBefore, nullptr);
  for (std::uint16_t n = 0; n < forms; ++n) {
    const std::int32_t start = table.GetAt(n);
    const std::int32_t end = table.GetAt(static_cast<std::uint16_t>(n + 1));
    // Positions have to rise from entry to entry. With 100, 180, 180 the first form has 80 bytes
    // and the second has none, which is taken as damage to the table.
    if (start < 0 || end <= start) return zbs::kCorrupt;
    // Each form starts from its own table position, so a form that failed halfway does not shift
    // the ones after it.
    if ((st = table.SeekTo(stream, n)) != 0) return st;
    st = 0;
    ztfFormSetMember* form = CreateForm(&st);
    if (form == nullptr) return st != 0 ? st : zbs::kNoMemory;
    st = form->ReadForm(reader);
    // A record read to its end leaves the reader at the next entry; one that
    // ends elsewhere is damaged.
    if (st == 0 || st == zbs::kEndOfFile || st == zfd::kFieldNotFound || st == ztf::kBadObjectTag) {
      // These statuses are believed only when the reader stands exactly at the end of the entry.
      // End of file at that point means the form was read completely and becomes 0.
      const std::int32_t at = stream->Tell();
      if (at != end) {
        st = zbs::kCorrupt;
      } else if (st == zbs::kEndOfFile) {
        st = 0;
      }
    }
    // A form with a field not found or a bad object tag stays in the set, provided it ended in the
    // right place. Neither status is recorded here.
    if (st == 0 || st == zfd::kFieldNotFound || st == ztf::kBadObjectTag) {
      RaiseSerial(ztfBaseSerial(form->GetSerial()));
      continue;
    }
    // The key is copied out first, because the form must not be used after Remove.
    const zbsId8 key = form->GetNameKey();
    RecordFirstFailure(st, key);
    if (failedForm != nullptr && firstFailure == 0) *failedForm = key;
    if (firstFailure == 0) firstFailure = st;
    form->Remove();
    // The failure is already recorded and the form removed, but its bytes are not kept, since the
    // stream cannot be read on from here.
    if (StopsFormsSection(st)) return st;
    // The stored record stays as it was, to be written back on saving.
    StoredRecord record;
    const zbsStatus kept = ztfReadStoredRecord(stream, start, end, &record);
    // Without its stored bytes the form would be missing from the next save, so a failed copy ends
    // the load.
    if (kept != 0) return kept;
    // The serial of a form that was not loaded is taken from its raw bytes, which needs their byte
    // order, and is reported just as for a loaded form.
    RaiseSerial(ztfBaseSerial(ztfStoredSerial(record, reversed)));
    KeepRecord(type, std::move(record), reversed, static_cast<std::uint8_t>(GetLoadDataVersion()));
  }
  // Leaves the stream behind the forms even if the last one failed, because the object section of
  // the own record is read from there.
  if (table.GetUsed() > 0 && (st = table.SeekToEnd(stream)) != 0) return st;
  // A child form that failed inside a form that loaded is reported too; one
  // that refuses the form set outweighs a form of the section left out (its
  // record would be written back on saving and refuse the saved file).
  zbsStatus recorded = 0;
  GetFirstFailure(&recorded, nullptr);
  // True when this reading may have recorded something new. A child failure then becomes the
  // result if the section itself had none, or if the child's status refuses the set and the
  // section's does not.
  if (failedBefore == 0 || recorded != failedBefore) {
    if (firstFailure == 0 || (ztf::IsFormSetLoaded(firstFailure) && !ztf::IsFormSetLoaded(recorded)))
      firstFailure = recorded;
  }
  // Copies are stored without gaps (a copy that could not be read is kept
  // as stored, and says so): blank copies made for a gap mean the stored
  // copy numbers were damaged, and the load does not answer success.
  if (firstFailure == 0 && CountHeldForms() != 0) {
    // No single form is at fault, so the failure is recorded with a default key.
    firstFailure = ztf::kCopiesMadeBlank;
    RecordFirstFailure(firstFailure, zbsId8());
  }
  // After a complete own record the form set is as stored.
  if (type == ztfRecordType::kOwn && firstFailure == 0) m_modified = 0;
  return firstFailure;
}

// ---------------------------------------------------------------------------
// ztfFormSetBase

ztfFormSetBase::ztfFormSetBase(zbsStatus* status, ztfTaxReturnBase* ret, const char* name)
    : m_return(ret) {
  // Each step runs only while the status is 0. The created event depends on the hub alone, so it
  // is also posted for a set whose name or definition failed.
  Init(status);
  if (*status == 0) {
    *status = m_name.SetText(name);
    if (*status == 0 && Lookup(name) != 0) *status = ztf::kNoFormSetDefinition;
  }
  if (*status == 0) {
    RecomputeKindFlags();
    // A set whose definition refers to the master set is not added to the return here.
    if (!m_definition->RefersToMasterSet()) *status = m_return->AddFormSet(this);
  }
  if (m_hub) {
    ztfFormSetCreatedEvent event(nullptr, this);
    (void)PostEvent(&event);  // a notice: listeners' answers do not undo what happened
  }
}

// Takes the definition as given, without a library lookup, and copies the name from it. Unlike the
// constructor by name, it adds the set to the return without asking about the master set.
ztfFormSetBase::ztfFormSetBase(zbsStatus* status, ztfTaxReturnBase* ret, zfdFormDefSet* definition)
    : m_return(ret) {
  Init(status);
  if (*status == 0 && definition == nullptr) *status = zbs::kBadArgument;
  if (*status == 0) {
    m_definition = definition;
    *status = m_name.SetText(definition->GetName());
  }
  if (*status == 0) {
    RecomputeKindFlags();
    *status = m_return->AddFormSet(this);
  }
  if (m_hub) {
    ztfFormSetCreatedEvent event(nullptr, this);
    (void)PostEvent(&event);  // a notice: listeners' answers do not undo what happened
  }
}

// Leaves the set without name and definition and outside the return. Rename supplies all three,
// for instance when ReadBinary meets the own record.
ztfFormSetBase::ztfFormSetBase(zbsStatus* status, ztfTaxReturnBase* ret) : m_return(ret) {
  Init(status);
  if (m_hub) {
    ztfFormSetCreatedEvent event(nullptr, this);
    (void)PostEvent(&event);  // a notice: listeners' answers do not undo what happened
  }
}

// With a status already set nothing is made, m_hub stays null and the constructors post no event.
// A hub therefore also proves that m_return was given, which the destructor relies on.
void ztfFormSetBase::Init(zbsStatus* status) {
  if (*status != 0) return;
  if (m_return == nullptr) {
    *status = zbs::kBadArgument;
    return;
  }
  m_hub = zbs::New<ztfEventHub>(status, status, m_return->GetEventHub(), ztfHubLevel::kFormSet);
}

ztfFormSetBase::~ztfFormSetBase() {
  // Posted while the forms are still in place and before m_destroying is set, so that listeners
  // can look at the set. Nothing is posted when the whole return is going.
  if (m_hub && !m_return->IsBeingDestroyed()) {
    ztfFormSetDestroyedEvent event(nullptr, this);
    (void)PostEvent(&event);  // a notice: listeners' answers do not undo what happened
  }
  // Must be set before the forms leave: RemoveForm then skips CloseCopyGap, which would renumber
  // copies that are about to go as well.
  m_destroying = 1;
  // Each form leaves both lists through RemoveForm before it is deleted.
  while (!m_forms.empty()) {
    ztfFormSetMember* form = m_forms.back();
    form->Remove();
    // The pointer is only compared here, not followed, as the form may be gone. Taking it out by
    // hand if it is still last makes sure that the loop ends.
    if (!m_forms.empty() && m_forms.back() == form) m_forms.pop_back();
  }
  m_bySerial.clear();
  zccDeleteAttachedObjects(&m_objects);
  if (m_return != nullptr) m_return->RemoveFormSet(this);
  m_hub.reset();
}

// Replaces m_definition in any case: after an unknown name it is null, not the former definition.
zbsStatus ztfFormSetBase::Lookup(const char* name) {
  const ztfTaxReturnBase* ret = m_return;
  const zfdFormLibrary* library = ret->GetFormLibrary();
  m_definition = library != nullptr ? library->FindForm(name) : nullptr;
  return m_definition != nullptr ? 0 : ztf::kNoFormSetDefinition;
}

ztfReturnNode* ztfFormSetBase::GetReturnNode() { return m_return; }

// The return holds a mark of its own, so both have to be set.
void ztfFormSetBase::SetModified() {
  ztfAbstractFormSet::MarkModified();
  m_return->SetModified();
}

// The name is changed before it is looked up. An unknown one therefore stays in place, with no
// definition, the old kind flags and kRenameUnknown as the answer.
zbsStatus ztfFormSetBase::Rename(const char* name) {
  if (zbsStatus st = m_name.SetText(name)) return st;
  m_active = nullptr;
  if (Lookup(name) != 0) return ztf::kRenameUnknown;
  RecomputeKindFlags();
  return m_return->AddFormSet(this);
}

namespace {
// The lookups by name run over every form of the set: the eight bytes of
// two keys are compared at once (equal exactly when zbsId8 says so).
bool SameKey(const zbsId8& a, const zbsId8& b) { return std::memcmp(a.GetBytes(), b.GetBytes(), zbsId8::kSize) == 0; }
}  // namespace

// Serial 0 stands for any serial, and the first form in display order with that name is returned.
ztfFormSetMember* ztfFormSetBase::FindFormMatching(const zbsId8& nameKey, std::uint32_t serial) const {
  for (ztfFormSetMember* form : m_forms) {
    if (SameKey(form->GetNameKey(), nameKey) && (serial == 0 || form->GetSerial() == serial)) return form;
  }
  return nullptr;
}

ztfFormSetMember* ztfFormSetBase::GetFormAt(std::uint16_t index) const {
  return index < m_forms.size() ? m_forms[index] : nullptr;
}

// The cast holds only as long as the objects put into m_objects derive from zccPersistentBase.
zccPersistentBase* ztfFormSetBase::FindPersistentObject(std::uint16_t classId) const {
  for (std::uint16_t i = 0; i < m_objects.GetCount(); ++i) {
    zbsObject* object = m_objects.GetAt(i);
    if (object->GetTypeId() == classId) return static_cast<zccPersistentBase*>(object);
  }
  return nullptr;
}

ztfFormSetMember* ztfFormSetBase::FindForm(const zbsId8& nameKey, std::uint16_t copy) const {
  for (ztfFormSetMember* form : m_forms) {
    if (SameKey(form->GetNameKey(), nameKey) && form->GetCopyNumber() == copy) return form;
  }
  return nullptr;
}

ztfFormSetMember* ztfFormSetBase::FindFormOfDefinition(const zfdFormDefBase* definition,
                                                       std::uint16_t copy) const {
  if (definition == nullptr) return nullptr;
  return FindForm(zbsId8(definition->GetName()), copy);
}

// With several copies this gives the one that CompareOrder puts first.
ztfFormSetMember* ztfFormSetBase::FindFormByName(const zbsId8& nameKey) const {
  for (ztfFormSetMember* form : m_forms) {
    if (SameKey(form->GetNameKey(), nameKey)) return form;
  }
  return nullptr;
}

// Copies 1 and 3 give 3, because gaps are not counted. If the forms found all have copy number 0,
// their count is returned instead, so two such forms give 2. No form gives 0.
std::uint16_t ztfFormSetBase::GetHighestCopyNumber(const zbsId8& nameKey) const {
  std::uint16_t count = 0;
  std::uint16_t highest = 0;
  for (ztfFormSetMember* form : m_forms) {
    if (!SameKey(form->GetNameKey(), nameKey)) continue;
    ++count;
    highest = std::max(highest, form->GetCopyNumber());
  }
  return count > 0 && highest == 0 ? count : highest;
}

// The binary search relies on m_bySerial being sorted. A serial must not change while its form
// stands in that list, which is why EndReadingForms takes the form out first.
ztfFormSetMember* ztfFormSetBase::FindIndexedNode(std::uint32_t serial) const {
  const auto it = std::lower_bound(m_bySerial.begin(), m_bySerial.end(), serial,
                                   [](ztfFormSetMember* f, std::uint32_t s) { return f->GetSerial() < s; });
  return it != m_bySerial.end() && (*it)->GetSerial() == serial ? *it : nullptr;
}

// The outputs may each be null and are set before the test, so a caller that ignores
// kNothingActive reads null and zeros.
zbsStatus ztfFormSetBase::GetActivePosition(ztfFormSetMember** form, std::uint16_t* field,
                                            std::uint16_t* row) const {
  if (form != nullptr) *form = m_active;
  if (field != nullptr) *field = 0;
  if (row != nullptr) *row = 0;
  if (m_active == nullptr) return ztf::kNothingActive;
  std::uint16_t f = 0;
  std::uint16_t r = 0;
  m_active->GetCurrentPosition(&f, &r);
  if (field != nullptr) *field = f;
  if (row != nullptr) *row = r;
  return 0;
}

// Puts the form into both lists or into neither: only the making of room can fail, and it comes
// before the first insertion.
zbsStatus ztfFormSetBase::InsertForm(ztfFormSetMember* form) {
  if (form == nullptr) return zbs::kBadArgument;
  // Room for one more, made ahead so that the insertions below cannot fail;
  // the lists grow by half again, not by one, so that reading a return of
  // many forms copies each list a few times, not once per form.
  const auto roomForOne = [](auto& list) {
    // A full list of 8 gets room for 8 + 4 + 8 = 20, and an empty one gets room for 8.
    if (list.size() == list.capacity()) list.reserve(list.size() + list.size() / 2 + 8);
  };
  if (zbs::Try([&] {
        roomForOne(m_forms);
        roomForOne(m_bySerial);
      }) != zbs::kOk) {
    return zbs::kNoMemory;
  }
  // The upper bound puts the form behind those that compare equal, so equal forms stay in the
  // order in which they came.
  const auto at = std::upper_bound(m_forms.begin(), m_forms.end(), form,
                                   [](ztfFormSetMember* a, ztfFormSetMember* b) { return a->CompareOrder(b) < 0; });
  m_forms.insert(at, form);
  const auto bySerial = std::upper_bound(
      m_bySerial.begin(), m_bySerial.end(), form,
      [](ztfFormSetMember* a, ztfFormSetMember* b) { return a->GetSerial() < b->GetSerial(); });
  m_bySerial.insert(bySerial, form);
  return 0;
}

// Notes a form whose serial is settled by EndReadingForms. Running out of memory comes back as a
// status.
zbsStatus ztfFormSetBase::HoldSerial(ztfFormBase* form) {
  return zbs::Try([&] { m_held.push_back(form); });
}

// Called from the destructor of the reading guard in ReadBinary, after failed loads too. It has no
// way to report an error.
void ztfFormSetBase::EndReadingForms() {
  m_holdSerials = false;
  for (ztfFormBase* form : m_held) {
    // The form keeps its place in the node index: it leaves it and goes
    // back in under its serial, the list's room unchanged.
    const auto at = std::find(m_bySerial.begin(), m_bySerial.end(), static_cast<ztfFormSetMember*>(form));
    const bool indexed = at != m_bySerial.end();
    // The form must leave before TakeSerial, since a serial changed in place would upset the order
    // that FindIndexedNode searches by.
    if (indexed) m_bySerial.erase(at);
    form->TakeSerial();
    // A form that was not in the index gets its serial but is not added.
    if (!indexed) continue;
    const auto bySerial = std::upper_bound(
        m_bySerial.begin(), m_bySerial.end(), static_cast<ztfFormSetMember*>(form),
        [](ztfFormSetMember* a, ztfFormSetMember* b) { return a->GetSerial() < b->GetSerial(); });
    // The erase above freed one place, so this insertion needs no memory and cannot throw out of
    // the destructor that led here.
    m_bySerial.insert(bySerial, form);
  }
  m_held.clear();
}

void ztfFormSetBase::RemoveForm(ztfFormSetMember* form) {
  // Done before the search in m_forms, so that a form missing there is forgotten as well.
  // Otherwise EndReadingForms would follow a pointer to a form that is gone.
  std::erase(m_held, form);
  if (m_active == form) m_active = nullptr;
  const auto it = std::find(m_forms.begin(), m_forms.end(), form);
  if (it == m_forms.end()) return;
  m_forms.erase(it);
  const auto bySerial = std::find(m_bySerial.begin(), m_bySerial.end(), form);
  if (bySerial != m_bySerial.end()) m_bySerial.erase(bySerial);
  // Comes last, when the form has left both lists, yet the form itself must still exist because
  // its key and copy number are read.
  if (!IsBeingDestroyed()) CloseCopyGap(form);
}

// Builds the path from the inside out, putting each parent in front. For a child CHILD that allows
// several copies inside a multi-copy form MAIN, copies 2 and 3 give "MAIN[2]:CHILD[3]". On
// kFormNotFound the path may hold the part built so far.
zbsStatus ztfFormSetBase::BuildPath(const zfdFormDefBase* definition, const ztfCopyPath& copies,
                                    std::string* path) const {
  path->clear();
  if (m_definition == nullptr || definition == nullptr) return zfd::kFormNotFound;
  zfdFormDef* current = m_definition->Find(zbsId8(definition->GetName()));
  // Copy numbers are used from the last to the first, because the walk starts at the innermost
  // form.
  std::uint16_t next = copies.GetCount();
  // A chain of parents is at most as deep as the set has definitions.
  for (std::uint16_t depth = 0; current != nullptr && depth <= m_definition->GetFormCount(); ++depth) {
    std::string component = current->GetName();
    const std::uint16_t kind = current->GetKind();
    // Only these forms use up a copy number. A child limited to one copy is named without brackets
    // and leaves the number for its parent.
    if (kind == zfdFormDef::kMultiCopy || (kind == zfdFormDef::kChild && current->GetMaxCopies() != 1)) {
      // When the numbers run out, the remaining outer forms get copy 0.
      const std::uint16_t copy = next > 0 ? copies.GetAt(--next) : 0;
      component += "[" + std::to_string(copy) + "]";
    }
    *path = path->empty() ? component : component + ":" + *path;
    // A form that is not a child is the top of the chain, and the path is complete.
    if (kind != zfdFormDef::kChild) return 0;
    current = m_definition->Find(current->GetText11());
  }
  return zfd::kFormNotFound;
}

// With noCreate an absent form is only looked for. Otherwise the reference may create it.
zbsStatus ztfFormSetBase::ResolvePath(ztfForm** form, const zfdFormDefBase* definition,
                                      const ztfCopyPath& copies, bool noCreate) {
  *form = nullptr;
  std::string path;
  zbsStatus st = BuildPath(definition, copies, &path);
  if (st != 0) return st;
  ztfFormReference reference(&st, this, path.c_str());
  if (st != 0) return st;
  *form = noCreate ? reference.Resolve(&st) : reference.ResolveOrCreate(&st);
  return st;
}

// For a form whose place under CompareOrder has changed. The serial index does not depend on that
// order and is left alone, and a form not in the list is ignored.
void ztfFormSetBase::ResortForm(ztfFormSetMember* form) {
  const auto it = std::find(m_forms.begin(), m_forms.end(), form);
  if (it == m_forms.end()) return;
  m_forms.erase(it);
  const auto at = std::upper_bound(m_forms.begin(), m_forms.end(), form,
                                   [](ztfFormSetMember* a, ztfFormSetMember* b) { return a->CompareOrder(b) < 0; });
  m_forms.insert(at, form);
}

// The three flags are cleared before the definition is tested, so a set without a definition ends
// with none of them.
void ztfFormSetBase::RecomputeKindFlags() {
  ClearKindFlag(ztfKindFlag::kSelectable | ztfKindFlag::kStateReturn | ztfKindFlag::kThirdKindSet);
  if (m_definition == nullptr) return;
  if (m_definition->HasFlag(0x10000)) SetKindFlag(ztfKindFlag::kSelectable);
  if (m_definition->HasFlag(0x20000)) SetKindFlag(ztfKindFlag::kStateReturn);
  if (m_definition->HasFlag(0x40000)) SetKindFlag(ztfKindFlag::kThirdKindSet);
}

bool ztfFormSetBase::HasSharedForms() const {
  return std::any_of(m_forms.begin(), m_forms.end(),
                     [](ztfFormSetMember* f) { return f->GetSharingClass() != 0; });
}

// Asks the definitions, so it can be true before any such form exists. HasSharedForms looks at the
// forms actually present.
bool ztfFormSetBase::DefinitionHasSharedForms() const {
  if (m_definition == nullptr) return false;
  for (std::uint16_t i = 0; i < m_definition->GetFormCount(); ++i) {
    if (m_definition->GetForm(i)->HasFlag(16 | 32)) return true;
  }
  return false;
}

// True as well when the whole return is going, before this set's own destructor has started.
std::uint16_t ztfFormSetBase::IsBeingDestroyed() const {
  return (m_return != nullptr && m_return->IsBeingDestroyed() != 0) || m_destroying != 0 ? 1 : 0;
}

// The status from the listeners goes back to the caller here, unlike the notices of creation and
// destruction.
zbsStatus ztfFormSetBase::PostEvent34() {
  ztfTransferBeginEvent event(nullptr, this);
  return PostEvent(&event);
}

zbsStatus ztfFormSetBase::PostEvent35() {
  ztfTransferEndEvent event(nullptr, this);
  return PostEvent(&event);
}

// ---------------------------------------------------------------------------
// ztfFormSet

ztfFormSet::~ztfFormSet() = default;

// Returns the former maker so that the caller can put it back. Null restores the plain ztfForm.
ztfFormMaker ztfFormSet::SetFormMaker(ztfFormMaker maker) {
  const ztfFormMaker previous = s_formMaker;
  s_formMaker = maker;
  return previous;
}

// Answers null for a null pointer and for a set that is not a ztfFormSet.
zfdFormDefSet* ztfFormSet::DefinitionOf(ztfFormSetBase* formSet) {
  auto* set = dynamic_cast<ztfFormSet*>(formSet);
  return set != nullptr ? set->GetFormDefinition() : nullptr;
}

ztfForm* ztfFormSet::FindNamedForm(ztfFormSetBase* formSet, const zbsId8& name) {
  auto* set = dynamic_cast<ztfFormSet*>(formSet);
  if (set == nullptr || name.IsBlank()) return nullptr;
  return ztfForm::AsForm(dynamic_cast<ztfFormBase*>(set->FindFormByName(name)));
}

zbsStatus ztfFormSet::PostFormCountEvent(std::uint16_t count) {
  ztfFormsLoadingEvent event(nullptr, this, count);
  return PostEvent(&event);
}

// The object section follows the forms in the own record only, and ReadBinary expects it in the
// same place.
zbsStatus ztfFormSet::WriteBinary(zbsStream* stream, std::uint16_t writtenBy, std::uint32_t formFileSum,
                                  std::uint16_t clearModified, std::uint16_t writtenByFlag,
                                  std::uint16_t type) {
  zbsStatus st = ztfAbstractFormSet::WriteBinary(stream, writtenBy, formFileSum, clearModified,
                                                 writtenByFlag, type);
  if (st == 0 && type == ztfRecordType::kOwn) st = WriteObjects(stream);
  return st;
}

zbsStatus ztfFormSet::ReadBinary(zbsStreamReader* reader, std::uint16_t type, zbsId8* failedForm) {
  const zbsStatus forms = ztfAbstractFormSet::ReadBinary(reader, type, failedForm);
  if (type != ztfRecordType::kOwn) return forms;
  // A form that failed to read leaves the section readable; the object
  // section follows its end.
  const bool loaded = ztf::IsFormSetLoaded(forms);
  if (!loaded) return forms;
  zbsStatus st = 0;
  // The unqualified name would find the member, so both calls are spelled out: one asks the
  // program-wide state, the other this set.
  const bool libraryChanged = ::IsLibraryChanged() != 0 || ztfAbstractFormSet::IsLibraryChanged() != 0;
  if (libraryChanged) {
    SetModified();
    // The flags read from the record came from the library it was saved with, so they are derived
    // again from the current definition.
    RecomputeKindFlags();
  }
  // Done for each form of the set after a change of library, and also for records with a data
  // version below 7.
  if (libraryChanged || GetLoadDataVersion() < 7) {
    for (ztfFormSetMember* member : GetFormList()) {
      ztfForm* form = ztfForm::AsForm(member);
      if (form != nullptr && (st = form->RefreshRowList(1)) != 0) return st;
    }
  }
  zbsStatus failedBefore = 0;
  GetFirstFailure(&failedBefore, nullptr);
  if ((st = ReadObjects(reader)) != 0) return st;
  // An object whose record was damaged dropped what it held (and recorded
  // kBadObjectTag): the load says that something was left out.
  zbsStatus failedAfter = 0;
  GetFirstFailure(&failedAfter, nullptr);
  // Reported only if nothing else went wrong. A failure of the forms, or one recorded before the
  // objects were read, keeps its place in the result.
  if (forms == 0 && failedBefore == 0 && failedAfter == ztf::kBadObjectTag) return failedAfter;
  return forms;
}

zbsStatus ztfFormSet::WriteText(zbsStream* stream, std::uint16_t clearModified,
                                std::uint16_t writtenBy, std::uint16_t type) {
  return WriteTextExport(stream, clearModified, writtenBy, type);
}

ztfFormSetMember* ztfFormSet::CreateForm(zbsStatus* status) {
  if (*status != 0) return nullptr;
  ztfFormSetMember* form = s_formMaker != nullptr ? s_formMaker(status, this) : ztfForm::Make(status, this);
  // Makes sure that a null form comes with a status other than 0, whichever maker was used.
  if (form == nullptr && *status == 0) *status = zbs::kNoMemory;
  return form;
}

// Either returns a form that is set up, or null with the status set. A form that fails to
// initialize is torn down before it is removed and is not touched afterwards.
ztfFormSetMember* ztfFormSet::CreateNamedForm(zbsStatus* status, const zbsId8& nameKey,
                                              std::uint16_t copy, std::uint16_t flag) {
  ztfFormSetMember* form = CreateForm(status);
  if (form == nullptr) return nullptr;
  const zbsStatus st = form->Initialize(nameKey, copy, flag);
  if (st != 0) {
    *status = st;
    form->Teardown();
    form->Remove();
    return nullptr;
  }
  return form;
}

ztfFormSetMember* ztfFormSet::CreateFormCopy(zbsStatus* status, const zbsId8& nameKey,
                                             std::uint16_t copy, std::uint16_t flag) {
  return CreateNamedForm(status, nameKey, copy, flag);
}

// The two keys are written only when the block in the definition could be opened, so on false the
// caller's variables are unchanged.
bool ztfFormSet::GetMarker(zbsId8* form, zbsId8* field) {
  zfdFormDefSet* definition = GetFormDefinition();
  if (definition == nullptr) return false;
  zfdKeyPairBlock4180 block(definition);
  if (block.Open() != 0) return false;
  block.GetKeys(form, field);
  (void)block.Close();  // closing after a read loses nothing
  return true;
}

// Can return false with the form already set, when the form exists but its field does not.
// ClearMarker tells the two cases apart by this, so callers start with a null form.
bool ztfFormSet::FindMarker(ztfFormSetMember** form, std::uint16_t* field) {
  zbsId8 formKey;
  zbsId8 fieldKey;
  if (!GetMarker(&formKey, &fieldKey)) return false;
  *form = FindForm(formKey, 0);
  if (*form == nullptr) return false;
  // Lock and Unlock change the definition object, hence the cast. The field lookup happens between
  // them.
  auto* definition = const_cast<zfdFormDef*>((*form)->GetFormDefinition());
  if (definition == nullptr || definition->Lock() != 0) return false;
  *field = definition->FindFieldIndex(fieldKey);
  (void)definition->Unlock();  // the lock taken above is held, so its release succeeds
  return *field != 0;
}

bool ztfFormSet::IsMarkerSet() {
  ztfFormSetMember* form = nullptr;
  std::uint16_t field = 0;
  return FindMarker(&form, &field) && form->HasFieldEntry(field);
}

// Asks whether the definition has the form at all, whether or not it exists in the set. The
// definition needs no test here, because GetMarker returns false without one.
bool ztfFormSet::HasMarkerForm() {
  zbsId8 formKey;
  zbsId8 fieldKey;
  return GetMarker(&formKey, &fieldKey) && GetFormDefinition()->Find(formKey) != nullptr;
}

zbsStatus ztfFormSet::SetMarker() {
  if (IsMarkerSet()) return 0;
  zbsId8 formKey;
  zbsId8 fieldKey;
  if (!GetMarker(&formKey, &fieldKey)) return zfd::kFormNotFound;
  zbsStatus st = 0;
  ztfFormSetMember* form = FindForm(formKey, 0);
  // Setting the marker creates copy 0 of its form if need be, whereas ClearMarker creates nothing.
  if (form == nullptr) form = CreateFormCopy(&st, formKey, 0, 1);
  if (form == nullptr) return st != 0 ? st : zfd::kFormNotFound;
  std::uint16_t field = 0;
  if (!FindMarker(&form, &field)) return zfd::kFormNotFound;
  if ((st = form->LockForm()) != 0) return st;
  return form->StoreValue(field, "X");
}

zbsStatus ztfFormSet::ClearMarker() {
  ztfFormSetMember* form = nullptr;
  std::uint16_t field = 0;
  // A form without the marker field has nothing to clear and counts as success. A missing form
  // does not.
  if (!FindMarker(&form, &field)) return form == nullptr ? zfd::kFormNotFound : 0;
  if (!form->HasFieldEntry(field)) return 0;
  return form->StoreValue(field, "");
}

zbsStatus ztfFormSet::WriteObjects(zbsStream* stream) { return WriteFormSetObjects(stream, this); }

zbsStatus ztfFormSet::ReadObjects(zbsStreamReader* reader) { return ReadFormSetObjects(reader, this); }

// Removing copy 2 of 1, 2, 3 and 4 turns 3 into 2 and 4 into 3. RemoveForm calls this once the
// form has left the lists, and other names are not affected.
void ztfFormSet::CloseCopyGap(ztfFormSetMember* form) {
  if (IsBeingDestroyed() || form == nullptr) return;
  const zfdFormDef* definition = form->GetFormDefinition();
  // Definitions with flag 8 keep their gaps, and forms that are not multi-copy have none to close.
  if (definition == nullptr || definition->HasFlag(8) || form->GetKind() != zfdFormDef::kMultiCopy) return;
  const std::uint16_t removed = form->GetCopyNumber();
  if (removed == 0) return;
  const zbsId8 key = form->GetNameKey();
  // The copies are collected first, so that the walk over the form list is finished before any
  // copy number changes.
  std::vector<ztfFormSetMember*> copies;
  for (ztfFormSetMember* other : GetFormList()) {
    if (other != form && other->GetNameKey() == key && other->GetCopyNumber() > removed) {
      copies.push_back(other);
    }
  }
  std::sort(copies.begin(), copies.end(), [](ztfFormSetMember* a, ztfFormSetMember* b) {
    return a->GetCopyNumber() > b->GetCopyNumber();
  });
  for (ztfFormSetMember* other : copies) {
    other->SetCopyNumber(static_cast<std::uint16_t>(other->GetCopyNumber() - 1));
    // Refreshed after the new number is set, for each copy that moved.
    other->RefreshBackReferences();
  }
}
