// The request file, byte for byte, over a small library: a federal form set
// (flag 0x10000), a state filed with it (0x4000) and a separate state; the
// values of each type, cuts and separators; the query parameter. Every file
// written is also read back by the filing server's reader.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "efile/formats/status.h"
#include "efile/formats/zefRequest.h"
#include "foundation/zbsFileStream.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"
#include "tests/support/compiled_library.h"
#include "tests/support/memstream.h"
#include "tests/support/tempdir.h"
#include "tools/efileserver/efsRequestReader.h"

namespace {

// FED: identity list IDENT (first name, last name, SSN) and item list VALUES
// (check box, date, month and year, integer, money, digits plain and by
// subtype 2, a text). CA (filed with FED) and NY (separate) list one amount.
std::string Library(const std::string& identity) {
  // Block 4161 lists the identity pairs and block 4162 the item values; the order of the pairs is
  // the order of the fields in the written records. The numbers 1, 2 and 3 of the form sets return
  // as the fourth field of their item records. HEAD is defined in VALUES but not listed, so it
  // never reaches a record.
  return "file \"EF.FL1\"\n"
         "  group\n    formset FED\n      number 1\n      flags 0x10000\n    end\n"
         "    block 4161 fixed\n" + identity + "    end\n"
         "    block 4162 fixed\n"
         "      element key VALUES key CHK\n      element key VALUES key DATE\n      element key VALUES key MY\n"
         "      element key VALUES key INT\n      element key VALUES key MONEY\n      element key VALUES key DIG\n"
         "      element key VALUES key DIG2\n      element key VALUES key TEXT\n      element key VALUES key NONE\n"
         "    end\n  end\n"
         "  group\n    formset CA\n      number 2\n      flags 0x24000\n    end\n"
         "    block 4162 fixed\n      element key CAFORM key AMT\n    end\n  end\n"
         "  group\n    formset NY\n      number 3\n      flags 0x20000\n    end\n"
         "    block 4162 fixed\n      element key NYFORM key AMT\n    end\n  end\n"
         "  group\n    form IDENT\n      set FED 1\n      number 1\n    end\n"
         "    block 1900 fields\n      field FNAME type 7\n      field LNAME type 7\n      field SSN type 8\n"
         "      field N4 type 7\n      field N5 type 7\n      field N6 type 7\n      field N7 type 7\n"
         "      field N8 type 7\n    end\n  end\n"
         "  group\n    form VALUES\n      set FED 1\n      number 2\n    end\n"
         "    block 1900 fields\n      field HEAD type 2\n      field CHK type 3\n      field DATE type 4\n      field MY type 6\n"
         "      field INT type 10\n      field MONEY type 11\n      field DIG type 21\n      field DIG2 type 21 kind 2\n"
         "      field TEXT type 7\n      field NONE type 3\n    end\n  end\n"
         "  group\n    form CAFORM\n      set CA 1\n      number 1\n    end\n"
         "    block 1900 fields\n      field AMT type 10\n    end\n  end\n"
         "  group\n    form NYFORM\n      set NY 1\n      number 1\n    end\n"
         "    block 1900 fields\n      field AMT type 10\n    end\n  end\n"
         "end\n";
}

// Three pairs, which fill positions 2 to 4 of the identity record after its two leading fields
// "21" and "4".
const std::string kIdentity =
    "      element key IDENT key FNAME\n      element key IDENT key LNAME\n      element key IDENT key SSN\n";

// Tests call Open first, then store values, then SaveAndAttach, and only then build a request.
// Values stored after the save would be missing from the attached file.
class Request : public ::testing::Test {
 protected:
  // The assertions leave only this method, so tests wrap the call in ASSERT_NO_FATAL_FAILURE;
  // otherwise they would go on with null pointers.
  void Open(const std::string& identity = kIdentity, bool withFed = true) {
    // Comes first because Store later puts its texts into the default heap.
    ASSERT_EQ(RegisterDefaultTextHeap(), 0);
    const auto folder = std::filesystem::path(dir.path()) / "lib";
    ASSERT_EQ(testsupport::CompileLibrary(Library(identity), folder), "");
    testsupport::LibraryReturn opened;
    ASSERT_EQ(testsupport::OpenLibraryReturn(folder, &opened), 0);
    // The fixture keeps the engine for as long as the raw pointers to the return and its form sets
    // are in use.
    engine = std::move(opened.engine);
    ret = opened.ret;
    fed = opened.set;
    zbsStatus status = 0;
    ca = new ztfFormSet(&status, ret, "CA");
    ny = new ztfFormSet(&status, ret, "NY");
    ASSERT_EQ(status, 0);
    if (!withFed) {
      // Leaves a return with the two states alone. fed becomes null, so FillDefaults cannot be
      // used after this.
      delete fed;
      fed = nullptr;
    }
  }
  void TearDown() override {
    // Runs even when Open failed early, hence the null check. The return is detached before the
    // stream it was attached to is destroyed, and the engine goes last.
    if (ret != nullptr) (void)ret->DetachFile(&detached);
    in.reset();
    engine.reset();
  }

