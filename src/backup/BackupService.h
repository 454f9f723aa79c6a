#pragma once

#include "model/BackupSealing.h"

#include <cstdint>

namespace pw {

// The password-protected backup file: a JSON envelope (version, salt, iteration count) around
// the content's JSON sealed with AES-256-GCM under a PBKDF2-HMAC-SHA256 key. Stateless apart
// from the iteration count it writes; safe to use from any thread.
class BackupService final : public BackupSealing {
public:
    // What the application writes into every backup.
    static constexpr std::int64_t applicationIterations = 150'000;
    // What it accepts on reading.
    static constexpr std::int64_t minimumIterations = 10'000;
    static constexpr std::int64_t maximumIterations = 1'000'000;

    explicit BackupService(std::int64_t iterations) : m_iterations(iterations) {}

    [[nodiscard]] Result<QByteArray> encrypt(const BackupContent& content, const QString& password) const override;
    [[nodiscard]] Result<BackupContent> decrypt(const QByteArray& file, const QString& password) const override;

    [[nodiscard]] std::int64_t iterations() const { return m_iterations; }

private:
    std::int64_t m_iterations;
};

} // namespace pw
