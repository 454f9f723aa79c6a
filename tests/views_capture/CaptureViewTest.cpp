/*
 * Tests the capture form: initial focus and labels, field borders in both themes, when holding a
 * thread is allowed, save success and failure, a single save in flight, Escape closing, and the
 * reminder pickers. Each test opens the view through the fixture and acts on widgets or keys. It
 * waits on the close counter or the repository's hold and release controls, then checks what the
 * fake repository stored.
 */
#include "CaptureViewFixture.h"

#include "views/theme/Appearance.h"
#include "views/theme/PocketwispTheme.h"

#include <QAccessible>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>

#include <cmath>

namespace pw::test {
namespace {

using namespace std::chrono_literals;

class CaptureViewTest : public CaptureViewFixture {};

TEST_F(CaptureViewTest, OpensWithTheNoteFocusedAndTheApplicationNamed)
{
    open();
    activate();
    EXPECT_EQ(QApplication::focusWidget(), note());
    EXPECT_EQ(widget<QLabel>(QStringLiteral("applicationName"))->text(), QStringLiteral("Text Editor"));
    EXPECT_EQ(note()->accessibleName(), QStringLiteral("Where were you? Required"));
    EXPECT_GE(note()->minimumHeight(), 96);
    EXPECT_EQ(nextAction()->placeholderText(), QStringLiteral("The smallest useful next action"));
    EXPECT_EQ(widget(QStringLiteral("privacyBadge"))->accessibleName(),
              QStringLiteral("This thread is encrypted locally and never transmitted"));
    EXPECT_FALSE(shownError());
    EXPECT_FALSE(widget(QStringLiteral("chipScroller"))->isVisibleTo(view.get()));
}

TEST_F(CaptureViewTest, EveryTextFieldIsFramedInTheThemesBorderColour)
{
    open();
    // The override is global, so it is cleared at the end to keep later tests on the system
    // appearance.
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        AppearanceSource::instance().setOverride(appearance);
        const QColor border = PocketwispTheme::border.resolved(appearance);
        for (QWidget* field : std::initializer_list<QWidget*>{note(), nextAction(), project()}) {
            // Unfocused: a focused field takes the primary colour instead.
            field->clearFocus();
            const QImage face = field->grab().toImage();
            // The pixel at x 0, half-way down, lies on the field's left frame line.
            const QColor edge = face.pixelColor(0, face.height() / 2);
            EXPECT_EQ(edge.rgb(), border.rgb()) << field->objectName().toStdString() << " in "
                                                << (appearance == Appearance::dark ? "dark" : "light") << ": "
                                                << edge.name().toStdString();
        }
    }
    AppearanceSource::instance().setOverride(std::nullopt);
}

TEST_F(CaptureViewTest, ContextWithoutApplicationNameShowsUnknownApp)
{
    open(CapturedContext::empty());
    EXPECT_EQ(widget<QLabel>(QStringLiteral("applicationName"))->text(), QStringLiteral("Unknown app"));
}

TEST_F(CaptureViewTest, BlankNoteDisablesHoldThreadAndCtrlReturnDoesNothing)
{
    open();
    activate();
    // A null string, spaces, and mixed newlines and tabs all count as blank.
    for (const QString& blank : {QString(), QStringLiteral("   "), QStringLiteral(" \n\t\n ")}) {
        note()->setPlainText(blank);
        EXPECT_FALSE(holdButton()->isEnabled()) << blank.toStdString();
        QTest::keyClick(note(), Qt::Key_Return, Qt::ControlModifier);
        // Gives any asynchronous save time to reach the repository before checking that none was
        // made.
        spinFor(30ms);
        EXPECT_TRUE(repository->calls.empty()) << blank.toStdString();
        EXPECT_EQ(closeCalls, 0);
    }
    QTest::keyClicks(note(), QStringLiteral("x"));
    EXPECT_TRUE(holdButton()->isEnabled());
}

TEST_F(CaptureViewTest, SavePassesTheTextsAndCloses)
{
    open();
    note()->setPlainText(QStringLiteral("  I was in the budget sheet\n"));
    click(holdButton());
    // Saving is asynchronous; the close callback runs only after the store succeeds.
    ASSERT_TRUE(waitUntil([&] { return closeCalls == 1; }));

    const Thread stored = onlyStoredThread();
    EXPECT_EQ(stored.note, QStringLiteral("I was in the budget sheet"));
    // Empty next action and project are handed over as they are and stored as absent.
    EXPECT_FALSE(stored.nextAction);
    EXPECT_FALSE(stored.project);
    EXPECT_EQ(stored.context, textEditorContext());
    EXPECT_TRUE(stored.attachments.isEmpty());
    EXPECT_FALSE(stored.screenshotID);
    EXPECT_FALSE(stored.reminder);
    EXPECT_FALSE(view->isSaving());
    EXPECT_TRUE(repository->screenshotFiles.isEmpty());
}

TEST_F(CaptureViewTest, CtrlReturnHoldsTheThreadWithEveryField)
{
    open();
    activate();
    QTest::keyClicks(note(), QStringLiteral("Drafting the memo"));
    nextAction()->setText(QStringLiteral("Call Ana"));
    project()->setText(QStringLiteral("Budget"));
    QTest::keyClick(nextAction(), Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return closeCalls == 1; }));

    const Thread stored = onlyStoredThread();
    EXPECT_EQ(stored.note, QStringLiteral("Drafting the memo"));
    EXPECT_EQ(stored.nextAction, QStringLiteral("Call Ana"));
    EXPECT_EQ(stored.project, QStringLiteral("Budget"));
}

