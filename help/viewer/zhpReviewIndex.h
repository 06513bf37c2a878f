// The review topics of the interview's Review step: the reviews of the form
// set's final review, in the order the review choice screen lists them,
// each as its condition node.
#pragma once

#include <cstdint>
#include <memory>

#include "interviewui/view/ztrReviewWalker.h"

class zweReviewList;

class zhpFormSetReviewItems : public ztrReviewItems {
 public:
  explicit zhpFormSetReviewItems(std::unique_ptr<zweReviewList> list);
  ~zhpFormSetReviewItems() override;
  std::uint16_t GetCount() const override;
  std::unique_ptr<ztfConditionNode> MakeItem(zbsStatus* status, std::uint16_t index) override;

 private:
  std::unique_ptr<zweReviewList> m_list;
};

class zhpReviewIndex : public ztrReviewIndex {
 public:
  // The form set's reviews; none (null, status 0) for a set without a
  // final review.
  std::unique_ptr<ztrReviewItems> CreateReviewItems(zbsStatus* status, ztfFormSetBase* formSet,
                                                    std::uint16_t screen) override;
};
