/*
 * Tests for a list of typed data objects: their binary form, the requests they pass to an owning
 * source, and how a list is built from a form definition. The fakes below stand in for that
 * source; they note each question as text and report a preset status, so a test can compare what
 * was asked with what came back. Ownership runs one way: objects are moved into a list, the list
 * hands its owner to them, and an object without an owner cannot act. Calls share a status that
 * must be zero on entry, so the tests reset it after an expected failure. The last group works on
 * a form library copied into a temporary directory.
 */
#include "returnmodel/index/ztfDataObject.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/tempdir.h"
#include "formlib/zfdFormDef.h"
#include "formlib/zfdFormLibrary.h"
#include "formlib/zfdLibraryBlock.h"
#include "memstream.h"
#include "foundation/zbsId8.h"
#include "returnmodel/index/zinDisplayText.h"
#include "returnmodel/text/ztfObjectList.h"

using testsupport::TempDir;

namespace {

namespace fs = std::filesystem;
using memstream::Bytes;

// Records what its objects ask of it.
class FakeStore : public ztfDataObjectSource {
 public:
  void LoadDataObjects(zbsStatus*, ztfDataObjectList*) override {}
  void LoadEntryIndex(zbsStatus*, ztfEntryIndex*) override {}
  void AppendTextByName(zbsStatus* status, const char* name, ztfObjectList* list, std::uint16_t* lines,
                        const ztfTextValues&) override {
    // The question is noted before the preset answer is reported, so a failing request still shows
    // up in the record. The list and line pointers are kept only for comparing addresses and are
    // not followed here.
    asked.push_back(name);
    heardList = list;
    heardLines = lines;
    *status = answer;
  }
  // Gives null and leaves the status as it was, so this fake's preset answer has no effect on
  // display text lookups.
  std::unique_ptr<zinDisplayText> FindDisplayTextByName(zbsStatus*, const char*, const ztfTextValues&) override {
    return nullptr;
  }
  std::unique_ptr<zinDisplayText> FindDisplayTextByKey(zbsStatus*, const char*, const char*,
                                                       const ztfTextValues&) override {
    return nullptr;
  }

