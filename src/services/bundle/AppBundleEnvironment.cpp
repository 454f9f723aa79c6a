/*
 * Decides whether the program runs from a self-contained install tree: the executable must be an
 * absolute path ending in bin/pocketwisp, with share/applications/<id>.desktop under that bin
 * directory's parent. For example, /opt/pw/bin/pocketwisp qualifies when
 * /opt/pw/share/applications/<id>.desktop exists.
 */
#include "AppBundleEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace pw::AppBundleEnvironment {

bool isApplicationBundle(const QString& executablePath, const QString& applicationId,
                         const std::function<bool(const QString&)>& fileExists)
{
    if (executablePath.isEmpty() || applicationId.isEmpty())
        return false;
    const QFileInfo executable(QDir::cleanPath(executablePath));
    if (!executable.isAbsolute() || executable.fileName() != QLatin1String("pocketwisp"))
        return false;
    QDir bin = executable.dir();
    // cdUp fails when the bin directory has no existing parent, which also rejects the layout.
    if (bin.dirName() != QLatin1String("bin") || !bin.cdUp())
        return false;
    const QString entry = bin.filePath(QStringLiteral("share/applications/%1.desktop").arg(applicationId));
    return fileExists(entry);
}

bool isApplicationBundle()
{
    // applicationFilePath() reads /proc/self/exe, so a symlink in PATH resolves to the real layout.
    return isApplicationBundle(QCoreApplication::applicationFilePath(), QStringLiteral(POCKETWISP_APP_ID),
                               [](const QString& path) { return QFileInfo(path).isFile(); });
}

} // namespace pw::AppBundleEnvironment
