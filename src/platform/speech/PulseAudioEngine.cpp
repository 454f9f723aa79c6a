/*
 * Records the default source through a PulseRecording and hands each chunk to the installed tap
 * block. The block, buffer size and format sit in a mutex-guarded Tap shared with the recording
 * thread. start() reads the size and format once, so installTap must come before start for them to
 * apply, while the block can be replaced or removed at any time.
 */
#include "PulseAudioEngine.h"

#include "CaptureSources.h"
#include "PulseRecording.h"

namespace pw {

namespace {
constexpr int inputBus = 0;
constexpr std::chrono::seconds serverDeadline(3);
} // namespace

PulseAudioEngine::PulseAudioEngine()
    : m_tap(std::make_shared<Tap>())
{
}

PulseAudioEngine::~PulseAudioEngine() = default;

AudioFormat PulseAudioEngine::inputFormat(int bus)
{
    if (bus != inputBus)
        return {};
    // The server query gives up after three seconds; with no usable default source the result is
    // an empty format.
    return pulse::readCaptureSources(QDeadlineTimer(serverDeadline)).defaultSourceUsable ? captureFormat : AudioFormat{};
}

void PulseAudioEngine::installTap(int bus, int bufferSize, AudioFormat format, AudioTapBlock block)
{
    if (bus != inputBus)
        return;
    std::lock_guard lock(m_tap->mutex);
    m_tap->block = std::move(block);
    m_tap->bufferSize = bufferSize;
    m_tap->format = format;
}

void PulseAudioEngine::removeTap(int bus)
{
    if (bus != inputBus)
        return;
    std::lock_guard lock(m_tap->mutex);
    m_tap->block = nullptr;
}

void PulseAudioEngine::prepare()
{
}

VoidResult PulseAudioEngine::start()
{
    if (isRunning())
        return {};
    // Drops an earlier recording whose stream the server had already ended before a new one opens.
    m_recording.reset();
    AudioFormat format;
    int bufferSize = 0;
    {
        std::lock_guard lock(m_tap->mutex);
        format = m_tap->format;
        bufferSize = m_tap->bufferSize;
    }
    auto recording = pulse::PulseRecording::start(
        format, bufferSize,
        [tap = m_tap](AudioBuffer buffer) {
            std::lock_guard lock(tap->mutex);
            if (tap->block)
                tap->block(buffer);
        },
        QDeadlineTimer(serverDeadline));
    if (!recording)
        return recording.error();
    m_recording = std::move(recording.value());
    return {};
}

void PulseAudioEngine::stop()
{
    m_recording.reset();
}

bool PulseAudioEngine::isRunning() const
{
    return m_recording && m_recording->isRecording();
}

} // namespace pw
