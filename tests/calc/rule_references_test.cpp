// Rule code over a return: field values, form paths across copies and
// children, table rows, the form and table functions, record lists, the
// count functions and field references resolved by frames.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/form_fixture.h"
#include "calc/zCalcConditionEvaluator.h"
#include "calc/zCalcFrames.h"
#include "calc/zCalcRuleReferences.h"
#include "calc/zCalcScriptValue.h"
#include "formlib/zfdCodeTerm.h"
#include "formlib/zfdNamedEntryItem.h"
#include "returnmodel/model/ztfFormReference.h"
#include "returnmodel/text/ztfObjectList.h"
#include "tests/support/rule_code.h"
#include "tools/formlib/ruleterms.h"

namespace {

using ruletest::Code;
using ruletest::SlotText;

// Fixture return shared by the tests below: MAIN without a copy number, two COPY forms, and KID
// children numbered within their parent, two under COPY[1] and one under COPY[2]. The uneven
// counts let an expected list show which parent was used. Terms are compiled from text, evaluated
// against this form set, and take the current copy or row from the copy path that the frame holds.
class RuleReferences : public formtest::FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    main = Make("MAIN", 0);
    copy1 = Make("COPY", 1);
    copy2 = Make("COPY", 2);
    kid11 = Child(copy1, "KID", 1);
    kid12 = Child(copy1, "KID", 2);
    kid21 = Child(copy2, "KID", 1);
    ASSERT_EQ(StoreNumber(copy2, 2, 0, 12, 42), 0);  // COPY[2].V
    ASSERT_EQ(StoreNumber(kid12, 2, 0, 12, 7), 0);   // COPY[1]:KID[2].X
    // Rows 1 and 3 of D2 get a value and row 2 stays empty; the table tests rely on this gap to
    // tell rows in use from all rows.
    ASSERT_EQ(StoreNumber(main, formtest::mainf::kD2, 1, 12, 100), 0);
    ASSERT_EQ(StoreNumber(main, formtest::mainf::kD2, 3, 12, 300), 0);
    // The evaluator is bound to the frame's address, so a copy path set on the frame later takes
    // effect without binding again.
    evaluator.Bind(set, &frame);
  }

  // Evaluates into a fresh value and returns slot 1 as text, "<empty>" when unset. A status other
  // than expect is recorded on the test, but the text is still returned. A number field's value
  // keeps its decimal point, so 42 reads "42.".
  std::string Value(const std::string& source, zbsStatus expect = 0) {
    zCalcScriptValue value;
    EXPECT_EQ(ruletest::Evaluate(evaluator, source, &value), expect) << source;
    return SlotText(value);
  }

  // The texts of the references a path expands into.
  std::vector<std::string> Expand(const std::string& path, ztfFormReference* current = nullptr,
                                  std::uint16_t defaultCopy = 0) {
    // The term is bound over bytes that code owns, so code has to stay alive until the expansion
    // below is done.
    const Code code(path);
    zfdTermTableBody body;
    EXPECT_TRUE(code.Term().BindBody(body));
    zCalcReferenceList list;
    zbsStatus status = 0;
    ExpandFormPath(&status, evaluator, current, body, &list, defaultCopy);
    EXPECT_EQ(status, 0) << path;
    std::vector<std::string> texts;
    for (const auto& r : list) texts.push_back(r->GetText());
    return texts;
  }

  // Rows of the table term's positions as "form/row".
  std::vector<std::string> Rows(const std::string& table, bool allRows, std::uint16_t onlyRow = 0) {
    const Code code(table);
    zfdTermKind8Body body;
    EXPECT_TRUE(code.Term().BindBody(body));
    zCalcPositionList list;
    zbsStatus status = 0;
    // A row of 0 in onlyRow means no restriction. With allRows false, rows without a value are
    // left out unless the term itself names the row.
    CollectTableRows(&status, evaluator, nullptr, body, &list, 0, onlyRow, {}, allRows);
    EXPECT_EQ(status, 0) << table;
    std::vector<std::string> rows;
    for (const auto& p : list) {
      // Three parts per text: the form, the row number and the number of keys. "MAIN/3/1" is row 3
      // of MAIN with one key.
      rows.push_back(std::string(p->GetReference()->GetText()) + "/" + std::to_string(p->GetNumber()) + "/" +
                     std::to_string(p->GetKeyCount()));
    }
    return rows;
  }

  // Gives the frame a new copy path, replacing the one before. The numbers go from the outermost
  // level inwards: {1, 2} means COPY[1] and KID[2] below it. A path through MAIN uses up none of
  // them, as MAIN has no copy number.
  void SetCopyPath(std::initializer_list<std::uint16_t> copies) {
    auto path = std::make_unique<ztfCopyPath>();
    for (std::uint16_t c : copies) EXPECT_EQ(path->Append(c), 0);
    frame.SetCopyPath(std::move(path));
  }

  // Declared before the evaluator, which keeps its address, so the frame is destroyed after it.
  zCalcEntry2500 frame;
  zCalcContextEvaluator evaluator;
  ztfForm* main = nullptr;
  ztfForm* copy1 = nullptr;
  ztfForm* copy2 = nullptr;
  ztfForm* kid11 = nullptr;
  ztfForm* kid12 = nullptr;
  ztfForm* kid21 = nullptr;
};

