/*
 * Holds the single installed help services pointer, which may be null, and gives FAQ lookups a
 * default that finds nothing.
 */
#include "interviewui/resources/ztrHelpServices.h"

#include "returnmodel/text/ztfObjectList.h"

namespace {
ztrHelpServices* g_help = nullptr;
}  // namespace

void ztrHelpServices::Install(ztrHelpServices* services) { g_help = services; }
ztrHelpServices* ztrHelpServices::Get() { return g_help; }

std::unique_ptr<ztfObjectList> ztrHelpServices::LoadFaqText(const char*, const char*) { return nullptr; }
