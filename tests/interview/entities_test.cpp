// The per-return interview and e-file entities: defaults on a new return,
// flags and visited topics, their records (hand-worked bytes of the current
// and older versions) and the confirmation before changing a filed return.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formlib/zfdFormDef.h"
#include "foundation/zbsStreamReader.h"
#include "interview/ztrEntities.h"
#include "tests/support/compiled_set.h"
#include "tests/support/memory_text.h"

namespace {

// The bytes of a literal, zero bytes included, without its terminator.
template <std::size_t N>
std::string B(const char (&text)[N]) {
  return std::string(text, N - 1);
}

const char* kLibrary = R"(file "ENTITY.FL1"
  group
    formset FED
      number 1
    end
  end
  group
    form MAIN
      set FED 1
      number 1
      kind 1
    end
    block 1900 fields
      field NAME type 7
    end
  end
end
)";

class FakeDocument : public ztrEntityDocument {
 public:
  ztfTaxReturnBase* GetReturn() override { return ret; }
  bool IsFederalReturn() override { return federal; }
  std::string GetMainFormSetName() override { return "FED"; }
  std::string GetCurrentFormSetName() override { return current; }
  ztfTaxReturnBase* ret = nullptr;
  bool federal = true;
  std::string current = "FED";
};

class FakeServices : public ztrEntityServices {
 public:
  ztrEntityDocument* GetActiveTaxDocument() override { return active; }
  std::int32_t FindEFileReply(zbsStatus* status, ztfTaxReturnBase*, const std::string& name) override {
    asked.push_back(name);
    *status = replyStatus;
    return replyState;
  }
  ztrAnswer AskYesNo(const std::string& text) override {
    texts.push_back(text);
    return answer;
  }
  ztrAnswer AskContinueCheckCancel(const std::string& text, const std::string (&captions)[3]) override {
    texts.push_back(text);
    buttons = captions[0] + "|" + captions[1] + "|" + captions[2];
    return answer;
  }
  void PostCommandToMainWnd(std::uint16_t command) override { posted.push_back(command); }

  ztrEntityDocument* active = nullptr;
  zbsStatus replyStatus = 0;
  std::int32_t replyState = 0;
  ztrAnswer answer = ztrAnswer::kClosed;
  std::vector<std::string> asked, texts;
  std::string buttons;
  std::vector<std::uint16_t> posted;
};

class EntitiesTest : public CompiledSetTest {
 protected:
  void SetUp() override {
    OpenSet(kLibrary, "FED");
    document.ret = ret;
    services.active = &document;
    previous = ztrSetEntityServices(&services);
  }
  void TearDown() override {
    ztrSetEntityServices(previous);
    CompiledSetTest::TearDown();
  }
  template <class T>
  std::string Bytes(T& entity) {
    return memtext::Written(zbsStream::kBinary, [&](zbsStatus* st, zbsStream* out) { *st = entity.WriteBinary(out); });
  }
  template <class T>
  zbsStatus Read(T& entity, const std::string& bytes) {
    return memtext::ReadBack(bytes, zbsStream::kBinary, [&](zbsStatus* st, zbsStream* in) {
      zbsStreamReader reader(st, in);
      std::uint16_t keep = 0;
      if (*st == 0) *st = entity.ReadBinary(&reader, &keep);
    });
  }

  FakeDocument document;
  FakeServices services;
  ztrEntityServices* previous = nullptr;
};

// Version 19 of a status record, worked by hand.
const std::string kStatus19 = B(
    "\0\0\0\x03" "FED"  "\0\0\0\x03" "FED"   // first and third screen names
    "\x00\x13"                               // version 19
    "\x27\x75" "\x27\x74"                    // first screen 10101, third 10100
    "\x00\x02" "\x00\x00"                    // first mode value, further word
    "\x80\x00\x00\x01"                       // flags 1 and 32
    "\x00\x05" "\x00\x00"                    // extra, further value
    "\x00\x01" "\x27\x76"                    // second mode value, second screen 10102
    "\0\0\0\x02" "ST"                        // second screen name
    "\0\0\0\x03" "xxx"                       // start name
    "\x00\x01"                               // screen numbers valid
    "\0\0\0\x04" "A~!@"                      // visited names
    "\x00\x03");                           // index

