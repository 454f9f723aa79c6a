#include "BackupService.h"

#include "BackupEnvelope.h"
#include "BackupError.h"
#include "BackupKey.h"
#include "BackupPayload.h"
#include "storage/EncryptionError.h"
#include "storage/SealedBox.h"

#include <QTextBoundaryFinder>

#include <openssl/rand.h>

#include <future>

namespace pw {

namespace {

constexpr qsizetype minimumPasswordLength = 8;
constexpr int saltSize = 16;

// User-perceived characters: an emoji built of several code points counts once.
qsizetype graphemeCount(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

// Opening and reading the payload: any failure that is not already a backup error means the
// key was wrong or the bytes were changed, which cannot be told apart.
Result<BackupContent> openPayload(const BackupKey& key, QByteArray box)
{
    if (!sealedbox::openInPlace(key, box))
        return BackupError::wrongPasswordOrDamaged();
    auto content = decodeBackupPayload(std::move(box));
    if (!content)
        return BackupError::wrongPasswordOrDamaged();
    if (content->version != 1)
        return BackupError::unsupportedVersion();
    return content;
}

} // namespace

Result<QByteArray> BackupService::encrypt(const BackupContent& content, const QString& password) const
{
    if (graphemeCount(password) < minimumPasswordLength)
        return BackupError::weakPassword();

    QByteArray salt(saltSize, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), saltSize) != 1)
        return BackupError::invalidArchive();
    // The derivation keeps one core busy for a while; the payload is written meanwhile.
    auto derivation = std::async(std::launch::async,
                                 [&password, &salt, this] { return deriveBackupKey(password, salt, m_iterations); });
    QByteArray box = encodeBackupPayload(content, sealedbox::nonceSize, sealedbox::tagSize);
    auto key = derivation.get();
    if (!key)
        return key.error();
    if (auto sealed = sealedbox::sealInPlace(*key, box); !sealed) {
        // Only a box without the combined form is the archive's own failure; a cipher error
        // reaches the caller as it is.
        if (EncryptionError::is(sealed.error(), EncryptionError::Code::invalidBox))
            return BackupError::invalidArchive();
        return sealed.error();
    }
    return encodeBackupEnvelope(BackupEnvelope{1, std::move(salt), m_iterations, std::move(box)});
}

Result<BackupContent> BackupService::decrypt(const QByteArray& file, const QString& password) const
{
    auto envelope = decodeBackupEnvelope(file);
    if (!envelope)
        return envelope.error();
    // Refused before the costly derivation, whatever the password.
    if (envelope->version != 1 || envelope->iterations < minimumIterations
        || envelope->iterations > maximumIterations)
        return BackupError::unsupportedVersion();

    auto key = deriveBackupKey(password, envelope->salt, envelope->iterations);
    if (!key)
        return key.error();
    return openPayload(*key, std::move(envelope->ciphertext));
}

} // namespace pw
