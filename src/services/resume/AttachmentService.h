#pragma once

#include "model/Result.h"
#include "model/Thread.h"
#include "services/resume/UrlOpening.h"

namespace pw {

// Opens one attachment of a thread with the desktop's default application: a file through
// its file reference, a link only when it is a web (http or https) address.
class AttachmentService {
public:
    explicit AttachmentService(UrlOpening& opener) : m_opener(opener) {}

    VoidResult open(const ThreadAttachment& attachment);

private:
    VoidResult openFile(const FileAttachment& file);
    VoidResult openLink(const LinkAttachment& link);

    UrlOpening& m_opener;
};

} // namespace pw
