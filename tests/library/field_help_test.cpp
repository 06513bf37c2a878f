// The help of the default library's fields, as the question pages and the
// field help read it through the data-object store.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "formlib/zfdFormDef.h"
#include "formlib/zfdTableBlock.h"
#include "foundation/zbsDirectory.h"
#include "foundation/zbsList.h"
#include "foundation/zbsString.h"
#include "returnmodel/index/ztfDataObject.h"
#include "returnmodel/index/ztfDataObjectStore.h"
#include "returnmodel/index/zinDisplayText.h"
#include "returnmodel/text/ztfObjectList.h"
#include "tests/library/default_return.h"
#include "tools/helpc/library.h"

namespace {

std::string Composed(zinDisplayText* text) {
  if (text == nullptr) return "(none)";
  std::unique_ptr<ztfObjectList> list(text->Compose(zinDisplayText::kEntries));
  zbsString composed;
  if (list == nullptr || list->ComposeText(composed) != 0) return "(failed)";
  return composed.GetText() != nullptr ? composed.GetText() : "";
}

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The help names the program asks for: the "ScrN" texts of its sources and
// the help topic of every screen descriptor of the resource scripts (an
// RCDATA of six words, then the topic's characters as numbers up to a 0).
std::set<std::string> ProgramHelpNames() {
  const std::filesystem::path root = std::filesystem::path(CALVARIN_TEST_DATA) / ".." / "..";
  std::set<std::string> names = {"Scr30100"};
  const std::regex literal("\"(Scr[0-9]+)\"");
  const std::regex descriptor("\\n[0-9]+ RCDATA\\s*BEGIN\\s*((?:[0-9xXA-Fa-f]+\\s*,\\s*){6})((?:[0-9]+\\s*,\\s*)+)");
  // The build trees and the tests are not walked into: other tests make and
  // remove files there while this one runs.
  for (auto it = std::filesystem::recursive_directory_iterator(root); it != std::filesystem::recursive_directory_iterator();
       ++it) {
    const std::filesystem::path& path = it->path();
    const std::string top = std::filesystem::relative(path, root).begin()->string();
    if (top == "tests" || top == "build" || top == "bench" || top == "fuzz" || top.starts_with(".")) {
      it.disable_recursion_pending();
      continue;
    }
    const std::string ext = path.extension().string();
    if (ext == ".cpp" || ext == ".h") {
      const std::string text = ReadAll(path);
      for (std::sregex_iterator m(text.begin(), text.end(), literal), end; m != end; ++m) names.insert((*m)[1]);
    } else if (ext == ".rc") {
      const std::string text = ReadAll(path);
      for (std::sregex_iterator m(text.begin(), text.end(), descriptor), end; m != end; ++m) {
        std::string name;
        std::istringstream numbers(std::regex_replace((*m)[2].str(), std::regex(","), " "));
        for (int c = 0; numbers >> c && c != 0;) name += static_cast<char>(c);
        if (name.starts_with("Scr")) names.insert(name);
      }
    }
  }
  return names;
}

class FieldHelpTest : public DefaultReturnTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(DefaultReturnTest::SetUp());
    std::filesystem::create_directories(folder / "index");
    zbsStatus st = 0;
    directory = std::make_unique<zbsDirectory>(&st, ((folder / "index").string() + "/").c_str());
    ASSERT_EQ(st, 0);
    store = std::make_unique<ztfDataObjectStore>(&st, *directory, engine->GetFormLibrary(), set);
    ASSERT_EQ(st, 0);
  }
  void TearDown() override {
    store.reset();
    DefaultReturnTest::TearDown();
  }
  std::string Help(const char* form, const char* field) {
    zbsStatus st = 0;
    std::unique_ptr<zinDisplayText> text(store->FindDisplayTextByKey(&st, form, field));
    EXPECT_EQ(st, 0) << form << "." << field;
    return Composed(text.get());
  }

  std::unique_ptr<zbsDirectory> directory;
  std::unique_ptr<ztfDataObjectStore> store;
};

