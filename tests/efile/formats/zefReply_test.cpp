// The stored form of replies: hand-worked bytes, round trips, copies and
// damaged input.
#include <gtest/gtest.h>

#include "efile/formats/status.h"
#include "efile/formats/zefReply.h"
#include "tests/support/efile_reply_store.h"

namespace {

using testsupport::Bytes;

// A new reply: kind 9, four empty texts, 1/1/1998, two empty texts, id 0,
// two empty texts, no codes, no rejects, reply count 0, no nested replies.
const Bytes kNewReply = {0, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0x07, 0xCE, 0, 0,
                         0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

TEST(ReplyStoredForm, NewReplyHasTheHandWorkedBytesAndReadsBack) {
  EXPECT_EQ(efiletest::Store(zefReply()), kNewReply);
  zbsStatus status = 0;
  auto read = efiletest::Load(kNewReply, &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(read->kind, zefKind::kOther);
  EXPECT_EQ(read->date.GetMonth(), 1);
  EXPECT_EQ(read->date.GetYear(), 1998);
  EXPECT_TRUE(read->codes.empty() && read->rejects.empty() && read->nested.empty());
}

TEST(ReplyStoredForm, TextsCodesAndRejectsHaveTheHandWorkedBytes) {
  zefReply reply;
  reply.kind = zefKind::kStatus;
  reply.sender = "AB";
  reply.id = 0x0102;
  ASSERT_EQ(reply.AddCode(7, 1, "ok"), 0);
  ASSERT_EQ(reply.AddReject({"E", "", "", "", "", "", "", "S"}), 0);
  reply.replyCount = 3;
  const Bytes expected = {
      0, 5,                                        // kind
      0, 0, 0, 0, 0, 0, 0, 0,                      // date text, authorization, order, ERO
      0, 1, 0, 1, 0x07, 0xCE,                      // 1/1/1998
      0, 3, 'A', 'B', 0, 0, 0,                     // sender "AB", no form set
      1, 2,                                        // id
      0, 0, 0, 0,                                  // DCN, CSM
      0, 1, 0, 7, 0, 1, 0, 3, 'o', 'k', 0,         // one code: 7, type 1, "ok"
      0, 1,                                        // one reject:
      0, 2, 'E', 0,                                //   "E",
      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,          //   six empty texts,
      0, 2, 'S', 0,                                //   "S"
      0, 3,                                        // reply count
      0, 0};                                       // no nested replies
  EXPECT_EQ(efiletest::Store(reply), expected);
}

// A reply with everything set, nested replies with codes of their own.
zefReply FullReply() {
  zefReply reply;
  reply.kind = zefKind::kCsm;
  reply.dateText = "12/16/98";
  reply.cardAuthorization = "AUTH";
  reply.orderNumber = "ORD";
  reply.ero = "ERO";
  EXPECT_EQ(reply.date.SetDate(2, 15, 1999), 0);
  reply.formSetName = "FED";
  reply.dcn = "00123456789012";
  reply.csmText = "text";
  for (int i = 0; i < 2; ++i) {
    auto nested = std::make_unique<zefReply>();
    EXPECT_EQ(nested->AddCode(static_cast<std::uint16_t>(i), 1, "nested"), 0);
    EXPECT_EQ(reply.AddNested(std::move(nested)), 0);
  }
  return reply;
}

TEST(ReplyStoredForm, RoundTripsKeepEveryMember) {
  struct Case {
    const char* name;
    int rejectsHeld;
    std::uint16_t rejectsAnnounced;
  };
  // A reply announcing more rejects than it holds stores what it holds, so
  // that it reads back (and every later save still works).
  for (const Case& c : {Case{"no rejects", 0, 0}, Case{"two rejects", 2, 2}, Case{"count above entries", 1, 5}}) {
    SCOPED_TRACE(c.name);
    zefReply reply = FullReply();
    for (int i = 0; i < c.rejectsHeld; ++i) ASSERT_EQ(reply.AddReject({"1", "2", "3", "4", "5", "6", "7", "8"}), 0);
    reply.rejectCount = c.rejectsAnnounced;
    zbsStatus status = 0;
    auto read = efiletest::Load(efiletest::Store(reply), &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(efiletest::Store(*read), efiletest::Store(reply));
    EXPECT_EQ(read->rejectCount, c.rejectsHeld);
    EXPECT_EQ(read->rejects.size(), static_cast<std::size_t>(c.rejectsHeld));
    ASSERT_EQ(read->nested.size(), 2u);
    EXPECT_EQ(read->nested[1]->codes.at(0).code, 1);
    EXPECT_EQ(read->dcn, "00123456789012");
    EXPECT_EQ(read->date.GetDay(), 15);
  }
}

TEST(ReplyStoredForm, CopyOwnsItsNestedReplies) {
  auto source = std::make_unique<zefReply>(FullReply());
  zbsStatus status = 0;
  auto copy = zefReply::Copy(&status, *source);
  ASSERT_EQ(status, 0);
  source.reset();
  ASSERT_EQ(copy->nested.size(), 2u);
  EXPECT_EQ(copy->nested[0]->codes.at(0).text, "nested");
}

// Texts that refer to bytes kept elsewhere (an acknowledgement file's) are
// copied into texts of their own, short or long, so that a copied reply
// outlives the bytes.
TEST(ReplyStoredForm, CopyOwnsTextsThatReferredToOtherBytes) {
  std::string bytes = "FED|a text longer than fits in place";
  zefReply source;
  source.formSetName = zefText::Refer(std::string_view(bytes).substr(0, 3));
  ASSERT_EQ(source.AddCode(100, 1, zefText::Refer(std::string_view(bytes).substr(4))), 0);
  zbsStatus status = 0;
  auto copy = zefReply::Copy(&status, source);
  ASSERT_EQ(status, 0);
  zefText moved = std::move(copy->codes.at(0).text);
  bytes.assign(bytes.size(), 'x');
  EXPECT_EQ(copy->formSetName, "FED");
  EXPECT_EQ(moved, "a text longer than fits in place");
  EXPECT_TRUE(copy->codes.at(0).text.empty());
  EXPECT_EQ(source.formSetName, "xxx");  // the original still refers
}

// A text set to refer in place of one that held its own characters gives
// them back (the sanitizer sees a leak otherwise) and refers from then on.
TEST(ReplyStoredForm, TextSetToReferInPlaceOfAHeldOne) {
  std::string bytes = "refer";
  zefText text = "a text too long to be held in place";
  text.SetReferred(bytes);
  bytes[0] = 'R';
  EXPECT_EQ(text, "Refer");
  zefText copy = text;
  bytes.assign(bytes.size(), 'x');
  EXPECT_EQ(copy, "Refer");
}

// Entry lists of every size the pooled blocks serve and beyond: the
// entries grow, copy and store back as they were added.
TEST(ReplyStoredForm, EntryListsOfEachSizeGrowAndCopy) {
  for (int n = 0; n <= 4; ++n) {
    zefReply reply;
    for (int i = 0; i < n; ++i) {
      const std::string text = "entry " + std::to_string(i) + " of a list longer than in place";
      ASSERT_EQ(reply.AddCode(static_cast<std::uint16_t>(i), 1, text), 0);
      ASSERT_EQ(reply.AddReject({text, "F", "C", "L", text, "field", "description", "solution"}), 0);
    }
    zbsStatus status = 0;
    auto copy = zefReply::Copy(&status, reply);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(copy->codes.size(), static_cast<std::size_t>(n));
    ASSERT_EQ(copy->rejects.size(), static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
      const std::string text = "entry " + std::to_string(i) + " of a list longer than in place";
      EXPECT_EQ(copy->codes[i].code, i);
      EXPECT_EQ(copy->codes[i].text, text);
      EXPECT_EQ(copy->rejects[i].texts[zefReplyReject::kErrorId], text);
      EXPECT_EQ(copy->rejects[i].texts[zefReplyReject::kSolution], "solution");
    }
    EXPECT_EQ(efiletest::Store(*copy), efiletest::Store(reply)) << n << " entries";
  }
}

TEST(ReplyStoredForm, DamageGivesAStatus) {
  const Bytes whole = efiletest::Store(FullReply());
  // Every cut of the bytes fails to read, never crashes.
  for (std::size_t n = 0; n < whole.size(); ++n) {
    zbsStatus status = 0;
    efiletest::Load(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n)), &status);
    EXPECT_NE(status, 0) << "cut at " << n;
  }
  // A date that is not one.
  Bytes badDate = kNewReply;
  badDate[11] = 13;
  zbsStatus status = 0;
  efiletest::Load(badDate, &status);
  EXPECT_EQ(status, zbs::kBadDate);
  // A nested reply holding replies of its own is deeper than replies nest.
  zefReply outer, middle;
  ASSERT_EQ(middle.AddNested(std::make_unique<zefReply>()), 0);
  ASSERT_EQ(outer.AddNested(std::make_unique<zefReply>(middle)), 0);
  efiletest::Load(efiletest::Store(outer), &status);
  EXPECT_EQ(status, zbs::kCorrupt);
}

}  // namespace
