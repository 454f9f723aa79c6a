// On-device dictation figures: loading the PocketSphinx model (time and resident memory),
// the decoder's real-time factor on the test recording, and how long after the speaker stops
// the final text arrives, offline in the decoder and live through the sound server, a
// pipe-fed microphone and the dictation service.
//   dictation_bench [runs]        (the live part needs a sound server: run it through bench/run.sh)
#include "platform/speech/CaptureSources.h"
#include "platform/speech/OfflineDictation.h"
#include "platform/speech/PocketSphinxModel.h"
#include "dictation/PipeMicrophone.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>

#include <pocketsphinx.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;
// Audio is 16-bit samples at 16 kHz, so one 1024-sample chunk is 64 ms.
constexpr int rate = 16000;
constexpr std::size_t chunk = 1024;
const QString recordingPath = QStringLiteral("/usr/share/pocketsphinx/test/data/goforward.raw");
// The live transcript must equal this text exactly for a run to count as correct.
const QString expectedText = QStringLiteral("go forward ten meters");

struct Figures {
    double median, min, max;
};

// Sorts a copy; the median is the upper middle element. Callers must pass at least one value,
// which is why the optional figures are guarded by empty() checks.
Figures summary(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values.front(), values.back()};
}

void report(const char* what, const Figures& f, const char* unit)
{
    std::printf("%-52s median %8.3f %s  min %8.3f  max %8.3f\n", what, f.median, unit, f.min, f.max);
}

// Parses a line such as "VmRSS:   204800 kB" by taking the first token after the label and
// dividing by 1024, here giving 200 MiB. A missing file or line yields 0.
double residentMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// Scans from the end for the first sample louder than 300 and turns the reverse position into a
// forward index. For 10 samples with the loud one at index 7, rend - last is 8, and subtracting 1
// gives 7.
std::size_t lastVoicedSample(const std::vector<std::int16_t>& audio)
{
    const auto last = std::find_if(audio.rbegin(), audio.rend(), [](std::int16_t s) { return std::abs(s) > 300; });
    return static_cast<std::size_t>(audio.rend() - last) - 1;
}

// Half a second of silence, the recording, then silence until the detector has heard the end.
std::vector<std::int16_t> utterance(const std::vector<std::int16_t>& recording, double trailingSeconds)
{
    // rate / 2 is 8000 samples of leading silence; a trailing length of 2.0 s adds 32000 zero
    // samples.
    std::vector<std::int16_t> audio(rate / 2, 0);
    audio.insert(audio.end(), recording.begin(), recording.end());
    audio.resize(audio.size() + static_cast<std::size_t>(trailingSeconds * rate), 0);
    return audio;
}

void modelLoading(const pw::SpeechModelFiles& files, int runs)
{
    std::vector<double> times;
    double firstDelta = 0;
    double afterRelease = 0;
    const double before = residentMiB();
    for (int i = 0; i < runs; ++i) {
        const double rssBefore = residentMiB();
        // A fresh model each run; the timer starts after construction and locking, so only the
        // decoder() call is timed.
        auto model = std::make_unique<pw::PocketSphinxModel>(files);
        const auto lock = model->lock();
        QElapsedTimer timer;
        timer.start();
        if (!model->decoder()) {
            std::printf("the model could not be loaded\n");
            return;
        }
        times.push_back(timer.nsecsElapsed() / 1e6);
        // The memory growth is taken on the first run only; afterRelease ends up holding the
        // figure after the last reset.
        if (i == 0)
            firstDelta = residentMiB() - rssBefore;
        model.reset();
        afterRelease = residentMiB();
        (void)lock;
    }
    report("Model load (cmd_ln_init + ps_init)", summary(times), "ms");
    std::printf("%-52s %8.1f MiB (resident before: %.1f MiB; after the last release: %.1f MiB)\n",
                "Resident memory added by the first load", firstDelta, before, afterRelease);
}

