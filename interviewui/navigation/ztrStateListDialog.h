// The state-return choice (template 23600 "Go to State"): a list of state
// returns of which the user picks one, with two behaviours: Go to State
// (or Print State), which never lists the current form set and remembers
// the choice in [Preferences] SelectedState, and Remove State, whose OK
// ("Remove") stays disabled until a state is chosen. The help button opens
// the choice's Program Help topic.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shell/framework/zafDialog.h"

class zfdFormDefBase;
class ztrStateListDialog;

class ztrStateChoice {
 public:
  virtual ~ztrStateChoice() = default;
  // Fills the list; 0 when the focus was set (it stays where it is put).
  virtual int Fill(ztrStateListDialog* dialog) = 0;
  // 1 with the chosen state's name kept, 0 when nothing is chosen.
  virtual int Accept(ztrStateListDialog* dialog) = 0;
  // Opens the choice's Program Help topic.
  virtual void Help();
  virtual int SelectionChanged(ztrStateListDialog*) { return 1; }

  const std::string& GetChosenName() const { return m_chosen; }

 protected:
  // The selected line's definition, or null.
  static zfdFormDefBase* Selected(ztrStateListDialog* dialog);
  // Adds the definitions' titles with the definitions as item data.
  static void AddStates(ztrStateListDialog* dialog, const std::vector<zfdFormDefBase*>& states,
                        const std::string& excluded);
  std::string m_chosen;
};

class ztrGoToStateChoice : public ztrStateChoice {
 public:
  // The states to offer; the excluded form set (the current one) is left
  // out.
  ztrGoToStateChoice(std::string excluded, std::vector<zfdFormDefBase*> states)
      : m_excluded(std::move(excluded)), m_states(std::move(states)) {}
  // Selects the remembered state, else the first; OK is disabled for an
  // empty list.
  int Fill(ztrStateListDialog* dialog) override;
  // Keeps the chosen name and writes its title to [Preferences]
  // SelectedState at once.
  int Accept(ztrStateListDialog* dialog) override;
  void Help() override;

 private:
  std::string m_excluded;
  std::vector<zfdFormDefBase*> m_states;
};

class ztrRemoveStateChoice : public ztrStateChoice {
 public:
  // The return's form-set definitions; federal ones are left out.
  explicit ztrRemoveStateChoice(std::vector<zfdFormDefBase*> formSets) : m_formSets(std::move(formSets)) {}
  int Fill(ztrStateListDialog* dialog) override;
  int Accept(ztrStateListDialog* dialog) override;
  // Enables OK.
  int SelectionChanged(ztrStateListDialog* dialog) override;
  void Help() override;

 private:
  std::vector<zfdFormDefBase*> m_formSets;
};

class ztrStateListDialog : public zafDialog {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  static constexpr std::uint16_t kTemplate = 23600;
  static constexpr int kList = 1000;
  static constexpr int kFrame = 1001;
  static constexpr int kLabel = 1002;
  static constexpr int kHelp = 1003;

  ztrStateListDialog(std::uint16_t templateId, ztrStateChoice* choice, afxWnd* parent = nullptr);

  bool OnInitDialog() override;
  // Closes with OK when the behaviour accepts, else as cancelled.
  void OnOK() override;
  HWND GetList() const { return ::GetDlgItem(m_hWnd, kList); }

 private:
  void OnHelp();
  void OnSelectionChange();
  void OnDoubleClick();

  ztrStateChoice* m_choice;
};
