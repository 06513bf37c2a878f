/*
 * Keeps one form-order block at a time for a definition and kind, and routes building, loading,
 * editing, saving and form collection through it. Open sets the definition and kind and clears
 * both the block and the pending requests, so requests are set after it and used by the read that
 * follows. Edits load the block on first use, change it in memory and leave writing to a separate
 * Save. m_inUse points at the block in m_owned, except while a rebuild saves a temporary block,
 * because WriteBlock writes whatever is in use. The file subclass at the end carries Load and Save
 * to ReadBlock and WriteBlock over a cache file.
 */
#include "interview/zouOutlineBlockAccess.h"

#include <algorithm>
#include <filesystem>

#include "calc/zbsEnvironment.h"
#include "formlib/zfdFieldInfo.h"
#include "formlib/zfdFormDef.h"
#include "formlib/zfdFormLibrary.h"
#include "foundation/alloc.h"
#include "foundation/userdirs.h"
#include "foundation/zbsFile.h"
#include "foundation/zbsFileStream.h"
#include "foundation/zbsPath.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormReference.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/io/ztfMemoryStream.h"

namespace {

constexpr std::uint32_t kCalculatedFieldFlag = 0x40;

// Supporting-details forms and forms of definition flag 0x4000 are never
// taken by name: they come with the form they belong to.
bool IsExcludedDefinition(const zfdFormDef* definition) {
  // A null definition counts as excluded, so a caller that must tell a missing definition from an
  // excluded one tests for null first.
  return definition == nullptr || definition->GetKind() == zfdFormDef::kSupportingDetails ||
         definition->HasFlag(0x4000);
}

// Strict ordering for the stable sorts below: the copy path decides first, tested in both
// directions, and only equal paths fall through to the copy number. On one path, copy 2 comes
// before copy 10 because the numbers are compared, not their text.
bool CopyOrderBefore(ztfFormBase* a, ztfFormBase* b) {
  if (a->GetCopyPath().IsBefore(b->GetCopyPath())) return true;
  if (b->GetCopyPath().IsBefore(a->GetCopyPath())) return false;
  return a->GetCopyNumber() < b->GetCopyNumber();
}

bool PorSet(ztfFormBase* form) {
  auto* concrete = dynamic_cast<ztfForm*>(form);
  zbsStatus ignored = 0;  // a field that cannot be read counts as not set
  return concrete != nullptr && concrete->IsPorSet(&ignored);
}

// Whether the form holds an entry in a field that is not calculated, walking
// its entries from the last backwards.
bool HoldsEnteredField(ztfFormBase* form) {
  // A form that is not a ztfForm or cannot be locked counts as holding nothing, so category 3
  // leaves it out.
  auto* concrete = dynamic_cast<ztfForm*>(form);
  if (concrete == nullptr || concrete->LockForm() != 0) return false;
  zfdFormDef* definition = concrete->GetDefinition();
  bool found = false;
  // i runs from the count down to 1 and the index is i - 1, so the unsigned counter never passes
  // below zero. The loop has no return in it, which lets every path reach the Unlock below.
  for (std::uint16_t i = concrete->GetEntryCount(); i > 0 && !found; --i) {
    // A fresh status for each entry means that one unreadable entry is skipped without hiding the
    // others.
    zbsStatus status = 0;
    ztfField* entry = concrete->GetEntryAt(&status, static_cast<std::uint16_t>(i - 1));
    if (status != 0 || entry == nullptr) continue;
    zfdFieldInfo info(&status, definition, entry->GetFieldNumber());
    found = status == 0 && (info.GetAttributes() & kCalculatedFieldFlag) == 0;
  }
  (void)concrete->Unlock();  // releases the lock taken above; nothing to report
  return found;
}

}  // namespace

zouOutlineBlockAccess::zouOutlineBlockAccess() = default;
zouOutlineBlockAccess::~zouOutlineBlockAccess() = default;

bool zouOutlineBlockAccess::CheckArguments(const zfdFormDefSet* definition, std::uint32_t kind) const {
  return definition != nullptr && kind >= 1 && kind <= 4;
}

