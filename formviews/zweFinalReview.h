// The final review's windows: the "Final Review Choices" dialog (template
// 11100) where the user picks the reviews to run, and the final review
// window (layout 11101 "%s - Final Review"), which shows one review item at
// a time under a banner for its kind, steps through the items, goes to the
// field an item is about and starts over.
//
// The item's text shows in a formatted-text pane with its styles and
// links: a line of a form that it names opens the form at that line, the
// form made through the document's form opener when the return lacks it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "formviews/ztfDocumentTargets.h"
#include "foundation/status.h"
#include "shell/framework/zafDialog.h"
#include "toolkit/zwdEmbossedLabel.h"
#include "toolkit/zwdLayout.h"
#include "toolkit/zwdTextView.h"

class afxCmdUI;
class ztfDocument;
class ztfFieldReference;
class ztfForm;
class ztfObjectList;
class zweFinalReviewWalker;
class zwdMemoryDC;
class zwdPicture;

namespace zweFinalReviewIds {
inline constexpr std::uint16_t kChoicesTemplate = 11100;
inline constexpr std::uint16_t kLayout = 11101;
inline constexpr std::uint16_t kContextMenu = 11100;
inline constexpr int kChoiceFrame = 1010;
inline constexpr int kFirstChoice = 1000;
inline constexpr int kLastChoice = 1009;
inline constexpr UINT kBanner = 11100;
inline constexpr UINT kPane = 11101;
inline constexpr UINT kNext = 11102;
inline constexpr UINT kPrevious = 11103;
inline constexpr UINT kRecheck = 11104;
inline constexpr UINT kPrint = 11105;
inline constexpr UINT kClose = 11106;
inline constexpr UINT kName = 11107;
inline constexpr UINT kGoToError = 11108;
inline constexpr UINT kFloatOrDock = 10020;
// The item's print: status dialog, animation and its frame count.
inline constexpr std::uint32_t kPrintDialog = 8005;
inline constexpr std::uint32_t kPrintAnimation = 8000;
inline constexpr std::uint32_t kPrintFrames = 6;
// Banners: kind 2 (an error), kind 1 (a missing entry), kind 0 (a tip) and
// the end of the review.
inline constexpr std::uint16_t kErrorBanner = 11100;
inline constexpr std::uint16_t kMissingBanner = 11101;
inline constexpr std::uint16_t kTipBanner = 11102;
// The end text, its closing sentence, the transparent colour and the name
// font's face.
inline constexpr std::uint16_t kEndText = 11155;
inline constexpr std::uint16_t kEndClosing = 11156;
inline constexpr std::uint16_t kTransparentText = 11157;
inline constexpr std::uint16_t kNameFace = 11158;
// The document's message that the return was deactivated (wParam 0).
inline constexpr UINT kMsgReturnActivation = 0x859;
}  // namespace zweFinalReviewIds

// "Final Review Choices": a check box per review of the set (the first six).
class zweReviewChoicesDialog : public zafDialog {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  explicit zweReviewChoicesDialog(zweFinalReviewWalker* walker);
  bool OnInitDialog() override;
  // Clears the choice, picks every checked review and closes with IDOK.
  void OnOK() override;

 private:
  void OnCheck(UINT id);
  bool AnyChecked() const;
  zweFinalReviewWalker* m_walker;
};

// The text pane: the item's text laid out with its styles and links. A
// line of a form (its reference "FORM.KEY[row]") opens that form with the
// line's field current; a topic link opens its help topic. The pointer
// over a link is the hand.
class zweReviewTextPane : public zwdTextView {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  zweReviewTextPane() : zwdTextView(0xFFFFFF, 0x02FF0000) {}
  bool Create(afxWnd* parent, const RECT& rect, UINT id);
  void SetDocument(ztfDocument* document) { m_document = document; }
  // A plain text.
  void SetText(const std::string& text);
  // A copy of the list; its composed text is kept for GetText.
  void SetText(const ztfObjectList& text);
  const std::string& GetText() const { return m_text; }
  void PostNcDestroy() override { delete this; }
  // The text's distance from the pane's edges (pixels).
  static constexpr int kMargin = 7;

