// Federal and state return navigation: the per-document named target
// "zrnTaxReturnNavigation" that switches the document's current form set
// between the main (federal) return and its state returns, removes state
// returns, and once per new choice of states asks whether the user wants to
// prepare the state return now. Other targets reach it by name to learn the
// main return's name and to switch returns.
//
// The update handlers are cheap: four answers are cached with the
// definition they were worked out for and forgotten when the current form
// set's definition changes or a command ran.
//
// The transfers live above this target: a state return below the federal one
// is brought up to date from it, last year's state data is offered when a
// state return becomes current, and the prior-year transfer (23606) runs,
// through the virtual operations below, which the product's target fills.
// This base transfers nothing: the dependent return opens as it is stored
// and 23606 stays disabled.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/status.h"
#include "interviewui/resources/status.h"
#include "shell/framework/zafNamedTarget.h"

class afxCmdUI;
class zfdFormDefBase;
class ztfDocument;
class ztfFormSetBase;
class ztrStateListDialog;

namespace zrn {
inline constexpr std::uint16_t kCmdGoToFederal = 23600;
inline constexpr std::uint16_t kCmdGoToState = 23601;
inline constexpr std::uint16_t kCmdRemoveState = 23602;
inline constexpr std::uint16_t kCmdRemoveThisState = 23603;
inline constexpr std::uint16_t kCmdSwitchReturn = 23604;
inline constexpr std::uint16_t kCmdRemoveEither = 23605;
inline constexpr std::uint16_t kCmdTransferPriorYear = 23606;
inline constexpr std::uint16_t kCmdRefresh = 23607;
inline constexpr std::uint16_t kCmdGoToFederalPosted = 23608;
inline constexpr std::uint16_t kCmdOfferStateReturn = 23609;
// Texts.
inline constexpr std::uint16_t kIdsConfirmRemove = 23651;
inline constexpr std::uint16_t kIdsGoToState = 23652;
inline constexpr std::uint16_t kIdsGoToFederal = 23653;
inline constexpr std::uint16_t kIdsRemoveThisState = 23654;
inline constexpr std::uint16_t kIdsRemoveState = 23655;
inline constexpr std::uint16_t kIdsTransfer = 23656;
inline constexpr std::uint16_t kIdsOneMoment = 23664;
inline constexpr std::uint16_t kIdsPrepareStateNow = 23673;
inline constexpr std::uint16_t kIdsStatesSection = 23674;
// The main return's definition offers transfers from last year's return.
inline constexpr std::int32_t kOffersTransfer = 0x10000;
// The value of [States] <main return> while no state is chosen.
inline constexpr const char* kNoStates = "None";

// What the start-up's state prompt does with the recorded [States] value of
// a main return and the names of the state returns chosen for it now.
struct StatePrompt {
  bool ask = false;    // ask whether to prepare the state return now
  bool write = false;  // write `value`
  std::string value;
};
StatePrompt DecideStatePrompt(const std::string& recorded, const std::vector<std::string>& states);
}  // namespace zrn

class zrnTaxReturnNavigation : public zafNamedTarget {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  static constexpr const char* kName = "zrnTaxReturnNavigation";

  explicit zrnTaxReturnNavigation(ztfDocument* document);
  ~zrnTaxReturnNavigation() override;

  // The definition lacks the federal flag.
  virtual bool IsNotFederal(ztfFormSetBase* formSet) const;
  // Last year's return into the open main return (23606): with a path that
  // file after the replace question, else the whole transfer command. 1 when
  // a transfer ran and succeeded; the base has no transfer and answers 0.
  virtual int TransferPriorYear(bool quiet, bool create, const char* path);
  // Whether a transfer can run at all (the conversion engine is there).
  virtual bool CanTransfer() const { return false; }
  // Brings the child return up to date from its parent; the base leaves it
  // as stored (0). A failed update answers its status.
  ZBS_NODISCARD virtual zbsStatus UpdateFromParent(ztfFormSetBase* parent, ztfFormSetBase* child);
  // Offers last year's data for a dependent return that just became current
  // (once per return); the base offers nothing.
  virtual void OfferPriorYearData(ztfFormSetBase* formSet);

  // The main return's name: from the current form set up through its
  // parents. 118 without a current form set.
  ZBS_NODISCARD zbsStatus GetMainFormSetName(std::string* name) const;
  // The definition above the named one (none for a federal definition or
  // one the library does not know).
  zfdFormDefBase* FindParentDefinition(zbsStatus* status, const std::string& name) const;
  std::string GetParentName(const std::string& name) const;
  // The form set of that name, opened through its parents from the start
  // form set (null: the current one) and, with makeCurrent, made current.
  ztfFormSetBase* GoToReturn(zbsStatus* status, const std::string& name, bool makeCurrent,
                             ztfFormSetBase* start = nullptr);
  // The state-return definitions chosen for a main return.
  ZBS_NODISCARD zbsStatus LoadStateList(const std::string& mainName, std::vector<zfdFormDefBase*>* list) const;
  // Whether the main return has state returns (cached).
  bool HasStateReturns();
  const std::vector<zfdFormDefBase*>& GetStateList() const { return m_states; }

  // Forgets the cached answers and posts 23607.
  void ResetCommandState();
  // Forgets the answers worked out for another definition.
  void ValidateCommandState();

  // Command handlers (public for the start-up chain and tests).
  void GoToFederal();
  void GoToState();
  void RemoveState();
  void RemoveThisState();
  void PromptForStateReturn();
  void RefreshCommandState();

 protected:
  // The state choice; 1 for OK with the chosen name. Tests replace it.
  virtual int RunStateChoice(ztrStateListDialog& dialog);
  // A question with OK and Cancel (defaultOk: OK the default); IDOK or
  // IDCANCEL.
  virtual int AskRemove(bool defaultOk);

 private:
  void OnUpdateGoToFederal(afxCmdUI* ui);
  void OnUpdateGoToState(afxCmdUI* ui);
  void OnUpdateRemoveState(afxCmdUI* ui);
  void OnUpdateRemoveThisState(afxCmdUI* ui);
  void OnUpdateSwitch(afxCmdUI* ui);
  void OnUpdateRemoveEither(afxCmdUI* ui);
  void OnUpdateTransfer(afxCmdUI* ui);
  void OnTransfer();
  void OnSwitch();
  void OnRemoveEither();

  const zfdFormDefBase* CurrentDefinition() const;
  // Federal current: 2; a dependent return: 1; none: 0.
  int FederalState();
  bool CanRemoveAState();
  bool CanRemoveThisState();
  // The interview mode of the current kind is on (and the interview
  // offered).
  bool InterviewModeOn() const;
  ztfFormSetBase* OpenFormSetPath(zbsStatus* status, ztfFormSetBase* start, const std::string& name, int depth);
  bool IsBelow(const std::string& ancestor, const std::string& name, std::string* child, bool* direct,
               int depth) const;
  void SwitchTo(const std::string& name);

  ztfDocument* m_document;
  int m_federalState = 0;
  const zfdFormDefBase* m_federalDefinition = nullptr;
  int m_hasStates = 0;
  const zfdFormDefBase* m_statesDefinition = nullptr;
  int m_removeState = 0;
  const zfdFormDefBase* m_removeStateDefinition = nullptr;
  int m_removeThis = 0;
  const zfdFormDefBase* m_removeThisDefinition = nullptr;
  std::vector<zfdFormDefBase*> m_states;
  HWND m_activeWindow = nullptr;
};
