// TXF files read into groups of import records: the header and its
// program, the record checks, the numbers not imported, summary records
// folded into their details, line ends and bounds. The files are written
// inline, byte by byte as the programs that export them write them.
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "import/engine/status.h"
#include "import/engine/zcvTxfImport.h"

namespace {

// Groups as "number:key/name=values|..." joined by "; ", errors as
// "status@number".
struct Read {
  zbsStatus status = 0;
  std::string groups;
  std::string errors;
};

Read ReadText(const std::string& text) {
  Read out;
  zcvTxfImport import(nullptr, "");
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  zcvTxfReader reader(&out.status, std::span<const std::uint8_t>(bytes, text.size()));
  std::vector<zcvTxfImport::Group> groups;
  if (out.status == 0) out.status = import.ReadGroups(reader, &groups);
  for (const auto& group : groups) {
    if (!out.groups.empty()) out.groups += "; ";
    out.groups += std::to_string(group.number) + ":";
    for (std::size_t r = 0; r < group.records.size(); ++r) {
      const ztfImportSourceRecord& record = group.records[r];
      out.groups += (r == 0 ? "" : "|") + record.key + "/" + record.name + "=";
      for (std::size_t v = 0; v < record.values.size(); ++v) out.groups += (v == 0 ? "" : ",") + record.values[v];
    }
  }
  for (const auto& error : import.GetErrors()) {
    if (!out.errors.empty()) out.errors += " ";
    out.errors += std::to_string(error->GetStatus()) + "@" + std::to_string(error->GetItem());
  }
  return out;
}

const std::string kHeader = "V042\nAFinance Program 1.0\nD01/15/1999\n^\n";

struct Case {
  const char* what;
  std::string text;
  zbsStatus status;
  std::string groups;
  std::string errors;
};

std::string Long(char c, std::size_t n) { return std::string(n, c); }

const Case kCases[] = {
    {"header only", kHeader, zie::kTxfNoRecords, "", ""},
    {"header and blank lines only", kHeader + "\n\n", zie::kTxfNoRecords, "", ""},
    {"no program line", "V042\nD01/15/1999\n^\nTD\nN521\n$100.00\n^\n", zie::kTxfNoHeader, "", ""},
    {"a control byte", kHeader + "TD\nN521\nP Pay\x01\n$100.00\n^\nTD\nN287\n$5\n^\n", zbs::kCorrupt, "", ""},
    {"currency and paragraph signs", kHeader + "TD\nN287\nPCaf\xA2 \xA3\xA5\xFE\n$5.00\n^\n", 0,
     "287:1/Caf\xA2 \xA3\xA5\xFE=5.00", ""},
    {"no reference number", kHeader + "TD\nP Nothing\n$5\n^\nTD\nN287\n$6\n^\n", 0, "287:1/=6", "10402@0"},
    {"no value", kHeader + "TD\nN287\nPBank\n^\n", 0, "", "10403@287"},
    {"a gain with a minus sign", kHeader + "TD\nN321\nP10 XYZ\nD01/02/1998\nD03/04/1998\n$-100.00\n$200.00\n^\n", 0,
     "", "10404@321"},
    {"a second header is dropped", kHeader + "V042\nAOther\n^\nTD\nN287\n$6\n^\n", 0, "287:1/=6", ""},
    {"numbers not imported: summaries logged, details dropped",
     kHeader + "TD\nN398\n$1\n^\nTS\nN398\n$1\n^\nTD\nN411\n$2\n^\nTS\nN499\n$3\n^\n", 0, "", "10406@398 10411@499"},
    {"a line of 300 characters keeps 255", kHeader + "TD\nN287\nP" + Long('x', 299) + "\n$1\n^\n", 0,
     "287:1/" + Long('x', 254) + "=1", ""},
    {"runs of blanks cut to four", kHeader + "TD\nN287\nPFirst        Bank\n$1\n^\n", 0, "287:1/First    Bank=1", ""},
    {"numbers keep five digits", kHeader + "TD\nN2871234\n$1\n^\n", 0, "28712:1/=1", ""},
    // The line number tells payers of one copy apart; it names the copy only
    // in a record without copy number.
    {"copy and line numbers select the key",
     kHeader + "TD\nN460\nC1\nL1\n$1\n^\nTD\nN460\nC2\nL1\n$2\n^\nTD\nN460\nC1\nL3\n$3\n^\n" +
         "TD\nN460\nL4\n$4\n^\n",
     0, "460:1/=1|2/=2|1/=3|4/=4", ""},
    // GnuCash's detail lines: the payer is the account's name in its field
    // of 30 characters after the date (the partnership layout: 40 after 47
    // blanks); another program's "X" line is its description. The later
    // name wins; an empty "P" names nothing.
    {"GnuCash's detail line names the payer",
     kHeader + "TD\nN287\nC1\nL1\n$312.40\nX01/01/1998 Cascade Savings Bank           Income Cascade Savings Bank" +
         Long(' ', 61) + "_IntInc        \n^\n",
     0, "287:1/Cascade Savings Bank=312.40", ""},
    {"a payer name of 30 characters and one in UTF-8",
     kHeader + "TD\nN287\nC1\nL1\n$1\nX01/01/1998 Thirty characters of a bank na Income x\n^\n" +
         "TD\nN287\nC1\nL2\n$2\nX01/01/1998 Caf\xC3\xA9 M\xC3\xBCller Sparkasse          Income Caf\xC3\xA9\n^\n",
     0, "287:1/Thirty characters of a bank na=1|1/Caf\xC3\xA9 M\xC3\xBCller Sparkasse=2", ""},
    {"GnuCash's partnership layout",
     kHeader + "TD\nN287\nC1\nL1\n$5\nX" + Long(' ', 47) + "Lakeside Bank" + Long(' ', 28) + "\n^\n", 0,
     "287:1/Lakeside Bank=5", ""},
    {"an empty P, then the detail line",
     kHeader + "TD\nN521\nC1\nL1\nD12/31/1998\n$-1200.00\nP\nX01/15/1999 Federal estimated tax          Expens F\n^\n",
     0, "521:1/Federal estimated tax=12/31/1998,-1200.00", ""},
    {"another program's detail line is its description",
     kHeader + "TD\nN287\nPFirst Bank\nXDeposit of March 3\n$5\n^\nTD\nN287\nXNote\nPSecond Bank\n$6\n^\n", 0,
     "287:1/Deposit of March 3=5|1/Second Bank=6", ""},
    {"invalid UTF-8 is no text", kHeader + "TD\nN287\nPCaf\xC3(\n$5.00\n^\n", zbs::kCorrupt, "", ""},
    {"an encoded surrogate is no text", kHeader + "TD\nN287\nP\xED\xA0\x80\n$5.00\n^\n", zbs::kCorrupt, "", ""},
    {"a line cut at 255 bytes keeps whole characters",
     kHeader + "TD\nN287\nP" + Long('x', 253) + "\xC3\xA9zz\n$1\n^\n", 0, "287:1/" + Long('x', 253) + "=1", ""},
    {"amounts of up to six decimals, no more",
     kHeader + "TD\nN287\nPBank\n$10.499\n^\nTD\nN286\nPFund\n$1.1234567\n^\n", 0, "287:1/Bank=10.499",
     "10358@286"},
    {"a summary after three details is dropped",
     kHeader + "TD\nN287\n$1\n^\nTD\nN287\n$2\n^\nTD\nN287\n$3\n^\nTS\nN287\n$6\n^\n", 0, "287:1/=1|1/=2|1/=3", ""},
    {"a summary alone stays", kHeader + "TS\nN287\n$6\n^\n", 0, "287:1/=6", ""},
    // A decimal comma is read as the point (a comma in a value is one of
    // thousands), so the details keep theirs.
    {"the decimal comma", kHeader + "TD\nN287\n$100.00\n^\nTS\nN287\n$100,00\n^\n", 0, "287:1/=100.00", ""},
    {"a decimal comma alone", kHeader + "TS\nN287\n$-1234,56\n^\n", 0, "287:1/=-1234.56", ""},
    {"a Pellmark 6.0 gain has its amounts swapped",
     "V042\nAPellmark for Windows 6.0\nD01/15/1999\n^\nTD\nN321\nP10 XYZ\nD01/02/1998\nD03/04/1998\n$900.00\n$500.00\n^\n",
     0, "321:1/10 XYZ=01/02/1998,03/04/1998,500.00,900.00", ""},
    {"Pellmark 4.0M gives the summary's key to its details",
     "V042\nAPellmark 4.0M\n^\nTD\nN460\n$1\n^\nTD\nN460\n$2\n^\nTS\nN460\nC2\n$3\n^\n", 0, "460:2/=1|2/=2", ""},
    {"CR line ends", "V042\rAProgram\r^\rTD\rN287\r$7\r^\r", 0, "287:1/=7", ""},
    {"CR LF line ends", "V042\r\nAProgram\r\n^\r\nTD\r\nN287\r\n$7\r\n^\r\n", 0, "287:1/=7", ""},
    {"groups follow the reference numbers", kHeader + "TD\nN287\n$1\n^\nTD\nN286\n$2\n^\nTD\nN287\n$3\n^\n", 0,
     "287:1/=1; 286:1/=2; 287:1/=3", ""},
};

TEST(TxfReader, ReadsTheRecordsOfEachCase) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const Read read = ReadText(c.text);
    EXPECT_EQ(read.status, c.status);
    EXPECT_EQ(read.groups, c.groups);
    EXPECT_EQ(read.errors, c.errors);
  }
}

