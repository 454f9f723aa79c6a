#pragma once

#include "model/Thread.h"

#include <QString>

namespace pw {

// The resume button's label, naming where resuming will take the user: the captured
// application when there is one other than Pocketwisp itself, else the only attachment,
// else a plain "Resume".
[[nodiscard]] QString resumeTitle(const Thread& thread);

} // namespace pw