TEST_F(CaptureViewTest, FailingSaveShowsTheStoresMessageAndKeepsTheForm)
{
    // The failure is armed before opening, so the first save fails.
    repository->failWith(RepoOp::save, storageError(QStringLiteral("The disk is full.")));
    open();
    note()->setPlainText(QStringLiteral("Drafting the memo"));
    nextAction()->setText(QStringLiteral("Call Ana"));
    click(holdButton());
    ASSERT_TRUE(waitUntil([&] { return view->localError().has_value(); }));

    EXPECT_EQ(shownError(), QStringLiteral("Error: The disk is full."));
    EXPECT_EQ(closeCalls, 0);
    EXPECT_FALSE(view->isSaving());
    EXPECT_TRUE(holdButton()->isEnabled());
    EXPECT_EQ(note()->toPlainText(), QStringLiteral("Drafting the memo"));
    EXPECT_EQ(nextAction()->text(), QStringLiteral("Call Ana"));

    // Corrected, the same form saves.
    repository->clearFailure(RepoOp::save);
    // After clearFailure, the same fields save without being re-entered.
    click(holdButton());
    ASSERT_TRUE(waitUntil([&] { return closeCalls == 1; }));
    EXPECT_EQ(onlyStoredThread().nextAction, QStringLiteral("Call Ana"));
}

TEST_F(CaptureViewTest, ASaveInFlightCannotBeStartedTwice)
{
    // Held saves wait until released, keeping this save in flight while the shortcut and a direct
    // holdThread call try to start another.
    repository->hold(RepoOp::save);
    open();
    activate();
    note()->setPlainText(QStringLiteral("Drafting the memo"));
    click(holdButton());
    ASSERT_TRUE(waitUntil([&] { return repository->isWaiting(RepoOp::save); }));
    EXPECT_TRUE(view->isSaving());
    EXPECT_FALSE(holdButton()->isEnabled());
    QTest::keyClick(note(), Qt::Key_Return, Qt::ControlModifier);
    view->holdThread();

    repository->release(RepoOp::save);
    ASSERT_TRUE(waitUntil([&] { return closeCalls == 1; }));
    // Waits past the close so that a late second save would still show up in the operations.
    spinFor(50ms);
    EXPECT_EQ(repository->operations(), std::vector<RepoOp>{RepoOp::save});
    EXPECT_EQ(repository->records.size(), 1);
}

TEST_F(CaptureViewTest, ClosingDestroysTheViewWhileTheSaveFinishes)
{
    // The close callback destroys the view while its save may still be running; the record must
    // land anyway.
    onClose = [this] { view.reset(); };
    open();
    note()->setPlainText(QStringLiteral("Drafting the memo"));
    click(holdButton());
    ASSERT_TRUE(waitUntil([&] { return view == nullptr; }));
    spinFor(50ms);
    EXPECT_EQ(repository->records.size(), 1);
}

