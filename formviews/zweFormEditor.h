// The form editor of a form window: which field is current, which field
// editor is open over it, when what was typed is committed, and how the
// current field moves with Tab, Enter, the arrows, Home and End and clicks.
// Its field editors and table handler see it as a zweFieldEditorHost.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/status.h"
#include "formviews/zweFieldEditorHost.h"
#include "platform/afx/afxWnd.h"
#include "returnmodel/model/ztfFieldLocator.h"
#include "shell/framework/zafNamedTarget.h"

class zweDLTHandler;
class zweFieldEditor;
class zweFieldEditorFactory;
class zweFormRenderer;
class zweEditorHost;

// Commands and messages of the form editor.
inline constexpr UINT kZweCmdOverride = 10013;
inline constexpr UINT kZweCmdFieldActivated = 10027;

// Directions of MoveInDirection.
enum class zweDirection { kUp = 0, kDown = 1, kLeft = 2, kRight = 3 };

class zweFormEditor : public zafNamedTarget, public zweFieldEditorHost {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  zweFormEditor(zweFieldEditorFactory* factory, zweFormRenderer* renderer, zweEditorHost* view = nullptr);
  ~zweFormEditor() override;
  zweFormEditor(const zweFormEditor&) = delete;
  zweFormEditor& operator=(const zweFormEditor&) = delete;

  // Creates the table handler, the editors of kinds 1-8 (hidden children of
  // the parent) and the drill action; the first failure's status.
  ZBS_NODISCARD virtual zbsStatus Initialise(afxWnd* parent);
  ZBS_NODISCARD virtual zbsStatus RelayoutEditors();
  ZBS_NODISCARD virtual zbsStatus ActivateOpenEditor();
  virtual void ShowFieldMenu(int x, int y);
  void ClickOpenEditor() override;
  ZBS_NODISCARD virtual zbsStatus RefreshAfterCalculation();
  // The open editor made again on its field, so that it shows the field's
  // value as it stands (a value entered elsewhere); the focus stays where it
  // is and the active form and its current field are kept.
  ZBS_NODISCARD zbsStatus ReopenEditor();
  virtual bool CanAcceptValue(int format);
  ZBS_NODISCARD virtual zbsStatus AcceptValue(int format, const char* text);
  // The kind of editor of a position; 0 with status 4 when none fits.
  virtual std::uint16_t ChooseEditorKind(zbsStatus* status, ztfTableCellLocator** table, ztfTableCellLocator** cell,
                                         std::uint16_t field, std::uint16_t row);
  virtual std::uint16_t ChooseValueFieldKind(zbsStatus* status, ztfTableCellLocator* table, std::uint16_t field,
                                             std::uint16_t row);
  virtual std::uint16_t KindForSecondElement(zbsStatus*, ztfTableCellLocator*, std::uint16_t, std::uint16_t) {
    return 6;
  }
  virtual std::uint16_t KindForThirdElement(zbsStatus*, ztfTableCellLocator*, std::uint16_t, std::uint16_t) {
    return 7;
  }
  virtual std::uint16_t KindForCheckElement(zbsStatus*, ztfTableCellLocator*, std::uint16_t, std::uint16_t) {
    return 8;
  }

  // Makes (field, row) current: 1 on success, 0 on failure (the status
  // says why, 0 when the open editor refused to commit).
  int ActivateField(zbsStatus* status, std::uint16_t field, std::uint16_t row, bool reopen, bool focus);
  // 1 when nothing was to commit or the commit worked; entry errors are
  // shown only with report.
  int EndEdit(bool report) override;
  void ShowEditor(bool show, bool extra);
  void GetCurrentPosition(std::uint16_t* field, std::uint16_t* row) const;
  bool IsOpenEditorModified() const;
  // Whether the field (or table cell) lies in a smart worksheet: its
  // field record carries the mark.
  bool IsInSmartWorksheet(std::uint16_t field, std::uint16_t row);
  // The page's geometry changed (smart worksheets shown or hidden): a form
  // without a field order takes the order of the page again at its next
  // step.
  void ForgetPageOrder();
  ZBS_NODISCARD zbsStatus FirstField(std::uint16_t* field, std::uint16_t* row, bool* found, bool backwards,
                                     bool errorsOnly);
  ZBS_NODISCARD zbsStatus NextField(std::uint16_t field, std::uint16_t row, std::uint16_t* outField,
                                    std::uint16_t* outRow, bool* found, bool* wrapped, bool backwards,
                                    bool errorsOnly);
  // From the open editor's position only (status 4 otherwise): the nearest
  // element in that direction; found stays false when there is none.
  ZBS_NODISCARD zbsStatus MoveInDirection(zweDirection direction, std::uint16_t field, std::uint16_t row,
                                          std::uint16_t* outField, std::uint16_t* outRow, bool* found);
  ZBS_NODISCARD zbsStatus JumpToEnd(std::uint16_t* field, std::uint16_t* row, bool end);
  // Page Up and Page Down of a table that scrolls; 1 when the table scrolled.
  int ScrollTableByKey(UINT key);
  // The form window's table handler, or null.
  zweDLTHandler* GetTableHandler() const override;
  HWND GetTableScrollBar() const override;
  void SetCurrentFieldOfForm(std::uint16_t field, std::uint16_t row);

  bool OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;

  zweFieldEditor* GetOpenEditor() const override { return m_open; }
  std::uint16_t GetOpenKind() const { return m_openKind; }
  void SetHideOnDeactivate(bool on) { m_hideOnDeactivate = on ? 1 : 0; }
  bool IsHiding() const { return m_hiding != 0; }
  ztfFieldLocator& GetLocator() override { return m_locator; }
  zweFormRenderer* GetRenderer() const override { return m_renderer; }
  zweFieldEditorFactory* GetFactory() const override { return m_factory; }
  zweEditorHost* GetView() const override { return m_view; }
  // The view's editing mode (2 when there is no view).
  int GetEditingMode() const;

  // The Override command (Ctrl+D) and its menu entry.
  void OnOverride();
  void OnUpdateOverride(afxCmdUI* ui);

 private:
  // Tells the table handler the table of the current field (0: none).
  void NoteCurrentTable(std::uint16_t table, std::uint16_t field, std::uint16_t row);
  // Hides the open editor's window and forgets it.
  void CloseOpenEditor();
  // Whether the element's value carries the error mark.
  bool IsErrorMarked(std::uint16_t field, std::uint16_t row);
  // One step in entry order from (field, row) (0, 0: the first or last):
  // the form's field order, or for a form whose library gives none the
  // order of the page, top to bottom and left to right.
  ZBS_NODISCARD zbsStatus StepEntry(std::uint16_t field, std::uint16_t row, bool backward, bool* found,
                                    std::uint16_t* outField, std::uint16_t* outRow);
  ZBS_NODISCARD zbsStatus BuildPageOrder();

  struct Position {
    std::uint16_t field;
    std::uint16_t row;
  };
  std::vector<Position> m_pageOrder;
  bool m_pageOrderBuilt = false;

  zweFieldEditorFactory* m_factory;
  zweFormRenderer* m_renderer;
  zweEditorHost* m_view;
  HWND m_parent = nullptr;
  ztfFieldLocator m_locator;
  ztfTableCellLocator m_tableLocator;
  ztfTableCellLocator m_cellLocator;
  std::uint16_t m_boundTable = 0;
  std::uint16_t m_currentTable = 0;  // of the position ChooseEditorKind described
  zweFieldEditor* m_open = nullptr;
  std::uint16_t m_openKind = 0;
  std::uint16_t m_hideOnDeactivate = 0;
  std::uint16_t m_hiding = 0;
};
