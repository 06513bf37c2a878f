/*
 * Turns form sets of a return into the "|"-separated text of a request and writes it, with inline
 * data and attachments, to a stream. Build sorts the entries, makes the identity record and fills
 * one new unit; item records take values from form fields through the definition's key-pair block,
 * and Write later sends what Build gathered. Sizes stand ahead of the bytes they count, so records
 * are held as text and an attachment's size is taken when its item is added. The query fields at
 * the end stand apart: they have a fixed-width stream form and a query text.
 */
#include "efile/formats/zefRequest.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "efile/formats/status.h"
#include "formlib/status.h"
#include "formlib/zfdFormDef.h"
#include "formlib/zfdFormLibrary.h"
#include "formlib/zfdKeyPairBlock4250.h"
#include "formlib/zfdValueCell.h"
#include "foundation/alloc.h"
#include "foundation/zbsFile.h"
#include "foundation/zbsFileStream.h"
#include "foundation/zbsId8.h"
#include "foundation/zbsString.h"
#include "returnmodel/model/ztfField.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/model/ztfFormSetInfo.h"
#include "returnmodel/model/ztfFormSetQuery.h"
#include "returnmodel/model/ztfTaxReturn.h"

namespace {

// A request value is never cut short of this.
constexpr std::int32_t kWholeValue = 65535;

// A form set of the return, loaded from its file when it is not loaded; the
// loaded one is deleted with the holder.
class RequestFormSet {
 public:
  // Leaves *status alone when the set is simply not there: the return is of another type, has no
  // attached file, or its file does not list the name. Callers therefore start with a status of 0
  // and test both the status and Get().
  RequestFormSet(zbsStatus* status, ztfTaxReturnBase* ret, const std::string& name) {
    m_set = ret->FindFormSet(name.c_str());
    if (m_set != nullptr) return;
    auto* full = dynamic_cast<ztfTaxReturn*>(ret);
    if (full == nullptr || full->GetAttachedFile() == nullptr) return;
    ztfFormSetInfoList infos;
    if ((*status = full->ReadFormSetInfos(&infos)) != 0) return;
    const ztfFormSetInfo* info = infos.FindByName(name.c_str());
    if (info == nullptr) return;
    m_set = full->CreateFormSetFromFile(status, info, nullptr, 0);
    m_loaded = m_set != nullptr;
  }
  ~RequestFormSet() {
    if (m_loaded) delete m_set;
  }
  // A copy would carry the same pointer and m_loaded, and the set would be deleted twice.
  RequestFormSet(const RequestFormSet&) = delete;
  RequestFormSet& operator=(const RequestFormSet&) = delete;
  ztfFormSetBase* Get() const { return m_set; }

 private:
  ztfFormSetBase* m_set = nullptr;
  bool m_loaded = false;
};

std::string KeyText(const zbsId8& key) {
  char buffer[zbsId8::kSize + 1];
  return key.GetText(buffer);
}

// The request value of (form, field) in the form set.
zbsStatus RequestValue(ztfFormSetBase* set, const zbsId8& formKey, const zbsId8& fieldKey, std::string* out) {
  // Cleared first because FormatRequestValue leaves *out as it is without an entry or on failure,
  // and WritePairValues reuses one string for its pairs.
  out->clear();
  // A pair that lacks a key gives an empty value and no error, so its position in the record is
  // still filled and later fields do not shift.
  if (KeyText(formKey).empty() || KeyText(fieldKey).empty()) return 0;
  ztfForm* form = ztfForm::AsForm(set->FindForm(formKey, 0));
  if (form == nullptr) return zfd::kFormNotFound;
  if (zbsStatus s = form->LockForm(); s != 0) return s;
  // The form is locked from here to Unlock, so there is no early return in between; failures
  // travel in status instead.
  zbsStatus status = 0;
  const std::uint16_t number = form->FindFieldNumber(fieldKey, &status);
  if (status == 0 && number == 0) status = zfd::kFieldNotFound;
  ztfField* entry = status == 0 ? form->GetField(&status, number, 0, false) : nullptr;
  if (status == 0 && entry != nullptr && entry->HasValue()) {
    status = FormatRequestValue(form, entry, kWholeValue, out);
  } else if (status == 0) {
    // Small numbers and check boxes without an entry read as 0.
    const std::uint8_t type = form->GetFieldType(&status, number);
    if (status == 0 && type >= zfd::kTypeSmallInt && type <= zfd::kTypeCheck) status = zbs::Try([&] { *out = "0"; });
  }
  const zbsStatus unlocked = form->Unlock();
  // A failure to read the value takes precedence over one from unlocking.
  return status != 0 ? status : unlocked;
}

// Writes one value per pair of the key-pair block, positions from `first`
// on; an absent block writes none and answers the number of pairs as 0.
template <class Block, class Maximum>
zbsStatus WritePairValues(ztfFormSetBase* set, zefRequestRecordWriter& writer, std::size_t first, Maximum maximum,
                          std::uint16_t* count) {
  *count = 0;
  Block block(set->GetFormDefinition());
  if (block.Open() != 0) return 0;  // a definition without the list writes no values
  zbsStatus status = 0;
  std::string value;
  for (std::uint16_t n = 0; status == 0 && n < block.GetRecordCount(); ++n) {
    zbsId8 formKey, fieldKey;
    status = block.GetKeyPairAt(n, &formKey, &fieldKey);
    if (status == 0) status = RequestValue(set, formKey, fieldKey, &value);
    // Pair n stands at position first + n. In the identity record first is 2, so pair 0 has
    // position 2 (no limit) and pair 1 position 3 (20 characters).
    if (status == 0) status = writer.WriteField(value, maximum(first + n));
    *count = static_cast<std::uint16_t>(n + 1);
  }
  // The block is closed after a failed pair too; the status of the close counts only when nothing
  // failed before it.
  const zbsStatus closed = block.Close();
  return status != 0 ? status : closed;
}

zbsStatus WriteText(zbsStream& stream, const std::string& text) {
  if (!text.empty()) stream.PutBlock(text.data(), static_cast<std::uint32_t>(text.size()));
  return stream.GetStatus();
}

}  // namespace

