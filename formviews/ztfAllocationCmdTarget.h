// Allocation between taxpayer and spouse: the return document's named
// target "ztfAllocationCmdTarget" answers which amount fields may be
// allocated to the taxpayer ("T"), the spouse ("S") or both ("J"), what a
// field's allocation is, whether it is split on a split statement, and
// serves the commands of the "TSJ Context" menu and the tip of the
// allocation button.
//
// A field's allocation record (block 2155 of its form definition, see
// docs/formats.md) names the form and field that hold its letter. The
// document registers the target only when a form of its form set carries
// such records, through its form-set target hook (ztfDocument.h) that the
// program installs at start-up; without the target every allocation
// question answers no.
#pragma once

#include <cstdint>
#include <string>

#include "formviews/status.h"
#include "formviews/zweFormRenderer.h"
#include "foundation/status.h"
#include "foundation/zbsId8.h"
#include "foundation/zbsString.h"
#include "returnmodel/base/status.h"
#include "shell/framework/zafNamedTarget.h"

class afxCmdUI;
class ztfDocument;
class ztfForm;
class ztfFormBase;
class ztfFormSetBase;
class zfdFormDef;

// Commands of the "TSJ Context" menu (10005).
inline constexpr UINT kZtfCmdTaxpayer = 10034;
inline constexpr UINT kZtfCmdSpouse = 10035;
inline constexpr UINT kZtfCmdJoint = 10036;
inline constexpr UINT kZtfCmdSplitStatement = 10037;
inline constexpr UINT kZtfTsjContextMenu = 10005;
// Sent to the allocation buttons after an allocation changed.
inline constexpr UINT kZtfMsgAllocationChanged = 0x2736;
// The allocation tip: text, caption, and the clicks before it shows.
inline constexpr std::uint16_t kZtfAllocationTip = 10654;
inline constexpr std::uint16_t kZtfAllocationTipCaption = 10657;
inline constexpr std::uint16_t kZtfAllocationTipClicks = 3;
// The allocation button's tooltip.
inline constexpr std::uint16_t kZtfAllocationButtonTip = 10610;
// The block of a form definition with the fields' allocation records.
inline constexpr std::uint16_t kZtfAllocationBlock = 2155;
// A form definition's flag of a form of totals of supporting details or
// split statements. (A field's permission to be allocated is its record's,
// zfdFieldRecordView::AllowsAllocation.)
inline constexpr std::int32_t kZtfSplitStatementForm = 0x4000;
// The mark kind of an allocatable field on a split-statement form.
inline constexpr std::uint16_t kZtfAllocationMark = 5;


// The four names of a field's allocation record.
struct ztfAllocationRecord {
  zbsId8 firstForm;
  zbsId8 firstField;
  zbsId8 secondForm;
  zbsId8 secondField;
};
// The field's allocation record; zfd::kNotFound or the block's status when
// it has none.
ZBS_NODISCARD zbsStatus ztfReadAllocationRecord(zfdFormDef* definition, std::uint16_t field,
                                                ztfAllocationRecord* record);
// Whether any form definition of the form set carries allocation records.
bool ztfHasAllocationRecords(ztfFormSetBase* set);
// Registers the document's allocation target when its current form set
// carries allocation records and removes it otherwise; allocation is on
// and the tip follows [Preferences] TSJShowTip (default 1). kNoMemory when
// it cannot be made. The document's form-set target hook
// (ztfSetFormSetTargetHook).
ZBS_NODISCARD zbsStatus ztfRegisterAllocationTarget(ztfDocument* document);

class ztfAllocationCmdTarget : public zafNamedTarget, public zweAllocationSource {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  static constexpr const char* kName = "ztfAllocationCmdTarget";

  // suppressedTip: [Preferences] TSJShowTip was 0.
  ztfAllocationCmdTarget(ztfDocument* document, bool on, bool suppressedTip);
  ~ztfAllocationCmdTarget() override;

  // --- its own operations
  virtual bool IsOn() { return m_on != 0; }
  // Stores the letter as the field's allocation at the active position.
  ZBS_NODISCARD virtual zbsStatus SetAllocation(char letter);
  virtual void AdjustFieldPrompt(std::uint16_t* promptId) { (void)promptId; }
  ZBS_NODISCARD virtual zbsStatus OpenSplitStatement(ztfDocument* document, ztfFormBase* statement);

  // --- questions of the editors, buttons and renderer
  ZBS_NODISCARD zbsStatus GetActivePosition(ztfForm** form, std::uint16_t* field, std::uint16_t* row);
  bool IsAllocatableField(ztfForm* form, std::uint16_t field);
  bool IsAmountField(ztfForm* form, std::uint16_t field);
  // The field's split statement: a child form of the referenced form (its
  // definition must carry 0x4000), copy number = row; made with create.
  ZBS_NODISCARD zbsStatus FindSplitStatement(ztfForm* form, std::uint16_t field, std::uint16_t row, bool create,
                                             ztfFormBase** statement);
  bool HasSplitStatement(ztfForm* form, std::uint16_t field, std::uint16_t row);
  bool CanSplit(ztfForm* form, std::uint16_t field, std::uint16_t row);
  // The field's allocation text ("T" when the allocation form is missing);
  // form null: the active position.
  ZBS_NODISCARD zbsStatus GetAllocationText(std::string* text, ztfForm* form, std::uint16_t field,
                                            std::uint16_t row);
  // 5 when allocation is on, the form carries 0x4000 and the field is
  // allocatable; else 0.
  std::uint16_t GetMarkKind(ztfForm* form, std::uint16_t field);
  // A click of an allocation button: counts it and shows the tip at the
  // third when it is not suppressed and the active field holds an amount.
  void OnAllocationButtonClick();
  std::uint16_t GetTipCounter() const { return m_tipCounter; }
  bool IsTipSuppressed() const { return m_tipSuppressed != 0; }

  // zweAllocationSource: the screen device's questions while it draws.
  bool IsShowingAllocations() override { return IsOn(); }
  bool IsExcluded(ztfForm* form, std::uint16_t field) override;
  std::string AllocationText(ztfForm* form, std::uint16_t field) override;
  std::uint16_t AllocationCode(ztfForm* form, std::uint16_t field) override { return GetMarkKind(form, field); }

 protected:
  // Shows the tip; the box's check box goes into the suppressed flag.
  virtual void ShowTip();

  void OnAllocate(UINT id);
  void OnUpdateAllocate(afxCmdUI* ui);
  void OnSplit();
  void OnUpdateSplit(afxCmdUI* ui);

 private:
  ZBS_NODISCARD zbsStatus ReadValueText(ztfFormBase* form, const zbsId8& field, std::uint16_t row,
                                        std::string* text);
  // The referenced form's definition of the field (block 2150), or null.
  zfdFormDef* ReferencedDefinition(ztfForm* form, std::uint16_t field, zbsId8* name);

  ztfDocument* m_document;  // not owned
  std::uint16_t m_tipCounter = 0;
  std::uint16_t m_tipSuppressed = 0;
  std::uint16_t m_on = 0;
};
