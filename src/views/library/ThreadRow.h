#pragma once

#include "model/Thread.h"

#include <QWidget>

class QLabel;

namespace pw {

class ThemedLabel;

// One thread in the library's list: where it belongs, how long ago it changed, its note
// and its next action.
class ThreadRow : public QWidget {
    Q_OBJECT

public:
    explicit ThreadRow(Thread thread, QWidget* parent = nullptr);

    [[nodiscard]] const Thread& thread() const { return m_thread; }
    // The row's heading: the project, else the application, else "Thread".
    [[nodiscard]] static QString headingText(const Thread& thread);
    // The whole row as one phrase, for assistive technology.
    [[nodiscard]] QString accessibleText() const;

    [[nodiscard]] QString relativeTime() const;
    void refreshRelativeTime(Instant now);
    // Whether the row lies on the list's selection highlight.
    void setHighlighted(bool highlighted);

private:
    Thread m_thread;
    ThemedLabel* m_heading;
    QLabel* m_time;
    ThemedLabel* m_note;
    ThemedLabel* m_nextAction = nullptr;
};

} // namespace pw
