/*
 * Builds a test microphone on the session's PulseAudio server by loading module-pipe-source
 * through pactl, pointing PULSE_SOURCE at it, and filling its FIFO from a writer thread paced to
 * real time. play() stops any earlier writer before starting a new one, and stop() raises m_quit
 * and joins, so at most one writer runs at a time. The destructor stops the writer before
 * unloading the module that reads the FIFO. Free helpers turn silence, raw files, WAVE files and
 * flite speech into 16-bit sample vectors for the tests to play.
 */
#include "PipeMicrophone.h"

#include "platform/speech/DecoderAudio.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QtEndian>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace pw::test {

namespace {

// Each write is 1024 mono samples, which at 16000 Hz spans 64 ms.
constexpr int chunkFrames = 1024;
constexpr int sampleRate = 16000;

// ok is true only for a normal exit with code 0 within 10 s; the trimmed output is returned either
// way, such as the module index printed by load-module.
QString runPactl(const QStringList& arguments, bool* ok)
{
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), arguments);
    *ok = pactl.waitForFinished(10000) && pactl.exitStatus() == QProcess::NormalExit && pactl.exitCode() == 0;
    return QString::fromUtf8(pactl.readAllStandardOutput()).trimmed();
}

} // namespace

bool PipeMicrophone::soundServerAnswers()
{
    bool ok = false;
    runPactl({QStringLiteral("info")}, &ok);
    return ok;
}

