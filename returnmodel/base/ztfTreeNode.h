// ztfTreeNode: the base of the named trees the return model keeps in memory
// (navigation nodes, the topic outline, item, locator and condition nodes),
// and the depth-first iterators over them.
//
// A node owns its children (deleting a node deletes its subtree), keeps a set
// of lower-case search words that always includes its own name, an optional
// data key by which it is found again after a reload, and a few display
// flags. A node may be bound to an outline (ztfTreeOutline), which is told of
// every change so that the windows showing it can repaint.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/status.h"
#include "foundation/zbsIterator.h"
#include "foundation/zbsObject.h"
#include "foundation/zbsPtrArray.h"
#include "foundation/zbsString.h"

class zbsStream;
class ztfChangeNote;
class ztfDataKey;
class ztfTreeNode;

// What a tree node needs of the outline it is bound to. The outline keeps a
// hidden root (depth -1) above its top-level nodes.
class ztfTreeOutline {
 public:
  virtual ~ztfTreeOutline() = default;
  virtual ztfTreeNode* GetHiddenRoot() const = 0;
  virtual ztfTreeNode* GetCurrentNode() const = 0;
  // Makes a node (or none) the current node.
  virtual void SetCurrentNode(zbsStatus* status, ztfTreeNode* node) = 0;
  // Whether the outline has a notifier and its notifications are enabled.
  virtual bool NotificationsEnabled() const = 0;
  // The outline's notification record, filled and sent for each change.
  virtual ztfChangeNote* GetChangeNote() = 0;
};

namespace ztfTree {
// Change codes sent to a bound outline.
inline constexpr std::uint32_t kChildAdded = 1;
inline constexpr std::uint32_t kChildRemoved = 2;
inline constexpr std::uint32_t kAttributeChanged = 3;
inline constexpr std::uint32_t kResorted = 4;
// The removed index reported when the child was not in the list.
inline constexpr std::uint16_t kNotAChild = 0xFFFF;
// Filters of GetChildCount and the sibling walks.
inline constexpr int kAllChildren = 0;
inline constexpr int kOpenChildren = 1;
inline constexpr int kClosedChildren = 2;
// Bytes of the work buffer through which a node's state is written.
inline constexpr std::uint32_t kStateBufferBytes = 2000;
}  // namespace ztfTree

class ztfTreeNode : public zbsObject {
 public:
  static constexpr std::uint16_t kTypeId = 2401;

  ztfTreeNode();
  // Deletes every child, and so the whole subtree.
  ~ztfTreeNode() override;
  ztfTreeNode(const ztfTreeNode&) = delete;
  ztfTreeNode& operator=(const ztfTreeNode&) = delete;

  std::uint16_t GetTypeId() const override { return kTypeId; }
  virtual bool IsKindOf(std::uint16_t classId) const { return classId == kTypeId; }
  virtual void Resort(zbsStatus* status, bool recursive);
  virtual void ReadState(zbsStatus* status, zbsStream* stream);
  virtual void WriteState(zbsStatus* status, zbsStream* stream);
  virtual void ClearNames(zbsStatus* status, bool recursive);
  virtual void ClearMarks(zbsStatus* status, bool recursive);
  virtual void ClearStates(zbsStatus* status, bool recursive);
  virtual void CloseAll(zbsStatus* status, bool recursive);
  // Appends a ztfSearchHit (owned by the list) to `hits` for every node
  // whose keywords contain each of the lower-case words.
  virtual void Search(zbsStatus* status, const std::vector<std::string>& words, zbsPtrArray* hits,
                      bool recursive);

  // --- Structure.
  // position -1 appends (in comparator order when this node is sorted);
  // any other value inserts at that index. The child becomes owned.
  void AddChild(zbsStatus* status, ztfTreeNode* child, int position = -1);
  // Ownership of the child passes to the caller.
  void RemoveChild(zbsStatus* status, ztfTreeNode* child);
  ztfTreeNode* GetChild(int index) const;
  std::uint16_t GetChildCount(int kind = ztfTree::kAllChildren) const;
  // Null for a root, and for a bound node whose parent is the hidden root.
  ztfTreeNode* GetParent() const;
  // The stored parent, the hidden root included.
  ztfTreeNode* GetParentNode() const { return m_parent; }
  ztfTreeNode* GetNextSibling(int kind = ztfTree::kAllChildren) const;
  ztfTreeNode* GetPrevSibling(int kind = ztfTree::kAllChildren) const;
  ztfTreeNode* IsAncestorOf(const ztfTreeNode* node, bool recursive) const;
  std::int16_t GetLevel() const { return m_depth; }
  void SetLevel(std::int16_t depth);
  void Bind(ztfTreeOutline* outline, bool recursive);
  ztfTreeOutline* GetOutline() const { return m_outline; }
  ztfTreeNode* FindChildByKey(const ztfDataKey* key, bool recursive) const;
  void Renumber();
  void SetIndex(std::int16_t index) { m_index = index; }
  std::int16_t GetIndex() const { return m_index; }

