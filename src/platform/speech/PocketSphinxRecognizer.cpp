/*
 * Runs PocketSphinx recognition sessions on a small pool of threads kept apart from the shared
 * one. recognitionTask creates a TaskState that the returned task and the queued decode job both
 * hold; cancelling or destroying the task, or program shutdown, sets a mark that decode checks
 * between waits and between buffers. decode holds the model's lock for the whole session, opens
 * one decoder utterance, feeds it each audio buffer and reports partial and final results, or a
 * nullopt result with a message on failure.
 */
#include "PocketSphinxRecognizer.h"

#include "DecoderAudio.h"
#include "services/dictation/SpeechRecognitionRequest.h"

#include <QThreadPool>

#include <pocketsphinx.h>

#include <atomic>
#include <string>

namespace pw {

namespace {

using namespace std::chrono_literals;

// How long a decoding thread waits for audio before it looks at its cancel mark again.
constexpr auto audioWait = 100ms;

// Decoding runs for a whole session, so it gets threads of its own rather than the shared pool.
// When the program ends, unfinished sessions are told to stop before the threads are waited for.
class DecodingThreads {
public:
    // At most four sessions decode at once; further jobs queue in the pool until a thread frees.
    DecodingThreads() { m_pool.setMaxThreadCount(4); }
    ~DecodingThreads()
    {
        // Set before waiting so every running decode sees shouldEnd() at its next check and
        // returns, letting waitForDone finish.
        m_closing = true;
        m_pool.waitForDone();
    }

    static DecodingThreads& instance()
    {
        // Built on first use, by whichever thread starts the first session, and destroyed at
        // program exit.
        static DecodingThreads threads;
        return threads;
    }

    void start(std::function<void()> job) { m_pool.start(std::move(job)); }
    [[nodiscard]] bool closing() const { return m_closing; }

private:
    QThreadPool m_pool;
    std::atomic<bool> m_closing{false};
};

struct TaskState {
    std::atomic<bool> cancelled{false};

    [[nodiscard]] bool shouldEnd() const { return cancelled || DecodingThreads::instance().closing(); }
};

class PocketSphinxTask final : public RecognitionTask {
public:
    PocketSphinxTask(std::shared_ptr<TaskState> state, std::shared_ptr<SpeechRecognitionRequest> request)
        : m_state(std::move(state))
        , m_request(std::move(request))
    {
    }
    // Dropping the task ends its session, so an owner never has to call cancel() itself.
    ~PocketSphinxTask() override { cancel(); }

    void cancel() override
    {
        // The state outlives this task because the queued job holds its own reference to it.
        m_state->cancelled = true;
        m_request->interrupt();
    }

private:
    std::shared_ptr<TaskState> m_state;
    std::shared_ptr<SpeechRecognitionRequest> m_request;
};

// One utterance of the decoder, ended whichever way decoding stops, so the decoder is ready
// for the next session.
class Utterance {
public:
    explicit Utterance(ps_decoder_t* decoder)
        : m_decoder(decoder)
    {
        // ps_start_utt returns 0 on success; the destructor only ends an utterance that really
        // started.
        m_open = ps_start_utt(decoder) == 0;
    }
    ~Utterance()
    {
        if (m_open)
            ps_end_utt(m_decoder);
    }
    Utterance(const Utterance&) = delete;
    Utterance& operator=(const Utterance&) = delete;

    [[nodiscard]] bool isOpen() const { return m_open; }

    [[nodiscard]] std::string hypothesis() const
    {
        const char* text = ps_get_hyp(m_decoder, nullptr);
        return text ? std::string(text) : std::string();
    }

    std::string finish()
    {
        ps_end_utt(m_decoder);
        m_open = false;
        return hypothesis();
    }

    void restart() { m_open = ps_start_utt(m_decoder) == 0; }

private:
    ps_decoder_t* m_decoder;
    bool m_open = false;
};

RecognitionResult result(const std::string& text, bool isFinal)
{
    return {QString::fromStdString(text), isFinal};
}

void decode(const std::shared_ptr<PocketSphinxModel>& model, const std::shared_ptr<SpeechRecognitionRequest>& request,
            const RecognitionResultHandler& handler, const std::shared_ptr<TaskState>& state)
{
    // Held for the whole session, so two sessions on one model run one after the other; shouldEnd
    // is checked after the lock is taken so a session cancelled while waiting for it never starts.
    const auto lock = model->lock();
    if (state->shouldEnd())
        return;
    ps_decoder_t* decoder = model->decoder();
    if (!decoder) {
        handler(std::nullopt, QStringLiteral("The on-device speech model could not be loaded."));
        return;
    }
    Utterance utterance(decoder);
    if (!utterance.isOpen()) {
        handler(std::nullopt, QStringLiteral("The on-device speech recogniser could not start."));
        return;
    }

    const bool partials = request->shouldReportPartialResults;
    bool inSpeech = false;
    std::string reported;
    while (!state->shouldEnd()) {
        SpeechRecognitionRequest::Audio audio = request->takeAudio(audioWait);
        for (const AudioBuffer& buffer : audio.buffers) {
            if (state->shouldEnd())
                return;
            const std::vector<std::int16_t> samples = decoderSamples(buffer);
            if (samples.empty())
                continue;
            ps_process_raw(decoder, samples.data(), samples.size(), FALSE, FALSE);
            const bool speaking = ps_get_in_speech(decoder) != 0;
            // Speech-to-silence edge: the previous buffer had speech and this one has none, so the
            // utterance ends here and its text, if any, is the one final result.
            if (inSpeech && !speaking) {
                const std::string text = utterance.finish();
                if (!text.empty()) {
                    handler(result(text, true), std::nullopt);
                    return;
                }
                // The detector woke on noise: no words, nothing to report; keep listening.
                utterance.restart();
                reported.clear();
            } else if (partials) {
                if (std::string text = utterance.hypothesis(); text != reported) {
                    reported = std::move(text);
                    handler(result(reported, false), std::nullopt);
                }
            }
            inSpeech = speaking;
        }
        // The end of the audio makes whatever the utterance holds the final result, even empty
        // text.
        if (audio.ended) {
            handler(result(utterance.finish(), true), std::nullopt);
            return;
        }
    }
}

} // namespace

PocketSphinxRecognizer::PocketSphinxRecognizer(SpeechModelFiles files)
    : m_model(std::make_shared<PocketSphinxModel>(files))
    , m_installed(files.exist())
{
}

std::unique_ptr<RecognitionTask> PocketSphinxRecognizer::recognitionTask(
    std::shared_ptr<SpeechRecognitionRequest> request, RecognitionResultHandler handler)
{
    auto state = std::make_shared<TaskState>();
    // The job keeps its own copies of the model and state pointers, so the model stays alive while
    // decoding finishes even if the recogniser goes first.
    DecodingThreads::instance().start([model = m_model, request, handler = std::move(handler), state] {
        decode(model, request, handler, state);
    });
    return std::make_unique<PocketSphinxTask>(std::move(state), std::move(request));
}

PocketSphinxRecognizerFactory::PocketSphinxRecognizerFactory(SpeechModelFiles english)
    : m_english(std::move(english))
{
}

std::shared_ptr<SpeechRecognizer> PocketSphinxRecognizerFactory::makeRecognizer(const QLocale& locale)
{
    // nullptr means no recogniser for this locale; each call builds a new recogniser with a model
    // of its own.
    if (locale.language() != QLocale::English && locale.language() != QLocale::C)
        return nullptr;
    return std::make_shared<PocketSphinxRecognizer>(m_english);
}

} // namespace pw
