// Data objects: the typed records of a form-set definition's block 8000 (a
// kind 1-7, a name and a value) made into small objects, kept in a list that
// the form-set index file stores, and acting through the data-object store
// that owns them.
//
// Binary form of an object (16-bit numbers big-endian): the name as a 16-bit
// length and its characters, no terminator; objects with a value text follow
// with the value in the same form. A list is its 16-bit count, then per
// object its 16-bit class id and its binary form.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/status.h"
#include "foundation/zbsPtrArray.h"
#include "foundation/zbsString.h"
#include "formlib/zfdBaseObject.h"
#include "returnmodel/base/status.h"
#include "returnmodel/text/ztfNumberedValueList.h"

class zbsStream;
class zbsId8;
class zfdFormDefSet;
class zinDisplayText;
class ztfDataObjectList;
class ztfEntryIndex;
class ztfForm;
class ztfObjectList;

// What a data-object store offers its objects and the program: the store
// fills these in.
class ztfDataObjectSource : public zbsObject {
 public:
  // Reads the data objects of the bound form set into the list.
  virtual void LoadDataObjects(zbsStatus* status, ztfDataObjectList* list) = 0;
  virtual void LoadEntryIndex(zbsStatus* status, ztfEntryIndex* index) = 0;
  // Appends the text registered under the name to the object list, raising
  // the line counter by the line breaks the list held before.
  // The text lookups build their texts with the caller's numbered values
  // (none: a text that shows a numbered value answers 11302).
  virtual void AppendTextByName(zbsStatus* status, const char* name, ztfObjectList* list,
                                std::uint16_t* lineCounter, const ztfTextValues& values = {}) = 0;
  virtual std::unique_ptr<zinDisplayText> FindDisplayTextByName(zbsStatus* status, const char* name,
                                                                const ztfTextValues& values = {}) = 0;
  virtual std::unique_ptr<zinDisplayText> FindDisplayTextByKey(zbsStatus* status, const char* formName,
                                                               const char* fieldKey,
                                                               const ztfTextValues& values = {}) = 0;
  // The text of (lookup kind 0 or 1, block name, the form, field key or
  // none) appended to the list, the line counter raised by the line breaks
  // the list held before. The standard answer is 4
  // (ztf::kUnsupportedRequest).
  virtual void AppendTextByKey(zbsStatus* status, std::uint16_t kind, const char* name, ztfForm* form,
                               const char* key, ztfObjectList* list, std::uint16_t* lineCounter,
                               const ztfTextValues& values = {});
  // The display text of a form name and field key (null or empty: none),
  // the caller's; null when there is none. `all` 0 asks for the text of the
  // key's own set, otherwise for every set of the form joined; *pieces (when
  // given) receives the text's number of pieces, 0 when there is none. The
  // standard answer is 4.
  virtual std::unique_ptr<zinDisplayText> FindDisplayText(zbsStatus* status, const char* formName,
                                                          const char* key, std::uint16_t* pieces,
                                                          std::uint16_t all, const ztfTextValues& values = {});
  // Whether the index holds an entry for the name under a lookup kind (0 and
  // 1 the dependency tables, 3 the texts), the form and the key (null or
  // empty: none; withKey 0 asks without it); 0 when not. The standard answer
  // is 4.
  virtual std::uint16_t HasEntry(zbsStatus* status, std::uint16_t kind, const char* name, ztfForm* form,
                                 const char* key, std::uint16_t withKey);
};

// Lookup kinds of the store's index.
namespace ztfLookupKind {
inline constexpr std::uint16_t kTable0 = 0;
inline constexpr std::uint16_t kTable1 = 1;
inline constexpr std::uint16_t kText = 3;
}  // namespace ztfLookupKind

// The arguments of an object's action; each class reads the ones it needs.
struct ztfDataAction {
  ztfObjectList* list = nullptr;
  std::uint16_t* lineCounter = nullptr;
  // The form (and field key) a query is asked for; none by default.
  ztfForm* form = nullptr;
  const char* key = nullptr;
};

