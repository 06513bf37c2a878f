// zinItemReader: the interview tree's access to the compiled interview of a
// form-set definition.
//
// Kind 0 reads every interview item set of the definition (block 3302 with
// sub-id 0, 1, 2 ... until one is missing); kind 1 reads the single set of
// block 3300 and kind 2 that of block 3301. Each set is one block holder:
// the reader counts the items bound from it and closes the set when the last
// one is released (the single set of kinds 1 and 2 stays open).
//
// While it is built the reader indexes, over all sets, the names of their
// items and named records (first index), the names of their named-entry
// tables (second index), and the pairs of keys of their item lists (pair
// index), so that a name or pair finds its set without opening the others.
//
// What the compiled sets call an item "at a position" is the item the key
// index lists for a form key and field number; the fallback lookup is the
// item listed for the form key and number 0. A set's header item is its
// default record when the header names one, else its first item record.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/status.h"
#include "foundation/zbsId8.h"
#include "foundation/zbsObject.h"
#include "formlib/zfdInterviewItemSetBlock.h"

class zfdFormDefBase;
class zfdInterviewItemRecord;
class zfdNamedEntryItem;
class zfdNamedEntryRecord;

namespace zin {
// Reader kinds.
inline constexpr std::int32_t kAllSets = 0;
inline constexpr std::int32_t kSet3300 = 1;
inline constexpr std::int32_t kSet3301 = 2;
// Block ids of the compiled interview.
inline constexpr std::uint16_t kSetBlock3300 = 3300;
inline constexpr std::uint16_t kSetBlock3301 = 3301;
inline constexpr std::uint16_t kSetBlock3302 = 3302;
// The block number that asks for the current block.
inline constexpr std::uint16_t kCurrentBlock = 0xFFFF;
}  // namespace zin

class zinItemReader : public zbsObject {
 public:
  using ItemList = zfdInterviewItemSetBlock::ItemRecordList;

  // Builds the reader (see the header comment). *status gets the first
  // failure; 3 when memory runs out.
  zinItemReader(zbsStatus* status, zfdFormDefBase* definition, std::int32_t kind);
  // Closes every set still open.
  ~zinItemReader() override;
  zinItemReader(const zinItemReader&) = delete;
  zinItemReader& operator=(const zinItemReader&) = delete;

  std::int32_t GetKind() const { return m_kind; }
  // 1 for kinds 1 and 2, else the number of sets read.
  std::uint16_t GetBlockCount() const;
  // The current set's sub-id; -1 when there is none.
  std::int32_t GetCurrentBlockNumber() const;

  // Makes set n current (kinds 1 and 2 always use their one set; 0xFFFF the
  // current one) and binds its header item; 202 beyond the last set.
  void SelectBlock(zbsStatus* status, zfdInterviewItemRecord& item, std::uint16_t blockNumber);
  // The item (or, Alt, the named-entry record) of the name: 1 bound, 0 when
  // the name has none.
  int BindByName(zbsStatus* status, const char* name, zfdInterviewItemRecord& item);
  int BindByNameAlt(zbsStatus* status, const char* name, zfdNamedEntryRecord& item);
  // The item the current set lists for the form key and field number; with
  // the fallback flag, the one listed for number 0 when there is none. 1
  // bound, 0 none.
  int BindNext(zbsStatus* status, const zbsId8& formKey, std::uint16_t field, zfdInterviewItemRecord& item,
               bool fallback);
  // The same over every set, starting with the current one; the set that
  // answers becomes current.
  int BindAtField(zbsStatus* status, const zbsId8& formKey, std::uint16_t field, zfdInterviewItemRecord& item,
                  bool fallback);
  // Appends the items that the set lists for the pair (table key blank: the
  // form alone); the set becomes current.
  void FindItemsForForm(zbsStatus* status, const zbsId8& formKey, const zbsId8& tableKey, ItemList* list,
                        std::uint16_t blockNumber);
  // The named entry of the name from a set's named-entry table; the set is
  // then held open until ReleaseHeld. 1 bound, 0 none.
  int BindBySecondName(zbsStatus* status, const char* name, zfdNamedEntryItem& entry);

  // Gives back an item bound by this reader; an item no open set holds
  // changes nothing.
  void Release(zbsStatus* status, zfdInterviewItemRecord& item);
  void ReleaseAlt(zbsStatus* status, zfdNamedEntryRecord& item);
  // Lets the current set close its named-entry table and be closed.
  void ReleaseHeld(zbsStatus* status);

  // For tests: the bound items counted on a set.
  std::uint32_t GetUseCount(std::uint16_t blockNumber) const;
  bool IsBlockOpen(std::uint16_t blockNumber) const;

 private:
  struct Holder {
    std::unique_ptr<zfdInterviewItemSetBlock> set;
    std::uint32_t uses = 0;
    bool keepOpen = false;
    bool held = false;
    bool open = false;
  };
  void OpenHolder(zbsStatus* status, Holder& holder);
  // Closes the holder's set when nothing holds it open.
  void CloseIfIdle(zbsStatus* status, Holder& holder);
  Holder* HolderFor(std::uint16_t blockNumber);
  Holder* HolderForName(const std::map<std::string, std::uint16_t>& index, const char* name);
  void IndexSet(zbsStatus* status, Holder& holder, std::uint16_t number);
  template <class Record, class Give>
  void ReleaseWith(zbsStatus* status, Record& item, Give give);
  // Binds the item named `name` in the first set that lists the name, found
  // there by `find` (set, name, item): 1 when bound, 0 when absent.
  template <class Record, class Find>
  int BindFirstNamed(zbsStatus* status, const char* name, Record& item, Find find);

  std::int32_t m_kind;
  Holder* m_current = nullptr;
  std::vector<std::unique_ptr<Holder>> m_holders;
  std::map<std::string, std::uint16_t> m_firstNames;
  std::map<std::string, std::uint16_t> m_secondNames;
  std::map<std::pair<std::string, std::string>, std::vector<std::uint16_t>> m_pairs;
};
