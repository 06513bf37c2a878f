// What printing uses of the form library: the definitions and their flags,
// the library blocks it reads, value cells and the page mapper every output
// device derives from. Each name below must stay declared where printing
// looks for it: a missing or renamed one fails to compile. Nothing runs but
// the check that the file was built.
#include <gtest/gtest.h>

#include "formlib/zfdDataBlock.h"
#include "formlib/zfdFieldInfo.h"
#include "formlib/zfdFieldRefBlock.h"
#include "formlib/zfdFormDef.h"
#include "formlib/zfdFormLibrary.h"
#include "formlib/zfdLayoutBlock.h"
#include "formlib/zfdLayoutBlock9125.h"
#include "formlib/zfdPageMapper.h"
#include "formlib/zfdPlannerFormsBlock.h"
#include "formlib/zfdTableBlock.h"
#include "formlib/zfdValueCell.h"

namespace printing_formlib {
static_assert(sizeof(zfdDataBlock) > 0);
static_assert(sizeof(zfdFieldInfo) > 0);
static_assert(sizeof(zfdFieldRefBlock) > 0);
static_assert(sizeof(zfdFormDef) > 0);
static_assert(sizeof(zfdFormLibrary) > 0);
static_assert(sizeof(zfdLayoutBlock9125) > 0);
static_assert(sizeof(zfdPlannerFormsBlock) > 0);
static_assert(sizeof(zfdTableBlock) > 0);
static_assert(sizeof(zfdValueCell) > 0);
struct Uses_zfdFormDef : zfdFormDef {
  using zfdFormDef::GetFieldInfo;
  using zfdFormDef::HasFlag;
  using zfdFormDef::Lock;
  using zfdFormDef::Unlock;
};
struct Uses_zfdFormLibrary : zfdFormLibrary {
  using zfdFormLibrary::FindForm;
};
struct Uses_zfdPageMapper : zfdPageMapper {
  using zfdPageMapper::GetLineWidth;
  using zfdPageMapper::MapBitmap;
  using zfdPageMapper::MapBox;
  using zfdPageMapper::MapField;
  using zfdPageMapper::MapLine;
  using zfdPageMapper::MapText;
  using zfdPageMapper::ScaleLength;
  using zfdPageMapper::SetDeviceResolution;
  using zfdPageMapper::SetView;
  using zfdPageMapper::SetViewExtent;
  using zfdPageMapper::ToDevicePoint;
};
struct Uses_zfdFieldRefBlock : zfdFieldRefBlock {
  using zfdFieldRefBlock::GetFirstKey;
};
struct Uses_zfdTableBlock : zfdTableBlock {
  using zfdTableBlock::Open;
};
}  // namespace printing_formlib

TEST(Consumers, PrintingUsesOfTheFormLibraryCompile) { SUCCEED(); }