TEST_F(EntitiesTest, NewReturnStartsAtTheMainFormSet) {
  zbsStatus st = 1;
  ztrEntityPersistentStatus* entity = GetEntityPersistentStatus(&st, nullptr);
  ASSERT_EQ(st, 0);
  ASSERT_NE(entity, nullptr);
  EXPECT_EQ(GetEntityPersistentStatus(&st, &document), entity);  // one per return
  std::uint16_t number = 0;
  std::string name;
  GetInterviewScreen1(&number, &name, nullptr);
  EXPECT_EQ(number, 10100);
  EXPECT_EQ(name, "FED");
  GetInterviewScreen2(&number, &name, nullptr);
  EXPECT_EQ(number, 10100);
  EXPECT_EQ(name, "xxx");
  GetInterviewScreen3(&number, &name, nullptr);
  EXPECT_EQ(number, 10100);
  EXPECT_EQ(name, "FED");
  EXPECT_EQ(GetInterviewStartName(nullptr), "xxx");
  EXPECT_EQ(GetInterviewStatusIndex(nullptr), -1);
  EXPECT_EQ(GetInterviewModeValue(nullptr), 1);
  EXPECT_EQ(ret->FindPersistentObject(ztrEntityPersistentStatus::kClassId), entity);
}

TEST_F(EntitiesTest, FlagsModesScreensAndVisitedTopics) {
  EXPECT_EQ(SetInterviewStatusFlag(33, true), 0);  // flag 33 is flag 1
  EXPECT_TRUE(TestInterviewStatusFlag(1, nullptr));
  EXPECT_EQ(ret->IsModified(), 1);
  EXPECT_EQ(SetInterviewStatusFlag(1, false), 0);
  EXPECT_FALSE(TestInterviewStatusFlag(33, nullptr));
  // Whether the return shows the interview or the forms, and where the
  // interview stands, are kept on saving but are no change to save.
  ret->ClearModified();
  EXPECT_EQ(SetInterviewModeValue(1, nullptr), 0);
  EXPECT_EQ(SetInterviewScreen(10120, "FED", nullptr), 0);
  EXPECT_EQ(ret->IsModified(), 0);

  document.federal = false;
  EXPECT_EQ(SetInterviewModeValue(7, nullptr), 0);
  EXPECT_EQ(GetInterviewModeValue2(nullptr), 7);
  EXPECT_EQ(GetInterviewModeValue1(nullptr), 1);
  EXPECT_EQ(GetInterviewModeValue(nullptr), 7);

  // A name decides the place: the main form set's is the first.
  EXPECT_EQ(SetInterviewScreen(10120, "FED", nullptr), 0);
  EXPECT_EQ(SetInterviewScreen(10130, "CA", nullptr), 0);
  std::uint16_t number = 0;
  std::string name;
  GetInterviewScreen1(&number, &name, nullptr);
  EXPECT_EQ(number, 10120);
  GetInterviewScreen(&number, &name, nullptr);  // not federal: the second place
  EXPECT_EQ(number, 10130);
  EXPECT_EQ(name, "CA");
  // Without a name the place takes the return's active form set.
  ret->SetActiveFormSet(set);
  EXPECT_EQ(SetInterviewScreen3(10140, nullptr), 0);
  GetInterviewScreen3(&number, &name, nullptr);
  EXPECT_EQ(number, 10140);
  EXPECT_EQ(name, "FED");

  EXPECT_EQ(AddVisitedTopic(nullptr, "WAGES"), 0);
  EXPECT_EQ(AddVisitedTopic(nullptr, "WAGES"), 0);
  EXPECT_EQ(AddVisitedTopic(nullptr, "INTEREST"), 0);
  zbsStatus st = 0;
  EXPECT_EQ(GetEntityPersistentStatus(&st, nullptr)->visited, "WAGES~!@INTEREST~!@");
  EXPECT_TRUE(HasVisitedName("REST"));  // the tail of a stored name
  EXPECT_FALSE(HasVisitedName("WAGE"));
}

