// What the step screens of the Start, Import and Finish steps share: the
// step topics that mark a step done, and showing a screen of the step bar
// from inside a screen's own command handler.
#pragma once

#include <cstdint>

class ztfDocument;
class ztrNavItem;
class ztrView;

namespace ztr {
// The step topics: done when Start (10801) and Import (10802) are left.
inline constexpr std::uint16_t kTopicStartDone = 10801;
inline constexpr std::uint16_t kTopicImportDone = 10802;
}  // namespace ztr

// Marks the step topic done (10801-10805 complete their steps' tabs): on
// the view's step tabs, or on the return when the view has none.
void ztrMarkStepTopicDone(ztrView* view, std::uint16_t topic);

// Shows the screen of the return called name (null: the current one)
// through the document's step bar. With a view the view's pending
// navigation does it once the handler has returned, so that the screen
// object asking is not replaced inside its own handler.
void ztrShowStepScreen(ztrNavItem* item, std::uint16_t screen, const char* name = nullptr);

// The return a screen belongs to: its view's document, else (no view, or
// a view of no return) the active one. The active document follows window
// activation, which the host's focus can bring after the screen is made.
ztfDocument* ztrScreenTaxDocument(const ztrView* view);
