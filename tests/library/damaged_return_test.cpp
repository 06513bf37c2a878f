// A return of the default library damaged the ways a disk, a mail program or
// a user damages a file (cut short, bytes changed, a run of bytes changed,
// bytes put in or left out), opened the way the program opens it: with the
// calculation queue listening. A damaged copy either fails to load, or what
// it loads calculates, saves, and loads again as the same return, with the
// library the file was saved with and after the library changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "formlib/zfdFormLibrary.h"
#include "foundation/zbsString.h"
#include "returnmodel/model/ztfFieldValueTable.h"
#include "tests/library/default_return.h"
#include "tests/library/return_bytes.h"
#include "tests/support/memstream.h"

namespace {

using returnbytes::Bytes;

class DamagedReturn : public DefaultReturnTest {
 protected:
  static zbsStatus Open(ztfTaxReturn* into, const Bytes& bytes) { return returnbytes::Open(into, bytes); }
  static zbsStatus Save(ztfTaxReturn* from, Bytes* bytes) { return returnbytes::Save(from, bytes); }
  // The forms of the return with their parents and every value as text.
  static std::string Describe(ztfTaxReturn* of) {
    std::ostringstream text;
    for (std::uint16_t s = 0; s < of->GetFormSetCount(); ++s) {
      for (ztfFormSetMember* member : of->GetFormSetAt(s)->GetFormList()) {
        ztfForm* form = ztfForm::AsForm(member);
        if (form == nullptr) continue;
        char name[9];
        text << form->GetNameKey().GetText(name) << "#" << form->GetCopyNumber();
        if (form->GetParent() != nullptr) text << "<" << form->GetParent()->GetNameKey().GetText(name);
        text << ":";
        if (form->Lock() != 0) continue;
        ztfFieldValueTable* table = form->GetFieldValueTable();
        for (std::uint16_t i = 0; i < table->GetCount(); ++i) {
          const ztfField* entry = table->GetAt(i);
          if (entry == nullptr || !entry->HasValue()) continue;
          zbsString value;
          (void)entry->GetValue().FormatText(value, 3, 0);  // a value that cannot be shown compares as empty
          text << " " << entry->GetFieldNumber() << "." << entry->GetRow() << "="
               << (value.GetText() != nullptr ? value.GetText() : "");
        }
        (void)form->Unlock();  // read only
        text << "\n";
      }
    }
    return text.str();
  }

  // A return of many forms: copies, table rows, texts and figures.
  void Build(Bytes* saved) {
    ASSERT_NO_FATAL_FAILURE(
        Enter("F1040.FS=2 F1040.L6A=1 F1040.L6B=1 F1040.DEPNAME[1]=Ann F1040.DEPCTC[1]=1 F1040.DEPNAME[2]=Bob "
              "F1040.DEPCTC[2]=1 W2#1.EIN=123456789 W2#1.BOX1=40000 W2#1.BOX2=5000 W2#2.BOX1=35000 "
              "W2#2.BOX2=4000 F1099INT#1.BOX1=1200 F1099DIV#1.BOX1A=800 F1099DIV#1.BOX1B=800 SCHA.L5=2500 "
              "SCHA.L10=3000"));
    ASSERT_EQ(Drain(), 0);
    ASSERT_EQ(Save(ret, saved), 0);
  }

  // Loads a damaged copy; what loads must calculate, save and load again
  // unchanged.
  void Check(const Bytes& damaged, const std::string& what) {
    SCOPED_TRACE(what);
    auto* loaded = new ztfTaxReturn(memstream::NewStatus(), engine.get());
    (void)Open(loaded, damaged);  // a damaged copy may well fail: what it keeps is checked
    if (loaded->GetFormSetCount() != 0) {
      (void)Drain();  // figures of damaged values may fail to calculate; nothing may break
      Bytes again;
      ASSERT_EQ(Save(loaded, &again), 0);
      auto* reloaded = new ztfTaxReturn(memstream::NewStatus(), engine.get());
      const zbsStatus st = Open(reloaded, again);
      EXPECT_TRUE(ztf::IsFormSetLoaded(st)) << ztf::StatusName(st);
      EXPECT_EQ(Describe(reloaded), Describe(loaded));
      delete reloaded;
    }
    delete loaded;
  }

