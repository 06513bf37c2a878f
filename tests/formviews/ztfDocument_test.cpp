// The return document: new returns of a definition, the active form set
// record that brings a reopened return back to its form set, load messages
// for what the library lost, and the switch of the current form set.
#include "formviews/ztfDocument.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "formlib/zfdValueCell.h"
#include "formviews/status.h"
#include "formviews/ztfActiveFormSet.h"
#include "formviews/ztfDocumentWatcher.h"
#include "foundation/zbsId8.h"
#include "foundation/zbsStreamReader.h"
#include "returnmodel/model/ztfField.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/model/ztfTaxReturn.h"
#include "shell/framework/zafApp.h"
#include "shell/framework/zafIniSetting.h"
#include "shell/framework/zafMessageBox.h"
#include "tests/formviews/document_fixture.h"
#include "tests/support/memstream.h"

namespace {

// The text of the box a responder answered, kept for the test.
void KeepText(wtResponder& responder, std::vector<std::string>* texts) {
  responder.AnswerWith(kMessageBoxTemplate, [texts](HWND box) {
    char text[1024] = {};
    GetDlgItemText(box, kMessageBoxText, text, sizeof text);
    texts->push_back(text);
    SendMessage(box, WM_COMMAND, IDOK, 0);
  });
}

ztfForm* Make(ztfFormSetBase* set, const char* name) {
  zbsStatus status = 0;
  ztfForm* form = ztfForm::AsForm(static_cast<ztfFormSet*>(set)->CreateFormCopy(&status, zbsId8(name), 0, 0));
  EXPECT_EQ(status, 0) << name;
  return form;
}

std::int32_t Value(ztfForm* form, const char* field) {
  zbsStatus status = 0;
  EXPECT_EQ(form->Lock(), 0);
  ztfField* entry = form->FindField(&status, zbsId8(field), 0, false);
  const std::int32_t value = entry != nullptr ? static_cast<std::int32_t>(entry->GetValue().GetPayload()) : -1;
  EXPECT_EQ(form->Unlock(), 0);
  return value;
}

// The field's value as the form shows it (empty without one).
std::string Text(ztfForm* form, const char* field) {
  zbsStatus status = 0;
  EXPECT_EQ(form->Lock(), 0);
  ztfField* entry = form->FindField(&status, zbsId8(field), 0, false);
  zbsString text;
  if (entry != nullptr) {
    EXPECT_EQ(entry->GetValue().Format(text, 3), 0);
  }
  EXPECT_EQ(form->Unlock(), 0);
  return text.GetText() != nullptr ? text.GetText() : "";
}

// The MAIN form of a document's form set (null without one).
ztfForm* MainForm(ztfDocument* document) {
  return ztfForm::AsForm(static_cast<ztfFormSet*>(document->GetFormSet())->FindFormByName(zbsId8("MAIN")));
}

// Hand-worked bytes of the record after its class framing: version 1, the
// name's length in 32 bits, its characters.
TEST_F(DocumentTest, TheActiveFormSetRecordKeepsItsNameInItsBytes) {
  ztfActiveFormSet record;
  record.SetName("ST");
  memstream::Out out;
  ASSERT_EQ(record.WriteBinary(&out), 0);
  EXPECT_EQ(out.Data(), (memstream::Bytes{0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 'S', 'T'}));

  memstream::In in(memstream::Bytes{0x00, 0x07, 0x00, 0x00, 0x00, 0x03, 'F', 'E', 'D'});
  zbsStatus status = 0;
  zbsStreamReader reader(&status, &in);
  ztfActiveFormSet read;
  std::uint16_t keep = 0;
  ASSERT_EQ(read.ReadBinary(&reader, &keep), 0);
  EXPECT_EQ(read.GetName(), "FED");  // the version read is not used

  // A name cut short is refused and the record keeps its name.
  memstream::In cut(memstream::Bytes{0x00, 0x01, 0x00, 0x00, 0x00, 0x05, 'S', 'T'});
  zbsStreamReader cutReader(&status, &cut);
  EXPECT_NE(read.ReadBinary(&cutReader, &keep), 0);
  EXPECT_EQ(read.GetName(), "FED");
}

// A return comes back to the form set that was active when it was saved;
// with no name recorded it opens on its first stored form set.
TEST_F(DocumentTest, AReturnReopensOnTheFormSetActiveWhenItWasSaved) {
  const std::string path = root / "state.tax";
  {
    auto document = NewDocument();
    ASSERT_NE(Make(document->GetFormSet(), "MAIN"), nullptr);
    zbsStatus status = 0;
    ztfFormSetBase* state = document->GetOrLoadFormSet(&status, "ST");
    ASSERT_EQ(status, 0);
    ASSERT_NE(state, nullptr);
    ASSERT_EQ(document->SetFormSet(state), 0);
    EXPECT_EQ(document->GetFormSet(), state);
    EXPECT_EQ(GetActiveFormSetName(document->GetReturn()), "ST");
    EXPECT_FALSE(document->IsFederalReturn());
    EXPECT_TRUE(document->HasFormSetFlag20000());
    ASSERT_EQ(Save(document.get(), path), 0);
    // The same return with no name recorded.
    ASSERT_EQ(RecordActiveFormSet(document->GetReturn(), nullptr), 0);
    document->GetTaxReturn()->SetModified();
    ASSERT_EQ(Save(document.get(), root / "none.tax"), 0);
  }
  zbsStatus status = 0;
  auto reopened = Open(path, &status);
  ASSERT_EQ(status, 0);
  ASSERT_NE(reopened->GetFormSet(), nullptr);
  EXPECT_STREQ(reopened->GetFormSet()->GetName(), "ST");
  EXPECT_FALSE(reopened->KeepsOriginalOnSave());  // read whole: saved as usual
  // The federal set is still in the file and is read on demand.
  ASSERT_EQ(reopened->OnOpened(false, false), 0);
  EXPECT_TRUE(reopened->HasFormSet(&status, "FED"));
  ztfFormSetBase* federal = reopened->GetOrLoadFormSet(&status, "FED");
  ASSERT_EQ(status, 0);
  ASSERT_NE(federal, nullptr);
  EXPECT_NE(ztfForm::AsForm(static_cast<ztfFormSet*>(federal)->FindFormByName(zbsId8("MAIN"))), nullptr);

  // No name recorded: the first stored form set.
  reopened.reset();
  auto first = Open(root / "none.tax", &status);
  ASSERT_EQ(status, 0);
  EXPECT_STREQ(first->GetFormSet()->GetName(), "FED");
}

// A return opened, from the recent files as from the Open dialog, becomes
// the first of the recent files and the one the next start opens: naming
// only the return saved last reopened that one at the next start and put it
// back over the one opened after it.
TEST_F(DocumentTest, AReturnOpenedIsFirstOfTheRecentFilesAndTheOneTheNextStartOpens) {
  zafApp app;
  app.LoadStdProfileSettings(4);
  const std::string first = (root / "first.tax").string(), second = (root / "second.tax").string();
  {
    auto document = NewDocument();
    ASSERT_NE(Make(document->GetFormSet(), "MAIN"), nullptr);
    ASSERT_EQ(Save(document.get(), first), 0);
    ASSERT_EQ(Save(document.get(), second), 0);
  }
  for (const std::string& path : {second, first, second}) {
    zbsStatus status = 0;
    auto opened = Open(path, &status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(opened->OnOpened(false, true), 0);
    zafIniSetting last("", "DOCUMENT", "DataSave");
    EXPECT_EQ(std::string(last.GetText()), path);
    ASSERT_FALSE(app.GetRecentFiles().empty());
    EXPECT_EQ(app.GetRecentFiles().front(), path);
  }
  ASSERT_GE(app.GetRecentFiles().size(), 2u);
  EXPECT_EQ(app.GetRecentFiles()[1], first) << "each return is listed once";
}

// A return saved with a form the installed library no longer has tells the
// user once, names the form, and opens with everything else.
TEST_F(DocumentTest, AFormTheLibraryLostIsToldOnceAndTheReturnOpens) {
  const std::string path = root / "lost.tax";
  {
    auto document = NewDocument();
    ASSERT_EQ(testsupport::StoreNumber(Make(document->GetFormSet(), "MAIN"), 3, 0, 1234), 0);
    ASSERT_EQ(testsupport::StoreNumber(Make(document->GetFormSet(), "EXTRA"), 1, 0, 99), 0);
    ASSERT_EQ(Save(document.get(), path), 0);
  }
  ASSERT_NO_FATAL_FAILURE(OpenEngine("lost"));
  std::vector<std::string> texts;
  KeepText(responder, &texts);
  zbsStatus status = 0;
  auto reopened = Open(path, &status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_NE(texts[0].find("Form EXTRA not found."), std::string::npos) << texts[0];
  // The file holds what the return lost: its next save keeps it beside.
  EXPECT_TRUE(reopened->KeepsOriginalOnSave());
  ztfForm* main = MainForm(reopened.get());
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(Value(main, "AMT"), 1234);
}

std::vector<std::uint8_t> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A value whose field an updated library no longer has is left out as a
// lost form is: the user hears it once and the first save keeps the file.
TEST_F(DocumentTest, AValueTheLibraryLostIsToldAndTheFileKept) {
  const std::string path = root / "renamed.tax";
  {
    auto document = NewDocument();
    ASSERT_EQ(testsupport::StoreNumber(Make(document->GetFormSet(), "MAIN"), 3, 0, 40000), 0);
    ASSERT_EQ(Save(document.get(), path), 0);
  }
  ASSERT_NO_FATAL_FAILURE(OpenEngine("renamed"));
  std::vector<std::string> texts;
  KeepText(responder, &texts);
  zbsStatus status = 0;
  auto reopened = Open(path, &status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_NE(texts[0].find("omitted due to tax form changes"), std::string::npos) << texts[0];
  EXPECT_TRUE(reopened->KeepsOriginalOnSave());
  EXPECT_TRUE(reopened->IsModified());
}

// A stored row the field cannot have (a damaged row number) is checked
// after a library change as without one: the value is left out and told,
// and what is saved then opens again. The save's read-back refuses the
// bytes that kept it.
TEST_F(DocumentTest, ARowTheFieldCannotHaveIsLeftOutAfterALibraryChange) {
  const std::string path = root / "row.tax";
  {
    auto document = NewDocument();
    ztfForm* main = Make(document->GetFormSet(), "MAIN");
    ASSERT_EQ(testsupport::StoreNumber(main, 3, 0, 1234), 0);
    ASSERT_EQ(main->Lock(), 0);
    zfdValueCell cell;
    cell.Init(zfd::kTypeInteger, 77, 0);
    zbsStatus added = 0;
    ASSERT_NE(main->GetFieldValueTable()->FindOrAdd(&added, 3, 5, &cell, 0, nullptr, zfd::kDefaultHeap), nullptr);
    ASSERT_EQ(main->Unlock(), 0);
    ASSERT_EQ(Save(document.get(), path), 0);
    // Read back with the library it was saved with, the row is refused.
    EXPECT_NE(ztfReadBackSavedReturn(engine.get(), FileBytes(path)), 0);
    EXPECT_NE(document->CheckSavedBytes(FileBytes(path)), 0);
  }
  ASSERT_NO_FATAL_FAILURE(OpenEngine("moved"));
  std::vector<std::string> texts;
  KeepText(responder, &texts);
  zbsStatus status = 0;
  auto reopened = Open(path, &status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_TRUE(reopened->KeepsOriginalOnSave());
  const std::string again = root / "again.tax";
  ASSERT_EQ(Save(reopened.get(), again), 0);
  EXPECT_EQ(reopened->CheckSavedBytes(FileBytes(again)), 0);
  reopened.reset();
  texts.clear();
  auto third = Open(again, &status);
  ASSERT_EQ(status, 0);
  EXPECT_TRUE(texts.empty());
  ztfForm* main = MainForm(third.get());
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(Value(main, "AMT"), 1234);
}

// A stored text with a zero byte inside ("Thrift" stored as "Thrif" and a
// zero) is damage found when the return is read: the text is kept up to
// the zero, the user is told, and the first save keeps the file beside.
// What is saved then reads back, whether a text changed after opening (as
// the calculations change texts) or not, with the library the return was
// saved with or after a change, for a short text and a long one.
TEST_F(DocumentTest, ATextDamagedByAZeroByteIsCutToldAndTheReturnSaves) {
  struct Case {
    const char* name;
    std::size_t length;  // of the damaged text
    bool changed;        // a text changed after opening
    const char* library;
  };
  const Case cases[] = {
      {"short, unchanged, same library", 6, false, "full"},
      {"short, changed, same library", 6, true, "full"},
      {"short, unchanged, library changed", 6, false, "moved"},
      {"short, changed, library changed", 6, true, "moved"},
      {"long, changed, same library", 40000, true, "full"},
      {"long, changed, library changed", 40000, true, "moved"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(OpenEngine("full"));
    const std::string path = root / "damaged.tax";
    const std::string whole = c.length == 6 ? std::string("Thrift") : std::string(c.length, 'T');
    {
      auto document = NewDocument();
      ztfForm* main = Make(document->GetFormSet(), "MAIN");
      ASSERT_EQ(testsupport::StoreText(main, 1, 0, whole.c_str()), 0);
      ASSERT_EQ(testsupport::StoreText(main, 2, 0, "Smith"), 0);
      ASSERT_EQ(testsupport::StoreNumber(main, 3, 0, 1234), 0);
      // The damage: the text's last character becomes a zero byte, the
      // entries after it as they were.
      ASSERT_EQ(main->Lock(), 0);
      zbsStatus status = 0;
      ztfField* first = main->FindField(&status, zbsId8("FIRST"), 0, false);
      ASSERT_NE(first, nullptr);
      const char* text = nullptr;
      first->GetValue().GetTextPointer(&text);
      ASSERT_NE(text, nullptr);
      const_cast<char*>(text)[whole.size() - 1] = '\0';
      ASSERT_EQ(main->Unlock(), 0);
      ASSERT_EQ(Save(document.get(), path), 0);
    }
    ASSERT_NO_FATAL_FAILURE(OpenEngine(c.library));
    std::vector<std::string> texts;
    KeepText(responder, &texts);
    zbsStatus status = 0;
    auto reopened = Open(path, &status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("a text has been shortened"), std::string::npos) << texts[0];
    EXPECT_TRUE(reopened->KeepsOriginalOnSave());
    ztfForm* main = MainForm(reopened.get());
    ASSERT_NE(main, nullptr);
    const std::string cut = whole.substr(0, whole.size() - 1);
    EXPECT_EQ(Text(main, "FIRST"), cut);
    EXPECT_EQ(Text(main, "LAST"), "Smith");
    if (c.changed) {
      ASSERT_EQ(testsupport::StoreText(main, 2, 0, "Smithson"), 0);
    }
    const std::string again = root / "again.tax";
    ASSERT_EQ(Save(reopened.get(), again), 0);
    EXPECT_EQ(reopened->CheckSavedBytes(FileBytes(again)), 0);
    reopened.reset();
    texts.clear();
    auto third = Open(again, &status);
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(texts.empty());
    main = MainForm(third.get());
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(Text(main, "FIRST"), cut);
    EXPECT_EQ(Text(main, "LAST"), c.changed ? "Smithson" : "Smith");
    EXPECT_EQ(Value(main, "AMT"), 1234);
  }
}

// The load messages: each form-library change is told and cleared, other
// statuses pass unchanged; the name goes into the text whatever its length.
TEST_F(DocumentTest, LoadStatusesAreToldAndCleared) {
  auto document = NewDocument();
  std::vector<std::string> texts;
  KeepText(responder, &texts);
  struct Case {
    zbsStatus status;
    zbsStatus answer;
    const char* says;
  };
  const Case cases[] = {{213, 0, "Field W2 not found."}, {501, 0, "Form W2 not found."},
                        {542, 0, "Form W2 not found."},  {523, 0, "confirm accuracy.\n"},
                        {559, 0, "confirm accuracy.\n"}, {560, 0, "confirm accuracy.\n"},
                        {561, 0, "a text has been shortened"},
                        {117, 117, nullptr},             {0, 0, nullptr}};
  for (const Case& c : cases) {
    texts.clear();
    EXPECT_EQ(document->ReportLoadStatus(c.status, "W2", true), c.answer) << c.status;
    ASSERT_EQ(texts.size(), c.says != nullptr ? 1u : 0u) << c.status;
    if (c.says != nullptr) {
      EXPECT_NE(texts[0].find(c.says), std::string::npos) << texts[0];
    }
    texts.clear();
    EXPECT_EQ(document->ReportLoadStatus(c.status, "W2", false), c.answer);
    EXPECT_TRUE(texts.empty());
  }
  const std::string longName(3000, 'N');
  EXPECT_EQ(FormatLoadMessage("Form %s not found.", longName), "Form " + longName + " not found.");
  EXPECT_EQ(FormatLoadMessage("100% of %s", "x"), "100% of x");
}

// A form set of another return is refused and changes nothing; the main
// form is the one block 7000 names, made when missing.
TEST_F(DocumentTest, ForeignFormSetsAreRefusedAndTheMainFormIsNamedByTheLibrary) {
  auto document = NewDocument();
  auto other = NewDocument();
  ztfFormSetBase* mine = document->GetFormSet();
  EXPECT_EQ(document->ActivateFormSet(other->GetFormSet(), true), zwe::kFormSetNotInReturn);
  EXPECT_EQ(document->GetFormSet(), mine);
  ztfFormBase* main = document->GetMainForm();
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main, document->GetMainForm());
  std::vector<ztfDocumentFormSet> list;
  ASSERT_EQ(document->ListFormSets(&list), 0);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].name, "FED");
  EXPECT_TRUE(list[0].federal);
  EXPECT_EQ(document->GetFederalDefinition(), Definition("FED"));
  EXPECT_EQ(document->GetMainFormSetName(), "FED");
}

// While a document lives, every window of the application hears once that
// a form of its return goes (0x852, lParam the form), so that a window
// showing it lets go.
TEST_F(DocumentTest, TheWindowsHearThatAFormOfTheReturnGoes) {
  zafApp app;
  std::vector<LPARAM> heard;
  afxWnd window;
  window.m_hWnd = CreateWindowObject(nullptr, [&](HWND, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
    if (message == kMsgFormRemoving && wParam == 0) heard.push_back(lParam);
    return 0;
  });
  ASSERT_EQ(app.RegisterWindow(&window), 0);
  zbsStatus status = 0;
  auto document = NewDocument();
  auto* set = static_cast<ztfFormSet*>(document->GetFormSet());
  auto* extra = dynamic_cast<ztfFormBase*>(set->CreateFormCopy(&status, zbsId8("EXTRA"), 0, 0));
  ASSERT_EQ(status, 0);
  ASSERT_NE(extra, nullptr);
  const LPARAM form = reinterpret_cast<LPARAM>(extra);
  extra->Delete(&status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(heard, std::vector<LPARAM>{form});

  // The document's own removals while it closes are no news to anyone.
  heard.clear();
  document.reset();
  EXPECT_TRUE(heard.empty());
  app.UnregisterWindow(&window);
  DestroyWindow(window.m_hWnd);
  window.m_hWnd = nullptr;
  app.ExitInstance();
}

}  // namespace