TEST_F(EntitiesTest, StatusRecordBytesAndOlderVersions) {
  ztrEntityPersistentStatus entity;
  entity.screenName1 = entity.screenName3 = "FED";
  entity.screen1 = 10101;
  entity.mode1 = 2;
  entity.flags = 0x80000001;
  entity.extra = 5;
  entity.screen2 = 10102;
  entity.screenName2 = "ST";
  entity.visited = "A~!@";
  entity.index = 3;
  EXPECT_EQ(Bytes(entity), kStatus19);

  ztrEntityPersistentStatus back;
  ASSERT_EQ(Read(back, kStatus19), 0);
  EXPECT_EQ(Bytes(back), kStatus19);
  EXPECT_EQ(back.screen1, 10101);

  // Version 0: no version word; the third word is the first screen number.
  ztrEntityPersistentStatus v0;
  ASSERT_EQ(Read(v0, B("\0\0\0\x03" "FED" "\0\0\0\x00" "\x27\x75" "\x27\x80" "\x00\x02" "\x00\x00"
                                 "\x00\x00\x00\x06")),
            0);
  EXPECT_EQ(v0.screenName1, "FED");
  EXPECT_EQ(v0.screen1, 10100);  // reset: an older record
  EXPECT_EQ(v0.screen3, 10112);
  EXPECT_EQ(v0.mode1, 2);
  EXPECT_EQ(v0.flags, 6u);
  EXPECT_EQ(v0.version, 19);

  // Version 3 ends after the start name.
  ztrEntityPersistentStatus v3;
  ASSERT_EQ(Read(v3, B("\0\0\0\x01" "F" "\0\0\0\x01" "G" "\x00\x03" "\x27\x75" "\x27\x74" "\x00\x01"
                                 "\x00\x00" "\x00\x00\x00\x09" "\x00\x04" "\x00\x00" "\x00\x02" "\x27\x76"
                                 "\0\0\0\x02" "ST" "\0\0\0\x02" "go")),
            0);
  EXPECT_EQ(v3.flags, 9u);
  EXPECT_EQ(v3.extra, 4u);
  EXPECT_EQ(v3.mode2, 2);
  EXPECT_EQ(v3.screenName2, "ST");
  EXPECT_EQ(v3.startName, "go");
  EXPECT_EQ(v3.screen1, 10100);
  EXPECT_EQ(v3.screen2, 10100);

  // Records cut short fail with a status and never read past the bytes.
  for (std::size_t cut : {std::size_t{2}, std::size_t{9}, std::size_t{30}, std::size_t{60}}) {
    ztrEntityPersistentStatus damaged;
    EXPECT_NE(Read(damaged, kStatus19.substr(0, cut)), 0) << cut;
  }
  ztrEntityPersistentStatus huge;
  EXPECT_NE(Read(huge, B("\xFF\xFF\xFF\xF0" "abc")), 0);
}

TEST_F(EntitiesTest, EFileRecordOfVersionOneIsSavedAsVersionThree) {
  ztrEntityEFPersistentObj entity;
  ASSERT_EQ(Read(entity, B("\x00\x01" "\0\0\0\x04" "DONE" "\x00\x02" "\x00\x01")), 0);
  EXPECT_EQ(entity.version, 1);
  EXPECT_EQ(entity.state, 2);
  EXPECT_EQ(entity.statusText, "DONE");
  EXPECT_EQ(entity.changeWarning, 1);
  EXPECT_EQ(Bytes(entity),
            B("\x00\x03" "\0\0\0\x04" "DONE" "\x00\x02" "\x00\x01" "\x00\x01" "\0\0\0\0"));
  ztrEntityEFPersistentObj v3;
  ASSERT_EQ(Read(v3, B("\x00\x03" "\0\0\0\0" "\x00\x04" "\x00\x00" "\x00\x00" "\0\0\0\x02" "hi")), 0);
  EXPECT_EQ(v3.state, 4);
  EXPECT_EQ(v3.secondFlag, 0);
  EXPECT_EQ(v3.secondText, "hi");
}

TEST_F(EntitiesTest, ConfirmChangeAfterEFile) {
  const struct {
    zbsStatus replyStatus;
    std::int32_t state;
    std::uint16_t warning;
    ztrAnswer answer;
    int result;
    std::uint16_t warningAfter;
    std::size_t asked;
    bool posted;
  } rows[] = {
      {0, 1, 1, ztrAnswer::kYes, 1, 0, 1, false},
      {0, 1, 1, ztrAnswer::kNo, 0, 1, 1, false},
      {0, 4, 1, ztrAnswer::kContinue, 1, 0, 1, false},
      {0, 4, 1, ztrAnswer::kCheckStatus, 0, 1, 1, true},
      {0, 4, 1, ztrAnswer::kCancel, 0, 1, 1, false},
      {0, 4, 1, ztrAnswer::kClosed, 0, 1, 1, false},
      {0, 1, 0, ztrAnswer::kNo, 1, 0, 0, false},
      // Filed and answered (accepted): asked as a return filed and not yet
      // answered; a return not filed (a rejected one) is not.
      {0, 2, 1, ztrAnswer::kNo, 0, 1, 1, false},
      {0, 3, 1, ztrAnswer::kYes, 1, 0, 1, false},
      {0, 0, 1, ztrAnswer::kNo, 1, 1, 0, false},
      {ztr::kNoFilingStatus, 1, 1, ztrAnswer::kNo, 1, 1, 0, false},  // no stored state
      {ztr::kNoFilingEntry, 4, 1, ztrAnswer::kNo, 1, 1, 0, false},
      {zbs::kNoMemory, 1, 1, ztrAnswer::kYes, 0, 1, 0, false},  // the lookup failed: not confirmed
  };
  for (const auto& row : rows) {
    services.texts.clear();
    services.posted.clear();
    services.replyStatus = row.replyStatus;
    services.replyState = row.state;
    services.answer = row.answer;
    ASSERT_NE(SetEFileChangeWarning(row.warning, nullptr), nullptr);
    zbsStatus st = 0;
    EXPECT_EQ(ConfirmChangeAfterEFile(&st), row.result) << row.state << " " << static_cast<int>(row.answer);
    EXPECT_EQ(st, row.replyStatus == zbs::kNoMemory ? row.replyStatus : zbsStatus{0});
    EXPECT_EQ(GetEFileChangeWarning(nullptr), row.warningAfter);
    EXPECT_EQ(services.texts.size(), row.asked);
    EXPECT_EQ(services.posted, row.posted ? std::vector<std::uint16_t>{12005} : std::vector<std::uint16_t>{});
  }
  EXPECT_EQ(services.asked.back(), "FED");
  EXPECT_EQ(services.buttons, "Continue|Check Status|Cancel");
}

