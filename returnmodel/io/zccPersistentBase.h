// Persistent objects: per-return state that is not a form value (interview
// state, filing status, review choices, import records, calculation
// dependencies, bookmarks and the like).
//
// A persistent object is attached to one target inside a return: the return
// itself, a form set, a form, or one field (field number and row) of a form.
// It sits in its target's list of attached objects, travels with the target
// when the return is saved and loaded, and is created by its class name when
// a return file is read.
//
// Every persistent class has one static class record (zccClassRecord) that
// names it, gives its 16-bit class id and the kind of target it attaches to,
// and holds the creators by which CreatePersistentObject makes an object of
// it. The record is registered once by a static initialiser of the class's
// source file (zccClassRegistrar); that source file must be linked into the
// program for the class to be known by name.
#pragma once

#include <cstdint>
#include <new>

#include "formlib/zfdBaseObject.h"
#include "foundation/alloc.h"
#include "foundation/status.h"
#include "returnmodel/base/status.h"
#include "returnmodel/base/ztfModelNode.h"

class zbsObArray;
class zbsStream;
class zbsStreamReader;
class zccPersistentBase;

// Kinds of target a persistent class attaches to.
namespace zccTarget {
inline constexpr std::int32_t kReturn = 0;
inline constexpr std::int32_t kFormSet = 1;
inline constexpr std::int32_t kForm = 2;
inline constexpr std::int32_t kField = 3;
}  // namespace zccTarget

// Longest class name stored in a return file.
inline constexpr std::uint16_t kMaxClassNameLength = 100;

// ---------------------------------------------------------------------------
// The static record of one persistent class.
struct zccClassRecord {
  using CreateNoTarget = zccPersistentBase* (*)();
  using CreateOnReturn = zccPersistentBase* (*)(zbsStatus* status, ztfReturnNode* ret);
  using CreateOnFormSet = zccPersistentBase* (*)(zbsStatus* status, ztfFormSetNode* formSet);
  using CreateOnForm = zccPersistentBase* (*)(zbsStatus* status, ztfFormNode* form);
  using CreateOnField = zccPersistentBase* (*)(zbsStatus* status, ztfFormNode* form,
                                               std::uint16_t field, std::uint16_t row);

  const char* name;          // what the return file stores
  std::int32_t classId;      // the 16-bit id its objects answer from GetTypeId
  std::int32_t targetKind;   // zccTarget
  CreateNoTarget createNoTarget;
  CreateOnReturn createOnReturn;
  CreateOnFormSet createOnFormSet;
  CreateOnForm createOnForm;
  CreateOnField createOnField;
  zccClassRecord* next;      // the process-wide list

  // Puts a record at the front of the process-wide list. A record already
  // listed is not listed twice.
  static void Register(zccClassRecord* record);
  // The first listed record whose name equals the text exactly (byte for
  // byte), else the null record.
  static const zccClassRecord* FindByName(const char* name);
  // The record lookups give when nothing matches: "NullTypeId", class id 0,
  // target kind 2, no creators.
  static const zccClassRecord* GetNullRecord();
  bool IsNull() const { return this == GetNullRecord(); }
};

// Registers a record from a static initialiser:
//   static zccClassRegistrar s_registrar(&MyClass::s_classRecord);
class zccClassRegistrar {
 public:
  explicit zccClassRegistrar(zccClassRecord* record) { zccClassRecord::Register(record); }
};

// Creators for a class's record; each answers null when memory runs out.
template <class T>
struct zccCreators {
  static zccPersistentBase* NoTarget();
  static zccPersistentBase* OnReturn(zbsStatus* status, ztfReturnNode* ret);
  static zccPersistentBase* OnFormSet(zbsStatus* status, ztfFormSetNode* formSet);
  static zccPersistentBase* OnForm(zbsStatus* status, ztfFormNode* form);
  static zccPersistentBase* OnField(zbsStatus* status, ztfFormNode* form, std::uint16_t field,
                                    std::uint16_t row);
};

// ---------------------------------------------------------------------------
class zccPersistentBase : public zfdBaseObject {
 public:
  static constexpr std::uint16_t kClassId = 304;
  static zccClassRecord s_classRecord;

  // Without target: every member zero.
  zccPersistentBase() = default;
  // On a target: records it and adds the object to the target's list; the
  // list's status goes into *status. Nothing is recorded when *status is set
  // on entry, nor when the target is missing (6).
  zccPersistentBase(zbsStatus* status, ztfReturnNode* ret);
  zccPersistentBase(zbsStatus* status, ztfFormSetNode* formSet);
  zccPersistentBase(zbsStatus* status, ztfFormNode* form);
  // A field target needs a form and a field number other than 0 (6 without).
  zccPersistentBase(zbsStatus* status, ztfFormNode* form, std::uint16_t field, std::uint16_t row);
  // Leaves its target's list. An object without target deletes its owned
  // object.
  ~zccPersistentBase() override;
  zccPersistentBase(const zccPersistentBase&) = delete;
  zccPersistentBase& operator=(const zccPersistentBase&) = delete;

