#pragma once

#include <QString>

#include <functional>

namespace pw::AppBundleEnvironment {

// The program counts as installed ("runs from an application bundle") when it runs as
// PREFIX/bin/pocketwisp and PREFIX/share/applications/<applicationId>.desktop exists. The
// desktop's notification, launcher and icon lookups key off that entry, so a binary in the
// build tree is treated as a bare executable.
bool isApplicationBundle(const QString& executablePath, const QString& applicationId,
                         const std::function<bool(const QString&)>& fileExists);

// The same test for the running process and this build's application ID.
bool isApplicationBundle();

} // namespace pw::AppBundleEnvironment
