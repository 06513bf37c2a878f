// zhpTitleQuery: full-text search over one open title.
//
// The user's text is split into words and double-quoted phrases (a quote
// left open runs to the end); every word and phrase must occur (AND). Each is
// handed to the full-text index as one quoted string, so no user text is ever
// read as query syntax: "W-2" finds the phrase "w 2", a lone quote, "NEAR(" or
// "*" find topics or nothing. Terms holding no letter or digit are dropped; a
// query left without terms finds nothing.
//
// The result is the list of matching topic numbers, ascending. A refining
// query keeps the main list and restricts itself to it; a query may instead be
// restricted to one topic. Hits gives the word forms a query matched in one
// topic, which the display highlights.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/status.h"

class zhpTitleFile;

class zhpTitleQuery {
 public:
  // At most this many topics are listed for the user.
  static constexpr std::size_t kListLimit = 50;

  explicit zhpTitleQuery(const zhpTitleFile& title) : m_title(title) {}

  // The quoted terms of the user's text: {"w-2", "tax return"} for
  // `W-2 "tax return"`.
  static std::vector<std::string> Terms(std::string_view text);
  // The full-text match expression of those terms ("" when none).
  static std::string MatchText(std::string_view text);

  // Runs a query. refine: restrict it to the main list and keep that list
  // (nothing to refine gives an empty result); otherwise restrictTopic > 0
  // restricts it to that topic. kTooManyTopics when more than kListLimit
  // topics matched (the list holds them all), kNotOpen without a title.
  ZBS_NODISCARD zbsStatus Run(std::string_view text, bool refine, std::int32_t restrictTopic);
  // The refined list after a refining query, else the main list.
  const std::vector<std::int32_t>& Topics() const { return m_refined ? m_refinedList : m_mainList; }
  // The first kListLimit topics with their names, for the results list.
  ZBS_NODISCARD zbsStatus ListTopics(std::vector<std::pair<std::int32_t, std::string>>* list) const;
  // The matched word forms of the last query in one topic, each once, in
  // the order they first occur (name, then text).
  ZBS_NODISCARD zbsStatus Hits(std::int32_t topic, std::vector<std::string>* words) const;

 private:
  zbsStatus Match(const std::string& match, std::int32_t restrictTopic, std::vector<std::int32_t>* topics) const;

  const zhpTitleFile& m_title;
  std::string m_match;
  std::vector<std::int32_t> m_mainList;
  std::vector<std::int32_t> m_refinedList;
  bool m_refined = false;
};
