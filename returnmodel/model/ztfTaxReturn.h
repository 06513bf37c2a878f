// A return: the in-memory model of one tax return, its form sets, its
// attached persistent objects and its event hub. The document of the
// application owns one; it registers with the forms engine when made.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "formlib/zfdBaseObject.h"
#include "foundation/status.h"
#include "foundation/zbsId8.h"
#include "foundation/zbsPath.h"
#include "foundation/zbsPtrArray.h"
#include "returnmodel/base/ztfEventHub.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/model/ztfFormSetInfo.h"
#include "returnmodel/base/ztfModelNode.h"
#include "returnmodel/io/ztfReturnFileHeader.h"

class zbsStream;
class zbsStreamReader;
class zccPersistentBase;
class zfdFormLibrary;
class ztfEngine;
class ztfAbstractFormSet;
class ztfFormSetBase;
class ztfFormSetMember;
class ztfSeekTable;

class ztfTaxReturnBase : public zfdBaseObject, public ztfReturnNode {
 public:
  static constexpr std::uint16_t kClassId = 307;

  // Takes the engine's library and a copy of its shared-data path; when
  // *status is clear, joins the engine and posts kind 11.
  ztfTaxReturnBase(zbsStatus* status, ztfEngine* engine);
  // Posts kind 12, deletes the form sets, leaves the engine, deletes the
  // attached persistent objects.
  ~ztfTaxReturnBase() override;
  ztfTaxReturnBase(const ztfTaxReturnBase&) = delete;
  ztfTaxReturnBase& operator=(const ztfTaxReturnBase&) = delete;

  std::uint16_t GetTypeId() const override { return kClassId; }
  virtual std::uint16_t GetReturnWord() const { return 0; }
  // Receives the return word read from a file.
  virtual void OnReturnWordRead(std::uint16_t) {}
  void SetModified() override { m_modified = 1; }
  virtual std::uint16_t IsModified() const { return m_modified; }
  virtual void ClearModified() { m_modified = 0; }
  // The text export of every form set (type 0); the first failure is
  // answered; when all succeed the modified flag is cleared.
  ZBS_NODISCARD virtual zbsStatus WriteTextAll(zbsStream* stream, std::uint16_t clearModified, std::uint16_t writtenBy);
  virtual std::uint16_t HasLibraryChanged() const = 0;
  virtual std::uint16_t GetFormSetCount() const = 0;
  virtual ztfFormSetBase* GetFormSetAt(std::uint16_t index) const = 0;
  // A new empty form set of the return's own kind, to read a form-set
  // record into (ztfTaxReturn: a ztfFormSet that joins the list when
  // renamed to a known set).
  virtual ztfAbstractFormSet* CreateFormSet(zbsStatus* status) = 0;

  zfdFormLibrary* GetFormLibrary() const { return m_library; }
  ztfEngine* GetEngine() const { return m_engine; }
  ztfEngineNode* GetEngineNode() override;
  ztfEventHub* GetEventHub() override { return m_hub.get(); }
  const zbsPath* GetSharedDataPath() const { return m_sharedPath.get(); }
  ztfReturnFileHeader& GetHeader() { return m_header; }
  const ztfReturnFileHeader& GetHeader() const { return m_header; }
  std::uint16_t IsBeingDestroyed() const { return m_destroying; }

  // Form sets, in order of addition.
  ztfFormSetBase* FindFormSet(const char* name) const;
  ztfFormSetBase* FindFormSetByName(const char* name) const;
  ZBS_NODISCARD zbsStatus AddFormSet(ztfFormSetBase* formSet);
  void RemoveFormSet(ztfFormSetBase* formSet);
  std::uint16_t GetListedFormSetCount() const { return static_cast<std::uint16_t>(m_formSets.size()); }
  ztfFormSetBase* GetListedFormSet(std::uint16_t i) const;
  void SetActiveFormSet(ztfFormSetBase* formSet) { m_active = formSet; }
  ztfFormSetBase* GetActiveFormSet() const { return m_active; }
  // Any output may be null. Without an active form set every output is
  // null or 0.
  void GetActivePosition(ztfFormSetBase** formSet, ztfFormSetMember** form, std::uint16_t* field,
                         std::uint16_t* row) const;

