/*
 * Runs the welcome as a fixed list of pages shown one at a time in one set of widgets: a creature
 * sprite, a symbol, a title, a wrapped body and a navigation row of Back, page dots and a main
 * button. The page index changes only through showPage, which clamps it and rewrites every part
 * for that page. Back and the main button step the index. Pressing the main button on the last
 * page calls the completion callback instead. The background is painted in the warm surface colour
 * and repainted whenever the appearance changes.
 */
#include "OnboardingView.h"

#include "PageIndicator.h"

#include "views/common/ProminentButton.h"
#include "views/common/SymbolGlyph.h"
#include "views/common/TextStyles.h"
#include "views/common/ThemedLabel.h"
#include "views/creature/CreatureSprite.h"
#include "views/theme/PocketwispTheme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace pw {

namespace {

constexpr int padding = 36;
constexpr int spacing = 26;
constexpr int spriteSize = 112;
constexpr int bodyMaximumWidth = 470;

} // namespace

// Built once on first call and kept for the program's life, so the returned reference stays valid;
// its size sets the indicator's dot count and the last-page checks.
const QList<OnboardingPage>& OnboardingView::pages()
{
    // The first page names the default shortcut, whichever one is chosen now.
    static const QList<OnboardingPage> all{
        {QStringLiteral("text.bubble.fill"), QStringLiteral("Hold your train of thought"),
         QStringLiteral("Before a meeting or task switch, press Super–Shift–Space and leave yourself a clean resume "
                        "point."),
         CreatureState::idle},
        {QStringLiteral("lock.shield.fill"), QStringLiteral("Nothing leaves this computer"),
         QStringLiteral("Pocketwisp cannot connect to the internet. Everything it remembers stays encrypted on this "
                        "computer. It never uploads notes, screenshots, audio, app activity, attachments, or usage "
                        "statistics."),
         CreatureState::quiet},
        {QStringLiteral("backpack.fill"), QStringLiteral("A quiet place for unfinished work"),
         QStringLiteral("Click the creature to reopen your latest threads. Reminders are optional, local, and never "
                        "nag."),
         CreatureState::backpack},
    };
    return all;
}

OnboardingView::OnboardingView(std::function<void()> complete, QWidget* parent)
    : QWidget(parent)
    , m_complete(std::move(complete))
{
    // Starts with the first page's mood; showPage(0) below sets it again along with the rest.
    m_sprite = new CreatureSprite(pages().constFirst().mood, this);
    m_sprite->setObjectName(QStringLiteral("onboardingSprite"));
    m_sprite->setFixedSize(spriteSize, spriteSize);

    const QFont iconFont = textFont(TextStyle::title2);
    // The symbol's square side is the title2 line height, so it stands as tall as a line of that
    // text.
    m_icon = new SymbolGlyph({}, PocketwispTheme::primary, QFontMetrics(iconFont).height(), this);
    m_icon->setObjectName(QStringLiteral("onboardingIcon"));

    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("onboardingTitle"));
    m_title->setFont(textFont(TextStyle::largeTitle, QFont::DemiBold));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);

    auto* body = new ThemedLabel({}, PocketwispTheme::secondaryInk, this);
    body->setObjectName(QStringLiteral("onboardingBody"));
    body->setFont(textFont(TextStyle::title3));
    body->setAlignment(Qt::AlignCenter);
    body->setWordWrap(true);
    body->setMaximumWidth(bodyMaximumWidth);
    m_body = body;

    m_back = new QPushButton(QStringLiteral("Back"), this);
    m_back->setObjectName(QStringLiteral("onboardingBackButton"));
    // One dot per page; with three pages the indicator first reads "Page 1 of 3".
    m_indicator = new PageIndicator(static_cast<int>(pages().size()), this);
    m_indicator->setObjectName(QStringLiteral("pageIndicator"));
    m_main = new ProminentButton({}, this);
    m_main->setControlSize(ProminentButton::ControlSize::large);
    m_main->setObjectName(QStringLiteral("onboardingContinueButton"));
    // Neither default nor auto-default, so focusing it does not make it a dialog's default button.
    m_main->setDefault(false);
    m_main->setAutoDefault(false);

    auto* navigation = new QHBoxLayout;
    navigation->addWidget(m_back, 0, Qt::AlignVCenter);
    navigation->addStretch(1);
    navigation->addWidget(m_indicator, 0, Qt::AlignVCenter);
    navigation->addStretch(1);
    navigation->addWidget(m_main, 0, Qt::AlignVCenter);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(spacing);
    // This stretch and the one after the body share the spare height, keeping the content centred
    // vertically while the navigation row stays at the bottom.
    layout->addStretch(1);
    layout->addWidget(m_sprite, 0, Qt::AlignHCenter);
    layout->addWidget(m_icon, 0, Qt::AlignHCenter);
    // No alignment for the wrapped texts: an aligned item gets its one-line width and is
    // cut off; unaligned, the body is centred at its maximum width and wraps to its height.
    layout->addWidget(m_title);
    layout->addWidget(m_body);
    layout->addStretch(1);
    layout->addLayout(navigation);

    connect(m_back, &QPushButton::clicked, this, &OnboardingView::goBack);
    connect(m_main, &QPushButton::clicked, this, &OnboardingView::advance);
    // The warm surface is resolved in paintEvent, so repainting is enough to follow an appearance
    // change.
    connect(&AppearanceSource::instance(), &AppearanceSource::appearanceChanged, this, qOverload<>(&QWidget::update));

    // Fills the widgets for page 0 and hides Back before the view is first shown; the focus proxy
    // then passes focus given to the view on to the main button.
    showPage(0);
    setFocusProxy(m_main);
}

void OnboardingView::goBack()
{
    // Does nothing on the first page, where Back is hidden anyway.
    if (m_page > 0)
        showPage(m_page - 1);
}

void OnboardingView::advance()
{
    // With three pages last is 2: from pages 0 and 1 this moves forward, and from page 2 it calls
    // the callback if one was given.
    const int last = static_cast<int>(pages().size()) - 1;
    if (m_page < last) {
        showPage(m_page + 1);
        return;
    }
    if (m_complete)
        m_complete();
}

void OnboardingView::showPage(int page)
{
    const int last = static_cast<int>(pages().size()) - 1;
    // Clamping keeps any index in range: with three pages, 5 becomes 2 and -1 becomes 0.
    m_page = std::clamp(page, 0, last);
    const OnboardingPage& shown = pages().at(m_page);
    m_sprite->setState(shown.mood);
    m_icon->setSymbol(shown.icon);
    m_title->setText(shown.title);
    m_body->setText(shown.body);
    // Hiding the focused Back would leave the keyboard nowhere: it moves to the main button.
    const bool backWasFocused = m_back->hasFocus();
    m_back->setVisible(m_page > 0);
    m_indicator->setCurrent(m_page);
    // Only the last page's button names the finishing step; every earlier page says Continue.
    m_main->setLabel(m_page == last ? QStringLiteral("Start Holding Threads") : QStringLiteral("Continue"));
    // Focus was read before hiding, since a hidden widget no longer reports focus.
    if (backWasFocused && !m_back->isVisible())
        m_main->setFocus();
}

void OnboardingView::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    // Filling the whole rect on each paint gives the view its own background, apart from the
    // window palette.
    painter.fillRect(rect(), PocketwispTheme::warmSurface.resolved());
}

} // namespace pw
