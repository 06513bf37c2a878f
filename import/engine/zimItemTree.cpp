/*
 * Decodes fixed-size transaction records into items and files them in a sorted tree of groups and
 * leaves. FromRecord cuts the texts and numbers out of the bytes and settles the tax line; AddItem
 * then finds or makes the groups an item belongs to, adds its amount to them and hangs a leaf
 * below. Lookup and order both rest on zimTreeNode::Less, so items share a group when Less sees no
 * difference. Nodes are owned by vectors and listed by raw pointer in multisets, so whatever Less
 * reads must not change once a node is filed.
 */
#include "import/engine/zimItemTree.h"

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstring>

#include "foundation/alloc.h"
#include "import/engine/zimTaxLineTable.h"

namespace {

template <typename T>
T At(std::span<const std::uint8_t, zimImportItem::kRecordSize> record, std::size_t offset) {
  // Copied bytewise because the fields sit at odd offsets such as 53 and 57, where a direct read
  // would be misaligned. The offset plus the size of T must stay within the record.
  T value;
  std::memcpy(&value, record.data() + offset, sizeof value);
  return value;
}

// A text field: at most `width` characters, up to a NUL.
std::string Text(std::span<const std::uint8_t, zimImportItem::kRecordSize> record, std::size_t offset,
                 std::size_t width) {
  const char* text = reinterpret_cast<const char*>(record.data() + offset);
  return std::string(text, strnlen(text, width));
}

void TrimRight(std::string* text) {
  while (!text->empty() && std::isspace(static_cast<unsigned char>(text->back()))) text->pop_back();
}

// Names ignoring case, in collating order, a character at a time. Equal
// characters collate equal, so the names' common beginning is passed over
// and only the first characters that differ are collated.
int CompareNames(const std::string& a, const std::string& b) {
  const std::size_t common = std::min(a.size(), b.size());
  std::size_t start = 0;
  while (start < common && a[start] == b[start]) ++start;
  // A name that has ended counts as an empty text. "Rent" and "RENTAL" agree up to the t, then ""
  // meets "a" and the shorter name comes first. The order follows the current locale, which
  // therefore must not change while a tree holds leaves.
  for (std::size_t i = start;; ++i) {
    const char x[2] = {static_cast<char>(i < a.size() ? std::tolower(static_cast<unsigned char>(a[i])) : 0), 0};
    const char y[2] = {static_cast<char>(i < b.size() ? std::tolower(static_cast<unsigned char>(b[i])) : 0), 0};
    const int result = x[0] == y[0] ? 0 : std::strcoll(x, y);
    if (result != 0 || x[0] == 0) return result;
  }
}

std::uint16_t CopyNumber(const std::string& copy) {
  // Compared as numbers, copy "2" comes before "10", which text order would reverse. Characters
  // other than digits are skipped, and a text without digits gives 0.
  std::uint16_t number = 0;
  for (char c : copy)
    if (c >= '0' && c <= '9') number = static_cast<std::uint16_t>(number * 10 + (c - '0'));
  return number;
}

// Class groups first, then the items.
int KindRank(std::uint32_t kind) { return kind == zimImportItem::kLeaf ? 1 : 0; }

}  // namespace

std::string zimNormalizeCopyText(const char* text, std::size_t width) {
  std::string copy(text, strnlen(text, width));
  TrimRight(&copy);
  // The length and digit tests come before stoi so that it can neither throw nor overflow. "3  "
  // gives "3", "07" stays "07", while "16", "0" and " 3" give "1".
  if (copy.empty() || copy.size() > 2) return "1";
  for (char c : copy)
    if (c < '0' || c > '9') return "1";
  const int number = std::stoi(copy);
  return number >= 1 && number <= 15 ? copy : "1";
}