  // Attached persistent objects, in order of attachment.
  zbsObArray* GetReturnObjectList() override { return &m_objects; }
  zbsObArray* GetPersistentObjectList() { return &m_objects; }
  zccPersistentBase* FindPersistentObject(std::uint16_t classId) const;

  // --- the attached return file (ztfReturnFile.cpp)
  // 544 when a file is already attached; else the stream is remembered.
  ZBS_NODISCARD zbsStatus AttachFile(zbsStream* stream);
  // The attached stream, forgotten; 543 in *status when none is attached.
  zbsStream* DetachFile(zbsStatus* status);
  zbsStream* GetAttachedFile() const { return m_attached; }
  // Writes the whole return (or only the named form set) to the stream:
  // header, return word, the form-set section, the return's objects and the
  // end bytes. 4 without a form library.
  // With alsoShared 1 the form set's shared parts then go to the
  // shared-data file (SaveSharedData; its status is not the save's).
  ZBS_NODISCARD zbsStatus Save(zbsStream* stream, ztfFormSetBase* formSet, std::uint16_t clearModified,
                               std::uint16_t writtenBy, std::uint16_t alsoShared = 0);
  // Save into the file at the path, replacing it atomically: a failed save
  // leaves the old file as it was.
  ZBS_NODISCARD zbsStatus SaveToFile(const char* path, ztfFormSetBase* formSet, std::uint16_t clearModified,
                                     std::uint16_t writtenBy, std::uint16_t alsoShared = 0);
  // The header, return word and form-set section alone.
  ZBS_NODISCARD zbsStatus WriteReturn(zbsStream* stream, ztfFormSetBase* formSet, std::uint16_t clearModified,
                                      std::uint16_t writtenBy);
  // Reads the attached file's header and the return's objects.
  ZBS_NODISCARD zbsStatus LoadFromFile();
  // One descriptor per form-set record of the attached file.
  ZBS_NODISCARD zbsStatus ReadFormSetInfos(ztfFormSetInfoList* list);
  ZBS_NODISCARD zbsStatus ReadFormSetRecords(ztfFormSetInfoList* list) { return ReadFormSetInfos(list); }
  // Loads the form set the descriptor names from the attached file; with
  // alsoShared 1 its shared parts then come from the shared-data file
  // (RefreshSharedData). A form that could not be read leaves its status
  // (501 for a form whose definition is gone) while the rest loads.
  ZBS_NODISCARD zbsStatus LoadFormSet(const ztfFormSetInfo* info, zbsId8* failedForm, std::uint16_t keepCalculated,
                                      std::uint16_t alsoShared = 0);
  // Reads the form-set record the descriptor names (the first record
  // without one) from the attached file into a form set of any kind, which
  // stays the caller's: the frame checks of LoadFormSet, then the form
  // set's own reader.
  ZBS_NODISCARD zbsStatus ReadFormSetRecord(const ztfFormSetInfo* info, ztfAbstractFormSet* into, zbsId8* failedForm);
  // LoadFormSet; the form set it added, null when it added none.
  ztfFormSetBase* CreateFormSetFromFile(zbsStatus* status, const ztfFormSetInfo* info, zbsId8* failedForm,
                                        std::uint16_t keepCalculated, std::uint16_t alsoShared = 0);

  // --- the shared-data file
  // Writes the form set's linked part (type 1) and the part shared by all
  // form sets (type 2, "SHAREDFORALL") into the shared-data file, keeping
  // the other form sets' records; null stands for the first form set.
  // Nothing without a shared-data path or shared forms. The old file stays
  // when the new one cannot be written.
  ZBS_NODISCARD zbsStatus SaveSharedData(ztfFormSetBase* formSet);
  // Replaces the loaded form set's shared forms by those of the shared-data
  // file.
  ZBS_NODISCARD zbsStatus RefreshSharedData(const char* formSetName);

