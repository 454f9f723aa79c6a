// The real recogniser on real speech, through the real capture path: PulseAudio of the
// private test session, a pipe-fed microphone, PocketSphinx.
#include "PipeMicrophone.h"
#include "platform/speech/DecoderAudio.h"
#include "platform/speech/OfflineDictation.h"
#include "platform/speech/PocketSphinxRecognizer.h"
#include "support/Await.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace pw {
namespace {

using namespace std::chrono_literals;

// Locale for every session here; the installed PocketSphinx model is English.
const QLocale english(QLocale::English, QLocale::UnitedStates);
// A raw recording of a known sentence from the PocketSphinx test data; the test expects the
// decoder to hear go forward ten meters.
const QString goForward = QStringLiteral("/usr/share/pocketsphinx/test/data/goforward.raw");

// What a panel would see of a session: every transcript while listening, and the end.
struct SessionWatch {
    // context is the connection's receiver, so the connection ends with the watch; each transcript
    // is stored together with whether the session was listening at that moment.
    explicit SessionWatch(Dictating& dictation)
    {
        QObject::connect(&dictation, &Dictating::transcriptChanged, &context, [this, &dictation] {
            transcripts << dictation.transcript();
            listeningAtEachTranscript << dictation.isListening();
        });
    }
    QObject context;
    QStringList transcripts;
    QList<bool> listeningAtEachTranscript;
};

class OnDeviceDictationTest : public testing::Test {
protected:
    // Without the sound server the test is skipped rather than failed; the microphone is made
    // first, so its PULSE_SOURCE is already in the environment when the dictation is made and
    // started.
    void SetUp() override
    {
        if (!test::PipeMicrophone::soundServerAnswers())
            GTEST_SKIP() << "needs the sound server of the private headless session (scripts/test.sh)";
        microphone = std::make_unique<test::PipeMicrophone>();
        ASSERT_TRUE(microphone->isReady()) << microphone->failure().toStdString();
        dictation = makeOfflineDictation();
    }

    // The dictation is stopped and dropped before the microphone, whose destructor unsets
    // PULSE_SOURCE and unloads the pipe source.
    void TearDown() override
    {
        if (dictation)
            dictation->stop();
        dictation.reset();
        microphone.reset();
    }

    // Waits for the session to end by itself; the decoder gets generous time on a loaded machine.
    bool sessionEnds() { return test::waitUntil([this] { return !dictation->isListening(); }, 60s); }