zbsStatus zouOutlineBlockAccess::Open(zfdFormDefSet* definition, std::uint32_t kind) {
  // A block keeps an unowned pointer to the names in m_names, so it is dropped before the names
  // may be.
  m_owned.reset();
  m_inUse = nullptr;
  m_forceRebuild = m_validateNames = m_headerOnlyRequest = 0;
  m_requestedStamp = 0;
  m_definition = definition;
  m_kind = kind;
  // The names depend on the definition alone; changing just the kind keeps them for the next
  // block.
  if (m_names && m_names->definition != definition) m_names.reset();
  if (definition == nullptr) return 0;
  return CheckArguments(definition, kind) ? zbsStatus{0} : zbsStatus{zbs::kBadArgument};
}

std::unique_ptr<zouOutlineBlock> zouOutlineBlockAccess::NewBlock(zbsStatus* status) {
  if (m_definition == nullptr) {
    *status = zin::kOutlineNoDefinition;
    return nullptr;
  }
  // The names are made on first need and shared by the later blocks of the same definition.
  if (!m_names) {
    *status = zbs::Try([&] { m_names = std::make_shared<zouOutlineFormSet>(); });
    if (*status == 0) *status = zouMakeOutlineFormSet(m_definition, m_names.get());
    if (*status != 0) {
      // Partly filled names are dropped, so that the next call makes them again instead of taking
      // them as complete.
      m_names.reset();
      return nullptr;
    }
  }
  return zbs::New<zouOutlineBlock>(status, m_names.get());
}

// Replaces any block already owned with an empty one for the current definition and kind. Edits
// not yet saved are lost here. Without a definition, Open succeeds and NewBlock then reports
// kOutlineNoDefinition.
zbsStatus zouOutlineBlockAccess::EnsureBlock() {
  // Open keeps the requests of the read that asked for the block.
  const std::uint16_t headerOnly = m_headerOnlyRequest, force = m_forceRebuild, validate = m_validateNames;
  const std::uint32_t stamp = m_requestedStamp;
  if (zbsStatus s = Open(m_definition, m_kind); s != 0) return s;
  m_headerOnlyRequest = headerOnly;
  m_forceRebuild = force;
  m_validateNames = validate;
  m_requestedStamp = stamp;
  zbsStatus status = 0;
  m_owned = NewBlock(&status);
  m_inUse = m_owned.get();
  return status;
}

zbsStatus zouOutlineBlockAccess::BuildFromDefinitions() {
  if (zbsStatus s = EnsureBlock(); s != 0) return s;
  // The block gets stamp 0 here; Rebuild passes the real stamp, which DecideRefresh compares after
  // a later load.
  return m_owned->BuildFromDefinitions(m_kind, 0);
}

zbsStatus zouOutlineBlockAccess::BuildFromFormSet(ztfFormSetBase* formSet) {
  if (zbsStatus s = EnsureBlock(); s != 0) return s;
  return m_owned->BuildFromFormSet(formSet, m_kind);
}

// Takes the header-only and stamp requests for this one read and clears them before EnsureBlock,
// which would otherwise carry them over to the next read. The validate request stays set.
zbsStatus zouOutlineBlockAccess::ReadBlock(zbsStream& stream) {
  const bool headerOnly = m_headerOnlyRequest != 0;
  const std::uint32_t stamp = m_requestedStamp;
  m_headerOnlyRequest = 0;
  m_requestedStamp = 0;
  if (zbsStatus s = EnsureBlock(); s != 0) return s;
  const bool validate = m_validateNames != 0;
  // Checking the names overrides a header-only request, since the names to check are in the
  // entries and not in the header.
  return m_owned->Read(stream, headerOnly && !validate, stamp, validate);
}

// Writes the block in use rather than the owned one; this is how the rebuilds save a temporary
// block through the same Save.
zbsStatus zouOutlineBlockAccess::WriteBlock(zbsStream& stream) {
  if (m_inUse == nullptr) return zin::kOutlineNoDefinition;
  return m_inUse->Write(stream);
}