  // The damaged copies: cuts, changed bytes, a run of changed bytes, a byte
  // put in and one left out, at places spread over the file and inside the
  // record of every form.
  static std::vector<std::pair<std::string, Bytes>> Damage(const Bytes& whole, const std::vector<std::size_t>& at) {
    std::vector<std::pair<std::string, Bytes>> copies;
    for (std::size_t p : at) {
      if (p >= whole.size()) continue;
      const std::string where = std::to_string(p);
      copies.emplace_back("cut at " + where, Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(p)));
      Bytes changed = whole;
      changed[p] ^= 0x41;
      copies.emplace_back("byte changed at " + where, changed);
      Bytes zero = whole;
      zero[p] = 0;
      copies.emplace_back("byte zeroed at " + where, zero);
      Bytes run = whole;
      for (std::size_t i = p; i < std::min(whole.size(), p + 16); ++i) run[i] = static_cast<std::uint8_t>(~run[i]);
      copies.emplace_back("run changed at " + where, run);
      Bytes inserted = whole;
      inserted.insert(inserted.begin() + static_cast<std::ptrdiff_t>(p), 0x5A);
      copies.emplace_back("byte put in at " + where, inserted);
      Bytes removed = whole;
      removed.erase(removed.begin() + static_cast<std::ptrdiff_t>(p));
      copies.emplace_back("byte left out at " + where, removed);
    }
    return copies;
  }

  // Places inside the record of every form, and a text value's bytes.
  std::vector<std::size_t> Places(const Bytes& whole) {
    std::vector<std::size_t> at;
    for (ztfFormSetMember* member : set->GetFormList()) {
      ztfForm* form = ztfForm::AsForm(member);
      if (form == nullptr || form->GetParent() != nullptr) continue;
      testsupport::BinaryOut record;
      if (form->WriteForm(&record) != 0 || record.Data().size() < 32) continue;
      const Bytes head(record.Data().begin(), record.Data().begin() + 24);
      const auto found = std::search(whole.begin(), whole.end(), head.begin(), head.end());
      if (found == whole.end()) continue;
      const std::size_t start = static_cast<std::size_t>(found - whole.begin());
      const std::size_t size = record.Data().size();
      for (std::size_t part : {std::size_t{9}, size / 3, size / 2, size - 3}) at.push_back(start + part);
    }
    const std::string name = "Ann";
    const auto text = std::search(whole.begin(), whole.end(), name.begin(), name.end());
    if (text != whole.end()) at.push_back(static_cast<std::size_t>(text - whole.begin()) + 1);
    return at;
  }
};

TEST_F(DamagedReturn, LoadsWithTheQueueListeningAndSavesWhatItLoaded) {
  Bytes whole;
  ASSERT_NO_FATAL_FAILURE(Build(&whole));
  const std::vector<std::size_t> at = Places(whole);
  ASSERT_GE(at.size(), 20u);
  for (const auto& [what, damaged] : Damage(whole, at)) ASSERT_NO_FATAL_FAILURE(Check(damaged, what));
}

// The same copies, saved with another version of the library: every form is
// read through its field names.
TEST_F(DamagedReturn, LoadsAfterALibraryChangeAndSavesWhatItLoaded) {
  Bytes whole;
  ASSERT_NO_FATAL_FAILURE(Build(&whole));
  const std::vector<std::size_t> at = Places(whole);
  // A changed byte of the header's form-file sum (bytes 5 to 8) is no
  // library change: the form-set record carries the library's sum, and
  // every value, calculated ones too, is read as it was stored.
  const std::string before = Describe(ret);
  for (const std::size_t at : {5u, 6u, 8u}) {
    Bytes changed = whole;
    changed[at] ^= 0x01;
    auto* loaded = new ztfTaxReturn(memstream::NewStatus(), engine.get());
    const zbsStatus st = Open(loaded, changed);
    EXPECT_EQ(st, 0) << "byte " << at << ": " << ztf::StatusName(st);
    EXPECT_EQ(loaded->HasLibraryChanged(), 1);
    EXPECT_EQ(Describe(loaded), before) << "byte " << at;
    delete loaded;
  }
  // Saved with another library: the sum of the header and of the record
  // (stored high byte first) no longer match, and every form is read
  // through its field names.
  const std::uint32_t sum = engine->GetFormLibrary()->GetFormFileSum();
  const Bytes stored = {static_cast<std::uint8_t>(sum >> 24), static_cast<std::uint8_t>(sum >> 16),
                        static_cast<std::uint8_t>(sum >> 8), static_cast<std::uint8_t>(sum)};
  int sums = 0;
  for (auto at = std::search(whole.begin(), whole.end(), stored.begin(), stored.end()); at != whole.end();
       at = std::search(at + 4, whole.end(), stored.begin(), stored.end())) {
    at[3] ^= 0x01;
    ++sums;
  }
  ASSERT_GE(sums, 2);  // the header's and the form set's
  {
    auto* loaded = new ztfTaxReturn(memstream::NewStatus(), engine.get());
    ASSERT_EQ(Open(loaded, whole), 0);
    EXPECT_EQ(loaded->HasLibraryChanged(), 1);
    delete loaded;
  }
  for (const auto& [what, damaged] : Damage(whole, at)) ASSERT_NO_FATAL_FAILURE(Check(damaged, what));
}

}  // namespace
