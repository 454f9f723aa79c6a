#pragma once

#include "services/resume/UrlOpening.h"

namespace pw::apps {

// Opens files and web addresses with the desktop's default applications (xdg-open or the
// portal, as Qt chooses). Needs the GUI application object.
class DesktopUrlOpener : public UrlOpening {
public:
    bool openUrl(const QUrl& url) override;
};

} // namespace pw::apps
