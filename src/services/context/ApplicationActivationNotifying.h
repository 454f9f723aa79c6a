#pragma once

#include "services/context/RunningApplication.h"

#include <QObject>

#include <optional>

namespace pw {

// Announces that another application (or another window of one) came to the front.
// The notice may come without an application when the window could not be described.
class ApplicationActivationNotifying : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~ApplicationActivationNotifying() override = default;

Q_SIGNALS:
    void applicationActivated(const std::optional<pw::RunningApplication>& application);
};

} // namespace pw
