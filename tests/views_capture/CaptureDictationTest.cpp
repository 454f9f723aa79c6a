/*
 * Tests how the capture view routes dictation transcripts into its fields, drives the dictation
 * service, and shows that service's state. The fixture subclass adds focus control and a helper
 * that starts a session through the button, marks the fake as listening and clears its transcript.
 * Parameter tables cover where the text lands and what the button shows. Each test changes the
 * fake's values by hand and reads back the widgets and the shared call record. That record
 * outlives the view, so stop calls and destruction can still be checked after a hide or reset.
 */
#include "CaptureViewFixture.h"

#include "views/creature/CreatureSprite.h"

namespace pw::test {
namespace {

using namespace std::chrono_literals;

class CaptureDictationTest : public CaptureViewFixture {
protected:
    // Order matters: MergeCase stores the focus as an int that is cast back, so 0 is note, 1 next
    // action, 2 project and 3 nothing.
    enum class Focus { note, nextAction, project, nothing };

    void focus(Focus where)
    {
        switch (where) {
        case Focus::note: note()->setFocus(); break;
        case Focus::nextAction: nextAction()->setFocus(); break;
        case Focus::project: project()->setFocus(); break;
        case Focus::nothing:
            // With nothing focused, focusWidget returns null, so there is nothing to clear.
            if (QWidget* focused = view->focusWidget())
                focused->clearFocus();
            break;
        }
    }

