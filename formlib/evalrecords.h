// The record objects that the evaluation contexts create for the kind bytes
// of compiled routines.
#pragma once

#include <cstdint>
#include <memory>

#include "formlib/zfdRecordWalker.h"

// The base evaluation context: kinds 0 and 3 (the kind byte alone), 1, 2,
// 4, 6 and 7. Null for any other kind, or when memory runs out.
std::unique_ptr<zfdKindedRecord> zfdCreateEvalRecord(std::uint8_t kind);
// The interview item manager: kinds 5 and 51, 52 (an item definition), 53
// to 65, and those of the base context. Null for any other kind.
std::unique_ptr<zfdKindedRecord> zfdCreateItemManagerRecord(std::uint8_t kind);
