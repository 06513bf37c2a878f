// The special-offers query: every key and value is encoded on its own, the
// pairs keep the visible "?profile=AC%3D...%26FS%3D..." form, and no
// identifying number is sent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formlib/zfdValueCell.h"
#include "shell/product/ztpSpecialOffers.h"

namespace {

// What the server makes of the query: the profile parameter decoded once,
// split on "&", each key and value decoded again.
std::string Decode(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The bound lets a "%" be read as an escape only with two characters after it; a later one is
    // copied as it is. A "+" also stays a plus, so a blank sent as "+" would not compare equal.
    if (text[i] == '%' && i + 2 < text.size()) {
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}
std::vector<std::pair<std::string, std::string>> ServerPairs(const std::string& query) {
  const std::string prefix = "?profile=";
  EXPECT_EQ(query.compare(0, prefix.size(), prefix), 0);
  // The whole profile is one parameter: a bare "&" would end it early and a bare "#" would cut off
  // the rest of the query.
  EXPECT_EQ(query.find_first_of("&=#+ ", prefix.size()), std::string::npos) << query;
  const std::string profile = Decode(query.substr(prefix.size()));
  std::vector<std::pair<std::string, std::string>> pairs;
  std::size_t start = 0;
  // The last pair ends at the text's size, so start becomes size + 1 and the loop stops; an empty
  // profile still gives one pass, which fails the "=" check.
  while (start <= profile.size()) {
    std::size_t end = profile.find('&', start);
    if (end == std::string::npos) end = profile.size();
    const std::string pair = profile.substr(start, end - start);
    const std::size_t eq = pair.find('=');
    EXPECT_NE(eq, std::string::npos) << pair;
    // After the first decoding a value's own "=" must still be escaped: "a=b" has to stand here as
    // "a%3Db", or the pair would split in the wrong place.
    EXPECT_EQ(pair.find('=', eq + 1), std::string::npos) << pair;
    pairs.emplace_back(Decode(pair.substr(0, eq)), Decode(pair.substr(eq + 1)));
    start = end + 1;
  }
  return pairs;
}

TEST(SpecialOffers, EachValueReachesTheServerWhole) {
  struct Case {
    const char* name;
    std::string text;
  };
  // The look-alike "%26FS%3DX" is "%2526FS%253DX" after the first decoding, so it forms no second
  // FS pair, and the second decoding restores it.
  const Case cases[] = {
      {"ampersand", "Smith & Jones"}, {"equals", "a=b"},          {"hash", "Apt #4"},
      {"percent", "100%"},            {"plus", "1+1"},            {"blanks", "  two  blanks "},
      {"non-ASCII", "Jos\xC3\xA9 M\xFCller"}, {"encoded look-alike", "%26FS%3DX"},
  };
  for (const Case& c : cases) {
    const std::string query = ztpBuildOffersQuery("CLVRSOVREL", "F1040", {{"NAME", c.text, 0, zfd::kTypeText}});
    const auto pairs = ServerPairs(query);
    // Stops the test before pairs[0] to pairs[2] are read from a shorter list.
    ASSERT_EQ(pairs.size(), 3u) << c.name << ": " << query;
    EXPECT_EQ(pairs[0], (std::pair<std::string, std::string>{"AC", "CLVRSOVREL"})) << c.name;
    EXPECT_EQ(pairs[1], (std::pair<std::string, std::string>{"FS", "F1040"})) << c.name;
    EXPECT_EQ(pairs[2], (std::pair<std::string, std::string>{"NAME", c.text})) << c.name;
  }
}

TEST(SpecialOffers, TheQueryKeepsItsVisibleFormAndLeavesOutIdentifyingNumbers) {
  const std::vector<ztpOffersField> fields = {
      {"SSN", "123-45-6789", 0, zfd::kTypeSsn},  {"EIN", "12-3456789", 0, zfd::kTypeEin},
      {"WAGES", "45,210.50", 0, zfd::kTypeMoney}, {"ZIP", "94110-1234", 1, zfd::kTypeDigits},
      {"STATE", "CA", 0, zfd::kTypeText},
  };
  const std::string query = ztpBuildOffersQuery("CLVRSOVREL", "F1040", fields);
  // SSN and EIN are absent, "45,210.50" loses its comma and point, and the ZIP ends before its
  // dash.
  EXPECT_EQ(query, "?profile=AC%3DCLVRSOVREL%26FS%3DF1040%26WAGES%3D4521050%26ZIP%3D94110%26STATE%3DCA");
  // Both numbers end in "6789", so one search covers them with or without dashes.
  EXPECT_EQ(query.find("6789"), std::string::npos);
  EXPECT_EQ(ztpPercentEncode("a b&c=d#e%f+g~h.-_\xE9"), "a%20b%26c%3Dd%23e%25f%2Bg~h.-_%E9");
}

}  // namespace
