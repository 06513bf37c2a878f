// The question language of the source: `interview` sections with their
// topics, blocks, screens and items (questions.h; docs/formlib.md,
// "Questions"). Names of forms and fields are only split here; they are
// resolved over all sources by CompileInterviews.
#include <utility>

#include "tools/formlib/parser.h"

namespace formlibtool::parse {

namespace {

// Reads an `interview` section from the parser's token lines into plain source structs.
// ParseInterview takes the options of the opening line, then pulls body lines with NextBodyLine
// until `end` and hands them down: to ParseTopic, to ParseQuestionStep for screens, calls and
// `next`, and from a screen to ParseQuestionItem. A construct with a body consumes its own `end`,
// so the caller goes on with the line after it. The token index `i` moves forward as helpers
// consume words, and a false return goes straight up and stops the parse. The group receives the
// section once all of it has been read.
bool IsWord(const Token& token, const char* word) { return token.kind == Token::Kind::kWord && token.text == word; }

}  // namespace

// Number checks the range 0 to 255 before the cast, so narrowing to eight bits loses nothing. On
// failure `*out` keeps its old value, which leaves a screen's or topic's default in place.
bool Parser::ParseSmallNumber(const Line& line, std::size_t& i, const std::string& what, std::uint8_t* out) {
  std::int64_t v;
  if (!Number(line, i, 0, 0xFF, what, &v)) return false;
  *out = static_cast<std::uint8_t>(v);
  return true;
}

// `FORM.FIELD` or `FORM.FIELD[ROW]` at token i.
bool Parser::ParseFieldName(const Line& line, std::size_t& i, QuestionItemSource* item) {
  // A quoted text is refused here even if it contains a dot; a field name has to be a bare word.
  if (AtEnd(line, i) || line.tokens[i].kind != Token::Kind::kWord)
    return Fail(line.number, "expected FORM.FIELD");
  std::string name = line.tokens[i++].text;
  // The first dot splits the name: `AB.CD[2]` gives form `AB` and field `CD[2]`. `.CD` and `AB.`
  // are refused below because one side would be empty. A second dot stays in the field part and is
  // left to CheckKey.
  const std::size_t dot = name.find('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 == name.size())
    return Fail(line.number, "expected FORM.FIELD, found `" + name + "`");
  item->form = name.substr(0, dot);
  item->field = name.substr(dot + 1);
  // `AB[new].CD` asks for a new copy: the suffix is cut off and the form becomes `AB`. The size
  // test demands at least one character before `[new]`, so a form part of just `[new]` is not
  // stripped and goes to CheckKey as it stands.
  if (item->form.size() > 5 && item->form.ends_with("[new]")) {
    item->newCopy = true;
    item->form.resize(item->form.size() - 5);
  }
  if (const std::size_t open = item->field.find('['); open != std::string::npos) {
    std::int64_t row;
    // For `CD[12]`, `open` is 2 and the size 6, so substr(3, 2) yields `12`. The closing bracket
    // is tested first because for `CD[` the computed length would wrap around. Row 0 is refused,
    // which leaves 0 free to mean that no row was given; the `table` item relies on that.
    if (item->field.back() != ']' || !ParseInteger(item->field.substr(open + 1, item->field.size() - open - 2), &row) ||
        row < 1 || row > 0xFFFF)
      return Fail(line.number, "a row is written FORM.FIELD[N] with N from 1 to 65535, found `" + name + "`");
    item->row = static_cast<std::uint16_t>(row);
    // Cut off after the row has been read, since the row is taken from the same string. CheckKey
    // below then sees the bare field name.
    item->field.resize(open);
  }
  return CheckKey(line.number, item->form) && CheckKey(line.number, item->field);
}

// The rest of an item line: an optional text, then `if EXPR` to the end.
bool Parser::ParseItemTail(const Line& line, std::size_t i, QuestionItemSource* item) {
  // hasText is kept apart from the text so that an empty quoted text still counts as given.
  if (!AtEnd(line, i) && line.tokens[i].kind == Token::Kind::kString) {
    item->hasText = true;
    item->text = line.tokens[i++].text;
  }
  if (AtEnd(line, i)) return true;
  if (!IsWord(line.tokens[i], "if"))
    return Fail(line.number, "expected a text or `if CONDITION`, found `" + line.tokens[i].text + "`");
  ++i;
  if (AtEnd(line, i)) return Fail(line.number, "`if` needs a condition");
  // The condition takes all remaining tokens, so nothing can follow it on the line. The tokens are
  // stored unparsed, with a flag that keeps a quoted text apart from a bare word of the same
  // spelling.
  for (; i < line.tokens.size(); ++i)
    item->condition.push_back({line.tokens[i].kind == Token::Kind::kString, line.tokens[i].text});
  return true;
}

// Parses one entry of a screen body. `help` and `end` never get here, because ParseQuestionScreen
// handles them first. A `choice` without `fromfield` reads further lines up to its own `end`; the
// other kinds are complete on this line.
bool Parser::ParseQuestionItem(const Line& line, QuestionItemSource* item) {
  using Kind = QuestionItemSource::Kind;
  std::size_t i = 0;
  const std::string word = Word(line, i);
  item->line = line.number;
  if (word == "field" || word == "check") {
    item->kind = word == "field" ? Kind::kField : Kind::kCheck;
    if (!ParseFieldName(line, i, item) || !ParseItemTail(line, i, item)) return false;
    // ParseItemTail treats the text as optional, which suits `field`. A `check` needs one, so its
    // presence is tested afterwards.
    if (item->kind == Kind::kCheck && !item->hasText) return Fail(line.number, "a `check` needs its caption");
    return true;
  }
  if (word == "text" || word == "heading" || word == "button") {
    item->kind = word == "text" ? Kind::kText : word == "heading" ? Kind::kHeading : Kind::kButton;
    // The token is only looked at, not consumed: ParseItemTail stores it, and on its own would
    // accept a line without a text.
    if (AtEnd(line, i) || line.tokens[i].kind != Token::Kind::kString)
      return Fail(line.number, "`" + word + "` needs a quoted text");
    return ParseItemTail(line, i, item);
  }
  if (word == "table") {
    item->kind = Kind::kTable;
    if (!ParseFieldName(line, i, item)) return false;
    // ParseFieldName accepts a row for all its callers, so the table has to turn it down here.
    if (item->row != 0) return Fail(line.number, "a table is written FORM.TABLE, without a row");
    if (AtEnd(line, i) || !IsWord(line.tokens[i], "columns")) return Fail(line.number, "expected `columns FIELD...`");
    ++i;
    // Columns run until a quoted text, the word `if` or the end of the line. `columns AA check BB
    // "T"` gives the columns AA and BB, with BB also in checkColumns, and leaves the text to
    // ParseItemTail.
    while (!AtEnd(line, i) && line.tokens[i].kind == Token::Kind::kWord && !IsWord(line.tokens[i], "if")) {
      // `check FIELD`: a column of yes-or-no boxes, asked as check boxes.
      const bool check = IsWord(line.tokens[i], "check");
      // The comma expression steps past `check` before it looks for the column name, so `i` points
      // at the name when the test passes.
      if (check && (++i, AtEnd(line, i) || line.tokens[i].kind != Token::Kind::kWord))
        return Fail(line.number, "`check` in a table's columns needs the column's field");
      // A check column goes into both lists: `columns` keeps the full order, and checkColumns is a
      // subset of it.
      item->columns.push_back(line.tokens[i++].text);
      if (!CheckKey(line.number, item->columns.back())) return false;
      if (check) item->checkColumns.push_back(item->columns.back());
    }
    if (item->columns.empty()) return Fail(line.number, "a table needs at least one column");
    return ParseItemTail(line, i, item);
  }
  if (word == "choice") {
    item->kind = Kind::kChoice;
    if (!ParseFieldName(line, i, item)) return false;
    // The style is optional. A word that is not a style stays unconsumed, so `fromfield` or `if`
    // can be read by the steps below, and the item's default style remains.
    if (!AtEnd(line, i) && line.tokens[i].kind == Token::Kind::kWord) {
      const std::string& style = line.tokens[i].text;
      if (style == "list" || style == "dropdown" || style == "radio") {
        item->style = style == "list"       ? QuestionItemSource::ChoiceStyle::kList
                      : style == "dropdown" ? QuestionItemSource::ChoiceStyle::kDropDown
                                            : QuestionItemSource::ChoiceStyle::kRadio;
        ++i;
      }
    }
    if (!AtEnd(line, i) && IsWord(line.tokens[i], "fromfield")) {
      item->fieldChoices = true;
      ++i;
    }
    if (!ParseItemTail(line, i, item)) return false;
    // With `fromfield` there are no `option` lines and no `end` for the choice; the next `end`
    // belongs to the screen.
    if (item->fieldChoices) return true;
    for (;;) {
      const Line* body;
      if (!NextBodyLine(line.number, "choice", &body)) return false;
      if (IsEnd(*body)) break;
      std::size_t j = 0;
      if (Word(*body, j) != "option") return Fail(body->number, "a `choice` lists `option \"TEXT\" VALUE` lines");
      QuestionItemSource::Choice choice;
      if (!Text(*body, j, "`option`", &choice.shown)) return false;
      // A single text serves as both caption and value: `option "Yes"` stores Yes twice, while
      // `option "Yes" "Y"` shows Yes and stores Y.
      choice.value = choice.shown;
      if (!AtEnd(*body, j) && !Text(*body, j, "`option` (its value)", &choice.value)) return false;
      if (!ExpectEndOfLine(*body, j)) return false;
      item->choices.push_back(std::move(choice));
    }
    if (item->choices.empty()) return Fail(line.number, "a `choice` needs `option` lines or `fromfield`");
    return true;
  }
  return Fail(line.number, "expected `field`, `check`, `choice`, `table`, `text`, `heading`, `button`, `help` or `end` "
                           "in a screen, found `" + word + "`");
}

// `screen "HEADING" [mode N] [page N] [display N] [nonext] [if EXPR]` and
// its body.
bool Parser::ParseQuestionScreen(const Line& line, std::size_t i, QuestionScreenSource* screen) {
  screen->line = line.number;
  if (!Text(line, i, "`screen`", &screen->heading)) return false;
  // Options may come in any order, and a repeated one overwrites the earlier value.
  while (!AtEnd(line, i)) {
    const std::size_t at = i;
    const std::string option = Word(line, i);
    if (option == "if") {
      if (AtEnd(line, i)) return Fail(line.number, "`if` needs a condition");
      // This runs `i` to the end of the line and so ends the option loop as well. In `screen "A"
      // if X page 2` the words `page 2` are part of the condition, so `if` has to be the last
      // option.
      for (; i < line.tokens.size(); ++i)
        screen->condition.push_back({line.tokens[i].kind == Token::Kind::kString, line.tokens[i].text});
    } else if (option == "mode") {
      if (!ParseSmallNumber(line, i, "`mode`", &screen->mode)) return false;
    } else if (option == "page") {
      if (!ParseSmallNumber(line, i, "`page`", &screen->page)) return false;
      // ParseSmallNumber allows up to 255, so the narrower range of `page` is checked after it.
      if (screen->page > 3) return Fail(line.number, "`page` is 0 to 3");
    } else if (option == "display") {
      if (!ParseSmallNumber(line, i, "`display`", &screen->display)) return false;
    } else if (option == "nonext") {
      screen->noNext = true;
    } else {
      return Fail(line.number, "`screen` takes `mode`, `page`, `display`, `nonext` and `if`, found `" +
                                   line.tokens[at].text + "`");
    }
  }
  for (;;) {
    const Line* body;
    if (!NextBodyLine(line.number, "screen", &body)) return false;
    if (IsEnd(*body)) return true;
    // Reads the first token directly, which relies on NextBodyLine delivering lines with at least
    // one token.
    if (IsWord(body->tokens[0], "help")) {
      std::size_t j = 1;
      // The flag, not the text, records that help was seen, so an empty help text also rules out a
      // second `help`.
      if (screen->hasHelp) return Fail(body->number, "a screen has one `help`");
      screen->hasHelp = true;
      if (!Text(*body, j, "`help`", &screen->help) || !ExpectEndOfLine(*body, j)) return false;
      continue;
    }
    // The item is added first and filled in place. The pointer to it stays valid because
    // ParseQuestionItem does not touch screen->items.
    screen->items.emplace_back();
    if (!ParseQuestionItem(*body, &screen->items.back())) return false;
  }
}

// A step of a topic or block: `screen`, `call BLOCK` or `next`; false
// without an error when the line is none of these.
bool Parser::ParseQuestionStep(const Line& line, std::vector<QuestionStepSource>* steps, bool* taken) {
  *taken = true;
  std::size_t i = 0;
  // A line that opens with a quoted text gets an empty word, matches no step and ends as not
  // taken, which leaves the error message to the caller.
  const std::string word = line.tokens[0].kind == Token::Kind::kWord ? Word(line, i) : std::string();
  QuestionStepSource step;
  step.line = line.number;
  if (word == "screen") {
    step.kind = QuestionStepSource::Kind::kScreen;
    if (!ParseQuestionScreen(line, i, &step.screen)) return false;
  } else if (word == "call") {
    step.kind = QuestionStepSource::Kind::kCall;
    if (!Text(line, i, "`call`", &step.block) || !ExpectEndOfLine(line, i)) return false;
  } else if (word == "next") {
    step.kind = QuestionStepSource::Kind::kNext;
    if (!ExpectEndOfLine(line, i)) return false;
  } else {
    *taken = false;
    // Not an error: the index is local, so the caller can read the line again from its first token
    // and try its own keywords.
    return true;
  }
  // Reached only by a complete step; for a screen that includes its body and `end`. Steps keep the
  // order of the source.
  steps->push_back(std::move(step));
  return true;
}

// `topic NAME [under PARENT] [copies FORM] [open N] [openfirst] [hidden]
// [allfields]` and its body.
bool Parser::ParseTopic(const Line& line, std::size_t i, TopicSource* topic) {
  topic->line = line.number;
  if (!Text(line, i, "`topic`", &topic->name)) return false;
  if (topic->name.empty() || topic->name.find('\0') != std::string::npos)
    return Fail(line.number, "a topic needs a name without zero bytes");
  while (!AtEnd(line, i)) {
    const std::size_t at = i;
    const std::string option = Word(line, i);
    if (option == "under") {
      // The parent is not looked up here, so it may stand after this topic. Its line is kept
      // beside the name.
      topic->parentLine = line.number;
      if (!Text(line, i, "`under`", &topic->parent)) return false;
    } else if (option == "copies") {
      topic->copiesLine = line.number;
      if (!Text(line, i, "`copies`", &topic->copies) || !CheckKey(line.number, topic->copies)) return false;
    } else if (option == "open") {
      if (!ParseSmallNumber(line, i, "`open`", &topic->open)) return false;
    } else if (option == "openfirst") {
      topic->openFirst = true;
    } else if (option == "hidden") {
      topic->hidden = true;
    } else if (option == "allfields") {
      topic->allFields = true;
    } else {
      return Fail(line.number, "`topic` takes `under`, `copies`, `open`, `openfirst`, `hidden` and `allfields`, found `" +
                                   line.tokens[at].text + "`");
    }
  }
  for (;;) {
    const Line* body;
    if (!NextBodyLine(line.number, "topic", &body)) return false;
    if (IsEnd(*body)) break;
    bool taken = false;
    // Steps are tried before the topic's own keywords, and `taken` tells a parsed step from a line
    // that is still open.
    if (!ParseQuestionStep(*body, &topic->steps, &taken)) return false;
    if (taken) continue;
    std::size_t j = 0;
    const std::string word = Word(*body, j);
    if (word == "title") {
      if (!topic->title.empty()) return Fail(body->number, "a topic has one `title`");
      // The title is a list of pieces in source order: `title "Part " copy 1` gives a text piece
      // and then a copy piece of level 1.
      while (!AtEnd(*body, j)) {
        TopicSource::TitlePiece piece;
        if (IsWord(body->tokens[j], "copy")) {
          ++j;
          std::int64_t level;
          if (!Number(*body, j, 0, 0xFFFE, "`copy`", &level)) return false;
          piece.copy = true;
          piece.level = static_cast<std::uint16_t>(level);
        } else if (body->tokens[j].kind == Token::Kind::kString) {
          piece.text = body->tokens[j++].text;
        } else {
          return Fail(body->number, "a title is made of quoted texts and `copy N`, found `" + body->tokens[j].text + "`");
        }
        topic->title.push_back(std::move(piece));
      }
      // Catches a bare `title` at its own line; otherwise the check after the loop would report it
      // at the topic's opening line.
      if (topic->title.empty()) return Fail(body->number, "`title` needs a text");
    } else if (word == "help") {
      if (topic->hasHelp) return Fail(body->number, "a topic has one `help`");
      topic->hasHelp = true;
      if (!Text(*body, j, "`help`", &topic->help) || !ExpectEndOfLine(*body, j)) return false;
    } else if (word == "keywords") {
      // Several `keywords` lines add up in one list.
      while (!AtEnd(*body, j)) {
        topic->keywords.emplace_back();
        if (!Text(*body, j, "`keywords`", &topic->keywords.back())) return false;
      }
    } else {
      return Fail(body->number, "expected `title`, `help`, `keywords`, `screen`, `call`, `next` or `end` in a topic, found `" +
                                    word + "`");
    }
  }
  if (topic->title.empty()) return Fail(line.number, "the topic `" + topic->name + "` needs a `title`");
  return true;
}

// `interview ID parts A B C D E F [perblock N] [root NAME "TITLE"]
// [index BLOCK] [search]` and its body of topics and blocks.
bool Parser::ParseInterview(const Line& line, std::size_t i, GroupDef* group) {
  // Built locally and moved into the group at the end, so a failed parse leaves no partial section
  // behind.
  InterviewSection section;
  section.line = line.number;
  std::int64_t v;
  if (!Number(line, i, 0, 0xFFFF, "`interview`", &v)) return false;
  section.setId = static_cast<std::uint16_t>(v);
  bool haveParts = false;
  while (!AtEnd(line, i)) {
    const std::size_t at = i;
    const std::string option = Word(line, i);
    if (option == "parts") {
      // Reads as many numbers as the array has places, in order; too few on the line is an error.
      for (std::uint16_t& id : section.ids) {
        if (!Number(line, i, 0, 0xFFFF, "`parts`", &v)) return false;
        id = static_cast<std::uint16_t>(v);
      }
      // 0 is an accepted id, so the ids themselves cannot show whether `parts` was given.
      haveParts = true;
    } else if (option == "perblock") {
      if (!Number(line, i, 1, 0xFFFF, "`perblock`", &v)) return false;
      section.perBlock = static_cast<std::uint16_t>(v);
    } else if (option == "root") {
      if (!Text(line, i, "`root`", &section.root) || !Text(line, i, "`root` (its title)", &section.rootTitle)) return false;
    } else if (option == "search") {
      section.search = true;
    } else if (option == "index") {
      if (!Number(line, i, 1, 0xFFFF, "`index`", &v)) return false;
      section.topicIndex = static_cast<std::uint16_t>(v);
    } else {
      return Fail(line.number, "unknown `interview` option `" + line.tokens[at].text + "`");
    }
  }
  if (!haveParts) return Fail(line.number, "`interview` needs `parts A B C D E F`");
  for (;;) {
    const Line* body;
    if (!NextBodyLine(line.number, "interview", &body)) return false;
    if (IsEnd(*body)) break;
    std::size_t j = 0;
    const std::string word = Word(*body, j);
    if (word == "topic") {
      section.topics.emplace_back();
      if (!ParseTopic(*body, j, &section.topics.back())) return false;
    } else if (word == "block") {
      QuestionBlockSource block;
      block.line = body->number;
      if (!Text(*body, j, "`block`", &block.name) || !ExpectEndOfLine(*body, j)) return false;
      // The block's inner loop ends at the block's own `end`; the outer loop then goes on with the
      // section.
      for (;;) {
        const Line* step;
        if (!NextBodyLine(body->number, "block", &step)) return false;
        if (IsEnd(*step)) break;
        bool taken = false;
        if (!ParseQuestionStep(*step, &block.steps, &taken)) return false;
        if (!taken)
          return Fail(step->number, "a block holds `screen`, `call` and `next`, found `" + step->tokens[0].text + "`");
      }
      section.blocks.push_back(std::move(block));
    } else {
      return Fail(body->number, "expected `topic`, `block` or `end` in `interview`, found `" + word + "`");
    }
  }
  group->interviews.push_back(std::move(section));
  return true;
}

}  // namespace formlibtool::parse
