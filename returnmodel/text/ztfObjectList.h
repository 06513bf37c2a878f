// The program's rich-text container: an ordered, owning list of items
// (ztfObjectItem.h) with the form set and the form that give its references
// their context. Interview questions, review messages, printed notes and
// filing texts are built as object lists from the compiled rich texts of the
// form library, then composed into one plain string or laid out on a device
// (ztfTextLayout.h).
//
// Text stream form (text mode, each number on its own line): 751, the
// version 3, the context form's qualified path as a counted string (empty
// without a form), the item count, then per item its class id and the
// item's own stream form.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/status.h"
#include "foundation/zbsObject.h"
#include "foundation/zbsPtrArray.h"
#include "foundation/zbsString.h"
#include "returnmodel/text/ztfObjectItem.h"

class zbsStream;
class zfdTermKind9Body;
class zfdTextPart;
class ztfForm;
class ztfFormSetBase;
class ztfNumberedValueList;

class ztfObjectList : public zbsObject {
 public:
  static constexpr std::uint16_t kStreamTag = 751;
  static constexpr std::uint16_t kStreamVersion = 3;

  ztfObjectList();
  ztfObjectList(const ztfObjectList&) = delete;
  ztfObjectList& operator=(const ztfObjectList&) = delete;
  // Deletes every item.
  ~ztfObjectList() override;

  // Deletes every item and forgets the form set and the form.
  void Clear();

  ztfFormSetBase* GetFormSet() const { return m_formSet; }
  ztfFormSetBase* SetFormSet(ztfFormSetBase* formSet) { return m_formSet = formSet; }
  ztfForm* GetForm() const { return m_form; }
  ztfForm* SetForm(ztfForm* form) { return m_form = form; }

  std::uint16_t GetCount() const { return m_items.GetCount(); }
  // Item i (still owned by the list), or null.
  ztfObjectItem* GetAt(int index) const;

  // Each of the following takes the item over: it is kept by the list or
  // deleted (also when the status is already set or the operation fails).
  // A null item is ignored.
  //
  // Appends; a text item (1250) merges with a last text item of the same
  // styles that does not end its line, and a text holding line ends is split
  // into one text item per line.
  void Add(zbsStatus* status, std::unique_ptr<ztfObjectItem> item);
  // Inserts at the front, with no merging.
  void Prepend(zbsStatus* status, std::unique_ptr<ztfObjectItem> item);

  // Appends a text as text items, one per line: every piece but the last
  // ends its line; the last does when breakAtEnd is set (an empty item with
  // only the break is appended when the text ends with a line end). The
  // pieces take the two styles.
  void AppendText(zbsStatus* status, const zbsString& text, bool breakAtEnd, bool style2, bool style1);
  // Appends clones of the other list's items through Add. Mode 1 continues
  // this list's last line: the last item's line break is cleared first
  // (unless it is a line table). Takes the other's form set when this list
  // has none.
  void AppendList(zbsStatus* status, const ztfObjectList& other, std::uint16_t mode);
  // A new list with the same form set and form and a clone of every item;
  // null when memory runs out.
  std::unique_ptr<ztfObjectList> Clone() const;
  // The number of items that end their line, less one (0 for none).
  std::uint16_t CountLineBreaks() const;
  // The whole list as plain text; references are resolved first.
  ZBS_NODISCARD zbsStatus ComposeText(zbsString& out) const;
  // Appends to the target the items of this list with every reference
  // replaced by the plain text it resolves to.
  void AppendResolved(zbsStatus* status, ztfObjectList& target) const;

  // Builds an item from each part of the rich text and adds it, while the
  // status stays 0; answers the rich text's part count.
  std::uint16_t AddFromCommand(zbsStatus* status, const zfdTermKind9Body& text, const ztfNumberedValueList* values,
                               const ztfNumberedValueList* flagValues, std::uint16_t mode);
  std::uint16_t AddFromCommand(zbsStatus* status, const zfdTermKind9Body& text, const ztfNumberedValueList* values,
                               std::uint16_t mode);
  // The item a rich-text part stands for, or null (a part of no known type
  // gives null and no status).
  std::unique_ptr<ztfObjectItem> CreateItemFromEntry(zbsStatus* status, const zfdTextPart& part, const ztfNumberedValueList* values,
                                                     const ztfNumberedValueList* flagValues, std::uint16_t mode);
  // A new default item of one of the eight item classes; any other id gives
  // null and status 3.
  static std::unique_ptr<ztfObjectItem> CreateItem(zbsStatus* status, std::uint16_t classId);

  ZBS_NODISCARD virtual zbsStatus WriteText(zbsStream* stream) const;
  // Clears the list, takes the form set, and reads what WriteText wrote.
  ZBS_NODISCARD virtual zbsStatus ReadText(zbsStream* stream, ztfFormSetBase* formSet);

 private:
  // Appends without merging; the item is deleted on failure.
  void Append(zbsStatus* status, std::unique_ptr<ztfObjectItem> item);
  ztfObjectItem* LastItem() const { return GetAt(m_items.GetCount() - 1); }
  // The text that a reference item resolves to (1252 as its lines).
  ZBS_NODISCARD zbsStatus ResolvedText(ztfObjectItem* item, zbsString& out) const;

  ztfFormSetBase* m_formSet = nullptr;
  ztfForm* m_form = nullptr;
  zbsPtrArray m_items;  // of ztfObjectItem, owned
};
