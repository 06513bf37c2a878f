// The help library's titles (videos and books) as a return document's help
// panel target offers them. The target is the document's named target
// "zhpMenu", which the help library makes; the interview finds it by name
// among the document's targets and asks it through this interface. A
// document without the target (the help library not in the program) has
// no titles to open.
#pragma once

#include <cstdint>

#include "platform/wincore/wintypes.h"

class zafDocument;

class ztrHelpTitles {
 public:
  static constexpr const char* kTargetName = "zhpMenu";

  virtual ~ztrHelpTitles() = default;
  // The number of the title of a title id in the title table.
  virtual std::uint16_t MapTitleId(std::uint16_t id) = 0;
  // Opens the title for the window; nonzero when it opened.
  virtual int OpenTitle(std::uint16_t number, HWND window, int flag) = 0;
  // Opens the help side panel on the topic of the title; nonzero when it
  // opened.
  virtual int OpenHelpTopic(const char* topic, std::uint16_t title, int flag) = 0;
};

// The titles of the document's "zhpMenu" target; null without a document,
// without the target, or when the target offers no titles.
ztrHelpTitles* ztrFindHelpTitles(zafDocument* document);
