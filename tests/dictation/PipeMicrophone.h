#pragma once

#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

namespace pw::test {

// A microphone of the test's own on the session's sound server: a pipe source that becomes
// the default for this process ($PULSE_SOURCE), fed with 16 kHz mono audio at the pace of
// real time, then with silence until the microphone goes away.
class PipeMicrophone {
public:
    PipeMicrophone();
    ~PipeMicrophone();

    PipeMicrophone(const PipeMicrophone&) = delete;
    PipeMicrophone& operator=(const PipeMicrophone&) = delete;

    [[nodiscard]] bool isReady() const { return m_moduleIndex >= 0; }
    [[nodiscard]] const QString& failure() const { return m_failure; }

    // Plays the audio, then silence, until stop() or the next play(). Each 1024-frame buffer
    // is written once the time it spans has passed, as a microphone delivers it.
    void play(std::vector<std::int16_t> audio);
    void stop();
    // When the first sample went out; read it after stop().
    [[nodiscard]] std::chrono::steady_clock::time_point startedAt() const { return m_startedAt; }

    // Whether the session's sound server answers at all.
    static bool soundServerAnswers();

private:
    void feed(std::vector<std::int16_t> audio);

    QTemporaryDir m_dir;
    QString m_sourceName;
    int m_moduleIndex = -1;
    QString m_failure;
    std::atomic<bool> m_quit{false};
    std::thread m_writer;
    std::chrono::steady_clock::time_point m_startedAt;
};

// Audio helpers for the recordings the tests play.
std::vector<std::int16_t> silence(double seconds);
std::vector<std::int16_t> readRawRecording(const QString& path);
// A WAVE file's 16-bit samples as 16 kHz mono; empty when it is not such a file.
std::vector<std::int16_t> readWave(const QString& path);
// The stretch from the first to the last sample louder than a whisper.
std::vector<std::int16_t> voicedPart(const std::vector<std::int16_t>& audio);
void append(std::vector<std::int16_t>& audio, const std::vector<std::int16_t>& more);
// A phrase in flite's "rms" voice (the synthetic voice the recogniser hears best), voiced part
// only; empty when flite is missing or fails. The file is written into dir.
std::vector<std::int16_t> spokenByFlite(const QString& text, const QTemporaryDir& dir);

} // namespace pw::test