class ztfDataObject : public zfdBaseObject {
 public:
  static constexpr std::uint16_t kClassId = 1275;
  // Longest text the index file's reader expects, in characters; longer
  // texts are still read whole.
  static constexpr std::uint16_t kMaxTextChars = 1023;

  ztfDataObject() = default;
  explicit ztfDataObject(const char* name);
  ztfDataObject(const ztfDataObject&) = delete;
  ztfDataObject& operator=(const ztfDataObject&) = delete;

  std::uint16_t GetTypeId() const override { return kClassId; }
  // 1 for every data object.
  virtual std::uint16_t IsDataObject() const { return 1; }
  // The object's action; nothing when *status is set.
  virtual void Perform(zbsStatus* status, const ztfDataAction& action) = 0;
  virtual void SetOwner(ztfDataObjectSource* owner) { m_owner = owner; }
  virtual ztfDataObjectSource* GetOwner() const { return m_owner; }
  // The object's fields; the stream's status after the read, 0 when every
  // field arrived (also when the input ended right after them), 119 for a
  // field cut short.
  ZBS_NODISCARD virtual zbsStatus ReadBinary(zbsStream* stream);
  // The stream's status after the write.
  ZBS_NODISCARD virtual zbsStatus WriteBinary(zbsStream* stream) const;

  const zbsString& GetName() const { return m_name; }
  ZBS_NODISCARD zbsStatus SetName(const char* name) { return m_name.SetText(name); }

  // An empty object of a class id of this family; null for any other id or
  // without memory.
  static std::unique_ptr<ztfDataObject> Create(std::uint16_t classId);
  // The class id of the objects made from block-8000 records of a kind;
  // 0 outside 1-7.
  static std::uint16_t ClassIdOfKind(std::uint16_t kind);

 protected:
  ZBS_NODISCARD static zbsStatus ReadText(zbsStream* stream, zbsString* text);
  ZBS_NODISCARD static zbsStatus WriteText(zbsStream* stream, const zbsString& text);

 private:
  ztfDataObjectSource* m_owner = nullptr;  // not owned
  zbsString m_name;
};

// Kind 1 (class 1282): a name alone; its action does nothing.
class ztfDataNameObject : public ztfDataObject {
 public:
  static constexpr std::uint16_t kClassId = 1282;
  using ztfDataObject::ztfDataObject;
  std::uint16_t GetTypeId() const override { return kClassId; }
  void Perform(zbsStatus*, const ztfDataAction&) override {}
};

// Objects with a value text after the name.
class ztfDataTextObject : public ztfDataObject {
 public:
  ztfDataTextObject() = default;
  ztfDataTextObject(const char* name, const char* value);
  ZBS_NODISCARD zbsStatus ReadBinary(zbsStream* stream) override;
  ZBS_NODISCARD zbsStatus WriteBinary(zbsStream* stream) const override;
  const zbsString& GetValue() const { return m_value; }
  ZBS_NODISCARD zbsStatus SetValue(const char* value) { return m_value.SetText(value); }

 private:
  zbsString m_value;
};

// Kind 2 (class 1281): appends the text its store registers under the value.
class ztfDataValueObject : public ztfDataTextObject {
 public:
  static constexpr std::uint16_t kClassId = 1281;
  using ztfDataTextObject::ztfDataTextObject;
  std::uint16_t GetTypeId() const override { return kClassId; }
  void Perform(zbsStatus* status, const ztfDataAction& action) override;
  // Without an owner 1; otherwise the store appends the text registered
  // under the value to the list.
  void Perform(zbsStatus* status, ztfObjectList* list, std::uint16_t* lineCounter);
};

