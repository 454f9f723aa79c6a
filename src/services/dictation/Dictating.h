#pragma once

#include <QCoroTask>
#include <QLocale>
#include <QObject>
#include <QString>

#include <optional>

namespace pw {

// On-device dictation as the capture panel sees it: four observable values, a start that
// reports every outcome through them, and a stop that is safe at any time. Main thread only.
class Dictating : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    [[nodiscard]] virtual bool isListening() const = 0;
    [[nodiscard]] virtual bool isStarting() const = 0;
    [[nodiscard]] virtual QString transcript() const = 0;
    [[nodiscard]] virtual std::optional<QString> errorMessage() const = 0;

    virtual QCoro::Task<> start(QLocale locale) = 0;
    virtual void stop() = 0;

    // Whether a recogniser exists for the locale and works entirely on this computer; the
    // panel enables its dictation button and picks its help text from this.
    [[nodiscard]] virtual bool hasOnDeviceRecognizer(const QLocale& locale) = 0;

Q_SIGNALS:
    void isListeningChanged();
    void isStartingChanged();
    void transcriptChanged();
    void errorMessageChanged();
};

} // namespace pw
