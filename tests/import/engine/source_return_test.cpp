// Last year's return read into source forms: the sample 1997 return (two
// W-2s, two 1099-INT payers, four dependents, details nested two deep)
// through the default library's package, its names and their positions;
// a damaged or foreign file answering the engine's statuses; the century
// of two-digit years; and the package's name tables by index and by name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "formlib/zfdTextHeap.h"
#include "formlib/zfdValueCell.h"
#include "foundation/zbsStreamReader.h"
#include "foundation/zbsString.h"
#include "import/engine/zcvNameTables.h"
#include "import/engine/zcvSourceReturn.h"
#include "returnmodel/base/status.h"
#include "returnmodel/model/ztfEngine.h"
#include "tests/support/library_fixture.h"
#include "tests/import/engine/engine_fixture.h"
#include "tests/support/memstream.h"

namespace {

using enginetest::Bytes;
using enginetest::ReadBytes;
using SourceReturnTest = enginetest::EngineTest;

TEST_F(SourceReturnTest, TheSampleReturnReadsIntoSourceFormsNamedByThePackage) {
  const Bytes bytes = ReadBytes(SAMPLE_1997);
  // The header as the return model writes it: signature 192, 'E', format
  // version 1, '_', data version 10.
  ASSERT_GE(bytes.size(), 5U);
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 5), (Bytes{192, 69, 1, 95, 10}));

  zbsStatus status = 0;
  zcvSourceFormSet* set = Read(bytes, &status);
  ASSERT_EQ(status, 0);
  ASSERT_NE(set, nullptr);
  EXPECT_STREQ(set->GetName(), "FED97");
  const zcvNameTables& names = set->GetNames();
  const std::uint16_t f1040 = names.FindForm(zbsId8("F1040"));
  const std::uint16_t w2 = names.FindForm(zbsId8("W2"));
  ASSERT_NE(f1040, zcvNameTables::kNoIndex);
  ASSERT_NE(w2, zcvNameTables::kNoIndex);

  zcvSourceForm* form = set->FindForm(f1040, 0);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(EngineTest::Text(form, "FNAME"), "John Q.");
  EXPECT_EQ(EngineTest::Text(form, "SPSSN"), "987-65-4321");
  EXPECT_EQ(EngineTest::Text(form, "L30A"), "2400");  // 1997's alimony line
  // The dependents by row: the package's table of four columns.
  EXPECT_EQ(EngineTest::Text(form, "DEPNAME", 1), "Anna Smith");
  EXPECT_EQ(EngineTest::Text(form, "DEPNAME", 4), "Edith Jones");
  EXPECT_EQ(EngineTest::Text(form, "DEPMONTH", 4), "7");
  const std::uint16_t deps = form->FieldOfKey(zbsId8("DEPNAME"));
  EXPECT_EQ(form->GetRowCount(deps), 4);
  EXPECT_EQ(form->GetUsedRowCount(deps), 4);
  EXPECT_EQ(form->GetFirstFreeRow(deps), 5);
  // A key the package does not list is dropped, never stored under another
  // field: every cell sits at a listed position, and wages (line 7) are
  // nowhere.
  for (std::uint16_t i = 0; i < form->GetCellCount(); ++i) {
    const ztfField* cell = form->GetCellAt(i);
    if (cell == nullptr) continue;
    EXPECT_GE(cell->GetFieldNumber(), 1);
    EXPECT_LE(cell->GetFieldNumber(), form->GetNameEntry()->fields.size());
    zbsString text;
    ASSERT_EQ(cell->GetValue().Format(text, 3), 0);
    EXPECT_STRNE(text.GetText(), "71500");
  }

  // Both W-2 copies.
  EXPECT_EQ(set->GetHighestCopy(w2), 2);
  EXPECT_EQ(Text(set->FindForm(w2, 1), "EMPLOYER"), "Acme Tool and Die");
  EXPECT_EQ(Text(set->FindForm(w2, 2), "EMPLOYER"), "Springfield Public Schools");
  EXPECT_EQ(set->GetHighestCopy(names.FindForm(zbsId8("F1099INT"))), 2);

  // Line 21's details hang on Form 1040, and the details of their second
  // line on them.
  ASSERT_EQ(form->GetChildCount(), 1);
  zcvSourceForm* details = form->GetChildAt(0);
  EXPECT_EQ(details->GetKind(), 8);
  EXPECT_EQ(Text(details, "DESC", 1), "Prize");
  EXPECT_EQ(Text(details, "DESC", 2), "Interest");
  zcvSourceForm* nested = details->FindDetails(details->FieldOfKey(zbsId8("AMOUNT")), 2);
  ASSERT_NE(nested, nullptr);
  EXPECT_EQ(nested->GetParent(), details);
  EXPECT_EQ(Text(nested, "DESC", 1), "Bank A");
  EXPECT_EQ(Text(nested, "AMOUNT", 2), "80");

  EXPECT_EQ(zcvFileHasFormSet(engine.get(), SAMPLE_1997, "FED97"), 1);
  EXPECT_EQ(zcvFileHasFormSet(engine.get(), SAMPLE_1997, "FED"), 0);
}

