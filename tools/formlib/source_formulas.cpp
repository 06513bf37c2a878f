// The formula language: a form's `calc` section with its items, functions,
// lookup tables, exclusions and alternatives, parsed into calcsource.h. The
// names are resolved and the code compiled by formulas.cpp.
#include <cctype>
#include <map>
#include <utility>

#include "tools/formlib/compile.h"
#include "tools/formlib/parser.h"

namespace formlibtool::parse {

namespace {

// Value-cell type codes by name; a number may be given instead.
const std::map<std::string, int>& TypeNames() {
  // The map is built on the first call and lives until the program ends, so the returned reference
  // and iterators into it stay valid.
  static const std::map<std::string, int> names = {
      {"date", 4}, {"text", 7}, {"whole", 10}, {"dec1", 13}, {"dec2", 14}, {"dec3", 15},
      {"dec4", 16}, {"dec5", 17}, {"dec6", 18}, {"dec7", 19}, {"dec8", 20}};
  return names;
}

// The cast matters: std::isalnum is undefined for a negative value, which a byte above 127 becomes
// where char is signed.
bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// One unit of an expression. A number keeps its spelling as text and is not converted here.
// Compare `kind` together with `text`: a quoted "(" has the same text as the bracket but is a
// kText.
struct ExprToken {
  enum class Kind { kName, kNumber, kText, kOp, kEnd };
  Kind kind = Kind::kEnd;
  std::string text;
};

// Splits the line's tokens from `from` on into expression tokens: quoted
// texts stay whole, words are cut into names, numbers and operators.
bool SplitExpression(const Line& line, std::size_t from, std::vector<ExprToken>* out, std::string* error) {
  // Each token is cut on its own, so nothing joins across a blank: `<=` is one operator, while `<
  // =` becomes two. With `from` at or past the end the loop does not run and the list holds the
  // end token alone.
  for (std::size_t k = from; k < line.tokens.size(); ++k) {
    const Token& tok = line.tokens[k];
    if (tok.kind == Token::Kind::kString) {
      // The quoted text is not looked into, so operators, blanks or digits inside it have no
      // effect on the expression.
      out->push_back({ExprToken::Kind::kText, tok.text});
      continue;
    }
    if (tok.kind == Token::Kind::kChar) {
      // A character literal turns into the number of its byte: 'A' becomes the number 65. The cast
      // keeps bytes above 127 from coming out negative.
      out->push_back({ExprToken::Kind::kNumber, std::to_string(static_cast<unsigned char>(tok.text[0]))});
      continue;
    }
    const std::string& s = tok.text;
    std::size_t i = 0;
    while (i < s.size()) {
      const char c = s[i];
      if (IsNameChar(c)) {
        std::size_t j = i;
        while (j < s.size() && IsNameChar(s[j])) ++j;
        // Stays true only while the whole run is digits, so a name such as `A1` cannot start a
        // decimal.
        bool digits = true;
        for (std::size_t m = i; m < j; ++m) digits = digits && std::isdigit(static_cast<unsigned char>(s[m]));
        // A decimal: digits, a point and digits (not the `..` of a range).
        if (digits && j + 1 < s.size() && s[j] == '.' && std::isdigit(static_cast<unsigned char>(s[j + 1]))) {
          // `2.5` is taken as one number. In `2..5` the character after the first point is not a
          // digit, so the word ends at 2 and the range operator and the 5 follow as tokens of
          // their own.
          j += 1;
          while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
        }
        const std::string word = s.substr(i, j - i);
        std::int64_t v;
        // A leading digit alone does not make a number. The word must also hold a point, which
        // only the decimal step above can have put there, or be accepted as an integer. Anything
        // else is passed on as a name.
        const bool number = std::isdigit(static_cast<unsigned char>(word[0])) &&
                            (word.find('.') != std::string::npos || Parser::IsNumberText(word, &v));
        out->push_back({number ? ExprToken::Kind::kNumber : ExprToken::Kind::kName, word});
        i = j;
        continue;
      }
      static const char* const kTwo[] = {"..", "==", "!=", "<=", ">="};
      bool two = false;
      for (const char* op : kTwo) {
        // Pairs are tried before single characters, or `<=` would be cut into `<` and `=`. At the
        // last character compare() sees just one character, so no pair matches and nothing past
        // the end is read.
        if (s.compare(i, 2, op) == 0) {
          out->push_back({ExprToken::Kind::kOp, op});
          i += 2;
          two = true;
          break;
        }
      }
      if (two) continue;
      // `!` and a lone `.` are missing from this set and are refused unless they were part of a
      // pair. A lone `=` passes, but no rule of ExprParser takes it, so it is reported there as
      // unexpected.
      if (std::string("+-*/%()[],:<>=").find(c) == std::string::npos) {
        *error = std::string("unexpected `") + c + "` in an expression";
        return false;
      }
      out->push_back({ExprToken::Kind::kOp, std::string(1, c)});
      ++i;
    }
  }
  // The parser relies on this last token: it looks at the current token, and in one place the
  // next, without a bounds check.
  out->push_back({ExprToken::Kind::kEnd, ""});
  return true;
}

// Precedence climbing over expression tokens; nesting is limited.
class ExprParser {
 public:
  // Keeps a reference to the tokens, not a copy, so the vector must outlive the parser. The line
  // number is stamped on each node made by Node().
  ExprParser(const std::vector<ExprToken>& tokens, int line) : t_(tokens), line_(line) {}

