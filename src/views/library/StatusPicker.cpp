/*
 * Builds a row of checkable tool buttons, one per status segment, in an exclusive group, and
 * reports a user's pick of a different status through statusPicked. Each button stores its status
 * as an int property, which segment() and the width code map back to the segment table. On each
 * resize, font change or style change, fitSegments picks the widest form that fits: icons with
 * labels, labels alone, or labels elided to a share of the width. The accessible name keeps the
 * full label because the button text may be shortened.
 */
#include "StatusPicker.h"

#include "ThreadFilter.h"
#include "views/theme/Appearance.h"
#include "views/theme/SymbolIcons.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QStyle>
#include <QStyleOptionToolButton>
#include <QToolButton>

#include <algorithm>

namespace pw::library {

namespace {

const StatusSegment& segmentFor(ThreadStatus status)
{
    const auto& segments = statusSegments();
    // Expects every status passed in to have a segment in the table.
    return *std::find_if(segments.cbegin(), segments.cend(),
                         [status](const StatusSegment& s) { return s.status == status; });
}

} // namespace

StatusPicker::StatusPicker(QWidget* parent)
    : QWidget(parent)
{
    setAccessibleName(QStringLiteral("Thread status"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    for (const StatusSegment& segment : statusSegments()) {
        auto* button = new QToolButton(this);
        button->setCheckable(true);
        button->setText(segment.label);
        button->setAccessibleName(segment.label);
        button->setToolTip(segment.label);
        button->setIcon(symbolIcon(segment.iconName));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The layout may make a segment narrower than its text; fitSegments() shortens it.
        button->setMinimumWidth(1);
        button->setProperty("status", static_cast<int>(segment.status));
        group->addButton(button);
        row->addWidget(button);
        m_segments.append(button);
        const ThreadStatus status = segment.status;
        // Clicking the segment that is already current emits nothing. setStatus changes the
        // selection without emitting, since setChecked does not emit clicked.
        connect(button, &QToolButton::clicked, this, [this, status] {
            if (status == m_status)
                return;
            m_status = status;
            Q_EMIT statusPicked(status);
        });
    }
    connect(&AppearanceSource::instance(), &AppearanceSource::appearanceChanged, this, [this] {
        for (QToolButton* button : m_segments)
            button->setIcon(symbolIcon(segmentFor(static_cast<ThreadStatus>(button->property("status").toInt())).iconName));
    });
    setStatus(ThreadStatus::active);
}

void StatusPicker::setStatus(ThreadStatus status)
{
    m_status = status;
    if (QToolButton* button = segment(status))
        button->setChecked(true);
}

QToolButton* StatusPicker::segment(ThreadStatus status) const
{
    for (QToolButton* button : m_segments) {
        if (button->property("status").toInt() == static_cast<int>(status))
            return button;
    }
    return nullptr;
}

int StatusPicker::segmentsWidth(Qt::ToolButtonStyle style) const
{
    int total = 0;
    for (QToolButton* button : m_segments) {
        QStyleOptionToolButton option;
        option.initFrom(button);
        option.toolButtonStyle = style;
        // Measures the full label from the table rather than the button text, which fitSegments
        // may have elided.
        option.text = segmentFor(static_cast<ThreadStatus>(button->property("status").toInt())).label;
        const QSize text = button->fontMetrics().size(Qt::TextShowMnemonic, option.text);
        QSize content = text;
        if (style == Qt::ToolButtonTextBesideIcon && !button->icon().isNull())
            content.rwidth() += button->iconSize().width() + 4;
        total += button->style()->sizeFromContents(QStyle::CT_ToolButton, &option, content, button).width();
    }
    return total;
}

QSize StatusPicker::sizeHint() const
{
    const int height = m_segments.isEmpty() ? 0 : m_segments.first()->sizeHint().height();
    return {segmentsWidth(Qt::ToolButtonTextBesideIcon), height};
}

QSize StatusPicker::minimumSizeHint() const
{
    // 24 points per segment, for example 72 for three segments.
    return {static_cast<int>(m_segments.size()) * 24, sizeHint().height()};
}

void StatusPicker::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitSegments();
}

void StatusPicker::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        fitSegments();
}

void StatusPicker::fitSegments()
{
    const int available = width();
    const bool withIcons = segmentsWidth(Qt::ToolButtonTextBesideIcon) <= available;
    const int textOnly = segmentsWidth(Qt::ToolButtonTextOnly);
    int fullText = 0;
    for (QToolButton* button : m_segments)
        fullText += button->fontMetrics().horizontalAdvance(button->accessibleName());
    // The average width each segment needs beyond its text in the text-only layout; it reserves
    // room for each button's frame when eliding.
    const int padding = m_segments.isEmpty() ? 0 : (textOnly - fullText) / static_cast<int>(m_segments.size());
    for (QToolButton* button : m_segments) {
        const QString label = button->accessibleName();
        button->setToolButtonStyle(withIcons ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonTextOnly);
        // A fullText of 0 would divide by zero below.
        if (withIcons || textOnly <= available || fullText == 0) {
            button->setText(label);
            continue;
        }
        // Too narrow even for the labels alone: each keeps its share of the width.
        const int share = (available - padding * static_cast<int>(m_segments.size()))
                          * button->fontMetrics().horizontalAdvance(label) / fullText;
        // A negative share, when the padding alone exceeds the width, becomes 0.
        button->setText(button->fontMetrics().elidedText(label, Qt::ElideRight, std::max(share, 0)));
    }
}

} // namespace pw::library
