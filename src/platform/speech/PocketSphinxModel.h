#pragma once

#include <QString>

#include <memory>
#include <mutex>

struct ps_decoder_s;
struct cmd_ln_s;

namespace pw {

// Where a PocketSphinx model's three parts are.
struct SpeechModelFiles {
    QString acousticModel;
    QString languageModel;
    QString dictionary;

    // The US English model of Debian's pocketsphinx-en-us.
    static SpeechModelFiles englishUS();
    [[nodiscard]] bool exist() const;
};

// A PocketSphinx decoder, loaded when first used (0.2-0.4 s and ~94 MB) and freed with the
// object. One utterance at a time: users hold the lock while they decode.
class PocketSphinxModel {
public:
    explicit PocketSphinxModel(SpeechModelFiles files);
    ~PocketSphinxModel();

    PocketSphinxModel(const PocketSphinxModel&) = delete;
    PocketSphinxModel& operator=(const PocketSphinxModel&) = delete;

    [[nodiscard]] const SpeechModelFiles& files() const { return m_files; }

    [[nodiscard]] std::unique_lock<std::mutex> lock() { return std::unique_lock(m_mutex); }
    // With the lock held: the decoder, loading the model first; null when it cannot be loaded
    // (tried again on the next call).
    ps_decoder_s* decoder();
    [[nodiscard]] bool isLoaded();

private:
    struct Loaded;

    SpeechModelFiles m_files;
    std::mutex m_mutex;
    std::unique_ptr<Loaded> m_loaded;
};

} // namespace pw
