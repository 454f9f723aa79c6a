#pragma once

#include "model/FolderRevealing.h"
#include "services/resume/UrlOpening.h"

#include <memory>

namespace pw::apps {

// Shows a folder selected in the desktop's file manager (org.freedesktop.FileManager1), and
// opens the folder itself when no file manager answers on the session bus.
class FileManagerRevealer : public FolderRevealing {
public:
    explicit FileManagerRevealer(std::shared_ptr<UrlOpening> fallback);
    void reveal(const QString& path) override;

private:
    std::shared_ptr<UrlOpening> m_fallback;
};

} // namespace pw::apps
