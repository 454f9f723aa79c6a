#pragma once

#include "KeyProviding.h"
#include "model/Result.h"

#include <QByteArray>

#include <memory>

namespace pw {

// Seals and opens byte strings with the device key as AES-256-GCM boxes:
// 12-byte nonce, ciphertext, 16-byte tag. Keeps no key: it asks the provider every time.
class EncryptionService {
public:
    explicit EncryptionService(std::shared_ptr<KeyProviding> provider) : m_provider(std::move(provider)) {}

    [[nodiscard]] Result<QByteArray> encrypt(const QByteArray& plaintext) const;
    [[nodiscard]] Result<QByteArray> decrypt(const QByteArray& box) const;
    [[nodiscard]] const std::shared_ptr<KeyProviding>& provider() const { return m_provider; }

private:
    std::shared_ptr<KeyProviding> m_provider;
};

} // namespace pw
