// Loading returns that are damaged, that hold forms the library no longer
// has, or that were saved with another version of the form library; the
// shared-data file and the text form of a return.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "tests/support/form_fixture.h"
#include "foundation/zbsCompressedBlock.h"
#include "foundation/zbsFileStream.h"
#include "returnmodel/model/storedrecord.h"
#include "returnmodel/io/zccPersistentBase.h"
#include "memstream.h"

namespace {

using namespace formtest;
using Bytes = std::vector<char>;

Bytes ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Everything a shell does to open a return: header and return objects, the
// list of form sets, then each form set. The first failing status.
zbsStatus OpenStream(ztfTaxReturn* ret, zbsStream* in, zbsId8* failed = nullptr, std::uint16_t keepCalculated = 0,
                     std::uint16_t alsoShared = 0) {
  zbsStatus st = 0;
  if ((st = ret->AttachFile(in)) != 0) return st;
  st = ret->LoadFromFile();
  ztfFormSetInfoList infos;
  if (st == 0) st = ret->ReadFormSetInfos(&infos);
  zbsId8 failedForm;
  for (std::uint16_t i = 0; st == 0 && i < infos.GetCount(); ++i) {
    st = ret->LoadFormSet(infos.GetAt(i), &failedForm, keepCalculated, alsoShared);
  }
  if (failed != nullptr) *failed = failedForm;
  zbsStatus detach = 0;
  ret->DetachFile(&detach);
  return st;
}

zbsStatus OpenWhole(ztfTaxReturn* ret, const std::string& path, zbsId8* failed = nullptr,
                    std::uint16_t keepCalculated = 0, std::uint16_t alsoShared = 0) {
  zbsStatus st = 0;
  zbsInFileStream in(&st, path.c_str(), zbsStream::kBinary | zbsStream::kInput);
  if (st != 0) return st;
  return OpenStream(ret, &in, failed, keepCalculated, alsoShared);
}

// The same over bytes in memory.
zbsStatus OpenBytes(ztfTaxReturn* ret, const std::vector<char>& bytes) {
  memstream::In in(memstream::Bytes(bytes.begin(), bytes.end()));
  return OpenStream(ret, &in);
}

// The entries holding a value of every form of the form set, children
// included.
int CountValues(ztfFormBase* form) {
  ztfForm* f = ztfForm::AsForm(form);
  int n = 0;
  if (f != nullptr && f->Lock() == 0) {
    ztfFieldValueTable* table = f->GetFieldValueTable();
    for (std::uint16_t i = 0; i < table->GetCount(); ++i) {
      const ztfField* entry = table->GetAt(i);
      if (entry != nullptr && entry->HasValue()) ++n;
    }
    EXPECT_EQ(f->Unlock(), 0);
  }
  for (std::uint16_t i = 0; i < form->GetChildCount(); ++i) n += CountValues(form->GetChildAt(i));
  return n;
}

int CountValues(ztfFormSetBase* set) {
  int n = 0;
  for (ztfFormSetMember* member : set->GetFormList()) {
    auto* form = dynamic_cast<ztfFormBase*>(member);
    if (form != nullptr && form->GetParent() == nullptr) n += CountValues(form);
  }
  return n;
}

class ReturnLoadTest : public FormTest {
 protected:
  std::string Path(const char* name) const { return (folder / name).string(); }

  // A small return: values, a table row, supporting details, two copies, a
  // child of a copy.
  void BuildSmallReturn() {
    ztfForm* main = Make("MAIN", 0);
    ASSERT_EQ(main->StoreValue(mainf::kName, "Pat Example"), 0);
    ASSERT_EQ(StoreNumber(main, mainf::kAmt, 0, zfd::kTypeWhole, 1250), 0);
    ASSERT_EQ(StoreNumber(main, mainf::kD2, 2, zfd::kTypeWhole, 31), 0);
    Child(main, "DET", 0, mainf::kAmt, 0);
    Make("COPY", 1);
    ztfForm* copy2 = Make("COPY", 2);
    ASSERT_EQ(copy2->StoreValue(kCopyName, "Rental"), 0);
    ztfForm* kid = Child(copy2, "KID", 0);
    ASSERT_EQ(StoreNumber(kid, kKidAmount, 0, zfd::kTypeWhole, 77), 0);
  }
};

// A file cut short anywhere never loads as a success.
TEST_F(ReturnLoadTest, ReturnCutAtEveryOffsetFailsToLoad) {
  BuildSmallReturn();
  ASSERT_EQ(ret->SaveToFile(Path("whole.cv").c_str(), nullptr, 0, 1), 0);
  const Bytes whole = ReadAll(Path("whole.cv"));
  {
    auto* loaded = new ztfTaxReturn(memstream::NewStatus(), engine.get());
    ASSERT_EQ(OpenWhole(loaded, Path("whole.cv")), 0);
    ASSERT_EQ(loaded->GetFormSetCount(), 1);
    EXPECT_EQ(CountValues(loaded->GetFormSetAt(0)), CountValues(set));
    delete loaded;
  }
  for (std::size_t cut = 0; cut < whole.size(); ++cut) {
    const Bytes part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
    auto* loaded = new ztfTaxReturn(memstream::NewStatus(), engine.get());
    EXPECT_NE(OpenBytes(loaded, part), 0) << "cut at " << cut;
    // Loading the first form set directly fails as well.
    memstream::In in(memstream::Bytes(part.begin(), part.end()));
    zbsStatus st = 0;
    if (loaded->AttachFile(&in) == 0) {
      ztfFormSetInfo first;
      first.index = 0;
      EXPECT_NE(loaded->LoadFormSet(&first, nullptr, 0), 0) << "cut at " << cut;
      loaded->DetachFile(&st);
    }
    EXPECT_EQ(loaded->GetFormSetCount(), 0) << "cut at " << cut;
    delete loaded;
  }
}

// The forms of every form set in list order, each with its parent, copy,
// serial and values as text, and the records kept as stored.
std::string Dump(ztfTaxReturn* ret) {
  std::string text;
  char name[9];
  for (std::uint16_t s = 0; s < ret->GetFormSetCount(); ++s) {
    auto* set = static_cast<ztfFormSet*>(ret->GetFormSetAt(s));
    text += std::string("set ") + (set->GetName() != nullptr ? set->GetName() : "") + "\n";
    for (ztfFormSetMember* member : set->GetFormList()) {
      ztfForm* form = ztfForm::AsForm(member);
      if (form == nullptr) continue;
      text += std::string(form->GetNameKey().GetText(name)) + "#" + std::to_string(form->GetCopyNumber()) + " s" +
              std::to_string(form->GetSerial());
      if (form->GetParent() != nullptr) {
        text += std::string(" <") + form->GetParent()->GetNameKey().GetText(name) + "#" +
                std::to_string(form->GetParent()->GetCopyNumber());
      }
      text += ":";
      if (form->Lock() == 0) {
        ztfFieldValueTable* table = form->GetFieldValueTable();
        for (std::uint16_t i = 0; i < table->GetCount(); ++i) {
          const ztfField* entry = table->GetAt(i);
          if (entry == nullptr || !entry->HasValue()) continue;
          zbsString value;
          (void)entry->GetValue().FormatText(value, 3, 0);  // a value that cannot be shown dumps as empty
          text += " " + std::to_string(entry->GetFieldNumber()) + "." + std::to_string(entry->GetRow()) + "=" +
                  (value.GetText() != nullptr ? value.GetText() : "");
        }
        (void)form->Unlock();  // read only
      }
      text += "\n";
    }
    for (std::uint16_t type = 0; type < 3; ++type) {
      for (const std::vector<std::uint8_t>& record : set->GetKeptRecords(type)) {
        std::uint32_t sum = 0;
        for (const std::uint8_t byte : record) sum = sum * 31 + byte;
        text += "kept " + std::to_string(type) + ": " + std::to_string(record.size()) + " bytes, sum " +
                std::to_string(sum) + "\n";
      }
    }
  }
  return text;
}

// The forms of the return by name and copy, and the places of their values.
std::set<std::string> Places(ztfTaxReturn* ret, std::set<std::string>* forms) {
  std::set<std::string> places;
  char name[9];
  for (std::uint16_t s = 0; s < ret->GetFormSetCount(); ++s) {
    for (ztfFormSetMember* member : static_cast<ztfFormSet*>(ret->GetFormSetAt(s))->GetFormList()) {
      ztfForm* form = ztfForm::AsForm(member);
      if (form == nullptr || form->Lock() != 0) continue;
      const std::string id = std::string(form->GetNameKey().GetText(name)) + "#" + std::to_string(form->GetCopyNumber());
      forms->insert(id);
      ztfFieldValueTable* table = form->GetFieldValueTable();
      for (std::uint16_t i = 0; i < table->GetCount(); ++i) {
        const ztfField* entry = table->GetAt(i);
        if (entry == nullptr || !entry->HasValue()) continue;
        places.insert(id + " " + std::to_string(entry->GetFieldNumber()) + "." + std::to_string(entry->GetRow()));
      }
      (void)form->Unlock();  // read only
    }
  }
  return places;
}

// Every cut and every changed byte of a small return (several changes per
// byte): what loads saves, and the saved file loads back to the same dump; a
// load that answers success kept every form and every value (a changed byte
// may change one stored entry, as an edit would: its value may come or go).
TEST_F(ReturnLoadTest, WhateverADamagedReturnLoadsSavesAndLoadsBackTheSame) {
  BuildSmallReturn();
  memstream::Out out;
  ASSERT_EQ(ret->Save(&out, nullptr, 0, 1), 0);
  const Bytes whole(out.Data().begin(), out.Data().end());
  std::set<std::string> forms;
  const std::set<std::string> places = Places(ret, &forms);
  std::vector<std::pair<std::string, Bytes>> copies;
  for (std::size_t at = 0; at < whole.size(); ++at) {
    copies.emplace_back("cut at " + std::to_string(at), Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(at)));
    for (const unsigned change : {0x01u, 0x80u}) {
      Bytes damaged = whole;
      damaged[at] = static_cast<char>(static_cast<unsigned char>(damaged[at]) ^ change);
      copies.emplace_back("byte " + std::to_string(at) + " ^ " + std::to_string(change), std::move(damaged));
    }
  }
  for (const auto& [what, damaged] : copies) {
    SCOPED_TRACE(what);
    auto* loaded = new ztfTaxReturn(memstream::NewStatus(), engine.get());
    const zbsStatus first = OpenBytes(loaded, damaged);
    if (first == 0) {
      std::set<std::string> loadedForms;
      const std::set<std::string> loadedPlaces = Places(loaded, &loadedForms);
      EXPECT_EQ(loadedForms, forms);
      std::vector<std::string> changed;
      std::set_symmetric_difference(places.begin(), places.end(), loadedPlaces.begin(), loadedPlaces.end(),
                                    std::back_inserter(changed));
      EXPECT_LE(changed.size(), 1u) << ::testing::PrintToString(changed);
    }
    if (loaded->GetFormSetCount() != 0) {
      memstream::Out again;
      ASSERT_EQ(loaded->Save(&again, nullptr, 0, 1), 0);
      auto* reloaded = new ztfTaxReturn(memstream::NewStatus(), engine.get());
      const zbsStatus second = OpenBytes(reloaded, Bytes(again.Data().begin(), again.Data().end()));
      EXPECT_TRUE(ztf::IsFormSetLoaded(second)) << ztf::StatusName(second);
      EXPECT_EQ(Dump(reloaded), Dump(loaded));
      delete reloaded;
    }
    delete loaded;
  }
}

