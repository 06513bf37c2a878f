// zinScreen: what one interview screen shows.
//
// A question of the interview is a compiled screen record (record kind '4',
// formlib/zfdItemDefinitionRecord.h): the screen loads its items from the
// record's entries and takes the rest from the record's parts:
//   kind-7 body       the subject field (the field the screen is about);
//                     without one, the position of the interview's current
//                     topic
//   code term         the heading, evaluated to a text
//   text-pair set     the help text
//   tail              the delete-topic-data button: its code term is the
//                     caption, its kind-51 body names the topic whose data
//                     the button deletes
//   embedded data     the record that follows a deletion (its first byte is
//                     the record's kind)
//   numbers 1-4       mode number, page size setting (0 extra small .. 3
//                     large), display option, no-Next flag
// The interview screens read the screen to build their controls, the layout
// engine reads its items and button flags, and the delete-topic-data button
// runs DeleteTopicData.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/status.h"
#include "foundation/zbsId8.h"
#include "foundation/zbsObject.h"
#include "foundation/zbsString.h"
#include "interview/zinInterviewItemManager.h"
#include "interview/zinItem.h"

class zCalcEvalContext;
class zfdItemDefinitionRecord;
class zfdItemEntryHead;
class zfdKindedRecord;
class zinDisplayText;
class zinInterviewNode;
class zinInterviewTree;
class ztfDataObjectSource;
class ztfFieldReference;
class ztfForm;
class ztfItemGroup;

// What a screen asks of the item group it belongs to, beyond what its items
// ask. The item group of the question flow (ztfItemGroup) implements it.
class zinScreenOwner : public zinItemOwner {
 public:
  // The interview tree of the group's answer item set (the last item set of
  // class 1402); null without one.
  virtual zinInterviewTree* GetScreenTree() = 0;
  // Where field texts come from (the group's data object store); null
  // without one.
  virtual ztfDataObjectSource* GetScreenTextSource() = 0;
  // The group's mode: 0 means neither a screen's subject form nor the form
  // of an item's field is created.
  virtual std::uint16_t GetScreenMode() = 0;
  bool MayCreateItemForms() override { return GetScreenMode() != 0; }
  // Hands a record to the group's item manager as its pending navigation
  // record; null clears the one held.
  virtual void SetScreenPendingRecord(std::unique_ptr<zfdKindedRecord> record) = 0;

 protected:
  ~zinScreenOwner() = default;
};

namespace zin {
// Page size settings of a screen.
inline constexpr std::int32_t kPageSettingExtraSmall = 0;
inline constexpr std::int32_t kPageSettingSmall = 1;
inline constexpr std::int32_t kPageSettingLarge = 3;
}  // namespace zin

class zinScreen : public zbsObject, public zinQuestionScreen {
 public:
  // Empty, as after Reset.
  zinScreen();
  ~zinScreen() override;
  zinScreen(const zinScreen&) = delete;
  zinScreen& operator=(const zinScreen&) = delete;

  // Deletes subject, help text, action record and items; empties heading
  // and delete caption; forgets the delete subject; Next, Done, Print and
  // mode 0; page size setting and display option 1.
  void Reset();
  // Reset, then everything from the record (see the file comment). Stops at
  // the first status, keeping what was loaded so far.
  void Load(zbsStatus* status, const zfdItemDefinitionRecord& record, zCalcEvalContext& context);
  // Loads one entry: nothing when its show condition is false; a type-16
  // entry makes a group of topic check boxes; any other type an item.
  void LoadItem(zbsStatus* status, const zfdItemEntryHead& record, zCalcEvalContext& context);

  // --- as the question flow's screen
  void ResetScreen() override { Reset(); }
  // The group becomes the owner; null: none.
  void SetScreenOwner(ztfItemGroup* group) override;
  // Load from a question record (kind '4'); another record gives 6.
  void LoadQuestion(zbsStatus* status, const zfdKindedRecord& record, zinInterviewItemManager& manager) override;
  // Evaluates the show conditions of the record's entries again: true when
  // one of them answers otherwise than when the screen was loaded.
  bool QuestionItemsChanged(zbsStatus* status, const zfdKindedRecord& record, zinInterviewItemManager& manager,
                            const zinItem* kept) override;
  // Whether an entry of the loaded record carries a show condition.
  bool HasShowConditions() const { return !m_shown.empty(); }

