/*
 * Supplies the building blocks of an import: recycled records, error entries that can describe
 * themselves, exact amount arithmetic and the merging of records. Records come from a shared free
 * list that works only while it has at least one user, so a user must be registered before a
 * record is asked for. Amounts are parsed into whole millionths, added as integers and formatted
 * back to text, so no sum picks up a rounding error. Failures are reported as statuses, and an
 * error that has been listed is turned into text only when it is described.
 */
#include "import/engine/zimImportRecord.h"

#include <cctype>

#include "foundation/alloc.h"
#include "foundation/zbsString.h"
#include "import/engine/status.h"
#include "formlib/status.h"
#include "formlib/zfdImportItemsBlock.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/text/ztfItemResolver.h"

namespace {

// Spare records and the number of users keeping them. The deleter adds to the list only while
// there are users, and the last user to leave empties it.
struct Pool {
  int users = 0;
  std::vector<std::unique_ptr<zimImportRecord>> free;
};
Pool g_pool;

// Description texts.
constexpr std::uint16_t kTextStatus = 2428;
constexpr std::uint16_t kTextItem = 2429;
constexpr std::uint16_t kTextValues = 2430;
// Serves twice: for a status without a text of its own and for an error whose record text is
// empty.
constexpr std::uint16_t kTextUnknown = 2431;

}  // namespace

zbsStatus zimImportRecord::AddValue(std::string_view text) {
  return zbs::Try([&] { values.emplace_back(text); });
}

void zimImportRecord::Clear() {
  values.clear();
  key.clear();
  name.clear();
}

// Takes ownership first, so the record is freed on every path that does not put it in the free
// list. It is cleared before it goes there, because AllocImportRecord hands spares out as they
// are.
void zimImportRecordDeleter::operator()(zimImportRecord* record) const {
  if (record == nullptr) return;
  std::unique_ptr<zimImportRecord> owned(record);
  if (g_pool.users == 0) return;
  owned->Clear();
  // A record the free list cannot take is simply freed.
  (void)zbs::Try([&] { g_pool.free.push_back(std::move(owned)); });
}

zbsStatus CreateImportRecordPool() {
  ++g_pool.users;
  return 0;
}

// Each call pairs with one CreateImportRecordPool; a surplus call does nothing. Records still in
// use when the last user leaves stay valid and are freed by their deleter later.
void DestroyImportRecordPool() {
  if (g_pool.users == 0) return;
  if (--g_pool.users == 0) g_pool.free.clear();
}

zimImportRecordPtr AllocImportRecord(zbsStatus* status) {
  if (*status != 0) return nullptr;
  if (g_pool.users == 0) {
    *status = zbs::kNullItem;
    return nullptr;
  }
  if (!g_pool.free.empty()) {
    // The pointer is released from the list before its emptied slot is popped, so popping cannot
    // free the record.
    zimImportRecordPtr record(g_pool.free.back().release());
    g_pool.free.pop_back();
    return record;
  }
  std::unique_ptr<zimImportRecord> made = zbs::New<zimImportRecord>(status);
  return zimImportRecordPtr(made.release());
}

int GetImportRecordPoolUsers() { return g_pool.users; }
std::size_t GetImportRecordPoolFree() { return g_pool.free.size(); }

// --- errors ---------------------------------------------------------------------

zbsStatus zimImportError::SetItemText(const std::string& text) {
  return zbs::Try([&] { m_itemText = text; });
}

zbsStatus zimImportError::SetRecordText(const std::string& text) {
  // An empty text changes nothing; Describe puts the unknown text in its place.
  if (text.empty()) return 0;
  return zbs::Try([&] { m_recordText = text; });
}

zbsStatus zimImportError::AddValue(const std::string& text) {
  return zbs::Try([&] { m_values.push_back(text); });
}

// The text ids do not follow the order of the statuses (10350 gives 2439, 10351 gives 2436), so a
// new status needs its own case or it is described as unknown.
std::uint16_t zimImportError::TextForStatus(zbsStatus status) {
  switch (status) {
    case 1: return 2434;
    case 9: return 2458;
    case 213: return 2433;
    case 501: return 2432;
    case 510: return 2451;
    case 10301: return 2435;
    case 10350: return 2439;
    case 10351: return 2436;
    case 10352: return 2448;
    case 10353: return 2447;
    case 10354: return 2459;
    case 10355: return 2460;
    case 10356: return 2461;
    case 10357: return 2462;
    case 10358: return 2463;
    case 10402: return 2437;
    case 10403: return 2438;
    case 10404: return 2440;
    case 10406: return 2441;
    case 10407: return 2442;
    case 10408: return 2443;
    case 10409: return 2444;
    case 10410: return 2445;
    case 10411: return 2446;
    case 10412: return 2452;
    case 10413: return 2453;
    case 10414: return 2454;
    case 10415: return 2455;
    case 10416: return 2456;
    case 10417: return 2457;
    default: return kTextUnknown;
  }
}