void offlineDecoding(const pw::SpeechModelFiles& files, const std::vector<std::int16_t>& recording, int runs)
{
    // One decoder serves every run, and each run opens a new utterance with ps_start_utt.
    pw::PocketSphinxModel model(files);
    const auto lock = model.lock();
    ps_decoder_t* decoder = model.decoder();
    if (!decoder)
        return;
    // Two seconds of trailing silence give the voice detector room to report the end of speech.
    const std::vector<std::int16_t> audio = utterance(recording, 2.0);
    const std::size_t lastVoiced = lastVoicedSample(audio);

    std::vector<double> factors, worstChunks, decisionLags, finishing;
    QString text;
    for (int run = 0; run < runs; ++run) {
        ps_start_utt(decoder);
        bool inSpeech = false;
        double busy = 0;
        double worst = 0;
        std::size_t processed = 0;
        // Only whole chunks are fed, so a final remainder shorter than 1024 samples is never
        // decoded.
        for (std::size_t at = 0; at + chunk <= audio.size(); at += chunk) {
            const auto begin = Clock::now();
            ps_process_raw(decoder, audio.data() + at, chunk, FALSE, FALSE);
            const bool speaking = ps_get_in_speech(decoder) != 0;
            // A change from speech to no speech is the end decision. The lag counts the samples
            // from the last voiced sample to the end of this chunk: a chunk ending at 40960 with
            // the last voiced sample at 36000 gives 4960 / 16000 = 0.31 s.
            if (inSpeech && !speaking) {
                const auto endBegin = Clock::now();
                ps_end_utt(decoder);
                const char* hyp = ps_get_hyp(decoder, nullptr);
                text = QString::fromUtf8(hyp ? hyp : "");
                finishing.push_back(std::chrono::duration<double, std::milli>(Clock::now() - endBegin).count());
                decisionLags.push_back(double(at + chunk - lastVoiced) / rate);
                // The deciding chunk's time, including ps_end_utt, counts toward busy but not
                // toward the slowest chunk.
                busy += std::chrono::duration<double>(Clock::now() - begin).count();
                processed = at + chunk;
                break;
            }
            ps_get_hyp(decoder, nullptr);  // the partial the recogniser reports
            inSpeech = speaking;
            const double spent = std::chrono::duration<double>(Clock::now() - begin).count();
            busy += spent;
            worst = std::max(worst, spent);
            processed = at + chunk;
        }
        if (ps_get_in_speech(decoder) || inSpeech)
            ps_end_utt(decoder);
        // Busy seconds divided by the seconds of audio fed: 0.5 s spent on 4 s of audio gives
        // 0.125, and anything below 1 is faster than real time.
        factors.push_back(busy / (double(processed) / rate));
        worstChunks.push_back(worst * 1000);
    }
    std::printf("Recording: goforward.raw (%.2f s of speech), heard as \"%s\"\n", double(recording.size()) / rate,
                qPrintable(text));
    // The factor has no unit; two spaces keep the columns aligned.
    report("Real-time factor (decode time / audio time)", summary(factors), "  ");
    report("Slowest 1024-frame chunk (64 ms of audio)", summary(worstChunks), "ms");
    if (!decisionLags.empty()) {
        report("Audio from the last voiced sample to the end decision", summary(decisionLags), "s ");
        report("Finishing the utterance (ps_end_utt + text)", summary(finishing), "ms");
    }
}