  // --- the text form
  // Records {name ("SHAREDFORALL" for type 2), position} and writes the
  // form set's text export for the type.
  ZBS_NODISCARD zbsStatus WriteFormSetText(zbsStream* stream, std::vector<ztfTextTrailerEntry>* entries,
                                           ztfFormSetBase* formSet, std::uint16_t type);
  // Copies the form sets of an old text form whose names are not skipped,
  // byte for byte, recording each at its new position; 507 for an old file
  // whose trailer (or "Formset" line) cannot be read.
  ZBS_NODISCARD zbsStatus CopyOtherFormSetTexts(zbsStream* output, std::vector<ztfTextTrailerEntry>* entries,
                                                const char* oldTextPath, const std::vector<std::string>& skip);

  // Stored form sets the user removed: the next save leaves them out.
  ZBS_NODISCARD zbsStatus MarkFormSetRemoved(const ztfFormSetInfo* info);
  const ztfFormSetInfoList& GetRemovedFormSets() const { return m_removed; }

 protected:
  std::uint16_t m_returnWord = 0;

 private:
  // The header, the return word and the form-set section of the attached
  // file at the reader, the load context set; the reader is left after the
  // file's end bytes.
  ZBS_NODISCARD zbsStatus ReadFormSetFrame(zbsStreamReader* reader, ztfSeekTable* table, std::uint16_t keepCalculated);

  std::uint16_t m_modified = 0;
  zbsStream* m_attached = nullptr;
  ztfFormSetInfoList m_removed;
  ztfReturnFileHeader m_header;
  std::vector<ztfFormSetBase*> m_formSets;
  ztfFormSetBase* m_active = nullptr;
  std::unique_ptr<zbsPath> m_sharedPath;
  ztfEngine* m_engine;
  zfdFormLibrary* m_library;
  std::uint16_t m_destroying = 0;
  std::unique_ptr<ztfEventHub> m_hub;
  zbsObArray m_objects;
};

class ztfTaxReturn : public ztfTaxReturnBase {
 public:
  static constexpr std::uint16_t kClassId = 306;
  ztfTaxReturn(zbsStatus* status, ztfEngine* engine) : ztfTaxReturnBase(status, engine) {}

  std::uint16_t GetTypeId() const override { return kClassId; }
  std::uint16_t GetReturnWord() const override { return m_returnWord; }
  // 1 when the library's form-file sum differs from the last file's.
  std::uint16_t HasLibraryChanged() const override;
  std::uint16_t GetFormSetCount() const override { return GetListedFormSetCount(); }
  ztfFormSetBase* GetFormSetAt(std::uint16_t index) const override { return GetListedFormSet(index); }
  ztfFormSetBase* CreateFormSet(zbsStatus* status) override;
  virtual void SetReturnWord(std::uint16_t value) { m_returnWord = value; }
  // Registers (unregisters) the listener for an event kind on the return's
  // event hub; the hub's statuses (0 on success), zbs::kNoMemory when the
  // return was made without one.
  ZBS_NODISCARD zbsStatus SetIdFlag(std::uint16_t kind, ztfEventListener* listener) {
    ztfEventHub* hub = GetEventHub();
    return hub != nullptr ? hub->AddListener(listener, kind) : zbs::kNoMemory;
  }
  ZBS_NODISCARD zbsStatus ClearIdFlag(std::uint16_t kind, ztfEventListener* listener) {
    ztfEventHub* hub = GetEventHub();
    return hub != nullptr ? hub->RemoveListener(listener, kind) : zbs::kNoMemory;
  }
};

// Reads a saved return from its bytes into a return of its own on the
// engine, every form set of it as the program opens them: 0 when it reads
// back, else the status that refuses it. A save checks with it what it is
// about to put in place of the file.
ZBS_NODISCARD zbsStatus ztfReadBackSavedReturn(ztfEngine* engine, const std::vector<std::uint8_t>& bytes);

