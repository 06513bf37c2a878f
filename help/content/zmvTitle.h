// One open help title: its caption and information lists, its places
// (contents, contexts, topic numbers) as topic locators, and its searches
// into topic lists and at most 50 locators. A title exists only open: a
// construction that leaves a status is deleted by its maker.
//
// The search cancel flag is set by the search's Cancel button and read by
// the yield callback, which keeps the window responsive while a query or a
// fill runs: it pumps one waiting message through the framework's pump
// while the flag is clear, and asks to stop once it is set or the pump saw
// the quit message.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/status.h"
#include "foundation/zbsString.h"
#include "help/content/zmvRuntime.h"
#include "platform/wincore/wincore.h"

class zmvDisplay;
class zmvTopicLocator;
class zmvViewerKit;
class zmvViewerView;

// The search cancel flag: set by the search progress's Cancel, cleared when
// a search starts.
extern bool SearchCancelFlag;

// The yield callback given to the runtime (both arguments ignored).
int MVYieldCallback(std::int32_t, std::int32_t);
// For tests: what the yield callback runs in place of pumping one message
// (answers false when the pump saw the quit message); null restores the
// framework's pump.
void zmvSetYieldPump(bool (*pump)());

// An entry of information list 13: `key.name "Caption"`.
struct zmvTitleInfoEntry {
  zbsString key;      // the text before the first "."
  zbsString caption;  // between the first and the last double quote
};

// An entry of information list 14.
struct zmvTitleInfoValue {
  std::int32_t value = 0;
  zbsString text;
};

using zmvLocatorArray = std::vector<std::unique_ptr<zmvTopicLocator>>;

class zmvTitle {
 public:
  // At most this many locators are made from a topic list.
  static constexpr std::int32_t kListLimit = 50;

  // Opens the title and reads its information lists; the first failing
  // status stays in *status (10250 for a title that cannot be opened or
  // holds a malformed entry).
  zmvTitle(zbsStatus* status, const char* fileName);
  virtual ~zmvTitle();
  zmvTitle(const zmvTitle&) = delete;
  zmvTitle& operator=(const zmvTitle&) = delete;

  // The contents topic: 10250 when not open, 25077 when the title has none.
  ZBS_NODISCARD virtual zbsStatus GetContents(zmvTopicLocator* locator);
  // A context's place: 10250 for no context or one the title lacks.
  ZBS_NODISCARD virtual zbsStatus FromContextString(zmvTopicLocator* locator, const char* context);
  // A topic number's place and name: 10250 when the title has no such topic
  // name; a topic without an address leaves the addresses alone and answers 0.
  ZBS_NODISCARD virtual zbsStatus FromTopicNumber(zmvTopicLocator* locator, std::int32_t topicNumber);
  // Runs a search into the main (or, refining, the refined) list. message
  // receives the text of a search error. 25080 when more than 50 topics
  // matched; 10250 when not open or the locator's topic is not in the title.
  ZBS_NODISCARD virtual zbsStatus BuildTopicList(zbsString* message, const char* query, bool allTopics, bool refine,
                                                 const zmvTopicLocator* within);
  // Locators of the refined, else the main list's topics: see FillFromList.
  ZBS_NODISCARD virtual zbsStatus FillTopicArray(zmvLocatorArray* destination);
  // One query: null when not open or nothing matched.
  virtual std::unique_ptr<zmvTopicList> RunQuery(std::uint16_t* error, std::shared_ptr<const zmvHitList>* hits,
                                                 const char* query, int mode, const zmvTopicList* restrict);

  // At most 50 locators of a list's topics, the yield callback between
  // them (a non-zero answer stops the walk and keeps what was made). 10250
  // for no list, 25080 when the walk stopped at 50 positions.
  ZBS_NODISCARD zbsStatus FillFromList(zmvLocatorArray* destination, const zmvTopicList* list);
  // A display of this title for a pane window: null with 10250 when the
  // title is not open or the display cannot be made for the pane.
  std::unique_ptr<zmvDisplay> CreateDisplay(zbsStatus* status, HWND pane);
  // Drops the lists of the last searches (the main one unless kept) and the
  // hit list's use.
  void DestroyTopicLists(bool keepMain);

  std::uint32_t GetHandle() const { return m_handle; }
  const zbsString& GetFileName() const { return m_fileName; }
  const zbsString& GetCaption() const { return m_caption; }
  const std::vector<zmvTitleInfoEntry>& GetEntries() const { return m_entries; }
  const std::vector<zmvTitleInfoValue>& GetValues() const { return m_values; }
  const zmvTopicList* GetMainList() const { return m_mainList.get(); }
  const zmvTopicList* GetRefinedList() const { return m_refinedList.get(); }
  // The last query's hits (null when none), for the display's highlights.
  const std::shared_ptr<const zmvHitList>& GetHitList() const { return m_hitList; }
  // The status the reader gave when the title could not be opened.
  zbsStatus GetOpenStatus() const { return m_openStatus; }

 private:
  ZBS_NODISCARD zbsStatus Open();
  ZBS_NODISCARD zbsStatus LoadInfoEntries();
  ZBS_NODISCARD zbsStatus LoadInfoValues();

  std::uint32_t m_handle = 0;
  zbsString m_fileName;
  zbsString m_caption;
  std::vector<zmvTitleInfoEntry> m_entries;
  std::vector<zmvTitleInfoValue> m_values;
  std::unique_ptr<zmvTopicList> m_mainList;
  std::unique_ptr<zmvTopicList> m_refinedList;
  std::shared_ptr<const zmvHitList> m_hitList;
  zbsStatus m_openStatus = 0;
};

// How a viewer holds its title: the kit that made it, the title (owned) and
// the help-title id.
class zmvTitleRef {
 public:
  // Asks the kit to make the title; its status stays in *status.
  zmvTitleRef(zbsStatus* status, zmvViewerKit* kit, const char* fileName, std::uint16_t titleId);
  virtual ~zmvTitleRef();
  zmvTitleRef(const zmvTitleRef&) = delete;
  zmvTitleRef& operator=(const zmvTitleRef&) = delete;

  ZBS_NODISCARD virtual zbsStatus FromContextString(zmvTopicLocator* locator, const char* context);
  virtual int Reserved() const { return 1; }
  ZBS_NODISCARD virtual zbsStatus BuildTopicList(zbsString* message, const char* query, bool allTopics, bool refine,
                                                 const zmvTopicLocator* within);
  ZBS_NODISCARD virtual zbsStatus FillTopicArray(zmvLocatorArray* destination);

  zmvTitle* GetTitle() const { return m_title.get(); }
  zmvViewerKit* GetKit() const { return m_kit; }
  std::uint16_t GetTitleId() const { return m_titleId; }

 private:
  zmvViewerKit* m_kit;
  std::unique_ptr<zmvTitle> m_title;
  std::uint16_t m_titleId;
};

// A title reference that knows the viewer view showing its title.
class zmvViewerTitleRef : public zmvTitleRef {
 public:
  using zmvTitleRef::zmvTitleRef;
  virtual int ViewerReserved() const { return 0; }
  zmvViewerView* GetView() const { return m_view; }
  void SetView(zmvViewerView* view) { m_view = view; }

 private:
  zmvViewerView* m_view = nullptr;
};
