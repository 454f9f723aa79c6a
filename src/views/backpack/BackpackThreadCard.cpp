/*
 * Builds and runs one card of the backpack list. The constructor lays out the project and
 * elapsed-time row, the note, the next action, a thumbnail row and the resume and complete
 * buttons, then fills them through showThread and starts the screenshot load. setThread refreshes
 * the labels and reloads the screenshot only when its ID changed. A load runs as a coroutine: it
 * fetches the bytes through AppState, decodes them on a pool thread and hands the image to
 * showScreenshotImage, while a generation counter drops results of loads that were replaced. A
 * timer keeps the elapsed label current only while the card is shown.
 */
#include "BackpackThreadCard.h"

#include "PanelText.h"
#include "ThumbnailButton.h"

#include "model/AppState.h"
#include "services/resume/ResumeService.h"
#include "views/common/IconLabel.h"
#include "views/common/ProminentButton.h"
#include "views/common/RelativeTime.h"
#include "views/common/ResumeTitle.h"
#include "views/common/SymbolGlyph.h"
#include "views/common/ThemedLabel.h"

#include <QCoroFuture>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtConcurrent>

#include <chrono>

namespace pw {

namespace {

constexpr int rowSpacing = 8;
constexpr auto clockInterval = std::chrono::seconds(1);

const QString resumeHelp = QStringLiteral(
    "Bring the captured application forward, or open the only attachment when no app is available.");
const QString screenshotHelp = QStringLiteral("Open captured screenshot");
const QString untitledScreenshot = QStringLiteral("Captured screenshot");

} // namespace

BackpackThreadCard::BackpackThreadCard(AppState& appState, Thread thread, ResumeService* resume,
                                       std::function<void(QImage, QString)> showScreenshot,
                                       std::function<void()> dismiss, QWidget* parent)
    : PocketwispCard(new QWidget, parent)
    , m_appState(appState)
    , m_thread(std::move(thread))
    , m_resume(resume)
    , m_showScreenshot(std::move(showScreenshot))
    , m_dismiss(std::move(dismiss))
{
    setObjectName(QStringLiteral("threadCard"));
    setProperty("threadId", m_thread.id);

    auto* rows = new QVBoxLayout(content());
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(rowSpacing);

    auto* top = new QHBoxLayout;
    m_project = panelText(QStringLiteral("projectLabel"), {}, panelFont(TextStyle::caption, QFont::Medium),
                          PocketwispTheme::primary, 1);
    m_elapsed = panelText(QStringLiteral("elapsedLabel"), {}, panelFont(TextStyle::caption), PocketwispTheme::secondaryInk, 1);
    m_elapsed->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    top->addWidget(m_project, 0, Qt::AlignVCenter);
    top->addStretch(1);
    top->addWidget(m_elapsed, 0, Qt::AlignVCenter);
    rows->addLayout(top);

    m_note = panelText(QStringLiteral("noteLabel"), {}, panelFont(TextStyle::body), std::nullopt, 3);
    rows->addWidget(m_note);

    m_nextActionRow = new IconLabel(QStringLiteral("arrow.right.circle.fill"), {});
    m_nextActionRow->setTextFont(panelFont(TextStyle::callout, QFont::Medium));
    m_nextActionRow->setGlyphAlignment(Qt::AlignTop);
    m_nextActionRow->glyph()->setTint(PocketwispTheme::accent);
    m_nextAction = m_nextActionRow->label();
    m_nextAction->setObjectName(QStringLiteral("nextActionLabel"));
    m_nextAction->setInk(PocketwispTheme::accent);
    m_nextAction->setMaxLines(2);
    rows->addWidget(m_nextActionRow);

    m_thumbnailRow = new QHBoxLayout;
    m_thumbnailRow->setContentsMargins(0, 0, 0, 0);
    rows->addLayout(m_thumbnailRow);

    auto* actions = new QHBoxLayout;
    m_resumeButton = new ProminentButton;
    m_resumeButton->setControlSize(ProminentButton::ControlSize::small);
    m_resumeButton->setObjectName(QStringLiteral("resumeButton"));
    m_resumeButton->setToolTip(resumeHelp);
    // The button is disabled without a ResumeService, and resume() also returns early on null, so
    // neither a click nor a direct call reaches a missing service.
    m_resumeButton->setEnabled(m_resume != nullptr);
    m_completeButton = new QPushButton(QStringLiteral("Complete"));
    m_completeButton->setObjectName(QStringLiteral("completeButton"));
    actions->addWidget(m_resumeButton, 0, Qt::AlignVCenter);
    actions->addStretch(1);
    actions->addWidget(m_completeButton, 0, Qt::AlignVCenter);
    rows->addLayout(actions);

    connect(m_resumeButton, &QPushButton::clicked, this, &BackpackThreadCard::resume);
    connect(m_completeButton, &QPushButton::clicked, this, &BackpackThreadCard::complete);
    m_clock.setInterval(clockInterval);
    connect(&m_clock, &QTimer::timeout, this, &BackpackThreadCard::refreshElapsed);

    // The labels and elapsed text are filled before the first show; startScreenshotLoad then bumps
    // the generation from 0 to 1 for the first load.
    showThread();
    startScreenshotLoad();
}

void BackpackThreadCard::setThread(Thread thread)
{
    // Compared before the move, because afterwards m_thread already holds the new value; a thread
    // whose note changed but whose screenshotID stayed the same keeps its thumbnail.
    const bool newScreenshot = thread.screenshotID != m_thread.screenshotID;
    m_thread = std::move(thread);
    showThread();
    if (newScreenshot)
        startScreenshotLoad();
}

QString BackpackThreadCard::elapsedText() const
{
    return m_elapsed->text();
}

void BackpackThreadCard::showThread()
{
    // When nonEmpty gives no value the label is hidden, so no blank row takes space; the
    // next-action row below follows the same rule.
    const std::optional<QString> project = nonEmpty(m_thread.project);
    m_project->setText(project.value_or(QString()));
    m_project->setVisible(project.has_value());
    m_note->setText(m_thread.note);
    const std::optional<QString> nextAction = nonEmpty(m_thread.nextAction);
    m_nextActionRow->setText(nextAction.value_or(QString()));
    m_nextActionRow->setVisible(nextAction.has_value());
    m_resumeButton->setLabel(resumeTitle(m_thread));
    refreshElapsed();
}

void BackpackThreadCard::refreshElapsed()
{
    m_elapsed->setText(relativeTimeText(m_thread.updatedAt, Instant::now()));
}

// The elapsed time only counts while someone can see it.
void BackpackThreadCard::showEvent(QShowEvent* event)
{
    // Refreshed before the timer starts, so a card shown again after a long hidden stretch does
    // not show old text until the first tick.
    refreshElapsed();
    m_clock.start();
    PocketwispCard::showEvent(event);
}

void BackpackThreadCard::hideEvent(QHideEvent* event)
{
    m_clock.stop();
    PocketwispCard::hideEvent(event);
}

void BackpackThreadCard::resume()
{
    if (!m_resume)
        return;
    // Only success or failure is used here; the string the service returns is not read.
    const Result<QString> resumed = m_resume->resume(m_thread);
    if (!resumed) {
        // The panel stays open; its alert shows the message.
        m_appState.setErrorMessage(resumed.error().errorDescription());
        return;
    }
    // Set while the card is surely alive, before the dismiss callback can close the panel.
    m_appState.setCreatureState(CreatureState::returning);
    // Closing the panel may take this card with it: nothing is touched afterwards.
    if (auto dismiss = m_dismiss)
        dismiss();
}

void BackpackThreadCard::complete()
{
    // The store reports its own failures and removes the thread from the open ones, which
    // takes this card away.
    [[maybe_unused]] auto completing = m_appState.complete(m_thread);
}

void BackpackThreadCard::openScreenshot()
{
    if (!m_screenshot || !m_showScreenshot)
        return;
    // An empty window title falls back to the fixed "Captured screenshot" title.
    m_showScreenshot(*m_screenshot, nonEmpty(m_thread.context.windowTitle).value_or(untitledScreenshot));
}

void BackpackThreadCard::startScreenshotLoad()
{
    // Bumping first makes any load still in flight find a different generation and drop its
    // result; for example, a load started with 1 finds 2 after setThread with a new screenshot and
    // ends without touching the card.
    ++m_screenshotGeneration;
    showScreenshotImage(std::nullopt);
    // Loading stays false when the thread has no screenshot, since no load is started then.
    m_screenshotLoading = m_thread.screenshotID.has_value();
    if (m_thread.screenshotID) {
        // The task is not awaited; it gets the card as a QPointer and the thread by value, so it
        // holds no reference into the card's members across its suspensions.
        [[maybe_unused]] auto loading = loadScreenshot(this, &m_appState, m_thread, m_screenshotGeneration);
    }
}

QCoro::Task<> BackpackThreadCard::loadScreenshot(QPointer<BackpackThreadCard> card, AppState* appState,
                                                 Thread thread, quint64 generation)
{
    std::optional<QByteArray> bytes = co_await appState->screenshot(std::move(thread));
    // After each co_await the card may have been destroyed (the QPointer is then null) or a newer
    // load started; either case ends here.
    if (!card || card->m_screenshotGeneration != generation)
        co_return;
    std::optional<QImage> image;
    if (bytes) {
        // A display-sized image takes a while to decode: not on the main thread.
        auto decoding = QtConcurrent::run([data = std::move(*bytes)] { return QImage::fromData(data); });
        QImage decoded = co_await decoding;
        if (!card || card->m_screenshotGeneration != generation)
            co_return;
        // Undecodable data gives a null image, which leaves image empty: no thumbnail, but loading
        // still ends below.
        if (!decoded.isNull())
            image = std::move(decoded);
    }
    // Also reached when no bytes came back, so isLoadingScreenshot turns false in every case that
    // gets this far.
    card->showScreenshotImage(std::move(image));
}

void BackpackThreadCard::showScreenshotImage(std::optional<QImage> image)
{
    m_screenshotLoading = false;
    m_screenshot = std::move(image);
    // The old button leaves the layout and is hidden and unparented at once; its deletion waits
    // for the event loop.
    if (m_screenshotButton) {
        m_thumbnailRow->removeWidget(m_screenshotButton);
        m_screenshotButton->hide();
        m_screenshotButton->setParent(nullptr);
        m_screenshotButton->deleteLater();
        m_screenshotButton = nullptr;
    }
    if (!m_screenshot)
        return;
    // A fresh button is built for each image rather than updating the old one.
    m_screenshotButton = new ThumbnailButton(*m_screenshot, thumbnailCornerRadius, thumbnailSize);
    m_screenshotButton->setObjectName(QStringLiteral("screenshotButton"));
    m_screenshotButton->setToolTip(screenshotHelp);
    m_screenshotButton->setAccessibleName(screenshotHelp);
    connect(m_screenshotButton, &QAbstractButton::clicked, this, &BackpackThreadCard::openScreenshot);
    m_thumbnailRow->addWidget(m_screenshotButton, 0, Qt::AlignLeft);
}

} // namespace pw
