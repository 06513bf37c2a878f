// Commands of the Forms menu and of form windows that act on the active
// form or the current field: removing a form after its confirmation, Select
// Line, the supporting-details prompt, the drill to a field's source and
// linking a field to a form; the form window's field drill; and the label of
// a field's kind.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/status.h"
#include "platform/wincore/wincore.h"
#include "shell/framework/zafDialog.h"
#include "shell/framework/zafNamedTarget.h"

class afxCmdUI;
class ztfDocument;
class ztfForm;
class ztfFormBase;
class zweEditorHost;
class zwdTreeCtrl;

// Commands, resources and texts.
inline constexpr UINT kZfmCmdSelectLine = 12210;
inline constexpr UINT kZfmCmdRemoveForm = 12212;
inline constexpr UINT kZfmCmdSupportingDetails = 12213;
inline constexpr UINT kZfmCmdDelvix = 10009;
inline constexpr UINT kZfmCmdLinkField = 10010;
// To every window: a form changed its links or children (lParam the form).
inline constexpr UINT kZfmMsgRepaintForm = 0x84D;
inline constexpr std::uint16_t kZfmSelectLineTemplate = 12208;
inline constexpr std::uint16_t kZfmDetailsTemplate = 12210;
inline constexpr std::uint16_t kZfmRemoveTemplate = 12212;
inline constexpr std::uint16_t kZfmRemovePromptTemplate = 12213;
inline constexpr std::uint16_t kZfmRemoveTreeTemplate = 12214;
inline constexpr std::uint16_t kZfmRemoveTreePromptTemplate = 12215;
inline constexpr std::uint16_t kIdsCannotRemoveCaption = 12307;
inline constexpr std::uint16_t kIdsCannotRemove = 12308;
inline constexpr std::uint16_t kIdsRemoveQuestion = 12309;
inline constexpr std::uint16_t kIdsRemoveMenuText = 12312;
inline constexpr std::uint16_t kIdsNotInThisVersion = 10598;

// The text with every "&" doubled, so that it shows literally.
std::string zfmLiteral(const std::string& text);

// Destroys the windows of the form's child forms (the last child first, each
// after its own children) and then the form's own window.
void zfmDestroyFormWindows(ztfDocument* document, ztfFormBase* form);

// --- removing a form -------------------------------------------------------
class zfmRemoveForm : public zafNamedTarget {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  explicit zfmRemoveForm(ztfDocument* document);

  // Loads the prompt (none for 0) and confirms.
  bool RemoveFormAsk(ztfFormBase* form, std::uint16_t flags, std::uint16_t promptId);
  // Flags 0 removes without asking; else the form's removal state decides
  // which confirmation shows (none: not removed). True when removed.
  virtual bool ConfirmRemove(ztfFormBase* form, std::uint16_t flags, const std::string& prompt);
  // Destroys the windows of the form's children and of the form, deletes
  // it and repaints the parent of a supporting-details form.
  ZBS_NODISCARD virtual zbsStatus RemoveForm(ztfFormBase* form);
  // Runs a confirmation: the plain one, or (tree) the one that lists the
  // connected forms; answers its result (6 Yes).
  virtual INT_PTR RunConfirmation(bool tree, const std::string& prompt);

  ztfFormBase* GetAskedForm() const { return m_form; }
  ztfDocument* GetDocument() const { return m_document; }

 protected:
  void OnRemove();
  void OnUpdateRemove(afxCmdUI* ui);

 private:
  ztfFormBase* ActiveForm() const;

  ztfDocument* m_document;
  ztfFormBase* m_form = nullptr;
};

// "Remove this Form?": Yes (6) or No (7); Enter answers No.
class zfmRemoveFormDialog : public zafDialog {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  zfmRemoveFormDialog(zfmRemoveForm* asking, const std::string& prompt = std::string());
  bool OnInitDialog() override;

 private:
  void OnYes();
  void OnNo();
  zfmRemoveForm* m_asking;
  std::string m_prompt;
};

// "Remove these Forms?": the form and every form removed with it in a tree.
class zfmRemoveFormsDialog : public zafDialog {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  zfmRemoveFormsDialog(zfmRemoveForm* asking, const std::string& prompt = std::string());
  ~zfmRemoveFormsDialog() override;
  bool OnInitDialog() override;
  zwdTreeCtrl* GetTree() const { return m_tree.get(); }

