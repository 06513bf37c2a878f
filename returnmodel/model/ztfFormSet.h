// Form sets: one named group of forms of a return built from one form-set
// definition of the form library (the federal return, each state return).
//
// ztfAbstractFormSet holds what every form set shares, including its record
// in the return file; ztfFormSetBase adds the return, the forms, the
// definition and the lookups; ztfFormSet is the concrete class that makes
// forms and keeps the marker field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "formlib/zfdBaseObject.h"
#include "foundation/status.h"
#include "foundation/zbsId8.h"
#include "foundation/zbsPtrArray.h"
#include "foundation/zbsString.h"
#include "returnmodel/io/loadcontext.h"
#include "returnmodel/base/status.h"
#include "returnmodel/base/ztfEventHub.h"
#include "returnmodel/model/ztfFormSetMember.h"
#include "returnmodel/base/ztfModelNode.h"

class zbsStream;
class zbsStreamReader;
class zccPersistentBase;
class zfdFormDefBase;
class zfdFormDefSet;
class ztfCopyPath;
class ztfForm;
class ztfTaxReturnBase;

// Kind flags of a form set, copied from its definition's flags.
namespace ztfKindFlag {
inline constexpr std::uint16_t kSelectable = 1;  // definition flag 0x10000
inline constexpr std::uint16_t kStateReturn = 2;  // definition flag 0x20000: a state return's set
// Definition flag 0x40000: the third kind of set, kept beside the federal
// and the state returns.
inline constexpr std::uint16_t kThirdKindSet = 8;
}  // namespace ztfKindFlag

class ztfFormBase;

class ztfAbstractFormSet : public zfdBaseObject {
 public:
  static constexpr std::uint16_t kClassId = 302;

  ztfAbstractFormSet() = default;
  ztfAbstractFormSet(const ztfAbstractFormSet&) = delete;
  ztfAbstractFormSet& operator=(const ztfAbstractFormSet&) = delete;

  std::uint16_t GetTypeId() const override { return kClassId; }
  // By name, in string order.
  int Compare(const zbsObject* other) const override;
  virtual const char* GetName() const = 0;
  virtual std::uint16_t GetKindFlags() const { return 0; }
  virtual std::uint32_t NextSerial() = 0;
  virtual std::uint16_t GetCompatibilityFlag() const { return m_compatibility; }
  // The record of the given type and its forms section. *failedForm gets the
  // name key of the first form that failed to read.
  ZBS_NODISCARD virtual zbsStatus ReadBinary(zbsStreamReader* reader, std::uint16_t type, zbsId8* failedForm);
  // The record of the given type (0 own, 1 linked, 2 shared) and its forms
  // section: the forms whose sharing class is the type, never those of kind
  // 4 or 8. The written-by values change nothing in the record.
  ZBS_NODISCARD virtual zbsStatus WriteBinary(zbsStream* stream, std::uint16_t writtenBy, std::uint32_t formFileSum,
                                              std::uint16_t clearModified, std::uint16_t writtenByFlag,
                                              std::uint16_t type);
  ZBS_NODISCARD virtual zbsStatus PostFormCountEvent(std::uint16_t) { return 0; }
  ZBS_NODISCARD virtual zbsStatus WriteText(zbsStream* stream, std::uint16_t clearModified, std::uint16_t writtenBy,
                                            std::uint16_t type) = 0;
  virtual ztfFormSetMember* CreateForm(zbsStatus* status) = 0;
  virtual ztfTaxReturnBase* GetReturn() const = 0;
  virtual ztfFormSetMember* FindFormMatching(const zbsId8& nameKey, std::uint32_t serial) const = 0;
  virtual std::uint16_t GetFormCount() const = 0;
  virtual ztfFormSetMember* GetFormAt(std::uint16_t index) const = 0;
  virtual void RaiseSerial(std::uint32_t n) = 0;
  virtual std::uint16_t IsVersionAtLeast6() const;
  ZBS_NODISCARD virtual zbsStatus Rename(const char* name) = 0;
  virtual void SetKindFlags(std::uint16_t) {}
  // Around the reading of a forms section (ReadBinary).
  virtual void BeginReadingForms() {}
  virtual void EndReadingForms() {}
  // The forms made while the section is read that no record holds.
  virtual std::size_t CountHeldForms() const { return 0; }
  virtual void SetCompatibility(const std::uint32_t* sum, std::uint16_t a, std::uint16_t b,
                                std::uint16_t c);
  virtual std::uint16_t IsLibraryChanged() const { return m_libraryChanged; }

