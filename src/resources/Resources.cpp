#include "Resources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE declares the generated registration function in the enclosing namespace,
// so it must be used outside pw.
static void registerPocketwispResources()
{
    Q_INIT_RESOURCE(pocketwisp);
}

namespace pw {

void initResources()
{
    static const bool registered = [] {
        registerPocketwispResources();
        return true;
    }();
    Q_UNUSED(registered);
}

} // namespace pw
