#include "returnmodel/model/ztfFormSet.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "formlib/zfdFormDef.h"
#include "formlib/zfdFormLibrary.h"
#include "foundation/zbsStreamReader.h"
#include "memstream.h"
#include "returnmodel/io/zccPersistentBase.h"
#include "returnmodel/model/ztfEngine.h"
#include "returnmodel/io/ztfReturnFileHeader.h"
#include "returnmodel/io/ztfSeekTable.h"
#include "returnmodel/model/ztfTaxReturn.h"
#include "tests/support/tempdir.h"

namespace {

namespace fs = std::filesystem;

// A copy of a library built at build time, private to the running test, so
// that tests running side by side never share the definition cache.
struct TempFolder {
  // The path is derived from dir, so dir must stay declared before path: members are initialised
  // in the order of their declaration.
  explicit TempFolder(const char* built) : path(dir / "library") {
    fs::copy(built, path, fs::copy_options::recursive);
  }
  testsupport::TempDir dir;
  std::string path;
};

// With an empty shared path the configuration names no shared-data file, which matters only for
// libraries that have shared forms.
ztfEngineConfig Config(const std::string& folder, const std::string& shared = "") {
  ztfEngineConfig config;
  config.folders = {folder};
  config.buildFlag = 1;
  config.sharedDataPath = shared;
  return config;
}

// Counts the events of one kind heard at a hub.
struct Counter : ztfEventListener {
  // Keeps the kinds in the order heard, so a test can register once for all kinds and count each
  // one afterwards.
  zbsStatus OnEvent(ztfChangeEvent* event) override {
    kinds.push_back(event->GetKind());
    return 0;
  }
  int Count(std::uint16_t kind) const { return static_cast<int>(std::count(kinds.begin(), kinds.end(), kind)); }
  std::vector<std::uint16_t> kinds;
};

// A form as far as a form set sees it. Its record is its name key and copy
// number; its sharing class and the fields holding a value are set by tests.
class FakeForm final : public ztfFormSetMember {
 public:
  // The form's hub is attached below the form set's hub. Its status goes to a member that is
  // declared before the hub and is therefore already 0 when the hub is built.
  explicit FakeForm(ztfFormSet* set) : formSet(set), hub(&status, set->GetEventHub(), ztfHubLevel::kForm) {}

  // Has the signature of a form maker. A form set calls it to get a blank form, which receives its
  // name through Initialize or ReadForm afterwards.
  static ztfFormSetMember* Make(zbsStatus*, ztfFormSet* set) { return new FakeForm(set); }