  std::uint32_t GetCounter(std::uint16_t type) const;
  void BumpCounter(std::uint16_t type);
  std::uint16_t IsPartChanged(std::uint16_t type) const;
  void SetCollapsibleWorksheets(std::uint16_t flag);
  std::uint16_t GetCollapsibleWorksheets() const { return m_collapsible; }
  std::uint16_t IsModified() const { return m_modified; }
  void SetLibraryChanged(std::uint16_t flag) { m_libraryChanged = flag; }
  std::uint16_t GetSecondCompatibilityFlag() const { return m_secondCompatibility; }
  void SetVersionText(const char* text) { m_version = text; }
  void RecordFirstFailure(zbsStatus status, const zbsId8& nameKey);
  void GetFirstFailure(zbsStatus* status, zbsId8* nameKey) const;

  // Stored form records of a record type that could not be read (a form
  // whose definition left the library, say): kept as they were stored and
  // written back unchanged with the forms of that type. Records of a file
  // in the other byte order are turned into this program's order when they
  // are written (ztfConvertStoredRecord); one that cannot be turned fails
  // the save with ztf::kOtherOrderKept and stays kept.
  using StoredRecord = std::vector<std::uint8_t>;
  const std::vector<StoredRecord>& GetKeptRecords(std::uint16_t type) const;
  // `otherOrder` for a record of a file in the other byte order, stored at
  // the data version `dataVersion`.
  void KeepRecord(std::uint16_t type, StoredRecord record, bool otherOrder = false,
                  std::uint8_t dataVersion = kReturnDataVersion);
  void DropKeptRecords(std::uint16_t type);
  // The type of the record ReadBinary is reading (0 outside it): forms
  // carry their object sections only in records of type 0.
  std::uint16_t GetReadingType() const { return m_readingType; }
  // The number of forms in the forms section being read.
  std::uint16_t GetReadingFormCount() const { return m_readingCount; }

 protected:
  // Marks the form set (and its return) modified.
  virtual void MarkModified() { m_modified = 1; }
  void ClearModifiedFlag() { m_modified = 0; }

 private:
  std::uint32_t m_changeCounter = 1;
  std::uint32_t m_sharedCounter = 0;
  std::uint32_t m_linkedCounter = 0;
  std::uint16_t m_collapsible = 1;
  std::uint16_t m_modified = 1;
  std::uint16_t m_sharedChanged = 0;
  std::uint16_t m_linkedChanged = 0;
  std::uint16_t m_compatibility = 0;
  std::uint16_t m_secondCompatibility = 1;
  std::uint16_t m_libraryChanged = 0;
  zbsStatus m_failureStatus = 0;
  zbsId8 m_failureKey;
  std::string m_version;
  std::vector<StoredRecord> m_kept[3];
  bool m_keptOtherOrder[3] = {false, false, false};
  std::uint8_t m_keptVersion[3] = {kReturnDataVersion, kReturnDataVersion, kReturnDataVersion};
  std::uint16_t m_readingType = 0;
  std::uint16_t m_readingCount = 0;
};

// ---------------------------------------------------------------------------
class ztfFormSetBase : public ztfAbstractFormSet, public ztfFormSetNode {
 public:
  static constexpr std::uint16_t kClassId = 300;

  // By name: 520 when the library has no such form-set definition. Joins the
  // return unless the definition has flag bit 11. Posts kind 13.
  ztfFormSetBase(zbsStatus* status, ztfTaxReturnBase* ret, const char* name);
  // By definition: joins the return; posts kind 13.
  ztfFormSetBase(zbsStatus* status, ztfTaxReturnBase* ret, zfdFormDefSet* definition);
  // Empty: no name, no definition, not in the return's list; posts kind 13.
  ztfFormSetBase(zbsStatus* status, ztfTaxReturnBase* ret);
  ~ztfFormSetBase() override;

  std::uint16_t GetTypeId() const override { return kClassId; }
  const char* GetName() const override { return m_name.GetText(); }
  std::uint16_t GetKindFlags() const override { return m_kindFlags; }
  std::uint32_t NextSerial() override { return ++m_serial; }
  ztfTaxReturnBase* GetReturn() const override { return m_return; }
  ztfFormSetMember* FindFormMatching(const zbsId8& nameKey, std::uint32_t serial) const override;
  std::uint16_t GetFormCount() const override { return static_cast<std::uint16_t>(m_forms.size()); }
  ztfFormSetMember* GetFormAt(std::uint16_t index) const override;
  void RaiseSerial(std::uint32_t n) override {
    if (n > m_serial) m_serial = n;
  }
  // 539 when the library has no definition of the name; the form set then
  // stays out of the return's list.
  ZBS_NODISCARD zbsStatus Rename(const char* name) override;
  virtual void CloseCopyGap(ztfFormSetMember* form) = 0;

  // While a forms section is read, a form made that no record holds (a copy
  // before a stored copy that the section does not have) takes no serial
  // yet: one taken then could be the serial a later record holds. The held
  // forms are numbered once the section is read, past every serial read.
  bool HoldsSerials() const { return m_holdSerials; }
  ZBS_NODISCARD zbsStatus HoldSerial(ztfFormBase* form);
  void BeginReadingForms() override { m_holdSerials = true; }
  void EndReadingForms() override;
  std::size_t CountHeldForms() const override { return m_held.size(); }

