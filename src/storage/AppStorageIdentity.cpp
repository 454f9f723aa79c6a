/*
 * Names storage per application ID. An empty ID becomes the compiled release ID, and the release
 * ID plus ".debug" or ".local" selects its own data folder. The key-store service is the ID plus
 * ".storage". The no-argument forms apply these rules to the compiled-in ID.
 */
#include "AppStorageIdentity.h"

namespace pw::AppStorageIdentity {

QString releaseIdentifier()
{
    return QStringLiteral(POCKETWISP_RELEASE_ID);
}

QString bundleIdentifier(const QString& compiledIdentifier)
{
    return compiledIdentifier.isEmpty() ? releaseIdentifier() : compiledIdentifier;
}

QString dataFolderName(const QString& bundleIdentifier)
{
    const QString id = AppStorageIdentity::bundleIdentifier(bundleIdentifier);
    if (id == releaseIdentifier() + QStringLiteral(".debug"))
        return QStringLiteral("Pocketwisp-Debug");
    if (id == releaseIdentifier() + QStringLiteral(".local"))
        return QStringLiteral("Pocketwisp-Local");
    return QStringLiteral("Pocketwisp");
}

QString keychainService(const QString& bundleIdentifier)
{
    // Uses the whole ID, so an unknown ID that shares the release folder still gets its own
    // service.
    return AppStorageIdentity::bundleIdentifier(bundleIdentifier) + QStringLiteral(".storage");
}

QString bundleIdentifier()
{
    return bundleIdentifier(QStringLiteral(POCKETWISP_APP_ID));
}

QString dataFolderName()
{
    return dataFolderName(bundleIdentifier());
}

QString keychainService()
{
    return keychainService(bundleIdentifier());
}

QString keychainAccount()
{
    return QStringLiteral("xhgobl-jnf-c5");
}

} // namespace pw::AppStorageIdentity