  // Gives copy 0 of the form and creates it on first use, so several Store calls for one form fill
  // the same copy.
  ztfForm* Form(ztfFormSet* set, const char* name) {
    zbsStatus status = 0;
    ztfForm* form = ztfForm::AsForm(set->FindForm(zbsId8(name), 0));
    if (form == nullptr) form = ztfForm::AsForm(set->CreateFormCopy(&status, zbsId8(name), 0, 0));
    EXPECT_EQ(status, 0);
    return form;
  }
  // Turns the text into a value cell by its type and stores it under the number found for the
  // field's name. Field number 0 means that the form has no such field.
  void Store(ztfFormSet* set, const char* formName, const char* field, std::uint8_t type, const char* text) {
    ztfForm* form = Form(set, formName);
    ASSERT_NE(form, nullptr);
    zbsStatus status = 0;
    const std::uint16_t number = form->FindFieldNumber(zbsId8(field), &status);
    ASSERT_NE(number, 0) << field;
    zfdValueCell* cell = AllocValueCell();
    cell->Zero();
    // The type decides how the text is understood: as money, "1234.56" later appears in the
    // request as "123456".
    ASSERT_EQ(cell->SetText(type, text, 0, zfd::kDefaultHeap), 0) << field;
    ASSERT_EQ(form->StoreValue(number, 0, cell, 0, nullptr, 0, 0xFFFF, 0xFF), 0) << field;
  }
  // NONE stays without a value on purpose, and its place in the item record then holds "0". TEXT
  // contains the field separator to show that it cannot split a record.
  void FillDefaults() {
    Store(fed, "IDENT", "FNAME", zfd::kTypeText, "ANN");
    Store(fed, "IDENT", "LNAME", zfd::kTypeText, "LEE");
    Store(fed, "IDENT", "SSN", zfd::kTypeSsn, "123-45-6789");
    Store(fed, "VALUES", "CHK", zfd::kTypeCheck, "1");
    Store(fed, "VALUES", "DATE", zfd::kTypeDate, "02/15/1999");
    Store(fed, "VALUES", "MY", zfd::kTypeMonthYear, "04/1999");
    Store(fed, "VALUES", "INT", zfd::kTypeInteger, "42");
    Store(fed, "VALUES", "MONEY", zfd::kTypeMoney, "1234.56");
    Store(fed, "VALUES", "DIG", zfd::kTypeDigits, "555-1212");
    Store(fed, "VALUES", "DIG2", zfd::kTypeDigits, "555-1212");
    Store(fed, "VALUES", "TEXT", zfd::kTypeText, "a|b");
    Store(ca, "CAFORM", "AMT", zfd::kTypeInteger, "7");
    Store(ny, "NYFORM", "AMT", zfd::kTypeInteger, "9");
  }
  // Saves the return and attaches its file, as the filing transaction does.
  void SaveAndAttach() {
    // The stream is kept in a member because the return is given only a pointer to it and stays
    // attached until TearDown.
    const std::string path = dir / "return.tax";
    ASSERT_EQ(ret->SaveToFile(path.c_str(), nullptr, 0, 1), 0);
    zbsStatus status = 0;
    in = std::make_unique<zbsInFileStream>(&status, path.c_str(), zbsStream::kBinary | zbsStream::kInput);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(ret->AttachFile(in.get()), 0);
  }
  // The request for the entries, written; its status.
  zbsStatus Written(const std::vector<zefReturnEntry>& entries, std::string* file) {
    // Build collects the records and Write puts them out. The first failing step gives the result,
    // and then the caller's string stays as it was.
    zefValidationRequest request;
    if (zbsStatus s = request.Build(ret, entries); s != 0) return s;
    testsupport::BinaryOut out;
    if (zbsStatus s = request.Write(out); s != 0) return s;
    const testsupport::Bytes bytes = out.Take();
    file->assign(bytes.begin(), bytes.end());
    efsRequest read;
    // Not fatal, so a file the server's reader refuses is still handed back and the test can show
    // how its bytes differ.
    EXPECT_EQ(efsRequestReader::Read(bytes, &read), 0) << *file;
    return 0;
  }

