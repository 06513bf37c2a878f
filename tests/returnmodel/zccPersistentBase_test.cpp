/*
 * Checks how persistent objects are found by class name, created on a target, moved between
 * targets and stored in object sections. Small test classes carry a versioned body and are
 * registered before the tests run, because a reader knows an object only by the class name in its
 * entry. An attached object sits in its target's list and leaves it when deleted; the target
 * deletes those that remain. Sections start with a table of offsets, which lets a reader pass over
 * unknown classes and damaged bodies. The last test runs a whole save to show that a failing
 * object leaves the old file in place.
 */
#include "returnmodel/io/zccPersistentBase.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/zbsPtrArray.h"
#include "foundation/zbsStreamReader.h"
#include "memstream.h"
#include "model_fakes.h"
#include "returnmodel/io/objectsection.h"
#include "returnmodel/io/ztfSeekTable.h"
#include "returnmodel/model/ztfTaxReturn.h"
#include "tests/support/form_fixture.h"
#include "tests/support/tempdir.h"

namespace {

using memstream::Bytes;

// A persistent class with a body in two versions: version 1 holds a text,
// version 2 adds a number. A body whose text is "drop" asks not to be kept;
// one whose text is "fail" fails to write after its head.
template <std::int32_t Kind, std::uint16_t Id>
class Note : public zccPersistentBase {
 public:
  // Only declared here; each alias below defines its own record, whose target kind has to agree
  // with the Kind argument.
  static zccClassRecord s_classRecord;
  static constexpr std::uint8_t kTag = 0x4E;

  using zccPersistentBase::zccPersistentBase;
  std::uint16_t GetTypeId() const override { return Id; }
  const zccClassRecord* GetClassRecord() const override { return &s_classRecord; }

  // The body is tag, version 2, text length, text and number. The base part adds no bytes: in the
  // hand-written section further down, tag 0x4E follows the class name directly. The text "fail"
  // returns 900 before the number is put, so a partial body is already in the stream when the
  // caller learns of it.
  zbsStatus WriteBinary(zbsStream* s) override {
    zbsStatus st = zccPersistentBase::WriteBinary(s);
    if (st != 0) return st;
    s->PutChar(kTag).PutUShort(2).PutUShort(static_cast<std::uint16_t>(text.size()));
    s->PutBlock(text.data(), static_cast<std::uint32_t>(text.size()));
    if (text == "fail") return 900;
    s->PutULong(number);
    return s->GetStatus();
  }
  // Reads in the order WriteBinary puts. The keep flag is changed only for the text "drop";
  // otherwise it stays as the base call left it.
  zbsStatus ReadBinary(zbsStreamReader* r, std::uint16_t* keep) override {
    zbsStatus st = zccPersistentBase::ReadBinary(r, keep);
    if (st != 0) return st;
    std::uint8_t tag = 0;
    std::uint16_t version = 0, length = 0;
    r->GetUChar(&tag).GetUShort(&version).GetUShort(&length);
    if (tag != kTag) return 901;
    // The text must have its full length before the block is set up, because the block points into
    // the string's own buffer and GetBlock fills it in place.
    text.assign(length, '\0');
    zbsBlock block{length, text.data()};
    r->GetBlock(&block);
    // A version-1 body ends after the text. Reading a number there would run into whatever
    // follows, so the member keeps its initial 0.
    if (version >= 2) r->GetULong(&number);
    if (text == "drop") *keep = 0;
    return r->GetStatus();
  }

