#pragma once

namespace pw {

// Registers the compiled-in sprites (":/sprites/pocketwisp-<mood>.png"), icons
// (":/icons/<name>.svg") and the application image (":/pocketwisp.png"). Safe to call any
// number of times; the theme and creature views call it themselves before drawing.
void initResources();

} // namespace pw
