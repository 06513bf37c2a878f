/*
 * Checks the items of an object list: plain texts, form links, and references that name a field
 * through a path of forms plus a key. Items are built directly or by class id, then cloned,
 * written and read as text, or resolved against a list of numbered values. Each path component and
 * key carries a kind that decides how its value is used, and the kinds of a path are numbered
 * differently from those of a key. A reference needs a path before it can be named or have its
 * variables resolved.
 */
#include "returnmodel/text/ztfObjectItem.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "formlib/status.h"
#include "formlib/zfdFormLibrary.h"
#include "objlist_fakes.h"
#include "returnmodel/text/ztfFieldValueItem.h"
#include "returnmodel/text/ztfNumberedValueList.h"
#include "returnmodel/text/ztfObjectList.h"
#include "returnmodel/text/ztfTextLinkItem.h"
#include "textstream.h"
#include "tests/support/tempdir.h"

namespace {

using objlist::Name;
using objlist::SetPath;
using objlist::Str;

// The unique_ptr takes ownership of the item that CreateItem returns.
std::unique_ptr<ztfObjectItem> Make(std::uint16_t classId) {
  zbsStatus st = 0;
  std::unique_ptr<ztfObjectItem> item(ztfObjectList::CreateItem(&st, classId));
  EXPECT_EQ(st, 0) << classId;
  return item;
}

const std::uint16_t kAllClasses[] = {1250, 1251, 1252, 1253, 1255, 1259, 1260, 1261};

TEST(ztfObjectItem, DisplayStylesAndLineBreaksByClass) {
  // Every class reads all three flag bits; only the plain text and its two
  // subclasses show the styles, and a line table always ends its line.
  for (std::uint16_t id : kAllClasses) {
    std::unique_ptr<ztfObjectItem> item = Make(id);
    // A new reference has no path, so it gets an empty one and a simple key before it is written.
    if (auto* reference = dynamic_cast<ztfReferenceItem*>(item.get())) SetPath(*reference, {}, {1, "X", 0});
    textstream::Out out;
    ASSERT_EQ(item->WriteText(&out), 0) << id;
    std::string text = out.Text();
    ASSERT_EQ(text.substr(0, 2), "0\n") << id;
    // The first line holds the flags as a digit; 7 sets all three bits, 1 + 2 + 4, and the rest of
    // the item stays as written.
    text[0] = '7';
    textstream::In in(text);
    const zbsStatus st = item->ReadText(&in);
    // End of file is accepted too, because an item may use up the very last character of its text.
    EXPECT_TRUE(st == 0 || st == zbs::kEndOfFile) << id << " " << st;
    const bool shows = id == 1250 || id == 1259 || id == 1260;
    EXPECT_EQ(item->GetStyle1(), shows) << id;
    EXPECT_EQ(item->GetStyle2(), shows) << id;
    item->SetLineBreak(false);
    // The flag was just cleared, so a line break that remains comes from the class itself.
    EXPECT_EQ(item->HasLineBreak(), id == 1252) << id;
  }
  ztfTextItem styled;
  styled.SetStyle2(true);
  // Comparing the whole flag value also shows that setting or clearing one style leaves the other
  // bits alone.
  EXPECT_EQ(styled.GetFlags(), ztfObjectItem::kStyle2);
  styled.SetStyle1(true);
  styled.SetStyle2(false);
  EXPECT_EQ(styled.GetFlags(), ztfObjectItem::kStyle1);
}

TEST(ztfObjectItem, ClonesAreEqualAndSeparate) {
  zbsStatus st = 0;
  ztfTextItem text;
  EXPECT_EQ(text.SetText(zbsString(&st, "abc")), 0);
  text.SetStyle1(true);
  text.SetLineBreak(true);
  std::unique_ptr<ztfObjectItem> copy(text.Clone());
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy.get(), &text);
  EXPECT_EQ(copy->GetTypeId(), 1250);
  EXPECT_EQ(copy->GetFlags(), text.GetFlags());
  EXPECT_EQ(Str(static_cast<ztfTextItem*>(copy.get())->Text()), "abc");
  EXPECT_EQ(text.SetText(zbsString(&st, "changed")), 0);
  EXPECT_EQ(Str(static_cast<ztfTextItem*>(copy.get())->Text()), "abc");

