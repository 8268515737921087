#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "service/server/OpenSslFree.h"

namespace obk {

// PEM texts of certificates and private keys, the form in which the data folder keeps them and httplib
// loads them. Private keys are written unencrypted: the folder and the key files are private to the user.
class Pem {
public:
    static std::optional<std::string> FromCertificate(X509* certificate);
    static std::optional<std::string> FromPrivateKey(EVP_PKEY* key);
    // Null when the text holds no readable certificate or key.
    static X509Ptr ToCertificate(std::string_view pem);
    static PkeyPtr ToPrivateKey(std::string_view pem);
};

}  // namespace obk