TEST_F(SourceReturnTest, ADamagedOrForeignFileAnswersItsStatusAndReadsNothing) {
  const Bytes sample = ReadBytes(SAMPLE_1997);
  ASSERT_GT(sample.size(), 200U);
  struct Case {
    std::string what;
    Bytes bytes;
  };
  std::vector<Case> cases;
  // Cut short: after the header, and every 61 bytes through the records
  // (record boundaries and the insides of records), and before the end
  // bytes.
  for (std::size_t at = 5; at < sample.size(); at += 61)
    cases.push_back({"cut at " + std::to_string(at), Bytes(sample.begin(), sample.begin() + at)});
  cases.push_back({"cut before the end bytes", Bytes(sample.begin(), sample.end() - 2)});
  // The other byte order's header over this order's records.
  Bytes reversed = sample;
  reversed[2] = 3;
  cases.push_back({"other byte order", reversed});
  const std::string txf = "V042\nAMyTaxProgram\nD 02/15/1998\n^\nTD\nN287\nC1\nL1\n$71500.00\n^\n";
  cases.push_back({"a TXF text", Bytes(txf.begin(), txf.end())});
  std::mt19937 random(1997);
  Bytes noise(4096);
  for (std::uint8_t& b : noise) b = static_cast<std::uint8_t>(random());
  cases.push_back({"random bytes", noise});
  cases.push_back({"random bytes after the header", Bytes(sample.begin(), sample.begin() + 40)});
  cases.back().bytes.insert(cases.back().bytes.end(), noise.begin(), noise.end());
  cases.push_back({"an empty file", Bytes()});

  for (const Case& c : cases) {
    zbsStatus status = 0;
    zcvSourceFormSet* set = Read(c.bytes, &status);
    EXPECT_EQ(set, nullptr) << c.what;
    EXPECT_TRUE(status == ztf::kBadSection || status == ztf::kBadRecordTag || status == ztf::kBadDataVersion)
        << c.what << ": " << status;
    EXPECT_EQ(ret->GetSourceSetCount(), 0) << c.what;
  }
}

