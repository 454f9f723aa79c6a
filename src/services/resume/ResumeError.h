#pragma once

#include "model/Result.h"

#include <QString>

namespace pw {

struct ResumeError {
    enum class Code {
        couldNotActivate = 1,
        noDestination,
        chooseAttachment,
    };

    // name: the captured application's name, or the fallback name.
    static Error couldNotActivate(const QString& name);
    static Error noDestination();
    static Error chooseAttachment();

    static bool is(const Error& error, Code code) { return error.is(ErrorDomain::Resume, static_cast<int>(code)); }
};

} // namespace pw
