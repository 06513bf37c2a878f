// The calculation graph saved with a return: a return read back takes its
// graph from the file and gets the graph building would give; records of the
// older versions read; records that do not fit make the form set build its
// graph instead.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "calc/zCalcFormPass.h"
#include "calc/zCalcFormSetState.h"
#include "calc/zCalcFormulaNode.h"
#include "calc/zCalcPersistentDependencies.h"
#include "foundation/zbsStreamReader.h"
#include "returnmodel/model/ztfFormSetInfo.h"
#include "tests/calc/compiled_return.h"
#include "tests/support/memstream.h"

namespace {

// F1 and F2 each have a chain; F2 and F3 read F1's X; F3 reads F2's Y2.
const char* const kSource = R"(file "GRAPH.FL1"
  group
    formset FED
      number 1
    end
  end
  group
    form F1
      set FED 1
      number 1
      kind 1
    end
    block 1900 fields
      field X type 10
      field Y1 type 10
      field Y2 type 10
    end
    calc
      item I1
        Y1 = X + 1
      end
      item I2
        Y2 = Y1 + 1
      end
    end
  end
  group
    form F2
      set FED 1
      number 2
      kind 1
    end
    block 1900 fields
      field X type 10
      field Y1 type 10
      field Y2 type 10
    end
    calc
      item I1
        Y1 = X + F1:X
      end
      item I2
        Y2 = Y1 * 2
      end
    end
  end
  group
    form F3
      set FED 1
      number 3
      kind 1
    end
    block 1900 fields
      field X type 10
      field Y1 type 10
    end
    calc
      item I1
        Y1 = F1:X + F2:Y2 + X
      end
    end
  end
end
)";

class PersistedGraphTest : public CompiledReturnTest {
 protected:
  void SetUp() override {
    CompileAndOpen("graph", kSource);
    for (const char* name : {"F1", "F2", "F3"}) forms.push_back(Make(name, 0));
    ASSERT_EQ(Drain(), 0);
  }
  void TearDown() override {
    zCalcPersistentDependencies::SetUseSaved(true);
    for (ztfTaxReturn* loaded : opened) delete loaded;
    CompiledReturnTest::TearDown();
  }

  memstream::Bytes Save(ztfTaxReturn* r) {
    memstream::Out out;
    EXPECT_EQ(r->Save(&out, nullptr, 0, 1), 0);
    return out.Data();
  }
  ztfTaxReturn* Load(const memstream::Bytes& bytes) {
    auto* loaded = new ztfTaxReturn(memstream::NewStatus(), engine.get());
    opened.push_back(loaded);
    memstream::In in(bytes);
    EXPECT_EQ(loaded->AttachFile(&in), 0);
    EXPECT_EQ(loaded->LoadFromFile(), 0);
    ztfFormSetInfoList infos;
    EXPECT_EQ(loaded->ReadFormSetInfos(&infos), 0);
    for (std::uint16_t i = 0; i < infos.GetCount(); ++i) {
      EXPECT_EQ(loaded->LoadFormSet(infos.GetAt(i), nullptr, 0, 0), 0);
    }
    zbsStatus st = 0;
    loaded->DetachFile(&st);
    return loaded;
  }

  // The graph as text: per form its serial, form-number table and the forms
  // it depends on; per node its same-form and other-form dependents.
  std::string Describe(ztfFormSetBase* formSet) {
    std::ostringstream out;
    for (ztfFormSetMember* member : formSet->GetFormList()) {
      auto* form = dynamic_cast<ztfFormBase*>(member);
      zCalcFormPass* pass = queue->FindFormPass(form);
      out << form->GetSerial() << ":";
      if (pass == nullptr) {
        out << " none\n";
        continue;
      }
      out << " numbers";
      for (std::uint16_t n : pass->GetFormNumbers()) out << " " << n;
      out << " depends";
      for (ztfFormBase* f : pass->GetDependedForms()) out << " " << f->GetSerial();
      for (std::uint16_t i = 0; i < pass->GetNodeCount(); ++i) {
        zCalcFormulaNode* node = pass->GetNodeAt(i);
        out << "\n  " << node->GetItemNumber() << " same";
        auto* same = node->GetDependents(0);
        for (std::uint16_t k = 0; k < same->GetCount(); ++k)
          out << " " << static_cast<zCalcFormulaNode*>(same->GetAt(k))->GetItemNumber();
        out << " other";
        auto* other = node->GetDependents(1);
        for (std::uint16_t k = 0; k < other->GetCount(); ++k) {
          auto* d = static_cast<zCalcFormulaNode*>(other->GetAt(k));
          out << " " << d->GetForm()->GetSerial() << "/" << d->GetItemNumber();
        }
      }
      out << "\n";
    }
    return out.str();
  }
  std::vector<int> States(ztfFormSetBase* formSet) {
    std::vector<int> states;
    for (ztfFormSetMember* member : formSet->GetFormList()) {
      zCalcFormPass* pass = queue->FindFormPass(dynamic_cast<ztfFormBase*>(member));
      states.push_back(pass != nullptr ? pass->GetGraphState() : zCalcFormPass::kGraphNone);
    }
    return states;
  }
  std::int32_t Get(ztfFormBase* form, std::uint16_t field) {
    zbsStatus st = 0;
    const ztfField* entry = ztfForm::AsForm(form)->GetField(&st, field, 0, false);
    return entry != nullptr ? static_cast<std::int32_t>(entry->GetValue().GetPayload()) : -1;
  }