TEST(SourceYears, TwoDigitYearsGetTheirCentury) {
  ASSERT_EQ(RegisterDefaultTextHeap(), 0);
  const std::uint16_t heap = GetDefaultTextHeapIndex();
  struct Case {
    std::uint8_t type;
    std::uint8_t display;
    const char* stored;
    const char* read;
    std::uint8_t readDisplay;
  };
  const Case cases[] = {
      {zfd::kTypeDate, 0, "3/5/97", "3/5/1997", 0},
      {zfd::kTypeDate, 0, "12-31-97", "12-31-1997", 0},
      {zfd::kTypeDate, 0, "12.31.97", "12.31.1997", 0},
      {zfd::kTypeDate, 0, "3/5/1997", "3/5/1997", 0},    // a full year stays
      {zfd::kTypeDate, 0, "123/5/97", "123/5/97", 0},    // not a date of the form
      {zfd::kTypeMonthYear, 0, "12/97", "12/1997", 0},
      {zfd::kTypeMonthYear, 0, "12/1997", "12/1997", 0},
      {zfd::kTypeDigits, 0, "97", "1997", 3},
      {zfd::kTypeDigits, 3, "7", "1907", 3},
      {zfd::kTypeDigits, 5, "97", "97", 5},               // not a year field
      {zfd::kTypeDigits, 0, "123", "123", 0},
  };
  for (const Case& c : cases) {
    zfdValueCell cell;
    cell.Init(c.type, 0, 0);
    ASSERT_EQ(cell.StoreText(c.stored, static_cast<std::uint32_t>(std::strlen(c.stored)), heap), 0);
    std::uint8_t display = c.display;
    ASSERT_EQ(zcvRepairCell(&cell, &display, heap), 0) << c.stored;
    zbsString text;
    ASSERT_EQ(cell.GetText(text), 0);
    EXPECT_STREQ(text.GetText(), c.read) << c.stored;
    EXPECT_EQ(display, c.readDisplay) << c.stored;
    cell.FreeText();
  }
}

// The second name table takes name indices from 125 on.
// A table's rows are labelled from its row-label byte: numbers from a
// digit, letters from any other byte; a label and its row go both ways.
TEST(SourceRowLabels, DigitAndLetterBasesNameTheirRowsBothWays) {
  struct Case {
    std::uint8_t base;
    const char* label;
    std::uint16_t row;
    bool back;  // the row's label is the label again
  } cases[] = {
      {'1', "1", 1, true},   {'1', "12", 12, true}, {'5', "5", 1, true},  {'5', "7", 3, true},
      {'5', "4", 0, false},  {'1', "b", 0, false},  {'1', "", 0, false},  {'1', "99999", 0, false},
      {'a', "a", 1, true},   {'a', "c", 3, true},   {'a', "cat", 3, false}, {'A', "D", 4, true},
      {'c', "b", 0, false},  {'a', "", 0, false},   {'x', "z", 3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, static_cast<char>(c.base)) + " / " + c.label);
    EXPECT_EQ(zcvRowOfLabel(c.base, c.label), c.row);
    if (c.back) {
      EXPECT_EQ(zcvLabelOfRow(c.base, c.row), c.label);
    }
  }
  EXPECT_EQ(zcvLabelOfRow('x', 4), "5") << "past z";
  EXPECT_EQ(zcvLabelOfRow('a', 0), "");
}

