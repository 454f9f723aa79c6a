#pragma once

#include <QObject>

namespace pw {

// The process-wide notice that the kept shortcut choice changed. Lives on the main thread;
// receivers connect to pocketwispHotKeyChanged and read savedHotKeyChoice() again.
class HotKeyNotifier final : public QObject {
    Q_OBJECT
public:
    static HotKeyNotifier& instance();

    void postHotKeyChanged() { Q_EMIT pocketwispHotKeyChanged(); }

Q_SIGNALS:
    void pocketwispHotKeyChanged();

private:
    HotKeyNotifier() = default;
};

} // namespace pw
