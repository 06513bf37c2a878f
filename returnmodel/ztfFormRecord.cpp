// The form's record in a forms section of the return file is written and
// read by the record code; until it is linked in, forms cannot be saved.
#include "returnmodel/ztfForm.h"

zbsStatus ztfForm::WriteForm(zbsStream* /*stream*/) { return zbs::kNotSupported; }

zbsStatus ztfForm::ReadForm(zbsStreamReader* /*reader*/) { return zbs::kNotSupported; }
