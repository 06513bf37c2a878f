// The parser of form-library sources, shared by the files that read each
// family of block contents (source.cpp and source_*.cpp). Internal to the
// tool: source.h is the interface.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/formlib/interview.h"
#include "tools/formlib/questions.h"
#include "tools/formlib/ruleterms.h"
#include "tools/formlib/source.h"

namespace formlibtool::parse {

struct Token {
  enum class Kind { kWord, kString, kChar };
  Kind kind = Kind::kWord;
  std::string text;
};

struct Line {
  int number = 0;
  std::vector<Token> tokens;
};

// Counted texts store at most a 16-bit length.
inline constexpr std::size_t kMaxText = 0xFFFF;

// How deeply tables, bodies and rule code may nest; deeper sources are
// refused instead of exhausting the stack.
inline constexpr int kMaxNesting = 64;

int HexDigit(char c);

struct ReviewItemSource;

class Parser {
 public:
  Parser(const SourceText& source, Diagnostic* error) : source_(source), error_(error) {}

  // Parses the whole source into `files`; false with the error filled at
  // the first fault.
  bool Run(std::vector<FileDef>* files);
  // Whether a word is an integer of the language (decimal, 0x hex).
  static bool IsNumberText(const std::string& s, std::int64_t* out);

 private:
  // ---- lexing, helpers, files, groups, definitions, blocks, items and tables ----
  bool Lex();
  bool LexLine(const std::string& s, Line* line);
  bool Fail(int line, std::string message);
  static bool AtEnd(const Line& line, std::size_t i);
  static std::string Word(const Line& line, std::size_t& i);
  static bool IsNumber(const Token& tok);
  static bool ParseInteger(const std::string& s, std::int64_t* out);
  bool Number(const Line& line, std::size_t& i, std::int64_t min, std::int64_t max,
              const std::string& what, std::int64_t* out);
  bool Text(const Line& line, std::size_t& i, const std::string& what, std::string* out);
  bool ExpectEndOfLine(const Line& line, std::size_t i);
  static bool IsEnd(const Line& line);
  bool NextBodyLine(int openLine, const std::string& what, const Line** line);
  bool ParseFileHeader(const Line& line, FileDef* file);
  bool ParseFileBody(int openLine, FileDef* file);
  bool ParseGroupBody(int openLine, GroupDef* group);
  bool ParseDefinition(const Line& header, std::size_t i, DefinitionDef* def);
  bool SetText(const Line& line, DefinitionDef* def, int text, const std::string& value);
  bool ParseBlock(const Line& line, std::size_t i, BlockDef* block);
  bool ParseHex(const Line& line, std::size_t& i, Item* item);
  bool CheckName(int line, const std::string& name, const std::string& what);
  bool CheckKey(int line, const std::string& key);
  bool ParseItemBody(int openLine, const std::string& what, std::vector<Item>* items);
  bool ParseItems(const Line& line, std::size_t& i, std::vector<Item>* items);
  bool ParseTable(const Line& line, std::size_t at, Item* table);
  bool ParseTableOptions(const Line& line, std::size_t& i, Item* table, bool allowKeyed);
  bool ParseFieldList(const Line& line, std::size_t i, Item* table);
  bool ParseFields(const Line& line, std::size_t i, Item* table);
  bool ParseTableDirectory(const Line& line, std::size_t i, Item* table);
  static Item Scalar(Item::Kind kind, std::int64_t value, int line);
  // A `mark` of the position and an `offset` (16-bit) of a mark from `base`.
  static Item Mark(const std::string& name, int line);
  static Item Offset16(const std::string& name, const std::string& base, int line);

  // ---- rule code and interview data (source_rules.cpp) ----
  static RuleTokens RuleTokensOf(const Line& line, std::size_t from);
  bool CollectRuleTokens(const Line& line, std::size_t from, RuleTokens* out);
  bool ParseRuleBlock(const std::string& kind, const Line& line, std::size_t i, std::vector<Item>* items);
  bool ParseRoutine(const Line& line, std::size_t i, Bytes* out);
  bool ParseNamedEntry(const Line& line, std::size_t i, Bytes* out);
  bool RuleNumber(const RuleTokens& tokens, std::size_t& k, std::int64_t min, std::int64_t max, int line,
                  const std::string& what, std::int64_t* out);
  bool RuleTerm(const RuleTokens& tokens, std::size_t& k, int line, int kind, Bytes* out);
  bool EncodedItems(const Line& line, std::size_t j, const std::string& what, Bytes* out);
  bool ParseItemDefinitionRecord(const Line& line, Bytes* out);
  bool ParseItemEntry(const Line& line, ItemEntrySource* entry);
  bool ParseItemSet(const Line& line, std::size_t i, GroupDef* group);
  bool ParseInterviewItem(const Line& line, std::size_t i, InterviewItemSource* item);

