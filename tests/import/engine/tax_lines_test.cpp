// The tax-line schedule and note files of the finance programs, written
// inline, and the import items and their tree made from the bridge's
// transaction records (142 bytes, filled at their offsets by hand).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "import/engine/zimItemTree.h"
#include "import/engine/zimTaxLineTable.h"
#include "tests/support/tempdir.h"

namespace {

std::span<const std::uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// "code:parent:ordinal:H|L:mapped:accumulation:YPC-flags:description:note" per entry.
std::string Dump(const zimTaxLineTable& table) {
  std::string out;
  for (std::size_t i = 0; i < table.GetCount(); ++i) {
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
    zimTaxLineTable table = c.formSetType != nullptr ? zimTaxLineTable(c.formSetType) : zimTaxLineTable();
    ASSERT_EQ(table.ReadSchedule(Bytes(c.schedule)), 0);
    ASSERT_EQ(table.ReadNotes(Bytes(c.notes)), 0);
    EXPECT_EQ(Dump(table), c.entries);
  }
}

TEST(TaxLineTable, NamesFormsAndLinesAndFindsScheduleD) {
  zimTaxLineTable table;
  ASSERT_EQ(table.ReadSchedule(Bytes("256 S Form W-2\n460 LY Wages\n800 S Schedule D\n810 L Schedule D\n"
                                     ".map 461=460\n")),
            0);
  std::string text = "kept";
  table.GetFormName(0, &text);
  EXPECT_EQ(text, "kept");
  table.GetFormName(999, &text);
  EXPECT_EQ(text, "Not found in TAX.SCD file");
  ASSERT_EQ(table.SetNotFoundText("Not found in BUSTAX.SCD file"), 0);
  table.GetFormName(998, &text);
  EXPECT_EQ(text, "Not found in BUSTAX.SCD file");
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
  EXPECT_EQ(table.GetCodeAt(9), 0);
}

TEST(TaxLineTable, AMissingFileIsItsStatus) {
  testsupport::TempDir temp;
  const std::string schedule = (std::filesystem::path(temp.path()) / "tax.scd").string();
  std::ofstream(schedule) << "256 S W-2\n";
  zimTaxLineTable table;
  EXPECT_EQ(table.Read(schedule, schedule + ".missing"), zbs::kFileNotFound);
  EXPECT_EQ(table.GetCount(), 1u);
  zimTaxLineTable none;
  EXPECT_EQ(none.Read(schedule + ".missing", schedule), zbs::kFileNotFound);
}

// A transaction record filled at its offsets.
struct Record {
  std::array<std::uint8_t, zimImportItem::kRecordSize> bytes{};
  template <typename T>
  Record& Put(std::size_t offset, T value) {
    std::memcpy(bytes.data() + offset, &value, sizeof value);
    return *this;
  }
  Record& Text(std::size_t offset, const std::string& text) {
    std::memcpy(bytes.data() + offset, text.data(), text.size());
    return *this;
  }
};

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
  EXPECT_EQ(zimImportItem::FromRecord(record.bytes, className, product, table, &item), 0);
  return item;
}

