#pragma once

#include "model/Result.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace pw {

struct AudioFormat {
    double sampleRate = 0;
    int channelCount = 0;

    // A device that reports no rate or no channels cannot deliver audio.
    [[nodiscard]] bool isUsable() const { return sampleRate > 0 && channelCount > 0; }
    friend bool operator==(const AudioFormat&, const AudioFormat&) = default;
};

// A run of 16-bit samples, channels interleaved.
struct AudioBuffer {
    AudioFormat format;
    std::vector<std::int16_t> samples;

    [[nodiscard]] int frameCount() const
    {
        return format.channelCount > 0 ? static_cast<int>(samples.size()) / format.channelCount : 0;
    }
};

// Called on the engine's audio thread with each buffer of the tap's size.
using AudioTapBlock = std::function<void(const AudioBuffer&)>;

// The microphone side of a session: an input node whose bus 0 can carry one tap, and an engine
// that runs it. One engine serves every session of a service.
class AudioEngine {
public:
    virtual ~AudioEngine() = default;

    // The format the input node delivers on a bus; a rate of 0 or no channels when no
    // usable input device is there.
    [[nodiscard]] virtual AudioFormat inputFormat(int bus) = 0;
    virtual void installTap(int bus, int bufferSize, AudioFormat format, AudioTapBlock block) = 0;
    // After this returns the block is not called any more.
    virtual void removeTap(int bus) = 0;

    virtual void prepare() = 0;
    virtual VoidResult start() = 0;
    virtual void stop() = 0;
    [[nodiscard]] virtual bool isRunning() const = 0;
};

} // namespace pw
