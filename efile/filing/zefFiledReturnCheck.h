// What is still left to file electronically for a return, and why.
//
// zefFiledReturnCheck decides from the form-set definitions of the library
// (their filing check, block 4180, and their flags: 0x20000 a state
// definition, 0x4000 a state filed only with the federal return), the
// return's own form sets and the filing states its zefEntityStatus keeps.
// The state definitions of the federal return are those with a field of
// kind 1 named like the federal form set (zinFieldSearch). A name counts as
// filed with state 1, 2 or 3 (3: the tax authority answered, as when it
// accepted the return); 0, 4 and no record count as not filed.
//
// FindStoppedFormSets runs first: a form set is stopped from filing when
// the field its definition names in block 4184 holds a non-zero value.
//
// zefEntityConversionList (persistent class 2301) keeps the names the
// latest filing command sent; docs/formats.md has its stored form.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/status.h"
#include "returnmodel/io/zccPersistentBase.h"

class zfdFormDefSet;
class zinFieldSearch;
class ztfFormSetBase;
class ztfTaxReturnBase;

namespace zefCase {
inline constexpr int kFailure = 0;
inline constexpr int kNothingPasses = 1;
inline constexpr int kMissingDefinition = 2;
inline constexpr int kFederalOnly = 3;
inline constexpr int kStateOnly = 4;
inline constexpr int kBothStateWithFederal = 5;
inline constexpr int kBoth = 6;
inline constexpr int kStateMayBeChosen = 7;
inline constexpr int kBothFiled = 8;
inline constexpr int kStateOnlyWithFederal = 9;
inline constexpr int kNoStateProduct = 10;
inline constexpr int kStateMissingOtherFileable = 11;
inline constexpr int kStateFailsOtherFileable = 12;
inline constexpr int kStateFails = 13;
inline constexpr int kNothingLeft = 14;
}  // namespace zefCase

namespace zefStopped {
inline constexpr std::uint32_t kNone = 0;
inline constexpr std::uint32_t kSome = 1;
inline constexpr std::uint32_t kAll = 2;
// Texts of the product module: a form set neither found nor loaded.
inline constexpr std::uint16_t kIdsCaption = 514;
inline constexpr std::uint16_t kIdsText = 515;
}  // namespace zefStopped

class zefFiledReturnCheck {
 public:
  // Flags of form-set definitions.
  static constexpr std::int32_t kStateFlag = 0x20000;
  static constexpr std::int32_t kWithFederalFlag = 0x4000;

  // federalName must outlive the check.
  zefFiledReturnCheck(ztfTaxReturnBase* ret, const std::string& federalName);
  virtual ~zefFiledReturnCheck();
  zefFiledReturnCheck(const zefFiledReturnCheck&) = delete;
  zefFiledReturnCheck& operator=(const zefFiledReturnCheck&) = delete;

  // The case (zefCase) and, for 4, 5 and 6, the state's name. A status set
  // makes the case meaningless.
  int GetFilingCase(zbsStatus* status, std::string* stateName);
  // 1 when the form set is stopped from filing (and on any failure).
  std::uint16_t Run(zbsStatus* status, ztfFormSetBase* formSet);

 private:
  zfdFormDefSet* Definition(const std::string& name) const;
  bool Passes(zbsStatus* status, zfdFormDefSet* definition) const;
  bool IsFiled(zbsStatus* status, const std::string& name) const;
  zfdFormDefSet* MatchDefinition(std::size_t index) const;
  bool AnyCheckPasses(zbsStatus* status, bool statesOnly);
  bool AnyOtherStateFileable(zbsStatus* status, const std::string& stateName);
  void FindChosenState(zbsStatus* status, std::string* stateName);
  int DecideForState(zbsStatus* status, bool federalFiled, const std::string& stateName);
  int DecideWithoutState(zbsStatus* status, bool federalFiled, std::string* stateName);
  void FindMissingDefinitions(zbsStatus* status, std::vector<std::string>* names);

  ztfTaxReturnBase* m_return;
  const std::string& m_federalName;
  std::uint16_t m_missingDefinition = 0;
  std::unique_ptr<zinFieldSearch> m_stateSearch;
};

// Finds or loads a form set by name without making it current (null when
// it can be neither).
using zefFormSetLoader = std::function<ztfFormSetBase*(zbsStatus* status, const std::string& name)>;

// zefStopped::kNone, kSome or kAll (also for an empty list) into *result,
// the titles of the stopped form sets' definitions appended to titles. A
// form set that can be neither found nor loaded is reported to the user
// and answers kNoMemory, as lack of memory stops every caller alike.
void FindStoppedFormSets(zbsStatus* status, std::uint32_t* result, zefFiledReturnCheck& check,
                         const std::vector<std::string>& names, const zefFormSetLoader& load,
                         std::vector<std::string>* titles);

class zefEntityConversionList : public zccPersistentBase {
 public:
  static constexpr std::uint16_t kClassId = 2301;
  static constexpr std::uint16_t kVersion = 1;
  static zccClassRecord s_classRecord;

  zefEntityConversionList() = default;
  zefEntityConversionList(zbsStatus* status, ztfReturnNode* ret) : zccPersistentBase(status, ret) {}

  std::uint16_t GetTypeId() const override { return kClassId; }
  const zccClassRecord* GetClassRecord() const override { return &s_classRecord; }
  ZBS_NODISCARD zbsStatus WriteBinary(zbsStream* stream) override;
  // Another version leaves the list empty and the object unkept (status 0).
  // A name is read whole, however long its 16-bit length says it is.
  ZBS_NODISCARD zbsStatus ReadBinary(zbsStreamReader* reader, std::uint16_t* keep) override;

  void Clear() { m_names.clear(); }
  ZBS_NODISCARD zbsStatus AddName(const std::string& name);
  const std::vector<std::string>& GetNames() const { return m_names; }

 private:
  std::vector<std::string> m_names;
};

// The return's list, made when it has none; null with the status.
zefEntityConversionList* GetOrCreateConversionList(zbsStatus* status, ztfTaxReturnBase* ret);
