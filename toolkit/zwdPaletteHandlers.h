// The toolkit's answers to the palette messages, handed to the framework's
// windows (dialogs, and frames and sheets through zafOnPaletteMessage) by
// the start-up function.
#pragma once

#include "shell/framework/zafPalette.h"

namespace zwdApp {
// One object for the program's life; it forwards to the application's
// palette operations (zwdPicture.h).
zafPaletteHandlers& GetPaletteHandlers();
}  // namespace zwdApp
