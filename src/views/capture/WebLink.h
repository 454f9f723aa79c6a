#pragma once

#include "model/Thread.h"

#include <QString>

#include <optional>

namespace pw {

// The link attachment for text typed into the link sheet, or nothing unless the text, as it
// stands, is a complete http or https address with a host. The host becomes the title.
std::optional<LinkAttachment> webLinkAttachment(const QString& text);

// Shown when webLinkAttachment refuses the text.
QString incompleteLinkMessage();

} // namespace pw
