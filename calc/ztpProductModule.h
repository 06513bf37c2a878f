// The product resource module "TPRW98.DLL": the strings and resources of the
// product, opened by the engine environment.
#pragma once

#include "calc/status.h"
#include "foundation/status.h"
#include "foundation/zbsPath.h"
#include "foundation/zbsResourceModule.h"

class ztpProductModule : public zbsResourceModule {
 public:
  static constexpr const char* kName = "TPRW98";
  static constexpr const char* kExtension = ".DLL";
  // The variable naming a second directory to look in.
  static constexpr const char* kDirectoryVariable = "JVWPROD";

  ztpProductModule() = default;
  // Closes the module.
  ~ztpProductModule() override;

  using zbsResourceModule::Open;
  // Opens the module in the directory (null: the executable's directory);
  // when it is missing there or cannot be opened, in the directory named by
  // $JVWPROD when that is set. 1001 when it is not found, 1012 when it cannot
  // be opened; other statuses as the module gives them.
  zbsStatus Open(const zbsPath* directory);

 private:
  zbsStatus OpenIn(const zbsPath& directory);
};