TEST(SourceNames, IndicesFrom125ComeFromTheSecondTable) {
  std::string forms;
  std::string uses;
  for (int n = 0; n < 130; ++n) {
    const std::string name = "F" + std::to_string(n);
    forms += "  group\n    form " + name + "\n      set NEW 1\n      number " + std::to_string(n + 10) +
             "\n    end\n    block 1900 fields\n      field X type 10\n    end\n  end\n";
    uses += "      uses " + name + ".X\n";
  }
  const std::string target = "file \"NEW/SET.FL1\"\n  group\n    formset NEW\n      number 1\n    end\n"
                             "    conversion NEW from OLD \"t\"\n" + uses + "    end\n  end\n" + forms + "end\n";
  std::string old = forms;
  for (std::size_t at = old.find("set NEW"); at != std::string::npos; at = old.find("set NEW", at)) old.replace(at, 7, "set OLD");
  old = "file \"OLD/SET.FL1\"\n" + old + "end\n";

  fltest::LibraryFolder folder;
  const formlibtool::BuildResult result = formlibtool::BuildLibrary({{"new", target}}, {{"old", old}});
  ASSERT_TRUE(result.Ok()) << result.errors[0].Format();
  ASSERT_EQ(formlibtool::WriteLibrary(result, folder.root), "");
  zbsStatus loaded = 0;
  std::unique_ptr<zfdFormLibrary> library = folder.Load({""}, &loaded);
  ASSERT_EQ(loaded, 0);
  zfdFormDefSet* set = library->FindForm("NEW");
  ASSERT_NE(set, nullptr);

  zcvNameTables names;
  ASSERT_EQ(names.Open(set, zfdConversion::kSourceNames, zfdConversion::kSourceNames2, 0), 0);
  ASSERT_EQ(names.Open(set, zfdConversion::kSourceNames, zfdConversion::kSourceNames2, 0), 0);
  EXPECT_EQ(names.GetOpenCount(), 2);
  EXPECT_EQ(names.GetEntryCount(), 130);
  for (int n : {0, 124, 125, 129}) {
    const std::string name = "F" + std::to_string(n);
    ASSERT_NE(names.GetEntry(static_cast<std::uint16_t>(n)), nullptr) << n;
    EXPECT_EQ(names.GetEntry(static_cast<std::uint16_t>(n))->form, zbsId8(name.c_str())) << n;
    EXPECT_EQ(names.FindForm(zbsId8(name.c_str())), n);
  }
  EXPECT_EQ(names.FindForm(zbsId8("F130")), zcvNameTables::kNoIndex);
  EXPECT_EQ(names.GetEntry(130), nullptr);
  names.Close();
  EXPECT_NE(names.GetEntry(0), nullptr);  // still open once
  names.Close();
  EXPECT_EQ(names.GetEntry(0), nullptr);
  // A package that is not there.
  EXPECT_NE(names.Open(set, zfdConversion::kSourceNames, zfdConversion::kSourceNames2, 7), 0);
}

// Reading last year's return again and again leaves the text heaps as they
// were: every source form gives its heap back, and no text of a read stays
// in the default heap (which would fill after some hundred reads).
TEST_F(SourceReturnTest, ReadingAgainLeavesNoTextHeapBehind) {
  const Bytes bytes = ReadBytes(SAMPLE_1997);
  const std::uint16_t count = GetTextHeapTable().GetCount();
  const std::int32_t next = GetTextHeapTable().NextIndex();
  const std::uint32_t texts = GetDefaultTextHeap().GetTextCount();
  for (int i = 0; i < 3; ++i) {
    zbsStatus status = 0;
    ASSERT_NE(Read(bytes, &status), nullptr);
    ret.reset();
    EXPECT_EQ(GetTextHeapTable().GetCount(), count) << i;
    EXPECT_EQ(GetTextHeapTable().NextIndex(), next) << i;
    EXPECT_EQ(GetDefaultTextHeap().GetTextCount(), texts) << i;
  }
}

// The value cell of a text, in the default heap (the caller frees it).
zfdValueCell TextCell(const char* text) {
  zfdValueCell cell;
  cell.Init(zfd::kTypeText, 0, 0);
  EXPECT_EQ(cell.StoreText(text, static_cast<std::uint32_t>(std::strlen(text)), GetDefaultTextHeapIndex()), 0);
  return cell;
}

// Reads a form-set record written by a source form set into a new one.
zcvSourceFormSet* ReadBack(zcvSourceReturn* ret, const Bytes& bytes, zbsStatus* status) {
  zcvSourceFormSet* set = ret->CreateFormSet(status);
  if (set == nullptr) return nullptr;
  testsupport::BinaryIn in(bytes);
  zbsStreamReader reader(status, &in);
  zbsId8 failed;
  if (*status == 0) *status = set->ReadBinary(&reader, 0, &failed);
  return set;
}

