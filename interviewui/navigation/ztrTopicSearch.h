// Topic List Search: finding topics by words and jumping to them. Two
// dialogs serve the "ztrSearch" target: template 21004 searches the topics
// of the interview's current step (its topic root) while the interview view
// is open; template 21005 searches the topic index of the federal return's
// definition (library block 4800) when the interview is not open.
//
// A query is a list of upper-case words; a phrase in double quotes is one
// word. A title matches when every word begins a word of the title (at its
// start, after a blank or after an opening parenthesis), in any order; a
// word may be the beginning of a longer title word ("dep" finds
// "Dependents").
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/status.h"
#include "foundation/zbsId8.h"
#include "foundation/zbsPtrArray.h"
#include "platform/afx/afxCtrl.h"
#include "shell/framework/zafDialog.h"

class ztfDocument;
class ztfTreeNode;
class ztrSearch;
class ztrTopicRoot;

namespace ztr {
// The topic index block of a form-set definition.
inline constexpr std::uint16_t kTopicIndexBlock = 4800;
// The definition flag that says the interview exists for the form set.
inline constexpr std::int32_t kInterviewIndexFlag = 0x10;
// Messages of the navigation resource library: no words, nothing found, a
// topic of another return.
inline constexpr std::uint16_t kIdsSearchNoWords = 1295;
inline constexpr std::uint16_t kIdsSearchNothingFound = 1296;
inline constexpr std::uint16_t kIdsSearchOtherReturn = 1297;
// The federal/state switch of the main window.
inline constexpr std::uint16_t kCmdSwitchReturn = 23608;
}  // namespace ztr

class ztrTopicQuery {
 public:
  // Reads the words of the text: each phrase in double quotes is one word
  // (a quote without its closing one stops the phrases; it then stays at
  // the start of the word after it); the rest is split at blanks, commas,
  // tabs and line ends. 3 without memory.
  ZBS_NODISCARD zbsStatus Parse(const std::string& text);
  // Every word begins a word of the title; false without words.
  bool Matches(const std::string& title) const;
  // Adds the text upper-cased (an empty text adds nothing).
  ZBS_NODISCARD zbsStatus AddWord(const std::string& text);
  const std::vector<std::string>& GetWords() const { return m_words; }

 private:
  std::vector<std::string> m_words;
};

// One result of the topic index: a topic and the field it asks.
class ztrTopicJump {
 public:
  ztrTopicJump(std::string title, ztfDocument* document, const zbsId8& form, const zbsId8& field)
      : m_title(std::move(title)), m_document(document), m_form(form), m_field(field) {}
  virtual ~ztrTopicJump() = default;

  // Goes to the topic's field: makes the federal return current (command
  // 23608 to the main window from a state return), opens the form and
  // goes to the field's interview question when the interview is shown and
  // asks it, else to the field in the form's window. A cancelled form
  // opening ends quietly with 0.
  ZBS_NODISCARD virtual zbsStatus Execute();

  const std::string& GetTitle() const { return m_title; }
  const zbsId8& GetFormKey() const { return m_form; }
  const zbsId8& GetFieldKey() const { return m_field; }

 private:
  std::string m_title;
  ztfDocument* m_document;
  zbsId8 m_form;
  zbsId8 m_field;
};

// The search source of 21005: the topic index of the federal form set.
class ztrTopicIndexSource {
 public:
  explicit ztrTopicIndexSource(ztfDocument* document) : m_document(document) {}
  virtual ~ztrTopicIndexSource() = default;

  // Appends a jump for every index record whose title matches the text;
  // false (status in *status where one came) when the query cannot be read
  // or the federal definition has no interview.
  virtual bool Search(zbsStatus* status, const std::string& text, std::vector<std::unique_ptr<ztrTopicJump>>* results);
  ztfDocument* GetDocument() const { return m_document; }

 private:
  ztfDocument* m_document;
};

// The list of results: one line of text each, drawn by the program.
class ztrSearchResultList : public afxListBox {
 public:
  void DrawItem(DRAWITEMSTRUCT* item) override;
  void MeasureItem(MEASUREITEMSTRUCT* item) override;
};

