/*
 * Sets up capture view tests. SetUp builds an AppState over a fake repository, screenshots and
 * reminders. open() then creates a shown CaptureView that owns a FakeDictation and reports closes
 * through a counting callback. The fixture keeps a raw pointer to drive that fake and a shared
 * record to read its counts after the view is gone. Widgets are found by object name, and TearDown
 * destroys the view explicitly.
 */
#pragma once

#include "CaptureFakes.h"
#include "model/Fakes.h"
#include "support/Await.h"

#include "model/AppState.h"
#include "views/capture/CaptureView.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace pw::test {

// A capture view over an in-memory store, shown on the test desktop, with dictation and
// screenshots answered by hand.
class CaptureViewFixture : public ::testing::Test {
protected:
    std::shared_ptr<FakeThreadRepository> repository = std::make_shared<FakeThreadRepository>();
    std::shared_ptr<QueuedScreenshots> screenshots = std::make_shared<QueuedScreenshots>();
    std::shared_ptr<FakeReminders> reminders = std::make_shared<FakeReminders>();
    std::unique_ptr<AppState> store;
    // Shared with every FakeDictation that open() creates, so counts add up across views within
    // one test.
    std::shared_ptr<FakeDictation::Record> dictation = std::make_shared<FakeDictation::Record>();
    // Valid only between open() and the view's destruction, because the view owns the fake.
    FakeDictation* speech = nullptr;   // owned by the view
    int closeCalls = 0;
    // What the panel does on close; by default only counted.
    std::function<void()> onClose;
    std::unique_ptr<CaptureView> view;

    // The default context; a test can compare stored threads against it.
    static CapturedContext textEditorContext()
    {
        CapturedContext context;
        context.applicationName = QStringLiteral("Text Editor");
        context.bundleIdentifier = QStringLiteral("org.gnome.TextEditor");
        context.processIdentifier = 4242;
        return context;
    }

    void SetUp() override { store = std::make_unique<AppState>(repository, screenshots, reminders); }
    void TearDown() override { view.reset(); }

    // Calling open again replaces the view, destroying the previous one together with its fake,
    // and repoints speech at the new fake.
    void open(CapturedContext context = textEditorContext(), bool recognizerAvailable = true)
    {
        auto service = std::make_unique<FakeDictation>(dictation);
        service->recognizerAvailable = recognizerAvailable;
        speech = service.get();
        // The callback captures the fixture, so onClose may reset the view from inside the view's
        // own close.
        view = std::make_unique<CaptureView>(*store, std::move(context), std::move(service), CaptureCallbacks{[this] {
                                                 ++closeCalls;
                                                 if (onClose)
                                                     onClose();
                                             }});
        view->resize(500, 560);
        view->show();
        // On failure, ASSERT only returns from this helper, not from the calling test.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }

    // Shortcuts only reach an active window.
    void activate()
    {
        view->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    }

    // A missing widget is recorded as a failure, but null is still returned to the caller.
    template <typename T = QWidget>
    T* widget(const QString& name) const
    {
        T* found = view->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }

    QPlainTextEdit* note() const { return widget<QPlainTextEdit>(QStringLiteral("noteEditor")); }
    QLineEdit* nextAction() const { return widget<QLineEdit>(QStringLiteral("nextActionField")); }
    QLineEdit* project() const { return widget<QLineEdit>(QStringLiteral("projectField")); }
    QPushButton* holdButton() const { return widget<QPushButton>(QStringLiteral("holdThreadButton")); }
    QToolButton* dictationButton() const { return widget<QToolButton>(QStringLiteral("dictationButton")); }
    QWidget* errorLine() const { return widget(QStringLiteral("errorLine")); }

    void click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    // The error line as a screen reader hears it, or nothing while it is hidden.
    std::optional<QString> shownError() const
    {
        // Visibility is judged relative to the view, so a hidden error line yields nullopt even
        // when its text is set.
        if (!errorLine()->isVisibleTo(view.get()))
            return std::nullopt;
        return errorLine()->accessibleName();
    }

    // If the count is wrong it reports a failure. With no records it returns a default Thread so
    // the test can continue.
    Thread onlyStoredThread() const
    {
        EXPECT_EQ(repository->records.size(), 1);
        return repository->records.isEmpty() ? Thread{} : repository->records.first();
    }
};

} // namespace pw::test
