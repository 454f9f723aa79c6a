/*
 * Builds a KeyProvider-domain error whose code is the raw store status, not a per-kind enum.
 */
#include "KeyProviderError.h"

namespace pw {

Error KeyProviderError::keychain(std::int32_t status)
{
    return Error{ErrorDomain::KeyProvider, static_cast<int>(status),
                 QStringLiteral("Keychain error %1.").arg(status)};
}

} // namespace pw
