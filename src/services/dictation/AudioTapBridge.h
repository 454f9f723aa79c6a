#pragma once

#include "AudioEngine.h"

#include <memory>

namespace pw {

class SpeechRecognitionRequest;

// Owner of the audio tap's target. The tap holds the bridge weakly and the bridge holds the
// request weakly: once the service lets go of them, late buffers from the audio thread fall
// on the floor instead of reaching a finished session.
class AudioTapBridge : public std::enable_shared_from_this<AudioTapBridge> {
public:
    static constexpr int bufferSize = 1024;  // frames per tap call

    explicit AudioTapBridge(const std::shared_ptr<SpeechRecognitionRequest>& request);

    void install(AudioEngine& engine, int bus, AudioFormat format);

private:
    void append(const AudioBuffer& buffer) const;

    std::weak_ptr<SpeechRecognitionRequest> m_request;
};

} // namespace pw