// A return saved with an earlier build of the library loads with its values
// found again by their field names. Damage that leaves a value out (a stored
// field name no field has) lets the form set load; damage to the values of a
// child form refuses it. Both at once refuse it as the child's damage alone
// does, though the value left out comes first: a form set that loads saves
// bytes that load again.
TEST_F(ReturnLoadTest, TheWorstDamageOfAFormSetDecidesWhetherItLoads) {
  std::ifstream file(RETURN_FIXTURES "/older-library.cv", std::ios::binary);
  const Bytes stored((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const auto offset = [&](const std::string& text) {
    const auto found = std::search(stored.begin(), stored.end(), text.begin(), text.end());
    EXPECT_NE(found, stored.end()) << text;
    return static_cast<std::size_t>(found - stored.begin());
  };
  const std::size_t name = offset("CNAME") + 2;  // COPY 1's field name CNAME becomes CN@ME
  const std::size_t values = offset("DET") + 326;  // a byte of the stored value table of MAIN's child DET
  struct Case {
    const char* what;
    std::vector<std::size_t> damaged;
    zbsStatus load;
  } const cases[] = {
      {"sound", {}, 0},
      {"a field name", {name}, ztf::kValueDropped},
      {"a child's values", {values}, ztf::kBadSection},
      {"both", {name, values}, ztf::kBadSection},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes damaged = stored;
    for (const std::size_t at : c.damaged) damaged[at] = static_cast<char>(damaged[at] ^ 1);
    auto* loaded = new ztfTaxReturn(memstream::NewStatus(), engine.get());
    const zbsStatus st = OpenBytes(loaded, damaged);
    EXPECT_EQ(st, c.load) << ztf::StatusName(st);
    if (ztf::IsFormSetLoaded(c.load)) {
      ASSERT_EQ(loaded->GetFormSetCount(), 1);
      memstream::Out again;
      ASSERT_EQ(loaded->Save(&again, nullptr, 0, 1), 0);
      auto* reloaded = new ztfTaxReturn(memstream::NewStatus(), engine.get());
      EXPECT_EQ(OpenBytes(reloaded, Bytes(again.Data().begin(), again.Data().end())), 0);
      EXPECT_EQ(reloaded->GetFormSetCount(), 1);
      delete reloaded;
    } else {
      EXPECT_EQ(loaded->GetFormSetCount(), 0);
    }
    delete loaded;
  }
}

TEST_F(ReturnLoadTest, NewCopiesAfterLoadingGetFreshSerials) {
  BuildSmallReturn();
  ASSERT_EQ(ret->SaveToFile(Path("whole.cv").c_str(), nullptr, 0, 1), 0);
  auto* loaded = new ztfTaxReturn(memstream::NewStatus(), engine.get());
  ASSERT_EQ(OpenWhole(loaded, Path("whole.cv")), 0);
  auto* fed = static_cast<ztfFormSet*>(loaded->GetFormSetAt(0));
  std::vector<std::uint32_t> serials;
  for (ztfFormSetMember* form : fed->GetFormList()) serials.push_back(form->GetSerial());
  zbsStatus st = 0;
  ztfFormSetMember* third = fed->CreateFormCopy(&st, zbsId8("COPY"), 3, 0);
  ASSERT_EQ(st, 0);
  ASSERT_NE(third, nullptr);
  for (std::uint32_t s : serials) EXPECT_GT(third->GetSerial(), s);
  // Name and serial find the new copy, not a loaded one.
  EXPECT_EQ(fed->FindFormMatching(zbsId8("COPY"), third->GetSerial()), third);
  delete loaded;
}

// A changed byte that gives a copy the serial of another form: the children
// of that form could find the wrong parent, so the form set is refused.
TEST_F(ReturnLoadTest, FormsRepeatingASerialAreRefused) {
  BuildSmallReturn();
  ztfForm* first = ztfForm::AsForm(set->FindForm(zbsId8("COPY"), 1));
  ztfForm* parent = ztfForm::AsForm(set->FindForm(zbsId8("COPY"), 2));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(parent, nullptr);
  memstream::Out out;
  ASSERT_EQ(ret->Save(&out, nullptr, 0, 1), 0);
  Bytes bytes(out.Data().begin(), out.Data().end());
  memstream::Out record;
  ASSERT_EQ(first->WriteForm(&record), 0);
  const Bytes head(record.Data().begin(), record.Data().begin() + 16);
  const auto at = std::search(bytes.begin(), bytes.end(), head.begin(), head.end());
  ASSERT_NE(at, bytes.end());
  // Numbers are stored high byte first.
  const auto be = [](std::uint32_t v) {
    return Bytes{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
  };
  // The record's head: its tag, the name's length and characters, the serial.
  const auto serial = at + 3 + 4;
  ASSERT_EQ(Bytes(serial, serial + 4), be(first->GetSerial()));
  const Bytes theirs = be(parent->GetSerial());
  std::copy(theirs.begin(), theirs.end(), serial);
  auto* loaded = new ztfTaxReturn(memstream::NewStatus(), engine.get());
  EXPECT_EQ(OpenBytes(loaded, bytes), zbs::kCorrupt);
  EXPECT_EQ(loaded->GetFormSetCount(), 0);
  delete loaded;
}

TEST_F(ReturnLoadTest, SharedPartsGoToTheSharedDataFileAndComeBack) {
  ztfForm* main = Make("MAIN", 0);
  ASSERT_EQ(main->StoreValue(mainf::kName, "Pat"), 0);
  ztfForm* shared = Make("SHR", 0);
  ASSERT_NE(shared, nullptr);
  ASSERT_EQ(ret->SaveToFile(Path("return.cv").c_str(), nullptr, 0, 1), 0);
  EXPECT_EQ(ret->SaveSharedData(nullptr), 0);
  ASSERT_EQ(ret->SaveToFile(Path("return.cv").c_str(), nullptr, 0, 1, 1), 0);

  // Two records, the part shared by all first.
  const Bytes data = ReadAll(Path("SHARED.DAT"));
  const std::string text(data.begin(), data.end());
  const std::size_t all = text.find("SHAREDFORALL");
  const std::size_t own = text.find("FED");
  ASSERT_NE(all, std::string::npos);
  ASSERT_NE(own, std::string::npos);
  EXPECT_LT(all, own);
  EXPECT_EQ(static_cast<std::uint8_t>(data.back()), 193);

  // The return file holds no shared form; loading with the shared data
  // brings it back.
  auto* without = new ztfTaxReturn(memstream::NewStatus(), engine.get());
  ASSERT_EQ(OpenWhole(without, Path("return.cv")), 0);
  EXPECT_EQ(static_cast<ztfFormSet*>(without->GetFormSetAt(0))->FindForm(zbsId8("SHR"), 0), nullptr);
  delete without;
  auto* with = new ztfTaxReturn(memstream::NewStatus(), engine.get());
  ASSERT_EQ(OpenWhole(with, Path("return.cv"), nullptr, 0, 1), 0);
  auto* fed = static_cast<ztfFormSet*>(with->GetFormSetAt(0));
  EXPECT_NE(fed->FindForm(zbsId8("SHR"), 0), nullptr);
  EXPECT_NE(fed->FindForm(zbsId8("MAIN"), 0), nullptr);
  // Refreshing again replaces the shared form instead of adding one.
  EXPECT_EQ(with->RefreshSharedData("FED"), 0);
  int count = 0;
  for (ztfFormSetMember* form : fed->GetFormList()) count += form->GetNameKey() == zbsId8("SHR") ? 1 : 0;
  EXPECT_EQ(count, 1);
  delete with;
}

// A shared-data file of the other byte order (format version 3), written by
// hand: the linked part of another form set, OTH, and the part shared by all,
// both without forms. Saving the return's shared parts over it converts the
// carried record, so that the new file holds one byte order and loses
// nothing.
TEST_F(ReturnLoadTest, SharedDataOfTheOtherByteOrderIsConvertedWhenSaved) {
  const Bytes head = {0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 10, 0};
  const Bytes noForms = {'\xc8', 1, 0, 1, 0, 0, 0, 0, 9};
  Bytes reversed = {'\xc0', 'E', 3, '_', 10, 1, 2, 3, 4, 6, '6', '.', '0', '0', '.', '1', 0, 0,  // header, word
                    '\xc7', 3, 0, 3, 0, 0, 0, 0, 17, 0, 0, 0, 55, 0, 0, 0, 102,                 // table 199
                    '\xda', 3, 0, 'O', 'T', 'H'};
  reversed.insert(reversed.end(), head.begin(), head.end());
  reversed.insert(reversed.end(), noForms.begin(), noForms.end());
  const std::string all = "SHAREDFORALL";
  reversed.insert(reversed.end(), {'\xda', 12, 0});
  reversed.insert(reversed.end(), all.begin(), all.end());
  reversed.insert(reversed.end(), head.begin(), head.end());
  reversed.insert(reversed.end(), noForms.begin(), noForms.end());
  reversed.insert(reversed.end(), {'\xc1', '\xc1'});
  {
    std::ofstream out(Path("SHARED.DAT"), std::ios::binary);
    out.write(reversed.data(), static_cast<std::streamsize>(reversed.size()));
  }

  ASSERT_NE(Make("MAIN", 0), nullptr);
  ASSERT_NE(Make("SHR", 0), nullptr);
  const zbsStatus saved = ret->SaveToFile(Path("return.cv").c_str(), nullptr, 0, 1, 1);
  ASSERT_EQ(saved, 0) << ztf::StatusName(saved);
  const Bytes data = ReadAll(Path("SHARED.DAT"));
  ASSERT_GT(data.size(), 3u);
  EXPECT_EQ(data[2], 1);  // this program's order
  const std::string text(data.begin(), data.end());
  EXPECT_NE(text.find("OTH"), std::string::npos);
  EXPECT_NE(text.find("SHR"), std::string::npos);

  auto* with = new ztfTaxReturn(memstream::NewStatus(), engine.get());
  ASSERT_EQ(OpenWhole(with, Path("return.cv"), nullptr, 0, 1), 0);
  EXPECT_NE(static_cast<ztfFormSet*>(with->GetFormSetAt(0))->FindForm(zbsId8("SHR"), 0), nullptr);
  delete with;

  // A carried part of a form set the library does not know cannot be
  // converted: the shared data is not saved and the old file stays.
  Bytes unknown = reversed;
  std::copy_n("UNK", 3, unknown.begin() + 38);
  {
    std::ofstream out(Path("SHARED.DAT"), std::ios::binary);
    out.write(unknown.data(), static_cast<std::streamsize>(unknown.size()));
  }
  EXPECT_NE(ret->SaveToFile(Path("return.cv").c_str(), nullptr, 0, 1, 1), 0);
  EXPECT_EQ(ReadAll(Path("SHARED.DAT")), unknown);
}

// A shared-data file that cannot be rewritten fails the save, while the
// return file itself is saved and loads.
TEST_F(ReturnLoadTest, SaveReportsSharedDataThatCannotBeSaved) {
  ASSERT_EQ(Make("MAIN", 0)->StoreValue(mainf::kName, "Pat"), 0);
  ASSERT_NE(Make("SHR", 0), nullptr);
  { std::ofstream(Path("SHARED.DAT"), std::ios::binary) << "not a shared-data file"; }
  const zbsStatus saved = ret->SaveToFile(Path("return.cv").c_str(), nullptr, 0, 1, 1);
  EXPECT_NE(saved, 0) << ztf::StatusName(saved);
  auto* loaded = new ztfTaxReturn(memstream::NewStatus(), engine.get());
  EXPECT_EQ(OpenWhole(loaded, Path("return.cv")), 0);
  EXPECT_NE(static_cast<ztfFormSet*>(loaded->GetFormSetAt(0))->FindForm(zbsId8("MAIN"), 0), nullptr);
  delete loaded;
}

// A return file of the other byte order (format version 3), written by hand:
// the form set FED without forms. Saving a return attached to it converts
// the record instead of dropping it.
TEST_F(ReturnLoadTest, RecordsOfTheOtherByteOrderAreConvertedWhenCarried) {
  const Bytes reversed = {
      '\xc0', 'E', 3, '_', 10, 1, 2, 3, 4, 6, '6', '.', '0', '0', '.', '1', 0, 0,  // header, word
      '\xc7', 2, 0, 2, 0, 0, 0, 0, 13, 0, 0, 0, 60,                                 // table 199
      '\xda', 3, 0, 'F', 'E', 'D', 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,     // record head
      0, 0, 1, 2, 3, 4, 10, 0,                                                        // flags, sum, version
      '\xc8', 1, 0, 1, 0, 0, 0, 0, 9,                                                // no forms
      '\xcf', 1, 0, 0, 0, '\xff', '\xff', '\xff', '\xff',                        // no objects
      '\xcd', 1, 0, 0, 0, '\xff', '\xff', '\xff', '\xff', '\xc1', '\xc1'};
  {
    auto* loaded = new ztfTaxReturn(memstream::NewStatus(), engine.get());
    ASSERT_EQ(OpenBytes(loaded, reversed), 0);
    ASSERT_EQ(loaded->GetFormSetCount(), 1);
    EXPECT_STREQ(loaded->GetFormSetAt(0)->GetName(), "FED");
    delete loaded;
  }
  auto* carrying = new ztfTaxReturn(memstream::NewStatus(), engine.get());
  memstream::In in(memstream::Bytes(reversed.begin(), reversed.end()));
  ASSERT_EQ(carrying->AttachFile(&in), 0);
  memstream::Out saved;
  ASSERT_EQ(carrying->Save(&saved, nullptr, 0, 1), 0);
  zbsStatus st = 0;
  carrying->DetachFile(&st);
  delete carrying;
  const Bytes converted(saved.Data().begin(), saved.Data().end());
  EXPECT_EQ(converted[2], 1);  // this program's order
  auto* reloaded = new ztfTaxReturn(memstream::NewStatus(), engine.get());
  ASSERT_EQ(OpenBytes(reloaded, converted), 0);
  ASSERT_EQ(reloaded->GetFormSetCount(), 1);
  EXPECT_STREQ(reloaded->GetFormSetAt(0)->GetName(), "FED");
  delete reloaded;
}

// The same file with one form, ZZZ, whose definition is not in the library.
// Its record is kept; it ends after its parent link, so it cannot be turned
// into this program's byte order: saving fails and leaves the old file as it
// was.
TEST_F(ReturnLoadTest, UnreadableFormOfTheOtherByteOrderIsKeptAndStopsTheSave) {
  const Bytes form = {
      '\xc4', 3, 0, 'Z', 'Z', 'Z', 5, 0, 0, 0,  // head: name, serial 5
      0, 0, 0, 0, 0, 0, 0, 0,                  // copy, "__POR__", copy name, flags
      '\xcb', 0};                              // no parent
  Bytes reversed = {
      '\xc0', 'E', 3, '_', 10, 1, 2, 3, 4, 6, '6', '.', '0', '0', '.', '1', 0, 0,  // header, word
      '\xc7', 2, 0, 2, 0, 0, 0, 0, 13, 0, 0, 0, 84,                                 // table 199
      '\xda', 3, 0, 'F', 'E', 'D', 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,     // record head
      0, 0, 1, 2, 3, 4, 10, 0,                                                        // flags, sum, version
      '\xc8', 2, 0, 2, 0, 0, 0, 0, 13, 0, 0, 0, 33};                                // one form
  reversed.insert(reversed.end(), form.begin(), form.end());
  const Bytes rest = {'\xcf', 1, 0, 0, 0, '\xff', '\xff', '\xff', '\xff',  // no objects
                      '\xcd', 1, 0, 0, 0, '\xff', '\xff', '\xff', '\xff', '\xc1', '\xc1'};
  reversed.insert(reversed.end(), rest.begin(), rest.end());
  const std::string path = Path("reversed.tax");
  {
    std::ofstream out(path, std::ios::binary);
    out.write(reversed.data(), static_cast<std::streamsize>(reversed.size()));
  }

  auto* loaded = new ztfTaxReturn(memstream::NewStatus(), engine.get());
  zbsId8 failed;
  EXPECT_EQ(OpenWhole(loaded, path, &failed), zfd::kFormNotFound);
  EXPECT_EQ(failed, zbsId8("ZZZ"));
  ASSERT_EQ(loaded->GetFormSetCount(), 1);
  const auto& kept = loaded->GetFormSetAt(0)->GetKeptRecords(ztfRecordType::kOwn);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(Bytes(kept[0].begin(), kept[0].end()), form);
  EXPECT_EQ(loaded->SaveToFile(path.c_str(), nullptr, 0, 1), ztf::kOtherOrderKept);
  EXPECT_EQ(ReadAll(path), reversed);
  EXPECT_EQ(loaded->GetFormSetAt(0)->GetKeptRecords(ztfRecordType::kOwn).size(), 1u);
  delete loaded;

  // Carried from the attached file without being loaded, the form set cannot
  // be converted either: the save fails instead of dropping the form.
  auto* carrying = new ztfTaxReturn(memstream::NewStatus(), engine.get());
  memstream::In in(memstream::Bytes(reversed.begin(), reversed.end()));
  ASSERT_EQ(carrying->AttachFile(&in), 0);
  memstream::Out saved;
  EXPECT_NE(carrying->Save(&saved, nullptr, 0, 1), 0);
  zbsStatus st = 0;
  carrying->DetachFile(&st);
  delete carrying;
}

// Four bytes most significant first, as the other byte order stores seek
// table entries; and least significant first, as this program does.
Bytes Big32(std::uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}
Bytes Little32(std::uint32_t v) {
  return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
}
Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}
Bytes Text(const char* text) { return Bytes(text, text + std::strlen(text)); }

// A whole record of ZZZ (no definition in the library) as a file of the
// other byte order holds it, written by hand: typed numbers least
// significant first, seek-table entries and the raw words of value tables,
// text heaps and field-name tables most significant first; every block raw
// (tag 15). A number 1250 in field 1, a text "Hi" in field 2 (heap 2, slot
// 0), one link, two field names, a known form object and one of a class
// this program does not know.
Bytes ReversedZzzRecord() {
  Bytes buckets;
  for (int b = 0; b < 64; ++b) {
    const Bytes word = b == 3 ? Bytes{0, 0} : b == 6 ? Bytes{0, 1} : Bytes{'\xff', '\xff'};
    buckets.insert(buckets.end(), word.begin(), word.end());
  }
  return Join({
      {'\xc4', 3, 0, 'Z', 'Z', 'Z', 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // head: serial 5, copy, words
      {'\xcb', 0, 2, 0},                                                  // no parent; heap index 2
      {'\xc9', 4, 0, 4, 0}, Big32(21), Big32(196), Big32(196), Big32(251),  // values table
      {15, '\x80', 0, 0, 0}, buckets,                                       // buckets: 3 -> 0, 6 -> 1
      {'\xd8', 1, 2, 0, 15, 32, 0, 0, 0},                                   // one page of two entries
      {'\xff', '\xff', 0, 10, 0, 0, 4, '\xe2', 0, 0, 0, 1, 0, 0, 0, 1},     // field 1: 1250
      {'\xff', '\xff', 0, 7, 0, 2, 0, 0, 0, 0, 0, 2, 0, 0, 0, 1},           // field 2: heap 2, slot 0
      {'^'},
      {2, 0, 0, 2, 0, 0, 0, 2, 0, 0, 64, 0, 0, 0, 64, 0, 0, 0},             // heap: layout, sizes
      {'\xff', '\xff', 1, 0, 1, 0},                                         // free head, 1 slot, 1 block
      {5, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0},                                 // used 5, capacity 512
      {15, 5, 0, 0, 0, 0, 0, 'H', 'i', 0},                                  // slot 0, "Hi"
      {15, 4, 0, 0, 0, 0, 1, 0, 2},                                         // slot 0: block 1, offset 2
      {'\xc8', 1, 0, 1, 0}, Big32(9),                                       // no children
      {'\xd6', 2, 0, 2, 0}, Big32(13), Big32(13),                           // no row list
      {'\xd7', 2, 0, 2, 0}, Big32(13), Big32(32),                           // one link:
      {4, 0, 'M', 'A', 'I', 'N', 7, 0, 0, 0, 3, 0, 'A', 'M', 'T', 0, 0, 0, 0},
      {'\xd2', 2, 0, 15, 20, 0, 0, 0},                                      // field names
      Text("AMT     "), {0, 1}, Text("NAME    "), {0, 2},
      {'\xd1', 5, 0, 4, 0}, Big32(25), Big32(50), Big32(50), Big32(69), Big32(0xFFFFFFFF),
      {'\xd0', 17}, Text("zgiPersistentData"), {2, 0, 2, 0, 'h', 'i'},
      {'\xd0', 14}, Text("zzUnknownClass"), {1, 2, 3},
      {'\xd1', 1, 0, 0, 0}, Big32(0xFFFFFFFF),                              // no field objects
  });
}

// The same record as this program writes it (blocks stored raw), worked by
// hand: the object of the unknown class is left out, as loading would.
Bytes NativeZzzRecord() {
  Bytes buckets;
  for (int b = 0; b < 64; ++b) {
    const Bytes word = b == 3 ? Bytes{0, 0} : b == 6 ? Bytes{1, 0} : Bytes{'\xff', '\xff'};
    buckets.insert(buckets.end(), word.begin(), word.end());
  }
  return Join({
      {'\xc4', 0, 3, 'Z', 'Z', 'Z', 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0},
      {'\xcb', 0, 0, 2},
      {'\xc9', 0, 4, 0, 4}, Little32(21), Little32(196), Little32(196), Little32(251),
      {15, 0, 0, 0, '\x80'}, buckets,
      {'\xd8', 1, 0, 2, 15, 0, 0, 0, 32},
      {'\xff', '\xff', 0, 10, '\xe2', 4, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0},
      {'\xff', '\xff', 0, 7, 2, 0, 0, 0, 0, 0, 2, 0, 0, 0, 1, 0},
      {'^'},
      {0, 2, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 0, 64, 0, 0, 0, 64},
      {'\xff', '\xff', 0, 1, 0, 1},
      {0, 0, 0, 5, 0, 0, 2, 0, 0, 0, 0, 0},
      {15, 0, 0, 0, 5, 0, 0, 'H', 'i', 0},
      {15, 0, 0, 0, 4, 1, 0, 2, 0},
      {'\xc8', 0, 1, 0, 1}, Little32(9),
      {'\xd6', 0, 2, 0, 2}, Little32(13), Little32(13),
      {'\xd7', 0, 2, 0, 2}, Little32(13), Little32(32),
      {0, 4, 'M', 'A', 'I', 'N', 0, 0, 0, 7, 0, 3, 'A', 'M', 'T', 0, 0, 0, 0},
      {'\xd2', 0, 2, 15, 0, 0, 0, 20},
      Text("AMT     "), {1, 0}, Text("NAME    "), {2, 0},
      {'\xd1', 0, 5, 0, 2}, Little32(25), Little32(50), Little32(0xFFFFFFFF), Little32(0xFFFFFFFF),
      Little32(0xFFFFFFFF),
      {'\xd0', 17}, Text("zgiPersistentData"), {0, 2, 0, 2, 'h', 'i'},
      {'\xd1', 0, 1, 0, 0}, Little32(0xFFFFFFFF),
  });
}

// The same record as a file of this byte order and data version 9 holds it:
// value tables, text heaps and field-name tables as plain bytes, without
// block records.
Bytes Version9ZzzRecord() {
  Bytes buckets;
  for (int b = 0; b < 64; ++b) {
    const Bytes word = b == 3 ? Bytes{0, 0} : b == 6 ? Bytes{1, 0} : Bytes{'\xff', '\xff'};
    buckets.insert(buckets.end(), word.begin(), word.end());
  }
  return Join({
      {'\xc4', 0, 3, 'Z', 'Z', 'Z', 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0},
      {'\xcb', 0, 0, 2},
      {'\xc9', 0, 4, 0, 4}, Little32(21), Little32(186), Little32(186), Little32(231),
      buckets,
      {'\xd8', 1, 0, 2},
      {'\xff', '\xff', 0, 10, '\xe2', 4, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0},
      {'\xff', '\xff', 0, 7, 2, 0, 0, 0, 0, 0, 2, 0, 0, 0, 1, 0},
      {'^'},
      {0, 2, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 0, 64, 0, 0, 0, 64},
      {'\xff', '\xff', 0, 1, 0, 1},
      {0, 0, 0, 5, 0, 0, 2, 0, 0, 0, 0, 0},
      {0, 0, 'H', 'i', 0},
      {1, 0, 2, 0},
      {'\xc8', 0, 1, 0, 1}, Little32(9),
      {'\xd6', 0, 2, 0, 2}, Little32(13), Little32(13),
      {'\xd7', 0, 2, 0, 2}, Little32(13), Little32(32),
      {0, 4, 'M', 'A', 'I', 'N', 0, 0, 0, 7, 0, 3, 'A', 'M', 'T', 0, 0, 0, 0},
      {'\xd2', 0, 2},
      Text("AMT     "), {1, 0}, Text("NAME    "), {2, 0},
      {'\xd1', 0, 5, 0, 4}, Little32(25), Little32(50), Little32(50), Little32(69), Little32(0xFFFFFFFF),
      {'\xd0', 17}, Text("zgiPersistentData"), {0, 2, 0, 2, 'h', 'i'},
      {'\xd0', 14}, Text("zzUnknownClass"), {1, 2, 3},
      {'\xd1', 0, 1, 0, 0}, Little32(0xFFFFFFFF),
  });
}

// Blocks are stored raw while a test runs, so that written bytes can be
// worked by hand.
class RawBlocks {
 public:
  RawBlocks() : m_level(GetCompressionLevel()) { SetCompressionLevel(0); }
  ~RawBlocks() { SetCompressionLevel(m_level); }

 private:
  int m_level;
};

// A kept record of the other byte order describes itself well enough to be
// turned into this program's order without its form's definition: saving
// converts it, and the saved file keeps it in this order.
TEST_F(ReturnLoadTest, KeptRecordOfTheOtherByteOrderIsConvertedWhenSaved) {
  RawBlocks raw;
  const Bytes form = ReversedZzzRecord();
  ASSERT_EQ(form.size(), 433u);
  const std::uint32_t formEnd = 13 + static_cast<std::uint32_t>(form.size());
  const Bytes reversed = Join({
      {'\xc0', 'E', 3, '_', 10, 1, 2, 3, 4, 6, '6', '.', '0', '0', '.', '1', 0, 0},  // header, word
      {'\xc7', 2, 0, 2, 0}, Big32(13), Big32(formEnd + 51),                           // table 199
      {'\xda', 3, 0, 'F', 'E', 'D', 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},     // record head
      {0, 0, 1, 2, 3, 4, 10, 0},                                                      // flags, sum, version
      {'\xc8', 2, 0, 2, 0}, Big32(13), Big32(formEnd),                                // one form
      form,
      {'\xcf', 1, 0, 0, 0, '\xff', '\xff', '\xff', '\xff'},                           // no objects
      {'\xcd', 1, 0, 0, 0, '\xff', '\xff', '\xff', '\xff', '\xc1', '\xc1'}});
  const std::string path = Path("reversed.tax");
  {
    std::ofstream out(path, std::ios::binary);
    out.write(reversed.data(), static_cast<std::streamsize>(reversed.size()));
  }
  auto* loaded = new ztfTaxReturn(memstream::NewStatus(), engine.get());
  zbsId8 failed;
  EXPECT_EQ(OpenWhole(loaded, path, &failed), zfd::kFormNotFound);
  EXPECT_EQ(failed, zbsId8("ZZZ"));
  ASSERT_EQ(loaded->GetFormSetCount(), 1);
  ASSERT_EQ(loaded->GetFormSetAt(0)->GetKeptRecords(ztfRecordType::kOwn).size(), 1u);
  ASSERT_EQ(loaded->SaveToFile(path.c_str(), nullptr, 0, 1), 0);
  delete loaded;

  const Bytes saved = ReadAll(path);
  ASSERT_GT(saved.size(), 2u);
  EXPECT_EQ(saved[2], 1);  // this program's order
  auto* reloaded = new ztfTaxReturn(memstream::NewStatus(), engine.get());
  EXPECT_EQ(OpenWhole(reloaded, path, &failed), zfd::kFormNotFound);
  ASSERT_EQ(reloaded->GetFormSetCount(), 1);
  const auto& kept = reloaded->GetFormSetAt(0)->GetKeptRecords(ztfRecordType::kOwn);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(Bytes(kept[0].begin(), kept[0].end()), NativeZzzRecord());
  // Kept in this order now, the record goes back as it is.
  ASSERT_EQ(reloaded->SaveToFile(path.c_str(), nullptr, 0, 1), 0);
  EXPECT_EQ(ReadAll(path), saved);
  delete reloaded;

  // Carried from the attached file without being loaded, the form set is
  // converted with its kept form.
  auto* carrying = new ztfTaxReturn(memstream::NewStatus(), engine.get());
  memstream::In in(memstream::Bytes(reversed.begin(), reversed.end()));
  ASSERT_EQ(carrying->AttachFile(&in), 0);
  memstream::Out carried;
  ASSERT_EQ(carrying->Save(&carried, nullptr, 0, 1), 0);
  zbsStatus st = 0;
  carrying->DetachFile(&st);
  delete carrying;
  auto* fromCarried = new ztfTaxReturn(memstream::NewStatus(), engine.get());
  EXPECT_EQ(OpenBytes(fromCarried, Bytes(carried.Data().begin(), carried.Data().end())), zfd::kFormNotFound);
  ASSERT_EQ(fromCarried->GetFormSetCount(), 1);
  const auto& carriedKept = fromCarried->GetFormSetAt(0)->GetKeptRecords(ztfRecordType::kOwn);
  ASSERT_EQ(carriedKept.size(), 1u);
  EXPECT_EQ(Bytes(carriedKept[0].begin(), carriedKept[0].end()), NativeZzzRecord());
  delete fromCarried;
}

// A form kept from a file of this byte order but data version 9 goes into
// the saved file at the current data version.
TEST_F(ReturnLoadTest, KeptRecordOfAnOlderDataVersionIsConvertedWhenSaved) {
  RawBlocks raw;
  const Bytes form = Version9ZzzRecord();
  ASSERT_EQ(form.size(), 408u);
  const std::uint32_t formEnd = 13 + static_cast<std::uint32_t>(form.size());
  const Bytes file = Join({
      {'\xc0', 'E', 1, '_', 9, 4, 3, 2, 1, 6, '6', '.', '0', '0', '.', '1', 0, 0},  // header, word
      {'\xc7', 0, 2, 0, 2}, Little32(13), Little32(formEnd + 51),                   // table 199
      {'\xda', 0, 3, 'F', 'E', 'D', 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0},   // record head
      {0, 0, 4, 3, 2, 1, 0, 9},                                                     // flags, sum, version
      {'\xc8', 0, 2, 0, 2}, Little32(13), Little32(formEnd),                        // one form
      form,
      {'\xcf', 0, 1, 0, 0, '\xff', '\xff', '\xff', '\xff'},                         // no objects
      {'\xcd', 0, 1, 0, 0, '\xff', '\xff', '\xff', '\xff', '\xc1', '\xc1'}});
  const std::string path = Path("version9.tax");
  {
    std::ofstream out(path, std::ios::binary);
    out.write(file.data(), static_cast<std::streamsize>(file.size()));
  }
  auto* loaded = new ztfTaxReturn(memstream::NewStatus(), engine.get());
  zbsId8 failed;
  EXPECT_EQ(OpenWhole(loaded, path, &failed), zfd::kFormNotFound);
  ASSERT_EQ(loaded->GetFormSetCount(), 1);
  ASSERT_EQ(loaded->GetFormSetAt(0)->GetKeptRecords(ztfRecordType::kOwn).size(), 1u);
  ASSERT_EQ(loaded->SaveToFile(path.c_str(), nullptr, 0, 1), 0);
  delete loaded;
  auto* reloaded = new ztfTaxReturn(memstream::NewStatus(), engine.get());
  EXPECT_EQ(OpenWhole(reloaded, path, &failed), zfd::kFormNotFound);
  ASSERT_EQ(reloaded->GetFormSetCount(), 1);
  const auto& kept = reloaded->GetFormSetAt(0)->GetKeptRecords(ztfRecordType::kOwn);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(Bytes(kept[0].begin(), kept[0].end()), NativeZzzRecord());
  delete reloaded;

  // The same bytes are a record of data version 6 (whose row list contents
  // are not read; this one has none).
  std::vector<std::uint8_t> out;
  ASSERT_EQ(ztfConvertStoredRecord(std::vector<std::uint8_t>(form.begin(), form.end()), false, 6,
                                   ztfRecordType::kOwn, &out),
            0);
  const Bytes native = NativeZzzRecord();
  EXPECT_EQ(Bytes(out.begin(), out.end()), native);
}

// A file of data version 9 whose MAIN holds ZZZ as a child: the child
// cannot be read and is kept inside MAIN, and MAIN's record saved at the
// current data version carries it converted.
TEST_F(ReturnLoadTest, KeptChildOfAnOlderDataVersionIsConvertedWithItsParent) {
  RawBlocks raw;
  const Bytes zzz = Version9ZzzRecord();
  // ZZZ as a child: its parent link names MAIN, serial 1.
  const Bytes parentLink = {'\xcb', 1, 0, 4, 'M', 'A', 'I', 'N', 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0};
  const auto asChild = [&](const Bytes& record) {
    return Join({Bytes(record.begin(), record.begin() + 18), parentLink, Bytes(record.begin() + 20, record.end())});
  };
  const Bytes child = asChild(zzz);
  ASSERT_EQ(child.size(), 426u);
  Bytes noBuckets(128, '\xff');
  const Bytes main = Join({
      {'\xc4', 0, 4, 'M', 'A', 'I', 'N', 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0},  // head: serial 1
      {'\xcb', 0, 0, 1},                                                      // no parent; heap index 1
      {'\xc9', 0, 4, 0, 4}, Little32(21), Little32(152), Little32(152), Little32(176),
      noBuckets, {'\xd8', 0, '^'},                                            // no values
      {0, 2, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 0, 64, 0, 0, 0, 64, '\xff', '\xff', 0, 0, 0, 0},  // empty heap
      {'\xc8', 0, 2, 0, 2}, Little32(13), Little32(13 + 426), child,
      {'\xd6', 0, 2, 0, 2}, Little32(13), Little32(13),
      {'\xd7', 0, 1, 0, 1}, Little32(9),
      {'\xd2', 0, 0},
      {'\xd1', 0, 1, 0, 0}, Little32(0xFFFFFFFF), {'\xd1', 0, 1, 0, 0}, Little32(0xFFFFFFFF)});
  ASSERT_EQ(main.size(), 681u);
  const std::uint32_t formEnd = 13 + static_cast<std::uint32_t>(main.size());
  const Bytes file = Join({
      {'\xc0', 'E', 1, '_', 9, 4, 3, 2, 1, 6, '6', '.', '0', '0', '.', '1', 0, 0},
      {'\xc7', 0, 2, 0, 2}, Little32(13), Little32(formEnd + 51),
      {'\xda', 0, 3, 'F', 'E', 'D', 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0},
      {0, 0, 4, 3, 2, 1, 0, 9},
      {'\xc8', 0, 2, 0, 2}, Little32(13), Little32(formEnd),
      main,
      {'\xcf', 0, 1, 0, 0, '\xff', '\xff', '\xff', '\xff'},
      {'\xcd', 0, 1, 0, 0, '\xff', '\xff', '\xff', '\xff', '\xc1', '\xc1'}});
  auto* loaded = new ztfTaxReturn(memstream::NewStatus(), engine.get());
  EXPECT_EQ(OpenBytes(loaded, file), zfd::kFormNotFound);
  ASSERT_EQ(loaded->GetFormSetCount(), 1);
  auto* set0 = static_cast<ztfFormSet*>(loaded->GetFormSetAt(0));
  ASSERT_NE(set0->FindForm(zbsId8("MAIN"), 0), nullptr);
  memstream::Out saved;
  ASSERT_EQ(loaded->Save(&saved, nullptr, 0, 1), 0);
  delete loaded;
  const Bytes written(saved.Data().begin(), saved.Data().end());
  const Bytes expected = asChild(NativeZzzRecord());
  EXPECT_NE(std::search(written.begin(), written.end(), expected.begin(), expected.end()), written.end());
  EXPECT_EQ(std::search(written.begin(), written.end(), child.begin(), child.end()), written.end());
}

// Records that cannot be converted are refused, never half converted: a
// data version whose value tables cannot be read, a record cut short, one
// with trailing bytes.
TEST_F(ReturnLoadTest, KeptRecordsThatCannotBeConvertedAreRefused) {
  const Bytes form = ReversedZzzRecord();
  const std::vector<std::uint8_t> whole(form.begin(), form.end());
  std::vector<std::uint8_t> out;
  ASSERT_EQ(ztfConvertStoredRecord(whole, true, 10, ztfRecordType::kOwn, &out), 0);
  EXPECT_EQ(ztfConvertStoredRecord(whole, true, 4, ztfRecordType::kOwn, &out), ztf::kOtherOrderKept);
  EXPECT_TRUE(out.empty());
  for (std::size_t cut : {std::size_t{1}, std::size_t{20}, std::size_t{100}, std::size_t{300}, whole.size() - 1}) {
    const std::vector<std::uint8_t> part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
    EXPECT_EQ(ztfConvertStoredRecord(part, true, 10, ztfRecordType::kOwn, &out), ztf::kOtherOrderKept) << cut;
  }
  std::vector<std::uint8_t> longer = whole;
  longer.push_back(0);
  EXPECT_EQ(ztfConvertStoredRecord(longer, true, 10, ztfRecordType::kOwn, &out), ztf::kOtherOrderKept);
  // A children table (at byte 273) whose child is the record itself.
  Bytes nested(form.begin(), form.begin() + 273);
  const Bytes table = Join({{'\xc8', 2, 0, 2, 0}, Big32(0u - 273u), Big32(13)});
  nested.insert(nested.end(), table.begin(), table.end());
  nested.insert(nested.end(), form.begin() + 282, form.end());
  EXPECT_EQ(ztfConvertStoredRecord(std::vector<std::uint8_t>(nested.begin(), nested.end()), true, 10,
                                   ztfRecordType::kOwn, &out),
            ztf::kOtherOrderKept);
}

// A children table whose entry points back to its own form's record is
// damage, not a form to read again and again: the load fails with a status.
TEST_F(ReturnLoadTest, ChildEntryPointingBackIntoItsParentFailsToLoad) {
  ztfForm* main = Make("MAIN", 0);
  Child(main, "DET", 0, mainf::kAmt, 0);
  ASSERT_EQ(ret->SaveToFile(Path("nested.cv").c_str(), nullptr, 0, 1), 0);
  Bytes bytes = ReadAll(Path("nested.cv"));
  const Bytes head = {'\xc4', 0, 4, 'M', 'A', 'I', 'N'};
  const auto mainAt = std::search(bytes.begin(), bytes.end(), head.begin(), head.end());
  ASSERT_NE(mainAt, bytes.end());
  // MAIN's children table: tag 200, capacity 2, two entries used.
  const Bytes table = {'\xc8', 0, 2, 0, 2};
  const auto tableAt = std::search(mainAt, bytes.end(), table.begin(), table.end());
  ASSERT_NE(tableAt, bytes.end());
  const Bytes back = Little32(static_cast<std::uint32_t>(mainAt - tableAt));
  std::copy(back.begin(), back.end(), tableAt + 5);
  auto* loaded = new ztfTaxReturn(memstream::NewStatus(), engine.get());
  EXPECT_NE(OpenBytes(loaded, bytes), 0);
  delete loaded;
}

// The text form: one form set's block, then others copied from an old text
// form by its trailer.
TEST_F(ReturnLoadTest, TextFormsCopyOtherFormSetsByTheirTrailer) {
  const std::string old = "Formset=A\nx=1\n**\nFormset=B\ny=2\n**\n";
  const std::string trailer = "A              0\nB              17\n2\n" + std::to_string(old.size()) + "\n";
  {
    std::ofstream out(Path("old.txt"), std::ios::binary);
    out << old << trailer;
  }
  memstream::Out out;
  std::vector<ztfTextTrailerEntry> entries;
  ASSERT_EQ(ret->CopyOtherFormSetTexts(&out, &entries, Path("old.txt").c_str(), {"A"}), 0);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "B");
  EXPECT_EQ(entries[0].position, 0);
  const memstream::Bytes copied = out.Data();
  EXPECT_EQ(std::string(copied.begin(), copied.end()), "Formset=B\ny=2\n**\n");

  // Without a trailer the file is one form set named by its Formset line.
  {
    std::ofstream single(Path("single.txt"), std::ios::binary);
    single << "Version=1\nFormset=FED\n**\n";
  }
  memstream::Out out2;
  entries.clear();
  ASSERT_EQ(ret->CopyOtherFormSetTexts(&out2, &entries, Path("single.txt").c_str(), {}), 0);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "FED");

  // Damaged trailers.
  for (const std::string& bad : {old + "A              0\nB   x\n2\n0\n", old + "A\n1\n0\n", std::string("**\n")}) {
    {
      std::ofstream damaged(Path("bad.txt"), std::ios::binary | std::ios::trunc);
      damaged << bad;
    }
    memstream::Out sink;
    entries.clear();
    EXPECT_EQ(ret->CopyOtherFormSetTexts(&sink, &entries, Path("bad.txt").c_str(), {}), ztf::kBadSection) << bad;
  }

  // A form set's block is recorded where it begins.
  TextOut text;
  entries.clear();
  ztfForm* main = Make("MAIN", 0);
  ASSERT_EQ(main->StoreValue(mainf::kName, "Pat"), 0);
  ASSERT_EQ(ret->WriteFormSetText(&text, &entries, set, 0), 0);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "FED");
  EXPECT_NE(text.Text().find("MAIN"), std::string::npos);
}