TEST_F(FieldHelpTest, FieldsAndFormsAnswerTheirHelp) {
  struct Case {
    const char* form;
    const char* field;
    const char* starts;  // the heading and the start of the text
  };
  const Case cases[] = {
      {"W2", "BOX1", "Wages, tips, other compensation\nBox 1 is your taxable pay"},
      {"W2", "", "About Form W-2\n"},
  };
  for (const Case& c : cases) {
    std::string help = Help(c.form, c.field);
    EXPECT_EQ(help.substr(0, std::string(c.starts).size()), c.starts) << c.form << "." << c.field << ": " << help;
  }
  // A field of a form without help of its own has none, and no failure.
  EXPECT_EQ(Help("W2", "NOSUCH"), "(none)");
}

// The set lists its help titles by base name, as the Help menu finds them.
TEST_F(FieldHelpTest, TheSetListsItsHelpTitles) {
  zfdHelpTopics topics(set->GetFormDefinition());
  zbsList names;
  ASSERT_EQ(topics.ListGroupNames(names), 0);
  std::vector<std::string> listed;
  for (std::uint16_t i = 0; i < names.GetCount(); ++i) {
    const auto* name = static_cast<zbsString*>(names.GetAt(i));
    listed.push_back(name->GetText() != nullptr ? name->GetText() : "");
  }
  names.DeleteAll();
  EXPECT_EQ(listed, (std::vector<std::string>{"irspubs", "qnap", "vidlib", "ixp"}));
}

// Every field with a label in the library's sources answers its help.
TEST_F(FieldHelpTest, EveryLabelledFieldHasHelp) {
  std::vector<std::string> sources;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(CALVARIN_TEST_DATA) + "/../../library")) {
    if (entry.path().extension() == ".formlib") sources.push_back(entry.path().string());
  }
  std::vector<helpc::Problem> problems;
  const auto forms = helpc::ReadLibraryForms(sources, &problems);
  ASSERT_TRUE(problems.empty());
  std::size_t labelled = 0;
  for (const auto& [name, form] : forms) {
    for (int number : form.labelled) {
      ASSERT_LE(static_cast<std::size_t>(number), form.fields.size()) << name;
      const std::string& key = form.fields[static_cast<std::size_t>(number - 1)];
      ++labelled;
      EXPECT_NE(Help(name.c_str(), key.c_str()), "(none)") << name << "." << key;
    }
    EXPECT_NE(Help(name.c_str(), ""), "(none)") << "about " << name;
  }
  EXPECT_GT(labelled, 300u);  // the whole library was read
}

// Every figure the help quotes is the one the library figures for a return
// that reaches it.
TEST_F(FieldHelpTest, TheFiguresTheHelpQuotesAreTheLibrarys) {
  struct Case {
    const char* entries;
    const char* line;  // the line that shows the figure
    std::int64_t figure;
    const char* form;  // the help that quotes it
    const char* field;
    const char* quoted;
  };
  const Case cases[] = {
      {"F1040.FS=1", "F1040.STDDED", 4250, "F1040", "STDDED", "$4,250 single"},
      {"F1040.FS=2", "F1040.STDDED", 7100, "F1040", "STDDED", "$7,100 married filing jointly"},
      {"F1040.FS=3", "F1040.STDDED", 3550, "F1040", "STDDED", "$3,550 married filing separately"},
      {"F1040.FS=4", "F1040.STDDED", 6250, "F1040", "STDDED", "$6,250 head of household"},
      {"F1040.FS=5", "F1040.STDDED", 7100, "F1040", "STDDED", "or qualifying widow(er)"},
      {"F1040.FS=1 F1040.L6A=1", "F1040.L38", 2700, "F1040", "L6A", "$2,700"},
      {"F1040.FS=1 F1040.AGE65=1", "F1040.STDDED", 4250 + 1050, "F1040", "L35A", "$1,050 when single"},
      {"F1040.FS=2 F1040.AGE65=1", "F1040.STDDED", 7100 + 850, "F1040", "L35A", "$850"},
      {"F1040.FS=1 F1040.CANCLAIM=1 W2#1.BOX1=300", "F1040.STDDED", 700, "F1040", "CANCLAIM", "$700"},
      {"F1040.FS=1 F1040.CANCLAIM=1 W2#1.BOX1=2000", "F1040.STDDED", 2250, "F1040", "CANCLAIM", "earned income plus $250"},
  };
  for (const Case& c : cases) {
    ASSERT_NO_FATAL_FAILURE(Enter(c.entries));
    ASSERT_EQ(Drain(), 0) << c.entries;
    EXPECT_EQ(Get(c.line), std::optional<std::int64_t>(c.figure)) << c.entries << ": " << c.line;
    std::string help = Help(c.form, c.field);
    EXPECT_NE(help.find(c.quoted), std::string::npos) << c.form << "." << c.field << " does not say " << c.quoted << ": " << help;
    // The next case starts from a return without these entries.
    ASSERT_NO_FATAL_FAILURE(Enter("F1040.AGE65=0 F1040.CANCLAIM=0 F1040.L6A=0 W2#1.BOX1=0"));
  }
}

