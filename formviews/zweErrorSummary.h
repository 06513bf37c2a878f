// The error summary: the document's "znvErrorSummary" target, which keeps a
// snapshot of the entry table, opens the "Form Errors" window and goes to
// the field of an entry; the window itself (layout 11302), docked at the top
// of the main window or floating; and the form window's "Find Next Error".
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/status.h"
#include "shell/app/ztpEntryTable.h"
#include "shell/framework/zafNamedTarget.h"
#include "toolkit/zwdLayout.h"

class afxCmdUI;
class afxFont;
class zwdEmbossedLabel;
class zwdNumberedListBox;
class ztfDocument;
class ztfFormBase;
class zweErrorSummaryView;
class zweFormView;

// Commands, messages, resources and texts.
inline constexpr UINT kZweCmdErrorSummary = 11300;
inline constexpr UINT kZweCmdNextError = 10008;
inline constexpr UINT kZweMsgReturnActivated = 0x859;  // wParam: activation
inline constexpr std::uint16_t kZweErrorLayout = 11302;
inline constexpr std::uint16_t kZweErrorMenu = 11301;
inline constexpr std::uint16_t kZweErrorListMenu = 11302;
inline constexpr std::uint16_t kZweErrorIcon = 11301;
inline constexpr std::uint16_t kIdsNoErrors = 11350;
inline constexpr std::uint16_t kIdsOneError = 11351;
inline constexpr std::uint16_t kIdsSomeErrors = 11352;
inline constexpr std::uint16_t kIdsErrorReport = 11355;
inline constexpr std::uint16_t kIdsHeaderFace = 11356;
inline constexpr std::uint16_t kIdsNoErrorOnForm = 12334;

// Where an entry of the snapshot sits.
struct zweSnapshotEntry {
  ztfFormBase* form = nullptr;
  std::uint16_t field = 0;
  std::uint16_t row = 0;
  bool operator==(const zweSnapshotEntry&) const = default;
};

class znvErrorSummary : public zafNamedTarget, public ztpEntryTable::SummaryTarget {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  // The document whose forms the entries name, and the table they come
  // from.
  znvErrorSummary(ztfDocument* document, zbsEntryTable* table);
  ~znvErrorSummary() override;

  // Makes the window (not yet created); none when it cannot be made.
  virtual zweErrorSummaryView* CreateSummaryWindow();
  // Raises the window, or makes it docked at the top of the main window
  // and gives the focus back; 3 when the window or its bar cannot be made.
  ZBS_NODISCARD zbsStatus OpenErrorSummary();
  // The window rebuilds its list, when there is one.
  ZBS_NODISCARD zbsStatus Refresh();
  ZBS_NODISCARD zbsStatus RefreshList() override { return Refresh(); }
  // Reads every entry's text ("&" doubled) and place.
  ZBS_NODISCARD zbsStatus TakeSnapshot();
  // The table's text at the index still equals the snapshot's.
  bool IsEntryCurrent(int index) const;
  // Shows the form of the entry with its field selected; an entry that the
  // table no longer has refreshes the window instead.
  ZBS_NODISCARD zbsStatus GoToEntry(int index);

  int GetCount() const { return static_cast<int>(m_entries.size()); }
  const std::vector<std::string>& GetTexts() const { return m_texts; }
  const std::vector<zweSnapshotEntry>& GetEntries() const { return m_entries; }
  zweErrorSummaryView* GetWindow() const { return m_window; }
  zweErrorSummaryView** GetWindowSlot() { return &m_window; }
  ztfDocument* GetDocument() const { return m_document; }
  zbsEntryTable* GetTable() const { return m_table; }

 protected:
  void OnErrorSummary();
  void OnUpdateErrorSummary(afxCmdUI* ui);

 private:

  ztfDocument* m_document;
  zbsEntryTable* m_table;
  zweErrorSummaryView* m_window = nullptr;
  std::vector<std::string> m_texts;
  std::vector<zweSnapshotEntry> m_entries;
};

