#pragma once

#include "model/Thread.h"

#include <QString>

#include <cstdint>

namespace pw {

// Application ID of the release build; a debug or local build has its own suffix.
QString pocketwispReleaseIdentifier();
// Application ID of the build that is running.
QString pocketwispApplicationIdentifier();
std::int64_t currentProcessIdentifier();

// True when a context describes Pocketwisp itself: this process, the release application
// ID, or the name "Pocketwisp" (exact comparisons). Another build variant is recognised by
// its process only, so a debug build can capture a running release build.
bool isPocketwisp(const CapturedContext& context);
bool isPocketwisp(const CapturedContext& context, std::int64_t ownProcessIdentifier);

} // namespace pw
