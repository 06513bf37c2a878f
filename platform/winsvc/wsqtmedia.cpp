// The program's Qt Multimedia code, a shared library of its own that the
// program loads the first time a clip opens or a sound plays (see
// wsqtmedia.h): media windows' clips decoded by a QMediaPlayer into a
// QVideoSink (no Qt window), and waves played through a QAudioSink. It links
// Qt only; the program has made the Qt application before it calls in.
#include <QtCore/QBuffer>
#include <QtCore/QByteArray>
#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QUrl>
#include <QtGui/QImage>
#include <QtMultimedia/QAudioDevice>
#include <QtMultimedia/QAudioFormat>
#include <QtMultimedia/QAudioOutput>
#include <QtMultimedia/QAudioSink>
#include <QtMultimedia/QMediaDevices>
#include <QtMultimedia/QMediaPlayer>
#include <QtMultimedia/QVideoFrame>
#include <QtMultimedia/QVideoSink>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/winsvc/wsqtmedia.h"

namespace {

// How long opening a clip waits for the decoder to read it (real time).
constexpr int kOpenWaitMs = 5000;

class QtBackend final : public ws::MediaBackend {
 public:
  explicit QtBackend(bool withSound) {
    m_player.setVideoSink(&m_sink);
    m_shown = withSound;
    if (withSound) {
      m_audio = std::make_unique<QAudioOutput>();
      m_player.setAudioOutput(m_audio.get());
    }
    // Frames come from the decoder's thread: the player, which lives on
    // ours, takes them as queued events.
    QObject::connect(&m_sink, &QVideoSink::videoFrameChanged, &m_player, [this](const QVideoFrame& frame) {
      QImage image = frame.toImage();
      if (image.isNull()) return;
      image = image.convertToFormat(QImage::Format_RGB32);
      m_frameSize = SIZE{image.width(), image.height()};
      m_frame.resize(static_cast<std::size_t>(image.width()) * static_cast<std::size_t>(image.height()));
      for (int y = 0; y < image.height(); ++y)
        std::memcpy(m_frame.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width()),
                    image.constScanLine(y), static_cast<std::size_t>(image.width()) * 4);
      m_newFrame = true;
    });
    QObject::connect(&m_player, &QMediaPlayer::mediaStatusChanged, &m_player, [this](QMediaPlayer::MediaStatus status) {
      if (status == QMediaPlayer::EndOfMedia) {
        m_atEnd = true;
        m_mode = MCI_MODE_STOP;
      }
    });
    // A clip that fails while it plays stops there.
    QObject::connect(&m_player, &QMediaPlayer::errorOccurred, &m_player, [this](QMediaPlayer::Error, const QString&) {
      if (m_mode == MCI_MODE_PLAY) m_mode = MCI_MODE_STOP;
    });
  }
  MCIERROR Open(const std::string& path, std::string* error) override {
    m_player.setSource(QUrl::fromLocalFile(QString::fromStdString(path)));
    QElapsedTimer waited;
    waited.start();
    while (m_player.error() == QMediaPlayer::NoError && m_player.mediaStatus() == QMediaPlayer::LoadingMedia &&
           waited.elapsed() < kOpenWaitMs)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (m_player.error() != QMediaPlayer::NoError || m_player.mediaStatus() == QMediaPlayer::InvalidMedia) {
      *error = m_player.errorString().isEmpty() ? std::string("The clip cannot be decoded.")
                                                : m_player.errorString().toStdString();
      return MCIERR_INVALID_FILE;
    }
    if (m_player.mediaStatus() == QMediaPlayer::LoadingMedia || m_player.duration() <= 0) {
      *error = "The clip cannot be decoded.";
      return MCIERR_INVALID_FILE;
    }
    return 0;
  }
  MCIERROR Play(std::string* error) override {
    if (m_atEnd) {
      m_mode = MCI_MODE_STOP;
      return 0;
    }
    m_player.play();
    if (m_player.error() != QMediaPlayer::NoError) {
      *error = m_player.errorString().toStdString();
      return MCIERR_HARDWARE;
    }
    m_mode = MCI_MODE_PLAY;
    return 0;
  }
  void Pause(LPARAM mode) override {
    if (m_player.playbackState() == QMediaPlayer::PlayingState) m_player.pause();
    m_mode = mode;
  }
  void Seek(long position) override {
    long length = Length();
    position = std::clamp(position, 0L, length);
    m_atEnd = length > 0 && position >= length;
    if (!m_atEnd) m_player.setPosition(position);
    if (m_mode == MCI_MODE_PLAY) Pause(MCI_MODE_STOP);
  }
  void Drive() override {
    // While shown, the host's wait runs Qt's events.
    if (!m_shown) QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
  long Length() const override { return static_cast<long>(m_player.duration()); }
  long Position() const override { return m_atEnd ? Length() : static_cast<long>(m_player.position()); }
  LPARAM Mode() const override { return m_mode; }
  SIZE Size() const override {
    QSize size = m_sink.videoSize();
    if (size.isValid() && !size.isEmpty()) return SIZE{size.width(), size.height()};
    return m_frameSize;
  }
  bool TakeFrame(std::vector<std::uint32_t>* pixels, SIZE* size) override {
    if (!m_newFrame) return false;
    m_newFrame = false;
    *pixels = m_frame;
    *size = m_frameSize;
    return true;
  }

 private:
  QMediaPlayer m_player;
  QVideoSink m_sink;
  std::unique_ptr<QAudioOutput> m_audio;
  bool m_shown = false;
  std::vector<std::uint32_t> m_frame;
  SIZE m_frameSize{};
  bool m_newFrame = false;
  bool m_atEnd = false;
  LPARAM m_mode = MCI_MODE_STOP;
};

// The wave that plays: its samples and the sink reading them.
struct WavePlayer {
  std::unique_ptr<QAudioSink> sink;
  std::unique_ptr<QBuffer> buffer;
  QByteArray bytes;

