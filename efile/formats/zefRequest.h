// The request file the program sends to the filing server, for validation
// and for submission alike, and the objects that build it from a return.
//
// A record is fields separated by "|" and ended by "[]\r\n". The file:
//   1. header record: "1", "0", the number of units, the identity length
//      (the identity record's characters before its end; 0 without one),
//      "0";
//   2. identity record: "21", the kind, then one value per entry of the
//      identity form set's field list (block 4161), each cut to the maximum
//      of its position (kIdentityMaxima; the first entry is position 2);
//   3. an empty record;
//   4. each unit: its header record ("5", "0", the number of items, the
//      item sizes joined by "," or "0" without items, the attachment size),
//      each item (its record, "|", its inline bytes, the record end; the size
//      counts the bytes before the end), the attachment's bytes, the record
//      end.
// An item record: product code, build number, record key, the form-set
// definition's number, one value per entry of the definition's item list
// (block 4162, positions 4 on, kItemMaxima), the inline data length.
//
// Values never hold "|", CR or LF: the format has no escape, so each
// becomes a blank.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/status.h"
#include "foundation/zbsStream.h"

class ztfField;
class ztfForm;
class ztfFormSetBase;
class ztfFormSetInfoList;
class ztfTaxReturnBase;

namespace zefRequest {
inline constexpr const char* kRecordEnd = "[]\r\n";
inline constexpr std::uint32_t kKind = 4;
inline constexpr const char* kProductCode = "WTPR32";
inline constexpr const char* kBuildNumber = "810309";
// The copy buffer of an attachment written to anything but a file (into a
// file the system copies it).
inline constexpr std::uint32_t kCopyBufferSize = 65534;
// Most entries of each kind a request holds.
inline constexpr std::size_t kMaxEntries = 50;
// Maxima by field position (-1: no limit; beyond the table: 0, empty).
inline constexpr std::int16_t kIdentityMaxima[] = {2, 1, -1, 20, 20, 40, 20, 2, -1, -1, -1,
                                                   -1, 16, -1, 20, 20, 20, 40, 20, 2, -1, -1};
inline constexpr std::int16_t kItemMaxima[] = {20, 20, 20, 20, -1, 1,  1,  2,  11, 11, 11, 11,
                                               11, 1,  9,  17, -1, -1, -1, -1, -1, -1, -1, -1,
                                               -1, -1, 1,  9,  20, 20, -1, 14, -1, -1, -1};
std::int16_t IdentityMaximum(std::size_t position);
std::int16_t ItemMaximum(std::size_t position);
}  // namespace zefRequest

// Appends fields to one output text.
class zefRequestRecordWriter {
 public:
  explicit zefRequestRecordWriter(std::string* out) : m_out(out) {}

  // "|" unless the output is still empty; zefm::kNoOutputText without output.
  ZBS_NODISCARD zbsStatus WriteSeparator();
  // The separator and the text, cut to `maximum` characters when it is 0 or
  // more; "|", CR and LF become blanks.
  ZBS_NODISCARD zbsStatus WriteField(std::string_view text, std::int32_t maximum);
  ZBS_NODISCARD zbsStatus WriteNumberField(std::uint32_t number, std::int32_t maximum);
  ZBS_NODISCARD zbsStatus EndRecord();

 private:
  std::string* m_out;
};

// One return to be put into a request.
struct zefReturnEntry {
  std::string returnName;      // the form-set name
  std::string recordKey;       // written into the item record
  std::string attachmentPath;  // empty: none
  std::uint32_t inlineLength = 0;
  const void* inlineData = nullptr;
};

struct zefUnitItem {
  std::string returnName;
  std::string itemRecord;  // without its record end
  std::uint32_t inlineLength = 0;
  const void* inlineData = nullptr;  // not owned
};