  // --- ztfFormSetNode
  ztfEventHub* GetEventHub() override { return m_hub.get(); }
  ztfReturnNode* GetReturnNode() override;
  zbsObArray* GetFormSetObjectList() override { return &m_objects; }
  void SetModified() override;

  zfdFormDefSet* GetFormDefinition() const { return m_definition; }
  // The form set this one works for (one whose definition keeps it out of
  // the return's list is bound to the form set it serves); null when it has
  // none. Not owned: the owner outlives the form sets bound to it.
  ztfFormSetBase* GetOwnerFormSet() const { return m_owner; }
  void SetOwnerFormSet(ztfFormSetBase* owner) { m_owner = owner; }
  const std::vector<ztfFormSetMember*>& GetFormList() const { return m_forms; }
  zbsObArray* GetPersistentObjectList() { return &m_objects; }
  zccPersistentBase* FindPersistentObject(std::uint16_t classId) const;

  ztfFormSetMember* FindForm(const zbsId8& nameKey, std::uint16_t copy) const;
  ztfFormSetMember* FindFormOfDefinition(const zfdFormDefBase* definition, std::uint16_t copy) const;
  ztfFormSetMember* FindFormByName(const zbsId8& nameKey) const;
  std::uint16_t GetHighestCopyNumber(const zbsId8& nameKey) const;
  // The number the copy-limit checks compare with a definition's limit: the
  // highest copy number of the name (the count when all are numbered 0).
  std::uint16_t GetNextCopyNumber(const zbsId8& nameKey) const { return GetHighestCopyNumber(nameKey); }
  ztfFormSetMember* FindIndexedNode(std::uint32_t serial) const;

  ztfFormSetMember* GetActiveForm() const { return m_active; }
  void SetActiveForm(ztfFormSetMember* form) { m_active = form; }
  // 500 (outputs 0) without an active form.
  ZBS_NODISCARD zbsStatus GetActivePosition(ztfFormSetMember** form, std::uint16_t* field, std::uint16_t* row) const;
  std::uint32_t GetSerial() const { return m_serial; }

  // The qualified path of a form of the definition: the definition's name
  // after those of its parent definitions (record text 11) for as long as a
  // definition is a child form, numbered copies taking their numbers from the
  // copy path's last entry backwards. 501 when a definition is not in the
  // form set's definitions.
  ZBS_NODISCARD zbsStatus BuildPath(const zfdFormDefBase* definition, const ztfCopyPath& copies,
                                    std::string* path) const;
  // The form the built path names; unless noCreate is set the missing forms
  // are created. *form is null when there is none.
  ZBS_NODISCARD zbsStatus ResolvePath(ztfForm** form, const zfdFormDefBase* definition, const ztfCopyPath& copies,
                                      bool noCreate);

  // Keeps the form in both sorted lists; 3 when memory runs out.
  ZBS_NODISCARD zbsStatus InsertForm(ztfFormSetMember* form);
  void RemoveForm(ztfFormSetMember* form);
  // Moves a form whose order changed (a new copy number) to its place in the
  // form list.
  void ResortForm(ztfFormSetMember* form);

  void SetKindFlag(std::uint16_t bits) { m_kindFlags |= bits; }
  void ClearKindFlag(std::uint16_t bits) { m_kindFlags &= static_cast<std::uint16_t>(~bits); }
  void RecomputeKindFlags();

  // The flags for the calculate-after-load codes of form definitions (1 for
  // definition flag 0x10, 2 for 0x20): when the flag of a form's code is set,
  // creating the form also recalculates the forms that read it. Other codes
  // have no flag: reading gives 0 and setting changes nothing.
  std::uint16_t GetCalcAfterLoadFlag(std::uint16_t code) const {
    return code == 1 ? m_calcAfterLoad1 : code == 2 ? m_calcAfterLoad2 : 0;
  }
  void SetCalcAfterLoadFlag(std::uint16_t code, std::uint16_t flag) {
    if (code == 1) m_calcAfterLoad1 = flag;
    if (code == 2) m_calcAfterLoad2 = flag;
  }

  bool HasSharedForms() const;
  bool DefinitionHasSharedForms() const;
  std::uint16_t IsBeingDestroyed() const;
  ZBS_NODISCARD zbsStatus PostEvent34();
  ZBS_NODISCARD zbsStatus PostEvent35();

 protected:
  void MarkModified() override { SetModified(); }

 private:
  void Init(zbsStatus* status);
  ZBS_NODISCARD zbsStatus Lookup(const char* name);