  std::string text;
  std::uint32_t number = 0;
};

using ReturnNote = Note<zccTarget::kReturn, 2300>;
using SetNote = Note<zccTarget::kFormSet, 1407>;
using FormNote = Note<zccTarget::kForm, 1700>;
using FieldNote = Note<zccTarget::kField, 1703>;

// The template only declares its record, so each alias needs a definition of its own, placed
// before the first use. A record fills just the creator for its own target kind; the null ones are
// what a request for another target meets.
template <>
zccClassRecord ReturnNote::s_classRecord = {"tstReturnNote", 2300, zccTarget::kReturn, nullptr,
                                            &zccCreators<ReturnNote>::OnReturn,
                                            nullptr, nullptr, nullptr, nullptr};
template <>
zccClassRecord SetNote::s_classRecord = {"tstSetNote", 1407, zccTarget::kFormSet, nullptr, nullptr,
                                         &zccCreators<SetNote>::OnFormSet,
                                         nullptr, nullptr, nullptr};
template <>
zccClassRecord FormNote::s_classRecord = {"tstFormNote", 1700, zccTarget::kForm, nullptr, nullptr,
                                          nullptr, &zccCreators<FormNote>::OnForm, nullptr, nullptr};
template <>
zccClassRecord FieldNote::s_classRecord = {"tstFieldNote", 1703, zccTarget::kField, nullptr,
                                           nullptr, nullptr, nullptr,
                                           &zccCreators<FieldNote>::OnField, nullptr};

// A class whose record is never registered: files that hold it come from a
// program that knows more classes.
class Stranger : public ReturnNote {
 public:
  using ReturnNote::ReturnNote;
  // A section entry stores the class name, so overriding the record is enough: the writer puts
  // "tstStranger", and a lookup of that name gives the null record.
  static zccClassRecord s_stranger;
  const zccClassRecord* GetClassRecord() const override { return &s_stranger; }
};
zccClassRecord Stranger::s_stranger = {"tstStranger", 2399, zccTarget::kReturn, nullptr, nullptr,
                                       nullptr, nullptr, nullptr, nullptr};

// These stand below the records because objects at namespace scope in one file are initialised in
// the order they are defined. Without its registrar a class could be written but not found again
// by name.
zccClassRegistrar g_r1(&ReturnNote::s_classRecord);
zccClassRegistrar g_r2(&SetNote::s_classRecord);
zccClassRegistrar g_r3(&FormNote::s_classRecord);
zccClassRegistrar g_r4(&FieldNote::s_classRecord);

TEST(zccClassRecord, FoundByExactNameElseTheNullRecord) {
  const zccClassRecord* base = zccClassRecord::FindByName("zccPersistentBase");
  EXPECT_EQ(base, &zccPersistentBase::s_classRecord);
  EXPECT_EQ(base->classId, 304);
  EXPECT_EQ(base->targetKind, zccTarget::kField);
  EXPECT_EQ(zccClassRecord::FindByName("tstSetNote"), &SetNote::s_classRecord);

  // Other case, a missing letter, a trailing blank, an empty name and a null pointer all miss. The
  // result is a real record and not a null pointer, and its target kind is kForm, so callers have
  // to ask IsNull rather than look at the kind.
  for (const char* name : {"tstsetnote", "tstSetNot", "tstSetNote ", "", static_cast<const char*>(nullptr)}) {
    const zccClassRecord* r = zccClassRecord::FindByName(name);
    EXPECT_TRUE(r->IsNull()) << (name ? name : "(null)");
    EXPECT_STREQ(r->name, "NullTypeId");
    EXPECT_EQ(r->classId, 0);
    EXPECT_EQ(r->targetKind, zccTarget::kForm);
  }
  // Registering again does not list the record twice (the list would loop).
  zccClassRecord::Register(&SetNote::s_classRecord);
  // A name that is not listed forces the search through the whole list, so this call would not
  // return if the second registration had made a loop.
  EXPECT_TRUE(zccClassRecord::FindByName("nothing such")->IsNull());
}

// The arguments alone pick the target: a field number other than 0 comes first, then the return,
// the form set and the form. The class is checked against that choice afterwards, and there is no
// fallback to a later argument. So tstSetNote with both a return and a form set gives
// kNotReturnClass, although the form set would have suited it.
TEST(CreatePersistentObject, ChoosesTheTargetByItsArguments) {
  fakes::Chain c;
  struct Case {
    const char* name;
    bool ret, formSet, form;
    std::uint16_t field;
    zbsStatus status;
    const char* target;  // "return", "set", "form", "field", "none"
  };
  const Case cases[] = {
      {"tstReturnNote", true, true, true, 0, 0, "return"},
      {"tstSetNote", false, true, true, 0, 0, "set"},
      {"tstFormNote", false, false, true, 0, 0, "form"},
      {"tstFieldNote", true, true, true, 7, 0, "field"},  // the field number wins
      {"zccPersistentBase", false, false, false, 0, 0, "none"},
      {"zccPersistentBase", false, false, true, 3, 0, "field"},
      {"tstNobody", true, false, false, 0, ztf::kUnknownClass, nullptr},
      {"tstSetNote", true, true, false, 0, ztf::kNotReturnClass, nullptr},
      {"tstReturnNote", false, true, false, 0, ztf::kNotFormSetClass, nullptr},
      {"tstReturnNote", false, false, true, 0, ztf::kNotFormClass, nullptr},
      {"tstFormNote", false, false, true, 2, ztf::kNotFieldClass, nullptr},
      {"tstReturnNote", false, false, false, 0, zbs::kNoMemory, nullptr},  // no creator
      {"zccPersistentBase", false, false, false, 4, zbs::kBadArgument, nullptr},  // field, no form
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.name) + " field " + std::to_string(k.field));
    // Has to be 0 for each case, since a status that is already set stops the creation, as the end
    // of this test shows.
    zbsStatus st = 0;
    zccPersistentBase* o = CreatePersistentObject(&st, k.name, k.ret ? &c.ret : nullptr,
                                                  k.formSet ? &c.formSet : nullptr,
                                                  k.form ? &c.form : nullptr, k.field, 5);
    EXPECT_EQ(st, k.status);
    if (k.target == nullptr) {
      EXPECT_EQ(o, nullptr);
      continue;
    }
    ASSERT_NE(o, nullptr);
    // Exactly one of the four checks below may hold; for "none" all of them must be false.
    const std::string t = k.target;
    EXPECT_EQ(o->IsReturnTarget(), t == "return");
    EXPECT_EQ(o->IsFormSetTarget(), t == "set");
    EXPECT_EQ(o->IsFormTarget(), t == "form");
    EXPECT_EQ(o->IsFieldTarget(), t == "field");
    if (t == "field") {
      EXPECT_EQ(o->GetForm(), &c.form);
      EXPECT_EQ(o->GetFormSet(), &c.formSet);
      EXPECT_EQ(o->GetReturn(), &c.ret);
      EXPECT_EQ(o->GetFieldNumber(), k.field);
      EXPECT_EQ(o->GetRow(), 5);
      EXPECT_TRUE(c.form.fieldObjects.Contains(o));
    }
    delete o;  // leaves its list
  }
  // Every created object was deleted above, so empty lists also show that the refused cases
  // attached nothing.
  EXPECT_TRUE(c.ret.objects.IsEmpty());
  EXPECT_TRUE(c.formSet.objects.IsEmpty());
  EXPECT_TRUE(c.form.formObjects.IsEmpty());
  EXPECT_TRUE(c.form.fieldObjects.IsEmpty());

  // With a status already set, nothing is created and the earlier status is kept, so a caller can
  // make several calls and still see the first failure.
  zbsStatus st = 77;
  EXPECT_EQ(CreatePersistentObject(&st, "tstSetNote", nullptr, &c.formSet, nullptr, 0, 0), nullptr);
  EXPECT_EQ(st, 77);
  EXPECT_TRUE(c.formSet.objects.IsEmpty());
}