  // Or() stops at the first token it cannot use, so the check for the end token is what refuses
  // leftovers. In `a < b < c` the comparison takes `a < b`, and the second `<` is reported here.
  bool Parse(CalcExpr* out) {
    if (!Or(out)) return false;
    if (Peek().kind != ExprToken::Kind::kEnd) return Error("unexpected `" + Peek().text + "` after the expression");
    return true;
  }
  const std::string& error() const { return error_; }

 private:
  // Safe without a bounds check as long as `p_` moves only past a token that was matched as
  // something other than kEnd. New rules have to keep to that.
  const ExprToken& Peek() const { return t_[p_]; }
  bool IsOp(const char* op) const { return Peek().kind == ExprToken::Kind::kOp && Peek().text == op; }
  bool IsWord(const char* w) const { return Peek().kind == ExprToken::Kind::kName && Peek().text == w; }
  // The first message is kept, so a caller further out cannot cover the precise one. Returning
  // false lets the rules write `return Error(...)`.
  bool Error(std::string message) {
    if (error_.empty()) error_ = std::move(message);
    return false;
  }
  // Steps past the operator when it is there; otherwise it leaves the position alone and words the
  // message by whether the line ended or something else stood there.
  bool Expect(const char* op) {
    if (!IsOp(op)) {
      return Error(std::string("expected `") + op + "`" +
                   (Peek().kind == ExprToken::Kind::kEnd ? " before the end of the line"
                                                         : ", found `" + Peek().text + "`"));
    }
    ++p_;
    return true;
  }
  CalcExpr Node(CalcExpr::Kind kind, std::string text) const {
    CalcExpr e;
    e.kind = kind;
    e.line = line_;
    e.text = std::move(text);
    return e;
  }
  // Counts recursion, not length: brackets, call arguments, indexes, `in` entries, `not` and unary
  // minus each add a level, while a long `a + b + c` runs in a loop and adds none. Failing paths
  // do not restore the count, since a failure ends the whole parse.
  bool Enter() {
    if (++depth_ > kMaxNesting * 4) return Error("the expression nests too deeply");
    return true;
  }

  // `left` is taken by value on purpose. The callers pass std::move(*out), so the old tree has to
  // be moved into the parameter before `*out` is overwritten with the new node; a reference would
  // lose it.
  bool Binary(CalcExpr* out, const std::string& op, CalcExpr left, CalcExpr right) {
    *out = Node(CalcExpr::Kind::kBinary, op);
    out->args.push_back(std::move(left));
    out->args.push_back(std::move(right));
    return true;
  }