namespace zefRequest {

// The table ends at position 21. Position 22 gives 0, with which WriteField still writes the
// separator but an empty text, so the field count stays right.
std::int16_t IdentityMaximum(std::size_t position) {
  return position < std::size(kIdentityMaxima) ? kIdentityMaxima[position] : std::int16_t{0};
}

// The same rule on the longer item table: position 34, its last, has no limit and position 35
// gives 0.
std::int16_t ItemMaximum(std::size_t position) {
  return position < std::size(kItemMaxima) ? kItemMaxima[position] : std::int16_t{0};
}

}  // namespace zefRequest

// --- the record writer -----------------------------------------------------------

zbsStatus zefRequestRecordWriter::WriteSeparator() {
  if (m_out == nullptr) return zefm::kNoOutputText;
  // An empty output is what marks the first field, so a record has to begin with a non-empty one:
  // after an empty first field the next would get no separator and the positions would shift.
  return m_out->empty() ? zbsStatus{0} : zbs::Try([&] { m_out->push_back('|'); });
}

zbsStatus zefRequestRecordWriter::WriteField(std::string_view text, std::int32_t maximum) {
  if (zbsStatus s = WriteSeparator(); s != 0) return s;
  // The cut comes before the cleaning, which replaces one character by one: "12|345" with a
  // maximum of 4 becomes "12 3". A negative maximum skips the cut.
  if (maximum >= 0 && static_cast<std::size_t>(maximum) < text.size()) text = text.substr(0, maximum);
  // Taken after the separator is written, so that the replacement below touches the new text only
  // and not the separators of the record.
  const std::size_t start = m_out->size();
  zbsStatus status = zbs::Try([&] { m_out->append(text); });
  if (status == 0)
    std::replace_if(m_out->begin() + static_cast<std::ptrdiff_t>(start), m_out->end(),
                    [](char c) { return c == '|' || c == '\r' || c == '\n'; }, ' ');
  return status;
}

// The cut falls on the digits and not on the value: 1234 with a maximum of 2 gives "12". A
// position with a maximum therefore needs numbers that fit it.
zbsStatus zefRequestRecordWriter::WriteNumberField(std::uint32_t number, std::int32_t maximum) {
  return WriteField(std::to_string(number), maximum);
}

// Used for header records. Identity and item records are kept without their end, because their
// announced lengths leave it out; the Write methods add it.
zbsStatus zefRequestRecordWriter::EndRecord() {
  if (m_out == nullptr) return zefm::kNoOutputText;
  return zbs::Try([&] { m_out->append(zefRequest::kRecordEnd); });
}

// --- values -----------------------------------------------------------------