zbsStatus zimImportError::Describe(const std::string& separator, std::string* text) const {
  auto load = [](std::uint16_t id, std::string* out) {
    zbsString loaded;
    // A text that loads but is empty counts as missing, so a description never has a silent gap.
    if (ztfLoadProductString(id, loaded) != 0 || loaded.GetLength() == 0) return zbsStatus{zie::kTextMissing};
    return zbs::Try([&] { out->assign(loaded.GetText()); });
  };
  std::string status, item, values;
  if (zbsStatus s = load(kTextStatus, &status); s != 0) return s;
  std::string named;
  if (zbsStatus s = load(TextForStatus(m_status), &named); s != 0) return s;
  if (zbsStatus s = load(kTextItem, &item); s != 0) return s;
  std::string record = m_recordText;
  if (record.empty())
    if (zbsStatus s = load(kTextUnknown, &record); s != 0) return s;
  if (!m_values.empty())
    if (zbsStatus s = load(kTextValues, &values); s != 0) return s;
  // Built in a local string and moved out last, so a failure leaves the caller's text as it was.
  // Item 521 with two values gives a status line, a line with "(521)" and the record, a line with
  // the values parted by a comma, and a closing separator.
  return zbs::Try([&] {
    std::string out = "  " + status + named + separator;
    out += "  " + item + "(" + std::to_string(m_item) + ") ";
    if (!m_itemText.empty()) out += m_itemText + ", ";
    out += record + separator;
    if (!m_values.empty()) {
      out += "  " + values;
      for (std::size_t i = 0; i < m_values.size(); ++i) out += (i == 0 ? "" : ", ") + m_values[i];
      out += separator;
    }
    out += separator;
    *text = std::move(out);
  });
}

// --- amounts ----------------------------------------------------------------------

bool zimParseAmount(std::string_view text, std::int64_t* millionths) {
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  bool negative = false;
  if (!text.empty() && text.front() == '-') {
    negative = true;
    text.remove_prefix(1);
  }
  // Whole digits and decimals collect in one integer, which is then padded to six decimals: "12.5"
  // becomes 125, then 12500000.
  std::int64_t value = 0;
  std::size_t digits = 0;
  while (!text.empty() && text.front() >= '0' && text.front() <= '9') {
    // Leading zeros count towards the limit too.
    if (++digits > kMaxAmountWholeDigits) return false;
    value = value * 10 + (text.front() - '0');
    text.remove_prefix(1);
  }
  // A digit is needed before the point and after it: ".5" and "5." are both refused.
  if (digits == 0) return false;
  std::size_t decimals = 0;
  if (!text.empty() && text.front() == '.') {
    text.remove_prefix(1);
    if (text.empty()) return false;
    for (char c : text) {
      if (c < '0' || c > '9' || ++decimals > kMaxAmountDecimals) return false;
      value = value * 10 + (c - '0');
    }
    text = std::string_view();
  }
  if (!text.empty()) return false;
  for (; decimals < kMaxAmountDecimals; ++decimals) value *= 10;
  *millionths = negative ? -value : value;
  return true;
}

std::string zimFormatAmount(std::int64_t millionths) {
  constexpr std::uint64_t kUnit = 1000000;
  // Negated as unsigned, since the lowest 64-bit value has no positive counterpart.
  const std::uint64_t magnitude =
      millionths < 0 ? 0 - static_cast<std::uint64_t>(millionths) : static_cast<std::uint64_t>(millionths);
  // Adding the unit keeps the leading zeros of the fraction: for 12050000 the remainder 50000
  // becomes 1050000, then "050000", trimmed to "05", giving "12.05".
  std::string part = std::to_string(magnitude % kUnit + kUnit).substr(1);
  while (part.size() > 2 && part.back() == '0') part.pop_back();
  return std::string(millionths < 0 ? "-" : "") + std::to_string(magnitude / kUnit) + "." + part;
}

