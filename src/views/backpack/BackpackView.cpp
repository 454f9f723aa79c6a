/*
 * Shows the backpack panel: a header with the creature sprite, title and subtitle, a stacked body
 * holding either an empty state or a scrolling list of BackpackThreadCards, and a footer with
 * capture and library buttons. showThreads rebuilds the list from AppState::activeThreads on each
 * threadsChanged, reusing the cards of threads still listed. The capture and library callbacks are
 * checked for being set before they are called; the screenshot and dismiss callbacks pass on to
 * each card. Appearance changes, from AppearanceSource or from a change event, reapply the
 * palette, and paintEvent fills the warm surface behind everything.
 */
#include "BackpackView.h"

#include "BackpackThreadCard.h"
#include "PanelText.h"

#include "model/AppState.h"
#include "views/common/AppearanceEvents.h"
#include "views/common/AppearancePalette.h"
#include "views/common/ErrorAlert.h"
#include "views/common/SymbolGlyph.h"
#include "views/common/ThemedLabel.h"
#include "views/creature/CreatureSprite.h"
#include "views/theme/PocketwispTheme.h"
#include "views/theme/SymbolIcons.h"

#include <QHBoxLayout>
#include <QHash>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace pw {

namespace {

constexpr int padding = 20;
constexpr int sectionSpacing = 16;
constexpr int headerSpacing = 12;
constexpr int titleSpacing = 2;
constexpr int cardSpacing = 10;
constexpr int spriteSize = 48;
constexpr int emptyIconSize = 44;

const QString subtitleWithThreads = QStringLiteral("Pick up exactly where you stopped.");
const QString subtitleWithout = QStringLiteral("Nothing waiting. Enjoy the quiet.");

} // namespace

BackpackView::BackpackView(AppState& appState, ReturnServices services, BackpackCallbacks callbacks, QWidget* parent)
    : QWidget(parent)
    , m_appState(appState)
    , m_services(services)
    , m_callbacks(std::move(callbacks))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(sectionSpacing);
    // makeHeader creates m_sprite and m_subtitle, which the connect to creatureStateChanged and
    // showThreads below both use, so it has to run first.
    layout->addWidget(makeHeader());

    m_body = new QStackedWidget;
    m_emptyState = makeEmptyState();
    // The empty state is page 0 and the scroll area page 1; showThreads picks the page by these
    // indices.
    m_body->addWidget(m_emptyState);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("threadScrollArea"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The panel's warm surface shows through around the cards.
    scroll->viewport()->setAutoFillBackground(false);
    m_cardList = new QWidget;
    m_cardLayout = new QVBoxLayout(m_cardList);
    m_cardLayout->setContentsMargins(0, 0, 0, 0);
    m_cardLayout->setSpacing(cardSpacing);
    // The closing stretch keeps cards at the top; showThreads inserts each card before it.
    m_cardLayout->addStretch(1);
    scroll->setWidget(m_cardList);
    // setWidget turns filling on; the list must stay see-through.
    m_cardList->setAutoFillBackground(false);
    m_body->addWidget(scroll);
    layout->addWidget(m_body, 1);

    layout->addWidget(makeFooter());

    // QKeySequence::New is the platform's standard new-item shortcut and leads to the same capture
    // callback as the footer button.
    auto* capture = new QShortcut(QKeySequence::New, this);
    connect(capture, &QShortcut::activated, this, [this] {
        if (m_callbacks.showCapture)
            m_callbacks.showCapture();
    });

    connect(&m_appState, &AppState::threadsChanged, this, &BackpackView::showThreads);
    // The sprite follows the shared creature state, for example the returning state a card sets
    // after a resume.
    connect(&m_appState, &AppState::creatureStateChanged, m_sprite, &CreatureSprite::setState);
    m_errorAlert = new ErrorAlert(m_appState, this);
    connect(&AppearanceSource::instance(), &AppearanceSource::appearanceChanged, this, &BackpackView::applyAppearance);
    applyAppearance();
    // Fills the subtitle, page and cards once, before any threadsChanged arrives.
    showThreads();
}

QWidget* BackpackView::makeHeader()
{
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(headerSpacing);

    m_sprite = new CreatureSprite(m_appState.creatureState());
    m_sprite->setObjectName(QStringLiteral("creatureSprite"));
    m_sprite->setFixedSize(spriteSize, spriteSize);
    row->addWidget(m_sprite, 0, Qt::AlignVCenter);

    auto* titles = new QVBoxLayout;
    titles->setSpacing(titleSpacing);
    auto* title = panelText(QStringLiteral("backpackTitle"), QStringLiteral("Your open threads"),
                            panelFont(TextStyle::title, QFont::DemiBold), std::nullopt);
    m_subtitle = panelText(QStringLiteral("backpackSubtitle"), {}, panelFont(TextStyle::subheadline),
                           PocketwispTheme::secondaryInk);
    titles->addWidget(title);
    titles->addWidget(m_subtitle);
    row->addLayout(titles, 1);
    return header;
}