  void OpenLink(ztfTextLink* link) override;
  void PaintText(HDC dc, const RECT& clip) override;
  // The link at a point of the pane, or null.
  ztfTextLink* LinkAt(POINT client) const;
  // The form and line a reference names, shown. A form the return lacks is
  // opened through the document's form opener, which finds or makes it;
  // nothing shows when the reference names no form or line of the library
  // or the opening is cancelled.
  void GoToFieldReference(const std::string& reference);

 protected:
  LRESULT OnSetCursor(WPARAM wParam, LPARAM lParam);
  void OnSize(UINT kind, int cx, int cy);
  void OnLButtonDown(UINT flags, POINT point);

 private:
  void FitText();
  // The form of the reference made or found through the document's form
  // opener; null when it cannot be had.
  ztfForm* OpenMissingForm(ztfFieldReference& field);
  std::string m_text;
  ztfDocument* m_document = nullptr;
};

class zweFinalReviewView : public zwdLayoutView, public zrvReviewWindow {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  // The window for the document, walking the reviews with a walker the
  // command's factories make; the status of making the walker.
  zweFinalReviewView(zbsStatus* status, zrvCmd* command, ztfDocument* owner);
  ~zweFinalReviewView() override;

  void OnStaticRecord(const zwdLayoutRecord& r) override;
  bool OnLayoutRecord(const zwdLayoutRecord& r) override;
  bool OnLayoutLoaded() override;
  ZBS_NODISCARD zbsStatus FloatOrDock(std::uint16_t alignment) override;
  bool PreTranslateMessage(MSG* msg) override;

  void UpdateTitle();
  bool RecordPlacements();
  void ShowFirstItem();
  // Prints the text of the item on screen under the frame's title; 0 and
  // nothing printed when no item is shown.
  ZBS_NODISCARD zbsStatus PrintItem();
  ZBS_NODISCARD zbsStatus UpdateBanner();
  ZBS_NODISCARD zbsStatus NextItem();
  ZBS_NODISCARD zbsStatus PreviousItem();
  void DrawBanner();

  zweFinalReviewWalker* GetWalker() const { return m_walker.get(); }
  zweReviewTextPane* GetPane() const { return m_pane; }
  bool IsShowingEnd() const { return m_atEnd != 0; }
  std::uint16_t GetBannerId() const { return m_bannerId; }
  const RECT& GetBannerRect() const { return m_banner; }
  zwdEmbossedLabel* GetNameControl() const { return m_name.get(); }
  void ForgetCommand() override { m_command = nullptr; }
  void CloseForReturn() override { OnCloseCommand(); }
  afxWnd* GetReviewFrame() const override;

 protected:
  void OnNext();
  void OnUpdateNext(afxCmdUI* ui);
  void OnPrevious();
  void OnUpdatePrevious(afxCmdUI* ui);
  void OnGoToError();
  void OnUpdateGoToError(afxCmdUI* ui);
  void OnRecheck();
  void OnPrint();
  void OnUpdatePrint(afxCmdUI* ui);
  void OnCloseCommand();
  void OnFloatOrDock();
  void OnUpdateFloatOrDock(afxCmdUI* ui);
  LRESULT OnReturnActivation(WPARAM wParam, LPARAM lParam);
  void OnSize(UINT kind, int cx, int cy);
  BOOL OnEraseBkgnd(HDC dc);
  void OnPaint();
  void OnDestroy();

 private:
  bool CanGoToError();
  bool CanPrintItem() const;
  bool IsDocked();
  void ShowText(const std::string& text);

  zrvCmd* m_command;
  ztfDocument* m_document;
  std::unique_ptr<zweFinalReviewWalker> m_walker;
  RECT m_banner{};
  zweReviewTextPane* m_pane = nullptr;
  afxWnd* m_host = nullptr;
  std::unique_ptr<zwdPicture> m_bitmap;
  std::uint16_t m_bannerId = 0;
  std::uint32_t m_bannerKind = 0xFFFFFFFFU;
  std::unique_ptr<zwdMemoryDC> m_memory;
  COLORREF m_transparent = RGB(255, 0, 255);
  std::uint32_t m_atEnd = 0;
  std::unique_ptr<zwdEmbossedLabel> m_name;
  std::unique_ptr<afxFont> m_nameFont;
};
