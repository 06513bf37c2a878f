// The names of returns the command line gives.
#pragma once

#include <string>

// The name as it stands when absolute; a relative one put in the folder
// (no folder: left as it is).
std::string ztfNameInFolder(const std::string& name, const std::string& folder);
