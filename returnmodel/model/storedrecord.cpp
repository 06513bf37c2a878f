#include "returnmodel/model/storedrecord.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "formlib/zfdTextHeap.h"
#include "foundation/alloc.h"
#include "foundation/zbsMemoryStream.h"
#include "foundation/zbsStream.h"
#include "foundation/zbsStreamReader.h"
#include "returnmodel/io/loadcontext.h"
#include "returnmodel/io/objectsection.h"
#include "returnmodel/base/status.h"
#include "returnmodel/io/zccPersistentBase.h"
#include "returnmodel/io/ztfFieldNameTable.h"
#include "returnmodel/model/ztfFieldValueTable.h"
#include "returnmodel/io/ztfSeekTable.h"
#include "returnmodel/model/ztfTableRowList.h"

namespace {

constexpr std::uint8_t kFormHeadTag = 196;
constexpr std::uint32_t kLinkedSerialOffset = 3000000;
constexpr std::uint32_t kSharedSerialOffset = 6000000;

}  // namespace

ZBS_NODISCARD zbsStatus ztfReadStoredRecord(zbsStream* stream, std::int32_t start, std::int32_t end,
                                            std::vector<std::uint8_t>* out) {
  out->clear();
  if (start < 0 || end <= start) return zbs::kCorrupt;
  zbsStatus st = stream->Seek(start);
  if (st != 0) return st;
  // Byte by byte: a damaged table may name an end far past the stream's.
  zbsStatus result = 0;
  if (const zbsStatus grown = zbs::Try([&] {
        for (std::int32_t left = end - start; left > 0; --left) {
          std::uint8_t byte = 0;
          stream->GetChar(&byte);
          if (!stream->LastGetDelivered()) {
            result = zbs::kCorrupt;
            return;
          }
          out->push_back(byte);
        }
      })) {
    return grown;
  }
  if (result != 0) return result;
  st = stream->GetStatus();
  return st == zbs::kEndOfFile ? 0 : st;
}

std::uint32_t ztfStoredSerial(const std::vector<std::uint8_t>& record, bool reversed) {
  if (record.size() < 3 || record[0] != kFormHeadTag) return 0;
  const std::size_t length =
      reversed ? record[1] | (std::size_t{record[2]} << 8) : (std::size_t{record[1]} << 8) | record[2];
  const std::size_t at = 3 + length;
  if (record.size() < at + 4) return 0;
  std::uint32_t serial = 0;
  for (std::size_t b = 0; b < 4; ++b) {
    const std::uint32_t byte = record[at + b];
    serial |= reversed ? byte << (8 * b) : byte << (8 * (3 - b));
  }
  return serial;
}

std::uint32_t ztfBaseSerial(std::uint32_t serial) {
  if (serial > kSharedSerialOffset) return serial - kSharedSerialOffset;
  if (serial > kLinkedSerialOffset) return serial - kLinkedSerialOffset;
  return serial;
}

// ---------------------------------------------------------------------------
// Converting a kept record

namespace {

constexpr std::uint8_t kParentTag = 203;
constexpr std::uint8_t kValuesSection = 201;
constexpr std::uint8_t kRowListSection = 214;
constexpr std::uint8_t kLinksSection = 215;
constexpr std::uint8_t kFieldNamesTag = 210;
constexpr std::uint16_t kMaxKeyLength = 8;
constexpr std::uint8_t kFirstConvertibleVersion = 5;
// Child forms nest a few levels deep; a record that nests deeper (or whose
// children table points back into itself) is damaged.
constexpr int kMaxNesting = 32;
// Bytes after the record in the input, so that reading the record's last
// field never meets the end of the input.
constexpr std::size_t kPadding = 16;

// The data version the readers see while a record is converted.
class RecordVersion : public ztfLoadHeader {
 public:
  explicit RecordVersion(std::uint8_t version) : m_version(version) {}
  std::uint8_t GetDataVersion() const override { return m_version; }

 private:
  std::uint8_t m_version;
};

// Reads the record in its stored order and writes it in this program's.
class RecordConverter {
 public:
  RecordConverter(zbsStreamReader* in, zbsStream* out, std::uint8_t version, std::uint16_t type)
      : m_in(in), m_inStream(in->GetStream()), m_out(out), m_version(version), m_type(type) {}

  ZBS_NODISCARD zbsStatus Form();