TEST(zccPersistentBase, AttachMovesBetweenTargetsOfItsKind) {
  fakes::Chain c;
  // Both form sets belong to the same return, so the moves below change an object's form set but
  // not its return.
  fakes::FormSet otherSet(&c.ret);
  fakes::Form otherForm(&otherSet);
  zbsStatus st = 0;
  auto* a = new SetNote(&st, &c.formSet);
  auto* b = new SetNote(&st, &c.formSet);
  auto* f = new FormNote(&st, &c.form);
  auto* d = new FieldNote(&st, &c.form, 12, 0);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(c.formSet.objects.GetAt(0), a);  // order of attachment
  EXPECT_EQ(c.formSet.objects.GetAt(1), b);

  // Only the argument for the object's own kind is given. The move takes it out of the old list as
  // well as into the new one, so it is never in both.
  EXPECT_EQ(a->Attach(&st, nullptr, &otherSet, nullptr, 0, 0), 1);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(c.formSet.objects.GetCount(), 1);
  EXPECT_TRUE(otherSet.objects.Contains(a));
  EXPECT_EQ(a->GetFormSet(), &otherSet);

  // A field object moved to another row of the same form stays in its list.
  EXPECT_EQ(d->Attach(&st, nullptr, nullptr, &c.form, 13, 4), 1);
  EXPECT_EQ(c.form.fieldObjects.GetCount(), 1);
  EXPECT_EQ(d->GetFieldNumber(), 13);
  EXPECT_EQ(d->GetRow(), 4);
  // ...and to another form joins that form's list, taking its form set.
  EXPECT_EQ(d->Attach(&st, nullptr, nullptr, &otherForm, 13, 4), 1);
  EXPECT_TRUE(c.form.fieldObjects.IsEmpty());
  EXPECT_TRUE(otherForm.fieldObjects.Contains(d));
  EXPECT_EQ(d->GetFormSet(), &otherSet);

  EXPECT_EQ(f->Attach(&st, nullptr, nullptr, &otherForm, 0, 0), 1);
  EXPECT_TRUE(otherForm.formObjects.Contains(f));
  EXPECT_EQ(f->GetFormSet(), &otherSet);
  EXPECT_EQ(f->GetReturn(), &c.ret);

  // Refusals: status already set, no target, nowhere to go.
  st = 9;
  // A status of 9 from an earlier step blocks the move, and b stays where it was.
  EXPECT_EQ(b->Attach(&st, nullptr, &otherSet, nullptr, 0, 0), 0);
  EXPECT_TRUE(c.formSet.objects.Contains(b));
  st = 0;
  // A default-constructed object has no target kind, so Attach returns 0 even though a return is
  // offered.
  zccPersistentBase loose;
  EXPECT_EQ(loose.Attach(&st, &c.ret, nullptr, nullptr, 0, 0), 0);
  EXPECT_TRUE(c.ret.objects.IsEmpty());
  // Field number 0 is refused through the status while the result is still 1, so the result alone
  // does not tell whether the move took place. The object keeps field 13.
  EXPECT_EQ(d->Attach(&st, nullptr, nullptr, &otherForm, 0, 0), 1);
  EXPECT_EQ(st, zbs::kBadArgument);
  EXPECT_EQ(d->GetFieldNumber(), 13);

  // Modified marks go to the form set and through it to the return.
  b->SetTargetModified();
  // Object b never left this form set. Counts of exactly 1 also mean that the moves above put no
  // mark on it or on the return.
  EXPECT_EQ(c.formSet.modified, 1);
  EXPECT_EQ(c.ret.modified, 1);
  b->SetReturnModified();
  EXPECT_EQ(c.ret.modified, 2);
  // The rest are deleted with their targets.
}