TEST_F(RuleReferences, FieldTermsReadValuesOfTheNamedCopies) {
  EXPECT_EQ(Value("headpath head V ( elem COPY index int 2 )"), "42.");
  EXPECT_EQ(Value("headpath head X ( elem COPY index int 1 elem KID index int 2 )"), "7.");
  EXPECT_EQ(Value("call 0x20001 ( headpath head V ( elem COPY index int 2 ) int 1 )"), "43.");
  // A field without a value, a copy that does not exist, a field the form
  // does not have: empty and no error.
  EXPECT_EQ(Value("headpath head V ( elem COPY index int 1 )"), "<empty>");
  EXPECT_EQ(Value("headpath head V ( elem COPY index int 9 )"), "<empty>");
  EXPECT_EQ(Value("headpath head NOSUCH ( elem COPY index int 2 )"), "<empty>");
  // The value carries the field entry's flags (function 1: has a value).
  EXPECT_EQ(Value("call 0x50001 ( headpath head V ( elem COPY index int 2 ) int 1 )"), "1");
  // Asking the same field with 8 gives 0, so the answer depends on the flag asked for and not just
  // on the entry being there.
  EXPECT_EQ(Value("call 0x50001 ( headpath head V ( elem COPY index int 2 ) int 8 )"), "0");
  // Table rows by number.
  EXPECT_EQ(Value("headpath head D2 index int 3 ( elem MAIN )"), "300.");

  // The current copy and row come from the frame's copy path.
  SetCopyPath({2});
  EXPECT_EQ(Value("headpath head V ( elem COPY copy )"), "42.");
  // An index of -1 stands for the current copy, the same as the word copy.
  EXPECT_EQ(Value("headpath head V ( elem COPY index int -1 )"), "42.");
  SetCopyPath({1, 2});
  EXPECT_EQ(Value("headpath head X ( elem COPY copy elem KID copy )"), "7.");
  SetCopyPath({3});
  // MAIN takes no number from the path, so the first one, 3, is the row of D2 and the value is
  // 300.
  EXPECT_EQ(Value("headpath head D2 copy ( elem MAIN )"), "300.");
  EXPECT_EQ(Value("headpath head D2 index int -1 ( elem MAIN )"), "300.");
  frame.SetCopyPath(nullptr);
  // Without a copy path the current copy cannot be resolved; the value is empty and the status
  // stays 0.
  EXPECT_EQ(Value("headpath head V ( elem COPY copy )"), "<empty>");
}

