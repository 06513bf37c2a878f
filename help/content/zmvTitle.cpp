/*
 * Opens a help title through the zmvRt runtime, reads its lists, finds places in it and runs
 * searches. The constructor runs Open first because both loaders need the handle. BuildTopicList
 * leaves its results in the title's main and refined lists, and FillTopicArray makes locators from
 * them afterwards. SearchCancelFlag links the two with the user interface: a new search clears it,
 * and the yield callback reports it as a request to stop. zmvTitleRef passes its calls on to the
 * title it owns.
 */
#include "help/content/zmvTitle.h"

#include <cstring>

#include "help/content/status.h"
#include "help/titles/status.h"
#include "help/content/zmvTopicLocator.h"
#include "help/content/zmvViewerKit.h"
#include "platform/afx/afxWinApp.h"
#include "shell/framework/zafResString.h"

bool SearchCancelFlag = false;

namespace {

bool (*g_yieldPump)() = nullptr;

// Without an application object the answer is true, so the work goes on as if a message had been
// pumped.
bool PumpOne() {
  afxWinApp* app = afxGetApp();
  return app == nullptr || app->PumpMessage();
}

// An entry of information list 13 as its key and caption: 10250 without a
// quote, a last quote or a "."; kEmptyEntry for an empty caption (skipped).
using zmv::kEmptyEntry;

// For `ab.c "Hi"` the dot is at 2 and the quotes are at 5 and 8, so the key is the first 2
// characters, `ab`, and the caption is the 8 - 5 - 1 = 2 characters after the first quote, `Hi`.
zbsStatus ParseEntry(const std::string& text, zmvTitleInfoEntry* entry) {
  std::size_t first = text.find('"');
  std::size_t last = text.rfind('"');
  std::size_t dot = text.find('.');
  if (first == std::string::npos || last == first || dot == std::string::npos) return zmv::kNoPlace;
  // Two adjacent quotes give last == first + 1, an empty caption; a single quote was already
  // refused above because both searches found it.
  if (last < first + 2) return kEmptyEntry;
  zbsStatus status = entry->key.SetText(text.data(), static_cast<std::uint32_t>(dot));
  if (status == zbs::kOk)
    status = entry->caption.SetText(text.data() + first + 1, static_cast<std::uint32_t>(last - first - 1));
  return status;
}

}  // namespace

int MVYieldCallback(std::int32_t, std::int32_t) {
  if (!SearchCancelFlag) {
    MSG msg;
    // PM_NOREMOVE leaves the message in the queue for the pump to take. With an empty queue the
    // pump is not called at all.
    if (::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      bool more = g_yieldPump ? g_yieldPump() : PumpOne();
      if (!more) return 1;
    }
  }
  // Read a second time because the message just pumped may have set the flag.
  return SearchCancelFlag ? 1 : 0;
}

void zmvSetYieldPump(bool (*pump)()) { g_yieldPump = pump; }

// ---- zmvTitle -------------------------------------------------------------

zmvTitle::zmvTitle(zbsStatus* status, const char* fileName) {
  *status = m_fileName.SetText(fileName ? fileName : "");
  if (*status == zbs::kOk) *status = Open();
  if (*status == zbs::kOk) *status = LoadInfoEntries();
  if (*status == zbs::kOk) *status = LoadInfoValues();
}

zmvTitle::~zmvTitle() {
  // The lists go while the title's handle is still open.
  DestroyTopicLists(false);
  if (m_handle != 0 && zmvRt::TitleValid(m_handle)) zmvRt::CloseTitle(m_handle);
}

zbsStatus zmvTitle::Open() {
  if (m_handle != 0) return zmv::kNoPlace;
  m_handle = zmvRt::OpenTitle(m_fileName.GetText(), MVYieldCallback, &m_openStatus);
  if (m_handle == 0) return zmv::kNoPlace;
  std::string caption;
  // On a failure from here on the handle stays set, and the destructor closes it.
  if (zmvRt::TitleInfo(m_handle, zmvRt::kInfoCaption, 0, &caption) < 0) return zmv::kNoPlace;
  return m_caption.SetText(caption.data(), static_cast<std::uint32_t>(caption.size()));
}

