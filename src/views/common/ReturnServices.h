#pragma once

namespace pw {

class ResumeService;
class AttachmentService;

// What the backpack and the library need to take the user back: both outlive every view.
struct ReturnServices {
    ResumeService* resume = nullptr;
    AttachmentService* attachments = nullptr;
};

} // namespace pw