// Every help name the program's screens and Help buttons ask for opens a
// topic of the set's help.
TEST_F(FieldHelpTest, EveryHelpNameOfTheProgramOpensATopic) {
  const std::set<std::string> names = ProgramHelpNames();
  EXPECT_GT(names.size(), 100u);  // the sources and the descriptors were read
  for (const std::string& name : names) {
    zbsStatus st = 0;
    ztfObjectList list;
    store->AppendTextByName(&st, name.c_str(), &list, nullptr);
    zbsString text;
    EXPECT_EQ(st, 0) << name;
    EXPECT_EQ(list.ComposeText(text), 0) << name;
    EXPECT_GT(text.GetLength(), 40u) << name;
  }
  // A name the help does not hold gives the store's "nothing found".
  zbsStatus st = 0;
  ztfObjectList list;
  store->AppendTextByName(&st, "Scr99999", &list, nullptr);
  EXPECT_NE(st, 0);
}

// The set's help links: Tax Help for forms and fields, Program Help as the
// screen link to the contents.
TEST_F(FieldHelpTest, TheSetOffersItsHelpLinks) {
  zbsStatus st = 0;
  ztfDataObjectList links;
  store->LoadDataObjects(&st, &links);
  ASSERT_EQ(st, 0);
  std::vector<std::string> found;
  for (std::uint16_t i = 0; i < links.GetCount(); ++i) {
    ztfDataObject* link = links.GetAt(i);
    std::string text = link->GetName().GetText() != nullptr ? link->GetName().GetText() : "";
    if (link->GetTypeId() == ztfDataValueObject::kClassId)
      text += std::string("=") + static_cast<ztfDataValueObject*>(link)->GetValue().GetText();
    found.push_back(text);
  }
  EXPECT_EQ(found, (std::vector<std::string>{"Tax Help", "Program Help=Scr30100", "&Frequently Asked Questions",
                                             "Government &Instructions", "&Data Source",
                                             "New tax laws for 1998=new_tax_laws_1998"}));
}

