/*
 * Works out which electronic filing case a return is in, finds form sets stopped from filing, and
 * stores a list of names with the return. GetFilingCase first searches the library for state
 * definitions, settles the cases that need no chosen state, then reads the state chosen in the
 * federal form set and passes on to DecideForState or DecideWithoutState. The private helpers
 * share that search through m_stateSearch and find no state definitions without it. Failures
 * travel in the caller's status, tested between steps because a false or 0 cannot tell a failure
 * from a plain no. FindStoppedFormSets relies on Run in the same way.
 */
#include "efile/filing/zefFiledReturnCheck.h"

#include "efile/filing/status.h"
#include "efile/filing/zefEntityStatus.h"
#include "efile/filing/zefTransmissionManager.h"
#include "efile/formats/zefRequest.h"
#include "formlib/status.h"
#include "formlib/zfdFormLibrary.h"
#include "formlib/zfdValueCell.h"
#include "foundation/alloc.h"
#include "foundation/zbsList.h"
#include "interview/zinFieldSearch.h"
#include "returnmodel/io/zccAttach.h"
#include "returnmodel/model/ztfEngine.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/model/ztfFormSetInfo.h"
#include "returnmodel/model/ztfFormSetQuery.h"
#include "returnmodel/model/ztfTaxReturn.h"
#include "shell/framework/zafMessageBox.h"

zccClassRecord zefEntityConversionList::s_classRecord = {"zefEntityConversionList",
                                                         kClassId,
                                                         zccTarget::kReturn,
                                                         &zccCreators<zefEntityConversionList>::NoTarget,
                                                         &zccCreators<zefEntityConversionList>::OnReturn,
                                                         nullptr,
                                                         nullptr,
                                                         nullptr,
                                                         nullptr};
// Objects with static storage in one source file are set up in the order they are defined, so the
// registrar stays below the record whose address it takes.
static zccClassRegistrar s_conversionListRegistrar(&zefEntityConversionList::s_classRecord);

namespace {

// The kind of the state search's fields.
constexpr std::int32_t kStateFieldKind = 1;
// Filing states that count as filed here: received by the filing service
// (1, 2) and answered by the tax authority (3, an accepted return among
// them). A return that was not filed after all went back to 0.
constexpr std::uint32_t kFiledFirst = 1;
constexpr std::uint32_t kFiledLast = 3;
// The text format of the designating field's value.
constexpr int kPlainFormat = 3;

// GetText can be null, and building a std::string from a null pointer is undefined, so null
// becomes an empty text.
std::string Text(const zbsString& text) { return text.GetText() != nullptr ? text.GetText() : ""; }

// The form's cell of the field (copy 0, row 0) as text in the plain format.
zbsStatus ReadFieldText(ztfFormSetBase* formSet, const zbsId8& formKey, const zbsId8& fieldKey, std::string* out) {
  // An empty text with status 0 means there was nothing to read: another type of form set, no such
  // form, or no cell. FindChosenState treats all of these as no choice made.
  out->clear();
  auto* set = dynamic_cast<ztfFormSet*>(formSet);
  ztfForm* form = set != nullptr ? ztfForm::AsForm(set->FindForm(formKey, 0)) : nullptr;
  if (form == nullptr) return 0;
  zbsStatus status = form->Lock();
  if (status != 0) return status;
  zfdValueCell* cell = form->GetValueCellByName(&status, fieldKey, 0, false);
  // A cell can arrive together with a failed status. It is then not formatted, but it is still
  // released and freed, and that happens before the form is unlocked.
  if (cell != nullptr) {
    zbsString text;
    if (status == 0) status = cell->Format(text, kPlainFormat);
    if (status == 0) status = zbs::Try([&] { *out = Text(text); });
    cell->Release();
    FreeValueCell(cell);
  }
  // The form is unlocked on the failing paths too. The first failure is the one answered, and the
  // unlock status counts only when the rest went well.
  const zbsStatus unlocked = form->Unlock();
  return status != 0 ? status : unlocked;
}

}  // namespace

// ---------------------------------------------------------------------------
zefFiledReturnCheck::zefFiledReturnCheck(ztfTaxReturnBase* ret, const std::string& federalName)
    : m_return(ret), m_federalName(federalName) {}

// Defaulted here, not in the header, because the unique_ptr needs the complete zinFieldSearch to
// delete it and the header only declares that class.
zefFiledReturnCheck::~zefFiledReturnCheck() = default;

