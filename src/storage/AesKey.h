#pragma once

#include "model/Result.h"

#include <QByteArray>

#include <array>
#include <cstddef>

namespace pw {

// A raw 256-bit AES key that wipes its bytes when it goes away or is moved from. The device
// key and the password-derived backup key both live in one of these while a box is sealed or
// opened.
class AesKey {
public:
    static constexpr std::size_t size = 32;

    // All zero bytes, to be filled through data().
    AesKey() = default;
    AesKey(const AesKey&) = delete;
    AesKey& operator=(const AesKey&) = delete;
    AesKey(AesKey&& other) noexcept;
    AesKey& operator=(AesKey&& other) noexcept;
    ~AesKey();

    // Takes over `bytes` and wipes them whatever their length, so the caller's copy never
    // outlives this call. Fails with EncryptionError::invalidKeySize unless there are 32.
    [[nodiscard]] static Result<AesKey> takeFrom(QByteArray& bytes);

    [[nodiscard]] unsigned char* data() { return m_bytes.data(); }
    [[nodiscard]] const unsigned char* data() const { return m_bytes.data(); }
    [[nodiscard]] QByteArray toByteArray() const;

private:
    std::array<unsigned char, size> m_bytes{};
};

} // namespace pw
