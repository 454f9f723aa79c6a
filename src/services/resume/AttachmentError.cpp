/*
 * Builds the errors of the attachment domain, each carrying its code and a sentence to show the
 * user.
 */
#include "AttachmentError.h"

namespace pw {

namespace {
Error make(AttachmentError::Code code, QString message)
{
    // The code becomes the error's number within the Attachment domain, which AttachmentError::is
    // matches against.
    return Error{ErrorDomain::Attachment, static_cast<int>(code), std::move(message)};
}
} // namespace

Error AttachmentError::unsupportedLink()
{
    return make(Code::unsupportedLink, QStringLiteral("Only http and https links can be opened."));
}

Error AttachmentError::staleBookmark()
{
    return make(Code::staleBookmark, QStringLiteral("This file moved. Attach it again to restore access."));
}

Error AttachmentError::couldNotOpen()
{
    return make(Code::couldNotOpen, QStringLiteral("The system could not open this attachment."));
}

Error AttachmentError::referenceNotCreated(const QString& fileName, const QString& reason)
{
    // The file name sits between curly quotes and the system's reason follows the colon.
    return make(Code::referenceNotCreated,
                QStringLiteral("The file \u201C%1\u201D could not be attached: %2.").arg(fileName, reason));
}

Error AttachmentError::referenceDamaged()
{
    return make(Code::referenceDamaged,
                QStringLiteral("The saved reference to this file is damaged. Attach the file again."));
}

} // namespace pw