  std::vector<std::string> asked;
  ztfObjectList* heardList = nullptr;
  std::uint16_t* heardLines = nullptr;
  zbsStatus answer = 0;
};

Bytes Write(const ztfDataObjectList& list) {
  memstream::Out out;
  EXPECT_EQ(list.WriteBinary(&out), 0);
  return out.Data();
}

// "class:name=value" per object.
std::vector<std::string> Describe(const ztfDataObjectList& list) {
  // Name-only objects fail the cast and get no "=" part, which keeps them apart from objects with
  // an empty value: an empty name object gives "1282:", while an empty value object gives
  // "1281:=".
  std::vector<std::string> texts;
  for (std::uint16_t i = 0; i < list.GetCount(); ++i) {
    const ztfDataObject* object = list.GetAt(i);
    std::string text = std::to_string(object->GetTypeId()) + ":" + object->GetName().GetText();
    if (const auto* valued = dynamic_cast<const ztfDataTextObject*>(object)) text += std::string("=") + valued->GetValue().GetText();
    texts.push_back(text);
  }
  return texts;
}

TEST(DataObjectList, ValueObjectWritesItsBinaryForm) {
  ztfDataObjectList list;
  ASSERT_EQ(list.Add(std::make_unique<ztfDataValueObject>("A", "B")), 0);
  // The bytes are a 16-bit count, high byte first, then the class id 0x0501 (1281), then name and
  // value, each behind its own 16-bit length. One object with two one-letter texts takes 2 + 2 + 3
  // + 3 = 10 bytes.
  EXPECT_EQ(Write(list), (Bytes{0, 1, 0x05, 0x01, 0, 1, 'A', 0, 1, 'B'}));
}

TEST(DataObjectList, EveryClassRoundTrips) {
  ztfDataObjectList list;
  ASSERT_EQ(list.Add(std::make_unique<ztfDataNameObject>("only a name")), 0);
  // Empty texts must survive the trip as well, since their length fields of zero are still written
  // and read.
  ASSERT_EQ(list.Add(std::make_unique<ztfDataValueObject>("", "")), 0);
  for (std::uint16_t kind = 3; kind <= 7; ++kind) {
    const std::string name = "kind" + std::to_string(kind);
    ASSERT_EQ(list.Add(std::make_unique<ztfDataKindObject>(ztfDataObject::ClassIdOfKind(kind), name.c_str(), "v")), 0);
  }
  // A text past the reader's usual limit is kept whole.
  const std::string longText(1500, 'x');
  ASSERT_EQ(list.Add(std::make_unique<ztfDataValueObject>("long", longText.c_str())), 0);

  memstream::In in(Write(list));
  ztfDataObjectList back;
  ASSERT_EQ(back.ReadBinary(&in), 0);
  EXPECT_EQ(Describe(back), Describe(list));
  // Index 2 is the first object from the loop, after the name object and the empty value object,
  // so this also pins kind 3 to class id 1279. Comparing the two descriptions alone would miss a
  // wrong id that was the same on both sides.
  EXPECT_EQ(Describe(back)[2], "1279:kind3=v");
  EXPECT_EQ(Describe(back).back(), "1281:long=" + longText);
}

TEST(DataObjectList, ReadingStopsAtTheFirstBadObjectAndKeepsTheOnesBefore) {
  ztfDataObjectList list;
  ASSERT_EQ(list.Add(std::make_unique<ztfDataValueObject>("A", "B")), 0);
  ASSERT_EQ(list.Add(std::make_unique<ztfDataNameObject>("C")), 0);
  // The good form is 15 bytes: the count in 0-1, the first object in 2-9, and the second in 10-14
  // as class id, name length and 'C'. The damaged cases below are cut or patched at these offsets.
  const Bytes good = Write(list);

  struct Case {
    const char* what;
    Bytes bytes;
    zbsStatus expected;
    std::size_t kept;
  };
  Bytes unknownClass = good;
  unknownClass[2 + 8] = 0x09;  // second object's class id 0x0902
  // The count still promises two objects in each truncated case. Keeping 10 bytes ends exactly
  // after the first object, so one is kept; keeping 8 ends inside the length of the first value,
  // so that half-read object is not added.
  const Case cases[] = {
      {"class id of no data object", unknownClass, zbs::kNoMemory, 1},
      {"second object's name cut short", Bytes(good.begin(), good.end() - 1), zbs::kReadFailed, 1},
      {"second object missing", Bytes(good.begin(), good.begin() + 10), zbs::kReadFailed, 1},
      {"first value cut short", Bytes(good.begin(), good.begin() + 8), zbs::kReadFailed, 0},
      {"no count", Bytes{}, zbs::kEndOfFile, 0},
  };
  for (const Case& c : cases) {
    memstream::In in(c.bytes);
    ztfDataObjectList back;
    // The stale object must be gone even when the input is empty, so a failed read never leaves
    // earlier content mixed with what was read.
    ASSERT_EQ(back.Add(std::make_unique<ztfDataNameObject>("stale")), 0);  // cleared by the read
    EXPECT_EQ(back.ReadBinary(&in), c.expected) << c.what;
    EXPECT_EQ(back.GetCount(), c.kept) << c.what;
  }
}

TEST(DataObjectList, ObjectsActThroughTheListsOwner) {
  ztfDataObjectList list;
  auto ownedValue = std::make_unique<ztfDataValueObject>("name", "registered text");
  auto ownedKind3 = std::make_unique<ztfDataKindObject>(1279, "n", "v");
  // The list takes ownership in Add, so these borrowed pointers are taken before the moves and are
  // good only while the list holds the objects.
  ztfDataValueObject* value = ownedValue.get();
  ztfDataKindObject* kind3 = ownedKind3.get();
  ASSERT_EQ(list.Add(std::move(ownedValue)), 0);
  ASSERT_EQ(list.Add(std::move(ownedKind3)), 0);
  ASSERT_EQ(list.Add(std::make_unique<ztfDataNameObject>("x")), 0);

  // Before the list has an owner the actions fail with 1.
  zbsStatus status = 0;
  value->Perform(&status, nullptr, nullptr);
  EXPECT_EQ(status, ztf::kNoDataObjectOwner);
  // Without this reset the next check could pass on the status left by the call before it.
  status = 0;
  kind3->Perform(&status, ztfDataAction{});
  EXPECT_EQ(status, ztf::kNoDataObjectOwner);

  FakeStore store;
  list.SetOwner(&store);
  // The owner is set after the objects were added, so SetOwner has to reach objects already in the
  // list.
  for (std::uint16_t i = 0; i < list.GetCount(); ++i) EXPECT_EQ(list.GetAt(i)->GetOwner(), &store);
  std::uint16_t lines = 0;
  // The fake only stores this pointer, so any distinct address will do; following it as a list
  // would be undefined behaviour.
  auto* objectList = reinterpret_cast<ztfObjectList*>(&lines);  // only passed through
  status = 0;
  value->Perform(&status, ztfDataAction{objectList, &lines});
  EXPECT_EQ(status, 0);
  // The store is asked for the object's value, not its name.
  EXPECT_EQ(store.asked, std::vector<std::string>{"registered text"});
  EXPECT_EQ(store.heardList, objectList);
  EXPECT_EQ(store.heardLines, &lines);

  // A status already set stops the action; the store's answer comes back.
  status = 7;
  value->Perform(&status, objectList, &lines);
  // The count of questions is still one, which shows that the object returned before reaching the
  // store.
  EXPECT_EQ(store.asked.size(), 1u);
  store.answer = 11312;
  status = 0;
  value->Perform(&status, objectList, &lines);
  EXPECT_EQ(status, ztf::kNothingFound);

  // Clearing drops the owner along with the objects, so a list that is filled again needs SetOwner
  // once more.
  list.Clear();
  EXPECT_EQ(list.GetOwner(), nullptr);
  EXPECT_EQ(list.GetCount(), 0);
}

// Answers every query with a display text of one piece named by what was
// asked (the keyed texts with that text itself), and records the questions.
class QueryStore : public FakeStore {
 public:
  std::uint16_t HasEntry(zbsStatus* status, std::uint16_t kind, const char* name, ztfForm*, const char* key,
                         std::uint16_t withKey) override {
    // The key is left out of the record when it is null, and the flag comes last: "has 3 yes 0" is
    // a question without a key, "has 0 no k 1" one with the key "k".
    asked.push_back("has " + std::to_string(kind) + " " + name + (key ? std::string(" ") + key : "") + " " +
                    std::to_string(withKey));
    *status = answer;
    return std::string(name) == "yes" ? 1 : 0;
  }
  void AppendTextByKey(zbsStatus* status, std::uint16_t kind, const char* name, ztfForm*, const char* key,
                       ztfObjectList* list, std::uint16_t* lines, const ztfTextValues&) override {
    const std::string text = std::to_string(kind) + " " + name + (key ? std::string(" ") + key : "");
    asked.push_back(text);
    if (answer != 0) {
      *status = answer;
      return;
    }
    // Line breaks are counted before the new text goes in, so the count covers what the list
    // already held and not this answer.
    if (lines != nullptr) *lines = static_cast<std::uint16_t>(*lines + list->CountLineBreaks());
    list->AppendText(status, zbsString(status, text.c_str()), true, false, false);
  }
  std::unique_ptr<zinDisplayText> FindDisplayText(zbsStatus* status, const char* form, const char* key,
                                                  std::uint16_t*, std::uint16_t, const ztfTextValues&) override {
    return Make(status, std::string("text ") + form + (key ? std::string(" ") + key : ""));
  }
  std::unique_ptr<zinDisplayText> FindDisplayTextByName(zbsStatus* status, const char* name,
                                                        const ztfTextValues&) override {
    return Make(status, std::string("name ") + name);
  }
  std::unique_ptr<zinDisplayText> FindDisplayTextByKey(zbsStatus* status, const char* form, const char* field,
                                                       const ztfTextValues&) override {
    return Make(status, std::string("key ") + form + " " + field);
  }

