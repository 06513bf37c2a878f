// Rule code for the evaluator tests: terms written in the form-library
// source's prefix form (docs/formlib.md, "Rule code") compiled to their
// bytes by the compiler's own parser, and a term bound over them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "calc/zCalcConditionEvaluator.h"
#include "calc/zCalcScriptValue.h"
#include "formlib/zfdCodeTerm.h"
#include "formlib/zfdValueCell.h"
#include "foundation/zbsString.h"
#include "tools/formlib/ruleterms.h"

namespace ruletest {

// Splits a source line into the compiler's tokens: quoted texts, parentheses
// and bare words.
inline formlibtool::RuleTokens Tokens(const std::string& source) {
  formlibtool::RuleTokens tokens;
  std::size_t i = 0;
  while (i < source.size()) {
    const char c = source[i];
    if (c == ' ' || c == '\t' || c == '\n') {
      ++i;
    } else if (c == '(' || c == ')') {
      tokens.push_back({false, std::string(1, c)});
      ++i;
    } else if (c == '"') {
      std::string text;
      for (++i; i < source.size() && source[i] != '"'; ++i) text.push_back(source[i]);
      ++i;
      tokens.push_back({true, text});
    } else {
      std::string word;
      while (i < source.size() && source[i] != ' ' && source[i] != '(' && source[i] != ')' && source[i] != '"')
        word.push_back(source[i++]);
      tokens.push_back({false, word});
    }
  }
  return tokens;
}

inline std::vector<std::uint8_t> Compile(const std::string& source) {
  formlibtool::Bytes bytes;
  std::string error;
  std::size_t i = 0;
  const formlibtool::RuleTokens tokens = Tokens(source);
  EXPECT_TRUE(formlibtool::ParseRuleTerm(tokens, i, &bytes, &error)) << source << ": " << error;
  EXPECT_EQ(i, tokens.size()) << source;
  return bytes;
}

// A compiled term and the term item bound over its bytes.
class Code {
 public:
  explicit Code(const std::string& source) : m_bytes(Compile(source)) { Bind(); }
  explicit Code(std::vector<std::uint8_t> bytes) : m_bytes(std::move(bytes)) { Bind(); }
  Code(const Code&) = delete;
  Code& operator=(const Code&) = delete;
  const zfdCodeTerm& Term() const { return m_term; }
  const std::vector<std::uint8_t>& Bytes() const { return m_bytes; }

 private:
  void Bind() { m_term.Bind(m_bytes.data(), m_bytes.data() + m_bytes.size()); }
  std::vector<std::uint8_t> m_bytes;
  zfdCodeTerm m_term;
};

// Evaluates the source with the evaluator into the value; the status.
inline zbsStatus Evaluate(zCalcConditionEvaluator& evaluator, const std::string& source, zCalcScriptValue* value) {
  const Code code(source);
  zbsStatus status = 0;
  evaluator.Evaluate(&status, &code.Term(), value);
  return status;
}

// Slot 1 as text ("<empty>" when unset).
inline std::string SlotText(const zCalcScriptValue& value) {
  if (!value.IsSlotSet(1)) return "<empty>";
  zbsStatus status = 0;
  zbsString text;
  value.GetSlotText(&status, 1, text);
  return text.GetText() != nullptr ? text.GetText() : "";
}

inline int SlotType(const zCalcScriptValue& value) {
  const zfdValueCell* cell = value.GetSlotValue(1);
  return cell != nullptr ? cell->GetType() : -1;
}

}  // namespace ruletest
