/*
 * Opens a short-lived PulseAudio connection and starts two queries at once, one for the server
 * info and one for the source list. It then runs the connection until both callbacks finish or the
 * deadline passes. Failing to connect, to start a query or to finish in time returns the default
 * CaptureSources, with serverAnswered false. When the server answers, the code counts the
 * non-monitor sources and checks the source that a recording would use.
 */
#include "CaptureSources.h"

#include "PulseConnection.h"

#include <pulse/introspect.h>

namespace pw::pulse {

namespace {

bool isMicrophone(const pa_source_info& source)
{
    // A monitor source carries the index of the sink it copies; a real input carries no such
    // index.
    return source.monitor_of_sink == PA_INVALID_INDEX;
}

bool isPluggedIn(const pa_source_info& source)
{
    // A source with no ports, or whose port reports unknown availability, counts as plugged in.
    // Only an explicit "not available" excludes it.
    return !source.active_port || source.active_port->available != PA_PORT_AVAILABLE_NO;
}

struct Visit {
    bool serverInfoDone = false;
    bool listDone = false;
    QString serverDefault;
    struct Source {
        QString name;
        bool microphone;
        bool pluggedIn;
    };
    std::vector<Source> sources;
};

} // namespace

CaptureSources readCaptureSources(QDeadlineTimer deadline)
{
    CaptureSources found;
    auto connection = Connection::open(deadline);
    if (!connection)
        return found;
    Connection& pulse = *connection.value();

    // Both callbacks write into this stack object through their data pointer. Its fields are read
    // only after runUntil sees both done flags.
    Visit visit;
    OperationPtr serverInfo(pa_context_get_server_info(
        pulse.context(),
        [](pa_context*, const pa_server_info* info, void* data) {
            auto* v = static_cast<Visit*>(data);
            if (info && info->default_source_name)
                v->serverDefault = QString::fromUtf8(info->default_source_name);
            v->serverInfoDone = true;
        },
        &visit));
    OperationPtr sourceList(pa_context_get_source_info_list(
        pulse.context(),
        [](pa_context*, const pa_source_info* info, int eol, void* data) {
            auto* v = static_cast<Visit*>(data);
            // After the last entry, libpulse calls once more with a nonzero eol, which is negative
            // on error; in either case the list is finished.
            if (eol != 0) {
                v->listDone = true;
                return;
            }
            if (info)
                v->sources.push_back({QString::fromUtf8(info->name), isMicrophone(*info), isPluggedIn(*info)});
        },
        &visit));
    if (!serverInfo || !sourceList)
        return found;
    if (!pulse.runUntil([&visit] { return visit.serverInfoDone && visit.listDone; }, deadline))
        return found;

    found.serverAnswered = true;
    // libpulse records from $PULSE_SOURCE when no device is named; so does the capture.
    const QString chosen = qEnvironmentVariableIsEmpty("PULSE_SOURCE") ? visit.serverDefault
                                                                        : qEnvironmentVariable("PULSE_SOURCE");
    found.defaultSourceName = chosen;
    for (const auto& source : visit.sources) {
        if (source.microphone)
            ++found.microphoneCount;
        // If no source has the chosen name, defaultSourceUsable stays false.
        if (source.name == chosen)
            found.defaultSourceUsable = source.microphone && source.pluggedIn;
    }
    return found;
}

} // namespace pw::pulse