class zweErrorSummaryView : public zwdLayoutView {
  AFX_DECLARE_DYNAMIC(zweErrorSummaryView)
  AFX_DECLARE_MESSAGE_MAP()

 public:
  static constexpr int kList = 11308;
  static constexpr int kPrint = 11309;
  static constexpr int kClose = 11310;
  static constexpr int kGoTo = 11311;
  static constexpr int kHeader = 11313;
  static constexpr int kDock = 11314;
  static constexpr int kIcon = 11315;
  static constexpr int kHelp = 11316;
  // The printed list's header and its print status dialog, animation and
  // frame count.
  static constexpr std::uint16_t kReportTitle = 11355;
  static constexpr std::uint32_t kPrintDialog = 8005;
  static constexpr std::uint32_t kPrintAnimation = 8000;
  static constexpr std::uint32_t kPrintFrames = 6;

  // The slot names this view while it lives.
  zweErrorSummaryView(zbsStatus* status, zweErrorSummaryView** slot, zafDocument* owner, znvErrorSummary* snapshot,
                      std::uint16_t layoutId = kZweErrorLayout, std::uint16_t menuId = kZweErrorMenu);
  ~zweErrorSummaryView() override;

  afxFrameWnd* CreateFrame(int kind) override;
  void OnStaticRecord(const zwdLayoutRecord& r) override;
  bool OnLayoutRecord(const zwdLayoutRecord& r) override;
  bool OnLayoutLoaded() override;
  // Beeps when there is no room to dock.
  ZBS_NODISCARD zbsStatus FloatOrDock(std::uint16_t alignment) override;

  virtual void UpdateTitle();
  virtual bool CreateErrorListBox(const zwdLayoutRecord& r);
  virtual void RecordPlacements();
  virtual void UpdateHeader();
  ZBS_NODISCARD virtual zbsStatus FillList();
  // Drops a selection whose entry changed, takes a new snapshot and shows it.
  ZBS_NODISCARD zbsStatus Refresh();
  // Prints the list under "CALVARIN ERROR REPORT", named by the layout's
  // caption; 0 and nothing printed when the list is empty.
  ZBS_NODISCARD zbsStatus PrintList();

  int GetSelectedIndex() const { return m_selected; }
  zwdNumberedListBox* GetList() const { return m_list.get(); }
  std::string GetHeaderText() const;

 protected:
  void OnSize(UINT type, int cx, int cy);
  void OnPaint();
  void OnListSelect();
  void OnGoTo();
  void OnCloseWindow();
  void OnHelp();
  void OnDock();
  void OnUpdateGoTo(afxCmdUI* ui);
  void OnUpdatePrint(afxCmdUI* ui);
  void OnPrint();
  bool HasLines() const;
  void OnUpdateDock(afxCmdUI* ui);
  LRESULT OnReturnActivated(WPARAM wParam, LPARAM lParam);
  void UpdateControls();
  znvErrorSummary* GetSnapshot() const { return m_snapshot; }
  // The list's place in the layout with its right and bottom margins.
  const zwdWindowPlacement& GetListPlacement() const { return m_listPlacement; }

 private:
  znvErrorSummary* m_snapshot;
  zweErrorSummaryView** m_slot;
  std::unique_ptr<zwdNumberedListBox> m_list;
  zwdWindowPlacement m_listPlacement;
  HICON m_icon = nullptr;
  POINT m_iconAt{0, 0};
  int m_selected = -1;
  std::unique_ptr<zwdEmbossedLabel> m_header;
  std::unique_ptr<afxFont> m_headerFont;
};

// "Find Next Error" of a form window: the next field in error after the
// current one, wrapping; message 12334 when the form has none.
class zfmCmdNextErrorField : public zafNamedTarget {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  explicit zfmCmdNextErrorField(zweFormView* view);
  // The walk's status; 11050 after the message was shown.
  ZBS_NODISCARD zbsStatus GoToNextError();

 private:
  void OnNextError();
  zweFormView* m_view;
};