  // A reference clone has its own path: resolving the original's variables
  // leaves the clone's as they were.
  ztfFieldValueItem value;
  // Path kind 3 means that the copy number comes from a variable, here number 7, which is given
  // the value 5 below.
  SetPath(value, {{3, "W2", 7}}, {0, "WAGES", 1});
  value.SetSourceKey(0);
  std::unique_ptr<ztfObjectItem> valueCopy(value.Clone());
  ASSERT_NE(valueCopy, nullptr);
  ztfNumberedValueList vars;
  zfdValueCell cell;
  cell.Init(zfd::kTypeInteger, 5, 0);
  ASSERT_EQ(vars.Set(7, cell), 0);
  ASSERT_EQ(value.ResolveVariables(&vars), 0);
  EXPECT_EQ(Name(value), "W2[5].WAGES[1]");
  // The clone's copy is still an unresolved variable, which the name shows by leaving out the
  // brackets.
  EXPECT_EQ(Name(*static_cast<ztfReferenceItem*>(valueCopy.get())), "W2.WAGES[1]");

  ztfFormLinkItem link;
  const zbsId8 second("SCHA");
  EXPECT_EQ(link.SetForms(zbsId8("F1040"), &second), 0);
  std::unique_ptr<ztfObjectItem> linkCopy(link.Clone());
  auto* namedCopy = static_cast<ztfFormLinkItem*>(linkCopy.get());
  ASSERT_NE(namedCopy->GetSecondForm(), nullptr);
  // The second form is held by pointer, so the clone must have an object of its own with an equal
  // value.
  EXPECT_NE(namedCopy->GetSecondForm(), link.GetSecondForm());
  EXPECT_EQ(*namedCopy->GetSecondForm(), second);
}

// In a path, kind 0 prints its number, kind 1 the bare name and kind 2 empty brackets. In a key,
// kind 0 prints the row, kind 1 ignores its value, kind 3 prints a row letter and kind 4 empty
// brackets. Thus page copy 2, a bare W2 and row 3 give PAGE1[2]:W2.WAGES[3], while the row letter
// '-' is refused.
TEST(ztfReferenceItem, FormatName) {
  struct Case {
    std::vector<objlist::Component> path;
    objlist::Component key;
    const char* name;
    zbsStatus status;
  } cases[] = {
      {{{0, "PAGE1", 2}, {1, "W2", 0}}, {0, "WAGES", 3}, "PAGE1[2]:W2.WAGES[3]", 0},
      {{{2, "W2", 0}, {3, "SUB", 4}}, {4, "AMT", 0}, "W2[]:SUB.AMT[]", 0},  // kind 3 unresolved: no brackets
      {{{1, "F1040", 0}}, {3, "ROWA", 'b'}, "F1040.ROWA[b]", 0},
      {{{1, "F1040", 0}}, {1, "TOTAL", 9}, "F1040.TOTAL", 0},
      {{{1, "F1040", 0}}, {3, "ROWA", '-'}, "", ztf::kBeyondDefinition},
  };
  for (const Case& c : cases) {
    ztfFieldValueItem item;
    SetPath(item, c.path, c.key);
    zbsString name;
    EXPECT_EQ(item.FormatName(name), c.status) << c.name;
    if (c.status == 0) {
      EXPECT_EQ(Str(name), c.name);
    }
  }
  ztfFieldValueItem noPath;
  zbsString name;
  EXPECT_EQ(noPath.FormatName(name), ztf::kNoPath);
}

TEST(ztfReferenceItem, ResolveVariablesStopsAtTheFirstMissing) {
  ztfNumberedValueList vars;
  zfdValueCell cell;
  // 0x00050002 has 2 in its low half, so the A component resolves to copy 2.
  cell.Init(zfd::kTypeInteger, 0x00050002, 0);  // the low 16 bits count
  ASSERT_EQ(vars.Set(1, cell), 0);
  cell.Init(zfd::kTypeInteger, 6, 0);
  ASSERT_EQ(vars.Set(3, cell), 0);

  ztfLineTableItem item;
  SetPath(item, {{3, "A", 1}, {3, "B", 2}, {3, "C", 3}}, {2, "K", 3});
  EXPECT_EQ(item.ResolveVariables(&vars), ztf::kNoSuchVariable);
  // Variable 2 is missing, so the work stops at B. A keeps its resolved copy, while C and the key
  // stay unresolved although variable 3 exists.
  EXPECT_EQ(Name(item), "A[2]:B:C.K");

  SetPath(item, {{3, "A", 1}, {1, "B", 0}}, {2, "K", 3});
  // The failed call changes nothing that matters: the same item resolves fully on the next line.
  EXPECT_EQ(item.ResolveVariables(nullptr), ztf::kNoValueList);
  EXPECT_EQ(item.ResolveVariables(&vars), 0);
  // B is a bare name and stays as it is; key kind 2 takes its row from variable 3, which holds 6.
  EXPECT_EQ(Name(item), "A[2]:B.K[6]");
  SetPath(item, {{1, "A", 0}}, {2, "K", 9});
  // A variable missing for the row is reported just like one missing for a form copy.
  EXPECT_EQ(item.ResolveVariables(&vars), ztf::kNoSuchVariable);
  // Nothing named by a variable needs no list.
  SetPath(item, {{0, "A", 1}}, {0, "K", 1});
  EXPECT_EQ(item.ResolveVariables(nullptr), 0);

  ztfLineTableItem noPath;
  EXPECT_EQ(noPath.ResolveVariables(&vars), ztf::kNoPath);
}