    // Starts a session as the button does and lets the service report listening.
    void startDictating()
    {
        // The click must reach the service's start exactly once before the test marks the fake as
        // listening. The fake's start never sets listening itself.
        click(dictationButton());
        ASSERT_EQ(dictation->startCalls, 1);
        speech->setListening(true);
        speech->setTranscript({});   // a new session begins empty
    }
};

// One routing row: both field texts before the session, the focus, the transcripts fed in order as
// successive partial results, and both texts expected afterwards.
struct MergeCase {
    const char* name;
    const char* noteBefore;
    const char* nextActionBefore;
    int focus;   // CaptureDictationTest::Focus
    std::vector<const char*> transcripts;
    const char* noteAfter;
    const char* nextActionAfter;
    // Lets gtest print a failing parameter by its name rather than as raw struct bytes.
    friend void PrintTo(const MergeCase& c, std::ostream* os) { *os << c.name; }
};

class TranscriptTargetTest : public CaptureDictationTest, public ::testing::WithParamInterface<MergeCase> {};

TEST_P(TranscriptTargetTest, GoesIntoTheFocusedFieldAfterItsText)
{
    const MergeCase& c = GetParam();
    open();
    activate();
    note()->setPlainText(QString::fromUtf8(c.noteBefore));
    nextAction()->setText(QString::fromUtf8(c.nextActionBefore));
    focus(static_cast<Focus>(c.focus));
    startDictating();
    for (const char* transcript : c.transcripts)
        speech->setTranscript(QString::fromUtf8(transcript));
    EXPECT_EQ(note()->toPlainText(), QString::fromUtf8(c.noteAfter));
    EXPECT_EQ(nextAction()->text(), QString::fromUtf8(c.nextActionAfter));
}

// The name lambda turns each case's name into the test name, so names must be unique identifiers.
// An empty transcript leaves "  spaced  " untouched, while "   " still rewrites the note to the
// trimmed "spaced". A focused project field sends the text to the note.
INSTANTIATE_TEST_SUITE_P(
    Cases, TranscriptTargetTest,
    ::testing::Values(
        // Each partial result replaces the previous one; the earlier text stays in front.
        MergeCase{"PartialsReplaceOnlyTheDictatedPart", "I was in the budget sheet", "", 0,
                  {"check", "check row", "check row forty"}, "I was in the budget sheet check row forty", ""},
        MergeCase{"NextActionFocusedLeavesTheNote", "Keep me", "Call", 1, {"Ana", "Ana today"}, "Keep me", "Call Ana today"},
        MergeCase{"NothingFocusedFillsTheNote", "Draft", "Call", 3, {"memo"}, "Draft memo", "Call"},
        MergeCase{"ProjectFocusedFillsTheNote", "Draft", "Call", 2, {"memo"}, "Draft memo", "Call"},
        MergeCase{"EmptyTranscriptLeavesTheFields", "  spaced  ", "Call ", 0, {""}, "  spaced  ", "Call "},
        MergeCase{"WhitespaceTranscriptLeavesTheTrimmedText", "  spaced  ", "", 0, {"   "}, "spaced", ""},
        MergeCase{"BlankNoteTakesTheTranscriptAlone", " \n ", "", 0, {" check "}, "check", ""}),
    [](const ::testing::TestParamInfo<MergeCase>& info) { return std::string(info.param.name); });

// Each field keeps the text it had when the session started as its own base. "check row" lands
// after "Call Ana" while the note keeps "... check". Back in the note, "check row forty" replaces
// only the dictated part and does not append to "... check".
TEST_F(CaptureDictationTest, MovingTheFocusMidSessionKeepsEachFieldsOwnText)
{
    open();
    activate();
    note()->setPlainText(QStringLiteral("I was in the budget sheet"));
    nextAction()->setText(QStringLiteral("Call Ana"));
    focus(Focus::note);
    startDictating();
    speech->setTranscript(QStringLiteral("check"));
    focus(Focus::nextAction);
    speech->setTranscript(QStringLiteral("check row"));
    EXPECT_EQ(note()->toPlainText(), QStringLiteral("I was in the budget sheet check"));
    EXPECT_EQ(nextAction()->text(), QStringLiteral("Call Ana check row"));
    focus(Focus::note);
    speech->setTranscript(QStringLiteral("check row forty"));
    EXPECT_EQ(note()->toPlainText(), QStringLiteral("I was in the budget sheet check row forty"));
}

TEST_F(CaptureDictationTest, ANewSessionTakesTheTextAsItIsThen)
{
    open();
    activate();
    note()->setPlainText(QStringLiteral("Draft"));
    focus(Focus::note);
    startDictating();
    speech->setTranscript(QStringLiteral("memo"));
    // The fake's stop sets listening to false, so the check below reflects the view having called
    // stop.
    click(dictationButton());   // stops
    EXPECT_EQ(dictation->stopCalls, 1);
    EXPECT_FALSE(speech->isListening());

    // The second session takes "Draft memo" as its base, so "for Ana" is appended after it rather
    // than after "Draft".
    click(dictationButton());
    EXPECT_EQ(dictation->startCalls, 2);
    speech->setListening(true);
    speech->setTranscript(QStringLiteral("for Ana"));
    EXPECT_EQ(note()->toPlainText(), QStringLiteral("Draft memo for Ana"));
}

// No activate is needed here: the click alone must call start, once, with a default-constructed
// QLocale.
TEST_F(CaptureDictationTest, StartsWithTheCurrentLocale)
{
    open();
    click(dictationButton());
    ASSERT_EQ(dictation->locales.size(), 1u);
    EXPECT_EQ(dictation->locales.front(), QLocale());
}

// One button row: whether the recognizer is available, the service's starting and listening flags,
// and the text, accessible name, tooltip and enabled state expected for them.
struct ButtonCase {
    const char* name;
    bool recognizer;
    bool starting;
    bool listening;
    const char* label;
    const char* accessibleName;
    const char* help;
    bool enabled;
    friend void PrintTo(const ButtonCase& c, std::ostream* os) { *os << c.name; }
};

class DictationButtonTest : public CaptureDictationTest, public ::testing::WithParamInterface<ButtonCase> {};

// The capture sprite follows the same flags: it is listening only while the service listens, and
// idle otherwise, even while starting.
TEST_P(DictationButtonTest, ShowsTheServiceState)
{
    const ButtonCase& c = GetParam();
    open(textEditorContext(), c.recognizer);
    speech->setStarting(c.starting);
    speech->setListening(c.listening);
    EXPECT_EQ(dictationButton()->text(), QString::fromUtf8(c.label));
    EXPECT_EQ(dictationButton()->accessibleName(), QString::fromUtf8(c.accessibleName));
    EXPECT_EQ(dictationButton()->toolTip(), QString::fromUtf8(c.help));
    EXPECT_EQ(dictationButton()->isEnabled(), c.enabled);
    EXPECT_EQ(widget<CreatureSprite>(QStringLiteral("captureSprite"))->state(),
              c.listening ? CreatureState::listening : CreatureState::idle);
}

// Starting and a missing recognizer both disable the button. Only the missing recognizer changes
// the tooltip. Only listening switches the label and name to stopping.
INSTANTIATE_TEST_SUITE_P(
    Cases, DictationButtonTest,
    ::testing::Values(
        ButtonCase{"Idle", true, false, false, "Dictate locally", "Start on-device dictation", "On-device dictation", true},
        ButtonCase{"NoRecognizer", false, false, false, "Dictate locally", "Start on-device dictation",
                   "On-device dictation unavailable for this language", false},
        ButtonCase{"Starting", true, true, false, "Starting dictation", "Start on-device dictation", "On-device dictation", false},
        ButtonCase{"Listening", true, false, true, "Stop dictation", "Stop on-device dictation", "On-device dictation", true}),
    [](const ::testing::TestParamInfo<ButtonCase>& info) { return std::string(info.param.name); });

// The message is shown with an "Error: " prefix as the error line's accessible name.
TEST_F(CaptureDictationTest, DictationErrorsGoToTheErrorLine)
{
    open();
    speech->setError(QStringLiteral("Microphone permission was not granted."));
    EXPECT_EQ(shownError(), QStringLiteral("Error: Microphone permission was not granted."));
    // An absent message changes nothing.
    speech->setError(std::nullopt);
    EXPECT_EQ(shownError(), QStringLiteral("Error: Microphone permission was not granted."));
}

// Hiding must stop a listening session. At least one stop call is required, not exactly one.
TEST_F(CaptureDictationTest, HidingTheViewStopsDictation)
{
    open();
    startDictating();
    view->hide();
    EXPECT_GE(dictation->stopCalls, 1);
    EXPECT_FALSE(speech->isListening());
}

// The start is still in progress when the view hides, and listening only turns on afterwards. The
// view must react to that late change by stopping, since only the fake's stop clears listening.
TEST_F(CaptureDictationTest, AStartThatCompletesAfterTheViewHidStopsAtOnce)
{
    open();
    click(dictationButton());
    speech->setStarting(true);
    view->hide();
    speech->setListening(true);
    speech->setStarting(false);
    EXPECT_FALSE(speech->isListening());
}

// Resetting the view destroys the FakeDictation it owns. The destroyed flag set by the fake's
// destructor stays readable through the shared record.
TEST_F(CaptureDictationTest, DestroyingTheViewStopsAndReleasesDictation)
{
    open();
    startDictating();
    view.reset();
    EXPECT_GE(dictation->stopCalls, 1);
    EXPECT_TRUE(dictation->destroyed);
}

} // namespace
} // namespace pw::test
