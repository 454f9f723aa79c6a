#pragma once

#include "model/Result.h"
#include "storage/KeyProviderError.h"
#include "storage/KeyProviding.h"

#include <QByteArray>

#include <openssl/rand.h>

#include <cstdint>
#include <mutex>
#include <optional>

namespace pw::test {

// A device key kept in memory. Creates a random 32-byte key on first use, forgets it on
// deleteKey(), and can be told to fail with a key-store status. Safe to share between the
// test thread and a repository's worker thread.
class InMemoryKeyProvider final : public KeyProviding {
public:
    InMemoryKeyProvider() = default;
    // Starts with this key (any length: a wrong one lets tests reach the cipher's check).
    explicit InMemoryKeyProvider(QByteArray key) : m_key(std::move(key)) {}

    Result<QByteArray> loadOrCreateKey() override
    {
        std::lock_guard lock(m_mutex);
        ++m_loads;
        if (m_failure)
            return KeyProviderError::keychain(*m_failure);
        if (!m_key) {
            QByteArray fresh(32, Qt::Uninitialized);
            RAND_bytes(reinterpret_cast<unsigned char*>(fresh.data()), 32);
            m_key = fresh;
            ++m_creations;
        }
        return *m_key;
    }

    VoidResult deleteKey() override
    {
        std::lock_guard lock(m_mutex);
        if (m_failure)
            return KeyProviderError::keychain(*m_failure);
        m_key.reset();
        ++m_deletions;
        return {};
    }

    // Every later call fails with KeyProviderError::keychain(status); nullopt heals it.
    void failWith(std::optional<std::int32_t> status)
    {
        std::lock_guard lock(m_mutex);
        m_failure = status;
    }

    void setKey(std::optional<QByteArray> key)
    {
        std::lock_guard lock(m_mutex);
        m_key = std::move(key);
    }

    [[nodiscard]] std::optional<QByteArray> currentKey() const
    {
        std::lock_guard lock(m_mutex);
        return m_key;
    }

    [[nodiscard]] int loads() const { std::lock_guard lock(m_mutex); return m_loads; }
    [[nodiscard]] int creations() const { std::lock_guard lock(m_mutex); return m_creations; }
    [[nodiscard]] int deletions() const { std::lock_guard lock(m_mutex); return m_deletions; }

private:
    mutable std::mutex m_mutex;
    std::optional<QByteArray> m_key;
    std::optional<std::int32_t> m_failure;
    int m_loads = 0;
    int m_creations = 0;
    int m_deletions = 0;
};

} // namespace pw::test
