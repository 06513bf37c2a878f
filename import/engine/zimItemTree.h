// zimImportItem and zimItemTree: the finance program's transactions (or
// the business program's accounts) as the import lists and writes them.
//
// An item comes from one 142-byte transaction record of the bridge library
// (zimImportItem::FromRecord reads it at its offsets). The tree groups the
// items: top-level category nodes (by tax line and category; by category
// alone for the business program), under them class nodes (by copy and
// class) when an item has a class, and the items themselves as leaves,
// ordered by name ignoring case, equal names in the order they were added.
// Group nodes keep the sum of their items' amounts and their count.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "foundation/status.h"

class zimTaxLineTable;

struct zimImportItem {
  // Node kinds.
  static constexpr std::uint32_t kLeaf = 0;
  static constexpr std::uint32_t kClassGroup = 2;
  static constexpr std::uint32_t kCategoryGroup = 3;
  // The size of a transaction record and the line of capital gains.
  static constexpr std::size_t kRecordSize = 142;
  static constexpr std::uint16_t kCapitalGainLine = 810;
  // The business program's "no line".
  static constexpr std::uint16_t kBusinessNoLine = 9920;

  std::string name;
  double amount = 0;  // in cents
  std::uint32_t keep = 0;
  std::string copy = "1";
  std::string className;
  std::uint16_t classNumber = 0;
  std::uint16_t count = 0;
  std::string formText;
  std::string lineText;
  bool linked = false;
  std::uint16_t line = 0;
  std::uint16_t category = 0;
  std::uint16_t itemNumber = 0;
  std::string reference;
  std::uint32_t kind = kLeaf;
  std::uint32_t date = 0;  // byte 0 day, byte 1 month, byte 2 year
  std::uint32_t product = 0;
  std::uint16_t bridgeWord = 0;
  std::uint16_t secondNumber = 0;
  // The tax code the record carried when the table does not know it (the
  // item is then unlinked, line 0): the import lists it rather than drop
  // the account's amounts without a word. 0 otherwise.
  std::uint16_t unknownCode = 0;
  // The record's kind (offset 128): the personal program sends kind 0 for
  // records it does not mean to be imported, 2 for capital gains.
  std::uint32_t recordKind = 0;

  // The item of a record; the texts are read within their widths, so a
  // text without its NUL stays within its field. The table (may be null)
  // maps and checks the line.
  ZBS_NODISCARD static zbsStatus FromRecord(std::span<const std::uint8_t, kRecordSize> record, const char* className,
                                            std::uint32_t product, const zimTaxLineTable* table, zimImportItem* item);
  // "month/day/year" of the packed date, without leading zeros.
  std::string GetDateText() const;
};

// A copy text as the import keeps it: trailing blanks dropped, "1" .. "15"
// in one or two characters kept, anything else "1".
std::string zimNormalizeCopyText(const char* text, std::size_t width);

class zimTreeNode {
 public:
  struct Less {
    bool operator()(const zimTreeNode* a, const zimTreeNode* b) const;
    bool byCategoryOnly = false;
  };
  using Children = std::multiset<zimTreeNode*, Less>;

  zimImportItem item;
  zimTreeNode* parent = nullptr;
  // The children in their order (none on leaves).
  const Children* GetChildren() const { return m_children.get(); }

 private:
  friend class zimItemTree;
  std::unique_ptr<Children> m_children;
  std::vector<std::unique_ptr<zimTreeNode>> m_owned;
};

class zimItemTree {
 public:
  // Product 1 (the business program) groups by category alone.
  explicit zimItemTree(std::uint32_t product);
  ~zimItemTree();
  zimItemTree(const zimItemTree&) = delete;
  zimItemTree& operator=(const zimItemTree&) = delete;

  // Files the item under its groups; false (and nothing added) for an item
  // of amount 0 without the keep flag, or when memory ran out (*status).
  bool AddItem(zbsStatus* status, const zimImportItem& item);
  // Every node, depth first in order, parents before their children.
  void Walk(const std::function<void(const zimTreeNode&)>& visit) const;
  void Clear();
  const zimTreeNode::Children& GetTopLevel() const { return m_top; }
  const zimTreeNode* GetLastLeaf() const { return m_lastLeaf; }

 private:
  zimTreeNode* FindOrAddGroup(zbsStatus* status, zimTreeNode* parent, const zimImportItem& item, std::uint32_t kind);
  zimTreeNode* Adopt(zbsStatus* status, zimTreeNode* parent, std::unique_ptr<zimTreeNode> node);

  zimTreeNode::Less m_less;
  zimTreeNode::Children m_top;
  std::vector<std::unique_ptr<zimTreeNode>> m_owned;
  const zimTreeNode* m_lastLeaf = nullptr;
};
