/*
 * Derives the backup key by PBKDF2-HMAC-SHA256. Iteration counts or salts outside OpenSSL's int
 * range are refused as an invalid archive, and the password's byte copy is wiped once the
 * derivation is done.
 */
#include "BackupKey.h"

#include "BackupError.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <limits>

namespace pw {

Result<BackupKey> deriveBackupKey(const QString& password, const QByteArray& salt, std::int64_t iterations)
{
    // OpenSSL counts in int; no archive this program accepts comes near that.
    if (iterations < 1 || iterations > std::numeric_limits<int>::max()
        || salt.size() > std::numeric_limits<int>::max())
        return BackupError::invalidArchive();

    // This UTF-8 copy is the only buffer of the password handed to OpenSSL, and it is cleansed
    // below whether or not the derivation succeeds.
    QByteArray secret = password.toUtf8();
    BackupKey key;
    const int ok = PKCS5_PBKDF2_HMAC(secret.constData(), static_cast<int>(secret.size()),
                                     reinterpret_cast<const unsigned char*>(salt.constData()),
                                     static_cast<int>(salt.size()), static_cast<int>(iterations), EVP_sha256(),
                                     static_cast<int>(BackupKey::size), key.data());
    OPENSSL_cleanse(secret.data(), static_cast<std::size_t>(secret.size()));
    // An OpenSSL failure is reported as an invalid archive, the same as the range checks.
    if (ok != 1)
        return BackupError::invalidArchive();
    return key;
}

} // namespace pw