  std::uint16_t GetTypeId() const override { return kClassId; }

  // 1 when the object may be lost with its form; 0 when it forbids
  // discarding the form.
  virtual int AllowsDiscard() const { return 1; }
  // Moves the object to another target of its own kind. Answers 0 when
  // *status is set on entry or the object has no target, else 1; on failure
  // *status is set and the object stays where it was.
  virtual int Attach(zbsStatus* status, ztfReturnNode* ret, ztfFormSetNode* formSet,
                     ztfFormNode* form, std::uint16_t field, std::uint16_t row);
  // Text dump; the base writes nothing.
  ZBS_NODISCARD virtual zbsStatus WriteText(zbsStream* stream);
  // The binary body; the base writes nothing. A subclass writes the base's
  // body first, then a tag and a version word, then its fields.
  ZBS_NODISCARD virtual zbsStatus WriteBinary(zbsStream* stream);
  ZBS_NODISCARD virtual zbsStatus ReadText(zbsStream* stream);
  // Reads the body written by WriteBinary, older versions included. *keep
  // tells the loader whether to keep the object (1) or delete it; the base
  // reads nothing and sets it to 1.
  ZBS_NODISCARD virtual zbsStatus ReadBinary(zbsStreamReader* reader, std::uint16_t* keep);
  virtual const zccClassRecord* GetClassRecord() const { return &s_classRecord; }

  // Target kind, tested in this order.
  bool IsReturnTarget() const { return m_return != nullptr && m_formSet == nullptr; }
  bool IsFormSetTarget() const { return m_formSet != nullptr && m_form == nullptr; }
  bool IsFormTarget() const { return m_form != nullptr && m_field == 0; }
  bool IsFieldTarget() const { return m_field != 0 && m_form != nullptr; }
  bool HasTarget() const {
    return IsReturnTarget() || IsFormSetTarget() || IsFormTarget() || IsFieldTarget();
  }

  // Copies each member into the outputs given (null ones are skipped).
  void GetTarget(ztfReturnNode** ret, ztfFormSetNode** formSet, ztfFormNode** form,
                 std::uint16_t* field, std::uint16_t* row) const;
  ztfReturnNode* GetReturn() const { return m_return; }
  ztfFormSetNode* GetFormSet() const { return m_formSet; }
  ztfFormNode* GetForm() const { return m_form; }
  std::uint16_t GetFieldNumber() const { return m_field; }
  std::uint16_t GetRow() const { return m_row; }

  // Marks the object's form set (and so its return) modified.
  void SetTargetModified();
  // Marks the object's return modified.
  void SetReturnModified();

  zbsObject* GetOwnedObject() const { return m_owned; }
  // Takes an object that is deleted with this one when it has no target.
  void SetOwnedObject(zbsObject* object) { m_owned = object; }

 private:
  // The list the object sits in, by its target kind; null without target.
  zbsObArray* GetTargetList() const;

  ztfReturnNode* m_return = nullptr;
  ztfFormSetNode* m_formSet = nullptr;
  ztfFormNode* m_form = nullptr;
  std::uint16_t m_field = 0;
  std::uint16_t m_row = 0;
  zbsObject* m_owned = nullptr;
};

// Creates an object of the named class on the target the arguments select,
// first match winning: a field number other than 0 -> on that field of the
// form; else a return; else a form set; else a form; else without target.
// Statuses: 522 unknown class; 545, 529, 524, 525 when the class does not
// attach to the chosen kind of target; 3 when no object came back. Null on
// failure (an object made before a failure is deleted); nothing when *status
// is set on entry.
zccPersistentBase* CreatePersistentObject(zbsStatus* status, const char* className,
                                          ztfReturnNode* ret, ztfFormSetNode* formSet,
                                          ztfFormNode* form, std::uint16_t field,
                                          std::uint16_t row);

// Deletes every object still in a target's list, last first, and empties the
// list. Owners call it when they are destroyed.
void zccDeleteAttachedObjects(zbsObArray* list);

// ---------------------------------------------------------------------------
template <class T>
zccPersistentBase* zccCreators<T>::NoTarget() {
  return zbs::New<T>(nullptr).release();
}
template <class T>
zccPersistentBase* zccCreators<T>::OnReturn(zbsStatus* status, ztfReturnNode* ret) {
  return zbs::New<T>(status, status, ret).release();
}
template <class T>
zccPersistentBase* zccCreators<T>::OnFormSet(zbsStatus* status, ztfFormSetNode* formSet) {
  return zbs::New<T>(status, status, formSet).release();
}
template <class T>
zccPersistentBase* zccCreators<T>::OnForm(zbsStatus* status, ztfFormNode* form) {
  return zbs::New<T>(status, status, form).release();
}
template <class T>
zccPersistentBase* zccCreators<T>::OnField(zbsStatus* status, ztfFormNode* form,
                                           std::uint16_t field, std::uint16_t row) {
  return zbs::New<T>(status, status, form, field, row).release();
}