  ztfEventHub* GetEventHub() override { return &hub; }
  ztfFormSetNode* GetFormSetNode() override { return formSet; }
  // With no parent node, each of these forms stands directly in the form set.
  ztfFormNode* GetParentNode() override { return nullptr; }
  const zfdFormDef* GetFormDefinition() override { return definition; }
  std::uint16_t GetCopyNumber() override { return copy; }
  zbsObArray* GetFormObjectList() override { return &objects; }
  zbsObArray* GetFieldObjectList() override { return &objects; }
  zbsId8 GetNameKey() override { return key; }
  std::uint32_t GetSerial() override { return serial; }
  std::uint16_t GetKind() override { return definition ? definition->GetKind() : 0; }
  std::uint16_t GetSharingClass() override { return sharing; }
  void SetCopyNumber(std::uint16_t n) override { copy = n; }
  void RefreshBackReferences() override { ++refreshed; }
  // Orders by name key and then by copy number, and the form set sorts by this. MARK comes before
  // SCHA, and SCHA copy 1 against copy 3 gives 1 - 3 = -2, so copy 1 is first.
  int CompareOrder(ztfFormSetMember* other) override {
    const int c = key.Compare(other->GetNameKey());
    return c != 0 ? c : int(copy) - int(other->GetCopyNumber());
  }
  // Fixed nonzero values, so a test can tell a position fetched from the form from one that was
  // merely cleared.
  void GetCurrentPosition(std::uint16_t* field, std::uint16_t* row) override {
    *field = 7;
    *row = 2;
  }
  // Key, copy number and serial must be in place before InsertForm, because the form set sorts the
  // form and finds it by these values. An unknown name stops earlier, before a serial is taken or
  // anything is inserted.
  zbsStatus Initialize(const zbsId8& nameKey, std::uint16_t copyNumber, std::uint16_t) override {
    key = nameKey;
    copy = copyNumber;
    definition = formSet->GetFormDefinition()->Find(nameKey);
    if (definition == nullptr) return 6;
    serial = formSet->NextSerial();
    return formSet->InsertForm(this);
  }
  void Teardown() override { ++tornDown; }
  // The form leaves the set first, while its key and copy number can still be read, and then
  // deletes itself. The caller's pointer is dead after this call.
  void Remove() override {
    formSet->RemoveForm(this);
    delete this;
  }
  // Writes just what ReadForm needs to rebuild the form: the 8 bytes of the key and then the copy
  // number. The serial is not stored, so a form read back takes a new one.
  zbsStatus WriteForm(zbsStream* stream) override {
    stream->PutBlock(&key, 8).PutUShort(copy);
    return stream->GetStatus();
  }
  zbsStatus ReadForm(zbsStreamReader* reader) override {
    // One byte more than the key and filled with zeros, so a name of the full 8 characters still
    // ends in a zero.
    char name[9] = {};
    zbsBlock block{8, name};
    reader->GetBlock(&block);
    std::uint16_t n = 0;
    reader->GetUShort(&n);
    const zbsStatus st = reader->GetStatus();
    // The end of the stream is accepted here because the copy number is the last thing read. Any
    // other error leaves the form out of the set.
    if (st != 0 && st != zbs::kEndOfFile) return st;
    // A form read from a record joins the set by the same route as one created by name.
    return Initialize(zbsId8(name), n, 0);
  }
  bool HasFieldEntry(std::uint16_t field) override { return values.count(field) != 0; }
  zbsStatus LockForm() override {
    ++locks;
    return 0;
  }
  // An empty text removes the entry instead of storing it, so HasFieldEntry then reports the field
  // as having no value.
  zbsStatus StoreValue(std::uint16_t field, const char* text) override {
    if (*text == 0) {
      values.erase(field);
    } else {
      values[field] = text;
    }
    return 0;
  }

  zbsStatus status = 0;
  ztfFormSet* formSet;
  ztfEventHub hub;
  zbsObArray objects;
  zbsId8 key;
  std::uint16_t copy = 0;
  std::uint32_t serial = 0;
  std::uint16_t sharing = 0;
  const zfdFormDef* definition = nullptr;
  int refreshed = 0;
  int tornDown = 0;
  int locks = 0;
  std::map<std::uint16_t, std::string> values;
};

// The cast holds only while FakeForm::Make is the installed maker, as it is between SetUp and
// TearDown of FormSetTest. The form belongs to the set, so callers do not delete it.
FakeForm* AddForm(ztfFormSet* set, const char* name, std::uint16_t copy) {
  zbsStatus st = 0;
  auto* form = static_cast<FakeForm*>(set->CreateNamedForm(&st, zbsId8(name), copy, 0));
  EXPECT_EQ(st, 0) << name;
  return form;
}

class FormSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The maker applies to the whole class, not to one form set. It is saved here because other
    // tests in the same program would otherwise get these forms.
    previous = ztfFormSet::SetFormMaker(&FakeForm::Make);
    zbsStatus st = 0;
    engine = std::make_unique<ztfEngine>(&st, Config(library.path));
    ASSERT_EQ(st, 0);
    ret = new ztfTaxReturn(&st, engine.get());
    ASSERT_EQ(st, 0);
  }
  void TearDown() override {
    // The engine must go before the maker is restored, so that everything it owns is torn down
    // under the setting it was built with.
    engine.reset();  // deletes the return with it
    ztfFormSet::SetFormMaker(previous);
  }
  // The set is created on the heap and registers with the return. One that stays out of the
  // return's list must be deleted by the test itself.
  ztfFormSet* MakeSet(const char* name) {
    zbsStatus st = 0;
    auto* set = new ztfFormSet(&st, ret, name);
    EXPECT_EQ(st, 0);
    return set;
  }

  TempFolder library{MODEL_SETS_LIBRARY};
  ztfFormMaker previous = nullptr;
  std::unique_ptr<ztfEngine> engine;
  ztfTaxReturn* ret = nullptr;
};