  // --- Attributes.
  void GetName(zbsString& name) const { name = m_name; }
  const zbsString& GetNameText() const { return m_name; }
  void SetName(zbsStatus* status, const zbsString& name);
  void SetMark(zbsStatus* status, std::uint16_t mark);
  std::uint16_t GetMark() const { return m_mark; }
  void SetState(zbsStatus* status, std::int32_t state);
  std::int32_t GetState() const { return m_state; }
  void SetOpen(zbsStatus* status, bool open);
  bool GetOpenFlag() const { return m_open != 0; }
  bool IsOpen(bool excludeCurrent) const;
  void SetIndicator(zbsStatus* status, std::uint16_t value);
  std::uint16_t GetIndicator() const { return m_indicator; }
  // The node's class id (low byte first) followed by the bytes; nothing
  // when bytes is null.
  void SetData(zbsStatus* status, const void* bytes, std::uint32_t length);
  const ztfDataKey* GetData() const { return m_key.get(); }
  void AddKeyword(zbsStatus* status, const char* word);
  const std::vector<std::string>& GetKeywords() const { return m_keywords; }

  // --- Sorting.
  void SetComparator(zbsCompareFn comparator) { m_comparator = comparator; }
  zbsCompareFn GetComparator() const { return m_comparator; }
  bool IsSorted() const { return m_sorted != 0; }
  // Answers the lowest node covering every change, or null when nothing
  // moved (and when there is no comparator).
  ztfTreeNode* SortChildren(bool recursive);
  void Unsort(bool recursive);

  // --- The state of a subtree in a text stream.
  void WriteSubtreeState(zbsStatus* status, zbsStream* stream);
  void ReadSubtreeState(zbsStatus* status, zbsStream* stream);

 protected:
  // Sends a change to the bound outline when its notifications are enabled.
  void Notify(zbsStatus* status, std::uint32_t change, ztfTreeNode* subject, ztfTreeNode* argument,
              std::uint16_t index = 0);

 private:
  static std::string Lower(const char* text);
  void RemoveKeyword(const std::string& word);
  ZBS_NODISCARD zbsStatus InsertKeyword(const std::string& word);
  bool Passes(int kind) const;
  int IndexInParent() const;

  zbsString m_name;
  std::uint16_t m_open = 0;
  std::uint16_t m_mark = 0;
  std::int32_t m_state = 0;
  ztfTreeNode* m_parent = nullptr;
  std::unique_ptr<zbsPtrArray> m_children;
  std::unique_ptr<ztfDataKey> m_key;
  ztfTreeOutline* m_outline = nullptr;
  std::vector<std::string> m_keywords;  // sorted, lower case
  std::int16_t m_depth = 0;
  std::int16_t m_index = -1;
  std::uint16_t m_sorted = 0;
  std::uint16_t m_indicator = 0;
  zbsCompareFn m_comparator = nullptr;
};

// Depth-first pre-order walk over a whole outline or over the subtree under
// a root node.
class ztfTreeIterator : public zbsObject {
 public:
  static constexpr std::uint16_t kTypeId = 2402;

  ztfTreeIterator(ztfTreeOutline* outline, ztfTreeNode* start);
  explicit ztfTreeIterator(ztfTreeNode* root);
  ~ztfTreeIterator() override = default;

  std::uint16_t GetTypeId() const override { return kTypeId; }
  virtual ztfTreeNode* First();
  virtual ztfTreeNode* Last();
  virtual ztfTreeNode* Next();
  virtual ztfTreeNode* Previous();

  ztfTreeNode* GetCurrent() const { return m_current; }
  void SetCurrent(ztfTreeNode* node) { m_current = node; }
  // The iterator's outline or, without one, the outline its root is bound to.
  ztfTreeOutline* GetOutline() const;

 protected:
  ztfTreeNode* m_current = nullptr;
  ztfTreeOutline* m_outline = nullptr;
  ztfTreeNode* m_root = nullptr;
};

// The same walk keeping only item nodes (class 2600), or only locator nodes
// (class 2601) when locatorsOnly is set.
class ztfTreeIteratorEx : public ztfTreeIterator {
 public:
  static constexpr std::uint16_t kTypeId = 2610;
  static constexpr std::uint16_t kItemNodeId = 2600;
  static constexpr std::uint16_t kLocatorNodeId = 2601;

  ztfTreeIteratorEx(ztfTreeNode* root, bool locatorsOnly);
  std::uint16_t GetTypeId() const override { return kTypeId; }
  ztfTreeNode* First() override;
  ztfTreeNode* Last() override;
  ztfTreeNode* Next() override;
  ztfTreeNode* Previous() override;
  // 1 when any node before the current one is a locator node; the current
  // position is kept.
  bool HasLocatorBefore();

 private:
  bool Accepts(const ztfTreeNode* node) const;
  std::uint16_t m_locatorsOnly;
};
