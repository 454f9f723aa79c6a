/*
 * Checks how a bundle identifier picks the data folder name and the key-store service name. In the
 * cases shown, only the exact lower-case ".debug" and ".local" identifiers get folders of their
 * own; any other spelling, including different letter case, a trailing space or a foreign
 * identifier, falls back to the release folder. The service name is the identifier with ".storage"
 * appended, and an empty identifier is first replaced by the release one.
 */
#include "storage/AppStorageIdentity.h"

#include <gtest/gtest.h>

namespace pw {
namespace {

namespace identity = AppStorageIdentity;

// One row per identifier: the folder and service name it must map to.
struct VariantCase {
    const char* bundleIdentifier;
    const char* folder;
    const char* keychainService;
};

TEST(AppStorageIdentityTest, VariantsNameTheirOwnFolderAndKey)
{
    const VariantCase cases[] = {
        {"org.pocketwisp.Pocketwisp", "Pocketwisp", "org.pocketwisp.Pocketwisp.storage"},
        {"org.pocketwisp.Pocketwisp.debug", "Pocketwisp-Debug", "org.pocketwisp.Pocketwisp.debug.storage"},
        {"org.pocketwisp.Pocketwisp.local", "Pocketwisp-Local", "org.pocketwisp.Pocketwisp.local.storage"},
        // Letter case counts: these are "any other identifier".
        {"org.pocketwisp.Pocketwisp.Debug", "Pocketwisp", "org.pocketwisp.Pocketwisp.Debug.storage"},
        {"ORG.POCKETWISP.POCKETWISP.LOCAL", "Pocketwisp", "ORG.POCKETWISP.POCKETWISP.LOCAL.storage"},
        {"org.pocketwisp.Pocketwisp.debug ", "Pocketwisp", "org.pocketwisp.Pocketwisp.debug .storage"},
        {"com.example.Other", "Pocketwisp", "com.example.Other.storage"},
        // No identifier at all counts as the release one.
        {"", "Pocketwisp", "org.pocketwisp.Pocketwisp.storage"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bundleIdentifier);
        // A row with "" becomes an empty QString, which exercises the fallback to the release
        // identifier in both lookups.
        const QString id = QString::fromUtf8(c.bundleIdentifier);
        EXPECT_EQ(identity::dataFolderName(id), QString::fromUtf8(c.folder));
        EXPECT_EQ(identity::keychainService(id), QString::fromUtf8(c.keychainService));
    }
}

TEST(AppStorageIdentityTest, EmptyCompiledIdentifierFallsBackToTheReleaseOne)
{
    EXPECT_EQ(identity::releaseIdentifier(), QStringLiteral("org.pocketwisp.Pocketwisp"));
    // A null QString takes the same fallback; any non-empty identifier, even one as short as
    // "x.y", is returned unchanged.
    EXPECT_EQ(identity::bundleIdentifier(QString()), identity::releaseIdentifier());
    EXPECT_EQ(identity::bundleIdentifier(QStringLiteral("x.y")), QStringLiteral("x.y"));
}

TEST(AppStorageIdentityTest, ThisBuildUsesItsCompiledIdentifier)
{
    // POCKETWISP_APP_ID must expand to a string literal, since it is pasted next to ".storage" to
    // form one literal below.
    EXPECT_EQ(identity::bundleIdentifier(), QStringLiteral(POCKETWISP_APP_ID));
    EXPECT_EQ(identity::dataFolderName(), identity::dataFolderName(QStringLiteral(POCKETWISP_APP_ID)));
    EXPECT_EQ(identity::keychainService(), QStringLiteral(POCKETWISP_APP_ID ".storage"));
    EXPECT_EQ(identity::keychainAccount(), QStringLiteral("xhgobl-jnf-c5"));
}

} // namespace
} // namespace pw
