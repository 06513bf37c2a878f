// The script context over a small compiled library: a review routine that
// lists the entries of a fake entry table, the count functions over form
// copies, condition nodes evaluated through the installed script factory,
// and the keyed-text field scan with its entry test.
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "calc/zCalcFieldScan.h"
#include "calc/zCalcReview.h"
#include "calc/zCalcScriptContext.h"
#include "calc/zCalcScriptValue.h"
#include "calc/ztfConditionSet.h"
#include "formlib/zfdNamedEntryItem.h"
#include "formlib/zfdRecordWalker.h"
#include "formlib/zfdValueCell.h"
#include "foundation/zbsPath.h"
#include "foundation/zbsResourceModule.h"
#include "returnmodel/index/zinDisplayText.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/io/ztfNameTable.h"
#include "returnmodel/text/ztfObjectList.h"
#include "tests/calc/compiled_return.h"
#include "tests/support/memstream.h"

namespace {

// Builds a string within an expression. A failed SetText is recorded on the test, and the string
// is returned all the same.
zbsString Str(const char* text) {
  zbsString s;
  EXPECT_EQ(s.SetText(text), 0);
  return s;
}

// Block 3401 lists nine review routines, and the routine numbered n there stands in block 15000 +
// n; tests start them by that number. Block 2180 holds the entry rules: NAME has at most 6
// characters, ID takes digits, LINE has at most 3 characters and only those of text 1, "XY",
// counting the texts of block 2190 from 0. Block 3406 maps the names SETB and ITEM to the first
// and second table of block 3411. Renumbering a field, routine or text here changes what the tests
// expect.
const char* const kSource = R"(file "REVIEW.FL1"
  group
    formset FED
      number 1
    end
    block 4180 data
      key "A" key "B"
    end
  end
  group
    form A
      set FED 1
      number 1
      kind 2
    end
    block 1900 fields
      field B type 10          # 1
      field NAME type 7        # 2
      field ID type 7          # 3
      field LINE type 7 attr 0x40   # 4, rows 1-3
    end
    block 2000 tables
      table LINES first 4 last 4 word12 3 word14 '1'
    end
    block 2180 fieldtexts
      field 2 a 6 b 0 text 0
      field 3 b 1
      field 4 a 3 b 3 text 1
    end
    block 2190 texts
      "-'" "XY"
    end
    block 3401 data
      vpair info
      table kind 1
        record word 0 text "ENTRIES" text "Entries of the list" word 0 word 0 word 0 word 0 word 1 word 0
        record word 1 text "RULES" text "Entries breaking rules" word 0 word 0 word 0 word 0 word 0 word 0
        record word 2 text "GROUPS" text "An empty group" word 0 word 0 word 0 word 0 word 0 word 0
        record word 3 text "CALLS" text "Calls a routine" word 0 word 0 word 0 word 0 word 0 word 0
        record word 4 text "ITEMS" text "Yields an item" word 0 word 0 word 0 word 0 word 0 word 0
        record word 5 text "EMPTY" text "No records" word 0 word 0 word 0 word 0 word 0 word 0
        record word 6 text "ALWAYS" text "Skips always" word 0 word 0 word 0 word 0 word 0 word 0
        record word 7 text "IFTRUE" text "Skips when true" word 0 word 0 word 0 word 0 word 0 word 0
        record word 8 text "IFFALSE" text "Skips when false" word 0 word 0 word 0 word 0 word 0 word 0
      end
    end
    block 15000 data
      vpair review
      word 0 word 0
      namedentry name "ENTRIES"
        params word 0
        locals word 0
        routine
          paths 103 none
          stop
        end
      end
    end
    block 15001 data
      vpair review
      word 0 word 0
      namedentry name "RULES"
        params word 0
        locals word 0
        routine
          paths 107 ( elem A index int 2 )
          stop
        end
      end
    end
    block 15002 data
      vpair review
      word 0 word 0
      namedentry name "GROUPS"
        params word 0
        locals word 0
        routine
          textterm text "Empty" int 7
          only
          stop
        end
      end
    end
    block 15003 data
      vpair review
      word 0 word 0
      namedentry name "CALLS"
        params word 0
        locals word 0
        routine
          twotext 5 0 "Review code" "SETB" ( )
          raw 1 byte 0 body headpath head B ( elem A index int 2 ) term int 9
          stop
        end
      end
    end
    block 15004 data
      vpair review
      word 0 word 0
      namedentry name "ITEMS"
        params word 0
        locals word 0
        routine
          twotext 5 0 "Review code" "ITEM" ( )
          stop
        end
      end
    end
    block 15005 data
      vpair review
      word 0 word 0
      namedentry name "EMPTY"
        params word 0
        locals word 0
        routine
        end
      end
    end
    block 15006 data
      vpair review
      word 0 word 0
      namedentry name "ALWAYS"
        params word 0
        locals word 0
        routine
          raw 2 byte 0 word 200
          raw 1 byte 0 body headpath head B ( elem A index int 1 ) term int 7
          stop
        end
      end
    end
    block 15007 data
      vpair review
      word 0 word 0
      namedentry name "IFTRUE"
        params word 0
        locals word 0
        routine
          raw 2 byte 1 word 200 term int 1
          raw 1 byte 0 body headpath head B ( elem A index int 1 ) term int 7
          stop
        end
      end
    end
    block 15008 data
      vpair review
      word 0 word 0
      namedentry name "IFFALSE"
        params word 0
        locals word 0
        routine
          raw 2 byte 2 word 200 term int 1
          raw 1 byte 0 body headpath head B ( elem A index int 1 ) term int 7
          stop
        end
      end
    end
    block 3406 codeindex "Review code"
      first 0 "SETB"
      second 0 "ITEM"
    end
    block 3411 data
      vpair routine
      mark payload
      offset first from payload
      offset second from payload
      mark first
      table kind 1
        record
          namedentry name "SETB" words 5 0 1
            params word 0
            locals word 0
            routine
              raw 1 byte 0 body headpath head B ( elem A index int 1 ) term int 7
              stop
            end
          end
        end
      end
      mark second
      table kind 1
        record
          word 1 byte 1 terms ( int 1 )                   # the item's condition
          word 1 body headpath head NAME ( elem A index int 1 )
          word 0 word 0
          word 1 byte 5 byte 0 text "TOPIC" text "" terms ( int 3 int 4 )
          term lit text "Check the name" term int 2       # text and value
          word 0
          namedentry name "ITEM"
            params word 0
            locals word 0
            routine
              number 4
              stop
            end
          end
        end
      end
    end
  end
end
)";