zbsStatus zimImportItem::FromRecord(std::span<const std::uint8_t, kRecordSize> record, const char* className,
                                    std::uint32_t product, const zimTaxLineTable* table, zimImportItem* item) {
  // Built apart and moved out at the end, so a failure leaves the caller's item untouched.
  zimImportItem made;
  if (zbsStatus s = zbs::Try([&] {
        made.name = Text(record, 0, 53);
        made.copy = zimNormalizeCopyText(reinterpret_cast<const char*>(record.data() + 65), 16);
        made.reference = Text(record, 81, 31);
        if (className != nullptr) made.className = className;
      });
      s != 0)
    return s;
  // Tabs would split the lists' columns.
  for (char& c : made.name)
    if (c == '\t') c = ' ';
  made.amount = At<double>(record, 116);
  made.keep = At<std::uint32_t>(record, 124);
  made.classNumber = At<std::uint16_t>(record, 61);
  made.category = static_cast<std::uint16_t>(At<std::uint32_t>(record, 57));
  made.itemNumber = At<std::uint16_t>(record, 112);
  made.date = At<std::uint32_t>(record, 132) & 0xFFFFFFu;
  made.secondNumber = At<std::uint16_t>(record, 136);
  made.bridgeWord = At<std::uint16_t>(record, 138);
  made.recordKind = At<std::uint32_t>(record, 128);
  made.product = product;
  const std::uint16_t raw = static_cast<std::uint16_t>(At<std::uint32_t>(record, 53));
  // For product 0 the line is the raw number without its low four bits: 4001 gives 250.
  made.line = product == 0 ? static_cast<std::uint16_t>(raw >> 4) : raw == kBusinessNoLine ? 0 : raw;
  if (made.recordKind == 2 && made.category != 0) {
    made.linked = true;
    made.line = kCapitalGainLine;
  }
  // A raw number of 0 skips the table. Otherwise the code is saved before the mapping overwrites
  // it: if 250 leads to no line of the table, unknownCode keeps 250 and line becomes 0.
  if (raw != 0 && table != nullptr) {
    const std::uint16_t code = made.line;
    made.line = table->GetMappedCode(made.line);
    if (table->FindLine(made.line) != nullptr) {
      made.linked = true;
    } else {
      made.unknownCode = code;
      made.line = 0;
    }
  }
  *item = std::move(made);
  return 0;
}

std::string zimImportItem::GetDateText() const {
  // 0x63040F reads as "4/15/99"; the year is written as stored, with no century added.
  return std::to_string((date >> 8) & 0xFF) + "/" + std::to_string(date & 0xFF) + "/" +
         std::to_string((date >> 16) & 0xFF);
}

bool zimTreeNode::Less::operator()(const zimTreeNode* a, const zimTreeNode* b) const {
  const zimImportItem& x = a->item;
  const zimImportItem& y = b->item;
  if (x.kind != y.kind) return KindRank(x.kind) < KindRank(y.kind);
  switch (x.kind) {
    case zimImportItem::kCategoryGroup:
      if (!byCategoryOnly && x.line != y.line) return x.line < y.line;
      return x.category < y.category;
    case zimImportItem::kClassGroup: {
      const std::uint16_t cx = CopyNumber(x.copy), cy = CopyNumber(y.copy);
      if (cx != cy) return cx < cy;
      return x.classNumber < y.classNumber;
    }
    case zimImportItem::kLeaf: return CompareNames(x.name, y.name) < 0;
    default: return false;
  }
}

zimItemTree::zimItemTree(std::uint32_t product) : m_less{product == 1}, m_top(m_less) {}

zimItemTree::~zimItemTree() = default;

void zimItemTree::Clear() {
  // Pointers got earlier from GetTopLevel or GetLastLeaf are dead after this.
  m_top.clear();
  m_owned.clear();
  m_lastLeaf = nullptr;
}

