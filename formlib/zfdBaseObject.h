// The empty common base of the return model's persistent classes.
#pragma once

#include "foundation/zbsObject.h"

class zfdBaseObject : public zbsPoolObjectBase {};
