/*
 * Checks which forms of a return the iterator lists and in what order. The fixture opens a return,
 * the test fills forms through WithAmount and Make, and Listed turns one walk of the iterator into
 * a string that the expectations search.
 */
#include "returnmodel/navigation/ztfDocumentFormIterator.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/form_fixture.h"
#include "formlib/zfdValueCell.h"

namespace {

class DocumentListTest : public formtest::FormTest {
 protected:
  void SetUp() override { OpenReturn(DOC_FORMS_LIBRARY, "doclist"); }
  ztfForm* WithAmount(const char* name, std::uint16_t copy, std::uint16_t field) {
    ztfForm* form = Make(name, copy);
    EXPECT_EQ(StoreNumber(form, field, 0, zfd::kTypeMoney, 100), 0) << name;
    return form;
  }
  // Each form adds its name key, its copy name in parentheses if it has one, and a space, as in
  // "COPYF(Alpha) ". One search can therefore prove that two forms are neighbours.
  std::string Listed(ztfDocumentFormIterator& it) {
    std::string names;
    for (ztfFormBase* form = it.First(); form != nullptr; form = it.Next()) {
      ztfForm* f = ztfForm::AsForm(form);
      zbsString copy;
      f->GetCopyName(copy);
      char key[zbsId8::kSize + 1];
      zbsId8 nameKey;
      f->CopyNameKey(&nameKey);
      names += std::string(nameKey.GetText(key)) + (copy.GetLength() != 0 ? "(" + std::string(copy.GetText()) + ")" : "") + " ";
    }
    return names;
  }
};

TEST_F(DocumentListTest, ListsFormsWithEntriesOrPrintMarkCopiesByNameAndMarkedLast) {
  WithAmount("LAST", 0, 1);
  // Zeta is created before Alpha, so creation order cannot produce the expected Alpha, Zeta.
  ztfForm* zeta = WithAmount("COPYF", 1, 2);
  ASSERT_EQ(zeta->SetCopyName("Zeta", false), 0);
  WithAmount("PLAIN", 0, 1);
  ztfForm* alpha = WithAmount("COPYF", 2, 2);
  ASSERT_EQ(alpha->SetCopyName("Alpha", false), 0);
  WithAmount("HIDDEN", 0, 1);
  Make("EMPTY", 0);
  ztfForm* marked = Make("MARKED", 0);
  ASSERT_EQ(StoreNumber(marked, 3, 0, zfd::kTypeCheck, 1), 0);

  zbsStatus st = 0;
  ztfDocumentFormIterator it(&st, set);
  ASSERT_EQ(st, 0);
  const std::string listed = Listed(it);
  // Seven forms were made; without HIDDEN and EMPTY five remain, and MARKED is among them on a
  // check mark alone.
  EXPECT_EQ(it.GetCount(), 5) << listed;
  EXPECT_NE(listed.find("COPYF(Alpha) COPYF(Zeta)"), std::string::npos) << listed;
  EXPECT_EQ(listed.find("HIDDEN"), std::string::npos) << listed;
  EXPECT_EQ(listed.find("EMPTY"), std::string::npos) << listed;
  EXPECT_NE(listed.find("MARKED"), std::string::npos) << listed;
  // The form without block 5000 comes after all others.
  for (const char* before : {"COPYF(Zeta)", "MARKED", "PLAIN"})
    EXPECT_GT(listed.find("LAST"), listed.find(before)) << listed;

  EXPECT_EQ(ztfDocumentFormIterator::GetSortLastMark(zeta), 0);
  EXPECT_EQ(ztfDocumentFormIterator::GetSortLastMark(marked), 0);
}

}  // namespace
