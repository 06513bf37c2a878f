// The process-wide block-index reader of the calculation engine: installed
// by whoever builds it, deleted when the environment shuts down. Kept here
// so that the return model's data-object store can release it.
#pragma once

#include <memory>

#include "foundation/status.h"
#include "foundation/zbsObject.h"

// Installs the reader, deleting one installed before.
void SetBlockIndexReader(std::unique_ptr<zbsObject> reader);
zbsObject* GetBlockIndexReader();
// Deletes the block-index reader (none: nothing happens).
void ReleaseBlockIndexReader(zbsStatus* status);