TEST_F(CaptureViewTest, EscapeClosesWithoutStoringFromAnyField)
{
    open();
    activate();
    note()->setPlainText(QStringLiteral("Drafting the memo"));
    nextAction()->setText(QStringLiteral("Call Ana"));
    project()->setText(QStringLiteral("Budget"));
    // The reminder combo box is included: Escape closes once from each of the four fields.
    const QList<QWidget*> fields{note(), nextAction(), project(), widget(QStringLiteral("reminderPicker"))};
    for (QWidget* field : fields) {
        const int before = closeCalls;
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Escape);
        EXPECT_EQ(closeCalls, before + 1) << field->objectName().toStdString();
    }
    view->focusWidget()->clearFocus();
    QTest::keyClick(view.get(), Qt::Key_Escape);
    // Four field closes plus one from the view itself gives five.
    EXPECT_EQ(closeCalls, fields.size() + 1);
    spinFor(30ms);
    EXPECT_TRUE(repository->calls.empty());
}

TEST_F(CaptureViewTest, CustomReminderPickerOnlyForCustomAndNeverInThePast)
{
    // Taken before open, so the custom default of about one hour from opening can be checked
    // within five seconds.
    const QDateTime opened = QDateTime::currentDateTime();
    open();
    auto* picker = widget<QComboBox>(QStringLiteral("reminderPicker"));
    auto* custom = widget<QDateTimeEdit>(QStringLiteral("customReminderPicker"));

    QStringList labels;
    for (int i = 0; i < picker->count(); ++i)
        labels << picker->itemText(i);
    EXPECT_EQ(labels, (QStringList{QStringLiteral("No reminder"), QStringLiteral("In 30 minutes"), QStringLiteral("In 1 hour"),
                                   QStringLiteral("Later today"), QStringLiteral("Tomorrow morning"),
                                   QStringLiteral("Custom\u2026")}));
    EXPECT_EQ(view->reminderChoice(), ReminderChoice::none);
    EXPECT_FALSE(custom->isVisibleTo(view.get()));
    EXPECT_EQ(custom->accessibleName(), QStringLiteral("Custom reminder"));
    EXPECT_NEAR(static_cast<double>(opened.secsTo(custom->dateTime())), 3600.0, 5.0);

    // Only the last entry, "Custom…", shows the date picker; the loop also leaves that entry
    // selected.
    for (int i = 0; i < picker->count(); ++i) {
        picker->setCurrentIndex(i);
        EXPECT_EQ(custom->isVisibleTo(view.get()), i == picker->count() - 1) << labels[i].toStdString();
    }
    EXPECT_EQ(view->reminderChoice(), ReminderChoice::custom);
    // The minimum is the current time, within five seconds.
    EXPECT_LE(std::abs(custom->minimumDateTime().secsTo(QDateTime::currentDateTime())), 5);
    // A time a day in the past is clamped up to the minimum.
    custom->setDateTime(QDateTime::currentDateTime().addDays(-1));
    EXPECT_GE(custom->dateTime(), custom->minimumDateTime());
}

TEST_F(CaptureViewTest, ReminderPickerIsLabelledForAssistiveTechnology)
{
    open();
    auto* picker = widget<QComboBox>(QStringLiteral("reminderPicker"));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(picker);
    ASSERT_NE(accessible, nullptr);
    // On Linux a combo box's own name is its current choice; what it is for reaches screen
    // readers through the label it is labelled by.
    QStringList labels;
    // The purpose comes from the labelling relation, not from the combo box's own name.
    for (const auto& [label, relation] : accessible->relations(QAccessible::Label))
        labels.append(label->text(QAccessible::Name));
    EXPECT_EQ(labels, QStringList{QStringLiteral("Bring it back")});
}

TEST_F(CaptureViewTest, SavedReminderFollowsTheChoice)
{
    open();
    note()->setPlainText(QStringLiteral("Drafting the memo"));
    // Index 5 is "Custom…" in the label list checked above.
    widget<QComboBox>(QStringLiteral("reminderPicker"))->setCurrentIndex(5);
    const QDateTime chosen = QDateTime::currentDateTime().addDays(2);
    widget<QDateTimeEdit>(QStringLiteral("customReminderPicker"))->setDateTime(chosen);
    click(holdButton());
    ASSERT_TRUE(waitUntil([&] { return closeCalls == 1; }));

    const Thread stored = onlyStoredThread();
    ASSERT_TRUE(stored.reminder);
    // The stored reminder must match the chosen time within one minute.
    EXPECT_NEAR(stored.reminder->scheduledAt.secondsSince(Instant::fromDateTime(chosen)), 0.0, 60.0);
}

} // namespace
} // namespace pw::test
