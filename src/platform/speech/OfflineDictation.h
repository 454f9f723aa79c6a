#pragma once

#include "services/dictation/Dictating.h"

#include <memory>

namespace pw {

// The dictation service of one capture panel, on this computer's sound server and PocketSphinx.
// Cheap to make: nothing connects and no model loads until a session starts. The returned
// pointer owns the service; give a parent only when that parent outlives the pointer.
std::unique_ptr<Dictating> makeOfflineDictation(QObject* parent = nullptr);

} // namespace pw
