// Rule code from arbitrary bytes evaluated against a small return: forms in
// several copies with children, values, table rows and a reference field.
// The first byte picks the evaluator and the frame's copy path; the rest is
// one code term, also read as the body of a path, field and table term.
// Nothing may crash or read outside the input; any status is fine.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "calc/zCalcConditionEvaluator.h"
#include "calc/zCalcFrames.h"
#include "calc/zCalcRuleReferences.h"
#include "calc/zCalcScriptValue.h"
#include "formlib/zfdCodeTerm.h"
#include "formlib/zfdValueCell.h"
#include "interview/zinItemEvaluator.h"
#include "interview/zinNodeLocator.h"
#include "returnmodel/model/ztfEngine.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormReference.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/model/ztfTaxReturn.h"

namespace {

// One instance is built by Open and kept for the whole process. The return is not held here: Open
// creates it with a bare new, and nothing deletes it, so set stays usable for every input.
struct Fixture {
  std::unique_ptr<ztfEngine> engine;
  ztfFormSet* set = nullptr;
};

// A null form is skipped, so callers can pass the result of a failed creation without checking it
// first.
void Store(ztfForm* form, std::uint16_t field, std::uint16_t row, std::uint32_t value) {
  if (form == nullptr) return;
  zfdValueCell* cell = AllocValueCell();
  cell->Init(10, value, 0);
  form->StoreValue(field, row, cell, 0, nullptr, 0, 0xFFFF, 0xFF);
}

// Builds the return the rule code runs against: MAIN, COPY 1 and 2, and KID 1 and 2 under COPY 1.
// Values differ by place (7 in KID 2, 42 in COPY 2, 200 and 400 in MAIN rows 2 and 4), and field
// 14 of MAIN refers to COPY 2.
Fixture* Open() {
  namespace fs = std::filesystem;
  auto* fixture = new Fixture;
  const fs::path folder = fs::temp_directory_path() / ("calvarin-fuzz-ruleeval-" + std::to_string(::getpid()));
  // The copy below has no overwrite option, so a file left by an earlier process with the same id
  // would make it throw.
  fs::remove_all(folder);
  fs::create_directories(folder);
  fs::copy(RULEEVAL_LIBRARY, folder, fs::copy_options::recursive);
  ztfEngineConfig config;
  config.folders = {folder.string()};
  config.buildFlag = 1;
  config.sharedDataPath = (folder / "SHARED.DAT").string();
  zbsStatus st = 0;
  fixture->engine = std::make_unique<ztfEngine>(&st, config);
  auto* ret = new ztfTaxReturn(&st, fixture->engine.get());
  fixture->set = new ztfFormSet(&st, ret, "FED");
  if (st != 0) __builtin_trap();
  (void)RegisterDefaultTextHeap();
  // The status stays inside the lambda; callers judge success by the pointer alone.
  auto make = [&](const char* name, std::uint16_t copy) {
    zbsStatus s = 0;
    return ztfForm::AsForm(fixture->set->CreateFormCopy(&s, zbsId8(name), copy, 0));
  };
  ztfForm* main = make("MAIN", 0);
  ztfForm* copy1 = make("COPY", 1);
  ztfForm* copy2 = make("COPY", 2);
  zbsStatus s = 0;
  if (copy1 != nullptr) {
    copy1->CreateChildForm(&s, zbsId8("KID"), 1, 0, 0);
    ztfForm* kid = copy1->CreateChildForm(&s, zbsId8("KID"), 2, 0, 0);
    Store(kid, 2, 0, 7);
  }
  Store(copy2, 2, 0, 42);
  // Rows 2 and 4 are filled and rows 1 and 3 are not, so a walk over the table's rows meets gaps.
  Store(main, 12, 2, 200);
  Store(main, 12, 4, 400);
  if (main != nullptr) main->SetReference(14, 0, copy2);
  return fixture;
}

// Answers the item functions from fixed values.
class Position : public zCalcEntry2500, public zinPositionQuery {
 public:
  bool IsNodeOpen(zbsStatus*) override { return true; }
  bool GetSavedOpenFlag() override { return false; }
  std::uint8_t GetTreeKind() override { return 1; }
  bool HasNextSibling(zbsStatus*, std::uint16_t selector) override { return selector != 0; }
  std::uint16_t GetChildCount(zbsStatus*, std::uint16_t selector) override { return selector; }
  std::uint16_t GetNavigationMode() override { return 2; }
  std::uint16_t GetCopyAt(zbsStatus*, std::uint16_t level) override { return level; }
  bool IsActiveBelow(zbsStatus*, const zinNodeLocator& locator) override { return locator.GetCopyCount() > 1; }
  std::unique_ptr<zinNodeLocator> LocateCurrent(zbsStatus* status) override { return current.Clone(status); }
  // The name asked for is ignored: any ancestor is answered with a fresh clone of current, which
  // the caller owns.
  std::unique_ptr<zinNodeLocator> LocateAncestor(zbsStatus* status, const std::string&) override {
    return current.Clone(status);
  }
  // Unlike the Locate methods this hands out the member itself, so the pointer is good only while
  // this object lives.
  const zinNodeLocator* GetFrameObject(std::uint8_t key, std::uint16_t) override {
    return key == 1 ? &current : nullptr;
  }
  zinNodeLocator current;
};

}  // namespace

