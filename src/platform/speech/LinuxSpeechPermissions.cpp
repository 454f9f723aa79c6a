#include "LinuxSpeechPermissions.h"

#include "CaptureSources.h"

#include <QCoroFuture>
#include <QtConcurrent>

namespace pw {

namespace {

constexpr std::chrono::seconds serverDeadline(3);

bool microphoneOffered()
{
    const pulse::CaptureSources sources = pulse::readCaptureSources(QDeadlineTimer(serverDeadline));
    return sources.serverAnswered && sources.microphoneCount > 0;
}

} // namespace

QCoro::Task<SpeechAuthorizationStatus> LinuxSpeechPermissions::requestSpeechAuthorization()
{
    co_return SpeechAuthorizationStatus::authorized;
}

QCoro::Task<bool> LinuxSpeechPermissions::requestMicrophoneAuthorization()
{
    // Off the main thread: a server that accepts the connection but never answers would
    // otherwise freeze the panel for the whole deadline.
    auto asking = QtConcurrent::run(&microphoneOffered);
    const bool offered = co_await asking;
    co_return offered;
}

} // namespace pw
