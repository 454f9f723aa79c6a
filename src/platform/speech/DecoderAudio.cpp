/*
 * Converts a captured buffer to the decoder's 16 kHz mono samples. A buffer already in that format
 * is returned unchanged, and a bad format or zero frames gives empty output.
 */
#include "DecoderAudio.h"

#include <cmath>

namespace pw {

std::vector<std::int16_t> decoderSamples(const AudioBuffer& buffer)
{
    const int channels = buffer.format.channelCount;
    if (channels <= 0 || buffer.format.sampleRate <= 0)
        return {};
    if (channels == 1 && buffer.format.sampleRate == decoderSampleRate)
        return buffer.samples;

    const int frames = buffer.frameCount();
    std::vector<double> mono(static_cast<std::size_t>(frames));
    for (int frame = 0; frame < frames; ++frame) {
        double sum = 0;
        for (int channel = 0; channel < channels; ++channel)
            sum += buffer.samples[static_cast<std::size_t>(frame * channels + channel)];
        // Each frame's channels are averaged, e.g. stereo 100 and 201 give 150.5, which is rounded
        // only after interpolation.
        mono[static_cast<std::size_t>(frame)] = sum / channels;
    }
    if (frames == 0)
        return {};

    const double step = buffer.format.sampleRate / decoderSampleRate;
    // E.g. 32000 frames at 32 kHz give step 2 and 16000 output frames.
    const auto outFrames = static_cast<std::size_t>(std::floor(frames / step));
    std::vector<std::int16_t> out(outFrames);
    for (std::size_t i = 0; i < outFrames; ++i) {
        const double position = static_cast<double>(i) * step;
        const auto left = static_cast<std::size_t>(position);
        // Clamped so that the last output frame never reads past the final mono frame.
        const std::size_t right = std::min(left + 1, mono.size() - 1);
        const double fraction = position - static_cast<double>(left);
        out[i] = static_cast<std::int16_t>(std::lround(mono[left] * (1 - fraction) + mono[right] * fraction));
    }
    return out;
}

} // namespace pw
