/*
 * Hands out one notifier, built on first use as a function-local static.
 */
#include "HotKeyNotifier.h"

namespace pw {

HotKeyNotifier& HotKeyNotifier::instance()
{
    static HotKeyNotifier notifier;
    return notifier;
}

} // namespace pw
