// The base of the application's screen resource set: it opens the
// navigation resource library (its file name is string 21501 of the
// program's resources), loads the application palette and the colour cube
// from it, and answers the six resource keys the interview draws its
// backgrounds, tiles and lists from.
#pragma once

#include <memory>

#include "foundation/status.h"
#include "platform/winres/winres.h"
#include "shell/framework/zafDllModule.h"
#include "toolkit/zafResourceCache.h"

class ztrResourceLibrary {
 public:
  ztrResourceLibrary() = default;
  // Frees the library, after the resource cache has let go of the unused
  // pictures it loaded from it.
  virtual ~ztrResourceLibrary();
  ztrResourceLibrary(const ztrResourceLibrary&) = delete;
  ztrResourceLibrary& operator=(const ztrResourceLibrary&) = delete;

  // LoadLibrary, LoadPalette, LoadSharedPattern, stopping at the first
  // status.
  ZBS_NODISCARD virtual zbsStatus Init();

  // The six keys: the frame background (image 5627), the same for the help
  // viewer, the tile of panes and areas, the button bar's caption, the topic
  // list's images, the same again.
  virtual const zafResourceKey* GetBackgroundKey() const = 0;
  virtual const zafResourceKey* GetViewerBackgroundKey() const = 0;
  virtual const zafResourceKey* GetTileKey() const = 0;
  virtual const zafResourceKey* GetCaptionKey() const = 0;
  virtual const zafResourceKey* GetListKey() const = 0;
  virtual const zafResourceKey* GetViewerListKey() const = 0;

  // The application palette from bitmap 51 of the library on displays of
  // 256 colours or more (colour class 3 or 4), else from bitmap 50; the
  // status of loading it.
  ZBS_NODISCARD virtual zbsStatus LoadPalette();
  // The colour cube (bitmap 8001 of the library) handed to the application
  // for blending: 149 when it is missing, 10250 when it is malformed, 3
  // without memory.
  ZBS_NODISCARD virtual zbsStatus LoadSharedPattern();
  // Opens the library named by string 21501 of the current resource module,
  // from the program's library directory: ztr::kUnavailable when it cannot
  // be opened.
  ZBS_NODISCARD virtual zbsStatus LoadLibrary();

  // The library; null until it is loaded.
  const zafDllModule* GetLibrary() const { return m_library.get(); }
  // Its resource module; null until it is loaded.
  HINSTANCE GetModule() const { return m_library ? m_library->GetModule() : nullptr; }

 private:
  std::unique_ptr<zafDllModule> m_library;
};