  testsupport::TempDir dir;
  std::unique_ptr<ztfEngine> engine;
  // Has to live until the return is detached; TearDown keeps that order.
  std::unique_ptr<zbsInFileStream> in;
  ztfTaxReturn* ret = nullptr;
  ztfFormSet* fed = nullptr;
  ztfFormSet* ca = nullptr;
  ztfFormSet* ny = nullptr;
  zbsStatus detached = 0;
};

// The item record of FED: product code, build, record key, number 1, the
// values, inline length 0.
// Positions 5 and 6 keep one character, 7 two.
const std::string kFedItem = "WTPR32|810309|KEY|1|1|0|0|42|123456|5551212|0005551212|a b|0|0";
// 22 characters long, which is the 22 announced in the first record of the expected files. The
// dashes of the SSN are gone.
const std::string kIdentityRecord = "21|4|ANN|LEE|123456789";

TEST_F(Request, FederalAlone) {
  ASSERT_NO_FATAL_FAILURE(Open());
  FillDefaults();
  SaveAndAttach();
  // The explicit length 7 is needed because the zero byte would end the literal after "PK". The
  // "|" and the CR LF show that an attachment is copied raw, while in fields such characters
  // become blanks.
  const std::string attachment = dir.Write("packed.bin", std::string("PK\0\x01|\r\n", 7));
  std::string file;
  ASSERT_EQ(Written({{"FED", "KEY", attachment}}, &file), 0);
  // The announced sizes leave out the closing "[]" and CR LF. kFedItem has 62 characters and the
  // "|" after it counts too, so the unit begins "5|0|1|63|7", with 7 for the attachment.
  EXPECT_EQ(file, "1|0|1|22|0[]\r\n" + kIdentityRecord + "[]\r\n[]\r\n"
                  "5|0|1|" + std::to_string(kFedItem.size() + 1) + "|7[]\r\n" + kFedItem + "|[]\r\n" +
                  std::string("PK\0\x01|\r\n", 7) + "[]\r\n");
}

TEST_F(Request, UnitsByKindOfReturn) {
  ASSERT_NO_FATAL_FAILURE(Open());
  FillDefaults();
  SaveAndAttach();
  const std::string attachment = dir.Write("packed.bin", "AB");
  // These strings hide the fixture's form set pointers of the same names. Each has 22 characters
  // and is announced as 23 with its closing "|".
  const std::string ca = "WTPR32|810309|K2|2|7|0", ny = "WTPR32|810309|K3|3|9|0";
  // In the first row CA comes before FED in the entries, yet the federal item is written first,
  // and both share one unit with the sizes "63,23". The state's attachment is dropped, so the size
  // 0 is announced. A joined state alone still counts as a unit, one without items.
  struct Case {
    const char* name;
    std::vector<zefReturnEntry> entries;
    std::string units;  // what follows the empty record
    int unitCount;
  } cases[] = {
      {"federal with a joined state, whose attachment is dropped",
       {{"CA", "K2", attachment}, {"FED", "KEY", ""}},
       "5|0|2|" + std::to_string(kFedItem.size() + 1) + "," + std::to_string(ca.size() + 1) + "|0[]\r\n" + kFedItem +
           "|[]\r\n" + ca + "|[]\r\n[]\r\n",
       1},
      {"a joined state alone adds nothing", {{"CA", "K2", ""}}, "5|0|0|0|0[]\r\n[]\r\n", 1},
      {"a separate state with its attachment",
       {{"NY", "K3", attachment}},
       "5|0|1|" + std::to_string(ny.size() + 1) + "|2[]\r\n" + ny + "|[]\r\nAB[]\r\n", 1},
      {"no entries", {}, "", 0},
  };
  // The rows share one saved return; Written builds a new request for each of them.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string file;
    ASSERT_EQ(Written(c.entries, &file), 0);
    // The 1 or 0 after "1|0|" is the number of units, not of entries: CA and FED together give 1.
    const std::string head = "1|0|" + std::to_string(c.unitCount) + "|22|0[]\r\n" + kIdentityRecord + "[]\r\n[]\r\n";
    // Without entries even the identity is left out, so its length is 0 and the header is followed
    // directly by the empty record.
    EXPECT_EQ(file, c.unitCount == 0 ? "1|0|0|0|0[]\r\n[]\r\n" : head + c.units);
  }
}