// ---------------------------------------------------------------------------
// A return saved with one version of the library and opened with the next.

class LibraryChangeTest : public LibraryReturnTest {
 protected:
  std::string saved;
  // Saves the return and opens the newer library in place of the old one.
  void SaveAndSwitch() {
    saved = temp / "remap.cv";
    ASSERT_EQ(ret->SaveToFile(saved.c_str(), nullptr, 0, 1), 0);
    engine.reset();
    OpenReturn(REMAP_B_LIBRARY, "remap-b");
  }
  // The loaded return saves with the stored record in it, as it was read.
  void ExpectSavedWith(ztfTaxReturn* loaded, const Bytes& record) {
    const std::string again = saved + ".again";
    ASSERT_EQ(loaded->SaveToFile(again.c_str(), nullptr, 0, 1), 0);
    const Bytes bytes = ReadAll(again);
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), record.begin(), record.end()), bytes.end());
    std::filesystem::remove(again);
  }
  static std::string Text(ztfForm* form, const char* key) {
    zbsStatus st = 0;
    ztfField* entry = form->FindField(&st, zbsId8(key), 0, false);
    if (entry == nullptr || !entry->HasValue()) return "<none>";
    zbsString text;
    (void)entry->GetValue().FormatText(text, 3, 0);
    return text.GetText() ? text.GetText() : "";
  }
  static std::uint32_t Payload(ztfForm* form, const char* key) {
    zbsStatus st = 0;
    ztfField* entry = form->FindField(&st, zbsId8(key), 0, false);
    return entry != nullptr && entry->HasValue() ? entry->GetValue().GetPayload() : 0;
  }
  ztfForm* MakeForm(const char* name, std::uint16_t copy) {
    zbsStatus st = 0;
    ztfForm* form = ztfForm::AsForm(set->CreateFormCopy(&st, zbsId8(name), copy, 0));
    EXPECT_EQ(st, 0) << name;
    return form;
  }
  static zbsStatus Store(ztfForm* form, std::uint16_t field, std::uint32_t value, std::uint16_t flags = 0) {
    zfdValueCell* cell = AllocValueCell();
    cell->Init(zfd::kTypeWhole, value, 0);
    return form->StoreValue(field, 0, cell, flags, nullptr, 0, 0xFFFF, 0xFF);
  }
};

