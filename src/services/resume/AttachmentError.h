#pragma once

#include "model/Result.h"

#include <QString>

namespace pw {

struct AttachmentError {
    enum class Code {
        unsupportedLink = 1,
        staleBookmark,
        couldNotOpen,
        // Failures of the file reference itself (see FileReference).
        referenceNotCreated,
        referenceDamaged,
    };

    static Error unsupportedLink();
    static Error staleBookmark();
    static Error couldNotOpen();
    // fileName: the name shown to the user; reason: the system's explanation.
    static Error referenceNotCreated(const QString& fileName, const QString& reason);
    static Error referenceDamaged();

    static bool is(const Error& error, Code code) { return error.is(ErrorDomain::Attachment, static_cast<int>(code)); }
};

} // namespace pw