TEST_F(Request, NoIdentityFormSet) {
  // Without the federal form set the first selectable descriptor is
  // missing: no identity record, not even its end.
  ASSERT_NO_FATAL_FAILURE(Open(kIdentity, false));
  // Only NY gets a value, since FillDefaults would store into the deleted federal form set.
  Store(ny, "NYFORM", "AMT", zfd::kTypeInteger, "9");
  SaveAndAttach();
  std::string file;
  ASSERT_EQ(Written({{"NY", "K3", ""}}, &file), 0);
  const std::string ny = "WTPR32|810309|K3|3|9|0";
  // The identity length is 0 and the single "[]" after the header is the empty record. NY still
  // gets its unit with one item of 23 characters.
  EXPECT_EQ(file, "1|0|1|0|0[]\r\n[]\r\n5|0|1|" + std::to_string(ny.size() + 1) + "|0[]\r\n" + ny + "|[]\r\n[]\r\n");
}

TEST_F(Request, IdentityValuesAreCutAtTheirPositions) {
  // 22 pairs: positions 2 to 23; 5 keeps 40 characters, 22 and 23 are empty.
  std::string identity;
  // Pair i lands at position i + 2, so i == 3 puts FNAME at position 5, the one whose limit of 40
  // is tested with 45 characters.
  for (int i = 0; i < 22; ++i) identity += "      element key IDENT key " + std::string(i == 3 ? "FNAME" : "SSN") + "\n";
  ASSERT_NO_FATAL_FAILURE(Open(identity));
  Store(fed, "IDENT", "FNAME", zfd::kTypeText, std::string(45, 'N').c_str());
  Store(fed, "IDENT", "SSN", zfd::kTypeSsn, "123-45-6789");
  Form(fed, "VALUES");
  SaveAndAttach();
  zefValidationRequest request;
  ASSERT_EQ(request.Build(ret, {{"FED", "KEY", ""}}), 0);
  std::string expected = "21|4";
  for (int position = 2; position < 24; ++position) {
    const std::string value = position == 5 ? std::string(45, 'N') : "123456789";
    // A negative maximum means uncut and 0 leaves the field empty. Position 5 therefore turns 45
    // letters into 40.
    const std::int16_t maximum = zefRequest::IdentityMaximum(static_cast<std::size_t>(position));
    expected += "|" + (maximum < 0 ? value : value.substr(0, static_cast<std::size_t>(maximum)));
  }
  EXPECT_EQ(request.GetIdentity(), expected);
  // The expected text was cut with the program's own table, so these two checks pin fixed results:
  // position 21 is whole, 22 and 23 are empty, and position 5 has exactly 40 letters.
  EXPECT_TRUE(expected.ends_with("|123456789||"));
  EXPECT_NE(expected.find("|" + std::string(40, 'N') + "|"), std::string::npos);
}

