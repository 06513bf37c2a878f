// The outline state list: its binary and text forms by hand-worked bytes,
// tolerant and strict reading, and an outline's display state saved with
// the return and restored into a rebuilt outline.
#include <gtest/gtest.h>

#include "foundation/zbsStreamReader.h"
#include "interview/zouOutlineStateList.h"
#include "tests/interview/interview_fixture.h"
#include "tests/support/memory_text.h"

namespace {

using interviewfixture::InterviewTest;
using Strings = std::vector<std::string>;

std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

zbsStatus ReadBinaryList(const std::string& bytes, zouOutlineStateList* list) {
  zbsStatus result = 0;
  const zbsStatus st = memtext::ReadBack(bytes, zbsStream::kBinary, [&](zbsStatus* s, zbsStream* stream) {
    zbsStreamReader reader(s, stream);
    std::uint16_t keep = 0;
    if (*s == 0) result = list->ReadBinary(&reader, &keep);
  });
  return st != 0 ? st : result;
}

TEST(OutlineStateList, BinaryFormHasItsHandWorkedBytesAndReadsBack) {
  zouOutlineStateList list;
  zbsStatus st = 0;
  zouOutlineStateEntry* saved = list.GetEntry(&st, 7);
  {
    ztfMemoryStreamWriter writer(&st, &saved->GetSavedState(), zbsStream::kText);
    writer.PutText("AB");
  }
  // An entry with a state is what Capture leaves; set the flag by reading
  // the bytes back below.
  list.GetEntry(&st, 9);
  ASSERT_EQ(st, 0);
  // Entry 7 has no state flag yet: only tag, version, id and flag.
  std::string written = memtext::Written(zbsStream::kBinary, [&](zbsStatus* s, zbsStream* stream) {
    *s = list.WriteBinary(stream);
  });
  EXPECT_EQ(Hex(written), "004D00010002" "004D27120007" "0000" "004D27120009" "0000");

  // A version-10002 entry with a saved state, and a version-10001 entry
  // whose 32-bit extra value is skipped and whose state is not used.
  const std::string bytes = std::string("\x00\x4D\x00\x01\x00\x02", 6) +
                            std::string("\x00\x4D\x27\x12\x00\x05\x00\x01\x00\x00\x00\x02\x0A" "AB", 15) +
                            std::string("\x00\x4D\x27\x11\xDE\xAD\xBE\xEF\x00\x06\x00\x01\x00\x00\x00\x01\x0A" "Z", 18);
  zouOutlineStateList back;
  ASSERT_EQ(ReadBinaryList(bytes, &back), 0);
  ASSERT_EQ(back.GetEntryCount(), 2u);
  EXPECT_EQ(back.GetEntryAt(0)->GetStateId(), 5);
  EXPECT_TRUE(back.HasState(5));
  EXPECT_EQ(back.GetEntryAt(0)->GetSavedState().GetLength(), 2u);
  EXPECT_EQ(back.GetEntryAt(1)->GetStateId(), 6);
  EXPECT_FALSE(back.HasState(6));
  const std::string again = memtext::Written(zbsStream::kBinary, [&](zbsStatus* s, zbsStream* stream) {
    *s = back.WriteBinary(stream);
  });
  EXPECT_EQ(Hex(again), "004D00010002" "004D271200050001000000020A4142" "004D27120006" "0000");
}

TEST(OutlineStateList, ReadingIsTolerantOnlyWhereTheFormAllows) {
  const struct {
    std::string bytes;
    zbsStatus status;
    std::size_t entries;
  } cases[] = {
      {"", 0, 0},                                                              // no header: empty
      {std::string("\x00\x4E\x00\x01\x00\x00", 6), ztf::kBadObjectTag, 0},    // wrong tag
      {std::string("\x00\x4D\x00\x01\x00\x02\x00\x4D\x27\x12\x00\x01\x00\x00", 14), zbs::kReadFailed, 0},
      {std::string("\x00\x4D\x00\x01\x00\x01\x00\x4C\x27\x12\x00\x01\x00\x00", 14), zin::kBadEntryTag, 0},
      // A saved state longer than the bytes that follow.
      {std::string("\x00\x4D\x00\x01\x00\x01\x00\x4D\x27\x12\x00\x01\x00\x01\x00\x00\x10\x00\x0A" "AB", 21),
       zbs::kReadFailed, 0},
  };
  for (const auto& c : cases) {
    zouOutlineStateList list;
    const zbsStatus st = ReadBinaryList(c.bytes, &list);
    EXPECT_EQ(st != 0, c.status != 0) << Hex(c.bytes) << " " << st;
    if (c.status == ztf::kBadObjectTag || c.status == zin::kBadEntryTag) {
      EXPECT_EQ(st, c.status);
    }
    EXPECT_EQ(list.GetEntryCount(), c.entries);
  }
}

TEST(OutlineStateList, TextFormReadsBackWithItsHeaderLine) {
  zouOutlineStateList list;
  std::string written = memtext::Written(zbsStream::kText, [&](zbsStatus* s, zbsStream* stream) {
    *s = list.WriteText(stream);
  });
  EXPECT_EQ(written, "[Outline State List]\n1 [Version]\n0\n");
  zouOutlineStateList back;
  zbsStatus result = 1;
  EXPECT_EQ(memtext::ReadBack(written, zbsStream::kText,
                              [&](zbsStatus*, zbsStream* stream) { result = back.ReadText(stream); }),
            0);
  EXPECT_EQ(result, 0);
  zbsStatus bad = 0;
  (void)memtext::ReadBack("[Outline State Lis]\n1\n0\n", zbsStream::kText,
                          [&](zbsStatus*, zbsStream* stream) { bad = back.ReadText(stream); });
  EXPECT_EQ(bad, ztf::kBadObjectTag);
}

class OutlineState : public InterviewTest {
 protected:
  void SetUp() override { Compile(interviewfixture::Source(interviewfixture::Sets())); }
};

TEST_F(OutlineState, DisplayStateAndCurrentNodeComeBackIntoARebuiltOutline) {
  ztfForm* main = Make("MAIN", 0);
  SetText(main, 2, "Ann", 1);
  Make("W2", 1);
  ASSERT_EQ(Open(), 0);
  outline->SetStateId(3);
  zbsStatus st = 0;
  zinInterviewNode* dependent = Node("Dependent Ann");
  ASSERT_NE(dependent, nullptr);
  dependent->SetMark(&st, 5);
  outline->SetCurrentNode(&st, dependent);
  Node("Family")->SetState(&st, zou::kCollapsed);
  ASSERT_EQ(st, 0);
  outline->SaveState(&st);
  ASSERT_EQ(st, 0);
  EXPECT_TRUE(outline->HasSavedState());

  // A new outline and tree over the same return: nothing marked, no current.
  tree.reset();
  outline.reset();
  ASSERT_EQ(Open(), 0);
  outline->SetStateId(3);
  EXPECT_EQ(outline->GetCurrentNode(), nullptr);
  EXPECT_EQ(Node("Dependent Ann")->GetMark(), 0);
  outline->calls.clear();
  outline->RestoreState(&st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(Node("Dependent Ann")->GetMark(), 5);
  EXPECT_EQ(Node("Family")->GetState(), zou::kCollapsed);
  EXPECT_EQ(outline->GetCurrentNode(), Node("Dependent Ann"));
  EXPECT_FALSE(outline->calls.empty());  // the whole outline was reported rebuilt

  // A saved path that no longer matches leaves no current node.
  Clear(main, 2, 1);
  outline->RestoreState(&st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(outline->GetCurrentNode(), nullptr);
}

TEST_F(OutlineState, WriteStateWithoutAKeyedChainWritesOnlyTheFlag) {
  ASSERT_EQ(Open(), 0);
  zbsStatus st = 0;
  ztfTreeNode* plain = new ztfTreeNode;
  outline->AddNode(&st, plain);
  outline->SetCurrentNode(&st, plain);
  const std::string text = memtext::Written(zbsStream::kText, [&](zbsStatus* s, zbsStream* stream) {
    outline->WriteState(s, stream);
  });
  ASSERT_EQ(st, 0);
  EXPECT_EQ(text.substr(text.size() - 2), "0\n");
}

}  // namespace
