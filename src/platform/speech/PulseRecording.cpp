/*
 * Records the default source on a thread of its own and cuts the audio into fixed-size chunks.
 * start() checks the format, opens a Connection, creates a 16-bit little-endian stream and waits
 * within the deadline for it to become ready before the thread starts. The thread turns the
 * connection's loop; each read callback copies what the server has into m_pending and delivers
 * whole chunks, keeping the remainder for the next read. The destructor sets the quit mark, wakes
 * the loop and joins the thread.
 */
#include "PulseRecording.h"

#include "services/dictation/SpeechError.h"

#include <cstring>

namespace pw::pulse {

namespace {

QString notOpened(const QString& why)
{
    return QStringLiteral("The microphone could not be opened (%1).").arg(why);
}

} // namespace

// The chunk size is counted in samples, not frames: 1024 frames of stereo audio are 2048
// interleaved samples.
PulseRecording::PulseRecording(std::unique_ptr<Connection> connection, AudioFormat format, int framesPerChunk,
                               Deliver deliver)
    : m_connection(std::move(connection))
    , m_format(format)
    , m_samplesPerChunk(static_cast<std::size_t>(framesPerChunk) * static_cast<std::size_t>(format.channelCount))
    , m_deliver(std::move(deliver))
{
}

Result<std::unique_ptr<PulseRecording>> PulseRecording::start(AudioFormat format, int framesPerChunk, Deliver deliver,
                                                              QDeadlineTimer deadline)
{
    if (!format.isUsable() || format.channelCount > static_cast<int>(PA_CHANNELS_MAX) || framesPerChunk <= 0)
        return SpeechError::audioEngine(notOpened(QStringLiteral("unsupported format")));
    auto connection = Connection::open(deadline);
    if (!connection)
        return connection.error();

    std::unique_ptr<PulseRecording> recording(
        new PulseRecording(std::move(connection.value()), format, framesPerChunk, std::move(deliver)));
    Connection& pulse = *recording->m_connection;

    const pa_sample_spec sampleFormat{PA_SAMPLE_S16LE, static_cast<std::uint32_t>(format.sampleRate),
                              static_cast<std::uint8_t>(format.channelCount)};
    recording->m_stream.reset(pa_stream_new(pulse.context(), "Dictation", &sampleFormat, nullptr));
    if (!recording->m_stream)
        return SpeechError::audioEngine(notOpened(pulse.errorText()));
    pa_stream* stream = recording->m_stream.get();
    // The callback gets the raw pointer; the object lives on the heap behind the unique_ptr, so
    // returning that pointer keeps the address valid.
    pa_stream_set_read_callback(stream, &PulseRecording::onRead, recording.get());

    // Fragments of one chunk keep the delay from the microphone to the recogniser at ~64 ms;
    // without it the server batches seconds of audio.
    pa_buffer_attr attributes;
    // -1 leaves each of these to the server's default.
    attributes.maxlength = static_cast<std::uint32_t>(-1);
    attributes.tlength = static_cast<std::uint32_t>(-1);
    attributes.prebuf = static_cast<std::uint32_t>(-1);
    attributes.minreq = static_cast<std::uint32_t>(-1);
    // In bytes: 1024 mono frames are 2048 bytes, 64 ms at 16 kHz.
    attributes.fragsize = static_cast<std::uint32_t>(recording->m_samplesPerChunk * sizeof(std::int16_t));
    if (pa_stream_connect_record(stream, nullptr, &attributes, PA_STREAM_ADJUST_LATENCY) < 0)
        return SpeechError::audioEngine(notOpened(pulse.errorText()));
    const bool settled = pulse.runUntil(
        [stream] { return pa_stream_get_state(stream) != PA_STREAM_CREATING &&
                          pa_stream_get_state(stream) != PA_STREAM_UNCONNECTED; },
        deadline);
    if (!settled)
        return SpeechError::audioEngine(notOpened(QStringLiteral("no answer in time")));
    if (pa_stream_get_state(stream) != PA_STREAM_READY)
        return SpeechError::audioEngine(notOpened(pulse.errorText()));

    // Set before the thread starts so isRecording is already true when start returns.
    recording->m_recording = true;
    recording->m_thread = std::thread([r = recording.get()] { r->run(); });
    return recording;
}

PulseRecording::~PulseRecording()
{
    m_quit = true;
    if (m_thread.joinable()) {
        // Wakes a blocking iterate() so the loop sees m_quit and the join does not wait for the
        // next audio event.
        m_connection->wakeup();
        m_thread.join();
    }
    // The stream goes before the connection it belongs to.
    m_stream.reset();
}

void PulseRecording::run()
{
    while (!m_quit) {
        if (!m_connection->iterate() || !PA_STREAM_IS_GOOD(pa_stream_get_state(m_stream.get())))
            break;
    }
    // Reached on quit, on a loop error, or when the server ends or fails the stream.
    m_recording = false;
}

void PulseRecording::onRead(pa_stream*, size_t, void* self)
{
    static_cast<PulseRecording*>(self)->takeAvailable();
}

void PulseRecording::takeAvailable()
{
    pa_stream* stream = m_stream.get();
    while (pa_stream_readable_size(stream) > 0) {
        const void* data = nullptr;
        std::size_t bytes = 0;
        if (pa_stream_peek(stream, &data, &bytes) < 0 || bytes == 0)
            return;
        if (data) {  // no data with a length is a hole in the recording: skipped
            const std::size_t before = m_pending.size();
            // Odd trailing bytes are dropped: a 5-byte fragment adds 2 samples and copies 4 bytes.
            m_pending.resize(before + bytes / sizeof(std::int16_t));
            std::memcpy(m_pending.data() + before, data, bytes - bytes % sizeof(std::int16_t));
        }
        // Every peeked fragment, hole or not, must be dropped before the next one can be peeked.
        pa_stream_drop(stream);
    }
    std::size_t offset = 0;
    // With 2500 samples pending and 1024 per chunk, two chunks go out and 452 wait for the next
    // read; delivery stops early once quitting.
    while (m_pending.size() - offset >= m_samplesPerChunk && !m_quit) {
        AudioBuffer buffer{m_format, std::vector<std::int16_t>(m_pending.begin() + static_cast<std::ptrdiff_t>(offset),
                                                               m_pending.begin() + static_cast<std::ptrdiff_t>(offset + m_samplesPerChunk))};
        offset += m_samplesPerChunk;
        m_deliver(std::move(buffer));
    }
    m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(offset));
}

} // namespace pw::pulse