// Null covers a missing return, engine or library, an empty name and a name the library does not
// have. The callers do not tell these apart.
zfdFormDefSet* zefFiledReturnCheck::Definition(const std::string& name) const {
  ztfEngine* engine = m_return != nullptr ? m_return->GetEngine() : nullptr;
  zfdFormLibrary* library = engine != nullptr ? engine->GetFormLibrary() : nullptr;
  return library != nullptr && !name.empty() ? library->FindForm(name.c_str()) : nullptr;
}

// A null definition fails without touching the status, so results of Definition and
// MatchDefinition can be passed in unchecked. After a false, the caller must look at the status to
// know whether the check failed or could not be made.
bool zefFiledReturnCheck::Passes(zbsStatus* status, zfdFormDefSet* definition) const {
  if (*status != 0 || definition == nullptr) return false;
  return ztfFormSetQuery(definition).HasKeyPair4180(status) != 0 && *status == 0;
}

// Sets the caller's status only for a real failure and otherwise leaves it as it was. For example,
// state 2 lies within 1 to 3 and is filed, while state 4 is not.
bool zefFiledReturnCheck::IsFiled(zbsStatus* status, const std::string& name) const {
  zbsStatus found = 0;
  const std::uint32_t state = FindEFileReply(&found, m_return, name);
  // No status object and no record are "not filed", not failures.
  if (found != 0 && found != zef::kNoFilingStatus && found != zef::kNoFilingEntry) *status = found;
  return found == 0 && state >= kFiledFirst && state <= kFiledLast;
}

// The status of a failed GetMatch is dropped and the match becomes null, which Passes counts as
// not passing.
zfdFormDefSet* zefFiledReturnCheck::MatchDefinition(std::size_t index) const {
  zinFieldMatch match;
  if (!m_stateSearch || m_stateSearch->GetMatch(index, &match) != 0) return nullptr;
  return static_cast<zfdFormDefSet*>(match.GetDefinition());
}

int zefFiledReturnCheck::GetFilingCase(zbsStatus* status, std::string* stateName) {
  m_missingDefinition = 0;
  stateName->clear();
  if (*status != 0) return zefCase::kFailure;
  ztfEngine* engine = m_return != nullptr ? m_return->GetEngine() : nullptr;
  // The search has its own status, so when it fails the caller gets kFailure while *status stays
  // 0.
  zbsStatus searched = 0;
  m_stateSearch = zbs::New<zinFieldSearch>(&searched, &searched, engine != nullptr ? engine->GetFormLibrary() : nullptr,
                                           m_federalName.c_str(), nullptr, kStateFieldKind, false);
  if (searched != 0 || !m_stateSearch) {
    // A search that finds nothing, or cannot be made, decides nothing.
    m_stateSearch.reset();
    return zefCase::kFailure;
  }
  // The order of the tests decides which case wins. With nothing passing, the answer is
  // kNothingPasses even if a definition is missing too.
  if (!AnyCheckPasses(status, false)) return *status != 0 ? zefCase::kFailure : zefCase::kNothingPasses;
  FindMissingDefinitions(status, nullptr);
  if (*status != 0) return zefCase::kFailure;
  if (m_missingDefinition != 0) return zefCase::kMissingDefinition;
  const bool federalFiled = IsFiled(status, m_federalName);
  if (*status != 0) return zefCase::kFailure;
  // With the federal return already filed, an empty search does not end here: the return's own
  // form sets may still hold a state.
  if (!federalFiled && m_stateSearch->GetCount() == 0) return zefCase::kNoStateProduct;
  FindChosenState(status, stateName);
  if (*status != 0) return zefCase::kFailure;
  return stateName->empty() ? DecideWithoutState(status, federalFiled, stateName)
                            : DecideForState(status, federalFiled, *stateName);
}

// Stops at the first definition that passes. With statesOnly the federal definition is left out,
// so the answer is about the states found by the search alone.
bool zefFiledReturnCheck::AnyCheckPasses(zbsStatus* status, bool statesOnly) {
  if (!statesOnly && Passes(status, Definition(m_federalName))) return true;
  if (*status != 0) return false;
  for (std::size_t i = 0; m_stateSearch && i < m_stateSearch->GetCount(); ++i) {
    if (Passes(status, MatchDefinition(i))) return true;
    if (*status != 0) return false;
  }
  return false;
}

