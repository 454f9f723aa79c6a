#pragma once

#include "model/ScreenshotCapturing.h"
#include "services/dictation/Dictating.h"

#include <deque>
#include <memory>
#include <vector>

namespace pw::test {

// Dictation driven by the test: its four values are set by hand, each change signalled as
// the real service does. Counts land in a shared record so they outlive the view that owns
// the service.
class FakeDictation : public Dictating {
public:
    struct Record {
        int startCalls = 0;
        int stopCalls = 0;
        bool destroyed = false;
        std::vector<QLocale> locales;
    };

    explicit FakeDictation(std::shared_ptr<Record> record = std::make_shared<Record>()) : m_record(std::move(record)) {}
    ~FakeDictation() override { m_record->destroyed = true; }

    bool recognizerAvailable = true;

    [[nodiscard]] bool isListening() const override { return m_listening; }
    [[nodiscard]] bool isStarting() const override { return m_starting; }
    [[nodiscard]] QString transcript() const override { return m_transcript; }
    [[nodiscard]] std::optional<QString> errorMessage() const override { return m_error; }

    QCoro::Task<> start(QLocale locale) override;
    void stop() override;
    [[nodiscard]] bool hasOnDeviceRecognizer(const QLocale&) override { return recognizerAvailable; }

    void setListening(bool value);
    void setStarting(bool value);
    void setTranscript(const QString& value);
    void setError(std::optional<QString> value);

    [[nodiscard]] const Record& record() const { return *m_record; }

private:
    std::shared_ptr<Record> m_record;
    bool m_listening = false;
    bool m_starting = false;
    QString m_transcript;
    std::optional<QString> m_error;
};

// Screenshots answered from a queue, one per call; every call's process id is kept.
class QueuedScreenshots : public ScreenshotCapturing {
public:
    std::deque<Result<CapturedScreenshot>> answers;
    std::vector<std::optional<std::int32_t>> requestedProcesses;

    QCoro::Task<Result<CapturedScreenshot>> captureActiveDisplay(std::optional<std::int32_t> processID) override;
};

} // namespace pw::test