// The import writes each group as soon as it is whole: the visitor sees
// the groups in file order, a summary already folded into its details, the
// errors of records read before it already listed, and its failure ends
// the reading.
TEST(TxfReader, GroupsAreHandedOnWholeOneAtATimeAndAFailureEndsTheReading) {
  const std::string text = kHeader + "TD\nN287\n$1\n^\nTD\nN287\n$2\n^\nTS\nN287\n$3\n^\nTD\nPNone\n$4\n^\n" +
                           "TD\nN286\n$5\n^\nTD\nN521\n$6\n^\n";
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  struct Case {
    const char* what;
    std::size_t failAt;  // the visit that fails (from 1); 0: none
    zbsStatus status;
    std::string seen;
  } cases[] = {
      {"every group", 0, 0, "287:1,2 (1 errors); 286:5 (1 errors); 521:6 (1 errors)"},
      {"the second visit fails", 2, zbs::kNoMemory, "287:1,2 (1 errors); 286:5 (1 errors)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    zcvTxfImport import(nullptr, "");
    zbsStatus status = 0;
    zcvTxfReader reader(&status, std::span<const std::uint8_t>(bytes, text.size()));
    ASSERT_EQ(status, 0);
    std::string seen;
    std::size_t visits = 0;
    status = import.ForEachGroup(reader, [&](const zcvTxfImport::Group& group) {
      seen += (seen.empty() ? "" : "; ") + std::to_string(group.number) + ":";
      for (std::size_t r = 0; r < group.records.size(); ++r)
        seen += (r == 0 ? "" : ",") + group.records[r].values.front();
      seen += " (" + std::to_string(import.GetErrors().size()) + " errors)";
      return ++visits == c.failAt ? zbsStatus{zbs::kNoMemory} : zbsStatus{0};
    });
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(seen, c.seen);
    EXPECT_EQ(GetImportRecordPoolUsers(), 0) << "the record pool is given back";
  }
}

// A file that is no text is refused with the line of its first bad byte.
TEST(TxfReader, ABadByteNamesItsLine) {
  const struct {
    std::string text;
    std::size_t line;
  } cases[] = {
      {kHeader + "TD\nN287\nPBank\x01\n$5\n^\n", 7},
      {"V042\r\nAProgram\r\n^\r\nTD\r\n\x80\r\n", 5},
      {"V042\rAProgram\r^\rTD\rN287\r\x1B\r", 6},
      {"\xFF", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    zbsStatus status = 0;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(c.text.data());
    zcvTxfReader reader(&status, std::span<const std::uint8_t>(bytes, c.text.size()));
    EXPECT_EQ(status, zbs::kCorrupt);
    EXPECT_EQ(reader.GetBadLine(), c.line);
  }
}

// Stray lines are listed up to the bound and counted beyond it, however
// many a file holds.
TEST(TxfReader, StrayLinesAreListedUpToTheBoundAndTheRestCounted) {
  std::string text = kHeader + "TD\nN287\nPBank\n$5\n";
  for (std::size_t i = 0; i < kMaxListedImportErrors + 7; ++i) text += "stray\n";
  text += "^\nTD\nN286\nPFund\n$6\nstray\n^\n";
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  zbsStatus status = 0;
  zcvTxfReader reader(&status, std::span<const std::uint8_t>(bytes, text.size()));
  ASSERT_EQ(status, 0);
  zcvTxfImport import(nullptr, "");
  std::vector<zcvTxfImport::Group> groups;
  ASSERT_EQ(import.ReadGroups(reader, &groups), 0);
  EXPECT_EQ(import.GetErrors().size(), kMaxListedImportErrors);
  EXPECT_EQ(import.GetErrors().GetUnlisted(), 8u);
  EXPECT_EQ(groups.size(), 2u) << "both records read";
}

TEST(TxfReader, AMissingFileIsNotFound) {
  zcvTxfImport import(nullptr, "/nonexistent/folder/file.txf");
  EXPECT_EQ(import.Import(), zbs::kFileNotFound);
}

}  // namespace