bool zefFiledReturnCheck::AnyOtherStateFileable(zbsStatus* status, const std::string& stateName) {
  for (std::size_t i = 0; m_stateSearch && i < m_stateSearch->GetCount(); ++i) {
    zfdFormDefSet* definition = MatchDefinition(i);
    // A definition without a name cannot be the chosen state, so it is still tried as another one.
    if (definition == nullptr || (definition->GetName() != nullptr && stateName == definition->GetName())) continue;
    if (Passes(status, definition)) return true;
    if (*status != 0) return false;
  }
  return false;
}

// The federal definition names a form and field whose value is the key. The entry with that key as
// text 1 gives the state name in text 2. No definition, block, value or matching entry leaves
// stateName empty, which sends GetFilingCase to DecideWithoutState.
void zefFiledReturnCheck::FindChosenState(zbsStatus* status, std::string* stateName) {
  ztfFormSetBase* federal = m_return->FindFormSet(m_federalName.c_str());
  zfdFormDefSet* definition = ztfFormSet::DefinitionOf(federal);
  if (definition == nullptr) return;
  ztfFormSetQuery query(definition);
  zbsId8 formKey;
  zbsId8 fieldKey;
  zbsStatus asked = 0;
  if (query.GetKeys4189(&asked, &formKey, &fieldKey) == 0) {
    if (asked != zfd::kNoBlock) *status = asked;
    return;
  }
  std::string value;
  *status = ReadFieldText(federal, formKey, fieldKey, &value);
  if (*status != 0 || value.empty()) return;
  zbsList entries;
  zbsStatus read = query.ReadEntries4252(&entries);
  // A definition without the entry block is no failure. The list is then not searched and no state
  // is chosen.
  if (read == zfd::kNoBlock) read = 0;
  for (int i = 0; read == 0 && i < entries.GetCount(); ++i) {
    const auto* entry = static_cast<const ztfThreeTextEntry*>(entries.GetAt(i));
    if (entry != nullptr && Text(entry->GetText(1)) == value) {
      read = zbs::Try([&] { *stateName = Text(entry->GetText(2)); });
      break;
    }
  }
  // The name was copied into stateName inside the loop, so the entries can be deleted here,
  // whether the read succeeded or not.
  entries.DeleteAll();
  *status = read;
}

int zefFiledReturnCheck::DecideForState(zbsStatus* status, bool federalFiled, const std::string& stateName) {
  zfdFormDefSet* definition = Definition(stateName);
  // The chosen state cannot be filed. With the federal return unfiled the answer is about this
  // state alone; with it filed, the question becomes whether another state could still go.
  if (definition == nullptr || !Passes(status, definition)) {
    if (*status != 0) return zefCase::kFailure;
    if (!federalFiled) return definition == nullptr ? zefCase::kNoStateProduct : zefCase::kStateFails;
    const bool other = AnyOtherStateFileable(status, stateName);
    if (*status != 0) return zefCase::kFailure;
    if (!other) return zefCase::kNothingLeft;
    return definition == nullptr ? zefCase::kStateMissingOtherFileable : zefCase::kStateFailsOtherFileable;
  }
  const bool stateFiled = IsFiled(status, stateName);
  if (*status != 0) return zefCase::kFailure;
  if (stateFiled) return federalFiled ? zefCase::kBothFiled : zefCase::kFederalOnly;
  // Here the state passes and is unfiled. Flag set and federal filed gives case 9; flag set and
  // federal unfiled gives 5. Without the flag the cases are 4 and 6.
  const bool withFederal = definition->HasFlag(kWithFederalFlag);
  if (federalFiled) return withFederal ? zefCase::kStateOnlyWithFederal : zefCase::kStateOnly;
  return withFederal ? zefCase::kBothStateWithFederal : zefCase::kBoth;
}

