/*
 * Builds the link file of a form set by turning links around: each form of the linked set lists
 * which target fields its own fields feed, and the file lists for each target form what feeds it.
 * Build opens the link block of each source form, sorts its links into one entry builder per
 * target, then encodes everything and replaces the file. The record classes decode single elements
 * of a held block, so they are bound between the block's Open and Close. The last function hooks
 * the build into the form library.
 */
#include "formlib/zfdLinkFileBuilder.h"

#include <cstring>
#include <map>

#include "foundation/zbsFile.h"
#include "formlib/littleendian.h"
#include "formlib/status.h"
#include "formlib/zfdFormDef.h"
#include "formlib/zfdFormLibrary.h"
#include "formlib/zfdLinkFile.h"

// Layout is key 8, flag 1, word 2; the flag comes before the word, unlike in a link file item.
// When Accept refuses, the old values stay, so callers test IsBound before using them.
void zfdLinkFormRecord::Bind(const std::uint8_t* address, const std::uint8_t* end) {
  if (!Accept(address, end, 11)) return;
  m_key.SetBytes(address);
  m_flag = address[8];
  m_word = zfdReadWord(address + 9);
}

void zfdFieldLinkRecord::Bind(const std::uint8_t* address, const std::uint8_t* end) {
  if (!Accept(address, end, 5)) return;
  m_form = zfdReadWord(address);
  m_field = zfdReadWord(address + 2);
  m_flag = address[4];
}

zfdFormLinkBlock::~zfdFormLinkBlock() {
  m_forms.Unbind();
  m_links.Unbind();
}

// Opens are counted: only the first fetches and checks the block. A failed open leaves the count
// at 0 and holds nothing, so it needs no Close.
zbsStatus zfdFormLinkBlock::Open() {
  if (m_opens) {
    ++m_opens;
    return zbs::kOk;
  }
  zbsStatus status = Fetch();
  if (status != zbs::kOk) return status;
  const std::uint8_t* data = GetData();
  const std::uint8_t* end = GetDataEnd();
  if (data == nullptr || GetDataSize() < 2) {
    (void)Release();  // giving back a held block cannot fail
    return zfd::kNoData;
  }
  m_forms.Bind(data, end);
  zfdLinkFormRecord form;
  // The link array starts behind the form records: with 3 records of 11 bytes at 2 + 33 = 35. The
  // 64-bit sum cannot wrap.
  const std::uint64_t formsSize = 2 + std::uint64_t{m_forms.GetCount()} * form.GetSize();
  zfdFieldLinkRecord link;
  // The link count word must lie inside the block before the link array is bound and its count
  // used.
  bool fits = formsSize + 2 <= GetDataSize();
  if (fits) {
    m_links.Bind(data + formsSize, end);
    fits = formsSize + 2 + std::uint64_t{m_links.GetCount()} * link.GetSize() <= GetDataSize();
  }
  if (!fits) {
    m_forms.Unbind();
    m_links.Unbind();
    (void)Release();  // giving back a held block cannot fail
    return zbs::kCorrupt;
  }
  m_opens = 1;
  return zbs::kOk;
}

zbsStatus zfdFormLinkBlock::Close() {
  if (m_opens == 0) return zbs::kOk;
  // Only the close that matches the first open releases the block; extra calls do nothing.
  if (--m_opens) return zbs::kOk;
  m_forms.Unbind();
  m_links.Unbind();
  return Release();
}

zbsStatus zfdFormLinkBlock::GetLink(std::uint16_t field, zfdFieldLinkRecord* link, zfdLinkFormRecord* form) const {
  // Fields count from 1 and records from 0, so field 1 is record 0.
  if (field == 0 || field > GetLinkCount()) return zbs::kRange;
  m_links.BindElement(static_cast<std::uint16_t>(field - 1), *link);
  if (!link->IsBound()) return zbs::kRange;
  // A field without a link still answers kOk and leaves the form record untouched, so callers must
  // look at the form index.
  if (form != nullptr && link->GetFormIndex() != zfdFieldLinkRecord::kNoLink) return GetForm(link->GetFormIndex(), form);
  return zbs::kOk;
}

zbsStatus zfdFormLinkBlock::GetForm(std::uint16_t index, zfdLinkFormRecord* form) const {
  if (index == 0xFFFF) return zfd::kNoLinkForm;
  m_forms.BindElement(index, *form);
  return form->IsBound() ? zbs::kOk : zbs::kRange;
}

// --- building -------------------------------------------------------------------------------

