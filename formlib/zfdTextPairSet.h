// Compiled text pairs and the record blocks of rich texts they refer to.
//
// A pair text (first or second) is one byte: when non-zero a rich text
// follows inline; when zero, a 16-bit block id and a 16-bit record index
// name a rich text in text record block 8100 + n of the same container.
// A text pair is a presence byte and the first text when it is non-zero,
// then a presence byte and the second text when it is non-zero. A text-pair
// set is two counted texts and a plain record table of text pairs. Numbers
// are little-endian.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/status.h"
#include "foundation/zbsPtrArray.h"
#include "foundation/zbsString.h"
#include "formlib/zfdBlockItem.h"
#include "formlib/zfdRecordTable.h"
#include "formlib/zfdTableBlock.h"
#include "formlib/zfdTermKind9Body.h"

class zfdFormDefBase;

// Block 8100 + n of a container: a plain record table of rich texts.
class zfdTextRecordBlock : public zfdTableBlock {
 public:
  static constexpr std::uint16_t kFirstBlockId = 8100;
  zfdTextRecordBlock(zfdFormDefBase* form, std::uint16_t blockId, std::uint16_t container);
};

// A text of a text pair, inline or by reference.
class zfdPairText : public zfdBlockItem {
 public:
  zfdPairText() = default;
  zfdPairText(const zfdPairText&) = delete;
  zfdPairText& operator=(const zfdPairText&) = delete;
  ~zfdPairText() override;

  // 1 + the inline text's size, or 5; 0 while unbound.
  std::uint32_t GetSize() const override;
  // Binds the inline text in place, or reads the reference; unbound when
  // either does not fit. Drops a body resolved before.
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override;

  // The rich text: the inline one, or record `record index` of the referred
  // block (8100 or above) of the container, opened and kept open until
  // CloseReference. Its working copy is made through the decoder (unpacked
  // when none is given) and indexed. Null with the status on failure, and
  // null when a non-zero status is given or a reference names a block below
  // 8100. The text belongs to this item.
  zfdTermKind9Body* Resolve(zbsStatus* status, zfdTextUnpacker* decoder);
  // Closes and deletes the reference block (and the body bound in it).
  ZBS_NODISCARD zbsStatus CloseReference(zbsStatus* status);

  void SetOwner(zfdFormDefBase* form) { m_owner = form; }
  void SetContainer(std::uint16_t n) { m_container = n; }
  bool IsInline() const { return m_inline; }
  std::uint16_t GetBlockId() const { return m_blockId; }
  std::uint16_t GetRecordIndex() const { return m_recordIndex; }
  std::uint16_t GetContainer() const { return m_container; }

 private:
  std::unique_ptr<zfdTermKind9Body> m_body;
  std::unique_ptr<zfdTextRecordBlock> m_reference;
  zfdFormDefBase* m_owner = nullptr;
  bool m_inline = false;
  std::uint16_t m_blockId = 0;
  std::uint16_t m_recordIndex = 0;
  std::uint16_t m_container = 0;
};

class zfdPairTextFirst : public zfdPairText {
 public:
  static constexpr std::uint16_t kTypeId = 1296;
  std::uint16_t GetTypeId() const override { return kTypeId; }
};
class zfdPairTextSecond : public zfdPairText {
 public:
  static constexpr std::uint16_t kTypeId = 1297;
  std::uint16_t GetTypeId() const override { return kTypeId; }
};

class zfdTextPair : public zfdBlockItem {
 public:
  static constexpr std::uint16_t kTypeId = 1298;
  zfdTextPair() = default;
  zfdTextPair(const zfdTextPair&) = delete;
  zfdTextPair& operator=(const zfdTextPair&) = delete;
  ~zfdTextPair() override;
  std::uint16_t GetTypeId() const override { return kTypeId; }

  // Each present text's size + 1, or 1 for an absent one; 0 while unbound.
  std::uint32_t GetSize() const override;
  // Makes and binds the present texts; unbound when anything does not fit.
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override;
  // Passed on to both texts.
  void SetOwner(zfdFormDefBase* form);
  void SetContainer(std::uint16_t n);

  // The texts; null when absent.
  zfdPairTextFirst* GetFirst() const { return m_first.get(); }
  zfdPairTextSecond* GetSecond() const { return m_second.get(); }

 private:
  std::unique_ptr<zfdPairTextFirst> m_first;
  std::unique_ptr<zfdPairTextSecond> m_second;
  zfdFormDefBase* m_owner = nullptr;
  std::uint16_t m_container = 0;
};

class zfdTextPairSet : public zfdBlockItem {
 public:
  static constexpr std::uint16_t kTypeId = 1299;
  zfdTextPairSet() = default;
  zfdTextPairSet(zfdFormDefBase* form, std::uint16_t container) : m_owner(form), m_container(container) {}
  std::uint16_t GetTypeId() const override { return kTypeId; }

  // The two texts and the table; 0 while unbound.
  std::uint32_t GetSize() const override { return IsBound() ? m_size : 0; }
  // Unbound when the texts, the table or any pair does not fit.
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override;

  void SetOwner(zfdFormDefBase* form) { m_owner = form; }
  void SetContainer(std::uint16_t n) { m_container = n; }
  zfdFormDefBase* GetOwner() const { return m_owner; }
  std::uint16_t GetContainer() const { return m_container; }

  std::uint16_t GetPairCount() const { return m_pairs.GetCount(); }
  // Binds pair i and gives it the set's owner and container (unbound when i
  // is not below the count).
  void BindPair(std::uint16_t i, zfdTextPair& pair) const;
  ZBS_NODISCARD zbsStatus GetFirstText(zbsString& text) const { return text.SetText(m_first.GetText()); }
  ZBS_NODISCARD zbsStatus GetSecondText(zbsString& text) const { return text.SetText(m_second.GetText()); }

  // For each pair in order, the ids (values) of its first text, then of its
  // second, resolved through the decoder; the first failure ends the walk.
  // Does nothing when the status is already non-zero.
  void CollectIds(zbsStatus* status, zbsPtrArray& list, zfdTextUnpacker* decoder = nullptr) const;
  void CollectValues(zbsStatus* status, zbsPtrArray& list, zfdTextUnpacker* decoder = nullptr) const;

 private:
  void Collect(zbsStatus* status, zbsPtrArray& list, zfdTextUnpacker* decoder, bool ids) const;

  zbsString m_first;
  zbsString m_second;
  zfdRecordTable m_pairs{zfdRecordTable::kPlain, false, false};
  std::uint32_t m_size = 0;
  zfdFormDefBase* m_owner = nullptr;
  std::uint16_t m_container = 0;
};