// The application's diagnostics list, as the review reads it.
class FakeEntries : public zCalcEntryTable {
 public:
  // The set is stored apart from the form because the filter compares only the set; an entry with
  // a null set passes only when there is no filter.
  struct Entry {
    ztfFormBase* form;
    ztfFormSetBase* set;
    std::uint16_t field;
    std::uint16_t row;
    std::uint16_t code;
    std::string text;
  };
  // Returns the filter that was in place, so a caller can put it back when it is done.
  ztfFormSetBase* SetOwnerFilter(ztfFormSetBase* formSet) override {
    ztfFormSetBase* previous = filter;
    filter = formSet;
    return previous;
  }
  // Counts only entries that pass the filter. The indexes taken by the two methods below run over
  // the same filtered list, so a change of filter makes earlier indexes stale.
  std::uint16_t GetEntryCount() override { return static_cast<std::uint16_t>(Passing().size()); }
  zbsStatus GetEntryPlace(std::uint16_t i, ztfFormBase** form, std::uint16_t* field, std::uint16_t* row) override {
    // An index past the filtered list throws instead of reading a wrong entry.
    const Entry& e = *Passing().at(i);
    *form = e.form;
    *field = e.field;
    *row = e.row;
    return 0;
  }
  zbsStatus GetEntryText(std::uint16_t i, std::uint16_t flag, zbsString& text) override {
    EXPECT_EQ(flag, 1);
    const Entry& e = *Passing().at(i);
    // The code goes in front in brackets, so code 813 reads "[813] Amount too large".
    return text.SetText(("[" + std::to_string(e.code) + "] " + e.text).c_str());
  }
  // Rebuilt on each call, in the order of entries. The pointers lead into that vector and become
  // invalid when it changes.
  std::vector<const Entry*> Passing() const {
    std::vector<const Entry*> out;
    for (const Entry& e : entries) {
      if (filter == nullptr || e.set == filter) out.push_back(&e);
    }
    return out;
  }
  std::vector<Entry> entries;
  ztfFormSetBase* filter = nullptr;
};