 private:
  std::unique_ptr<zinDisplayText> Make(zbsStatus* status, const std::string& asked) {
    // The parameter hides the member of the same name, hence the explicit this. Recording comes
    // before the failure check, so refused lookups are noted too.
    this->asked.push_back(asked);
    if (answer != 0) {
      *status = answer;
      return nullptr;
    }
    // The text is nested as display text, piece, body and list, and is filled from the inside out
    // because each level takes ownership of the one below.
    auto text = std::make_unique<zinDisplayText>();
    auto piece = std::make_unique<zinTextPiece>();
    auto body = std::make_unique<zinPieceBody>();
    auto list = std::make_unique<ztfObjectList>();
    list->AppendText(status, zbsString(status, asked.c_str()), false, false, false);
    body->SetList(std::move(list));
    piece->SetBody(std::move(body));
    EXPECT_EQ(text->AddPiece(std::move(piece)), 0);
    return text;
  }
};

std::string Composed(const ztfObjectList& list) {
  zbsString text;
  EXPECT_EQ(list.ComposeText(text), 0);
  // A null text pointer is turned into an empty string, since building a std::string from null is
  // undefined.
  return text.GetText() ? text.GetText() : "";
}

TEST(NamedQueries, AskTheStoreAndAppendTheAnswer) {
  // The keyed texts come as the store appends them, counting lines; the
  // named display text is composed as full entries, counting pieces.
  struct Case {
    std::uint16_t classId;
    const char* asked;
    const char* appended;
    std::uint16_t count;
  } cases[] = {{1279, "0 q k", "0 q k\n", 0}, {1278, "1 q k", "1 q k\n", 0}, {1283, "name q", "\nname q\n", 2}};
  // Each class asks in its own way. 1279 and 1278 pass the value "q" and the key with kind 0 or 1,
  // while 1283 looks up by name and ignores the key "k". The object's own name "entry" is never
  // part of the question.
  for (const Case& c : cases) {
    ztfDataKindObject query(c.classId, "entry", "q");
    // Without a store a query has no answer and cannot append one.
    zbsStatus status = 0;
    EXPECT_EQ(query.Query(&status), 0);
    ztfObjectList list;
    // The odd start value shows that a query without a store leaves the count untouched, not
    // merely at zero.
    std::uint16_t count = 99;
    query.QueryInto(&status, &list, &count, nullptr, "k");
    EXPECT_EQ(status, ztf::kNoDataObjectOwner) << c.classId;
    EXPECT_EQ(count, 99);

    QueryStore store;
    query.SetOwner(&store);
    status = 0;
    count = 0;
    // Text already in the list proves that a query appends and does not replace.
    list.AppendText(&status, zbsString(&status, "Before"), true, false, false);
    query.QueryInto(&status, &list, &count, nullptr, "k");
    ASSERT_EQ(status, 0) << c.classId;
    EXPECT_EQ(store.asked, std::vector<std::string>{c.asked});
    EXPECT_EQ(Composed(list), std::string("Before\n") + c.appended);
    EXPECT_EQ(count, c.count) << c.classId;

    // The store's failure comes back and nothing is appended.
    store.answer = 11312;
    query.QueryInto(&status, &list, &count, nullptr, "k");
    EXPECT_EQ(status, 11312);
    EXPECT_EQ(Composed(list), std::string("Before\n") + c.appended);
  }

  // The form's texts need a form.
  QueryStore store;
  ztfDataKindObject text(1285, "entry", "q");
  text.SetOwner(&store);
  ztfObjectList list;
  zbsStatus status = 0;
  // With no form the query is quietly skipped: the status stays 0 and the store hears nothing,
  // unlike the missing store above, which is an error.
  text.QueryInto(&status, &list, nullptr, nullptr, "k");
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(store.asked.empty());

  ztfDataKindObject yes(1284, "entry", "yes");
  ztfDataKindObject no(1279, "entry", "no");
  ztfDataKindObject keyed(1285, "entry", "no");
  ztfDataKindObject name(1283, "entry", "no");
  for (ztfDataKindObject* query : {&yes, &no, &keyed, &name}) query->SetOwner(&store);
  // The key is passed here too, but 1284 drops it and asks with flag 0, while 1279 and 1285 send
  // it with flag 1.
  EXPECT_EQ(yes.Query(&status, nullptr, "k"), 1);
  EXPECT_EQ(no.Query(&status, nullptr, "k"), 0);
  EXPECT_EQ(keyed.Query(&status, nullptr, "k"), 0);
  // With a store present the answer is 1 even for the value "no"; without one the same class
  // answered 0 in the loop above.
  EXPECT_EQ(name.Query(&status), 1);  // the name query asks nothing
  EXPECT_EQ(store.asked, (std::vector<std::string>{"has 3 yes 0", "has 0 no k 1", "has 3 no k 1"}));
}

TEST(NamedQueries, TextQueriesForAForm) {
  QueryStore store;
  ztfDataKindObject text(1284, "entry", "q");
  ztfDataKindObject keyed(1285, "entry", "q");
  text.SetOwner(&store);
  keyed.SetOwner(&store);
  const zbsId8 form("SCHA");
  ztfObjectList list;
  std::uint16_t count = 0;
  zbsStatus status = 0;
  // 1284 looks up the form's text and 1285 the text of one field, so only the second question
  // carries "LINE1". The object's value "q" appears in neither.
  text.QueryForForm(&status, &form, nullptr, &list, &count);
  keyed.QueryForForm(&status, &form, "LINE1", &list, &count);
  keyed.QueryForForm(&status, nullptr, "LINE1", &list, &count);  // no form: nothing
  ASSERT_EQ(status, 0);
  EXPECT_EQ(Composed(list), "\ntext SCHA\n\nkey SCHA LINE1\n");
  EXPECT_EQ(count, 3);

  // A store without these lookups says so.
  FakeStore plain;
  ztfDataKindObject query(1278, "entry", "q");
  query.SetOwner(&plain);
  // The status is still 0 from the check above, so the code seen next comes from this call.
  query.QueryInto(&status, &list, &count);
  EXPECT_EQ(status, ztf::kUnsupportedRequest);
}

class BuildFromDefinition : public ::testing::Test {
 protected:
  void SetUp() override {
    // Work is done on a copy, so whatever the library does to its files cannot change the shared
    // test data.
    fs::copy(DATA_OBJECTS_LIBRARY, dir.path(), fs::copy_options::recursive);
    zbsStatus st = 0;
    library = std::make_unique<zfdFormLibrary>(&st, zfdFormLibrary::kDefaultPattern,
                                               std::vector<std::string>{dir.path()}, dir.path(), 1);
    ASSERT_EQ(st, 0);
    ASSERT_EQ(library->Load(), 0);
  }
  void TearDown() override {
    // The library is destroyed before the shared files are closed, and both happen while the
    // temporary directory member still exists.
    library.reset();
    zfdLibraryFile::CloseShared();
  }
  TempDir dir;
  std::unique_ptr<zfdFormLibrary> library;
};

TEST_F(BuildFromDefinition, MakesAnObjectPerRecordByKind) {
  ztfDataObjectList list;
  // The list keeps the order of the definition's records. Class ids do not rise with the kinds, as
  // "six" gives 1285 and "seven" gives 1284, so an id cannot be worked out by adding an offset to
  // the kind.
  ASSERT_EQ(ztfDataObjectList::BuildFromDefinition(&list, library->FindForm("GOOD")), 0);
  EXPECT_EQ(Describe(list), (std::vector<std::string>{"1282:", "1281:NAME=VALUE", "1279:three=3", "1278:four=4",
                                                      "1283:five=5", "1285:six=6", "1284:seven=7"}));
}

TEST_F(BuildFromDefinition, KindOutsideTheRangeStopsWithThreeKeepingEarlierObjects) {
  ztfDataObjectList list;
  // This is the same status that reading gives for an unknown class id. The list is not rolled
  // back, so a caller that sees a failure may still hold some objects.
  EXPECT_EQ(ztfDataObjectList::BuildFromDefinition(&list, library->FindForm("BAD")), zbs::kNoMemory);
  EXPECT_EQ(Describe(list), std::vector<std::string>{"1281:first=1"});
}

TEST_F(BuildFromDefinition, DefinitionWithoutTheBlockLeavesTheListAlone) {
  ztfDataObjectList list;
  ASSERT_EQ(list.Add(std::make_unique<ztfDataNameObject>("kept")), 0);
  // Unlike ReadBinary, a failed build does not clear the list first, so the object added
  // beforehand stays.
  EXPECT_NE(ztfDataObjectList::BuildFromDefinition(&list, library->FindForm("NONE")), 0);
  EXPECT_EQ(Describe(list), std::vector<std::string>{"1282:kept"});
}

}  // namespace