TEST_F(RuleReferences, PathsExpandOverTheCopiesThatExist) {
  // The outer copy is walked first and the inner one varies fastest. A child is listed only under
  // a parent that has it, so there is no COPY[2]:KID[2].
  EXPECT_EQ(Expand("path ( elem COPY elem KID )"),
            (std::vector<std::string>{"COPY[1]:KID[1]", "COPY[1]:KID[2]", "COPY[2]:KID[1]"}));
  EXPECT_EQ(Expand("path ( elem COPY index int 2 elem KID )"), (std::vector<std::string>{"COPY[2]:KID[1]"}));
  EXPECT_EQ(Expand("path ( elem COPY )"), (std::vector<std::string>{"COPY[1]", "COPY[2]"}));
  EXPECT_EQ(Expand("path ( elem MAIN )"), (std::vector<std::string>{"MAIN"}));
  EXPECT_TRUE(Expand("path ( elem COPY index int 5 elem KID )").empty());

  // The current copy comes from the current reference, else the default.
  zbsStatus status = 0;
  ztfFormReference current(&status, set, "COPY[2]");
  ASSERT_EQ(status, 0);
  EXPECT_EQ(Expand("path ( elem COPY copy elem KID )", &current), (std::vector<std::string>{"COPY[2]:KID[1]"}));
  // With no current reference, -1 falls back to the default copy 1, and both children of COPY[1]
  // are listed.
  EXPECT_EQ(Expand("path ( elem COPY index int -1 elem KID )", nullptr, 1),
            (std::vector<std::string>{"COPY[1]:KID[1]", "COPY[1]:KID[2]"}));
  // A fixed copy that contradicts the current reference yields nothing.
  EXPECT_TRUE(Expand("path ( elem COPY index int 1 )", &current).empty());

  // The recursion stops at its depth limit.
  zCalcReferenceList list;
  status = 0;
  // The call starts at the limit itself, so it must give up before adding anything; no deeply
  // nested forms are needed to reach the error.
  EnumerateCopyCombinations(&status, evaluator, nullptr, {{zbsId8("COPY"), 0}}, &list, zcalc::kMaxCopyDepth);
  EXPECT_EQ(status, zcalc::kCopyExpansionTooDeep);
  EXPECT_TRUE(list.empty());
}

TEST_F(RuleReferences, TableRowsAndTableFunctions) {
  EXPECT_EQ(Rows("tableref name \"DEPS\" ( elem MAIN )", false),
            (std::vector<std::string>{"MAIN/1/1", "MAIN/3/1"}));
  EXPECT_EQ(Rows("tableref name \"DEPS\" ( elem MAIN )", true),
            (std::vector<std::string>{"MAIN/1/1", "MAIN/2/1", "MAIN/3/1"}));
  EXPECT_EQ(Rows("tableref name \"DEPS\" ( elem MAIN )", false, 3), (std::vector<std::string>{"MAIN/3/1"}));
  // A row named by the term is returned even though row 2 holds no value and allRows is false.
  EXPECT_EQ(Rows("tableref name \"DEPS\" index int 2 ( elem MAIN )", false), (std::vector<std::string>{"MAIN/2/1"}));
  // A blank key stands for each form copy itself.
  EXPECT_EQ(Rows("tableref ( elem COPY )", false), (std::vector<std::string>{"COPY[1]/0/0", "COPY[2]/0/0"}));

  // These counts agree with the lists above: three rows when empty ones are included, two (1 and
  // 3) when they are not.
  EXPECT_EQ(Value("call 0x50013 ( tableref name \"DEPS\" ( elem MAIN ) )"), "3");
  EXPECT_EQ(Value("call 0x50014 ( tableref name \"DEPS\" ( elem MAIN ) )"), "2");
  EXPECT_EQ(Value("call 0x50012 ( tableref name \"DEPS\" ( elem MAIN ) )"), "2");
  // A table on a form that does not exist.
  EXPECT_EQ(Value("call 0x50013 ( tableref name \"DEPS\" ( elem COPY index int 9 ) )"), "0");

  const Code table("tableref name \"DEPS\" ( elem COPY copy elem KID index int -1 )");
  zfdTermKind8Body body;
  ASSERT_TRUE(table.Term().BindBody(body));
  // The path names only two forms, so the expected 3 includes one level for the table itself.
  EXPECT_EQ(CountContextLevels(body), 3);
}