class ScriptContextTest : public CompiledReturnTest {
 protected:
  void SetUp() override {
    // The heap has to be registered before the library is compiled and texts are stored.
    ASSERT_EQ(RegisterDefaultTextHeap(), 0);
    CompileAndOpen("REVIEW", kSource);
    first = Make("A", 1);
    second = Make("A", 2);
    zbsPath path;
    ASSERT_EQ(path.SetPath(ENV_PRODUCT_MODULE), 0);
    ASSERT_EQ(texts.Open(path), 0);
  }
  // Row 0 is for a field outside a table; LINE, a table field, needs its row number.
  void StoreText(ztfForm* form, std::uint16_t field, const char* text, std::uint16_t row = 0) {
    zfdValueCell* cell = AllocValueCell();
    cell->Init(zfd::kTypeText, 0, 0);
    ASSERT_EQ(cell->SetText(zfd::kTypeText, text, 0, zfd::kDefaultHeap), 0);
    ASSERT_EQ(form->StoreValue(field, row, cell, 0, nullptr, 0, 0xFFFF, 0xFF), 0);
  }
  // Gives -1 when the field has no entry, which the tests use to see that an assignment did not
  // run. The payload is read as a signed 32-bit number.
  std::int64_t Get(ztfForm* form, std::uint16_t field) {
    zbsStatus st = 0;
    const ztfField* entry = form->GetField(&st, field, 0, false);
    return entry != nullptr ? static_cast<std::int32_t>(entry->GetValue().GetPayload()) : -1;
  }
  // The names of the items a routine started at the node yields.
  std::vector<std::string> Items(zCalcScriptContext& context, ztfItemNode* node, zbsStatus* st) {
    std::vector<std::string> names;
    // Starts the routine that the node names and pulls items until null, which means either the
    // end or a failure; the caller tells them apart by the status. The items are not deleted here,
    // since they hang in the tree under the node.
    context.StartNode(st, node);
    while (ztfTreeNode* item = context.NextItem(st)) names.push_back(item->GetNameText().GetText());
    return names;
  }

  ztfForm* first = nullptr;
  ztfForm* second = nullptr;
  FakeEntries entries;
  zbsResourceModule texts;
};

// Gives every review node a display text named after its form.
class FormTextMaker : public zCalcItemMaker {
 public:
  // Makes a new text on each call, so no two nodes share one, and names it after the form key to
  // let a test see which form it was made for.
  std::unique_ptr<zinDisplayText> MakeItem(zbsStatus* status, const zbsId8& formKey) override {
    auto text = std::make_unique<zinDisplayText>();
    char name[9];
    *status = text->SetName(formKey.GetText(name));
    return text;
  }
};

TEST_F(ScriptContextTest, ReviewRoutineListsTheEntriesOfItsFormSetWithTheirCodes) {
  // The third entry belongs to no form set. It must be missing from the result, which shows that
  // the context sets the owner filter to its own form set.
  entries.entries = {{first, set, 1, 0, 813, "Amount too large"},
                     {second, set, 3, 0, 30, "Missing number"},
                     {first, nullptr, 2, 0, 99, "another form set"}};
  zbsStatus st = 0;
  FormTextMaker maker;
  zCalcScriptContext context(&st, set, first->GetDefinition(), &entries, &maker, 0);
  context.SetTextModule(&texts);
  // The last argument is the routine number from block 3401: 0 is ENTRIES here, and later tests
  // use 1 for RULES, 2 for GROUPS and so on.
  zCalcNode2604 root(&st, 0, Str("Review"), 0);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(Items(context, &root, &st), (std::vector<std::string>{"[813] Amount too large", "[30] Missing number"}));
  ASSERT_EQ(st, 0);
  // Grouped under the starting node, as entry-list review nodes.
  ASSERT_EQ(root.GetChildCount(), 2);
  auto* node = dynamic_cast<zouNode2603*>(root.GetChild(1));
  ASSERT_NE(node, nullptr);
  // Review kind 1 marks an item from the entry list; items found by the rule scan have kind 2.
  EXPECT_EQ(node->GetReviewKind(), 1u);
  EXPECT_EQ(node->GetField(), 3);
  EXPECT_EQ(node->FindTarget(), second);
  // Both entries name a field, so both count as questions.
  EXPECT_EQ(context.GetQuestionItemCount(), 2);
  // The node carries the display text made for its form.
  ASSERT_NE(node->GetDisplayText(), nullptr);
  EXPECT_STREQ(node->GetDisplayText()->GetName().GetText(), "A");
  // A clone compares equal and has its own display text; another check
  // number never does.
  std::unique_ptr<zouNode2603> copy(node->Clone(&st));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Compare(node), 0);
  ASSERT_NE(copy->GetDisplayText(), nullptr);
  EXPECT_NE(copy->GetDisplayText(), node->GetDisplayText());
  EXPECT_STREQ(copy->GetDisplayText()->GetName().GetText(), "A");
  // Repeats the review kind, form, field and row of the node and differs in the last argument, the
  // check number, which alone makes the comparison give -1.
  zouNode2603 other(&st, node->GetKind(), 1, set, second->GetSerial(), 3, 0, nullptr, nullptr, 1);
  EXPECT_EQ(other.Compare(node), -1);
}

