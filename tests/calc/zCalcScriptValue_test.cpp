/*
 * Exercises a value made of numbered slots, or of one object list, whose body is shared between
 * copies until one of them changes it. The tests build cells and lists through small helpers, hand
 * them over to values, and then look at share counts, slot contents and the serialized text.
 * Serialization goes through a memory stream, so the exact bytes can be compared and damaged input
 * can be fed back. Many tests change one holder and then check the other, because a missed
 * separation shows only there.
 */
#include "calc/zCalcScriptValue.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "calc/valuelib.h"
#include "foundation/zbsString.h"
#include "formlib/zfdValueCell.h"
#include "returnmodel/io/ztfMemoryStream.h"
#include "returnmodel/text/ztfObjectList.h"

namespace {

using namespace std::string_literals;

class ScriptValue : public ::testing::Test {
 protected:
  // Text cells made by Cell are stored in the default heap, so it has to be registered before a
  // test body builds one.
  void SetUp() override { ASSERT_EQ(RegisterDefaultTextHeap(), zbs::kOk); }

  static std::string Text(const zCalcScriptValue& v, std::uint16_t i) {
    zbsStatus st = 0;
    zbsString s;
    v.GetSlotText(&st, i, s);
    EXPECT_EQ(st, 0);
    return s.GetText();
  }
  // The cell starts without a type and gets type, text and flags together from SetTextString. The
  // caller owns the raw pointer until TakeValue receives it.
  static zfdValueCell* Cell(std::uint8_t type, const char* text, std::uint8_t flags = 0) {
    zbsStatus st = 0;
    zfdValueCell* c = NewValue(&st, 0, zfd::kTypeNone);
    zbsString s(&st, text);
    EXPECT_EQ(c->SetTextString(type, s, flags, zfd::kDefaultHeap), 0);
    return c;
  }
  // The payload is a scaled integer for decimal types: 5 as kTypeDecimal1 means 0.5, and 150 as
  // type 14 means 1.50. Negative payloads pass through the unsigned cast as their bit pattern.
  static zfdValueCell* Number(std::int32_t payload, std::uint8_t type = zfd::kTypeInteger, std::uint8_t flags = 0) {
    zbsStatus st = 0;
    zfdValueCell* c = NewValue(&st, static_cast<std::uint32_t>(payload), type);
    c->SetFlags(flags);
    return c;
  }

