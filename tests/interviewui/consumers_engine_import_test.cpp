// What the interview screens and printing use of the interview engine
// below them, and of the data import above them through the interview's
// own interface. Each name must stay declared where those layers look for
// it: a missing or renamed one fails to compile. The engine's names for
// the steps the screens speak of: the item group's advance is
// ztfItemGroup::Next (states 1 page, 2 save point, 3 calculation point, 4
// finished), its Back is Previous, its load of a topic's items is Start,
// its start at an item Restart, its return to the saved position
// RestoreState; the item set's heading, Next flag, dialog size and form
// beside the questions are read from its screen (zinScreen).
#include <gtest/gtest.h>

#include <type_traits>

#include "interview/zinChoiceItems.h"
#include "interview/zinFieldItems.h"
#include "interview/zinGroupItems.h"
#include "interview/zinInterviewTree.h"
#include "interview/zinItemSet.h"
#include "interview/zinScreen.h"
#include "interview/zinScreenLayout.h"
#include "interview/zinTextItems.h"
#include "interview/zouNodeDescription.h"
#include "interview/zouOutline.h"
#include "interview/zouPrintOutlineAccess.h"
#include "interview/ztfItemGroup.h"
#include "interview/ztrEntities.h"
#include "interviewui/navigation/ztrImportedData.h"

namespace engine_import {

template <auto F>
constexpr bool kDeclared = std::is_member_function_pointer_v<decltype(F)> || std::is_function_v<std::remove_pointer_t<decltype(F)>>;

// Items and their values.
static_assert(kDeclared<&zinItem1415::ApplyItemFieldInput>);
static_assert(kDeclared<&zinItem1415::CheckItemFieldInput>);
static_assert(kDeclared<&zinItem1425::BuildItemRecordEdit>);
static_assert(kDeclared<&zinItem1417::CollectItemEntries>);
static_assert(kDeclared<&zinItem1417::GetItemValueCount>);
static_assert(kDeclared<&zinItem1417::SetItemValueIndex>);
static_assert(kDeclared<&zinItem1416::GetItemCheckState>);
static_assert(kDeclared<&zinItem1416::SetItemCheckState>);
static_assert(kDeclared<&zinItem1421::PressButtonItem>);
// Item sets, groups, screens and trees.
static_assert(kDeclared<&zinItemSet::DeleteData>);
static_assert(kDeclared<&zinItemSet::BuildScreen>);
static_assert(kDeclared<&ztfItemGroup::Next>);
static_assert(kDeclared<&ztfItemGroup::Previous>);
static_assert(kDeclared<&ztfItemGroup::HasPrevious>);
static_assert(kDeclared<&ztfItemGroup::Start>);
static_assert(kDeclared<&ztfItemGroup::Restart>);
static_assert(kDeclared<&ztfItemGroup::RestoreState>);
static_assert(kDeclared<&ztfItemGroup::IsNestedActive>);
static_assert(kDeclared<&ztfItemGroup::GetCurrentSet>);
static_assert(kDeclared<&zinScreen::GetNextFlag>);
static_assert(kDeclared<&zinScreen::GetPageSizeSetting>);
static_assert(kDeclared<&zinScreen::GetDisplayOption>);
static_assert(kDeclared<&zinScreen::GetSubject>);
static_assert(kDeclared<&zinScreen::GetHelpText>);
static_assert(kDeclared<&zinInterviewTree::DeleteTopicData>);
// The screen layout engine.
static_assert(kDeclared<&zinScreenLayout::CountLayoutControls>);
static_assert(kDeclared<&zinScreenLayout::GetEngineButtonKind>);
static_assert(kDeclared<&zinScreenLayout::GetEngineButtonCaption>);
// Outlines and node descriptions.
static_assert(kDeclared<&zouOutline::CountOutlineNodes>);
static_assert(kDeclared<&zouOutline::GetOutlineNodeAt>);
static_assert(kDeclared<&zouOutline::GetCurrentIndex>);
static_assert(kDeclared<&zouOutline::IndexOfNode>);
static_assert(kDeclared<&zouOutlineIterator::First>);
static_assert(kDeclared<&zouNodeDescription::AddNodeEntry>);
static_assert(kDeclared<&zouNodeDescription::AddItemSetPart>);
static_assert(sizeof(zouNavigationOutline) > 0);
static_assert(sizeof(zouPrintOutlineAccess) > 0);
// The per-return entities.
static_assert(kDeclared<&AddVisitedTopic>);
static_assert(kDeclared<&ConfirmChangeAfterEFile>);
static_assert(kDeclared<&GetEFileState>);
static_assert(kDeclared<&GetEFileStatusText>);
static_assert(kDeclared<&GetEFPersistentObj>);
static_assert(kDeclared<&IsInterviewActive>);
static_assert(kDeclared<&GetInterviewModeValue>);
static_assert(kDeclared<&SetInterviewScreen>);
static_assert(kDeclared<&TestInterviewStatusFlag>);
static_assert(kDeclared<&SetInterviewStatusExtra>);
// Data import: the imported-data kind and the removal pass.
static_assert(kDeclared<&ztrImportServices::HasImportedData>);
static_assert(kDeclared<&ztrImportServices::CreateRemovalPass>);
static_assert(kDeclared<&ztrImportRemovalPass::CollectLinkedItems>);
static_assert(kDeclared<&ztrImportRemovalPass::RunOnLinkedItems>);

TEST(EngineAndImportConsumers, NamesAreDeclared) { SUCCEED(); }

}  // namespace engine_import
