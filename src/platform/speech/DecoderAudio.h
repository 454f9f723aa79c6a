#pragma once

#include "services/dictation/AudioEngine.h"

#include <cstdint>
#include <vector>

namespace pw {

// The decoder hears 16 kHz mono. Buffers in another format are mixed down (channel average)
// and resampled (linear); the engine normally delivers that format already and they pass as
// they are.
constexpr int decoderSampleRate = 16000;

std::vector<std::int16_t> decoderSamples(const AudioBuffer& buffer);

} // namespace pw
