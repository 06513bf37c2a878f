/*
 * Keeps one shared pointer to the help services; Get answers null until Install sets it, and
 * replacing it deletes nothing.
 */
#include "interviewui/ztrHelpServices.h"

namespace {
ztrHelpServices* g_help = nullptr;
}  // namespace

void ztrHelpServices::Install(ztrHelpServices* services) { g_help = services; }
ztrHelpServices* ztrHelpServices::Get() { return g_help; }
