// A walk over the entries of a form, for the screens that ask whether any
// value of a form (or of one of its rows) is of a kind.
#pragma once

#include <cstdint>
#include <functional>

class ztfField;
class ztfForm;

// Calls fn with each entry of the form and its row (the form and its
// definition locked meanwhile); stops when fn answers true and answers
// whether it did. False for a null form or one that cannot be locked.
bool zweAnyEntry(ztfForm* form, const std::function<bool(std::uint16_t row, const ztfField& entry)>& fn);