TEST_F(LibraryChangeTest, ValuesFollowTheirFieldNamesAndMissingFormsAreKept) {
  OpenReturn(REMAP_A_LIBRARY, "remap-a");
  // Fields of the old MAIN: NAME 1, GONE 2, AMT 3, WHEN 4, CALC 5, KEPT 6.
  ztfForm* main = MakeForm("MAIN", 0);
  ASSERT_EQ(main->StoreValue(1, "Pat"), 0);
  ASSERT_EQ(Store(main, 2, 5), 0);
  ASSERT_EQ(Store(main, 3, 100), 0);
  ASSERT_EQ(Store(main, 5, 9, ztfEntryFlag::kCalculated), 0);
  ASSERT_EQ(Store(main, 6, 7), 0);
  ztfForm* old = MakeForm("OLD", 0);
  ASSERT_EQ(Store(old, 1, 42), 0);
  ASSERT_EQ(Store(MakeForm("COPY", 1), 1, 11), 0);
  // The old form's record as it is stored.
  memstream::Out record;
  ASSERT_EQ(old->WriteForm(&record), 0);
  const memstream::Bytes oldRecord = record.Data();
  SaveAndSwitch();

  for (std::uint16_t keep : {0, 1}) {
    SCOPED_TRACE(keep);
    auto* loaded = new ztfTaxReturn(memstream::NewStatus(), engine.get());
    EXPECT_EQ(loaded->HasLibraryChanged(), 1);
    zbsId8 failed;
    // The form whose definition is gone is reported; the rest loads.
    EXPECT_EQ(OpenWhole(loaded, saved, &failed, keep), zfd::kFormNotFound);
    EXPECT_EQ(failed, zbsId8("OLD"));
    ASSERT_EQ(loaded->GetFormSetCount(), 1);
    auto* fed = static_cast<ztfFormSet*>(loaded->GetFormSetAt(0));
    ztfForm* main2 = ztfForm::AsForm(fed->FindForm(zbsId8("MAIN"), 0));
    ASSERT_NE(main2, nullptr);
    // New fields: NEW 1, NAME 2, AMT 3, WHEN 4, CALC 5, KEPT 6 (now text).
    EXPECT_EQ(Text(main2, "NAME"), "Pat");
    EXPECT_EQ(Payload(main2, "AMT"), 100u);
    EXPECT_EQ(Text(main2, "NEW"), "<none>");
    EXPECT_EQ(Text(main2, "KEPT"), "7.");
    zbsStatus st = 0;
    EXPECT_EQ(main2->FindField(&st, zbsId8("KEPT"), 0, false)->GetValue().GetType(), zfd::kTypeText);
    EXPECT_EQ(Text(main2, "CALC"), keep == 1 ? "9." : "<none>");
    EXPECT_EQ(Payload(main2, "CALC"), keep == 1 ? 9u : 0u);
    EXPECT_EQ(CountValues(fed), keep == 1 ? 5 : 4);  // GONE's value left with its field
    ztfForm* copy = ztfForm::AsForm(fed->FindForm(zbsId8("COPY"), 1));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Payload(copy, "V"), 11u);

    // Saving writes the form that could not be read back as it was stored.
    ExpectSavedWith(loaded, Bytes(oldRecord.begin(), oldRecord.end()));
    delete loaded;
  }
}

