// Private to winsvc: the Qt Multimedia code (clip decoding and wave output)
// is a shared library of its own, "calvarin-media.so" in the program's
// folder, loaded the first time a clip opens or a sound plays. A start that
// plays nothing loads neither Qt Multimedia nor a sound server's client.
//
// The library links Qt only, nothing of the program; the program makes the
// Qt application before it asks the library for anything.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/winsvc/winsvc.h"

namespace ws {

// What a media window needs of a decoder. Positions are milliseconds.
class MediaBackend {
 public:
  virtual ~MediaBackend() = default;
  virtual MCIERROR Open(const std::string& path, std::string* error) = 0;
  virtual MCIERROR Play(std::string* error) = 0;
  virtual void Pause(LPARAM mode) = 0;  // MCI_MODE_PAUSE or MCI_MODE_STOP
  virtual void Seek(long position) = 0;
  // Lets the decoder catch up with the time that passed.
  virtual void Drive() = 0;
  virtual long Length() const = 0;
  virtual long Position() const = 0;
  virtual LPARAM Mode() const = 0;
  virtual SIZE Size() const = 0;
  // A frame not taken yet: rows of 0x00RRGGBB, top row first.
  virtual bool TakeFrame(std::vector<std::uint32_t>* pixels, SIZE* size) = 0;
};

// PCM samples of a wave: 8-bit unsigned or 16-bit signed, one or two
// channels.
struct WaveSamples {
  int channels = 0;
  int rate = 0;
  int bits = 0;
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
};

// The library's services.
class MediaLibrary {
 public:
  virtual ~MediaLibrary() = default;
  // A Qt Multimedia decoder for a media window; `withSound` gives it an
  // audio output.
  virtual std::unique_ptr<MediaBackend> NewPlayer(bool withSound) = 0;
  // Plays the samples (copied) on the default output, stopping the wave
  // that played; nothing when there is no output for the format.
  virtual void PlayWave(const WaveSamples& wave) = 0;
  virtual void StopWave() = 0;
  // See wsPlainPlayerFirstFrameMs.
  virtual double PlainPlayerFirstFrameMs(const std::string& path) = 0;
};

// The library, loaded on the first call (with the Qt application made);
// null when it cannot be found or loaded, every later call too.
MediaLibrary* LoadMediaLibrary();
// The library if it is loaded (nothing is loaded to answer).
MediaLibrary* LoadedMediaLibrary();
// True when a sound server's socket is there to be reached: without one a
// sound is not played and the library is not loaded for it.
bool SoundServerReachable();

// The library's file name and its one entry point, an
// `extern "C" ws::MediaLibrary* calvarinMediaLibrary()`.
inline constexpr char kMediaLibraryFile[] = "calvarin-media.so";
inline constexpr char kMediaLibraryEntry[] = "calvarinMediaLibrary";

}  // namespace ws
