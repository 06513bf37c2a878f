// The title runtime: the operations the help window's titles, topic lists and
// displays are built on, over the help title files (help/titles/). Open
// titles are kept in a table and named by 32-bit handles (0: none), which
// locators carry; a handle of a closed title is refused everywhere.
//
// Places in a title are addresses: the hash of a context name. A topic's
// address is that of its first context. kNoAddress answers "none".
//
// docs/help.md maps each operation to the entry point it stands for.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/status.h"

class zhpTitleFile;

// The title's yield callback: called while a query's search runs (every few
// dozen steps) and by the callers' own long walks; a non-zero answer asks to
// stop. Both arguments are 0. The title's other reads are not stopped.
using zmvYieldCallback = int (*)(std::int32_t, std::int32_t);

// A list of topic numbers in ascending order: the result of a query.
class zmvTopicList {
 public:
  explicit zmvTopicList(std::vector<std::int32_t> topics) : m_topics(std::move(topics)) {}
  std::int32_t Length() const { return static_cast<std::int32_t>(m_topics.size()); }
  // The topic at a position; -1 outside the list.
  std::int32_t Lookup(std::int32_t index) const {
    return index >= 0 && index < Length() ? m_topics[static_cast<std::size_t>(index)] : -1;
  }
  const std::vector<std::int32_t>& Topics() const { return m_topics; }

 private:
  std::vector<std::int32_t> m_topics;
};

// What a query searched for, so that a display can find its hits in a topic.
struct zmvHitList {
  std::uint32_t title = 0;
  std::string text;
};

namespace zmvRt {

inline constexpr std::uint32_t kNoAddress = 0xFFFFFFFF;

// Information kinds of TitleInfo.
inline constexpr int kInfoCaption = 1;     // the caption
inline constexpr int kInfoEntry = 13;      // entry `index` of information list 13
inline constexpr int kInfoValue = 14;      // entry `index` of information list 14
inline constexpr int kInfoTopicName = 102; // the name of topic number `index`

// Opens a title: its handle, or 0 with the reader's status in *status.
std::uint32_t OpenTitle(const std::string& path, zmvYieldCallback yield, zbsStatus* status);
// Whether a handle names an open title.
bool TitleValid(std::uint32_t title);
void CloseTitle(std::uint32_t title);
// The open title's file (for the display); null for a handle not open.
const zhpTitleFile* TitleFile(std::uint32_t title);

// Information: kind 1 answers the caption's length (-1 when not open);
// kind 13 the entry's length, -1 past the last; kind 14 the entry's value, 0
// past the last; kind 102 the name's length, -1 for no such topic. The text
// goes to *text.
std::int32_t TitleInfo(std::uint32_t title, int kind, std::int32_t index, std::string* text);

// The address of the contents topic, a context (case ignored) or a topic
// number; kNoAddress when the title has none.
std::uint32_t Contents(std::uint32_t title);
std::uint32_t ContextAddress(std::uint32_t title, std::string_view context);
std::uint32_t TopicNumberAddress(std::uint32_t title, std::int32_t number);
// The address a link's hash names: the hash itself when a context of the
// title has it, else kNoAddress.
std::uint32_t HashAddress(std::uint32_t title, std::uint32_t hash);
// The topic holding an address, -1 when none.
std::int32_t TopicOfAddress(std::uint32_t title, std::uint32_t address);

// Runs a query over the title (restrict null) or within a list. mode is
// the caller's (1 the topics' text, 0 all of the title); one index serves
// both. Null when nothing matched; *hits the query for highlighting; *error
// 0, or the status that failed the search (damage, a title not open). A
// query the yield callback stopped answers null with error 0.
std::unique_ptr<zmvTopicList> ListFromQuery(std::uint32_t title, int mode, std::string_view text,
                                            const zmvTopicList* restrict, std::shared_ptr<const zmvHitList>* hits,
                                            std::uint16_t* error);
// A list of one topic to restrict a query to; null when the title lacks it.
std::unique_ptr<zmvTopicList> ListFromTopicNumber(std::uint32_t title, std::int32_t number);

// The words of a query found in a topic, each once in text order.
ZBS_NODISCARD zbsStatus TopicHits(const zmvHitList& hits, std::int32_t topic, std::vector<std::string>* words);

}  // namespace zmvRt