// The live path: a pipe-fed microphone of this program's own on the sound server and the real
// service reading it.
void liveDictation(const std::vector<std::int16_t>& recording, int runs)
{
    // Asks the sound server for its capture sources with a 3 s deadline, only to learn whether a
    // server answers at all.
    if (!pw::pulse::readCaptureSources(QDeadlineTimer(3000)).serverAnswered) {
        std::printf("No sound server: the live figures need the private session (bash bench/run.sh).\n");
        return;
    }
    pw::test::PipeMicrophone source;
    if (!source.isReady()) {
        std::printf("Could not add a pipe source to the sound server.\n");
        return;
    }
    // No trailing silence is added here; the wait below gives the service up to 30 s to end the
    // session.
    const std::vector<std::int16_t> audio = utterance(recording, 0);
    const std::size_t lastVoiced = lastVoicedSample(audio);
    std::vector<double> delays, textShown, starts;
    int correct = 0;
    for (int run = 0; run < runs; ++run) {
        // A new dictation object each run; the connections use it as their context, so they go
        // away with it at the end of the iteration, before the referenced locals do.
        auto dictation = pw::makeOfflineDictation();
        Clock::time_point finalAt;
        std::vector<std::pair<Clock::time_point, QString>> transcripts;
        // The moment listening turns off is taken as the arrival of the final result.
        QObject::connect(dictation.get(), &pw::Dictating::isListeningChanged, dictation.get(), [&] {
            if (!dictation->isListening())
                finalAt = Clock::now();
        });
        QObject::connect(dictation.get(), &pw::Dictating::transcriptChanged, dictation.get(),
                         [&] { transcripts.emplace_back(Clock::now(), dictation->transcript()); });
        const auto starting = Clock::now();
        QCoro::waitFor(dictation->start(QLocale(QLocale::English, QLocale::UnitedStates)));
        starts.push_back(std::chrono::duration<double, std::milli>(Clock::now() - starting).count());
        if (!dictation->isListening()) {
            std::printf("Dictation did not start: %s\n", qPrintable(dictation->errorMessage().value_or(QString())));
            return;
        }
        source.play(audio);
        QElapsedTimer waited;
        waited.start();
        // Runs the event loop in 5 ms slices so the service's signals reach the handlers above,
        // for up to 30 s.
        while (dictation->isListening() && waited.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        source.stop();
        // Playback start plus the time of the sample after the last voiced one, in integer
        // microseconds: a last voiced index of 43199 gives 43200 * 1000000 / 16000 = 2.7 s.
        const auto speechEnded = source.startedAt() + std::chrono::microseconds((lastVoiced + 1) * 1'000'000 / rate);
        if (dictation->isListening()) {
            std::printf("No final text within 30 s\n");
            return;
        }
        correct += dictation->transcript() == expectedText ? 1 : 0;
        delays.push_back(std::chrono::duration<double>(finalAt - speechEnded).count());
        // Partials show the words while they are spoken; this is when the whole final text
        // first stood in the transcript (negative: before the voice had faded out).
        const auto shown = std::find_if(transcripts.begin(), transcripts.end(),
                                        [&](const auto& t) { return t.second == dictation->transcript(); });
        if (shown != transcripts.end())
            textShown.push_back(std::chrono::duration<double>(shown->first - speechEnded).count());
    }
    std::printf("Live through PulseAudio and the service: %d of %d runs heard \"%s\"\n", correct, runs,
                qPrintable(expectedText));
    report("start() until listening (permissions, source, stream)", summary(starts), "ms");
    report("End of speech to the final result (session ends)", summary(delays), "s ");
    if (!textShown.empty())
        report("End of speech to the final words in the transcript", summary(textShown), "s ");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Defaults to 5 runs, and a value below 1 or non-numeric becomes 1.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    const pw::SpeechModelFiles files = pw::SpeechModelFiles::englishUS();
    const std::vector<std::int16_t> recording = pw::test::readRawRecording(recordingPath);
    // Both the model files and a non-empty recording are required; an unreadable recording shows
    // up as an empty vector.
    if (!files.exist() || recording.empty()) {
        std::fprintf(stderr, "needs pocketsphinx-en-us and pocketsphinx-testdata\n");
        return 1;
    }
    std::printf("On-device dictation, %d runs per figure; %s, %d cores, Qt %s\n", runs,
                qPrintable(QSysInfo::prettyProductName()), QThread::idealThreadCount(), qVersion());
    modelLoading(files, runs);
    offlineDecoding(files, recording, runs);
    // The live part takes at most 3 runs, since each one plays the recording in real time.
    liveDictation(recording, std::min(runs, 3));
    return 0;
}
