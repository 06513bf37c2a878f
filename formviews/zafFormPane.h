// The program's form host window: a plain child window that shows one form
// of the return in a hosted form view and keeps it on one field (the form
// beside an interview question). It records the form, field and row it was
// asked for, replaces the view when another form is shown (cancelling the
// old view's field editing first), re-selects the field, and forgets the
// form when a notice says it was deleted. The pane joins the application's
// window list while it exists.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/status.h"
#include "formviews/zwePageView.h"
#include "platform/afx/afxWnd.h"

class zafDocument;
class ztfDocument;
class ztfFieldReference;
class ztfForm;
class zweFormView;
class zweView;

class zafFormPane : public afxWnd {
  AFX_DECLARE_DYNAMIC(zafFormPane)
  AFX_DECLARE_MESSAGE_MAP()

 public:
  // The record of what the pane shows.
  struct Record {
    ztfForm* form = nullptr;
    std::uint16_t field = 0;
    std::uint16_t row = 0;
    bool operator==(const Record&) const = default;
  };

  // The zoom the pane's views show their form at.
  static constexpr std::uint16_t kPaneZoom = 100;

  // An object only; Create makes the window.
  zafFormPane() = default;
  ~zafFormPane() override;

  // A visible child that clips its siblings and children; it joins the
  // application's window list. 4 when the window cannot be made.
  ZBS_NODISCARD zbsStatus Create(HWND parent, const RECT& rect, UINT id);

  // Resolves the reference's form (making the missing forms of its path)
  // and shows its field and row. Refused (0) while one is being shown.
  ZBS_NODISCARD virtual zbsStatus ShowFieldReference(ztfFieldReference* reference);

  // The form becomes the active one; its field and row (row 0 without a
  // field) become its current ones and the pane's record; then UpdatePane.
  // 0 without a form. Refused (0) while a show is running.
  ZBS_NODISCARD virtual zbsStatus ShowFormField(ztfForm* form, std::uint16_t field, std::uint16_t row);
  // Replaces a view that shows another form, makes a view when there is
  // none (4 without a document), and selects the recorded field.
  ZBS_NODISCARD virtual zbsStatus UpdatePane();
  // A form view of the document and the form with a pane's options; null
  // with a status. The pane creates its window.
  virtual zweView* CreatePaneView(zbsStatus* status, zafDocument* document, ztfForm* form);
  // The document the pane's views belong to: the active tax document.
  virtual zafDocument* GetPaneDocument();
  // The zoom of the pane's views; a view at another zoom is put back to it.
  virtual std::uint16_t GetPaneZoom() const { return kPaneZoom; }
  // The field the pane selects for a field of the form: for the head of a
  // group of choices (field kind 1) of a form that is not busy, the choice
  // its cell names (field + value), or the first choice when it names none.
  virtual std::uint16_t FieldToSelect(ztfForm* form, std::uint16_t field, std::uint16_t row);
  // A form view's commands in the pane: editing itemizations, selecting a
  // field, the next error, itemizing, Delvix, dynamic links and the copies
  // of multi-copy forms.
  ZBS_NODISCARD static zbsStatus RegisterPaneTargets(zweFormView* view, ztfDocument* document);
  // The page options of a pane's view: the form at the pane's zoom in a
  // small margin.
  static zwePageViewSettings PaneViewSettings();
  // Kinds 1 and 2 refresh, 4 refreshes then fetches the form again, 3
  // fetches it again; any other repaints the view at once.
  void RefreshPane(int kind);
  // On activation the window is updated and the view re-selects its field.
  void ActivatePane(bool active);

  // The hosted view first, then the pane's own handling.
  bool OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;

  zweView* GetView() const { return m_view; }
  const Record& GetRecord() const { return m_record; }
  const Record& GetShown() const { return m_shown; }
  // The recorded form's title (with its parents'); false without a form.
  virtual bool GetFormTitle(std::string* title) const;
  // Makes the form its form set's active one and its field and row the
  // current ones.
  virtual void SelectOnForm(ztfForm* form, std::uint16_t field, std::uint16_t row);
  // What the two above do for any form.
  static bool TitleOf(ztfForm* form, std::string* title);
  static void Select(ztfForm* form, std::uint16_t field, std::uint16_t row);

 protected:
  void OnSize(UINT type, int cx, int cy);
  void OnPaint();
  // kZweMsgFormRemoved (lParam the form as a ztfFormBase*).
  LRESULT OnFormDeleted(WPARAM wParam, LPARAM lParam);
  LRESULT OnViewClosing(WPARAM wParam, LPARAM lParam);
  void OnNcDestroy() override;
  void DropView();
  void Refetch();

  zweView* m_view = nullptr;
  Record m_record;
  Record m_shown;
  bool m_showing = false;
  bool m_resolving = false;
  bool m_registered = false;
};