TEST_F(Request, AnAttachmentLargerThanTheCopyBufferIsCopiedWhole) {
  ASSERT_NO_FATAL_FAILURE(Open());
  FillDefaults();
  SaveAndAttach();
  // Two full buffers and a rest of 17 bytes, so the copy has to loop and also end on a partly
  // filled buffer.
  std::string big(zefRequest::kCopyBufferSize * 2 + 17, 'x');
  // Marks every 1000th byte with a changing letter ('a', 'm', 'y' at 0, 1000 and 2000), so a block
  // copied twice or in the wrong order shows.
  for (std::size_t i = 0; i < big.size(); i += 1000) big[i] = static_cast<char>('a' + i % 26);
  std::string file;
  ASSERT_EQ(Written({{"FED", "KEY", dir.Write("big.bin", big)}}, &file), 0);
  efsRequest read;
  ASSERT_EQ(efsRequestReader::Read(testsupport::Bytes(file.begin(), file.end()), &read), 0);
  ASSERT_EQ(read.units.size(), 1u);
  EXPECT_EQ(std::string(read.units[0].attachment.begin(), read.units[0].attachment.end()), big);
  // A missing attachment adds nothing and answers its open status.
  zefValidationRequest request;
  // The failure already comes from Build, before anything is written.
  EXPECT_EQ(request.Build(ret, {{"FED", "KEY", dir / "none.bin"}}), zbs::kFileNotFound);
}

// Written into a file, the attachment is copied by the system: the file
// holds the bytes a memory stream gets, and a file that got shorter since
// the build still fails the request.
TEST_F(Request, AFileGetsTheRequestAMemoryStreamGets) {
  ASSERT_NO_FATAL_FAILURE(Open());
  FillDefaults();
  SaveAndAttach();
  // Larger than one copy buffer, so the content cannot pass through it in a single step.
  std::string big(zefRequest::kCopyBufferSize + 5, 'x');
  for (std::size_t i = 0; i < big.size(); i += 1000) big[i] = static_cast<char>('a' + i % 26);
  const std::string path = dir.Write("big.bin", big);
  std::string memory;
  ASSERT_EQ(Written({{"FED", "KEY", path}}, &memory), 0);
  zefValidationRequest request;
  // Built once and written twice: each Write reads the attachment's file again, which is why the
  // second round notices the shorter file.
  ASSERT_EQ(request.Build(ret, {{"FED", "KEY", path}}), 0);
  const std::string out = dir / "request.txt";
  for (const auto& [now, expected] : {std::pair<std::string, zbsStatus>{big, 0}, {"AB", zbs::kReadFailed}}) {
    dir.Write("big.bin", now);
    zbsStatus status = 0;
    zbsOutFileStream file(&status, out.c_str(), zbsStream::kBinary | zbsStream::kOutput, zbsFile::kCreate);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(request.Write(file), expected);
    // Needed before the file is read by name, because the stream is still open and may hold bytes
    // in its buffer. It has to work after the failed write too.
    EXPECT_EQ(file.Flush(), 0);
    if (expected == 0) {
      EXPECT_EQ(dir.Read("request.txt"), memory);
    }
  }
}

