#pragma once

#include "model/Thread.h"

#include <QString>

namespace pw {

// The label of a card's resume button: where resuming will take the user.
QString resumeTitle(const Thread& thread);

} // namespace pw
