// The media folder that help clips and titles are looked up in: the one the
// user chose in this run (the media path dialog, or a test), else the
// application's configured folder.
#pragma once

#include <string>

// Sets the folder chosen in this run (empty: none, the application's applies).
void zmvSetMediaPathOverride(const std::string& path);
// The folder chosen in this run (empty: none).
std::string zmvMediaPathOverride();
// The folder in use: the one chosen in this run, else the application's.
std::string zmvMediaPathInUse();
