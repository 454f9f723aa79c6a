#pragma once

#include "model/AppState.h"
#include "model/Result.h"

#include <memory>

namespace pw {

class ReminderService;

// The store as the program runs it: the device key in the Secret Service, records sealed in
// the per-user data folder, desktop notifications, X11 screen capture and the file manager.
struct LiveStore {
    std::unique_ptr<AppState> state;
    // Held by the store; kept here for its start-up and its notification answers.
    ReminderService* reminders = nullptr;
};

// Fails when the data folder cannot be made; the program then stops with the message.
Result<LiveStore> makeLiveStore();

} // namespace pw