// A block already in use is kept as it is, so a series of edits works on one copy and does not
// reload over earlier changes.
zbsStatus zouOutlineBlockAccess::EnsureLoaded() {
  if (m_inUse != nullptr) return 0;
  return Load();
}

zbsStatus zouOutlineBlockAccess::Ready() {
  if (zbsStatus s = EnsureLoaded(); s != 0) return s;
  // Load is supplied by a subclass, so its success alone does not prove that a block is in use.
  return m_inUse != nullptr ? zbsStatus{0} : zbsStatus{zin::kOutlineNoDefinition};
}

// Restores the categories as well as the order, in memory only; the stored block changes at the
// next Save.
zbsStatus zouOutlineBlockAccess::RestoreDefaults() {
  if (zbsStatus s = Ready(); s != 0) return s;
  m_inUse->ResetCategories();
  m_inUse->SortByOrder();
  return 0;
}

zbsStatus zouOutlineBlockAccess::ResetCategories() {
  if (zbsStatus s = Ready(); s != 0) return s;
  m_inUse->ResetCategories();
  return 0;
}

zbsStatus zouOutlineBlockAccess::SortByOrder() {
  if (zbsStatus s = Ready(); s != 0) return s;
  m_inUse->SortByOrder();
  return 0;
}

zbsStatus zouOutlineBlockAccess::ClearMarks() {
  if (zbsStatus s = Ready(); s != 0) return s;
  m_inUse->ClearMarks();
  return 0;
}

zbsStatus zouOutlineBlockAccess::IsGroupedFormSet(bool* grouped) const {
  if (m_definition == nullptr) return zin::kOutlineNoDefinition;
  *grouped = m_definition->HasFlag(kGroupedFormSetFlag);
  return 0;
}

zbsStatus zouOutlineBlockAccess::GetListedCount(std::uint32_t* count) {
  if (zbsStatus s = Ready(); s != 0) return s;
  *count = m_inUse->GetListedCount();
  return 0;
}

// Unlike GetListedCount and the edits, this does not load the block. A caller first makes one
// available, for instance by asking for the count.
zbsStatus zouOutlineBlockAccess::GetEntryInfo(zouBlockMergeScratch& info, std::uint32_t index) {
  if (m_inUse == nullptr) return zin::kOutlineNoDefinition;
  return m_inUse->GetEntryInfo(info, index);
}

zbsStatus zouOutlineBlockAccess::SetCategory(std::uint32_t category, std::uint32_t index) {
  if (zbsStatus s = Ready(); s != 0) return s;
  return m_inUse->SetCategory(category, index);
}

zbsStatus zouOutlineBlockAccess::MoveEntries(std::uint32_t first, std::uint32_t count, std::uint32_t distance,
                                             bool backwards) {
  if (zbsStatus s = Ready(); s != 0) return s;
  return m_inUse->MoveEntries(first, count, distance, backwards);
}

// Turns a load's result into the next step. A loaded block with stamp 5 is up to date when 5 is
// asked for and is merged when 7 is asked for.
int zouOutlineBlockAccess::DecideRefresh(zbsStatus last, std::uint32_t stamp) const {
  if (last == 0) {
    return m_inUse != nullptr && m_inUse->GetStamp() == stamp ? zouRefresh::kUpToDate : zouRefresh::kMerge;
  }
  // These results mean that there is no usable stored block, so building a new one loses nothing
  // that could be read. Other errors stop the refresh, so a stored block that merely could not be
  // read is not overwritten.
  if (last == zbs::kFileNotFound || last == zbs::kEndOfFile || last == zin::kOutlineUnknownFormat ||
      last == zin::kOutlineMalformed)
    return zouRefresh::kRebuild;
  return zouRefresh::kStop;
}

