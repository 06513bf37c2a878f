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
    {"copy and line numbers select the key",
     kHeader + "TD\nN460\nC1\nL1\n$1\n^\nTD\nN460\nC2\nL1\n$2\n^\nTD\nN460\nC1\nL3\n$3\n^\n", 0,
     "460:1/=1|2/=2|3/=3", ""},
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

TEST(TxfReader, AMissingFileIsNotFound) {
  zcvTxfImport import(nullptr, "/nonexistent/folder/file.txf");
  EXPECT_EQ(import.Import(), zbs::kFileNotFound);
}

}  // namespace
