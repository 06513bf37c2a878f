/*
 * Turns a form set's final review into a list of review topics: CreateReviewItems builds the
 * review list, and the object it returns owns that list and makes each condition node on request.
 * A set without a final review, or with an empty one, gives null and no error.
 */
#include "help/viewer/zhpReviewIndex.h"

#include "returnmodel/text/ztfItemNode.h"
#include "foundation/alloc.h"
#include "formviews/status.h"
#include "formviews/zweReviewList.h"

zhpFormSetReviewItems::zhpFormSetReviewItems(std::unique_ptr<zweReviewList> list) : m_list(std::move(list)) {}
zhpFormSetReviewItems::~zhpFormSetReviewItems() = default;

std::uint16_t zhpFormSetReviewItems::GetCount() const { return m_list != nullptr ? m_list->GetReviewCount() : 0; }

std::unique_ptr<ztfConditionNode> zhpFormSetReviewItems::MakeItem(zbsStatus* status, std::uint16_t index) {
  if (*status != 0) return nullptr;
  if (m_list == nullptr) {
    *status = zwe::kNoReview;
    return nullptr;
  }
  return m_list->GetReview(status, index);
}

std::unique_ptr<ztrReviewItems> zhpReviewIndex::CreateReviewItems(zbsStatus* status, ztfFormSetBase* formSet,
                                                                  std::uint16_t) {
  if (*status != 0 || formSet == nullptr) return nullptr;
  // A local status lets kNoReview be answered with null alone, while other failures reach the
  // caller.
  zbsStatus made = 0;
  std::unique_ptr<zweReviewList> list = zbs::New<zweReviewList>(&made, &made, nullptr, formSet);
  // A set without a final review has no review topics.
  if (made == zwe::kNoReview) return nullptr;
  if (made != 0) {
    *status = made;
    return nullptr;
  }
  if (list->GetReviewCount() == 0) return nullptr;
  return zbs::New<zhpFormSetReviewItems>(status, std::move(list));
}