 private:
  // The status of the reads so far: any failure, the end of the input
  // included, means the record is not what it should be.
  ZBS_NODISCARD zbsStatus ReadStatus() const {
    const zbsStatus st = m_in->GetStatus();
    return st == 0 && m_inStream->LastGetDelivered() ? zbsStatus{0} : zbsStatus{ztf::kOtherOrderKept};
  }
  ZBS_NODISCARD zbsStatus Byte(std::uint8_t* value = nullptr);
  ZBS_NODISCARD zbsStatus Word();
  // A word the record holds from the data version on, else written as 0.
  ZBS_NODISCARD zbsStatus WordFrom(std::uint8_t version);
  ZBS_NODISCARD zbsStatus Long();
  // A counted key of at most eight characters.
  ZBS_NODISCARD zbsStatus Key();
  ZBS_NODISCARD zbsStatus Values();
  ZBS_NODISCARD zbsStatus Children();
  ZBS_NODISCARD zbsStatus RowList();
  ZBS_NODISCARD zbsStatus Links();
  ZBS_NODISCARD zbsStatus Objects(bool fieldObjects);
  // A seek table of the input read at the current position; a wrong tag
  // means the record cannot be converted.
  ZBS_NODISCARD zbsStatus ReadTable(ztfSeekTable* table) {
    const zbsStatus st = table->Read(m_in);
    return st == 0 ? zbsStatus{0} : zbsStatus{ztf::kOtherOrderKept};
  }

