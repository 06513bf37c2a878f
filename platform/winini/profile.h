// Profile (INI) files with the Windows rules: sections and keys match without
// regard to case, a missing file or key gives the default, a write changes
// only its own line and keeps every other line as it was, and the file is
// replaced atomically. A bare file name (no "/") names a file in the per-user
// configuration directory; the name is matched there without regard to case.
#pragma once

#include <cstdint>
#include <string>

// $XDG_CONFIG_HOME/calvarin, else $HOME/.config/calvarin (no final "/").
std::string GetConfigDirectory();
// The path a profile file name stands for (see above).
std::string ResolveProfilePath(const char* fileName);

// Copies the value of section/key (blanks around it removed, one pair of
// enclosing quotes removed) or the default into buffer, cut to size - 1
// characters; answers the number of characters copied. A null key copies
// every key of the section, a null section every section name, each ending
// in a zero, with a second zero at the end.
std::uint32_t GetPrivateProfileString(const char* section, const char* key, const char* defaultText,
                                      char* buffer, std::uint32_t size, const char* fileName);
// The value read as a decimal number (leading digits, optional sign); the
// default when the key is missing.
int GetPrivateProfileInt(const char* section, const char* key, int defaultValue, const char* fileName);
// Sets section/key to value, adding the section and key when missing. A null
// value removes the key, a null key the whole section. Answers 1 on success.
int WritePrivateProfileString(const char* section, const char* key, const char* value,
                              const char* fileName);