zimTreeNode* zimItemTree::Adopt(zbsStatus* status, zimTreeNode* parent, std::unique_ptr<zimTreeNode> node) {
  zimTreeNode* added = node.get();
  *status = zbs::Try([&] {
    if (parent == nullptr) {
      m_owned.push_back(std::move(node));
      m_top.insert(added);
      return;
    }
    if (!parent->m_children) parent->m_children = std::make_unique<zimTreeNode::Children>(m_less);
    // Ownership comes before listing: if the insert fails, the node is still owned and no list
    // points to it.
    parent->m_owned.push_back(std::move(node));
    parent->m_children->insert(added);
  });
  return *status == 0 ? added : nullptr;
}

zimTreeNode* zimItemTree::FindOrAddGroup(zbsStatus* status, zimTreeNode* parent, const zimImportItem& item,
                                         std::uint32_t kind) {
  const zimTreeNode::Children* list = parent == nullptr ? &m_top : parent->m_children.get();
  if (list != nullptr) {
    // The group is looked for by what orders groups (their kind, line,
    // category, copy and class), before one is made.
    zimTreeNode probe;
    probe.item.kind = kind;
    probe.item.line = item.line;
    probe.item.category = item.category;
    probe.item.classNumber = item.classNumber;
    if (kind == zimImportItem::kClassGroup && (*status = zbs::Try([&] { probe.item.copy = item.copy; })) != 0)
      return nullptr;
    if (const auto found = list->find(&probe); found != list->end()) return *found;
  }
  std::unique_ptr<zimTreeNode> group;
  if ((*status = zbs::Try([&] {
         group = std::make_unique<zimTreeNode>();
         group->item = item;
       })) != 0)
    return nullptr;
  // The kind must be set before Adopt, whose insert compares by it. Count and amount start at 0
  // because AddItem adds the first item like any later one.
  group->item.kind = kind;
  group->item.itemNumber = 0xFFFF;
  group->item.count = 0;
  group->item.amount = 0;
  group->parent = parent;
  return Adopt(status, parent, std::move(group));
}

bool zimItemTree::AddItem(zbsStatus* status, const zimImportItem& source) {
  // An earlier error makes this a no-op, so a caller can add in a loop and check once. False with
  // a status of 0 means the item was passed over.
  if (*status != 0) return false;
  if (source.amount == 0 && source.keep == 0) return false;
  zimImportItem item;
  if ((*status = zbs::Try([&] { item = source; })) != 0) return false;
  // A class name of blanks becomes empty here, so such an item goes straight under its category.
  for (std::string* text : {&item.name, &item.className, &item.formText, &item.lineText, &item.reference})
    TrimRight(text);
  item.kind = zimImportItem::kLeaf;
  zimTreeNode* group = FindOrAddGroup(status, nullptr, item, zimImportItem::kCategoryGroup);
  if (group == nullptr) return false;
  // A category counts the items beneath it, not its class groups: amounts 1000 and 550 in one
  // class give 1550 and a count of 2 on both levels.
  group->item.amount += item.amount;
  ++group->item.count;
  if (!item.className.empty()) {
    group = FindOrAddGroup(status, group, item, zimImportItem::kClassGroup);
    if (group == nullptr) return false;
    group->item.amount += item.amount;
    ++group->item.count;
  }
  std::unique_ptr<zimTreeNode> leaf;
  if ((*status = zbs::Try([&] {
         leaf = std::make_unique<zimTreeNode>();
         leaf->item = std::move(item);
       })) != 0)
    return false;
  leaf->item.count = 1;
  leaf->parent = group;
  m_lastLeaf = Adopt(status, group, std::move(leaf));
  return m_lastLeaf != nullptr;
}

namespace {
void WalkNodes(const zimTreeNode::Children& list, const std::function<void(const zimTreeNode&)>& visit) {
  // The recursion goes at most three levels deep: category, class, item. The visitor must not call
  // Clear, which would free the nodes being walked.
  for (const zimTreeNode* node : list) {
    visit(*node);
    if (node->GetChildren() != nullptr) WalkNodes(*node->GetChildren(), visit);
  }
}
}  // namespace

void zimItemTree::Walk(const std::function<void(const zimTreeNode&)>& visit) const { WalkNodes(m_top, visit); }