  std::vector<ztfForm*> forms;
  std::vector<ztfTaxReturn*> opened;
};

using GraphStates = std::vector<int>;
constexpr int kLinked = zCalcFormPass::kGraphLinked;
constexpr int kBuilt = zCalcFormPass::kGraphBuilt;

TEST_F(PersistedGraphTest, ReadReturnTakesItsSavedGraphWhichIsTheBuiltOne) {
  const std::string built = Describe(set);
  ASSERT_NE(built.find("other"), std::string::npos);
  const memstream::Bytes bytes = Save(ret);

  ztfTaxReturn* restored = Load(bytes);
  ASSERT_EQ(restored->GetFormSetCount(), 1);
  ztfFormSetBase* restoredSet = restored->GetFormSetAt(0);
  EXPECT_EQ(States(restoredSet), (GraphStates{kLinked, kLinked, kLinked}));
  EXPECT_EQ(Describe(restoredSet), built);
  ASSERT_EQ(Drain(), 0);

  zCalcPersistentDependencies::SetUseSaved(false);
  ztfTaxReturn* rebuilt = Load(bytes);
  EXPECT_EQ(States(rebuilt->GetFormSetAt(0)), (GraphStates{kBuilt, kBuilt, kBuilt}));
  EXPECT_EQ(Describe(rebuilt->GetFormSetAt(0)), built);
  ASSERT_EQ(Drain(), 0);

  // The restored graph calculates: X of F1 reaches F2 and F3.
  auto form = [&](ztfFormSetBase* s, const char* name) {
    return dynamic_cast<ztfFormBase*>(s->FindForm(zbsId8(name), 0));
  };
  Set(ztfForm::AsForm(form(restoredSet, "F1")), 1, 5);
  Set(ztfForm::AsForm(form(restoredSet, "F3")), 1, 100);
  ASSERT_EQ(Drain(), 0);
  EXPECT_EQ(Get(form(restoredSet, "F2"), 2), 5);    // Y1 = X + F1:X
  EXPECT_EQ(Get(form(restoredSet, "F2"), 3), 10);   // Y2 = Y1 * 2
  EXPECT_EQ(Get(form(restoredSet, "F3"), 2), 115);  // Y1 = F1:X + F2:Y2 + X

  // Saving the restored return saves its graph again.
  EXPECT_EQ(Describe(Load(Save(restored))->GetFormSetAt(0)), built);
}

