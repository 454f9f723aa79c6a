/*
 * Shows one thread as a row that takes no focus. Its top line pairs the heading with the time
 * since the thread's last update, then comes a note cut to two lines, then the next action when
 * the thread has one. The row keeps its own copy of the thread. refreshRelativeTime rewrites the
 * time label and then the accessible name, which quotes that label. setHighlighted switches the
 * labels between their normal and selected colours.
 */
#include "ThreadRow.h"

#include "views/common/RelativeTime.h"
#include "views/common/TextStyles.h"
#include "views/common/ThemedLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace pw {

namespace {
constexpr int spacing = 5;
constexpr int verticalPadding = 5;
constexpr int horizontalPadding = 6;
} // namespace

// Members are initialised in declaration order, so m_thread is moved in before the heading and
// note labels read from it.
ThreadRow::ThreadRow(Thread thread, QWidget* parent)
    : QWidget(parent)
    , m_thread(std::move(thread))
    , m_heading(new ThemedLabel(headingText(m_thread), PocketwispTheme::primary, this))
    , m_time(new QLabel(this))
    , m_note(new ThemedLabel(m_thread.note, std::nullopt, this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(horizontalPadding, verticalPadding, horizontalPadding, verticalPadding);
    layout->setSpacing(spacing);

    auto* headingLine = new QHBoxLayout;
    headingLine->setSpacing(8);
    m_heading->setFont(textFont(TextStyle::subheadline, QFont::DemiBold));
    m_time->setFont(textFont(TextStyle::caption));
    m_time->setForegroundRole(QPalette::PlaceholderText);
    headingLine->addWidget(m_heading, 1, Qt::AlignVCenter);
    headingLine->addWidget(m_time, 0, Qt::AlignVCenter);
    layout->addLayout(headingLine);

    m_note->setFont(textFont(TextStyle::body));
    m_note->setMaxLines(2);
    layout->addWidget(m_note);

    // Created only when the thread has a next action, and every later use checks m_nextAction for
    // null; it is built before the focus loop below, so it too is kept out of focus.
    if (m_thread.nextAction) {
        m_nextAction = new ThemedLabel(*m_thread.nextAction, PocketwispTheme::secondaryInk, this);
        m_nextAction->setObjectName(QStringLiteral("rowNextAction"));
        m_nextAction->setFont(textFont(TextStyle::subheadline));
        m_nextAction->setWordWrap(true);
        layout->addWidget(m_nextAction);
    }

    // The row reads as one element; its parts are not reached one by one.
    for (QWidget* part : findChildren<QWidget*>())
        part->setFocusPolicy(Qt::NoFocus);
    // Runs last, once every label exists: it fills the time label first and then the accessible
    // name that quotes it.
    refreshRelativeTime(Instant::now());
}

// Falls back in order: a thread with both a project and an application name shows the project, and
// one with neither shows the fixed word "Thread".
QString ThreadRow::headingText(const Thread& thread)
{
    if (thread.project)
        return *thread.project;
    if (thread.context.applicationName)
        return *thread.context.applicationName;
    return QStringLiteral("Thread");
}

QString ThreadRow::accessibleText() const
{
    // Reads the time label's current text, so the phrase is only as fresh as the last
    // refreshRelativeTime call.
    QStringList parts{headingText(m_thread), m_time->text(), m_thread.note};
    if (m_thread.nextAction)
        parts.append(*m_thread.nextAction);
    return parts.join(QStringLiteral(", "));
}

void ThreadRow::setHighlighted(bool highlighted)
{
    m_heading->setHighlighted(highlighted);
    if (m_nextAction)
        m_nextAction->setHighlighted(highlighted);
    m_note->setHighlighted(highlighted);
    // The time is a plain QLabel, so it follows the selection by swapping its palette role rather
    // than through setHighlighted.
    m_time->setForegroundRole(highlighted ? QPalette::HighlightedText : QPalette::PlaceholderText);
}

QString ThreadRow::relativeTime() const
{
    return m_time->text();
}

void ThreadRow::refreshRelativeTime(Instant now)
{
    m_time->setText(relativeTimeText(m_thread.updatedAt, now));
    setAccessibleName(accessibleText());
}

} // namespace pw