zbsStatus FormatRequestValue(ztfForm* form, ztfField* entry, std::int32_t maximum, std::string* out) {
  // Success with *out untouched, so a caller that reuses its string has to clear it first, as
  // RequestValue does.
  if (entry == nullptr) return 0;
  const zfdValueCell& cell = entry->GetValue();
  const std::uint8_t type = cell.GetType();
  zbsString text;
  zbsStatus status = 0;
  switch (type) {
    case zfd::kTypeCheck:
      status = text.SetText(cell.GetPayload() != 0 ? "1" : "0");
      break;
    case zfd::kTypeDate:
      status = cell.FormatText(text, 3, 1);
      break;
    case zfd::kTypeMonthYear:
    case zfd::kTypeMoney:
      status = cell.FormatText(text, 3, 1);
      if (status == 0) status = text.KeepDigits();
      break;
    case zfd::kTypeSsn:
    case zfd::kTypeEin:
    case zfd::kTypeWhole:
      status = cell.FormatText(text, 3, 2);
      break;
    case zfd::kTypeDigits:
      status = entry->FormatText(form, text, 1);
      // Only display kind 2 is reduced to its digits; with other kinds the text stays as the entry
      // formats it.
      if (status == 0 && entry->GetDisplayKind() == 2) status = text.KeepDigits();
      break;
    default:
      if (type == zfd::kTypeInteger || (type >= zfd::kTypeDecimal1 && type <= zfd::kTypeDecimal8))
        status = cell.FormatText(text, 3, 0);
      else
        status = entry->FormatText(form, text, 1);
      break;
  }
  if (status != 0) return status;
  std::uint32_t length = text.GetLength();
  // Counts characters of the finished text. RequestValue passes kWholeValue here and leaves the
  // limit of the position to WriteField.
  if (maximum >= 0 && static_cast<std::uint32_t>(maximum) < length) length = static_cast<std::uint32_t>(maximum);
  return zbs::Try([&] { out->assign(text.GetText(), length); });
}

// --- units --------------------------------------------------------------------

zbsStatus zefSubmissionUnit::AddItem(std::string returnName, std::string itemRecord, std::uint32_t inlineLength,
                                     const void* inlineData, const std::string& path) {
  if (!path.empty()) {
    zbsStatus status = 0;
    zbsFile file(&status, path.c_str());
    // Its size from its directory entry: the file is opened once, to be
    // copied.
    if (status == 0 && file.Exists() == 0) status = zbs::kFileNotFound;
    if (status != 0) return status;
    const std::uint32_t size = file.GetSize();
    // Copying the path can fail, so it comes before the size: the size changes only once the path
    // is in place, and the two stay a pair.
    if ((status = zbs::Try([&] { attachmentPath = path; })) != 0) return status;
    attachmentSize = size;
  }
  // Only the pointer to the inline bytes is kept. The caller's data must stay valid and unchanged
  // until Write has run.
  return zbs::Try([&] {
    items.push_back(zefUnitItem{std::move(returnName), std::move(itemRecord), inlineLength, inlineData});
  });
}