QWidget* BackpackView::makeEmptyState()
{
    auto* empty = new QWidget;
    empty->setObjectName(QStringLiteral("emptyState"));
    auto* column = new QVBoxLayout(empty);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addStretch(1);
    auto* icon = new SymbolGlyph(QStringLiteral("backpack"), PocketwispTheme::secondaryInk, emptyIconSize);
    icon->setObjectName(QStringLiteral("emptyStateIcon"));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    auto* title = panelText(QStringLiteral("emptyStateTitle"), QStringLiteral("Backpack empty"),
                            panelFont(TextStyle::title, QFont::Bold), std::nullopt);
    title->setAlignment(Qt::AlignHCenter);
    auto* description = panelText(QStringLiteral("emptyStateDescription"),
                                  QStringLiteral("Capture a resume point before your next interruption."),
                                  panelFont(TextStyle::body), PocketwispTheme::secondaryInk);
    description->setAlignment(Qt::AlignHCenter);
    column->addWidget(title);
    column->addWidget(description);
    column->addStretch(1);
    return empty;
}

QWidget* BackpackView::makeFooter()
{
    auto* footer = new QWidget;
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(0, 0, 0, 0);

    auto* capture = new QPushButton(symbolIcon(QStringLiteral("plus")), QStringLiteral("Capture Thread"));
    capture->setObjectName(QStringLiteral("captureThreadButton"));
    connect(capture, &QPushButton::clicked, this, [this] {
        if (m_callbacks.showCapture)
            m_callbacks.showCapture();
    });
    auto* library = new QPushButton(QStringLiteral("All Threads"));
    library->setObjectName(QStringLiteral("allThreadsButton"));
    connect(library, &QPushButton::clicked, this, [this] {
        if (m_callbacks.showLibrary)
            m_callbacks.showLibrary();
    });
    row->addWidget(capture, 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(library, 0, Qt::AlignVCenter);
    return footer;
}

void BackpackView::showThreads()
{
    // The subtitle and the page choice use the full list; only the cards are cut to maxCards, so
    // with more threads than that the first maxCards get cards.
    QList<Thread> threads = m_appState.activeThreads();
    const bool empty = threads.isEmpty();
    m_subtitle->setText(empty ? subtitleWithout : subtitleWithThreads);
    if (threads.size() > maxCards)
        threads.resize(maxCards);

    // A card that still shows a listed thread stays (with its loaded screenshot); the
    // others go, and new threads get new cards.
    QHash<QUuid, BackpackThreadCard*> existing;
    // Every card leaves the layout first and is reinserted in the new order, so the order on
    // screen always follows activeThreads.
    for (auto* card : std::as_const(m_cards)) {
        m_cardLayout->removeWidget(card);
        existing.insert(card->thread().id, card);
    }
    QList<BackpackThreadCard*> shown;
    for (const Thread& thread : std::as_const(threads)) {
        // take removes the entry, so what remains in existing afterwards are cards of threads no
        // longer listed; a thread ID listed twice gets a new card the second time.
        BackpackThreadCard* card = existing.take(thread.id);
        // setThread is only called when the thread differs, so an unchanged card keeps its labels
        // and screenshot untouched.
        if (card && card->thread() != thread)
            card->setThread(thread);
        if (!card)
            card = new BackpackThreadCard(m_appState, thread, m_services.resume, m_callbacks.showScreenshot,
                                          m_callbacks.dismiss);
        // Before the closing stretch.
        m_cardLayout->insertWidget(static_cast<int>(shown.size()), card);
        // shown.size() counts cards already placed, so the next card lands right after them and
        // before the stretch.
        shown.append(card);
    }
    for (auto* gone : std::as_const(existing)) {
        // Hidden and unparented so it leaves the panel at once, even though deletion waits for the
        // event loop.
        gone->hide();
        gone->setParent(nullptr);
        // Later: the card may be the one whose button started this change.
        gone->deleteLater();
    }
    m_cards = shown;
    // With no threads at all the empty page shows, even though cards were already cleared above.
    m_body->setCurrentIndex(empty ? 0 : 1);
}

void BackpackView::applyAppearance()
{
    // The palette comes from the current appearance; update() repaints the warm surface in
    // paintEvent.
    setPalette(appearancePalette(AppearanceSource::instance().current()));
    update();
}

void BackpackView::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    // The scroll viewport and card list do not fill their background, so this fill is what shows
    // around and between the cards.
    painter.fillRect(rect(), PocketwispTheme::warmSurface.resolved());
}

void BackpackView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Once the panel's window is up, so the alert can sit on it.
    QTimer::singleShot(0, m_errorAlert, &ErrorAlert::sync);
}

void BackpackView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Appearance changes that arrive as widget events take the same path as the AppearanceSource
    // signal.
    if (isAppearanceChange(event))
        applyAppearance();
}

} // namespace pw
