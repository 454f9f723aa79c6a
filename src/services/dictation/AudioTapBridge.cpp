/*
 * Installs the audio tap and passes each buffer on to the request, checking both weak links on
 * every call.
 */
#include "AudioTapBridge.h"

#include "SpeechRecognitionRequest.h"

namespace pw {

AudioTapBridge::AudioTapBridge(const std::shared_ptr<SpeechRecognitionRequest>& request)
    : m_request(request)
{
}

void AudioTapBridge::install(AudioEngine& engine, int bus, AudioFormat format)
{
    // weak_from_this is empty unless a shared_ptr already owns the bridge, so it must be created
    // with make_shared before install or every buffer is dropped.
    engine.installTap(bus, bufferSize, format, [bridge = weak_from_this()](const AudioBuffer& buffer) {
        if (const auto alive = bridge.lock())
            alive->append(buffer);
    });
}

void AudioTapBridge::append(const AudioBuffer& buffer) const
{
    if (const auto request = m_request.lock())
        request->append(buffer);
}

} // namespace pw