zbsStatus zefSubmissionUnit::Write(zbsStream& stream) const {
  std::string header, sizes;
  zefRequestRecordWriter writer(&header);
  // The sizes are worked out before anything is sent, since the unit's header stands ahead of its
  // items.
  zbsStatus status = zbs::Try([&] {
    for (const zefUnitItem& item : items) {
      if (!sizes.empty()) sizes.push_back(',');
      // A record of 40 characters with 10 inline bytes counts 51: the record, the "|" that the
      // item loop puts after it, and the bytes. Changing what that loop writes means changing this
      // sum.
      sizes += std::to_string(item.itemRecord.size() + 1 + item.inlineLength);
    }
  });
  if (status == 0) status = writer.WriteField("5", -1);
  if (status == 0) status = writer.WriteField("0", -1);
  if (status == 0) status = writer.WriteNumberField(static_cast<std::uint32_t>(items.size()), -1);
  if (status == 0) status = writer.WriteField(items.empty() ? std::string("0") : sizes, -1);
  if (status == 0) status = writer.WriteNumberField(attachmentSize, -1);
  if (status == 0) status = writer.EndRecord();
  if (status == 0) status = WriteText(stream, header);
  for (const zefUnitItem& item : items) {
    if (status != 0) return status;
    status = WriteText(stream, item.itemRecord + "|");
    // Without inline bytes the pointer may be null and is not passed on.
    if (status == 0 && item.inlineLength != 0) status = stream.PutBlock(item.inlineData, item.inlineLength).GetStatus();
    if (status == 0) status = stream.PutText(zefRequest::kRecordEnd).GetStatus();
  }
  if (status == 0 && !attachmentPath.empty()) {
    zbsFile file(&status, attachmentPath.c_str());
    if (status == 0) status = file.Open(zbsFile::kRead, true);
    // Exactly the size the unit announced: a file that changed since
    // cannot make the request contradict itself, and one that got shorter
    // fails it.
    std::uint32_t left = attachmentSize;
    // Into a file the system copies the bytes itself; elsewhere, or where
    // it cannot, they go through the copy buffer.
    auto* const out = dynamic_cast<zbsOutFileStream*>(&stream);
    // The flush has to come first: header and items still held in the stream's buffer must be in
    // the file before the attachment is added behind them.
    if (status == 0 && out != nullptr && out->IsBinary() && left > 0 && (status = out->Flush()) == 0) {
      std::uint32_t copied = 0;
      status = out->GetFile().CopyFrom(file, left, &copied);
      if (status == zbs::kEndOfFile) status = zbs::kReadFailed;
      // Not being able to copy this way is no failure: the status is cleared and the loop below
      // does the work.
      if (status == zbs::kNotSupported) status = 0;
      // Only what is still missing goes through the buffer; after a complete copy left is 0 and no
      // buffer is made.
      left -= copied;
    }
    std::unique_ptr<std::uint8_t[]> buffer;
    if (status == 0 && left > 0) buffer = zbs::NewArray<std::uint8_t>(&status, zefRequest::kCopyBufferSize);
    while (status == 0 && left > 0) {
      std::uint32_t count = 0;
      // An attachment of 100000 bytes takes two rounds, 65534 and then 34466. The minimum keeps
      // bytes beyond the announced size out of the request.
      status = file.ReadExact(buffer.get(), std::min(left, zefRequest::kCopyBufferSize), &count);
      if (status == zbs::kEndOfFile) status = zbs::kReadFailed;
      if (status == 0) status = stream.PutBlock(buffer.get(), count).GetStatus();
      left -= count;
    }
    if (file.IsOpen()) (void)file.Close();  // read only: nothing to lose at its close
  }
  // This record end is written without an attachment too, so a unit has the same shape either way.
  return status != 0 ? status : stream.PutText(zefRequest::kRecordEnd).GetStatus();
}

// --- the request --------------------------------------------------------------

zbsStatus zefValidationRequest::Build(ztfTaxReturnBase* ret, const std::vector<zefReturnEntry>& entries) {
  zfdFormLibrary* library = ret != nullptr ? ret->GetFormLibrary() : nullptr;
  if (library == nullptr) return zbs::kBadArgument;
  const zefReturnEntry* main = nullptr;
  std::vector<const zefReturnEntry*> joined, separate;
  zbsStatus status = 0;
  // The lists hold pointers into the caller's entries and live only for this call. Flag 0x10000 is
  // tested first and so decides for a form set that has both flags; of several such entries the
  // last one becomes main.
  for (const zefReturnEntry& entry : entries) {
    ztfFormSetQuery query(library->FindForm(entry.returnName.c_str()));
    zbsStatus asked = 0;
    if (query.HasFlag10000(&asked))
      main = &entry;
    else if (query.HasFlag4000(&asked))
      status = joined.size() < zefRequest::kMaxEntries ? zbs::Try([&] { joined.push_back(&entry); }) : status;
    else
      status = separate.size() < zefRequest::kMaxEntries ? zbs::Try([&] { separate.push_back(&entry); }) : status;
    if (status != 0) return status;
  }
  // Nothing to file is a success that adds no unit.
  if (main == nullptr && joined.empty() && separate.empty()) return 0;
  // The identity is made once and shared by the units, so later Build calls on this object keep
  // the first one.
  if (m_identity.empty() && (status = BuildIdentity(ret)) != 0) return status;
  std::unique_ptr<zefSubmissionUnit> unit = zbs::New<zefSubmissionUnit>(&status);
  // The unit joins m_units before it is filled. After a failed Build it stays there with the items
  // added so far, so such a request is not fit to be written.
  if (status == 0) status = zbs::Try([&] { m_units.push_back(std::move(unit)); });
  if (status != 0) return status;
  zefSubmissionUnit* added = m_units.back().get();
  if (main != nullptr) {
    status = AddEntryItem(ret, *main, added);
    for (const zefReturnEntry* entry : joined) {
      if (status != 0) break;
      // A copy, because the attachment path is cleared for this item only and the caller's entry
      // must stay as it is.
      zefReturnEntry withoutAttachment = *entry;
      withoutAttachment.attachmentPath.clear();
      status = AddEntryItem(ret, withoutAttachment, added);
    }
  }
  for (const zefReturnEntry* entry : separate)
    if (status == 0) status = AddEntryItem(ret, *entry, added);
  return status;
}