// Last year's return written again from its source forms and read back:
// what is to be transferred (flag 2: changed, added, made) arrives with the
// conversion's mark and flag 1, and nothing else does; new copies and two
// detail forms on one line keep their numbers.
TEST_F(SourceReturnTest, AWrittenFormSetReadsBackWithTheCellsToBeTransferred) {
  zbsStatus status = 0;
  zcvSourceFormSet* set = Read(ReadBytes(SAMPLE_1997), &status);
  ASSERT_EQ(status, 0);
  ASSERT_NE(set, nullptr);
  ret->SetTransferMark(4, true);
  const zcvNameTables& names = set->GetNames();
  const std::uint16_t f1040 = names.FindForm(zbsId8("F1040"));
  const std::uint16_t w2 = names.FindForm(zbsId8("W2"));
  zcvSourceForm* form = set->FindForm(f1040, 0);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->GetWrittenFlags(), 4 | 1 | 0x100);

  // What this form held to be transferred before the changes below.
  std::vector<std::pair<std::uint16_t, std::uint16_t>> marked;
  for (std::uint16_t i = 0; i < form->GetCellCount(); ++i) {
    const ztfField* cell = form->GetCellAt(i);
    if (cell != nullptr && (cell->GetFlags() & zcvCellFlag::kTransfer) != 0)
      marked.emplace_back(cell->GetFieldNumber(), cell->GetRow());
  }
  zfdValueCell jane = TextCell("Jane Q.");
  ASSERT_EQ(form->SetCell(form->FieldOfKey(zbsId8("FNAME")), 0, &jane, 0), 0);
  jane.FreeText();
  ASSERT_EQ(form->StoreValue(form->FieldOfKey(zbsId8("SPSSN")), "111-22-3333"), 0);
  // A removed value leaves nothing to write.
  ASSERT_EQ(form->SetCell(form->FieldOfKey(zbsId8("L30A")), 0, nullptr, 0), 0);
  EXPECT_EQ(Text(form, "FNAME"), "Jane Q.");
  EXPECT_EQ(form->SetCell(0, 0, nullptr, 0), zfd::kFieldNotFound);
  EXPECT_EQ(form->SetCell(static_cast<std::uint16_t>(form->GetNameEntry()->fields.size() + 1), 0, nullptr, 0),
            zfd::kFieldNotFound);

  // A third W-2, and two details on another line of the first details form.
  zcvSourceForm* third = set->NewForm(&status, w2);
  ASSERT_EQ(status, 0);
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(third->GetCopyNumber(), 3);
  ASSERT_EQ(third->StoreValue(third->FieldOfKey(zbsId8("EMPLOYER")), "Third Shift Bakery"), 0);
  EXPECT_EQ(set->NewForm(&status, zcvNameTables::kNoIndex), nullptr);
  EXPECT_EQ(status, zbs::kNullItem);
  status = 0;
  ASSERT_EQ(set->FindOrCreateForm(&status, w2, 3, true), third);
  zcvSourceForm* details = form->GetChildAt(0);
  ASSERT_NE(details, nullptr);
  const std::uint16_t amount = details->FieldOfKey(zbsId8("AMOUNT"));
  zcvSourceForm* first = details->AddDetails(&status, details->GetNameIndex(), 0, amount, 1);
  zcvSourceForm* second = details->AddDetails(&status, details->GetNameIndex(), 0, amount, 1);
  ASSERT_EQ(status, 0);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->GetCopyNumber(), 2) << "the sample's own details on line 2 come first";
  EXPECT_EQ(second->GetCopyNumber(), 3);
  ASSERT_EQ(second->StoreValue(second->FieldOfKey(zbsId8("DESC")), "Bank C"), 0);

  testsupport::BinaryOut out;
  ASSERT_EQ(set->Write(&out), 0);
  EXPECT_EQ(Text(form, "FNAME"), "Jane Q.") << "writing leaves the cells as they were";
  EXPECT_NE(form->GetCell(form->FieldOfKey(zbsId8("FNAME")), 0)->GetFlags() & zcvCellFlag::kTransfer, 0);

  zcvSourceFormSet* back = ReadBack(ret.get(), out.Data(), &status);
  ASSERT_EQ(status, 0);
  ASSERT_NE(back, nullptr);
  EXPECT_STREQ(back->GetName(), "FED97");
  zcvSourceForm* again = back->FindForm(f1040, 0);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(Text(again, "FNAME"), "Jane Q.");
  EXPECT_EQ(Text(again, "SPSSN"), "111-22-3333");
  EXPECT_EQ(Text(again, "L30A"), "");
  EXPECT_EQ(again->GetCell(again->FieldOfKey(zbsId8("FNAME")), 0)->GetFlags(), 4 | 1 | 0x100);
  // Exactly the marked cells came back.
  std::size_t expected = 2;  // first name and spouse's number
  for (const auto& [field, row] : marked) {
    const bool changed = field == form->FieldOfKey(zbsId8("FNAME")) || field == form->FieldOfKey(zbsId8("SPSSN")) ||
                         field == form->FieldOfKey(zbsId8("L30A"));
    if (!changed) ++expected;
  }
  std::size_t cells = 0;
  for (std::uint16_t i = 0; i < again->GetCellCount(); ++i) {
    const ztfField* cell = again->GetCellAt(i);
    if (cell == nullptr) continue;
    ++cells;
    EXPECT_EQ(cell->GetFlags(), 4 | 1 | 0x100);
  }
  EXPECT_EQ(cells, expected);
  EXPECT_EQ(back->GetHighestCopy(w2), 3);
  EXPECT_EQ(Text(back->FindForm(w2, 3), "EMPLOYER"), "Third Shift Bakery");
  ASSERT_EQ(again->GetChildCount(), 1);
  zcvSourceForm* detailsAgain = again->GetChildAt(0);
  ASSERT_EQ(detailsAgain->GetChildCount(), 3);
  EXPECT_EQ(detailsAgain->GetChildAt(2)->GetCopyNumber(), 3);
  EXPECT_EQ(detailsAgain->GetChildAt(2)->GetParentRow(), 1);
  EXPECT_EQ(detailsAgain->GetChildAt(2)->GetParentField(), amount);
  EXPECT_EQ(Text(detailsAgain->GetChildAt(2), "DESC"), "Bank C");

  // Without a stream of its own or given, there is nowhere to write.
  zbsStatus detached = 0;
  EXPECT_NE(ret->DetachFile(&detached), nullptr);
  EXPECT_EQ(set->Write(nullptr), ztf::kNotAttached);
}