TEST_F(ScriptContextTest, TheStartingNodesOptionsPassToItsItems) {
  entries.entries = {{first, set, 1, 0, 813, "Amount too large"}, {second, set, 3, 0, 30, "Missing number"}};
  zbsStatus st = 0;
  zCalcScriptContext context(&st, set, first->GetDefinition(), &entries, nullptr, 0);
  context.SetTextModule(&texts);
  // A starting node without options comes first as the baseline: its items have mark 0 and no
  // options.
  zCalcNode2604 plain(&st, 0, Str("Review"), 0);
  ASSERT_EQ(Items(context, &plain, &st).size(), 2u);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(plain.GetChild(i)->GetMark(), 0);
    EXPECT_EQ(static_cast<ztfItemNode*>(plain.GetChild(i))->GetOptions(), 0);
  }

  using namespace ztfItemOption;
  zCalcNode2604 root(&st, 0, Str("Review"), 0);
  // The options must be set before the routine starts, because the items take them over while they
  // are made.
  root.SetOption(kMarkItems | kQuestion | kIncludeItems | kOption0 | kOption1, true);
  ASSERT_EQ(Items(context, &root, &st).size(), 2u);
  ASSERT_EQ(st, 0);
  for (int i = 0; i < 2; ++i) {
    auto* item = static_cast<ztfItemNode*>(root.GetChild(i));
    // kMarkItems does not reach the item as an option; it shows as mark 1.
    EXPECT_EQ(item->GetMark(), 1);
    EXPECT_EQ(item->GetOptions(), kQuestion | kIncluded);  // entries name their fields: questions
  }
  // The run clears kOption0 and kOption1 on the starting node and leaves the other three set.
  EXPECT_EQ(root.GetOptions(), kMarkItems | kQuestion | kIncludeItems);
  // A clone keeps the options.
  std::unique_ptr<zouNode2603> copy(static_cast<zouNode2603*>(root.GetChild(0))->Clone(&st));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetOptions(), kQuestion | kIncluded);
}

TEST_F(ScriptContextTest, RecordListCollectsEntriesBreakingTheirRulesOnlyWhenTheNamedFieldHasAnEntry) {
  // This text has 15 characters against a maximum of 6. Its apostrophe and hyphen are both in text
  // 0, so only the length is reported.
  StoreText(second, 2, "O'Neil-Smithers");  // longer than 6
  StoreText(second, 3, "12a4b");            // digits only: a and b are not
  // Three characters are just within the maximum of 3, so the length passes and only Z is
  // reported. The row, 2, has to come back in the item.
  StoreText(second, 4, "XYZ", 2);           // only X and Y
  zbsStatus st = 0;
  zCalcScriptContext context(&st, set, first->GetDefinition(), &entries, nullptr, 0);
  context.SetTextModule(&texts);
  // Routine 1 scans only the second copy of form A, where the three texts were stored.
  zCalcNode2604 root(&st, 0, Str("Rules"), 1);
  // Block 4180 names field B of form A, which has no entry yet.
  EXPECT_TRUE(Items(context, &root, &st).empty());
  ASSERT_EQ(st, 0);
  // The entry goes into the first copy while the scan reads the second: B only decides whether the
  // scan runs at all.
  Set(first, 1, 5);
  // A new starting node keeps the items of this run apart from those of the empty run before.
  zCalcNode2604 again(&st, 0, Str("Rules"), 1);
  EXPECT_EQ(Items(context, &again, &st),
            (std::vector<std::string>{"15 characters, at most 6", "Characters not allowed: ab",
                                      "Characters not allowed: Z"}));
  ASSERT_EQ(st, 0);
  // The third item is the one for LINE, as the scan goes by field number.
  auto* last = dynamic_cast<zouNode2603*>(again.GetChild(2));
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->GetReviewKind(), 2u);
  EXPECT_EQ(last->GetField(), 4);
  EXPECT_EQ(last->GetRow(), 2);
}

TEST_F(ScriptContextTest, CloseGroupRemovesAGroupThatGotNoItems) {
  zbsStatus st = 0;
  zCalcScriptContext context(&st, set, first->GetDefinition(), &entries, nullptr, 0);
  zCalcNode2604 root(&st, 0, Str("Groups"), 2);
  EXPECT_TRUE(Items(context, &root, &st).empty());
  EXPECT_EQ(st, 0);
  // The routine opens a group named "Empty" and closes it at once. The child count is checked too,
  // because a group left in the tree would not show among the items.
  EXPECT_EQ(root.GetChildCount(), 0);
}