zbsStatus zouOutlineBlockAccess::LoadWithStamp(std::uint32_t stamp, zfdFormDefSet* definition,
                                               std::uint32_t kind) {
  if (zbsStatus s = Open(definition, kind); s != 0) return s;
  // Set after Open, which clears both requests.
  m_headerOnlyRequest = 1;
  m_requestedStamp = stamp;
  const zbsStatus status = Load();
  // Load can fail before ReadBlock takes the request, for instance when the file does not exist,
  // so it is cleared here too.
  m_headerOnlyRequest = 0;
  return status;
}

// Builds a new block from the definitions and saves it without looking at the stored one, so the
// user's changes are not kept. Afterwards no block is in use, and the next edit loads the saved
// one.
zbsStatus zouOutlineBlockAccess::Rebuild(std::uint32_t stamp, zfdFormDefSet* definition, std::uint32_t kind) {
  if (zbsStatus s = Open(definition, kind); s != 0) return s;
  zbsStatus status = 0;
  std::unique_ptr<zouOutlineBlock> fresh = NewBlock(&status);
  const std::shared_ptr<zouOutlineFormSet> names = m_names;  // outlives the save
  if (status == 0) status = fresh->BuildFromDefinitions(kind, stamp);
  if (status != 0) return status;
  m_inUse = fresh.get();
  status = Save();
  // fresh is destroyed on return, so m_inUse must stop pointing at it first.
  m_inUse = m_owned.get();
  return status;
}

// Expects the stale block to be loaded already, for the same definition. For this reason it does
// not begin with Open as Rebuild does: that would drop the block whose changes are to be kept.
zbsStatus zouOutlineBlockAccess::RebuildKeepingChanges(std::uint32_t stamp, zfdFormDefSet* definition,
                                                       std::uint32_t kind) {
  zbsStatus status = 0;
  if (definition != m_definition) return zin::kOutlineNoDefinition;
  std::unique_ptr<zouOutlineBlock> fresh = NewBlock(&status);
  const std::shared_ptr<zouOutlineFormSet> names = m_names;  // outlives the Open below
  if (status == 0) status = fresh->BuildFromDefinitions(kind, stamp);
  // The merge has to come before the Open below, which destroys m_owned. Without an owned block
  // the rebuilt list is saved as it stands.
  if (status == 0 && m_owned) status = fresh->Merge(*m_owned);
  if (status != 0) return status;
  m_names = names;
  if (zbsStatus s = Open(definition, kind); s != 0) return s;
  m_inUse = fresh.get();
  status = Save();
  m_inUse = m_owned.get();
  return status;
}

zbsStatus zouOutlineBlockAccess::RefreshAll(std::uint32_t stamp, zfdFormLibrary* library) {
  zbsStatus status = 0;
  if (library == nullptr) return zbs::kBadArgument;
  // Each Open in the loops clears these two requests, so they are held in locals and put back at
  // the end for a later refresh.
  const bool force = m_forceRebuild != 0;
  const bool validate = m_validateNames != 0;
  for (std::uint16_t i = 0; status == 0 && i < library->GetFormSetCount(); ++i) {
    zfdFormDefSet* definition = library->GetFormSet(i);
    if (definition == nullptr) {
      status = zbs::kNotFound;
      break;
    }
    for (std::uint32_t kind = 1; status == 0 && kind <= 4; ++kind) {
      // A pair that CheckArguments turns down is skipped and does not end the refresh.
      if (!CheckArguments(definition, kind)) continue;
      if (force) {
        status = Rebuild(stamp, definition, kind);
        continue;
      }
      if (zbsStatus s = Open(definition, kind); s != 0) {
        status = s;
        break;
      }
      // Set again for each kind, because the Open just above cleared it.
      if (validate) m_validateNames = 1;
      m_headerOnlyRequest = 1;
      m_requestedStamp = stamp;
      const zbsStatus loaded = Load();
      m_headerOnlyRequest = 0;
      switch (DecideRefresh(loaded, stamp)) {
        // Any status other than 0 ends both loops, so one block that cannot be handled leaves the
        // later ones untouched.
        case zouRefresh::kStop: status = loaded; break;
        case zouRefresh::kUpToDate: break;
        case zouRefresh::kRebuild: status = Rebuild(stamp, definition, kind); break;
        case zouRefresh::kMerge: status = RebuildKeepingChanges(stamp, definition, kind); break;
        default: status = zin::kOutlineNoDefinition; break;
      }
    }
  }
  // Closes the last block, so no definition of the library stays referenced here. An error from
  // the loops takes precedence over one from closing.
  const zbsStatus closed = Open(nullptr, 0);
  m_forceRebuild = force ? 1 : 0;
  m_validateNames = validate ? 1 : 0;
  return status != 0 ? status : closed;
}