zbsStatus zmvTitle::LoadInfoEntries() {
  // A second load is refused, since it would append the same entries again.
  if (m_handle == 0 || !m_entries.empty()) return zmv::kNoPlace;
  std::string text;
  // The index also advances past skipped entries, so a position in m_entries can be lower than the
  // entry's index in the title. A malformed entry ends the load with its status.
  for (std::int32_t index = 0; zmvRt::TitleInfo(m_handle, zmvRt::kInfoEntry, index, &text) != -1; ++index) {
    zmvTitleInfoEntry entry;
    zbsStatus status = ParseEntry(text, &entry);
    if (status == kEmptyEntry) continue;
    if (status != zbs::kOk) return status;
    m_entries.push_back(std::move(entry));
  }
  return zbs::kOk;
}

zbsStatus zmvTitle::LoadInfoValues() {
  if (m_handle == 0 || !m_values.empty()) return zmv::kNoPlace;
  std::string text;
  for (std::int32_t index = 0;; ++index) {
    std::int32_t value = zmvRt::TitleInfo(m_handle, zmvRt::kInfoValue, index, &text);
    // This list ends at a value of 0, not at -1 as the entries do, so no stored value is 0.
    if (value == 0) break;
    zmvTitleInfoValue entry;
    entry.value = value;
    zbsStatus status = entry.text.SetText(text.data(), static_cast<std::uint32_t>(text.size()));
    if (status != zbs::kOk) return status;
    m_values.push_back(std::move(entry));
  }
  return zbs::kOk;
}

zbsStatus zmvTitle::GetContents(zmvTopicLocator* locator) {
  if (m_handle == 0) return zmv::kNoPlace;
  std::uint32_t address = zmvRt::Contents(m_handle);
  if (address == zmvRt::kNoAddress) return zhp::kNoContents;
  locator->title = m_handle;
  locator->address = address;
  locator->topicAddress = address;
  locator->scroll = 0;
  locator->region = 0;
  return zbs::kOk;
}

zbsStatus zmvTitle::FromContextString(zmvTopicLocator* locator, const char* context) {
  if (context == nullptr) return zmv::kNoPlace;
  // The handle is set before the lookup, so an unknown context leaves the locator bound to this
  // title with its old addresses. Scroll and region are not reset here, unlike in GetContents.
  locator->title = m_handle;
  std::uint32_t address = zmvRt::ContextAddress(m_handle, context);
  if (address == zmvRt::kNoAddress) return zmv::kNoPlace;
  locator->address = address;
  locator->topicAddress = address;
  return zbs::kOk;
}

zbsStatus zmvTitle::FromTopicNumber(zmvTopicLocator* locator, std::int32_t topicNumber) {
  locator->topicNumber = topicNumber;
  locator->title = m_handle;
  std::string name;
  if (zmvRt::TitleInfo(m_handle, zmvRt::kInfoTopicName, topicNumber, &name) < 0) return zmv::kNoPlace;
  zbsStatus status = locator->name.SetText(name.data(), static_cast<std::uint32_t>(name.size()));
  if (status != zbs::kOk) return status;
  std::uint32_t address = zmvRt::TopicNumberAddress(m_handle, topicNumber);
  locator->address = address;
  // Without an address, address takes the no-address value while topicAddress keeps what it held.
  if (address != zmvRt::kNoAddress) locator->topicAddress = address;
  return zbs::kOk;
}

std::unique_ptr<zmvTopicList> zmvTitle::RunQuery(std::uint16_t* error, std::shared_ptr<const zmvHitList>* hits,
                                                 const char* query, int mode, const zmvTopicList* restrict) {
  *error = 0;
  if (m_handle == 0) return nullptr;
  std::unique_ptr<zmvTopicList> list = zmvRt::ListFromQuery(m_handle, mode, query ? query : "", restrict, hits, error);
  // An empty list becomes null, so callers can test the pointer alone to see whether anything
  // matched.
  if (list && list->Length() == 0) list.reset();
  return list;
}

