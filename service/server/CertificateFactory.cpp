/*
 * Creates and checks the service's TLS material with OpenSSL: a P-256 key, a self-signed
 * authority, and a server certificate that this authority signs for the loopback address and the
 * listening host. NewCertificate lays down the fields both kinds share, and the public methods add
 * the subject, issuer and extensions. Signing comes last in both builders, because any later
 * change would void the signature. The Fits checks decide whether stored certificates can be used
 * again.
 */
#include "service/server/CertificateFactory.h"

#include <openssl/rand.h>
#include <openssl/x509v3.h>

#include <ctime>

namespace obk {

namespace {

constexpr long kDaySeconds = 24L * 60 * 60;
// Long-lived, so that a client told to trust it keeps working for years of demos and test runs.
constexpr int kAuthorityDays = 3652;
constexpr int kServerDays = 825;
// A certificate this close to its end is renewed at start-up rather than left to expire during a run.
constexpr long kRenewBeforeSeconds = 30 * kDaySeconds;

bool SetRandomSerial(X509* certificate)
{
    // Sixteen random bytes with the top bit cleared give a positive serial of up to 127 bits, so
    // two certificates are unlikely to share one.
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1) {
        return false;
    }
    bytes[0] &= 0x7f;  // serial numbers are positive
    BignumPtr number(BN_bin2bn(bytes, sizeof bytes, nullptr));
    return number && BN_to_ASN1_INTEGER(number.get(), X509_get_serialNumber(certificate)) != nullptr;
}

bool AddNameEntry(X509_NAME* name, const char* field, const char* value)
{
    // A length of -1 makes OpenSSL take the value's string length, and location -1 appends the
    // entry after any already present.
    return X509_NAME_add_entry_by_txt(name, field, MBSTRING_ASC, reinterpret_cast<const unsigned char*>(value), -1,
                                      -1, 0) == 1;
}

bool SetSubject(X509* certificate, const char* commonName)
{
    X509_NAME* name = X509_get_subject_name(certificate);
    return AddNameEntry(name, "O", "OBK stand-in service") && AddNameEntry(name, "CN", commonName);
}

bool AddExtension(X509* certificate, X509* issuer, int nid, const std::string& value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // The context names both issuer and subject so that "hash" can read the subject's public key
    // and "keyid:always" can take the issuer's key identifier. Both need the public key already
    // set, which NewCertificate does.
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509ExtensionPtr extension(X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str()));
    return extension && X509_add_ext(certificate, extension.get(), -1) == 1;
}

// Lays down version 3, a random serial, the validity window and the public key. Any failed step
// returns null, and the owning pointer frees the partly built certificate.
X509Ptr NewCertificate(EVP_PKEY* key, int days)
{
    X509Ptr certificate(X509_new());
    // Valid from a day back, so that a client whose clock lags a little still accepts it.
    if (!certificate || X509_set_version(certificate.get(), X509_VERSION_3) != 1 ||
        !SetRandomSerial(certificate.get()) ||
        X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -kDaySeconds) == nullptr ||
        X509_time_adj_ex(X509_getm_notAfter(certificate.get()), days, 0, nullptr) == nullptr ||
        X509_set_pubkey(certificate.get(), key) != 1) {
        return nullptr;
    }
    return certificate;
}

bool ValidNowAndLater(X509* certificate, long marginSeconds)
{
    // The certificate must have started before now and must still be valid marginSeconds later.
    // X509_cmp_time gives 0 on an unreadable time, which fails both tests. With the 30-day margin,
    // an 825-day server certificate stops fitting once fewer than 30 days remain.
    std::time_t now = std::time(nullptr);
    std::time_t later = now + marginSeconds;
    return X509_cmp_time(X509_get0_notBefore(certificate), &now) < 0 &&
           X509_cmp_time(X509_get0_notAfter(certificate), &later) > 0;
}

}  // namespace

PkeyPtr CertificateFactory::NewKey()
{
    return PkeyPtr(EVP_EC_gen("P-256"));
}

X509Ptr CertificateFactory::NewAuthority(EVP_PKEY* key)
{
    X509Ptr authority = NewCertificate(key, kAuthorityDays);
    // Self-issued: the issuer is its own subject, and it signs with its own key. pathlen:0 lets it
    // sign end certificates but no further authority.
    if (!authority || !SetSubject(authority.get(), "OBK stand-in local CA") ||
        X509_set_issuer_name(authority.get(), X509_get_subject_name(authority.get())) != 1 ||
        !AddExtension(authority.get(), authority.get(), NID_basic_constraints, "critical,CA:TRUE,pathlen:0") ||
        !AddExtension(authority.get(), authority.get(), NID_key_usage, "critical,keyCertSign,cRLSign") ||
        !AddExtension(authority.get(), authority.get(), NID_subject_key_identifier, "hash") ||
        !AddExtension(authority.get(), authority.get(), NID_authority_key_identifier, "keyid:always") ||
        X509_sign(authority.get(), key, EVP_sha256()) <= 0) {
        return nullptr;
    }
    return authority;
}

X509Ptr CertificateFactory::NewServerCertificate(EVP_PKEY* serverKey, X509* authority, EVP_PKEY* authorityKey,
                                                 const std::string& host)
{
    std::string altNames = "IP:127.0.0.1,DNS:localhost";
    if (host != "127.0.0.1") {
        altNames += ",IP:" + host;
    }
    X509Ptr certificate = NewCertificate(serverKey, kServerDays);
    if (!certificate || !SetSubject(certificate.get(), "localhost") ||
        X509_set_issuer_name(certificate.get(), X509_get_subject_name(authority)) != 1 ||
        !AddExtension(certificate.get(), authority, NID_basic_constraints, "critical,CA:FALSE") ||
        !AddExtension(certificate.get(), authority, NID_key_usage, "critical,digitalSignature") ||
        !AddExtension(certificate.get(), authority, NID_ext_key_usage, "serverAuth") ||
        !AddExtension(certificate.get(), authority, NID_subject_alt_name, altNames) ||
        !AddExtension(certificate.get(), authority, NID_subject_key_identifier, "hash") ||
        !AddExtension(certificate.get(), authority, NID_authority_key_identifier, "keyid:always") ||
        X509_sign(certificate.get(), authorityKey, EVP_sha256()) <= 0) {
        return nullptr;
    }
    return certificate;
}

bool CertificateFactory::AuthorityFits(X509* authority, EVP_PKEY* key)
{
    return X509_check_private_key(authority, key) == 1 && X509_check_ca(authority) >= 1 &&
           ValidNowAndLater(authority, kRenewBeforeSeconds);
}

bool CertificateFactory::ServerCertificateFits(X509* certificate, EVP_PKEY* key, X509* authority,
                                               const std::string& host)
{
    // A changed host fails X509_check_ip_asc, and a new authority fails the issuer and signature
    // checks, so either case makes this return false.
    return X509_check_private_key(certificate, key) == 1 && X509_check_issued(authority, certificate) == X509_V_OK &&
           X509_verify(certificate, X509_get0_pubkey(authority)) == 1 &&
           ValidNowAndLater(certificate, kRenewBeforeSeconds) &&
           X509_check_ip_asc(certificate, host.c_str(), 0) == 1;
}

}  // namespace obk
