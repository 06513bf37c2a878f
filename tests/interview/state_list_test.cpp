// The interview state lists (item groups' question flow, trees' node state):
// binary and text forms against hand-worked bytes, malformed data, entries
// of another form library, capture and restore through an owner, and a
// tree's node state saved with the return and read back on reopening.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/zbsFileStream.h"
#include "foundation/zbsStreamReader.h"
#include "interview/zinInterviewItemManagerStateList.h"
#include "interview/zinPCMStateList.h"
#include "interview/zouOutline.h"
#include "tests/interview/interview_fixture.h"
#include "tests/support/memory_text.h"

namespace {

using interviewfixture::InterviewTest;

// Upper-case hex with the high nibble first, so a dump compares directly with the expected
// strings: byte 0x7C gives "7C". Taking the bytes as unsigned char keeps values from 0x80 up from
// becoming negative indexes into digits.
std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Inverse of Hex: two digits make one byte, so "0A41" becomes a line end and 'A'. The condition i
// + 1 < size drops an odd last digit, and std::stoi throws if a pair does not start with a hex
// digit.
std::string Bytes(const std::string& hex) {
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return out;
}

// Works for both list types, since it needs no more than a WriteBinary that takes the stream and
// returns a status. That status goes out through the callback's status pointer.
template <class List>
std::string WrittenBinary(List* list) {
  return memtext::Written(zbsStream::kBinary, [&](zbsStatus* s, zbsStream* stream) { *s = list->WriteBinary(stream); });
}

// Two statuses can arise here: the stream's own and the one the list returns. The stream's wins
// when it is nonzero; otherwise the caller sees the list's.
template <class List>
zbsStatus ReadBinary(const std::string& bytes, List* list, std::uint16_t* keep = nullptr) {
  zbsStatus result = 0;
  const zbsStatus st = memtext::ReadBack(bytes, zbsStream::kBinary, [&](zbsStatus* s, zbsStream* stream) {
    zbsStreamReader reader(s, stream);
    // Starts at 9, a value the tests never expect, so a list that leaves the flag unwritten is
    // told apart from one that sets 0 or 1.
    std::uint16_t kept = 9;
    if (*s == 0) result = list->ReadBinary(&reader, &kept);
    if (keep != nullptr) *keep = kept;
  });
  return st != 0 ? st : result;
}

// Copies a whole saved state into a string. The memory is rewound first so that the read starts at
// the first byte wherever an earlier write or read stopped.
std::string Text(ztfMemoryStream& memory) {
  std::string out(memory.GetLength(), '\0');
  zbsStatus st = 0;
  memory.Rewind();
  memory.Read(&st, out.data(), static_cast<std::uint32_t>(out.size()));
  return out;
}

// An item group stand-in: writes two short texts, reads them back, and
// records what it was asked.
class FakeGroup : public zinPCMStateOwner {
 public:
  // With writeFailure set it returns before any text is written, which lets a test see what an
  // entry does when its owner cannot supply a state.
  void WriteState(zbsStatus* status, zbsStream* stream) override {
    if (writeFailure != 0) {
      *status = writeFailure;
      return;
    }
    stream->PutText("st");
  }
  void WriteAnswers(zbsStatus*, zbsStream* stream) override { stream->PutText("an"); }
  // Logs the text it was handed, so the order and the content of a restore can both be checked.
  // The return value tells the entry whether the state was usable.
  int ReadState(zbsStatus*, zbsStream* stream) override {
    calls += "state:" + ReadAll(stream) + " ";
    return stateRestores;
  }
  int ReadAnswers(zbsStatus*, zbsStream* stream) override {
    calls += "answers:" + ReadAll(stream) + " ";
    return 1;
  }
  void Reset(zbsStatus*) override { calls += "reset "; }

  // Takes a single line into a 32-byte buffer, which is enough for the two-letter texts written
  // above. The buffer is zero-filled, so an empty stream gives an empty string.
  static std::string ReadAll(zbsStream* stream) {
    char line[32] = {};
    stream->ReadLine(line, sizeof line);
    return line;
  }