// FAQ, Government Instructions and Data Source answer per form and field
// through their links, so that none of the Help menu's commands is greyed
// on the forms of the default library; the 1998 tax-law changes are a
// named topic.
TEST_F(FieldHelpTest, TheKeyedHelpKindsAnswerTheirFormsAndFields) {
  zbsStatus st = 0;
  ztfDataObjectList links;
  store->LoadDataObjects(&st, &links);
  ASSERT_EQ(st, 0);
  auto link = [&](const std::string& text) -> ztfDataKindObject* {
    for (std::uint16_t i = 0; i < links.GetCount(); ++i) {
      ztfDataObject* object = links.GetAt(i);
      if (object->GetName().GetText() != nullptr && text == object->GetName().GetText())
        return dynamic_cast<ztfDataKindObject*>(object);
    }
    return nullptr;
  };
  struct Case {
    const char* link;
    const char* form;
    const char* field;  // null: the form's own text
    const char* says;   // words the text holds; null: no text
  };
  const Case cases[] = {
      {"&Frequently Asked Questions", "F1040", nullptr, "What is the standard deduction for 1998?"},
      {"&Frequently Asked Questions", "W2", nullptr, "I received two W-2 forms."},
      {"Government &Instructions", "F1040", nullptr, "Form 1040 instructions"},
      {"Government &Instructions", "F1040", "L7", "Line 7 is the total of box 1"},
      {"Government &Instructions", "W2", nullptr, "by February 1, 1999"},
      {"Government &Instructions", "SCHA", nullptr, "7.5%"},
      {"&Data Source", "F1040", "L7", "box 1 (wages, tips, other compensation) of every Form W-2"},
      {"&Data Source", "F1040", "NAME", nullptr},
  };
  for (const Case& c : cases) {
    ztfDataKindObject* query = link(c.link);
    ASSERT_NE(query, nullptr) << c.link;
    ztfForm* form = Form(c.form, c.form == std::string("W2") ? 1 : 0);
    ASSERT_NE(form, nullptr) << c.form;
    st = 0;
    const std::uint16_t answers =
        c.field != nullptr ? query->Query(&st, form, c.field)
                           : store->HasEntry(&st, ztfLookupKind::kTable0, query->GetValue().GetText(), form, nullptr, 0);
    EXPECT_EQ(answers != 0, c.says != nullptr) << c.link << " " << c.form << "." << (c.field ? c.field : "");
    if (c.says == nullptr) continue;
    ztfObjectList list;
    query->QueryInto(&st, &list, nullptr, form, c.field);
    zbsString text;
    ASSERT_EQ(st, 0) << c.link << " " << c.form;
    ASSERT_EQ(list.ComposeText(text), 0);
    EXPECT_NE(std::string(text.GetText() ? text.GetText() : "").find(c.says), std::string::npos)
        << c.link << " " << c.form << ": " << (text.GetText() ? text.GetText() : "");
  }
  // The tax-law changes and the FAQ tab's list of every question.
  for (const char* name : {"new_tax_laws_1998", "faq_all"}) {
    st = 0;
    ztfObjectList list;
    store->AppendTextByName(&st, name, &list, nullptr);
    EXPECT_EQ(st, 0) << name;
  }
}

// The IRS Publications and Tax Q&A topics a field's See-also list names:
// the topic each title gives for the field.
TEST_F(FieldHelpTest, TitlesNameTheirTopicsOfAField) {
  struct Case {
    const char* title;
    const char* form;
    const char* field;
    zbsStatus status;
    const char* topic;
  };
  const Case cases[] = {
      {"irspubs", "F1040", "L7", 0, "pub_wages"},      {"qnap", "F1040", "L7", 0, "qa_two_w2"},
      {"irspubs", "W2", "BOX1", 0, "pub_wages"},       {"irspubs", "F1040", "L43", 0, "pub_credits"},
      {"qnap", "F1040", "L43", 0, "qa_child_tax_credit"}, {"qnap", "F1040", "NAME", zfd::kNotFound, ""},
      {"vidlib", "F1040", "L7", zfd::kNoBlock, ""},  // no topic of vidlib names a field
  };
  for (const Case& c : cases) {
    ztfForm* form = Form(c.form, c.form == std::string("W2") ? 1 : 0);
    ASSERT_NE(form, nullptr) << c.form;
    zfdHelpTopics topics(set->GetFormDefinition(), c.title);
    zbsString text;
    EXPECT_EQ(topics.GetFieldHelpText(form->GetDefinition(), Field(form, c.field), text), c.status)
        << c.title << " " << c.form << "." << c.field;
    EXPECT_STREQ(text.GetText() != nullptr ? text.GetText() : "", c.topic) << c.title << " " << c.form << "." << c.field;
  }
}

}  // namespace