TEST_F(RuleReferences, CopyNumbersAndFormReferenceFields) {
  EXPECT_EQ(Value("call 0x50010 ( path ( elem COPY ) )"), "2");
  EXPECT_EQ(Value("call 0x50010 ( path ( elem COPY index int 1 elem KID ) )"), "2");
  EXPECT_EQ(Value("call 0x50010 ( path ( elem COPY index int 7 elem KID ) )"), "0");

  // REF now points at COPY[2], so comparing it with the path to copy 2 gives 1 and with the path
  // to copy 1 gives 0.
  ASSERT_EQ(main->SetReference(formtest::mainf::kRef, 0, copy2), 0);
  EXPECT_EQ(Value("call 0x5000F ( headpath head REF ( elem MAIN ) path ( elem COPY index int 2 ) )"), "1");
  EXPECT_EQ(Value("call 0x5000F ( headpath head REF ( elem MAIN ) path ( elem COPY index int 1 ) )"), "0");
  // A reference that cannot be built is no error.
  EXPECT_EQ(Value("call 0x5000F ( headpath head NOSUCH ( elem MAIN ) path ( elem COPY ) )"), "<empty>");
}

TEST_F(RuleReferences, FormQuestions) {
  EXPECT_TRUE(MatchesCopies(kid12, {{zbsId8("COPY"), 1}, {zbsId8("KID"), 2}}));
  EXPECT_FALSE(MatchesCopies(kid12, {{zbsId8("COPY"), 2}}));
  // A name that is neither the form nor one of its parents is ignored: MAIN is not above this KID,
  // so the 3 asked for it does not matter.
  EXPECT_TRUE(MatchesCopies(kid12, {{zbsId8("MAIN"), 3}}));

  ztfCopyPath path;
  EXPECT_EQ(path.Append(2), 0);
  EXPECT_EQ(path.Append(1), 0);
  // The path {2, 1} is used only as deep as the form sits: KID needs both numbers, while COPY, one
  // level up, stops after the 2.
  EXPECT_EQ(FindFormByCopyPath(set, zbsId8("KID"), path), kid21);
  EXPECT_EQ(FindFormByCopyPath(set, zbsId8("COPY"), path), copy2);

  zCalcReferenceList forms;
  zbsStatus status = 0;
  CollectForms(&status, set, copy1, zbsId8("KID"), &forms);
  ASSERT_EQ(status, 0);
  std::vector<std::string> texts;
  for (const auto& r : forms) texts.push_back(r->GetText());
  EXPECT_EQ(texts, (std::vector<std::string>{"COPY[1]:KID[1]", "COPY[1]:KID[2]"}));
  CollectForms(&status, set, nullptr, zbsId8("KID"), &forms);
  // A null parent searches the whole form set: 2 + 1 children. The list still held two references
  // from the call before, and these are not counted twice.
  EXPECT_EQ(forms.size(), 3u);

  // Untitled: a copy without entered data whose copy name is "Untitled",
  // and every child alike.
  ztfForm* copy3 = Make("COPY", 3);
  EXPECT_TRUE(IsUntitledFormTree(&status, copy3));
  ztfForm* kid31 = Child(copy3, "KID", 1);
  // Naming the child alone is enough to make the answer for its parent false.
  ASSERT_EQ(kid31->SetCopyName("Named", false), 0);
  EXPECT_FALSE(IsUntitledFormTree(&status, copy3));
  EXPECT_FALSE(IsUntitledFormTree(&status, copy2));  // holds a value
  EXPECT_EQ(status, 0);

  EXPECT_EQ(CompareNameAndPrefix(set->GetFormDefinition(), zbsId8("KID"), "copy kid node"), 0);
  EXPECT_EQ(CompareNameAndPrefix(set->GetFormDefinition(), zbsId8("KID"), "KID only"), 1);
}