// A form stored as another kind than its definition now has (TURN became a
// form of copies) is kept as stored: the form set stays, the load says which
// form, its status counts as loaded, and the save writes the record back.
TEST_F(LibraryChangeTest, AFormOfAnotherKindIsKeptAndItsSetCountsAsLoaded) {
  OpenReturn(REMAP_A_LIBRARY, "remap-a");
  ASSERT_EQ(Store(MakeForm("MAIN", 0), 3, 100), 0);
  ztfForm* turn = MakeForm("TURN", 0);
  ASSERT_EQ(Store(turn, 1, 5), 0);
  memstream::Out record;
  ASSERT_EQ(turn->WriteForm(&record), 0);
  const Bytes turnRecord(record.Data().begin(), record.Data().end());
  SaveAndSwitch();

  auto* loaded = new ztfTaxReturn(memstream::NewStatus(), engine.get());
  zbsId8 failed;
  const zbsStatus st = OpenWhole(loaded, saved, &failed);
  EXPECT_EQ(st, ztf::kWrongKind);
  EXPECT_TRUE(ztf::IsFormSetLoaded(st));
  EXPECT_EQ(failed, zbsId8("TURN"));
  ASSERT_EQ(loaded->GetFormSetCount(), 1);
  auto* fed = static_cast<ztfFormSet*>(loaded->GetFormSetAt(0));
  EXPECT_EQ(fed->FindForm(zbsId8("TURN"), 0), nullptr);
  ztfForm* main = ztfForm::AsForm(fed->FindForm(zbsId8("MAIN"), 0));
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(Payload(main, "AMT"), 100u);
  ExpectSavedWith(loaded, turnRecord);
  delete loaded;
}