TEST_F(ScriptContextTest, CountFunctionsCountReviewEntriesOverEveryCopy) {
  // Two of the entries lie on the second copy, so a count of 3 is reached only by going over both
  // copies.
  entries.entries = {{first, set, 1, 0, 813, "a"}, {second, set, 3, 0, 30, "b"}, {second, set, 1, 0, 30, "c"}};
  // ID takes digits only, so the x here and the y below each break its rule once, one in each
  // copy.
  StoreText(first, 3, "x1");
  StoreText(second, 3, "y2");
  // One overridden amount: a flagged value.
  zfdValueCell* cell = AllocValueCell();
  cell->Init(zfd::kTypeInteger, 12, 0);
  ASSERT_EQ(second->StoreValue(1, 0, cell, ztfEntryFlag::kOverride, nullptr, 0, 0xFFFF, 0xFF), 0);
  zbsStatus st = 0;
  zCalcScriptContext context(&st, set, first->GetDefinition(), &entries, nullptr, 0);
  context.SetTextModule(&texts);
  ASSERT_EQ(st, 0);
  struct Case {
    std::uint16_t code;
    // A count of -1 means the function gives no answer and slot 1 stays unset, which is not the
    // same as 0.
    std::int32_t count;
  } const cases[] = {{6, 3}, {7, 1}, {8, 2}, {9, 0}, {5, -1}};
  // Code 6 finds the three listed entries, code 7 the one overridden amount and code 8 the two IDs
  // that break their rule. Code 9 finds nothing but still answers 0, while code 5 has no answer.
  for (const Case& c : cases) {
    zCalcScriptValue result;
    EXPECT_EQ(context.GetEvaluator()->CallCountFunction(c.code, 0, nullptr, &result), 0) << c.code;
    if (c.count < 0) {
      EXPECT_FALSE(result.IsSlotSet(1)) << c.code;
    } else {
      EXPECT_EQ(result.GetSlotNumber(1), c.count) << c.code;
    }
  }
  // Without a condition node the item counters stand in for codes 1 and 2.
  zCalcScriptValue result;
  EXPECT_EQ(context.GetEvaluator()->CallCountFunction(1, 0, nullptr, &result), 0);
  // No routine has run in this context, so the item counter is still 0.
  EXPECT_EQ(result.GetSlotNumber(1), 0);
}

TEST_F(ScriptContextTest, ConditionNodesRunTheirScriptThroughTheInstalledFactory) {
  entries.entries = {{first, set, 1, 0, 813, "a"}, {second, set, 3, 0, 30, "b"}};
  zbsStatus st = 0;
  {
    // Without a factory there is no script context.
    ztfConditionNode bare(&st, nullptr, 0, 0, Str("bare"), Str(""), 0, 0, 0, 0, nullptr, 0, set, nullptr);
    EXPECT_FALSE(bare.Evaluate(&st, true));
    EXPECT_EQ(st, ztf::kNoScriptContext);
    // The failure was expected. The status is used again below and has to start from 0.
    st = 0;
  }
  // From here on a condition node can get a script context. The factory is given the address of
  // this fixture's entries, so it must be removed before they go away.
  zCalcInstallConditionScripts(&entries, nullptr);
  // The form's condition set names its review routines and makes their nodes.
  ztfConditionSet conditions(&st, set, first->GetDefinition(), first, nullptr);
  ASSERT_EQ(st, 0);
  // One for each record of the table in block 3401, in the order of the records: index 2 is
  // GROUPS.
  ASSERT_EQ(conditions.GetCount(), 9);
  EXPECT_STREQ(conditions.GetName(2).GetText(), "GROUPS");
  std::unique_ptr<ztfConditionNode> node = conditions.CreateNode(&st, 0);
  ASSERT_NE(node, nullptr);
  EXPECT_STREQ(node->GetNameText().GetText(), "ENTRIES");
  EXPECT_STREQ(node->GetText().GetText(), "Entries of the list");
  EXPECT_EQ(node->GetKind(), 2);  // the routine's kind 1, exchanged
  EXPECT_TRUE(node->Evaluate(&st, true));
  EXPECT_EQ(st, 0);
  EXPECT_EQ(node->GetChildCount(), 2);
  // The review kind is the locator mark: two entry-list nodes.
  EXPECT_EQ(node->CountMarked(1), 2);
  // The node goes first, while the factory that gave it its script is still installed.
  node.reset();
  // Removes the factory, so that the fixture's entries are not used later and a node made
  // afterwards finds no script context, as the first part of this test needs.
  zCalcInstallConditionScripts(nullptr, nullptr, true);
}