int zefFiledReturnCheck::DecideWithoutState(zbsStatus* status, bool federalFiled, std::string* stateName) {
  if (!AnyCheckPasses(status, true)) {
    if (*status != 0) return zefCase::kFailure;
    return federalFiled ? zefCase::kNothingLeft : zefCase::kFederalOnly;
  }
  ztfFormSetInfoList infos;
  *status = zefListReturnFormSets(m_return, &infos, false);
  if (*status != 0) return zefCase::kFailure;
  int counted = 0;
  std::string firstWithFederal;
  std::string firstAlone;
  for (std::uint16_t i = 0; i < infos.GetCount(); ++i) {
    const std::string name = Text(infos.GetAt(i)->name);
    zfdFormDefSet* definition = Definition(name);
    // GetFilingCase has already answered kMissingDefinition for such a form set, so this only
    // guards the use of the definition below.
    if (definition == nullptr) return zefCase::kFailure;
    if (!definition->HasFlag(kStateFlag)) continue;
    const bool filed = IsFiled(status, name);
    if (*status != 0) return zefCase::kFailure;
    // A filed state ends the walk only when the federal return is filed too. Otherwise it is
    // passed over and the other states are still looked at.
    if (filed) {
      if (federalFiled) return zefCase::kBothFiled;
      continue;
    }
    if (!Passes(status, definition)) {
      if (*status != 0) return zefCase::kFailure;
      continue;
    }
    ++counted;
    std::string& first = definition->HasFlag(kWithFederalFlag) ? firstWithFederal : firstAlone;
    if (first.empty()) first = name;
  }
  // Suppose A passes without kWithFederalFlag and B passes with it, both unfiled. With the federal
  // return filed, A is named and the case is 4; with it unfiled, B is named and the case is 5. If
  // only B is there and the federal return is filed, the case is 7 and no name is given.
  if (counted > 0) {
    if (federalFiled) {
      if (firstAlone.empty()) return zefCase::kStateMayBeChosen;
      *stateName = firstAlone;
      return zefCase::kStateOnly;
    }
    *stateName = firstWithFederal.empty() ? firstAlone : firstWithFederal;
    return firstWithFederal.empty() ? zefCase::kBoth : zefCase::kBothStateWithFederal;
  }
  // None of the return's own states can go, so the library's state definitions are counted. The
  // count matters only when the federal return is filed, but a failure while counting is reported
  // either way.
  int fileable = 0;
  for (std::size_t i = 0; m_stateSearch && i < m_stateSearch->GetCount(); ++i) {
    if (Passes(status, MatchDefinition(i))) ++fileable;
    if (*status != 0) return zefCase::kFailure;
  }
  if (!federalFiled) return zefCase::kFederalOnly;
  return fileable > 0 ? zefCase::kStateMayBeChosen : zefCase::kNothingLeft;
}

// Only ever raises m_missingDefinition; GetFilingCase clears it beforehand. With null names just
// the mark is wanted, and the walk still covers the whole list.
void zefFiledReturnCheck::FindMissingDefinitions(zbsStatus* status, std::vector<std::string>* names) {
  ztfFormSetInfoList infos;
  *status = zefListReturnFormSets(m_return, &infos, false);
  for (std::uint16_t i = 0; *status == 0 && i < infos.GetCount(); ++i) {
    const std::string name = Text(infos.GetAt(i)->name);
    if (Definition(name) != nullptr) continue;
    m_missingDefinition = 1;
    if (names != nullptr) *status = zbs::Try([&] { names->push_back(name); });
  }
}

std::uint16_t zefFiledReturnCheck::Run(zbsStatus* status, ztfFormSetBase* formSet) {
  zfdFormDefSet* definition = ztfFormSet::DefinitionOf(formSet);
  if (*status != 0 || definition == nullptr) return 1;
  zbsId8 formKey;
  zbsId8 fieldKey;
  zbsStatus asked = 0;
  // A definition without the block, or one that names no field, cannot stop its form set, so both
  // answer 0.
  const bool named = ztfFormSetQuery(definition).GetKeys4184(&asked, &formKey, &fieldKey) != 0;
  if (asked == zfd::kNoBlock) return 0;
  if (asked != 0) {
    *status = asked;
    return 1;
  }
  if (!named) return 0;
  auto* set = dynamic_cast<ztfFormSet*>(formSet);
  ztfForm* form = set != nullptr ? ztfForm::AsForm(set->FindForm(formKey, 0)) : nullptr;
  if (form == nullptr) return 0;
  if (zbsStatus locked = form->Lock(); locked != 0) {
    *status = locked;
    (void)form->Unlock();  // the lock failed already: its status is the one kept
    return 1;
  }
  zfdValueCell* cell = form->GetValueCellByName(status, fieldKey, 0, false);
  // The payload is read before the cell is released and freed, because the cell may not be used
  // after that.
  const bool stopped = cell != nullptr && cell->GetPayload() != 0;
  if (cell != nullptr) {
    cell->Release();
    FreeValueCell(cell);
  }
  const zbsStatus unlocked = form->Unlock();
  if (*status == 0) *status = unlocked;
  return *status != 0 || stopped ? 1 : 0;
}

