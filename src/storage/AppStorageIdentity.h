#pragma once

#include <QString>

// Names the program's storage per build variant (release, debug, local) so that the three
// never share a data folder or a device key. The variant comes from the application ID the
// build compiled in.
namespace pw::AppStorageIdentity {

// The release application ID.
QString releaseIdentifier();
// The compiled-in application ID, or the release ID when the build left it empty.
QString bundleIdentifier();
// The data folder name and key-store service for the compiled-in ID.
QString dataFolderName();
QString keychainService();
// The key-store account of the device key.
QString keychainAccount();

// The same rules for a given identifier (an empty one counts as the release ID). Matching the
// debug and local IDs is exact, letter case included: anything else uses the release folder.
QString bundleIdentifier(const QString& compiledIdentifier);
QString dataFolderName(const QString& bundleIdentifier);
QString keychainService(const QString& bundleIdentifier);

} // namespace pw::AppStorageIdentity