 private:
  void OnRemoveListed();
  void OnExpand();
  void OnCollapse();
  void OnShowSelected();
  void OnSelChanged(NMHDR* header, LRESULT* result);
  void OnItemExpanding(NMHDR* header, LRESULT* result);
  void UpdateButtons(bool hasChildren, bool expanded);
  void ExpandSelected(bool expand);

  zfmRemoveForm* m_asking;
  std::string m_prompt;
  std::unique_ptr<zwdTreeCtrl> m_tree;
};

// --- Select Line -------------------------------------------------------------
class zweSelectLineDialog : public zafDialog {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  static constexpr int kList = 1003;
  explicit zweSelectLineDialog(zweEditorHost* view);
  bool OnInitDialog() override;
  void OnOK() override;
  // Lists each field of the form once, in tab order; 3 when a line cannot
  // be added.
  ZBS_NODISCARD zbsStatus Fill();
  std::uint16_t GetField() const { return m_field; }
  std::uint16_t GetRow() const { return m_row; }

 private:
  zweEditorHost* m_view;
  std::uint16_t m_field = 0;
  std::uint16_t m_row = 0;
};

class zfmCmdSelectField : public zafNamedTarget {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  explicit zfmCmdSelectField(zweEditorHost* view);
  ZBS_NODISCARD zbsStatus SelectLine();

 private:
  void OnSelectLine();
  void OnUpdateSelectLine(afxCmdUI* ui);
  zweEditorHost* m_view;
};

// --- supporting details of the current field ---------------------------------
class zfmEditItemization : public zafNamedTarget {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  // view null: the return's active position.
  zfmEditItemization(zweEditorHost* view, ztfDocument* document);
  // The child form of the current field and row, or none.
  ztfFormBase* FindDetails() const;
  // Asks whether to open or remove the details; the dialog's answer.
  INT_PTR Prompt();
  // Removes the supporting details (the product's check comes first).
  virtual void RemoveDetails(ztfFormBase* details);
  // Runs the choice dialog: 1000 open, 1001 remove, IDCANCEL.
  virtual INT_PTR RunChoice();
  ztfDocument* GetDocument() const { return m_document; }

 private:
  void OnPrompt();
  zweEditorHost* m_view;
  ztfDocument* m_document;
};

// --- drill and link ------------------------------------------------------------
class ztfFieldCommandBase : public zafNamedTarget {
 public:
  ztfFieldCommandBase(const char* name, zweEditorHost* view);
  // The window's document and form and the form's current field and row;
  // false when any is missing.
  bool GetFieldContext(ztfDocument** document, ztfForm** form, std::uint16_t* field, std::uint16_t* row) const;
  virtual bool CanRun(std::string* text) = 0;
  // Drills in the mode: shows the form reached (or, linking, repaints its
  // windows).
  ZBS_NODISCARD zbsStatus Run(std::uint16_t mode);

 protected:
  zweEditorHost* m_view;
};

class ztfFieldDelvixTarget : public ztfFieldCommandBase {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  explicit ztfFieldDelvixTarget(zweEditorHost* view);
  // The field has a source form this edition carries; its title to text.
  bool CanRun(std::string* text) override;

 private:
  void OnDelvix();
  void OnUpdateDelvix(afxCmdUI* ui);
};

class ztfFieldDynamicLinkTarget : public ztfFieldCommandBase {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  explicit ztfFieldDynamicLinkTarget(zweEditorHost* view);
  bool CanRun(std::string* text) override;

 private:
  void OnLink();
  void OnUpdateLink(afxCmdUI* ui);
};

// The form window's drill, run when a drillable field is activated.
class zweFieldDrill {
 public:
  zweFieldDrill(zweEditorHost* view, ztfForm* form) : m_view(view), m_form(form) {}
  // 1 when the drill was handled.
  int Run();

 private:
  zweEditorHost* m_view;
  ztfForm* m_form;
};

// The string id that names a field's kind (10568: none).
std::uint16_t GetFieldKindLabel(std::uint16_t valueType, std::uint16_t subType, std::uint32_t fieldFlags,
                                std::uint32_t secondFlags, bool editable, bool drill);