// A return read back is calculated as a whole, and that changes nothing of
// the user's: whether it was saved fully calculated or with calculations
// pending, it is as unmodified after its calculation as its file, and its
// figures are worked out.
TEST_F(PersistedGraphTest, ReadReturnIsRecalculatedWithoutBeingModified) {
  auto form = [&](ztfFormSetBase* s, const char* name) {
    return dynamic_cast<ztfFormBase*>(s->FindForm(zbsId8(name), 0));
  };
  Set(forms[0], 1, 5);
  ASSERT_EQ(Drain(), 0);
  const memstream::Bytes calculated = Save(ret);
  Set(forms[0], 1, 7);  // saved before its calculation ran
  ASSERT_NE(set->GetKindFlags() & zcalc::kCalcPendingFlag, 0);
  const memstream::Bytes pending = Save(ret);
  ASSERT_EQ(Drain(), 0);
  for (const auto& [bytes, x] : {std::pair{calculated, 5}, std::pair{pending, 7}}) {
    SCOPED_TRACE(x);
    ztfTaxReturn* loaded = Load(bytes);
    ztfFormSetBase* loadedSet = loaded->GetFormSetAt(0);
    EXPECT_EQ(loaded->IsModified(), 0);
    EXPECT_NE(queue->CountPending(nullptr), 0u) << "the read form set is calculated";
    ASSERT_EQ(Drain(), 0);
    EXPECT_EQ(Get(form(loadedSet, "F2"), 3), 2 * x);  // Y2 = (X + F1:X) * 2, X of F2 empty
    EXPECT_EQ(loadedSet->IsModified(), 0);
    EXPECT_EQ(loaded->IsModified(), 0);
    EXPECT_EQ(loadedSet->GetKindFlags() & zcalc::kCalcPendingFlag, 0);
  }
}

// A form saved without its graph (its record holds no nodes, so it does not
// fit the form) makes the whole form set build its graph when read.
TEST_F(PersistedGraphTest, FormWhoseRecordDoesNotFitMakesTheSetBuildItsGraph) {
  const std::string built = Describe(set);
  queue->FindFormPass(forms[2])->ResetGraph();
  ztfTaxReturn* loaded = Load(Save(ret));
  EXPECT_EQ(States(loaded->GetFormSetAt(0)), (GraphStates{kBuilt, kBuilt, kBuilt}));
  EXPECT_EQ(Describe(loaded->GetFormSetAt(0)), built);
}

// A definition's calculation data is read once and kept with the definition:
// every return opened later shares it.
TEST_F(PersistedGraphTest, ReturnsShareTheCalculationDataOfADefinition) {
  const memstream::Bytes bytes = Save(ret);
  ztfTaxReturn* restored = Load(bytes);
  zCalcPersistentDependencies::SetUseSaved(false);
  ztfTaxReturn* rebuilt = Load(bytes);
  for (ztfForm* form : forms) {
    const zbsId8 name = form->GetNameKey();
    const zCalcDefinitionData* data = queue->FindFormPass(form)->GetData();
    ASSERT_NE(data, nullptr);
    for (ztfTaxReturn* other : {restored, rebuilt}) {
      auto* copy = dynamic_cast<ztfFormBase*>(other->GetFormSetAt(0)->FindForm(name, 0));
      ASSERT_NE(copy, nullptr);
      EXPECT_EQ(queue->FindFormPass(copy)->GetData(), data);
    }
  }
}

TEST_F(PersistedGraphTest, RecordNotFittingTheFormIsRefused) {
  zCalcFormPass* pass = queue->FindFormPass(forms[0]);
  ASSERT_NE(pass, nullptr);
  const std::vector<std::uint16_t> numbers = pass->GetFormNumbers();
  const std::uint16_t count = pass->GetNodeCount();
  pass->ResetGraph();
  EXPECT_EQ(pass->RestoreNodes(static_cast<std::uint16_t>(count + 1), numbers), zcalc::kGraphMismatch);
  std::vector<std::uint16_t> longer = numbers;
  longer.push_back(1);
  EXPECT_EQ(pass->RestoreNodes(count, longer), zcalc::kGraphMismatch);
  EXPECT_EQ(pass->RestoreNodes(count, numbers), 0);
  EXPECT_EQ(pass->GetNodeCount(), count);
  EXPECT_EQ(pass->RestoreNodes(count, numbers), zcalc::kGraphMismatch);  // already has nodes
}

// Hand-built records of each version, read without a form.
struct RecordCase {
  const char* name;
  memstream::Bytes bytes;
  zbsStatus status;
  std::vector<std::uint32_t> serials;
  std::vector<std::vector<std::uint16_t>> same;
  std::vector<std::vector<std::uint32_t>> other;  // serial, item pairs flattened
};

