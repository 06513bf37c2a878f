// The compiled text blocks of a text container (blocks nested in block 8001
// n, read from the source that holds it). Numbers are little-endian and 16
// bits wide; keys are eight characters.
//
// 8003 (keyed text index): a name (16-bit length and characters), a group
//   count G; per group a key count and the first keys, the block id X and
//   record index Y of the group's rich text, an entry count and entries of a
//   second key and a 16-bit number Z.
// 8004 (grouped text index): a name; G; per group i a key count and the first
//   keys, a list count and lists of a key count and second keys; the text of
//   list j of group i is record j of block 8100 + i.
// 8005 (entry list): a count n; n entries of a text offset and three
//   numbers; then the text area of zero-terminated texts.
// 8010 (keyed text sets): a key count and the first keys; the main text-pair
//   set; G; per group a key count, the keys and a text-pair set.
// 8011 (named text sets): a count n; n counted texts (the names); n text-pair
//   sets, set i belonging to the name at position i of the names sorted
//   without regard to case.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/status.h"
#include "foundation/zbsId8.h"
#include "foundation/zbsString.h"
#include "formlib/zfdDataBlock.h"
#include "formlib/zfdTextPairSet.h"

// A block of container n: block id and nesting set, Open fetches it; 203
// without data.
class zfdContainerBlock : public zfdDataBlock {
 public:
  zfdContainerBlock(zfdFormDefBase* form, std::uint16_t blockId, std::uint16_t container);
  std::uint16_t GetContainer() const { return m_container; }
  ZBS_NODISCARD zbsStatus Open() override;

 private:
  std::uint16_t m_container;
};

// A container block whose data begins with a name; the payload follows it.
class zfdCalcNamedBlock : public zfdContainerBlock {
 public:
  using zfdContainerBlock::zfdContainerBlock;
  // Reads the name: 120 (closed) when it does not fit the block.
  ZBS_NODISCARD zbsStatus Open() override;
  ZBS_NODISCARD zbsStatus Close() override;
  ZBS_NODISCARD zbsStatus GetName(zbsString& name) const { return name.SetText(m_name.GetText()); }

 protected:
  const std::uint8_t* Payload() const { return m_payload; }

 private:
  zbsString m_name;
  const std::uint8_t* m_payload = nullptr;
};

class zfdKeyedTextIndexBlock : public zfdCalcNamedBlock {
 public:
  zfdKeyedTextIndexBlock(zfdFormDefBase* form, std::uint16_t container) : zfdCalcNamedBlock(form, 8003, container) {}
  // Opens and checks every group against the block's bytes (120, closed).
  ZBS_NODISCARD zbsStatus Open() override;

  // The first group listing key1 answers X and Y; without key2 Z is 0, with
  // key2 the first such group with an entry of key2 answers its Z.
  bool Find(const zbsId8& key1, const zbsId8* key2, std::uint16_t* x, std::uint16_t* y, std::uint16_t* z) const;
  bool HasText(const zbsId8& key1, const zbsId8* key2) const { return Find(key1, key2, nullptr, nullptr, nullptr); }
  // The listed rich text with its working copy made through the decoder and
  // indexed. Null when not listed (status unchanged) or on a failure (the
  // status).
  std::unique_ptr<zfdTermKind9Body> GetText(zbsStatus* status, zfdTextUnpacker* decoder, const zbsId8& key1,
                                            const zbsId8* key2, std::uint16_t* z) const;
  // Appends every first key of every group, in order.
  void CollectFirstKeys(std::vector<zbsId8>& keys) const;
};

class zfdGroupedTextIndexBlock : public zfdCalcNamedBlock {
 public:
  zfdGroupedTextIndexBlock(zfdFormDefBase* form, std::uint16_t container)
      : zfdCalcNamedBlock(form, 8004, container) {}
  ZBS_NODISCARD zbsStatus Open() override;

  // Group i listing key1 whose list j lists key2: block 8100 + i, record j.
  bool Find(const zbsId8& key1, const zbsId8& key2, std::uint16_t* blockId, std::uint16_t* record) const;
  // False without key2.
  bool HasText(const zbsId8& key1, const zbsId8* key2) const {
    return key2 != nullptr && Find(key1, *key2, nullptr, nullptr);
  }
  std::unique_ptr<zfdTermKind9Body> GetText(zbsStatus* status, zfdTextUnpacker* decoder, const zbsId8& key1,
                                            const zbsId8& key2) const;
  void CollectFirstKeys(std::vector<zbsId8>& keys) const;
};

