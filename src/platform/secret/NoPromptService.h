#pragma once

#include <libsecret/secret.h>

namespace pw::secret {

// A SecretService whose prompts are all refused: whenever the service asks to interact with
// the user (unlock, confirm, create a keyring), the prompt is dismissed and the operation
// fails with promptRefusedQuark(). libsecret routes every prompt through these class hooks.
GType noPromptServiceType();
GQuark promptRefusedQuark();

} // namespace pw::secret
