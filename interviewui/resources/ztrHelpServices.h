// What the interview asks of the help library, which sits above it: help
// titles by name, the help side panel on a topic, the help data of the
// document's help menu target, and the title table. The help library
// installs its implementation at start-up; with none, the interview goes
// on without help (titles 0, topics not shown).
#pragma once

#include <cstdint>
#include <memory>

#include "platform/wincore/wintypes.h"

class ztfObjectList;

class ztrHelpServices {
 public:
  virtual ~ztrHelpServices() = default;

  // The help title 25750-25764 whose name equals the name (case ignored);
  // 0 when none.
  virtual std::uint16_t FindHelpTitleByName(const char* name) = 0;
  // Opens or raises the help side panel on the topic (title 4 for screen
  // help); 0 when it cannot.
  virtual int OpenHelpTopic(const char* topic, std::uint16_t title, int flag) = 0;
  // The help data of the document's "zhpMenu" target, counted; null
  // without one. Every lock is matched by an unlock.
  virtual void* LockHelpData() = 0;
  virtual void UnlockHelpData() = 0;
  // The title an alias stands for; the title number of a title id; 1 when
  // the title's file opened for the window.
  virtual std::uint16_t MapTitleAlias(std::uint16_t id) = 0;
  virtual std::uint16_t MapTitleId(std::uint16_t id) = 0;
  virtual int OpenTitle(std::uint16_t number, HWND window, int flag) = 0;
  // The text bubble: a visible child of the window that shows its window
  // text; the interview moves, reparents, fills and hides it. Null when
  // it cannot be made (the services without one).
  virtual HWND CreateTextBubble(HWND) { return nullptr; }
  // Whether the active document has the help menu target ("zhpMenu").
  virtual bool HasHelpMenu() { return LockHelpDataPresent(); }
  // Opens the video window (modeless, owned by the window, at the place in
  // its client area) on the clip; 0 when it cannot.
  virtual int PlayVideo(const char* clip, HWND owner, POINT position, SIZE size) {
    (void)clip, (void)owner, (void)position, (void)size;
    return 0;
  }

  // The text of the help library's FAQ entry of the key (shown under the
  // caption), as a new list; null when there is none.
  virtual std::unique_ptr<ztfObjectList> LoadFaqText(const char* key, const char* caption);

  // Installed once at start-up (null: none); not owned.
  static void Install(ztrHelpServices* services);
  static ztrHelpServices* Get();

 private:
  bool LockHelpDataPresent() {
    const bool present = LockHelpData() != nullptr;
    if (present) UnlockHelpData();
    return present;
  }
};
