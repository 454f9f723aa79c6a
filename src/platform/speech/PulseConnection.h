#pragma once

#include "model/Result.h"

#include <QDeadlineTimer>

#include <pulse/context.h>
#include <pulse/mainloop.h>
#include <pulse/operation.h>

#include <functional>
#include <memory>

namespace pw::pulse {

struct MainloopFree {
    void operator()(pa_mainloop* loop) const { pa_mainloop_free(loop); }
};
struct ContextRelease {
    void operator()(pa_context* context) const
    {
        pa_context_disconnect(context);
        pa_context_unref(context);
    }
};
struct OperationRelease {
    void operator()(pa_operation* operation) const { pa_operation_unref(operation); }
};
using OperationPtr = std::unique_ptr<pa_operation, OperationRelease>;

// A connection to the sound server with a main loop of its own, driven by whichever thread
// owns it. Never starts a sound server (no autospawn) and never waits past a deadline, so a
// missing or silent server costs a bounded time.
class Connection {
public:
    static Result<std::unique_ptr<Connection>> open(QDeadlineTimer deadline);

    [[nodiscard]] pa_context* context() const { return m_context.get(); }

    // Turns the loop until `done` holds; false when the deadline passes first or the
    // connection fails.
    bool runUntil(const std::function<bool()>& done, QDeadlineTimer deadline);
    // One iteration, waiting for events until something happens or wakeup() is called.
    bool iterate();
    // Safe from any thread.
    void wakeup() { pa_mainloop_wakeup(m_loop.get()); }

    [[nodiscard]] bool isConnected() const;
    // The sound server's word for the last failure, e.g. "Connection refused".
    [[nodiscard]] QString errorText() const;

private:
    Connection() = default;

    std::unique_ptr<pa_mainloop, MainloopFree> m_loop;
    std::unique_ptr<pa_context, ContextRelease> m_context;  // declared after the loop: goes first
};

} // namespace pw::pulse