TEST_F(ScriptContextTest, ACalledRoutineReturnsToTheRecordAfterTheCall) {
  zbsStatus st = 0;
  zCalcScriptContext context(&st, set, first->GetDefinition(), &entries, nullptr, 0);
  zCalcNode2604 root(&st, 0, Str("Calls"), 3);
  EXPECT_TRUE(Items(context, &root, &st).empty());
  ASSERT_EQ(st, 0);
  // The called routine SETB puts 7 into the first copy, and the record after the call puts 9 into
  // the second. Both values must be there: the 9 alone would not show that the call ran, nor the 7
  // that the caller went on.
  EXPECT_EQ(Get(first, 1), 7);   // by the called routine
  EXPECT_EQ(Get(second, 1), 9);  // by the caller, after the call
  // The called routine's frame is gone and only the outermost one is left.
  EXPECT_EQ(context.GetFrameDepth(), 1u);
  EXPECT_EQ(context.GetRoutineWord(), 0);

  // In routine mode the outermost routine's end hands over its word.
  zCalcScriptContext routine(&st, set, first->GetDefinition(), &entries, nullptr, 1);
  EXPECT_EQ(routine.NextItem(&st, "Review code", "SETB", nullptr), nullptr);
  EXPECT_EQ(st, 0);
  // The first of the words 5 0 1 given with SETB in block 3411.
  EXPECT_EQ(routine.GetRoutineWord(), 5);
  // A routine neither lookup knows gives no item and no failure.
  EXPECT_EQ(routine.NextItem(&st, "Review code", "NONE", nullptr), nullptr);
  EXPECT_EQ(routine.NextItem(&st, "No such code", "SETB", nullptr), nullptr);
  EXPECT_EQ(st, 0);
}

TEST_F(ScriptContextTest, ConditionalSkipsJumpByTheirSubKindAndCondition) {
  // Each routine skips (past its end) or runs an assignment of 7 to B.
  const std::pair<std::uint16_t, std::int64_t> cases[] = {{6, -1}, {7, -1}, {8, 7}};
  // Each pair is a routine number and the value expected in B, with -1 for no entry. The
  // conditions in routines 7 and 8 are both true: 7 skips when true and so assigns nothing, while
  // 8 skips when false and so runs on to assign 7.
  for (const auto& [routine, b] : cases) {
    zbsStatus st = 0;
    // A null cell clears B, so that a value left by one case cannot pass for the result of the
    // next.
    ASSERT_EQ(first->StoreValue(1, 0, nullptr, 0, nullptr, 0, 0xFFFF, 0xFF), 0);
    zCalcScriptContext context(&st, set, first->GetDefinition(), &entries, nullptr, 0);
    zCalcNode2604 root(&st, 0, Str("Skip"), routine);
    EXPECT_TRUE(Items(context, &root, &st).empty());
    EXPECT_EQ(st, 0) << routine;
    EXPECT_EQ(Get(first, 1), b) << routine;
  }
}

TEST_F(ScriptContextTest, ItemRecordsMakeReviewItemsFromTheRoutinesParts) {
  zbsStatus st = 0;
  FormTextMaker maker;
  zCalcScriptContext context(&st, set, first->GetDefinition(), &entries, &maker, 0);
  zCalcNode2604 root(&st, 0, Str("Items"), 4);
  // The name is the text of the record's text and value term; the 2 beside it comes back through
  // GetValue.
  EXPECT_EQ(Items(context, &root, &st), (std::vector<std::string>{"Check the name"}));
  ASSERT_EQ(st, 0);
  auto* item = dynamic_cast<zCalcNode2602*>(root.GetChild(0));
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->GetFirst(), 2);  // field NAME
  EXPECT_EQ(item->FindTarget(), first);
  EXPECT_EQ(item->GetMark(), 4u);
  EXPECT_EQ(item->GetValue(), 2u);
  ASSERT_NE(item->GetTopic(), nullptr);
  EXPECT_STREQ(item->GetTopic()->GetText(), "TOPIC");
  // The two numbers are the terms 3 and 4 of the record. They are counted from 0, so index 1 gives
  // 4.
  ASSERT_EQ(item->GetCount(), 2);
  EXPECT_EQ(item->GetNumberAt(1), 4);
  ASSERT_NE(item->GetDisplayText(), nullptr);
  EXPECT_STREQ(item->GetDisplayText()->GetName().GetText(), "A");
  std::unique_ptr<zCalcNode2602> copy(item->Clone(&st));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Compare(item), 0);
  ASSERT_NE(copy->GetDisplayText(), nullptr);
  // The texts have the same name but must be two objects, since item and clone are destroyed
  // separately.
  EXPECT_NE(copy->GetDisplayText(), item->GetDisplayText());

  // Started by names the item is the caller's; items naming a field count
  // as questions (the counters run from the preparation on).
  std::unique_ptr<ztfTreeNode> owned(context.NextItem(&st, "Review code", "ITEM", nullptr));
  ASSERT_NE(owned, nullptr);
  // One question from the run under the root and one from the start by names: the second start did
  // not reset the counters.
  EXPECT_EQ(context.GetQuestionItemCount(), 2);
  EXPECT_EQ(context.GetOtherItemCount(), 0);
  // The routine started by names has a single item; asking again runs it to its end, which gives
  // null and no error.
  EXPECT_EQ(context.NextItem(&st), nullptr);
  EXPECT_EQ(st, 0);
}