TEST(zccPersistentBase, AnObjectWithoutTargetDeletesWhatItOwns) {
  // Reports its own destruction through a flag, which has to outlive it; that is why the flag is
  // declared outside the inner block.
  struct Owned : zbsObject {
    explicit Owned(bool* gone) : gone_(gone) {}
    ~Owned() override { *gone_ = true; }
    bool* gone_;
  };
  bool gone = false;
  {
    zccPersistentBase loose;
    loose.SetOwnedObject(new Owned(&gone));
    EXPECT_FALSE(loose.HasTarget());
  }
  EXPECT_TRUE(gone);
}

// --- object sections ---------------------------------------------------------

Bytes WriteReturn(fakes::Return& r) {
  memstream::Out out;
  EXPECT_EQ(WriteReturnObjects(&out, &r), 0);
  return out.Data();
}

// The reader keeps a pointer to the status, so the status is declared before it and outlives it.
zbsStatus ReadReturn(const Bytes& bytes, fakes::Return& r) {
  memstream::In in(bytes);
  zbsStatus st = 0;
  zbsStreamReader reader(&st, &in);
  return ReadReturnObjects(&reader, &r);
}

TEST(ObjectSection, ReturnObjectsWrittenAndReadBack) {
  fakes::Engine engine;
  fakes::Return saved(&engine);
  zbsStatus st = 0;
  (new ReturnNote(&st, &saved))->text = "first";
  (new Stranger(&st, &saved))->text = "unknown here";
  (new ReturnNote(&st, &saved))->text = "drop";
  // Kept in a variable because it needs two members set. It comes after the unknown and the
  // dropped object, so finding it intact later shows that the reader got past both.
  auto* last = new ReturnNote(&st, &saved);
  last->text = "last";
  last->number = 0x01020304;
  ASSERT_EQ(st, 0);
  const Bytes bytes = WriteReturn(saved);

  // Table 205 of capacity 8 with 8 entries, then the first entry's head.
  ASSERT_GT(bytes.size(), 5u + 32u);
  // One tag byte, two-byte capacity and two-byte count with the high byte first, then four-byte
  // offsets with the low byte first. Each object uses two offsets, its start and its end, so four
  // objects need 8, and the first entry starts at 5 + 8 x 4 = 37.
  EXPECT_EQ(bytes[0], 205);
  EXPECT_EQ(bytes[2], 8);
  EXPECT_EQ(bytes[4], 8);
  EXPECT_EQ(bytes[5], 37);  // first entry right after the table, least significant byte first
  // An entry starts with tag 0xCC, the length of the class name and the name without a closing
  // zero: 2 + 13 = 15 bytes.
  const std::string head(bytes.begin() + 37, bytes.begin() + 37 + 2 + 13);
  EXPECT_EQ(head, std::string("\xCC\x0dtstReturnNote", 15));

  fakes::Return loaded(&engine);
  EXPECT_EQ(ReadReturn(bytes, loaded), 0);
  // The stranger is skipped, "drop" is not kept.
  ASSERT_EQ(loaded.objects.GetCount(), 2);
  auto* a = static_cast<ReturnNote*>(loaded.objects.GetAt(0));
  auto* b = static_cast<ReturnNote*>(loaded.objects.GetAt(1));
  EXPECT_EQ(a->text, "first");
  EXPECT_EQ(b->text, "last");
  EXPECT_EQ(b->number, 0x01020304u);
  EXPECT_EQ(b->GetReturn(), &loaded);

  // An empty section: capacity 1, nothing used.
  fakes::Return empty(&engine);
  // The one slot is still written, filled with 0xFF: 5 + 4 = 9 bytes.
  EXPECT_EQ(WriteReturn(empty), (Bytes{0xCD, 0, 1, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(ReadReturn(WriteReturn(empty), loaded), 0);
  // Still 2: reading adds to the objects a return already holds and does not clear them.
  EXPECT_EQ(loaded.objects.GetCount(), 2);
}

TEST(ObjectSection, FormSetSectionSurvivesAFailingBodyAndReadsOlderBodies) {
  fakes::Chain c;
  zbsStatus st = 0;
  (new SetNote(&st, &c.formSet))->text = "fail";
  (new SetNote(&st, &c.formSet))->text = "kept";
  memstream::Out out;
  // The first body returned 900, yet the section reports 0: a form set's objects are saved as far
  // as they go, one bad object costing only its own body.
  EXPECT_EQ(WriteFormSetObjects(&out, &c.formSet), 0);
  Bytes bytes = out.Data();

  fakes::FormSet loaded(&c.ret);
  {
    memstream::In in(bytes);
    zbsSwapStreamReader reader(&st, &in, 0);
    EXPECT_EQ(ReadFormSetObjects(&reader, &loaded), 0);
  }
  // The object with the cut body counts too, as its class name was written before the failure.
  ASSERT_EQ(loaded.objects.GetCount(), 2);
  // The failed body was cut short, but the table's entries bring the next
  // object back to its own start.
  EXPECT_EQ(static_cast<SetNote*>(loaded.objects.GetAt(1))->text, "kept");

  // A version-1 body has no number; the table's second entry says where it ends.
  const Bytes v1 = {0xCF, 0, 2, 0, 2, 13, 0, 0, 0, 32, 0, 0, 0,  // table 207
                    0xCE, 10, 't', 's', 't', 'S', 'e', 't', 'N', 'o', 't', 'e',
                    0x4E, 0, 1, 0, 2, 'o', 'k', 0xC1, 0xC1};
  // The table takes 5 + 2 x 4 = 13 bytes, the entry head 2 + 10 and the body 7, which gives the
  // end offset 32. The two 0xC1 bytes after that belong to no object and must be left unread.
  fakes::FormSet old(&c.ret);
  memstream::In in(v1);
  zbsStreamReader reader(&st, &in);
  EXPECT_EQ(ReadFormSetObjects(&reader, &old), 0);
  ASSERT_EQ(old.objects.GetCount(), 1);
  auto* note = static_cast<SetNote*>(old.objects.GetAt(0));
  EXPECT_EQ(note->text, "ok");
  EXPECT_EQ(note->number, 0u);
  EXPECT_EQ(in.Tell(), 32);  // at the end of the section
}

TEST(ObjectSection, MalformedSectionsGiveStatuses) {
  fakes::Engine engine;
  auto name = [](std::size_t n) { return Bytes(n, 'x'); };
  // Builds a return section around one entry: a table of capacity 2 with the entry's start, 13,
  // and its end. The end has to fit in one byte; the longest entry here, 2 + 101 bytes, ends at
  // 116.
  auto section = [](const Bytes& entry, std::uint8_t used = 2) {
    Bytes b = {0xCD, 0, 2, 0, used, 13, 0, 0, 0, static_cast<std::uint8_t>(13 + entry.size()), 0, 0, 0};
    b.insert(b.end(), entry.begin(), entry.end());
    return b;
  };
  // The declared length is independent of the bytes that follow, so a name can be announced as 20
  // long and supply only 5.
  auto entry = [](std::uint8_t tag, std::uint8_t length, const Bytes& rest) {
    Bytes b = {tag, length};
    b.insert(b.end(), rest.begin(), rest.end());
    return b;
  };
  struct Case {
    const char* what;
    Bytes bytes;
    zbsStatus status;
  };
  // Return sections use tags 0xCD and 0xCC, form set sections 0xCF and 0xCE, so one kind is
  // refused as the other. A name may have up to 100 characters; at exactly 100 it is accepted, and
  // being unknown it is skipped with status 0.
  const Case cases[] = {
      // A table that cannot be read is a damaged file, not an empty section.
      {"wrong table tag", {0xCF, 0, 1, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}, ztf::kBadRecordTag},
      {"table cut short", {0xCD, 0, 4, 0, 2, 13, 0}, zbs::kReadFailed},
      {"used above capacity", {0xCD, 0, 1, 0, 2, 5, 0, 0, 0}, ztf::kBadRecordTag},
      {"odd entry count", section(entry(0xCC, 0, {}), 1), ztf::kBadSection},
      {"wrong entry tag", section(entry(0xCE, 0, {})), ztf::kBadRecordTag},
      {"name of 101", section(entry(0xCC, 101, name(101))), ztf::kBadRecordTag},
      {"name of 100, unknown class", section(entry(0xCC, 100, name(100))), 0},
      {"name cut short", section(entry(0xCC, 20, name(5))), zbs::kReadFailed},
  };
  for (const Case& k : cases) {
    fakes::Return r(&engine);
    EXPECT_EQ(ReadReturn(k.bytes, r), k.status) << k.what;
    // Holds for the row with status 0 as well, since an unknown class is passed over and not
    // attached.
    EXPECT_TRUE(r.objects.IsEmpty()) << k.what;
  }
}

// An object of a form or of one of its fields that fails to write fails
// the save of the return, and the file on disk stays as it was.
class FormObjects : public formtest::FormTest {};

TEST_F(FormObjects, AnObjectThatFailsToWriteFailsTheSave) {
  ztfForm* main = Make("MAIN", 0);
  ASSERT_NE(main, nullptr);
  ASSERT_EQ(main->StoreValue(formtest::mainf::kName, "Pat Example"), 0);
  const std::string path = temp / "objects.cv";
  ret->SetModified();
  ASSERT_EQ(ret->SaveToFile(path.c_str(), nullptr, 1, 1), 0);
  const std::string before = testsupport::TempDir::ReadFile(path);
  // An empty text here would make the comparisons below say nothing about the file being kept.
  ASSERT_FALSE(before.empty());

  for (const bool onField : {false, true}) {
    SCOPED_TRACE(onField ? "field object" : "form object");
    zbsStatus st = 0;
    zccPersistentBase* object = nullptr;
    if (onField) {
      auto* note = new FieldNote(&st, main, formtest::mainf::kName, 0);
      note->text = "fail";
      object = note;
    } else {
      auto* note = new FormNote(&st, main);
      note->text = "fail";
      object = note;
    }
    ASSERT_EQ(st, 0);
    ret->SetModified();
    // The status of the object's WriteBinary reaches the caller unchanged, unlike in a form set
    // section, where it is swallowed.
    EXPECT_EQ(ret->SaveToFile(path.c_str(), nullptr, 1, 1), 900);
    EXPECT_EQ(testsupport::TempDir::ReadFile(path), before);
    // Must go before the next round: the form object would otherwise still be attached, and the
    // 900 expected for the field object could come from it.
    delete object;
  }
}

}  // namespace