// The fixture is shared by all inputs and not reset between them, while the frame, evaluators and
// results are built anew each time.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Fixture* fixture = Open();
  if (size < 1) return 0;
  const std::uint8_t selector = data[0];
  const std::uint8_t* code = data + 1;
  // With a one-byte input code equals end, so the term is built over an empty range.
  const std::uint8_t* end = data + size;

  Position frame;
  frame.current.SetName("CURRENT");
  frame.current.SetCopyAt(0, 1);
  zbsStatus st = 0;
  frame.AddEntry(1, 1, 0, nullptr);
  frame.AddEntry(2, 3, 0, nullptr);
  zCalcScriptValue number;
  number.SetSlotNumber(selector, 1);
  frame.SetEntry(1, number, 0);
  frame.SetEntry(2, number, 2);
  frame.SetPositionalCount(3);
  frame.SetPositional(1, number);
  auto path = std::make_unique<ztfCopyPath>();
  // Bits 0 and 1 give the path's length, 0 to 3, and bits 2 to 4 choose copy 1 or 2 for each
  // level. Selector 0x0B gives three levels: 1, 2, 1.
  for (int level = 0; level < (selector & 3); ++level) path->Append(static_cast<std::uint16_t>(1 + ((selector >> (2 + level)) & 1)));
  frame.SetCopyPath(std::move(path));

  zCalcContextEvaluator context;
  zinItemEvaluator item;
  // The cast gives both arms of the conditional the base type, so the reference binds to the
  // chosen object itself.
  zCalcConditionEvaluator& evaluator = (selector & 0x80) ? static_cast<zCalcConditionEvaluator&>(item) : context;
  evaluator.Bind(fixture->set, &frame);

  zfdCodeTerm term(code, end);
  zCalcScriptValue result;
  evaluator.Evaluate(&st, &term, &result);
  if (st == 0 && result.IsSlotSet(1)) {
    zbsString text;
    result.GetSlotText(&st, 1, text);
  }
  // The status is cleared before each further step, so a failure in one does not carry into the
  // next.
  st = 0;
  if (term.GetKind() == 51) item.EvaluateLocator(&st, term);

  // The same bytes as bodies of the reference terms.
  zfdTermTableBody pathBody;
  pathBody.Bind(code, end);
  if (pathBody.IsBound()) {
    zCalcReferenceList list;
    st = 0;
    ztfFormReference current(&st, fixture->set, "COPY[1]");
    // Whatever status came from building the COPY[1] reference is dropped, and the expansion
    // starts from zero.
    st = 0;
    ExpandFormPath(&st, evaluator, &current, pathBody, &list, selector & 1);
  }
  zfdTermKind7Body fieldBody;
  fieldBody.Bind(code, end);
  if (fieldBody.IsBound()) {
    st = 0;
    ztfFieldReference reference(&st, fixture->set);
    BuildFieldReference(&st, evaluator, fieldBody, &reference);
  }
  zfdTermKind8Body tableBody;
  tableBody.Bind(code, end);
  if (tableBody.IsBound()) {
    zCalcPositionList rows;
    st = 0;
    // Selector bits are reused here: bit 2 passes 2 instead of 0 and bit 3 sets the last argument,
    // so 0x0C turns on both while leaving the copy path empty.
    CollectTableRows(&st, evaluator, nullptr, tableBody, &rows, 1, selector & 4 ? 2 : 0, {zbsId8("DEPS")},
                     (selector & 8) != 0);
    CountContextLevels(tableBody);
  }
  return 0;
}
