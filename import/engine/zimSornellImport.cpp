/*
 * Turns the linked leaves of an item tree into import records and passes them, one line code at a
 * time, to the link applier it derives from. Import drives the walk: GroupCode settles a leaf's
 * code, Add collects leaves of the same code in m_pendingRecord and m_records, and Flush applies
 * what was collected when the code changes and once more at the end. Amounts are whole cents held
 * in doubles until FormatCents makes them text. An amount that cannot be formatted becomes an
 * error entry and the import continues; other failures stop it.
 */
#include "import/engine/zimSornellImport.h"

#include <cmath>
#include <cstdio>

#include "foundation/alloc.h"
#include "import/engine/status.h"
#include "import/engine/zimImportRemovalPass.h"
#include "import/engine/zimImportRecord.h"
#include "import/engine/zimItemTree.h"
#include "import/engine/zimTaxLineTable.h"

namespace {

// The lines of sales: two dates and a description in the name.
bool IsSaleLine(std::uint16_t code) { return code == 321 || code == 323 || code == zimImportItem::kCapitalGainLine; }
bool IsPaymentLine(std::uint16_t code) { return code == 521 || code == 522; }

// Up to this size a double holds every whole number of cents exactly; beyond it neighbouring cents
// can no longer be told apart.
constexpr double kMaxCents = 9007199254740992.0;  // 2^53
// Counts the two cent digits and leading zeros too. A sum that passes here must still pass the
// kMaxCents check in FormatCents.
constexpr std::size_t kMaxDigits = 18;

bool SameNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  // tolower is defined only for unsigned char values and EOF, so a negative char must be cast
  // first.
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

}  // namespace

zimSornellImport::zimSornellImport(ztfFormSetBase* formSet, std::uint8_t kind, bool alternateSign)
    : zimLinkApplier(formSet, kind), m_kind(kind), m_alternateSign(alternateSign) {}

zimSornellImport::~zimSornellImport() = default;

// Integer division truncates toward zero, so the dollars carry the sign except when they are 0,
// where the minus is added by hand: -1234 gives "-12.34" and -5 gives "-0.05". NaN and amounts
// beyond kMaxCents are refused before the cast, which would be undefined for values long long
// cannot hold.
zbsStatus zimSornellImport::FormatCents(double cents, std::string* text) {
  if (std::isnan(cents) || std::fabs(cents) > kMaxCents) return zie::kNoDetailRow;
  const long long whole = static_cast<long long>(cents);  // toward zero
  const long long dollars = whole / 100;
  const long long rest = whole - 100 * dollars;
  const long long absRest = rest < 0 ? -rest : rest;
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%s%lld.%s%lld", rest < 0 && dollars == 0 ? "-" : "", dollars,
                absRest < 10 ? "0" : "", absRest);
  return zbs::Try([&] { *text = buffer; });
}

// The text is padded to two decimals and then read as plain digits, so it turns into cents without
// a fractional step: "12" becomes 1200 and "12.5" becomes 1250. Other characters are skipped, and
// a minus counts only as the first one. With cents of -250, "12.5" gives "10.00".
zbsStatus zimSornellImport::AddCents(const std::string& text, double cents, std::string* sum) {
  std::string digits = text;
  if (zbsStatus s = zbs::Try([&] {
        const std::size_t dot = digits.find('.');
        if (dot == std::string::npos || dot + 1 == digits.size())
          digits += "00";
        else if (dot + 2 == digits.size())
          digits += "0";
      });
      s != 0)
    return s;
  double value = 0;
  std::size_t count = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') continue;
    if (++count > kMaxDigits) return zie::kNoDetailRow;
    value = value * 10 + (c - '0');
  }
  const double total = !text.empty() && text[0] == '-' ? cents - value : cents + value;
  return FormatCents(total, sum);
}

void zimSornellImport::AdjustSign(const zfdImportItemRecord& record, std::string* text) {
  ztfImport::AdjustSign(static_cast<char>(record.GetByteAt(m_alternateSign ? 15 : 12)), text);
}

// FormatCents and AddCents answer kNoDetailRow for an amount out of range. Only that status is
// turned into an error entry, without values because there is no amount text; the result is then
// that of adding the entry, so the caller goes on with the next item.
zbsStatus zimSornellImport::Reject(const zimImportItem& item, zbsStatus status) {
  if (status != zie::kNoDetailRow) return status;
  return zimAddImportError(&GetErrors(), item.line, item.name, {}, status);
}