  ztfTaxReturnBase* m_return;
  zbsObArray m_objects;
  std::vector<ztfFormSetMember*> m_forms;     // in the forms' own order
  std::vector<ztfFormSetMember*> m_bySerial;  // the node index
  std::uint16_t m_destroying = 0;
  zbsString m_name;
  zfdFormDefSet* m_definition = nullptr;
  ztfFormSetMember* m_active = nullptr;
  ztfFormSetBase* m_owner = nullptr;
  std::uint32_t m_serial = 0;
  bool m_holdSerials = false;
  std::vector<ztfFormBase*> m_held;
  std::unique_ptr<ztfEventHub> m_hub;
  std::uint16_t m_kindFlags = 0;
  std::uint16_t m_calcAfterLoad1 = 0;
  std::uint16_t m_calcAfterLoad2 = 0;
};

// ---------------------------------------------------------------------------
class ztfFormSet;
// Makes an empty form on a form set; installed by the form classes.
using ztfFormMaker = ztfFormSetMember* (*)(zbsStatus* status, ztfFormSet* formSet);

class ztfFormSet : public ztfFormSetBase {
 public:
  static constexpr std::uint16_t kClassId = 316;
  using ztfFormSetBase::ztfFormSetBase;
  ~ztfFormSet() override;

  // Installs another maker of forms (null: the form set makes ztfForm
  // objects); answers the previous one.
  static ztfFormMaker SetFormMaker(ztfFormMaker maker);
  // The definition of a form set that is a ztfFormSet; null for another
  // kind of form set, none, or one without a definition.
  static zfdFormDefSet* DefinitionOf(ztfFormSetBase* formSet);
  // The form of that name in a form set that is a ztfFormSet; null for
  // another kind of form set, none, a blank name or no such form.
  static ztfForm* FindNamedForm(ztfFormSetBase* formSet, const zbsId8& name);

  std::uint16_t GetTypeId() const override { return kClassId; }
  ZBS_NODISCARD zbsStatus PostFormCountEvent(std::uint16_t count) override;
  // The record and, for type 0, the form set's object section.
  ZBS_NODISCARD zbsStatus ReadBinary(zbsStreamReader* reader, std::uint16_t type, zbsId8* failedForm) override;
  ZBS_NODISCARD zbsStatus WriteBinary(zbsStream* stream, std::uint16_t writtenBy, std::uint32_t formFileSum,
                                      std::uint16_t clearModified, std::uint16_t writtenByFlag,
                                      std::uint16_t type) override;
  ZBS_NODISCARD zbsStatus WriteText(zbsStream* stream, std::uint16_t clearModified, std::uint16_t writtenBy,
                                    std::uint16_t type) override;
  // An empty ztfForm (or what the installed maker makes); 3 when none can
  // be made.
  ztfFormSetMember* CreateForm(zbsStatus* status) override;
  ztfFormSetMember* CreateNamedForm(zbsStatus* status, const zbsId8& nameKey, std::uint16_t copy,
                                    std::uint16_t flag);
  ztfFormSetMember* CreateFormCopy(zbsStatus* status, const zbsId8& nameKey, std::uint16_t copy,
                                   std::uint16_t flag);
  std::uint16_t IsLibraryUnchanged() const { return IsLibraryChanged() != 1; }
  ZBS_NODISCARD zbsStatus SetMarker();
  ZBS_NODISCARD zbsStatus ClearMarker();
  bool HasMarkerForm();
  bool IsMarkerSet();
  ZBS_NODISCARD zbsStatus WriteObjects(zbsStream* stream);
  ZBS_NODISCARD zbsStatus ReadObjects(zbsStreamReader* reader);
  // The form set's text export; the exporter is installed by the text code.
  ZBS_NODISCARD virtual zbsStatus WriteTextExport(zbsStream* stream, std::uint16_t clearModified,
                                                  std::uint16_t writtenBy, std::uint16_t type);
  // The header lines of the export block alone.
  ZBS_NODISCARD zbsStatus WriteTextHeader(zbsStream* stream, std::uint16_t writtenBy, std::uint32_t formFileSum,
                                          std::uint16_t type);
  // The lines of every form of the form set that is not a child or
  // supporting-details form (those follow their parents).
  ZBS_NODISCARD zbsStatus WriteFormTexts(zbsStream* stream, std::uint16_t type);
  ZBS_NODISCARD static zbsStatus WriteTextSeparator(zbsStream* stream);
  // The form set's error count from the engine's error counter; 0 without
  // one.
  std::uint16_t GetErrorCount();
  void CloseCopyGap(ztfFormSetMember* form) override;

 private:
  // The marker form and field named by the definition's block 4180.
  bool GetMarker(zbsId8* form, zbsId8* field);
  // The marker form (copy 0) and its field number; false when either is missing.
  bool FindMarker(ztfFormSetMember** form, std::uint16_t* field);
};
