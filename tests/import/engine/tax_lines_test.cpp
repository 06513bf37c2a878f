// The tax-line schedule and note files of the finance programs, written
// inline, and the import items and their tree made from the bridge's
// transaction records (142 bytes, filled at their offsets by hand).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <array>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "import/engine/zimItemTree.h"
#include "import/engine/zimTaxLineTable.h"
#include "tests/support/tempdir.h"

namespace {

// The span points into the string's own storage, so the string must outlive it. A temporary made
// in the call's argument lasts until the full call expression ends, which is long enough for a
// read.
std::span<const std::uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// "code:parent:ordinal:H|L:mapped:accumulation:YPC-flags:description:note" per entry.
std::string Dump(const zimTaxLineTable& table) {
  std::string out;
  for (std::size_t i = 0; i < table.GetCount(); ++i) {
    // Each entry is fetched by the code found at its index, so the dump follows the table's order
    // and exercises both lookups at once.
    const zimTaxLine* line = table.FindLine(table.GetCodeAt(i));
    if (!out.empty()) out += "; ";
    out += std::to_string(line->code) + ":" + std::to_string(line->parentCode) + ":" +
           std::to_string(line->formOrdinal) + ":" + (line->isHeading ? "H" : "L") + ":" +
           std::to_string(line->mappedCode) + ":" + std::to_string(line->accumulation) + ":" +
           (line->flagY ? "Y" : "") + (line->flagP ? "P" : "") + (line->flagC ? "C" : "") + ":" + line->description +
           (line->note.empty() ? "" : ":" + line->note);
  }
  return out;
}

// One schedule text, one note text and the Dump text expected after both are read. The what text
// names the case in a failure's trace.
struct ScheduleCase {
  const char* what;
  const char* formSetType;  // null: the personal program's table
  std::string schedule;
  std::string notes;
  std::string entries;
};

const ScheduleCase kScheduleCases[] = {
    {"a line with its flags", nullptr, "256 S Form W-2\n210 LYA Salaries and wages\n", "",
     "256:256:0:H:0:0::Form W-2; 210:256:1:L:0:3:Y:Salaries and wages"},
    {"all the flags; only the flag word gives them", nullptr, "270 S Schedule A\n280 LNCPC Gifts\n281 L  PACt\n", "",
     "270:270:0:H:0:0::Schedule A; 280:270:1:L:0:1:PC:Gifts; 281:270:1:L:0:0::PACt"},
    {"a map before its line does nothing, after it the line goes by the new code", nullptr,
     ".map 500=210\n256 S Form W-2\n210 L Wages\n.map 501=210\n.map 70000=210\n.map 9\n", "",
     "256:256:0:H:0:0::Form W-2; 210:256:1:L:501:0::Wages"},
    {"<none>, code 0, no flag letter and other lines make no entry", nullptr,
     "12 L <NONE>\n0 L Zero\n13 X Other\n; comment\nabc\n14\n15 L\n", "", "15:0:0:L:0:0::"},
    {"lines before the first heading have none", nullptr, "100 L Early\n256 S W-2\n101 L Late\n", "",
     "100:0:0:L:0:0::Early; 256:256:0:H:0:0::W-2; 101:256:2:L:0:0::Late"},
    {"a line of 300 characters keeps 256 and skips the rest", nullptr,
     "256 S W-2\n101 L " + std::string(294, 'x') + "\n102 L Next\n", "",
     "256:256:0:H:0:0::W-2; 101:256:1:L:0:0::" + std::string(250, 'x') + "; 102:256:1:L:0:0::Next"},
    {"notes by code; lines without a period ignored", nullptr, "256 S W-2\n210 L Wages\n",
     ".210   The wages of every job  \r\n.999 Nobody\n210 not a note\n.\n",
     "256:256:0:H:0:0::W-2; 210:256:1:L:0:0::Wages:The wages of every job"},
    {"the business section of the form-set type, in any case", "1120S",
     "1 L Before\n.form 1120\n2 L Corporation\n.FORM 1120s \n3 S Income\n4 L Sales\n.form 1065\n5 L After\n"
     ".form 1120S\n6 L Again\n",
     "", "3:3:0:H:0:0::Income; 4:3:1:L:0:0::Sales; 6:3:1:L:0:0::Again"},
    {"the personal program ignores sections", nullptr, ".form 1065\n7 L Any\n", "", "7:0:0:L:0:0::Any"},
};

TEST(TaxLineTable, ReadsTheScheduleAndNoteFilesOfEachCase) {
  for (const ScheduleCase& c : kScheduleCases) {
    SCOPED_TRACE(c.what);
    // A null type selects the default constructor, the table that takes lines from any .form
    // section. A type such as 1120S keeps just the lines of its own sections.
    zimTaxLineTable table = c.formSetType != nullptr ? zimTaxLineTable(c.formSetType) : zimTaxLineTable();
    ASSERT_EQ(table.ReadSchedule(Bytes(c.schedule)), 0);
    // Notes are read after the schedule because they attach to entries by code. A note for a code
    // without an entry, such as .999, adds nothing.
    ASSERT_EQ(table.ReadNotes(Bytes(c.notes)), 0);
    EXPECT_EQ(Dump(table), c.entries);
  }
}

TEST(TaxLineTable, NamesFormsAndLinesAndFindsScheduleD) {
  zimTaxLineTable table;
  ASSERT_EQ(table.ReadSchedule(Bytes("256 S Form W-2\n460 LY Wages\n800 S Schedule D\n810 L Schedule D\n"
                                     ".map 461=460\n")),
            0);
  // The starting text shows which calls leave their argument alone: code 0 does, while the unknown
  // code 999 replaces it with the not-found text.
  std::string text = "kept";
  table.GetFormName(0, &text);
  EXPECT_EQ(text, "kept");
  table.GetFormName(999, &text);
  EXPECT_EQ(text, "Not found in TAX.SCD file");
  ASSERT_EQ(table.SetNotFoundText("Not found in BUSTAX.SCD file"), 0);
  table.GetFormName(998, &text);
  EXPECT_EQ(text, "Not found in BUSTAX.SCD file");
  // A line's code gives the name of the heading above it, so 460 answers Form W-2. GetLineName on
  // the same code gives the line's own description, Wages.
  table.GetFormName(460, &text);
  EXPECT_EQ(text, "Form W-2");
  table.GetLineName(460, &text);
  EXPECT_EQ(text, "Wages");
  table.GetLineName(999, &text);
  EXPECT_EQ(text, "Wages") << "an unknown line leaves the text";
  EXPECT_EQ(table.GetMappedCode(460), 461);
  EXPECT_EQ(table.GetMappedCode(999), 999);
  EXPECT_EQ(table.GetScheduleDCode(), 810);
  EXPECT_TRUE(table.IsFormAt(0));
  EXPECT_FALSE(table.IsFormAt(1));
  // The table has four entries, so index 9 is past its end and answers code 0.
  EXPECT_EQ(table.GetCodeAt(9), 0);
}

TEST(TaxLineTable, AMissingFileIsItsStatus) {
  testsupport::TempDir temp;
  const std::string schedule = (std::filesystem::path(temp.path()) / "tax.scd").string();
  std::ofstream(schedule) << "256 S W-2\n";
  zimTaxLineTable table;
  // The schedule is read first and its entry stays in the table when the note file then fails,
  // hence the count of 1 beside the error status.
  EXPECT_EQ(table.Read(schedule, schedule + ".missing"), zbs::kFileNotFound);
  EXPECT_EQ(table.GetCount(), 1u);
  zimTaxLineTable none;
  // The paths are swapped here, so the schedule is the file that is absent. A note file that
  // exists does not hide that status.
  EXPECT_EQ(none.Read(schedule + ".missing", schedule), zbs::kFileNotFound);
}

// A transaction record filled at its offsets.
struct Record {
  // All bytes start at zero, so a field that is not filled reads as 0 and a text shorter than its
  // field is ended by the zero after it.
  std::array<std::uint8_t, zimImportItem::kRecordSize> bytes{};
  template <typename T>
  Record& Put(std::size_t offset, T value) {
    // memcpy is used because offsets such as 53 and 57 are not aligned for a 32-bit value. The
    // type of T sets the width, so callers name it: a plain int or double literal could otherwise
    // write the wrong number of bytes.
    std::memcpy(bytes.data() + offset, &value, sizeof value);
    return *this;
  }
  Record& Text(std::size_t offset, const std::string& text) {
    // No terminator is copied, so a text may fill its field completely. The offset plus the text's
    // length must stay within the record.
    std::memcpy(bytes.data() + offset, text.data(), text.size());
    return *this;
  }
};

// Fills the name at 0, the line at 53, the category at 57, the copy at 65, the amount in cents as
// a double at 116, and the value 1 at 128. Tests chain further Put calls on the result to override
// a field, as the capital gain case does with 2 at 128.
Record Transaction(const std::string& name, std::uint32_t line, std::uint32_t category, double cents,
                   const std::string& copy = "1") {
  Record r;
  r.Text(0, name).Put<std::uint32_t>(53, line).Put<std::uint32_t>(57, category).Text(65, copy);
  r.Put<double>(116, cents).Put<std::uint32_t>(128, 1);
  return r;
}

zimImportItem Item(const Record& record, std::uint32_t product, const zimTaxLineTable* table,
                   const char* className = nullptr) {
  zimImportItem item;
  // EXPECT is used and not ASSERT because a fatal assertion can only return from a void function.
  // After a failure the item is still returned and the test goes on.
  EXPECT_EQ(zimImportItem::FromRecord(record.bytes, className, product, table, &item), 0);
  return item;
}

// Each node as "kind line/category name amount xcount", indented by depth.
std::string Tree(const zimItemTree& tree) {
  std::string out;
  tree.Walk([&](const zimTreeNode& node) {
    int depth = 0;
    // The depth is the number of ancestors reached through the parent links. Top groups have a
    // null parent and print without indent; each level below adds two blanks.
    for (const zimTreeNode* p = node.parent; p != nullptr; p = p->parent) ++depth;
    // The amount is a floating-point number of cents. The cast prints it as a whole number, so the
    // expected trees carry no decimals.
    out += std::string(static_cast<std::size_t>(depth) * 2, ' ') + std::to_string(node.item.kind) + " " +
           std::to_string(node.item.line) + "/" + std::to_string(node.item.category) + " " + node.item.name + " " +
           std::to_string(static_cast<long long>(node.item.amount)) + " x" + std::to_string(node.item.count) + "\n";
  });
  return out;
}

class ItemTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(table.ReadSchedule(Bytes("285 S Schedule B\n287 L Interest\n286 L Dividends\n288 L Ordinary dividends\n"
                                       "800 S Schedule D\n"
                                       "810 L Schedule D\n.map 288=286\n")),
              0);
  }
  zimTaxLineTable table;
};

