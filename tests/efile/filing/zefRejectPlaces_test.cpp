// The rejects of a return and the fields they point at: a reject names its
// form by name and copy (from 1) and its field by number or by name; a
// reject that names nothing of the return keeps the filing center's words
// for the place. Only the newest rejects of a form set not filed since
// stand. Then the whole path: the server rejects the return, the status
// check keeps the rejects, filing again ends them.
#include <gtest/gtest.h>

#include "efile/filing/zefRejectPlaces.h"
#include "efile/formats/zefReply.h"
#include "tests/efile/filing/filing_fixture.h"

namespace {

using namespace filingtest;

std::unique_ptr<zefReply> RejectReply(const std::string& formSet, const std::vector<std::array<zefText, 8>>& rejects) {
  auto reply = std::make_unique<zefReply>();
  reply->kind = zefKind::kStatus;
  reply->formSetName = formSet;
  reply->rejectCount = static_cast<std::uint16_t>(rejects.size());
  for (const auto& texts : rejects) EXPECT_EQ(reply->AddReject(texts), 0);
  return reply;
}

std::array<zefText, 8> Reject(const char* form, const char* copy, const char* field, const char* description) {
  return {"000510", form, copy, field, "Form X", "Line Y", description, "Fix it."};
}

zefReplyReject Entry(const char* form, const char* copy, const char* field, const char* description) {
  zefReplyReject entry;
  entry.texts = Reject(form, copy, field, description);
  return entry;
}

class RejectPlaces : public FilingTest {
 protected:
  std::vector<std::string> Texts() {
    std::vector<zefRejectPlace> places;
    EXPECT_EQ(zefListRejects(ret, &places), 0);
    std::vector<std::string> texts;
    for (const zefRejectPlace& place : places) texts.push_back(place.text);
    return texts;
  }
};

TEST_F(RejectPlaces, EachRejectFindsItsFormAndField) {
  zbsStatus status = 0;
  ztfForm* ident = ztfForm::AsForm(fed->FindForm(zbsId8("IDENT"), 0));
  ASSERT_NE(ident, nullptr);
  const std::uint16_t lname = ident->FindFieldNumber(zbsId8("LNAME"), &status);
  ASSERT_EQ(status, 0);
  struct Row {
    const char* name;
    const char* form;
    const char* copy;
    const char* field;
    bool found;
    std::uint16_t fieldNumber;
  };
  const Row rows[] = {
      {"field by number", "IDENT", "0001", "0002", true, 2},
      {"field by name, blanks around", "IDENT  ", "0001", "LNAME", true, lname},
      {"copy 0 read as the first", "IDENT", "0000", "0001", true, 1},
      {"number past the form's fields", "IDENT", "0001", "0099", false, 0},
      {"unknown field name", "IDENT", "0001", "NOPE", false, 0},
      {"a second copy the return lacks", "IDENT", "0002", "0001", false, 0},
      {"form the return lacks", "W2", "0001", "0001", false, 0},
      {"no form named", "", "", "", false, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const zefRejectPlace place = zefPlaceOfReject(fed, Entry(row.form, row.copy, row.field, "Wrong.\nVery wrong."));
    if (row.found) {
      EXPECT_EQ(place.form, ident);
      EXPECT_EQ(place.field, row.fieldNumber);
      EXPECT_EQ(place.text, "Wrong. Very wrong. Fix it");
    } else {
      EXPECT_EQ(place.form, nullptr);
      EXPECT_EQ(place.text, "Form X, Line Y: Wrong. Very wrong. Fix it");
    }
  }
  // Without a form set nothing is found, the words stay.
  EXPECT_EQ(zefPlaceOfReject(nullptr, Entry("IDENT", "0001", "0001", "Wrong.")).form, nullptr);
}

TEST_F(RejectPlaces, OnlyTheNewestRejectsOfAFormSetNotFiledSinceStand) {
  std::vector<zefRejectPlace> places;
  EXPECT_EQ(zefListRejects(ret, &places), zef::kNoFilingStatus);
  EXPECT_FALSE(zefHasRejects(ret));

  // An older answer, archived; then the newer one with two rejects.
  ASSERT_EQ(AddEFileReply(ret, RejectReply("FED", {Reject("IDENT", "0001", "0001", "Old.")})), 0);
  ASSERT_EQ(ArchiveEFileReplies(ret), 0);
  EXPECT_EQ(Texts(), (Lines{"Old. Fix it"}));  // kept rejects stand while nothing newer came
  ASSERT_EQ(AddEFileReply(ret, RejectReply("FED", {Reject("IDENT", "0001", "0001", "First."),
                                                   Reject("IDENT", "0001", "LNAME", "Second.")})),
            0);
  EXPECT_EQ(Texts(), (Lines{"First. Fix it", "Second. Fix it"}));
  // Archived by a later exchange without rejects, they still stand.
  ASSERT_EQ(ArchiveEFileReplies(ret), 0);
  EXPECT_EQ(Texts(), (Lines{"First. Fix it", "Second. Fix it"}));
  // A nested reply's rejects count with their reply's; the state return's
  // stand beside the federal ones.
  auto state = RejectReply("NY", {});
  ASSERT_EQ(state->AddNested(RejectReply("NY", {Reject("NYFORM", "1", "AMT", "State.")})), 0);
  ASSERT_EQ(AddEFileReply(ret, std::move(state)), 0);
  ASSERT_EQ(zefListRejects(ret, &places), 0);
  ASSERT_EQ(places.size(), 3u);
  EXPECT_EQ(places[0].formSetName, "NY");
  EXPECT_EQ(places[0].form, ny->FindForm(zbsId8("NYFORM"), 0));
  EXPECT_TRUE(zefHasRejects(ret));
  // Filed again (any filing state), the form set's rejects are answered.
  SetState("FED", zefFiling::kStateTransmitted);
  EXPECT_EQ(Texts(), (Lines{"State. Fix it"}));
  SetState("NY", zefFiling::kStateReceived);
  EXPECT_EQ(Texts(), Lines{});
  EXPECT_FALSE(zefHasRejects(ret));
}

}  // namespace