    std::unique_ptr<test::PipeMicrophone> microphone;
    std::unique_ptr<Dictating> dictation;
};

TEST_F(OnDeviceDictationTest, HearsASentenceWithPartialsOnTheWayAndEndsWhenTheSpeakerStops)
{
    // A first session that hears nothing at all (no writer on the pipe) must stop at once and
    // leave the decoder fit for the next one.
    test::await(dictation->start(english));
    ASSERT_TRUE(dictation->isListening()) << dictation->errorMessage().value_or(QString()).toStdString();
    test::spinFor(500ms);
    dictation->stop();
    EXPECT_FALSE(dictation->isListening());

    SessionWatch watch(*dictation);
    test::await(dictation->start(english));
    ASSERT_TRUE(dictation->isListening()) << dictation->errorMessage().value_or(QString()).toStdString();
    // Half a second of silence first, so the recording does not begin at the very first sample the
    // decoder hears.
    auto audio = test::silence(0.5);
    test::append(audio, test::readRawRecording(goForward));
    // 16000 samples is one second at 16 kHz; readRawRecording returns nothing when the file cannot
    // be opened, so a shorter result means the data is missing.
    ASSERT_GT(audio.size(), 16000u) << "pocketsphinx-testdata is not installed";
    microphone->play(std::move(audio));  // then silence, without anyone pressing stop

    ASSERT_TRUE(sessionEnds());
    EXPECT_EQ(dictation->transcript(), QStringLiteral("go forward ten meters"));
    EXPECT_FALSE(dictation->errorMessage().has_value());
    ASSERT_GE(watch.transcripts.size(), 2) << watch.transcripts.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(watch.listeningAtEachTranscript.front());  // partials arrive during the session
    EXPECT_EQ(watch.transcripts.back(), QStringLiteral("go forward ten meters"));
}

// Two synthetic phrases with 0.7 s of silence between them must end up in one transcript: the
// session may end only after the trailing silence, not in the gap.
TEST_F(OnDeviceDictationTest, APauseOfSevenTenthsOfASecondStaysInsideOneSentence)
{
    QTemporaryDir voices;
    // voicedPart trims flite's own leading and trailing quiet, so the gap between the phrases is
    // just the 0.7 s added below.
    const auto first = test::spokenByFlite(QStringLiteral("call the bank tomorrow"), voices);
    const auto second = test::spokenByFlite(QStringLiteral("remember to send the report"), voices);
    ASSERT_FALSE(first.empty() || second.empty()) << "flite could not speak";
    auto audio = test::silence(0.5);
    test::append(audio, first);
    test::append(audio, test::silence(0.7));
    test::append(audio, second);

    test::await(dictation->start(english));
    ASSERT_TRUE(dictation->isListening()) << dictation->errorMessage().value_or(QString()).toStdString();
    microphone->play(std::move(audio));

    ASSERT_TRUE(sessionEnds());
    const QString heard = dictation->transcript();
    EXPECT_TRUE(heard.contains(QStringLiteral("bank")) && heard.contains(QStringLiteral("report")))
        << heard.toStdString();
    EXPECT_FALSE(dictation->errorMessage().has_value());
}

// The chosen source is what the input format speaks for: one that is gone, or a monitor of an
// output (it would record the computer's own sound), is no microphone.
TEST(OnDeviceDictationSources, ASourceThatIsNoMicrophoneGivesTheMicrophoneMessage)
{
    if (!test::PipeMicrophone::soundServerAnswers())
        GTEST_SKIP() << "needs the sound server of the private headless session (scripts/test.sh)";
    // pactl list short sources prints tab-separated lines with the source name in the second
    // field; the last name ending in .monitor is used.
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sources")});
    ASSERT_TRUE(pactl.waitForFinished(10000));
    QString monitor;
    for (const QString& line : QString::fromUtf8(pactl.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QString name = line.section(QLatin1Char('\t'), 1, 1);
        if (name.endsWith(QStringLiteral(".monitor")))
            monitor = name;
    }
    ASSERT_FALSE(monitor.isEmpty()) << "the session's sound server has no output to monitor";

    // PULSE_SOURCE is set only around the start and unset right after, so neither the next source
    // nor later tests inherit it.
    for (const QString& source : {QStringLiteral("no_such_source"), monitor}) {
        SCOPED_TRACE(source.toStdString());
        qputenv("PULSE_SOURCE", source.toUtf8());
        const auto dictation = makeOfflineDictation();
        test::await(dictation->start(english));
        qunsetenv("PULSE_SOURCE");
        EXPECT_FALSE(dictation->isListening());
        EXPECT_EQ(dictation->errorMessage(),
                  QStringLiteral("The selected microphone is unavailable. Choose another input device in your sound "
                                 "settings and try again."));
    }
}

// PULSE_SERVER points at a socket path inside an empty temporary directory, so no server can
// answer; the earlier value is restored before any assertion, so a failing ASSERT cannot leave it
// changed.
TEST(OnDeviceDictationWithoutSoundServer, StartEndsWithTheMicrophoneMessage)
{
    const QByteArray saved = qgetenv("PULSE_SERVER");
    QTemporaryDir nowhere;
    qputenv("PULSE_SERVER", ("unix:" + nowhere.filePath(QStringLiteral("no-server"))).toUtf8());
    const auto dictation = makeOfflineDictation();

    auto starting = dictation->start(english);
    const bool ended = test::waitUntil([&] { return !dictation->isStarting(); }, 30s);
    // isNull tells an unset variable apart from one set to an empty value.
    if (saved.isNull())
        qunsetenv("PULSE_SERVER");
    else
        qputenv("PULSE_SERVER", saved);

    ASSERT_TRUE(ended);
    test::await(std::move(starting));
    EXPECT_FALSE(dictation->isListening());
    EXPECT_EQ(dictation->errorMessage(), QStringLiteral("Microphone permission was not granted."));
}

// English locales, the C locale among them, get a recogniser with the installed model and other
// languages get none; with model paths that do not exist, English still gets a recogniser, but not
// an on-device one.
TEST(PocketSphinxRecognizers, EnglishLocalesGetTheInstalledModelAndOthersNone)
{
    PocketSphinxRecognizerFactory factory;
    for (const QLocale& locale : {english, QLocale(QLocale::English, QLocale::UnitedKingdom), QLocale::c()}) {
        const auto recognizer = factory.makeRecognizer(locale);
        ASSERT_TRUE(recognizer) << locale.name().toStdString();
        EXPECT_TRUE(recognizer->supportsOnDeviceRecognition()) << "pocketsphinx-en-us is not installed";
    }
    for (const QLocale& locale : {QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::French, QLocale::France),
                                  QLocale(QLocale::Japanese, QLocale::Japan)})
        EXPECT_FALSE(factory.makeRecognizer(locale)) << locale.name().toStdString();

    PocketSphinxRecognizerFactory withoutModel(SpeechModelFiles{QStringLiteral("/nonexistent/en-us"),
                                                                QStringLiteral("/nonexistent/en-us.lm.bin"),
                                                                QStringLiteral("/nonexistent/cmudict-en-us.dict")});
    EXPECT_FALSE(withoutModel.makeRecognizer(english)->supportsOnDeviceRecognition());
}

TEST(DecoderAudio, OtherFormatsAreMixedDownAndResampledTo16kHzMono)
{
    // 4800 stereo frames at 48 kHz is 0.1 s, which at 16 kHz mono is 1600 samples; each left and
    // right pair of 1000 and 3000 averages to 2000.
    AudioBuffer stereo48k{{48000, 2}, {}};
    for (int frame = 0; frame < 4800; ++frame) {
        stereo48k.samples.push_back(1000);
        stereo48k.samples.push_back(3000);
    }
    const auto converted = decoderSamples(stereo48k);
    EXPECT_EQ(converted.size(), 1600u);
    EXPECT_TRUE(std::all_of(converted.begin(), converted.end(), [](std::int16_t s) { return s == 2000; }));

    // Audio already at 16 kHz mono passes through unchanged, and a zero sample rate gives no
    // samples.
    const AudioBuffer already{{16000, 1}, {1, -2, 3}};
    EXPECT_EQ(decoderSamples(already), already.samples);
    EXPECT_TRUE(decoderSamples(AudioBuffer{{0, 1}, {1, 2}}).empty());
}

} // namespace
} // namespace pw