class zfdCalcEntryListBlock : public zfdContainerBlock {
 public:
  zfdCalcEntryListBlock(zfdFormDefBase* form, std::uint16_t container) : zfdContainerBlock(form, 8005, container) {}
  // Reads the count: 120 (closed) when the entries do not fit the block.
  ZBS_NODISCARD zbsStatus Open() override;
  ZBS_NODISCARD zbsStatus Close() override;
  std::uint16_t GetCount() const { return m_count; }
  // Entry i: 5 when i is not below the count; kCorrupt when its text does not
  // lie, terminated, within the block.
  ZBS_NODISCARD zbsStatus GetEntry(std::uint16_t i, zbsString& text, std::uint16_t* first, std::uint16_t* second,
                     std::uint16_t* third) const;

 private:
  std::uint16_t m_count = 0;
};

class zfdKeyedTextSetBlock : public zfdContainerBlock {
 public:
  zfdKeyedTextSetBlock(zfdFormDefBase* form, std::uint16_t container) : zfdContainerBlock(form, 8010, container) {}
  // Checks the keys, the sets and the groups against the block's bytes
  // (120, closed).
  ZBS_NODISCARD zbsStatus Open() override;

  // Collects the sets that key1 (and key2) select: zfd::kNoTextSet when key1 is not a
  // first key, or when only matching sets are asked for and no group lists
  // key2. Without onlyMatching the main set and every group's set are added;
  // with it only the first group listing key2. Each group's keys are
  // appended to keyLists when key2 is given; *count is the number of pairs
  // in the sets added. Does nothing when the status is already non-zero.
  void FindSets(zbsStatus* status, const zbsId8& key1, const zbsId8* key2, bool onlyMatching,
                std::vector<std::unique_ptr<zfdTextPairSet>>& sets, std::vector<std::vector<zbsId8>>& keyLists,
                std::uint32_t* count) const;
  // The one set the keys select, or null (zfd::kNoTextSet is turned into 0).
  std::unique_ptr<zfdTextPairSet> FindSet(zbsStatus* status, const zbsId8& key1, const zbsId8* key2) const;
  void CollectFirstKeys(std::vector<zbsId8>& keys) const;
  // Without key2: key1 is a first key; with key2: some group lists key2.
  bool Matches(const zbsId8& key1, const zbsId8* key2) const;

 private:
  bool IsFirstKey(const zbsId8& key) const;
  // The group area after the main set.
  const std::uint8_t* Groups() const;
};

// Record `record` of text record block `blockId` (8100 + n) of the
// container, with its working copy made through the decoder (unpacked when
// none is given) and indexed; null with the status on failure (the block's
// status when it is missing, 120 when the record is not there or does not
// fit).
std::unique_ptr<zfdTermKind9Body> zfdLoadContainerText(zbsStatus* status, zfdFormDefBase* form,
                                                       std::uint16_t container, std::uint16_t blockId,
                                                       std::uint16_t record, zfdTextUnpacker* decoder);

class zfdNamedTextSetBlock : public zfdContainerBlock {
 public:
  zfdNamedTextSetBlock(zfdFormDefBase* form, std::uint16_t container) : zfdContainerBlock(form, 8011, container) {}
  // Reads the names and sorts them without regard to case; kCorrupt (closed)
  // when the names or the sets do not fit the block.
  ZBS_NODISCARD zbsStatus Open() override;
  ZBS_NODISCARD zbsStatus Close() override;
  std::uint16_t GetCount() const { return static_cast<std::uint16_t>(m_names.size()); }
  // Name i of the sorted list; 5 when i is out of range.
  ZBS_NODISCARD zbsStatus GetName(std::uint16_t i, zbsString& name) const;
  // The set of the name (compared without regard to case), bound; null when
  // the name is not listed.
  std::unique_ptr<zfdTextPairSet> FindSet(const zbsString& name) const;

 private:
  std::vector<std::unique_ptr<zbsString>> m_names;
  const std::uint8_t* m_sets = nullptr;
};
