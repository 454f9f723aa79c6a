#pragma once

#include "model/Result.h"

namespace pw {

// Failures of the backup format. A wrong password and a damaged file cannot be told apart.
struct BackupError {
    enum class Code {
        weakPassword = 1,
        invalidArchive,
        unsupportedVersion,
        wrongPasswordOrDamaged,
    };

    static Error weakPassword();
    static Error invalidArchive();
    static Error unsupportedVersion();
    static Error wrongPasswordOrDamaged();

    static bool is(const Error& error, Code code) { return error.is(ErrorDomain::Backup, static_cast<int>(code)); }
};

} // namespace pw
