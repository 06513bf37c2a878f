// The filing steps' services over the return: making the right return
// current, reading and setting the check boxes that record the user's
// filing choices, verifying that the return may be filed electronically,
// and reading the filer's name and identifying line from the federal
// return. Which form and field each reads is named by the data blocks of
// the form-set definition, so no form or line name is built in here. They
// work on the active tax document and its return navigation.
//
// Every operation takes the status in and does nothing further once it is
// set.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "formlib/status.h"
#include "foundation/status.h"
#include "foundation/zbsId8.h"

class zfdFormDefSet;
class ztfFormSetBase;

namespace ztrFiling {
// Data blocks of a form-set definition used here.
inline constexpr std::uint16_t kSecondFilingBoxBlock = 4182;
inline constexpr std::uint16_t kFilingMethodBlock = 4205;
inline constexpr std::uint16_t kMainFormBlock = 7000;
// Texts of block 4100: the filer's first name, last name, middle initial
// and identifying line.
inline constexpr std::uint16_t kFirstNameText = 6;
inline constexpr std::uint16_t kLastNameText = 7;
inline constexpr std::uint16_t kMiddleInitialText = 8;
inline constexpr std::uint16_t kIdentifierText = 9;
// The status window's text.
inline constexpr std::uint16_t kIdsVerifying = 21544;
// Screens of verification's refusals.
inline constexpr std::uint16_t kMainRefused = 10520;
inline constexpr std::uint16_t kStateRefused = 10521;
inline constexpr std::uint16_t kStateOnlyRefused = 10522;
inline constexpr std::uint16_t kStateMissing = 10538;

using Progress = std::function<void(std::uint32_t, std::uint32_t)>;

// Makes the return of that name current when another one is.
ZBS_NODISCARD zbsStatus SwitchToReturn(zbsStatus status, const std::string& name);
// The screen to show next: the default when the return may be filed, else
// one of the refusal screens (10520-10522) or 10538 when the state return
// is missing. A status set before the conditions run answers the default.
std::uint16_t VerifyFilingEligibility(zbsStatus* status, std::uint16_t defaultScreen, bool showProgress,
                                      const Progress& progress);
// Writes the state's code (from the main definition's state list) into the
// main return's state-code field; false when the state is not listed or
// the field cannot be written.
bool SetStateFilingCode(const std::string& stateName, ztfFormSetBase* mainFormSet);
// The filing-method field's text ("0" when empty); true when it holds a
// value.
bool GetFilingCheckFieldText(zbsStatus* status, std::string* text);
void SetFilingCheckField(zbsStatus* status, ztfFormSetBase* formSet, const zbsId8& form, const zbsId8& field,
                         bool value);
// The main return, made current first; null on failure.
ztfFormSetBase* GetMainReturnForFiling();
// The main return's definition when it is a federal one, else null.
zfdFormDefSet* GetFederalDefinition();
void ReadFederalField(zbsStatus* status, const zbsId8& key, std::string* out);
void ReadFilerIdentifier(zbsStatus* status, std::string* out);
// "First M. Last", or "First Last" without a middle initial.
void ReadFilerName(zbsStatus* status, std::string* out);
// 0 without a filing method; else 1, 2 or 3 (3 also for any other value
// or a choice that cannot be read).
int GetFilingChoice(zbsStatus* status, ztfFormSetBase* formSet);
bool IsFilingBoxChecked(ztfFormSetBase* formSet);
}  // namespace ztrFiling
