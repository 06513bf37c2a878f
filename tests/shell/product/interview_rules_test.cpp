// The status-bar prompts of the field kinds.
#include <gtest/gtest.h>

#include "formlib/zfdFormDef.h"
#include "shell/product/ztpInterviewRules.h"

namespace {

TEST(FieldPromptMap, MapsEachFieldKindToItsPrompt) {
  ztpFieldPromptMap prompts;
  // The last three rows come back as their own number: a kind with no prompt of its own is
  // returned unchanged. None of these kinds needs a form set, hence the null.
  const std::pair<std::uint16_t, std::uint16_t> cases[] = {
      {10547, 20508}, {10552, 20513}, {10553, 20514}, {10559, 20520}, {10562, 20523},
      {10564, 20527}, {10567, 20530}, {10568, 10568}, {10546, 10546}, {1, 1},
  };
  for (const auto& [kind, prompt] : cases) EXPECT_EQ(prompts.GetPrompt(kind, false, nullptr), prompt) << kind;
  // The same kind gives 20513 in the table above, where the second argument is false.
  EXPECT_EQ(prompts.GetPrompt(10552, true, nullptr), 20531);
  EXPECT_EQ(prompts.GetPrompt(10555, true, nullptr), 20516);  // only text fields are invalid
}

TEST(FieldPromptMap, ATransferredValueNamesTheReturnItCameFrom) {
  zfdFormDefSet federal("FED");
  federal.SetFlags(0x10000);
  zfdFormDefSet state("ST");
  state.SetFlags(0x20000);
  zfdFormDefSet local("LO");
  local.SetFlags(0x40000);
  ztpFieldPromptMap prompts;
  EXPECT_EQ(prompts.GetPrompt(10563, false, &federal), 20524);
  EXPECT_EQ(prompts.GetPrompt(10563, false, &state), 20525);
  EXPECT_EQ(prompts.GetPrompt(10563, false, &local), 20526);
  // Worked out again only when the form set changes.
  EXPECT_EQ(prompts.GetPrompt(10563, false, &state), 20525);
  // The set is the one asked about last, so its new flags go unnoticed and 20525 stands.
  state.SetFlags(0x40000);
  EXPECT_EQ(prompts.GetPrompt(10563, false, &state), 20525);
  // Asking about another set drops the remembered answer, so the next call reads the state set's
  // new flags and gives 20526.
  EXPECT_EQ(prompts.GetPrompt(10563, false, &federal), 20524);
  EXPECT_EQ(prompts.GetPrompt(10563, false, &state), 20526);
}

}  // namespace