class zefSubmissionUnit {
 public:
  // With a path, the unit takes it as its attachment and learns its size (a
  // missing file is answered and nothing is added). Write copies that many
  // bytes: kReadFailed when the file no longer holds them.
  ZBS_NODISCARD zbsStatus AddItem(std::string returnName, std::string itemRecord, std::uint32_t inlineLength,
                                  const void* inlineData, const std::string& attachmentPath);
  ZBS_NODISCARD zbsStatus Write(zbsStream& stream) const;

  std::uint32_t attachmentSize = 0;
  std::string attachmentPath;
  std::vector<zefUnitItem> items;
};

class zefValidationRequest {
 public:
  zefValidationRequest(std::uint32_t kind = zefRequest::kKind, std::string buildNumber = zefRequest::kBuildNumber,
                       std::string productCode = zefRequest::kProductCode)
      : m_kind(kind), m_productCode(std::move(productCode)), m_buildNumber(std::move(buildNumber)) {}

  // Sorts the entries into a unit: the federal entry (definition flag
  // 0x10000) first, then the state entries filed with it (0x4000; left out
  // without a federal entry, their attachments dropped), then the separate
  // ones. The return must have its file attached (543 otherwise).
  ZBS_NODISCARD zbsStatus Build(ztfTaxReturnBase* ret, const std::vector<zefReturnEntry>& entries);
  // The whole file; the first failing write's status.
  ZBS_NODISCARD zbsStatus Write(zbsStream& stream) const;

  const std::string& GetIdentity() const { return m_identity; }
  const std::vector<std::unique_ptr<zefSubmissionUnit>>& GetUnits() const { return m_units; }

 private:
  ZBS_NODISCARD zbsStatus BuildIdentity(ztfTaxReturnBase* ret);
  ZBS_NODISCARD zbsStatus AddEntryItem(ztfTaxReturnBase* ret, const zefReturnEntry& entry, zefSubmissionUnit* unit);

  std::uint32_t m_kind;
  std::string m_productCode;
  std::string m_buildNumber;
  std::string m_identity;
  std::vector<std::unique_ptr<zefSubmissionUnit>> m_units;
};

// The descriptors of the form sets stored in the return's file, then of
// those loaded in it that the file does not hold (with their definitions'
// flags 0x10000, 0x20000 and 0x40000). Without needFile a return that has
// no file attached lists its loaded form sets only.
ZBS_NODISCARD zbsStatus zefListReturnFormSets(ztfTaxReturnBase* ret, ztfFormSetInfoList* infos, bool needFile);

// The request text of a field's value (nothing for no entry), cut to
// `maximum` when it is shorter than the text.
ZBS_NODISCARD zbsStatus FormatRequestValue(ztfForm* form, ztfField* entry, std::int32_t maximum,
                                           std::string* out);

// The query parameter of the status and time-out transactions, and its
// 2-character stream form.
class zefRequestField {
 public:
  explicit zefRequestField(std::uint32_t number) : m_number(number) {}
  virtual ~zefRequestField() = default;
  // Kind and number, two digits each; 1 on success, 0 on failure.
  virtual int Write(zbsStream& stream) const;
  virtual int Read(zbsStream& stream);
  virtual std::uint16_t Kind() const = 0;
  virtual void BuildQuery(std::string* query) const = 0;
  std::uint32_t GetNumber() const { return m_number; }

 protected:
  std::uint32_t m_number;
};

class zefRequestIdField : public zefRequestField {
 public:
  static constexpr std::size_t kIdLength = 9;
  // The identifier is cut to 9 characters.
  zefRequestIdField(std::string_view id, std::uint32_t number)
      : zefRequestField(number), m_id(id.substr(0, kIdLength)) {}
  // Then the identifier as a 9-character block.
  int Write(zbsStream& stream) const override;
  int Read(zbsStream& stream) override;
  const std::string& GetId() const { return m_id; }

 protected:
  std::string m_id;
};

class zefSsnQueryField : public zefRequestIdField {
 public:
  using zefRequestIdField::zefRequestIdField;
  std::uint16_t Kind() const override { return 1; }
  // "?ssn=" ID "&caller=" NUMBER.
  void BuildQuery(std::string* query) const override;
};