  void Stop() {
    if (sink) sink->stop();
    sink.reset();
    buffer.reset();
    bytes.clear();
  }
};

class QtMediaLibrary final : public ws::MediaLibrary {
 public:
  QtMediaLibrary() {
    // The FFmpeg backend, chosen before the first player is made: the
    // default GStreamer one crashes opening a clip when its plugin packages
    // are missing.
    setenv("QT_MEDIA_BACKEND", "ffmpeg", 1);
  }

  std::unique_ptr<ws::MediaBackend> NewPlayer(bool withSound) override { return std::make_unique<QtBackend>(withSound); }

  void PlayWave(const ws::WaveSamples& wave) override {
    m_wave.Stop();
    QAudioFormat format;
    format.setChannelCount(wave.channels);
    format.setSampleRate(wave.rate);
    format.setSampleFormat(wave.bits == 8 ? QAudioFormat::UInt8 : QAudioFormat::Int16);
    QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull() || !device.isFormatSupported(format)) return;
    m_wave.bytes = QByteArray(reinterpret_cast<const char*>(wave.data), static_cast<qsizetype>(wave.size));
    m_wave.buffer = std::make_unique<QBuffer>(&m_wave.bytes);
    m_wave.buffer->open(QIODevice::ReadOnly);
    m_wave.sink = std::make_unique<QAudioSink>(device, format);
    m_wave.sink->start(m_wave.buffer.get());
  }

  void StopWave() override { m_wave.Stop(); }

  double PlainPlayerFirstFrameMs(const std::string& path) override {
  QElapsedTimer timer;
  timer.start();
  QMediaPlayer player;
  QVideoSink sink;
  player.setVideoSink(&sink);
  bool framed = false;
  QObject::connect(&sink, &QVideoSink::videoFrameChanged, &player, [&](const QVideoFrame&) { framed = true; });
  player.setSource(QUrl::fromLocalFile(QString::fromStdString(path)));
  player.play();
  while (!framed && timer.elapsed() < kOpenWaitMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  return framed ? static_cast<double>(timer.nsecsElapsed()) / 1e6 : -1;
}

 private:
  WavePlayer m_wave;
};

}  // namespace

extern "C" [[gnu::visibility("default")]] ws::MediaLibrary* calvarinMediaLibrary() {
  // Made once and kept for the run: players and sinks it made may live until
  // the program's end.
  static auto* library = new QtMediaLibrary();
  return library;
}