// The attachment is copied with the size the request announces, whatever
// happened to its file since the request was built.
TEST_F(Request, AnAttachmentThatChangedAfterTheBuildKeepsItsAnnouncedSize) {
  ASSERT_NO_FATAL_FAILURE(Open());
  FillDefaults();
  SaveAndAttach();
  const std::string path = dir.Write("packed.bin", "ABCD");
  // Build announces 4 bytes. Grown to "ABCDEF", the file still gives "ABCD"; shrunk to "AB", it
  // cannot fill the 4 bytes and Write fails.
  for (const auto& [now, status] : {std::pair<std::string, zbsStatus>{"ABCDEF", 0}, {"AB", zbs::kReadFailed}}) {
    SCOPED_TRACE(now);
    // Puts the original content back, since the round before left the file changed.
    dir.Write("packed.bin", "ABCD");
    zefValidationRequest request;
    ASSERT_EQ(request.Build(ret, {{"FED", "KEY", path}}), 0);
    dir.Write("packed.bin", now);
    testsupport::BinaryOut out;
    ASSERT_EQ(request.Write(out), status);
    // A failed write leaves an incomplete request, so there is nothing to read back.
    if (status != 0) continue;
    efsRequest read;
    ASSERT_EQ(efsRequestReader::Read(out.Take(), &read), 0);
    ASSERT_EQ(read.units.size(), 1u);
    EXPECT_EQ(std::string(read.units[0].attachment.begin(), read.units[0].attachment.end()), "ABCD");
  }
}

// Formats straight from the form in memory, so no save or attachment is needed.
TEST_F(Request, ValuesByType) {
  ASSERT_NO_FATAL_FAILURE(Open());
  FillDefaults();
  // The stored "04/1999" becomes "0499", "1234.56" loses its point, and "555-1212" loses its dash.
  // With subtype 2 the same seven digits are filled with zeros on the left to ten.
  struct Case {
    const char* field;
    const char* value;
  } cases[] = {
      {"CHK", "1"},         {"DATE", "02/15/1999"},   {"MY", "0499"},  {"INT", "42"},
      {"MONEY", "123456"},  {"DIG", "5551212"},       {"DIG2", "0005551212"},  // subtype 2: its digits
      {"TEXT", "a|b"},  // the record writer blanks the separator
  };
  ztfForm* form = Form(fed, "VALUES");
  for (const Case& c : cases) {
    zbsStatus status = 0;
    ztfField* entry = form->GetField(&status, form->FindFieldNumber(zbsId8(c.field), &status), 0, false);
    ASSERT_NE(entry, nullptr) << c.field;
    std::string value;
    EXPECT_EQ(FormatRequestValue(form, entry, -1, &value), 0);
    EXPECT_EQ(value, c.value) << c.field;
    // The maximum cuts the finished text, so the date gives "02". The same string is used again,
    // which shows that a call replaces its content and does not append.
    EXPECT_EQ(FormatRequestValue(form, entry, 2, &value), 0);
    EXPECT_EQ(value, std::string(c.value).substr(0, 2)) << c.field;
  }
  // Starts as "x" because an empty string could not show whether the call had cleared it.
  std::string none = "x";
  EXPECT_EQ(FormatRequestValue(form, nullptr, -1, &none), 0);
  EXPECT_EQ(none, "x");  // no entry: nothing written
}