zfdLinkFileBuilder::zfdLinkFileBuilder(zbsStatus* status, zfdFormDefSet* set) : m_set(set) {
  // A status that already holds an error is kept, and nothing is set up.
  if (*status != zbs::kOk) return;
  if (set == nullptr || set->GetLibrary() == nullptr) {
    *status = zbs::kNullItem;
    return;
  }
  *status = set->GetLinkedSet(&m_linked);
  if (*status != zbs::kOk) return;
  set->GetLibrary()->GetPath(m_directory);
  std::string name = set->GetName();
  // Keeps the last eight characters: ABCDEFGHIJ becomes CDEFGHIJ.
  if (name.size() > 8) name = name.substr(name.size() - 8);
  m_path = (m_directory.empty() || m_directory.back() == '/' ? m_directory : m_directory + "/") + name + ".ALC";
}

zbsStatus zfdLinkFileBuilder::Build() {
  if (m_linked == nullptr) return zfd::kNoLinkedSet;
  // The same sum is tested here and written below, so the new file counts as current until the
  // library's sum changes.
  const std::uint32_t sum = m_set->GetLibrary()->GetFormFileSum();
  // The file is a cache of the library: one made for another library is
  // made again.
  if (zfdLinkFile::IsCurrent(m_path, sum)) return zbs::kOk;

  std::map<std::string, zfdLinkEntryBuilder> entries;
  for (std::uint16_t i = 0; i < m_linked->GetFormCount(); ++i) {
    zfdFormDef* source = m_linked->GetForm(i);
    zfdFormLinkBlock block(source);
    zbsStatus status = block.Open();
    // A form without a link block feeds nothing and is skipped; other errors end the build.
    if (status == zfd::kNoBlock) continue;
    if (status != zbs::kOk) return status;
    status = source->Lock();
    if (status != zbs::kOk) {
      (void)block.Close();  // giving back a held block cannot fail
      return status;
    }
    // From here errors leave the loops through status and break, not return, so that the source
    // lock and the block are given back below.
    for (std::uint16_t r = 0; r < block.GetFormCount() && status == zbs::kOk; ++r) {
      zfdLinkFormRecord record;
      if ((status = block.GetForm(r, &record)) != zbs::kOk) break;
      zfdFormDef* target = m_set->Find(record.GetKey());
      // A target that is not in the set fails the whole build, and no file is written.
      if (target == nullptr) {
        status = zfd::kNoLinkForm;
        break;
      }
      const std::string key(target->GetNameText().GetBytes(), 8);
      auto found = entries.find(key);
      // The first link form to name a target creates its entry; the target is locked just to read
      // its field count.
      if (found == entries.end()) {
        status = target->Lock();
        const std::uint16_t fields = target->GetFieldCount();
        if (status == zbs::kOk) (void)target->Unlock();  // giving back a held lock cannot fail
        if (status != zbs::kOk) break;
        found = entries.emplace(key, zfdLinkEntryBuilder(fields)).first;
      }
      std::uint16_t item = 0;
      // The record index r is part of the item, so a source that lists the same target twice gets
      // two items.
      status = found->second.AddItem({source->GetNameText(), r, record.GetFlag()}, &item);
      // Goes through all links for each form record and keeps those pointing to it. With form
      // indexes 0, 1, 0, record 0 takes fields 1 and 3.
      for (std::uint16_t f = 1; f <= block.GetLinkCount() && status == zbs::kOk; ++f) {
        zfdFieldLinkRecord link;
        if (block.GetLink(f, &link, nullptr) != zbs::kOk || link.GetFormIndex() != r) continue;
        // The direction turns here: the link's field is on the target, and f is the source field
        // feeding it.
        status = found->second.AddLink({link.GetField(), item, f, link.GetFlag(), source->GetRowLimitOfField(f)});
      }
    }
    (void)source->Unlock();  // giving back a held lock cannot fail
    (void)block.Close();  // giving back a held block cannot fail
    if (status != zbs::kOk) return status;
  }

  std::vector<std::uint8_t> bytes;
  // All bytes are ready before the disk is touched, so an error up to here leaves an existing file
  // as it was.
  zbsStatus status = zfdEncodeLinkFile(sum, entries, &bytes);
  if (status != zbs::kOk) return status;
  // An existing directory refuses creation; writing reports what matters.
  if (!m_directory.empty()) (void)CreateDirectoryPath(m_directory.c_str());
  return zbsReplaceFile(m_path.c_str(), bytes.data(), bytes.size());
}

void zfdInstallLinkFileBuilder() {
  // The second set is ignored because the builder asks the first for its linked set. A constructor
  // error is returned without building.
  zfdFormLibrary::SetLinkedPairPreparer([](zfdFormDefSet* set, zfdFormDefSet*) {
    zbsStatus status = zbs::kOk;
    zfdLinkFileBuilder builder(&status, set);
    return status == zbs::kOk ? builder.Build() : status;
  });
}
