#pragma once

#include "AudioEngine.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace pw {

// An audio-buffer recognition request: the audio thread appends, the recogniser's thread takes,
// the main thread ends it. Audio appended after the end is ignored.
class SpeechRecognitionRequest {
public:
    // Set before the request is handed to a recogniser.
    bool requiresOnDeviceRecognition = false;
    bool shouldReportPartialResults = false;

    void append(const AudioBuffer& buffer);
    void endAudio();

    struct Audio {
        std::vector<AudioBuffer> buffers;
        bool ended = false;  // the end was marked and every buffer before it is in `buffers`
    };
    // Waits at most `wait` for audio or the end, or until interrupted, and takes what is queued.
    Audio takeAudio(std::chrono::milliseconds wait);
    // Wakes a waiting takeAudio, so a cancelled recogniser need not wait out its time.
    void interrupt();

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<AudioBuffer> m_queue;
    bool m_ended = false;
    bool m_interrupted = false;
};

} // namespace pw