TEST_F(ScriptContextTest, TheBlockIndexReaderServesOneDefinitionAtATime) {
  zbsStatus st = 0;
  zfdFormDefBase* form = first->GetDefinition();
  zfdFormDefBase* formSet = set->GetFormDefinition();
  ztfNameTable* reader = zCalcFormBlocks::GetBlockIndexReader(&st, form);
  ASSERT_NE(reader, nullptr);
  // Starts at 9 so that the 0 found for the first code block can only have been written by Find.
  std::uint16_t number = 9;
  EXPECT_TRUE(reader->Find(&st, "Review code", &number));
  EXPECT_EQ(number, 0);
  // Asking again for the same definition gives the same reader, not a new one.
  EXPECT_EQ(zCalcFormBlocks::GetBlockIndexReader(&st, form), reader);

  // Another definition gets a reader of its own; blocks open on the form
  // find their code block again through a reader made anew.
  zCalcFormBlocks blocks(&st, set, form);
  // This replaces the reader of the form, so the earlier pointer must not be used from here on.
  ztfNameTable* other = zCalcFormBlocks::GetBlockIndexReader(&st, formSet);
  ASSERT_NE(other, nullptr);
  EXPECT_FALSE(other->Find(&st, "Review code", &number));
  EXPECT_EQ(blocks.FindCodeBlock("Review code"), 0);
  // An unknown name gives -1, since 0 is a valid block index.
  EXPECT_EQ(blocks.FindCodeBlock("Other code"), -1);
  // Releasing the reader does not harm blocks that are open: the next lookup makes a new reader
  // and finds index 0 again.
  zCalcFormBlocks::ReleaseBlockIndexReader();
  EXPECT_EQ(blocks.FindCodeBlock("Review code"), 0);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(zCalcFormBlocks::GetBlockIndexReader(&st, nullptr), nullptr);
  EXPECT_EQ(st, zbs::kNullItem);
  // The reader is shared and not owned by this test, so it is released before the form definitions
  // it reads are closed.
  zCalcFormBlocks::ReleaseBlockIndexReader();
}

TEST_F(ScriptContextTest, ARunSavedMidwayContinuesAtItsOffset) {
  zbsStatus st = 0;
  zCalcScriptContext context(&st, set, first->GetDefinition(), &entries, nullptr, 0);
  const zfdNamedEntryItem* entry = context.GetFormBlocks().OpenBlockByIndex(&st, 5);
  ASSERT_NE(entry, nullptr);
  // A routine without records ends at once.
  auto walker = std::make_unique<zfdRecordWalker>();
  ASSERT_TRUE(entry->BindAtHeaderOffset(*walker));
  // The context takes over the walker, which is why each later run needs a new one.
  context.Bind(std::move(walker), nullptr);
  std::uint8_t kind = 0;
  EXPECT_EQ(context.Run(&st, &kind), zcalc::kRunFinished);
  // Kind 3 is reported for the end even though this routine has no stop record.
  EXPECT_EQ(kind, 3);
  // The same block object while its index stays open.
  EXPECT_EQ(context.GetFormBlocks().OpenBlockByIndex(&st, 5), entry);

  // A run saved at its start, and one restored at offset 17.
  const zfdNamedEntryItem* calls = context.GetFormBlocks().OpenBlockByIndex(&st, 3);
  ASSERT_NE(calls, nullptr);
  walker = std::make_unique<zfdRecordWalker>();
  ASSERT_TRUE(calls->BindAtHeaderOffset(*walker));
  context.Bind(std::move(walker), nullptr);
  testsupport::TextOut out;
  context.WriteText(&st, &out);
  ASSERT_EQ(st, 0);
  // The lines are the result, the last record kind and the read offset. All three are 0 although a
  // run has just finished, so Bind starts the state anew.
  EXPECT_EQ(out.Text(), "0\n0\n0\n");

  testsupport::TextIn in("2\n100\n17\n");
  walker = std::make_unique<zfdRecordWalker>();
  ASSERT_TRUE(calls->BindAtHeaderOffset(*walker));
  // The walker must be bound to the routine the run was saved from, because the saved offset, 17,
  // counts within its records.
  context.ReadText(&st, &in, std::move(walker), nullptr);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(context.GetResult(), 2);
  EXPECT_EQ(context.GetLastKind(), 100);
  EXPECT_EQ(context.GetReadOffset(), 17);
}

