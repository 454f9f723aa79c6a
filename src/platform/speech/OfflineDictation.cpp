/*
 * Builds OfflineSpeechService from this platform's parts: shared Linux permissions, plus a
 * PulseAudio engine and a PocketSphinx recognizer factory handed over as unique pointers, under
 * the caller's parent.
 */
#include "OfflineDictation.h"

#include "LinuxSpeechPermissions.h"
#include "PocketSphinxRecognizer.h"
#include "PulseAudioEngine.h"
#include "services/dictation/OfflineSpeechService.h"

namespace pw {

std::unique_ptr<Dictating> makeOfflineDictation(QObject* parent)
{
    return std::make_unique<OfflineSpeechService>(std::make_shared<LinuxSpeechPermissions>(),
                                                  std::make_unique<PulseAudioEngine>(),
                                                  std::make_unique<PocketSphinxRecognizerFactory>(), parent);
}

} // namespace pw
