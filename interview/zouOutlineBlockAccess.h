// zouOutlineBlockAccess: how the rest of the program uses form-order blocks.
// It opens the block of one form-set definition and order kind, builds,
// loads, saves, refreshes and edits it, and collects a form set's forms in
// the block's order. Subclasses supply the storage: zouOutlineBlockFile keeps
// each block in a small cache file ("<name>.cwf", ".cwc", ".cwp", ".cwr" by
// kind) written atomically; an access without storage answers
// kOutlineNoDefinition from Load and Save and builds its block each time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/status.h"
#include "interview/zouOutlineBlock.h"

class zbsStream;
class zfdFormDefSet;
class zfdFormLibrary;
class ztfFormBase;
class ztfFormSetBase;

// What DecideRefresh answers after a load.
namespace zouRefresh {
inline constexpr int kStop = 0;
inline constexpr int kUpToDate = 1;
inline constexpr int kRebuild = 2;
inline constexpr int kMerge = 3;
}  // namespace zouRefresh

class zouOutlineBlockAccess {
 public:
  // Definition flag of a grouped form set.
  static constexpr std::int32_t kGroupedFormSetFlag = 0x100000;

  zouOutlineBlockAccess();
  virtual ~zouOutlineBlockAccess();
  zouOutlineBlockAccess(const zouOutlineBlockAccess&) = delete;
  zouOutlineBlockAccess& operator=(const zouOutlineBlockAccess&) = delete;

  // Drops the owned block and the inputs, then keeps the definition and
  // kind; zbs::kBadArgument unless CheckArguments accepts them (a null
  // definition closes without error).
  ZBS_NODISCARD virtual zbsStatus Open(zfdFormDefSet* definition, std::uint32_t kind);
  ZBS_NODISCARD virtual zbsStatus BuildFromDefinitions();
  ZBS_NODISCARD virtual zbsStatus BuildFromFormSet(ztfFormSetBase* formSet);
  // Fills the owned block from storage.
  ZBS_NODISCARD virtual zbsStatus Load() = 0;
  // Writes the block in use to storage.
  ZBS_NODISCARD virtual zbsStatus Save() = 0;
  ZBS_NODISCARD virtual zbsStatus ReadBlock(zbsStream& stream);
  ZBS_NODISCARD virtual zbsStatus WriteBlock(zbsStream& stream);
  ZBS_NODISCARD virtual zbsStatus RestoreDefaults();
  ZBS_NODISCARD virtual zbsStatus ResetCategories();
  ZBS_NODISCARD virtual zbsStatus SortByOrder();
  ZBS_NODISCARD virtual zbsStatus ClearMarks();
  ZBS_NODISCARD virtual zbsStatus IsGroupedFormSet(bool* grouped) const;
  ZBS_NODISCARD virtual zbsStatus GetListedCount(std::uint32_t* count);
  ZBS_NODISCARD virtual zbsStatus GetEntryInfo(zouBlockMergeScratch& info, std::uint32_t index);
  virtual zfdFormDefSet* GetDefinition() const { return m_definition; }
  virtual std::uint32_t GetKind() const { return m_kind; }
  // Appends the form set's forms in the block's order (below).
  ZBS_NODISCARD virtual zbsStatus CollectFormsInOrder(std::vector<ztfFormBase*>* list, ztfFormSetBase* formSet,
                                                      bool attachedForms);
  ZBS_NODISCARD virtual zbsStatus SetCategory(std::uint32_t category, std::uint32_t index);
  ZBS_NODISCARD virtual zbsStatus MoveEntries(std::uint32_t first, std::uint32_t count, std::uint32_t distance,
                                              bool backwards);
  virtual void SetForceRebuild() { m_forceRebuild = 1; }
  virtual void SetValidateNames() { m_validateNames = 1; }
  // Brings every block of every form-set definition of the library up to the
  // stamp: loads each, keeps it when current, merges it with a rebuilt one
  // when stale, rebuilds it when missing or damaged.
  ZBS_NODISCARD virtual zbsStatus RefreshAll(std::uint32_t stamp, zfdFormLibrary* library);
  virtual bool CheckArguments(const zfdFormDefSet* definition, std::uint32_t kind) const;
  // After a load: zouRefresh::kUpToDate, kMerge, kRebuild or kStop.
  virtual int DecideRefresh(zbsStatus last, std::uint32_t stamp) const;
  ZBS_NODISCARD virtual zbsStatus EnsureBlock();
  ZBS_NODISCARD virtual zbsStatus LoadWithStamp(std::uint32_t stamp, zfdFormDefSet* definition,
                                                std::uint32_t kind);
  ZBS_NODISCARD virtual zbsStatus Rebuild(std::uint32_t stamp, zfdFormDefSet* definition, std::uint32_t kind);
  ZBS_NODISCARD virtual zbsStatus RebuildKeepingChanges(std::uint32_t stamp, zfdFormDefSet* definition,
                                                        std::uint32_t kind);
  ZBS_NODISCARD virtual zbsStatus EnsureLoaded();
  // Opens the form set's definition and kind, builds the block (from all
  // definitions for a grouped form set, else from the form set's forms) and
  // collects the forms in order.
  ZBS_NODISCARD virtual zbsStatus PrepareForFormSet(std::vector<ztfFormBase*>* list, ztfFormSetBase* formSet,
                                                    std::uint32_t kind, bool attachedForms);

  // The block in use (the owned one, or a temporary one during a save).
  const zouOutlineBlock* GetBlockInUse() const { return m_inUse; }

 protected:
  // Makes a block over the definition's form set names; null when memory
  // runs out.
  std::unique_ptr<zouOutlineBlock> NewBlock(zbsStatus* status);

 private:
  ZBS_NODISCARD zbsStatus Ready();
  ZBS_NODISCARD zbsStatus CreateGroupedForms(ztfFormSetBase* formSet);

  zfdFormDefSet* m_definition = nullptr;
  std::uint32_t m_kind = 0;
  zouOutlineBlock* m_inUse = nullptr;
  std::unique_ptr<zouOutlineBlock> m_owned;
  std::uint16_t m_forceRebuild = 0;
  std::uint16_t m_validateNames = 0;
  std::uint32_t m_requestedStamp = 0;
  std::uint16_t m_headerOnlyRequest = 0;
  // The names the blocks are checked against, made per definition; shared
  // so that a temporary block outlives an Open.
  std::shared_ptr<zouOutlineFormSet> m_names;
};

// Keeps each block in a cache file in the program directory (the user's cache
// directory when the program's may not be written).
class zouOutlineBlockFile : public zouOutlineBlockAccess {
 public:
  // Files in the engine environment's program directory.
  zouOutlineBlockFile() = default;
  // Files in the given directory.
  explicit zouOutlineBlockFile(std::string directory) : m_directory(std::move(directory)) {}

  // Reads the cache file through ReadBlock: 117 when it does not exist.
  ZBS_NODISCARD zbsStatus Load() override;
  // Writes the block in use into memory, then replaces the cache file with
  // those bytes atomically.
  ZBS_NODISCARD zbsStatus Save() override;
  // The definition's name (its last 8 characters when longer) with ".cw" and
  // 'f', 'c', 'p' or 'r' for kinds 1 to 4; zbs::kBadArgument for another kind.
  ZBS_NODISCARD virtual zbsStatus GetFilePath(std::string* path, const zfdFormDefSet* definition,
                                              std::uint32_t kind) const;

 private:
  std::string m_directory;
};