TEST(EntryTest, ReportsLengthAndDisallowedCharactersOnce) {
  ASSERT_EQ(RegisterDefaultTextHeap(), 0);
  struct Case {
    const char* text;
    // A maximum of 0 sets no limit, so "abcdefgh" passes with it.
    std::uint16_t maximum;
    // Class 0 accepts letters and blanks but not a hyphen, and class 1 digits. Class 3 accepts
    // only the extra characters, yet checks nothing when there are none. The unknown class 9 lets
    // everything through.
    std::uint16_t charClass;
    // Characters allowed in addition to the class: with "-" here, "Anne-Lee" passes in class 0.
    const char* extra;
    int fails;
    // Each character is listed once, in the order it first appears: "x!y!z?" gives "!?" although
    // the exclamation mark occurs twice.
    const char* bad;  // null: no characters reported
  } const cases[] = {
      {"Anne Lee", 0, 0, "", 0, nullptr}, {"Anne-Lee", 0, 0, "", 1, "-"}, {"Anne-Lee", 0, 0, "-", 0, nullptr},
      {"a1b2", 0, 1, "", 1, "ab"},        {"x!y!z?", 0, 2, "", 1, "!?"},  {"anything", 0, 3, "", 0, nullptr},
      {"ab", 0, 3, "a", 1, "b"},          {"~~", 0, 9, "", 0, nullptr},   {"abcdefgh", 0, 0, "", 0, nullptr},
  };
  for (const Case& c : cases) {
    zfdValueCell cell;
    cell.Init(zfd::kTypeText, 0, 0);
    ASSERT_EQ(cell.SetText(zfd::kTypeText, c.text, 0, zfd::kDefaultHeap), 0);
    zbsString extra;
    ASSERT_EQ(extra.SetText(c.extra), 0);
    zCalcFieldMatch match;
    zbsStatus st = 0;
    EXPECT_EQ(EntryFails(&st, cell, c.maximum, c.charClass, extra, &match), c.fails) << c.text;
    zbsString bad;
    // GetText also tells by its result whether any characters were reported, so passing cases are
    // checked as well.
    EXPECT_EQ(match.GetText(&bad), c.bad != nullptr) << c.text;
    if (c.bad != nullptr) {
      EXPECT_STREQ(bad.GetText(), c.bad) << c.text;
    }
    // Gives back the text of this case before the next one sets up its own cell.
    cell.Release();
  }
  // Too long: the length and the maximum; numbers count their digits.
  zfdValueCell number;
  // 123456 has six digits, one more than the maximum of 5. Digits are allowed in class 1, so the
  // failure comes from the length alone.
  number.Init(zfd::kTypeInteger, 123456, 0);
  zCalcFieldMatch match;
  zbsStatus st = 0;
  EXPECT_EQ(EntryFails(&st, number, 5, 1, Str(""), &match), 1);
  std::uint16_t length = 0;
  std::uint16_t maximum = 0;
  EXPECT_TRUE(match.GetNumbers(&length, &maximum));
  EXPECT_EQ(length, 6);
  EXPECT_EQ(maximum, 5);
}

TEST(ReviewText, FormatsArgumentsInOrder) {
  // Arguments are texts for %u as well as %s and are used up from left to right, while %% takes
  // none and prints a single percent sign.
  EXPECT_EQ(zcalc::FormatText("%u of %u (%s) 100%%", {"3", "4", "x"}), "3 of 4 (x) 100%");
  // A placeholder without an argument left prints nothing.
  EXPECT_EQ(zcalc::FormatText("%s", {}), "");
}

}  // namespace