void FindStoppedFormSets(zbsStatus* status, std::uint32_t* result, zefFiledReturnCheck& check,
                         const std::vector<std::string>& names, const zefFormSetLoader& load,
                         std::vector<std::string>* titles) {
  *result = zefStopped::kNone;
  if (*status != 0) return;
  std::size_t counted = 0;
  std::size_t stopped = 0;
  for (const std::string& name : names) {
    ++counted;
    zbsStatus loaded = 0;
    ztfFormSetBase* formSet = load ? load(&loaded, name) : nullptr;
    // The loader's own status is not looked at: a null form set alone decides, and an empty loader
    // counts the same. *result stays kNone, and titles added so far remain.
    if (formSet == nullptr) {
      zafMessageBox box(zefProductText(zefStopped::kIdsText), MB_OK);
      box.SetCaption(zefProductText(zefStopped::kIdsCaption));
      (void)box.DoModal();  // an OK box: the answer tells nothing
      *status = zbs::kNoMemory;
      return;
    }
    // Run also answers 1 on failure, so a form set counts as stopped only while the status is 0.
    if (check.Run(status, formSet) != 0 && *status == 0) {
      ++stopped;
      zbsString title;
      if (zfdFormDefSet* definition = ztfFormSet::DefinitionOf(formSet)) definition->GetTitle(title);
      *status = zbs::Try([&] { titles->push_back(Text(title)); });
    }
    if (*status != 0) return;
  }
  // Three names with one stopped give kSome. An empty list gives kAll because 0 equals 0, so this
  // test has to come before the one for kSome.
  if (stopped == counted) {
    *result = zefStopped::kAll;
  } else if (stopped > 0) {
    *result = zefStopped::kSome;
  }
}

// ---------------------------------------------------------------------------
zbsStatus zefEntityConversionList::WriteBinary(zbsStream* stream) {
  // The base class part goes first, as ReadBinary reads it first. Then come version, count and,
  // for each name, its length and its bytes without a terminator: a name of two letters is stored
  // as the length 2 and two bytes.
  if (zbsStatus s = zccPersistentBase::WriteBinary(stream); s != 0) return s;
  stream->PutUShort(kVersion).PutUShort(static_cast<std::uint16_t>(m_names.size()));
  for (const std::string& name : m_names) {
    stream->PutUShort(static_cast<std::uint16_t>(name.size()));
    if (!name.empty()) stream->PutBlock(name.data(), static_cast<std::uint32_t>(name.size()));
  }
  return stream->GetStatus();
}

zbsStatus zefEntityConversionList::ReadBinary(zbsStreamReader* reader, std::uint16_t* keep) {
  m_names.clear();
  zbsStatus status = zccPersistentBase::ReadBinary(reader, keep);
  // When the base class has cleared keep, the object is to be dropped and the rest of its data is
  // not read.
  if (status != 0 || *keep == 0) return status;
  std::uint16_t version = 0;
  status = reader->ReadUShort(&version);
  if (status != 0) return status;
  if (version != kVersion) {
    *keep = 0;  // another version is not ours to read: the object is dropped
    return 0;
  }
  std::uint16_t count = 0;
  status = reader->ReadUShort(&count);
  for (std::uint16_t i = 0; status == 0 && i < count; ++i) {
    std::uint16_t length = 0;
    status = reader->ReadUShort(&length);
    // An empty name has no bytes after its length and is not added, so the list can come back
    // shorter than the stored count.
    if (status != 0 || length == 0) continue;
    // Read whole, as long as its length says: no fixed buffer.
    std::string name;
    // The string gets its full length first, because ReadBytes writes straight into its buffer.
    status = zbs::Try([&] { name.resize(length); });
    if (status == 0) status = reader->ReadBytes(name.data(), length);
    if (status == 0) status = AddName(name);
  }
  return status;
}

zbsStatus zefEntityConversionList::AddName(const std::string& name) {
  return zbs::Try([&] { m_names.push_back(name); });
}

// Overwrites any status passed in, unlike GetFilingCase, which stops on one. Callers should check
// earlier failures before calling.
zefEntityConversionList* GetOrCreateConversionList(zbsStatus* status, ztfTaxReturnBase* ret) {
  *status = 0;
  if (ret == nullptr) {
    *status = zbs::kNoMemory;
    return nullptr;
  }
  return zccGetOrAttach<zefEntityConversionList, ztfReturnNode>(status, ret);
}