  zbsStatus writeFailure = 0;
  // Returned by ReadState. With 0 the entry does not go on to ReadAnswers but resets the owner.
  int stateRestores = 1;
  // Log of the reading and reset calls in order, each ending in a blank, such as "state:st
  // answers:an ". The write calls leave nothing here.
  std::string calls;
};

TEST(PCMStateList, BinaryFormHasItsHandWorkedBytesAndReadsBack) {
  zinPCMStateList list;
  zbsStatus st = 0;
  FakeGroup group;
  zinPCMStateEntry* kept = list.GetEntry(&st, 5);
  kept->SetOwner(&group);
  list.GetEntry(&st, 7);  // no owner, nothing saved: five fields only
  // Asking again for a known id gives back the same entry, so the count below stays at 2.
  EXPECT_EQ(list.GetEntry(&st, 5), kept);
  ASSERT_EQ(st, 0);
  ASSERT_EQ(list.GetEntryCount(), 2u);

  // Writing captures the owner's two streams first. No engine: stamp 0.
  const std::string written = WrittenBinary(&list);
  // List: tag 000B, version 1, count 2. Entry: tag 0016, version 2718 (10008), stamp, id 5,
  // has-first 1, length 2, a line end that the length does not count, "st", then the same flag,
  // length and text for "an". Entry 7 stops at has-first 0 and carries no second flag.
  const char* expected =
      "000B" "0001" "0002"
      "0016" "2718" "00000000" "0005" "0001" "00000002" "0A" "7374" "0001" "00000002" "0A" "616E"
      "0016" "2718" "00000000" "0007" "0000";
  EXPECT_EQ(Hex(written), expected);
  // Capture was not called in this test, so these flags show that writing the list filled the
  // entry.
  EXPECT_TRUE(kept->HasFirst());
  EXPECT_TRUE(kept->HasSecond());

  zinPCMStateList back;
  std::uint16_t keep = 0;
  ASSERT_EQ(ReadBinary(Bytes(expected), &back, &keep), 0);
  EXPECT_EQ(keep, 1);
  ASSERT_EQ(back.GetEntryCount(), 2u);
  zinPCMStateEntry* read = back.GetEntryAt(0);
  EXPECT_EQ(read->GetStateId(), 5);
  // An owner is not part of the stored form; after reading, it has to be set again before a
  // restore can reach it.
  EXPECT_EQ(read->GetOwner(), nullptr);
  EXPECT_EQ(Text(read->GetFirstState()), "st");
  EXPECT_EQ(Text(read->GetSecondState()), "an");
  EXPECT_FALSE(back.GetEntryAt(1)->HasFirst());
  // Without owners the list writes what it read, byte for byte.
  EXPECT_EQ(Hex(WrittenBinary(&back)), expected);

  // A saved first state with has-second 0 ends after that flag.
  const std::string firstOnly = Bytes("000B00010001" "0016" "2718" "00000000" "0009" "0001" "00000001" "0A" "41" "0000");
  zinPCMStateList single;
  ASSERT_EQ(ReadBinary(firstOnly, &single), 0);
  EXPECT_TRUE(single.GetEntryAt(0)->HasFirst());
  EXPECT_FALSE(single.GetEntryAt(0)->HasSecond());
}

// Such entries still have to be read to their end although their states are dropped, or the next
// entry would start at the wrong byte. Id 6 coming out right after the two discarded states of id
// 4 shows this.
TEST(PCMStateList, EntriesOfAnotherLibraryOrVersionComeBackEmpty) {
  // Stamp 1 while no library is loaded (stamp 0); then version 10007.
  const std::string bytes = Bytes(
      "000B00010002"
      "0016271800000001" "0004" "0001" "000000010A41" "0001" "000000010A42"
      "0016271700000000" "0006" "0001" "000000010A41" "0000");
  zinPCMStateList list;
  ASSERT_EQ(ReadBinary(bytes, &list), 0);
  ASSERT_EQ(list.GetEntryCount(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_FALSE(list.GetEntryAt(i)->HasFirst());
    EXPECT_EQ(list.GetEntryAt(i)->GetFirstState().GetLength(), 0u);
  }
  EXPECT_EQ(list.GetEntryAt(0)->GetStateId(), 4);
  EXPECT_EQ(list.GetEntryAt(1)->GetStateId(), 6);

  // Restoring an empty entry resets its owner.
  FakeGroup group;
  list.GetEntryAt(0)->SetOwner(&group);
  zbsStatus st = 0;
  list.GetEntryAt(0)->Restore(&st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(group.calls, "reset ");
}

// Each row runs a capture and then a restore on a fresh entry and owner. Only a nonzero return
// from ReadState leads on to the answers, and an entry without a saved state goes straight to
// Reset.
TEST(PCMStateList, CaptureAndRestoreGoThroughTheOwner) {
  const struct {
    zbsStatus writeFailure;
    int stateRestores;
    // kAnswerStateGone is turned into status 0 with an empty entry, while another failure such as
    // kNoMemory is passed on to the caller. In both cases neither state is kept.
    zbsStatus captured;  // status of the capture
    bool saved;
    std::string calls;   // what restoring asked of the owner
  } cases[] = {
      {0, 1, 0, true, "state:st answers:an "},
      {0, 0, 0, true, "state:st reset "},              // a state it cannot use
      {zin::kAnswerStateGone, 1, 0, false, "reset "},     // nothing to save: saved empty
      {zbs::kNoMemory, 1, zbs::kNoMemory, false, "reset "},
  };
  for (const auto& c : cases) {
    FakeGroup group;
    group.writeFailure = c.writeFailure;
    group.stateRestores = c.stateRestores;
    zinPCMStateEntry entry(3);
    entry.SetOwner(&group);
    zbsStatus st = 0;
    entry.Capture(&st);
    EXPECT_EQ(st, c.captured) << c.calls;
    EXPECT_EQ(entry.HasFirst(), c.saved);
    EXPECT_EQ(entry.HasSecond(), c.saved);
    // The kNoMemory row leaves st nonzero after the capture; it is cleared so that the check below
    // judges the restore alone.
    st = 0;
    entry.Restore(&st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(group.calls, c.calls);
  }
  // An owner that goes away is forgotten; the saved state stays.
  FakeGroup group;
  zinPCMStateEntry entry(3);
  entry.SetOwner(&group);
  zbsStatus st = 0;
  entry.Capture(&st);
  entry.ClearOwner();
  EXPECT_EQ(entry.GetOwner(), nullptr);
  EXPECT_TRUE(entry.HasFirst());
  // Unlike ClearOwner, this drops the saved state itself: the flag goes and the memory is empty
  // again.
  entry.Clear();
  EXPECT_FALSE(entry.HasFirst());
  EXPECT_EQ(entry.GetFirstState().GetLength(), 0u);
}

// Where the data ends decides the status. A length of 16 with its line end and one byte is
// kReadFailed, but a length of 5 followed by nothing is kCorrupt, because the line end due after
// the length is missing. Empty input counts as a bad tag, not as a failed read.
TEST(PCMStateList, MalformedDataGivesAStatusAndNoEntries) {
  const struct {
    const char* hex;
    zbsStatus status;
  } cases[] = {
      {"", ztf::kBadObjectTag},
      {"000C00010000", ztf::kBadObjectTag},                                       // list tag
      {"000B0001", 0},                                                            // ends after the version: empty
      {"000B00010001", zbs::kReadFailed},                                         // count without entries
      {"000B0001FFFF", zbs::kReadFailed},
      {"000B00010001" "00172718000000000001" "0000", zin::kBadEntryTag},          // entry tag
      {"000B00010001" "0016271800", zbs::kReadFailed},                            // stamp cut short
      {"000B00010001" "0016271800000000" "0001" "0001" "000000100A41", zbs::kReadFailed},  // state too short
      {"000B00010001" "0016271800000000" "0001" "0001" "00000001" "2041", zbs::kCorrupt},  // no line end
      {"000B00010001" "0016271800000000" "0001" "0001" "000000010A41", zbs::kReadFailed},  // no second flag
      {"000B00010001" "0016271800000000" "0001" "0001" "000000010A41" "0001" "00000005", zbs::kCorrupt},
  };
  for (const auto& c : cases) {
    zinPCMStateList list;
    std::uint16_t keep = 9;
    EXPECT_EQ(ReadBinary(Bytes(c.hex), &list, &keep), c.status) << c.hex;
    // The flag follows the status: 1 for the input that merely ends after its version, 0 for every
    // failure.
    EXPECT_EQ(keep, c.status == 0 ? 1 : 0) << c.hex;
    EXPECT_EQ(list.GetEntryCount(), 0u) << c.hex;
  }
}

// A state's text has no line end after it, so the next number follows directly: "st1" is the text
// "st" and has-second 1, and "an22" is "an" and the tag of the next entry. A reader must go by the
// length, not by lines.
TEST(PCMStateList, TextFormHasItsHeaderAndDecimalLines) {
  zinPCMStateList list;
  FakeGroup group;
  zbsStatus st = 0;
  list.GetEntry(&st, 5)->SetOwner(&group);
  list.GetEntry(&st, 7);
  const std::string text =
      memtext::Written(zbsStream::kText, [&](zbsStatus* s, zbsStream* stream) { *s = list.WriteText(stream); });
  const std::string expected =
      "[PCM State List]\n1 [Version]\n2\n"
      "22\n10008\n0\n5\n1\n2\nst1\n2\nan"
      "22\n10008\n0\n7\n0\n";
  EXPECT_EQ(text, expected);

  zinPCMStateList back;
  // Starts nonzero so that the check fails if the callback never runs.
  zbsStatus result = 1;
  EXPECT_EQ(memtext::ReadBack(expected, zbsStream::kText,
                              [&](zbsStatus*, zbsStream* stream) { result = back.ReadText(stream); }),
            0);
  ASSERT_EQ(result, 0);
  ASSERT_EQ(back.GetEntryCount(), 2u);
  EXPECT_EQ(Text(back.GetEntryAt(0)->GetSecondState()), "an");
  EXPECT_EQ(back.GetEntryAt(1)->GetStateId(), 7);

  // The header must match exactly: the other list's header, no data at all and a single trailing
  // blank are each refused as a bad tag.
  for (const char* bad : {"[IIM State List]\n1 [Version]\n0\n", "", "[PCM State List] \n1 [Version]\n0\n"}) {
    zinPCMStateList other;
    zbsStatus status = 0;
    (void)memtext::ReadBack(bad, zbsStream::kText, [&](zbsStatus*, zbsStream* stream) { status = other.ReadText(stream); });
    EXPECT_EQ(status, ztf::kBadObjectTag) << bad;
  }
}

// Differs from the other list in its tags (0021 and 002C), its entry version 2711 (10001), the
// lack of a stamp, and a single saved state per entry. The state "1\n0" holds a line end of its
// own, which its length of 3 counts.
TEST(IIMStateList, BinaryAndTextFormsHaveTheirHandWorkedBytes) {
  const char* expected =
      "0021" "0001" "0002"
      "002C" "2711" "0003" "0001" "00000003" "0A" "310A30"
      "002C" "2711" "0008" "0000";
  zinInterviewItemManagerStateList list;
  ASSERT_EQ(ReadBinary(Bytes(expected), &list), 0);
  ASSERT_EQ(list.GetEntryCount(), 2u);
  EXPECT_TRUE(list.GetEntryAt(0)->HasState());
  EXPECT_EQ(Text(list.GetEntryAt(0)->GetSavedState()), "1\n0");
  EXPECT_EQ(list.FindEntry(8), list.GetEntryAt(1));
  // Looking up an unknown id gives null and adds no entry.
  EXPECT_EQ(list.FindEntry(9), nullptr);
  EXPECT_EQ(Hex(WrittenBinary(&list)), expected);

  const std::string text =
      memtext::Written(zbsStream::kText, [&](zbsStatus* s, zbsStream* stream) { *s = list.WriteText(stream); });
  // Here "044" is the last character of the state, "0", followed by the tag 44 of the second
  // entry.
  EXPECT_EQ(text, "[IIM State List]\n1 [Version]\n2\n44\n10001\n3\n1\n3\n1\n044\n10001\n8\n0\n");
  zinInterviewItemManagerStateList back;
  zbsStatus result = 1;
  (void)memtext::ReadBack(text, zbsStream::kText, [&](zbsStatus*, zbsStream* stream) { result = back.ReadText(stream); });
  ASSERT_EQ(result, 0);
  ASSERT_EQ(back.GetEntryCount(), 2u);
  EXPECT_EQ(Text(back.GetEntryAt(0)->GetSavedState()), "1\n0");

  // Version 10000: the id stays, the state goes.
  zinInterviewItemManagerStateList old;
  ASSERT_EQ(ReadBinary(Bytes("002100010001" "002C27100003" "0001" "000000010A31"), &old), 0);
  EXPECT_EQ(old.GetEntryAt(0)->GetStateId(), 3);
  EXPECT_FALSE(old.GetEntryAt(0)->HasState());
}

// In the last row the first entry is complete and the second is missing; the list still ends up
// empty, so a failed read does not leave the entries it had already finished. The first row is the
// other list's tag.
TEST(IIMStateList, MalformedDataGivesAStatusAndNoEntries) {
  const struct {
    const char* hex;
    zbsStatus status;
  } cases[] = {
      {"000B00010000", ztf::kBadObjectTag},
      {"002100010001" "002B271100010000", zin::kBadEntryTag},
      {"002100010001" "002C2711", zbs::kReadFailed},
      {"002100010001" "002C271100010001" "000000FF0A31", zbs::kReadFailed},
      {"002100010002" "002C271100010000", zbs::kReadFailed},
  };
  for (const auto& c : cases) {
    zinInterviewItemManagerStateList list;
    EXPECT_EQ(ReadBinary(Bytes(c.hex), &list), c.status) << c.hex;
    EXPECT_EQ(list.GetEntryCount(), 0u) << c.hex;
  }
}

// ---------------------------------------------------------------------------
// A tree's saved state

class TreeState : public InterviewTest {
 protected:
  void SetUp() override { Compile(interviewfixture::Source(interviewfixture::Sets())); }

  // Marks and states that the tree's nodes carry before a save.
  void MarkNodes() {
    // Three different properties on three different nodes, so a value restored to the wrong node
    // or property shows up in ExpectMarked.
    zbsStatus st = 0;
    Node("Dependent Ann")->SetMark(&st, 5);
    Node("Family")->SetState(&st, zou::kCollapsed);
    Node("Income")->SetIndicator(&st, 2);
    ASSERT_EQ(st, 0);
  }
  void ExpectMarked() {
    EXPECT_EQ(Node("Dependent Ann")->GetMark(), 5);
    EXPECT_EQ(Node("Family")->GetState(), zou::kCollapsed);
    EXPECT_EQ(Node("Income")->GetIndicator(), 2);
  }
  // Looks at the mark and the state, not at Income's indicator; the reopening test checks that one
  // separately.
  void ExpectUnmarked() {
    EXPECT_EQ(Node("Dependent Ann")->GetMark(), 0);
    EXPECT_EQ(Node("Family")->GetState(), 0);
  }
};

TEST_F(TreeState, SavedStateComesBackAndCanBeDiscarded) {
  ztfForm* main = Make("MAIN", 0);
  SetText(main, 2, "Ann", 1);
  ASSERT_EQ(Open(), 0);
  zbsStatus st = 0;
  // Without a state id nothing is kept.
  EXPECT_EQ(tree->GetStateEntry(&st), nullptr);
  tree->SaveState(&st);
  // Saving without an id does not even create the list on the form set, which is why Find gives
  // null.
  EXPECT_EQ(zinInterviewItemManagerStateList::Find(set), nullptr);

  // From here SaveState has a key: it creates the list and entry 4 on demand and makes the tree
  // the entry's owner.
  tree->SetStateId(4);
  MarkNodes();
  tree->SaveState(&st);
  ASSERT_EQ(st, 0);
  zinInterviewItemManagerStateList* list = zinInterviewItemManagerStateList::Find(set);
  ASSERT_NE(list, nullptr);
  zinInterviewItemManagerStateEntry* entry = list->FindEntry(4);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->GetOwner(), tree.get());
  EXPECT_TRUE(entry->HasState());

  // Changes after the save are undone by restoring; the outline hears of
  // the whole tree once.
  Node("Dependent Ann")->SetMark(&st, 1);
  Node("Income")->SetState(&st, zou::kCollapsed);
  // Cleared after the two changes, which may have been recorded too, so that the check below sees
  // calls made by RestoreState.
  outline->calls.clear();
  tree->RestoreState(&st);
  ASSERT_EQ(st, 0);
  ExpectMarked();
  EXPECT_EQ(Node("Income")->GetState(), 0);
  EXPECT_FALSE(outline->calls.empty());

  // Discarded: restoring clears the display state.
  tree->DiscardState();
  // Discarding empties the entry but keeps it in the list, so the same pointer is used on to the
  // end of the test.
  EXPECT_FALSE(entry->HasState());
  tree->RestoreState(&st);
  ASSERT_EQ(st, 0);
  ExpectUnmarked();

  // A tree that goes away leaves its entry without owner.
  tree->DetachState();
  EXPECT_EQ(entry->GetOwner(), nullptr);
  (void)tree->GetStateEntry(&st);
  // Asking for the entry makes the tree its owner again after DetachState, so the detach is not
  // final.
  EXPECT_EQ(entry->GetOwner(), tree.get());
  // Destroying the tree must clear the owner as well. The entry outlives the tree, and a pointer
  // left behind would be used at the next write of the list.
  tree.reset();
  EXPECT_EQ(entry->GetOwner(), nullptr);
}

// SaveState is not called here. Fetching the entry makes the tree its owner before the nodes are
// marked, so the marks can reach the file only through the capture made while the list is written.
TEST_F(TreeState, ASavedReturnReopensWithTheSameTreeState) {
  ztfForm* main = Make("MAIN", 0);
  SetText(main, 2, "Ann", 1);
  Make("W2", 1);
  ASSERT_EQ(Open(), 0);
  tree->SetStateId(4);
  zbsStatus st = 0;
  (void)tree->GetStateEntry(&st);
  ASSERT_EQ(st, 0);
  MarkNodes();
  // The entry captures the tree's state while the return is written.
  const std::string path = (folder / "state.cv").string();
  ASSERT_EQ(ret->SaveToFile(path.c_str(), nullptr, 0, 1), 0);
  // The tree goes before the outline because it was built with a pointer to it; the end of the
  // test keeps the same order.
  tree.reset();
  outline.reset();

  auto* loaded = new ztfTaxReturn(&st, engine.get());
  ASSERT_EQ(st, 0);
  {
    // The steps build on each other: attach the stream, load the return, read the form set infos,
    // then load the set that an info names. The stream is detached before it goes out of scope, so
    // the return does not keep a pointer to it.
    zbsInFileStream in(&st, path.c_str(), zbsStream::kBinary | zbsStream::kInput);
    ASSERT_EQ(st, 0);
    ASSERT_EQ(loaded->AttachFile(&in), 0);
    ASSERT_EQ(loaded->LoadFromFile(), 0);
    ztfFormSetInfoList infos;
    ASSERT_EQ(loaded->ReadFormSetInfos(&infos), 0);
    ASSERT_EQ(infos.GetCount(), 1);
    ASSERT_EQ(loaded->LoadFormSet(infos.GetAt(0), nullptr, 0), 0);
    (void)loaded->DetachFile(&st);
  }
  ztfFormSetBase* reopened = loaded->GetFormSetAt(0);
  zinInterviewItemManagerStateList* list = zinInterviewItemManagerStateList::Find(reopened);
  ASSERT_NE(list, nullptr);
  ASSERT_NE(list->FindEntry(4), nullptr);
  // The state is already in the list before any tree exists for the reopened set; it came with the
  // set from the file.
  EXPECT_TRUE(list->FindEntry(4)->HasState());

  outline = std::make_unique<interviewfixture::RecordingOutline>(&st, loaded, true);
  tree = std::make_unique<zinInterviewTree>(&st, reopened, 0, outline.get(), nullptr, -1);
  ASSERT_EQ(st, 0);
  // A new tree does not pick up saved state by itself. The nodes stay plain until the tree has the
  // id it was saved under, 4, and RestoreState is called.
  ExpectUnmarked();
  EXPECT_EQ(Node("Income")->GetIndicator(), 0);
  tree->SetStateId(4);
  tree->RestoreState(&st);
  ASSERT_EQ(st, 0);
  ExpectMarked();
  // Tree and outline were built over the loaded return, so both must be gone before it is deleted.
  tree.reset();
  outline.reset();
  delete loaded;
}

}  // namespace