// ---------------------------------------------------------------------------
TEST(ztfEngine, HoldsReturnsAndDeletesLeftovers) {
  TempFolder library(MODEL_SETS_LIBRARY);
  zbsStatus st = 0;
  // Declared outside the block so that it outlives the engine it is registered with.
  Counter heard;
  {
    ztfEngine engine(&st, Config(library.path));
    ASSERT_EQ(st, 0);  // no shared forms: no shared-data file needed
    EXPECT_EQ(ztfEngine::GetEngine(), &engine);
    EXPECT_EQ(engine.MakeSharedDataPath(), nullptr);
    ASSERT_EQ(engine.AddListener(ztfEventKind::kReturnDestroyed, &heard), 0);
    auto* first = new ztfTaxReturn(&st, &engine);
    auto* second = new ztfTaxReturn(&st, &engine);
    ASSERT_EQ(st, 0);
    EXPECT_EQ(engine.GetReturnCount(), 2);
    EXPECT_EQ(engine.GetReturnAt(&st, 1), second);
    engine.SetCurrentReturn(first);
    // Deleting the current return also clears the engine's pointer to it. The second return moves
    // from index 1 to index 0, which makes index 1 out of range below.
    delete first;
    EXPECT_EQ(engine.GetCurrentReturn(), nullptr);
    EXPECT_EQ(engine.GetReturnCount(), 1);
    EXPECT_EQ(engine.GetReturnAt(&st, 0), second);
    EXPECT_EQ(engine.GetReturnAt(&st, 1), nullptr);
    EXPECT_EQ(st, zbs::kRange);
    EXPECT_EQ(heard.Count(ztfEventKind::kReturnDestroyed), 1);
    EXPECT_EQ(engine.RemoveListener(ztfEventKind::kReturnDestroyed, &heard), 0);
  }  // the second return goes with the engine
  EXPECT_EQ(ztfEngine::GetEngine(), nullptr);
}

// Three engines are built over one library with shared forms: without a path, with a path in a
// folder that does not exist, and with a usable path. Only the last one may start.
TEST(ztfEngine, SharedFormsNeedASharedDataFile) {
  TempFolder library(MODEL_SHARED_LIBRARY);
  {
    zbsStatus st = 0;
    ztfEngine engine(&st, Config(library.path));
    EXPECT_EQ(st, ztf::kNoSharedDataFile);
    // The failed engine object still exists at this point, but it must not have become the current
    // engine.
    EXPECT_EQ(ztfEngine::GetEngine(), nullptr);
  }
  {
    zbsStatus st = 0;
    ztfEngine engine(&st, Config(library.path, library.path + "/missing/dir/shared.dat"));
    EXPECT_EQ(st, ztf::kNoSharedDataFile);
    EXPECT_EQ(engine.GetSharedDataPath(), nullptr);
  }
  const std::string shared = library.path + "/shared.dat";
  zbsStatus st = 0;
  ztfEngine engine(&st, Config(library.path, shared));
  ASSERT_EQ(st, 0);
  EXPECT_TRUE(fs::exists(shared));  // created empty
  // The caller receives a path object of its own, held by a unique_ptr, and not a pointer into the
  // engine.
  std::unique_ptr<zbsPath> copy = engine.MakeSharedDataPath();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetText(), shared);
  // Lives on the stack and is declared after the engine, so it is destroyed first and the engine
  // does not find it among its leftovers.
  ztfTaxReturn ret(&st, &engine);
  ASSERT_NE(ret.GetSharedDataPath(), nullptr);
  EXPECT_EQ(ret.GetSharedDataPath()->GetText(), shared);
}

