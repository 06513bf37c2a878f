// A question screen for headless interview tests: the items of each
// question are made from its record's entries as the interview screen makes
// them, owned by the item group, so that a test can answer them as a user
// would (typing into a field entry, choosing, checking).
#pragma once

#include <memory>
#include <vector>

#include "formlib/zfdCodeTerm.h"
#include "formlib/zfdItemDefinitionRecord.h"
#include "foundation/status.h"
#include "interview/zinFieldItems.h"
#include "interview/zinInterviewItemManager.h"
#include "interview/zinItem.h"
#include "interview/zinScreen.h"

class ItemScreen : public zinQuestionScreen {
 public:
  void ResetScreen() override { items.clear(); }
  void SetScreenOwner(ztfItemGroup* group) override { owner = group; }
  void LoadQuestion(zbsStatus* status, const zfdKindedRecord& record, zinInterviewItemManager& manager) override {
    items.clear();
    const auto& question = static_cast<const zfdItemDefinitionRecord&>(record);
    for (std::uint16_t i = 0; i < question.GetEntryCount() && *status == 0; ++i) {
      std::unique_ptr<zfdItemEntryHead> view = zfdCreateItemEntry(question.GetEntryType(i));
      if (view == nullptr || !question.BindEntry(*view, i)) {
        *status = zbs::kCorrupt;  // the step tells running out of memory as such
        return;
      }
      if (view->HasCode()) {
        const zfdCodeTerm condition(view->GetCodeAddress(), view->GetEnd());
        if (!manager.EvaluateCondition(condition, status) || *status != 0) continue;
      }
      std::unique_ptr<zinItem> item = CreateInterviewItem(status, view->GetType());
      if (item == nullptr) return;
      item->SetOwner(owner);
      item->Load(status, *view, manager);
      items.push_back(std::move(item));
    }
  }
  // The i-th field entry of the screen (texts and other items not counted).
  zinItem1415* FieldEntry(std::size_t i) const {
    for (const auto& item : items)
      if (auto* entry = dynamic_cast<zinItem1415*>(item.get()); entry != nullptr && i-- == 0) return entry;
    return nullptr;
  }
  ztfItemGroup* owner = nullptr;
  std::vector<std::unique_ptr<zinItem>> items;
};