TEST_F(RuleReferences, RecordTermsBuildObjectListsFromVariablesAndFields) {
  ASSERT_EQ(frame.AddEntry(1, 1, 0, nullptr), 0);
  zCalcScriptValue five;
  EXPECT_EQ(five.SetSlotNumber(5, 1), 0);
  EXPECT_EQ(frame.SetEntry(1, five, 0), 0);
  zCalcScriptValue value;
  // Inside rich, "number 1" is the frame's entry 1 and not the literal 1, which is why the text
  // ends in the 5 stored above.
  ASSERT_EQ(ruletest::Evaluate(evaluator, "rich ( \"count \" number 1 )", &value), 0);
  ASSERT_TRUE(value.IsObjectForm());
  zbsString text;
  ASSERT_EQ(value.GetObject()->ComposeText(text), 0);
  EXPECT_STREQ(text.GetText(), "count 5");

  // Joined lists, continued on one line or not.
  ASSERT_EQ(ruletest::Evaluate(evaluator, "call 0x5000B ( rich ( \"a\" ) int 3 rich ( \"b\" ) )", &value), 0);
  ASSERT_TRUE(value.IsObjectForm());
  // The value held the "count 5" list before; the new result replaces it, and only "ab" is left.
  ASSERT_EQ(value.GetObject()->ComposeText(text), 0);
  EXPECT_STREQ(text.GetText(), "ab");
}

// A routine source over one named entry whose sub-records are field paths.
class OneRoutine : public zCalcRoutineSource {
 public:
  // Keeps a reference to the entry, so the entry must outlive this source.
  OneRoutine(ztfFormSetBase* set, const zfdNamedEntryItem& entry) : m_set(set), m_entry(entry) {}
  ztfFormSetBase* GetRoutineFormSet() override { return m_set; }
  // Only index 0 exists. On success the status is left as it was; the caller has to start with 0.
  const zfdNamedEntryItem* OpenBlockByIndex(zbsStatus* status, std::int32_t index) override {
    if (index != 0) *status = 1112;
    return index == 0 ? &m_entry : nullptr;
  }
  std::unique_ptr<zfdNamedEntryItem> OpenBlockByNames(zbsStatus* status, bool, const zbsString&,
                                                      const zbsString&) override {
    *status = 1101;
    return nullptr;
  }

 private:
  ztfFormSetBase* m_set;
  const zfdNamedEntryItem& m_entry;
};

TEST_F(RuleReferences, FramesResolveFieldReferencesOfTheirBlock) {
  formlibtool::NamedEntrySource source;
  std::vector<std::uint8_t> field = ruletest::Compile("headpath head X ( elem COPY copy elem KID copy )");
  source.subRecords.push_back(formlibtool::Bytes(field.begin() + 1, field.end()));  // the body, without its kind
  source.params = {0, 0};
  source.locals = {0, 0};
  std::string error;
  ASSERT_TRUE(formlibtool::BuildRecordBlock({}, false, &source.block, &error));
  formlibtool::Bytes bytes;
  ASSERT_TRUE(formlibtool::BuildNamedEntry(source, &bytes, &error)) << error;
  zfdNamedEntryItem entry;
  // The entry is a view over bytes, which therefore must stay unchanged and alive for the rest of
  // the test.
  entry.Bind(bytes.data(), bytes.data() + bytes.size());
  ASSERT_TRUE(entry.IsBound());

  OneRoutine routines(set, entry);
  zCalcEntry2606 frame2606;
  frame2606.SetRoutineSource(&routines);
  zCalcFrameDescriptor descriptor;
  descriptor.SetByIndex(0);
  frame2606.SetDescriptor(descriptor);
  auto path = std::make_unique<ztfCopyPath>();
  // The two numbers fill the two "copy" levels of the compiled field path in order, which gives
  // COPY[1]:KID[2].
  EXPECT_EQ(path->Append(1), 0);
  EXPECT_EQ(path->Append(2), 0);
  frame2606.SetCopyPath(std::move(path));
  zbsStatus status = 0;
  std::unique_ptr<ztfFieldReference> reference = frame2606.ResolveFieldReference(&status, 0);
  ASSERT_EQ(status, 0);
  ASSERT_NE(reference, nullptr);
  EXPECT_STREQ(reference->GetText(), "COPY[1]:KID[2]");
  // Row 0 marks a field that is not taken from a table row.
  EXPECT_EQ(reference->GetRow(), 0);

  // A record term names field n of the frame's block by value number n + 1.
  zCalcConditionEvaluator byFrame;
  byFrame.Bind(set, &frame2606);
  zCalcScriptValue value;
  ASSERT_EQ(ruletest::Evaluate(byFrame, "rich ( pathvalue 1 ( entry 2 X 0 ) )", &value), 0);

  // The frame has already resolved block 0. After the descriptor changes it must look the block up
  // again, and as the source has no block 3, the result is null with an error status.
  descriptor.SetByIndex(3);
  frame2606.SetDescriptor(descriptor);
  EXPECT_EQ(frame2606.ResolveFieldReference(&status, 0), nullptr);
  EXPECT_EQ(status, zfd::kNoSubBlock);
}

