/*
 * Implements the capture test doubles. The dictation fake counts start and stop calls into its
 * shared record and signals each value change. The screenshot fake records each request and
 * answers from its queue after a short suspension.
 */
#include "CaptureFakes.h"

#include <QCoroTimer>

namespace pw::test {

using namespace std::chrono_literals;

// Only records the call and completes at once. It never sets starting or listening, so tests set
// those by hand.
QCoro::Task<> FakeDictation::start(QLocale locale)
{
    ++m_record->startCalls;
    m_record->locales.push_back(locale);
    co_return;
}

void FakeDictation::stop()
{
    ++m_record->stopCalls;
    setListening(false);
}

// Listening and starting signal only on an actual change. Transcript and error signal on every
// set, even when the value repeats.
void FakeDictation::setListening(bool value)
{
    if (m_listening == value)
        return;
    m_listening = value;
    Q_EMIT isListeningChanged();
}

void FakeDictation::setStarting(bool value)
{
    if (m_starting == value)
        return;
    m_starting = value;
    Q_EMIT isStartingChanged();
}

void FakeDictation::setTranscript(const QString& value)
{
    m_transcript = value;
    Q_EMIT transcriptChanged();
}

void FakeDictation::setError(std::optional<QString> value)
{
    m_error = std::move(value);
    Q_EMIT errorMessageChanged();
}

QCoro::Task<Result<CapturedScreenshot>> QueuedScreenshots::captureActiveDisplay(std::optional<std::int32_t> processID)
{
    requestedProcesses.push_back(processID);
    // Suspends like the real capture does.
    co_await QCoro::sleepFor(1ms);
    // An empty queue yields a Screenshot-domain error with code 1 instead of waiting for an
    // answer.
    if (answers.empty())
        co_return Error{ErrorDomain::Screenshot, 1, QStringLiteral("No answer queued.")};
    Result<CapturedScreenshot> answer = answers.front();
    answers.pop_front();
    co_return answer;
}

} // namespace pw::test