namespace {

std::string_view TrimmedName(const std::string& name) {
  std::string_view text = name;
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

// Case and trailing blanks do not count; leading blanks do.
bool zimSameRecordName(const std::string& a, const std::string& b) {
  const std::string_view x = TrimmedName(a), y = TrimmedName(b);
  if (x.size() != y.size()) return false;
  for (std::size_t i = 0; i < x.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(x[i])) != std::tolower(static_cast<unsigned char>(y[i]))) return false;
  return true;
}

// Adds the last value of each record to the first one with the same key and number of values, and
// the same name if byName is set. Two records of key "1" with "10.25" and "5.50" leave the first,
// now "15.75"; its other values and its name stay.
zbsStatus zimMergeRecords(std::vector<ztfImportSourceRecord>* records, bool byName) {
  if (records->size() < 2) return 0;
  // Each record kept, with its sum while it collects others.
  struct Kept {
    std::size_t at;
    std::int64_t amount;
    bool summed;
  };
  std::vector<Kept> kept;
  std::vector<bool> taken;
  return zbs::Try([&] {
    taken.assign(records->size(), false);
    for (std::size_t i = 0; i < records->size(); ++i) {
      ztfImportSourceRecord& record = (*records)[i];
      std::int64_t amount = 0;
      // A record without values, or whose last value is no amount, stays untouched and collects
      // nothing.
      if (record.values.empty() || !zimParseAmount(record.values.back(), &amount)) continue;
      Kept* into = nullptr;
      for (Kept& k : kept) {
        const ztfImportSourceRecord& other = (*records)[k.at];
        if (other.key != record.key || other.values.size() != record.values.size()) continue;
        if (byName && !zimSameRecordName(other.name, record.name)) continue;
        into = &k;
        break;
      }
      std::int64_t sum = 0;
      // A sum that would overflow is not made: the record stays as an entry of its own, so no
      // amount is lost.
      if (into == nullptr || __builtin_add_overflow(into->amount, amount, &sum)) {
        kept.push_back(Kept{i, amount, false});
        continue;
      }
      into->amount = sum;
      into->summed = true;
      taken[i] = true;
    }
    // Only records that collected others are rewritten; a lone amount keeps its text as read.
    for (const Kept& k : kept)
      if (k.summed) (*records)[k.at].values.back() = zimFormatAmount(k.amount);
    std::size_t out = 0;
    // Closes the gaps in place, keeping the order; the check avoids moving a record onto itself.
    for (std::size_t i = 0; i < records->size(); ++i) {
      if (taken[i]) continue;
      if (out != i) (*records)[out] = std::move((*records)[i]);
      ++out;
    }
    records->resize(out);
  });
}

// Sharpens kNoImportItem alone: if the form set's items do not hold the number at all, the
// reference is unknown. When the items cannot be looked up, the given status stands.
zbsStatus zimProblemStatus(ztfFormSetBase* formSet, std::uint16_t item, zbsStatus status) {
  if (status != zfd::kNoImportItem || formSet == nullptr || formSet->GetFormDefinition() == nullptr) return status;
  zfdImportItemsBlock items(formSet->GetFormDefinition());
  if (items.Open() != 0) return status;
  std::uint16_t position = 0;
  const bool found = items.FindByCode(item, 1, &position) == 0;
  (void)items.Close();  // a read-only block: closing it cannot lose anything
  return found ? status : zbsStatus{zie::kUnknownReference};
}

zbsStatus zimAddImportError(zimImportErrorList* list, std::uint16_t item, const std::string& recordText,
                            const std::vector<std::string>& values, zbsStatus status) {
  // A full list is no failure: the error is only counted and the import can go on.
  if (list->size() >= kMaxListedImportErrors) {
    list->CountUnlisted(1);
    return 0;
  }
  zbsStatus made = 0;
  std::unique_ptr<zimImportError> error = zbs::New<zimImportError>(&made, status, item);
  if (error == nullptr) return made != 0 ? made : zbsStatus{zbs::kNoMemory};
  if (zbsStatus s = error->SetRecordText(recordText); s != 0) return s;
  for (const std::string& value : values)
    if (zbsStatus s = error->AddValue(value); s != 0) return s;
  // Added only once complete, so a failure above leaves no half-filled error in the list.
  return zbs::Try([&] { list->push_back(std::move(error)); });
}
