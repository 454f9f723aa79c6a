#pragma once

#include "model/Result.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>

namespace pw {

// A 256-bit AES key that wipes its bytes when it goes away.
class BackupKey {
public:
    static constexpr std::size_t size = 32;

    BackupKey() = default;
    BackupKey(const BackupKey&) = delete;
    BackupKey& operator=(const BackupKey&) = delete;
    BackupKey(BackupKey&& other) noexcept;
    BackupKey& operator=(BackupKey&& other) noexcept;
    ~BackupKey();

    [[nodiscard]] unsigned char* data() { return m_bytes.data(); }
    [[nodiscard]] const unsigned char* data() const { return m_bytes.data(); }
    [[nodiscard]] QByteArray toByteArray() const;

private:
    std::array<unsigned char, size> m_bytes{};
};

// PBKDF2-HMAC-SHA256 of the password's UTF-8 bytes as given (no trimming, no normalisation),
// one 32-byte block. Fewer than one iteration is not a valid archive.
[[nodiscard]] Result<BackupKey> deriveBackupKey(const QString& password, const QByteArray& salt,
                                                std::int64_t iterations);

} // namespace pw
