#pragma once

#include "model/Thread.h"

#include <QString>

namespace pw::library {

// The resume button's label: the captured application when there is one other than
// Pocketwisp itself, else the only attachment, else a plain "Resume".
QString resumeTitle(const Thread& thread);

} // namespace pw::library