  zbsStreamReader* m_in;
  zbsStream* m_inStream;
  zbsStream* m_out;
  std::uint8_t m_version;
  std::uint16_t m_type;
  int m_depth = 0;
};

zbsStatus RecordConverter::WordFrom(std::uint8_t version) {
  if (m_version >= version) return Word();
  m_out->PutUShort(0);
  return m_out->GetStatus();
}


zbsStatus RecordConverter::Byte(std::uint8_t* value) {
  std::uint8_t v = 0;
  m_in->GetUChar(&v);
  if (zbsStatus st = ReadStatus(); st != 0) return st;
  if (value != nullptr) *value = v;
  m_out->PutChar(v);
  return m_out->GetStatus();
}

zbsStatus RecordConverter::Word() {
  std::uint16_t v = 0;
  m_in->GetUShort(&v);
  if (zbsStatus st = ReadStatus(); st != 0) return st;
  m_out->PutUShort(v);
  return m_out->GetStatus();
}

zbsStatus RecordConverter::Long() {
  std::uint32_t v = 0;
  m_in->GetULong(&v);
  if (zbsStatus st = ReadStatus(); st != 0) return st;
  m_out->PutULong(v);
  return m_out->GetStatus();
}

zbsStatus RecordConverter::Key() {
  std::uint16_t length = 0;
  m_in->GetUShort(&length);
  if (zbsStatus st = ReadStatus(); st != 0) return st;
  if (length > kMaxKeyLength) return ztf::kOtherOrderKept;
  m_out->PutUShort(length);
  for (std::uint16_t i = 0; i < length; ++i)
    if (zbsStatus st = Byte(); st != 0) return st;
  return m_out->GetStatus();
}

zbsStatus RecordConverter::Form() {
  const std::int32_t start = m_inStream->Tell();
  std::uint8_t tag = 0;
  m_in->GetUChar(&tag);
  if (zbsStatus st = ReadStatus(); st != 0) return st;
  if (tag == kFormHeadTag) {
    // Head: name, serial, copy, "__POR__" field, copy-name field, flags.
    m_out->PutChar(tag);
    zbsStatus st = Key();
    if (st == 0) st = Long();
    if (st == 0) st = Word();
    if (st == 0) st = WordFrom(1);
    if (st == 0) st = WordFrom(6);
    if (st == 0) st = WordFrom(2);
    // Parent link.
    std::uint8_t parentTag = 0;
    std::uint8_t present = 0;
    if (st == 0) st = Byte(&parentTag);
    if (st == 0 && parentTag != kParentTag) st = ztf::kOtherOrderKept;
    if (st == 0) st = Byte(&present);
    if (st == 0 && present == 1) {
      st = Key();
      if (st == 0) st = Long();
      if (st == 0) st = Word();
      if (st == 0) st = Key();
      if (st == 0) st = Word();
      if (st == 0) st = Word();
    }
    // The text heap's index.
    if (st == 0) st = Word();
    if (st == 0) st = Values();
    // Records of data version 5 and later hold the row list and the links
    // sections (the row list's contents from version 7).
    if (st == 0) st = Children();
    if (st == 0) st = RowList();
    if (st == 0) st = Links();
    if (st != 0) return st;
  } else if (tag == kFieldNamesTag) {
    // A form whose sharing class is not the record's type stored its field
    // names only.
    if (zbsStatus st = m_inStream->Seek(start); st != 0) return st;
  } else {
    return ztf::kOtherOrderKept;
  }

  ztfFieldNameTable names;
  if (names.Read(m_in) != 0 || names.IsOldFormat() != 0) return ztf::kOtherOrderKept;
  if (zbsStatus st = names.Write(m_out); st != 0) return st;
  if (m_type != 0) return 0;
  if (zbsStatus st = Objects(false); st != 0) return st;
  return Objects(true);
}

zbsStatus RecordConverter::Values() {
  ztfSeekTable in(kValuesSection);
  if (zbsStatus st = ReadTable(&in); st != 0) return st;
  if (in.GetUsed() < 1 || in.SeekTo(m_inStream, 0) != 0) return ztf::kOtherOrderKept;
  ztfFieldValueTable values;
  if (zbsStatus st = values.LockAll(); st != 0) return st;
  zfdTextHeap heap;
  zbsStatus st = values.Read(m_in);
  if (st == 0) st = m_version < 6 ? heap.ReadOld(m_in) : heap.Read(m_in, m_version);
  if (st != 0) {
    values.UnlockAll();
    return st == zbs::kNoMemory ? st : zbsStatus{ztf::kOtherOrderKept};
  }
  st = in.SeekToEnd(m_inStream);
  ztfSeekTable out(&st, kValuesSection, 4);
  if (st == 0) st = out.Write(m_out);
  out.RecordCurrent(&st, m_out);
  if (st == 0) st = values.Write(m_out, 0);
  values.UnlockAll();
  out.RecordCurrent(&st, m_out);
  out.RecordCurrent(&st, m_out);
  if (st == 0) {
    heap.CompactAll();
    st = heap.Write(m_out);
  }
  out.RecordCurrent(&st, m_out);
  if (st == 0) st = out.Rewrite(m_out);
  return st;
}

zbsStatus RecordConverter::Children() {
  ztfSeekTable in(ztfSection::kForms);
  if (zbsStatus st = ReadTable(&in); st != 0) return st;
  const std::uint16_t count = in.GetUsed() > 0 ? static_cast<std::uint16_t>(in.GetUsed() - 1) : 0;
  zbsStatus st = 0;
  ztfSeekTable out(&st, ztfSection::kForms, static_cast<std::uint16_t>(count + 1));
  if (st == 0) st = out.Write(m_out);
  if (count > 0 && ++m_depth > kMaxNesting) return ztf::kOtherOrderKept;
  for (std::uint16_t n = 0; n < count && st == 0; ++n) {
    if (in.SeekTo(m_inStream, n) != 0) return ztf::kOtherOrderKept;
    out.RecordCurrent(&st, m_out);
    if (st == 0) st = Form();
    // A child record ends where the next begins.
    if (st == 0 && m_inStream->Tell() != in.GetAt(static_cast<std::uint16_t>(n + 1))) st = ztf::kOtherOrderKept;
  }
  if (count > 0) --m_depth;
  out.RecordCurrent(&st, m_out);
  if (st == 0) st = out.Rewrite(m_out);
  if (st == 0 && in.GetUsed() > 0 && in.SeekToEnd(m_inStream) != 0) st = ztf::kOtherOrderKept;
  return st;
}

zbsStatus RecordConverter::RowList() {
  ztfSeekTable in(kRowListSection);
  if (zbsStatus st = ReadTable(&in); st != 0) return st;
  zbsStatus st = 0;
  ztfSeekTable out(&st, kRowListSection, 2);
  if (st == 0) st = out.Write(m_out);
  out.RecordCurrent(&st, m_out);
  // A form without a row list stored nothing between the two entries; the
  // loader then reads nothing either.
  if (st == 0 && m_version >= 7 && in.GetUsed() >= 2 && in.GetAt(1) > in.GetAt(0)) {
    ztfTableRowList rows;
    if (in.SeekTo(m_inStream, 0) != 0 || rows.Read(m_in) != 0) return ztf::kOtherOrderKept;
    st = rows.Write(m_out);
  }
  out.RecordCurrent(&st, m_out);
  if (st == 0) st = out.Rewrite(m_out);
  if (st == 0 && in.GetUsed() > 0 && in.SeekToEnd(m_inStream) != 0) st = ztf::kOtherOrderKept;
  return st;
}

zbsStatus RecordConverter::Links() {
  ztfSeekTable in(kLinksSection);
  if (zbsStatus st = ReadTable(&in); st != 0) return st;
  const std::uint16_t count = in.GetUsed() > 0 ? static_cast<std::uint16_t>(in.GetUsed() - 1) : 0;
  zbsStatus st = 0;
  ztfSeekTable out(&st, kLinksSection, static_cast<std::uint16_t>(count + 1));
  if (st == 0) st = out.Write(m_out);
  for (std::uint16_t n = 0; n < count && st == 0; ++n) {
    if (in.SeekTo(m_inStream, n) != 0) return ztf::kOtherOrderKept;
    out.RecordCurrent(&st, m_out);
    // The referring form's name and serial, the field's key and the row.
    if (st == 0) st = Key();
    if (st == 0) st = Long();
    if (st == 0) st = Key();
    if (st == 0) st = Long();
  }
  out.RecordCurrent(&st, m_out);
  if (st == 0) st = out.Rewrite(m_out);
  if (st == 0 && in.GetUsed() > 0 && in.SeekToEnd(m_inStream) != 0) st = ztf::kOtherOrderKept;
  return st;
}

zbsStatus RecordConverter::Objects(bool fieldObjects) {
  ztfSeekTable in(ztfSection::kFormObjects);
  if (zbsStatus st = ReadTable(&in); st != 0) return st;
  if (in.GetUsed() % 2 != 0) return ztf::kOtherOrderKept;
  const std::uint16_t objects = static_cast<std::uint16_t>(in.GetUsed() / 2);
  zbsStatus st = 0;
  ztfSeekTable out(&st, ztfSection::kFormObjects, static_cast<std::uint16_t>(2 * objects + 1));
  if (st == 0) st = out.Write(m_out);
  for (std::uint16_t k = 0; k < objects && st == 0; ++k) {
    if (in.SeekTo(m_inStream, static_cast<std::uint16_t>(2 * k)) != 0) return ztf::kOtherOrderKept;
    std::uint8_t tag = 0;
    char name[kMaxClassNameLength + 1] = {};
    const std::uint8_t second = fieldObjects ? ztfObjectEntry::kField : ztfObjectEntry::kForm;
    if (ReadObjectEntryHead(m_in, ztfObjectEntry::kForm, second, &tag, name) != 0) return ztf::kOtherOrderKept;
    std::uint16_t field = 0;
    std::uint16_t row = 0;
    char key[8] = {};
    if (fieldObjects) {
      m_in->GetUShort(&field).GetUShort(&row);
      if (tag == ztfObjectEntry::kField)
        for (char& c : key) m_in->GetChar(&c);
      if (ReadStatus() != 0) return ztf::kOtherOrderKept;
    }
    // The body is the class's own; the class reads it in the stored order.
    // A class this program does not know, or an object that does not keep
    // itself, is left out, as loading leaves it out; a known class that
    // cannot be made without its form would be lost, so the record stays.
    const zccClassRecord* record = zccClassRecord::FindByName(name);
    if (!record->IsNull() && record->createNoTarget == nullptr) return ztf::kOtherOrderKept;
    if (!record->IsNull()) {
      std::unique_ptr<zccPersistentBase> object(record->createNoTarget());
      if (object == nullptr) return zbs::kNoMemory;
      std::uint16_t keep = 1;
      // As when loading, the status of the body's read is not the record's.
      (void)object->ReadBinary(m_in, &keep);
      if (keep == 1) {
        out.RecordCurrent(&st, m_out);
        if (st == 0) st = WriteObjectEntryHead(m_out, tag, object.get());
        if (st == 0 && fieldObjects) {
          m_out->PutUShort(field).PutUShort(row);
          if (tag == ztfObjectEntry::kField)
            for (char c : key) m_out->PutChar(static_cast<std::uint8_t>(c));
        }
        if (st == 0) st = object->WriteBinary(m_out);
        if (st == 0) st = m_out->GetStatus();
        out.RecordCurrent(&st, m_out);
      }
    }
    if (st == 0 && in.SeekTo(m_inStream, static_cast<std::uint16_t>(2 * k + 1)) != 0) return ztf::kOtherOrderKept;
  }
  if (st == 0) st = out.Rewrite(m_out);
  return st;
}

}  // namespace

