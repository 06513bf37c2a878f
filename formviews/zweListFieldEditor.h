// The list field editor: a field whose value is one of a fixed set of
// choices is edited in an owner-drawn drop-down list laid over the field.
// The field stores the choice's key; the opened list shows the choices'
// descriptions and the closed list the description of the choice the field
// holds (a value that no choice has shows as it is stored). A choice is
// stored as soon as it is confirmed; changing a calculated choice asks for
// an override first. A field whose place on the page is drawn as boxes is
// edited in its boxes instead (zweCheckBoxEditor).
//
// zweListContainer is a child of the form window holding the list; while the
// list is dropped the container is widened (to the left when the form
// window's edge is near) and made as tall as the dropped list, which is
// shortened to whole items when the screen has no room for all of them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/status.h"
#include "formviews/zweFieldEditor.h"
#include "platform/afx/afxCtrl.h"
#include "returnmodel/model/ztfValueEntry.h"

class zweListContainer;
class zweListFieldEditor;

inline constexpr UINT kZweListContainerId = 1106;
inline constexpr UINT kZweFieldListId = 1107;
// Typed characters within this time make one prefix.
inline constexpr DWORD kZwePrefixTimeout = 1000;

// The drop-down list of the container.
class zweFieldList : public afxComboBox {
 public:
  zweFieldList(zweListFieldEditor* editor, zweListContainer* container);
  ~zweFieldList() override;

  virtual void ApplyFieldFont();
  ZBS_NODISCARD virtual zbsStatus FitToField();
  ZBS_NODISCARD virtual zbsStatus LoadChoices(const zbsString& valueText);
  // 1 stored (or nothing to store), 0 refused; ask: the calculated-field
  // question may be asked.
  virtual int Commit(zbsStatus* status, bool ask);

  void DrawItem(DRAWITEMSTRUCT* item) override;
  void MeasureItem(MEASUREITEMSTRUCT* item) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // The drop-down's notifications, as the container hands them on.
  void OnDropDown();
  void OnCloseUp();
  void OnSelEndOk();
  // Empties the field (Delete); false when the user refused the override.
  bool ClearField();

  // The description of the list's entry (empty for none).
  std::string GetChoiceText(int index);
  // What the closed list shows with the entry selected (-1: none): the
  // entry's description, or the field's value when no entry is selected.
  std::string GetShownText(int index);

  HFONT GetFont() const { return m_font; }
  int GetItemHeight() const { return m_itemHeight; }
  int GetInitialSelection() const { return m_initial; }
  const std::string& GetPrefix() const { return m_prefix; }
  const std::vector<std::string>& GetKeys() const { return m_keys; }

 private:
  bool IsDropped() const { return SendMessage(CB_GETDROPPEDSTATE) != 0; }
  // Asks 10586; true for Yes.
  bool AskOverride();
  bool OnKeyDown(UINT key);
  void OnTypedCharacter(char c);

  zweListFieldEditor* m_editor;
  HFONT m_font = nullptr;
  std::vector<std::string> m_keys;
  zweListContainer* m_container;
  std::string m_prefix;
  DWORD m_lastTick = 0;
  DWORD m_prefixTimeout = kZwePrefixTimeout;
  int m_initial = -1;
  int m_itemHeight = 0;
  bool m_stored = false;  // the last commit stored its choice
};

// The list's parent: a child of the form window.
class zweListContainer : public afxWnd {
 public:
  explicit zweListContainer(zweListFieldEditor* editor) : m_editor(editor) {}
  ~zweListContainer() override;

  ZBS_NODISCARD zbsStatus CreateContainer(HWND parent);
  zweFieldList* GetList() const { return m_list.get(); }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // The drop-down's bookkeeping.
  void SaveSelection(int index) {
    m_saved = index;
    m_restore = 1;
  }
  void KeepSelection() { m_restore = 0; }
  void RememberRect(const RECT& r) { m_savedRect = r; }
  void CloseUp();

 private:
  zweListFieldEditor* m_editor;
  std::unique_ptr<zweFieldList> m_list;
  std::int32_t m_saved = -1;
  std::int32_t m_restore = 1;
  RECT m_savedRect{0, 0, 0, 0};
};

class zweListFieldEditor : public zweFieldEditor {
 public:
  explicit zweListFieldEditor(zweFieldEditorHost* formEditor);
  ~zweListFieldEditor() override;

  ZBS_NODISCARD zbsStatus CreateWindows(afxWnd* parent);
  ZBS_NODISCARD zbsStatus OpenOnField(ztfTableCellLocator* table, std::uint16_t field, std::uint16_t row) override;
  afxWnd* GetWindow() override { return m_container.get(); }
  afxWnd* GetFocusWindow() override;
  void Show(bool show) override;
  bool IsModified() override { return false; }
  ZBS_NODISCARD zbsStatus Relayout(bool isOpen) override;
  ZBS_NODISCARD zbsStatus GetFieldRect(RECT* rect) override;
  int Commit(zbsStatus* status) override;
  ZBS_NODISCARD zbsStatus CheckAfterCalculation(bool* reload) override;
  bool IsOverridable() override;
  bool IsOverridden() override;
  void SetOverride(bool on) override;

  ztfValueEntry& GetEntry() { return m_entry; }
  zweFieldList* GetList() const { return m_container ? m_container->GetList() : nullptr; }
  // The value entry's dirty flag: a choice was typed or picked and not yet
  // stored.
  bool IsDirty() const { return m_dirty != 0; }
  void SetDirty(bool on) { m_dirty = on ? 1 : 0; }
  const zbsString& GetValueText() const { return m_text; }
  // Stores the text through the value entry as a replacement of its whole
  // text; *code gets the entry code (5 counts as 0).
  ZBS_NODISCARD zbsStatus StoreText(const std::string& text, int* code);

 private:
  ZBS_NODISCARD zbsStatus BindEntry(zbsString& text);

  ztfValueEntry m_entry;
  std::unique_ptr<zweListContainer> m_container;
  std::uint16_t m_needsFit = 1;
  std::uint16_t m_dirty = 0;
  zbsString m_text;
};
