// The question language of the form-library source: an interview written
// as topics, their screens and the items of each screen, naming the fields
// they ask as FORM.FIELD. The parser (source_questions.cpp) fills these
// descriptions; CompileInterviews (questions.cpp) resolves the forms and
// fields over all sources and writes the interview as the raw `itemset`
// it stands for, so that both forms give the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace formlibtool {

struct BuildResult;
struct FileDef;

// A word or quoted text of a show condition, as written.
struct QuestionToken {
  bool quoted = false;
  std::string text;
};

// One item of a question screen.
struct QuestionItemSource {
  enum class Kind { kField, kCheck, kChoice, kTable, kText, kHeading, kButton };
  enum class ChoiceStyle { kList, kDropDown, kRadio };
  int line = 0;
  Kind kind = Kind::kText;
  std::string form;   // FORM of FORM.FIELD or FORM.TABLE
  std::string field;  // FIELD, or the table's key for a table
  std::uint16_t row = 0;  // FORM.FIELD[ROW]: a row of a table field
  bool newCopy = false;   // FORM[new].FIELD: the field of a copy not made yet
  bool hasText = false;
  std::string text;  // label, caption, text or heading
  ChoiceStyle style = ChoiceStyle::kList;
  bool fieldChoices = false;  // `choices field`: the field's own list
  struct Choice {
    std::string shown;
    std::string value;
  };
  std::vector<Choice> choices;
  std::vector<std::string> columns;  // a table's column fields
  std::vector<std::string> checkColumns;  // those of them asked as check boxes (`check FIELD`)
  std::vector<QuestionToken> condition;  // `if EXPR`; empty: always shown
};

struct QuestionScreenSource {
  int line = 0;
  std::string heading;
  std::string help;
  bool hasHelp = false;
  std::uint8_t mode = 0;
  std::uint8_t page = 0;
  std::uint8_t display = 0;
  bool noNext = false;
  std::vector<QuestionToken> condition;  // `if EXPR`: the screen is asked only where it holds
  std::vector<QuestionItemSource> items;
};

// A step of a topic's or block's program.
struct QuestionStepSource {
  enum class Kind { kScreen, kCall, kNext };
  int line = 0;
  Kind kind = Kind::kScreen;
  QuestionScreenSource screen;
  std::string block;  // kCall
};

struct TopicSource {
  int line = 0;
  std::string name;
  std::string parent;  // empty: under the interview's root
  int parentLine = 0;
  struct TitlePiece {
    bool copy = false;        // the copy's own name at that copy level
    std::uint16_t level = 0;  // 0 the innermost
    std::string text;
  };
  std::vector<TitlePiece> title;
  bool hasHelp = false;
  std::string help;
  std::vector<std::string> keywords;
  std::string copies;  // one topic per copy of this form; empty: one topic
  int copiesLine = 0;
  std::uint8_t open = 0;
  bool openFirst = false;
  bool hidden = false;
  bool allFields = false;
  std::vector<QuestionStepSource> steps;
};

struct QuestionBlockSource {
  int line = 0;
  std::string name;
  std::vector<QuestionStepSource> steps;
};

struct InterviewSection {
  int line = 0;
  std::uint16_t setId = 3300;
  std::uint16_t ids[6] = {0, 0, 0, 0, 0, 0};
  std::uint16_t perBlock = 32;
  std::string root = "INTERVW";
  std::string rootTitle;
  std::uint16_t topicIndex = 0;  // block of the topic index; 0: none
  bool search = false;  // a field-search entry (block 3200) for every field asked
  std::vector<TopicSource> topics;
  std::vector<QuestionBlockSource> blocks;
};

// Turns the interview sections of every group into their item-set blocks
// (and topic indexes). Runs after all sources are parsed, so that the
// questions may name the fields of forms from any source; faults go to
// result->errors as `file:line: message`.
void CompileInterviews(std::vector<FileDef>& files, BuildResult* result);

}  // namespace formlibtool
