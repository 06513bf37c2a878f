// The supporting details dialog: an itemised list hanging under one field,
// shown in an embedded form view with buttons to sort it, delete a line,
// remove the whole list, print it and get help. Closing the dialog with no
// entries left, or after Remove, deletes the list.
#pragma once

#include <cstdint>
#include <string>

#include "formviews/zweFormDialog.h"
#include "formviews/zweFormView.h"
#include "toolkit/zwdView.h"

// Template, controls, texts and commands of the dialog.
inline constexpr std::uint16_t kZweSupportingDetailsTemplate = 10003;
namespace zweDetailsIds {
inline constexpr int kSort = 1000, kDeleteLine = 1002, kPrint = 1004, kClose = 1003, kRemove = 1005, kHelp = 1006;
}  // namespace zweDetailsIds
inline constexpr std::uint16_t kIdsSupportingDetails = 10569;
inline constexpr std::uint16_t kIdsRemoveDetails = 10572;
inline constexpr std::uint16_t kIdsSplitStatement = 10657;
// The view kind of embedded form views (their context menu).
inline constexpr UINT kZweEmbeddedFormMenu = 10004;
// A definition flag: the form is a split statement.
inline constexpr std::int32_t kZweSplitStatementFlag = 0x4000;

class zweSupportingDetailsDialog : public zweFormDialog {
  AFX_DECLARE_DYNAMIC(zweSupportingDetailsDialog)
  AFX_DECLARE_MESSAGE_MAP()

 public:
  zweSupportingDetailsDialog(ztfDocument* document, ztfForm* form,
                             std::uint16_t templateId = kZweSupportingDetailsTemplate);
  // Deletes the form when it holds no entries or Remove was chosen, and
  // tells the application's windows that its parent changed.
  ~zweSupportingDetailsDialog() override;

  zweFormView* CreateView(RECT* area) override;
  bool OnInitDialog() override;
  // Sort when the table has rows; Delete Line when the current row holds
  // an entry; print when printing is possible.
  void OnIdleRefresh() override;

  bool IsRemoveSet() const { return m_remove != 0; }
  const std::string& GetHelpScreen() const { return m_helpScreen; }

 protected:
  // The list's view settings: a vertical scroll bar, zoom 100 fitted to
  // the width, margins of 5, the embedded views' menu.
  static void GetListSettings(zwePageViewSettings* page, zweFormViewSettings* settings);
  // Creates the view's window over the area and fits the dialog to the
  // page (made with those page settings): a shorter form makes the dialog
  // shorter, the buttons move up with its bottom. Takes the view; null when
  // it is null or its window cannot be made.
  zweFormView* PlaceView(zweFormView* view, const zwePageViewSettings& page, RECT* area,
                         UINT controlId = kZwdViewId);
  void OnSort();
  void OnDeleteLine();
  void OnRemove();
  void OnHelp();
  // Sends the command to the main window when the application enables it.
  void SendIfEnabled(UINT command);
  void SetEnabled(int id, bool on);

  std::uint32_t m_remove = 0;
  std::string m_helpScreen = "Scr8670";
};