TEST(PersistentDependenciesRecord, OlderVersionsAndEveryWidthRead) {
  const RecordCase cases[] = {
      {"version 4, one-byte serials",
       {4, 2, 0, 2, 0, 1, 0, 1, 7, 0, 2, /*node 1*/ 0, 1, 2, 0, 1, 7, 2, /*node 2*/ 0, 0, 0, 0, 0xEE},
       0, {7}, {{2}, {}}, {{7, 2}, {}}},
      {"version 4, two-byte serials",
       {4, 1, 0, 0, 0, 1, 0x01, 0x00, 0, 1, 0, 0, 0, 1, 0x01, 0x00, 9, 0xEE},
       0, {256}, {{}}, {{256, 9}}},
      {"version 4, four-byte serials",
       {4, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0x00, 0x01, 0x00, 0x00, 3, 0xEE},
       0, {}, {{}}, {{65536, 3}}},
      {"version 3, two-byte items",
       {3, 2, 0, 0, 0, 0, 0, 1, 0, 2, 0x01, 0x2C, 0, 1, 0, 1, 5, 0x01, 0x00, 0xEE},
       0, {}, {{300, 1}}, {{5, 256}}},
      {"version 2, no width byte, four-byte serials",
       {2, 0, 0, 0, 1, 0, 0, 0, 4, 0, 1, 0, 1, 0, 2, 0, 1, 0, 0, 0, 4, 0, 1, 0xEE},
       0, {4}, {{2}}, {{4, 1}}},
      {"version 5", {5, 2, 0, 0, 0, 0, 0, 0, 0xEE}, ztf::kBadObjectTag, {}, {}, {}},
      {"version 1", {1, 0, 0, 0, 0, 0, 0, 0xEE}, ztf::kBadObjectTag, {}, {}, {}},
      {"width code 3", {4, 3, 0, 0, 0, 0, 0, 0, 0xEE}, ztf::kBadObjectTag, {}, {}, {}},
      {"odd table length", {4, 2, 0, 1, 0, 0, 0, 0, 0, 0xEE}, zbs::kCorrupt, {}, {}, {}},
  };
  for (const RecordCase& c : cases) {
    zCalcPersistentDependencies record;
    memstream::In in(c.bytes);
    zbsStatus st = 0;
    zbsStreamReader reader(&st, &in);
    std::uint16_t keep = 0;
    EXPECT_EQ(record.ReadBinary(&reader, &keep), c.status) << c.name;
    if (c.status != 0) continue;
    EXPECT_EQ(record.GetReadSerials(), c.serials) << c.name;
    EXPECT_EQ(record.GetReadSameForm(), c.same) << c.name;
    const auto otherForm = record.GetReadOtherForm();
    ASSERT_EQ(otherForm.size(), c.other.size()) << c.name;
    for (std::size_t i = 0; i < c.other.size(); ++i) {
      std::vector<std::uint32_t> flat;
      for (const auto& entry : otherForm[i]) {
        flat.push_back(entry.serial);
        flat.push_back(entry.item);
      }
      EXPECT_EQ(flat, c.other[i]) << c.name << " node " << i;
    }
    // The reader stands at the byte after the record.
    std::uint8_t next = 0;
    reader.GetUChar(&next);
    EXPECT_EQ(next, 0xEE) << c.name;
  }
}

TEST(PersistentDependenciesRecord, RecordCutShortFailsWithTheStreamStatus) {
  const memstream::Bytes whole = {4, 2, 0, 2, 0, 1, 0, 1, 7, 0, 1, 0, 1, 2, 0, 1, 7, 2};
  for (std::size_t cut = 0; cut < whole.size(); ++cut) {
    zCalcPersistentDependencies record;
    memstream::In in(memstream::Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut)));
    zbsStatus st = 0;
    zbsStreamReader reader(&st, &in);
    std::uint16_t keep = 0;
    EXPECT_NE(record.ReadBinary(&reader, &keep), 0) << "cut at " << cut;
    EXPECT_EQ(record.GetReadNodeCount(), 0) << "cut at " << cut;
  }
}