// The record is built in a local and moved out last, so a failure leaves the caller's record as it
// was. The order of the values matters: a sale gives first date, second date, cost and amount.
zbsStatus zimSornellImport::MakeRecord(const zimImportItem& item, ztfImportSourceRecord* record) {
  ztfImportSourceRecord made;
  std::string amount;
  if (zbsStatus s = FormatCents(item.amount, &amount); s != 0) return s;
  zbsStatus status = zbs::Try([&] {
    made.key = item.copy;
    made.name = item.name;
  });
  if (status != 0) return status;
  if (IsSaleLine(item.line)) {
    // "1/2/1998 3/4/1998 10 shares XYZ": the two dates, then the sale.
    unsigned d[6] = {};
    int used = 0;
    // %n stores the characters read but is not counted in the result, hence 6. For "1/2/1998
    // 3/4/1998 10 shares XYZ" used is 17, and the name becomes "10 shares XYZ".
    const bool dated = std::sscanf(item.name.c_str(), "%u/%u/%u %u/%u/%u%n", &d[0], &d[1], &d[2], &d[3], &d[4], &d[5],
                                   &used) == 6;
    std::string cost;
    // The cost is kept negated as a signed 32-bit number of cents: -10000 gives "100.00". Widening
    // to double before negating keeps the lowest 32-bit value from overflowing.
    if (zbsStatus s = FormatCents(-static_cast<double>(static_cast<std::int32_t>(item.keep)), &cost); s != 0) return s;
    status = zbs::Try([&] {
      std::string rest = dated ? item.name.substr(static_cast<std::size_t>(used)) : item.name;
      while (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
      made.name = rest;
      // Undated sales still push empty texts, so that cost and amount stay the third and fourth
      // values.
      made.values.push_back(dated ? std::to_string(d[0]) + "/" + std::to_string(d[1]) + "/" + std::to_string(d[2])
                                  : std::string());
      made.values.push_back(dated ? std::to_string(d[3]) + "/" + std::to_string(d[4]) + "/" + std::to_string(d[5])
                                  : std::string());
      made.values.push_back(cost);
      made.values.push_back(amount);
    });
  } else if (IsPaymentLine(item.line)) {
    status = zbs::Try([&] {
      if (m_kind != kBusiness) made.values.push_back(item.GetDateText());
      made.values.push_back(amount);
    });
  } else {
    status = zbs::Try([&] { made.values.push_back(amount); });
    // Lines whose form keeps one copy per payer: each name its own copy.
    if (status == 0 && m_kind == kPersonal && m_table != nullptr && IsTableItem(item.line)) {
      const zimTaxLine* line = m_table->FindLine(item.line);
      const zimTaxLine* heading = line != nullptr ? m_table->FindLine(line->parentCode) : nullptr;
      if (heading != nullptr && !heading->flagY && GetAccumulationMode(item.line) <= 3)
        status = zbs::Try([&] { made.key = item.name; });
    }
  }
  if (status == 0) *record = std::move(made);
  return status;
}

// Only the first value grows; key and name stay those of the item that started the record. When
// the sum fails, the record keeps its previous amount.
zbsStatus zimSornellImport::AddToRecord(const zimImportItem& item, ztfImportSourceRecord* record) {
  std::string sum;
  if (record->values.empty()) {
    if (zbsStatus s = zbs::Try([&] { record->values.push_back("0.00"); }); s != 0) return s;
  }
  if (zbsStatus s = AddCents(record->values.front(), item.amount, &sum); s != 0) return s;
  record->values.front() = std::move(sum);
  return 0;
}

std::uint16_t zimSornellImport::GroupCode(const zimImportItem& item) {
  if (item.line != zimImportItem::kCapitalGainLine) return item.line;
  // "3/10/1997 8/20/1998 ...": bought and sold; more than a year apart is
  // a long-term sale. Without both dates the line stays (and finds no item).
  unsigned bm = 0, bd = 0, by = 0, sm = 0, sd = 0, sy = 0;
  if (std::sscanf(item.name.c_str(), "%u/%u/%u %u/%u/%u", &bm, &bd, &by, &sm, &sd, &sy) != 6) return item.line;
  if (by < 100) by += 1900;
  if (sy < 100) sy += 1900;
  // Dates become yyyymmdd numbers, where adding 10000 moves one year on. Bought 19970310 and sold
  // 19980820 is long-term, since 19980310 is passed; a sale on 19980310 itself is still
  // short-term.
  const unsigned long bought = by * 10000UL + bm * 100UL + bd;
  const unsigned long sold = sy * 10000UL + sm * 100UL + sd;
  return sold > bought + 10000UL ? kLongTermSale : kShortTermSale;
}

zbsStatus zimSornellImport::Add(const zimImportItem& item) {
  const std::uint16_t mode = GetAccumulationMode(m_code);
  if (mode == 0) {
    ztfImportSourceRecord record;
    if (zbsStatus s = MakeRecord(item, &record); s != 0) return Reject(item, s);
    return zbs::Try([&] { m_records.push_back(std::move(record)); });
  }
  // Mode 0 never gets here. Mode 1 sums all items of the code into one record; other modes sum
  // only neighbouring items whose name and copy match, ignoring case.
  const bool merge = mode == 1 || (SameNoCase(item.name, m_lastName) && SameNoCase(item.copy, m_lastCopy));
  // The pending test matters after a rejected item. With A, a rejected B, then A again, m_lastName
  // still reads A although its record has moved to m_records, so the second A must start a new
  // record.
  if (m_pending && merge) {
    if (zbsStatus s = AddToRecord(item, &m_pendingRecord); s != 0) return Reject(item, s);
    return 0;
  }
  if (m_pending) {
    if (zbsStatus s = zbs::Try([&] { m_records.push_back(std::move(m_pendingRecord)); }); s != 0) return s;
    m_pending = false;
  }
  if (zbsStatus s = MakeRecord(item, &m_pendingRecord); s != 0) return Reject(item, s);
  m_pending = true;
  return zbs::Try([&] {
    m_lastName = item.name;
    m_lastCopy = item.copy;
  });
}

// Uses m_code, so it must run before Import moves on to the next code.
zbsStatus zimSornellImport::Flush() {
  if (m_pending) {
    if (zbsStatus s = zbs::Try([&] { m_records.push_back(std::move(m_pendingRecord)); }); s != 0) return s;
    m_pending = false;
  }
  m_lastName.clear();
  m_lastCopy.clear();
  zbsStatus status = 0;
  if (!m_records.empty()) {
    // Problems accumulate over the whole import; only those added by this ApplyItem call are
    // reported below.
    const std::size_t problems = GetProblems().size();
    status = ApplyItem(m_code, m_records, m_basisIsZero ? 1 : 0, *this);
    // The pass's problems with the line are listed with its first record.
    for (std::size_t i = problems; i < GetProblems().size() && status == 0; ++i) {
      const ztfImportSourceRecord& shown = m_records.front();
      status = zimAddImportError(&GetErrors(), m_code, shown.name, shown.values,
                                 zimProblemStatus(GetFormSet(), m_code, GetProblems()[i].status));
    }
  }
  m_records.clear();
  return status;
}

// Unlinked leaves are summed per category and code, so 1000 and 250 cents under the same pair give
// one entry of "12.50". A sum that cannot be formatted is listed without an amount.
zbsStatus zimSornellImport::ListUnknownCodes(const zimItemTree& tree) {
  struct Unknown {
    std::uint16_t category;
    std::uint16_t code;
    std::string name;
    double cents;
  };
  std::vector<Unknown> found;
  zbsStatus status = zbs::Try([&] {
    tree.Walk([&](const zimTreeNode& node) {
      const zimImportItem& item = node.item;
      if (item.kind != zimImportItem::kLeaf || item.linked || item.unknownCode == 0) return;
      for (Unknown& u : found)
        if (u.category == item.category && u.code == item.unknownCode) {
          u.cents += item.amount;
          return;
        }
      const auto named = m_categoryNames.find(item.category);
      found.push_back(Unknown{item.category, item.unknownCode,
                              named != m_categoryNames.end() && item.category != 0 ? named->second : item.name,
                              item.amount});
    });
  });
  for (const Unknown& u : found) {
    if (status != 0) break;
    std::string amount;
    if (FormatCents(u.cents, &amount) != 0) amount.clear();
    std::vector<std::string> values;
    if (!amount.empty()) status = zbs::Try([&] { values.push_back(amount); });
    if (status == 0) status = zimAddImportError(&GetErrors(), u.code, u.name, values, zie::kUnknownReference);
  }
  return status;
}

zbsStatus zimSornellImport::Import(const zimItemTree& tree, const zimTaxLineTable* table, bool basisIsZero) {
  m_table = table;
  m_basisIsZero = basisIsZero;
  m_code = 0;
  m_records.clear();
  m_pending = false;
  // What the finance programs' imports wrote before goes first.
  {
    zimImportRemovalPass earlier(GetFormSet(), m_kind);
    if (zbsStatus s = earlier.RemoveItems(); s != 0) return s;
  }
  if (zbsStatus s = OpenItems(); s != 0) return s;
  SetHoldSharedPlaces(true);
  zbsStatus status = 0;
  bool any = false;
  tree.Walk([&](const zimTreeNode& node) {
    const zimImportItem& item = node.item;
    // The walk is not cut short by a failure; once status is set, the remaining nodes are passed
    // over.
    if (status != 0 || item.kind != zimImportItem::kLeaf || !item.linked || item.line == 0) return;
    any = true;
    const std::uint16_t code = GroupCode(item);
    // Groups are runs of neighbouring leaves: codes 5, 5, 8 flush at the 8 and again after the
    // walk. A code that returns later is applied as a separate group.
    if (m_code != 0 && code != m_code) status = Flush();
    m_code = code;
    if (status == 0) status = Add(item);
  });
  if (status == 0 && any) status = Flush();
  // Lines several codes go to are written once their codes are all in.
  if (status == 0) status = WriteHeldLinks();
  if (status == 0 && any) status = ListUnknownCodes(tree);
  // Items are closed even after a failure, whose status then takes precedence over the one from
  // closing.
  const zbsStatus closed = CloseItems();
  if (status == 0 && !any) return zie::kNothingLinked;
  if (status == 0) status = closed;
  if (status != 0) return status;
  // Forms the earlier import made that hold nothing now.
  zimImportRemovalPass emptied(GetFormSet(), m_kind);
  return emptied.RemoveForms();
}
