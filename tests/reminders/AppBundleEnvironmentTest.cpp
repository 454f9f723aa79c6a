/*
 * Tests AppBundleEnvironment::isApplicationBundle, which judges from an executable path, an
 * application ID and a file-existence callback whether the program runs from an installed layout.
 * Each test builds a prefix in a temporary directory. An executable at bin/pocketwisp beside
 * share/applications/<id>.desktop counts as a bundle. Build-tree paths, other program names,
 * relative or empty paths, another ID, an empty ID, a missing entry, or a folder in the entry's
 * place do not.
 */
#include "services/bundle/AppBundleEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace pw {
namespace {

const QString appId = QStringLiteral("org.pocketwisp.Pocketwisp.debug");

class AppBundleEnvironmentTest : public testing::Test {
protected:
    // Creates an empty file and its parent folders under the prefix; a failed assertion here
    // returns only from this helper, not from the test.
    void touch(const QString& relative)
    {
        const QString path = prefix.filePath(relative);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    // The callback counts only regular files as existing, which is why a folder named like the
    // desktop entry is not accepted.
    bool isBundle(const QString& executable, const QString& id = appId) const
    {
        return AppBundleEnvironment::isApplicationBundle(executable, id,
                                                         [](const QString& p) { return QFileInfo(p).isFile(); });
    }

    QTemporaryDir prefix;
};

TEST_F(AppBundleEnvironmentTest, InstalledLayoutIsABundle)
{
    touch("bin/pocketwisp");
    touch("share/applications/" + appId + ".desktop");
    EXPECT_TRUE(isBundle(prefix.filePath("bin/pocketwisp")));
    EXPECT_TRUE(isBundle(prefix.filePath("bin/../bin/pocketwisp")));
}

TEST_F(AppBundleEnvironmentTest, AnythingElseIsABareExecutable)
{
    touch("bin/pocketwisp");
    touch("share/applications/" + appId + ".desktop");
    touch("build/src/app/pocketwisp");
    // An entry for a different ID is created too, so the case with another ID fails because of the
    // ID and not because no entry exists at all.
    touch("share/applications/org.pocketwisp.Pocketwisp.desktop");

    EXPECT_FALSE(isBundle(prefix.filePath("build/src/app/pocketwisp"))) << "run from a build tree";
    EXPECT_FALSE(isBundle(prefix.filePath("bin/pocketwisp-tests"))) << "another program";
    EXPECT_FALSE(isBundle("bin/pocketwisp")) << "a relative path";
    EXPECT_FALSE(isBundle(QString())) << "no path";
    EXPECT_FALSE(isBundle(prefix.filePath("bin/pocketwisp"), QStringLiteral("org.pocketwisp.Pocketwisp.local")))
        << "the entry of another build variant";
    EXPECT_FALSE(isBundle(prefix.filePath("bin/pocketwisp"), QString())) << "no application ID";
}

TEST_F(AppBundleEnvironmentTest, TheEntryMustExist)
{
    touch("bin/pocketwisp");
    EXPECT_FALSE(isBundle(prefix.filePath("bin/pocketwisp")));
    ASSERT_TRUE(QDir().mkpath(prefix.filePath("share/applications/" + appId + ".desktop")));
    EXPECT_FALSE(isBundle(prefix.filePath("bin/pocketwisp"))) << "a folder named like the entry";
}

// The form without arguments is expected to reject the test program itself, which is not laid out
// as an installed bundle.
TEST_F(AppBundleEnvironmentTest, ThisTestProgramIsNotABundle)
{
    EXPECT_FALSE(AppBundleEnvironment::isApplicationBundle());
}

} // namespace
} // namespace pw