  // The inner block ends the writer's life before the length is taken, so the bytes are read back
  // only once writing is over.
  static std::string Written(const zCalcScriptValue& v) {
    ztfMemoryStream store;
    {
      zbsStatus st = 0;
      ztfMemoryStreamWriter out(&st, &store, zbsStream::kText);
      v.WriteText(&st, &out);
      EXPECT_EQ(st, 0);
    }
    std::string bytes(store.GetLength(), '\0');
    zbsStatus st = 0;
    store.Rewind();
    store.Read(&st, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    return bytes;
  }
  // Returns the status instead of expecting zero, so malformed input can be tested too. It is
  // cleared just before ReadText, which does nothing when entered with a status already set.
  static zbsStatus Read(zCalcScriptValue& v, const std::string& bytes) {
    ztfMemoryStream store;
    zbsStatus st = 0;
    store.Write(&st, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    ztfMemoryStreamReader in(&st, &store, zbsStream::kText);
    st = 0;
    v.ReadText(&st, &in);
    return st;
  }
};

TEST_F(ScriptValue, NewValuesShareTheEmptyBodyAndCopiesSeparateOnChange) {
  zCalcScriptValue a;
  EXPECT_EQ(a.GetCount(), 1);
  EXPECT_FALSE(a.IsSlotSet(1));
  EXPECT_TRUE(a.IsSharedEmpty());

  zCalcScriptValue b(a);
  ASSERT_EQ(b.SetSlotNumber(7, 1), 0);
  EXPECT_FALSE(b.IsSharedEmpty());
  EXPECT_EQ(b.GetSlotNumber(1), 7);
  EXPECT_TRUE(a.IsSharedEmpty());
  EXPECT_FALSE(a.IsSlotSet(1));

  zCalcScriptValue c;
  ASSERT_EQ(c.Allocate(3), 0);
  ASSERT_EQ(c.SetSlotText("first", 1), 0);
  ASSERT_EQ(c.SetSlotNumber(5, 2), 0);
  // The tag has to follow the number, since setting a number resets the slot's tag to 0.
  ASSERT_EQ(c.SetSlotWord(0x1234, 2), 0);
  // The kind comes first and the slot second: this puts kind 2 on slot 1.
  ASSERT_EQ(c.SetSlotKind(2, 1), 0);
  zCalcScriptValue d;
  d = c;
  EXPECT_EQ(c.GetShareCount(), 2u);
  ASSERT_EQ(d.SetSlotNumber(9, 2), 0);
  EXPECT_EQ(c.GetShareCount(), 1u);
  EXPECT_EQ(c.GetSlotNumber(2), 5);
  EXPECT_EQ(d.GetSlotNumber(2), 9);
  EXPECT_EQ(d.GetSlotWord(2), 0);  // a new value clears the tag
  EXPECT_EQ(Text(d, 1), "FIRST");  // kind 2 shows the text in upper case
  EXPECT_EQ(Text(c, 1), "FIRST");

  d.TakeValue(Number(4), 3);
  EXPECT_EQ(d.GetSlotNumber(3), 4);
  EXPECT_FALSE(c.IsSlotSet(3));
  d.TakeValue(Number(4), 4);  // no slot 4: the cell is freed
  // Slots count from 1, so with three slots both 4 and 0 are out of range.
  EXPECT_EQ(d.SetSlotText("x", 4), zbs::kRange);
  EXPECT_EQ(d.SetSlotNumber(1, 0), zbs::kRange);

  // Slots 2 and 3 still hold 9 and 4, so the value as a whole is not empty yet.
  ASSERT_EQ(d.ClearSlot(1), 0);
  EXPECT_FALSE(d.IsSlotSet(1));
  EXPECT_TRUE(d.HasAnyValue());
  d.ClearAll();
  EXPECT_FALSE(d.HasAnyValue());
  EXPECT_EQ(Text(c, 1), "FIRST");
}

// Resizing to the present count is a no-op that keeps the contents; another valid count gives
// empty slots. Refused counts leave the value as it was, here with four slots.
TEST_F(ScriptValue, ResizeKeepsOnlyTheSameCount) {
  zCalcScriptValue v;
  ASSERT_EQ(v.Allocate(2), 0);
  ASSERT_EQ(v.SetSlotNumber(3, 2), 0);
  EXPECT_EQ(v.Resize(2), 0);
  EXPECT_EQ(v.GetSlotNumber(2), 3);
  EXPECT_EQ(v.Resize(4), 0);
  EXPECT_EQ(v.GetCount(), 4);
  EXPECT_FALSE(v.HasAnyValue());
  EXPECT_EQ(v.Resize(0), zbs::kBadArgument);
  // This count marks the object form, so it cannot be used as a number of slots.
  EXPECT_EQ(v.Allocate(zcalc::kObjectFormCount), zbs::kBadArgument);
  EXPECT_EQ(v.GetCount(), 4);
  EXPECT_FALSE(v.IsObjectForm());
}

TEST_F(ScriptValue, TruthOfSlots) {
  struct Case {
    const char* name;
    zfdValueCell* cell;
    bool truth;
  };
  // Each cell is allocated while the table is built and passes to a value in the loop below. Type
  // 0 is false whatever its payload, while a text cell is true even when empty.
  const Case cases[] = {
      {"empty text", Cell(zfd::kTypeText, ""), true},
      {"zero", Number(0), false},
      {"three", Number(3), true},
      {"0.5 rounds to 1", Number(5, zfd::kTypeDecimal1), true},
      {"0.4 rounds to 0", Number(4, zfd::kTypeDecimal1), false},
      {"type 0", Number(9, zfd::kTypeNone), false},
      {"an identification number by its digits", Cell(zfd::kTypeSsn, "12-34"), true},
      {"no cell", nullptr, false},
  };
  for (const Case& c : cases) {
    zCalcScriptValue v;
    if (c.cell != nullptr) v.TakeValue(c.cell, 1);
    EXPECT_EQ(v.IsSlotTrue(1), c.truth) << c.name;
  }
}

TEST_F(ScriptValue, AssigningSingleSlotsSharesWholeBodiesWherePossible) {
  zCalcScriptValue three;
  ASSERT_EQ(three.Allocate(3), 0);
  ASSERT_EQ(three.SetSlotText("two", 2), 0);
  ASSERT_EQ(three.SetSlotWord(8, 2), 0);
  ASSERT_EQ(three.SetSlotKind(1, 2), 0);

  zCalcScriptValue one;
  // Copying one slot carries text, tag and kind along but shares no body, so the source's share
  // count stays at 1.
  ASSERT_EQ(three.AssignSlot(2, one), 0);
  EXPECT_EQ(one.GetCount(), 1);
  EXPECT_EQ(Text(one, 1), "two");
  EXPECT_EQ(one.GetSlotWord(1), 8);
  EXPECT_EQ(one.GetSlotKind(1), 1);
  EXPECT_EQ(three.GetShareCount(), 1u);

  ASSERT_EQ(three.AssignSlot(0, one), 0);
  EXPECT_EQ(three.GetShareCount(), 2u);  // shares the whole body

  zCalcScriptValue number;
  ASSERT_EQ(number.SetSlotNumber(6, 1), 0);
  zCalcScriptValue target;
  ASSERT_EQ(target.Allocate(3), 0);
  ASSERT_EQ(target.SetSlotFrom(3, number), 0);
  EXPECT_EQ(target.GetSlotNumber(3), 6);
  // Unlike the direct setters, which return kRange, a missing target slot is accepted here with
  // status 0.
  ASSERT_EQ(target.SetSlotFrom(5, number), 0);  // no slot 5: unchanged
  EXPECT_EQ(target.GetCount(), 3);

  zCalcScriptValue single;
  // Source and target both have a single slot, so the whole body can be shared instead of copying
  // the cell.
  ASSERT_EQ(single.SetSlotFrom(1, number), 0);
  EXPECT_EQ(number.GetShareCount(), 2u);
  EXPECT_EQ(single.GetSlotNumber(1), 6);

  // Slot 1 of a value copied into its own slot 2 through a shared copy.
  zCalcScriptValue pair;
  ASSERT_EQ(pair.Allocate(2), 0);
  ASSERT_EQ(pair.SetSlotNumber(1, 1), 0);
  zCalcScriptValue shared(pair);
  // Both values share one body at this point. The write must separate them first, or slot 2 would
  // appear in the source as well.
  ASSERT_EQ(pair.SetSlotFrom(2, shared), 0);
  EXPECT_EQ(pair.GetSlotNumber(2), 1);
  EXPECT_FALSE(shared.IsSlotSet(2));
}

TEST_F(ScriptValue, EqualityComparesSlotByValue) {
  zCalcScriptValue a;
  zCalcScriptValue b;
  ASSERT_EQ(a.Allocate(2), 0);
  ASSERT_EQ(b.Allocate(2), 0);
  a.TakeValue(Number(150, 14), 1);
  b.TakeValue(Number(15, 13), 1);
  EXPECT_TRUE(a.IsEqual(b));  // 1.50 and 1.5
  b.TakeValue(Number(0), 2);
  EXPECT_FALSE(a.IsEqual(b));  // an empty and a set slot
  a.TakeValue(Cell(zfd::kTypeText, "0"), 2);
  EXPECT_TRUE(a.IsEqual(b));  // compared through the value library

  zCalcScriptValue c;
  EXPECT_FALSE(a.IsEqual(c));  // counts differ
  zCalcScriptValue none;
  // After Release the value has no body. It still reports a count of 1, yet differs from a fresh
  // value with one empty slot.
  none.Release();
  EXPECT_TRUE(none.IsEqual(none));
  EXPECT_FALSE(none.IsEqual(c));
  EXPECT_EQ(none.GetCount(), 1);
}

TEST_F(ScriptValue, TextFormRoundTripsSlotsWithTheirTagsKindsAndFlags) {
  zCalcScriptValue fresh;
  // An untouched value is written as count 0 although GetCount gives 1. Reading that 0 returns any
  // value to the shared empty body, dropping the two slots allocated below.
  EXPECT_EQ(Written(fresh), "0\n");
  zCalcScriptValue back;
  ASSERT_EQ(back.Allocate(2), 0);
  ASSERT_EQ(Read(back, "0\n"), 0);
  EXPECT_TRUE(back.IsSharedEmpty());

  zCalcScriptValue one;
  ASSERT_EQ(one.Allocate(2), 0);
  // Type, kind and flags are written as raw bytes, not digits. Type 10 therefore yields three line
  // feeds in a row: the end of the presence line, the type byte itself, and the end of its own
  // line.
  one.TakeValue(Number(-5), 1);
  ASSERT_EQ(one.SetSlotWord(3, 1), 0);
  // count; slot 1: present, type 10 (a line feed byte), kind, flags, tag,
  // payload; slot 2 empty.
  EXPECT_EQ(Written(one), "2\n1\n\n\n\0\n\0\n3\n-5\n0\n"s);

  zCalcScriptValue v;
  ASSERT_EQ(v.Allocate(5), 0);
  // The line feed inside the text must survive a format that also ends its fields with line feeds.
  // Slot 3 stays empty between set ones to check that later slots keep their numbers.
  v.TakeValue(Cell(zfd::kTypeText, "two\nlines", zfd::kFlagEstimate), 1);
  v.TakeValue(Cell(zfd::kTypeDate, "3/1/1999"), 2);
  v.TakeValue(Number(-12345, 14, 0x90), 4);
  v.TakeValue(Cell(zfd::kTypeSsn, "123456789"), 5);
  ASSERT_EQ(v.SetSlotKind(1, 2), 0);
  ASSERT_EQ(v.SetSlotWord(0xFFFF, 4), 0);

  zCalcScriptValue r;
  ASSERT_EQ(Read(r, Written(v)), 0);
  EXPECT_TRUE(r.IsEqual(v));
  EXPECT_EQ(Text(r, 1), "two\nlines");
  EXPECT_EQ(r.GetSlotValue(1)->GetFlags(), zfd::kFlagEstimate);
  EXPECT_EQ(r.GetSlotValue(2)->GetType(), zfd::kTypeDate);
  EXPECT_EQ(r.GetSlotKind(2), 1);
  EXPECT_FALSE(r.IsSlotSet(3));
  EXPECT_EQ(r.GetSlotValue(4)->GetFlags(), 0x90);
  EXPECT_EQ(r.GetSlotWord(4), 0xFFFF);
  EXPECT_EQ(Text(r, 5), "123-45-6789");
}

// A failed read leaves no slot set, not even those already read in full: the first case has a
// complete slot 1 with payload 7 and still ends up empty.
TEST_F(ScriptValue, ShortOrMalformedTextFormsLeaveEmptySlots) {
  zCalcScriptValue v;
  v.TakeValue(Number(1), 1);
  const std::string full = Written(v);

  struct Case {
    std::string text;
    zbsStatus status;
  };
  const Case cases[] = {
      {"2\n1\n\n\n\0\n\0\n0\n7\n"s, zbs::kReadFailed},  // slot 2 missing
      {"1\n1\n\n\n\0\n"s, zbs::kReadFailed},              // cut inside a slot
      {"1\n1\n\n\n\0\n\0\n0\nx\n"s, zbs::kNoDigits},     // no payload
      {"", zbs::kReadFailed},
  };
  for (const Case& c : cases) {
    zCalcScriptValue r;
    EXPECT_EQ(Read(r, c.text), c.status);
    EXPECT_FALSE(r.HasAnyValue());
  }

  zCalcScriptValue r;
  zbsStatus st = 1;
  // The null stream is acceptable only because the status set beforehand keeps ReadText from using
  // it.
  r.ReadText(&st, nullptr);  // nothing with the status set
  EXPECT_TRUE(r.IsSharedEmpty());
  ASSERT_EQ(Read(r, full), 0);
  EXPECT_EQ(r.GetSlotNumber(1), 1);
}

std::unique_ptr<ztfObjectList> List(const char* text) {
  zbsStatus st = 0;
  auto list = std::make_unique<ztfObjectList>();
  list->AppendText(&st, zbsString(&st, text), false, false, false);
  EXPECT_EQ(st, 0);
  return list;
}

// Lists are compared by their composed text; pointers serve only to tell a clone from the
// original.
std::string Composed(const ztfObjectList* list) {
  zbsString s;
  EXPECT_EQ(list->ComposeText(s), 0);
  return s.GetText();
}

TEST_F(ScriptValue, ObjectFormHoldsOneListAndSharesItUntilChanged) {
  zCalcScriptValue a;
  ASSERT_EQ(a.SetObject(List("hello")), 0);
  EXPECT_TRUE(a.IsObjectForm());
  EXPECT_EQ(a.GetCount(), 1);
  EXPECT_TRUE(a.IsSlotSet(1));
  EXPECT_TRUE(a.IsSlotTrue(1));
  // The slot counts as set, but it holds a list and no cell, so code that uses GetSlotValue must
  // expect null in the object form.
  EXPECT_EQ(a.GetSlotValue(1), nullptr);

  // Taking the object out of a shared body gives a clone.
  zCalcScriptValue b(a);
  // The value stays in the object form afterwards, now with a null object, and the other holder
  // keeps its list.
  std::unique_ptr<ztfObjectList> clone = b.TakeObject();
  ASSERT_NE(clone, nullptr);
  EXPECT_NE(clone.get(), a.GetObject());
  EXPECT_EQ(Composed(clone.get()), "hello");
  clone.reset();
  EXPECT_TRUE(b.IsObjectForm());
  EXPECT_EQ(b.GetObject(), nullptr);
  EXPECT_FALSE(b.HasAnyValue());
  ASSERT_NE(a.GetObject(), nullptr);
  EXPECT_EQ(Composed(a.GetObject()), "hello");

  // From a private body the object itself is handed over.
  ztfObjectList* held = a.GetObject();
  std::unique_ptr<ztfObjectList> taken = a.TakeObject();
  EXPECT_EQ(taken.get(), held);
  taken.reset();
  EXPECT_FALSE(a.IsSlotTrue(1));

  // Clearing a shared object form leaves the other holder's object.
  ASSERT_EQ(a.SetObject(List("kept")), 0);
  zCalcScriptValue c(a);
  c.ClearAll();
  EXPECT_EQ(c.GetObject(), nullptr);
  EXPECT_EQ(Composed(a.GetObject()), "kept");

  // A slot value turns back into slots.
  ASSERT_EQ(c.Resize(2), 0);
  EXPECT_FALSE(c.IsObjectForm());
  EXPECT_EQ(c.GetCount(), 2);
}

TEST_F(ScriptValue, ObjectFormsCompareAndRoundTripThroughTheirText) {
  zCalcScriptValue a;
  zCalcScriptValue b;
  ASSERT_EQ(a.SetObject(List("same")), 0);
  ASSERT_EQ(b.SetObject(List("same")), 0);
  EXPECT_TRUE(a.IsEqual(b));
  ASSERT_EQ(b.SetObject(List("other")), 0);
  EXPECT_FALSE(a.IsEqual(b));
  zCalcScriptValue slots;
  EXPECT_FALSE(a.IsEqual(slots));

  zCalcScriptValue none;
  // A null object still switches the value to the object form, and two such values are equal.
  ASSERT_EQ(none.SetObject(nullptr), 0);
  EXPECT_FALSE(none.IsEqual(a));
  zCalcScriptValue none2;
  ASSERT_EQ(none2.SetObject(nullptr), 0);
  EXPECT_TRUE(none.IsEqual(none2));
  EXPECT_EQ(Written(none), "65534\n0\n");

  const std::string text = Written(a);
  // The twelve characters are the marker standing where the count would be, the presence line, and
  // 751, which opens the list's own data. With 750 in that place the read below is refused.
  EXPECT_EQ(text.substr(0, 12), "65534\n1\n751\n");
  zCalcScriptValue r;
  ASSERT_EQ(Read(r, text), 0);
  ASSERT_TRUE(r.IsObjectForm());
  ASSERT_NE(r.GetObject(), nullptr);
  EXPECT_EQ(Composed(r.GetObject()), "same");
  EXPECT_TRUE(r.IsEqual(a));

  // The value still holds the list read before, and a presence line of 0 must drop it.
  ASSERT_EQ(Read(r, "65535\n0\n"), 0);  // the other marker of the object form
  EXPECT_TRUE(r.IsObjectForm());
  EXPECT_EQ(r.GetObject(), nullptr);
  EXPECT_EQ(Read(r, "65534\n1\n750\n"), ztf::kNotAnObjectList);
  EXPECT_EQ(r.GetObject(), nullptr);
}

}  // namespace
