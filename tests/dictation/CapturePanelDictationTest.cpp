// The capture panel with the real on-device recogniser: what the user says lands in the field
// they were typing in, after what they had typed, and is saved with the thread.
#include "PipeMicrophone.h"
#include "model/Fakes.h"
#include "platform/speech/OfflineDictation.h"
#include "support/Await.h"

#include "model/AppState.h"
#include "views/capture/CaptureView.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace pw {
namespace {

using namespace std::chrono_literals;

TEST(CapturePanelDictation, ASpokenPhraseJoinsTheTypedNoteAndIsSavedWithIt)
{
    // Skips instead of failing where the session's sound server is not running.
    if (!test::PipeMicrophone::soundServerAnswers())
        GTEST_SKIP() << "needs the sound server of the private headless session (scripts/test.sh)";
    // Fixes the locale to en_US, the language of the spoken phrase and of the expected button
    // names.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    test::PipeMicrophone microphone;
    ASSERT_TRUE(microphone.isReady()) << microphone.failure().toStdString();
    QTemporaryDir voices;
    // Half a second of silence leads the spoken phrase.
    auto audio = test::silence(0.5);
    test::append(audio, test::spokenByFlite(QStringLiteral("call the bank tomorrow"), voices));
    ASSERT_GT(audio.size(), 16000u) << "flite could not speak";

    auto repository = std::make_shared<test::FakeThreadRepository>();
    AppState store(repository, std::make_shared<test::FakeScreenshots>(), std::make_shared<test::FakeReminders>());
    bool closed = false;
    // An empty context. The close callback only records that the panel asked to close.
    CaptureView view(store, CapturedContext{}, makeOfflineDictation(), CaptureCallbacks{[&closed] { closed = true; }});
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    auto* note = view.findChild<QPlainTextEdit*>(QStringLiteral("noteEditor"));
    auto* dictate = view.findChild<QAbstractButton*>(QStringLiteral("dictationButton"));
    auto* hold = view.findChild<QPushButton*>(QStringLiteral("holdThreadButton"));
    ASSERT_TRUE(note && dictate && hold);
    // The button stays disabled when the English model is absent.
    ASSERT_TRUE(dictate->isEnabled()) << "the packaged English model is missing";
    note->setPlainText(QStringLiteral("I was in the budget sheet"));
    // Focus goes to the note field, the field the dictated text is expected to join.
    note->setFocus();

    dictate->click();
    // The button's name changes to "Stop" once a session starts; on failure the error line's text
    // is printed.
    ASSERT_TRUE(test::waitUntil([&] { return dictate->accessibleName() == QStringLiteral("Stop on-device dictation"); }))
        << view.findChild<QWidget*>(QStringLiteral("errorLine"))->accessibleName().toStdString();
    // The audio is played only after the session has started.
    microphone.play(std::move(audio));
    // The session ends by itself once the speaker stops.
    ASSERT_TRUE(test::waitUntil(
        [&] { return dictate->accessibleName() == QStringLiteral("Start on-device dictation"); }, 60s));

    const QString merged = note->toPlainText();
    // Only the typed note and the first words joined after a space are checked; the rest of the
    // transcript may vary.
    EXPECT_TRUE(merged.startsWith(QStringLiteral("I was in the budget sheet call the bank"))) << merged.toStdString();

    // Holding the thread saves it and closes the panel, which sets closed.
    hold->click();
    ASSERT_TRUE(test::waitUntil([&] { return closed; }));
    ASSERT_EQ(store.threads().size(), 1);
    // The saved note is exactly the merged field text.
    EXPECT_EQ(store.threads().front().note, merged);
}

// Without a sound server the panel says so in its error line, stays usable and nothing hangs.
TEST(CapturePanelDictation, WithoutASoundServerTheErrorLineSaysSoAndTheButtonIsBack)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Saved so that the variable can be restored once the click is done.
    const QByteArray saved = qgetenv("PULSE_SERVER");
    QTemporaryDir nowhere;
    // A socket path inside an empty temporary folder, so no sound server answers.
    qputenv("PULSE_SERVER", ("unix:" + nowhere.filePath(QStringLiteral("no-server"))).toUtf8());

    auto repository = std::make_shared<test::FakeThreadRepository>();
    AppState store(repository, std::make_shared<test::FakeScreenshots>(), std::make_shared<test::FakeReminders>());
    CaptureView view(store, CapturedContext{}, makeOfflineDictation(), CaptureCallbacks{[] {}});
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    auto* dictate = view.findChild<QAbstractButton*>(QStringLiteral("dictationButton"));
    auto* errorLine = view.findChild<QWidget*>(QStringLiteral("errorLine"));
    ASSERT_TRUE(dictate && errorLine);

    dictate->click();
    const bool reported = test::waitUntil([&] { return errorLine->isVisible(); }, 30s);
    // Restored before asserting, since a failed ASSERT returns at once and would leave the
    // variable changed for later tests.
    if (saved.isNull())
        qunsetenv("PULSE_SERVER");
    else
        qputenv("PULSE_SERVER", saved);

    ASSERT_TRUE(reported);
    // A missing sound server surfaces as a microphone permission error.
    EXPECT_EQ(errorLine->accessibleName(), QStringLiteral("Error: Microphone permission was not granted."));
    EXPECT_EQ(dictate->accessibleName(), QStringLiteral("Start on-device dictation"));
    EXPECT_TRUE(dictate->isEnabled());
}

} // namespace
} // namespace pw
