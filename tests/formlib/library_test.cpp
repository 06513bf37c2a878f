/*
 * Builds folders of library files from fixtures, inline descriptions or edited bytes, loads them
 * through zfdFormLibrary and checks the sets, forms and status numbers that come out.
 * LibraryFolder writes the files and hands back the library with a status; the tests then go from
 * the library to a form set, from the set to a form, and from the form to its blocks. A folder is
 * declared before the library loaded from it, so that it outlives the library. The linked-pair
 * preparer is static, shared by all libraries, and has to be cleared after use.
 */
#include "formlib/zfdFormLibrary.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "formlib/zfdDataBlock.h"
#include "formlib/zfdTableBlock.h"
#include "foundation/doserror.h"
#include "library_fixture.h"

namespace {

using fltest::LibraryFolder;
using fltest::Str;

// Text of the kind-1 record (word, text) n of a block.
std::string IndexedText(zfdFormDefBase* def, std::uint16_t blockId, std::uint16_t n, std::uint16_t subId = 0xFFFF) {
  zfdTableBlock block(def, blockId, 1, false, false);
  if (subId != 0xFFFF) block.SetSubId(subId);
  if (block.Open() != 0) return "<none>";
  // Records are a 16-bit word and a counted text.
  class WordText : public zfdBlockItem {
   public:
    std::uint32_t GetSize() const override { return 2 + text.GetSize(); }
    void Bind(const std::uint8_t* a, const std::uint8_t* e) override {
      // The word must fit before a + 2 is used; if it does not, null is passed on, and Accept gets
      // the start only when the text is bound. The text comes first because GetSize adds the
      // text's own size to the 2 bytes of the word.
      text.Bind(Fits(a, e, 2) ? a + 2 : nullptr, e);
      Accept(text.IsBound() ? a : nullptr, e, GetSize());
    }
    zfdCountedText text;
  } record;
  block.GetRecord(n, record);
  zbsString s;
  // Taken out before Close, since the record was bound to bytes of the open block.
  record.text.AssignTo(s);
  block.Close();
  return s.GetText();
}

TEST(zfdFormLibrary, MatchesFilePatterns) {
  // "C,D" gives the choices for one character, so CFA and DF1 match and EFA does not. The "?"
  // needs exactly one more character: CF is too short, CFAB too long, and the underscore in CF_ is
  // refused. Case makes no difference, as dfa and fl1 show.
  struct Case {
    const char* pattern;
    const char* extension;
    bool matches;
  } cases[] = {
      {"C,DF?", "CFA", true}, {"C,DF?", "dfa", true}, {"C,DF?", "DF1", true}, {"C,DF?", "CF_", false},
      {"C,DF?", "CF", false}, {"C,DF?", "CFAB", false}, {"C,DF?", "EFA", false}, {"FL?", "fl1", true},
      {"FL?", "FL", false},   {"FL?", "TXT", false},
  };
  for (auto& c : cases) EXPECT_EQ(zfdFormLibrary::MatchesPattern(c.pattern, c.extension), c.matches) << c.extension;
}

TEST(zfdFormLibrary, LoadsTwoFoldersWithSubfolders) {
  LibraryFolder folder;
  folder.Build({LibraryFolder::Fixture("two_folders.formlib")});
  zbsStatus status = 0;
  auto library = folder.Load({"one", "two"}, &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(library->GetFormSetCount(), 3);
  EXPECT_EQ(library->GetFileCount(), 4);
  // Each file must be strictly greater than the one before it, which proves that the list is
  // sorted and holds no file twice.
  for (std::uint16_t i = 1; i < library->GetFileCount(); ++i)
    EXPECT_LT(library->GetFile(i - 1)->Compare(library->GetFile(i)), 0);

  zfdFormDefSet* federal = library->FindForm("US1040");
  ASSERT_NE(federal, nullptr);
  EXPECT_EQ(library->FindForm("us1040"), nullptr);  // names are case-sensitive
  EXPECT_EQ(federal->GetNumber(), 2);
  EXPECT_TRUE(federal->HasFlag(0x10000));
  zbsString text;
  federal->GetMessageName(text);
  EXPECT_EQ(Str(text), "Federal return");
  ASSERT_EQ(federal->GetFormCount(), 2);
  EXPECT_STREQ(federal->GetForm(0)->GetName(), "F1040");  // sorted by name
  EXPECT_STREQ(federal->GetForm(1)->GetName(), "SCHA");   // from the subfolder

  zfdFormDef* f1040 = federal->Find("F1040");
  ASSERT_NE(f1040, nullptr);
  EXPECT_EQ(f1040->GetTypeId(), 104);
  EXPECT_EQ(f1040->GetNumber(), 7);
  EXPECT_EQ(f1040->GetKind(), 1);
  EXPECT_EQ(f1040->GetMaxCopies(), 1);
  EXPECT_TRUE(f1040->HasFlagBit12());
  f1040->GetLongTitle(text);
  EXPECT_EQ(Str(text), "U.S. Individual Income Tax Return");
  // The same form in a second set reads its blocks from the same group.
  zfdFormDef* busForm = library->FindForm("BUS1065")->Find("F1040");
  ASSERT_NE(busForm, nullptr);
  EXPECT_NE(busForm, f1040);
  EXPECT_EQ(busForm->GetSource(0)->GetGroup(), f1040->GetSource(0)->GetGroup());
  EXPECT_EQ(busForm->GetRecordId(), 18001);

  zfdFormFileName fileName;
  EXPECT_EQ(f1040->GetFormFileName(&fileName), 10235);  // "F1040.ALC" is not a form-file name

  zfdFormDef* scha = federal->Find("SCHA");
  scha->GetLongTitle(text);
  EXPECT_EQ(Str(text), "Schedule A");  // no long title: the title
  EXPECT_FALSE(scha->HasLongTitle());
  EXPECT_EQ(scha->GetKind(), 2);

  zfdKeyFormNamesBlock keyForms(federal);
  ASSERT_EQ(keyForms.Open(), 0);
  EXPECT_EQ(keyForms.GetTaxSummaryForm(), zbsId8("SUMMARY"));
  EXPECT_EQ(keyForms.GetHistoryForm(), zbsId8("HISTORY"));
  EXPECT_EQ(keyForms.GetKeyForm(), zbsId8("KEYFORM"));
  keyForms.Close();
  zfdFormSetTextsBlock setTexts(federal);
  ASSERT_EQ(setTexts.Open(), 0);
  EXPECT_EQ(setTexts.GetIdentifier(6), zbsId8("F1040ES"));
  EXPECT_EQ(setTexts.GetIdentifier(9), zbsId8("SUMMARY"));
  setTexts.Close();

  // A big-endian library file deep in the second folder.
  zfdFormDef* st100 = library->FindForm("STATE1")->Find("ST100");
  ASSERT_NE(st100, nullptr);
  EXPECT_EQ(IndexedText(st100, 2100, 1), "Line 2");
}

TEST(zfdFormLibrary, FoldersAsPaths) {
  LibraryFolder folder;
  folder.Build({LibraryFolder::Fixture("two_folders.formlib")});
  zbsStatus status = 0;
  zbsPath one(&status, folder.Path("one").c_str()), two(&status, folder.Path("two").c_str());
  // The array holds the addresses of one and two, so both paths must stay alive while the library
  // reads them.
  zbsPtrArray folders;
  folders.Add(&one);
  folders.Add(&two);
  zfdFormLibrary library(&status, zfdFormLibrary::kDefaultPattern, folders, one, 1);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(library.Load(), 0);
  EXPECT_EQ(library.GetFormSetCount(), 3);
  zbsPath program;
  ASSERT_EQ(library.GetPath(program), 0);
  EXPECT_TRUE(program.Equals(one));
}

// Sets linked through block 1400; a set with bit 11 refers to a master set.
TEST(zfdFormLibrary, LinkedAndMasterSets) {
  LibraryFolder folder;
  folder.Build({LibraryFolder::Inline(R"(
file "L.FL1"
  group
    formset STATE
      number 1
    end
    block 1400 texts
      "" "FED"
    end
  end
  group
    formset FED
      number 1
    end
  end
  group
    formset PART
      number 1
      flags 0x800
    end
    block 1400 texts
      "FED"
    end
  end
  group
    formset LOOSE
      number 1
    end
    block 1400 texts
      "" "NOSUCH"
    end
  end
end
)")});
  zbsStatus status = 0;
  auto library = folder.Load({""}, &status);
  ASSERT_EQ(status, 0);
  zfdFormDefSet *state = library->FindForm("STATE"), *fed = library->FindForm("FED"), *part = library->FindForm("PART");
  zfdFormDefSet* found = nullptr;
  // The second text of block 1400 names the linked set and the first names the master set. STATE
  // finds FED by its second text; its master query ends with 221 because it lacks bit 11.
  EXPECT_EQ(state->GetLinkedSet(&found), 0);
  EXPECT_EQ(found, fed);
  EXPECT_TRUE(state->HasLinkedSet());
  EXPECT_EQ(state->GetMasterSet(&found), 221);
  EXPECT_EQ(fed->GetLinkedSet(&found), 223);  // no block 1400
  // PART has flags 0x800, which is 1 << 11, and just a first text: the linked query gives 222 and
  // the master query finds FED. LOOSE names a set that is not loaded, which gives 224.
  EXPECT_EQ(part->GetLinkedSet(&found), 222);
  EXPECT_EQ(part->GetMasterSet(&found), 0);
  EXPECT_EQ(found, fed);
  EXPECT_EQ(library->FindForm("LOOSE")->GetLinkedSet(&found), 224);

  std::vector<std::string> prepared;
  // The lambda refers to the local vector, so it has to be removed before prepared goes out of
  // scope. Its 17 comes back from PrepareLinkedFormFiles unchanged. STATE>FED is the single pair,
  // as the other three sets have no linked set to pair with.
  zfdFormLibrary::SetLinkedPairPreparer([&](zfdFormDefSet* set, zfdFormDefSet* linked) -> zbsStatus {
    prepared.push_back(std::string(set->GetName()) + ">" + linked->GetName());
    return 17;
  });
  EXPECT_EQ(library->PrepareLinkedFormFiles(), 17);
  zfdFormLibrary::SetLinkedPairPreparer(nullptr);
  EXPECT_EQ(prepared, std::vector<std::string>{"STATE>FED"});
}

TEST(zfdFormLibrary, HigherNumberWinsWhateverTheOrder) {
  for (bool lowFirst : {false, true}) {
    LibraryFolder folder;
    std::vector<std::pair<std::string, std::string>> rename;
    // Files are kept in sorted order, so HIGH comes before LOW by default. The names A and B turn
    // that around, and number 5 has to win both times.
    if (lowFirst) rename = {{"one/LOW.FL1", "one/A.FL1"}, {"one/HIGH.FL1", "one/B.FL1"}};
    folder.Build({LibraryFolder::Fixture("replace_high.formlib"), LibraryFolder::Fixture("replace_low.formlib")},
                 rename);
    zbsStatus status = 0;
    auto library = folder.Load({"one"}, &status);
    ASSERT_EQ(status, 0);
    zfdFormDef* form = library->FindForm("US1040")->Find("F1040W");
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->GetNumber(), 5);
    // One source means the form with the lower number was replaced and not joined to the other;
    // the block text below checks that the data comes from the winner too.
    EXPECT_EQ(form->GetSourceCount(), 1);
    zbsString title;
    form->GetTitle(title);
    EXPECT_EQ(Str(title), "Worksheet (number 5)");
    EXPECT_EQ(IndexedText(form, 2100, 0), "from number 5");
  }
}

TEST(zfdFormLibrary, AllSetFormsJoinEveryOtherSet) {
  LibraryFolder folder;
  folder.Build({LibraryFolder::Fixture("all_set.formlib"), LibraryFolder::Fixture("two_folders.formlib")});
  zbsStatus status = 0;
  auto library = folder.Load({""}, &status);  // the root and its subfolders one and two
  ASSERT_EQ(status, 0);
  EXPECT_EQ(library->FindForm("ALL"), nullptr);
  ASSERT_NE(library->GetAllSet(), nullptr);
  zfdFormDef* notes = library->GetAllSet()->Find("NOTES");
  ASSERT_NE(notes, nullptr);
  for (const char* name : {"US1040", "BUS1065", "STATE1"}) {
    zfdFormDefSet* set = library->FindForm(name);
    ASSERT_NE(set, nullptr) << name;
    // The very same object is in each set, so pointers are compared. Its owner stays the ALL set,
    // which FindForm does not give by name.
    EXPECT_EQ(set->Find("NOTES"), notes) << name;
    EXPECT_NE(set->Find("PRINTSUM"), nullptr) << name;
    EXPECT_EQ(notes->GetOwnerSet(), library->GetAllSet());
  }
  // Purging a set reaches the shared forms without owning them.
  zbsString title;
  notes->GetTitle(title);
  EXPECT_EQ(Str(title), "Notes");
  library->FindForm("US1040")->PurgeBlocks();
  EXPECT_EQ(notes->GetHeldCount(), 0);
  // Destroying the library deletes each form once (checked by the sanitizer).
  library.reset();
}

TEST(zfdFormLibrary, EmptyAndMissingFolders) {
  zbsStatus status = 0;
  zfdFormLibrary none(&status, nullptr, std::vector<std::string>{}, "", 1);
  EXPECT_EQ(status, 216);
  EXPECT_EQ(none.Load(), 216);
  // Cleared so that the 216 left by the first constructor cannot pass for the result of the
  // second.
  status = 0;
  zbsPtrArray noPaths;
  zfdFormLibrary noneEither(&status, nullptr, noPaths, zbsPath(), 1);
  EXPECT_EQ(status, 216);

  LibraryFolder folder;
  // A folder that exists but holds no library files gives the same 214 as a folder that does not
  // exist.
  std::filesystem::create_directories(folder.Path("empty/sub"));
  auto library = folder.Load({"empty"}, &status);
  EXPECT_EQ(status, 214);
  library = folder.Load({"missing"}, &status);
  EXPECT_EQ(status, 214);
}

// Records 18000-18002 of one group put the form in three sets; a file whose
// first group has no definition record adds nothing but is still listed.
TEST(zfdFormLibrary, FormRecordsOfOneGroupAndFilesWithoutDefinitions) {
  LibraryFolder folder;
  folder.Build({LibraryFolder::Inline(R"(
file "A.FL1"
  group
    form F1
      set S1 1
      set S2 1
      set S3 1
      number 1
    end
  end
end
file "B.FL1"
  block 5 1 hex 00
end
)")});
  zbsStatus status = 0;
  auto library = folder.Load({""}, &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(library->GetFileCount(), 2);
  EXPECT_EQ(library->GetFormSetCount(), 3);
  for (const char* name : {"S1", "S2", "S3"}) EXPECT_NE(library->FindForm(name)->Find("F1"), nullptr);
}

// A library file that is there but cannot be read fails the load, never as
// a file that is not found, and only after the files after it were read.
TEST(zfdFormLibrary, AnUnreadableFileFailsTheLoadAfterTheOthersAreRead) {
  const char* source = R"(
file "A.FL1"
  group
    form F1
      set S1 1
      number 1
    end
  end
end
file "B.FL1"
  group
    form F2
      set S2 1
      number 1
    end
  end
end
)";
  {
    LibraryFolder folder;
    folder.Build({LibraryFolder::Inline(source)});
    // Written after Build, which would otherwise put the valid A.FL1 over it. A sorts before B, so
    // finding S2 shows that reading went on past the damaged file.
    folder.WriteFile("A.FL1", std::vector<std::uint8_t>{'n', 'o', 't', ' ', 'a', ' ', 'l', 'i', 'b'});
    zbsStatus status = 0;
    auto library = folder.Load({""}, &status);
    EXPECT_EQ(status, zbs::kCorrupt);
    EXPECT_NE(library->FindForm("S2"), nullptr);
  }
  if (geteuid() == 0) return;  // the superuser reads any file
  LibraryFolder folder;
  folder.Build({LibraryFolder::Inline(source)});
  ASSERT_EQ(chmod(folder.Path("A.FL1").c_str(), 0), 0);
  zbsStatus status = 0;
  auto library = folder.Load({""}, &status);
  EXPECT_EQ(status, zbs::kAccessDenied);
  EXPECT_NE(library->FindForm("S2"), nullptr);
}

// Offset of the record of the last index entry of a little-endian file.
std::uint32_t LastRecordOffset(const std::vector<std::uint8_t>& b) {
  // A 16-byte header holds the entry count at offset 12, and 12-byte index entries follow with the
  // record offset at byte 4. With 3 entries the last offset is read at 16 + 12 * 2 + 4 = 44. The
  // count must be at least 1, since count - 1 wraps round for 0.
  std::uint32_t count = b[12] | b[13] << 8;
  const std::uint8_t* e = b.data() + 16 + 12 * (count - 1) + 4;
  return e[0] | e[1] << 8 | e[2] << 16 | static_cast<std::uint32_t>(e[3]) << 24;
}

// Damaged libraries stop the load with a status.
TEST(zfdFormLibrary, MalformedLibrariesGiveStatuses) {
  struct Case {
    const char* name;
    void (*damage)(std::vector<std::uint8_t>&);
    zbsStatus expected;
  } cases[] = {
      {"bad signature", [](std::vector<std::uint8_t>& b) { b[3] = 'G'; }, 120},
      {"truncated index", [](std::vector<std::uint8_t>& b) { b.resize(20); }, 120},
      {"index count past the end", [](std::vector<std::uint8_t>& b) { b[12] = 0xFF, b[13] = 0xFF; }, 120},
      // The definition record is the last record of the file.
      {"record past the end", [](std::vector<std::uint8_t>& b) { b.resize(b.size() - 3); }, 146},
      {"text count past the end",
       [](std::vector<std::uint8_t>& b) {
         // Writes 0x7FFF = 32767 as a little-endian text count, more than the file holds, while
         // the index and the record stay in place.
         std::uint32_t offset = LastRecordOffset(b);
         b[offset + 10] = 0xFF;
         b[offset + 11] = 0x7F;
       },
       120},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    LibraryFolder folder;
    folder.Build({LibraryFolder::Fixture("replace_low.formlib")});
    auto bytes = folder.ReadFile("one/LOW.FL1");
    c.damage(bytes);
    folder.WriteFile("one/LOW.FL1", bytes);
    zbsStatus status = 0;
    auto library = folder.Load({"one"}, &status);
    EXPECT_EQ(status, c.expected);
  }
}

TEST(zfdFormLibrary, BadRecordsStopTheLoad) {
  // A version other than "98.2" on a full form or form-set record.
  for (const char* source :
       {"file \"A.FL1\"\n group\n  form F1\n   set S 1\n   number 1\n   version \"98.1\"\n  end\n end\nend\n",
        "file \"A.FL1\"\n group\n  formset S\n   number 1\n   version \"9\"\n  end\n end\nend\n"}) {
    LibraryFolder folder;
    folder.Build({LibraryFolder::Inline(source)});
    zbsStatus status = 0;
    folder.Load({""}, &status);
    EXPECT_EQ(status, 215) << source;
  }
  // A form number of 0 (texts 0-2 of the record are "F1", "S", "1").
  LibraryFolder folder;
  folder.Build({LibraryFolder::Inline("file \"A.FL1\"\n group\n  form F1\n   set S 1\n   number 1\n  end\n end\nend\n")});
  auto bytes = folder.ReadFile("A.FL1");
  const std::vector<std::uint8_t> texts = {2, 'F', '1', 1, 'S', 1, '1'};
  auto at = std::search(bytes.begin(), bytes.end(), texts.begin(), texts.end());
  // The assertion stops the test before at[6] is written, since a search that finds nothing
  // returns the end.
  ASSERT_NE(at, bytes.end());
  // Each text is its length and then its characters, so the seven bytes end with the length 1 and
  // the digit, at index 6. Putting in another single digit keeps all lengths and offsets valid,
  // and the load stops at the number with 208.
  at[6] = '0';
  folder.WriteFile("A.FL1", bytes);
  zbsStatus status = 0;
  folder.Load({""}, &status);
  EXPECT_EQ(status, 208);
}

}  // namespace