zbsStatus zmvTitle::BuildTopicList(zbsString* message, const char* query, bool allTopics, bool refine,
                                   const zmvTopicLocator* within) {
  if (m_handle == 0) return zmv::kNoPlace;
  zbsStatus status = message->SetText("");
  if (status != zbs::kOk) return status;
  // A cancel left from an earlier search would otherwise make the first yield stop this one.
  SearchCancelFlag = false;
  const int mode = allTopics ? 0 : 1;
  std::uint16_t error = 0;
  std::shared_ptr<const zmvHitList> hits;
  if (refine) {
    // Only the refined list is replaced. The main list stays, so each refinement narrows the main
    // list and not the previous refinement.
    m_refinedList.reset();
    if (!m_mainList) return zbs::kOk;
    m_refinedList = RunQuery(&error, &hits, query, mode, m_mainList.get());
  } else {
    DestroyTopicLists(false);
    if (within) {
      // The search is limited to one topic by passing a list that holds just that topic as the
      // restriction.
      std::unique_ptr<zmvTopicList> one = zmvRt::ListFromTopicNumber(m_handle, within->topicNumber);
      if (!one) return zmv::kNoPlace;
      m_mainList = RunQuery(&error, &hits, query, mode, one.get());
    } else {
      m_mainList = RunQuery(&error, &hits, query, mode, nullptr);
    }
  }
  m_hitList = std::move(hits);
  // A search error is reported through message alone; the status can still be kOk, so callers must
  // look at both.
  if (error != 0) {
    status = message->SetText(zafLoadText(error).c_str());
    if (status != zbs::kOk) return status;
  }
  const zmvTopicList* result = refine ? m_refinedList.get() : m_mainList.get();
  // 50 topics pass and 51 answer kTooManyTopics. The list is kept either way, so its first topics
  // can still be fetched with FillTopicArray.
  return result && result->Length() > kListLimit ? zhp::kTooManyTopics : zbs::kOk;
}

zbsStatus zmvTitle::FillTopicArray(zmvLocatorArray* destination) {
  const zmvTopicList* list = m_refinedList ? m_refinedList.get() : m_mainList.get();
  // No list means nothing was found, which is no error: destination stays as it was.
  if (!list) return zbs::kOk;
  return FillFromList(destination, list);
}

zbsStatus zmvTitle::FillFromList(zmvLocatorArray* destination, const zmvTopicList* list) {
  if (!list) return zmv::kNoPlace;
  std::int32_t position = 0;
  // position counts places in the list, not locators made: a topic of -1 is skipped but still uses
  // up one of the 50.
  for (; position < list->Length() && position < kListLimit; ++position) {
    std::int32_t topic = list->Lookup(position);
    if (topic == -1) continue;
    auto locator = std::make_unique<zmvTopicLocator>();
    zbsStatus status = FromTopicNumber(locator.get(), topic);
    // Locators already appended stay in destination when a later topic fails.
    if (status != zbs::kOk) return status;
    destination->push_back(std::move(locator));
    // Asked to stop: the entries made so far stay.
    if (MVYieldCallback(0, 0) != 0) return zbs::kOk;
  }
  // A list of exactly 50 also ends with position at 50 and answers kTooManyTopics, though it
  // passes the limit test in BuildTopicList.
  return position >= kListLimit ? zhp::kTooManyTopics : zbs::kOk;
}

void zmvTitle::DestroyTopicLists(bool keepMain) {
  if (!keepMain) m_mainList.reset();
  m_refinedList.reset();
  // This gives up only the title's share; a holder of another shared pointer keeps the hits alive.
  m_hitList.reset();
}

// ---- zmvTitleRef ----------------------------------------------------------

zmvTitleRef::zmvTitleRef(zbsStatus* status, zmvViewerKit* kit, const char* fileName, std::uint16_t titleId)
    : m_kit(kit), m_titleId(titleId) {
  *status = zbs::kOk;
  if (!kit) {
    *status = zmv::kNoPlace;
    return;
  }
  m_title = kit->CreateTitle(status, fileName);
}

zmvTitleRef::~zmvTitleRef() = default;

zbsStatus zmvTitleRef::FromContextString(zmvTopicLocator* locator, const char* context) {
  // m_title is null when the kit was missing or made no title, and the forwarding calls then
  // answer kNoPlace.
  return m_title ? m_title->FromContextString(locator, context) : zmv::kNoPlace;
}

zbsStatus zmvTitleRef::BuildTopicList(zbsString* message, const char* query, bool allTopics, bool refine,
                                      const zmvTopicLocator* within) {
  return m_title ? m_title->BuildTopicList(message, query, allTopics, refine, within) : zmv::kNoPlace;
}

zbsStatus zmvTitleRef::FillTopicArray(zmvLocatorArray* destination) {
  return m_title ? m_title->FillTopicArray(destination) : zmv::kNoPlace;
}