// The return's create slot makes source form sets: the base's own loader
// reads last year's form set through it into one in the return's list; a
// set its holder deletes leaves the list, and without a target definition
// nothing is made.
TEST_F(SourceReturnTest, TheReturnsCreateSlotMakesSourceFormSetsInItsList) {
  zbsStatus status = 0;
  const Bytes sample = ReadBytes(SAMPLE_1997);
  stream = std::make_unique<testsupport::BinaryIn>(sample);
  ret = std::make_unique<zcvSourceReturn>(&status, engine.get(), fed, 0);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(ret->Attach(stream.get()), 0);
  ztfTaxReturnBase* base = ret.get();
  zbsId8 failed;
  const zbsStatus loaded = base->LoadFormSet(nullptr, &failed, 0);
  EXPECT_TRUE(ztf::IsFormSetLoaded(loaded)) << loaded;
  ASSERT_EQ(ret->GetSourceSetCount(), 1);
  zcvSourceFormSet* read = ret->GetSourceSetAt(0);
  EXPECT_STREQ(read->GetName(), "FED97");
  const std::uint16_t f1040 = read->GetNames().FindForm(zbsId8("F1040"));
  EXPECT_EQ(Text(read->FindForm(f1040, 0), "FNAME"), "John Q.");

  ztfAbstractFormSet* made = base->CreateFormSet(&status);
  ASSERT_EQ(status, 0);
  ASSERT_NE(dynamic_cast<zcvSourceFormSet*>(made), nullptr);
  ASSERT_EQ(ret->GetSourceSetCount(), 2);
  EXPECT_EQ(ret->GetSourceSetAt(1), made);
  EXPECT_NE(ret->GetSourceSetAt(1)->NewForm(&status, f1040), nullptr);
  EXPECT_EQ(status, 0);
  delete made;
  ASSERT_EQ(ret->GetSourceSetCount(), 1);
  EXPECT_EQ(ret->GetSourceSetAt(0), read);

  zcvSourceReturn bare(&status, engine.get(), nullptr, 0);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(bare.CreateFormSet(&status), nullptr);
  EXPECT_EQ(status, zbs::kNotFound);
  EXPECT_EQ(bare.GetSourceSetCount(), 0);
}