TEST_F(FormSetTest, ReturnKeepsOnePersistentObjectPerClassAndItsState) {
  EXPECT_EQ(ret->FindPersistentObject(zccPersistentBase::kClassId), nullptr);
  zbsStatus st = 0;
  // The constructor registers the object with the return, which is why the lookup by class id
  // finds it without a further call.
  auto* object = new zccPersistentBase(&st, ret);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(ret->FindPersistentObject(zccPersistentBase::kClassId), object);
  EXPECT_EQ(ret->FindPersistentObject(400), nullptr);

  // The outputs start as invalid pointers and nines, so the checks below prove that all four are
  // overwritten when nothing is active. The pointers are only compared.
  ztfFormSetBase* set = reinterpret_cast<ztfFormSetBase*>(1);
  ztfFormSetMember* form = reinterpret_cast<ztfFormSetMember*>(1);
  std::uint16_t field = 9;
  std::uint16_t row = 9;
  ret->GetActivePosition(&set, &form, &field, &row);
  EXPECT_EQ(set, nullptr);
  EXPECT_EQ(form, nullptr);
  EXPECT_EQ(field, 0);
  EXPECT_EQ(row, 0);

  ret->SetReturnWord(0x1234);
  EXPECT_EQ(ret->GetReturnWord(), 0x1234);
  // The answer comes from comparing the sum in the return's header with that of the loaded
  // library, so a difference of 1 is enough to report a change.
  ret->GetHeader().SetFormFileSum(engine->GetFormLibrary()->GetFormFileSum());
  EXPECT_EQ(ret->HasLibraryChanged(), 0);
  ret->GetHeader().SetFormFileSum(engine->GetFormLibrary()->GetFormFileSum() + 1);
  EXPECT_EQ(ret->HasLibraryChanged(), 1);

  ztfFormSetInfo info(&st, "STATE1");
  ASSERT_EQ(ret->MarkFormSetRemoved(&info), 0);
  ASSERT_NE(ret->GetRemovedFormSets().FindByName("STATE1"), nullptr);
}

TEST_F(FormSetTest, FormSetsComeFromDefinitionsAndAreFoundByName) {
  Counter heard;
  ASSERT_EQ(ret->AddListener(ztfEventKind::kAll, &heard), 0);
  ztfFormSet* fed = MakeSet("FED");
  EXPECT_EQ(fed->GetKindFlags(), ztfKindFlag::kSelectable | ztfKindFlag::kThirdKindSet);
  EXPECT_STREQ(fed->GetFormDefinition()->GetName(), "FED");
  ztfFormSet* hidden = MakeSet("HIDDEN");
  zbsStatus st = 0;
  // The constructor reports the missing definition by status alone. The object still exists and is
  // destroyed at the end of the test, after the events have been counted.
  ztfFormSet unknown(&st, ret, "NOPE");
  EXPECT_EQ(st, ztf::kNoFormSetDefinition);
  st = 0;
  auto* viaDefinition = new ztfFormSet(&st, ret, engine->GetFormLibrary()->FindForm("HIDDEN"));
  ASSERT_EQ(st, 0);

  // The definition with flag bit 11 stays out of the list when made by name.
  ASSERT_EQ(ret->GetFormSetCount(), 2);
  EXPECT_EQ(ret->GetFormSetAt(0), fed);
  EXPECT_EQ(ret->GetFormSetAt(1), viaDefinition);
  EXPECT_EQ(ret->FindFormSet("FED"), fed);
  EXPECT_EQ(ret->FindFormSetByName("HIDDEN"), viaDefinition);
  // Names are matched with regard to case.
  EXPECT_EQ(ret->FindFormSet("fed"), nullptr);

  // An empty form set joins the list only under a known name.
  ztfFormSetBase* empty = ret->CreateFormSet(&st);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(ret->GetFormSetCount(), 2);
  // A failed rename must leave the list as it was. The rename to FED then succeeds although
  // another set already has that name, which brings the list to three.
  EXPECT_EQ(empty->Rename("NOPE"), ztf::kRenameUnknown);
  EXPECT_EQ(ret->GetFormSetCount(), 2);
  EXPECT_EQ(empty->Rename("FED"), 0);
  EXPECT_EQ(ret->GetFormSetCount(), 3);
  EXPECT_EQ(empty->GetKindFlags(), 9);

  // Makes the set active before deleting it, to show that the return drops its active pointer
  // along with the list entry.
  ret->SetActiveFormSet(empty);
  delete empty;
  EXPECT_EQ(ret->GetActiveFormSet(), nullptr);
  EXPECT_EQ(ret->GetFormSetCount(), 2);
  delete hidden;
  // Five matches the form sets built in this test, including the one whose name is unknown. Two
  // matches the deletions so far, since that unknown set is still alive here.
  EXPECT_EQ(heard.Count(ztfEventKind::kFormSetCreated), 5);
  EXPECT_EQ(heard.Count(ztfEventKind::kFormSetDestroyed), 2);
  // The listener is a local variable while the return lives on until TearDown, so it has to be
  // taken off the hub before the test ends.
  EXPECT_EQ(ret->RemoveListener(ztfEventKind::kAll, &heard), 0);
}