// Builds the block anew instead of loading the stored one, so the order and categories come from
// the definitions, not from saved changes.
zbsStatus zouOutlineBlockAccess::PrepareForFormSet(std::vector<ztfFormBase*>* list, ztfFormSetBase* formSet,
                                                   std::uint32_t kind, bool attachedForms) {
  if (formSet == nullptr || kind < 1 || kind > 4) return zbs::kBadArgument;
  zfdFormDefSet* definition = formSet->GetFormDefinition();
  if (definition == nullptr) return zbs::kNotFound;
  if (zbsStatus s = Open(definition, kind); s != 0) return s;
  bool grouped = false;
  if (zbsStatus s = IsGroupedFormSet(&grouped); s != 0) return s;
  zbsStatus status = grouped ? BuildFromDefinitions() : BuildFromFormSet(formSet);
  if (status != 0) return status;
  if (m_inUse == nullptr) return zin::kOutlineMissingForm;
  if (zbsStatus s = EnsureLoaded(); s != 0) return s;
  return CollectFormsInOrder(list, formSet, attachedForms);
}

// Makes sure that the form of each always-listed entry (category 4) exists, together with the
// forms it sits in, so that the collection can find it in the form set.
zbsStatus zouOutlineBlockAccess::CreateGroupedForms(ztfFormSetBase* formSet) {
  return m_inUse->Walk([&](zouOutlineEntry& entry) -> zbsStatus {
    if (entry.category != 4) return 0;
    zfdFormDef* own = m_definition->Find(entry.name);
    if (own == nullptr) return zin::kOutlineMissingForm;
    // The chain of definitions from the outermost down to the entry's own.
    std::vector<zfdFormDef*> chain{own};
    // Each child definition names its outer one, which goes to the front. The limit of 64 ends the
    // search even if definitions name each other in a circle.
    while (chain.front()->GetKind() == zfdFormDef::kChild && chain.size() < 64) {
      zfdFormDef* outer = m_definition->Find(chain.front()->GetText11());
      if (outer == nullptr) return zin::kOutlineMissingForm;
      chain.insert(chain.begin(), outer);
    }
    std::vector<ztfFormBase*> above;  // the forms of the level above; none at the top
    for (std::size_t level = 0; level < chain.size(); ++level) {
      zfdFormDef* definition = chain[level];
      char name[9];
      std::string component = definition->GetNameText().GetText(name);
      const std::uint16_t kind = definition->GetKind();
      // Definitions of these kinds can have several copies, so the reference asks for copy 1.
      if (kind == zfdFormDef::kMultiCopy || kind == zfdFormDef::kChild) component += "[1]";
      std::vector<ztfFormBase*> found;
      const std::size_t parents = level == 0 ? 1 : above.size();
      for (std::size_t p = 0; p < parents; ++p) {
        zbsStatus status = 0;
        std::string text = component;
        if (level != 0) {
          ztfFormReference parent(&status, above[p]);
          if (status != 0) return status;
          // Below the top level the reference starts with the parent's own text: parent text P and
          // child B give "P:B[1]".
          text = std::string(parent.GetText()) + ":" + component;
        }
        ztfFormReference reference(&status, formSet, text.c_str());
        ztfForm* form = status == 0 ? reference.ResolveOrCreate(&status) : nullptr;
        if (status != 0) return status;
        // If a level yields no form and no error, the levels below it have no parent and nothing
        // is created for them.
        if (form != nullptr) found.push_back(form);
      }
      above.swap(found);
    }
    return 0;
  });
}

