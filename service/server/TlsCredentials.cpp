/*
 * Makes sure the data folder holds a matching certificate authority and server certificate, and
 * records where both live. Prepare first reads the authority and its key; when either is missing
 * or they do not belong together, it makes a new pair and writes it. It then does the same for the
 * server certificate, which is also remade whenever the authority was just made, because only the
 * current authority may sign it. Each failure stops at once and leaves its message for Error.
 */
#include "service/server/TlsCredentials.h"

#include <optional>

#include "service/server/CertificateFactory.h"
#include "service/server/Pem.h"

namespace obk {

namespace {

// The certificates may be read by anyone; the private keys only by their owner.
constexpr mode_t kCertificateMode = 0644;
constexpr mode_t kKeyMode = 0600;

X509Ptr ReadCertificate(const DataFolder& folder, const char* name)
{
    const std::optional<std::string> pem = folder.Read(name);
    // A missing file gives null, which Prepare treats like a pair that does not fit.
    return pem ? Pem::ToCertificate(*pem) : nullptr;
}

PkeyPtr ReadKey(const DataFolder& folder, const char* name)
{
    const std::optional<std::string> pem = folder.Read(name);
    return pem ? Pem::ToPrivateKey(*pem) : nullptr;
}

// A start interrupted between the two writes leaves a certificate that does not match its key; the next
// start notices that and makes the pair again.
bool WritePair(const DataFolder& folder, const char* certificateName, X509* certificate, const char* keyName,
               EVP_PKEY* key)
{
    // Both texts are made before anything is written, so a conversion failure writes neither file.
    const std::optional<std::string> keyPem = Pem::FromPrivateKey(key);
    const std::optional<std::string> certificatePem = Pem::FromCertificate(certificate);
    return keyPem && certificatePem && folder.Write(keyName, *keyPem, kKeyMode) &&
           folder.Write(certificateName, *certificatePem, kCertificateMode);
}

}  // namespace

bool TlsCredentials::Prepare(const DataFolder& folder, const std::string& host)
{
    // The paths are set before any check, so they are filled in even when Prepare fails.
    m_authorityPath = folder.File(kAuthorityFile);
    m_serverPath = folder.File(kServerFile);
    m_serverKeyPath = folder.File(kServerKeyFile);
    // Reset so that a second Prepare reports only what it did itself.
    m_madeNewAuthority = false;

    X509Ptr authority = ReadCertificate(folder, kAuthorityFile);
    PkeyPtr authorityKey = ReadKey(folder, kAuthorityKeyFile);
    if (!authority || !authorityKey || !CertificateFactory::AuthorityFits(authority.get(), authorityKey.get())) {
        authorityKey = CertificateFactory::NewKey();
        // When no key could be made, the authority stays null and the failure below reports it.
        authority = authorityKey ? CertificateFactory::NewAuthority(authorityKey.get()) : nullptr;
        if (!authority) {
            return Fail("cannot make a certificate authority");
        }
        if (!WritePair(folder, kAuthorityFile, authority.get(), kAuthorityKeyFile, authorityKey.get())) {
            return Fail("cannot write the certificate authority into " + folder.Path());
        }
        m_madeNewAuthority = true;
    }

    X509Ptr server = ReadCertificate(folder, kServerFile);
    PkeyPtr serverKey = ReadKey(folder, kServerKeyFile);
    // Checked first: a certificate signed by an authority that has just been replaced cannot be
    // trusted, whether or not it fits anything else.
    if (m_madeNewAuthority || !server || !serverKey ||
        !CertificateFactory::ServerCertificateFits(server.get(), serverKey.get(), authority.get(), host)) {
        serverKey = CertificateFactory::NewKey();
        server = serverKey ? CertificateFactory::NewServerCertificate(serverKey.get(), authority.get(),
                                                                      authorityKey.get(), host)
                           : nullptr;
        if (!server) {
            return Fail("cannot make a server certificate");
        }
        if (!WritePair(folder, kServerFile, server.get(), kServerKeyFile, serverKey.get())) {
            return Fail("cannot write the server certificate into " + folder.Path());
        }
    }
    // Reached with every file in place, whether it was read or made.
    return true;
}

bool TlsCredentials::Fail(std::string error)
{
    m_error = std::move(error);
    return false;
}

}  // namespace obk