// The forms are added out of order as SCHA 1, MARK, SCHA 2, SCHA 3, and must be listed as MARK,
// SCHA 1, SCHA 2, SCHA 3.
TEST_F(FormSetTest, FormsAreKeptSortedNumberedAndTheActiveFormFollowsRemoval) {
  ztfFormSet* fed = MakeSet("FED");
  FakeForm* copy1 = AddForm(fed, "SCHA", 1);
  FakeForm* mark = AddForm(fed, "MARK", 0);
  FakeForm* copy2 = AddForm(fed, "SCHA", 2);
  FakeForm* copy3 = AddForm(fed, "SCHA", 3);
  ASSERT_EQ(fed->GetFormCount(), 4);
  EXPECT_EQ(fed->GetFormAt(0), mark);  // in the forms' own order
  EXPECT_EQ(fed->GetFormAt(3), copy3);
  EXPECT_EQ(fed->FindForm(zbsId8("SCHA"), 2), copy2);
  EXPECT_EQ(fed->FindFormByName(zbsId8("SCHA")), copy1);
  // A serial picks out the exact form. With serial 0 the first form of that name is returned.
  EXPECT_EQ(fed->FindFormMatching(zbsId8("SCHA"), copy3->serial), copy3);
  EXPECT_EQ(fed->FindFormMatching(zbsId8("SCHA"), 0), copy1);
  EXPECT_EQ(fed->FindIndexedNode(mark->serial), mark);
  EXPECT_EQ(fed->FindIndexedNode(99), nullptr);
  EXPECT_EQ(fed->GetHighestCopyNumber(zbsId8("SCHA")), 3);
  EXPECT_EQ(fed->GetHighestCopyNumber(zbsId8("NONE")), 0);

  ztfFormSetMember* active = nullptr;
  std::uint16_t field = 1;
  std::uint16_t row = 1;
  EXPECT_EQ(fed->GetActivePosition(&active, &field, &row), ztf::kNothingActive);
  // Neither value can be negative, so the sum is 0 only if both were cleared.
  EXPECT_EQ(field + row, 0);
  // The position is found in two steps: the return knows its active form set, and the set knows
  // its active form. Both must be set before the form's own field 7 and row 2 come through.
  fed->SetActiveForm(copy2);
  ret->SetActiveFormSet(fed);
  ztfFormSetBase* activeSet = nullptr;
  ret->GetActivePosition(&activeSet, &active, &field, &row);
  EXPECT_EQ(activeSet, fed);
  EXPECT_EQ(active, copy2);
  EXPECT_EQ(field, 7);
  EXPECT_EQ(row, 2);

  // Removing copy 2 of three renumbers the former copy 3.
  copy2->Remove();
  // The removed form was the active one. The set must forget it, since the object has deleted
  // itself.
  EXPECT_EQ(fed->GetActiveForm(), nullptr);
  EXPECT_EQ(copy1->copy, 1);
  EXPECT_EQ(copy3->copy, 2);
  // Only the renumbered form refreshes its back references. Copy 1 keeps its number and is left
  // alone.
  EXPECT_EQ(copy3->refreshed, 1);
  EXPECT_EQ(copy1->refreshed, 0);
  EXPECT_EQ(fed->GetFormCount(), 3);
  // Serials do not change with renumbering, so the lookup by serial still works.
  EXPECT_EQ(fed->FindIndexedNode(copy3->serial), copy3);

  // Unnumbered forms of one name count as their number.
  AddForm(fed, "MARK", 0);
  // Both MARK forms carry copy number 0, so the result is how many there are, 2, and not the
  // highest number stored.
  EXPECT_EQ(fed->GetHighestCopyNumber(zbsId8("MARK")), 2);

  // A name the definition set lacks fails and leaves nothing behind.
  zbsStatus st = 0;
  EXPECT_EQ(fed->CreateNamedForm(&st, zbsId8("NONE"), 0, 0), nullptr);
  EXPECT_EQ(st, zbs::kBadArgument);
  // Three forms were left after the removal and one MARK was added. The failed creation adds
  // nothing to these four.
  EXPECT_EQ(fed->GetFormCount(), 4);
}