// The guided interview exists for a form-set definition with bit 0 of its
// flags; without a definition the active document's active form set is asked.
TEST_F(EntitiesTest, InterviewIsActiveByTheFirstFlagOfTheSetDefinition) {
  zfdFormDefSet definition("STATE");
  definition.SetFlags(0x10000);
  EXPECT_FALSE(IsInterviewActive(&definition));
  definition.SetFlags(0x10001);
  EXPECT_TRUE(IsInterviewActive(&definition));

  ASSERT_NE(set->GetFormDefinition(), nullptr);
  ret->SetActiveFormSet(set);
  set->GetFormDefinition()->SetFlags(0);
  EXPECT_FALSE(IsInterviewActive(nullptr));
  set->GetFormDefinition()->SetFlags(1);
  EXPECT_TRUE(IsInterviewActive(nullptr));
  services.active = nullptr;
  EXPECT_FALSE(IsInterviewActive(nullptr));
  ztrSetEntityServices(nullptr);
  EXPECT_FALSE(IsInterviewActive(nullptr));
}

TEST_F(EntitiesTest, WithoutDocumentGettersAreNeutral) {
  services.active = nullptr;
  zbsStatus st = 0;
  EXPECT_EQ(GetEntityPersistentStatus(&st, nullptr), nullptr);
  EXPECT_EQ(st, ztr::kNoDocument);
  EXPECT_EQ(GetEFPersistentObj(&st, nullptr), nullptr);
  EXPECT_EQ(st, ztr::kNoDocument);
  EXPECT_EQ(GetInterviewStatusIndex(nullptr), -1);
  EXPECT_EQ(GetInterviewModeValue(nullptr), 0);
  EXPECT_EQ(GetEFileState(nullptr), 0);
  EXPECT_EQ(GetEFileStatusText(nullptr), "");
  EXPECT_EQ(SetInterviewStatusFlag(3, true), ztr::kNoDocument);  // does nothing
  st = 0;
  EXPECT_EQ(ConfirmChangeAfterEFile(&st), 0);
  EXPECT_EQ(st, ztr::kNoDocument);
}

// Without the application's services nothing that needs them reports
// success: the active return cannot be had, and a change is not confirmed.
TEST_F(EntitiesTest, WithoutServicesNothingNeedingThemSucceeds) {
  ztrSetEntityServices(nullptr);
  zbsStatus st = 0;
  EXPECT_EQ(GetEntityPersistentStatus(&st, nullptr), nullptr);
  EXPECT_EQ(st, ztr::kNoEntityServices);
  EXPECT_EQ(GetEFPersistentObj(&st, nullptr), nullptr);
  EXPECT_EQ(st, ztr::kNoEntityServices);
  const zbsStatus setters[] = {
      SetInterviewStatusFlag(1, true),      SetInterviewModeValue(2, nullptr),
      SetInterviewModeValue1(2, nullptr),   SetInterviewScreen(10120, "FED", nullptr),
      SetInterviewScreen3(10120, "FED"),    SetInterviewStartName(nullptr, "go"),
      AddVisitedTopic(nullptr, "WAGES"),    SetInterviewStatusExtra(4, nullptr),
      SetEFileState(1),                     SetStatusText("CA"),
      SetSecondText("01/02/1999"),
  };
  for (zbsStatus status : setters) EXPECT_EQ(status, ztr::kNoEntityServices);
  EXPECT_EQ(SetEFileChangeWarning(1, nullptr), nullptr);
  EXPECT_FALSE(HasVisitedName("WAGES"));
  EXPECT_EQ(ConfirmChangeAfterEFile(&st), 0);
  EXPECT_EQ(st, ztr::kNoEntityServices);
  EXPECT_EQ(ConfirmChangeAfterEFile(), 0);
  // A document passed in needs no services.
  EXPECT_EQ(SetInterviewModeValue1(3, &document), 0);
  EXPECT_EQ(GetInterviewModeValue1(&document), 3);
  EXPECT_NE(ret->FindPersistentObject(ztrEntityPersistentStatus::kClassId), nullptr);
}

}  // namespace
