// CreateInterviewItem: the item class for each item type.
#include <memory>

#include "foundation/alloc.h"
#include "interview/status.h"
#include "interview/zinChoiceItems.h"
#include "interview/zinFieldItems.h"
#include "interview/zinGroupItems.h"
#include "interview/zinItem.h"
#include "interview/zinTextItems.h"

namespace {

// Returns the new item as a pointer to the base class, so that each case of the switch below can
// assign to the same variable whatever class it makes.
template <class Item>
std::unique_ptr<zinItem> Make(zbsStatus* status) {
  return zbs::New<Item>(status);
}

}  // namespace

// Maps the item type to its class and makes a default-constructed item that the caller owns. A
// status that is already set on entry is kept and gives null. A null result always comes with a
// nonzero status, and that status does not tell an unknown type from a failed allocation.
std::unique_ptr<zinItem> CreateInterviewItem(zbsStatus* status, std::uint16_t type) {
  if (*status != 0) return nullptr;
  std::unique_ptr<zinItem> item;
  switch (type) {
    case zin::kItemGroup: item = Make<zinItem1424>(status); break;
    case zin::kItemRichText: item = Make<zinItem1413>(status); break;
    case zin::kItemTextPair: item = Make<zinItem1411>(status); break;
    case zin::kItemPlainText: item = Make<zinItem1412>(status); break;
    case zin::kItemText: item = Make<zinItem1426>(status); break;
    case zin::kItemNumber: item = Make<zinItem1427>(status); break;
    case zin::kItemLayoutOnly: item = Make<zinItem1428>(status); break;
    case zin::kItemButton: item = Make<zinItem1421>(status); break;
    case zin::kItemButtonVariant: item = Make<zinItem1422>(status); break;
    case zin::kItemFieldEntry: item = Make<zinItem1415>(status); break;
    case zin::kItemCheckBox: item = Make<zinItem1416>(status); break;
    case zin::kItemChoiceNumbered: item = Make<zinItem1419>(status); break;
    case zin::kItemChoice: item = Make<zinItem1418>(status); break;
    case zin::kItemChoiceNumbered2: item = Make<zinItem1420>(status); break;
    case zin::kItemTable: item = Make<zinItem1425>(status); break;
    default:
      // No class for the type: the caller sees it as an item that could
      // not be made, as for a failed allocation.
      *status = zbs::kNoMemory;
      break;
  }
  // Catches a null item that came back without a status, so the caller never sees null together
  // with success.
  if (item == nullptr && *status == 0) *status = zbs::kNoMemory;
  return item;
}