// The marker is one field on one form of the set. Clearing it before that form exists is an error,
// while setting it creates the form, locks it once and stores X.
TEST_F(FormSetTest, MarkerFieldIsSetAndCleared) {
  ztfFormSet* fed = MakeSet("FED");
  EXPECT_TRUE(fed->HasMarkerForm());
  EXPECT_FALSE(fed->IsMarkerSet());
  EXPECT_EQ(fed->ClearMarker(), zfd::kFormNotFound);
  ASSERT_EQ(fed->SetMarker(), 0);
  auto* mark = static_cast<FakeForm*>(fed->FindForm(zbsId8("MARK"), 0));
  ASSERT_NE(mark, nullptr);
  EXPECT_EQ(mark->values[2], "X");  // FLAG is field 2 of MARK
  EXPECT_EQ(mark->locks, 1);
  EXPECT_TRUE(fed->IsMarkerSet());
  ASSERT_EQ(fed->ClearMarker(), 0);
  EXPECT_FALSE(fed->IsMarkerSet());
  ztfFormSet* hidden = MakeSet("HIDDEN");
  EXPECT_FALSE(hidden->HasMarkerForm());
  // A set of this definition made by name is not in the return's list, so it is deleted here.
  delete hidden;
}

// Of the four forms added, only SCHA copy 1 and MARK belong in the first record, hence the count
// of 2 after reading back.
TEST_F(FormSetTest, RecordWritesTheFormsOfItsTypeAndReadsBack) {
  ztfFormSet* fed = MakeSet("FED");
  AddForm(fed, "SCHA", 1);
  AddForm(fed, "SCHA", 2)->sharing = 1;  // the linked part: not in a type-0 record
  AddForm(fed, "DETAIL", 0);              // supporting details: never written
  AddForm(fed, "MARK", 0);
  // The setting and the counter are changed first, so the checks after reading show that the
  // record carries them.
  fed->SetCollapsibleWorksheets(0);
  fed->BumpCounter(ztfRecordType::kShared);
  zbsStatus st = 0;
  memstream::Out out;
  const std::uint32_t sum = engine->GetFormLibrary()->GetFormFileSum();
  ASSERT_EQ(fed->WriteBinary(&out, 1, sum, 1, 1, ztfRecordType::kOwn), 0);
  EXPECT_EQ(fed->IsModified(), 0);
  // A byte placed directly after the record. Reading it back at the end shows that the reader
  // stopped exactly where the record ends.
  out.PutChar(0xC1);

  memstream::In in(out.Data());
  zbsSwapStreamReader reader(&st, &in, 0);
  ztfFormSet* back = static_cast<ztfFormSet*>(ret->CreateFormSet(&st));
  // The empty set needs its name before reading, because each form looks up its definition in the
  // set as it is read.
  ASSERT_EQ(back->Rename("FED"), 0);
  zbsId8 failed;
  ASSERT_EQ(back->ReadBinary(&reader, ztfRecordType::kOwn, &failed), 0);
  ASSERT_EQ(back->GetFormCount(), 2);
  EXPECT_EQ(back->FindForm(zbsId8("MARK"), 0)->GetCopyNumber(), 0);
  EXPECT_NE(back->FindForm(zbsId8("SCHA"), 1), nullptr);
  EXPECT_EQ(back->GetCollapsibleWorksheets(), 0);
  EXPECT_EQ(back->GetCounter(ztfRecordType::kShared), 1);
  EXPECT_EQ(back->IsLibraryChanged(), 0);
  std::uint8_t after = 0;
  reader.GetUChar(&after);
  EXPECT_EQ(after, 0xC1);  // left after the object section

  // The linked-part record holds the linked form only, under the set's name.
  memstream::Out linked;
  ASSERT_EQ(fed->WriteBinary(&linked, 1, sum, 0, 1, ztfRecordType::kLinked), 0);
  memstream::In linkedIn(linked.Data());
  zbsSwapStreamReader linkedReader(&st, &linkedIn, 0);
  ztfFormSetRecordHead head;
  // The head comes before the form section, so it has to be read first to bring the reader to the
  // table of forms.
  ASSERT_EQ(ReadFormSetRecordHead(&linkedReader, &head), 0);
  EXPECT_EQ(head.name, "FED");
  EXPECT_EQ(head.flags, 9);
  ztfSeekTable forms(ztfSection::kForms);
  EXPECT_EQ(forms.Read(&linkedReader), 0);
  EXPECT_EQ(forms.GetUsed(), 2);  // one form and the end
}

