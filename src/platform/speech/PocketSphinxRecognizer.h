#pragma once

#include "PocketSphinxModel.h"
#include "services/dictation/SpeechRecognizer.h"

#include <memory>

namespace pw {

// Recognition with PocketSphinx, entirely in this process. The model loads when the first
// session starts, on the decoding thread, and stays for later sessions until the recogniser
// (and any decoding still finishing) lets go of it.
//
// A task decodes on a thread of its own: each buffer goes through the decoder as it arrives,
// a changed hypothesis is a partial result, and when the voice detector hears the speaker stop,
// the utterance's text is the final result and the task ends. An utterance with no words (the
// detector woke on noise) is not reported; the task goes on listening.
class PocketSphinxRecognizer final : public SpeechRecognizer {
public:
    explicit PocketSphinxRecognizer(SpeechModelFiles files);

    [[nodiscard]] bool supportsOnDeviceRecognition() const override { return m_installed; }
    std::unique_ptr<RecognitionTask> recognitionTask(std::shared_ptr<SpeechRecognitionRequest> request,
                                                     RecognitionResultHandler handler) override;

    [[nodiscard]] const std::shared_ptr<PocketSphinxModel>& model() const { return m_model; }

private:
    std::shared_ptr<PocketSphinxModel> m_model;
    bool m_installed;
};

// English locales (and the plain C locale, whose language is English) get the US English
// model; no other language has one.
class PocketSphinxRecognizerFactory final : public SpeechRecognizerFactory {
public:
    explicit PocketSphinxRecognizerFactory(SpeechModelFiles english = SpeechModelFiles::englishUS());

    std::shared_ptr<SpeechRecognizer> makeRecognizer(const QLocale& locale) override;

private:
    SpeechModelFiles m_english;
};

} // namespace pw
