// The link block of a form (block 1500) and the making of a form set's link
// file from the link blocks of its linked set.
//
// Block 1500 holds two fixed tables back to back: the forms table (11-byte
// records {form key 8, flag byte, 16-bit word}) naming forms of the set that
// links to this one, and the links table, one 5-byte record per field of the
// form in field order {16-bit forms-table index (0xFFFF: no link), 16-bit
// field number on that form, flag byte}.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/status.h"
#include "foundation/zbsId8.h"
#include "formlib/zfdBlockItem.h"
#include "formlib/zfdDataBlock.h"
#include "formlib/zfdRecordTable.h"

class zfdFormDefSet;

// A record of the forms table.
class zfdLinkFormRecord : public zfdBlockItem {
 public:
  std::uint32_t GetSize() const override { return 11; }
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override;
  const zbsId8& GetKey() const { return m_key; }
  std::uint8_t GetFlag() const { return m_flag; }
  std::uint16_t GetWord() const { return m_word; }

 private:
  zbsId8 m_key;
  std::uint8_t m_flag = 0;
  std::uint16_t m_word = 0;
};

// A record of the links table.
class zfdFieldLinkRecord : public zfdBlockItem {
 public:
  static constexpr std::uint16_t kNoLink = 0xFFFF;
  std::uint32_t GetSize() const override { return 5; }
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override;
  std::uint16_t GetFormIndex() const { return m_form; }
  std::uint16_t GetField() const { return m_field; }
  std::uint8_t GetFlag() const { return m_flag; }

 private:
  std::uint16_t m_form = kNoLink;
  std::uint16_t m_field = 0;
  std::uint8_t m_flag = 0;
};

class zfdFormLinkBlock : public zfdDataBlock {
 public:
  explicit zfdFormLinkBlock(zfdFormDefBase* form) : zfdDataBlock(form, 1500) {}
  ~zfdFormLinkBlock() override;
  // Opens nest. 203 when the block has no data, 120 when its tables do not
  // fit it.
  ZBS_NODISCARD zbsStatus Open() override;
  ZBS_NODISCARD zbsStatus Close() override;

  std::uint16_t GetFormCount() const { return m_forms.GetCount(); }
  // Records in the links table: one per field of the form.
  std::uint16_t GetLinkCount() const { return m_links.GetCount(); }
  // The link of field n (1-based); the form record is bound only when the
  // link names one. 5 when there is no record for the field.
  ZBS_NODISCARD zbsStatus GetLink(std::uint16_t field, zfdFieldLinkRecord* link, zfdLinkFormRecord* form) const;
  // The forms record at a 0-based index; 226 for index -1 (0xFFFF), 5 past
  // the end.
  ZBS_NODISCARD zbsStatus GetForm(std::uint16_t index, zfdLinkFormRecord* form) const;

 private:
  std::uint16_t m_opens = 0;
  zfdFixedTable m_forms;
  zfdFixedTable m_links;
};

class zfdLinkFileBuilder {
 public:
  // Names the set's linked set (zfd::kNotMasterKind, zfd::kNoLinkText, zfd::kNoLinkedSet when it has none) and the
  // library's program directory, where the file is kept.
  zfdLinkFileBuilder(zbsStatus* status, zfdFormDefSet* set);
  // The file's path: the set's name (its last eight characters when longer)
  // with ".ALC", in the program directory.
  const std::string& GetPath() const { return m_path; }
  // Uses a file made for the current library as it stands; otherwise
  // collects the entries from the linked set's link blocks and writes the
  // file atomically. zfd::kNoLinkForm when a linked form names a form missing from the
  // set.
  ZBS_NODISCARD zbsStatus Build();

 private:
  zfdFormDefSet* m_set;
  zfdFormDefSet* m_linked = nullptr;
  std::string m_directory;
  std::string m_path;
};

// Makes zfdFormLibrary::PrepareLinkedFormFiles build the link file of each
// linked pair with zfdLinkFileBuilder. Start-up calls it once.
void zfdInstallLinkFileBuilder();