// A new single form's record, byte for byte where no compressed block
// lies: head, parent link and heap index, the values' seek table, then the
// empty children, row list, links, field names and object sections.
TEST_F(SourceReturnTest, ANewFormsRecordIsTheReturnModelsLayout) {
  zbsStatus status = 0;
  ret = std::make_unique<zcvSourceReturn>(&status, engine.get(), fed, 0);
  ASSERT_EQ(status, 0);
  zcvSourceFormSet* set = ret->CreateFormSet(&status);
  ASSERT_EQ(status, 0);
  zcvSourceForm* form = set->NewForm(&status, set->GetNames().FindForm(zbsId8("F1040")));
  ASSERT_EQ(status, 0);
  ASSERT_NE(form, nullptr);
  // A value the conversion did not mark is written with flags 0: its field
  // is not named and it does not read back.
  zfdValueCell kept = TextCell("Not to be transferred");
  ASSERT_EQ(form->SetCell(1, 0, &kept, 0), 0);
  kept.FreeText();
  const_cast<ztfField*>(form->GetCell(1, 0))->SetFlags(zcvCellFlag::kHasValue);

  testsupport::BinaryOut out;
  ASSERT_EQ(form->WriteForm(&out), 0);
  const Bytes& bytes = out.Data();
  const std::uint8_t hi = static_cast<std::uint8_t>(form->GetTextHeapIndex() >> 8);
  const std::uint8_t lo = static_cast<std::uint8_t>(form->GetTextHeapIndex() & 0xFF);
  const Bytes head = {
      196, 0, 5, 'F', '1', '0', '4', '0',  // head tag, the key's length and bytes
      0, 0, 0, 2,                          // serial: the form set's first
      0, 0,                                // copy 0 of a single form
      0, 0, 0, 0, 0, 0,                    // no "__POR__" field, no copy-name field, no flags
      203, 0,                              // no parent
      hi, lo,                              // the text heap's index
      201, 0, 4, 0, 4,                     // the values' seek table: capacity 4, 4 used
      21, 0, 0, 0,                         // the value table right after the table's 21 bytes
  };
  const Bytes tail = {
      200, 0, 1, 0, 1, 9, 0, 0, 0,                    // no detail forms: the end after 9 bytes
      214, 0, 2, 0, 2, 13, 0, 0, 0, 13, 0, 0, 0,      // an empty row list
      215, 0, 1, 0, 1, 9, 0, 0, 0,                    // no links
      210, 0, 0,                                      // no field names
      209, 0, 1, 0, 0, 255, 255, 255, 255,            // no form objects: nothing recorded
      209, 0, 1, 0, 0, 255, 255, 255, 255,            // no field objects
  };
  ASSERT_GT(bytes.size(), head.size() + tail.size());
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(head.size())), head);
  EXPECT_EQ(Bytes(bytes.end() - static_cast<std::ptrdiff_t>(tail.size()), bytes.end()), tail);

  // Read back as one record of a form set, the unmarked value stays behind.
  testsupport::BinaryIn in(bytes);
  zbsStreamReader reader(&status, &in);
  zcvSourceFormSet* other = ret->CreateFormSet(&status);
  ASSERT_EQ(status, 0);
  auto* read = static_cast<zcvSourceForm*>(other->CreateForm(&status));
  ASSERT_NE(read, nullptr);
  const zbsStatus st = read->ReadForm(&reader);
  EXPECT_TRUE(st == 0 || st == zbs::kEndOfFile) << st;
  EXPECT_EQ(read->GetNameKey(), zbsId8("F1040"));
  EXPECT_EQ(read->GetSerial(), 2U);
  EXPECT_EQ(read->GetCell(1, 0), nullptr);
}