// Walks the block's entries and appends the matching forms to the list, keeping what the list
// already holds. Category 2 takes forms that pass PorSet, 3 those with an entered field, 4 all; 1
// takes none. With attachedForms, qualifying child forms are gathered on the side and inserted
// together at the end of the walk. A failing walk returns before that insertion, but forms already
// appended stay in the list.
zbsStatus zouOutlineBlockAccess::CollectFormsInOrder(std::vector<ztfFormBase*>* list, ztfFormSetBase* formSet,
                                                     bool attachedForms) {
  if (m_definition == nullptr) return zin::kOutlineNoDefinition;
  if (formSet == nullptr || list == nullptr) return zbs::kBadArgument;
  // A form set of another definition is no error: the list is left unchanged.
  if (formSet->GetFormDefinition() != m_definition) return 0;
  if (zbsStatus s = Ready(); s != 0) return s;
  bool grouped = false;
  if (zbsStatus s = IsGroupedFormSet(&grouped); s != 0) return s;
  if (grouped) {
    if (zbsStatus s = CreateGroupedForms(formSet); s != 0) return s;
  }
  // With attached forms: the number of the last entry whose definition is
  // excluded; the gathered forms go in where the walk passed it.
  std::uint32_t lastExcluded = 0;
  // Entries are numbered from 1, so 0 means that none is excluded. Both walks count every entry,
  // including those of category 1, which keeps their numbers in step.
  if (attachedForms) {
    std::uint32_t number = 0;
    if (zbsStatus s = m_inUse->Walk([&](zouOutlineEntry& entry) -> zbsStatus {
          ++number;
          zfdFormDef* definition = m_definition->Find(entry.name);
          if (definition == nullptr) return zin::kOutlineMissingForm;
          if (IsExcludedDefinition(definition)) lastExcluded = number;
          return 0;
        });
        s != 0)
      return s;
  }
  std::vector<ztfFormBase*> gathered;
  std::size_t insertAt = list->size();
  bool passedExcluded = false;
  std::uint32_t number = 0;
  zbsStatus walked = 0;
  const zbsStatus grown = zbs::Try([&] {
    walked = m_inUse->Walk([&](zouOutlineEntry& entry) -> zbsStatus {
      ++number;
      if (entry.category != 1) {
        if (entry.category < 1 || entry.category > 4) return zin::kOutlineMalformed;
        std::vector<ztfFormBase*> taken;
        // One entry can match several copies of a form, so the whole form set is searched, and the
        // matches are sorted before they are appended.
        for (std::uint16_t i = 0; i < formSet->GetFormCount(); ++i) {
          auto* form = dynamic_cast<ztfFormBase*>(formSet->GetFormAt(i));
          if (form == nullptr || !(form->GetNameKey() == entry.name)) continue;
          if (IsExcludedDefinition(form->GetDefinition())) continue;
          const bool take = entry.category == 4 || (entry.category == 2 && PorSet(form)) ||
                            (entry.category == 3 && HoldsEnteredField(form));
          if (take) taken.push_back(form);
        }
        std::stable_sort(taken.begin(), taken.end(), CopyOrderBefore);
        for (ztfFormBase* form : taken) {
          list->push_back(form);
          if (!attachedForms) continue;
          std::vector<ztfFormBase*> attached;
          const bool cells = form->GetDefinition() != nullptr && form->GetDefinition()->HasFlagBit12();
          for (std::uint16_t c = 0; c < form->GetChildCount(); ++c) {
            ztfFormBase* child = form->GetChildAt(c);
            if (child == nullptr) continue;
            const bool excludedChild = IsExcludedDefinition(child->GetDefinition());
            const auto* concrete = dynamic_cast<ztfForm*>(child);
            const bool onCell = cells && concrete != nullptr && concrete->GetParentField() != 0;
            // A child is attached when its definition is excluded or when it hangs on a field of a
            // form with flag bit 12, and in both cases only when PorSet accepts it.
            if ((excludedChild || onCell) && PorSet(child)) attached.push_back(child);
          }
          std::stable_sort(attached.begin(), attached.end(), CopyOrderBefore);
          gathered.insert(gathered.end(), attached.begin(), attached.end());
        }
      }
      // Only the position is noted here, because later entries can still add to gathered. With
      // entries A, D (excluded) and B, the list becomes A's forms, then the attached forms of both
      // A and B, then B's forms.
      if (attachedForms && number == lastExcluded) {
        insertAt = list->size();
        passedExcluded = true;
      }
      return 0;
    });
    if (walked != 0) return;
    if (!passedExcluded) insertAt = list->size();
    list->insert(list->begin() + static_cast<std::ptrdiff_t>(insertAt), gathered.begin(), gathered.end());
  });
  return grown != 0 ? grown : walked;
}