  // ---- the question language (source_questions.cpp) ----
  bool ParseInterview(const Line& line, std::size_t i, GroupDef* group);
  bool ParseTopic(const Line& line, std::size_t i, TopicSource* topic);
  bool ParseQuestionStep(const Line& line, std::vector<QuestionStepSource>* steps, bool* taken);
  bool ParseQuestionScreen(const Line& line, std::size_t i, QuestionScreenSource* screen);
  bool ParseQuestionItem(const Line& line, QuestionItemSource* item);
  bool ParseItemTail(const Line& line, std::size_t i, QuestionItemSource* item);
  bool ParseFieldName(const Line& line, std::size_t& i, QuestionItemSource* item);
  bool ParseSmallNumber(const Line& line, std::size_t& i, const std::string& what, std::uint8_t* out);

  // ---- keyed blocks: field order, help groups, labels, links and settings (source_keyed.cpp) ----
  bool ParseFieldOrder(int openLine, std::vector<Item>* items);
  bool ParseHelpGroup(const Line& line, std::size_t i, std::vector<Item>* items);
  bool ParseKeyedContents(const std::string& kind, const Line& line, std::size_t i, std::vector<Item>* items);

  // ---- calculation data blocks (source_calc.cpp) ----
  bool ParseCalcContents(const std::string& kind, const Line& line, std::size_t i, std::vector<Item>* items);

  // ---- diagnostic code index and formula blocks (source_code.cpp) ----
  bool ParseCodeContents(const std::string& kind, const Line& line, std::size_t i, std::vector<Item>* items);
  bool ParseCodeIndex(const Line& line, std::size_t i, std::vector<Item>* items);
  // The items of a code index block named `name`: its first and second name
  // tables (one table for both when `shared`), sorted; repeats are refused.
  struct CodeIndexEntry {
    std::string name;
    std::int64_t record = 0;
    int line = 0;
  };
  bool CodeIndexItems(int at, const std::string& name, bool shared, std::vector<CodeIndexEntry> tables[2],
                      std::vector<Item>* items);
  bool ParseFormula(const Line& line, std::size_t i, std::vector<Item>* items);
  bool ParseOperand(const Line& line, std::size_t& j, ByteOrder order, Bytes* out);

  // ---- conversion packages (source_conversion.cpp) ----
  bool ParseConversion(const Line& line, std::size_t i, GroupDef* group);

  // ---- review routines (source_reviews.cpp) ----
  bool ParseReviews(const Line& line, std::size_t i, GroupDef* group);
  bool ParseReviewItem(const Line& line, std::size_t i, ReviewItemSource* item);
  bool ParseCondition(const Line& line, const RuleTokens& tokens, std::size_t& k, int depth, RuleTokens* out);
  bool ParseConditionOperand(const Line& line, const RuleTokens& tokens, std::size_t& k, RuleTokens* out);
  bool FieldPath(const Line& line, const std::string& place, RuleTokens* out);

  // ---- layout and reference blocks (source_layout.cpp) ----
  bool ParseLayoutContents(const std::string& kind, const Line& line, std::size_t i, std::vector<Item>* items);

  // ---- the page language (source_page.cpp) ----
  bool ParsePage(const Line& line, std::size_t i, PageSource* page);
  bool ParseBand(const Line& line, std::size_t i, const PageSource& page, PageBand* band);
  bool ParsePageTable(const Line& line, std::size_t i, PageTable* table);
  bool ParsePageText(const Line& line, std::size_t i, PageText* text);

  // ---- the formula language (source_formulas.cpp) ----
  bool ParseCalc(const Line& line, std::size_t i, CalcSection* calc);
  bool ParseCalcType(const Line& line, std::size_t& i, const std::string& what, int* type);
  bool ParseStatements(int openLine, const std::string& what, bool inFunction, std::vector<CalcStatement>* body,
                       const Line** closing);
  bool ParseStatement(const Line& line, bool inFunction, std::vector<CalcStatement>* body);
  // `function` or `routine` NAME [returns TYPE] and the `param` lines after it.
  bool ParseFunctionHead(const Line& line, std::size_t j, const std::string& word, CalcFunction* out);
  bool ParseExpression(const Line& line, std::size_t from, CalcExpr* out);

  const SourceText& source_;
  Diagnostic* error_;
  std::vector<Line> lines_;
  std::size_t pos_ = 0;
  int nesting_ = 0;  // open tables and bodies
  bool inRoutine_ = false;  // a conversion routine: `for`, `merge` and `select` as well
  // While a `reviews` section is read: where the fields and topics it names go.
  std::vector<GroupDef::NamedField>* reviewFields_ = nullptr;
  std::vector<std::pair<int, std::string>>* topics_ = nullptr;
};

}  // namespace formlibtool::parse
