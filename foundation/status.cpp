#include "foundation/status.h"
