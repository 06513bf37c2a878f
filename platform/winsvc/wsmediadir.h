// Where the media library is looked for.
#pragma once

#include <string>

// The folder the media library ("calvarin-media.so", Qt Multimedia's part
// of the program) is loaded from: the program's own folder unless set. Only
// tests and benchmarks, which run from outside the program folder, name
// another (the build's program folder); it counts until the library is
// first loaded, and wsResetServices leaves it as it is.
void wsSetMediaLibraryDirectory(const std::string& directory);
