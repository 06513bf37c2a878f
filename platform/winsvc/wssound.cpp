// Wave sounds: RIFF "WAVE" files with PCM data, checked here and played
// through Qt's audio output (in the media library, see wsqtmedia.h) while
// the program is shown and a sound server is there to play them.
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <span>

#include "platform/winsvc/wsimpl.h"
#include "platform/winsvc/wsqtmedia.h"

namespace {

struct Wave {
  int channels = 0;
  int rate = 0;
  int bits = 0;
  std::span<const std::uint8_t> data;
};

std::uint32_t Le32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

// Reads the format and data chunks; false for anything but 8- or 16-bit PCM
// with one or two channels, or chunks that run past the bytes.
bool ParseWave(std::span<const std::uint8_t> bytes, Wave* wave) {
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
    return false;
  bool haveFormat = false, haveData = false;
  std::size_t pos = 12;
  while (pos + 8 <= bytes.size()) {
    const std::uint8_t* chunk = bytes.data() + pos;
    std::uint32_t size = Le32(chunk + 4);
    if (size > bytes.size() - pos - 8) return false;
    const std::uint8_t* body = chunk + 8;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (size < 16 || Le16(body) != 1) return false;
      wave->channels = Le16(body + 2);
      wave->rate = static_cast<int>(Le32(body + 4));
      wave->bits = Le16(body + 14);
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      wave->data = bytes.subspan(pos + 8, size);
      haveData = true;
    }
    pos += 8 + size + (size & 1);
  }
  return haveFormat && haveData && (wave->channels == 1 || wave->channels == 2) &&
         (wave->bits == 8 || wave->bits == 16) && wave->rate > 0 && wave->rate <= 192000;
}

void Stop() {
  if (ws::MediaLibrary* library = ws::LoadedMediaLibrary()) library->StopWave();
}

std::size_t g_lastBytes = 0;

void Play(const Wave& wave) {
  Stop();
  if (!wsIsShown() || !ws::SoundServerReachable()) return;
  ws::MediaLibrary* library = ws::LoadMediaLibrary();
  if (!library) return;
  library->PlayWave(ws::WaveSamples{wave.channels, wave.rate, wave.bits, wave.data.data(), wave.data.size()});
}

}  // namespace

BOOL PlaySound(const void* sound, HMODULE module, DWORD flags) {
  if (!sound) {
    Stop();
    return TRUE;
  }
  std::vector<std::uint8_t> fileBytes;
  std::span<const std::uint8_t> bytes;
  if ((flags & SND_RESOURCE) == SND_RESOURCE) {
    auto value = reinterpret_cast<std::uintptr_t>(sound);
    zbsResName name = value <= 0xFFFF ? zbsResName(static_cast<std::uint16_t>(value))
                                      : zbsResName(static_cast<const char*>(sound));
    if (wrLoadResource(module, zbsResName("WAVE"), name, &bytes) != 0) return FALSE;
  } else if (flags & SND_MEMORY) {
    // The length of a wave in memory is its RIFF header's, checked as it is read.
    const auto* head = static_cast<const std::uint8_t*>(sound);
    if (std::memcmp(head, "RIFF", 4) != 0) return FALSE;
    bytes = std::span<const std::uint8_t>(head, std::size_t{8} + Le32(head + 4));
  } else if (flags & SND_FILENAME) {
    std::ifstream in(static_cast<const char*>(sound), std::ios::binary);
    if (!in) return FALSE;
    fileBytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    bytes = fileBytes;
  } else {
    return FALSE;
  }
  Wave wave;
  if (!ParseWave(bytes, &wave)) return FALSE;
  g_lastBytes = bytes.size();
  Play(wave);
  return TRUE;
}

std::size_t wsLastSoundBytes() { return g_lastBytes; }
