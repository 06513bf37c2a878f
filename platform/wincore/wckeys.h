// Key input as the layers above read it beside the messages.
#pragma once

#include <cstdint>

// The number of key downs (repeats too) taken from the input queue so far,
// whoever handles them afterwards: the menu bar opens on a lone Alt only
// when no other key went down while it was held.
std::uint32_t wcKeyPressCount();
