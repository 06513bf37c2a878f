// zhpTitleWriter: builds a title file. Topics are numbered from 1 in the
// order they are added; each names one or more contexts, the first of which
// gives the topic's address. The writer refuses, with a status and a text
// saying what (Problem), a context that is not a plain name, one that another
// topic already has, two context names of the same address or of the
// address kNoAddress, and a text over its limit.
//
// Write builds the whole file beside its target and renames it into place, so
// an interrupted build never leaves half a title where the program looks.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "foundation/status.h"
#include "help/titles/zhpTitleFile.h"

struct zhpTopicSource {
  std::string name;
  std::string data;
  std::string upper;
  std::string body;
  std::string plain;
  std::vector<std::string> contexts;
};

class zhpTitleWriter {
 public:
  // The caption and the context of the contents topic (it must be one of
  // the topics' contexts by the time the title is written).
  ZBS_NODISCARD zbsStatus SetCaption(const std::string& caption);
  ZBS_NODISCARD zbsStatus SetContents(const std::string& context);
  // Information lists 13 and 14 (a value is never 0).
  ZBS_NODISCARD zbsStatus AddEntry(const std::string& text);
  ZBS_NODISCARD zbsStatus AddValue(std::int32_t value, const std::string& text);
  // Adds a topic; *number gets its number when not null.
  ZBS_NODISCARD zbsStatus AddTopic(const zhpTopicSource& topic, std::int32_t* number);
  // Adds a picture under a plain name.
  ZBS_NODISCARD zbsStatus AddMedia(const std::string& name, const std::string& bytes);

  // Whether a context was added, and its address.
  bool HasContext(const std::string& context) const;
  std::int32_t TopicCount() const { return static_cast<std::int32_t>(m_topics.size()); }

  // Writes the title to path (path + ".part" first, then renamed).
  ZBS_NODISCARD zbsStatus Write(const std::string& path);

  // What the last refusal was about.
  const std::string& Problem() const { return m_problem; }

 private:
  zbsStatus Refuse(zbsStatus status, std::string problem);
  zbsStatus WriteDatabase(const std::string& path);

  std::string m_caption;
  std::string m_contents;
  std::vector<std::string> m_entries;
  std::vector<zhpInfoValue> m_values;
  std::vector<zhpTopicSource> m_topics;
  // Context names in lower case, and addresses, to the topic number.
  std::map<std::string, std::int32_t> m_contexts;
  std::map<std::uint32_t, std::string> m_addresses;
  std::map<std::string, std::string> m_media;
  std::string m_problem;
};