// A record longer than the stream's buffer, in version 3 (two-byte items,
// four-byte serials), read as stored and through a reader of reversed byte
// order: the values cross the buffer's refills and come out the same.
TEST(PersistentDependenciesRecord, LongRecordsReadAcrossTheBufferInEitherByteOrder) {
  constexpr std::uint16_t kNodes = 700;
  for (bool reversed : {false, true}) {
    memstream::Bytes bytes{3, 0};
    auto put16 = [&](std::uint16_t v) {
      if (reversed) {
        bytes.push_back(static_cast<std::uint8_t>(v));
        bytes.push_back(static_cast<std::uint8_t>(v >> 8));
      } else {
        bytes.push_back(static_cast<std::uint8_t>(v >> 8));
        bytes.push_back(static_cast<std::uint8_t>(v));
      }
    };
    auto put32 = [&](std::uint32_t v) {
      put16(static_cast<std::uint16_t>(reversed ? v & 0xFFFF : v >> 16));
      put16(static_cast<std::uint16_t>(reversed ? v >> 16 : v & 0xFFFF));
    };
    put16(0);  // no form-number table
    put16(1);
    put32(70000);
    put16(kNodes);
    std::vector<std::vector<std::uint16_t>> same;
    std::vector<std::vector<std::uint32_t>> other;
    for (std::uint16_t i = 0; i < kNodes; ++i) {
      same.push_back({static_cast<std::uint16_t>(i + 1), static_cast<std::uint16_t>(i + 300)});
      put16(2);
      for (std::uint16_t item : same.back()) put16(item);
      other.push_back({70000u + i, i});
      put16(1);
      put32(70000u + i);
      put16(i);
    }
    ASSERT_GT(bytes.size(), 2u * zbsStream::kBufferSize);
    bytes.push_back(0xEE);
    zCalcPersistentDependencies record;
    memstream::In in(bytes);
    zbsStatus st = 0;
    zbsSwapStreamReader reader(&st, &in, reversed ? 1 : 0);
    std::uint16_t keep = 0;
    ASSERT_EQ(record.ReadBinary(&reader, &keep), 0) << reversed;
    EXPECT_EQ(record.GetReadSerials(), std::vector<std::uint32_t>{70000}) << reversed;
    EXPECT_EQ(record.GetReadSameForm(), same) << reversed;
    const auto read = record.GetReadOtherForm();
    ASSERT_EQ(read.size(), other.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
      ASSERT_EQ(read[i].size(), 1u);
      EXPECT_EQ(read[i][0].serial, other[i][0]);
      EXPECT_EQ(read[i][0].item, other[i][1]);
    }
    std::uint8_t next = 0;
    reader.GetUChar(&next);
    EXPECT_EQ(next, 0xEE) << reversed;
  }
}

TEST(PersistentDependenciesRecord, SerialWidthFollowsTheHighestSerial) {
  EXPECT_EQ(zCalcPersistentDependencies::WidthCode(0), 2);
  EXPECT_EQ(zCalcPersistentDependencies::WidthCode(254), 2);
  EXPECT_EQ(zCalcPersistentDependencies::WidthCode(255), 1);
  EXPECT_EQ(zCalcPersistentDependencies::WidthCode(65534), 1);
  EXPECT_EQ(zCalcPersistentDependencies::WidthCode(65535), 0);
}

}  // namespace

// Linking a new form with the others of its form set: through the dependency
// index a form visits only the forms it names or that name it, and gets the
// very graph (and statuses) visiting every form gives.
class FormLinkTest : public PersistedGraphTest {
 protected:
  void SetUp() override {}
  void TearDown() override {
    zCalcFormSetState::SetLinkThroughNames(true);
    PersistedGraphTest::TearDown();
  }
  // The graph the forms get when each builds its own again, in the order given.
  std::string Rebuilt(const std::vector<ztfForm*>& order, bool throughNames) {
    zCalcFormSetState::SetLinkThroughNames(throughNames);
    zCalcFormSetState* state = queue->FindFormPass(order.front())->GetState();
    state->ResetGraphs();
    for (ztfForm* form : order) EXPECT_EQ(queue->FindFormPass(form)->BuildGraph(1, 1), 0);
    zCalcFormSetState::SetLinkThroughNames(true);
    return Describe(set);
  }
};