  // The loosest level. Each level asks the next tighter one for its operands: Or, And, Not,
  // Comparison, Additive, Multiplicative, Unary, Primary. So `a or b and c` becomes `a or (b and
  // c)`.
  bool Or(CalcExpr* out) {
    if (!And(out)) return false;
    while (IsWord("or")) {
      ++p_;
      CalcExpr right;
      if (!And(&right)) return false;
      Binary(out, "or", std::move(*out), std::move(right));
    }
    return true;
  }
  bool And(CalcExpr* out) {
    if (!Not(out)) return false;
    while (IsWord("and")) {
      ++p_;
      CalcExpr right;
      if (!Not(&right)) return false;
      Binary(out, "and", std::move(*out), std::move(right));
    }
    return true;
  }
  // Sits between `and` and the comparisons, so `not a == b` negates the whole comparison, and `not
  // a and b` negates just `a`. It calls itself to allow `not not a`, which is why it counts a
  // level.
  bool Not(CalcExpr* out) {
    if (IsWord("not")) {
      ++p_;
      if (!Enter()) return false;
      CalcExpr operand;
      if (!Not(&operand)) return false;
      --depth_;
      *out = Node(CalcExpr::Kind::kUnary, "not");
      out->args.push_back(std::move(operand));
      return true;
    }
    return Comparison(out);
  }
  // Takes at most one comparison and does not loop, so comparisons cannot be chained without
  // brackets.
  bool Comparison(CalcExpr* out) {
    if (!Additive(out)) return false;
    if (IsWord("in")) {
      // X in (A, B..C, ...): one value or a range per entry.
      ++p_;
      // The tested value is the first argument and the entries follow. `x in (1, 3..5)` gives the
      // arguments x, 1 and a range node holding 3 and 5.
      CalcExpr test = Node(CalcExpr::Kind::kBinary, "in");
      test.args.push_back(std::move(*out));
      if (!Expect("(")) return false;
      for (;;) {
        CalcExpr entry;
        // An entry is required after the bracket and after each comma, so an empty list and a
        // trailing comma both fail here.
        if (!Inner(&entry)) return false;
        if (IsOp("..")) {
          ++p_;
          CalcExpr last;
          if (!Inner(&last)) return false;
          CalcExpr range = Node(CalcExpr::Kind::kRange, "..");
          range.args.push_back(std::move(entry));
          range.args.push_back(std::move(last));
          entry = std::move(range);
        }
        test.args.push_back(std::move(entry));
        if (IsOp(")")) break;
        if (!Expect(",")) return false;
      }
      ++p_;
      *out = std::move(test);
      return true;
    }
    for (const char* op : {"==", "!=", "<=", ">=", "<", ">"}) {
      if (IsOp(op)) {
        ++p_;
        CalcExpr right;
        if (!Additive(&right)) return false;
        return Binary(out, op, std::move(*out), std::move(right));
      }
    }
    return true;
  }
  bool Additive(CalcExpr* out) {
    if (!Multiplicative(out)) return false;
    // Looping instead of recursing groups from the left: `8 - 3 - 2` becomes `(8 - 3) - 2`, which
    // is 3, where grouping from the right would give 7.
    while (IsOp("+") || IsOp("-")) {
      const std::string op = t_[p_++].text;
      CalcExpr right;
      if (!Multiplicative(&right)) return false;
      Binary(out, op, std::move(*out), std::move(right));
    }
    return true;
  }
  bool Multiplicative(CalcExpr* out) {
    if (!Unary(out)) return false;
    // `div` arrives as a name, not as an operator character, hence IsWord. It shares one
    // precedence with `*`, `/` and `%`, and its word becomes the node's text.
    while (IsOp("*") || IsOp("/") || IsOp("%") || IsWord("div")) {
      const std::string op = t_[p_++].text;
      CalcExpr right;
      if (!Unary(&right)) return false;
      Binary(out, op, std::move(*out), std::move(right));
    }
    return true;
  }
  bool Unary(CalcExpr* out) {
    // Binds tighter than the binary operators, so `-a * b` is `(-a) * b`. A negative number is not
    // folded: `-5` stays a unary node over the number 5.
    if (IsOp("-")) {
      ++p_;
      if (!Enter()) return false;
      CalcExpr operand;
      if (!Unary(&operand)) return false;
      --depth_;
      *out = Node(CalcExpr::Kind::kUnary, "-");
      out->args.push_back(std::move(operand));
      return true;
    }
    return Primary(out);
  }

  // NAME, NAME[INDEX], NAME[*], and their paths joined by `:`.
  bool Component(CalcExpr* out) {
    if (Peek().kind != ExprToken::Kind::kName) return Error("expected a name, found `" + Peek().text + "`");
    const std::string name = t_[p_++].text;
    if (!IsOp("[")) {
      *out = Node(CalcExpr::Kind::kName, name);
      return true;
    }
    ++p_;
    *out = Node(CalcExpr::Kind::kIndex, name);
    // `*` has to be caught before the index is read as an expression, where it would be a
    // multiplication without a left side. The kIndex node gets one argument in each case: a star,
    // a range or a single expression.
    if (IsOp("*")) {
      ++p_;
      out->args.push_back(Node(CalcExpr::Kind::kStar, "*"));
      return Expect("]");
    }
    CalcExpr index;
    if (!Inner(&index)) return false;
    // `T[2..4]` ends up as an index node named T whose single argument is a range node with 2 and
    // 4.
    if (IsOp("..")) {
      ++p_;
      CalcExpr last;
      if (!Inner(&last)) return false;
      CalcExpr range = Node(CalcExpr::Kind::kRange, "..");
      range.args.push_back(std::move(index));
      range.args.push_back(std::move(last));
      index = std::move(range);
    }
    out->args.push_back(std::move(index));
    return Expect("]");
  }

  // Starts again at the loosest level for anything enclosed in brackets or lists, and counts it as
  // nesting. Calling Or() directly from such a place would leave the recursion without a limit.
  bool Inner(CalcExpr* out) {
    if (!Enter()) return false;
    const bool ok = Or(out);
    --depth_;
    return ok;
  }