// Each node as "kind line/category name amount xcount", indented by depth.
std::string Tree(const zimItemTree& tree) {
  std::string out;
  tree.Walk([&](const zimTreeNode& node) {
    int depth = 0;
    for (const zimTreeNode* p = node.parent; p != nullptr; p = p->parent) ++depth;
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
  std::memset(r.bytes.data(), 'n', 53);
  std::memset(r.bytes.data() + 65, '1', 16);
  std::memset(r.bytes.data() + 81, 'r', 31);
  r.bytes[5] = '\t';
  r.Put<std::uint32_t>(132, 0x620C1F);  // 31 December 98
  const zimImportItem item = Item(r, 0, nullptr);
  EXPECT_EQ(item.name.size(), 53u);
  EXPECT_EQ(item.name[5], ' ');
  EXPECT_EQ(item.reference, std::string(31, 'r'));
  EXPECT_EQ(item.copy, "1");
  EXPECT_EQ(item.GetDateText(), "12/31/98");
}

TEST_F(ItemTreeTest, GroupsByLineAndCategoryWithTotalsAndKeepsEqualNamesInOrder) {
  zimItemTree tree(0);
  zbsStatus st = 0;
  zimImportItem first = Item(Transaction("bank b", 287 << 4, 3, 100), 0, &table);
  first.reference = "first";
  zimImportItem second = Item(Transaction("Bank B", 287 << 4, 3, 250), 0, &table);
  second.reference = "second";
  EXPECT_TRUE(tree.AddItem(&st, first));
  EXPECT_TRUE(tree.AddItem(&st, Item(Transaction("Credit Union  ", 287 << 4, 3, 50), 0, &table)));
  EXPECT_TRUE(tree.AddItem(&st, second));
  EXPECT_TRUE(tree.AddItem(&st, Item(Transaction("Anchor", 287 << 4, 3, 5), 0, &table)));
  EXPECT_TRUE(tree.AddItem(&st, Item(Transaction("Fund", 286 << 4, 3, 70), 0, &table)));
  EXPECT_TRUE(tree.AddItem(&st, Item(Transaction("Gift", 0, 2, 30), 0, &table)));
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
  a.classNumber = 7;
  zimImportItem b = Item(Transaction("Rent", 287 << 4, 5, 20, "1"), 0, &table, "Cabin");
  b.classNumber = 7;
  EXPECT_TRUE(personal.AddItem(&st, a));
  EXPECT_TRUE(personal.AddItem(&st, b));
  EXPECT_TRUE(personal.AddItem(&st, a));
  EXPECT_TRUE(personal.AddItem(&st, Item(Transaction("Plain", 287 << 4, 5, 1), 0, &table)));
  ASSERT_EQ(st, 0);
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
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

// Every TXF reference number the default library imports goes to the form
// line that number stands for, the schedule files the finance programs link
// with name it so, and every line they offer is imported. The table is
// the TXF reference list's meaning of each number.
TEST(TaxLineTable, EveryReferenceNumberTheLibraryImportsGoesToItsLine) {
  struct Line {
    int code;
    const char* form;
    const char* field;  // the amount's field
    const char* meaning;  // in the schedule file's description
  } const kLines[] = {
      {261, "F1040", "L11", "alimony received"},   {264, "F1040", "L31A", "alimony paid"},
      {265, "F1099INT", "BOX2", "early withdrawal"}, {521, "F1040", "L58", "federal estimated tax"},
      {522, "SCHA", "L5", "state estimated tax"},   {273, "SCHA", "L1", "medicine"},
      {484, "SCHA", "L1", "doctors"},               {275, "SCHA", "L5", "state income tax"},
      {276, "SCHA", "L6", "real estate tax"},       {280, "SCHA", "L15", "charity"},
      {283, "SCHA", "L10", "mortgage interest"},    {286, "SCHB", "YAMOUNT", "dividend"},
      {287, "SCHB", "XAMOUNT", "interest income"},  {293, "SCHC", "L1", "gross receipts"},
      {304, "SCHC", "L8", "advertising"},           {318, "SCHC", "L27", "other business expenses"},
      {321, "SCHD", "STSALES", "short-term"},       {323, "SCHD", "LTSALES", "long-term"},
      {460, "W2", "BOX1", "wages"},                 {461, "W2", "BOX2", "federal tax withheld"},
      {462, "W2", "BOX4", "social security tax"},   {466, "W2", "EMPLOYER", "employer"},
      {480, "W2", "BOX6", "medicare"},
  };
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
      if (word == "block") inItems = line.find("importitems") != std::string::npos;
      if (!inItems || word != "item") continue;
      int code = 0;
      words >> code;
      while (words >> word && word != "keys") {
      }
      words >> form;
      std::vector<std::string>& fields = items[code];
      for (std::string field; words >> field && field[0] != '#';) fields.push_back(form + " " + field);
    }
  }
  std::map<int, std::string> personal, business;
  for (auto [file, table] : {std::pair{"tax.scd", &personal}, std::pair{"bustax.scd", &business}}) {
    std::istringstream text(ReadText(std::string(IMPORT_DATA_DIR "/") + file));
    std::string line;
    while (std::getline(text, line)) {
      std::istringstream words(line);
      int code = 0;
      std::string flags;
      if (!(words >> code >> flags) || flags.empty() || flags[0] != 'L') continue;
      std::string description;
      std::getline(words >> std::ws, description);
      (*table)[code] = Lower(description);
    }
  }
  ASSERT_FALSE(items.empty());
  ASSERT_FALSE(personal.empty());
  std::set<int> known;
  for (const Line& l : kLines) {
    SCOPED_TRACE(l.code);
    known.insert(l.code);
    const std::string target = std::string(l.form) + " " + l.field;
    ASSERT_EQ(items.count(l.code), 1u) << "the library does not import it";
    const std::vector<std::string>& fields = items[l.code];
    EXPECT_NE(std::find(fields.begin(), fields.end(), target), fields.end()) << "goes to " << fields.front();
    // The field is one the user enters in that form.
    const std::string formText = ReadText(std::string(LIBRARY_SOURCES "/") + l.form + ".formlib");
    EXPECT_NE(formText.find(std::string("field ") + l.field + " type"), std::string::npos) << target;
    EXPECT_EQ(formText.find(std::string("\n        ") + l.field + " = "), std::string::npos) << target << " is calculated";
    ASSERT_EQ(personal.count(l.code), 1u) << "tax.scd does not offer it";
    EXPECT_NE(personal[l.code].find(l.meaning), std::string::npos) << personal[l.code];
    if (business.count(l.code) != 0) {
      EXPECT_EQ(business[l.code], personal[l.code]);
    }
  }
  for (const auto& [code, fields] : items) EXPECT_EQ(known.count(code), 1u) << code << " is not in the reference table";
  // Each line the programs offer is imported (a book's sales, line 810,
  // come as 321 or 323).
  for (const auto* table : {&personal, &business})
    for (const auto& [code, description] : *table)
      if (code != 810) {
        EXPECT_EQ(items.count(code), 1u) << code << " " << description;
      }
}
