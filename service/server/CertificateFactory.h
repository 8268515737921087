#pragma once

#include <string>

#include "service/server/OpenSslFree.h"

namespace obk {

// Makes the service's keys and certificates: a local certificate authority, and server certificates it signs
// for the loopback address the service listens on. Each call returns null when OpenSSL fails.
class CertificateFactory {
public:
    static PkeyPtr NewKey();
    static X509Ptr NewAuthority(EVP_PKEY* key);
    static X509Ptr NewServerCertificate(EVP_PKEY* serverKey, X509* authority, EVP_PKEY* authorityKey,
                                        const std::string& host);

    // Whether a certificate read back from the data folder can go on serving: the key is its own, it is
    // valid now and for a while yet, and (for the server) the authority signed it for this host.
    static bool AuthorityFits(X509* authority, EVP_PKEY* key);
    static bool ServerCertificateFits(X509* certificate, EVP_PKEY* key, X509* authority, const std::string& host);
};

}  // namespace obk
