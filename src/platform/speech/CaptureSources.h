#pragma once

#include <QDeadlineTimer>
#include <QString>

namespace pw::pulse {

// What the sound server offers for recording, read in one short visit.
struct CaptureSources {
    bool serverAnswered = false;
    // Sources that record sound from outside: every source but the monitors of outputs.
    int microphoneCount = 0;
    // The source a recording without a named device uses ($PULSE_SOURCE, else the server's
    // default) exists, is no monitor and is not on an unplugged port.
    bool defaultSourceUsable = false;
    QString defaultSourceName;
};

// Blocks the calling thread until the answer or the deadline.
CaptureSources readCaptureSources(QDeadlineTimer deadline);

} // namespace pw::pulse
