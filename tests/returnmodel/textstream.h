// The shared in-memory streams under their return-model names.
#pragma once

#include "tests/support/memstream.h"