// The parts are compared as numbers, so 12.0.3 passes although its text sorts before 6. The lowest
// 6 version accepted here is 6.00.1, and the two-part text 7.1 does not count.
TEST_F(FormSetTest, VersionTextAndCompatibility) {
  ztfFormSet* fed = MakeSet("FED");
  const std::pair<const char*, std::uint16_t> cases[] = {
      {"", 0}, {"6.00.1", 1}, {"6.00.0", 0}, {"5.99.9", 0}, {"7.1", 0}, {"12.0.3", 1}};
  for (const auto& [text, expected] : cases) {
    fed->SetVersionText(text);
    EXPECT_EQ(fed->IsVersionAtLeast6(), expected) << text;
  }
  std::uint32_t sum = engine->GetFormLibrary()->GetFormFileSum();
  // The version text is still 12.0.3 from the last case of the loop. A matching library sum sets
  // the first flag, and a sum that is off by 1 sets the second one instead.
  fed->SetCompatibility(&sum, 1, 1, 1);
  EXPECT_EQ(fed->GetCompatibilityFlag(), 1);
  EXPECT_EQ(fed->GetSecondCompatibilityFlag(), 0);
  std::uint32_t other = sum + 1;
  fed->SetCompatibility(&other, 1, 1, 1);
  EXPECT_EQ(fed->GetCompatibilityFlag(), 0);
  EXPECT_EQ(fed->GetSecondCompatibilityFlag(), 1);
  fed->SetVersionText("");
  // The sum matches again, but with no version text and with 2 for the last two arguments the
  // first flag stays 0.
  fed->SetCompatibility(&sum, 1, 2, 2);
  EXPECT_EQ(fed->GetCompatibilityFlag(), 0);
}

}  // namespace
