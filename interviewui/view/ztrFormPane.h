// The form pane of the interview view ("FormView"): shown under the dialog
// pane when the current question belongs to a form. A header band with the
// form's title and a "&Go To Forms" button stands above the form host,
// which shows the form itself and keeps it on the question's field.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "formviews/zafFormPane.h"
#include "toolkit/zwdBitmapButton.h"
#include "toolkit/zwdDraw.h"
#include "toolkit/zwdFill.h"
#include "toolkit/zwdLine.h"
#include "toolkit/zwdText.h"
#include "toolkit/zwdTextStyle.h"

// What the form pane's host asks of the levels above: the product makes
// the interview's form views (with the interview's field command targets).
// With none installed the host does its own work.
class ztrFormPaneServices {
 public:
  virtual ~ztrFormPaneServices() = default;
  virtual zafDocument* GetDocument() = 0;
  // A view of the form, or null with a status.
  virtual zweView* CreateView(zbsStatus* status, zafDocument* document, ztfForm* form) = 0;
  // The form's title, and the form made its set's active one with the
  // field current: by default as the form host does it.
  virtual bool GetTitle(ztfForm* form, std::string* title) { return zafFormPane::TitleOf(form, title); }
  virtual void Select(ztfForm* form, std::uint16_t field, std::uint16_t row) {
    zafFormPane::Select(form, field, row);
  }
  // The field the host selects for a field of the form: the form host's
  // own rule (the choice a choice group's head names).
  virtual std::uint16_t FieldToSelect(zafFormPane* host, ztfForm* form, std::uint16_t field, std::uint16_t row) {
    return host->zafFormPane::FieldToSelect(form, field, row);
  }
};

// The form host inside the form pane, ready once a form was shown.
class ztrFormPaneHost : public zafFormPane {
  AFX_DECLARE_DYNAMIC(ztrFormPaneHost)

 public:
  // Installed once at start-up (null: none); not owned.
  static void SetServices(ztrFormPaneServices* services);
  static ztrFormPaneServices* GetServices();

  zafDocument* GetPaneDocument() override;
  // The services' view, else the host's; a status deletes it, no view is 3.
  zweView* CreatePaneView(zbsStatus* status, zafDocument* document, ztfForm* form) override;
  bool GetFormTitle(std::string* title) const override;
  void SelectOnForm(ztfForm* form, std::uint16_t field, std::uint16_t row) override;
  std::uint16_t FieldToSelect(ztfForm* form, std::uint16_t field, std::uint16_t row) override;
  ZBS_NODISCARD zbsStatus ShowFormField(ztfForm* form, std::uint16_t field, std::uint16_t row) override;
  bool IsReady() const { return m_ready != 0; }

 private:
  std::uint32_t m_ready = 0;
};

class ztrFormPane : public afxWnd {
  AFX_DECLARE_DYNAMIC(ztrFormPane)
  AFX_DECLARE_MESSAGE_MAP()

 public:
  // The pane's id in the view, and its host's in the pane.
  static constexpr UINT kPaneId = 300;
  static constexpr UINT kCmdGoToForms = 21001;
  static constexpr UINT kCmdSwitchToForms = 21002;
  // The navigation library's Go To Forms images and tip.
  static constexpr std::uint16_t kGoToFormsBitmap = 1064;
  static constexpr std::uint16_t kGoToFormsTable = 1507;
  static constexpr std::uint16_t kGoToFormsTip = 336;

  // What the view hands the pane: its form area (view client coordinates),
  // its horizontal margin, the title font and the screen colours of the
  // border, the band and the title.
  struct Setup {
    RECT area{};
    int margin = 0;
    zwdLogFont titleFont;
    COLORREF border = 0x02000000;
    COLORREF band = 0x02C6CED6;  // RGB(214, 206, 198)
    COLORREF title = 0x02000000;
  };

  // Makes the pane in the owner view (4 when its window cannot be made, 3
  // without memory, 10250 when the header cannot be laid out).
  ztrFormPane(zbsStatus* status, afxWnd* owner, const Setup& setup);
  ~ztrFormPane() override;

  // The host shows the form; the header takes its title (10250 without
  // one) and repaints only when the title changed. The keyboard focus stays
  // where it was outside the pane.
  ZBS_NODISCARD virtual zbsStatus ShowForm(ztfForm* form, std::uint16_t field = 0, std::uint16_t row = 0);
  // A notice to the host: 1 and 2 update the form view, 3 fetches the form
  // again, 4 both, others repaint it.
  void Notify(int notice);
  // With a flag: the host's window is updated and its view goes to the
  // current field.
  void Refresh(int flag);
  // After a page rebuilt in place is shown: the form view is brought to the
  // current field again.
  void OnPageShown() { Refresh(1); }
  // Lays the header out: the band, the button and the centred title.
  ZBS_NODISCARD zbsStatus LayoutHeader();
  // The host under the band, the pane in the form area.
  void Layout(const RECT& area);

  bool OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;

  afxWnd* GetOwnerView() const { return m_owner; }
  ztrFormPaneHost* GetHost() const { return m_host.get(); }
  zwdBitmapPushButton* GetGoToFormsButton() const { return m_button.get(); }
  const RECT& GetBand() const { return m_band; }
  const std::string& GetTitle() const { return m_titleStyle.GetText(); }
  ztfForm* GetShownForm() const { return m_form; }
  // Every header repaint since creation (for the tests).
  int GetHeaderRepaints() const { return m_headerRepaints; }
  RECT GetLastRepaintedBand() const { return m_lastRepainted; }

 protected:
  void OnGoToForms();
  void OnPaint();
  void SetTitle(const std::string& title);

 private:
  [[maybe_unused]] afxWnd* m_owner;
  Setup m_setup;
  std::unique_ptr<ztrFormPaneHost> m_host;
  std::unique_ptr<zwdBitmapPushButton> m_button;
  ztfForm* m_form = nullptr;
  zwdDraw m_root;
  zwdBorder* m_border = nullptr;  // owned by the root
  zwdFill* m_fill = nullptr;      // owned by the root
  zwdText* m_title = nullptr;     // owned by the fill
  zwdTextStyle m_titleStyle;
  RECT m_band{};
  int m_headerRepaints = 0;
  RECT m_lastRepainted{};
};