  bool Primary(CalcExpr* out) {
    // The reference points at this token in the list, not at the current position, so `tok.text`
    // still names the same token after `p_` has moved on.
    const ExprToken& tok = Peek();
    if (tok.kind == ExprToken::Kind::kNumber) {
      *out = Node(CalcExpr::Kind::kNumber, tok.text);
      ++p_;
      return true;
    }
    if (tok.kind == ExprToken::Kind::kText) {
      *out = Node(CalcExpr::Kind::kText, tok.text);
      ++p_;
      return true;
    }
    // Brackets leave no node of their own. The grouping survives in the shape of the tree.
    if (IsOp("(")) {
      ++p_;
      if (!Inner(out)) return false;
      return Expect(")");
    }
    if (tok.kind != ExprToken::Kind::kName)
      return Error(tok.kind == ExprToken::Kind::kEnd ? "the expression ends too early"
                                                     : "unexpected `" + tok.text + "` in an expression");
    // These words are recognised before calls and names, so a field with one of these names cannot
    // be reached by a bare name.
    if (tok.text == "missing" || tok.text == "true" || tok.text == "false") {
      *out = Node(tok.text == "missing" ? CalcExpr::Kind::kMissing
                  : tok.text == "true"  ? CalcExpr::Kind::kTrue
                                        : CalcExpr::Kind::kFalse,
                  tok.text);
      ++p_;
      return true;
    }
    // A call: NAME(ARGS).
    if (t_[p_ + 1].kind == ExprToken::Kind::kOp && t_[p_ + 1].text == "(") {
      *out = Node(CalcExpr::Kind::kCall, tok.text);
      // Skips the name and the bracket together. Looking one token ahead is within bounds because
      // the current token is a name, so at least the end token follows it.
      p_ += 2;
      if (IsOp(")")) {
        ++p_;
        return true;
      }
      for (;;) {
        CalcExpr arg;
        if (!Inner(&arg)) return false;
        out->args.push_back(std::move(arg));
        if (IsOp(")")) {
          ++p_;
          return true;
        }
        if (!Expect(",")) return false;
      }
    }
    // What is left is a name, an indexed name or a path. The first component is read before it is
    // known which, and is returned unchanged when no `:` follows.
    CalcExpr first;
    if (!Component(&first)) return false;
    if (!IsOp(":")) {
      *out = std::move(first);
      return true;
    }
    // `parent` is special only as a plain name followed by `:`. Alone it is an ordinary name, and
    // `parent[1]:X` goes on as a normal path.
    if (first.kind == CalcExpr::Kind::kName && first.text == "parent") {
      ++p_;
      *out = Node(CalcExpr::Kind::kParent, "parent");
      CalcExpr field;
      if (!Component(&field)) return false;
      out->args.push_back(std::move(field));
      if (IsOp(":")) return Error("`parent:FIELD` names a field of the parent form, not a path");
      return true;
    }
    *out = Node(CalcExpr::Kind::kPath, ":");
    out->args.push_back(std::move(first));
    while (IsOp(":")) {
      ++p_;
      // Checked before the next component is read, so ten components pass and the eleventh is
      // refused. The path is flat: `A:B:C` is one node with three arguments.
      if (out->args.size() >= 10) return Error("a path has at most ten forms");
      CalcExpr next;
      if (!Component(&next)) return false;
      out->args.push_back(std::move(next));
    }
    return true;
  }