// Cell records: the cells to be transferred go out with their keys, row
// labels and the written flags, and come into another form by key and
// label; an unknown key or a label of no row is refused.
TEST_F(SourceReturnTest, CellRecordsCarryKeyAndRowLabelBetweenForms) {
  zbsStatus status = 0;
  ret = std::make_unique<zcvSourceReturn>(&status, engine.get(), fed, 0);
  ret->SetTransferMark(4, false);
  zcvSourceFormSet* set = ret->CreateFormSet(&status);
  ASSERT_EQ(status, 0);
  const std::uint16_t f1040 = set->GetNames().FindForm(zbsId8("F1040"));
  zcvSourceForm* from = set->NewForm(&status, f1040);
  zcvSourceFormSet* otherSet = ret->CreateFormSet(&status);
  zcvSourceForm* to = otherSet != nullptr ? otherSet->NewForm(&status, f1040) : nullptr;
  ASSERT_EQ(status, 0);
  ASSERT_NE(to, nullptr);
  const std::uint16_t name = from->FieldOfKey(zbsId8("FNAME"));
  const std::uint16_t deps = from->FieldOfKey(zbsId8("DEPNAME"));
  ASSERT_NE(deps, 0);
  ASSERT_EQ(from->StoreValue(name, "John Q."), 0);
  zfdValueCell edith = TextCell("Edith Jones");
  ASSERT_EQ(from->SetCell(deps, 3, &edith, 0), 0);
  edith.FreeText();
  // A cell read from the file without flag 2 stays home.
  zfdValueCell stays = TextCell("stays");
  ASSERT_EQ(from->SetCell(from->FieldOfKey(zbsId8("SPSSN")), 0, &stays, 0), 0);
  stays.FreeText();
  const_cast<ztfField*>(from->GetCell(from->FieldOfKey(zbsId8("SPSSN")), 0))->SetFlags(zcvCellFlag::kHasValue);

  std::uint16_t walk = 0;
  ztfDisplayEntry record;
  int exported = 0;
  while (from->NextExportCell(&walk, &record)) {
    ++exported;
    EXPECT_EQ(record.flags, 4 | 1);
    ASSERT_NE(record.value, nullptr);
    if (record.key == zbsId8("DEPNAME")) {
      EXPECT_STREQ(record.rowLabel.GetText(), from->LabelOfRow(deps, 3).c_str());
    } else {
      EXPECT_EQ(record.key, zbsId8("FNAME"));
    }
    ASSERT_EQ(to->ImportCell(record), 0);
  }
  EXPECT_EQ(exported, 2);
  EXPECT_EQ(Text(to, "FNAME"), "John Q.");
  EXPECT_EQ(Text(to, "DEPNAME", 3), "Edith Jones");
  EXPECT_EQ(Text(to, "SPSSN"), "");

  ztfDisplayEntry unknown;
  unknown.key = zbsId8("NOSUCH");
  EXPECT_EQ(to->ImportCell(unknown), zfd::kFieldNotFound);
  ztfDisplayEntry badRow;
  badRow.key = zbsId8("DEPNAME");
  ASSERT_EQ(badRow.rowLabel.SetText("x"), 0);
  EXPECT_EQ(to->ImportCell(badRow), zfd::kFieldNotFound);
}

}  // namespace
