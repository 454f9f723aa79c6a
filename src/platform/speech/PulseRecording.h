#pragma once

#include "PulseConnection.h"
#include "services/dictation/AudioEngine.h"

#include <pulse/stream.h>

#include <atomic>
#include <memory>
#include <thread>

namespace pw::pulse {

struct StreamRelease {
    void operator()(pa_stream* stream) const
    {
        pa_stream_disconnect(stream);
        pa_stream_unref(stream);
    }
};

// One recording from the default source on a thread of its own, handing over fixed-size
// chunks. Nothing ever blocks on the audio itself: a source that delivers nothing (a pipe
// with no writer) just means no chunks, and ending the recording only wakes the thread's loop.
class PulseRecording {
public:
    using Deliver = std::function<void(AudioBuffer buffer)>;  // on the recording thread

    static Result<std::unique_ptr<PulseRecording>> start(AudioFormat format, int framesPerChunk, Deliver deliver,
                                                         QDeadlineTimer deadline);
    // Ends the recording; no chunk is delivered after this returns.
    ~PulseRecording();

    PulseRecording(const PulseRecording&) = delete;
    PulseRecording& operator=(const PulseRecording&) = delete;

    // False once the sound server ended the stream (it went away, or the source did).
    [[nodiscard]] bool isRecording() const { return m_recording; }

private:
    PulseRecording(std::unique_ptr<Connection> connection, AudioFormat format, int framesPerChunk, Deliver deliver);

    static void onRead(pa_stream* stream, size_t length, void* self);
    void takeAvailable();
    void run();

    std::unique_ptr<Connection> m_connection;
    std::unique_ptr<pa_stream, StreamRelease> m_stream;
    AudioFormat m_format;
    std::size_t m_samplesPerChunk;
    Deliver m_deliver;
    std::vector<std::int16_t> m_pending;
    std::atomic<bool> m_quit{false};
    std::atomic<bool> m_recording{false};
    std::thread m_thread;
};

} // namespace pw::pulse
