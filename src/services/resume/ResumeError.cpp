/*
 * Builds the errors of the resume domain, each with its code and a sentence for the user.
 */
#include "ResumeError.h"

namespace pw {

namespace {
Error make(ResumeError::Code code, QString message)
{
    // The code is stored as the error's number in the Resume domain, matched by ResumeError::is.
    return Error{ErrorDomain::Resume, static_cast<int>(code), std::move(message)};
}
} // namespace

Error ResumeError::couldNotActivate(const QString& name)
{
    // The name is inserted between fixed sentence parts.
    return make(Code::couldNotActivate,
                QStringLiteral("Pocketwisp could not bring ") + name + QStringLiteral(" forward. It may no longer be running."));
}

Error ResumeError::noDestination()
{
    return make(Code::noDestination,
                QStringLiteral("This thread has no application or attachment to reopen. Its note is still available here."));
}

Error ResumeError::chooseAttachment()
{
    return make(Code::chooseAttachment,
                QStringLiteral("This thread has several attachments. Open the thread details and choose the one you want."));
}

} // namespace pw
