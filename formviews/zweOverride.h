// Override and the prompts that protect calculated values: the rule that
// decides whether a field's value may be overridden, the Override menu
// entry's text and state, and the question asked when a recalculation
// changed a value the user is typing over.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/status.h"
#include "platform/wincore/wincore.h"

class afxCmdUI;
class ztfValueEntry;
class zweFieldEditor;

// Menu texts of the Override command (kZweCmdOverride).
inline constexpr std::uint16_t kZweOverrideText = 10513;        // "&Override\tCtrl+D"
inline constexpr std::uint16_t kZweCancelOverrideText = 10514;  // "Cancel &Override\tCtrl+D"
// The recalculation question: caption and the three parts of its text.
inline constexpr std::uint16_t kZweCalcCompleteCaption = 10517;
inline constexpr std::uint16_t kZweCalcChangedFrom = 10518;
inline constexpr std::uint16_t kZweCalcChangedTo = 10519;
inline constexpr std::uint16_t kZweCalcOverrideQuestion = 10520;
// The question of a calculated list field whose choice changes.
inline constexpr std::uint16_t kZweOverrideCalculatedList = 10586;

// Field flags the override rule reads.
namespace zweFieldFlag {
inline constexpr std::uint16_t kCalculated = 0x2;
inline constexpr std::uint16_t kConverted = 0x4;
inline constexpr std::uint16_t kOverridden = 0x8;
inline constexpr std::uint16_t kSupportingDetails = 0x10;
inline constexpr std::uint16_t kOpenToEntry = 0x1000;
}  // namespace zweFieldFlag

// A value may be overridden when its flags carry none of supporting
// details, converted, overridden and open to entry; when it is not
// calculated the value entry's first lock must be clear as well, and the
// second lock always.
bool zweIsOverridable(std::uint16_t flags, bool firstLock, bool secondLock);
// The same rule over a bound value entry: its field flags and its locks.
bool zweIsOverridable(const ztfValueEntry& entry);

// The Override entry for the open editor (null: none): its text id and
// whether it is enabled.
struct zweOverrideState {
  std::uint16_t textId = kZweOverrideText;
  bool enabled = false;
};
zweOverrideState zweGetOverrideState(zweFieldEditor* open);
// Sets the entry's text and state.
void zweUpdateOverrideUI(zweFieldEditor* open, afxCmdUI* ui);

// What the text field editor does after a recalculation.
enum class zweAfterCalc { kKeep, kReload, kOverride };
// The four cases: a field open to entry reloads when the texts differ and
// the box is unmodified (else keeps); a field not open to entry reloads
// an unmodified box; a modified box of an overridable field asks (Yes
// overrides and keeps the typed text, No reloads); anything else reloads.
// ask is called with the question's text and answers the button pressed.
template <class AskFn>
zweAfterCalc zweDecideAfterCalculation(bool acceptsEntry, bool modified, bool overridable, const std::string& boxText,
                                       const std::string& newText, AskFn ask);
// The question's text: 10518 + the box's text + 10519 + the new value +
// 10520; kNoMemory when it cannot be built.
ZBS_NODISCARD zbsStatus zweBuildCalcQuestion(const std::string& boxText, const std::string& newText,
                                             std::string* question);
// Asks the question in a message box (Yes and No, caption 10517).
int zweAskCalcQuestion(const std::string& question);

template <class AskFn>
zweAfterCalc zweDecideAfterCalculation(bool acceptsEntry, bool modified, bool overridable, const std::string& boxText,
                                       const std::string& newText, AskFn ask) {
  if (acceptsEntry) return boxText != newText && !modified ? zweAfterCalc::kReload : zweAfterCalc::kKeep;
  if (!modified) return zweAfterCalc::kReload;
  if (overridable) {
    std::string question;
    if (zweBuildCalcQuestion(boxText, newText, &question) != 0) return zweAfterCalc::kReload;
    return ask(question) == IDYES ? zweAfterCalc::kOverride : zweAfterCalc::kReload;
  }
  return zweAfterCalc::kReload;
}
