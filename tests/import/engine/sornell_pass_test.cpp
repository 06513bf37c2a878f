// The finance programs' import pass over a small library whose import item
// sums consecutive items of the same name and copy (accumulation 'A').
#include <gtest/gtest.h>

#include <string>

#include "import/engine/zimItemTree.h"
#include "import/engine/zimSornellImport.h"
#include "returnmodel/model/ztfField.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"
#include "tests/support/compiled_library.h"
#include "tests/support/tempdir.h"

namespace {

// Two import items, one of each kind. Item 100 carries byte9 'A' and writes MAIN AMT, while item
// 200 has no byte9 and writes MAIN OTHER, so the summing item can be compared with a plain one.
const char kLibrary[] = R"(file "FED/MODE.FL1"
  group
    formset FED
      number 1
      flags 0x10001
    end
    block 7000 texts
      "MAIN"
    end
    block 4410 importitems
      item 100 1 byte6 'C' byte9 'A' keys MAIN AMT
      item 200 1 byte6 'C' keys MAIN OTHER
    end
  end
  group
    form MAIN
      set FED 1
      number 1
      title "Main form"
    end
    block 1900 fields
      field AMT type 10
      field OTHER type 10
    end
  end
end
)";

// The amount is in cents, so 12500 stands for 125.00. The copy is not set here, so all items made
// this way share the default copy, which the summing of equal names depends on.
zimImportItem Linked(const char* name, std::uint16_t line, double cents, std::uint16_t category) {
  zimImportItem item;
  item.name = name;
  item.line = line;
  item.amount = cents;
  item.linked = true;
  item.category = category;
  return item;
}

TEST(SornellPass, ConsecutiveItemsOfOneNameAndCopyMakeOneRecordOfTheirSum) {
  testsupport::TempDir temp;
  const std::filesystem::path folder = std::filesystem::path(temp.path()) / "library";
  ASSERT_EQ(testsupport::CompileLibrary(kLibrary, folder, "mode"), "");
  testsupport::LibraryReturn opened;
  ASSERT_EQ(testsupport::OpenLibraryReturn(folder, &opened), 0);
  zbsStatus st = 0;
  ztfForm* main = ztfForm::AsForm(opened.set->CreateFormCopy(&st, zbsId8("MAIN"), 0, 0));
  ASSERT_EQ(st, 0);

  zimItemTree tree(0);
  // Bank and BANK share line and category but differ in case, so the single sum expected below
  // also requires names to match without regard to case.
  for (const zimImportItem& item : {Linked("Bank", 100, 12500, 5), Linked("BANK", 100, 25000, 5), Linked("Other", 200, 700, 6)})
    EXPECT_TRUE(tree.AddItem(&st, item));
  ASSERT_EQ(st, 0);
  zimSornellImport pass(opened.set, zimSornellImport::kPersonal);
  ASSERT_EQ(pass.Import(tree, nullptr, true), 0);
  EXPECT_TRUE(pass.GetErrors().empty());
  // The field is fetched and formatted between Lock and Unlock, and the result is copied into a
  // std::string because shown ends with the call. A field without an entry gives an empty text.
  auto text = [&](const char* key) {
    const std::uint16_t field = main->FindFieldNumber(zbsId8(key), &st);
    EXPECT_EQ(main->Lock(), 0);
    const ztfField* entry = main->GetField(&st, field, 0, false);
    zbsString shown;
    if (entry != nullptr) {
      EXPECT_EQ(entry->GetValue().Format(shown, 3), 0);
    }
    EXPECT_EQ(main->Unlock(), 0);
    return std::string(shown.GetText());
  };
  // 12500 + 25000 = 37500 cents, which the field shows as 375. The 700 cents of item 200 show as
  // 7.
  EXPECT_EQ(text("AMT"), "375") << "one record of 125.00 and 250.00";
  EXPECT_EQ(text("OTHER"), "7");
}

}  // namespace