// Kinds 3-7 (classes 1279, 1278, 1283, 1285, 1284): named queries. The
// value text is the name the query asks the store's index for:
//   1279 and 1278: the keyed and grouped texts (lookup kinds 0 and 1) of the
//     name for a form and field;
//   1283: the display text registered under the name;
//   1284: the texts (lookup kind 3) of a form;
//   1285: the texts of a form and a field key.
// Asked, a query appends its answer to an object list: the texts of kinds 0
// and 1 as they are, a display text composed as full entries. Without an
// owner a query answers 0 (Query) or status 1 (QueryInto).
class ztfDataKindObject : public ztfDataTextObject {
 public:
  // 0 for a class id that is not one of these.
  explicit ztfDataKindObject(std::uint16_t classId) : m_classId(IsKindClass(classId) ? classId : 0) {}
  ztfDataKindObject(std::uint16_t classId, const char* name, const char* value);
  std::uint16_t GetTypeId() const override { return m_classId; }
  // QueryInto with the action's list, count, form and key.
  void Perform(zbsStatus* status, const ztfDataAction& action) override;
  static bool IsKindClass(std::uint16_t classId);

  // Whether the store's index has an answer for the query, the form and
  // the key (1279, 1278 and 1285 ask with the key, 1284 without); the name
  // query always answers 1, any query without an owner 0.
  std::uint16_t Query(zbsStatus* status, ztfForm* form = nullptr, const char* key = nullptr);
  // Runs the query and appends its answer to the list. For 1279 and 1278
  // *count is a line counter, raised by the line breaks the list held
  // before; for the display texts it becomes the list's item count before
  // the answer plus the answer's piece count. The store's status when it has
  // no answer; 1284 and 1285 without a form append nothing.
  void QueryInto(zbsStatus* status, ztfObjectList* list, std::uint16_t* count, ztfForm* form = nullptr,
                 const char* key = nullptr);
  // 1284 and 1285: the same query by a form's name key (and, for 1285, the
  // field key), appended to the list. Nothing happens without a form.
  void QueryForForm(zbsStatus* status, const zbsId8* formKey, const char* fieldKey, ztfObjectList* list,
                    std::uint16_t* count);

 private:
  void AppendAnswer(zbsStatus* status, std::unique_ptr<zinDisplayText> answer, ztfObjectList* list,
                    std::uint16_t* count);

  std::uint16_t m_classId;
};

class ztfDataObjectList : public zfdBaseObject {
 public:
  ztfDataObjectList();
  ~ztfDataObjectList() override;
  ztfDataObjectList(const ztfDataObjectList&) = delete;
  ztfDataObjectList& operator=(const ztfDataObjectList&) = delete;

  // Forgets the owner and deletes every object.
  void Clear();
  // Records the store and gives it to every object.
  void SetOwner(ztfDataObjectSource* owner);
  ztfDataObjectSource* GetOwner() const { return m_owner; }

  std::uint16_t GetCount() const { return m_objects.GetCount(); }
  ztfDataObject* GetAt(std::uint16_t index) const {
    return static_cast<ztfDataObject*>(static_cast<zbsObject*>(m_objects.GetAt(index)));
  }
  // Appends an object the list then keeps; 118 for null, and the object is
  // deleted when it cannot be kept.
  ZBS_NODISCARD zbsStatus Add(std::unique_ptr<ztfDataObject> object);

  // Clears the list and reads it; objects read before a failure stay. 3 for
  // a class id of no data object.
  ZBS_NODISCARD zbsStatus ReadBinary(zbsStream* stream);
  ZBS_NODISCARD zbsStatus WriteBinary(zbsStream* stream) const;

  // Appends an object per record of the definition's block 8000; the block's
  // open status when it cannot be opened, 3 for a record of a kind outside
  // 1-7. Objects made before a failure stay.
  ZBS_NODISCARD static zbsStatus BuildFromDefinition(ztfDataObjectList* list, zfdFormDefSet* definition);

 private:
  ztfDataObjectSource* m_owner = nullptr;
  zbsPtrArray m_objects;  // owned ztfDataObject items
};