TEST_F(ItemTreeTest, ItemsTakeTheirRecordsFields) {
  struct Case {
    const char* what;
    Record record;
    std::uint32_t product;
    std::uint16_t line;
    bool linked;
    std::string copy;
  };
  const Case cases[] = {
      {"personal codes are 16 times the line", Transaction("Bank", 287 << 4, 3, 100), 0, 287, true, "1"},
      {"line 0x1234 is read as 0x123, which the table does not know", Transaction("Bank", 0x1234, 3, 100), 0, 0,
       false, "1"},
      {"a mapped line", Transaction("Fund", 286 << 4, 3, 100), 0, 288, true, "1"},
      {"business 9920 means no line", Transaction("Acct", 9920, 3, 100), 1, 0, false, "1"},
      {"business lines are not shifted", Transaction("Acct", 287, 3, 100), 1, 287, true, "1"},
      {"copy 07 stays", Transaction("W", 0, 3, 1, "07"), 0, 0, false, "07"},
      {"copy 16 is 1", Transaction("W", 0, 3, 1, "16"), 0, 0, false, "1"},
      {"copy 0 is 1", Transaction("W", 0, 3, 1, "0"), 0, 0, false, "1"},
      {"copy 123 is 1", Transaction("W", 0, 3, 1, "123"), 0, 0, false, "1"},
      {"an empty copy is 1", Transaction("W", 0, 3, 1, ""), 0, 0, false, "1"},
      {"a copy with trailing blanks", Transaction("W", 0, 3, 1, "2  "), 0, 0, false, "2"},
      {"a capital gain goes to line 810", Transaction("XYZ", 0, 3, 1).Put<std::uint32_t>(128, 2), 0, 810, true, "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const zimImportItem item = Item(c.record, c.product, &table);
    EXPECT_EQ(item.line, c.line);
    EXPECT_EQ(item.linked, c.linked);
    EXPECT_EQ(item.copy, c.copy);
  }
}

TEST_F(ItemTreeTest, TextsStayWithinTheirFieldsAndTabsBecomeBlanks) {
  Record r = Transaction("", 0, 1, 1);
  // The name, copy and reference are filled to their full widths of 53, 16 and 31 bytes with no
  // zero between them. Reading on to a terminator would run into the next field and make the texts
  // longer than expected.
  std::memset(r.bytes.data(), 'n', 53);
  std::memset(r.bytes.data() + 65, '1', 16);
  std::memset(r.bytes.data() + 81, 'r', 31);
  r.bytes[5] = '\t';
  // The date is packed one byte each for year, month and day: 0x62 is 98, 0x0C is 12 and 0x1F is
  // 31.
  r.Put<std::uint32_t>(132, 0x620C1F);  // 31 December 98
  const zimImportItem item = Item(r, 0, nullptr);
  EXPECT_EQ(item.name.size(), 53u);
  EXPECT_EQ(item.name[5], ' ');
  EXPECT_EQ(item.reference, std::string(31, 'r'));
  // Sixteen digits of 1 are no valid copy number, so the copy falls back to 1.
  EXPECT_EQ(item.copy, "1");
  EXPECT_EQ(item.GetDateText(), "12/31/98");
}

TEST_F(ItemTreeTest, GroupsByLineAndCategoryWithTotalsAndKeepsEqualNamesInOrder) {
  zimItemTree tree(0);
  zbsStatus st = 0;
  zimImportItem first = Item(Transaction("bank b", 287 << 4, 3, 100), 0, &table);
  // The reference is changed after the item is made so that the two items with equal names, apart
  // from case, can be told apart.
  first.reference = "first";
  zimImportItem second = Item(Transaction("Bank B", 287 << 4, 3, 250), 0, &table);
  second.reference = "second";
  EXPECT_TRUE(tree.AddItem(&st, first));
  // The trailing blanks are part of the input; the expected tree shows the name without them.
  EXPECT_TRUE(tree.AddItem(&st, Item(Transaction("Credit Union  ", 287 << 4, 3, 50), 0, &table)));
  EXPECT_TRUE(tree.AddItem(&st, second));
  EXPECT_TRUE(tree.AddItem(&st, Item(Transaction("Anchor", 287 << 4, 3, 5), 0, &table)));
  EXPECT_TRUE(tree.AddItem(&st, Item(Transaction("Fund", 286 << 4, 3, 70), 0, &table)));
  EXPECT_TRUE(tree.AddItem(&st, Item(Transaction("Gift", 0, 2, 30), 0, &table)));
  // An item with a zero amount is refused and the status stays 0, so the false result is not an
  // error. The next item also has amount 0 but is accepted because its record holds 1 at offset
  // 124.
  EXPECT_FALSE(tree.AddItem(&st, Item(Transaction("Nothing", 287 << 4, 3, 0), 0, &table)));
  EXPECT_TRUE(tree.AddItem(&st, Item(Transaction("Kept", 287 << 4, 3, 0).Put<std::uint32_t>(124, 1), 0, &table)));
  ASSERT_EQ(st, 0);
  EXPECT_EQ(Tree(tree),
            "3 0/2 Gift 30 x1\n"
            "  0 0/2 Gift 30 x1\n"
            "3 287/3 bank b 405 x5\n"
            "  0 287/3 Anchor 5 x1\n"
            "  0 287/3 bank b 100 x1\n"
            "  0 287/3 Bank B 250 x1\n"
            "  0 287/3 Credit Union 50 x1\n"
            "  0 287/3 Kept 0 x1\n"
            "3 288/3 Fund 70 x1\n"
            "  0 288/3 Fund 70 x1\n");
  // This is the item added last, not the last one in the walk, which would be Fund.
  EXPECT_EQ(tree.GetLastLeaf()->item.name, "Kept");
  tree.Clear();
  EXPECT_EQ(Tree(tree), "");
  EXPECT_EQ(tree.GetLastLeaf(), nullptr);
}

TEST_F(ItemTreeTest, TheBusinessProgramGroupsByCategoryAloneAndClassesByCopy) {
  zimItemTree business(1);
  zbsStatus st = 0;
  EXPECT_TRUE(business.AddItem(&st, Item(Transaction("Sales", 287, 4, 100), 1, &table)));
  EXPECT_TRUE(business.AddItem(&st, Item(Transaction("Fees", 286, 4, 20), 1, &table)));
  EXPECT_EQ(Tree(business), "3 287/4 Sales 120 x2\n  0 288/4 Fees 20 x1\n  0 287/4 Sales 100 x1\n");

  zimItemTree personal(0);
  zimImportItem a = Item(Transaction("Rent", 287 << 4, 5, 10, "2"), 0, &table, "Cabin");
  // The record's conversion is given just the class name, so the class number is set by hand on
  // both items.
  a.classNumber = 7;
  zimImportItem b = Item(Transaction("Rent", 287 << 4, 5, 20, "1"), 0, &table, "Cabin");
  b.classNumber = 7;
  EXPECT_TRUE(personal.AddItem(&st, a));
  EXPECT_TRUE(personal.AddItem(&st, b));
  EXPECT_TRUE(personal.AddItem(&st, a));
  EXPECT_TRUE(personal.AddItem(&st, Item(Transaction("Plain", 287 << 4, 5, 1), 0, &table)));
  ASSERT_EQ(st, 0);
  // Items of class 7 with different copies get separate nodes of kind 2, copy 1 ahead of copy 2
  // although it was added later. Adding a twice gives 10 + 10 = 20 from 2 items. Plain has no
  // class and hangs directly on the group, whose total is 20 + 20 + 1 = 41.
  EXPECT_EQ(Tree(personal),
            "3 287/5 Rent 41 x4\n"
            "  2 287/5 Rent 20 x1\n"
            "    0 287/5 Rent 20 x1\n"
            "  2 287/5 Rent 20 x2\n"
            "    0 287/5 Rent 10 x1\n"
            "    0 287/5 Rent 10 x1\n"
            "  0 287/5 Plain 1 x1\n");
}

}  // namespace

