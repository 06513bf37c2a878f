// The start-up messages: a list of commands posted to the main window one at
// a time after start-up (every enabled one) and after each return is opened
// or made (the enabled ones that are also for returns). Each command's
// handler posts kCmdInitNext when done, so the next follows only then.
//
// The pending document action: what to show once a given return is open.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/status.h"
#include "shell/framework/zafDocument.h"
#include "shell/framework/zafNamedTarget.h"

inline constexpr std::uint16_t kCmdInitFirstPass = 20025;
inline constexpr std::uint16_t kCmdInitReturnPass = 20026;
inline constexpr std::uint16_t kCmdInitNext = 20027;
// The entries' commands: program updates, the filing status of the return,
// a state return.
inline constexpr std::uint16_t kCmdCheckUpdates = 24611;
inline constexpr std::uint16_t kCmdEFileStatus = 12004;
inline constexpr std::uint16_t kCmdOfferStateReturn = 23609;

class ztpInitMsgMgr : public zafNamedTarget {
 public:
  static constexpr const char* kName = "ztpInitMsgMgr";
  // Kinds: program start only, or also for each return.
  static constexpr std::uint32_t kStartOnly = 0;
  static constexpr std::uint32_t kForReturns = 1;

  ztpInitMsgMgr() : zafNamedTarget(kName) {}
  // The program's three entries, in order.
  ZBS_NODISCARD zbsStatus AddStandardEntries();
  ZBS_NODISCARD zbsStatus AddEntry(std::uint32_t command, std::uint32_t kind, bool enabled);
  void SetEnabled(std::uint32_t command, bool enabled);
  bool IsFirstPassDone() const { return m_firstPassDone; }

  bool OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;

 private:
  struct Entry {
    std::uint32_t command;
    std::uint32_t kind;
    bool enabled;
  };
  void Next();

  std::vector<Entry> m_entries;
  int m_position = -1;
  bool m_firstPass = false;
  std::uint32_t m_kind = kForReturns;
  bool m_firstPassDone = false;
};

// Sets the enabled flag of the first start-up entry of the command, through
// the application's "ztpInitMsgMgr" target; nothing without one.
void SetStartupCommandEnabled(std::uint32_t command, bool enabled);

// The pending document action, kept by the file commands (which derive from
// it and call ShowPending from their ShowDocument).
class ztpPendingActionBase {
 public:
  enum State : std::uint16_t { kNone = 0, kShow = 1, kScreen = 2, kScreenInterview = 3, kSuppress = 5 };

  virtual ~ztpPendingActionBase() = default;
  // Go to the screen once the document is shown: kScreenInterview when the
  // return's interview mode value is set, else kScreen.
  void Set(zafDocument* document, std::uint16_t screen, std::uint32_t value2, std::uint32_t value3,
           bool interviewMode);
  void SetSuppressShow(zafDocument* document) {
    Clear();
    m_state = kSuppress;
    m_document = document;
  }
  void Clear() {
    m_state = kNone;
    m_document = nullptr;
  }
  State GetState() const { return m_state; }
  zafDocument* GetDocument() const { return m_document; }
  std::uint16_t GetScreen() const { return m_screen; }
  std::uint32_t GetValue2() const { return m_value2; }
  std::uint32_t GetValue3() const { return m_value3; }

  // Shows the document by the pending action when it is that action's
  // document, else the ordinary way; the action is cleared in every case.
  void ShowPending(zafDocument* document, bool activate);

 protected:
  // The ordinary showing (the product's interview or forms) and the return
  // level's plain showing (main form window); the file commands give them.
  virtual void ShowOrdinary(zafDocument* document, bool activate) = 0;
  virtual void ShowPlain(zafDocument* document, bool activate) = 0;
  // Saves the screen as the return's interview screen, activates the
  // document and goes to the screen.
  virtual void GoToScreen(zafDocument* document, std::uint16_t screen, std::uint32_t value2,
                          std::uint32_t value3) = 0;

 private:
  State m_state = kNone;
  zafDocument* m_document = nullptr;
  std::uint16_t m_screen = 0;
  std::uint32_t m_value2 = 0;
  std::uint32_t m_value3 = 0;
};