// The fixture's FORMF: TAB1 (fields ROWA, ROWB) names its rows from 'A',
// TAB2 (SCHED) from '1'; L12A lies outside any table.
TEST(ztfReferenceItem, RowIndexFromARowLetter) {
  namespace fs = std::filesystem;
  const testsupport::TempDir temp;
  const fs::path folder = temp / "library";
  fs::copy(OBJLIST_FORMS_LIBRARY, folder, fs::copy_options::recursive);
  {
    zbsStatus st = 0;
    zfdFormLibrary library(&st, zfdFormLibrary::kDefaultPattern, {folder.string()}, folder.string(), 1);
    ASSERT_EQ(st, 0);
    ASSERT_EQ(library.Load(), 0);
    zfdFormDef* form = library.FindForm("US1040")->Find("FORMF");
    ASSERT_NE(form, nullptr);

    struct Case {
      objlist::Component key;
      std::uint16_t row;
      zbsStatus status;
    } cases[] = {
        {{3, "ROWB", 'D'}, 4, 0},
        {{3, "ROWA", 'A'}, 1, 0},
        {{3, "SCHED", '3'}, 3, 0},
        {{3, "SCHED", '0'}, 0, ztf::kBeyondDefinition},  // before the first row letter
        {{3, "ROWA", '#'}, 0, ztf::kBeyondDefinition},
        {{3, "L12A", 'A'}, 0, zfd::kFieldNotFound},  // no table row letters
        {{3, "NOSUCH", 'A'}, 0, zfd::kFieldNotFound},
        {{0, "ROWA", 7}, 7, 0},
        {{4, "ROWA", 7}, 0, 0},
    };
    for (const Case& c : cases) {
      ztfFieldValueItem item;
      SetPath(item, {{1, "FORMF", 0}}, c.key);
      // 99 is none of the expected rows, so the check below proves that the output is written even
      // on failure, where it becomes 0.
      std::uint16_t row = 99;
      // A row letter counts from the first letter of its table: 'D' - 'A' + 1 is 4, and '3' - '1'
      // + 1 is 3. Kind 0 passes its number through, and kind 4, which means every row, gives 0
      // without an error.
      EXPECT_EQ(item.GetRowIndex(form, &row), c.status) << c.key.name << " " << c.key.value;
      EXPECT_EQ(row, c.row) << c.key.name << " " << c.key.value;
    }
    // Lookups that failed must also have released their lock on the field directory.
    EXPECT_EQ(form->GetFieldDirectory().GetLockCount(), 0);
    ztfFieldValueItem noPath;
    std::uint16_t row = 99;
    EXPECT_EQ(noPath.GetRowIndex(form, &row), 0);  // a blank key of kind 0: row 0
    // The shared files are closed before the temporary folder that holds them goes away.
    zfdLibraryFile::CloseShared();
  }
}

TEST(ztfTextItem, TextFormCountsCharacters) {
  zbsStatus st = 0;
  ztfTextItem item;
  EXPECT_EQ(item.SetText(zbsString(&st, "two\nlines\n")), 0);
  item.SetLineBreak(true);
  textstream::Out out;
  ASSERT_EQ(item.WriteText(&out), 0);
  // The flag line is 1 for the line break, and the count is 3 + 1 + 5 + 1 = 10. The last line feed
  // follows the counted characters and is not part of the text.
  EXPECT_EQ(out.Text(), "1\n10\ntwo\nlines\n\n");
  ztfTextItem back;
  textstream::In in(out.Text());
  EXPECT_EQ(back.ReadText(&in), 0);
  EXPECT_EQ(Str(back.Text()), "two\nlines\n");
  EXPECT_TRUE(back.HasLineBreak());

  // Input that ends inside the counted text is a short read; the item keeps
  // its text.
  textstream::In cut("0\n10\ntwo\n");
  // Ten characters are promised but only the four of "two" and its line feed are there.
  EXPECT_EQ(back.ReadText(&cut), zbs::kReadFailed);
  EXPECT_EQ(Str(back.Text()), "two\nlines\n");
}

}  // namespace