zbsStatus zefListReturnFormSets(ztfTaxReturnBase* ret, ztfFormSetInfoList* infos, bool needFile) {
  auto* full = dynamic_cast<ztfTaxReturn*>(ret);
  // A null return or one of another type ends here as a bad argument; the loop below then does not
  // run and so does not touch ret.
  zbsStatus status = full != nullptr ? full->ReadFormSetInfos(infos) : zbsStatus{zbs::kBadArgument};
  if (status == ztf::kNotAttached && !needFile) status = 0;
  for (std::uint16_t i = 0; status == 0 && i < ret->GetFormSetCount(); ++i) {
    ztfFormSetBase* set = ret->GetFormSetAt(i);
    // A form set already listed from the file keeps that descriptor, so a name is not added a
    // second time for its loaded set.
    if (set == nullptr || infos->FindByName(set->GetName()) != nullptr) continue;
    std::unique_ptr<ztfFormSetInfo> info = zbs::New<ztfFormSetInfo>(&status, &status, set->GetName());
    if (status != 0) break;
    const zfdFormDefSet* definition = set->GetFormDefinition();
    // Ties the descriptor to the loaded set, which stays the property of the return.
    info->formSet = set;
    info->SetFlag10000(definition != nullptr && definition->HasFlag(0x10000));
    info->SetFlag20000(definition != nullptr && definition->HasFlag(0x20000));
    info->SetFlag40000(definition != nullptr && definition->HasFlag(0x40000));
    status = infos->Add(std::move(info));
  }
  return status;
}

zbsStatus zefValidationRequest::BuildIdentity(ztfTaxReturnBase* ret) {
  ztfFormSetInfoList infos;
  zbsStatus status = zefListReturnFormSets(ret, &infos, true);
  if (status != 0) return status;
  const ztfFormSetInfo* first = infos.GetNthSelectable(0);
  // No selectable form set leaves the identity empty without an error; Write then announces length
  // 0 and leaves the record out.
  if (first == nullptr) return 0;
  RequestFormSet set(&status, ret, first->name.GetText());
  if (status != 0 || set.Get() == nullptr || set.Get()->GetFormDefinition() == nullptr) return status;
  std::string identity;
  zefRequestRecordWriter writer(&identity);
  status = writer.WriteField("21", zefRequest::IdentityMaximum(0));
  // Position 1 holds one character, so the kind has to be a single digit, as the default 4 is.
  if (status == 0) status = writer.WriteNumberField(m_kind, zefRequest::IdentityMaximum(1));
  std::uint16_t pairs = 0;
  if (status == 0)
    status = WritePairValues<zfdKeyPairBlock4161>(set.Get(), writer, 2, zefRequest::IdentityMaximum, &pairs);
  // Stored only when complete: after a failure m_identity is still empty and the next Build tries
  // again.
  if (status == 0) m_identity = std::move(identity);
  return status;
}

zbsStatus zefValidationRequest::AddEntryItem(ztfTaxReturnBase* ret, const zefReturnEntry& entry,
                                             zefSubmissionUnit* unit) {
  zbsStatus status = 0;
  RequestFormSet set(&status, ret, entry.returnName);
  // An entry whose form set cannot be found is passed over without an error and gives no item.
  if (status != 0 || set.Get() == nullptr) return status;
  const zfdFormDefSet* definition = set.Get()->GetFormDefinition();
  if (definition == nullptr) return 0;
  std::string record;
  zefRequestRecordWriter writer(&record);
  status = writer.WriteField(m_productCode, zefRequest::ItemMaximum(0));
  if (status == 0) status = writer.WriteField(m_buildNumber, zefRequest::ItemMaximum(1));
  if (status == 0) status = writer.WriteField(entry.recordKey, zefRequest::ItemMaximum(2));
  if (status == 0) status = writer.WriteNumberField(definition->GetNumber(), zefRequest::ItemMaximum(3));
  std::uint16_t pairs = 0;
  if (status == 0)
    status = WritePairValues<zfdKeyPairBlock4162>(set.Get(), writer, 4, zefRequest::ItemMaximum, &pairs);
  // The length follows the last pair value, so its position depends on the definition: with 30
  // pairs it is 34, which has no limit.
  if (status == 0) status = writer.WriteNumberField(entry.inlineLength, zefRequest::ItemMaximum(4 + pairs));
  if (status != 0) return status;
  return unit->AddItem(entry.returnName, std::move(record), entry.inlineLength, entry.inlineData,
                       entry.attachmentPath);
}