PipeMicrophone::PipeMicrophone()
{
    // The counter keeps names unique within one process, and the pid keeps them apart between
    // processes sharing the server.
    static int counter = 0;
    m_sourceName = QStringLiteral("dictation_test_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
    // The module makes the FIFO itself and refuses one that exists.
    bool ok = false;
    const QString index = runPactl({QStringLiteral("load-module"), QStringLiteral("module-pipe-source"),
                                    QStringLiteral("source_name=") + m_sourceName,
                                    QStringLiteral("file=") + m_dir.filePath(QStringLiteral("mic.fifo")),
                                    QStringLiteral("format=s16le"), QStringLiteral("rate=16000"),
                                    QStringLiteral("channels=1")},
                                   &ok);
    if (!ok) {
        m_failure = QStringLiteral("pactl load-module module-pipe-source failed");
        return;
    }
    // Stored only on success, so isReady stays false when loading failed.
    m_moduleIndex = index.toInt();
    qputenv("PULSE_SOURCE", m_sourceName.toUtf8());
}

PipeMicrophone::~PipeMicrophone()
{
    stop();
    qunsetenv("PULSE_SOURCE");
    // Nothing to unload when load-module failed.
    if (m_moduleIndex >= 0) {
        bool ok = false;
        runPactl({QStringLiteral("unload-module"), QString::number(m_moduleIndex)}, &ok);
    }
}

void PipeMicrophone::play(std::vector<std::int16_t> audio)
{
    stop();
    // stop() left m_quit true, so it is cleared before the new writer starts.
    m_quit = false;
    m_writer = std::thread([this, audio = std::move(audio)]() mutable { feed(std::move(audio)); });
}

void PipeMicrophone::stop()
{
    m_quit = true;
    if (m_writer.joinable())
        m_writer.join();
}

void PipeMicrophone::feed(std::vector<std::int16_t> audio)
{
    const QByteArray fifo = QFile::encodeName(m_dir.filePath(QStringLiteral("mic.fifo")));
    // Opening blocks until the sound server reads the pipe.
    const int fd = ::open(fifo.constData(), O_WRONLY | O_CLOEXEC);
    // If the pipe cannot be opened, the writer thread simply ends without reporting anything.
    if (fd < 0)
        return;
    const std::vector<std::int16_t> quiet(chunkFrames, 0);
    // The clock starts only once the reader is attached, so pacing is measured from the first
    // write.
    m_startedAt = std::chrono::steady_clock::now();
    // Runs until stop(); once at passes the end of the audio, every chunk is silence.
    for (std::size_t at = 0; !m_quit; at += chunkFrames) {
        // Each chunk goes out once the time it covers has passed, e.g. the first at 64 ms and the
        // second at 128 ms; sleeping to absolute times keeps delays from adding up.
        std::this_thread::sleep_until(m_startedAt
                                      + std::chrono::microseconds((at + chunkFrames) * 1'000'000 / sampleRate));
        const std::int16_t* data = quiet.data();
        std::size_t count = quiet.size();
        if (at < audio.size()) {
            data = audio.data() + at;
            // The last chunk of audio may be short: 1500 samples are written as 1024 and then 476,
            // and silence follows.
            count = std::min<std::size_t>(chunkFrames, audio.size() - at);
        }
        const auto bytes = static_cast<ssize_t>(count * sizeof(std::int16_t));
        // A short or failed write, such as when the reader has gone, ends the feeding.
        if (::write(fd, data, static_cast<std::size_t>(bytes)) != bytes)
            break;
    }
    ::close(fd);
}

std::vector<std::int16_t> silence(double seconds)
{
    // For example, 0.5 s gives 8000 samples.
    return std::vector<std::int16_t>(static_cast<std::size_t>(seconds * sampleRate), 0);
}

std::vector<std::int16_t> readRawRecording(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    // Samples are read as 16-bit little-endian, and an odd trailing byte is dropped.
    std::vector<std::int16_t> samples(static_cast<std::size_t>(bytes.size()) / 2);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = qFromLittleEndian<qint16>(bytes.constData() + 2 * i);
    return samples;
}

std::vector<std::int16_t> readWave(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return {};
    int channels = 0;
    int rate = 0;
    int bits = 0;
    qsizetype at = 12;
    // Walks chunks of an 8-byte header plus a body padded to an even length; data is used only
    // after a fmt chunk has given 16 bits and a channel count, so a data chunk that comes before
    // fmt is skipped.
    while (at + 8 <= bytes.size()) {
        const QByteArray id = bytes.mid(at, 4);
        const auto size = static_cast<qsizetype>(qFromLittleEndian<quint32>(bytes.constData() + at + 4));
        const char* body = bytes.constData() + at + 8;
        if (id == "fmt " && size >= 16) {
            channels = qFromLittleEndian<quint16>(body + 2);
            rate = static_cast<int>(qFromLittleEndian<quint32>(body + 4));
            bits = qFromLittleEndian<quint16>(body + 14);
        } else if (id == "data" && bits == 16 && channels > 0) {
            AudioBuffer buffer{{static_cast<double>(rate), channels}, {}};
            // The count is limited to the bytes actually present, in case the declared size runs
            // past the end of the file.
            const qsizetype count = std::min(size, bytes.size() - at - 8) / 2;
            buffer.samples.resize(static_cast<std::size_t>(count));
            for (qsizetype i = 0; i < count; ++i)
                buffer.samples[static_cast<std::size_t>(i)] = qFromLittleEndian<qint16>(body + 2 * i);
            return decoderSamples(buffer);
        }
        at += 8 + size + (size % 2);
    }
    return {};
}

std::vector<std::int16_t> voicedPart(const std::vector<std::int16_t>& audio)
{
    // Keeps the samples from the first to the last one louder than 300 in magnitude, both
    // included; audio that is quiet throughout gives an empty result.
    constexpr int whisper = 300;
    const auto loud = [](std::int16_t sample) { return std::abs(sample) > whisper; };
    const auto first = std::find_if(audio.begin(), audio.end(), loud);
    const auto last = std::find_if(audio.rbegin(), audio.rend(), loud);
    if (first == audio.end())
        return {};
    // last.base() points one past the last loud sample, so that sample is included.
    return {first, last.base()};
}

void append(std::vector<std::int16_t>& audio, const std::vector<std::int16_t>& more)
{
    audio.insert(audio.end(), more.begin(), more.end());
}

std::vector<std::int16_t> spokenByFlite(const QString& text, const QTemporaryDir& dir)
{
    // The file name is the text with spaces turned into underscores, placed inside dir.
    const QString wave = dir.filePath(QString(text).replace(QLatin1Char(' '), QLatin1Char('_')) + QStringLiteral(".wav"));
    QProcess flite;
    flite.start(QStringLiteral("flite"), {QStringLiteral("-voice"), QStringLiteral("rms"), QStringLiteral("-t"), text,
                                          QStringLiteral("-o"), wave});
    // A timeout or a non-zero exit code gives an empty vector.
    if (!flite.waitForFinished(30000) || flite.exitCode() != 0)
        return {};
    return voicedPart(readWave(wave));
}

} // namespace pw::test