  const std::vector<ExprToken>& t_;
  int line_;
  std::size_t p_ = 0;
  int depth_ = 0;
  std::string error_;
};

}  // namespace

// Lets the expression splitter above apply the same integer rules as the rest of the parser.
bool Parser::IsNumberText(const std::string& s, std::int64_t* out) { return ParseInteger(s, out); }

// Parses everything from token `from` to the end of the line as one expression. Callers with
// something after the expression first cut a copy of the line. `*out` may be partly filled after a
// failure.
bool Parser::ParseExpression(const Line& line, std::size_t from, CalcExpr* out) {
  std::vector<ExprToken> tokens;
  std::string error;
  if (!SplitExpression(line, from, &tokens, &error)) return Fail(line.number, error);
  // The end token is always added, so a size of one means there was nothing to parse, as with a
  // bare `return` or `x =`.
  if (tokens.size() == 1) return Fail(line.number, "an expression is missing");
  ExprParser parser(tokens, line.number);
  if (!parser.Parse(out)) return Fail(line.number, parser.error());
  return true;
}

// Reads a type at token `i`, by name or as a code from 1 to 255, so `dec2` and `14` give the same
// result. `what` only goes into the messages.
bool Parser::ParseCalcType(const Line& line, std::size_t& i, const std::string& what, int* type) {
  if (AtEnd(line, i)) return Fail(line.number, what + " expects a type (whole, dec1-dec8, text, date or a type code)");
  const Token& tok = line.tokens[i];
  const auto& names = TypeNames();
  const auto it = names.find(tok.text);
  // A type name counts only as a bare word. A quoted one goes on to the number check.
  if (tok.kind == Token::Kind::kWord && it != names.end()) {
    *type = it->second;
    ++i;
    return true;
  }
  std::int64_t v;
  if (!Number(line, i, 1, 0xFF, what, &v)) return false;
  *type = static_cast<int>(v);
  return true;
}

// Reads the section up to its `end`, one entry per turn. Each entry is built in a local and added
// to the section only once it has parsed completely.
bool Parser::ParseCalc(const Line& line, std::size_t i, CalcSection* calc) {
  calc->line = line.number;
  if (!AtEnd(line, i)) {
    if (Word(line, i) != "big") return Fail(line.number, "`calc` takes only `big`");
    calc->big = true;
  }
  if (!ExpectEndOfLine(line, i)) return false;
  for (;;) {
    const Line* body;
    if (!NextBodyLine(line.number, "calc", &body)) return false;
    if (IsEnd(*body)) return true;
    std::size_t j = 0;
    const std::string word = Word(*body, j);
    if (word == "item") {
      CalcItem item;
      item.line = body->number;
      if (!Text(*body, j, "`item`", &item.name) || !CheckName(body->number, item.name, "an item name") ||
          !ExpectEndOfLine(*body, j))
        return false;
      const Line* closing;
      if (!ParseStatements(body->number, "item", false, &item.body, &closing)) return false;
      // ParseStatements also stops at `else`, `elif`, `case` and `default` and leaves the
      // judgement to its caller. An item can be closed by `end` alone; the same check follows a
      // function body.
      if (!IsEnd(*closing)) return Fail(closing->number, "`" + closing->tokens[0].text + "` outside an `if`");
      calc->items.push_back(std::move(item));
    } else if (word == "function") {
      CalcFunction function;
      if (!ParseFunctionHead(*body, j, "function", &function)) return false;
      const Line* closing;
      if (!ParseStatements(body->number, "function", true, &function.body, &closing)) return false;
      if (!IsEnd(*closing)) return Fail(closing->number, "`" + closing->tokens[0].text + "` outside an `if`");
      calc->functions.push_back(std::move(function));
    } else if (word == "lookup") {
      CalcLookup lookup;
      lookup.line = body->number;
      std::int64_t n;
      if (!Number(*body, j, 1, 999, "`lookup`", &n)) return false;
      lookup.number = static_cast<int>(n);
      // `key` and `value` may come in either order, and a repeated one replaces the earlier type.
      // An omitted one leaves the field at its default.
      while (!AtEnd(*body, j)) {
        // Word() moves `j` on, so the position is kept for quoting the offending token in the
        // message.
        const std::size_t at = j;
        const std::string option = Word(*body, j);
        if (option == "key") {
          if (!ParseCalcType(*body, j, "`key`", &lookup.keyType)) return false;
        } else if (option == "value") {
          if (!ParseCalcType(*body, j, "`value`", &lookup.valueType)) return false;
        } else {
          return Fail(body->number, "`lookup N [key TYPE] [value TYPE]`, found `" + body->tokens[at].text + "`");
        }
      }
      for (;;) {
        const Line* row;
        if (!NextBodyLine(body->number, "lookup", &row)) return false;
        if (IsEnd(*row)) break;
        std::size_t k = 0;
        CalcLookup::Row r;
        r.line = row->number;
        // Both tokens have to be known to exist here, because the lines below index them directly.
        if (Word(*row, k) != "row" || AtEnd(*row, k) || AtEnd(*row, k + 1))
          return Fail(row->number, "expected `row KEY VALUE` or `end` in `lookup`");
        // Key and value are kept as text, without a check against the key and value types of the
        // table.
        r.key = row->tokens[k++].text;
        r.value = row->tokens[k++].text;
        if (!ExpectEndOfLine(*row, k)) return false;
        lookup.rows.push_back(std::move(r));
      }
      calc->lookups.push_back(std::move(lookup));
    } else if (word == "exclude") {
      CalcExclusion exclusion;
      exclusion.line = body->number;
      if (!Text(*body, j, "`exclude`", &exclusion.item) || !Text(*body, j, "`exclude` (the form)", &exclusion.form) ||
          !CheckKey(body->number, exclusion.form) || !Text(*body, j, "`exclude` (its item)", &exclusion.otherItem) ||
          !CheckName(body->number, exclusion.otherItem, "an item name") ||
          !ExpectEndOfLine(*body, j))
        return false;
      calc->exclusions.push_back(std::move(exclusion));
    } else if (word == "alternatives") {
      // Several `alternatives` lines add to one list, and the line number kept is that of the last
      // of them.
      calc->alternativesLine = body->number;
      while (!AtEnd(*body, j)) {
        std::string name;
        if (!Text(*body, j, "`alternatives`", &name) || !CheckKey(body->number, name)) return false;
        calc->alternatives.push_back(name);
      }
    } else {
      return Fail(body->number, "expected `item`, `function`, `lookup`, `exclude`, `alternatives` or `end` in `calc`, found `" +
                                    body->tokens[0].text + "`");
    }
  }
}

// Reads the opening line and the `param` lines below it, leaving the position at the first body
// line for ParseStatements. Without `returns` the result type keeps its default. `word` is used in
// messages only.
bool Parser::ParseFunctionHead(const Line& line, std::size_t j, const std::string& word, CalcFunction* out) {
  out->line = line.number;
  if (!Text(line, j, "`" + word + "`", &out->name) || !CheckName(line.number, out->name, "a " + word + " name"))
    return false;
  if (!AtEnd(line, j)) {
    if (Word(line, j) != "returns") return Fail(line.number, "`" + word + " NAME [returns TYPE]`");
    if (!ParseCalcType(line, j, "`returns`", &out->resultType)) return false;
  }
  if (!ExpectEndOfLine(line, j)) return false;
  // Parameters come first, one a line.
  while (pos_ < lines_.size()) {
    // Looks at the next line without consuming it. The position moves on only once the line is
    // known to be a `param`; otherwise the first statement of the body would be lost.
    const Line& next = lines_[pos_];
    std::size_t k = 0;
    if (Word(next, k) != "param") break;
    ++pos_;
    CalcFunction::Param param;
    param.line = next.number;
    if (!Text(next, k, "`param`", &param.name) || !ParseCalcType(next, k, "`param`", &param.type) ||
        !ExpectEndOfLine(next, k))
      return false;
    out->params.push_back(std::move(param));
  }
  return true;
}

// Collects statements until a line that ends or divides a block, and hands that line back through
// `closing` already consumed. The caller decides whether that word is allowed, which lets `if`,
// `switch` and plain bodies share this loop.
bool Parser::ParseStatements(int openLine, const std::string& what, bool inFunction,
                             std::vector<CalcStatement>* body, const Line** closing) {
  // Statements recurse through ParseStatement into here, so this count limits the depth of nested
  // blocks. It is taken back when the block closes, so blocks side by side do not add up.
  if (++nesting_ > kMaxNesting) return Fail(openLine, "`" + what + "` nests too deeply");
  for (;;) {
    const Line* line;
    if (!NextBodyLine(openLine, what, &line)) return false;
    std::size_t j = 0;
    // Only a bare word can be a keyword; a line that starts with a quoted "else" is not a divider.
    const std::string word = line->tokens[0].kind == Token::Kind::kWord ? line->tokens[0].text : "";
    if (IsEnd(*line) || word == "else" || word == "elif" || word == "case" || word == "default") {
      *closing = line;
      --nesting_;
      return true;
    }
    (void)j;
    if (!ParseStatement(*line, inFunction, body)) return false;
  }
}

// Parses one statement, including the whole body of a block statement, and appends it to `body`
// only when complete. The keywords are tried first; whatever remains must be an assignment or a
// call.
bool Parser::ParseStatement(const Line& line, bool inFunction, std::vector<CalcStatement>* body) {
  std::size_t j = 0;
  const std::string word = line.tokens[0].kind == Token::Kind::kWord ? line.tokens[0].text : "";
  CalcStatement statement;
  statement.line = line.number;
  if (word == "local") {
    ++j;
    statement.kind = CalcStatement::Kind::kLocal;
    std::string name;
    if (!Text(line, j, "`local`", &name)) return false;
    // NAME or NAME[ROWS], possibly with the brackets in tokens of their own.
    while (!AtEnd(line, j) && !name.empty() && name.find('[') != std::string::npos && name.back() != ']')
      name += line.tokens[j++].text;
    const std::size_t open = name.find('[');
    if (open != std::string::npos) {
      std::int64_t rows = 0;
      // The test for the closing bracket comes first, so the length in substr cannot wrap around.
      // For `T[12]` the bracket is at 1 and the size 5, which takes 5 - 1 - 2 = 2 characters:
      // `12`.
      if (name.back() != ']' || !ParseInteger(name.substr(open + 1, name.size() - open - 2), &rows) || rows < 1 ||
          rows > 0xFFFF)
        return Fail(line.number, "`local NAME[ROWS] TYPE` takes 1 to 65535 rows");
      statement.rows = static_cast<int>(rows);
      name = name.substr(0, open);
    }
    statement.name = name;
    if (!ParseCalcType(line, j, "`local`", &statement.type) || !ExpectEndOfLine(line, j)) return false;
    body->push_back(std::move(statement));
    return true;
  }
  if (word == "if") {
    statement.kind = CalcStatement::Kind::kIf;
    const Line* current = &line;
    // Each turn reads one condition and its body. An `elif` line ends the body before it and
    // serves as the opening line of the next turn, so a long chain fills `branches` side by side
    // and does not deepen the nesting.
    for (;;) {
      CalcStatement::Branch branch;
      branch.line = current->number;
      if (!ParseExpression(*current, 1, &branch.condition)) return false;
      const Line* closing;
      if (!ParseStatements(current->number, "if", inFunction, &branch.body, &closing)) return false;
      statement.branches.push_back(std::move(branch));
      const std::string next = closing->tokens[0].text;
      if (next == "case" || next == "default") return Fail(closing->number, "`" + next + "` inside an `if`");
      if (next == "elif") {
        current = closing;
        continue;
      }
      if (next == "else") {
        if (closing->tokens.size() != 1) return Fail(closing->number, "`else` stands alone on its line");
        const Line* last;
        // The `else` body runs to its own closing line, which must be `end`: a second `else` or a
        // later `elif` is refused.
        if (!ParseStatements(closing->number, "else", inFunction, &statement.elseBody, &last)) return false;
        if (!IsEnd(*last)) return Fail(last->number, "`" + last->tokens[0].text + "` after `else`");
      }
      break;
    }
    body->push_back(std::move(statement));
    return true;
  }
  if (word == "switch") {
    // switch SELECTOR / case V, W... / default / end
    statement.kind = CalcStatement::Kind::kSwitch;
    if (!ParseExpression(line, 1, &statement.value)) return false;
    const Line* current;
    if (!NextBodyLine(line.number, "switch", &current)) return false;
    // The line that closes one part is also the head of the next, so NextBodyLine is called only
    // for the first. Reading another line at the end of a turn would skip a `case`.
    for (;;) {
      const std::string head = current->tokens[0].kind == Token::Kind::kWord ? current->tokens[0].text : "";
      if (IsEnd(*current)) break;
      // Tested after the check for `end`, so `default` may be followed by `end` but by no further
      // part.
      if (statement.hasDefault) return Fail(current->number, "`default` is the last part of a `switch`");
      const Line* closing;
      if (head == "case") {
        // The values, separated by commas: parsed as one call's arguments.
        Line values = *current;
        // Rewrites `case 1, 2` as `case ( 1, 2 )`, so the call rule splits the list at its commas.
        // Call arguments take no `..`, so a range is refused as a case value.
        values.tokens.erase(values.tokens.begin());
        Token open, close, name;
        open.text = "(";
        close.text = ")";
        name.text = "case";
        values.tokens.insert(values.tokens.begin(), {name, open});
        values.tokens.push_back(close);
        CalcExpr list;
        // The size test is needed because a bare `case` would become `case()`, a valid call
        // without arguments.
        if (current->tokens.size() < 2 || !ParseExpression(values, 0, &list))
          return Fail(current->number, "`case` takes one or more values");
        CalcStatement::Branch branch;
        branch.line = current->number;
        if (!ParseStatements(current->number, "case", inFunction, &branch.body, &closing)) return false;
        // `caseValues` and `branches` grow together: entry n of one belongs to entry n of the
        // other.
        statement.caseValues.push_back(std::move(list.args));
        statement.branches.push_back(std::move(branch));
      } else if (head == "default" && current->tokens.size() == 1) {
        statement.hasDefault = true;
        if (!ParseStatements(current->number, "default", inFunction, &statement.elseBody, &closing)) return false;
      } else {
        return Fail(current->number, "a `switch` holds `case VALUES` and `default` parts");
      }
      const std::string next = closing->tokens[0].text;
      if (next == "else" || next == "elif") return Fail(closing->number, "`" + next + "` outside an `if`");
      current = closing;
    }
    if (statement.branches.empty()) return Fail(line.number, "a `switch` needs at least one `case`");
    body->push_back(std::move(statement));
    return true;
  }
  // `for`, `select` and `merge` are statements only while `inRoutine_` is set. Elsewhere the words
  // have no special meaning and the line is tried as an assignment or a call.
  if (inRoutine_ && word == "for") {
    // for NAME = FIRST to LAST
    statement.kind = CalcStatement::Kind::kFor;
    std::size_t to = 0;
    for (std::size_t k = 1; k < line.tokens.size(); ++k) {
      if (line.tokens[k].kind == Token::Kind::kWord && line.tokens[k].text == "to") to = k;
    }
    // The shortest form is `for i = 1 to 9`: six tokens, with `to` at index 4. The `=` must be a
    // token of its own. If `to` occurs more than once, the last one divides the bounds.
    if (line.tokens.size() < 6 || line.tokens[2].text != "=" || to < 4 || to + 1 >= line.tokens.size())
      return Fail(line.number, "`for NAME = FIRST to LAST`");
    statement.name = line.tokens[1].text;
    if (!CheckName(line.number, statement.name, "a loop variable")) return false;
    Line first = line;
    first.tokens.resize(to);
    // The first bound is stored in `target`, the last in `value`, and the loop body below in
    // `elseBody`; code that walks statements has to know this reuse.
    if (!ParseExpression(first, 3, &statement.target) || !ParseExpression(line, to + 1, &statement.value))
      return false;
    const Line* closing;
    if (!ParseStatements(line.number, "for", inFunction, &statement.elseBody, &closing)) return false;
    if (!IsEnd(*closing)) return Fail(closing->number, "`" + closing->tokens[0].text + "` outside an `if`");
    body->push_back(std::move(statement));
    return true;
  }
  if (inRoutine_ && word == "select") {
    // select last:FORM..., FORM...
    statement.kind = CalcStatement::Kind::kSelect;
    CalcExpr both;
    Line call = line;
    // The added tokens are copies of the line's first one, which is known to be a bare word, so
    // the splitter cuts them into a name and brackets. `select last:A, B` is then read as a call
    // with two arguments, the path `last:A` and the name B.
    Token name = line.tokens[0], open = line.tokens[0], close = line.tokens[0];
    name.text = "select";
    open.text = "(";
    close.text = ")";
    call.tokens.erase(call.tokens.begin());
    call.tokens.insert(call.tokens.begin(), {name, open});
    call.tokens.push_back(close);
    if (!ParseExpression(call, 0, &both) || both.args.size() != 2)
      return Fail(line.number, "`select last:FORM, FORM` names last year's form and this year's");
    statement.target = std::move(both.args[0]);
    statement.value = std::move(both.args[1]);
    body->push_back(std::move(statement));
    return true;
  }
  if (inRoutine_ && word == "merge") {
    // merge TABLE from last:FORM:TABLE / column T from S / end
    statement.kind = CalcStatement::Kind::kMerge;
    std::size_t from = 0;
    for (std::size_t k = 1; k < line.tokens.size(); ++k) {
      if (line.tokens[k].kind == Token::Kind::kWord && line.tokens[k].text == "from") from = k;
    }
    // Needs at least one token between `merge` and `from`, and one after it. The last `from` on
    // the line is the divider.
    if (from < 2 || from + 1 >= line.tokens.size()) return Fail(line.number, "`merge TABLE from last:FORM:TABLE`");
    Line target = line;
    target.tokens.resize(from);
    if (!ParseExpression(target, 1, &statement.target) || !ParseExpression(line, from + 1, &statement.value))
      return false;
    for (;;) {
      const Line* column;
      if (!NextBodyLine(line.number, "merge", &column)) return false;
      if (IsEnd(*column)) break;
      if (column->tokens.size() != 4 || column->tokens[0].text != "column" || column->tokens[2].text != "from")
        return Fail(column->number, "expected `column TARGET from SOURCE` or `end` in `merge`");
      // The target column is stored before the source, both as written.
      statement.columns.push_back({column->number, column->tokens[1].text, column->tokens[3].text});
    }
    if (statement.columns.empty()) return Fail(line.number, "a `merge` copies at least one `column`");
    body->push_back(std::move(statement));
    return true;
  }
  if (word == "return") {
    if (!inFunction) return Fail(line.number, "`return` belongs in a function");
    statement.kind = CalcStatement::Kind::kReturn;
    if (!ParseExpression(line, 1, &statement.value)) return false;
    body->push_back(std::move(statement));
    return true;
  }
  // ParseFunctionHead has already consumed the `param` lines at the top, so one that arrives here
  // comes after a statement or outside a function.
  if (word == "param") return Fail(line.number, "`param` lines come first in a function");
  // TARGET = VALUE, or a call.
  std::size_t eq = line.tokens.size();
  // The first `=` that stands alone divides target and value. In `a = b == c` that is the token at
  // index 1, and the `==` stays in the value.
  for (std::size_t k = 0; k < line.tokens.size(); ++k) {
    if (line.tokens[k].kind == Token::Kind::kWord && line.tokens[k].text == "=") {
      eq = k;
      break;
    }
  }
  if (eq == line.tokens.size()) {
    // `NAME=VALUE` written without blanks.
    for (std::size_t k = 0; k < line.tokens.size() && eq == line.tokens.size(); ++k) {
      const Token& tok = line.tokens[k];
      if (tok.kind != Token::Kind::kWord) continue;
      const std::size_t at = tok.text.find('=');
      // Tells an assignment from a comparison inside one word: `x=5` is split, but `a==b` is not,
      // nor are `<=`, `>=` and `!=`, where the character before the `=` gives them away.
      if (at != std::string::npos && at > 0 && tok.text.compare(at, 2, "==") != 0 &&
          std::string("!<>=").find(tok.text[at - 1]) == std::string::npos) {
        // The changes go into a copy. `tok` refers into the original line and would be left
        // dangling if that line's tokens were erased.
        Line split = line;
        Token left = tok, right = tok;
        left.text = tok.text.substr(0, at);
        right.text = tok.text.substr(at + 1);
        Token equals = tok;
        equals.text = "=";
        split.tokens.erase(split.tokens.begin() + static_cast<std::ptrdiff_t>(k));
        std::vector<Token> parts{left, equals};
        if (!right.text.empty()) parts.push_back(right);
        split.tokens.insert(split.tokens.begin() + static_cast<std::ptrdiff_t>(k), parts.begin(), parts.end());
        // The rewritten line now holds a lone `=`, so the second pass finds it in the first search
        // and does not come back here.
        return ParseStatement(split, inFunction, body);
      }
    }
    statement.kind = CalcStatement::Kind::kCall;
    if (!ParseExpression(line, 0, &statement.value)) return false;
    // An expression such as `x + 1` parses but would have no effect as a statement, so only a call
    // at the top of the tree is accepted.
    if (statement.value.kind != CalcExpr::Kind::kCall)
      return Fail(line.number, "a statement is `TARGET = EXPRESSION`, a call, `local`, `if` or `return`");
    body->push_back(std::move(statement));
    return true;
  }
  statement.kind = CalcStatement::Kind::kAssign;
  Line left = line;
  left.tokens.resize(eq);
  if (eq == 0) return Fail(line.number, "`=` needs a target on its left");
  // The left side goes through the full expression grammar, so this step does not decide whether
  // the target can be assigned to.
  if (!ParseExpression(left, 0, &statement.target) || !ParseExpression(line, eq + 1, &statement.value)) return false;
  body->push_back(std::move(statement));
  return true;
}

}  // namespace formlibtool::parse