// A script context's answers for the count functions.
class Counts : public zCalcCountSource {
 public:
  // Without a node it returns false and leaves count alone, which sends the caller to
  // GetStoredCount. With a node, state n answers n + 10, so a sum shows which states were asked.
  bool CountNodeLocators(std::uint16_t state, std::uint16_t* count) override {
    if (!hasNode) return false;
    *count = static_cast<std::uint16_t>(state + 10);
    return true;
  }
  std::uint16_t GetStoredCount(int which) override { return static_cast<std::uint16_t>(100 + which); }
  bool IsNodeFlagged(std::uint16_t first, std::uint16_t) override { return hasNode && first == 1; }
  // Answers the kind as the count and notes the form, so a test can check both the total and which
  // forms were visited.
  zbsStatus CountReviewEntries(std::uint16_t kind, ztfForm* form, std::uint16_t* count) override {
    forms.push_back(form);
    *count = kind;
    return 0;
  }
  bool hasNode = false;
  std::vector<ztfForm*> forms;
};

TEST_F(RuleReferences, CountFunctionsAskTheOwningContext) {
  Counts counts;
  evaluator.SetOwningContext(&counts);
  // No node yet: the first two functions fall back to stored counts 0 and 1, giving 100 and 101,
  // and the flag question gives 0.
  EXPECT_EQ(Value("call 0x60001 ( )"), "100");
  EXPECT_EQ(Value("call 0x60002 ( )"), "101");
  EXPECT_EQ(Value("call 0x60003 ( )"), "0");
  counts.hasNode = true;
  // 12 for state 2 plus 11 for state 1; the next function asks for state 0 alone and gets 10.
  EXPECT_EQ(Value("call 0x60001 ( )"), "23");  // states 2 and 1
  EXPECT_EQ(Value("call 0x60002 ( )"), "10");
  EXPECT_EQ(Value("call 0x60003 ( )"), "1");
  EXPECT_EQ(Value("call 0x60004 ( )"), "0");
  EXPECT_EQ(Value("call 0x60005 ( )"), "<empty>");

  // Over the named forms, or every form of the form set.
  EXPECT_EQ(Value("call 0x60007 ( path ( elem COPY index int 2 ) path ( elem COPY index int 8 ) )"), "7");
  // COPY[8] does not exist and adds nothing, so one form was asked and the total is 7.
  EXPECT_EQ(counts.forms, (std::vector<ztfForm*>{copy2}));
  counts.forms.clear();
  // Without arguments each form of the set is asked once and adds 6.
  EXPECT_EQ(Value("call 0x60006 ( )"), std::to_string(6 * set->GetFormCount()));
  EXPECT_EQ(counts.forms.size(), set->GetFormCount());
  // An argument that is not a form path is an error, and the value stays unset.
  EXPECT_EQ(Value("call 0x60008 ( int 1 )", zbs::kCorrupt), "<empty>");
}

}  // namespace