namespace {

std::string ReadText(const std::string& path) {
  // A file that cannot be opened gives an empty text and no error. The minimum counts asserted
  // further down turn an absent library, schedule or sample into a failure.
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string Lower(std::string text) {
  // tolower is undefined for negative values other than EOF, so a char above 127 has to pass
  // through unsigned char first.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// GnuCash's US tax table (locale/us/tax/txf.scm, its Form 1040 rows) for
// the 1998 return: each TXF reference number the program links, the form
// and description the table gives it, and its line in 1998 by the table's
// line history; then the field of the default library that line is, and
// a word the schedule files' description of the code holds.
struct TxfLine {
  int code;
  const char* form;
  const char* description;
  const char* line1998;
  // Form and field are separated by exactly one blank; the library test splits the text there and
  // also compares it whole.
  const char* target;   // "FORM FIELD"
  // The schedule's description is lowered before the search but this text is not, so a capital
  // letter here could never match.
  const char* meaning;  // lower case, within the schedule files' description
};
// Codes and targets are not one to one: 273 and 484 both go to SCHA L1, and 275 and 522 both go to
// SCHA L5. The rows are in no numeric order, which suits the linear lookup below.
constexpr TxfLine kTxfLines[] = {
    {261, "F1040", "Alimony received", "11", "F1040 L11", "alimony received"},
    {264, "F1040", "Alimony paid", "31a", "F1040 L31A", "alimony paid"},
    // Line 30 adds box 2 of the payers' Forms 1099-INT, where it goes.
    {265, "F1040", "Early withdrawal penalty", "30", "F1099INT BOX2", "early withdrawal"},
    {521, "F1040", "Federal estimated tax, qrtrly", "58", "F1040 L58", "federal estimated tax"},
    {273, "Sched A", "Medicine and drugs", "1", "SCHA L1", "medicine"},
    {484, "Sched A", "Doctors, dentists, hospitals", "1", "SCHA L1", "doctors"},
    {275, "Sched A", "State income taxes", "5", "SCHA L5", "state income tax"},
    {522, "Sched A", "State estimated tax, qrtrly", "5", "SCHA L5", "state estimated tax"},
    {276, "Sched A", "Real estate taxes", "6", "SCHA L6", "real estate tax"},
    {283, "Sched A", "Home mortgage interest (1098)", "10", "SCHA L10", "mortgage interest"},
    {280, "Sched A", "Cash charity contributions", "15", "SCHA L15", "charity"},
    {287, "Sched B", "Interest income", "1", "SCHB XAMOUNT", "interest income"},
    {286, "Sched B", "Total dividend income", "5", "SCHB YAMOUNT", "dividend"},
    {293, "Sched C", "Gross receipts or sales", "1", "SCHC L1", "gross receipts"},
    {304, "Sched C", "Advertising", "8", "SCHC L8", "advertising"},
    {318, "Sched C", "Utilities", "25", "SCHC L25", "utilities"},
    {302, "Sched C", "Other business expenses", "27", "SCHC L27", "other business expenses"},
    {321, "Form 8949 Copy A", "Short Term gain/loss - security", "Sched D, line 1", "SCHD STSALES", "short-term"},
    {323, "Form 8949 Copy A", "Long Term gain/loss - security", "Sched D, line 8", "SCHD LTSALES", "long-term"},
    {460, "W-2", "Salary or wages, self", "1", "W2 BOX1", "wages"},
    {461, "W-2", "Federal tax withheld, self", "2", "W2 BOX2", "federal tax withheld"},
    {462, "W-2", "Soc. Sec. tax withheld, self", "4", "W2 BOX4", "social security tax"},
    {480, "W-2", "Medicare tax withheld, self", "6", "W2 BOX6", "medicare"},
    {466, "W-2", "Payer", "c", "W2 EMPLOYER", "employer"},
};
// The table's rows of the forms, the schedule files' headings.
struct TxfForm {
  int code;
  const char* form;
  const char* description;
};
constexpr TxfForm kTxfForms[] = {{256, "F1040", "Form 1040"},   {270, "Sched A", "Schedule A"},
                                 {285, "Sched B", "Schedule B"}, {291, "Sched C", "Schedule C"},
                                 {320, "Sched D", "Schedule D"}, {458, "W-2", "W-2"}};
// The program's own line of a finance book's sales, no TXF number: its
// records go to 321 or 323 by their holding period.
constexpr int kSalesLine = 810;

// Returns a pointer into the constant table, valid for the whole run, or null for a code without a
// row. Headings such as 256 are not found here but through IsTxfForm.
const TxfLine* FindTxfLine(int code) {
  for (const TxfLine& l : kTxfLines)
    if (l.code == code) return &l;
  return nullptr;
}
bool IsTxfForm(int code) {
  return std::any_of(std::begin(kTxfForms), std::end(kTxfForms), [&](const TxfForm& f) { return f.code == code; });
}

// A row of txf.scm: form, description, the line of 1998 ("" none) and the
// last year the code is used (0: still used).
struct TxfRow {
  std::string form, description, line1998;
  // Tells a row whose 1998 line is given as an empty text from a row with no entry for 1998 or
  // before; line1998 is empty in both cases.
  bool hasLine = false;
  int lastYear = 0;
};

// The Form 1040 rows of GnuCash's table by code.
std::map<int, TxfRow> ReadTxfScm(const std::string& path) {
  std::map<int, TxfRow> rows;
  std::istringstream text(ReadText(path));
  // A line holding just the opening of a tax entity's section switches the section. The other
  // entities are matched too, so that the rows after them are no longer counted as F1040.
  const std::regex entity(R"(^\s*\(cons '(F1040|F1065|F1120S|F1120|Other)\s*$)");
  // Captures the number after N, the form, the description and the rest of the line, which holds
  // the line history. The fields in between are matched but not kept.
  const std::regex row(R"re(^\s*\(cons 'N(\d+) #\(\S+ "([^"]*)" "([^"]*)" \d+ #[tf] "[^"]*"(.*)$)re");
  const std::regex year(R"re(\((\d{4}) "([^"]*)"\))re");
  // A year between the closing brackets at the end of a row is its last year of use: a row ending
  // in ")) 2003))" gives 2003. Rows without it keep 0.
  const std::regex last(R"(\)\) (\d{4})\)\)\s*$)");
  std::string current;
  for (std::string line; std::getline(text, line);) {
    std::smatch m;
    if (std::regex_match(line, m, entity)) {
      current = m[1];
      continue;
    }
    if (current != "F1040" || !std::regex_match(line, m, row)) continue;
    TxfRow& r = rows[std::stoi(m[1])];
    r.form = m[2];
    r.description = m[3];
    // The copy must be a named string that outlives the loop, because the regex iterators and
    // their matches point into it.
    const std::string history = m[4];
    // The history runs from the newest year back: 1998's line is the
    // first given for 1998 or before.
    for (auto it = std::sregex_iterator(history.begin(), history.end(), year); it != std::sregex_iterator(); ++it)
      if (std::stoi((*it)[1]) <= 1998) {
        r.line1998 = (*it)[2];
        r.hasLine = true;
        // Without the break an older entry would overwrite the right one: with entries for 2006,
        // 1996 and 1990, the loop skips 2006, takes 1996 and must not go on to 1990.
        break;
      }
    if (std::smatch l; std::regex_search(history, l, last)) r.lastYear = std::stoi(l[1]);
  }
  return rows;
}

// The TXF reference numbers of a text: "N318" words or lines.
std::set<int> TxfCodesOf(const std::string& text) {
  std::set<int> codes;
  // The character after the number is only looked at, not consumed, so in "N318 N321" the one
  // blank can end the first code and begin the second. An N inside a longer word does not count.
  const std::regex code(R"((?:^|[\s"])N(\d+)(?=[\s"]|$))");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), code); it != std::sregex_iterator(); ++it)
    codes.insert(std::stoi((*it)[1]));
  return codes;
}

}  // namespace

// The table above is GnuCash's: each code's form, description and 1998
// line as txf.scm gives them (checked where GnuCash is installed), and no
// code of it went out of use before 1998.
TEST(TxfTable, TheTestsTableIsGnuCashsUsTaxTable) {
  const std::string path = "/usr/share/guile/site/3.0/gnucash/locale/us/tax/txf.scm";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "GnuCash's US tax table is not installed";
  const std::map<int, TxfRow> rows = ReadTxfScm(path);
  // A change in the file's layout would make the row pattern match little or nothing; this stops
  // the test before each code is reported as absent.
  ASSERT_GT(rows.size(), 100u);
  for (const TxfLine& l : kTxfLines) {
    SCOPED_TRACE(l.code);
    const auto row = rows.find(l.code);
    ASSERT_NE(row, rows.end()) << "not in GnuCash's table";
    EXPECT_EQ(row->second.form, l.form);
    EXPECT_EQ(row->second.description, l.description);
    EXPECT_TRUE(row->second.hasLine);
    EXPECT_EQ(row->second.line1998, l.line1998);
    EXPECT_TRUE(row->second.lastYear == 0 || row->second.lastYear >= 1998) << row->second.lastYear;
  }
  for (const TxfForm& f : kTxfForms) {
    SCOPED_TRACE(f.code);
    const auto row = rows.find(f.code);
    ASSERT_NE(row, rows.end()) << "not in GnuCash's table";
    EXPECT_EQ(row->second.form, f.form);
    EXPECT_EQ(row->second.description, f.description);
  }
  // The code that took line 27 before: GnuCash's utilities, line 25.
  EXPECT_EQ(rows.at(318).line1998, "25");
  EXPECT_EQ(rows.at(302).line1998, "27");
}

// Every TXF reference number the program links goes to the line GnuCash's
// and TXF's table gives it: the default library's import items, the
// schedule, note and remapping files the finance programs link with, the
// TXF sample, the sample books and the list in the README. Each line the
// schedule files offer has its own code, so a link chosen there writes
// that line's code into the book and no other.
TEST(TxfTable, EveryReferenceNumberTheProgramLinksGoesToItsLine) {
  // The library's items: reference number -> "FORM FIELD" of each record.
  std::map<int, std::vector<std::string>> items;
  {
    std::istringstream text(ReadText(LIBRARY_SOURCES "/US1040.formlib"));
    std::string line, form;
    bool inItems = false;
    while (std::getline(text, line)) {
      std::istringstream words(line);
      std::string word;
      words >> word;
      // Each block line switches the state on or off, so words reading item in other kinds of
      // block are not taken for import items.
      if (word == "block") inItems = line.find("importitems") != std::string::npos;
      if (!inItems || word != "item") continue;
      int code = 0;
      words >> code;
      // Skips the copy and byte settings up to the word keys, whatever their number. The next word
      // is the form and those after it are its fields, until one starts with #.
      while (words >> word && word != "keys") {
      }
      words >> form;
      // Several records of one code add to the same list. For keys F1099INT BOX2 under code 265
      // the entry is "F1099INT BOX2", the form in which the table gives its targets.
      std::vector<std::string>& fields = items[code];
      for (std::string field; words >> field && field[0] != '#';) fields.push_back(form + " " + field);
    }
  }
  ASSERT_FALSE(items.empty());
  for (const auto& [code, fields] : items) {
    SCOPED_TRACE(code);
    const TxfLine* l = FindTxfLine(code);
    ASSERT_NE(l, nullptr) << "the library imports a code the table does not give";
    // The target has to be among the code's fields; a record may write other fields beside it.
    EXPECT_NE(std::find(fields.begin(), fields.end(), l->target), fields.end()) << "goes to " << fields.front();
    // The field is one the user enters in that form.
    const std::string form = std::string(l->target).substr(0, std::string(l->target).find(' '));
    // For "SCHB XAMOUNT" the form is SCHB, and the 1 added to its length steps over the blank to
    // XAMOUNT.
    const std::string field = std::string(l->target).substr(form.size() + 1);
    const std::string formText = ReadText(std::string(LIBRARY_SOURCES "/") + form + ".formlib");
    EXPECT_NE(formText.find("field " + field + " type"), std::string::npos) << l->target;
    // A calculation is recognised by its text, a line of exactly eight blanks, the field's name
    // and " = ". The indentation is therefore part of the check.
    EXPECT_EQ(formText.find("\n        " + field + " = "), std::string::npos) << l->target << " is calculated";
  }
  // The loop above proves that every imported code is in the table; this one proves the reverse,
  // so neither list can grow alone.
  for (const TxfLine& l : kTxfLines) EXPECT_EQ(items.count(l.code), 1u) << l.code << " is not imported";

  // The schedule files: each line a code of the table (or the program's
  // sales line) whose description means it, each form a form of the table,
  // and no code twice.
  for (const char* file : {"tax.scd", "bustax.scd"}) {
    SCOPED_TRACE(file);
    std::istringstream text(ReadText(std::string(IMPORT_DATA_DIR "/") + file));
    std::set<int> seen;
    std::size_t lines = 0;
    for (std::string line; std::getline(text, line);) {
      std::istringstream words(line);
      int code = 0;
      std::string flags;
      // Lines that do not begin with a number, such as .map, .form and comments, fail the
      // extraction and are passed over.
      if (!(words >> code >> flags) || flags.empty()) continue;
      // Headings and lines share one set, so a heading may not reuse a line's code either. For
      // bustax.scd this holds across all its sections.
      EXPECT_TRUE(seen.insert(code).second) << code << " twice";
      std::string description;
      std::getline(words >> std::ws, description);
      if (flags[0] == 'S') {
        EXPECT_TRUE(IsTxfForm(code)) << code << " " << description;
        continue;
      }
      ++lines;
      // The sales line counts as a line of the schedule but has no TXF row to compare its
      // description with.
      if (code == kSalesLine) continue;
      const TxfLine* l = FindTxfLine(code);
      ASSERT_NE(l, nullptr) << code << " " << description;
      EXPECT_NE(Lower(description).find(l->meaning), std::string::npos) << code << " " << description;
    }
    EXPECT_GT(lines, 3u);
  }
  // The note files name codes of the table; the remapping files map codes
  // of last year's table to this year's (0: none).
  for (const char* file : {"tax.thp", "bustax.thp"}) {
    std::istringstream text(ReadText(std::string(IMPORT_DATA_DIR "/") + file));
    for (std::string line; std::getline(text, line);)
      if (line.size() > 1 && line[0] == '.') {
        // atoi stops at the first character that is not a digit, so ".210 text" gives 210. A
        // period followed by something else gives 0, which is no code of the table and fails the
        // check.
        const int code = std::atoi(line.c_str() + 1);
        EXPECT_TRUE(code == kSalesLine || FindTxfLine(code) != nullptr) << file << ": " << line;
      }
  }
  for (const char* file : {"tax.rmp", "bustax.rmp"}) {
    std::istringstream text(ReadText(std::string(IMPORT_DATA_DIR "/") + file));
    for (std::string line; std::getline(text, line);) {
      int from = 0, to = 0;
      // The text from a semicolon on is cut off first, and lines without two numbers are skipped.
      // Only the second number, the code mapped to, is looked up; the first may belong to last
      // year's table alone.
      if (std::sscanf(line.substr(0, line.find(';')).c_str(), "%d %d", &from, &to) != 2) continue;
      EXPECT_TRUE(to == 0 || to == kSalesLine || FindTxfLine(to) != nullptr) << file << ": " << line;
    }
  }
  // The TXF sample and the sample books link only codes of the table.
  const std::set<int> txf = TxfCodesOf(ReadText(CALVARIN_TEST_DATA "/import/txf/household.txf"));
  EXPECT_GT(txf.size(), 10u);
  for (int code : txf) EXPECT_NE(FindTxfLine(code), nullptr) << "household.txf: N" << code;
  for (const char* book : {"household.book", "consulting.book"}) {
    const std::set<int> codes = TxfCodesOf(ReadText(std::string(IMPORT_DATA_DIR "/samples/") + book));
    EXPECT_FALSE(codes.empty()) << book;
    for (int code : codes) EXPECT_NE(FindTxfLine(code), nullptr) << book << ": N" << code;
  }
  // The README lists the codes the TXF import takes: the library's.
  {
    std::string readme = ReadText(LIBRARY_SOURCES "/../README.md");
    // Line ends become blanks so that the phrase and its list are found even where the README
    // wraps them.
    std::replace(readme.begin(), readme.end(), '\n', ' ');
    const std::string lead = "library links (";
    const std::size_t at = readme.find(lead);
    ASSERT_NE(at, std::string::npos);
    // Takes what lies between the brackets. The lead is 15 characters long, so with at = 100 and
    // the closing bracket at 140 the list starts at 115 and has 140 - 100 - 15 = 25 characters.
    std::string list = readme.substr(at + lead.size(), readme.find(')', at) - at - lead.size());
    std::set<int> listed;
    for (char& c : list)
      if (c < '0' || c > '9') c = ' ';
    // Commas and words have been blanked by now, so the stream yields the bare numbers and stops
    // at the end of the text.
    std::istringstream numbers(list);
    for (int code; numbers >> code;) listed.insert(code);
    std::set<int> imported;
    for (const auto& [code, fields] : items) imported.insert(code);
    // The sets are compared whole, so a code imported but not listed fails just as one listed but
    // not imported does.
    EXPECT_EQ(listed, imported);
  }
}
