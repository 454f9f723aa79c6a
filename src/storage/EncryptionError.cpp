/*
 * Builds the sealing and opening errors in the Encryption domain. The make helper pairs each
 * EncryptionError::Code with a fixed message, so EncryptionError::is can match the code.
 */
#include "EncryptionError.h"

namespace pw {

namespace {

// The code is the enum's int value, starting at 1 for invalidBox, and the literal is read as
// UTF-8.
Error make(EncryptionError::Code code, const char* message)
{
    return Error{ErrorDomain::Encryption, static_cast<int>(code), QString::fromUtf8(message)};
}

} // namespace

Error EncryptionError::invalidBox()
{
    return make(Code::invalidBox, "Encrypted data is invalid.");
}

Error EncryptionError::boxTooShort()
{
    return make(Code::boxTooShort, "Encrypted data is too short to be opened.");
}

Error EncryptionError::authenticationFailed()
{
    return make(Code::authenticationFailed,
                "Encrypted data could not be authenticated: it was sealed with another key or altered.");
}

Error EncryptionError::invalidKeySize()
{
    return make(Code::invalidKeySize, "The device key does not have the length AES-256 needs.");
}

Error EncryptionError::cipherFailed()
{
    return make(Code::cipherFailed, "The cipher could not process the data.");
}

} // namespace pw
