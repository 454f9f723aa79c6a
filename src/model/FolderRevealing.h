#pragma once

#include <QString>

namespace pw {

// Shows a folder selected in the desktop's file viewer.
class FolderRevealing {
public:
    virtual ~FolderRevealing() = default;
    virtual void reveal(const QString& path) = 0;
};

} // namespace pw
