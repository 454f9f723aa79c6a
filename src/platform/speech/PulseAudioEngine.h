#pragma once

#include "services/dictation/AudioEngine.h"

#include <memory>
#include <mutex>

namespace pw {

namespace pulse {
class PulseRecording;
}

// The microphone through the sound server (PulseAudio, or PipeWire's PulseAudio service).
// Bus 0 is the default recording source; it is delivered as 16 kHz mono 16-bit audio, which
// the server converts to from whatever the device records.
class PulseAudioEngine final : public AudioEngine {
public:
    static constexpr AudioFormat captureFormat{16000, 1};

    PulseAudioEngine();
    ~PulseAudioEngine() override;

    // Asks the sound server (a few milliseconds; bounded when it does not answer).
    [[nodiscard]] AudioFormat inputFormat(int bus) override;
    void installTap(int bus, int bufferSize, AudioFormat format, AudioTapBlock block) override;
    void removeTap(int bus) override;

    void prepare() override;
    VoidResult start() override;
    void stop() override;
    [[nodiscard]] bool isRunning() const override;

private:
    // Shared with the recording thread, which calls the block under the lock: once removeTap
    // has the lock, no call is under way and none follows.
    struct Tap {
        std::mutex mutex;
        AudioTapBlock block;
        int bufferSize = 1024;
        AudioFormat format = captureFormat;
    };

    std::shared_ptr<Tap> m_tap;
    std::unique_ptr<pulse::PulseRecording> m_recording;
};

} // namespace pw