// A reads C, which no item computes (a form read, no item pairs); B reads A
// and D; D reads B's first item through its second; E is read by none. P's
// first item is excluded from the dependents of Q's QSUM, its second item
// still depends on it. K is of kind 0; M, a copy form, names nothing on it.
const char* const kLinkSource = R"(file "LINKS.FL1"
  group
    formset FED
      number 1
    end
  end
  group
    form A
      set FED 1
      number 1
      kind 1
    end
    block 1900 fields
      field X type 10
      field Y type 10
    end
    calc
      item I1
        Y = X + C:X
      end
    end
  end
  group
    form B
      set FED 1
      number 2
      kind 2
    end
    block 1900 fields
      field X type 10
      field Y type 10
    end
    calc
      item I1
        Y = A:Y + D:Y + X
      end
    end
  end
  group
    form C
      set FED 1
      number 3
      kind 1
    end
    block 1900 fields
      field X type 10
    end
  end
  group
    form D
      set FED 1
      number 4
      kind 2
    end
    block 1900 fields
      field X type 10
      field Y type 10
      field Z type 10
    end
    calc
      item I1
        Y = X * 2
      end
      item I2
        Z = Y + B:X
      end
    end
  end
  group
    form E
      set FED 1
      number 5
      kind 1
    end
    block 1900 fields
      field X type 10
      field Y type 10
    end
    calc
      item I1
        Y = X + 1
      end
    end
  end
  group
    form P
      set FED 1
      number 1
      kind 1
    end
    block 1900 fields
      field Y type 10
      field Z type 10
    end
    calc
      item PI
        Y = Q:Y + 1
      end
      item PJ
        Z = Q:Y + 2
      end
      exclude PI Q QSUM
    end
  end
  group
    form Q
      set FED 1
      number 2
      kind 1
    end
    block 1900 fields
      field X type 10
      field Y type 10
    end
    calc
      item QSUM
        Y = X + 1
      end
    end
  end
  group
    form K
      set FED 1
      number 1
      kind 0
    end
    block 1900 fields
      field X type 10
      field Y type 10
    end
    calc
      item I1
        Y = X + 1
      end
    end
  end
  group
    form M
      set FED 1
      number 2
      kind 2
    end
    block 1900 fields
      field X type 10
      field Y type 10
    end
    calc
      item I1
        Y = X + 1
      end
    end
  end
end
)";

TEST_F(FormLinkTest, FormsNamedEitherWayLinkAsWhenEveryFormIsVisited) {
  CompileAndOpen("links", kLinkSource);
  // Readers made before the forms they read, copies between other forms.
  std::vector<ztfForm*> order;
  for (const auto& [name, copy] : std::vector<std::pair<const char*, std::uint16_t>>{
           {"B", 1}, {"A", 0}, {"E", 0}, {"D", 1}, {"B", 2}, {"C", 0}, {"D", 2}}) {
    order.push_back(Make(name, copy));
    ASSERT_NE(order.back(), nullptr) << name;
  }
  ASSERT_EQ(Drain(), 0);
  const std::string made = Describe(set);
  // A, made before C, still depends on it; B's copies depend on A and both D copies.
  const auto serial = [&](int i) { return std::to_string(order[static_cast<std::size_t>(i)]->GetSerial()); };
  EXPECT_NE(made.find(serial(1) + ": numbers 1 depends " + serial(5) + "\n"), std::string::npos) << made;
  EXPECT_NE(made.find("depends " + serial(1) + " " + serial(3) + " " + serial(6)), std::string::npos) << made;
  EXPECT_EQ(Rebuilt(order, false), made);
  EXPECT_EQ(Rebuilt(order, true), made);
  // Built in another order, both ways still agree.
  const std::vector<ztfForm*> reversed(order.rbegin(), order.rend());
  EXPECT_EQ(Rebuilt(reversed, true), Rebuilt(reversed, false));
}

TEST_F(FormLinkTest, FormOfKindZeroFailsTheLinkingOfACopyFormThatNamesNothingOnIt) {
  CompileAndOpen("links", kLinkSource);
  ASSERT_NE(Make("K", 0), nullptr);
  for (const bool throughNames : {true, false}) {
    zCalcFormSetState::SetLinkThroughNames(throughNames);
    zbsStatus st = 0;
    set->CreateFormCopy(&st, zbsId8("M"), throughNames ? 1 : 2, 0);
    EXPECT_EQ(st, zcalc::kKindZero) << throughNames;
  }
}

TEST_F(FormLinkTest, ExclusionsHoldWhicheverFormBuildsFirst) {
  CompileAndOpen("links", kLinkSource);
  ztfForm* p = Make("P", 0);
  ztfForm* q = Make("Q", 0);
  ASSERT_EQ(Drain(), 0);
  const std::string expected =
      std::to_string(q->GetSerial()) + ": numbers depends\n  1 same other " + std::to_string(p->GetSerial()) + "/2\n";
  EXPECT_NE(Describe(set).find(expected), std::string::npos) << Describe(set);
  for (const std::vector<ztfForm*>& order : {std::vector<ztfForm*>{p, q}, std::vector<ztfForm*>{q, p}}) {
    const std::string built = Rebuilt(order, true);
    EXPECT_NE(built.find(expected), std::string::npos) << built;
    EXPECT_EQ(Rebuilt(order, false), built);
  }
}
