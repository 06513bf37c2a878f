// zhpTitleFile: one open help title, read only through checks.
//
// A title file comes from outside the program (a media folder, a CD), so it
// is opened read-only and immutable, with SQLite's defensive mode, an
// untrusted schema and no extensions; its application id, version and table
// statements are compared with what the writer makes before anything is read.
// Opening reads the caption and the two information lists whole, or fails
// and leaves the title closed: a damaged file gives a status, never a half
// read title. Every text handed out is bounded (names and information texts
// kMaxNameBytes, topic texts kMaxTopicBytes, pictures kMaxMediaBytes).
//
// Places in a title are addresses: the hash of a context name
// (zhpContextHash). A topic's address is that of its first context.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/status.h"

struct sqlite3;

// One entry of information list 14: a non-zero value and its text.
struct zhpInfoValue {
  std::int32_t value = 0;
  std::string text;
};

// A topic's number, address and name, as a list of a title's topics holds
// them.
struct zhpTopicEntry {
  std::int32_t number = 0;
  std::uint32_t address = 0xFFFFFFFF;  // kNoAddress when it has no context
  std::string name;
};

// A topic as the viewer shows it.
struct zhpTopic {
  std::int32_t number = 0;
  std::uint32_t address = 0;
  std::string name;   // the topic's heading
  std::string data;   // key=value lines the compiler keeps with the topic
  std::string upper;  // the non-scrolling region (HTML subset)
  std::string body;   // the scrolling region (HTML subset)
  std::string plain;  // the text the search reads
};

class zhpTitleFile {
 public:
  zhpTitleFile() = default;
  ~zhpTitleFile();
  zhpTitleFile(const zhpTitleFile&) = delete;
  zhpTitleFile& operator=(const zhpTitleFile&) = delete;

  // Opens the title file at path: kTitleNotFound when it is missing,
  // kNotATitle, kTitleTooNew, kBadSchema, kTitleDamaged, kTextTooLong for a
  // file this program did not write or that is damaged; kAlreadyOpen when
  // a title is already open.
  ZBS_NODISCARD zbsStatus Open(const std::string& path);
  void Close();
  bool IsOpen() const { return m_db != nullptr; }

  const std::string& Caption() const { return m_caption; }
  // Information list 13 (entry texts) and 14 (values), in their order.
  const std::vector<std::string>& Entries() const { return m_entries; }
  const std::vector<zhpInfoValue>& Values() const { return m_values; }

  // The address of the contents topic: kNoContents when the title names none.
  ZBS_NODISCARD zbsStatus ContentsAddress(std::uint32_t* address) const;
  // The address of a context name (case ignored): kNoContext when absent.
  ZBS_NODISCARD zbsStatus ContextAddress(std::string_view context, std::uint32_t* address) const;
  // The topic holding an address: kNoTopic when no context has it.
  ZBS_NODISCARD zbsStatus TopicOfAddress(std::uint32_t address, std::int32_t* number) const;
  // A topic's own address and name: kNoTopic for a number the title lacks.
  ZBS_NODISCARD zbsStatus TopicAddress(std::int32_t number, std::uint32_t* address) const;
  ZBS_NODISCARD zbsStatus TopicName(std::int32_t number, std::string* name) const;
  // The name of a topic's first context, the one its address comes from.
  ZBS_NODISCARD zbsStatus TopicContext(std::int32_t number, std::string* context) const;
  // Every topic's number, address and name, in number order, read at once.
  ZBS_NODISCARD zbsStatus ReadTopicIndex(std::vector<zhpTopicEntry>* entries) const;
  // The whole topic.
  ZBS_NODISCARD zbsStatus ReadTopic(std::int32_t number, zhpTopic* topic) const;
  // The first and last topic numbers (topic numbers follow the source order
  // from 1); 0 and 0 for a title without topics.
  ZBS_NODISCARD zbsStatus TopicRange(std::int32_t* first, std::int32_t* last) const;
  // A picture's bytes: kNoMedia when the title has no picture of that name.
  ZBS_NODISCARD zbsStatus ReadMedia(std::string_view name, std::string* bytes) const;

  // Called every few dozen steps of a statement (a query's search, a
  // read); answering true stops the statement, which then gives kStopped.
  // An empty function removes it. Kept until the title closes.
  void SetProgress(std::function<bool()> stop);

  // The database, for the query (zhpTitleQuery); null while closed.
  sqlite3* Database() const { return m_db; }

 private:
  zbsStatus CheckHeader() const;
  zbsStatus CheckSchema() const;
  zbsStatus ReadTitleRow();
  zbsStatus ReadInfo();

  sqlite3* m_db = nullptr;
  std::function<bool()> m_stop;
  std::string m_caption;
  std::string m_contents;
  std::vector<std::string> m_entries;
  std::vector<zhpInfoValue> m_values;
};
