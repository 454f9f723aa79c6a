/*
 * Opens and drives a private PulseAudio client. open() builds a main loop and a context, connects
 * without autospawn, and turns the loop until the context is ready or has failed, all within one
 * deadline. After that, the owning thread turns the loop with iterate().
 */
#include "PulseConnection.h"

#include "services/dictation/SpeechError.h"

#include <pulse/error.h>

#include <algorithm>

namespace pw::pulse {

namespace {
QString unreachable(const QString& why)
{
    return QStringLiteral("The sound server could not be reached (%1).").arg(why);
}
} // namespace

Result<std::unique_ptr<Connection>> Connection::open(QDeadlineTimer deadline)
{
    std::unique_ptr<Connection> connection(new Connection);
    connection->m_loop.reset(pa_mainloop_new());
    if (!connection->m_loop)
        return SpeechError::audioEngine(QStringLiteral("The sound server's event loop could not be created."));
    connection->m_context.reset(pa_context_new(pa_mainloop_get_api(connection->m_loop.get()), "Pocketwisp dictation"));
    if (!connection->m_context)
        return SpeechError::audioEngine(QStringLiteral("The sound server's client could not be created."));
    if (pa_context_connect(connection->context(), nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return SpeechError::audioEngine(unreachable(connection->errorText()));

    // Done once the state is READY or no longer good (failed or terminated); isConnected then
    // tells which.
    const bool settled = connection->runUntil(
        [c = connection->context()] { return !PA_CONTEXT_IS_GOOD(pa_context_get_state(c)) ||
                                             pa_context_get_state(c) == PA_CONTEXT_READY; },
        deadline);
    if (!settled)
        return SpeechError::audioEngine(unreachable(QStringLiteral("no answer in time")));
    if (!connection->isConnected())
        return SpeechError::audioEngine(unreachable(connection->errorText()));
    return connection;
}

bool Connection::runUntil(const std::function<bool()>& done, QDeadlineTimer deadline)
{
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        // Each wait is capped at one second and passed in microseconds: with 2500 ms left the poll
        // waits at most 1 000 000 µs, then both done and the deadline are checked again.
        const qint64 remainingMs = std::clamp<qint64>(deadline.remainingTime(), 0, 1000);
        if (pa_mainloop_prepare(m_loop.get(), static_cast<int>(remainingMs * 1000)) < 0)
            return false;
        if (pa_mainloop_poll(m_loop.get()) < 0 || pa_mainloop_dispatch(m_loop.get()) < 0)
            return false;
    }
    return true;
}

bool Connection::iterate()
{
    // Blocks until an event or a wakeup; a negative return means an error or a quit request.
    return pa_mainloop_iterate(m_loop.get(), 1, nullptr) >= 0;
}

bool Connection::isConnected() const
{
    return pa_context_get_state(m_context.get()) == PA_CONTEXT_READY;
}

QString Connection::errorText() const
{
    return QString::fromUtf8(pa_strerror(pa_context_errno(m_context.get())));
}

} // namespace pw::pulse
