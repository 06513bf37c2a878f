// The classes the product factory's Start, Import and Finish creators make
// for their screen ids (without a document or the navigation library the
// screens still are made, from their descriptors' defaults).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>

#include "interviewui/steps/ztrFinishScreens.h"
#include "interviewui/steps/ztrImportScreens.h"
#include "interviewui/steps/ztrStartScreens.h"
#include "shell/product/ztpProductFactory.h"
#include "tests/support/tempdir.h"

namespace {

TEST(StepScreenClasses, EachIdOfTheThreeStepsGetsItsClass) {
  // The search for last year's returns looks in an empty home folder.
  testsupport::TempDir home;
  testsupport::ScopedEnv env("HOME", home.path().c_str());
  testsupport::ScopedEnv config("XDG_CONFIG_HOME", home.path().c_str());
  ztpProductFactory factory;
  struct Case {
    int step;
    std::uint16_t id;
    const std::type_info& type;
  } cases[] = {
      {1, 10101, typeid(ztrStartScreenCmd)},       {1, 10118, typeid(ztrStartScreenCmd)},
      {1, 10112, typeid(ztrNewReturnScreenCmd)},   {1, 10113, typeid(ztrTransferStartScreenCmd)},
      {1, 10114, typeid(ztrTransferScreenCmd)},    {1, 10115, typeid(ztrPriorYearReturnsScreenCmd)},
      {1, 10103, typeid(ztrScreenCmd)},            {2, 10202, typeid(ztrImportScreenCmd)},
      {2, 10209, typeid(ztrImportScreenCmd)},      {2, 10205, typeid(ztrImportStepScreenCmd)},
      {2, 10201, typeid(ztrScreenCmd)},            {7, 10701, typeid(ztrFinishScreenCmd)},
      {7, 10702, typeid(ztrPlannerPrintScreenCmd)}, {7, 10703, typeid(ztrExitScreenCmd)},
  };
  for (const Case& c : cases) {
    std::unique_ptr<ztrScreenCmd> made(c.step == 1   ? factory.CreateStartScreens(c.id, nullptr)
                                       : c.step == 2 ? factory.CreateImportScreens(c.id, nullptr)
                                                     : factory.CreateFinishScreens(c.id, nullptr));
    ASSERT_NE(made, nullptr) << c.id;
    const ztrScreenCmd& screen = *made;
    EXPECT_EQ(std::string(typeid(screen).name()), c.type.name()) << c.id;
    EXPECT_EQ(made->GetScreenId(), c.id);
  }
}

}  // namespace