// --- cache files ------------------------------------------------------------

zbsStatus zouOutlineBlockFile::GetFilePath(std::string* path, const zfdFormDefSet* definition,
                                           std::uint32_t kind) const {
  static constexpr char kKindLetters[] = {'f', 'c', 'p', 'r'};
  if (kind < 1 || kind > 4 || definition == nullptr) return zbs::kBadArgument;
  std::string directory = m_directory;
  if (directory.empty()) {
    zbsEnvironment* environment = zbsEnvironment::GetEnvironment();
    if (environment == nullptr) return zin::kOutlineNoDefinition;
    zbsPath program;
    if (zbsStatus s = environment->GetProgramDirectory(&program); s != 0) return s;
    directory = program.GetText();
    // The switch needs a user cache directory to be set; without one the program's directory is
    // kept even though it is not writable.
    if (!zbsIsDirectoryWritable(directory) && !environment->GetUserCacheDirectory().empty()) {
      // The program's directory is read-only: the caches go to the user's.
      if (zbsStatus s = zbsCreatePrivateDirectory(environment->GetUserCacheDirectory()); s != 0) return s;
      directory = environment->GetUserCacheDirectory();
    }
  }
  // A ten-letter name "ABCDEFGHIJ" loses its first two letters, and kind 3 then gives
  // "CDEFGHIJ.cwp". Definitions whose names share their last eight characters would share a file.
  std::string name = definition->GetName();
  if (name.size() > 8) name = name.substr(name.size() - 8);
  return zbs::Try([&] {
    *path = (std::filesystem::path(directory) / (name + ".cw" + kKindLetters[kind - 1])).string();
  });
}

zbsStatus zouOutlineBlockFile::Load() {
  std::string path;
  if (zbsStatus s = GetFilePath(&path, GetDefinition(), GetKind()); s != 0) return s;
  zbsStatus status = 0;
  zbsInFileStream in(&status, path.c_str(), zbsStream::kBinary | zbsStream::kInput);
  // The open error is passed on unchanged, since DecideRefresh tells a missing file, which is
  // rebuilt, from other failures.
  if (status != 0) return status;
  return ReadBlock(in);
}

// The whole block is written to memory first, so a failure in WriteBlock returns before the
// existing cache file is touched.
zbsStatus zouOutlineBlockFile::Save() {
  std::string path;
  if (zbsStatus s = GetFilePath(&path, GetDefinition(), GetKind()); s != 0) return s;
  zbsStatus status = 0;
  ztfMemoryStream memory;
  {
    // The inner block ends the writer's life before the memory is read back. Sync comes before the
    // last status check so that an error in flushing is seen as well.
    ztfMemoryStreamWriter out(&status, &memory, zbsStream::kBinary | zbsStream::kOutput);
    if (status != 0) return status;
    status = WriteBlock(out);
    out.Sync();
    if (status == 0) status = out.GetStatus();
  }
  if (status != 0) return status;
  std::string bytes(memory.GetLength(), '\0');
  memory.Rewind();
  memory.Read(&status, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  if (status != 0) return status;
  return zbsReplaceFile(path.c_str(), bytes.data(), bytes.size());
}
