/*
 * Builds the errors of the backup domain, each joining its code with a fixed message for the user.
 */
#include "BackupError.h"

namespace pw {

namespace {

// The code is stored as an int under ErrorDomain::Backup, which is how BackupError::is matches it.
Error make(BackupError::Code code, const char* message)
{
    return Error{ErrorDomain::Backup, static_cast<int>(code), QString::fromUtf8(message)};
}

} // namespace

Error BackupError::weakPassword()
{
    return make(Code::weakPassword, "Use at least eight characters for the backup password.");
}

Error BackupError::invalidArchive()
{
    return make(Code::invalidArchive, "This is not a valid Pocketwisp backup.");
}

Error BackupError::unsupportedVersion()
{
    return make(Code::unsupportedVersion, "This backup version is not supported.");
}

Error BackupError::wrongPasswordOrDamaged()
{
    return make(Code::wrongPasswordOrDamaged, "The password is incorrect or the backup is damaged.");
}

} // namespace pw
