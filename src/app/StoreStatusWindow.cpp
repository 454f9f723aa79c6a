/*
 * A label that rebuilds its whole text from the state whenever the threads, the error or the mood
 * change. Until markLoaded() is called it shows only the loading line, whatever the signals
 * report.
 */
#include "StoreStatusWindow.h"

#include "model/AppState.h"

namespace pw {

StoreStatusWindow::StoreStatusWindow(const AppState& state, QWidget* parent)
    : QLabel(parent)
    , m_state(state)
{
    setWindowTitle(QStringLiteral("Pocketwisp"));
    setAlignment(Qt::AlignCenter);
    setMargin(24);
    setMinimumSize(360, 140);
    connect(&state, &AppState::threadsChanged, this, &StoreStatusWindow::refresh);
    connect(&state, &AppState::errorMessageChanged, this, &StoreStatusWindow::refresh);
    connect(&state, &AppState::creatureStateChanged, this, &StoreStatusWindow::refresh);
    // Runs once before any signal arrives, so the window never opens empty.
    refresh();
}

void StoreStatusWindow::markLoaded()
{
    m_loaded = true;
    refresh();
}

void StoreStatusWindow::refresh()
{
    if (!m_loaded) {
        setText(tr("Opening your encrypted threads…"));
        return;
    }
    const auto stored = m_state.threads().size();
    // Example: 3 stored threads with 1 open reads "3 threads stored, 1 open.", with the mood on a
    // second line. Exactly one stored thread uses the singular form.
    QString text = (stored == 1 ? tr("1 thread stored, ") : tr("%1 threads stored, ").arg(stored))
        + tr("%1 open.").arg(m_state.activeThreads().size())
        + QStringLiteral("\n") + tr("Mood: %1").arg(toText(m_state.creatureState()));
    // An error, if present, is added below the counts after a blank line.
    if (const auto& error = m_state.errorMessage())
        text += QStringLiteral("\n\n") + *error;
    setText(text);
}

} // namespace pw
