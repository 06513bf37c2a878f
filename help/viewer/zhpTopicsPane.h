// The Help Topics pane ("Search for Help"): the index of the form set's help
// topics, in which the user types the first letters of a topic, picks it
// and displays or prints it. It is a layout view (template 11203) that
// floats in a pop-up frame of its own or is docked at the bottom of the main
// window; the help target keeps at most one.
//
// The index is the form set's keyword index (the help's topic rows): each
// entry has a title, the name of its own topic (none for a heading such as
// "Program Help") and sub-entries with theirs. A topic name is a named
// topic (Program Help, FAQ) or a form's ("F1040") or field's ("F1040.L7")
// Tax Help.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/status.h"
#include "returnmodel/index/ztfKeywordIndex.h"
#include "toolkit/zwdLayout.h"

class afxCmdUI;
class zhpMenu;
class zwdOwnerDrawListBox;
class ztfDataObjectStore;
class ztfObjectList;

// The form set's topic index read from the store's index files (the
// primary's, then what the secondary adds). 10250 without a store.
ZBS_NODISCARD zbsStatus zhpLoadTopicIndex(ztfDataObjectStore* store, ztfKeywordIndex* index);

// Appends the text of a topic of the index: a named topic, else for a name
// "FORM" or "FORM.KEY" the form's or field's Tax Help. 11312 (nothing
// found) when neither has text.
void zhpAppendTopicText(zbsStatus* status, ztfDataObjectStore* store, const char* name, ztfObjectList* list);


class zhpTopicsPane : public zwdLayoutView {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  static constexpr std::uint16_t kLayout = 11203;
  static constexpr std::uint16_t kContextMenu = 11200;
  static constexpr int kEdit = 11221;
  static constexpr int kList = 11222;
  static constexpr int kDisplay = 11223;
  static constexpr int kPrint = 11224;
  static constexpr int kClose = 11225;
  static constexpr int kKeepOpen = 11226;
  static constexpr int kDock = 11227;
  // The main window's Cut, Copy and Paste, which go to the edit.
  static constexpr int kCut = 57635;
  static constexpr int kCopy = 57634;
  static constexpr int kPaste = 57637;
  // The print status dialog, animation and frame count of Print Topic.
  static constexpr std::uint32_t kPrintDialog = 8005;
  static constexpr std::uint32_t kPrintAnimation = 8000;
  static constexpr std::uint32_t kPrintFrames = 6;

  // Names itself in the slot while it lives; takes the target's store and
  // fills the index, then makes the list's object: 25422 when the target
  // is not bound, 10250 without a store, the store's statuses, 3 without
  // memory for the list.
  zhpTopicsPane(zbsStatus* status, zhpTopicsPane** slot, zhpMenu* menu, zafDocument* document);
  ~zhpTopicsPane() override;

  afxFrameWnd* CreateFrame(int kind) override;
  bool OnLayoutLoaded() override;
  // Makes the list (11222) itself: a list box whose context menu (11200)
  // sends its commands to the main window, with the record's style and
  // place and the layout's font; the base makes every other record.
  bool OnLayoutRecord(const zwdLayoutRecord& record) override;
  zwdOwnerDrawListBox* GetListBox() const { return m_listBox.get(); }
  // Beeps when there is no room to dock.
  ZBS_NODISCARD zbsStatus FloatOrDock(std::uint16_t alignment) override;

  // Lists the entries' titles and selects the first: 10250 without the
  // list, 3 when an item cannot be added.
  ZBS_NODISCARD zbsStatus FillList();
  // Hides Keep This Open when docked; otherwise shows it and captions the
  // frame "Help Topics: <application>".
  void UpdateCaption();
  // The selected entry, or null.
  const ztfKeywordTopic* GetSelectedEntry() const;
  // The selected entry's topic; an entry with sub-entries asks with the
  // Topics Found dialog (25001 when cancelled). 10250 without a selection.
  ZBS_NODISCARD zbsStatus GetSelectedTopicName(std::string* name);
  // Opens the selected topic in the help window; closes the pane unless
  // Keep This Open is checked. A failure leaves it open.
  ZBS_NODISCARD zbsStatus Display();
  // Prints the selected topic under its entry's title; closes the pane
  // unless Keep This Open is checked.
  ZBS_NODISCARD zbsStatus PrintTopic();
  // The type-ahead: selects the first item from the search's start whose
  // text begins with the edit's text, ignoring case.
  void SearchTyped();
  // Destroys the pane's frame (its docking bar when docked).
  void ClosePane();

  const ztfKeywordIndex& GetIndex() const { return m_index; }
  HWND GetList() const;

 protected:
  void OnSize(UINT type, int cx, int cy);
  // The keys go to the "Type the first few letters" box: it is where a
  // search starts.
  void OnSetFocus(HWND old);
  // The box keeps Ctrl+A (all its text selected) and its editing keys.
  bool KeepsEditKeys() const override { return true; }
  void OnEditChange();
  void OnListSelect();
  void OnDisplay();
  void OnPrint();
  void OnCloseCommand();
  void OnDock();
  void OnUpdateDisplay(afxCmdUI* ui);
  void OnCut();
  void OnCopy();
  void OnPaste();
  void OnDefaultButton() override { OnDisplay(); }
  void OnCancelButton() override { ClosePane(); }

 private:
  bool KeepOpen() const;
  bool HasSelection() const;
  void SendToEdit(UINT message);
  void UpdateControls();

  zhpTopicsPane** m_slot;
  zhpMenu* m_menu;
  ztfDataObjectStore* m_store = nullptr;
  ztfKeywordIndex m_index;
  zwdWindowPlacement m_listPlacement;
  std::unique_ptr<zwdOwnerDrawListBox> m_listBox;
  std::size_t m_typedLength = 0;
};
