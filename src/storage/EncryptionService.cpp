#include "EncryptionService.h"

#include "AesKey.h"
#include "SealedBox.h"

namespace pw {

namespace {

// The device key for one operation; the provider's copy is wiped as soon as it is taken over.
Result<AesKey> deviceKey(KeyProviding& provider)
{
    auto fetched = provider.loadOrCreateKey();
    if (!fetched)
        return fetched.error();
    return AesKey::takeFrom(fetched.value());
}

} // namespace

Result<QByteArray> EncryptionService::encrypt(const QByteArray& plaintext) const
{
    const auto key = deviceKey(*m_provider);
    if (!key)
        return key.error();
    return sealedbox::seal(*key, plaintext);
}

Result<QByteArray> EncryptionService::decrypt(const QByteArray& box) const
{
    const auto key = deviceKey(*m_provider);
    if (!key)
        return key.error();
    return sealedbox::open(*key, box);
}

} // namespace pw