zbsStatus ztfConvertStoredRecord(const std::vector<std::uint8_t>& record, bool reversed, std::uint8_t dataVersion,
                                 std::uint16_t type, std::vector<std::uint8_t>* out) {
  out->clear();
  // Field value tables of data version 4 and older cannot be read at all.
  if (dataVersion < kFirstConvertibleVersion || dataVersion > kReturnDataVersion || record.empty()) {
    return ztf::kOtherOrderKept;
  }
  std::vector<std::uint8_t> input;
  if (zbsStatus s = zbs::Try([&] {
        input.reserve(record.size() + kPadding);
        input.assign(record.begin(), record.end());
        input.resize(record.size() + kPadding, 0);
      });
      s != 0) {
    return s;
  }
  zbsStatus st = 0;
  zbsMemoryStream in(&st, zbsStream::kBinary | zbsStream::kInput, std::move(input));
  zbsMemoryStream written(&st, zbsStream::kBinary | zbsStream::kOutput, {});
  zbsSwapStreamReader reader(&st, &in, reversed ? 1 : 0);
  if (st != 0) return st;
  const RecordVersion version(dataVersion);
  const ztfLoadContextScope context(&version, 0, 0);
  RecordConverter converter(&reader, &written, dataVersion, type);
  st = converter.Form();
  if (st == 0 && in.Tell() != static_cast<std::int32_t>(record.size())) st = ztf::kOtherOrderKept;
  if (st != 0) return st;
  *out = written.Take();
  return 0;
}