// A result of template 21004 as the help library's list box draws it: its
// title and where it was found (the result's context).
struct ztrFoundTopic {
  std::string title;
  std::string location;
};

// Makes the list box that template 21004 shows its results in, each row's
// data a ztrFoundTopic the dialog keeps. The help library installs one
// ("Found under: ..." below each title); without one each result is one
// line of ztrSearchResultList. Answers the maker installed before.
using ztrResultListMaker = std::unique_ptr<afxListBox> (*)();
ztrResultListMaker ztrSetResultListMaker(ztrResultListMaker maker);

// Template 21004: the topics of the interview's current step.
class ztrTopicSearchDialog : public zafDialog {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  static constexpr std::uint16_t kTemplate = 21004;
  static constexpr int kList = 21191;
  static constexpr int kEdit = 21192;
  static constexpr int kSearch = 21193;
  static constexpr int kHelp = 21194;
  static constexpr int kJumpTo = 6;
  static constexpr const char* kHelpTopic = "Scr30440";

  // The owner searches the root (null: the view's current one).
  ztrTopicSearchDialog(ztrSearch* owner, ztrTopicRoot* root, afxWnd* parent = nullptr);
  ~ztrTopicSearchDialog() override;

  bool OnInitDialog() override;
  // Enter: Search while no result is selected, else Jump To.
  void OnOK() override;

  void OnSearch();
  void OnJumpTo();
  void UpdateButtons();
  // The node chosen by Jump To (null until then).
  ztfTreeNode* GetChosenNode() const { return m_chosen; }

 protected:
  ztrTopicSearchDialog(std::uint16_t templateId, afxWnd* parent);
  // Empties the results; fills them for the words; whether any came.
  virtual void ClearResults();
  virtual bool FindResults(const std::string& text);
  virtual std::size_t GetResultCount() const;
  virtual std::string GetResultTitle(std::size_t index) const;
  // Where the result was found (its context; empty without one).
  virtual std::string GetResultLocation(std::size_t index) const;
  // Takes the result of the line as the choice; false when it is refused.
  virtual bool ChooseResult(std::size_t index);
  // The message box of the navigation library's text (OK, no icon).
  virtual void ShowMessage(std::uint16_t textId);

  afxListBox& GetList() { return m_list; }

 private:
  void OnEditFocus();
  void OnSelectionChange();
  void OnHelp();
  void FocusEdit();
  void ClearHits();
  void SetDefault(int id, bool isDefault);

  ztrSearch* m_owner = nullptr;
  ztrTopicRoot* m_root = nullptr;
  zbsPtrArray m_hits;  // ztfSearchHit, owned
  ztfTreeNode* m_chosen = nullptr;
  // The result of a line of the list; GetResultCount() when none.
  std::size_t ResultOfLine(int line) const;

  ztrSearchResultList m_drawn;
  afxListBox m_plain;
  std::unique_ptr<afxListBox> m_made;  // the installed maker's, for template 21004
  std::vector<ztrFoundTopic> m_rows;   // the made list's rows' data
  afxListBox& m_list;
};

// Template 21005: the topic index of the federal return.
class ztrTopicIndexSearchDialog : public ztrTopicSearchDialog {
 public:
  static constexpr std::uint16_t kTemplate = 21005;

  ztrTopicIndexSearchDialog(ztrTopicIndexSource* source, afxWnd* parent = nullptr);
  ~ztrTopicIndexSearchDialog() override;

  ztrTopicJump* GetChosenJump() const { return m_chosenJump; }

 protected:
  void ClearResults() override;
  bool FindResults(const std::string& text) override;
  std::size_t GetResultCount() const override { return m_results.size(); }
  std::string GetResultTitle(std::size_t index) const override { return m_results[index]->GetTitle(); }
  bool ChooseResult(std::size_t index) override;

 private:
  ztrTopicIndexSource* m_source;
  std::vector<std::unique_ptr<ztrTopicJump>> m_results;
  ztrTopicJump* m_chosenJump = nullptr;
};