  // Stores the owner and gives it to every item held.
  void SetOwner(zinScreenOwner* owner);
  zinScreenOwner* GetOwner() const { return m_owner; }
  // Gives the item the screen's owner (when there is one) and appends it.
  ZBS_NODISCARD zbsStatus AddItem(std::unique_ptr<zinItem> item);
  std::uint16_t GetItemCount() const { return static_cast<std::uint16_t>(m_items.size()); }
  // Null beyond the count.
  zinItem* GetItem(std::uint16_t index) const { return index < m_items.size() ? m_items[index].get() : nullptr; }

  ZBS_NODISCARD zbsStatus SetHeading(const char* text) { return m_heading.SetText(text); }
  // The heading copied into the string.
  ZBS_NODISCARD zbsStatus GetHeading(zbsString& out) const { return out.SetText(m_heading.GetText()); }
  // A copy of the reference becomes the subject (3 when it cannot be made).
  void SetSubjectCopy(zbsStatus* status, const ztfFieldReference& reference);
  ztfFieldReference* GetSubject() const { return m_subject.get(); }
  // Takes over the display text as the help text (null: none).
  void SetHelpText(std::unique_ptr<zinDisplayText> text);
  zinDisplayText* GetHelpText() const { return m_helpText.get(); }

  void SetMode(std::int32_t mode) { m_mode = mode; }
  std::int32_t GetMode() const { return m_mode; }
  void SetNextFlag(std::uint16_t flag) { m_next = flag; }
  void SetDoneFlag(std::uint16_t flag) { m_done = flag; }
  void SetPrintFlag(std::uint16_t flag) { m_print = flag; }
  std::uint16_t GetNextFlag() const { return m_next; }
  std::uint16_t GetDoneFlag() const { return m_done; }
  std::uint16_t GetPrintFlag() const { return m_print; }
  // 0 extra small, 1 small, 2 medium, 3 large.
  void SetPageSizeSetting(std::int32_t setting) { m_pageSize = setting; }
  std::int32_t GetPageSizeSetting() const { return m_pageSize; }
  std::int32_t GetDisplayOption() const { return m_displayOption; }

  ZBS_NODISCARD zbsStatus GetDeleteCaption(zbsString& out) const { return out.SetText(m_deleteCaption.GetText()); }
  // Whether the screen offers the delete-topic-data button.
  bool HasDeleteSubject() const { return m_deleteSubject != nullptr; }
  zinInterviewNode* GetDeleteSubject() const { return m_deleteSubject; }
  zfdKindedRecord* GetActionRecord() const { return m_actionRecord.get(); }

  // The subject's form; a missing one is created (and reported to the
  // owner) when the owner's mode is not 0. Null without a subject or form.
  ztfForm* ResolveSubjectForm(zbsStatus* status);
  // The subject's field key and row; false when the subject names no field.
  bool GetSubjectField(zbsId8* key, std::uint16_t* row) const;

  // A new display text for the help pane: the screen's help text, the text
  // of the subject field (unless an item is bound to that same field) and
  // the texts of every field an item is bound to, without duplicates. Null
  // when there is nothing to show or on failure.
  std::unique_ptr<zinDisplayText> BuildHelpText(zbsStatus* status) const;

  // Deletes the data of the delete subject's topic: the action record goes
  // to the owner's item manager first (and is cleared after); the subject
  // and the caption are forgotten.
  void DeleteTopicData(zbsStatus* status);

  // The group of topic check boxes of a type-16 entry: one check box per
  // topic in the entry's level window below the owner's current topic;
  // null when there is none. The program installs it as the maker that
  // group items use for their type-16 entries (zinSetTopicGroupMaker).
  static std::unique_ptr<zinItem> CreateCopyCheckGroup(zbsStatus* status, const zfdItemEntryHead& record,
                                                       zCalcEvalContext& context, zinItemOwner* owner);

 private:
  zinScreenOwner* m_owner = nullptr;
  std::unique_ptr<ztfFieldReference> m_subject;
  zbsString m_heading;
  std::unique_ptr<zinDisplayText> m_helpText;
  zinInterviewNode* m_deleteSubject = nullptr;  // not owned
  zbsString m_deleteCaption;
  std::unique_ptr<zfdKindedRecord> m_actionRecord;
  std::vector<std::unique_ptr<zinItem>> m_items;
  // The answers of the loaded entries' show conditions, in entry order
  // (entries without one have none here).
  std::vector<bool> m_shown;
  // The item each of those entries made (null when it was not shown).
  std::vector<const zinItem*> m_shownItems;
  std::uint16_t m_next = 0;
  std::uint16_t m_done = 0;
  std::uint16_t m_print = 0;
  std::int32_t m_mode = 0;
  std::int32_t m_pageSize = 1;
  std::int32_t m_displayOption = 1;
};