// Month-and-year values stored with a two-digit year ("05/97") read as
// 19YY when the library changed; other stored texts stay as they were (a
// four-digit year of 2001 is not read as 1901, as it was when the widening
// looked at the two-digit displayed form). Objects stored on fields follow their fields' names to the new
// numbers, and an object on a field that left the library is dropped.
TEST_F(LibraryChangeTest, TwoDigitYearsWidenAndFieldObjectsFollowTheirFields) {
  ASSERT_EQ(RegisterDefaultTextHeap(), 0);
  OpenReturn(REMAP_A_LIBRARY, "remap-a");
  // Old MAIN: NAME 1, GONE 2, AMT 3, WHEN 4, CALC 5, KEPT 6; COPY's V 1.
  ztfForm* main = MakeForm("MAIN", 0);
  ztfForm* copy = MakeForm("COPY", 1);
  auto storeWhen = [](ztfForm* form, std::uint16_t field, const char* text) {
    zfdValueCell* cell = AllocValueCell();
    cell->Init(zfd::kTypeMonthYear, 0, 0);
    ASSERT_EQ(cell->StoreText(text, static_cast<std::uint32_t>(std::strlen(text)), zfd::kDefaultHeap), 0);
    ASSERT_EQ(form->StoreValue(field, 0, cell, 0, nullptr, 0, 0xFFFF, 0xFF), 0);
  };
  // The month and year as stored (the display shows a two-digit year).
  auto stored = [](ztfForm* form) {
    zbsStatus st = 0;
    ztfField* entry = form->FindField(&st, zbsId8("WHEN"), 0, false);
    zbsString text;
    if (entry == nullptr || !entry->HasValue() || entry->GetValue().LoadText(text) != 0) return std::string("<none>");
    return std::string(text.GetText() ? text.GetText() : "");
  };
  ASSERT_NO_FATAL_FAILURE(storeWhen(main, 4, "05/97"));
  zbsStatus made = 0;
  new zccPersistentBase(&made, main, 1, 0);  // on NAME
  new zccPersistentBase(&made, main, 2, 0);  // on GONE
  new zccPersistentBase(&made, main, 6, 0);  // on KEPT
  ASSERT_EQ(made, 0);
  ASSERT_EQ(main->GetFieldObjectList()->GetCount(), 3);
  ASSERT_EQ(Store(copy, 1, 11), 0);
  SaveAndSwitch();

  auto* loaded = new ztfTaxReturn(memstream::NewStatus(), engine.get());
  zbsId8 failed;
  ASSERT_EQ(OpenWhole(loaded, saved, &failed), 0);
  auto* fed = static_cast<ztfFormSet*>(loaded->GetFormSetAt(0));
  ztfForm* main2 = ztfForm::AsForm(fed->FindForm(zbsId8("MAIN"), 0));
  ASSERT_NE(main2, nullptr);
  EXPECT_EQ(stored(main2), "05/1997");
  // New MAIN: NEW 1, NAME 2, AMT 3, WHEN 4, CALC 5, KEPT 6.
  EXPECT_EQ(main2->GetFieldObjectList()->GetCount(), 2);
  EXPECT_NE(main2->FindFieldObject(zccPersistentBase::kClassId, 2, 0), nullptr);
  EXPECT_NE(main2->FindFieldObject(zccPersistentBase::kClassId, 6, 0), nullptr);
  EXPECT_EQ(main2->FindFieldObject(zccPersistentBase::kClassId, 1, 0), nullptr);
  delete loaded;

  // Texts that are not a month and a two-digit year are read as stored.
  for (const char* text : {"05/1998", "05/2001", "5/97", "05-97"}) {
    SCOPED_TRACE(text);
    engine.reset();
    OpenReturn(REMAP_A_LIBRARY, "remap-a");
    ASSERT_NO_FATAL_FAILURE(storeWhen(MakeForm("MAIN", 0), 4, text));
    SaveAndSwitch();
    auto* again = new ztfTaxReturn(memstream::NewStatus(), engine.get());
    ASSERT_EQ(OpenWhole(again, saved, &failed), 0);
    ztfForm* form = ztfForm::AsForm(static_cast<ztfFormSet*>(again->GetFormSetAt(0))->FindForm(zbsId8("MAIN"), 0));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(stored(form), text);
    delete again;
  }
}

}  // namespace