zbsStatus zefValidationRequest::Write(zbsStream& stream) const {
  std::string header;
  zefRequestRecordWriter writer(&header);
  zbsStatus status = writer.WriteField("1", -1);
  if (status == 0) status = writer.WriteField("0", -1);
  if (status == 0) status = writer.WriteNumberField(static_cast<std::uint32_t>(m_units.size()), -1);
  // Counted without the record end: an identity of "21|4" is announced as 4 although 8 characters
  // are written for it.
  if (status == 0) status = writer.WriteNumberField(static_cast<std::uint32_t>(m_identity.size()), -1);
  if (status == 0) status = writer.WriteField("0", -1);
  if (status == 0) status = writer.EndRecord();
  if (status == 0) status = WriteText(stream, header);
  if (status == 0 && !m_identity.empty()) status = WriteText(stream, m_identity + zefRequest::kRecordEnd);
  // The empty record is written with or without an identity record before it; the units start
  // right behind it.
  if (status == 0) status = stream.PutText(zefRequest::kRecordEnd).GetStatus();
  for (const auto& unit : m_units)
    if (status == 0) status = unit->Write(stream);
  return status;
}

// --- the query parameter ---------------------------------------------------------

namespace {

// Keeps the field exactly two characters wide: 7 becomes "07", and of a larger number only the
// last two digits remain, so 123 becomes "23".
void PutTwoDigits(zbsStream& stream, std::uint32_t value) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%02u", value % 100);
  stream.PutText(digits);
}

bool GetChars(zbsStream& stream, char* out, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    stream.GetChar(&out[i]);
    if (!stream.LastGetDelivered()) return false;
  }
  return true;
}

}  // namespace

// Kind 1 with number 7 is written as "0107".
int zefRequestField::Write(zbsStream& stream) const {
  PutTwoDigits(stream, Kind());
  PutTwoDigits(stream, m_number);
  return stream.GetStatus() == 0 ? 1 : 0;
}

// The kind is read past but not compared, so the caller must already have chosen the matching
// class. m_number changes only when both digits are valid.
int zefRequestField::Read(zbsStream& stream) {
  char kind[2] = {}, digits[2] = {};
  if (!GetChars(stream, kind, 2) || !GetChars(stream, digits, 2)) return 0;
  // The casts matter: isdigit is undefined for negative values, which a plain char can hold.
  if (!std::isdigit(static_cast<unsigned char>(digits[0])) || !std::isdigit(static_cast<unsigned char>(digits[1])))
    return 0;
  m_number = static_cast<std::uint32_t>((digits[0] - '0') * 10 + (digits[1] - '0'));
  return 1;
}

int zefRequestIdField::Write(zbsStream& stream) const {
  if (zefRequestField::Write(stream) == 0) return 0;
  // Shorter identifiers are filled up with zero bytes, so the block has 9 bytes whatever the
  // length of m_id: 5 characters are followed by 4 zeros.
  for (std::size_t i = 0; i < kIdLength; ++i) stream.PutChar(i < m_id.size() ? static_cast<std::uint8_t>(m_id[i]) : 0);
  return stream.GetStatus() == 0 ? 1 : 0;
}

int zefRequestIdField::Read(zbsStream& stream) {
  // The extra byte stays 0 and ends a full 9-character identifier; the filling zeros of a shorter
  // one end it earlier. When the block cannot be read, m_id stays as it was but m_number already
  // has its new value.
  char id[kIdLength + 1] = {};
  if (zefRequestField::Read(stream) == 0 || !GetChars(stream, id, kIdLength)) return 0;
  m_id.assign(id);
  return 1;
}

// The number is written in plain decimal here, so 7 appears as "7" and not as the "07" of the
// stream form.
void zefSsnQueryField::BuildQuery(std::string* query) const {
  *query = "?ssn=" + m_id + "&caller=" + std::to_string(m_number);
}
