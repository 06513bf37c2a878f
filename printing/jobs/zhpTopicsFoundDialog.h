// "Topics Found: %s": when a help search finds several topics the user
// picks one (template 11204, list box 11222). The dialog is made over the
// search's list of found topics; on OK the chosen topic's name is kept.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/status.h"
#include "shell/framework/zafDialog.h"

// The topics a help search found, in the order they are listed.
class zhpTopicList {
 public:
  virtual ~zhpTopicList() = default;
  virtual std::uint16_t GetCount() const = 0;
  // The text shown for topic i.
  virtual std::string GetText(std::uint16_t i) const = 0;
  // The name by which topic i is opened.
  virtual std::string GetName(std::uint16_t i) const = 0;
};

class zhpTopicsFoundDialog : public zafDialog {
 public:
  static constexpr std::uint16_t kTemplate = 11204;
  static constexpr int kList = 11222;
  // The longest caption shown.
  static constexpr std::size_t kCaptionLimit = 249;

  zhpTopicsFoundDialog(std::uint16_t templateId, afxWnd* parent, const zhpTopicList* topics);

  bool OnInitDialog() override;
  // With a selection, its topic's name is kept and the dialog ends with OK;
  // without one it stays open.
  void OnOK() override;
  // Empty until OK.
  const std::string& GetChosenName() const { return m_chosen; }
  // The last status of filling the list: 10250 without the list box, 3
  // when an item could not be added.
  zbsStatus GetFillStatus() const { return m_fillStatus; }

 protected:
  ZBS_NODISCARD virtual zbsStatus FillList();

 private:
  const zhpTopicList* m_topics;
  std::string m_chosen;
  zbsStatus m_fillStatus = 0;
};