TEST(RequestReader, RefusesDamagedRequests) {
  // The smallest request with all its parts: "21|4|x" is the announced 6 characters, "A|B|C|0|"
  // the 8, and "AB" the 2.
  const std::string good = "1|0|1|6|0[]\r\n21|4|x[]\r\n[]\r\n5|0|1|8|2[]\r\nA|B|C|0|[]\r\nAB[]\r\n";
  efsRequest read;
  ASSERT_EQ(efsRequestReader::Read(testsupport::Bytes(good.begin(), good.end()), &read), 0);
  EXPECT_EQ(read.identity, (std::vector<std::string>{"21", "4", "x"}));
  ASSERT_EQ(read.units.size(), 1u);
  EXPECT_EQ(read.units[0].items.at(0).fields, (std::vector<std::string>{"A", "B", "C", "0"}));
  // Every cut fails.
  for (std::size_t n = 0; n < good.size(); ++n)
    EXPECT_NE(efsRequestReader::Read(testsupport::Bytes(good.begin(), good.begin() + n), &read), 0) << n;
  // Each row changes one number in the good request so that it no longer agrees with the content
  // or is not a plain number in range; 4294967296 is one more than 32 bits hold.
  struct Case {
    const char* name;
    std::string from, to;
  } cases[] = {
      {"identity length too short", "|6|0", "|5|0"},
      {"item size too long", "|8|2", "|9|2"},
      {"attachment size too long", "|8|2", "|8|3"},
      {"item count above its sizes", "5|0|1|", "5|0|2|"},
      {"a number with a sign", "1|0|1|", "1|0|+1|"},
      {"a unit count of ten digits", "1|0|1|", "1|0|4294967296|"},
  };
  for (const Case& c : cases) {
    std::string bad = good;
    // Replaces the first match only. `from` has to occur in the good request, since replace throws
    // when find gives npos.
    bad.replace(bad.find(c.from), c.from.size(), c.to);
    EXPECT_NE(efsRequestReader::Read(testsupport::Bytes(bad.begin(), bad.end()), &read), 0) << c.name;
  }
  // One byte after a complete request is an error too, not something to be ignored.
  const std::string trailing = good + "x";
  EXPECT_EQ(efsRequestReader::Read(testsupport::Bytes(trailing.begin(), trailing.end()), &read), zbs::kCorrupt);
}

TEST(RequestWriter, FieldsAreCutAndKeepTheirRecordsWhole) {
  std::string out;
  zefRequestRecordWriter writer(&out);
  struct Case {
    std::string text;
    std::int32_t maximum;
  } cases[] = {{"abcdef", 3}, {"abcdef", -1}, {"abc", 0}, {"a|b\r\nc", -1}, {"", 5}};
  // In order: cut to 3, uncut because of -1, emptied by 0, separator and line end replaced, and an
  // empty text below its maximum.
  for (const Case& c : cases) ASSERT_EQ(writer.WriteField(c.text, c.maximum), 0);
  ASSERT_EQ(writer.EndRecord(), 0);
  // "|" stands between fields, so the one before "[]" belongs to the empty fifth field. "|", CR
  // and LF each become one blank, which keeps the length of the text.
  EXPECT_EQ(out, "abc|abcdef||a b  c|[]\r\n");
  // A writer without an output string answers with a status from both calls and does not write
  // through the null pointer.
  zefRequestRecordWriter none(nullptr);
  EXPECT_EQ(none.WriteField("x", -1), zefm::kNoOutputText);
  EXPECT_EQ(none.EndRecord(), zefm::kNoOutputText);
}

TEST(RequestQuery, SsnQueryAndStreamForm) {
  // The id is limited to nine characters: "123456789XYZ" loses its last three in the query and in
  // the stream.
  struct Case {
    const char* id;
    const char* query;
    const char* stream;
  } cases[] = {
      {"", "?ssn=&caller=1", "0101"},
      {"123456789XYZ", "?ssn=123456789&caller=1", "0101123456789"},
  };
  for (const Case& c : cases) {
    zefSsnQueryField field(c.id, 1);
    std::string query;
    field.BuildQuery(&query);
    EXPECT_EQ(query, c.query);
    testsupport::BinaryOut out;
    // Write and Read answer 1 on success here, unlike the methods whose status is 0.
    EXPECT_EQ(field.Write(out), 1);
    testsupport::Bytes bytes = out.Take();
    // The stored form has a fixed 13 bytes: four leading characters and nine for the id, filled up
    // with zero bytes. An empty id gives nine of them.
    const std::string expected = std::string(c.stream) + std::string(13 - std::strlen(c.stream), '\0');
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected);
    // Starts with an empty id and number 0, so the number 1 and the digits checked below can only
    // come from the stream.
    zefSsnQueryField back("", 0);
    testsupport::BinaryIn in(bytes);
    EXPECT_EQ(back.Read(in), 1);
    EXPECT_EQ(back.GetId(), std::string(c.id).substr(0, 9));
    EXPECT_EQ(back.GetNumber(), 1u);
  }
}

}  // namespace
